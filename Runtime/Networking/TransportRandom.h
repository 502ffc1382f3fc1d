#pragma once
// The transport's random generator (xorshift128), behind the initial packet counters and
// the session ids. The user thread and the reactor thread both draw from it, so every draw
// takes its lock.

#include <cstdint>
#include <mutex>

namespace NNET
{
class TransportRandom
{
public:
    // Seeded from the system's random device (a fixed seed when it cannot be read).
    TransportRandom();
    TransportRandom(uint32_t x, uint32_t y, uint32_t z, uint32_t w) { Seed(x, y, z, w); }

    void Seed(uint32_t x, uint32_t y, uint32_t z, uint32_t w);
    uint32_t Next();
    // A draw with its lowest bit set.
    uint32_t NextOdd() { return Next() | 1; }
    // A session id: the low 16 bits of an odd draw with their bytes exchanged, so never 0.
    uint16_t NextSession();

private:
    std::mutex m_Lock;
    uint32_t m_State[4];
};

// The process's generator.
TransportRandom& GetTransportRandom();
} // namespace NNET
