/*
 * Checks compute buffers against a recording device, mostly by counting the device calls that each
 * operation causes. The fixture installs that device as both the current and the real one and
 * switches compute support on. Buffers are locals of the test bodies, so their destructors run
 * before TearDown removes the device and their release calls can still be counted.
 */
#include "Runtime/Shaders/ComputeBuffer.h"

#include <gtest/gtest.h>

#include <memory>

#include "Runtime/GfxDevice/GfxBuffer.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/RecordingGfxDevice.h"
#include "Runtime/Logging/LogCapture.h"

namespace
{
class ComputeBufferTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The caps are global, so they are reset before each test as well as after it; compute
        // support must be on before a test constructs a buffer, or no storage is made.
        ResetGraphicsCaps();
        GetGraphicsCaps().hasComputeShaders = true;
        SetGfxDevice(&m_Device);
        SetRealGfxDevice(&m_Device);
    }
    void TearDown() override
    {
        SetRealGfxDevice(nullptr);
        SetGfxDevice(nullptr);
        ResetGraphicsCaps();
    }
    RecordingGfxDevice m_Device;
};

TEST_F(ComputeBufferTest, TargetBitsOfTheTypes)
{
    // Pairs of type bits and expected target bits. Append, 0x2, shifts to 0x40 and gains the
    // structured bit 0x10, making 0x50; raw and indirect types go without that bit.
    const uint32_t cases[][2] = {{0x0, 0x10}, {0x1, 0x20}, {0x2, 0x50}, {0x4, 0x90}, {0x100, 0x100}, {0x104, 0x180}};
    for (const auto& c : cases)
        EXPECT_EQ(c[1], ComputeBuffer::GetTargetForType(c[0])) << c[0];
}

TEST_F(ComputeBufferTest, CreatesItsDeviceBufferWithANonZeroIdAndReleasesBoth)
{
    {
        ComputeBuffer buffer(10, 16, kComputeBufferAppend);
        ASSERT_NE(nullptr, buffer.GetGfxBuffer());
        EXPECT_NE(0u, buffer.GetBufferID());
        const GfxBufferDesc& desc = buffer.GetGfxBuffer()->GetDesc();
        // 10 elements of 16 bytes.
        EXPECT_EQ(160u, desc.size);
        EXPECT_EQ(0x50u, desc.target);
        EXPECT_EQ(16u, desc.stride);
        EXPECT_EQ(buffer.GetBufferID(), desc.id);
        EXPECT_EQ(&buffer, ComputeBuffer::GetFirstLive());
        EXPECT_EQ(1, m_Device.CountCalls("InitializeBuffer"));
    }
    // Leaving the block ran the destructor, which deletes the buffer, frees the id and empties the
    // list.
    EXPECT_EQ(1, m_Device.CountCalls("DeleteBuffer"));
    EXPECT_EQ(1, m_Device.CountCalls("FreeBufferID"));
    EXPECT_EQ(nullptr, ComputeBuffer::GetFirstLive());

    // Without compute support nothing reaches the device and every call does nothing.
    GetGraphicsCaps().hasComputeShaders = false;
    ComputeBuffer none(4, 4, kComputeBufferCounter);
    EXPECT_EQ(nullptr, none.GetGfxBuffer());
    const int data = 1;
    none.SetData(&data, 4, 0);
    none.SetCounterValue(3);
    EXPECT_EQ(0, m_Device.CountCalls("SetComputeBufferData") + m_Device.CountCalls("SetComputeBufferCounterValue"));
}

TEST_F(ComputeBufferTest, SizesThatWrapOrExceedTheDeviceLimitAreRefusedWithAnError)
{
    // A small limit lets the cases sit right at the boundary, 1024 bytes against 1028, without
    // large allocations.
    GetGraphicsCaps().maxComputeBufferSize = 1024;
    const struct
    {
        uint64_t count;
        uint64_t stride;
        bool refused;
    } cases[] = {
        {1ull << 33, 1ull << 32, true},  // the product wraps to 0 bytes
        {~0ull, 2, true},                // the product wraps to 2^64 - 2
        {1, 1ull << 32, true},           // the stride does not fit 32 bits
        {257, 4, true},                  // 1028 bytes, above the device's limit
        {256, 4, false},                 // exactly the limit
        {0, 16, false},
    };
    for (const auto& c : cases)
    {
        // The device's call count runs on across the cases, so each one compares against the count
        // taken just before its buffer is made.
        const int created = m_Device.CountCalls("CreateBuffer");
        LogCapture log;
        ComputeBuffer buffer(c.count, c.stride, kComputeBufferDefault);
        // A zero count is not refused: 0 x 16 is 0 bytes, which neither wraps nor exceeds the
        // limit, so a device buffer of size 0 is created.
        EXPECT_EQ(c.refused, buffer.GetGfxBuffer() == nullptr) << c.count << " x " << c.stride;
        EXPECT_EQ(c.refused ? 0 : 1, m_Device.CountCalls("CreateBuffer") - created) << c.count << " x " << c.stride;
        EXPECT_EQ(c.refused ? 1 : 0, log.Count("is too large")) << c.count << " x " << c.stride;
        if (!c.refused)
        {
            EXPECT_EQ(c.count * c.stride, buffer.GetGfxBuffer()->GetDesc().size);
        }
    }
}

TEST_F(ComputeBufferTest, GlobalListKeepsEveryLiveBuffer)
{
    ComputeBuffer first(1, 4, 0);
    auto second = std::make_unique<ComputeBuffer>(1, 4, 0);
    ComputeBuffer third(1, 4, 0);
    EXPECT_EQ(&third, ComputeBuffer::GetFirstLive());
    EXPECT_EQ(second.get(), third.GetNext());
    // Removing the middle of third, second, first exercises both links: third's next and first's
    // previous have to skip the deleted buffer.
    second.reset();
    EXPECT_EQ(&first, third.GetNext());
    EXPECT_EQ(nullptr, first.GetNext());
}

TEST_F(ComputeBufferTest, CountersOnlyForAppendAndCounterBuffers)
{
    ComputeBuffer plain(4, 4, kComputeBufferDefault);
    ComputeBuffer counter(4, 4, kComputeBufferCounter);
    // Dropped by the type test, since plain does have a device buffer.
    plain.SetCounterValue(5);
    EXPECT_EQ(0, m_Device.CountCalls("SetComputeBufferCounterValue"));
    counter.SetCounterValue(5);
    EXPECT_EQ(1, m_Device.CountCalls("SetComputeBufferCounterValue"));

    const int data[4] = {1, 2, 3, 4};
    // An empty size and null data are each enough to stop the upload, even though plain has
    // storage.
    plain.SetData(data, 0, 0);
    plain.SetData(nullptr, 16, 0);
    EXPECT_EQ(0, m_Device.CountCalls("SetComputeBufferData"));
    plain.SetData(data, 16, 0);
    EXPECT_EQ(1, m_Device.CountCalls("SetComputeBufferData"));

    LogCapture log;
    // Offset 2 draws the warning, yet the copy is still sent to the device, as the next two counts
    // show.
    ComputeBuffer::CopyCount(&counter, &plain, 2);
    EXPECT_EQ(1, log.Count("dstOffsetBytes must be a multiple of 4"));
    EXPECT_EQ(1, m_Device.CountCalls("CopyComputeBufferCount"));
    ComputeBuffer::CopyCount(&plain, &counter, 4); // no counter to copy
    EXPECT_EQ(1, m_Device.CountCalls("CopyComputeBufferCount"));
}
} // namespace
