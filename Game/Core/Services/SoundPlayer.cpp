/*
 * Plays clips through a growing pool of audio sources and keeps track of each sound by id and
 * group. A play call goes from name to clip, past the id check and the replay interval, to a
 * source from the pool; a coroutine then polls the active sources and hands back those that have
 * ended. Stops, fades and unloads end in Release too, which undoes the id, group and active
 * records together. Awake builds the pool, the clip cache and the groups, with mute and volume
 * read from PlayerPrefs, so it has to run before the rest is used.
 */
#include "Game/Core/Services/SoundPlayer.h"

#include <algorithm>

#include "Game/Core/SoundSources/SoundSourceFactory.h"
#include "Game/Toolkits/Tween/TweenFades.h"
#include "Game/Toolkits/Tween/TweenHost.h"
#include "Platform/ScriptRuntime/RunObject.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/Coroutines.h"
#include "ScriptApi/CoreModule/Debug.h"
#include "ScriptApi/CoreModule/PlayerPrefs.h"
#include "ScriptApi/CoreModule/Resources.h"
#include "ScriptApi/CoreModule/TimeAndSystemInfo.h"
#include "ScriptApi/CoreModule/Transform.h"

namespace Game::Core
{
using NuvroEngine::AudioClip;
using NuvroEngine::AudioSource;
using NuvroEngine::GameObject;

namespace
{
constexpr const char* kMissingClipText = "SoundPlayer: no audio clip named ";
constexpr const char* kNullClipText = "SoundPlayer: no clip to play";
constexpr const char* kTakenIdText = "SoundPlayer: the id '";
constexpr const char* kTakenIdTail = "' already plays a sound";
constexpr const char* kDuplicateGroupText = "SoundPlayer: the group exists already: ";
constexpr const char* kUnknownGroupText = "SoundPlayer: no group named ";
// PlayClip replaces {0} with the clip's name and {1} with the earlier group. Both marks must stay
// in the text, as replace throws when find does not meet them.
constexpr const char* kRegroupedText = "SoundPlayer: the source of {0} leaves the group {1}";
constexpr const char* kCachedNameText = "SoundPlayer: a clip is cached under the name already: ";
constexpr const char* kCachedClipText = "SoundPlayer: the clip is cached already under another name: ";
constexpr const char* kUnloadedText = "SoundPlayer: unloaded ";
constexpr const char* kUnknownIdText = "SoundPlayer: no sound plays under the id ";

// The instance is held with a count of its own, so that the stored reference the getter
// hands out after the quit or destroy message is still an object (one that compares equal
// to null once destroyed).
ScriptRuntime::RunObject<SoundPlayer> s_SoundPlayerInstance;
// The run of the script runtime in which the application began quitting or the player was
// destroyed (0: none). Within that run no new player is made; a later run of the runtime
// starts without a player, as the instance above does, and makes its own.
uint64_t s_SoundPlayerEndedRun = 0;

// With 3 stored, this holds while the runtime's generation is 3 and lapses by itself at 4, without
// a reset.
bool PlayerEndedThisRun()
{
    return s_SoundPlayerEndedRun != 0 && s_SoundPlayerEndedRun == ScriptRuntime::RuntimeGeneration();
}

Ref<System::String> SoundText(const std::string& text)
{
    return System::String::New(text);
}

void LogSoundError(const std::string& text)
{
    NuvroEngine::Debug::LogError(SoundText(text));
}

// Compares by object identity, so two sources with equal settings remain distinct.
template<typename T>
bool Contains(const std::vector<Ref<T>>& list, const T* item)
{
    return std::any_of(list.begin(), list.end(), [item](const Ref<T>& entry) { return entry.Get() == item; });
}

// Erases one entry at most and keeps the order of the others; an absent item is no error, so
// callers need not check first.
template<typename T>
void RemoveFirst(std::vector<Ref<T>>& list, const T* item)
{
    auto found = std::find_if(list.begin(), list.end(), [item](const Ref<T>& entry) { return entry.Get() == item; });
    if (found != list.end())
        list.erase(found);
}

const char* GroupNameOf(SoundGroup group)
{
    switch (group)
    {
        case SoundGroup::MusicGroup: return SoundPlayer::kMusicGroup;
        case SoundGroup::VoiceGroup: return SoundPlayer::kVoiceGroup;
        case SoundGroup::EffectsGroup: break;
    }
    // Standing after the switch, this also covers a value outside the enumerators.
    return SoundPlayer::kEffectsGroup;
}
} // namespace

void SoundPlayerGroup::ctor(float volume)
{
    m_Volume = volume;
}

bool SoundPlayerGroup::IsAnyPlaying()
{
    for (const Ref<AudioSource>& source : Sources)
        if (source->isPlaying())
            return true;
    return false;
}

// Makes a player when none is stored or the stored one has been destroyed, unless the run has
// ended; then the stored reference is handed out as it is and no new host object appears.
Ref<SoundPlayer> SoundPlayer::Instance()
{
    SoundPlayer* stored = s_SoundPlayerInstance.Get();
    const bool missing = stored == nullptr || stored->m_CachedPtr == nullptr;
    if (!PlayerEndedThisRun() && missing)
    {
        Ref<GameObject> host = ScriptRuntime::New<GameObject>(SoundText(kHostName));
        host->AddComponent<SoundPlayer>();
        // Read again because Awake, not this method, stores the instance; this relies on
        // AddComponent having run Awake by now.
        stored = s_SoundPlayerInstance.Get();
    }
    return Ref<SoundPlayer>(stored);
}

// The interface's instance is withdrawn only if it is this player, so another implementation set
// there stays. The comparison needs the stored instance and so comes before Clear.
void SoundPlayer::ResetStatics()
{
    if (s_SoundPlayerInstance.Get() != nullptr && ISoundPlayer::Instance() == s_SoundPlayerInstance.Get())
        ISoundPlayer::SetInstance(nullptr);
    s_SoundPlayerInstance.Clear();
    s_SoundPlayerEndedRun = 0;
}

void SoundPlayer::ctor()
{
    initialPoolSize = 5;
    // Seconds between two polls of the active sources, so an ended sound can hold its source for
    // about that long.
    checkInterval = 0.5f;
    // The least time in seconds between two starts of the same clip, unless the caller ignores the
    // interval.
    minReplayInterval = 0.1f;
}

void SoundPlayer::Awake()
{
    // Stored first, since Instance() reads it as soon as the component has been added.
    s_SoundPlayerInstance.Set(Ref<SoundPlayer>(this));
    ISoundPlayer::SetInstance(this);

    Ref<GameObject> root = ScriptRuntime::New<GameObject>(SoundText(kPoolRootName));
    poolRoot = root->transform();
    // Under the player's own transform the pool survives scene changes with it, as Start marks the
    // player's object to be kept.
    poolRoot->SetParent(transform(), true);

    freeSources.clear();
    for (int32_t i = 0; i < initialPoolSize; ++i)
    {
        AudioSourceRef source = CreateSource();
        // The factory may give no source; the pool then just starts smaller than initialPoolSize.
        if (source.Get() == nullptr)
            continue;
        // Free sources wait inactive, and TakeSource switches them on again.
        ObjectOf(source)->SetActive(false);
        freeSources.push_back(source);
    }
    // Empty slots are skipped. The others are cached under their own names, so Play finds them
    // without a load.
    for (const AudioClipRef& clip : preloadedClips)
        if (clip)
            clipCache.emplace(clip->name()->ToUtf8(), clip);

    // The groups must exist before the mute loop, because SetGroupMute does nothing for an unknown
    // group. Without a saved value a group starts at full volume.
    for (const char* group : {kMusicGroup, kEffectsGroup, kVoiceGroup})
        CreateGroup(group, NuvroEngine::PlayerPrefs::GetFloat(SoundText(VolumeKey(group)), 1.0f));
    // SetGroupMute also writes the value it was just given back to PlayerPrefs and raises
    // MuteChanged, once for each group.
    for (const char* group : {kMusicGroup, kEffectsGroup, kVoiceGroup})
        SetGroupMute(group, NuvroEngine::PlayerPrefs::GetInt(SoundText(MuteKey(group)), 0) == 1);
}

void SoundPlayer::Start()
{
    NuvroEngine::Object::DontDestroyOnLoad(gameObject().Get());
}

void SoundPlayer::OnApplicationQuit()
{
    s_SoundPlayerEndedRun = ScriptRuntime::RuntimeGeneration();
}

void SoundPlayer::OnDestroy()
{
    // Being destroyed ends the run for the player just as quitting does, so Instance() makes no
    // replacement. The stored reference stays; only the interface's instance is withdrawn.
    s_SoundPlayerEndedRun = ScriptRuntime::RuntimeGeneration();
    if (ISoundPlayer::Instance() == this)
        ISoundPlayer::SetInstance(nullptr);
}

// The source is not handed back here, so a caller who wants to stop or fade the sound later has to
// give an id in the request.
void SoundPlayer::Play(const SoundPlayRequest& request)
{
    Play(request.name, GroupNameOf(request.group), request.id, request.loop, request.ignoreInterval, request.cache, request.volume, request.delay);
}

// Looks in the cache first and loads from Resources only on a miss. An empty name is passed over
// silently, an unknown one is logged. With cacheClip false the clip is not entered in the cache,
// so the unload methods, which go through the cache, do not find it.
SoundPlayer::AudioSourceRef SoundPlayer::Play(const std::string& name, const std::string& group, const std::string& id, bool loop, bool ignoreInterval,
                                              bool cacheClip, float volume, float delay)
{
    if (name.empty())
        return nullptr;
    AudioClipRef clip;
    auto cached = clipCache.find(name);
    if (cached != clipCache.end())
        clip = cached->second;
    else
    {
        clip = NuvroEngine::AsCast<AudioClip>(NuvroEngine::Resources::Load(SoundText(name)).Get());
        if (!clip)
        {
            LogSoundError(kMissingClipText + name);
            return nullptr;
        }
        if (cacheClip)
            clipCache.emplace(name, clip);
    }
    return PlayClipWithId(clip, id, loop, kDefaultPriority, group, ignoreInterval, volume, delay);
}

SoundPlayer::AudioSourceRef SoundPlayer::PlayClipWithId(AudioClipRef clip, const std::string& id, bool loop, int32_t priority, const std::string& group,
                                                        bool ignoreInterval, float volume, float delay)
{
    if (!clip)
    {
        LogSoundError(kNullClipText);
        return nullptr;
    }
    // Checked before PlayClip, so a refused id takes no source and leaves the clip's start time
    // alone. An empty id is not recorded below, so many sounds can play without one.
    if (namedSources.count(id) != 0)
    {
        LogSoundError(kTakenIdText + id + kTakenIdTail);
        return nullptr;
    }
    AudioSourceRef source = PlayClip(std::move(clip), loop, priority, group, ignoreInterval, volume, delay);
    if (id.empty() || source.Get() == nullptr)
        return source;
    // The two maps mirror each other: callers go from id to source, and Release goes from source
    // back to id. An entry in one without the other would leave an id taken after its sound is
    // gone.
    namedSources.emplace(id, source);
    sourceIds[source.Get()] = id;
    return source;
}

// Checks the replay interval, takes and sets up a source, enters it in its group and makes sure
// that a watcher runs. A null result means no clip, a start too soon after the last one, or no
// source to be had.
SoundPlayer::AudioSourceRef SoundPlayer::PlayClip(AudioClipRef clip, bool loop, int32_t priority, const std::string& group, bool ignoreInterval, float volume,
                                                  float delay)
{
    if (!clip)
        return nullptr;
    const float now = NuvroEngine::Time::unscaledTime();
    auto last = lastStartTimes.find(clip.Get());
    // With an interval of 0.1 and a last start at 10.0, a call at 10.05 without delay comes to
    // 0.05 and is refused; with a delay of 0.2 it comes to 0.25 and passes. Times are kept by
    // clip, so the interval spans ids and groups.
    if (!ignoreInterval && last != lastStartTimes.end() && now + delay - last->second < minReplayInterval)
        return nullptr;
    // A known clip records its start with the delay; a first start records the time alone.
    if (last != lastStartTimes.end())
        last->second = now + delay;
    else
        lastStartTimes.emplace(clip.Get(), now);

    AudioSourceRef source = TakeSource();
    if (source.Get() == nullptr)
        return nullptr;
    source->set_clip(clip);
    source->set_volume(volume);
    source->set_loop(loop);
    source->set_priority(priority);
    source->PlayDelayed(delay);

    if (!group.empty())
    {
        auto found = groups.find(group);
        // An unknown group is made on the spot at volume 1, with no error and without a look at
        // PlayerPrefs.
        if (found == groups.end())
            found = groups.emplace(group, ScriptRuntime::New<SoundPlayerGroup>(1.0f)).first;
        found->second->Sources.push_back(source);
        auto earlier = sourceGroups.find(source.Get());
        if (earlier != sourceGroups.end())
        {
            std::string message = kRegroupedText;
            message.replace(message.find("{0}"), 3, clip->name()->ToUtf8());
            message.replace(message.find("{1}"), 3, earlier->second);
            NuvroEngine::Debug::Log(SoundText(message));
            earlier->second = group;
        }
        else
            sourceGroups.emplace(source.Get(), group);
        // The group's mute also covers sounds started after it was set. Its volume is not read
        // here; the source keeps the one passed in.
        source->set_mute(found->second->Muted);
    }
    // One watcher serves all active sources, so a second is not started while the field is set.
    if (watcher.Get() == nullptr)
        watcher = StartCoroutine(WatchSources());
    return source;
}

// Does not load: a name outside the cache gives null without a log, where Play would turn to
// Resources.
SoundPlayer::AudioSourceRef SoundPlayer::PlayCached(const std::string& name, bool loop, int32_t priority, const std::string& group, bool ignoreInterval,
                                                    float volume, float delay)
{
    auto cached = clipCache.find(name);
    if (cached == clipCache.end())
        return nullptr;
    return PlayClip(cached->second, loop, priority, group, ignoreInterval, volume, delay);
}

SoundPlayer::AudioSourceRef SoundPlayer::PlayCachedWithId(const std::string& name, const std::string& id, bool loop, int32_t priority,
                                                          const std::string& group, bool ignoreInterval, float volume, float delay)
{
    // The same id rule as in PlayClipWithId, but a taken id is turned down without an error in the
    // log.
    if (name.empty() || namedSources.count(id) != 0)
        return nullptr;
    AudioSourceRef source = PlayCached(name, loop, priority, group, ignoreInterval, volume, delay);
    if (source.Get() != nullptr && !id.empty())
    {
        namedSources.emplace(id, source);
        sourceIds[source.Get()] = id;
    }
    return source;
}

// The factory returns the object and fills in its source through the second argument. A failure
// leaves the counter alone, so the numbers in the object names have no gaps.
SoundPlayer::AudioSourceRef SoundPlayer::CreateSource()
{
    AudioSourceRef source;
    Ref<GameObject> object = ISoundSourceFactory::Current().CreateSourceObject(SoundText(kSourceNamePrefix + std::to_string(createdSourceCount)), &source);
    if (source.Get() == nullptr)
        return nullptr;
    object->transform()->SetParent(poolRoot, true);
    // ObjectOf depends on this record to switch the object on and off as the source changes hands.
    sourceObjects[source.Get()] = object;
    ++createdSourceCount;
    return source;
}

// The last free source, else a new one: the pool grows without limit.
SoundPlayer::AudioSourceRef SoundPlayer::TakeSource()
{
    AudioSourceRef source;
    if (freeSources.empty())
        source = CreateSource();
    else
    {
        source = freeSources.back();
        freeSources.pop_back();
        ObjectOf(source)->SetActive(true);
    }
    // The watcher looks only at this list, so a source left out of it would not be handed back
    // when its sound ends.
    if (source.Get() != nullptr)
        activeSources.push_back(source);
    return source;
}

// Volume, loop, priority and mute stay as they were.
void SoundPlayer::Release(const AudioSourceRef& held)
{
    if (held.Get() == nullptr)
        return;
    // A reference of its own keeps the source valid in case the argument refers into one of the
    // lists erased from below.
    AudioSourceRef source = held;
    Ref<GameObject> object = ObjectOf(source);
    if (object.Get() != nullptr)
    {
        object->SetActive(false);
        object->transform()->set_position(NuvroEngine::Vector3{0.0f, 0.0f, 0.0f});
    }
    // A free source holds no clip, which is why StopClip needs to search only the active ones.
    source->set_clip(nullptr);
    source->set_rolloffMode(NuvroEngine::AudioRolloffMode::Logarithmic);
    auto id = sourceIds.find(source.Get());
    if (id != sourceIds.end())
    {
        // The name is read from the sourceIds entry, so that entry has to be erased last.
        namedSources.erase(id->second);
        sourceIds.erase(id);
    }
    auto group = sourceGroups.find(source.Get());
    if (group != sourceGroups.end())
    {
        // Only the source leaves; the group stays even when empty and so keeps its mute and volume
        // for later sounds.
        auto found = groups.find(group->second);
        if (found != groups.end())
            RemoveFirst(found->second->Sources, source.Get());
        sourceGroups.erase(group);
    }
    RemoveFirst(activeSources, source.Get());
    freeSources.push_back(source);
}

// An unknown source gives a null reference, which Release allows for.
Ref<GameObject> SoundPlayer::ObjectOf(const AudioSourceRef& source) const
{
    auto found = sourceObjects.find(source.Get());
    return found != sourceObjects.end() ? found->second : Ref<GameObject>();
}

ScriptRuntime::IEnumerator SoundPlayer::WatchSources()
{
    for (;;)
    {
        // Runs backwards because Release erases the current element: taking out index 1 of 4
        // shifts only 2 and 3, which have been visited already.
        for (size_t i = activeSources.size(); i-- > 0;)
        {
            AudioSourceRef source = activeSources[i];
            // A paused source does not report playing either; its place in pausedSources is what
            // tells it from one that has ended.
            if (!source->isPlaying() && !Contains(pausedSources, source.Get()))
                Release(source);
        }
        if (activeSources.empty())
        {
            // Cleared before the coroutine ends. If it stayed set, PlayClip would start no new
            // watcher and later sounds would keep their sources.
            watcher = nullptr;
            co_return;
        }
        co_yield ScriptRuntime::New<NuvroEngine::WaitForSeconds>(checkInterval);
    }
}

// Releases at once instead of leaving it to the next poll, so the id can be used again right away.
// An unknown id does nothing.
void SoundPlayer::Stop(const std::string& id)
{
    AudioSourceRef source = GetSource(id);
    if (source.Get() == nullptr)
        return;
    source->Stop();
    Release(source);
}

void SoundPlayer::StopClip(const AudioClipRef& clip)
{
    // Backwards for the same reason as in WatchSources; several sources may play the same clip.
    for (size_t i = activeSources.size(); i-- > 0;)
    {
        if (i >= activeSources.size())
            continue;
        AudioSourceRef source = activeSources[i];
        if (source->clip().Get() == clip.Get())
        {
            source->Stop();
            Release(source);
        }
    }
}

void SoundPlayer::StopSource(const AudioSourceRef& source)
{
    // Turns away a source that has already gone back, which Release would otherwise add to the
    // free list a second time.
    if (!Contains(activeSources, source.Get()))
        return;
    source->Stop();
    Release(source);
}

void SoundPlayer::StopAll()
{
    // Ends because each Release takes the last source out of activeSources.
    while (!activeSources.empty())
    {
        AudioSourceRef source = activeSources.back();
        source->Stop();
        Release(source);
    }
}

void SoundPlayer::Pause(const std::string& id)
{
    AudioSourceRef source = GetSource(id);
    // A second pause is ignored, so a source is listed once and a single Resume is enough to take
    // it off.
    if (source.Get() == nullptr || Contains(pausedSources, source.Get()))
        return;
    source->Pause();
    pausedSources.push_back(source);
}

void SoundPlayer::Resume(const std::string& id)
{
    AudioSourceRef source = GetSource(id);
    // Goes by the paused list, so it has no effect on a source that was paused only through its
    // group.
    if (source.Get() == nullptr || !Contains(pausedSources, source.Get()))
        return;
    source->UnPause();
    RemoveFirst(pausedSources, source.Get());
}

// Group pauses leave the paused list alone, so the watcher hands the sources back.
void SoundPlayer::PauseGroup(const std::string& group)
{
    auto found = groups.find(group);
    if (found == groups.end())
        return;
    for (const AudioSourceRef& source : found->second->Sources)
        source->Pause();
}

void SoundPlayer::ResumeGroup(const std::string& group)
{
    auto found = groups.find(group);
    if (found == groups.end())
        return;
    // Reaches just the sources still in the group; one that the watcher has handed back since the
    // pause is no longer listed.
    for (const AudioSourceRef& source : found->second->Sources)
        source->UnPause();
}

SoundPlayer::AudioSourceRef SoundPlayer::GetSource(const std::string& id) const
{
    auto found = namedSources.find(id);
    return found != namedSources.end() ? found->second : AudioSourceRef();
}

bool SoundPlayer::IsGroupPlaying(const std::string& group)
{
    auto found = groups.find(group);
    return found != groups.end() && found->second->IsAnyPlaying();
}

bool SoundPlayer::IsGroupMuted(const std::string& group) const
{
    auto found = groups.find(group);
    return found != groups.end() && found->second->Muted;
}

void SoundPlayer::SetGroupMute(const std::string& group, bool muted)
{
    auto found = groups.find(group);
    if (found == groups.end())
        return;
    // Kept in the group as well as on the sources, because PlayClip reads it for sounds that start
    // later.
    found->second->Muted = muted;
    NuvroEngine::PlayerPrefs::SetInt(SoundText(MuteKey(group)), muted ? 1 : 0);
    NuvroEngine::PlayerPrefs::Save();
    for (const AudioSourceRef& source : found->second->Sources)
        source->set_mute(muted);
    MuteChanged.Invoke();
}

float SoundPlayer::GetGroupVolume(const std::string& group) const
{
    auto found = groups.find(group);
    // The answer for an unknown group equals the volume PlayClip would create it with.
    return found != groups.end() ? found->second->Volume() : 1.0f;
}

void SoundPlayer::SetGroupVolume(const std::string& group, float volume)
{
    auto found = groups.find(group);
    if (found == groups.end())
    {
        LogSoundError(kUnknownGroupText + group);
        return;
    }
    found->second->SetVolume(volume);
    NuvroEngine::PlayerPrefs::SetFloat(SoundText(VolumeKey(group)), volume);
    // Replaces the volume each source was started with: a sound begun at 0.3 plays at 0.8 once its
    // group is set to 0.8.
    for (const AudioSourceRef& source : found->second->Sources)
        source->set_volume(volume);
    m_VolumeChanged.Invoke();
}

void SoundPlayer::CreateGroup(const std::string& group, float volume)
{
    // A duplicate leaves the existing group as it is, with its sources, mute and volume.
    if (groups.count(group) != 0)
    {
        LogSoundError(kDuplicateGroupText + group);
        return;
    }
    groups.emplace(group, ScriptRuntime::New<SoundPlayerGroup>(volume));
}

std::shared_ptr<Tween::Tween> SoundPlayer::FadeOut(const std::string& id, bool ignoreTimeScale, bool unloadClip, float duration)
{
    AudioSourceRef source = GetSource(id);
    if (source.Get() == nullptr)
    {
        LogSoundError(kUnknownIdText + id);
        return nullptr;
    }
    Tweening::FadeTween fade = Tweening::Fade(source, 0.0f, duration);
    // Without a tween there is no completion, so this call then leaves the sound playing and
    // unreleased.
    if (fade == nullptr)
        return nullptr;
    // The callback holds a counted reference instead of a bare this, so the player object lasts as
    // long as the tween does.
    Ref<SoundPlayer> self(this);
    fade->SetEase(Tween::Ease::kLinear).SetUnscaled(ignoreTimeScale).OnComplete([self, source, unloadClip] { self->ReleaseSource(source, unloadClip); });
    return fade;
}

// Unlike FadeOut, this releases nothing: a sound faded to 0 keeps its source and id for as long as
// it plays.
std::shared_ptr<Tween::Tween> SoundPlayer::Fade(const std::string& id, float target, float duration)
{
    AudioSourceRef source = GetSource(id);
    if (source.Get() == nullptr)
    {
        NuvroEngine::Debug::LogWarning(SoundText(kUnknownIdText + id));
        return nullptr;
    }
    Tweening::FadeTween fade = Tweening::Fade(source, target, duration);
    if (fade != nullptr)
        fade->SetEase(Tween::Ease::kLinear);
    return fade;
}

// Uses a tween as a timer and releases the group's sources when it completes. The group is looked
// up by name again at that point, so sounds that joined it meanwhile are released too.
std::shared_ptr<Tween::Tween> SoundPlayer::ReleaseGroupAfter(const std::string& group, float duration)
{
    if (groups.count(group) == 0)
        return nullptr;
    Ref<SoundPlayer> self(this);
    // Shared by the getter and the setter, which live on in the tween after this method has
    // returned.
    auto elapsed = std::make_shared<float>(0.0f);
    std::shared_ptr<Tween::Tweener<float>> timer =
        Tweening::TweenHost::Manager().To<float>([elapsed] { return *elapsed; }, [elapsed](float value) { *elapsed = value; }, duration, duration);
    timer->OnUpdate([self, group] { self->SetGroupVolume(group, self->GetGroupVolume(group)); }).OnComplete([self, group] { self->ReleaseGroup(group); });
    return timer;
}

void SoundPlayer::RegisterClip(AudioClipRef clip, const std::string& name)
{
    if (clipCache.count(name) != 0)
    {
        LogSoundError(kCachedNameText + name);
        return;
    }
    // A clip may be registered under one name only. The cache is keyed by name, so finding the
    // clip takes a walk through all entries.
    for (const auto& entry : clipCache)
        if (entry.second.Get() == clip.Get())
        {
            LogSoundError(kCachedClipText + entry.first);
            return;
        }
    clipCache.emplace(name, std::move(clip));
}

void SoundPlayer::RemoveClip(const std::string& name)
{
    auto found = clipCache.find(name);
    if (found == clipCache.end())
        return;
    // The key comes from the cache entry, so this has to precede its erasure. Sounds already
    // playing the clip go on, as nothing is stopped or unloaded here.
    lastStartTimes.erase(found->second.Get());
    clipCache.erase(found);
}

void SoundPlayer::UnloadCachedName(const std::string& name, bool log)
{
    auto found = clipCache.find(name);
    if (found == clipCache.end())
        return;
    // Keeps the clip at hand while the sources let go of it and its cache entry is erased.
    AudioClipRef clip = found->second;
    // Sources must give up the clip before its asset is unloaded.
    StopClip(clip);
    // Start times are keyed by address, so a leftover entry could be taken for that of a later
    // clip placed at the same address.
    lastStartTimes.erase(clip.Get());
    NuvroEngine::Resources::UnloadAsset(clip);
    clipCache.erase(name);
    if (log)
        NuvroEngine::Debug::Log(SoundText(kUnloadedText + name));
}

void SoundPlayer::UnloadClip(const std::string& name)
{
    UnloadCachedName(name, true);
}

void SoundPlayer::UnloadClip(const AudioClipRef& clip)
{
    // Names are collected first because UnloadCachedName erases from the map being walked. There
    // can be several, as Play caches by the requested name without comparing clips.
    std::vector<std::string> names;
    for (const auto& entry : clipCache)
        if (entry.second.Get() == clip.Get())
            names.push_back(entry.first);
    for (const std::string& name : names)
        UnloadCachedName(name, true);
}

void SoundPlayer::UnloadAllClips()
{
    // Collected beforehand for the same reason as above; the log is off for each clip here.
    std::vector<std::string> names;
    for (const auto& entry : clipCache)
        names.push_back(entry.first);
    for (const std::string& name : names)
        UnloadCachedName(name, false);
}

void SoundPlayer::ReleaseSource(AudioSourceRef source, bool unloadClip)
{
    if (source.Get() == nullptr)
        return;
    // Read before Release, which sets the source's clip to null.
    AudioClipRef clip = source->clip();
    Release(source);
    // This also stops any other source that plays the same clip.
    if (unloadClip && clip)
        UnloadClip(clip);
}

void SoundPlayer::ReleaseGroup(const std::string& group)
{
    auto found = groups.find(group);
    if (found == groups.end())
        return;
    // A copy, since Release removes each source from the group's own list during the loop.
    const std::vector<AudioSourceRef> sources = found->second->Sources;
    for (size_t i = sources.size(); i-- > 0;)
        Release(sources[i]);
}

void SoundEmitter::ctor()
{
    soundName = System::String::Empty();
    soundId = System::String::Empty();
    groupName = System::String::Empty();
    volume = 1.0f;
}

void SoundEmitter::PlayConfigured()
{
    if (soundName.Get() == nullptr || soundName->Length() == 0)
        return;
    // An empty group name means the effects group here, whereas PlayClip takes it as no group at
    // all.
    const std::string group = groupName.Get() != nullptr && groupName->Length() != 0 ? groupName->ToUtf8() : std::string(SoundPlayer::kEffectsGroup);
    Ref<SoundPlayer> player = SoundPlayer::Instance();
    // The two fixed flags keep the replay interval in force and cache the clip, so quick repeats
    // of the same sound are dropped and later ones need no load.
    player->Play(soundName->ToUtf8(), group, System::String::Utf8Of(soundId), loop, false, true, volume, delay);
}

// Reports the event handlers and the running watcher to the runtime, as none of these is among the
// fields registered below.
void SoundPlayer::Traverse(ScriptRuntime::Object* object, ScriptRuntime::ReferenceVisitor& visitor)
{
    auto* player = static_cast<SoundPlayer*>(object);
    player->MuteChanged.VisitReferences(visitor);
    player->m_VolumeChanged.VisitReferences(visitor);
    visitor.Visit(reinterpret_cast<ScriptRuntime::Object**>(&player->watcher));
}
} // namespace Game::Core

