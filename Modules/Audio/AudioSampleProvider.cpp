/*
 * Moves interleaved float audio from a producer thread to a consumer thread through a ring, and
 * smooths the consumer's output with fades. Two sample positions that only grow drive the ring:
 * each side advances its own and reads the other's to learn how far it may go. A consuming call
 * serves a pending skip, reads at the current speed, then fades the edges; a flag kept between
 * calls says that the next sound must fade in. Slow reads repeat from a history of recent samples.
 * Providers are found by ID in a locked registry that owns one reference to each, and a channel
 * connects one to an FMOD DSP whose callback pulls from it.
 */
#include "Modules/Audio/AudioSampleProvider.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <set>
#include <thread>

#include "Modules/Audio/AudioManager.h"
#include "Platform/ScriptRuntime/ScriptMetadata.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "Runtime/Logging/DebugAssert.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Scripting/Scripting.h"

namespace
{
// 0 free, the writer pattern while a writer holds it, else the number of readers.
constexpr int64_t kWriterHeld = static_cast<int64_t>(static_cast<uint32_t>(-15));

// One word holds the whole state. The writer pattern is the positive number 4294967281, so it must
// be compared for by value; a sign test would take it for a count of readers. The lock is not
// recursive: a thread that holds it for reading and asks to write spins forever.
class ProviderRegistryLock
{
public:
    void LockRead()
    {
        for (int attempts = 1;; ++attempts)
        {
            int64_t word = m_Word.load(std::memory_order_relaxed);
            // Adding 1 to the writer pattern would corrupt it, hence the test before the exchange.
            // The exchange also fails when another reader changes the count first, and the loop
            // then reloads the word.
            if (word != kWriterHeld && m_Word.compare_exchange_weak(word, word + 1, std::memory_order_acquire))
                return;
            // Holders keep the lock briefly, so it spins and gives up its time slice only on every
            // hundredth failure.
            if (attempts % 100 == 0)
                std::this_thread::yield();
        }
    }
    void UnlockRead() { m_Word.fetch_sub(1, std::memory_order_release); }
    // Succeeds only from 0, so a writer waits until no reader is left, and readers that keep
    // overlapping can hold it off.
    void LockWrite()
    {
        for (int attempts = 1;; ++attempts)
        {
            // A failed exchange overwrites expected with the word it saw, so it must be set back
            // to 0 on each attempt.
            int64_t expected = 0;
            if (m_Word.compare_exchange_weak(expected, kWriterHeld, std::memory_order_acquire))
                return;
            if (attempts % 100 == 0)
                std::this_thread::yield();
        }
    }
    // A plain store is enough: while the pattern is in place no reader can have added itself to
    // the word.
    void UnlockWrite() { m_Word.store(0, std::memory_order_release); }

private:
    std::atomic<int64_t> m_Word{0};
};

ProviderRegistryLock s_ProviderLock;
// Each entry owns one reference, which Destroy gives back after erasing it.
std::map<uint32_t, AudioSampleProvider*> s_Providers;
std::atomic<uint32_t> s_NextProviderID{1};
// Not covered by s_ProviderLock, so creating, destroying and releasing channels must not overlap
// across threads.
std::set<AudioSampleProviderChannel*> s_ProviderChannels;

// Both the resolution of the fade table and the longest fade at a start or stop; crossfades
// stretch the same table to other lengths.
constexpr int kFadeFrames = 64;

const float* FadeTable()
{
    // A raised cosine from 0 to 1, built once on first use: the factor is pi / 64, so entry 0 is
    // 0, entry 32 is 0.5 and entry 64 is 1. The two directions of a crossfade therefore add up to
    // 1 at every point.
    static const std::vector<float> table = [] {
        std::vector<float> values(kFadeFrames + 1);
        for (int i = 0; i < kFadeFrames; ++i)
            values[static_cast<size_t>(i)] = 0.5f - 0.5f * std::cos(static_cast<float>(i) * 0.049087387f);
        values[kFadeFrames] = 1.0f;
        return values;
    }();
    return table.data();
}

// The table read at a position, linearly interpolated; callers that read it often pass
// the table they fetched once.
inline float FadeAt(const float* table, float position)
{
    position = std::clamp(position, 0.0f, static_cast<float>(kFadeFrames));
    // Capping the index at 63 keeps index + 1 inside the table: position 64 gives index 63 and
    // fraction 1, which reads entry 64.
    const int index = std::min(static_cast<int>(position), kFadeFrames - 1);
    const float fraction = position - static_cast<float>(index);
    return table[index] + (table[index + 1] - table[index]) * fraction;
}

float FadeAt(float position)
{
    return FadeAt(FadeTable(), position);
}
} // namespace

