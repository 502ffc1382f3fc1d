/*
 * Advances two sample-based clocks per frame from the unscaled delta and ties both to the audio
 * DSP clock. The game clock snaps to the DSP position when it strays too far, while the main clock
 * is steered gradually through a smoothed drift. All state persists in the record between calls.
 */
#include "Runtime/Director/Core/DirectorFrameTime.h"

#include <cmath>
#include <cstdlib>

void DirectorFrameTime::Reset()
{
    clockDelta = 0;
    clockPosition = 0;
    clockFraction = 0;
    drift = 0;
    gameClockPosition = 0;
    gameClockFraction = 0;
    sampleRate = 0;
    bufferSize = 0;
    lastDSPClock = 0;
}

namespace
{
void AddSamples(uint64_t& position, double& fraction, double samples)
{
    const double whole = std::floor(samples);
    position += uint64_t(whole);
    fraction += samples - whole;
    if (fraction > 1.0)
    {
        position += 1;
        fraction -= std::floor(fraction);
    }
}
} // namespace

void UpdateDirectorClock(DirectorFrameTime& record, DirectorAudioClock* audio)
{
    if (audio == nullptr)
    {
        record.Reset();
        return;
    }
    if (record.sampleRate == 0)
        record.sampleRate = audio->GetSampleRate();
    if (record.bufferSize == 0)
        record.bufferSize = audio->GetDSPBufferSize();
    const uint64_t dsp = audio->GetDSPClock();
    if (record.lastDSPClock == 0)
        record.lastDSPClock = dsp;

    double samples = double(record.sampleRate) * double(record.unscaledDelta);
    AddSamples(record.gameClockPosition, record.gameClockFraction, samples);
    // The unsigned difference is read as signed, so a clock behind the DSP gives a negative
    // distance.
    const int64_t gameDistance = int64_t(record.gameClockPosition - dsp);
    if (std::llabs(gameDistance) > int64_t(2) * record.bufferSize)
    {
        record.gameClockPosition = dsp;
        record.gameClockFraction = 0;
    }
    if (record.clockPosition == 0)
    {
        record.clockPosition = dsp;
        record.clockFraction = 0;
        record.drift = 0;
        // The starting frame lands exactly on the DSP position and reports a zero delta.
        samples = 0;
    }
    // Drift is resampled only when the DSP clock has moved; between mixes the old average stands.
    if (dsp != record.lastDSPClock)
        record.drift = 0.5 * record.drift + 0.5 * double(int32_t(uint32_t(dsp - record.clockPosition)));
    // With a 1024 buffer, drift 600 exceeds 512, so a 0.02 delta adds 6 samples.
    const double correction = std::fabs(record.drift) > double(record.bufferSize / 2) ? record.drift * double(record.unscaledDelta) * 0.5 : 0.0;
    // Clamping keeps a negative correction from running the clock backwards.
    const double advance = std::fmax(samples + correction, 0.0);
    AddSamples(record.clockPosition, record.clockFraction, advance);
    record.clockDelta = record.sampleRate != 0 ? float(advance / double(record.sampleRate)) : 0.0f;
    record.lastDSPClock = dsp;
}
