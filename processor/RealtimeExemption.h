#pragma once

#include "Realtime.h"

// The audio path's one allowed exception to real-time rules: the framework's post of the
// processor's update message (it takes the message queue's lock). In the RealtimeSanitizer
// build a scoped object of this type lets exactly that call through; elsewhere it is nothing.
#if defined(__has_feature)
 #if __has_feature(realtime_sanitizer)
  #include <sanitizer/rtsan_interface.h>
  #define KD_REALTIME_EXEMPTION __rtsan::ScopedDisabler
 #endif
#endif
#ifndef KD_REALTIME_EXEMPTION
namespace kd
{
struct NoRealtimeCheck
{
};
} // namespace kd
 #define KD_REALTIME_EXEMPTION kd::NoRealtimeCheck
#endif
