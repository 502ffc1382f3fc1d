#pragma once
// Kernels that spell their fused steps with fmaf get a clone compiled for processors with
// FMA units on x86, picked at load time; the bits are the same either way. Sanitizer
// runtimes are not up yet when load-time resolvers run, so sanitizer builds take the
// portable code only.

#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__) && !defined(__SANITIZE_THREAD__) && \
    !defined(__SANITIZE_ADDRESS__)
#define NUVRO_FMA_CLONES __attribute__((target_clones("fma", "default")))
#else
#define NUVRO_FMA_CLONES
#endif
