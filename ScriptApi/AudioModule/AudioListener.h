#pragma once
// The script face of the audio listener (the master volume, the spectrum of what is
// heard, the extension properties of plug-ins) and of the four filter components.

#include <cstdint>

#include "ScriptApi/CoreModule/EngineObjects.h"
#include "ScriptApi/CoreModule/MathValueTypes.h"

namespace NuvroEngine
{
class AudioListenerExtension;

// The window function of the spectrum analysis; values are the engine's.
enum class FFTWindow : int32_t
{
    Rectangular = 0,
    Triangle = 1,
    Hamming = 2,
    Hanning = 3,
    Blackman = 4,
    BlackmanHarris = 5,
};

class AudioListener : public Behaviour
{
public:
    static float volume();
    // Fills the samples with the spectrum of a channel. The length and the channel are
    // checked before anything writes into the array: a length that is no power of two
    // from 64 to 8192 logs the error and leaves the array as it is, a negative channel
    // raises ArgumentException (the engine checks the channel against its output).
    static void GetSpectrumData(Ref<ScriptRuntime::Array<float>> samples, int32_t channel, FFTWindow window);

    int32_t GetNumExtensionProperties();
    PropertyName ReadExtensionName(int32_t index);
    PropertyName ReadExtensionPropertyName(int32_t index);
    float ReadExtensionPropertyValue(int32_t index);
    void ClearExtensionProperties(PropertyName extensionName);
    Ref<AudioListenerExtension> CreateSpatializerExtension(Ref<System::Type> extensionType);

    Ref<AudioListenerExtension> m_SpatializerExtension;
};

// A reverb preset; values are the engine's.
enum class AudioReverbPreset : int32_t
{
    Off = 0,
};

class AudioDistortionFilter : public Behaviour
{
public:
    void set_distortionLevel(float value);
};
class AudioHighPassFilter : public Behaviour
{
public:
    void set_cutoffFrequency(float value);
};
class AudioLowPassFilter : public Behaviour
{
public:
    void set_cutoffFrequency(float value);
};
class AudioReverbFilter : public Behaviour
{
public:
    void set_reverbPreset(AudioReverbPreset value);
};
} // namespace NuvroEngine
