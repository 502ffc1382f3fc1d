/*
 * Keeps a ring of three frame entries and copies the finished ones out on request. Recording calls
 * fill the entry at m_Index until RotateAtPresent moves on, so the other two hold the earlier
 * frames. The entries are changed under m_Mutex, since GPU time arrives from other threads.
 */
#include "Runtime/GfxDevice/metal/FrameTimingManagerMetal.h"

#include <algorithm>
#include <cstring>

FrameTimingManagerMetal::FrameTimingManagerMetal(std::function<uint64_t()> now, std::function<float()> refreshRate)
    : m_Now(std::move(now)), m_RefreshRate(std::move(refreshRate))
{
}

void FrameTimingManagerMetal::CaptureFrameTimings()
{
    m_CapturedCount = 0;
    Mutex::AutoLock lock(m_Mutex);
    // In a ring of three, two steps ahead is the previous entry and one step the one before it:
    // with m_Index 0, entries 2 and 1.
    for (int step : {2, 1})
    {
        const Entry& entry = m_Entries[(m_Index + step) % 3];
        if (entry.frameData == nullptr)
            break;
        MetalFrameTiming& record = m_Captured[m_CapturedCount++];
        record.presentTime = entry.presentTime;
        // 10000 ticks make a millisecond, so 20000 ticks give 2.0.
        record.cpuFrameTimeMs = double(entry.frameEnd - entry.frameStart) / 10000.0;
        record.frameEndTime = entry.frameEnd;
        record.gpuFrameTimeMs = entry.gpuTime * 1000.0;
        uint32_t words[3];
        std::memcpy(words, entry.frameData, sizeof(words));
        record.frameData[0] = words[1];
        record.frameData[1] = words[0];
        record.frameData[2] = words[2];
    }
}

uint32_t FrameTimingManagerMetal::GetLatestTimings(uint32_t count, void* outTimings)
{
    CaptureFrameTimings();
    const uint32_t copied = std::min(count, m_CapturedCount);
    // A null destination still returns the count.
    if (outTimings != nullptr)
        std::memcpy(outTimings, m_Captured, copied * sizeof(MetalFrameTiming));
    return copied;
}

float FrameTimingManagerMetal::GetVSyncsPerSecond()
{
    return m_RefreshRate ? m_RefreshRate() : 60.0f;
}

void FrameTimingManagerMetal::RecordFrameStart()
{
    Mutex::AutoLock lock(m_Mutex);
    m_Entries[m_Index].frameStart = m_Now();
}

void FrameTimingManagerMetal::RecordFrameEnd()
{
    Mutex::AutoLock lock(m_Mutex);
    Entry& entry = m_Entries[m_Index];
    entry.frameEnd = m_Now();
    if (entry.gpuAccumulator != 0.0)
    {
        entry.gpuTime = entry.gpuAccumulator;
        entry.gpuAccumulator = 0.0;
    }
}

void FrameTimingManagerMetal::RotateAtPresent()
{
    Mutex::AutoLock lock(m_Mutex);
    m_Index = (m_Index + 1) % 3;
    m_Entries[m_Index].presentTime = m_Now();
}

void FrameTimingManagerMetal::SetFrameData(const void* data)
{
    Mutex::AutoLock lock(m_Mutex);
    // Only the pointer is kept; a capture reads three words through it up to two rotations later.
    m_Entries[m_Index].frameData = data;
}

void FrameTimingManagerMetal::AddGpuTime(double seconds)
{
    Mutex::AutoLock lock(m_Mutex);
    m_Entries[m_Index].gpuAccumulator += seconds;
}
