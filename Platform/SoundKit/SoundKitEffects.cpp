// The kit's built-in effect types: their names and parameter ranges, the low- and
// high-pass biquads and the echo, which process their input. Distortion, chorus and the
// SFX reverb keep their parameters and pass their input on.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <vector>

#include "Platform/SoundKit/SoundKitInternal.h"

namespace FMOD
{
namespace
{
// Row order is the index that BiquadSetParameter receives: row 0 is the cutoff and row 1 the
// resonance. The third number of each row equals the initial value in BiquadState, so a new filter
// sounds as the table says before anything is set.
DSP_PARAMETERDESC s_LowPassParameters[] = {
    {10.0f, 22000.0f, 5000.0f, "Cutoff freq", "Hz", "Cutoff frequency"},
    {1.0f, 10.0f, 1.0f, "Resonance", "", "Resonance Q"},
};
// Keep these rows in the same order as the low-pass ones, because both filters share
// BiquadSetParameter.
DSP_PARAMETERDESC s_HighPassParameters[] = {
    {10.0f, 22000.0f, 5000.0f, "Cutoff freq", "Hz", "Cutoff frequency"},
    {1.0f, 10.0f, 1.0f, "Resonance", "", "Resonance Q"},
};
// The rows match the case numbers in EchoSetParameter, and their defaults match the initial values
// in EchoState. Change them together.
DSP_PARAMETERDESC s_EchoParameters[] = {
    {10.0f, 5000.0f, 500.0f, "Delay", "ms", "Echo delay"},
    {0.0f, 1.0f, 0.5f, "Decay ratio", "", "Echo decay per delay"},
    {0.0f, 16.0f, 0.0f, "Max channels", "", "Channels the echo keeps"},
    {0.0f, 1.0f, 1.0f, "Drymix", "", "Original sound volume"},
    {0.0f, 1.0f, 1.0f, "Wetmix", "", "Echo volume"},
};
DSP_PARAMETERDESC s_DistortionParameters[] = {
    {0.0f, 1.0f, 0.5f, "Level", "", "Distortion level"},
};
DSP_PARAMETERDESC s_ChorusParameters[] = {
    {0.0f, 1.0f, 0.5f, "Dry mix", "", "Original sound volume"},
    {0.0f, 1.0f, 0.5f, "Wet mix tap 1", "", "First tap volume"},
    {0.0f, 1.0f, 0.5f, "Wet mix tap 2", "", "Second tap volume"},
    {0.0f, 1.0f, 0.5f, "Wet mix tap 3", "", "Third tap volume"},
    {0.1f, 100.0f, 40.0f, "Delay", "ms", "Chorus delay"},
    {0.0f, 20.0f, 0.8f, "Rate", "Hz", "Modulation rate"},
    {0.0f, 1.0f, 0.03f, "Depth", "", "Modulation depth"},
    {0.0f, 1.0f, 0.0f, "Feedback", "", "Feedback"},
};
// Levels in mB are hundredths of a decibel, so -10000 is -100 dB, a gain of 0.00001.
DSP_PARAMETERDESC s_ReverbParameters[] = {
    {-10000.0f, 0.0f, 0.0f, "Dry Level", "mB", "Dry level"},
    {-10000.0f, 0.0f, -10000.0f, "Room", "mB", "Room"},
    {-10000.0f, 0.0f, 0.0f, "Room HF", "mB", "Room HF"},
    {0.1f, 20.0f, 1.0f, "Decay Time", "s", "Decay time"},
    {0.1f, 2.0f, 0.5f, "Decay HF Ratio", "", "Decay HF ratio"},
    {-10000.0f, 1000.0f, -10000.0f, "Reflections", "mB", "Early reflections"},
    {0.0f, 0.3f, 0.02f, "Reflect Delay", "s", "Reflections delay"},
    {-10000.0f, 2000.0f, 0.0f, "Reverb", "mB", "Late reverb"},
    {0.0f, 0.1f, 0.04f, "Reverb Delay", "s", "Late reverb delay"},
    {0.0f, 100.0f, 100.0f, "Diffusion", "%", "Echo density"},
    {0.0f, 100.0f, 100.0f, "Density", "%", "Modal density"},
    {20.0f, 20000.0f, 5000.0f, "HF Reference", "Hz", "HF reference"},
    {-10000.0f, 0.0f, 0.0f, "Room LF", "mB", "Room LF"},
    {20.0f, 20000.0f, 250.0f, "LF Reference", "Hz", "LF reference"},
};

// Sizes the history array and caps what BiquadRead filters. With ten channels in and out, the last
// two come out silent.
constexpr int kMaxBiquadChannels = 8;

// A second-order section per channel, direct form I, coefficients normalised by a0.
struct BiquadState
{
    bool highPass = false;
    float sampleRate = 48000.0f;
    float cutoff = 5000.0f;
    float resonance = 1.0f;
    // These initial values make y = x, a plain pass-through, until Recompute replaces them.
    float b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
    std::array<std::array<float, 4>, kMaxBiquadChannels> history{};

