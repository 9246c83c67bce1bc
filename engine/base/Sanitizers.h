#pragma once

// QV_SANITIZED is 1 in builds with a sanitizer (address, leak, memory or thread), 0 otherwise.
// Such builds free everything at exit, so that the leak report means what it says, and take no
// shortcut that reads or leaves memory the way the sanitizer exists to stop.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define QV_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(leak_sanitizer) || __has_feature(memory_sanitizer) || \
    __has_feature(thread_sanitizer)
#define QV_SANITIZED 1
#endif
#endif
#ifndef QV_SANITIZED
#define QV_SANITIZED 0
#endif
