/*
 * Keeps four words of state that move along by one place on each draw, the newest word being the
 * result. The constructor goes through Seed, which takes the same lock as Next, so a reseed cannot
 * land in the middle of a draw.
 */
#include "Runtime/Networking/TransportRandom.h"

#include "Runtime/Utilities/RandomBytes.h"

namespace NNET
{
TransportRandom::TransportRandom()
{
    uint32_t seed[4] = {0x075bcd15u, 0x159a55e5u, 0x1f123bb5u, 0x05491333u};
    uint32_t read[4];
    // Four zero words would make every later draw 0, so such a read is dropped like a failed one.
    if (ReadSystemRandomBytes(read, sizeof(read)) && (read[0] | read[1] | read[2] | read[3]) != 0)
        for (int i = 0; i < 4; ++i)
            seed[i] = read[i];
    Seed(seed[0], seed[1], seed[2], seed[3]);
}

void TransportRandom::Seed(uint32_t x, uint32_t y, uint32_t z, uint32_t w)
{
    std::lock_guard<std::mutex> lock(m_Lock);
    m_State[0] = x;
    m_State[1] = y;
    m_State[2] = z;
    m_State[3] = w;
}

uint32_t TransportRandom::Next()
{
    std::lock_guard<std::mutex> lock(m_Lock);
    const uint32_t t = m_State[0] ^ (m_State[0] << 11);
    m_State[0] = m_State[1];
    m_State[1] = m_State[2];
    m_State[2] = m_State[3];
    m_State[3] = m_State[3] ^ (m_State[3] >> 19) ^ t ^ (t >> 8);
    return m_State[3];
}

uint16_t TransportRandom::NextSession()
{
    // The set lowest bit ends up in bit 8: 0x1235 becomes 0x3512.
    const uint16_t low = uint16_t(NextOdd());
    return uint16_t((low >> 8) | (low << 8));
}

TransportRandom& GetTransportRandom()
{
    static TransportRandom generator;
    return generator;
}
} // namespace NNET
