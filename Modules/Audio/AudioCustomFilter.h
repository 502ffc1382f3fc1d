#pragma once
// Script audio filters: a script behaviour whose class has OnAudioFilterRead gets an
// AudioCustomFilter, which owns one kit DSP. On the mixer thread the DSP's read
// callback copies each block into the one managed float array every filter shares,
// calls the script with the array and the channel count, and copies the array back.
// A bridge record (the DSP's user data, with its own mutex) outlives the filter: once
// the filter has let go of it under the mutex, no later callback touches the filter.

#include <atomic>
#include <cstdint>

#include "Platform/SoundKit/SoundKit.h"
#include "Runtime/BaseClasses/ListNode.h"
#include "Runtime/BaseClasses/ScriptObjectHandle.h"
#include "Runtime/BaseClasses/ScriptingTypes.h"
#include "Runtime/Concurrency/Mutex.h"

class Behaviour;
class NovaBehaviour;
class AudioSourceEntry;
class AudioListenerEntry;

// The managed sample arrays of the whole engine: one for script-fed clips (4096
// floats) and one for the script filters (a DSP block of the widest channel count).
class ScriptFilterBuffers
{
public:
    static constexpr int32_t kClipArrayCapacity = 4096;
    ScriptFilterBuffers();
    ~ScriptFilterBuffers();
    ScriptFilterBuffers(const ScriptFilterBuffers&) = delete;
    ScriptFilterBuffers& operator=(const ScriptFilterBuffers&) = delete;

    // (Re)makes both arrays from the kit's block length and channel counts.
    void Allocate();
    // The filter array with its length set to count (the caller holds the filter
    // mutex); null when there is none or count exceeds its capacity.
    ScriptingArrayPtr GetFilterArray(int32_t count);
    ScriptingArrayPtr GetClipArray(int32_t count);
    int32_t GetFilterArrayCapacity() const { return m_FilterArrayCapacity; }
    Mutex& GetFilterMutex() { return m_FilterMutex; }
    Mutex& GetClipMutex() { return m_ClipMutex; }

private:
    void ReleaseArray(ScriptObjectHandle& handle, int32_t capacity);

    ScriptObjectHandle m_ClipArray;
    int32_t m_ClipArrayCapacity = 0;
    ScriptObjectHandle m_FilterArray;
    int32_t m_FilterArrayCapacity = 0;
    Mutex m_FilterMutex;
    Mutex m_ClipMutex;
};

class AudioCustomFilter
{
public:
    explicit AudioCustomFilter(NovaBehaviour* behaviour);
    virtual ~AudioCustomFilter();
    AudioCustomFilter(const AudioCustomFilter&) = delete;
    AudioCustomFilter& operator=(const AudioCustomFilter&) = delete;

    void Init();
    void Cleanup();
    FMOD::DSP* GetOrCreateDSP();
    FMOD::DSP* GetDSP() const { return m_DSP; }
    NovaBehaviour* GetBehaviour() const { return m_Behaviour; }

    static FMOD::RESULT ReadCallback(FMOD::DSP_STATE* state, float* inbuffer, float* outbuffer, unsigned length, int inchannels,
                                     int outchannels);
    static FMOD::RESULT ReleaseCallback(FMOD::DSP_STATE* state);

    FMOD::DSP* m_DSP = nullptr;
    ScriptingDomainPtr m_ScriptDomain = nullptr;
    NovaBehaviour* m_Behaviour = nullptr;
    bool m_SavedBypassState = false;
    // Whether the DSP existed when the kit closed, so the reset gives it one again.
    bool m_RestoreAfterReset = false;
    // The behaviour's enabled state as the mixer thread reads it: the main thread keeps
    // it with the DSP's bypass, which follows the behaviour's enabling.
    std::atomic<bool> m_BehaviourEnabled{false};
    AudioSourceEntry* m_PlayingSource = nullptr;
    AudioListenerEntry* m_PlayingListener = nullptr;
    ListNode<AudioCustomFilter> m_LiveNode{this};
};

// Before the kit closes every filter's bypass is saved and its DSP let go; after the
// kit starts again every filter gets a DSP with the saved bypass.
void SaveScriptFilterBypassStates();
// Sets the DSP's bypass, and the enabled state its filter's callback reads.
FMOD::RESULT SetScriptFilterBypass(FMOD::DSP& dsp, bool bypass);
void RestoreScriptFilterBypassStates();
size_t GetLiveAudioCustomFilterCount();
// The live filter of a behaviour; null when it has none.
AudioCustomFilter* FindAudioCustomFilter(const NovaBehaviour& behaviour);

