/*
 * Keeps running frame statistics without storing the frames and writes them as members of a JSON
 * object. AddFrame updates the sums, the moving averages and the current one-second window; Write
 * reads them without changing anything, so the caller has to call Reset to begin a new reporting
 * period. The histogram counts and GetRateBounds share their indices, which ties AddFrame, Write
 * and Reset to the same list.
 */
#include "Modules/NuvroAnalytics/FrameTimeStatistics.h"

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdio>
#include <string>
#include <utility>

namespace NuvroEngine::Analytics
{
namespace
{
// Seconds as whole milliseconds: multiplied in single precision, then truncated; what
// does not fit (negative, NaN or too large) is 0.
uint64_t ToMilliseconds(float seconds)
{
    // Single precision matters: 0.03f lies just below 0.03, yet the product rounds to 30, while in
    // double precision it would truncate to 29.
    const float milliseconds = seconds * 1000.0f;
    // The negated comparison also catches NaN, for which every ordered comparison is false. The
    // upper limit is 2^64; converting a float outside the range to an integer is undefined.
    if (!(milliseconds >= 0.0f) || milliseconds >= 18446744073709551616.0f)
        return 0;
    return static_cast<uint64_t>(milliseconds);
}

uint64_t TruncateToUnsigned(float value)
{
    if (!(value >= 0.0f) || value >= 18446744073709551616.0f)
        return 0;
    return static_cast<uint64_t>(value);
}
} // namespace

const std::vector<int32_t>& FrameTimeStatistics::GetRateBounds()
{
    // Must stay in ascending order, since AddFrame takes the first bound above the count.
    // INT32_MAX at the end takes every window of 170 frames or more.
    static const std::vector<int32_t> s_Bounds = {0, 5, 10, 15, 20, 25, 30, 35, 40, 45, 50, 55, 60, 70, 80, 90, 100, 110, 120, 130, 140, 150, 160, 170, INT32_MAX};
    return s_Bounds;
}

FrameTimeStatistics::FrameTimeStatistics()
{
    Reset();
}

void FrameTimeStatistics::Reset()
{
    m_DrawCallsAverage = 0.0f;
    m_BatchesAverage = 0.0f;
    m_FramesSinceReset = 0;
    m_LongFramesSinceReset = 0;
    m_TimeSinceReset = 0.0f;
    m_Mean = 0.0f;
    // The largest float, so the first frame replaces it.
    m_Min = FLT_MAX;
    // The smallest positive normal value, so that any real frame time is larger.
    m_Max = FLT_MIN;
    m_DeviationSum = 0.0f;
    m_WindowTime = 0.0f;
    m_FramesInWindow = 0;
    // Gives one zeroed count to each bound; AddFrame and Write index this vector without a check.
    m_RateCounts.assign(GetRateBounds().size(), 0);
}

void FrameTimeStatistics::AddFrame(float dt, int32_t targetFrameRate, uint32_t drawCalls, uint32_t batches)
{
    m_TimeSinceReset += dt;
    // A new frame weighs a tenth, and the average starts at 0, so it climbs slowly: two frames of
    // 10 draw calls give 1.0, then 1.9.
    m_DrawCallsAverage = m_DrawCallsAverage * 0.9f + static_cast<float>(drawCalls) * 0.100000024f;
    m_BatchesAverage = m_BatchesAverage * 0.9f + static_cast<float>(batches) * 0.100000024f;
    ++m_TotalFrames;
    ++m_FramesSinceReset;
    // A target below 1 is ruled out before the division. A frame that takes exactly the target's
    // period is not long.
    if (targetFrameRate >= 1 && 1.0f / static_cast<float>(targetFrameRate) < dt)
    {
        ++m_TotalLongFrames;
        ++m_LongFramesSinceReset;
    }
    m_Min = std::min(m_Min, dt);
    m_Max = std::max(m_Max, dt);
    // Welford's step needs the deviation from the old mean times that from the new one, so the
    // order of these lines matters, and the frame must already be counted above. For 0.25, 0.75
    // and 1.25 the mean goes 0.25, 0.5, 0.75 and the sum 0, 0.125, 0.5.
    const float deviation = dt - m_Mean;
    m_Mean += deviation / static_cast<float>(m_FramesSinceReset);
    m_DeviationSum += deviation * (dt - m_Mean);

    const int32_t framesBefore = m_FramesInWindow++;
    m_WindowTime += dt;
    if (m_WindowTime >= m_WindowLength)
    {
        const std::vector<int32_t>& bounds = GetRateBounds();
        // The bounds are exclusive: 59 falls in the bin of 60, 60 in the bin of 70.
        for (size_t bin = 0; bin < bounds.size(); ++bin)
            if (framesBefore < bounds[bin])
            {
                ++m_RateCounts[bin];
                break;
            }
        // The time beyond the window is carried into the next one. A single frame of 2.5 seconds
        // completes one window, not two, and carries 0.5.
        m_WindowTime = static_cast<float>(std::fmod(static_cast<double>(m_WindowTime), static_cast<double>(m_WindowLength)));
        m_FramesInWindow = 0;
    }
}

void FrameTimeStatistics::Write(rapidjson::Value& parameters, rapidjson::Document::AllocatorType& allocator, int32_t targetFrameRate) const
{
    const int32_t frames = m_FramesSinceReset;
    parameters.AddMember("target_frame_rate", rapidjson::Value(static_cast<uint64_t>(targetFrameRate < 0 ? 0 : targetFrameRate)), allocator);
    parameters.AddMember("total_frames", rapidjson::Value(m_TotalFrames), allocator);
    parameters.AddMember("total_long_frames", rapidjson::Value(m_TotalLongFrames), allocator);
    parameters.AddMember("frames_since_reset", rapidjson::Value(frames), allocator);
    parameters.AddMember("long_frames_since_reset", rapidjson::Value(m_LongFramesSinceReset), allocator);
    parameters.AddMember("time_since_reset_dtms", rapidjson::Value(ToMilliseconds(m_TimeSinceReset)), allocator);
    parameters.AddMember("mean_dtms", rapidjson::Value(ToMilliseconds(m_Mean)), allocator);
    // Before the first frame the minimum and maximum still hold their starting values, so 0 is
    // reported instead.
    parameters.AddMember("min_dtms", rapidjson::Value(frames > 0 ? ToMilliseconds(m_Min) : uint64_t{0}), allocator);
    parameters.AddMember("max_dtms", rapidjson::Value(frames > 0 ? ToMilliseconds(m_Max) : uint64_t{0}), allocator);
    // Below three frames the sum is not divided: for two the divisor would be 1 anyway, for one it
    // would be 0.
    const float variance = frames >= 3 ? m_DeviationSum * 1000.0f / static_cast<float>(frames - 1) : m_DeviationSum * 1000.0f;
    parameters.AddMember("variance_dtms", rapidjson::Value(TruncateToUnsigned(variance)), allocator);
    parameters.AddMember("draw_calls", rapidjson::Value(TruncateToUnsigned(m_DrawCallsAverage)), allocator);
    parameters.AddMember("batches", rapidjson::Value(TruncateToUnsigned(m_BatchesAverage)), allocator);

    // Keyed by the bin's bound as text, in byte order of the keys ("100" before "60").
    std::vector<std::pair<std::string, int32_t>> counts;
    const std::vector<int32_t>& bounds = GetRateBounds();
    for (size_t bin = 0; bin < bounds.size(); ++bin)
        if (m_RateCounts[bin] != 0)
            counts.emplace_back(std::to_string(bounds[bin]), m_RateCounts[bin]);
    std::sort(counts.begin(), counts.end());
    rapidjson::Value byRate(rapidjson::kObjectType);
    // The keys are copied through the allocator because the strings in counts end with this
    // function; the literal names above can be referenced.
    for (const auto& [key, count] : counts)
        byRate.AddMember(rapidjson::Value(key.c_str(), static_cast<rapidjson::SizeType>(key.size()), allocator), rapidjson::Value(count), allocator);
    parameters.AddMember("frame_count_by_second", byRate, allocator);
}
} // namespace NuvroEngine::Analytics
