#pragma once
// The time records of the director: the frame record refreshed once per frame and
// the fixed record refreshed per fixed step. Besides the time manager's deltas the
// frame record keeps a clock that follows the audio output's DSP clock, advanced by
// real time and pulled towards the DSP clock by a smoothed drift.

#include <cstdint>

struct DirectorFrameTime
{
    float timeScale = 1.0f;
    float gameDelta = 0;
    float unscaledDelta = 0;
    // Reset zeroes everything from here on.
    float clockDelta = 0;
    uint64_t clockPosition = 0;
    double clockFraction = 0;
    double drift = 0;
    uint64_t gameClockPosition = 0;
    double gameClockFraction = 0;
    uint32_t sampleRate = 0;
    uint32_t bufferSize = 0;
    uint64_t lastDSPClock = 0;

    void Reset();
};

// What the clock reads of the audio output.
class DirectorAudioClock
{
public:
    virtual ~DirectorAudioClock() = default;
    virtual uint32_t GetSampleRate() = 0;
    virtual uint32_t GetDSPBufferSize() = 0;
    virtual uint64_t GetDSPClock() = 0;
};

// Advances the audio-synchronised clock of the record by its unscaled delta; without
// an audio clock the record is reset.
void UpdateDirectorClock(DirectorFrameTime& record, DirectorAudioClock* audio);