void AudioSampleProviderHandle::Reset(AudioSampleProvider* provider)
{
    // The new reference is taken before the old one is dropped, so resetting a handle to the
    // provider it already holds cannot destroy that provider in between.
    if (provider != nullptr)
        provider->AddRef();
    if (m_Provider != nullptr)
        m_Provider->Release();
    m_Provider = provider;
}

// Stereo at 48000 Hz gives a ring of 96000 samples, 24000 kept behind and 120000 in storage. The
// two sizes must stay declared before m_Ring, since members are initialised in declaration order
// and its size is computed from them.
AudioSampleProvider::AudioSampleProvider(MemLabelId label, uint32_t id, uint16_t channels, uint32_t sampleRate)
    : ThreadSharedObject(label), m_ID(id), m_Channels(channels), m_SampleRate(sampleRate),
      m_RingSize(static_cast<size_t>(channels) * static_cast<size_t>(sampleRate)),
      // A quarter of a second: room for the block of any faster read of a usual mixer
      // buffer.
      m_RingKeptBehind(static_cast<size_t>(channels) * static_cast<size_t>(sampleRate / 4)), m_Ring(m_RingSize + m_RingKeptBehind, 0.0f)
{
}

AudioSampleProvider::~AudioSampleProvider()
{
    // Frees the weak handle, which nothing else would release.
    SetScriptObject(nullptr);
}

void AudioSampleProvider::SetScriptObject(ScriptRuntime::Object* object)
{
    std::lock_guard<std::mutex> lock(m_ScriptLock);
    if (m_ScriptHandle != 0)
        ScriptRuntime::FreeHandle(m_ScriptHandle);
    m_ScriptHandle = object != nullptr ? ScriptRuntime::NewWeakHandle(object) : 0;
}

void AudioSampleProvider::ReportOverflowToScript(uint32_t dropped)
{
    // The strong reference is taken under the lock and used after it is released. Script code may
    // then call SetScriptObject on this provider without deadlocking on the mutex, and the target
    // stays alive during the call.
    ScriptRuntime::Ref<ScriptRuntime::Object> target;
    {
        std::lock_guard<std::mutex> lock(m_ScriptLock);
        if (m_ScriptHandle != 0)
            target = ScriptRuntime::GetHandleTargetRef(m_ScriptHandle);
    }
    if (!target)
        return;
    const ScriptRuntime::Method* method = ScriptRuntime::FindMethod(ScriptRuntime::GetObjectClass(target.Get()), "InvokeSampleFramesOverflow", 1);
    if (method == nullptr)
        return;
    if (!ScriptRuntime::IsCurrentThreadAttached())
        ScriptRuntime::AttachCurrentThread();
    uint32_t count = dropped;
    void* arguments[] = {&count};
    ScriptRuntime::Object* raised = nullptr;
    ScriptRuntime::Invoke(method, target.Get(), arguments, &raised);
    // The exception comes floating: the reference here frees it once logged.
    const ScriptRuntime::Ref<ScriptRuntime::Object> exception(raised);
    if (exception)
        Scripting::LogException(exception.Get(), 0, nullptr, true);
}

uint32_t AudioSampleProvider::Create(uint16_t channels, uint32_t sampleRate)
{
    // The write lock spans both the choice of the ID and its registration, so two callers cannot
    // settle on the same one.
    s_ProviderLock.LockWrite();
    // IDs skip 0 and any ID still registered when the counter comes round again.
    uint32_t id = 0;
    // With n providers registered, n + 1 different IDs must include a free one, so the bound is
    // always enough. If 1 and 2 are taken and the counter has come back to 1, the third try yields
    // 3.
    for (size_t tries = 0; tries <= s_Providers.size() + 1; ++tries)
    {
        id = s_NextProviderID.fetch_add(1, std::memory_order_relaxed);
        if (id == 0)
            id = s_NextProviderID.fetch_add(1, std::memory_order_relaxed);
        if (s_Providers.find(id) == s_Providers.end())
            break;
    }
    AudioSampleProvider* provider = NewThreadSharedObject<AudioSampleProvider>(kMemAudio, id, channels, sampleRate);
    s_Providers[id] = provider;
    s_ProviderLock.UnlockWrite();
    return id;
}

bool AudioSampleProvider::Destroy(uint32_t id)
{
    s_ProviderLock.LockWrite();
    auto found = s_Providers.find(id);
    AudioSampleProvider* provider = found != s_Providers.end() ? found->second : nullptr;
    if (provider != nullptr)
        s_Providers.erase(found);
    s_ProviderLock.UnlockWrite();
    if (provider == nullptr)
        return false;
    // Released outside the lock, so a destructor run from here does not hold up the registry.
    // Handles already acquired keep the provider alive after its ID is gone.
    provider->Release();
    return true;
}