// The script name is SoundGroup, which in C++ belongs to the enum that GroupNameOf translates.
NUVRO_SCRIPT_CLASS(Game::Core::SoundPlayerGroup, ScriptRuntime::Object, "Game.Core.dll", "Game.Core", "SoundGroup")
{
    c.Field("Volume", &Game::Core::SoundPlayerGroup::m_Volume);
    c.Field("Muted", &Game::Core::SoundPlayerGroup::Muted);
    c.Method("get_IsAnyPlaying", &Game::Core::SoundPlayerGroup::IsAnyPlaying);
}

// The engine messages are bound by the quoted names, so a C++ method can be renamed as long as its
// string stays.
NUVRO_SCRIPT_CLASS(Game::Core::SoundPlayer, NuvroEngine::NovaBehaviour, "Game.Core.dll", "Game.Core", "SoundPlayer")
{
    using Game::Core::SoundPlayer;
    c.Traverse(&SoundPlayer::Traverse);
    c.Field("initialPoolSize", &SoundPlayer::initialPoolSize);
    c.Field("checkInterval", &SoundPlayer::checkInterval);
    c.Field("minReplayInterval", &SoundPlayer::minReplayInterval);
    c.Field("poolRoot", &SoundPlayer::poolRoot);
    c.Method("Awake", &SoundPlayer::Awake);
    c.Method("Start", &SoundPlayer::Start);
    c.Method("OnApplicationQuit", &SoundPlayer::OnApplicationQuit);
    c.Method("OnDestroy", &SoundPlayer::OnDestroy);
}

NUVRO_SCRIPT_CLASS(Game::Core::SoundEmitter, NuvroEngine::NovaBehaviour, "Game.Core.dll", "Game.Core", "SoundEmitter")
{
    using Game::Core::SoundEmitter;
    c.Field("soundName", &SoundEmitter::soundName);
    c.Field("soundId", &SoundEmitter::soundId);
    c.Field("groupName", &SoundEmitter::groupName);
    c.Field("volume", &SoundEmitter::volume);
    c.Field("delay", &SoundEmitter::delay);
    c.Field("loop", &SoundEmitter::loop);
    c.Method("PlayConfigured", &SoundEmitter::PlayConfigured);
}
