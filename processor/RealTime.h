#pragma once

// Marks audio-path functions real-time for the RealtimeSanitizer build: any allocation, lock or
// blocking call under them fails that run. Other builds see nothing.
#if defined(__has_feature)
 #if __has_feature(realtime_sanitizer)
  #include <sanitizer/rtsan_interface.h>
  #define KD_NONBLOCKING [[clang::nonblocking]]
  #define KD_REALTIME_EXEMPTION __rtsan::ScopedDisabler
 #endif
#endif
#ifndef KD_NONBLOCKING
 #define KD_NONBLOCKING
namespace kd
{
struct NoRealtimeCheck
{
};
} // namespace kd
 #define KD_REALTIME_EXEMPTION kd::NoRealtimeCheck
#endif