bool AudioSampleProvider::Acquire(uint32_t id, AudioSampleProviderHandle& handle)
{
    s_ProviderLock.LockRead();
    auto found = s_Providers.find(id);
    const bool known = found != s_Providers.end();
    // The reference is added while the read lock is held; otherwise Destroy could drop the last
    // one between the lookup and the AddRef. An unknown ID leaves the caller's handle as it was.
    if (known)
        handle.Reset(found->second);
    s_ProviderLock.UnlockRead();
    return known;
}

size_t AudioSampleProvider::GetRegisteredCount()
{
    s_ProviderLock.LockRead();
    const size_t count = s_Providers.size();
    s_ProviderLock.UnlockRead();
    return count;
}

void AudioSampleProvider::SetNextID(uint32_t id)
{
    s_NextProviderID.store(id, std::memory_order_relaxed);
}

// For the consumer's thread only: it owns the read position, so a relaxed load is enough there.
// The acquire load of the write position makes the samples behind it visible.
size_t AudioSampleProvider::Readable() const
{
    return static_cast<size_t>(m_WritePosition.load(std::memory_order_acquire) - m_ReadPosition.load(std::memory_order_relaxed));
}

// The producer writes up to m_RingSize samples ahead of the read position; the storage's
// further m_RingKeptBehind samples are what it cannot reach behind that position.
size_t AudioSampleProvider::WriteRing(const float* samples, size_t count)
{
    const size_t storage = m_Ring.size();
    size_t written = 0;
    while (written < count)
    {
        const uint64_t write = m_WritePosition.load(std::memory_order_relaxed);
        // Pairs with the release in ReadRing: the consumer has finished copying the samples before
        // their space counts as free.
        const uint64_t read = m_ReadPosition.load(std::memory_order_acquire);
        // Adding before subtracting keeps the unsigned result from going below zero. With a ring
        // of 96000, read at 1000 and write at 90000, 7000 samples are free.
        const size_t free = static_cast<size_t>(m_RingSize + read - write);
        // A piece never crosses the end of the storage. With storage of 120000, 3000 samples
        // written at 119000 go in as 1000 and then 2000.
        const size_t piece = std::min({storage - static_cast<size_t>(write % storage), free, count - written});
        if (piece == 0)
            break;
        std::memcpy(m_Ring.data() + write % storage, samples + written, piece * sizeof(float));
        // Advanced only after the copy, since this is what lets the consumer read the samples.
        m_WritePosition.fetch_add(piece, std::memory_order_release);
        written += piece;
    }
    return written;
}

// A null out consumes the samples without copying them. A short result means the ring ran empty.
size_t AudioSampleProvider::ReadRing(float* out, size_t count)
{
    // Reading on lets the producer reach the block a faster read left in the ring.
    KeepRingBlock();
    const size_t storage = m_Ring.size();
    size_t done = 0;
    while (done < count)
    {
        const uint64_t read = m_ReadPosition.load(std::memory_order_relaxed);
        const size_t piece = std::min({storage - static_cast<size_t>(read % storage), Readable(), count - done});
        if (piece == 0)
            break;
        if (out != nullptr)
            std::memcpy(out + done, m_Ring.data() + read % storage, piece * sizeof(float));
        m_ReadPosition.fetch_add(piece, std::memory_order_release);
        done += piece;
    }
    return done;
}

size_t AudioSampleProvider::DropRing(size_t count)
{
    return ReadRing(nullptr, count);
}

// count must not exceed the storage. With storage of 120000, 800 samples from position 119500 are
// copied as 500 from the end and 300 from the start; without a wrap the second copy has length 0.
void AudioSampleProvider::CopyOutOfRing(float* out, uint64_t position, size_t count) const
{
    const size_t storage = m_Ring.size();
    const size_t start = static_cast<size_t>(position % storage);
    const size_t first = std::min(count, storage - start);
    std::memcpy(out, m_Ring.data() + start, first * sizeof(float));
    std::memcpy(out + first, m_Ring.data(), (count - first) * sizeof(float));
}

// Accepts what fits and discards the newest frames. Each count and ring size is a multiple of the
// channel count, so a frame is never split: 1000 stereo frames offered with room for 600 return
// 600 and report 400 dropped. Zero channels make count 0 and return before the divisions.
uint32_t AudioSampleProvider::QueueSampleFrames(const float* samples, uint64_t frameCount)
{
    const size_t count = static_cast<size_t>(m_Channels) * static_cast<size_t>(frameCount);
    if (samples == nullptr || !IsQueueEnabled() || count == 0 || m_RingSize == 0)
        return 0;
    const size_t written = WriteRing(samples, count);
    if (written < count)
    {
        const unsigned dropped = static_cast<unsigned>((count - written) / m_Channels);
        ReportOverflowToScript(dropped);
        char message[128];
        std::snprintf(message, sizeof(message), "AudioSampleProvider buffer overflow. %u sample frames discarded.", dropped);
        WarningString(message);
    }
    return static_cast<uint32_t>(written / m_Channels);
}

