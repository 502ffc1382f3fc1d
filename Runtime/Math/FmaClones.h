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

// Helpers of such kernels are inlined into every clone, so that each clone computes its
// fused steps with its own instructions instead of calling the portable helper.
#if defined(__GNUC__)
#define NUVRO_KERNEL_INLINE inline __attribute__((always_inline))
#else
#define NUVRO_KERNEL_INLINE inline
#endif
