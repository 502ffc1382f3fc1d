#include "Runtime/Concurrency/AtomicOps.h"

#if defined(__x86_64__)
#include <cpuid.h>
#endif

bool IsTaggedPointerCompareExchangeLockFree()
{
#if defined(__x86_64__)
    // The build emits cmpxchg16b directly; the processor must have it.
    unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
    return __get_cpuid(1, &eax, &ebx, &ecx, &edx) != 0 && (ecx & bit_CMPXCHG16B) != 0;
#else
    alignas(16) static unsigned __int128 probe;
    return __atomic_is_lock_free(sizeof(probe), &probe);
#endif
}
