#pragma once
// The game's one sound service. It plays audio clips by resource name on audio sources
// from a pool of its own, keeps loaded clips in a cache, keeps one clip from starting
// again within a short replay interval, registers sounds under caller-chosen ids so that
// they can be stopped and paused later, and sorts sounds into three groups whose mute
// state and volume are kept in the player preferences. It lives on a host game object
// made on first use that survives scene loads; a watcher routine hands finished sounds
// back to the pool about half a second after they end.
//
// SoundEmitter is a small component that plays one configured sound when told to.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Game/Core/Services/SoundPlayerInterface.h"
#include "Platform/ScriptRuntime/ScriptInterlockedEvent.h"
#include "Platform/ScriptRuntime/ScriptCoroutine.h"
#include "Platform/ScriptRuntime/ScriptDelegate.h"
#include "Platform/Tween/Tween.h"
#include "ScriptApi/AudioModule/AudioSource.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/NovaBehaviour.h"

namespace Game::Core
{
using ScriptRuntime::Ref;

// A named group of sounds: its playing sources, its volume and whether it is muted.
class SoundPlayerGroup : public ScriptRuntime::Object
{
public:
    void ctor(float volume);
    // 0 while muted, else the stored volume.
    float Volume() const { return Muted ? 0.0f : m_Volume; }
    void SetVolume(float value)
    {
        if (value != m_Volume)
            m_Volume = value;
    }
    bool IsAnyPlaying();

    std::vector<Ref<NuvroEngine::AudioSource>> Sources;
    float m_Volume;
    bool Muted;
};

class SoundPlayer : public NuvroEngine::NovaBehaviour, public ISoundPlayer
{
public:
    using AudioSourceRef = Ref<NuvroEngine::AudioSource>;
    using AudioClipRef = Ref<NuvroEngine::AudioClip>;
    using Text = Ref<System::String>;

    static constexpr const char* kHostName = "SoundPlayer";
    static constexpr const char* kPoolRootName = "SoundSources";
    static constexpr const char* kSourceNamePrefix = "SoundSource ";
    static constexpr const char* kMusicGroup = "Music";
    static constexpr const char* kEffectsGroup = "Effects";
    static constexpr const char* kVoiceGroup = "Voice";
    static constexpr const char* kPreferencePrefix = "SoundGroup.";
    static constexpr const char* kVolumeSuffix = ".Volume";
    static constexpr const char* kMuteSuffix = ".Muted";
    static constexpr int32_t kDefaultPriority = 128;

    // The one player, made on first use; after the quit or destroy message the stored
    // reference (or none) and nothing made.
    static Ref<SoundPlayer> Instance();
    // Forgets the instance and both flags (the script runtime's restart).
    static void ResetStatics();
    static std::string VolumeKey(const std::string& group) { return kPreferencePrefix + group + kVolumeSuffix; }
    static std::string MuteKey(const std::string& group) { return kPreferencePrefix + group + kMuteSuffix; }

    void ctor();
    void Awake();
    void Start();
    void OnApplicationQuit();
    void OnDestroy();

    // ISoundPlayer: Play with the request's settings.
    void Play(const SoundPlayRequest& request) override;

    AudioSourceRef Play(const std::string& name, const std::string& group, const std::string& id, bool loop, bool ignoreInterval, bool cacheClip,
                        float volume, float delay);
    AudioSourceRef PlayClip(AudioClipRef clip, bool loop, int32_t priority, const std::string& group, bool ignoreInterval, float volume, float delay);
    AudioSourceRef PlayClipWithId(AudioClipRef clip, const std::string& id, bool loop, int32_t priority, const std::string& group, bool ignoreInterval,
                                  float volume, float delay);
    AudioSourceRef PlayCached(const std::string& name, bool loop, int32_t priority, const std::string& group, bool ignoreInterval, float volume, float delay);
    AudioSourceRef PlayCachedWithId(const std::string& name, const std::string& id, bool loop, int32_t priority, const std::string& group, bool ignoreInterval,
                                    float volume, float delay);

