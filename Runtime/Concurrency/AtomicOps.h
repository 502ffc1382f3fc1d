#pragma once
// Atomic operations beyond std::atomic's portable set: a full barrier and a
// {pointer, tag} pair updated with one 16-byte compare-and-swap. Every successful
// update of the pair bumps the tag, so a pointer that was popped and pushed back
// between a thread's load and its store (the ABA case) makes the store fail.
//
// The pair is only ever written, and read whole, by the processor's own 16-byte
// compare-and-swap (cmpxchg16b on x86-64, which the build enables with -mcx16), never
// through a library fallback that may take a lock: the lock-free containers stay
// lock-free, and the thread sanitizer sees every access as the atomic it is. One half
// alone may be read with an 8-byte atomic read, which never writes the pair's line.

#include <atomic>
#include <cstdint>
#include <cstring>

#if defined(__x86_64__) && !defined(__GCC_HAVE_SYNC_COMPARE_AND_SWAP_16)
#error "the 16-byte compare-and-swap of AtomicTaggedPointer needs -mcx16 on x86-64"
#endif

#if defined(__SANITIZE_THREAD__)
#define NUVRO_THREAD_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define NUVRO_THREAD_SANITIZER 1
#endif
#endif
#ifndef NUVRO_THREAD_SANITIZER
#define NUVRO_THREAD_SANITIZER 0
#endif

inline void AtomicFullBarrier()
{
#if defined(__SANITIZE_THREAD__)
    // The thread sanitizer does not model fences; a sequentially consistent
    // read-modify-write is an equivalent barrier it understands.
    static std::atomic<int> s_Barrier{0};
    s_Barrier.fetch_add(0, std::memory_order_seq_cst);
#else
    std::atomic_thread_fence(std::memory_order_seq_cst);
#endif
}

struct alignas(16) AtomicTaggedPointerValue
{
    void* pointer;
    uintptr_t tag;
};

class alignas(16) AtomicTaggedPointer
{
public:
    // No other thread can see the pair before it is made, so it starts as plain zeros.
    AtomicTaggedPointer() : m_Bits(0) {}
    AtomicTaggedPointer(const AtomicTaggedPointer&) = delete;
    AtomicTaggedPointer& operator=(const AtomicTaggedPointer&) = delete;

    // A compare-and-swap that leaves the pair as it is: the one 16-byte atomic read.
    AtomicTaggedPointerValue Load() const
    {
        return FromBits(__sync_val_compare_and_swap(&m_Bits, Bits(0), Bits(0)));
    }
    // The tag alone, with one 8-byte atomic read instead of the 16-byte compare-and-swap
    // Load needs: the pair only ever changes whole, and an aligned 8-byte read is never
    // torn, so the tag read is one the pair really held.
    // The thread sanitizer keys each synchronisation by the address accessed, so it would
    // not pair a read of one half with the swap of the whole pair: it reads the pair.
    uintptr_t LoadTag() const
    {
#if NUVRO_THREAD_SANITIZER
        return Load().tag;
#else
        const uintptr_t* words = reinterpret_cast<const uintptr_t*>(&m_Bits);
        return __atomic_load_n(&words[1], __ATOMIC_ACQUIRE);
#endif
    }
    // The pointer alone, read the same way.
    void* LoadPointer() const
    {
#if NUVRO_THREAD_SANITIZER
        return Load().pointer;
#else
        const uintptr_t* words = reinterpret_cast<const uintptr_t*>(&m_Bits);
        return reinterpret_cast<void*>(__atomic_load_n(&words[0], __ATOMIC_ACQUIRE));
#endif
    }
    // Both halves with two 8-byte reads: exact while no other thread changes the pair,
    // and otherwise a first guess for a compare-and-swap loop, whose swap fails on a torn
    // pair and hands back the real one.
    AtomicTaggedPointerValue LoadHalves() const { return AtomicTaggedPointerValue{LoadPointer(), LoadTag()}; }
    void Store(AtomicTaggedPointerValue value)
    {
        const Bits bits = ToBits(value);
        Bits current = ToBits(LoadHalves());
        for (;;)
        {
            const Bits seen = __sync_val_compare_and_swap(&m_Bits, current, bits);
            if (seen == current)
                return;
            current = seen;
        }
    }
    // Replaces the pointer and keeps the tag, with one 8-byte atomic write, while no other
    // thread can swap the pair successfully: readers and failing swaps (whose whole
    // read-modify-write is indivisible) may run meanwhile. The thread sanitizer pairs
    // accesses by address, so there the pair is stored whole.
    void StorePointer(void* pointer)
    {
#if NUVRO_THREAD_SANITIZER
        Store(AtomicTaggedPointerValue{pointer, LoadTag()});
#else
        uintptr_t* words = reinterpret_cast<uintptr_t*>(&m_Bits);
        __atomic_store_n(&words[0], reinterpret_cast<uintptr_t>(pointer), __ATOMIC_RELEASE);
#endif
    }
    // On failure `expected` receives the current value. A full barrier either way.
    bool CompareExchange(AtomicTaggedPointerValue& expected, AtomicTaggedPointerValue desired)
    {
        const Bits expectedBits = ToBits(expected);
        const Bits seen = __sync_val_compare_and_swap(&m_Bits, expectedBits, ToBits(desired));
        if (seen == expectedBits)
            return true;
        expected = FromBits(seen);
        return false;
    }

private:
    typedef unsigned __int128 Bits;
    static Bits ToBits(AtomicTaggedPointerValue value)
    {
        Bits bits;
        std::memcpy(&bits, &value, sizeof(bits));
        return bits;
    }
    static AtomicTaggedPointerValue FromBits(Bits bits)
    {
        AtomicTaggedPointerValue value;
        std::memcpy(&value, &bits, sizeof(value));
        return value;
    }

    mutable Bits m_Bits;
};
static_assert(sizeof(AtomicTaggedPointer) == 16, "the pair is swapped with one 16-byte compare-and-swap");

// Whether this processor has the 16-byte compare-and-swap the pair is built on; the job
// system checks it when it starts.
bool IsTaggedPointerCompareExchangeLockFree();
