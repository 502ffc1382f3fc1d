#pragma once
// The script face of the engine's audio source: clip, volume, pitch, loop, priority,
// mute, the play, delay, pause and one-shot calls, and the extension properties that
// audio plug-ins store on a source. Nearly every operation is an engine call; the script
// side adds the default arguments, the one-shot path's start of an ambisonic companion
// and the two companion fields the extension manager owns.

#include <cstdint>

#include "ScriptApi/AudioModule/AudioClip.h"
#include "ScriptApi/CoreModule/EngineObjects.h"
#include "ScriptApi/CoreModule/MathValueTypes.h"

namespace NuvroEngine
{
class AudioSourceExtension;

// The roll-off curve of 3D sounds; values are the engine's.
enum class AudioRolloffMode : int32_t
{
    Logarithmic = 0,
    Linear = 1,
    Custom = 2,
};

class AudioSource : public Behaviour
{
public:
    // 0 (silent) to 1 (full); the engine clamps what is set.
    float volume();
    void set_volume(float value);
    float pitch();
    // The engine ignores an infinite or NaN pitch, with a warning.
    void set_pitch(float value);
    Ref<AudioClip> clip();
    void set_clip(Ref<AudioClip> value);
    void set_loop(bool value);
    void set_playOnAwake(bool value);
    void set_panStereo(float value);
    void set_priority(int32_t value);
    void set_mute(bool value);
    float maxDistance();
    void set_rolloffMode(AudioRolloffMode value);
    bool spatialize();
    bool isPlaying();

    void Play() { Play(static_cast<uint64_t>(0)); }
    // The delay counts sample frames at 44,100 Hz; a non-zero one makes the engine log
    // that it is deprecated.
    void Play(uint64_t delay);
    // Seconds; a negative delay starts at once.
    void PlayDelayed(float delay);
    void Stop();
    void Pause();
    void UnPause();
    void PlayOneShot(Ref<AudioClip> clip) { PlayOneShot(std::move(clip), 1.0f); }
    // Starts the source's ambisonic companion first when the clip is ambisonic; the engine
    // plays nothing, silently, for a null or destroyed clip.
    void PlayOneShot(Ref<AudioClip> clip, float volumeScale);

    int32_t GetNumExtensionProperties();
    PropertyName ReadExtensionName(int32_t index);
    PropertyName ReadExtensionPropertyName(int32_t index);
    float ReadExtensionPropertyValue(int32_t index);
    void ClearExtensionProperties(PropertyName extensionName);

    // The source's companion of the type: the one it has, else a new one when the type
    // makes a companion (else null), kept in the field.
    Ref<AudioSourceExtension> CreateSpatializerExtension(Ref<System::Type> extensionType);
    Ref<AudioSourceExtension> CreateAmbisonicExtension(Ref<System::Type> extensionType);

    Ref<AudioSourceExtension> m_SpatializerExtension;
    Ref<AudioSourceExtension> m_AmbisonicExtension;
};
} // namespace NuvroEngine
