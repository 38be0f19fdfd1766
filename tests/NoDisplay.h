#pragma once

#include <cstdlib>

// These tests need no display. The framework's X11 code falls back to ":0" when DISPLAY is unset,
// which may be an Xvfb that a UI test started and stops at any moment, taking this process down
// with it: point the framework at a display that cannot exist instead.
inline void useNoDisplay() { ::setenv ("DISPLAY", ":4095", 1); }
