/*
 * Pure calculations behind platform playback: rational clip times, the URL and asset keys to open
 * with, read sizes, and the rate multiplier with its seek tolerances. Nothing here keeps state
 * between calls; results depend on the arguments, apart from path resolution and a logged warning.
 * Unusable numbers mostly yield a fallback such as an invalid time, the smallest chunk or the
 * current multiplier.
 */
#include "Modules/Video/VideoMediaLoaderRules.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "Modules/Video/VideoDataProvider.h"
#include "Modules/Video/VideoPlayerErrors.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Utilities/Word.h"

VideoMediaTime VideoMediaTime::FromSeconds(double seconds, int32_t timescale)
{
    if (!std::isfinite(seconds) || timescale <= 0)
        return Invalid();
    // Rounds to the nearest tick: 1.5 s at timescale 600 becomes 900/600.
    return Make(static_cast<int64_t>(std::llround(seconds * timescale)), timescale);
}

double VideoMediaTime::Seconds() const
{
    if (!IsValid())
        return std::numeric_limits<double>::quiet_NaN();
    if (flags & kPositiveInfinity)
        return std::numeric_limits<double>::infinity();
    if (flags & kNegativeInfinity)
        return -std::numeric_limits<double>::infinity();
    if ((flags & kIndefinite) || timescale == 0)
        return std::numeric_limits<double>::quiet_NaN();
    return static_cast<double>(value) / static_cast<double>(timescale);
}

VideoMediaTime DivideVideoMediaTime(const VideoMediaTime& time, int32_t divisor)
{
    // Widened to 64 bits so the product can be compared with the int32 limit before it is
    // narrowed.
    const int64_t scaled = static_cast<int64_t>(time.timescale) * divisor;
    if (time.IsNumeric() && divisor > 0 && scaled > 0 && scaled <= std::numeric_limits<int32_t>::max())
    {
        // Scaling the timescale keeps the division exact: 900/600 divided by 2 is 900/1200, or
        // 0.75 s, with no rounding of the value.
        VideoMediaTime result = time;
        result.timescale = static_cast<int32_t>(scaled);
        return result;
    }
    // Reached when the new timescale does not fit, as with 1000000000 times 4, or the divisor is
    // negative; the result is then rounded to the old timescale.
    if (divisor != 0 && time.IsNumeric())
        return VideoMediaTime::FromSeconds(time.Seconds() / divisor, time.timescale);
    if (divisor == 0 && time.IsNumeric())
    {
        if (time.value == 0)
            return VideoMediaTime::Invalid();
        VideoMediaTime infinite = time;
        // The sign of the infinity is the sign of value over timescale, so equal signs give the
        // positive one.
        infinite.flags = VideoMediaTime::kValid | ((time.value > 0) == (time.timescale > 0) ? VideoMediaTime::kPositiveInfinity : VideoMediaTime::kNegativeInfinity);
        return infinite;
    }
    return time;
}

bool IsVideoHttpURL(const char* url)
{
    if (url == nullptr)
        return false;
    return strncasecmp(url, "http://", 7) == 0 || strncasecmp(url, "https://", 8) == 0;
}

core::string MakeVideoPlatformURL(const char* path, bool& isHttp)
{
    isHttp = false;
    if (path == nullptr || *path == '\0')
        return core::string();
    std::string text(path);
    if (text.find('\\') != std::string::npos)
    {
        // The text is shown without the URL's user info, which may hold credentials.
        WarningString(FormatString("URL passed to VideoPlayer contains '\\' which is explicitly forbidden by RFC 2396. They were changed to '/'.\n%s\n",
                                   VideoURLWithoutUserInfo(path).c_str())
                          .c_str());
        for (char& c : text)
            if (c == '\\')
                c = '/';
    }
    // Tested after the backslashes were replaced, so "http:\\host" also counts as HTTP.
    isHttp = IsVideoHttpURL(text.c_str());
    if (isHttp)
        return core::string(text.c_str());
    // Local: the engine's path rules make it absolute unless another scheme names it.
    return ResolveVideoDataPath(text.c_str());
}