    void Stop(const std::string& id);
    void StopClip(const AudioClipRef& clip);
    // The interface's stop by name stays callable beside the stop by clip.
    using ISoundPlayer::StopClip;
    void StopSource(const AudioSourceRef& source);
    void StopAll() override;
    void Pause(const std::string& id);
    void Resume(const std::string& id);
    void PauseGroup(const std::string& group);
    void ResumeGroup(const std::string& group);
    bool IsPlaying(const std::string& id) const { return namedSources.count(id) != 0; }
    AudioSourceRef GetSource(const std::string& id) const;
    bool IsGroupPlaying(const std::string& group);
    bool IsGroupMuted(const std::string& group) const;
    void SetGroupMute(const std::string& group, bool muted);
    float GetGroupVolume(const std::string& group) const;
    // Sets the group's volume (stored and on its sources), then raises VolumeChanged; an
    // unknown group is an error and raises nothing.
    void SetGroupVolume(const std::string& group, float volume);
    using VolumeHandler = ScriptRuntime::InterlockedEvent<>::Handler;
    void add_VolumeChanged(const VolumeHandler& handler) { m_VolumeChanged.Add(handler); }
    void remove_VolumeChanged(const VolumeHandler& handler) { m_VolumeChanged.Remove(handler); }

    // Fades on the game's tween manager, linear. FadeOut goes to 0 (on unscaled time when
    // asked) and then releases the source; Fade goes to the target and stays. Both give
    // none, with a message, for an unknown id.
    std::shared_ptr<Tween::Tween> FadeOut(const std::string& id, bool ignoreTimeScale, bool unloadClip, float duration);
    std::shared_ptr<Tween::Tween> Fade(const std::string& id, float target, float duration);
    // A timer of scaled time that writes the group's volume to the preferences and its
    // sources on every step and then releases the group's sources, last first, without
    // stopping them; none for an unknown group.
    std::shared_ptr<Tween::Tween> ReleaseGroupAfter(const std::string& group, float duration);

    void RegisterClip(AudioClipRef clip, const std::string& name);
    void RemoveClip(const std::string& name);
    void UnloadClip(const std::string& name);
    void UnloadClip(const AudioClipRef& clip);
    void UnloadAllClips();
    void ReleaseSource(AudioSourceRef source, bool unloadClip);
    void ReleaseGroup(const std::string& group);

    // What tests look at.
    const std::vector<AudioSourceRef>& FreeSources() const { return freeSources; }
    const std::vector<AudioSourceRef>& ActiveSources() const { return activeSources; }
    bool WatcherRunning() const { return watcher.Get() != nullptr; }
    Ref<NuvroEngine::GameObject> ObjectOf(const AudioSourceRef& source) const;
    // Shows the collector the mute handlers and the running watcher.
    static void Traverse(ScriptRuntime::Object* object, ScriptRuntime::ReferenceVisitor& visitor);

    ScriptRuntime::Event<> MuteChanged;
    ScriptRuntime::InterlockedEvent<> m_VolumeChanged;
    int32_t initialPoolSize;
    float checkInterval;
    float minReplayInterval;
    std::vector<AudioClipRef> preloadedClips;
    Ref<NuvroEngine::Transform> poolRoot;

private:
    AudioSourceRef TakeSource();
    AudioSourceRef CreateSource();
    void Release(const AudioSourceRef& source);
    void CreateGroup(const std::string& group, float volume);
    void UnloadCachedName(const std::string& name, bool log);
    ScriptRuntime::IEnumerator WatchSources();

    std::vector<AudioSourceRef> freeSources;
    int32_t createdSourceCount;
    std::map<std::string, AudioClipRef> clipCache;
    std::map<std::string, AudioSourceRef> namedSources;
    std::map<const NuvroEngine::AudioSource*, std::string> sourceIds;
    std::map<std::string, Ref<SoundPlayerGroup>> groups;
    std::map<const NuvroEngine::AudioSource*, std::string> sourceGroups;
    std::map<const NuvroEngine::AudioClip*, float> lastStartTimes;
    std::vector<AudioSourceRef> activeSources;
    std::vector<AudioSourceRef> pausedSources;
    // The game object each pooled source stands on.
    std::map<const NuvroEngine::AudioSource*, Ref<NuvroEngine::GameObject>> sourceObjects;
    Ref<NuvroEngine::Coroutine> watcher;
};

// Plays its configured sound when the engine's event and message mechanisms tell it to.
class SoundEmitter : public NuvroEngine::NovaBehaviour
{
public:
    void ctor();
    // Nothing for an empty sound name; else the sound player's Play with the settings, the
    // effects group standing in for an empty group name.
    void PlayConfigured();

    Ref<System::String> soundName;
    Ref<System::String> soundId;
    Ref<System::String> groupName;
    float volume;
    float delay;
    bool loop;
};
} // namespace Game::Core
