#pragma once
// The engine's sample loops are built for AVX-512 and AVX2 besides the baseline and picked
// when the library loads; the arithmetic is the same in all, so the results are too.
// ThreadSanitizer cannot run such load-time resolvers: its builds keep the baseline. Clang
// emits only the clones and the resolver of a cloned template, not the instantiation the
// callers link against: its builds keep the baseline too.
#if defined(__SANITIZE_THREAD__) || defined(__clang__)
#define VARNOLT_SIMD_CLONES
#else
#define VARNOLT_SIMD_CLONES __attribute__((target_clones("avx512f", "avx2", "default")))
#endif
