/*
 * Checks pooled data buffers, the storage swapping of BufferGLES and the constant buffer set.
 * Tests on GLBufferTest run against a fake GL that records calls as text, so they assert on which
 * calls were made and in what order; those on the real context read bytes back from the driver
 * instead. MarkUsed plays the part of a draw: it puts a buffer in flight, after which a write must
 * either swap the storage or be proven harmless. Device capabilities are global, so tests set the
 * ones they depend on and reset them afterwards.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <vector>

#include "Runtime/GfxDevice/opengles/BufferGLES.h"
#include "Runtime/GfxDevice/opengles/ConstantBufferSetGLES.h"
#include "Runtime/GfxDevice/opengles/DataBufferGLES.h"
#include "Runtime/GfxDevice/opengles/FakeGLES.h"
#include "Runtime/GfxDevice/opengles/GLESContextFixture.h"
#include "Runtime/GfxDevice/opengles/GraphicsCapsGLES.h"
#include "Runtime/Logging/LogCapture.h"

namespace
{
// Installs the fake GL behind a local api layer and makes that layer current for the test.
// Capabilities are reset on both sides, so a flag a test sets does not leak into the next one.
class GLBufferTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ResetGraphicsCapsGLES();
        GraphicsCapsGLES& gles = GetGraphicsCapsGLES();
        gles.minBufferSize = 16;
        gles.hasBufferCopy = true;
        FakeGLES::Install(api);
        SetCurrentApiLayerGLES(&api);
        api.ResetState(GLESContextRecord{});
        // Drops whatever the set-up itself recorded, so that counts and exact call lists start
        // from nothing.
        FakeGLES::Get().calls.clear();
    }
    void TearDown() override
    {
        // The pool goes first, while the layer is still current, so that any GL call its
        // destruction makes still has a layer to go through.
        DataBufferPoolGLES::Destroy();
        SetCurrentApiLayerGLES(nullptr);
        ResetGraphicsCapsGLES();
    }

    ApiLayerGLES api;
};

// Logs what a buffer asks of its owner. The map mirrors registration, so an entry left behind
// after the buffer is gone shows up as a missing unregister call.
struct RecordingOwner : BufferOwnerGLES
{
    void RegisterComputeBuffer(ComputeBufferID id, BufferGLES* buffer) override { buffers[id] = buffer; }
    void UnregisterComputeBuffer(ComputeBufferID id) override { buffers.erase(id); }
    void ReleaseComputeBinding(int slot, BufferGLES*) override { releasedSlots.push_back(slot); }
    void DeleteTexture(TextureID texture) override { deletedTextures.push_back(texture.m_ID); }
    std::map<ComputeBufferID, BufferGLES*> buffers;
    std::vector<int> releasedSlots;
    std::vector<uint32_t> deletedTextures;
};
}

TEST_F(GLBufferTest, MappingChecksItsRangeAndOnlyWritableMappingsCountAsWrites)
{
    DataBufferPoolGLES& pool = DataBufferPoolGLES::Get();
    DataBufferGLES* buffer = pool.Acquire(64, 7, false);
    LogCapture capture;
    // 60 + 8 is 68, past the 64 bytes of the buffer: the map must fail before any GL call is made.
    EXPECT_EQ(buffer->Map(60, 8, GL_MAP_WRITE_BIT), nullptr);
    EXPECT_TRUE(capture.Contains("mapped range lies outside the buffer"));
    EXPECT_EQ(FakeGLES::CountCalls("glMapBufferRange"), 0);

    // A read-only mapping leaves the write frame alone; a writable one records it.
    pool.AdvanceFrame();
    ASSERT_NE(buffer->Map(0, 64, GL_MAP_READ_BIT), nullptr);
    buffer->Unmap();
    EXPECT_EQ(FakeGLES::CountCalls("glUnmapBuffer 0x8f37"), 1);
    DataBufferGLES* copy = pool.Acquire(64, 7, false);
    // The arguments are source offset, destination offset and size: bytes 0 to 32 land at 32 to
    // 64, which just fits.
    copy->CopyFrom(*buffer, 0, 32, 32);
    EXPECT_EQ(FakeGLES::CountCalls("glCopyBufferSubData 0 32 32"), 1);
    // Reading 32 bytes from offset 40 would end at 72 of 64, so the count of copies has to stay at
    // 1.
    copy->CopyFrom(*buffer, 40, 0, 32);
    EXPECT_EQ(FakeGLES::CountCalls("glCopyBufferSubData"), 1) << "source range past the end";
    EXPECT_TRUE(capture.Contains("copied range lies outside a buffer"));

    // Flushing mapped ranges reaches GL only on devices that flush explicitly.
    buffer->FlushMapped(0, 16);
    EXPECT_EQ(FakeGLES::CountCalls("glFlushMappedBufferRange"), 0);
    GetGraphicsCapsGLES().flushMappedRangesExplicitly = true;
    buffer->FlushMapped(0, 16);
    EXPECT_EQ(FakeGLES::CountCalls("glFlushMappedBufferRange 0x8f37 0 16"), 1);
    buffer->Release();
    copy->Release();
}

TEST_F(GLBufferTest, CopiesBindTheDestinationForWritingAndTheSourceForReading)
{
    // Buffer 3 is the source and 4 the destination; the offsets are 8 to read from and 16 to write
    // to, for 32 bytes.
    api.CopyBufferSubData(3, 4, 8, 16, 32);
    const std::vector<std::string> expected = {
        "glBindBuffer 0x8f37 4", "glBindBuffer 0x8f36 3", "glCopyBufferSubData 8 16 32",
    };
    // Comparing the whole list also proves that nothing is unbound afterwards while the workaround
    // flag is off.
    EXPECT_EQ(FakeGLES::Get().calls, expected);
    // Unbinding after updates is a driver workaround that maps and unmaps follow too.
    GetGraphicsCapsGLES().unbindAfterBufferUpdate = true;
    FakeGLES::Get().calls.clear();
    api.MapBufferRange(5, kGLESBufferVertex, 0, 4, GL_MAP_WRITE_BIT);
    api.UnmapBuffer(5, kGLESBufferVertex);
    // One unbind follows the map and one the unmap. The binds of buffer 5 itself end in another
    // name and are not counted.
    EXPECT_EQ(FakeGLES::CountCalls("glBindBuffer 0x8892 0"), 2);
}

// Runs without the fixture because the function reads nothing but the capabilities, which the test
// resets itself. Modes 9 and 7 lie past the five-entry tables and check the fallback codes.
TEST(BufferGLESUsage, CodesFollowTargetAndUsageMode)
{
    ResetGraphicsCapsGLES();
    struct Case { uint32_t target; uint32_t mode; uint32_t features; int code; };
    const Case cases[] = {
        {kGfxBufferTargetVertex, 0, 0, 0}, {kGfxBufferTargetVertex, 1, 0, 1}, {kGfxBufferTargetVertex, 2, 0, 2},
        {kGfxBufferTargetVertex, 3, 0, 3}, {kGfxBufferTargetVertex, 4, 0, 1}, {kGfxBufferTargetVertex, 9, 0, 1},
        {kGfxBufferTargetIndex, 0, 0, 4}, {kGfxBufferTargetIndex, 1, 0, 5}, {kGfxBufferTargetIndex, 2, 0, 6},
        {kGfxBufferTargetIndex, 3, 0, 5}, {kGfxBufferTargetIndex, 4, 0, 5}, {kGfxBufferTargetIndex, 7, 0, 5},
        {kGfxBufferTargetStructured, 0, kGLESFeatureCompute, 9},
        {kGfxBufferTargetStructured | kGfxBufferTargetVertex, 1, 0, 0},  // compute kind without compute
        {kGfxBufferTargetCopySource, 1, 0, 0},
    };
    for (const Case& c : cases)
    {
        GetGraphicsCapsGLES().shaderFeatures = c.features;
        EXPECT_EQ(GetBufferUsageCodeGLES(c.target, c.mode), c.code) << c.target << " mode " << c.mode;
    }
    ResetGraphicsCapsGLES();
}

// Follows a compute buffer through its whole life: Initialize registers it and makes the counter,
// and leaving the inner scope runs the destructor, whose requests the owner has logged.
TEST_F(GLBufferTest, ComputeBuffersRegisterGetCountersAndCleanUpAfterThemselves)
{
    // Without this feature the usage code would be 0 instead of the 9 expected below.
    GetGraphicsCapsGLES().shaderFeatures = kGLESFeatureCompute;
    GetGraphicsCapsGLES().hasFence = false;
    RecordingOwner owner;
    GfxBufferDesc desc;
    desc.size = 128;
    desc.target = kGfxBufferTargetStructured | kGfxBufferTargetCounter;
    desc.id = 42;
    {
        BufferGLES buffer(desc, &owner);
        // Only the first byte is 7; the language zeroes the other 127.
        const uint8_t data[128] = {7};
        buffer.Initialize(data);
        EXPECT_EQ(buffer.GetUsageCode(), 9);
        EXPECT_EQ(owner.buffers[42], &buffer);
        ASSERT_NE(buffer.GetCounterBuffer(), nullptr);
        EXPECT_EQ(buffer.GetCounterBuffer()->GetSize(), 4u);
        // Compute storage is zeroed when acquired, then the data is uploaded.
        EXPECT_GE(FakeGLES::CountCalls("glMapBufferRange"), 2);
        // The one upload is the 128 bytes of data; the counter is only cleared.
        EXPECT_EQ(FakeGLES::CountCalls("glBufferSubData"), 1);
        ASSERT_NE(buffer.GetComputeRecord(), nullptr);
        // Set by hand to give the destructor a slot to release and a texture view to delete. With
        // the defaults of -1 and 0 it would ask for neither.
        buffer.GetComputeRecord()->bindingSlot = 3;
        buffer.GetComputeRecord()->textureView = TextureID(77);
    }
    EXPECT_TRUE(owner.buffers.empty());
    EXPECT_EQ(owner.releasedSlots, std::vector<int>{3});
    EXPECT_EQ(owner.deletedTextures, std::vector<uint32_t>{77});
}

// Walks through the three conditions for keeping storage: it exists, it is large enough and it is
// not in flight. The buffer has no owner, which a vertex buffer does not need.
TEST_F(GLBufferTest, StorageStillReadByTheGPUIsSwappedForAFreshBuffer)
{
    GetGraphicsCapsGLES().hasFence = false;
    GfxBufferDesc desc;
    desc.size = 64;
    desc.target = kGfxBufferTargetVertex;
    BufferGLES buffer(desc, nullptr);
    buffer.Initialize(nullptr);
    DataBufferGLES* first = buffer.GetDataBuffer();
    buffer.AcquireOrKeepStorage(64);
    EXPECT_EQ(buffer.GetDataBuffer(), first) << "idle and large enough: kept";
    // Stands for a draw that reads the storage, so the same request that kept it a moment ago must
    // now replace it.
    first->MarkUsed();
    buffer.AcquireOrKeepStorage(64);
    EXPECT_NE(buffer.GetDataBuffer(), first) << "in flight: renamed";
    // The first buffer is not free for reuse yet: the pool holds it as pending.
    EXPECT_EQ(DataBufferPoolGLES::Get().GetPendingCount(), 1u);
    DataBufferGLES* second = buffer.GetDataBuffer();
    // The second buffer was never marked as used, so size alone, 65 against 64, forces this swap.
    buffer.AcquireOrKeepStorage(65);
    EXPECT_NE(buffer.GetDataBuffer(), second) << "too small";
}

// A write of a range no draw can read (past every byte written into the storage since it
// was taken) keeps storage the GPU still reads; any other write while it reads renames it,
// and so does any write of a buffer whose bytes were all written (uploaded whole, copied
// into) or of a compute buffer, which the GPU reads and writes whole.
TEST_F(GLBufferTest, WritesPastEveryWrittenByteKeepStorageTheGPUStillReads)
{
    GetGraphicsCapsGLES().hasFence = false;
    enum Start
    {
        kEmpty,
        kUploadedWhole,
        kCopiedInto,
        kCompute,
    };
    // In the kEmpty rows that start with 0 to 64, the written end is 64. A second write at 64 or
    // 128 lies past it and keeps the storage, one at 63 overlaps a single byte and does not, and
    // one of 128 bytes at 192 ends at 320, beyond the 256 available. A first size of 0 means there
    // is no first write.
    const struct
    {
        const char* name;
        Start start;
        uint64_t firstOffset, firstSize;
        uint64_t secondOffset, secondSize;
        bool kept;
    } cases[] = {
        {"appended after the first write", kEmpty, 0, 64, 64, 64, true},
        {"appended with a gap", kEmpty, 0, 64, 128, 32, true},
        {"the first write's end again", kEmpty, 0, 64, 63, 16, false},
        {"before the first write", kEmpty, 64, 64, 0, 16, false},
        {"the same range again", kEmpty, 0, 64, 0, 64, false},
        {"past the end of the storage", kEmpty, 0, 64, 192, 128, false},
        {"a buffer uploaded whole", kUploadedWhole, 0, 0, 128, 32, false},
        {"a buffer copied into", kCopiedInto, 0, 0, 128, 32, false},
        {"a compute buffer", kCompute, 0, 64, 64, 64, false},
    };
    for (const auto& c : cases)
    {
        GfxBufferDesc desc;
        desc.size = 256;
        desc.target = c.start == kCompute ? kGfxBufferTargetStructured : kGfxBufferTargetVertex;
        desc.usage = kGfxBufferUsageDynamic;
        BufferGLES buffer(desc, nullptr);
        const std::vector<uint8_t> bytes(256, 1);
        buffer.Initialize(c.start == kUploadedWhole ? bytes.data() : nullptr);
        // Initialize without data leaves the written end at 0; this call alone makes the later
        // write at 128 count as an overwrite.
        if (c.start == kCopiedInto)
            buffer.MarkStorageWritten();
        if (c.firstSize != 0)
            buffer.AcquireOrKeepStorageToWrite(c.firstOffset, c.firstSize);
        DataBufferGLES* drawn = buffer.GetDataBuffer();
        ASSERT_NE(drawn, nullptr) << c.name;
        drawn->MarkUsed();
        // The table means something only if the storage is busy: idle storage of sufficient size
        // would be kept whatever the range.
        ASSERT_TRUE(drawn->IsInFlight()) << c.name;
        buffer.AcquireOrKeepStorageToWrite(c.secondOffset, c.secondSize);
        EXPECT_EQ(buffer.GetDataBuffer() == drawn, c.kept) << c.name;
        // Holds for kept and swapped storage alike. In the row that ends at 320 the new storage
        // must outgrow the description's 256 bytes.
        EXPECT_GE(buffer.GetDataBuffer()->GetSize(), c.secondOffset + c.secondSize) << c.name;
    }
}

// Storage taken anew counts no byte as written: the write that renamed it starts its count,
// and the new storage holds the whole buffer, so the writes after it fit without another.
TEST_F(GLBufferTest, RenamedStorageCountsOnlyTheWritesMadeIntoIt)
{
    GetGraphicsCapsGLES().hasFence = false;
    GfxBufferDesc desc;
    desc.size = 256;
    desc.target = kGfxBufferTargetVertex;
    desc.usage = kGfxBufferUsageDynamic;
    BufferGLES buffer(desc, nullptr);
    buffer.Initialize(nullptr);
    // The written end is now 128.
    buffer.AcquireOrKeepStorageToWrite(0, 128);
    DataBufferGLES* first = buffer.GetDataBuffer();
    first->MarkUsed();
    // Bytes 64 to 96 were already written and may be drawn, so the storage is swapped. The end
    // restarts from 0 and becomes 96.
    buffer.AcquireOrKeepStorageToWrite(64, 32);
    DataBufferGLES* second = buffer.GetDataBuffer();
    EXPECT_NE(second, first) << "inside the written bytes while drawn: renamed";
    EXPECT_GE(second->GetSize(), 256u);
    second->MarkUsed();
    // Offset 96 equals the new end, so the storage stays although it is in flight. Had the old end
    // of 128 been carried over, this write would have caused another swap.
    buffer.AcquireOrKeepStorageToWrite(96, 32);
    EXPECT_EQ(buffer.GetDataBuffer(), second) << "past the renamed storage's only write";
    buffer.AcquireOrKeepStorageToWrite(0, 32);
    EXPECT_NE(buffer.GetDataBuffer(), second) << "before it, into bytes of the storage a draw may read";
}

// Follows one 32-byte constant buffer from creation to Clear, using the dirty flag and the count
// of upload calls to tell a real change from a repeated value.
TEST_F(GLBufferTest, ConstantBuffersUploadOnlyChangedShadowsAndBindTheirBindings)
{
    ConstantBufferSetGLES set;
    const ConstantBufferKey key = MakeConstantBufferKeyGLES(5, 32);
    const int index = set.FindOrCreate(key, nullptr, 0);
    EXPECT_EQ(set.Find(key), index);
    // The size is part of the key, so the same low half with 64 instead of 32 is a different
    // entry.
    EXPECT_EQ(set.Find(MakeConstantBufferKeyGLES(5, 64)), -1);
    set.SetBindIndex(index, 2);
    set.SetBindIndex(index, -1);  // ignored
    // An eye of 2 is neither 0 nor 1, so eye variants play no part and the entry's own buffer is
    // bound.
    set.UploadAndBind(api, 2, false);
    EXPECT_EQ(FakeGLES::CountCalls("glBindBufferBase 0x8a11 2"), 1);
    const int uploads = FakeGLES::CountCalls("glBufferData");

    // Identical bytes, in the one-word and the general comparison, leave it clean.
    const float zero[4] = {0, 0, 0, 0};
    // The shadow starts out zeroed, so writing zeros changes nothing. A length of 4 takes the
    // one-word path and 16 the general one.
    set.UpdateData(index, 4, zero, 4);
    set.UpdateData(index, 16, zero, 16);
    EXPECT_FALSE(set.GetRecord(index).dirty);
    set.UploadAndBind(api, 2, false);
    // The baseline counted glBufferData alone, so equality here also shows that glBufferSubData
    // was not used.
    EXPECT_EQ(FakeGLES::CountCalls("glBufferData") + FakeGLES::CountCalls("glBufferSubData"), uploads);

    const float one = 1.0f;
    // Bytes 28 to 32 are the last word of the buffer, the highest offset at which 4 bytes still
    // fit.
    set.UpdateData(index, 28, &one, 4);
    EXPECT_TRUE(set.GetRecord(index).dirty);
    LogCapture capture;
    // 30 + 4 is 34, two bytes too many: the update is refused with an error.
    set.UpdateData(index, 30, &one, 4);
    EXPECT_TRUE(capture.Contains("Constant buffer update lies outside the buffer"));
    set.UpdateData(7, 0, &one, 4);  // no such entry
    set.UploadAndBind(api, 2, false);
    EXPECT_FALSE(set.GetRecord(index).dirty);
    EXPECT_GT(FakeGLES::CountCalls("glBufferData") + FakeGLES::CountCalls("glBufferSubData"), uploads);

    // Only 4 of the 16 bytes are given; the rest of the new shadow stays zero.
    const int other = set.FindOrCreate(MakeConstantBufferKeyGLES(6, 16), &one, 4);
    // The binding moves rather than being copied: the entry it came from ends at -1, so two
    // entries do not compete for binding 2.
    set.MoveBindIndex(other, index);
    EXPECT_EQ(set.GetRecord(other).binding, 2);
    EXPECT_EQ(set.GetRecord(index).binding, -1);
    set.ResetBindIndices();
    EXPECT_EQ(set.GetRecord(other).binding, -1);
    set.Clear();
    EXPECT_EQ(set.GetCount(), 0);
}

// Links entries 1 and 2 as the left and right variants of entry 3, then checks which buffer
// reaches the binding of entry 3 for different eyes.
TEST_F(GLBufferTest, EyeVariantsStandInForTheEntryThatLinksThem)
{
    GetGraphicsCapsGLES().hasFence = false;
    ConstantBufferSetGLES set;
    const float left[4] = {1, 1, 1, 1}, right[4] = {2, 2, 2, 2};
    const int a = set.FindOrCreate(MakeConstantBufferKeyGLES(1, 16), left, 16);
    const int b = set.FindOrCreate(MakeConstantBufferKeyGLES(2, 16), right, 16);
    const int c = set.FindOrCreate(MakeConstantBufferKeyGLES(3, 16), nullptr, 0);
    // Only the linking entry gets a binding. Its variants have none, so a bind at 4 can come only
    // through this entry.
    set.SetBindIndex(c, 4);
    set.LinkEyeVariants(1, 2, 3, 16);
    // Eye 1 selects the second variant, so the buffer of b is bound at the binding of c.
    set.UploadAndBind(api, 1, false);
    const std::string rightName = std::to_string(set.GetRecord(b).buffer->GetName());
    EXPECT_EQ(FakeGLES::CountCalls("glBindBufferBase 0x8a11 4 " + rightName), 1);
    set.UploadAndBind(api, 2, false);
    const std::string ownName = std::to_string(set.GetRecord(c).buffer->GetName());
    EXPECT_EQ(FakeGLES::CountCalls("glBindBufferBase 0x8a11 4 " + ownName), 1);

    // The variant bound through the entry is marked as read by the GPU as well.
    set.MarkInFlight();
    // Entry b is unbound and would be skipped on its own; its mark comes from the link in c.
    EXPECT_TRUE(set.GetRecord(b).buffer->IsInFlight());
    EXPECT_TRUE(set.GetRecord(c).buffer->IsInFlight());

    // With both eyes on one record and skip-identical, the entry is left out.
    set.LinkEyeVariants(1, 1, 3, 16);
    FakeGLES::Get().calls.clear();
    set.UploadAndBind(api, 0, true);
    EXPECT_EQ(FakeGLES::CountCalls("glBindBufferBase 0x8a11 4"), 0);
    (void)a;
}

using GLESBufferContextTest = GLESRealContextTest;

// Checks offsets and contents on a real driver, which the recorded call text of the fake cannot
// show.
TEST_F(GLESBufferContextTest, MappedWritesAndCopiesReadBackFromTheDriver)
{
    DataBufferPoolGLES& pool = DataBufferPoolGLES::Get();
    DataBufferGLES* source = pool.Acquire(256, 7, true);
    // The destination is acquired cleared because the final loop expects zeros outside the copied
    // range.
    DataBufferGLES* destination = pool.Acquire(256, 7, true);
    uint8_t* mapped = static_cast<uint8_t*>(source->Map(0, 256, GL_MAP_WRITE_BIT | GL_MAP_INVALIDATE_RANGE_BIT));
    ASSERT_NE(mapped, nullptr);
    for (int i = 0; i < 256; ++i)
        mapped[i] = uint8_t(i);
    source->Unmap();
    // Bytes 16 to 80 of the source land at 100 to 164 of the destination.
    destination->CopyFrom(*source, 16, 100, 64);
    EXPECT_TRUE(GLES_CHECK(*api, "copy"));

    auto readBack = [](DataBufferGLES* buffer) {
        std::vector<uint8_t> bytes(256);
        // If mapping fails the vector stays zero, and the comparison of the source pattern then
        // fails at index 1.
        const void* memory = buffer->Map(0, 256, GL_MAP_READ_BIT);
        if (memory != nullptr)
            std::memcpy(bytes.data(), memory, bytes.size());
        buffer->Unmap();
        return bytes;
    };
    const std::vector<uint8_t> written = readBack(source);
    const std::vector<uint8_t> copied = readBack(destination);
    EXPECT_TRUE(GLES_CHECK(*api, "read back"));
    for (int i = 0; i < 256; ++i)
    {
        ASSERT_EQ(written[size_t(i)], uint8_t(i)) << i;
        // Position 100 must hold 16 and position 163 must hold 79; the positions on either side
        // keep their zeros.
        const uint8_t expected = i >= 100 && i < 164 ? uint8_t(i - 100 + 16) : 0;
        ASSERT_EQ(copied[size_t(i)], expected) << i;
    }
    source->Release();
    destination->Release();
}

// Follows four floats through the shadow and the upload into the buffer that the driver itself
// reports as bound.
TEST_F(GLESBufferContextTest, ConstantBufferContentsReachTheUniformBuffer)
{
    ConstantBufferSetGLES set;
    const float values[4] = {0.25f, 0.5f, 0.75f, 1.0f};
    const int index = set.FindOrCreate(MakeConstantBufferKeyGLES(9, 16), nullptr, 0);
    set.UpdateData(index, 0, values, 16);
    set.SetBindIndex(index, 1);
    set.UploadAndBind(*api, 2, false);
    GLint bound = 0;
    // Asks the driver for the buffer at indexed binding 1, the one set above, so the check does
    // not rely on the set's own records.
    api->glGetIntegeri_v(GL_UNIFORM_BUFFER_BINDING, 1, &bound);
    EXPECT_EQ(GLuint(bound), set.GetRecord(index).buffer->GetName());
    float read[4] = {};
    const void* memory = set.GetRecord(index).buffer->Map(0, 16, GL_MAP_READ_BIT);
    ASSERT_NE(memory, nullptr);
    std::memcpy(read, memory, sizeof(read));
    set.GetRecord(index).buffer->Unmap();
    // Compares bits rather than float values: the bytes must pass through unchanged.
    EXPECT_EQ(std::memcmp(read, values, sizeof(read)), 0);
    EXPECT_TRUE(GLES_CHECK(*api, "constant buffers"));
}
