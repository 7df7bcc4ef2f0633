#pragma once
// Which sanitizer this build runs under (GCC and clang name them differently): loops that count
// faults run fewer rounds under one, the heap is read from the sanitizer's allocator, and no
// memory limit is set under AddressSanitizer (it reserves terabytes of address space).
#if defined(__SANITIZE_ADDRESS__)
#define VARNOLT_TEST_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VARNOLT_TEST_ASAN 1
#endif
#endif
#if defined(__SANITIZE_THREAD__)
#define VARNOLT_TEST_TSAN 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define VARNOLT_TEST_TSAN 1
#endif
#endif

namespace varnolt::test {

#ifdef VARNOLT_TEST_ASAN
inline constexpr bool kAddressSanitizer = true;
#else
inline constexpr bool kAddressSanitizer = false;
#endif
#if defined(VARNOLT_TEST_ASAN) || defined(VARNOLT_TEST_TSAN)
inline constexpr bool kSanitized = true;
#else
inline constexpr bool kSanitized = false;
#endif

}  // namespace varnolt::test