uint32_t AudioSampleProvider::QueueSampleFrames(const dynamic_array<float>& samples)
{
    if (m_Channels == 0)
        return 0;
    // A trailing partial frame is left out: 7 stereo samples queue 3 frames.
    return QueueSampleFrames(samples.data(), samples.size() / m_Channels);
}

// On the producer's thread this is a lower bound, as the consumer can only free more room in the
// meantime.
uint32_t AudioSampleProvider::GetFreeSampleFrameCount() const
{
    if (m_Channels == 0)
        return 0;
    const uint64_t used = m_WritePosition.load(std::memory_order_acquire) - m_ReadPosition.load(std::memory_order_acquire);
    return static_cast<uint32_t>((m_RingSize - used) / m_Channels);
}

uint32_t AudioSampleProvider::GetAvailableSampleFrameCount() const
{
    if (m_Channels == 0)
        return 0;
    return static_cast<uint32_t>((m_WritePosition.load(std::memory_order_acquire) - m_ReadPosition.load(std::memory_order_acquire)) / m_Channels);
}

// Only records the request; the consumer carries it out in its next ConsumeSampleFrames call that
// finds samples in the ring.
void AudioSampleProvider::SkipSampleFrames(uint32_t frames)
{
    m_FramesToSkip.fetch_add(static_cast<int32_t>(frames), std::memory_order_acq_rel);
}

// Replaces any pending skip instead of adding to it: with 500 frames buffered, a pending 5000
// becomes 500. The amount is measured once, before the exchange loop.
void AudioSampleProvider::SkipBufferedSampleFrames()
{
    int32_t expected = m_FramesToSkip.load(std::memory_order_relaxed);
    const int32_t buffered = static_cast<int32_t>(GetAvailableSampleFrameCount());
    while (!m_FramesToSkip.compare_exchange_weak(expected, buffered, std::memory_order_acq_rel))
    {
    }
}

void AudioSampleProvider::SetSpeed(float speed)
{
    // NaN fails this comparison as well and is ignored. Zero is accepted and makes reads return
    // nothing.
    if (speed >= 0)
        m_Speed.store(speed, std::memory_order_relaxed);
}

void AudioSampleProvider::SetPadWithSilence(bool pad)
{
    // Only a real change asks for a fade-in, so setting the same value again does not disturb the
    // sound.
    if (m_PadWithSilence.exchange(pad, std::memory_order_relaxed) != pad)
        m_FadeInPending.store(true, std::memory_order_relaxed);
}

// Squeezes the whole curve into the frames given: over 32 frames, frame 16 reads table position 32
// and gets gain 0.5. The first frame is silent.
void AudioSampleProvider::FadeIn(float* samples, size_t count) const
{
    const size_t frames = count / m_Channels;
    for (size_t frame = 0; frame < frames; ++frame)
    {
        const float gain = FadeAt(static_cast<float>(frame) * kFadeFrames / static_cast<float>(frames));
        for (size_t c = 0; c < m_Channels; ++c)
            samples[frame * m_Channels + c] *= gain;
    }
}

void AudioSampleProvider::FadeOut(float* samples, size_t count) const
{
    const size_t frames = count / m_Channels;
    for (size_t frame = 0; frame < frames; ++frame)
    {
        // Counting frame + 1 puts the last frame at table position 0, so the sound ends on exact
        // silence.
        const float gain = FadeAt(static_cast<float>(kFadeFrames) - static_cast<float>(frame + 1) * kFadeFrames / static_cast<float>(frames));
        for (size_t c = 0; c < m_Channels; ++c)
            samples[frame * m_Channels + c] *= gain;
    }
}

// A linear congruential step. The state keeps the low 32 bits while the caller gets the full
// 64-bit value, meant to be reduced by a modulo; state 0 returns 12345. A 32-bit state times this
// factor fits in 64 bits, so the signed product cannot overflow.
uint64_t AudioSampleProvider::NextRandom()
{
    const int64_t v = static_cast<int64_t>(m_RandomState) * 1103515245 + 12345;
    m_RandomState = static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(v)));
    return static_cast<uint64_t>(v);
}

