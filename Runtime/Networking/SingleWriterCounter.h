#pragma once
// Counters that one thread alone writes and any thread may read.

#include <atomic>
#include <cstdint>

namespace NNET
{
// Adds with a plain load and store, without the locked read-modify-write of an atomic add.
// A reader that must see what the writer did before the add loads with acquire, and the
// writer passes release.
inline void AddAsOnlyWriter(std::atomic<uint32_t>& counter, uint32_t amount, std::memory_order order = std::memory_order_relaxed)
{
    counter.store(counter.load(std::memory_order_relaxed) + amount, order);
}
} // namespace NNET
