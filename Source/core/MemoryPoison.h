#pragma once

// Marks free pool blocks as unaddressable under AddressSanitizer, so a use
// after free inside the arena is caught where it happens. Nothing otherwise.
#if defined(__SANITIZE_ADDRESS__)
#define VANTORIN_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VANTORIN_ASAN 1
#endif
#endif

#if VANTORIN_ASAN
#include <sanitizer/asan_interface.h>
#define VANTORIN_POISON(address, size) ASAN_POISON_MEMORY_REGION(address, size)
#define VANTORIN_UNPOISON(address, size) ASAN_UNPOISON_MEMORY_REGION(address, size)
#else
#define VANTORIN_POISON(address, size) ((void)(address), (void)(size))
#define VANTORIN_UNPOISON(address, size) ((void)(address), (void)(size))
#endif
