/*
 * Opens sounds through the kit, shares them by counted handles and releases them once they are no
 * longer used. An instance sits in one of three lists, loading, loaded or disposed, through its
 * single m_Node, so adding it to one list takes it out of another. Update has to run regularly on
 * the main thread: it polls opens, starts the channels that waited for them and deletes queued
 * instances. Disposal only queues an instance, and deletion follows in Update once its open has
 * succeeded or failed. Instances and channels reach the manager through the global pointer, which
 * must be set while they exist.
 */
#include "Modules/Audio/SoundManager.h"

#include <chrono>
#include <thread>

#include "Modules/Audio/AudioManager.h"
#include "Modules/Audio/SampleClip.h"
#include "Modules/Audio/SoundChannel.h"
#include "Runtime/Concurrency/Thread.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Memory/MemoryLabels.h"
#include "Runtime/Misc/GlobalCallbacks.h"
#include "Runtime/Utilities/CRC32.h"
#include "Runtime/Utilities/Word.h"

// Everything here but CreateSoundInstance touches the manager's lists without a lock, so a
// call from another thread is a fault worth stopping the program for.
#define SOUND_MAIN_THREAD_ONLY(signature)                                                                   \
    do                                                                                                       \
    {                                                                                                        \
        if (!CurrentThreadIsMainThread())                                                                    \
        {                                                                                                    \
            ErrorString(FormatString("Function %s may only be called from main thread!", signature).c_str()); \
            __builtin_trap();                                                                                \
        }                                                                                                    \
    } while (0)

