#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace kd
{
// The window manager's close (its title bar's button, Alt+F4) reaches a window as an X message,
// which the framework drops while another component is modal: an open menu of the window's own
// bar too, so that close was lost. This hears the message beside the framework; when a menu kept
// it from the window, the menus close and the window hears of the close after all. A message box
// still keeps it out, as the framework does. One window per process; message thread only.
void hearCloseThroughMenus (juce::Component& window);
} // namespace kd
