#pragma once
// The sound manager turns clip resources into kit sounds, shares one kit sound among every
// user of the same resource, sub-sound and mode (unless a clip asks for one per channel),
// follows opens that do not block frame by frame, and releases a kit sound once nothing
// refers to it and its open has finished. Sound handles are counted references to an
// instance; channel proxies (SoundChannel.h) play it. Main thread only, but for
// CreateSoundInstance, which a loader thread may call.

#include <cstdint>

#include "Modules/Audio/SoundUserData.h"
#include "Platform/SoundKit/SoundKit.h"
#include "Runtime/BaseClasses/ListNode.h"
#include "Runtime/File/StreamedResource.h"
#include "Runtime/Utilities/WeakPtr.h"

class SampleClip;
class SoundChannel;
class SoundChannelInstance;
class SoundManager;

class SoundHandle
{
public:
    class Instance;
    typedef WeakPtr<Instance>::SharedData Record;

    enum LoadState : int32_t
    {
        kLoadStateNone = 0,
        kLoadStateOpening = 1,
        kLoadStateOpeningSubSound = 2,
        kLoadStateLoaded = 3,
        kLoadStateFailed = 4,
    };

    SoundHandle() = default;
    explicit SoundHandle(Instance* instance);
    SoundHandle(const SoundHandle& other);
    SoundHandle& operator=(const SoundHandle& other);
    ~SoundHandle();

    void Release();
    SoundChannel CreateChannel(bool paused);
    LoadState GetLoadState() const;
    bool IsNull() const { return m_Record == nullptr; }
    bool IsAlive() const { return GetInstance() != nullptr; }
    Instance* GetInstance() const { return m_Record != nullptr ? m_Record->GetObject() : nullptr; }
    Instance* operator->() const { return GetInstance(); }

private:
    Record* m_Record = nullptr;
};

// Bit of an instance's flags: a channel that starts while another plays the instance
// needs a kit sound of its own.
inline constexpr uint32_t kSoundUniquePerChannel = 1u;

class SoundHandle::Instance
{
public:
    explicit Instance(unsigned mode, SampleClip* clip);
    ~Instance();
    Instance(const Instance&) = delete;
    Instance& operator=(const Instance&) = delete;

    SoundChannel CreateChannel(SoundHandle& handle, bool paused);
    void UpdateLoadState();
    // Forced disposal: every channel stops and every handle goes dead.
    void Dispose();
    void ReleaseIfNotReferenced();

    LoadState GetLoadState() const { return m_LoadState; }
    FMOD::Sound* GetSound() const { return m_Sound; }
    FMOD::Sound* GetContainer() const { return m_FSB; }
    unsigned GetMode() const { return m_Mode; }
    uint32_t GetFlags() const { return m_Flags; }
    int32_t GetSubsoundIndex() const { return m_SubsoundIndex; }
    const StreamedResource& GetResource() const { return m_Resource; }
    SampleClip* GetClip() const { return m_Clip.Get(); }
    bool IsDisposed() const { return m_Disposed; }
    int32_t GetHandleCount() const { return m_WeakSelf != nullptr ? m_WeakSelf->GetRefCount() : 0; }
    size_t GetChannelCount() const { return m_Channels.size(); }
    size_t GetPendingChannelCount() const { return m_PendingChannels.size(); }
    const SoundUserDataGeneric& GetUserData() const { return m_UserData; }

private:
    friend class SoundHandle;
    friend class SoundManager;
    friend class SoundChannelInstance;
    friend FMOD::RESULT CreateSoundInstance(Instance*&, const char*, unsigned, SampleClip*, uint32_t, uint32_t, FMOD::CREATESOUNDEXINFO*);

    void PlayPendingChannels();
    int32_t GetClipInstanceID() const;
    void DropWeakSelf();

    ListNode<Instance> m_Node{this};
    SoundUserDataGeneric m_UserData;
    int32_t m_SubsoundIndex = -1;
    List<SoundChannelInstance> m_Channels;
    FMOD::Sound* m_FSB = nullptr;
    FMOD::Sound* m_Sound = nullptr;
    LoadState m_LoadState = kLoadStateNone;
    unsigned m_Mode = 0;
    WeakPtr<SampleClip> m_Clip;
    uint32_t m_Flags = 0;
    StreamedResource m_Resource;
    List<SoundChannelInstance> m_PendingChannels;
    bool m_Disposed = false;
    Record* m_WeakSelf = nullptr;
};

template<>
struct SoundUserDataType<SoundHandle::Instance>
{
    static constexpr const char* kName = "SoundHandle::Instance";
};

// The one place kit sounds are made. Without a creation record a zeroed one is used with
// the length and offset (and the kit's bank type as the suggested type when the open
// blocks); an unsupported-format answer is retried once without that suggestion.
FMOD::RESULT CreateSoundInstance(SoundHandle::Instance*& instance, const char* nameOrData, unsigned mode, SampleClip* clip, uint32_t length,
                                 uint32_t fileOffset, FMOD::CREATESOUNDEXINFO* exinfo);

class SoundManager
{
public:
    explicit SoundManager(FMOD::System* system);
    ~SoundManager();
    SoundManager(const SoundManager&) = delete;
    SoundManager& operator=(const SoundManager&) = delete;

    SoundHandle GetHandle(const StreamedResource& resource, int subsoundIndex, unsigned mode, uint32_t flags, SampleClip* clip, bool forceNew);
    SoundHandle IntegrateFMODSound(SoundHandle::Instance* instance, const StreamedResource& resource, uint32_t flags, int subsoundIndex,
                                   SoundHandle::LoadState loadState);
    SoundHandle GetHandleFromFMODSound(SoundHandle::Instance* instance, uint32_t flags, SampleClip* clip);
    FMOD::RESULT CreateSoundInternal(const char* nameOrData, unsigned mode, FMOD::CREATESOUNDEXINFO* exinfo, SoundHandle& handle,
                                     uint32_t flags, SampleClip* clip);

    void Update();
    void UpdateChannels();
    void FlushDisposedSounds();
    void DisposeSound(SoundHandle::Instance* instance);
    void RegisterModifiedClip(SampleClip& clip);
    void UnloadClip(SampleClip& clip);

    static void OnExitPlayModeStatic();
    static void OnBeforeDomainUnloadStatic();

    FMOD::System* GetFMODSystem() const { return m_System; }
    size_t GetLoadingCount() const { return m_LoadingInstances.size(); }
    size_t GetLoadedCount() const { return m_LoadedInstances.size(); }
    size_t GetDisposedCount() const { return m_DisposedInstances.size(); }
    size_t GetChannelCount() const { return m_Channels.size(); }

    // How long FlushDisposedSounds and the destructor wait for opens that never end
    // before they log and give up, in passes of 10 ms.
    static constexpr int kMaxFlushPasses = 500;

private:
    friend class SoundChannelInstance;
    friend class SoundHandle::Instance;

    FMOD::System* m_System;
    List<SoundChannelInstance> m_Channels;
    List<SoundHandle::Instance> m_LoadingInstances;
    List<SoundHandle::Instance> m_LoadedInstances;
    List<SoundHandle::Instance> m_DisposedInstances;
    List<SampleClip> m_ModifiedClips;
};

// The pause between two passes of a flush (10 ms by default); tests replace it so that
// they never sleep. Null restores the default.
typedef void (*SoundFlushPauseHook)();
void SetSoundFlushPauseHook(SoundFlushPauseHook hook);

// The manager the audio manager made when the kit started; null without one.
SoundManager* GetSoundManager();
// Tests and the audio manager set it; null clears it.
void SetSoundManager(SoundManager* manager);
