// The master group's spectrum: the system keeps the newest mixed output frames in a ring,
// and a query windows the last 2n frames of one channel, transforms them with a radix-2
// transform and reads the magnitudes of the first n bins, scaled so that a full-scale
// sine centred on a bin reads 1 whatever the window, and a constant reads its value in
// bin 0.

#include <cmath>
#include <complex>
#include <vector>

#include "Platform/SoundKit/SoundKitInternal.h"

namespace FMOD
{
namespace
{
constexpr double kPi = 3.14159265358979323846;

double WindowWeight(DSP_FFT_WINDOW window, size_t i, size_t size)
{
    const double x = static_cast<double>(i) / static_cast<double>(size - 1);
    switch (window)
    {
    case DSP_FFT_WINDOW_TRIANGLE: return 1.0 - std::fabs(2.0 * x - 1.0);
    case DSP_FFT_WINDOW_HAMMING: return 0.54 - 0.46 * std::cos(2.0 * kPi * x);
    case DSP_FFT_WINDOW_HANNING: return 0.5 - 0.5 * std::cos(2.0 * kPi * x);
    case DSP_FFT_WINDOW_BLACKMAN: return 0.42 - 0.5 * std::cos(2.0 * kPi * x) + 0.08 * std::cos(4.0 * kPi * x);
    case DSP_FFT_WINDOW_BLACKMANHARRIS:
        return 0.35875 - 0.48829 * std::cos(2.0 * kPi * x) + 0.14128 * std::cos(4.0 * kPi * x) - 0.01168 * std::cos(6.0 * kPi * x);
    default: return 1.0;
    }
}

// In-place iterative radix-2 transform; the size is a power of two.
void Transform(std::vector<std::complex<double>>& values)
{
    const size_t size = values.size();
    for (size_t i = 1, j = 0; i < size; ++i)
    {
        size_t bit = size >> 1;
        for (; (j & bit) != 0; bit >>= 1)
            j ^= bit;
        j ^= bit;
        if (i < j)
            std::swap(values[i], values[j]);
    }
    for (size_t length = 2; length <= size; length <<= 1)
    {
        const double angle = -2.0 * kPi / static_cast<double>(length);
        const std::complex<double> step(std::cos(angle), std::sin(angle));
        for (size_t start = 0; start < size; start += length)
        {
            std::complex<double> twiddle(1.0, 0.0);
            for (size_t k = 0; k < length / 2; ++k)
            {
                const std::complex<double> even = values[start + k];
                const std::complex<double> odd = values[start + k + length / 2] * twiddle;
                values[start + k] = even + odd;
                values[start + k + length / 2] = even - odd;
                twiddle *= step;
            }
        }
    }
}
} // namespace

void System::KeepSpectrumHistoryLocked(const float* mixed, size_t frames, int channels)
{
    if (channels <= 0)
        return;
    if (channels != m_SpectrumChannels)
    {
        m_SpectrumChannels = channels;
        m_SpectrumHistory.assign(kSpectrumHistoryFrames * static_cast<size_t>(channels), 0.0f);
        m_SpectrumWrite = 0;
    }
    const size_t stride = static_cast<size_t>(channels);
    for (size_t frame = 0; frame < frames; ++frame)
    {
        const size_t slot = static_cast<size_t>(m_SpectrumWrite % kSpectrumHistoryFrames) * stride;
        for (size_t c = 0; c < stride; ++c)
            m_SpectrumHistory[slot + c] = mixed[frame * stride + c];
        ++m_SpectrumWrite;
    }
}

RESULT ChannelGroup::getSpectrum(float* spectrumarray, int numvalues, int channeloffset, DSP_FFT_WINDOW windowtype)
{
    SOUNDKIT_INJECTED("ChannelGroup::getSpectrum");
    if (spectrumarray == nullptr || numvalues < 64 || numvalues > 8192 || (numvalues & (numvalues - 1)) != 0)
        return ERR_INVALID_PARAM;
    KitLock lock(m_System->m_Lock);
    if (!m_IsMaster)
        return ERR_UNSUPPORTED;
    const System& system = *m_System;
    const int channels = system.OutputChannelsLocked();
    if (channeloffset < 0 || channeloffset >= channels)
        return ERR_INVALID_PARAM;
    const size_t size = static_cast<size_t>(numvalues) * 2;
    std::vector<std::complex<double>> values(size);
    double weightSum = 0.0;
    const bool kept = system.m_SpectrumChannels == channels;
    for (size_t i = 0; i < size; ++i)
    {
        const double weight = WindowWeight(windowtype, i, size);
        weightSum += weight;
        // Frames not mixed yet read as silence.
        double sample = 0.0;
        const uint64_t back = size - i;
        if (kept && back <= system.m_SpectrumWrite)
        {
            const size_t slot = static_cast<size_t>((system.m_SpectrumWrite - back) % System::kSpectrumHistoryFrames);
            sample = system.m_SpectrumHistory[slot * static_cast<size_t>(channels) + static_cast<size_t>(channeloffset)];
        }
        values[i] = std::complex<double>(sample * weight, 0.0);
    }
    Transform(values);
    // A sine's energy is split between its bin and the mirrored one; a constant's is not.
    const double scale = weightSum > 0.0 ? 2.0 / weightSum : 0.0;
    for (int k = 0; k < numvalues; ++k)
        spectrumarray[k] = static_cast<float>(std::abs(values[static_cast<size_t>(k)]) * (k == 0 ? scale / 2.0 : scale));
    return OK;
}
} // namespace FMOD