size_t AudioSampleProvider::TakeHistoryBlock(size_t count, bool dropOlder, size_t keep)
{
    // A block still in the ring must become history before m_History grows below: KeepRingBlock
    // expects an empty history and sizes the array for that block alone.
    if (dropOlder)
        ClearHistory();
    else
        KeepRingBlock();
    // At most one block goes per read, and only if more than keep samples remain without it. With
    // keep at 1088 and blocks of 256, the oldest goes once 1536 samples are held, but not at 1280.
    if (!dropOlder && !m_HistoryBlocks.empty() && HistorySize() - m_HistoryBlocks.front() > keep)
    {
        // The oldest block is no longer needed to look back over. Its storage is given
        // back only once the dropped front outgrows the live history several times, so
        // that a slow stream does not move its whole history on every read.
        m_HistoryStart += m_HistoryBlocks.front();
        m_HistoryBlocks.erase(m_HistoryBlocks.begin());
        if (m_HistoryStart >= 4 * HistorySize())
        {
            const size_t live = HistorySize();
            std::memmove(m_History.data(), m_History.data() + m_HistoryStart, live * sizeof(float));
            m_History.resize_uninitialized(live);
            m_HistoryStart = 0;
        }
    }
    const size_t end = m_History.size();
    m_History.resize_uninitialized(end + count);
    const size_t taken = ReadRing(m_History.data() + end, count);
    m_History.resize_uninitialized(end + taken);
    // Recorded even when nothing was read, so that the slow path can rely on the newest entry
    // being there.
    m_HistoryBlocks.push_back(taken);
    return taken;
}

// Must run before the read position advances. Until then the block is intact, because it is no
// larger than the stretch behind that position which the producer cannot reach.
void AudioSampleProvider::KeepRingBlock()
{
    if (m_RingBlockSize == 0)
        return;
    // The block is the whole history while it lies in the ring.
    DebugAssert(m_History.empty() && m_HistoryBlocks.empty());
    const size_t size = m_RingBlockSize;
    m_RingBlockSize = 0;
    m_History.resize_uninitialized(size);
    CopyOutOfRing(m_History.data(), m_RingBlockStart, size);
    m_HistoryStart = 0;
    m_HistoryBlocks.push_back(size);
}

const float* AudioSampleProvider::CrossfadeGains(size_t frames)
{
    // The gains depend only on the length, so they are rebuilt only when it changes. CrossfadeInto
    // asks only when there is something to blend, which keeps frames above 0 in the division
    // below.
    if (frames != m_CrossfadeFrames || m_CrossfadeGains.empty())
    {
        const float* table = FadeTable();
        const size_t channels = m_Channels;
        // One frame more than the crossfade: a last partial frame reads the gain after it.
        m_CrossfadeGains.resize((frames + 1) * channels);
        for (size_t frame = 0; frame <= frames; ++frame)
        {
            const float gain = FadeAt(table, static_cast<float>(frame) * kFadeFrames / static_cast<float>(frames));
            std::fill_n(m_CrossfadeGains.data() + frame * channels, channels, gain);
        }
        m_CrossfadeFrames = frames;
    }
    return m_CrossfadeGains.data();
}

void AudioSampleProvider::CrossfadeInto(float* out, const float* over, const float* from, size_t count, size_t offset, size_t fadeEnd,
                                        size_t crossfadeFrames)
{
    size_t blended = 0;
    if (offset < fadeEnd)
    {
        blended = std::min(count, fadeEnd - offset);
        const float* gains = CrossfadeGains(crossfadeFrames) + offset;
        for (size_t i = 0; i < blended; ++i)
        {
            const float in = gains[i];
            // Each output sample depends only on the same index of over, which is why over may be
            // out itself.
            out[i] = over[i] * (1.0f - in) + from[i] * in;
        }
    }
    std::memmove(out + blended, from + blended, (count - blended) * sizeof(float));
}

// back counts from the newest sample and must be at least count and at most the history's size.
// With 5000 samples stored, back 2000 and count 500 read samples 3000 to 3499.
void AudioSampleProvider::CopyFromHistory(float* out, size_t back, size_t count, size_t crossfade)
{
    const float* source = m_History.data() + (m_History.size() - back);
    const size_t frames = crossfade / m_Channels;
    // A crossfade shorter than one frame becomes a plain copy.
    CrossfadeInto(out, out, source, count, 0, frames > 0 ? std::min(crossfade, count) : 0, frames);
}

