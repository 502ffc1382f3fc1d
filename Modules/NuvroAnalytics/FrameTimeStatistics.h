#pragma once
// Running statistics of the player's frame times for the performance reports: totals over
// the run, and since the last report the count, long frames, mean, minimum, maximum and
// Welford's deviation sum, moving averages of the draw-call and batch counters, and a
// histogram of one-second windows by how many frames each held. Times in seconds, in
// single precision as they are measured. Main thread.

#include <cstdint>
#include <vector>

#include <rapidjson/document.h>

namespace NuvroEngine::Analytics
{
class FrameTimeStatistics
{
public:
    // The upper bounds of the windows' frame counts, one histogram bin each.
    static const std::vector<int32_t>& GetRateBounds();

    FrameTimeStatistics();

    // `targetFrameRate` below 1 counts no frame as long.
    void AddFrame(float dt, int32_t targetFrameRate, uint32_t drawCalls, uint32_t batches);
    // Clears everything but the totals.
    void Reset();
    // The report's members, in their order, into the event's parameter object.
    void Write(rapidjson::Value& parameters, rapidjson::Document::AllocatorType& allocator, int32_t targetFrameRate) const;

    int32_t GetTotalFrames() const { return m_TotalFrames; }
    int32_t GetFramesSinceReset() const { return m_FramesSinceReset; }
    int32_t GetLongFramesSinceReset() const { return m_LongFramesSinceReset; }
    const std::vector<int32_t>& GetRateCounts() const { return m_RateCounts; }

private:
    float m_DrawCallsAverage = 0.0f;
    float m_BatchesAverage = 0.0f;
    int32_t m_TotalFrames = 0;
    int32_t m_FramesSinceReset = 0;
    int32_t m_TotalLongFrames = 0;
    int32_t m_LongFramesSinceReset = 0;
    float m_TimeSinceReset = 0.0f;
    float m_Mean = 0.0f;
    float m_Min = 0.0f;
    float m_Max = 0.0f;
    float m_DeviationSum = 0.0f;
    float m_WindowTime = 0.0f;
    float m_WindowLength = 1.0f;
    int32_t m_FramesInWindow = 0;
    std::vector<int32_t> m_RateCounts;
};
} // namespace NuvroEngine::Analytics
