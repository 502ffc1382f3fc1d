/*
 * Exercises chunking, buffer sizing, slot layout and sheet-driven draws against a device that
 * records its calls. The simple tests pass callbacks that only note each chunk's range, so they
 * check the loop without looking at buffer contents. The parameterized test at the end sends real
 * values through the fill and compares the uploaded bytes, once with job workers and once without.
 * Capabilities are global state, so the fixture puts them back after each test.
 */
#include <cstring>
#include <string>
#include <vector>

#include "Runtime/Concurrency/JobSystem.h"
#include "Runtime/GfxDevice/GfxDeviceTestFixture.h"
#include "Runtime/GfxDevice/InstancedDrawing.h"
#include "Runtime/GfxDevice/InstanceBufferFill.h"
#include "Runtime/GfxDevice/InstancingLayout.h"
#include "Runtime/GfxDevice/InstancingTestSupport.h"
#include "Runtime/GfxDevice/TestGpuPropertyValues.h"

namespace
{
struct Chunk
{
    uint32_t first, count;
};

// Handed to the chunk loop as its user data, so both callbacks append to the same record in call
// order.
struct Calls
{
    std::vector<Chunk> fills, draws;
};

// Writes nothing to the upload memory and leaves the fence alone, which the loop has to accept as
// a finished fill.
void RecordFill(uint32_t first, uint32_t count, JobFence&, void* const* uploads, const InstancingLayout&, void* user)
{
    static_cast<Calls*>(user)->fills.push_back({first, count});
    EXPECT_NE(uploads[0], nullptr);
}

void RecordDraw(uint32_t first, uint32_t count, GfxDevice&, void* user)
{
    static_cast<Calls*>(user)->draws.push_back({first, count});
}

// One buffer whose last property is a float4 at `offset` with `stride`.
InstancingLayout OneBuffer(uint32_t maxInstances, int offset, int stride, bool runtimeSized)
{
    InstancingLayout layout;
    layout.maxInstances = maxInstances;
    layout.runtimeSized = runtimeSized;
    // An arbitrary key; the sizing test checks that it survives in the low half after a size is
    // written into the high half.
    layout.bufferKeys.push_back(7);
    layout.lastProperty.push_back(0);
    InstancedProperty p;
    // The shape bit that AddProperty sets for a single row with several columns.
    p.shapeAndFormat = 16;
    p.componentCount = 4;
    p.offset = uint16_t(offset);
    p.stride = uint16_t(stride);
    layout.properties.push_back(p);
    return layout;
}

class InstancedDrawingTest : public GfxDeviceTest
{
protected:
    void TearDown() override
    {
        // Tests change the flags through the returned reference, so without this reset one test's
        // flags would carry over into the next.
        GetInstancingCaps() = InstancingCaps();
        GfxDeviceTest::TearDown();
    }
};
}

// 1000 instances at 128 per chunk make seven full chunks covering 896, and an eighth with the
// remaining 104.
TEST_F(InstancedDrawingTest, ChunksCarryAtMostTheLayoutMaximum)
{
    const InstancingLayout layout = OneBuffer(128, 0, 16, false);
    RecordingGfxDevice device;
    Calls calls;
    DrawInstancedChunks(layout, device, 1000, RecordFill, RecordDraw, &calls);
    ASSERT_EQ(calls.draws.size(), 8u);
    for (size_t i = 0; i < 7; ++i)
        EXPECT_EQ(calls.draws[i].count, 128u);
    EXPECT_EQ(calls.draws[7].first, 896u);
    EXPECT_EQ(calls.draws[7].count, 104u);
    EXPECT_EQ(calls.fills.size(), 8u);
    EXPECT_EQ(device.CountCalls("SubmitConstantBufferData"), 8);

    // No instances: only the winding reset.
    Calls none;
    RecordingGfxDevice quiet;
    DrawInstancedChunks(layout, quiet, 0, RecordFill, RecordDraw, &none);
    EXPECT_TRUE(none.draws.empty());
    EXPECT_EQ(quiet.CountCalls("SetObjectFlipWinding"), 1);
    EXPECT_EQ(quiet.CountCalls("AllocateConstantBufferData"), 0);
}

