/*
 * Forwards the listener's and four filters' script operations to the engine through static call
 * objects, and registers the types with the script runtime. Most methods pass their arguments
 * straight on, with the object itself as first argument for instance calls. GetSpectrumData
 * differs: it validates its input before the engine sees the array. CreateSpatializerExtension
 * also does work here, since it keeps the extension it makes in a field and returns that one on
 * later calls.
 */
#include "ScriptApi/AudioModule/AudioListener.h"

#include "Platform/ScriptRuntime/InternalCalls.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/AudioModule/AudioExtensionManager.h"
#include "ScriptApi/Calls/AudioModule/AudioDistortionFilterCalls.h"
#include "ScriptApi/Calls/AudioModule/AudioHighPassFilterCalls.h"
#include "ScriptApi/Calls/AudioModule/AudioListenerCalls.h"
#include "ScriptApi/Calls/AudioModule/AudioLowPassFilterCalls.h"
#include "ScriptApi/Calls/AudioModule/AudioReverbFilterCalls.h"
#include "ScriptApi/CoreModule/Debug.h"

namespace NuvroEngine
{
namespace
{
using ScriptRuntime::ScriptCall;
using ListenerSelf = ScriptRuntime::Object*;
// Each object is bound to one engine entry by its template argument and is then called like a
// function. The calls for the listener's volume and spectrum take no object, because those methods
// are static.
ScriptCall<AudioListenerCalls::get_volume> s_AudioListenerVolume;
ScriptCall<AudioListenerCalls::GetSpectrumDataHelper> s_AudioListenerSpectrum;
ScriptCall<AudioListenerCalls::GetNumExtensionProperties> s_AudioListenerExtensionCount;
ScriptCall<AudioListenerCalls::INTERNAL_CALL_ReadExtensionName> s_AudioListenerReadExtensionName;
ScriptCall<AudioListenerCalls::INTERNAL_CALL_ReadExtensionPropertyName> s_AudioListenerReadExtensionPropertyName;
ScriptCall<AudioListenerCalls::ReadExtensionPropertyValue> s_AudioListenerReadExtensionPropertyValue;
ScriptCall<AudioListenerCalls::INTERNAL_CALL_ClearExtensionProperties> s_AudioListenerClearExtensionProperties;
ScriptCall<AudioDistortionFilterCalls::set_distortionLevel> s_DistortionLevel;
ScriptCall<AudioHighPassFilterCalls::set_cutoffFrequency> s_HighPassCutoff;
ScriptCall<AudioLowPassFilterCalls::set_cutoffFrequency> s_LowPassCutoff;
ScriptCall<AudioReverbFilterCalls::set_reverbPreset> s_ReverbPreset;

// The length message is logged, while the channel message becomes the text of an exception.
constexpr const char* kSpectrumLengthMessage = "AudioListener.GetSpectrumData failed; Length of sample buffer must be a power of two between 64 and 8192.";
constexpr const char* kSpectrumChannelMessage = "AudioListener.GetSpectrumData failed; invalid channel";

// A power of two has a single bit set, so clearing its lowest bit leaves 0: 1024 & 1023 is 0, but
// 1000 & 999 is 992. The range tests are needed as well, because 0 would pass the bit test.
bool IsSpectrumLength(int32_t length)
{
    return length >= 64 && length <= 8192 && (length & (length - 1)) == 0;
}
} // namespace

float AudioListener::volume()
{
    return s_AudioListenerVolume();
}

void AudioListener::GetSpectrumData(Ref<ScriptRuntime::Array<float>> samples, int32_t channel, FFTWindow window)
{
    // The null test has to come first, since the next check reads the array's length.
    if (samples.Get() == nullptr)
        ScriptRuntime::Raise(ScriptRuntime::CreateArgumentNullException("samples").Get());
    // The length is judged before the channel, so a call with 100 samples and channel -1 only logs
    // and returns; the exception for the channel is not reached.
    if (!IsSpectrumLength(samples->Length()))
    {
        Debug::LogError(System::String::New(kSpectrumLengthMessage));
        return;
    }
    if (channel < 0)
        ScriptRuntime::RaiseCorlibException("System", "ArgumentException", kSpectrumChannelMessage);
    // From here the length is known to be valid and the channel is at least 0. The window value is
    // handed on unchecked.
    s_AudioListenerSpectrum(samples.Get(), channel, window);
}

int32_t AudioListener::GetNumExtensionProperties() { return s_AudioListenerExtensionCount(this); }

PropertyName AudioListener::ReadExtensionName(int32_t index)
{
    // The engine returns the name through a pointer, so a local receives it. It starts
    // value-initialised and so never holds indeterminate data. The index is not range-checked on
    // this side.
    PropertyName name{};
    s_AudioListenerReadExtensionName(this, index, &name);
    return name;
}

PropertyName AudioListener::ReadExtensionPropertyName(int32_t index)
{
    PropertyName name{};
    s_AudioListenerReadExtensionPropertyName(this, index, &name);
    return name;
}

float AudioListener::ReadExtensionPropertyValue(int32_t index) { return s_AudioListenerReadExtensionPropertyValue(this, index); }
// The engine gets the address of the by-value parameter, which is valid only until this method
// returns.
void AudioListener::ClearExtensionProperties(PropertyName extensionName) { s_AudioListenerClearExtensionProperties(this, &extensionName); }

Ref<AudioListenerExtension> AudioListener::CreateSpatializerExtension(Ref<System::Type> extensionType)
{
    // An extension already held wins over the requested type: a second call with another type
    // still returns the first one.
    if (m_SpatializerExtension)
        return m_SpatializerExtension;
    Ref<ScriptableObject> made = ScriptableObject::CreateInstance(std::move(extensionType));
    // The cast decides what is kept. When the created object is not a listener extension the field
    // becomes null, null is returned, and the next call tries to create one again.
    m_SpatializerExtension = AsCast<AudioListenerExtension>(made.Get());
    return m_SpatializerExtension;
}

// The filter setters do no clamping or range check; the value reaches the engine as given.
void AudioDistortionFilter::set_distortionLevel(float value) { s_DistortionLevel(this, value); }
void AudioHighPassFilter::set_cutoffFrequency(float value) { s_HighPassCutoff(this, value); }
void AudioLowPassFilter::set_cutoffFrequency(float value) { s_LowPassCutoff(this, value); }
void AudioReverbFilter::set_reverbPreset(AudioReverbPreset value) { s_ReverbPreset(this, value); }
} // namespace NuvroEngine