// The block of m samples taken, T, is cut to n by leaving out T - n samples at a random
// place, the two sides joined by a crossfade of x samples.
size_t AudioSampleProvider::ReadFaster(float* out, size_t n, size_t m, float speed)
{
    const size_t c = m_Channels;
    // Forgets the previous block before anything can copy it out of the ring, as this read needs
    // nothing older.
    ClearHistory();
    const uint64_t start = m_ReadPosition.load(std::memory_order_relaxed);
    const size_t readable = std::min(m, Readable());
    // The block stays in the ring when it fits in what the producer cannot reach once
    // read; an empty or larger one is taken into the history's storage at once.
    const bool inRing = readable > 0 && readable <= m_RingKeptBehind;
    const size_t taken = inRing ? readable : TakeHistoryBlock(m, true, 0);
    // If the ring holds less than n, the whole block is returned. Both sides of the cut then fall
    // on the same samples, and the crossfade blends them with themselves.
    n = std::min(n, taken);
    // The crossfade grows with speed: 64 frames at 1.5 and 96 at 2, but never more than the
    // output.
    const size_t x = std::min(n, c * static_cast<size_t>(std::floor(64.0f * (speed - 0.5f))));
    const uint64_t v = NextRandom();
    // The cut lies on a frame boundary, and n equal to x is handled apart to avoid a modulo by
    // zero. In mono at speed 2 with n 512, m 1024 and x 96, the value 12345 % 416 gives t 281: out
    // gets samples 0 to 280, then 793 to 1023, the first 96 of these fading in over 281 to 376.
    const size_t t = n != x ? c * static_cast<size_t>(v % ((n - x) / c)) : 0;
    // The first t + x samples, then the last n - t joined by the crossfade.
    if (!inRing)
    {
        std::memcpy(out, m_History.data() + m_HistoryStart, (t + x) * sizeof(float));
        CopyFromHistory(out + t, n - t, n - t, x);
        return n;
    }
    // The block's samples t ... t + x are what the crossfade fades out: they are read
    // from the ring where they lie rather than through out.
    const size_t frames = x / c;
    const size_t fadeEnd = frames > 0 ? x : 0;
    const size_t storage = m_Ring.size();
    const uint64_t head = start + t;
    const uint64_t tail = start + taken - (n - t);
    CopyOutOfRing(out, start, t + x - fadeEnd);
    for (size_t done = 0; done < n - t;)
    {
        const size_t overIndex = static_cast<size_t>((head + done) % storage);
        const size_t fromIndex = static_cast<size_t>((tail + done) % storage);
        // The tail may wrap at the end of the storage, and during the crossfade the head may too,
        // so a piece stops at whichever comes first.
        size_t piece = std::min(n - t - done, storage - fromIndex);
        if (done < fadeEnd)
            piece = std::min({piece, fadeEnd - done, storage - overIndex});
        CrossfadeInto(out + t + done, m_Ring.data() + overIndex, m_Ring.data() + fromIndex, piece, done, fadeEnd, frames);
        done += piece;
    }
    // Frees the room for the producer, yet leaves this block readable: it was kept in the ring
    // only because it fits in the stretch behind the read position. KeepRingBlock can still fetch
    // it from the place recorded next.
    m_ReadPosition.fetch_add(taken, std::memory_order_release);
    m_RingBlockStart = start;
    m_RingBlockSize = taken;
    return n;
}

size_t AudioSampleProvider::ReadWithSpeed(float* out, size_t n)
{
    const size_t c = m_Channels;
    const size_t frames = n / c;
    const float speed = GetSpeed();
    if (speed == 0)
        return 0;
    if (speed == 1.0f)
    {
        // Normal speed needs no history. Resetting the random state as well makes the next speed
        // change start from the same sequence.
        if (!m_History.empty() || m_RingBlockSize > 0)
            ClearHistory();
        m_HistoryReadOffset = 0;
        m_RandomState = 0;
        return ReadRing(out, n);
    }
    // Input samples for n output samples, in whole frames: 512 frames at speed 0.5 take 256. A
    // speed so close to 1 that this equals n is read plainly.
    const size_t m = c * static_cast<size_t>(std::floor(speed * static_cast<float>(frames)));
    if (m == n)
        return ReadRing(out, n);
    if (speed > 1.0f)
        return ReadFaster(out, n, m, speed);
    const size_t x = c * static_cast<size_t>(std::floor(128.0f * speed));
    // The last argument is the farthest the loop below can look back: m + x plus a random part of
    // less than n + m.
    TakeHistoryBlock(m, false, n + 2 * m + x);
    const size_t total = HistorySize();
    // The new block lies after whatever was still uncopied, so its size adds to the distance back.
    // That unplayed part goes out first, before anything is repeated.
    m_HistoryReadOffset = std::min<uint64_t>(m_HistoryReadOffset + m_HistoryBlocks.back(), total);
    size_t u = std::min<size_t>(static_cast<size_t>(m_HistoryReadOffset), n);
    CopyFromHistory(out, static_cast<size_t>(m_HistoryReadOffset), u, 0);
    m_HistoryReadOffset -= u;
    // Fills the rest with repeats, each starting at a random place. On a first mono read at speed
    // 0.5 with n 512, 256 samples are fresh and x is 64: back is capped at 192, so each pass
    // blends 64 samples and adds 128, and two passes finish.
    while (u < n)
    {
        const uint64_t v = NextRandom();
        const size_t span = frames + static_cast<size_t>(std::floor(speed * static_cast<float>(frames)));
        size_t back = m + x + c * static_cast<size_t>(v % std::max<size_t>(span, 1));
        // The crossfade rewrites samples already in out, so it cannot exceed u, and it leaves at
        // least one frame of history to advance by.
        const size_t cf = std::min({total >= c ? total - c : 0, u, x});
        back = std::min(total - cf, back);
        const size_t k = back > cf ? std::min(back - cf, n - u) : 0;
        if (k == 0)
        {
            // Too little history to repeat from: the rest is silence rather than a loop
            // that cannot advance.
            std::memset(out + u, 0, (n - u) * sizeof(float));
            break;
        }
        CopyFromHistory(out + u - cf, back, k + cf, cf);
        u += k;
        // The next call goes on from where this repeat stopped, so the join between calls is
        // continuous.
        m_HistoryReadOffset = back - (k + cf);
    }
    // The full count is reported even when silence filled part of it; the caller finds out from
    // the ring itself that it ran dry.
    return n;
}

