#pragma once

#include <cstdint>

namespace kd
{
// The page's background colour (--page-bg in the page's theme), as 0xAARRGGBB. Everything that
// shows before the page has drawn wears it: the editor, the app's window, the web view's helper
// window and the view itself.
inline constexpr std::uint32_t pageBackgroundArgb = 0xff0b0c0d;
} // namespace kd