// Returns how many entries were written. For HTTP, keys[2] is left untouched, so callers must stop
// at the count.
int GetVideoAssetKeys(bool isHttp, const char* keys[3])
{
    keys[0] = "tracks";
    keys[1] = "playable";
    if (isHttp)
        return 2;
    keys[2] = "duration";
    return 3;
}

uint64_t ComputeVideoReadChunkSize(double estimatedDataRate, double frameRate)
{
    constexpr uint64_t kSmallest = 131072;
    constexpr uint64_t kLargest = 16777216;
    const double quotient = estimatedDataRate / frameRate;
    // A zero frame rate ends here too, since the quotient is then infinite or NaN. The upper bound
    // also keeps the uint32_t cast below in range.
    if (!std::isfinite(quotient) || quotient > 2147483648.0 || quotient < 0.0)
        return kSmallest;
    const uint64_t bytes = static_cast<uint32_t>(quotient);
    if (bytes == 0)
        return kSmallest;
    uint64_t lower = 1;
    while (lower * 2 <= bytes)
        lower *= 2;
    const uint64_t upper = lower * 2;
    // Picks the nearer power of two, the upper one on a tie. 8000000 / 30 gives 266666, between
    // 262144 and 524288, so 262144 is chosen and already lies within the limits.
    const uint64_t nearest = bytes - lower < upper - bytes ? lower : upper;
    return nearest < kSmallest ? kSmallest : (nearest > kLargest ? kLargest : nearest);
}

int32_t ChooseVideoCompositionRateMultiplier(float rate, int32_t current, bool changePending)
{
    const float magnitude = std::fabs(rate);
    if (changePending || !std::isfinite(magnitude))
        return current;
    // The two thresholds leave a band in which the multiplier stays put, so small rate changes do
    // not cause switching: at 4, magnitudes above 2 and up to 8 keep it.
    const bool tooLarge = current >= 2 && magnitude <= static_cast<float>(current / 2);
    const bool tooSmall = magnitude > 2.0f * static_cast<float>(current);
    if (!tooLarge && !tooSmall)
        return current;
    // Rounds the base-2 logarithm to a whole exponent. Rate 3 at multiplier 1 gives 1.58, exponent
    // 2 and multiplier 4. Rate 0 has a logarithm of minus infinity, which the max turns into
    // exponent 0, multiplier 1.
    const double exponent = std::floor(std::max(std::log2(static_cast<double>(magnitude)), 0.0) + 0.5);
    return static_cast<int32_t>(std::min(std::ldexp(1.0, static_cast<int>(std::min(exponent, 30.0))), 1073741824.0));
}

void ComputeVideoRateSeekTolerances(float rate, int32_t multiplier, int32_t timescale, VideoMediaTime& before, VideoMediaTime& after)
{
    // Half a second of playback at this rate, expressed in the compressed composition's time: rate
    // 2 with multiplier 4 allows 0.25 s.
    const double seconds = std::fabs(rate) * 0.5 / (multiplier > 0 ? multiplier : 1);
    const VideoMediaTime tolerance = VideoMediaTime::FromSeconds(seconds, timescale);
    const VideoMediaTime zero = VideoMediaTime::Make(0, timescale > 0 ? timescale : 1);
    // Slack is given only in the direction of travel, so playing forward never lands before the
    // target and playing backward never after it.
    before = rate > 0.0f ? zero : tolerance;
    after = rate < 0.0f ? zero : tolerance;
}

double ComputeVideoPlatformClipTime(double playerTime, double duration, bool loop)
{
    if (duration == 0.0 || !std::isfinite(playerTime))
        return 0.0;
    if (loop)
        return std::fmod(playerTime, duration);
    // The nearest double below the end: subtracting a fixed 2^-52 would leave any duration
    // of 2 s or more unchanged, and a finished clip would report its full duration.
    return std::min(playerTime, std::nextafter(duration, 0.0));
}

uint64_t ComputeVideoPlatformFrameCount(float duration, float frameRate)
{
    const float frames = duration * frameRate;
    // A partial last frame is cut off: 59.7 becomes 59.
    return std::isfinite(frames) && frames > 0.0f ? static_cast<uint64_t>(frames) : 0;
}
