#pragma once

// Counts and logs X protocol errors instead of letting Xlib's default handler end the process.
// Install it before JUCE opens its display: Xlib keeps one handler per process, and a host must
// own it (a plug-in never sets it).
void installXErrorLog();
int xErrorCount();
