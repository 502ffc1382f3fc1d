#pragma once
// The rules the platform media loader follows whatever the platform does: how a URL the
// player was given becomes the URL the platform opens, which asset keys it loads, how
// many bytes one read of a clip range takes, how a playback rate beyond what the platform
// player handles well is split into a time-compressed composition and a player rate, and
// how media times are divided by that compression.

#include <cstdint>

#include "Runtime/Utilities/CoreString.h"

// A media time: value / timescale seconds, with validity flags.
struct VideoMediaTime
{
    enum Flags : uint32_t
    {
        kValid = 1,
        kPositiveInfinity = 4,
        kNegativeInfinity = 8,
        kIndefinite = 16,
    };
    int64_t value = 0;
    int32_t timescale = 0;
    uint32_t flags = 0;
    int64_t epoch = 0;

    static VideoMediaTime Invalid() { return VideoMediaTime(); }
    static VideoMediaTime Make(int64_t value, int32_t timescale) { return VideoMediaTime{value, timescale, timescale > 0 ? uint32_t(kValid) : 0u, 0}; }
    static VideoMediaTime FromSeconds(double seconds, int32_t timescale);
    bool IsValid() const { return (flags & kValid) != 0; }
    bool IsNumeric() const { return IsValid() && (flags & (kPositiveInfinity | kNegativeInfinity | kIndefinite)) == 0; }
    double Seconds() const;
};

// The time compressed n times: the time scale multiplied when that stays valid, else the
// seconds divided; a zero divisor leaves zero invalid and other numbers infinite.
VideoMediaTime DivideVideoMediaTime(const VideoMediaTime& time, int32_t divisor);

// Case-insensitive "http://" or "https://".
bool IsVideoHttpURL(const char* url);

// The URL the platform opens for what the player was given: backslashes become slashes
// (warned about once, naming the text); "http" and "https" URLs stay as they are; a
// leading "file://" is dropped and paths without a scheme are made absolute, other
// schemes are kept. Empty when the path is empty.
core::string MakeVideoPlatformURL(const char* path, bool& isHttp);

// The asset keys to load: "tracks" and "playable", and "duration" too for local files.
int GetVideoAssetKeys(bool isHttp, const char* keys[3]);

// Bytes per read of a clip range: the data rate per frame, to the nearer power of two
// (ties up), within 131072 and 16777216; 131072 for a quotient above 2^31 or not finite.
uint64_t ComputeVideoReadChunkSize(double estimatedDataRate, double frameRate);

// A new composition multiplier for the rate: the power of two nearest to |rate| on a
// logarithmic scale (at least 1) when the current multiplier is too large (|rate| at most
// half of it) or too small (|rate| above twice it), else the current one.
int32_t ChooseVideoCompositionRateMultiplier(float rate, int32_t current, bool changePending);

// The seek tolerances of a rate change: |rate| x 0.5 / multiplier seconds at the time
// scale, none before the target when playing forwards and none after it backwards.
void ComputeVideoRateSeekTolerances(float rate, int32_t multiplier, int32_t timescale, VideoMediaTime& before, VideoMediaTime& after);

// The failed loads of the "tracks" key that are retried silently before the load fails.
inline constexpr int32_t kVideoTracksLoadRetries = 4;

// The clip time a platform playback reports for the player's time (seconds): 0 while the
// duration is unknown (0), the time within the clip when looping, else at most the nearest
// time below the end, so a finished clip never reports its own duration.
double ComputeVideoPlatformClipTime(double playerTime, double duration, bool loop);

// Frames of a clip: duration x rate in single precision, truncated (0 for no frames).
uint64_t ComputeVideoPlatformFrameCount(float duration, float frameRate);