TEST_F(InstancedDrawingTest, RuntimeSizedBuffersGrowInSteps)
{
    // `size` is what the key's high half must hold, while `needed` is what gets uploaded; the two
    // differ when the device rounds.
    struct Case { uint32_t flags; uint32_t count; uint32_t drawCount; uint32_t needed; uint64_t size; };
    const Case cases[] = {
        // Fixed array size: 40 instances draw as 64, the buffer in 2048-byte steps.
        {kInstancingSupported | kInstancingInConstantBuffers | kInstancingFixedArraySize, 40, 64, 39 * 80 + 80, 6144},
        // Exact size: the bytes needed.
        {kInstancingSupported | kInstancingInConstantBuffers | kInstancingExactSize, 40, 40, 39 * 80 + 80, 39 * 80 + 80},
    };
    for (const Case& c : cases)
    {
        // Set before the sizes are computed, since the flags are read at that moment and are not
        // stored in the layout.
        GetInstancingCaps().flags = c.flags;
        // The float4 at 64 ends at 80, the same as the stride, so 64 drawn instances take 5120
        // bytes, which round up to three steps of 2048, or 6144.
        const InstancingLayout layout = OneBuffer(128, 64, 80, true);
        InstancingChunkSizes sizes;
        ASSERT_TRUE(ComputeInstancingChunkSizes(layout, c.count, sizes));
        EXPECT_EQ(sizes.drawCount, c.drawCount);
        EXPECT_EQ(sizes.bytesNeeded[0], c.needed);
        EXPECT_EQ(sizes.keys[0] >> 32, c.size);
        EXPECT_EQ(sizes.keys[0] & 0xFFFFFFFFu, 7u);
    }
}

TEST_F(InstancedDrawingTest, SlotLayoutFollowsTheBuiltinMask)
{
    struct Case { uint32_t mask; uint32_t slots, probe, occlusion, lightmap; };
    // The rows cover no built-ins, one probe bit, occlusion alone, and all three kinds together.
    // The last one sets a single lightmap bit and still expects two slots, giving 8 + 1 + 2 = 11.
    const Case cases[] = {
        {0, 1, 0, 0, 0}, {1u << 5, 8, 1, 0, 0}, {1u << 11, 2, 0, 1, 0}, {(1u << 4) | (1u << 11) | (1u << 13), 11, 1, 8, 9},
    };
    for (const Case& c : cases)
    {
        InstancingLayout layout;
        layout.builtinMask = c.mask;
        InstanceSlotLayout slots;
        // 44 slots at 8 per instance hold 5 instances, so the result rounds down and leaves four
        // slots over.
        EXPECT_EQ(ComputeInstanceSlotLayout(layout, 44, slots), 44 / c.slots) << c.mask;
        EXPECT_EQ(slots.slotsPerInstance, c.slots);
        EXPECT_EQ(slots.probeSlot, c.probe);
        EXPECT_EQ(slots.occlusionSlot, c.occlusion);
        EXPECT_EQ(slots.lightmapSlot, c.lightmap);
    }
}

TEST_F(InstancedDrawingTest, AMeshDrawnWithASheetTakesItsCountFromTheMatrixArray)
{
    // Gives the matrix array the ID 14 and every other name 99, so the sheet has to store its
    // matrices under 14 to be found.
    GetGfxDeviceServices().getPropertyNameID = [](const char* name) { return std::string(name) == "nuvro_ObjectToWorldArray" ? 14 : 99; };
    const InstancingLayout layout = OneBuffer(4, 0, 16, false);
    TestGpuPropertyValues sheet;
    const InstanceSource withoutMatrices(&sheet, nullptr, nullptr, nullptr, 0);
    RecordingGfxDevice device;
    Calls calls;
    DrawMeshInstancedWithSheet(layout, device, withoutMatrices, RecordDraw, &calls);
    EXPECT_TRUE(calls.draws.empty()) << "no object matrices, nothing to draw";

    // Ten matrices of 16 floats each: the element count is 10, not 160, and with a maximum of 4
    // the chunks hold 4, 4 and 2.
    sheet.Set(14, 2, std::vector<float>(16 * 10, 1.0f));
    const InstanceSource source(&sheet, nullptr, nullptr, nullptr, 0);
    DrawMeshInstancedWithSheet(layout, device, source, RecordDraw, &calls);
    ASSERT_EQ(calls.draws.size(), 3u);
    EXPECT_EQ(calls.draws[2].first, 8u);
    EXPECT_EQ(calls.draws[2].count, 2u);
}

