/*
 * Turns a clip's settings into kit mode bits and sharing flags, and uses both to ask the sound
 * manager for the sound handle that loading and playing rely on. Loading or unloading against the
 * preload setting registers the clip with the manager, so that the setting can be restored later.
 * With audio off, the public load, unload, play and state calls return early without touching the
 * manager or the handle.
 */
#include "Modules/Audio/SampleClip.h"

#include "Modules/Audio/AudioManager.h"
#include "Modules/Audio/SoundChannel.h"
#include "Runtime/Logging/LogAssert.h"

namespace
{
// Audio is off: no manager, the kit did not start, or the project disabled it.
bool ClipAudioIsOff()
{
    return GetSoundManager() == nullptr || IsAudioDisabled();
}
} // namespace

TypeRecord SampleClip::s_Type;

SampleClip::~SampleClip()
{
    m_ModifiedClipNode.RemoveFromList();
    m_WeakSelf->ClearObjectAndRelease();
}

void SampleClip::RestorePreloadState()
{
    // The unload here runs only with the preload setting off, so UnloadData does not put the clip
    // back on the modified list.
    if (m_PreloadAudioData)
        ReloadFromDisk();
    else
        UnloadData();
}

unsigned SampleClip::ComputeMode() const
{
    bool hardware = m_CompressionFormat == 4 || m_CompressionFormat == 5 || m_CompressionFormat == 8;
    unsigned mode = FMOD::MODE_LOOP_NORMAL | FMOD::MODE_3D | (hardware ? FMOD::MODE_HARDWARE : FMOD::MODE_SOFTWARE);
    if (m_IsTrackerFormat)
    {
        mode |= FMOD::MODE_ACCURATETIME;
        if (m_LoadInBackground)
            ErrorStringObject("At present background loading of tracked music files is not supported and will therefore block the system. "
                              "Consider changing the load type of the AudioClip such that it is loaded when the scene is initialized.",
                              GetInstanceID());
    }
    else if (m_LoadInBackground)
        mode |= FMOD::MODE_NONBLOCKING;
    // A local copy is adjusted, so the stored setting survives. The length limit is strict: a
    // stereo stream of 0.3 s becomes a compressed sample, one of 0.5 s still streams. With 6
    // channels, a compressed sample of format 1 streams, while format 0 stays compressed.
    int32_t loadType = m_LoadType;
    // Short streams stay compressed in memory; multichannel compressed data is streamed.
    if (m_Channels < 3)
    {
        if (loadType == kLoadTypeStream && m_Length < 0.5f)
            loadType = kLoadTypeCompressedSample;
    }
    else if (loadType == kLoadTypeCompressedSample && m_CompressionFormat != 0)
        loadType = kLoadTypeStream;
    if (loadType == kLoadTypeStream)
        mode |= FMOD::MODE_CREATESTREAM;
    else if (loadType == kLoadTypeCompressedSample)
        mode |= FMOD::MODE_CREATECOMPRESSEDSAMPLE;
    else if (loadType == kLoadTypeSample)
        mode |= FMOD::MODE_CREATESAMPLE;
    return mode;
}

uint32_t SampleClip::ComputeHandleFlags() const
{
    // Asks for the computed mode rather than the setting, because length and channel count can
    // turn streaming on or off.
    bool stream = (ComputeMode() & FMOD::MODE_CREATESTREAM) != 0;
    bool compressedTracker = m_IsTrackerFormat && m_LoadType == kLoadTypeCompressedSample;
    return stream || compressedTracker ? kSoundUniquePerChannel : 0u;
}

void SampleClip::AcquireHandle()
{
    if (ClipAudioIsOff() || m_Resource.m_Source.empty())
        return;
    m_Sound = GetSoundManager()->GetHandle(m_Resource, m_SubsoundIndex, ComputeMode(), ComputeHandleFlags(), this, false);
}

bool SampleClip::LoadData()
{
    if (ClipAudioIsOff())
        return true;
    AcquireHandle();
    if (!m_PreloadAudioData)
        GetSoundManager()->RegisterModifiedClip(*this);
    return true;
}

bool SampleClip::UnloadData()
{
    if (ClipAudioIsOff())
        return true;
    // Read before the unload, which changes the state the warning depends on.
    SoundHandle::LoadState state = m_Sound.GetLoadState();
    if (m_Sound.IsAlive() && state != SoundHandle::kLoadStateLoaded && state != SoundHandle::kLoadStateFailed)
        WarningStringObject("Dynamically unloading a sound that hasn't finished loading yet. If you see this message a lot, some scripts may be "
                            "doing too many dynamic load/unload operations which will negatively affect performance.",
                            GetInstanceID());
    GetSoundManager()->UnloadClip(*this);
    if (m_PreloadAudioData)
        GetSoundManager()->RegisterModifiedClip(*this);
    return true;
}

SoundChannel SampleClip::CreateChannel(bool paused, uint64_t startTime)
{
    if (ClipAudioIsOff())
        return SoundChannel();
    // Loads on demand, also after an ended stream made the clip give up its handle. Unlike
    // LoadData, this does not register the clip as modified.
    if (!m_Sound.IsAlive())
        AcquireHandle();
    SoundChannel channel = m_Sound.CreateChannel(paused);
    // The kit takes the 64-bit clock as two 32-bit words, high first: 2^32 + 2 goes in as 1 and 2.
    if (channel.IsValid() && startTime != 0)
        CheckFMODCall(channel->setDelay(FMOD::DELAYTYPE_DSPCLOCK_START, static_cast<unsigned>(startTime >> 32), static_cast<unsigned>(startTime)),
                      __FILE__, __LINE__,
                      "channel->setDelay(FMOD_DELAYTYPE_DSPCLOCK_START, Nuvro_HiWord(startTime), Nuvro_LoWord(startTime))");
    return channel;
}

SoundHandle::LoadState SampleClip::GetLoadState() const
{
    if (ClipAudioIsOff())
        return SoundHandle::kLoadStateNone;
    return m_Sound.GetLoadState();
}