namespace
{
// Not owned here: SetSoundManager only swaps the pointer and destroys neither manager.
SoundManager* g_SoundManager = nullptr;

void SleepTenMilliseconds()
{
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

// The flush loops pause through this pointer, so a hook can replace the real wait of ten
// milliseconds per pass.
SoundFlushPauseHook g_FlushPause = SleepTenMilliseconds;

void SleepBetweenFlushPasses()
{
    g_FlushPause();
}
} // namespace

void SetSoundFlushPauseHook(SoundFlushPauseHook hook)
{
    // Null brings back the default, so g_FlushPause can be called without a check.
    g_FlushPause = hook != nullptr ? hook : SleepTenMilliseconds;
}

uint32_t ComputeSoundUserDataTag(const char* typeName)
{
    // The tag depends on the type only through its name in this text, so the same name gives the
    // same tag. Changing the text changes the tag of each type, and records made with the old one
    // would no longer match.
    core::string signature = FormatString("static const char *SoundUserDataGeneric::GetUserDataString() [T = %s]", typeName);
    return CRC32::ComputeText(signature.c_str());
}

SoundManager* GetSoundManager()
{
    return g_SoundManager;
}

void SetSoundManager(SoundManager* manager)
{
    g_SoundManager = manager;
}

// ---- Handles ----

SoundHandle::SoundHandle(Instance* instance) : m_Record(instance != nullptr ? instance->m_WeakSelf : nullptr)
{
    // The count lives in the record that handles of one instance share. The instance holds one
    // reference of its own, which ReleaseIfNotReferenced relies on.
    if (m_Record != nullptr)
        m_Record->AddRef();
}

SoundHandle::SoundHandle(const SoundHandle& other) : m_Record(other.m_Record)
{
    if (m_Record != nullptr)
        m_Record->AddRef();
}

SoundHandle& SoundHandle::operator=(const SoundHandle& other)
{
    SOUND_MAIN_THREAD_ONLY("SoundHandle &SoundHandle::operator=(const SoundHandle &)");
    // Covers self-assignment as well as two handles to the same sound; neither changes the count.
    if (m_Record == other.m_Record)
        return *this;
    // Read before the old reference is given up, because the instance cannot be reached through
    // this handle afterwards.
    Instance* previous = GetInstance();
    Record* oldRecord = m_Record;
    if (other.m_Record != nullptr)
        other.m_Record->AddRef();
    m_Record = other.m_Record;
    if (oldRecord != nullptr)
        oldRecord->Release();
    // Comes after the release, so that the count no longer includes this handle and the instance
    // can see that it is unused.
    if (previous != nullptr)
        previous->ReleaseIfNotReferenced();
    return *this;
}

SoundHandle::~SoundHandle()
{
    // An empty handle returns before the thread check, so it may be destroyed on any thread.
    if (m_Record == nullptr)
        return;
    SOUND_MAIN_THREAD_ONLY("SoundHandle::~SoundHandle()");
    // Fetched first for the same reason as in the assignment: once the record is released, this
    // handle no longer leads to the instance.
    Instance* instance = GetInstance();
    m_Record->Release();
    m_Record = nullptr;
    if (instance != nullptr)
        instance->ReleaseIfNotReferenced();
}

// Goes through the assignment operator, so the sound is queued for disposal if this was its last
// handle.
void SoundHandle::Release()
{
    *this = SoundHandle();
}

SoundChannel SoundHandle::CreateChannel(bool paused)
{
    SOUND_MAIN_THREAD_ONLY("SoundChannel SoundHandle::CreateChannel(bool)");
    Instance* instance = GetInstance();
    // A handle can outlive its instance: disposal clears the shared record, and the handle then
    // reads null.
    if (instance == nullptr)
        return SoundChannel();
    return instance->CreateChannel(*this, paused);
}

SoundHandle::LoadState SoundHandle::GetLoadState() const
{
    SOUND_MAIN_THREAD_ONLY("SoundHandle::LoadState SoundHandle::GetLoadState() const");
    Instance* instance = GetInstance();
    // A handle without an instance, whether it was empty from the start or its sound was disposed,
    // reports no state.
    return instance != nullptr ? instance->m_LoadState : kLoadStateNone;
}

// ---- Instances ----

SoundHandle::Instance::Instance(unsigned mode, SampleClip* clip)
    : m_UserData(MakeSoundUserData(this)),
      m_LoadState((mode & FMOD::MODE_NONBLOCKING) != 0 ? kLoadStateOpening : kLoadStateOpeningSubSound),
      m_Mode(mode),
      m_Clip(clip != nullptr ? clip->GetWeakPtr() : WeakPtr<SampleClip>()),
      m_WeakSelf(NewThreadSharedObject<Record>(kMemAudio, this))
{
}

// Cuts the handles off from this instance, which may itself live on in the disposal queue. Dispose
// calls it early and the destructor calls it again, hence the null check.
void SoundHandle::Instance::DropWeakSelf()
{
    if (m_WeakSelf == nullptr)
        return;
    Record* record = m_WeakSelf;
    // Cleared before the record is told, so that the instance no longer offers the record to new
    // handles.
    m_WeakSelf = nullptr;
    record->ClearObjectAndRelease();
}

SoundHandle::Instance::~Instance()
{
    // Stop destroys the proxy, which takes itself out of this list, so the loop ends. It runs
    // before the weak record is dropped, while the proxies' own handles still lead here.
    while (!m_Channels.empty())
        m_Channels.first()->GetData()->Stop();
    DropWeakSelf();
    // With a container present, m_Sound is a subsound taken from it, so only the container is
    // released. Without one, m_Sound is the whole sound.
    if (m_FSB != nullptr)
        FMOD_CHECKED(m_FSB->release());
    else if (m_Sound != nullptr)
        FMOD_CHECKED(m_Sound->release());
    m_FSB = m_Sound = nullptr;
    m_Node.RemoveFromList();
    m_PendingChannels.clear();
    m_Channels.clear();
}

int32_t SoundHandle::Instance::GetClipInstanceID() const
{
    SampleClip* clip = m_Clip.Get();
    // Zero stands for a clip that has already gone or was not given.
    return clip != nullptr ? clip->GetInstanceID() : 0;
}

namespace
{
FMOD::Sound* SelectSubSound(FMOD::Sound* sound, int index)
{
    int numSubSounds = 0;
    FMOD_CHECKED(sound->getNumSubSounds(&numSubSounds));
    // Null tells the caller that there is nothing to select, and the caller then uses the sound
    // itself. A refused index ends the same way.
    if (numSubSounds <= 0)
        return nullptr;
    FMOD::Sound* subSound = nullptr;
    if (sound->getSubSound(index, &subSound) != FMOD::OK)
        return nullptr;
    return subSound;
}

// The messages of a kit start that did not give a channel. Each carries the clip's ID.
void ReportPlayFailure(FMOD::RESULT result, int32_t clipInstanceID)
{
    // A lack of channels and a kit that is not ready are logged as warnings, the rest as errors.
    // OK without a channel also lands in the last branch.
    if (result == FMOD::ERR_CHANNEL_ALLOC)
        WarningStringObject("Ran out of virtual channels. Sound will not be played.", clipInstanceID);
    else if (result == FMOD::ERR_NOTREADY)
        WarningStringObject(FormatString("Streaming system overload -- deferring playback. FMOD Error: %s", FMOD::ResultText(result)).c_str(),
                            clipInstanceID);
    else
        ErrorStringObject(FormatString("Sound could not be played. FMOD Error: %s", FMOD::ResultText(result)).c_str(), clipInstanceID);
}
} // namespace

// Moves the load one step on per call: from the opening container to its subsound, and from there
// to loaded. A sound without subsounds is loaded as soon as the container is ready. Other states
// are left alone, so repeated calls do no harm.
void SoundHandle::Instance::UpdateLoadState()
{
    SOUND_MAIN_THREAD_ONLY("void SoundHandle::Instance::UpdateLoadState()");
    FMOD::OPENSTATE openState = FMOD::OPENSTATE_READY;
    unsigned percentBuffered = 0;
    bool starving = false;
    if (m_LoadState == kLoadStateOpening)
    {
        // A query that fails leaves the state unchanged, and the next update asks again.
        if (m_FSB == nullptr || m_FSB->getOpenState(&openState, &percentBuffered, &starving) != FMOD::OK)
            return;
        if (openState == FMOD::OPENSTATE_READY)
        {
            m_Sound = SelectSubSound(m_FSB, m_SubsoundIndex);
            if (m_Sound != nullptr)
                m_LoadState = kLoadStateOpeningSubSound;
            else
            {
                // The container is itself the sound. It moves from m_FSB to m_Sound so that the
                // destructor finds it in one place and releases it once.
                m_Sound = m_FSB;
                m_FSB = nullptr;
                m_LoadState = kLoadStateLoaded;
            }
        }
        else if (openState == FMOD::OPENSTATE_ERROR)
            m_LoadState = kLoadStateFailed;
    }
    else if (m_LoadState == kLoadStateOpeningSubSound)
    {
        if (m_Sound == nullptr || m_Sound->getOpenState(&openState, &percentBuffered, &starving) != FMOD::OK)
            return;
        if (openState == FMOD::OPENSTATE_READY)
        {
            // The record was passed to createSound for the container; the subsound is a separate
            // kit object and gets it here.
            FMOD_CHECKED(m_Sound->setUserData(&m_UserData));
            m_LoadState = kLoadStateLoaded;
        }
        else if (openState == FMOD::OPENSTATE_ERROR)
            m_LoadState = kLoadStateFailed;
    }
}

SoundChannel SoundHandle::Instance::CreateChannel(SoundHandle& handle, bool paused)
{
    SOUND_MAIN_THREAD_ONLY("SoundChannel SoundHandle::Instance::CreateChannel(SoundHandle &, bool)");
    // A failed open gives an empty channel without a further message, while playing a disposed
    // sound is logged below.
    if (m_LoadState == kLoadStateFailed)
        return SoundChannel();
    if (m_Disposed)
    {
        ErrorString("Error: Trying to play disposed sound!\n");
        return SoundChannel();
    }
    SoundManager& manager = *GetSoundManager();
    // Such a sound may carry one channel at a time, so the first channel uses this instance and a
    // further one opens the resource again.
    if ((m_Flags & kSoundUniquePerChannel) != 0 && !m_Channels.empty())
    {
        SoundHandle fresh = manager.GetHandle(m_Resource, m_SubsoundIndex, m_Mode, m_Flags, m_Clip.Get(), true);
        Instance* instance = fresh.GetInstance();
        if (instance == nullptr)
            return SoundChannel();
        if (instance->m_LoadState == kLoadStateFailed)
        {
            manager.DisposeSound(instance);
            return SoundChannel();
        }
        // The caller's handle (a clip's own one) moves to the fresh sound; this instance
        // may go away here when that was its last handle, so nothing of it is read after.
        handle = fresh;
        // The fresh instance has no channels yet, so this call cannot take the unique-per-channel
        // branch again.
        if (instance->m_LoadState == kLoadStateLoaded)
            return instance->CreateChannel(handle, paused);
        SoundChannel channel = SoundChannel::Create(handle, paused);
        // The proxy goes into both lists: the pending one starts it when the load ends, and the
        // channel list lets disposal stop it.
        instance->m_PendingChannels.push_back(channel->m_InstancePendingNode);
        instance->m_Channels.push_back(channel->m_InstanceChannelsNode);
        return channel;
    }
    // The proxy copies the handle and so holds a reference, which keeps the instance from counting
    // as unused while the voice exists.
    SoundChannel channel = SoundChannel::Create(handle, paused);
    if (m_LoadState != kLoadStateLoaded)
    {
        m_PendingChannels.push_back(channel->m_InstancePendingNode);
        m_Channels.push_back(channel->m_InstanceChannelsNode);
        return channel;
    }
    // Always started paused: the proxy applies its own pause state when it binds.
    FMOD::Channel* kitChannel = nullptr;
    FMOD::RESULT result = manager.m_System->playSound(-1, m_Sound, true, &kitChannel);
    if (result == FMOD::OK && kitChannel != nullptr)
    {
        // Binding replays the parameters and then lifts the pause if the caller did not ask for a
        // paused start.
        channel->SetFMODChannel(kitChannel);
        m_Channels.push_back(channel->m_InstanceChannelsNode);
        return channel;
    }
    ReportPlayFailure(result, GetClipInstanceID());
    // Only this failure is temporary. The proxy stays pending, and its own Update tries the start
    // again each frame.
    if (result == FMOD::ERR_NOTREADY)
    {
        m_PendingChannels.push_back(channel->m_InstancePendingNode);
        m_Channels.push_back(channel->m_InstanceChannelsNode);
        return channel;
    }
    // The proxy is in neither list of this instance yet, so stopping it destroys it and leaves
    // nothing behind here.
    channel->Stop();
    return SoundChannel();
}

// Called once, when the load has just finished. A proxy that the kit refuses here stays in the
// pending list, and from the next frame its own Update retries without logging.
void SoundHandle::Instance::PlayPendingChannels()
{
    SoundManager& manager = *GetSoundManager();
    ListNode<SoundChannelInstance>* node = m_PendingChannels.first();
    while (node != nullptr && node != m_PendingChannels.end())
    {
        // Read first, because a started proxy leaves the list and its node then no longer leads
        // on.
        ListNode<SoundChannelInstance>* next = node->GetNext();
        SoundChannelInstance* proxy = node->GetData();
        FMOD::Channel* kitChannel = nullptr;
        FMOD::RESULT result = manager.m_System->playSound(-1, m_Sound, true, &kitChannel);
        if (result == FMOD::OK && kitChannel != nullptr)
        {
            node->RemoveFromList();
            proxy->SetFMODChannel(kitChannel);
        }
        else
            ReportPlayFailure(result, GetClipInstanceID());
        node = next;
    }
}

// Ends the sound at once for its users: its channels are stopped and its handles read null on
// return. The object itself stays in the queue until Update deletes it.
void SoundHandle::Instance::Dispose()
{
    SOUND_MAIN_THREAD_ONLY("void SoundHandle::Instance::Dispose()");
    // Each stopped proxy gives up its handle. This one keeps the count above 1, so that the last
    // of them does not queue the instance in the middle of the walk.
    SoundHandle keep(this);
    ListNode<SoundChannelInstance>* node = m_Channels.first();
    while (node != nullptr && node != m_Channels.end())
    {
        ListNode<SoundChannelInstance>* next = node->GetNext();
        node->GetData()->Stop();
        node = next;
    }
    // After this the local handle reads null too, so its destructor does not touch the instance
    // again.
    DropWeakSelf();
    GetSoundManager()->DisposeSound(this);
}

void SoundHandle::Instance::ReleaseIfNotReferenced()
{
    SOUND_MAIN_THREAD_ONLY("void SoundHandle::Instance::ReleaseIfNotReferenced()");
    // A count of 1 is the instance's own reference, so no handle is left. A null record means that
    // Dispose has already cut the handles off.
    if (m_WeakSelf == nullptr || m_WeakSelf->GetRefCount() != 1)
        return;
    // An instance that is still opening is not queued from here; it stays in the loading list,
    // where Update goes on polling it.
    if (m_LoadState == kLoadStateLoaded || m_LoadState == kLoadStateFailed)
        GetSoundManager()->DisposeSound(this);
}

// Gives the caller an instance whose kit sound lies in m_FSB and which is in no list yet;
// IntegrateFMODSound has to register it. On failure the instance is null and the kit's result is
// returned. It uses none of the manager's lists, so it may run outside the main thread.
FMOD::RESULT CreateSoundInstance(SoundHandle::Instance*& instance, const char* nameOrData, unsigned mode, SampleClip* clip, uint32_t length,
                                 uint32_t fileOffset, FMOD::CREATESOUNDEXINFO* exinfo)
{
    FMOD::CREATESOUNDEXINFO defaultInfo{};
    bool usesDefault = exinfo == nullptr;
    if (usesDefault)
    {
        defaultInfo.cbsize = static_cast<int>(sizeof(defaultInfo));
        defaultInfo.length = length;
        defaultInfo.fileoffset = fileOffset;
        // A blocking open names the expected type up front; if that proves wrong, the ERR_FORMAT
        // branch below withdraws the hint.
        if ((mode & FMOD::MODE_NONBLOCKING) == 0)
            defaultInfo.suggestedsoundtype = FMOD::SOUND_TYPE_BANK;
        exinfo = &defaultInfo;
    }
    SoundHandle::Instance* made = new SoundHandle::Instance(mode, clip);
    // Written into the caller's structure too, when one was given. The address points into the new
    // instance, which therefore must not move.
    exinfo->userdata = &made->m_UserData;
    // Works without a manager as well, through the kit system of the audio module.
    FMOD::System* system = GetSoundManager() != nullptr ? GetSoundManager()->GetFMODSystem() : GetFMODSystem();
    FMOD::Sound* sound = nullptr;
    FMOD::RESULT result = system != nullptr ? system->createSound(nameOrData, mode, exinfo, &sound) : FMOD::ERR_UNINITIALIZED;
    // One more try for data that did not match. The default description drops its type hint first;
    // a description from the caller is used again as it is.
    if (result == FMOD::ERR_FORMAT && system != nullptr)
    {
        if (usesDefault)
            defaultInfo.suggestedsoundtype = FMOD::SOUND_TYPE_UNKNOWN;
        result = system->createSound(nameOrData, mode, exinfo, &sound);
    }
    if (result != FMOD::OK)
    {
        ErrorString(FormatString("Error: Cannot create FMOD::Sound instance for resource %s, (%s)", nameOrData, FMOD::ResultText(result)).c_str());
        // No kit sound was stored in it, so the destructor has nothing to release in the kit.
        delete made;
        instance = nullptr;
        return result;
    }
    // Whether this is a container or the sound itself is not known yet; UpdateLoadState or
    // IntegrateFMODSound sorts it out.
    made->m_FSB = sound;
    made->m_Sound = nullptr;
    instance = made;
    return FMOD::OK;
}

// ---- Manager ----

SoundManager::SoundManager(FMOD::System* system) : m_System(system)
{
    // The callbacks are static and look the manager up through the global, so they do nothing
    // while none is set.
    GetGlobalCallbacks().exitPlayMode.Register(OnExitPlayModeStatic);
    GetGlobalCallbacks().beforeDomainUnload.Register(OnBeforeDomainUnloadStatic);
}

SoundManager::~SoundManager()
{
    GetGlobalCallbacks().exitPlayMode.Unregister(OnExitPlayModeStatic);
    GetGlobalCallbacks().beforeDomainUnload.Unregister(OnBeforeDomainUnloadStatic);
    // A manager not yet published is reached by the instances through the global.
    SoundManager* previous = GetSoundManager();
    // The instances call GetSoundManager while they are torn down, so the global must point to
    // this manager until the lists are empty.
    SetSoundManager(this);
    int passes = 0;
    // Opens get a limited number of passes to finish. Each pass polls the states, lets the kit
    // work and sleeps only if something is still loading.
    while (!m_LoadingInstances.empty() && passes < kMaxFlushPasses)
    {
        Update();
        m_System->update();
        if (!m_LoadingInstances.empty())
            SleepBetweenFlushPasses();
        ++passes;
    }
    if (!m_LoadingInstances.empty())
    {
        ErrorString(FormatString("%d sounds were still opening when the sound manager closed; they are released unfinished.",
                                 static_cast<int>(m_LoadingInstances.size()))
                        .c_str());
        // DisposeSound moves the first node to the other list, so the loop gets shorter with each
        // step.
        while (!m_LoadingInstances.empty())
            DisposeSound(m_LoadingInstances.first()->GetData());
    }
    // Loaded sounds only join the queue here; the flush that follows deletes them.
    while (!m_LoadedInstances.empty())
        DisposeSound(m_LoadedInstances.first()->GetData());
    FlushDisposedSounds();
    // What is still queued never finished its open: it is destroyed unfinished.
    while (!m_DisposedInstances.empty())
        delete m_DisposedInstances.first()->GetData();
    m_Channels.clear();
    m_ModifiedClips.clear();
    // A different manager that was published before comes back; if it was this one, the global
    // becomes null.
    SetSoundManager(previous == this ? nullptr : previous);
}

SoundHandle SoundManager::GetHandle(const StreamedResource& resource, int subsoundIndex, unsigned mode, uint32_t flags, SampleClip* clip,
                                    bool forceNew)
{
    SOUND_MAIN_THREAD_ONLY(
        "SoundHandle SoundManager::GetHandle(const StreamedResource &, int, FMOD_MODE, UInt32, SampleClip *, bool)");
    // Only loaded instances are searched. Two requests for the same resource while it is still
    // opening therefore give two instances.
    if (!forceNew)
        for (ListNode<SoundHandle::Instance>* node = m_LoadedInstances.first(); node != nullptr && node != m_LoadedInstances.end();
             node = node->GetNext())
        {
            SoundHandle::Instance* instance = node->GetData();
            // Resource, subsound and mode must all agree, and a sound that allows one channel at a
            // time is not shared.
            if (instance->m_Resource == resource && instance->m_SubsoundIndex == subsoundIndex && instance->m_Mode == mode &&
                (instance->m_Flags & kSoundUniquePerChannel) == 0)
                return SoundHandle(instance);
        }
    SoundHandle::Instance* instance = nullptr;
    if (CreateSoundInstance(instance, resource.m_Source.c_str(), mode, clip, static_cast<uint32_t>(resource.m_Size),
                            static_cast<uint32_t>(resource.m_Offset), nullptr) != FMOD::OK)
        return SoundHandle();
    // Passed on as opening in either case; IntegrateFMODSound changes that to loaded when the mode
    // was a blocking one.
    return IntegrateFMODSound(instance, resource, flags, subsoundIndex, SoundHandle::kLoadStateOpening);
}

// Gives a created instance its identity and puts it into the loading or the loaded list, according
// to its final state. Until then Update does not know it, so each path that creates an instance
// here has to end in this method.
SoundHandle SoundManager::IntegrateFMODSound(SoundHandle::Instance* instance, const StreamedResource& resource, uint32_t flags,
                                             int subsoundIndex, SoundHandle::LoadState loadState)
{
    SOUND_MAIN_THREAD_ONLY("SoundHandle SoundManager::IntegrateFMODSound(SoundHandle::Instance *, const StreamedResource &, UInt32, int, "
                           "SoundHandle::LoadState)");
    if (loadState == SoundHandle::kLoadStateOpening && (instance->m_Mode & FMOD::MODE_NONBLOCKING) == 0)
    {
        // The open finished inside createSound.
        instance->m_Sound = instance->m_FSB != nullptr ? SelectSubSound(instance->m_FSB, subsoundIndex) : nullptr;
        // No subsound was found, so the container becomes the sound and m_FSB is emptied, as
        // UpdateLoadState does for non-blocking opens.
        if (instance->m_Sound == nullptr)
        {
            instance->m_Sound = instance->m_FSB;
            instance->m_FSB = nullptr;
        }
        loadState = SoundHandle::kLoadStateLoaded;
    }
    instance->m_Flags = flags;
    instance->m_SubsoundIndex = subsoundIndex;
    instance->m_LoadState = loadState;
    instance->m_Resource = resource;
    // A non-blocking open has no m_Sound yet; its subsound gets the record in UpdateLoadState.
    if (instance->m_Sound != nullptr)
        FMOD_CHECKED(instance->m_Sound->setUserData(&instance->m_UserData));
    if (loadState == SoundHandle::kLoadStateLoaded)
        m_LoadedInstances.push_back(instance->m_Node);
    else
        m_LoadingInstances.push_back(instance->m_Node);
    SampleClip* clip = instance->m_Clip.Get();
    if (clip != nullptr && clip->GetCompressionFormat() == 7)
    {
        // That compressed form starts with 2112 frames of encoder delay.
        FMOD::Sound* sound = instance->m_FSB != nullptr ? instance->m_FSB : instance->m_Sound;
        float frames = clip->GetLengthInSeconds() * clip->GetFrequency();
        // The loop covers the clip's own frames, shifted by the delay: 2 seconds at 44100 Hz are
        // 88200 frames, so it ends at 90312. A negative length counts as 0, since converting a
        // negative float to unsigned is undefined.
        unsigned loopEnd = 2112u + (frames > 0.0f ? static_cast<unsigned>(frames) : 0u);
        if (sound != nullptr)
            FMOD_CHECKED(sound->setLoopPoints(2112, FMOD::TIMEUNIT_PCM, loopEnd, FMOD::TIMEUNIT_PCM));
    }
    return SoundHandle(instance);
}

SoundHandle SoundManager::GetHandleFromFMODSound(SoundHandle::Instance* instance, uint32_t flags, SampleClip* clip)
{
    SOUND_MAIN_THREAD_ONLY("SoundHandle SoundManager::GetHandleFromFMODSound(SoundHandle::Instance *, UInt32, SampleClip *)");
    (void)clip;
    if (instance == nullptr)
        return SoundHandle();
    FMOD::Sound* sound = instance->m_FSB != nullptr ? instance->m_FSB : instance->m_Sound;
    if (sound == nullptr)
        return SoundHandle();
    // A loaded instance that already plays this kit sound is shared, so that the sound is not
    // registered twice.
    for (ListNode<SoundHandle::Instance>* node = m_LoadedInstances.first(); node != nullptr && node != m_LoadedInstances.end();
         node = node->GetNext())
        if (node->GetData()->m_LoadState == SoundHandle::kLoadStateLoaded && node->GetData()->m_Sound == sound)
            return SoundHandle(node->GetData());
    // Moved back to the container slot, where the opening state expects it, so that it takes the
    // same way as a newly opened sound.
    instance->m_FSB = sound;
    instance->m_Sound = nullptr;
    return IntegrateFMODSound(instance, StreamedResource(), flags, -1, SoundHandle::kLoadStateOpening);
}

FMOD::RESULT SoundManager::CreateSoundInternal(const char* nameOrData, unsigned mode, FMOD::CREATESOUNDEXINFO* exinfo, SoundHandle& handle,
                                               uint32_t flags, SampleClip* clip)
{
    SOUND_MAIN_THREAD_ONLY("FMOD_RESULT SoundManager::CreateSoundInternal(const char *, FMOD_MODE, FMOD_CREATESOUNDEXINFO *, SoundHandle &, "
                           "UInt32, SampleClip *)");
    SoundHandle::Instance* instance = nullptr;
    FMOD::RESULT result = CreateSoundInstance(instance, nameOrData, mode, clip, 0, 0, exinfo);
    if (result != FMOD::OK)
    {
        // The caller's handle is emptied on failure, which also gives up the sound it held before.
        handle = SoundHandle();
        return result;
    }
    // The created sound is used as a whole, without a search for subsounds, and registered as
    // loaded at once.
    instance->m_Sound = instance->m_FSB;
    instance->m_FSB = nullptr;
    handle = IntegrateFMODSound(instance, StreamedResource(), flags, -1, SoundHandle::kLoadStateLoaded);
    return FMOD::OK;
}

void SoundManager::UpdateChannels()
{
    SOUND_MAIN_THREAD_ONLY("void SoundManager::UpdateChannels()");
    ListNode<SoundChannelInstance>* node = m_Channels.first();
    while (node != nullptr && node != m_Channels.end())
    {
        // Read before the update, so that the walk does not depend on the proxy staying in the
        // list.
        ListNode<SoundChannelInstance>* next = node->GetNext();
        node->GetData()->Update();
        node = next;
    }
}

// Channels come first, then opens, then the disposal queue. A sound that fails to open is thus
// queued by the second step and deleted by the third within the same call.
void SoundManager::Update()
{
    SOUND_MAIN_THREAD_ONLY("void SoundManager::Update()");
    UpdateChannels();
    ListNode<SoundHandle::Instance>* node = m_LoadingInstances.first();
    while (node != nullptr && node != m_LoadingInstances.end())
    {
        // Read first, because the node may move to the loaded or the disposed list below.
        ListNode<SoundHandle::Instance>* next = node->GetNext();
        SoundHandle::Instance* instance = node->GetData();
        instance->UpdateLoadState();
        if (instance->m_LoadState == SoundHandle::kLoadStateLoaded)
        {
            // Channels that waited start in the same update in which the load finishes.
            instance->PlayPendingChannels();
            m_LoadedInstances.push_back(instance->m_Node);
        }
        else if (instance->m_LoadState == SoundHandle::kLoadStateFailed)
            DisposeSound(instance);
        node = next;
    }
    node = m_DisposedInstances.first();
    while (node != nullptr && node != m_DisposedInstances.end())
    {
        ListNode<SoundHandle::Instance>* next = node->GetNext();
        SoundHandle::Instance* instance = node->GetData();
        // An instance is deleted only when its open has ended either way. One that is still
        // opening is polled instead, and goes in a later update.
        if (instance->m_LoadState == SoundHandle::kLoadStateLoaded || instance->m_LoadState == SoundHandle::kLoadStateFailed)
        {
            delete instance;
            // The destructor's stopped channels may have queued more instances behind this one.
            next = m_DisposedInstances.first();
        }
        else
            instance->UpdateLoadState();
        node = next;
    }
}

// Waits for the queue to empty by running full updates, so other sounds and channels move on as
// well. With the default pause a pass that leaves something queued costs ten milliseconds, and
// kMaxFlushPasses bounds the total.
void SoundManager::FlushDisposedSounds()
{
    SOUND_MAIN_THREAD_ONLY("void SoundManager::FlushDisposedSounds()");
    int passes = 0;
    while (!m_DisposedInstances.empty() && passes < kMaxFlushPasses)
    {
        Update();
        m_System->update();
        if (!m_DisposedInstances.empty())
            SleepBetweenFlushPasses();
        ++passes;
    }
    if (!m_DisposedInstances.empty())
        ErrorString(FormatString("%d disposed sounds did not finish opening in time; they stay queued.",
                                 static_cast<int>(m_DisposedInstances.size()))
                        .c_str());
}

void SoundManager::DisposeSound(SoundHandle::Instance* instance)
{
    SOUND_MAIN_THREAD_ONLY("void SoundManager::DisposeSound(SoundHandle::Instance *)");
    // The flag keeps an instance from being queued twice, as when its last handle goes after it
    // was disposed explicitly.
    if (instance->m_Disposed)
        return;
    // Takes the node out of the loading or loaded list at the same time, so GetHandle no longer
    // finds the instance.
    m_DisposedInstances.push_back(instance->m_Node);
    instance->m_Disposed = true;
}

void SoundManager::RegisterModifiedClip(SampleClip& clip)
{
    SOUND_MAIN_THREAD_ONLY("void SoundManager::RegisterModifiedClip(SampleClip *)");
    // The clip brings its own node, so registering it again moves it rather than listing it twice.
    // Leaving play mode then restores its preload state.
    m_ModifiedClips.push_back(clip.m_ModifiedClipNode);
}

void SoundManager::UnloadClip(SampleClip& clip)
{
    SOUND_MAIN_THREAD_ONLY("void SoundManager::UnloadClip(SampleClip *)");
    const StreamedResource& resource = clip.GetResource();
    for (List<SoundHandle::Instance>* list : {&m_LoadingInstances, &m_LoadedInstances})
    {
        ListNode<SoundHandle::Instance>* node = list->first();
        while (node != nullptr && node != list->end())
        {
            ListNode<SoundHandle::Instance>* next = node->GetNext();
            SoundHandle::Instance* instance = node->GetData();
            SampleClip* owner = instance->m_Clip.Get();
            // An instance belongs to the clip by its owner reference, or by an equal resource when
            // its owner has gone. One owned by another living clip is kept even if the resource is
            // the same.
            if (owner == &clip || (owner == nullptr && instance->m_Resource == resource))
            {
                instance->Dispose();
                // Disposal moved it to the queue; walk on from the list's start.
                next = list->first();
            }
            node = next;
        }
    }
    // Queued instances are deleted before returning, so far as their opens finish within the
    // allowed passes.
    FlushDisposedSounds();
    clip.m_ModifiedClipNode.RemoveFromList();
}

void SoundManager::OnExitPlayModeStatic()
{
    SoundManager* manager = GetSoundManager();
    if (manager == nullptr)
        return;
    ListNode<SampleClip>* node = manager->m_ModifiedClips.first();
    while (node != nullptr && node != manager->m_ModifiedClips.end())
    {
        // Read first, so that a clip may leave the list while its state is being restored.
        ListNode<SampleClip>* next = node->GetNext();
        node->GetData()->RestorePreloadState();
        node = next;
    }
}

void SoundManager::OnBeforeDomainUnloadStatic()
{
    SoundManager* manager = GetSoundManager();
    if (manager == nullptr)
        return;
    // Only loaded sounds are visited. A clip with several loaded instances is told once for each,
    // and an instance whose clip has gone is passed over.
    for (ListNode<SoundHandle::Instance>* node = manager->m_LoadedInstances.first(); node != nullptr && node != manager->m_LoadedInstances.end();
         node = node->GetNext())
        if (SampleClip* clip = node->GetData()->m_Clip.Get())
            clip->OnBeforeDomainUnload();
}