    // Must run after any change to the type, rate, cutoff or resonance. It leaves the history
    // alone, so a change during playback carries on from the last samples. A low-pass at 5000 Hz,
    // resonance 1 and 48000 Hz gives b0 = 0.0792, b1 = 0.1584, a1 = -1.2164 and a2 = 0.5333.
    void Recompute()
    {
        // Kept below the Nyquist frequency, where the section would be unstable.
        const float frequency = std::min(cutoff, sampleRate * 0.49f);
        // The cutoff in radians per sample. The limit above holds it to 0.98 pi, so for a positive
        // cutoff the sine stays positive, and with it alpha.
        const double w0 = 2.0 * 3.14159265358979323846 * frequency / sampleRate;
        const double cosine = std::cos(w0);
        const double alpha = std::sin(w0) / (2.0 * resonance);
        const double a0 = 1.0 + alpha;
        // Sets the gain of the passband to 1. For the low-pass b0 + b1 + b2 equals 1 + a1 + a2, so
        // a constant input keeps its level; for the high-pass the three b terms sum to zero, so a
        // constant input dies away.
        const double edge = highPass ? (1.0 + cosine) / 2.0 : (1.0 - cosine) / 2.0;
        b0 = static_cast<float>(edge / a0);
        b1 = static_cast<float>((highPass ? -2.0 * edge : 2.0 * edge) / a0);
        b2 = b0;
        a1 = static_cast<float>(-2.0 * cosine / a0);
        a2 = static_cast<float>((1.0 - alpha) / a0);
    }
};

RESULT BiquadRelease(DSP_STATE* state)
{
    delete static_cast<BiquadState*>(state->plugindata);
    state->plugindata = nullptr;
    return OK;
}

// Clears only the past samples, so the end of one sound does not ring into the next. The
// coefficients stay valid.
RESULT BiquadReset(DSP_STATE* state)
{
    static_cast<BiquadState*>(state->plugindata)->history = {};
    return OK;
}

// Index 0 is the cutoff and any other index lands on the resonance. The value is stored as given,
// and the resonance is a divisor in Recompute, so callers must keep to the table's ranges.
RESULT BiquadSetParameter(DSP_STATE* state, int index, float value)
{
    BiquadState& biquad = *static_cast<BiquadState*>(state->plugindata);
    (index == 0 ? biquad.cutoff : biquad.resonance) = value;
    biquad.Recompute();
    return OK;
}

RESULT BiquadRead(DSP_STATE* state, float* in, float* out, unsigned length, int inChannels, int outChannels)
{
    BiquadState& biquad = *static_cast<BiquadState*>(state->plugindata);
    const int channels = std::min({inChannels, outChannels, kMaxBiquadChannels});
    // The loop below writes only the first channels of each frame, so the rest are silenced first.
    // With two channels in and six out, four stay zero.
    if (channels < outChannels)
        std::memset(out, 0, sizeof(float) * length * static_cast<size_t>(outChannels));
    // The coefficients and the history in locals: the output may alias neither, so the
    // section runs in registers and writes its history back once per block.
    const float b0 = biquad.b0, b1 = biquad.b1, b2 = biquad.b2, a1 = biquad.a1, a2 = biquad.a2;
    const size_t inStride = static_cast<size_t>(inChannels);
    const size_t outStride = static_cast<size_t>(outChannels);
    for (int c = 0; c < channels; ++c)
    {
        std::array<float, 4>& h = biquad.history[static_cast<size_t>(c)];  // x1, x2, y1, y2
        float x1 = h[0], x2 = h[1], y1 = h[2], y2 = h[3];
        const float* source = in + c;
        float* destination = out + c;
        for (unsigned i = 0; i < length; ++i)
        {
            const float x = source[i * inStride];
            const float y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
            // The older sample moves first; the other way round, x2 and y2 would receive the new
            // values.
            x2 = x1;
            x1 = x;
            y2 = y1;
            y1 = y;
            destination[i * outStride] = y;
        }
        h = {x1, x2, y1, y2};
    }
    return OK;
}

constexpr int kMaxEchoChannels = 16;

// A feedback delay line per channel: each output sample is dry × input + wet × the line's
// sample one delay ago, and the line takes input + decay × that sample. The line is sized
// when the delay or the channel count changes, and starts silent then.
struct EchoState
{
    float sampleRate = 48000.0f;
    float delayMilliseconds = 500.0f;
    float decay = 0.5f;
    float dry = 1.0f;
    float wet = 1.0f;
    // Zero means that no line exists yet; the first EchoRead sizes it.
    int channels = 0;
    size_t delayFrames = 0;
    size_t position = 0;
    std::vector<float> line;

