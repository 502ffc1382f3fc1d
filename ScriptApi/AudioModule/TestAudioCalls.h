#pragma once
// Test support: the engine's side of the audio module's script calls, as fakes of the
// call table over a table of sources and clips the test fills in. A source keeps what
// scripts set (clip, volume, pitch, loop, priority, mute, roll-off) and whether it plays
// or is paused; each start (Play, PlayDelayed) tells the audio settings' play entry, as
// the engine does. Clips may be marked ambisonic; the listener, the plug-in names and
// the sources' stored extension properties are the test's to set.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Platform/ScriptRuntime/FakeInternalCalls.h"
#include "ScriptApi/AudioModule/AudioClip.h"
#include "ScriptApi/AudioModule/AudioSource.h"

namespace NuvroEngine
{
class TestAudioCalls
{
public:
    struct ExtensionProperty
    {
        int32_t extensionName;
        int32_t propertyName;
        float value;
    };
    struct SourceState
    {
        Ref<AudioClip> clip;
        float volume = 1.0f;
        float pitch = 1.0f;
        bool loop = false;
        int32_t priority = 128;
        bool mute = false;
        bool playing = false;
        bool paused = false;
        bool spatialize = false;
        int32_t rolloffMode = 0;
        // Seconds of the last start's delay (Play's sample frames converted).
        float lastDelay = 0.0f;
        int starts = 0;
        std::vector<std::pair<const ScriptRuntime::Object*, float>> oneShots;
        std::vector<ExtensionProperty> extensionProperties;
    };

    // Registers the calls on the table (after the runtime has started); the table must
    // outlive this object's use.
    explicit TestAudioCalls(ScriptRuntime::FakeInternalCalls& fakes);
    ~TestAudioCalls();

    SourceState& Of(const AudioSource* source);
    // A sound that ends by itself.
    void Finish(const AudioSource* source) { Of(source).playing = false; }
    void SetAmbisonic(const AudioClip* clip, bool ambisonic) { m_Ambisonic[clip] = ambisonic; }

    std::string spatializerPluginName;
    std::string ambisonicDecoderPluginName;
    Ref<NuvroEngine::Object> listener;
    // The spectrum the engine writes into every element of a checked buffer.
    float spectrumValue = 0.5f;

private:
    std::map<const ScriptRuntime::Object*, SourceState> m_Sources;
    std::map<const ScriptRuntime::Object*, bool> m_Ambisonic;
};
} // namespace NuvroEngine
