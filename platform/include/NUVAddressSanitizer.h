// NUV_ADDRESS_SANITIZER: 1 when this translation unit is built under the
// address sanitizer, 0 otherwise. GCC says so with __SANITIZE_ADDRESS__,
// clang (the fuzz build) with __has_feature(address_sanitizer).
//
// Caches that keep freed blocks for reuse hand every block straight back to
// the heap under the sanitizer: a block still in use after its release must
// stay freed memory, so that the sanitizer reports the use.
#ifndef NUV_NUVADDRESSSANITIZER_H
#define NUV_NUVADDRESSSANITIZER_H

#if defined(__SANITIZE_ADDRESS__)
#define NUV_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define NUV_ADDRESS_SANITIZER 1
#endif
#endif
#ifndef NUV_ADDRESS_SANITIZER
#define NUV_ADDRESS_SANITIZER 0
#endif

#endif
