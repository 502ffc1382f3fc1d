/*
 * Creates, checks, samples and frees clips and the buffers sampling needs. ValidateClip has to
 * accept a clip before SampleClipCurves runs on it, because sampling uses the stored counts and
 * curve indices without testing them. ClipMemory carries state between calls: the newest cubic
 * read for each streamed curve and the place in the stream where reading goes on. ClipOutput holds
 * just the resulting floats. Both are sized from the clip they are created with, so a clip whose
 * curve counts change needs new ones.
 */
#include "Runtime/Animation/Evaluation/ClipSampling.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>

namespace kolvex
{
namespace
{
// Words before a frame's keys: its time and its key count.
constexpr uint32_t kFrameHeaderWords = 2;
// Words of one key: the curve index and four coefficients.
constexpr uint32_t kKeyWords = 5;

float WordAsFloat(uint32_t word)
{
    float value;
    std::memcpy(&value, &word, 4);
    return value;
}

// Brings the cache to the given time by reading the frames from the stored offset up to and
// including that time. A later key of a curve overwrites the earlier one, so the entry left is the
// segment in force.
void UpdateStreamedCache(const StreamedClip& clip, float time, ClipMemory& memory)
{
    if (time == memory.m_CachedTime)
        return;
    // Frames can only be followed forward, as a key does not say where its curve's previous one
    // is. Going back therefore replays from the first frame. The entries are not cleared; the
    // replay overwrites them, and a non-empty curve baked by AddStreamedKeys has a key at the
    // lowest float.
    if (time < memory.m_CachedTime)
    {
        memory.m_CachedTime = -std::numeric_limits<float>::infinity();
        memory.m_NextFrameOffset = 0;
    }
    const uint32_t* words = clip.data.begin();
    const uint32_t wordCount = clip.data.m_Count;
    uint32_t offset = memory.m_NextFrameOffset / 4;
    StreamedCacheEntry* cache = memory.m_Cache.begin();
    while (offset + kFrameHeaderWords <= wordCount)
    {
        const float frameTime = WordAsFloat(words[offset]);
        // The negated test also ends the loop at a frame whose time is NaN.
        if (!(frameTime <= time))
            break;
        const uint32_t keyCount = words[offset + 1];
        const uint32_t* key = words + offset + kFrameHeaderWords;
        // The next frame's header is read on the next pass: fetch it while this frame's keys are copied.
        const uint64_t next = uint64_t(offset) + kFrameHeaderWords + uint64_t(keyCount) * kKeyWords;
        if (next < wordCount)
            __builtin_prefetch(words + next);
        for (uint32_t k = 0; k < keyCount; ++k, key += kKeyWords)
        {
            // The index is used unchecked: ValidateClip has compared it with curveCount, which is
            // also the length of the cache.
            StreamedCacheEntry& entry = cache[key[0]];
            entry.time = frameTime;
            for (int c = 0; c < 4; ++c)
                entry.coefficients[c] = WordAsFloat(key[1 + c]);
        }
        offset += kFrameHeaderWords + keyCount * kKeyWords;
        ++memory.m_FramesRead;
    }
    memory.m_CachedTime = time;
    // Points at the first frame not yet read, which is where the next forward call resumes.
    memory.m_NextFrameOffset = offset * 4;
}

// Horner form of the cubic, with u counted from the key's own time. Coefficients {0, 0, 2, 0} from
// time 0 give 0.5 at 0.25. For a key at the lowest float u is huge, but its zero coefficients
// leave the constant term.
float EvaluateEntry(const StreamedCacheEntry& entry, float time)
{
    const float u = time - entry.time;
    return ((entry.coefficients[0] * u + entry.coefficients[1]) * u + entry.coefficients[2]) * u + entry.coefficients[3];
}
} // namespace

// Stops at the first problem found. The returned messages are string literals, so the caller has
// nothing to free.
const char* ValidateClip(const Clip& clip)
{
    const StreamedClip& streamed = clip.m_StreamedClip;
    const uint32_t wordCount = streamed.data.m_Count;
    if (wordCount != 0 && streamed.data.m_Data.IsNull())
        return "streamed clip data is missing";
    // Offsets and sizes are 64-bit because a key count comes straight from the data: 0xFFFFFFFF
    // keys would be 21474836475 words, more than 32 bits hold.
    for (uint64_t offset = 0; offset < wordCount;)
    {
        if (offset + kFrameHeaderWords > wordCount)
            return "streamed clip frame header runs past the data";
        const uint64_t keyCount = streamed.data[size_t(offset) + 1];
        const uint64_t end = offset + kFrameHeaderWords + keyCount * kKeyWords;
        if (end > wordCount)
            return "streamed clip frame keys run past the data";
        for (uint64_t k = 0; k < keyCount; ++k)
            if (streamed.data[size_t(offset + kFrameHeaderWords + k * kKeyWords)] >= streamed.curveCount)
                return "streamed clip key names a curve beyond the curve count";
        if (offset != 0 && WordAsFloat(streamed.data[size_t(offset)]) < WordAsFloat(streamed.data[0]))
            return "streamed clip frames are out of time order";
        offset = end;
    }
    const DenseClip& dense = clip.m_DenseClip;
    // Without dense curves the sampler skips this part, so its other fields are left unchecked.
    if (dense.m_CurveCount != 0)
    {
        if (dense.m_FrameCount <= 0)
            return "dense clip has curves but no frames";
        // The array may be longer than needed, but not shorter. The frame count is known to be
        // positive here, so the cast keeps its value.
        if (uint64_t(dense.m_FrameCount) * dense.m_CurveCount > dense.m_SampleArray.m_Count || dense.m_SampleArray.m_Data.IsNull())
            return "dense clip sample array is smaller than frames times curves";
        if (!std::isfinite(dense.m_SampleRate) || !std::isfinite(dense.m_BeginTime))
            return "dense clip sample rate or begin time is not finite";
    }
    if (clip.m_ConstantClip.data.m_Count != 0 && clip.m_ConstantClip.data.m_Data.IsNull())
        return "constant clip data is missing";
    return nullptr;
}

Clip* CreateClip(memory::RuntimeBaseAllocator& allocator)
{
    return NewRecord<Clip>(allocator);
}

// Frees the arrays before the record that points to them. It suits clips whose arrays were
// allocated one by one from this same allocator.
void DestroyClip(Clip* clip, memory::RuntimeBaseAllocator& allocator)
{
    if (clip == nullptr)
        return;
    DeallocateCountedArray(clip->m_StreamedClip.data, allocator);
    DeallocateCountedArray(clip->m_DenseClip.m_SampleArray, allocator);
    DeallocateCountedArray(clip->m_ConstantClip.data, allocator);
    allocator.Deallocate(clip);
}

ClipMemory* CreateClipMemory(const Clip& clip, memory::RuntimeBaseAllocator& allocator)
{
    return CreateClipMemory(clip, GetClipCurveCount(clip), allocator);
}

ClipMemory* CreateClipMemory(const Clip& clip, uint32_t totalCurveCount, memory::RuntimeBaseAllocator& allocator)
{
    ClipMemory* memory = NewRecord<ClipMemory>(allocator);
    if (memory == nullptr)
        return nullptr;
    // One entry per streamed curve; on failure the record is given back, so nothing is left half
    // built.
    if (!AllocateCountedArray(memory->m_Cache, clip.m_StreamedClip.curveCount, allocator, 4))
    {
        allocator.Deallocate(memory);
        return nullptr;
    }
    // Earlier than any finite time, so the first sample reads from the start of the stream.
    memory->m_CachedTime = -std::numeric_limits<float>::infinity();
    memory->m_NextFrameOffset = 0;
    const uint64_t varying = uint64_t(clip.m_StreamedClip.curveCount) + clip.m_DenseClip.m_CurveCount;
    // A total at or below the varying count gives 0 instead of wrapping. With one dense curve, two
    // constants and a total of 2, one constant is copied.
    const uint64_t constants = totalCurveCount > varying ? totalCurveCount - varying : 0;
    memory->m_ConstantCount = uint32_t(std::min<uint64_t>(constants, clip.m_ConstantClip.data.m_Count));
    return memory;
}

void DestroyClipMemory(ClipMemory* memory, memory::RuntimeBaseAllocator& allocator)
{
    if (memory == nullptr)
        return;
    DeallocateCountedArray(memory->m_Cache, allocator);
    allocator.Deallocate(memory);
}

ClipOutput* CreateClipOutput(const Clip& clip, memory::RuntimeBaseAllocator& allocator)
{
    ClipOutput* output = NewRecord<ClipOutput>(allocator);
    if (output == nullptr)
        return nullptr;
    // Sized for the clip's full curve count, so it has room even for a ClipMemory created with a
    // larger total, whose constant count is capped.
    if (!AllocateCountedArray(output->m_Values, GetClipCurveCount(clip), allocator, 4))
    {
        allocator.Deallocate(output);
        return nullptr;
    }
    return output;
}

void ClearClipOutput(ClipOutput& output, uint32_t count)
{
    // A count beyond the array is cut to its length.
    count = std::min(count, output.m_Values.m_Count);
    if (count != 0)
        std::memset(output.m_Values.begin(), 0, size_t(count) * sizeof(float));
}

void DestroyClipOutput(ClipOutput* output, memory::RuntimeBaseAllocator& allocator)
{
    if (output == nullptr)
        return;
    DeallocateCountedArray(output->m_Values, allocator);
    allocator.Deallocate(output);
}

// Writes the three parts one after another, moving out past each. Memory and output have to come
// from this clip, as neither length is checked here.
void SampleClipCurves(const Clip& clip, float time, ClipMemory& memory, ClipOutput& output)
{
    float* out = output.m_Values.begin();
    const uint32_t streamedCount = clip.m_StreamedClip.curveCount;
    if (streamedCount > 0)
    {
        UpdateStreamedCache(clip.m_StreamedClip, time, memory);
        const StreamedCacheEntry* cache = memory.m_Cache.begin();
        // Four curves per pass while four remain, each evaluated exactly as a lone curve is.
        uint32_t i = 0;
        // Nine curves take two passes here and leave one for the loop below.
        for (; i + 4 <= streamedCount; i += 4)
        {
            const float v0 = EvaluateEntry(cache[i], time);
            const float v1 = EvaluateEntry(cache[i + 1], time);
            const float v2 = EvaluateEntry(cache[i + 2], time);
            const float v3 = EvaluateEntry(cache[i + 3], time);
            out[i] = v0;
            out[i + 1] = v1;
            out[i + 2] = v2;
            out[i + 3] = v3;
        }
        for (; i < streamedCount; ++i)
            out[i] = EvaluateEntry(cache[i], time);
        out += streamedCount;
    }

    const DenseClip& dense = clip.m_DenseClip;
    if (dense.m_CurveCount > 0)
    {
        // Position in frames, fraction included: time 0.35 with begin 0 and rate 10 is about 3.5,
        // which blends frames 3 and 4 half and half.
        const float frame = (time - dense.m_BeginTime) * dense.m_SampleRate;
        const int32_t last = dense.m_FrameCount - 1;
        int32_t i0, i1;
        float fraction;
        // The negation also catches a NaN position, which must not reach the integer conversion
        // below.
        if (!(frame >= 0))
        {
            // Any time before the first frame holds the first frame; a fraction of a
            // frame before it would otherwise extrapolate and jump at the begin time.
            i0 = i1 = 0;
            fraction = 0;
        }
        else if (frame >= float(last))
        {
            // Holds the last frame. Taking this branch first also keeps huge positions, such as
            // those from a time of 1e30, away from the conversion to int32_t.
            i0 = i1 = last;
            fraction = 0;
        }
        else
        {
            const float whole = std::floor(frame);
            i0 = int32_t(whole);
            i1 = std::min(i0 + 1, last);
            fraction = frame - whole;
        }
        const float* s0 = dense.m_SampleArray.begin() + size_t(i0) * dense.m_CurveCount;
        const float* s1 = dense.m_SampleArray.begin() + size_t(i1) * dense.m_CurveCount;
        for (uint32_t j = 0; j < dense.m_CurveCount; ++j)
            out[j] = s0[j] + fraction * (s1[j] - s0[j]);
        out += dense.m_CurveCount;
    }

    // Constants do not depend on time; the count was fixed when the memory was created.
    CopyBlobFloats(clip.m_ConstantClip.data, memory.m_ConstantCount, out);
}
} // namespace kolvex
