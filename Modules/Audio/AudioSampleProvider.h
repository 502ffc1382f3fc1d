#pragma once
// AudioSampleProvider: carries decoded audio from a producer on its own schedule (a video
// playback's decoding) to the kit's mixer thread. A single-producer, single-consumer
// ring of interleaved float frames holding one second, registered under a numeric ID.
// The consumer smooths starts, stops, skips and speed changes with fades of at most 64
// frames; at speeds other than 1 it drops or repeats material from random places,
// joined by crossfades. AudioSampleProviderChannel plays a provider on a kit channel of
// its own (a custom DSP that drains it), straight to the output or attached to an
// AudioSource.
//
// Threads: one producer and one consumer per provider; positions, the skip counter and
// the flags the producer's owner sets are atomics; the registry takes a reader/writer
// spin lock; lifetime is counted. The provider's script object, held weakly, hears of
// overflows on the producer's thread ("InvokeSampleFramesOverflow").

#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

#include "Modules/Audio/SoundChannel.h"
#include "Runtime/Utilities/ThreadSharedObject.h"
#include "Runtime/Utilities/dynamic_array.h"

class AudioSampleProvider;
namespace ScriptRuntime
{
class Object;
}

// A counted reference to a provider.
class AudioSampleProviderHandle
{
public:
    AudioSampleProviderHandle() = default;
    ~AudioSampleProviderHandle() { Release(); }
    AudioSampleProviderHandle(const AudioSampleProviderHandle&) = delete;
    AudioSampleProviderHandle& operator=(const AudioSampleProviderHandle&) = delete;

    void Reset(AudioSampleProvider* provider);
    void Release() { Reset(nullptr); }
    AudioSampleProvider* Get() const { return m_Provider; }
    AudioSampleProvider* operator->() const { return m_Provider; }
    bool IsValid() const { return m_Provider != nullptr; }

private:
    AudioSampleProvider* m_Provider = nullptr;
};

class alignas(64) AudioSampleProvider : public ThreadSharedObject<AudioSampleProvider>
{
public:
    AudioSampleProvider(MemLabelId label, uint32_t id, uint16_t channels, uint32_t sampleRate);
    ~AudioSampleProvider() override;

    // Registry.
    static uint32_t Create(uint16_t channels, uint32_t sampleRate);
    static bool Destroy(uint32_t id);
    static bool Acquire(uint32_t id, AudioSampleProviderHandle& handle);
    static size_t GetRegisteredCount();
    // The next ID a provider gets (tests reach the counter's wrap with it).
    static void SetNextID(uint32_t id);

    // Producer side.
    uint32_t QueueSampleFrames(const float* samples, uint64_t frameCount);
    uint32_t QueueSampleFrames(const dynamic_array<float>& samples);
    uint32_t GetFreeSampleFrameCount() const;
    uint32_t GetAvailableSampleFrameCount() const;
    void SkipSampleFrames(uint32_t frames);
    void SkipBufferedSampleFrames();
    void SetQueueEnabled(bool enabled) { m_QueueEnabled.store(enabled, std::memory_order_relaxed); }
    bool IsQueueEnabled() const { return m_QueueEnabled.load(std::memory_order_relaxed); }
    void SetPlaying(bool playing) { m_Playing.store(playing, std::memory_order_relaxed); }
    // Negative speeds are ignored.
    void SetSpeed(float speed);
    float GetSpeed() const { return m_Speed.load(std::memory_order_relaxed); }
    void SetPadWithSilence(bool pad);
    // The script object told of overflows, held by a weak handle (the previous one is let
    // go); null for none.
    void SetScriptObject(ScriptRuntime::Object* object);

    // Consumer side (the mixer thread): frames written into the buffer of samples floats.
    uint64_t ConsumeSampleFrames(float* buffer, uint64_t samples);