uint64_t AudioSampleProvider::ConsumeSampleFrames(float* buffer, uint64_t samples)
{
    const size_t c = m_Channels;
    const size_t frames = c != 0 ? static_cast<size_t>(samples) / c : 0;
    if (c == 0 || frames == 0)
        return 0;
    const size_t total = frames * c;
    const bool pad = m_PadWithSilence.load(std::memory_order_relaxed);
    // With nothing buffered, a pending skip stays pending, and only padding decides between
    // silence and no frames.
    if (Readable() == 0)
    {
        if (!pad)
            return 0;
        std::memset(buffer, 0, total * sizeof(float));
        return frames;
    }
    float* view = buffer;
    float* end = buffer + total;
    const bool playing = m_Playing.load(std::memory_order_relaxed);
    const int32_t skip = m_FramesToSkip.load(std::memory_order_acquire);
    if (skip > 0)
    {
        size_t produced = 0;
        // A pending fade-in means the output is already silent, so there is nothing to fade out.
        // Otherwise a skip of 1000 frames at normal speed plays 64 fading out and drops 936.
        if (!m_FadeInPending.load(std::memory_order_relaxed))
        {
            // The fade-out fits in the buffer, however short it is.
            produced = ReadWithSpeed(view, std::min({static_cast<size_t>(kFadeFrames) * c, static_cast<size_t>(skip) * c, total}));
            FadeOut(view, produced);
            m_FadeInPending.store(true, std::memory_order_relaxed);
            view += produced;
        }
        const size_t remaining = static_cast<size_t>(skip) - produced / c;
        const size_t dropped = DropRing(remaining * c) / c;
        // Subtracts what was handled instead of storing 0, so a request added meanwhile survives.
        // If the ring held too little, the remainder waits for later calls.
        m_FramesToSkip.fetch_sub(static_cast<int32_t>(dropped + produced / c), std::memory_order_acq_rel);
    }
    else if (playing && m_FadeInPending.load(std::memory_order_relaxed))
    {
        // A short silence before the fade-in.
        const size_t silent = std::min(static_cast<size_t>(kFadeFrames) * c, static_cast<size_t>(end - view));
        std::memset(view, 0, silent * sizeof(float));
        view += silent;
    }
    size_t got = 0;
    bool dry = true;
    if (playing && view < end)
    {
        got = ReadWithSpeed(view, static_cast<size_t>(end - view));
        // Checked even when the buffer was filled: an empty ring may leave the next call with
        // nothing, so the sound must end here. The flag also stays true when playback is off.
        dry = Readable() == 0;
    }
    if (got > 0 && m_FadeInPending.load(std::memory_order_relaxed))
    {
        FadeIn(view, std::min(got, static_cast<size_t>(kFadeFrames) * c));
        m_FadeInPending.store(false, std::memory_order_relaxed);
    }
    const size_t viewSize = static_cast<size_t>(end - view);
    if (got < viewSize || dry)
    {
        // Fades the last frames actually read, at most 64, rather than the end of the buffer,
        // since the sound stops there.
        const size_t fade = std::min(static_cast<size_t>(kFadeFrames) * c, got);
        FadeOut(view + got - fade, fade);
        m_FadeInPending.store(true, std::memory_order_relaxed);
        if (got < viewSize)
        {
            if (pad)
                std::memset(view + got, 0, (viewSize - got) * sizeof(float));
            else
                end = view + got;
        }
    }
    // Without padding, end was pulled back to the last sample read: 600 frames got out of 1024
    // asked for return 600.
    return static_cast<uint64_t>(end - buffer) / c;
}

// The channel.

