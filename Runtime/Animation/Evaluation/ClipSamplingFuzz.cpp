// Treats arbitrary bytes as a clip's stored streamed words, dense samples and constant
// values, and samples every clip that passes validation at a few times, forward and back.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>

#include "Runtime/Animation/Evaluation/ClipSampling.h"

using namespace kolvex;

// Entry point that libFuzzer calls once per input. Whatever is allocated here is released before
// returning, so runs do not affect one another.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The first 16 bytes choose the counts; the rest is clip data.
    if (size < 16)
        return 0;
    uint32_t header[4];
    std::memcpy(header, data, 16);
    data += 16, size -= 16;

    memory::HeapAllocator heap(kMemAnimation);
    Clip* clip = CreateClip(heap);
    const uint32_t words = uint32_t(size / 4);
    // Modulo words + 1 allows every split, from no streamed words to all of them.
    const uint32_t streamedWords = words == 0 ? 0 : header[0] % (words + 1);
    AllocateCountedArray(clip->m_StreamedClip.data, streamedWords, heap);
    if (streamedWords != 0)
        std::memcpy(clip->m_StreamedClip.data.begin(), data, size_t(streamedWords) * 4);
    // Small ranges let a fair share of inputs satisfy the index and size checks, zero counts
    // included.
    clip->m_StreamedClip.curveCount = header[1] % 64;
    const uint32_t rest = words - streamedWords;
    clip->m_DenseClip.m_CurveCount = header[2] % 8;
    clip->m_DenseClip.m_FrameCount = int32_t(header[3] % 16);
    clip->m_DenseClip.m_SampleRate = 30;
    AllocateCountedArray(clip->m_DenseClip.m_SampleArray, rest, heap);
    if (rest != 0)
        std::memcpy(clip->m_DenseClip.m_SampleArray.begin(), data + size_t(streamedWords) * 4, size_t(rest) * 4);

    if (ValidateClip(*clip) == nullptr)
    {
        ClipMemory* clipMemory = CreateClipMemory(*clip, heap);
        ClipOutput* output = CreateClipOutput(*clip, heap);
        // The step from 10 to 0.25 makes the streamed cache rewind, and 1e30 lies far past the
        // last dense frame.
        for (float time : {-1.0f, 0.0f, 0.5f, 10.0f, 0.25f, 1e30f})
            SampleClipCurves(*clip, time, *clipMemory, *output);
        DestroyClipOutput(output, heap);
        DestroyClipMemory(clipMemory, heap);
    }
    DestroyClip(clip, heap);
    return 0;
}
