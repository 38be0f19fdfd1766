#pragma once

// The product's version text, as hosts, the log, the state and the page see it. The build takes
// it from the project's one VERSION in CMakeLists.txt.
namespace kd
{
inline constexpr const char* kVersionText = KELDRA_VERSION_TEXT;
}
