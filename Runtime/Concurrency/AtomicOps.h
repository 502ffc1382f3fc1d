#pragma once
// Atomic operations beyond std::atomic's portable set: a full barrier and a
// {pointer, tag} pair updated with one 16-byte compare-and-swap. Every successful
// update of the pair bumps the tag, so a pointer that was popped and pushed back
// between a thread's load and its store (the ABA case) makes the store fail.

#include <atomic>
#include <cstdint>
#include <cstring>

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
    AtomicTaggedPointer() { Store(AtomicTaggedPointerValue{nullptr, 0}); }
    AtomicTaggedPointer(const AtomicTaggedPointer&) = delete;
    AtomicTaggedPointer& operator=(const AtomicTaggedPointer&) = delete;

    AtomicTaggedPointerValue Load() const
    {
        return FromBits(__atomic_load_n(&m_Bits, __ATOMIC_ACQUIRE));
    }
    void Store(AtomicTaggedPointerValue value)
    {
        __atomic_store_n(&m_Bits, ToBits(value), __ATOMIC_RELEASE);
    }
    // On failure `expected` receives the current value.
    bool CompareExchange(AtomicTaggedPointerValue& expected, AtomicTaggedPointerValue desired)
    {
        Bits expectedBits = ToBits(expected);
        bool exchanged = __atomic_compare_exchange_n(&m_Bits, &expectedBits, ToBits(desired), false, __ATOMIC_ACQ_REL, __ATOMIC_ACQUIRE);
        if (!exchanged)
            expected = FromBits(expectedBits);
        return exchanged;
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

    Bits m_Bits;
};
static_assert(sizeof(AtomicTaggedPointer) == 16, "the pair is swapped with one 16-byte compare-and-swap");