    uint32_t GetID() const { return m_ID; }
    uint16_t GetChannelCount() const { return m_Channels; }
    uint32_t GetSampleRate() const { return m_SampleRate; }
    uint32_t GetRingSize() const { return static_cast<uint32_t>(m_RingSize); }
    int32_t GetFramesToSkip() const { return m_FramesToSkip.load(std::memory_order_relaxed); }

private:
    size_t WriteRing(const float* samples, size_t count);
    size_t ReadRing(float* out, size_t count);
    size_t DropRing(size_t count);
    size_t Readable() const;
    // Copies count samples of the ring's storage from position on, across its end.
    void CopyOutOfRing(float* out, uint64_t position, size_t count) const;
    size_t ReadWithSpeed(float* out, size_t count);
    size_t ReadFaster(float* out, size_t n, size_t m, float speed);
    uint64_t NextRandom();
    // Calls "InvokeSampleFramesOverflow" (dropped) on the live script object, the calling
    // thread attached to the script runtime first; a script exception is logged.
    void ReportOverflowToScript(uint32_t dropped);
    // Takes up to count samples from the ring as the newest history block; the count taken.
    size_t TakeHistoryBlock(size_t count, bool dropOlder, size_t keep);
    // Moves the history block still lying in the ring into the history's own storage.
    void KeepRingBlock();
    size_t HistorySize() const { return m_History.size() - m_HistoryStart; }
    void ClearHistory()
    {
        m_History.clear();
        m_HistoryBlocks.clear();
        m_HistoryStart = 0;
        m_RingBlockSize = 0;
    }
    // Copies count samples that begin back samples before the newest history sample,
    // crossfading the first crossfade samples over what out already holds.
    void CopyFromHistory(float* out, size_t back, size_t count, size_t crossfade);
    // Copies count samples from a contiguous source into out; the samples before fadeEnd
    // (counted from the start of the whole crossfade, of which this piece begins at
    // offset) fade in over the samples of over (which may be out itself) fading out, the
    // rest are copied plainly.
    void CrossfadeInto(float* out, const float* over, const float* from, size_t count, size_t offset, size_t fadeEnd,
                       size_t crossfadeFrames);
    // The history's fade-in gain of each sample of a crossfade over frames frames (every
    // channel of a frame has its frame's gain).
    const float* CrossfadeGains(size_t frames);
    void FadeIn(float* samples, size_t count) const;
    void FadeOut(float* samples, size_t count) const;

    const uint32_t m_ID;
    const uint16_t m_Channels;
    const uint32_t m_SampleRate;
    // The producer may fill m_RingSize samples ahead of the read position; the storage
    // holds m_RingKeptBehind samples more, so that the samples just read stay intact
    // there until the consumer reads on.
    const size_t m_RingSize;
    const size_t m_RingKeptBehind;
    std::atomic<int32_t> m_FramesToSkip{0};
    alignas(64) std::atomic<uint64_t> m_ReadPosition{0};
    alignas(64) std::atomic<uint64_t> m_WritePosition{0};
    alignas(64) std::vector<float> m_Ring;
    std::atomic<bool> m_FadeInPending{true};
    std::atomic<bool> m_PadWithSilence{false};
    std::atomic<bool> m_QueueEnabled{true};
    std::atomic<bool> m_Playing{true};
    std::atomic<float> m_Speed{1.0f};
    // Consumer-owned: recent samples (oldest first, from m_HistoryStart on) with their
    // block sizes, the distance back from the newest to the next sample to copy, the
    // random state. A faster read leaves its block in the ring (m_RingBlockSize samples
    // from m_RingBlockStart) as the whole history: most often the next read drops it
    // unread, and it is copied out only before the ring moves on or a slower read
    // repeats from it.
    dynamic_array<float> m_History;
    size_t m_HistoryStart = 0;
    std::vector<size_t> m_HistoryBlocks;
    uint64_t m_HistoryReadOffset = 0;
    int32_t m_RandomState = 0;
    uint64_t m_RingBlockStart = 0;
    size_t m_RingBlockSize = 0;
    // Consumer-owned: the gains of the last crossfade length used.
    std::vector<float> m_CrossfadeGains;
    size_t m_CrossfadeFrames = 0;
    // The script object's weak handle (0 for none), replaced on the main thread and read
    // on the producer's: the lock keeps a handle from being freed while it is resolved.
    std::mutex m_ScriptLock;
    uint32_t m_ScriptHandle = 0;
};

// One provider played on a kit channel of its own.
class AudioSampleProviderChannel
{
public:
    static AudioSampleProviderChannel* Create(uint32_t providerID);
    static void Destroy(AudioSampleProviderChannel*& channel);
    void SetVolume(float volume);
    const SoundChannel& GetChannel() const { return m_Channel; }
    FMOD::DSP* GetDSP() const { return m_Dsp; }
    AudioSampleProvider* GetProvider() const { return m_SampleProvider.Get(); }

    // The kit closes: every channel stops and lets go of its DSP, and plays nothing more.
    static void ReleaseAllKitObjects();

private:
    static FMOD::RESULT ReadCallback(FMOD::DSP_STATE* state, float* inbuffer, float* outbuffer, unsigned length, int inchannels,
                                     int outchannels);
    void ReleaseKitObjects();

    FMOD::DSP* m_Dsp = nullptr;
    SoundChannel m_Channel;
    AudioSampleProviderHandle m_SampleProvider;
};
