#pragma once

// Marks a per-sample entry point as real-time safe for Clang's function-effect analysis and
// for RealtimeSanitizer, which checks at run time that nothing inside allocates, locks or makes
// a system call. Compilers without the attribute see nothing.
#if defined(__has_cpp_attribute)
#if __has_cpp_attribute(clang::nonblocking)
#define KD_NONBLOCKING [[clang::nonblocking]]
#endif
#endif
#ifndef KD_NONBLOCKING
#define KD_NONBLOCKING
#endif
