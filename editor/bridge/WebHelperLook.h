#pragma once

namespace kd
{
// In the web view's helper process (the app's own binary, or the plug-in loaded by the framework's
// helper, started with --juce-gtkwebkitfork-child): makes the helper's window and the web view
// draw the page's background colour from their first frame, where GTK's window colour and
// WebKit's white would show until the page has drawn; and has the view hidden while the window
// is unmapped, so that the page draws nothing then. Does nothing in any other process. Runs
// while the program or library loads, before the framework's helper code starts.
void lookLikeThePageInWebHelper();
} // namespace kd