AudioSampleProviderChannel* AudioSampleProviderChannel::Create(uint32_t providerID)
{
    AudioSampleProviderChannel* channel = new AudioSampleProviderChannel();
    AudioSampleProvider::Acquire(providerID, channel->m_SampleProvider);
    // Registered before the checks, so every failure below can go through Destroy.
    s_ProviderChannels.insert(channel);
    FMOD::System* system = GetFMODSystem();
    if (!channel->m_SampleProvider.IsValid() || system == nullptr)
    {
        Destroy(channel);
        return nullptr;
    }
    // ReadCallback ignores the number of frames produced, so the provider itself must fill the
    // rest of the buffer with silence.
    channel->m_SampleProvider->SetPadWithSilence(true);
    FMOD::DSP_DESCRIPTION dspDesc{};
    // The descriptor is zeroed and one byte is left out of the copy, so the name is always
    // terminated.
    std::strncpy(dspDesc.name, "AudioSampleProviderChannel", sizeof(dspDesc.name) - 1);
    dspDesc.channels = channel->m_SampleProvider->GetChannelCount();
    dspDesc.read = &AudioSampleProviderChannel::ReadCallback;
    dspDesc.userdata = channel;
    FMOD::DSP* customDsp = nullptr;
    if (!FMOD_CHECKED(system->createDSP(&dspDesc, &customDsp)) || customDsp == nullptr)
    {
        Destroy(channel);
        return nullptr;
    }
    channel->m_Dsp = customDsp;
    FMOD::Channel* customChannel = nullptr;
    // Started paused, so that mode and frequency are set before anything is heard; the sound
    // channel lifts the pause at the end.
    if (!CheckFMODCall(system->playDSP(-1, customDsp, true, &customChannel), __FILE__, __LINE__,
                       "system->playDSP(FMOD_CHANNEL_FREE, customDsp, true, &customChannel)") ||
        customChannel == nullptr)
    {
        FMOD_CHECKED(customDsp->release());
        // Cleared because the DSP was just released here, and Destroy would release it a second
        // time.
        channel->m_Dsp = nullptr;
        Destroy(channel);
        return nullptr;
    }
    const unsigned mode = FMOD::MODE_SOFTWARE | FMOD::MODE_3D | FMOD::MODE_LOOP_NORMAL;
    FMOD_CHECKED(customChannel->setMode(mode));
    CheckFMODCall(customChannel->setFrequency(static_cast<float>(channel->m_SampleProvider->GetSampleRate())), __FILE__, __LINE__,
                  "customChannel->setFrequency(m_SampleProvider->GetSampleRate())");
    channel->m_Channel = SoundChannel::Create(SoundHandle(), true);
    if (channel->m_Channel.IsValid())
    {
        channel->m_Channel->SetFMODChannel(customChannel);
        channel->m_Channel->m_Paused = false;
        channel->m_Channel->UpdatePauseState();
    }
    return channel;
}

void AudioSampleProviderChannel::ReleaseKitObjects()
{
    // The channel stops before its DSP is released. Clearing both members makes a second call do
    // nothing, as when Destroy follows ReleaseAllKitObjects.
    if (m_Channel.IsValid())
        m_Channel->Stop();
    m_Channel = SoundChannel();
    if (m_Dsp != nullptr)
        FMOD_CHECKED(m_Dsp->release());
    m_Dsp = nullptr;
}

void AudioSampleProviderChannel::Destroy(AudioSampleProviderChannel*& channel)
{
    if (channel == nullptr)
        return;
    // The DSP goes before the provider reference, because its callback reads through that
    // reference. The caller's pointer is set to null at the end.
    channel->ReleaseKitObjects();
    s_ProviderChannels.erase(channel);
    channel->m_SampleProvider.Release();
    delete channel;
    channel = nullptr;
}

void AudioSampleProviderChannel::ReleaseAllKitObjects()
{
    // The channels stay allocated and registered with their providers; their owners still have to
    // call Destroy.
    for (AudioSampleProviderChannel* channel : s_ProviderChannels)
        channel->ReleaseKitObjects();
}

void AudioSampleProviderChannel::SetVolume(float volume)
{
    if (!m_Channel.IsValid())
        return;
    // Values outside 0 to 1 are clamped, and without a valid sound channel the call has no effect.
    m_Channel->m_Volume = std::clamp(volume, 0.0f, 1.0f);
    m_Channel->UpdateVolume();
}

FMOD::RESULT AudioSampleProviderChannel::ReadCallback(FMOD::DSP_STATE* state, float*, float* outbuffer, unsigned length, int inchannels, int)
{
    AudioSampleProviderChannel* channel = nullptr;
    FMOD::DSP* dsp = state->instance;
    if (dsp == nullptr ||
        !CheckFMODCall(dsp->getUserData(reinterpret_cast<void**>(&channel)), __FILE__, __LINE__, "dsp->getUserData((void**)&channel)") ||
        channel == nullptr ||
        !channel->m_SampleProvider.IsValid())
        return FMOD::ERR_INVALID_PARAM;
    // length counts frames, while the provider expects floats: 1024 frames of 2 channels ask for
    // 2048.
    channel->m_SampleProvider->ConsumeSampleFrames(outbuffer, static_cast<uint64_t>(length) * static_cast<uint64_t>(inchannels));
    return FMOD::OK;
}
