#include "Runtime/Networking/DeliveryWindows.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Networking/PacketFormat.h"

namespace NNET
{
namespace
{
int ByteCountOf(int acksType)
{
    Assert(acksType >= 1 && acksType <= 4);
    return 4 * (acksType < 1 ? 1 : acksType > 4 ? 4 : acksType);
}
} // namespace

void PacketWindow::Reset()
{
    std::memset(bits, 0xff, sizeof(bits));
    newest = 0;
    initialised = false;
}

void PacketWindow::Start(uint16_t number)
{
    newest = number;
    initialised = true;
    bits[(number % kSize) / 64] |= uint64_t(1) << (number % 64);
}

PacketNumberCheck CheckPacketNumber(PacketWindow& window, uint16_t number)
{
    PacketNumberCheck check;
    if (!window.initialised)
        return check;
    const uint32_t place = number % PacketWindow::kSize;
    uint64_t& word = window.bits[place / 64];
    const uint64_t bit = uint64_t(1) << (place % 64);
    const uint16_t ahead = uint16_t(number - window.newest);
    if (ahead == 0 || ahead >= 0x7fff)
    {
        if (uint16_t(window.newest - number) >= PacketWindow::kSize)
        {
            // Its bit has left the window: it may well have been delivered already.
            check.result = kPacketNumberTooOld;
            return check;
        }
        if (word & bit)
            check.result = kPacketNumberDuplicate;
        word |= bit;
        return check;
    }
    if (ahead > PacketWindow::kSize)
    {
        check.result = kPacketNumberTooFarAhead;
        check.lost = -1;
        return check;
    }
    int lost = 0;
    if (ahead == 1)
    {
        // The usual step: the number takes the place of the one leaving, 512 behind it.
        lost = (word & bit) != 0 ? 0 : 1;
    }
    else
    {
        // The places of newest + 1 to number hold the ahead oldest numbers, which leave;
        // their clear bits were never received. A run of places within one word at a time.
        uint32_t at = uint32_t(window.newest + 1) % PacketWindow::kSize;
        for (int left = ahead; left > 0;)
        {
            const uint32_t offset = at % 64;
            const int run = std::min(left, int(64 - offset));
            const uint64_t mask = (run == 64 ? ~uint64_t(0) : (uint64_t(1) << run) - 1) << offset;
            uint64_t& leaving = window.bits[at / 64];
            lost += run - std::popcount(leaving & mask);
            leaving &= ~mask;
            at = (at + uint32_t(run)) % PacketWindow::kSize;
            left -= run;
        }
    }
    word |= bit;
    window.newest = number;
    check.lost = lost;
    return check;
}

uint8_t PacketLossCounters::LossRate()
{
    const uint32_t expectedSince = expected - expectedAtLastRate;
    const uint32_t lostSince = lost - lostAtLastRate;
    expectedAtLastRate = expected;
    lostAtLastRate = lost;
    if (expectedSince == 0)
        return 0;
    const uint64_t percent = uint64_t(lostSince) * 100 / expectedSince;
    return uint8_t(percent > 100 ? 100 : percent);
}

void ReceiveWindow::Reset(int acksType)
{
    m_ByteCount = ByteCountOf(acksType);
    std::memset(m_Bytes, 0, sizeof(m_Bytes));
    m_Start = 0;
    m_Top = uint16_t(8 * m_ByteCount);
}

bool ReceiveWindow::Accept(uint16_t id)
{
    const int span = 8 * m_ByteCount;
    const uint16_t ahead = uint16_t(id - m_Top);
    if (ahead >= 1 && ahead <= 0x7fff)
    {
        if (ahead > span)
            return false;
        // The window moves by whole bytes, and only over bytes whose ids all arrived.
        const int k = (ahead + 7) / 8;
        for (int i = 0; i < k; ++i)
            if (m_Bytes[(m_Start + i) % m_ByteCount] != 0xff)
                return false;
        for (int i = 0; i < k; ++i)
            m_Bytes[(m_Start + i) % m_ByteCount] = 0;
        m_Start = (m_Start + k) % m_ByteCount;
        m_Top = uint16_t(m_Top + 8 * k);
        m_Bytes[(m_Start + m_ByteCount - 1) % m_ByteCount] |= uint8_t(1u << (uint16_t(m_Top - id) % 8));
        return true;
    }
    const uint16_t behind = uint16_t(m_Top - id);
    if (behind >= span)
        return false;
    uint8_t& byte = m_Bytes[(m_ByteCount - 1 - behind / 8 + m_Start) % m_ByteCount];
    const uint8_t bit = uint8_t(1u << (uint16_t(-id) % 8));
    if (byte & bit)
        return false;
    byte |= bit;
    return true;
}

size_t ReceiveWindow::WriteBlock(uint8_t* out) const
{
    StoreBigEndian16(out, m_Top);
    // The ring from its oldest byte to the end of the array, then the part before it.
    const size_t fromStart = size_t(m_ByteCount - m_Start);
    std::memcpy(out + 2, m_Bytes + m_Start, fromStart);
    std::memcpy(out + 2 + fromStart, m_Bytes, size_t(m_Start));
    return size_t(2 + m_ByteCount);
}

void SendWindow::Reset(int acksType)
{
    m_ByteCount = ByteCountOf(acksType);
    std::memset(m_Units, 0, sizeof(m_Units));
    std::memset(m_Acknowledged, 0, sizeof(m_Acknowledged));
    m_Start = 0;
    m_Top = uint16_t(8 * m_ByteCount);
    m_Next = 0;
}

int SendWindow::Entry(uint16_t id) const
{
    // Entries follow the window's ring, so they stay apart also where 65536 is no multiple
    // of the window (12 bytes, 96 ids) and the ids wrap.
    const int span = 8 * m_ByteCount;
    return (8 * m_Start + uint16_t(id - (m_Top - span + 1))) % span;
}

bool SendWindow::Add(void* unit, uint16_t& id)
{
    if (!SerialNewer16(m_Top, m_Next))
        return false;
    ++m_Next;
    id = m_Next;
    m_Units[Entry(id)] = unit;
    return true;
}

bool SendWindow::OnAcknowledgement(uint16_t blockTop, const uint8_t* blockBytes, AcknowledgedCallback acknowledged, void* context)
{
    const int span = 8 * m_ByteCount;
    // Ahead of the window, including a top exactly half the number range away.
    const uint16_t ahead = uint16_t(blockTop - m_Top);
    if (ahead != 0 && ahead <= 0x8000)
        return false;
    const uint16_t behind = uint16_t(m_Top - blockTop);
    if (behind > span)
        return true;
    const int shift = behind / 8;
    // Ids after the last one sent cannot have arrived; a block that claims them is not
    // taken for them, so a later unit with that id still waits for its own acknowledgement.
    // Bit j (from the most significant) of byte i stands for id m_Top - span + 1 + 8 * i + j,
    // so the ids sent are the first span - unsent bits of the window.
    const uint16_t unsent = uint16_t(m_Top - m_Next);
    const int sentBits = unsent >= span ? 0 : span - unsent;
    for (int i = 0, index = m_Start; i + shift < m_ByteCount; ++i, index = index + 1 < m_ByteCount ? index + 1 : 0)
    {
        uint8_t& ring = m_Acknowledged[index];
        uint8_t block = blockBytes[i + shift];
        const int sentInByte = sentBits - 8 * i;
        if (sentInByte <= 0)
            block = 0;
        else if (sentInByte < 8)
            block &= uint8_t(0xff00u >> sentInByte);
        const uint8_t fresh = uint8_t(block & ~ring);
        ring |= block;
        // Oldest id first; the ring's byte index holds the entries of its eight ids.
        for (uint8_t rest = fresh; rest != 0;)
        {
            const int j = std::countl_zero(rest);
            rest = uint8_t(rest & ~(0x80u >> j));
            void*& unit = m_Units[8 * index + j];
            if (unit != nullptr)
            {
                void* done = unit;
                unit = nullptr;
                acknowledged(done, context);
            }
        }
    }
    for (int moved = 0; moved < m_ByteCount && m_Acknowledged[m_Start] == 0xff; ++moved)
    {
        m_Acknowledged[m_Start] = 0;
        m_Start = (m_Start + 1) % m_ByteCount;
        m_Top = uint16_t(m_Top + 8);
    }
    return true;
}
} // namespace NNET
