#pragma once

#include <memory>

class ChainProcessor;

namespace kd
{
// The processor as the framework's wrappers make it. In the app it plays through the app's shell;
// the plug-in has none. Tests that need the app's processor make it here too.
std::unique_ptr<ChainProcessor> createProcessor();
} // namespace kd