// Enums have no members to bind, so their registration bodies stay empty.
NUVRO_SCRIPT_STRUCT(NuvroEngine::FFTWindow, "NuvroEngine.AudioModule.dll", "NuvroEngine", "FFTWindow") {}
NUVRO_SCRIPT_STRUCT(NuvroEngine::AudioReverbPreset, "NuvroEngine.AudioModule.dll", "NuvroEngine", "AudioReverbPreset") {}

NUVRO_SCRIPT_CLASS(NuvroEngine::AudioListener, NuvroEngine::Behaviour, "NuvroEngine.AudioModule.dll", "NuvroEngine", "AudioListener")
{
    // The string is the name used on the script side and differs from the C++ member's name, so
    // renaming the member must not change the string.
    c.Field("spatializerExtension", &NuvroEngine::AudioListener::m_SpatializerExtension);
    c.Method("get_volume", &NuvroEngine::AudioListener::volume);
    c.Method("GetSpectrumData", &NuvroEngine::AudioListener::GetSpectrumData);
}
NUVRO_SCRIPT_CLASS(NuvroEngine::AudioDistortionFilter, NuvroEngine::Behaviour, "NuvroEngine.AudioModule.dll", "NuvroEngine", "AudioDistortionFilter")
{
    c.Method("set_distortionLevel", &NuvroEngine::AudioDistortionFilter::set_distortionLevel);
}
NUVRO_SCRIPT_CLASS(NuvroEngine::AudioHighPassFilter, NuvroEngine::Behaviour, "NuvroEngine.AudioModule.dll", "NuvroEngine", "AudioHighPassFilter")
{
    c.Method("set_cutoffFrequency", &NuvroEngine::AudioHighPassFilter::set_cutoffFrequency);
}
NUVRO_SCRIPT_CLASS(NuvroEngine::AudioLowPassFilter, NuvroEngine::Behaviour, "NuvroEngine.AudioModule.dll", "NuvroEngine", "AudioLowPassFilter")
{
    c.Method("set_cutoffFrequency", &NuvroEngine::AudioLowPassFilter::set_cutoffFrequency);
}
NUVRO_SCRIPT_CLASS(NuvroEngine::AudioReverbFilter, NuvroEngine::Behaviour, "NuvroEngine.AudioModule.dll", "NuvroEngine", "AudioReverbFilter")
{
    c.Method("set_reverbPreset", &NuvroEngine::AudioReverbFilter::set_reverbPreset);
}
