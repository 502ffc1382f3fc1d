/*
 * Tests baking and sampling against each other and against hand-worked numbers. Most cases bake
 * small curves, validate the clip, then sample it through a ClipMemory and ClipOutput made for it.
 * Others look at the raw words or keys, so a change to the stream layout or to the order in which
 * keys are appended shows up here. Expected values rely on simple slopes and times, which make the
 * cubics easy to work out by hand.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "Runtime/Animation/BlobCopy.h"
#include "Runtime/Animation/Evaluation/ClipBaking.h"
#include "Runtime/Animation/Evaluation/ClipSampling.h"
#include "Runtime/Animation/RuntimeMemoryTestSupport.h"

using namespace kolvex;
using namespace kolvex::memory;

namespace
{
// Reads a stream word as the float whose bits it stores, such as a frame time.
float FloatAt(const StreamedClip& clip, uint32_t word)
{
    float value;
    std::memcpy(&value, &clip.data[word], 4);
    return value;
}

// Slopes default to 0, so a segment between two plain keys eases in and out.
Keyframe Key(float time, float value, float inSlope = 0, float outSlope = 0)
{
    Keyframe key(time, value);
    key.inSlope = inSlope;
    key.outSlope = outSlope;
    return key;
}

// A linear ramp 0 -> 2 over [0, 1] plus a second curve held at 5.
struct StreamedFixture : ::testing::Test
{
    HeapAllocator heap{kMemAnimation};
    Clip* clip = nullptr;
    ClipMemory* memory = nullptr;
    ClipOutput* output = nullptr;

    // Baking has to finish before the memory and output are created, since their sizes come from
    // the clip's curve counts.
    void SetUp() override
    {
        clip = CreateClip(heap);
        AnimationCurve ramp;
        // Slopes equal to the rise of 2 per second make the cubic a straight line, so expected
        // values are simply twice the time.
        ramp.AddKey(Key(0, 0, 2, 2));
        ramp.AddKey(Key(1, 2, 2, 2));
        AnimationCurve held;
        // A single key at 0.5 still has to give 5 at earlier times, through the leading key.
        held.AddKey(Key(0.5f, 5));
        std::vector<StreamedKey> keys;
        AddStreamedKeys(keys, ramp, 0);
        AddStreamedKeys(keys, held, 1);
        ASSERT_TRUE(FinishStreamedClip(clip->m_StreamedClip, keys, 2, heap));
        ASSERT_EQ(ValidateClip(*clip), nullptr);
        memory = CreateClipMemory(*clip, heap);
        output = CreateClipOutput(*clip, heap);
    }
    // Also runs when an assertion ends SetUp early; memory and output are then null, which their
    // destroy functions accept.
    void TearDown() override
    {
        DestroyClipOutput(output, heap);
        DestroyClipMemory(memory, heap);
        DestroyClip(clip, heap);
    }

    // Samples the whole clip, so after a call the other curve can be read from output without
    // sampling again.
    float Sample(float time, int curve)
    {
        SampleClipCurves(*clip, time, *memory, *output);
        return output->m_Values[curve];
    }
};
}

TEST(ClipBaking, DenseFrameCounts)
{
    struct Case
    {
        float begin, stop, rate;
        int32_t frames;
    };
    // Worked by hand: 1.01 × 30 is about 30.3, rounded up to 31, plus one gives 32. For 0.01 the
    // product 0.3 rounds up to 1, which gives 2 without help from the minimum.
    const Case cases[] = {
        {1, 1, 30, 2},     // an empty range still has two frames
        {0, 1, 30, 31},
        {0, 1.01f, 30, 32},
        {0, 0.01f, 30, 2},
        {2, 1, 30, 2},     // stop before begin
    };
    for (const Case& c : cases)
        EXPECT_EQ(DenseFrameCount(c.begin, c.stop, c.rate), c.frames) << c.begin << " " << c.stop;
}

// Checks the keys themselves, before sorting, so the indices follow the order of appending: the
// leading key, one key per segment, then the closing key.
TEST(ClipBaking, StreamedKeysOfSingleKeyCloseKeysAndSteps)
{
    std::vector<StreamedKey> keys;
    AnimationCurve single;
    single.AddKey(Key(0.25f, 3));
    AddStreamedKeys(keys, single, 4);
    // With no segment, just the leading key and the closing key remain.
    ASSERT_EQ(keys.size(), 2u);
    EXPECT_EQ(keys[0].time, -3.4028235e38f);
    EXPECT_EQ(keys[1].time, 0.25f);
    for (const StreamedKey& key : keys)
    {
        EXPECT_EQ(key.curveIndex, 4);
        EXPECT_EQ(key.coefficients[0], 0.0f);
        EXPECT_EQ(key.coefficients[2], 0.0f);
        EXPECT_EQ(key.coefficients[3], 3.0f);
    }

    keys.clear();
    AnimationCurve starts;
    // The first key already sits at the lowest float, so the closing key is the only one added.
    starts.AddKey(Key(kStreamedStartTime, 1));
    AddStreamedKeys(keys, starts, 0);
    EXPECT_EQ(keys.size(), 1u); // no extra leading key

    // Keys 0.00005 apart use 0.0001 as their distance.
    keys.clear();
    AnimationCurve close;
    close.AddKey(Key(0, 0));
    close.AddKey(Key(0.00005f, 1));
    AddStreamedKeys(keys, close, 0);
    ASSERT_EQ(keys.size(), 3u);
    const float dt = 0.0001f;
    // keys[1] is the segment. With both slopes 0 and a rise of 1 the formulas shrink to -2 / dt³
    // and 3 / dt², where dt is the floor and not the real distance.
    EXPECT_FLOAT_EQ(keys[1].coefficients[0], -2.0f / (dt * dt * dt));
    EXPECT_FLOAT_EQ(keys[1].coefficients[1], 3.0f / (dt * dt));

    // A stepped key holds its value over the segment.
    keys.clear();
    AnimationCurve stepped;
    stepped.AddKey(Key(0, 7, 0, std::numeric_limits<float>::infinity()));
    stepped.AddKey(Key(1, 9));
    AddStreamedKeys(keys, stepped, 0);
    // keys[0] would also hold 7, as the leading key; index 1 is the stepped segment itself.
    EXPECT_EQ(keys[1].coefficients[0], 0.0f);
    EXPECT_EQ(keys[1].coefficients[3], 7.0f);

    keys.clear();
    const float times[] = {0, 1, 2}, values[] = {4, 5, 6};
    AddConstantStepKeys(keys, times, values, 3, 2);
    // The given time 0 is replaced for the first step, while later steps keep theirs.
    EXPECT_EQ(keys[0].time, kStreamedStartTime);
    EXPECT_EQ(keys[2].time, 2.0f);
    EXPECT_EQ(keys[2].coefficients[3], 6.0f);
}

TEST(ClipBaking, StreamEndsWithInfinityFrame)
{
    HeapAllocator heap(kMemAnimation);
    StreamedClip empty;
    std::vector<StreamedKey> none;
    ASSERT_TRUE(FinishStreamedClip(empty, none, 0, heap));
    // No keys still leaves a valid stream: the end frame's time and its zero key count.
    ASSERT_EQ(empty.data.size(), 2u);
    // The bit pattern of positive infinity as a 32-bit float.
    EXPECT_EQ(empty.data[0], 0x7F800000u);
    EXPECT_EQ(empty.data[1], 0u);
    DeallocateCountedArray(empty.data, heap);

    // Equal times share a frame, ordered by curve index.
    std::vector<StreamedKey> keys = {{1, 3, {0, 0, 0, 1}}, {0, 2, {0, 0, 0, 2}}, {1, 1, {0, 0, 0, 3}}};
    StreamedClip clip;
    ASSERT_TRUE(FinishStreamedClip(clip, keys, 4, heap));
    // The frame at time 0 fills words 0 to 6 with one key, the frame at time 1 fills words 7 to 18
    // with two, and the end frame takes 19 and 20. Words 9 and 14 are thus the curve indices of
    // the second frame's keys.
    ASSERT_EQ(clip.data.size(), 2u + 5 + 2 + 10 + 2);
    EXPECT_EQ(FloatAt(clip, 0), 0.0f);
    EXPECT_EQ(clip.data[1], 1u);
    EXPECT_EQ(FloatAt(clip, 7), 1.0f);
    EXPECT_EQ(clip.data[8], 2u);
    EXPECT_EQ(clip.data[9], 1u);
    EXPECT_EQ(clip.data[14], 3u);
    EXPECT_EQ(clip.data[20], 0u);
    DeallocateCountedArray(clip.data, heap);
}

// Runs one ClipMemory through rising times, a repeated time and a step back, which are the three
// paths of the streamed cache.
TEST_F(StreamedFixture, ForwardSameTimeAndBackwards)
{
    struct Case
    {
        float time;
        float ramp, held;
    };
    // The time -1 is served by the leading keys and 3 by the ramp's closing key, which holds 2
    // instead of following the slope.
    const Case cases[] = {{-1, 0, 5}, {0.25f, 0.5f, 5}, {0.5f, 1, 5}, {1, 2, 5}, {3, 2, 5}};
    for (const Case& c : cases)
    {
        EXPECT_NEAR(Sample(c.time, 0), c.ramp, 1e-5f) << c.time;
        EXPECT_EQ(output->m_Values[1], c.held) << c.time;
    }

    // The frames lie at the lowest float, 0, 0.5, 1 and infinity. Four have been read by time 3;
    // going back to 0.25 reads the first two again.
    const uint32_t read = memory->m_FramesRead;
    Sample(3, 0);
    EXPECT_EQ(memory->m_FramesRead, read); // the same time reads no frame

    EXPECT_NEAR(Sample(0.25f, 0), 0.5f, 1e-5f); // backwards replays from the start
    EXPECT_GT(memory->m_FramesRead, read);
}

TEST(ClipSampling, DenseInterpolationClampsAndConstants)
{
    HeapAllocator heap(kMemAnimation);
    Clip* clip = CreateClip(heap);
    AnimationCurve ramp;
    ramp.AddKey(Key(0, 0, 10, 10));
    ramp.AddKey(Key(1, 10, 10, 10));
    // One second at rate 10 gives 11 frames, and with a slope of 10 sample f is about f, so
    // interpolated results are easy to predict.
    ASSERT_TRUE(BuildDenseClip(clip->m_DenseClip, 1, 10, 0, 1, {DenseCurveSource{&ramp, nullptr, nullptr, 0}}, heap));
    EXPECT_EQ(clip->m_DenseClip.m_FrameCount, 11);
    // These two values follow the one dense curve, so they land in output slots 1 and 2.
    AllocateCountedArray(clip->m_ConstantClip.data, 2, heap);
    clip->m_ConstantClip.data[0] = 7;
    clip->m_ConstantClip.data[1] = 8;
    ASSERT_EQ(ValidateClip(*clip), nullptr);

    ClipMemory* memory = CreateClipMemory(*clip, heap);
    ClipOutput* output = CreateClipOutput(*clip, heap);
    struct Case
    {
        float time, value;
    };
    // Before the begin time, whole frame or fraction, the first frame holds.
    for (Case c : {Case{0.35f, 3.5f}, Case{0.05f, 0.5f}, Case{-0.05f, 0}, Case{-1, 0}, Case{1, 10}, Case{5, 10}})
    {
        SampleClipCurves(*clip, c.time, *memory, *output);
        EXPECT_NEAR(output->m_Values[0], c.value, 1e-4f) << c.time;
    }
    EXPECT_EQ(output->m_Values[2], 8.0f);

    // A total that leaves room for one constant copies one.
    ClipMemory* fewer = CreateClipMemory(*clip, 2, heap);
    // The total of 2 less one dense curve leaves room for one of the two constants.
    EXPECT_EQ(fewer->m_ConstantCount, 1u);
    DestroyClipMemory(fewer, heap);

    size_t size = 0;
    // The copy is released with one Deallocate, unlike the original, whose arrays are separate
    // allocations that DestroyClip frees one by one.
    Clip* copy = CopyBlob(*clip, heap, &size);
    EXPECT_EQ(copy->m_DenseClip.m_SampleArray[10], clip->m_DenseClip.m_SampleArray[10]);
    EXPECT_EQ(copy->m_ConstantClip.data[1], 8.0f);
    heap.Deallocate(copy);

    DestroyClipOutput(output, heap);
    DestroyClipMemory(memory, heap);
    DestroyClip(clip, heap);
}

// Covers huge and infinite ranges, a huge rate, no curves at all, and a count of curves just over
// the limit. At 31 frames the limit allows 541200 curves: 16777200 samples fit under 16777216,
// while one more curve makes 16777231.
TEST(ClipSampling, DenseTablesBeyondTheBoundAreRefusedBeforeAnyAllocation)
{
    AnimationCurve ramp;
    ramp.AddKey(Key(0, 0, 10, 10));
    ramp.AddKey(Key(1, 10, 10, 10));
    const float inf = std::numeric_limits<float>::infinity();
    struct Case
    {
        float begin, stop, rate;
        uint32_t curves;
    };
    // Times and rates as a stored clip can give them: each asks for up to 2^31 frames.
    for (Case c : {Case{0, 1e30f, 30, 1}, Case{0, inf, 30, 1}, Case{0, 1, 1e30f, 1}, Case{-1e30f, 0, 30, 1}, Case{0, 1e30f, 30, 0},
                   Case{0, 1, 30, uint32_t(kMaxDenseClipSamples / 31 + 1)}})
    {
        // An allocator that grants nothing; its count still being 0 afterwards is what the test
        // takes as proof that it was not asked.
        test_support::FailingAllocator none(0);
        DenseClip clip;
        // Starts non-zero so the checks below can tell that a refused build empties the clip.
        clip.m_FrameCount = 5;
        EXPECT_FALSE(BuildDenseClip(clip, c.curves, c.rate, c.begin, c.stop, {DenseCurveSource{&ramp, nullptr, nullptr, 0}}, none))
            << c.begin << " " << c.stop << " " << c.rate << " " << c.curves;
        EXPECT_EQ(0, none.m_Allowed) << "no allocation was asked for: " << c.stop << " " << c.rate;
        EXPECT_EQ(0, clip.m_FrameCount);
        EXPECT_EQ(0u, clip.m_CurveCount);
    }
    // At the bound the table is built.
    HeapAllocator heap(kMemAnimation);
    DenseClip clip;
    ASSERT_TRUE(BuildDenseClip(clip, uint32_t(kMaxDenseClipSamples / 31), 30, 0, 1, {DenseCurveSource{&ramp, nullptr, nullptr, 0}}, heap));
    EXPECT_EQ(31, clip.m_FrameCount);
    // Column 0 of frame 30, at time 1, where the ramp reaches 10. The other columns have no source
    // curve.
    EXPECT_FLOAT_EQ(10.0f, clip.m_SampleArray[size_t(30) * clip.m_CurveCount]);
    DeallocateCountedArray(clip.m_SampleArray, heap);
}

// Starts from a small accepted stream and damages one word at a time, so a refusal can be traced
// to that word alone.
TEST(ClipSampling, ValidationRefusesDataOutsideItsArrays)
{
    HeapAllocator heap(kMemAnimation);
    Clip* clip = CreateClip(heap);
    // Nine words are a two-word header, a five-word key and the two-word end frame. The
    // coefficients are not set because validation does not look at them.
    AllocateCountedArray(clip->m_StreamedClip.data, 9, heap);
    clip->m_StreamedClip.curveCount = 1;
    // One frame at time 0 holding a key of curve 0, then the end frame.
    uint32_t* words = clip->m_StreamedClip.data.begin();
    const float inf = std::numeric_limits<float>::infinity();
    words[0] = 0, words[1] = 1, words[2] = 0;
    std::memcpy(&words[7], &inf, 4);
    words[8] = 0;
    EXPECT_EQ(ValidateClip(*clip), nullptr);

    struct Case
    {
        uint32_t word, value;
    };
    // In order: two keys where there is room for one (2 + 10 words out of 9), a count that needs
    // 64-bit sizes, curve 1 in a clip with just curve 0, and an end frame claiming a key beyond
    // the data.
    for (Case c : {Case{1, 2}, Case{1, 0xFFFFFFFFu}, Case{2, 1}, Case{8, 1}})
    {
        const uint32_t saved = words[c.word];
        words[c.word] = c.value;
        EXPECT_NE(ValidateClip(*clip), nullptr) << c.word;
        // Put back so the next case starts from an accepted stream again.
        words[c.word] = saved;
    }

    // Three frames of two curves need six samples, one more than the array holds.
    clip->m_DenseClip.m_CurveCount = 2;
    clip->m_DenseClip.m_FrameCount = 3;
    AllocateCountedArray(clip->m_DenseClip.m_SampleArray, 5, heap);
    EXPECT_NE(ValidateClip(*clip), nullptr);
    // Has to be refused for its sign, since as an unsigned count it would be enormous.
    clip->m_DenseClip.m_FrameCount = -1;
    EXPECT_NE(ValidateClip(*clip), nullptr);
    DestroyClip(clip, heap);
}

TEST(ClipSampling, EveryStreamedCurveIsEvaluatedWhateverTheCount)
{
    // Curves go through four at a time and then one by one: each count from 1 to 9 must
    // give every slot its own curve, value i + 1 rising by i per second.
    for (uint32_t count = 1; count <= 9; ++count)
    {
        HeapAllocator heap(kMemAnimation);
        Clip* clip = CreateClip(heap);
        std::vector<StreamedKey> keys;
        // A key at time 0 holding the line i × u + (i + 1). At 0.5 curve 3 gives 4 + 1.5 = 5.5;
        // such halves are exact in a float, so the results can be compared for equality.
        for (uint32_t i = 0; i < count; ++i)
            keys.push_back({0, int32_t(i), {0, 0, float(i), float(i + 1)}});
        ASSERT_TRUE(FinishStreamedClip(clip->m_StreamedClip, keys, count, heap));
        ASSERT_EQ(nullptr, ValidateClip(*clip));
        ClipMemory* memory = CreateClipMemory(*clip, heap);
        ClipOutput* output = CreateClipOutput(*clip, heap);
        SampleClipCurves(*clip, 0.5f, *memory, *output);
        for (uint32_t i = 0; i < count; ++i)
            EXPECT_EQ(float(i + 1) + 0.5f * float(i), output->m_Values[i]) << count << " curves, slot " << i;
        DestroyClipOutput(output, heap);
        DestroyClipMemory(memory, heap);
        DestroyClip(clip, heap);
    }
}