    void Resize(int channelCount)
    {
        channels = channelCount;
        // 500 ms at 48000 Hz gives 24000 frames, so a stereo line holds 48000 floats. The minimum
        // of one frame keeps the wrap test in EchoRead working, since a position counted up from
        // zero would never meet a length of zero.
        delayFrames = std::max<size_t>(1, static_cast<size_t>(std::lround(delayMilliseconds * sampleRate / 1000.0f)));
        line.assign(delayFrames * static_cast<size_t>(channels), 0.0f);
        position = 0;
    }
};

RESULT EchoRelease(DSP_STATE* state)
{
    delete static_cast<EchoState*>(state->plugindata);
    state->plugindata = nullptr;
    return OK;
}

RESULT EchoReset(DSP_STATE* state)
{
    EchoState& echo = *static_cast<EchoState*>(state->plugindata);
    std::fill(echo.line.begin(), echo.line.end(), 0.0f);
    echo.position = 0;
    return OK;
}

RESULT EchoSetParameter(DSP_STATE* state, int index, float value)
{
    EchoState& echo = *static_cast<EchoState*>(state->plugindata);
    switch (index)
    {
    case 0:
        echo.delayMilliseconds = value;
        // Before the first block there is no channel count to size for, so the delay is only
        // stored. Later, a new delay drops the echoes still in the line.
        if (echo.channels > 0)
            echo.Resize(echo.channels);
        break;
    case 1: echo.decay = value; break;
    case 3: echo.dry = value; break;
    case 4: echo.wet = value; break;
    default: break;  // the channel limit is kept only
    }
    return OK;
}

RESULT EchoRead(DSP_STATE* state, float* in, float* out, unsigned length, int inChannels, int outChannels)
{
    EchoState& echo = *static_cast<EchoState*>(state->plugindata);
    // Clearing comes before the early return and covers channels that get no echo. It also runs
    // before any input is read, so the two buffers must not overlap.
    std::memset(out, 0, sizeof(float) * length * static_cast<size_t>(outChannels));
    const int channels = std::min({inChannels, outChannels, kMaxEchoChannels});
    if (channels <= 0)
        return OK;
    if (channels != echo.channels)
        echo.Resize(channels);
    const size_t inStride = static_cast<size_t>(inChannels);
    const size_t outStride = static_cast<size_t>(outChannels);
    // Frames form the outer loop because all channels share one position in the line.
    for (unsigned i = 0; i < length; ++i)
    {
        float* delayed = echo.line.data() + echo.position * static_cast<size_t>(channels);
        for (int c = 0; c < channels; ++c)
        {
            const float x = in[i * inStride + static_cast<size_t>(c)];
            // Read before the slot is overwritten: it still holds what was stored delayFrames ago.
            // With the defaults, a single input sample of 1 comes back as 1 after 24000 frames,
            // 0.5 after 48000 and 0.25 after 72000.
            const float echoed = delayed[c];
            out[i * outStride + static_cast<size_t>(c)] = echo.dry * x + echo.wet * echoed;
            delayed[c] = x + echo.decay * echoed;
        }
        if (++echo.position == echo.delayFrames)
            echo.position = 0;
    }
    return OK;
}

// N is deduced from the array, so the parameter count follows the table when rows are added. The
// description points at the table itself, which must therefore be static.
template<size_t N>
void DescribeEffect(DSP_DESCRIPTION& description, const char* name, DSP_PARAMETERDESC (&parameters)[N])
{
    std::strncpy(description.name, name, sizeof(description.name) - 1);
    description.numparameters = static_cast<int>(N);
    description.paramdesc = parameters;
}
} // namespace

// For the filters and the echo, each call allocates a new state that lives until the release
// callback runs. An unknown type returns false and leaves the description reset.
bool DescribeBuiltInEffect(DSP_TYPE type, int sampleRate, DSP_DESCRIPTION& description)
{
    description = DSP_DESCRIPTION{};
    switch (type)
    {
    case DSP_TYPE_LOWPASS:
    case DSP_TYPE_HIGHPASS:
    {
        const bool highPass = type == DSP_TYPE_HIGHPASS;
        if (highPass)
            DescribeEffect(description, "FMOD Highpass", s_HighPassParameters);
        else
            DescribeEffect(description, "FMOD Lowpass", s_LowPassParameters);
        BiquadState* state = new BiquadState();
        state->highPass = highPass;
        // A rate of zero or less becomes 48000, as Recompute divides by it.
        state->sampleRate = static_cast<float>(sampleRate > 0 ? sampleRate : 48000);
        state->Recompute();
        // Handed to the unit's state by the system; the release callback frees it.
        description.userdata = state;
        description.release = &BiquadRelease;
        description.reset = &BiquadReset;
        description.read = &BiquadRead;
        description.setparameter = &BiquadSetParameter;
        return true;
    }
    case DSP_TYPE_ECHO:
    {
        DescribeEffect(description, "FMOD Echo", s_EchoParameters);
        // The line is not allocated here, because the channel count is known only once EchoRead
        // runs.
        EchoState* state = new EchoState();
        state->sampleRate = static_cast<float>(sampleRate > 0 ? sampleRate : 48000);
        description.userdata = state;
        description.release = &EchoRelease;
        description.reset = &EchoReset;
        description.read = &EchoRead;
        description.setparameter = &EchoSetParameter;
        return true;
    }
    // This type and the two below set no callbacks and no state, only the name and the parameters.
    case DSP_TYPE_DISTORTION: DescribeEffect(description, "FMOD Distortion", s_DistortionParameters); return true;
    case DSP_TYPE_CHORUS: DescribeEffect(description, "FMOD Chorus", s_ChorusParameters); return true;
    case DSP_TYPE_SFXREVERB: DescribeEffect(description, "SFX Reverb", s_ReverbParameters); return true;
    default: return false;
    }
}
} // namespace FMOD
