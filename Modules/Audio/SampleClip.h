#pragma once
// An audio clip's engine side: where its encoded data lies, how it is to be loaded, the
// kit mode and sharing flags that follow from that, and its sound handle, loaded and
// unloaded on demand. The sound manager keeps only weak references to clips. Stored, it
// is only its name; the clip asset with its settings is AudioClip.

#include <cstdint>

#include "Modules/Audio/SoundManager.h"
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/BaseClasses/ListNode.h"
#include "Runtime/File/StreamedResource.h"
#include "Runtime/Memory/MemoryLabels.h"
#include "Runtime/Utilities/ThreadSharedObject.h"
#include "Runtime/Utilities/WeakPtr.h"

class SampleClip : public NamedObject
{
public:
    enum LoadType : int32_t
    {
        kLoadTypeSample = 0,
        kLoadTypeCompressedSample = 1,
        kLoadTypeStream = 2,
    };

    typedef NamedObject Super;

    SampleClip(MemLabelId label, int creationMode)
        : NamedObject(label, creationMode), m_WeakSelf(NewThreadSharedObject<WeakPtr<SampleClip>::SharedData>(kMemAudio, this))
    {
    }
    ~SampleClip() override;
    const TypeRecord* GetTypeInfo() const override { return GetTypeStatic(); }
    static TypeRecord s_Type;
    static const TypeRecord* GetTypeStatic() { return &s_Type; }

    // Back to the preload setting: reloaded when the clip preloads, else unloaded.
    virtual void RestorePreloadState();
    virtual void OnBeforeDomainUnload() {}
    // Reads the clip's data again; without a file to read from it only leaves the
    // modified list.
    virtual void ReloadFromDisk() { m_ModifiedClipNode.RemoveFromList(); }

    unsigned ComputeMode() const;
    uint32_t ComputeHandleFlags() const;
    void AcquireHandle();
    bool LoadData();
    bool UnloadData();
    // A voice of the clip, started paused or not; a start time other than 0 is the DSP
    // clock at which it starts.
    SoundChannel CreateChannel(bool paused, uint64_t startTime);
    virtual SoundHandle::LoadState GetLoadState() const;

    int GetCompressionFormat() const { return m_CompressionFormat; }
    float GetLengthInSeconds() const { return m_Length; }
    float GetFrequency() const { return static_cast<float>(m_Frequency); }
    const StreamedResource& GetResource() const { return m_Resource; }
    const SoundHandle& GetSoundHandle() const { return m_Sound; }
    // A voice of a stream ended: the clip gives up its handle when it still refers to that
    // stream, so that the next play opens the stream anew.
    void ReleaseEndedStream(const SoundHandle::Instance* instance)
    {
        if (m_Sound.GetInstance() == instance)
            m_Sound.Release();
    }
    WeakPtr<SampleClip> GetWeakPtr() const { return WeakPtr<SampleClip>(m_WeakSelf); }

    int32_t m_Frequency = 0;
    int32_t m_Channels = 0;
    int32_t m_BitsPerSample = 0;
    bool m_IsTrackerFormat = false;
    bool m_Ambisonic = false;
    float m_Length = 0;
    int32_t m_LoadType = kLoadTypeSample;
    int32_t m_SubsoundIndex = 0;
    bool m_PreloadAudioData = true;
    bool m_LoadInBackground = false;
    bool m_Legacy3D = false;
    StreamedResource m_Resource;
    int32_t m_CompressionFormat = 0;

    // Membership in the sound manager's list of clips loaded against their setting.
    ListNode<SampleClip> m_ModifiedClipNode{this};

protected:
    SoundHandle m_Sound;

private:
    WeakPtr<SampleClip>::SharedData* m_WeakSelf;
};