namespace
{
// Keeps the bytes of every constant-buffer upload.
class UploadRecordingDevice : public RecordingGfxDevice
{
public:
    // Takes a copy of the bytes, so the test can compare them after all chunks are drawn without
    // depending on how long the upload memory lives.
    void UpdateConstantBuffer(ConstantBufferKey key, const void* data, size_t length) override
    {
        RecordingGfxDevice::UpdateConstantBuffer(key, data, length);
        const uint8_t* bytes = static_cast<const uint8_t*>(data);
        uploads.emplace_back(bytes, bytes + length);
    }
    std::vector<std::vector<uint8_t>> uploads;
};

// With and without job workers: the fills run as jobs (inline without workers).
class InstanceFillJobTest : public GfxDeviceTest, public ::testing::WithParamInterface<bool>
{
protected:
    void SetUp() override
    {
        GfxDeviceTest::SetUp();
        TestPropertyNames::Install();
        // The parameter decides whether workers run, and the matching stop in TearDown gets the
        // same value.
        StartTestJobWorkers(GetParam());
    }
    void TearDown() override
    {
        // Workers stop before the base fixture is torn down, in reverse order of the set-up.
        StopTestJobWorkers(GetParam());
        GfxDeviceTest::TearDown();
    }
};

// `index` counts floats, not bytes. The copy avoids reading a float through a byte pointer.
float UploadedFloat(const std::vector<uint8_t>& bytes, size_t index)
{
    float value = 0;
    std::memcpy(&value, bytes.data() + index * 4, 4);
    return value;
}
}

// The 300 values all differ, so a value from the wrong instance or chunk fails the comparison.
// Multiples of 0.5 are exact in a float, which allows testing for equality.
TEST_P(InstanceFillJobTest, EveryChunkIsUploadedAfterItsFillJobWroteIt)
{
    InstancingLayout layout;
    layout.maxInstances = 128;
    layout.bufferKeys.push_back(3);
    layout.lastProperty.push_back(0);
    layout.properties.push_back(TestInstancedProperty("_Value", 0, kInstancedFloat32, 1, 0, 4));
    TestGpuPropertyValues sheet;
    std::vector<float> values;
    for (int i = 0; i < 300; ++i)
        values.push_back(float(i) * 0.5f);
    sheet.Set(Id("_Value"), 0, values);
    // The matrices only supply the instance count of 300; the layout has no property that reads
    // them.
    sheet.Set(Id("nuvro_ObjectToWorldArray"), 2, std::vector<float>(16 * 300, 1.0f));
    const InstanceSource source(&sheet, nullptr, nullptr, nullptr, 0);

    UploadRecordingDevice device;
    Calls calls;
    DrawMeshInstancedWithSheet(layout, device, source, RecordDraw, &calls);
    ASSERT_EQ(calls.draws.size(), 3u);
    ASSERT_EQ(device.uploads.size(), 3u) << "one upload per chunk, each after its draw's fill";
    const uint32_t chunkSizes[] = {128, 128, 44};
    for (size_t chunk = 0; chunk < 3; ++chunk)
    {
        // The upload covers just the chunk's own instances, so the last one is 44 * 4 = 176 bytes.
        ASSERT_EQ(device.uploads[chunk].size(), chunkSizes[chunk] * 4u);
        for (uint32_t i = 0; i < chunkSizes[chunk]; ++i)
            ASSERT_EQ(UploadedFloat(device.uploads[chunk], i), values[chunk * 128 + i]) << "chunk " << chunk << " instance " << i;
    }
}

// Runs the test with false and with true, covering both settings of the workers.
INSTANTIATE_TEST_SUITE_P(Workers, InstanceFillJobTest, ::testing::Bool());
