#include "XErrorLog.h"

// No JUCE headers here: Xlib's type names (Font, Window, Time) collide with JUCE's.
#include <X11/Xlib.h>

#include <atomic>
#include <cstdio>

namespace
{
std::atomic<int> errors { 0 };

int logError (Display* display, XErrorEvent* event)
{
    char text[128] = {};
    XGetErrorText (display, event->error_code, text, sizeof (text));
    std::fprintf (stderr, "X error: %s (request %d.%d, resource 0x%lx)\n", text,
                  event->request_code, event->minor_code, event->resourceid);
    errors.fetch_add (1);
    return 0;
}
}

void installXErrorLog() { XSetErrorHandler (logError); }

int xErrorCount() { return errors.load(); }
