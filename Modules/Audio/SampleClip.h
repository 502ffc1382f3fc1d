#pragma once
// What the sound manager reads of an audio clip: its resource, the figures the loop
// points of its compressed form need, its instance ID for messages, and the two calls
// the manager makes when play mode ends and before the script domain unloads. Clips
// implement it; the manager keeps only weak references to them.

#include <cstdint>

#include "Runtime/BaseClasses/ListNode.h"
#include "Runtime/File/StreamedResource.h"
#include "Runtime/Memory/MemoryLabels.h"
#include "Runtime/Utilities/ThreadSharedObject.h"
#include "Runtime/Utilities/WeakPtr.h"

class SampleClip
{
public:
    SampleClip() : m_WeakSelf(NewThreadSharedObject<WeakPtr<SampleClip>::SharedData>(kMemAudio, this)) {}
    virtual ~SampleClip() { m_WeakSelf->ClearObjectAndRelease(); }
    SampleClip(const SampleClip&) = delete;
    SampleClip& operator=(const SampleClip&) = delete;

    virtual int32_t GetInstanceID() const = 0;
    virtual int GetCompressionFormat() const = 0;
    virtual float GetLengthInSeconds() const = 0;
    virtual float GetFrequency() const = 0;
    virtual const StreamedResource& GetResource() const = 0;
    // Back to the preload setting: reloaded when the clip preloads, else unloaded.
    virtual void RestorePreloadState() {}
    virtual void OnBeforeDomainUnload() {}

    WeakPtr<SampleClip> GetWeakPtr() const { return WeakPtr<SampleClip>(m_WeakSelf); }

    // Membership in the sound manager's list of clips loaded against their setting.
    ListNode<SampleClip> m_ModifiedClipNode{this};

private:
    WeakPtr<SampleClip>::SharedData* m_WeakSelf;
};
