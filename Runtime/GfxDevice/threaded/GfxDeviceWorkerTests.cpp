#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <numeric>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "Runtime/GfxDevice/TestDynamicVBO.h"
#include "Runtime/GfxDevice/threaded/GfxCommandPayloads.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceClientTestSupport.h"
#include "Runtime/GfxDevice/threaded/GfxDrawInput.h"
#include "Runtime/GfxDevice/threaded/ThreadedDisplayList.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Memory/GuardPageTestSupport.h"
#include "Runtime/Utilities/dynamic_array.h"

namespace
{
// A worker without a thread over a recording device, run on a stream built by hand.
struct SteppedWorker
{
    UploadRecordingDevice* device = new UploadRecordingDevice();
    GfxDeviceWorker worker{nullptr};
    SteppedWorker() { worker.SetRealDevice(device); }
    void Run(const std::vector<int32_t>& words)
    {
        ThreadedStreamBuffer stream(words.data(), uint32_t(words.size() * sizeof(int32_t)));
        worker.RunCommandBuffer(stream);
    }
    // Runs what a growable stream recorded, read back as a display list's bytes are.
    void RunRecorded(const ThreadedStreamBuffer& recorded)
    {
        ThreadedStreamBuffer read(recorded.GetReadBuffer(), recorded.GetWritePosition());
        worker.RunCommandBuffer(read);
    }
};

// A whole draw of one stream and `range`, which the worker keeps the input of.
void WriteWholeDraw(GfxCommandWriter& writer, const DrawBuffersRange& range)
{
    const VertexStreamSource streams[1];
    writer.WriteCommandWithArrays<kGfxCmd_DrawBuffers>(std::make_tuple(GfxArray(streams, 1), GfxArray(&range, 1)), static_cast<GfxBuffer*>(nullptr), 2u, 1u, 1u,
        static_cast<VertexDeclaration*>(nullptr));
}

// A property source with one matrix array of two elements and nothing else.
class TwoMatrices : public GpuPropertyValues
{
public:
    Matrix4x4f values[2];
    TwoMatrices()
    {
        for (int i = 0; i < 2; ++i)
            for (int k = 0; k < 16; ++k)
                values[i].m_Data[k] = float(10 * (i + 1) + k);
    }
    bool FindValues(int nameId, int shape, const void*& elements, int& count) const override
    {
        if (nameId != 77 || shape != kGpuPatchMatrix)
            return false;
        elements = values;
        count = 2;
        return true;
    }
    bool FindTexture(int, TextureID&, int&) const override { return false; }
    bool FindBuffer(int, uint32_t&) const override { return false; }
    void ForEachProperty(PropertyVisitor, void*) const override {}
};
}

TEST(GfxDeviceWorkerFraming, ValuesTakeFourByteSlotsAndEightByteValuesAreAligned)
{
    ThreadedStreamBuffer stream(ThreadedStreamBuffer::kModeGrowable, 0, kMemGfxThread);
    GfxCommandWriter writer(stream);
    void* pointer = &writer;
    writer.Write(int32_t(kGfxCmd_SetSRGBWrite));
    writer.Write(true);
    EXPECT_EQ(stream.GetWritePosition(), 8u);   // a bool is a 4-byte slot
    writer.Write(int32_t(kGfxCmd_SetStencilState));
    writer.Write(pointer);
    EXPECT_EQ(stream.GetWritePosition(), 24u);  // id at 8, padding at 12, pointer at 16
    writer.Write(int32_t(kGfxCmd_SetStencilState));
    writer.Write(uint32_t(5));
    writer.Write(pointer);
    EXPECT_EQ(stream.GetWritePosition(), 40u);  // id 24, value 28, pointer at 32 without padding
    writer.Write(uint8_t(1));
    EXPECT_EQ(stream.GetWritePosition(), 44u);

    ThreadedStreamBuffer read(stream.GetReadBuffer(), stream.GetWritePosition());
    GfxCommandReader reader(read);
    EXPECT_EQ(reader.Read<int32_t>(), kGfxCmd_SetSRGBWrite);
    EXPECT_TRUE(reader.Read<bool>());
    EXPECT_EQ(reader.Read<int32_t>(), kGfxCmd_SetStencilState);
    EXPECT_EQ(reader.Read<void*>(), pointer);
    EXPECT_EQ(reader.Read<int32_t>(), kGfxCmd_SetStencilState);
    EXPECT_EQ(reader.Read<uint32_t>(), 5u);
    EXPECT_EQ(reader.Read<void*>(), pointer);
    EXPECT_EQ(reader.Read<uint8_t>(), 1u);
    EXPECT_FALSE(reader.IsBroken());
    // Past the end the reader breaks instead of reading on.
    LogCapture capture;
    EXPECT_EQ(reader.Read<uint32_t>(), 0u);
    EXPECT_TRUE(reader.IsBroken());
}

// A command of plain values goes in whole when the stream has room for its worst case
// (every 8-byte slot padded) and reads back whole when the stream holds that much; the
// bytes and the values are those of the same values written and read slot by slot,
// also where the stream ends before the worst case. The 4-byte lead-in moves every
// 8-byte slot.
TEST(GfxDeviceWorkerFraming, PlainCommandsWrittenAndReadWholeLieAsSlotBySlot)
{
    GfxBuffer* buffer = reinterpret_cast<GfxBuffer*>(uintptr_t(0x1234567890));
    VertexDeclaration* declaration = reinterpret_cast<VertexDeclaration*>(uintptr_t(0xabcdef0128));
    const auto clear = std::make_tuple(7u, 0.5f, 0.25f, 1.0f, -2.0f, 3.5f, 9u);
    const auto draw = std::make_tuple(buffer, 16u, 2u, 1u, declaration);
    // Zeroed first, so that padding compares equal too.
    auto zeroedStream = [] {
        auto stream = std::make_unique<ThreadedStreamBuffer>(ThreadedStreamBuffer::kModeGrowable, 256, kMemGfxThread);
        std::memset(stream->ReserveWrite(256), 0, 256);
        stream->RewindRecording();
        return stream;
    };
    for (const uint32_t leadIn : {0u, 4u})
    {
        SCOPED_TRACE(testing::Message() << "lead-in " << leadIn);
        auto whole = zeroedStream();
        GfxCommandWriter writer(*whole);
        auto slots = zeroedStream();
        GfxCommandWriter slotWriter(*slots);
        if (leadIn > 0)
        {
            writer.Write(uint32_t(0));
            slotWriter.Write(uint32_t(0));
        }
        writer.WriteCommand<kGfxCmd_SetSRGBWrite>(true);
        std::apply([&](const auto&... values) { writer.WriteCommand<kGfxCmd_Clear>(values...); }, clear);
        std::apply([&](const auto&... values) { writer.WriteCommand<kGfxCmd_DrawBuffers>(values...); }, draw);
        slotWriter.Write(int32_t(kGfxCmd_SetSRGBWrite));
        slotWriter.Write(true);
        slotWriter.Write(int32_t(kGfxCmd_Clear));
        std::apply([&](const auto&... values) { (slotWriter.Write(values), ...); }, clear);
        slotWriter.Write(int32_t(kGfxCmd_DrawBuffers));
        std::apply([&](const auto&... values) { (slotWriter.Write(values), ...); }, draw);
        ASSERT_EQ(whole->GetWritePosition(), 80u);
        ASSERT_EQ(slots->GetWritePosition(), 80u);
        EXPECT_EQ(std::memcmp(whole->GetReadBuffer(), slots->GetReadBuffer(), 80), 0);

        // Read whole from the exact bytes (after the lead-in the last command's worst case
        // passes their end) and from bytes with room after them.
        std::vector<uint8_t> spacious(whole->GetReadBuffer(), whole->GetReadBuffer() + 96);
        for (const uint32_t size : {80u, 96u})
        {
            ThreadedStreamBuffer bytes(spacious.data(), size);
            GfxCommandReader reader(bytes);
            if (leadIn > 0)
                reader.Read<uint32_t>();
            EXPECT_EQ(reader.Read<int32_t>(), kGfxCmd_SetSRGBWrite);
            EXPECT_EQ(GfxCommandPayload<kGfxCmd_SetSRGBWrite>::Read(reader), std::make_tuple(true));
            EXPECT_EQ(reader.Read<int32_t>(), kGfxCmd_Clear);
            EXPECT_EQ(GfxCommandPayload<kGfxCmd_Clear>::Read(reader), clear);
            EXPECT_EQ(reader.Read<int32_t>(), kGfxCmd_DrawBuffers);
            EXPECT_EQ(GfxCommandPayload<kGfxCmd_DrawBuffers>::Read(reader), draw);
            EXPECT_EQ(bytes.GetReadPosition(), 80u) << size << " bytes";
            EXPECT_FALSE(reader.IsBroken());

            // The same values read at each command's start, before a reader is made for it.
            ThreadedStreamBuffer again(spacious.data(), size);
            GfxCommandReader idReader(again);
            if (leadIn > 0)
                idReader.Read<uint32_t>();
            bool broken = false;
            EXPECT_EQ(idReader.Read<int32_t>(), kGfxCmd_SetSRGBWrite);
            EXPECT_EQ(GfxCommandPayload<kGfxCmd_SetSRGBWrite>::ReadAtCommandStart(again, broken), std::make_tuple(true));
            EXPECT_EQ(idReader.Read<int32_t>(), kGfxCmd_Clear);
            EXPECT_EQ(GfxCommandPayload<kGfxCmd_Clear>::ReadAtCommandStart(again, broken), clear);
            EXPECT_EQ(idReader.Read<int32_t>(), kGfxCmd_DrawBuffers);
            EXPECT_EQ(GfxCommandPayload<kGfxCmd_DrawBuffers>::ReadAtCommandStart(again, broken), draw);
            EXPECT_EQ(again.GetReadPosition(), 80u) << size << " bytes";
            EXPECT_FALSE(broken);
        }
    }
}

namespace
{
// Writes a command with two arrays whole and the same command slot by slot into streams of
// `capacity` bytes, compares them and reads the whole one back (see the test below).
template<GfxCommand Id, typename First, typename Second, typename... Values>
void CheckCommandWithArrays(uint32_t leadIn, uint32_t capacity, const First* first, uint32_t firstCount, const Second* second, uint32_t secondCount, const Values&... values)
{
    auto stream = [&] {
        auto made = std::make_unique<ThreadedStreamBuffer>(ThreadedStreamBuffer::kModeGrowable, capacity, kMemGfxThread);
        if (capacity > 0)
            std::memset(made->ReserveWrite(capacity), 0, capacity);
        made->RewindRecording();
        return made;
    };
    auto whole = stream();
    auto slots = stream();
    GfxCommandWriter writer(*whole);
    GfxCommandWriter slotWriter(*slots);
    if (leadIn > 0)
    {
        writer.Write(uint32_t(0));
        slotWriter.Write(uint32_t(0));
    }
    writer.WriteCommandWithArrays<Id>(std::make_tuple(GfxArray(first, firstCount), GfxArray(second, secondCount)), values...);
    slotWriter.WriteCommand<Id>(values...);
    slotWriter.WriteArray(first, firstCount);
    slotWriter.WriteArray(second, secondCount);
    const uint32_t written = slots->GetWritePosition();
    ASSERT_EQ(whole->GetWritePosition(), written);
    if (capacity >= written)
    {
        EXPECT_EQ(std::memcmp(whole->GetReadBuffer(), slots->GetReadBuffer(), written), 0);
    }

    std::vector<uint8_t> spacious(whole->GetReadBuffer(), whole->GetReadBuffer() + written);
    spacious.resize(written + 64);
    // Cut 4 bytes short, a stream ends inside the last array (or, without elements, inside
    // the values or the padding before the first array).
    for (const uint32_t size : {written, written + 64, written - 4})
    {
        SCOPED_TRACE(testing::Message() << size << " of " << written << " bytes");
        LogCapture capture;
        ThreadedStreamBuffer bytes(spacious.data(), size);
        GfxCommandReader reader(bytes);
        if (leadIn > 0)
            reader.Read<uint32_t>();
        EXPECT_EQ(reader.Read<int32_t>(), Id);
        const auto readValues = GfxCommandPayload<Id>::Read(reader);
        if (size >= written || firstCount + secondCount > 0)
        {
            EXPECT_EQ(readValues, std::make_tuple(values...));
        }
        const First* readFirst = nullptr;
        const Second* readSecond = nullptr;
        const bool read = reader.ReadArraysInPlace(firstCount, readFirst, secondCount, readSecond);
        if (size < written)
        {
            EXPECT_FALSE(read);
            EXPECT_TRUE(reader.IsBroken());
            continue;
        }
        ASSERT_TRUE(read);
        EXPECT_EQ(std::memcmp(readFirst, first, sizeof(First) * firstCount), 0);
        EXPECT_EQ(std::memcmp(readSecond, second, sizeof(Second) * secondCount), 0);
        EXPECT_EQ(bytes.GetReadPosition(), written);
        EXPECT_FALSE(reader.IsBroken());
    }
}
}

// A command written whole with two arrays lies where its values and then each array
// written slot by slot lie (bytes compared where the whole command had room; read back
// where the stream had to grow on the way), from either lead-in, with empty arrays, and
// where an 8-aligned array follows the values or the other array at a remainder of 4.
// Read back whole, or slot by slot where the stream ends too close for the whole, the
// arrays are the ones written; a stream cut short breaks the reader.
TEST(GfxDeviceWorkerFraming, CommandsWrittenAndReadWithTwoArraysWholeLieAsSlotBySlot)
{
    GfxBuffer* buffer = reinterpret_cast<GfxBuffer*>(uintptr_t(0x1234567890));
    VertexDeclaration* declaration = reinterpret_cast<VertexDeclaration*>(uintptr_t(0xabcdef0128));
    const VertexStreamSource streams[3] = {{buffer, 12}, {nullptr, 20}, {buffer, 36}};
    DrawBuffersRange ranges[2];
    ranges[0].indexCount = 36;
    ranges[1].firstVertex = 7;
    ranges[1].instanceCount = 2;
    const RectInt viewport{1, 2, 30, 40};
    enum Layout
    {
        kDraw,               // the draw's values end 8-aligned: streams, then ranges
        kStreamsAfterRect,   // a 20-byte command, then streams, then ranges
        kRangesAfterRect,    // a 20-byte command, then ranges, then streams
    };
    const struct
    {
        Layout layout;
        uint32_t leadIn, streamCount, rangeCount, capacity;
    } cases[] = {
        {kDraw, 0, 2, 1, 512},
        {kDraw, 4, 2, 1, 512},
        {kDraw, 0, 3, 2, 512},
        {kDraw, 4, 3, 0, 512},
        {kDraw, 4, 0, 2, 512},
        {kDraw, 0, 0, 0, 512},
        {kStreamsAfterRect, 0, 2, 1, 512},
        {kStreamsAfterRect, 4, 2, 1, 512},
        {kStreamsAfterRect, 0, 0, 0, 512},
        {kRangesAfterRect, 0, 2, 1, 512},
        {kRangesAfterRect, 4, 3, 2, 512},
        {kRangesAfterRect, 0, 1, 0, 512},
        // Too little room for the whole command: it goes slot by slot, and the stream grows.
        {kDraw, 0, 2, 1, 0},
        {kDraw, 4, 3, 2, 64},
        {kRangesAfterRect, 0, 2, 1, 32},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "layout " << c.layout << ", lead-in " << c.leadIn << ", " << c.streamCount << " streams, " << c.rangeCount << " ranges, room "
                                        << c.capacity);
        if (c.layout == kDraw)
            CheckCommandWithArrays<kGfxCmd_DrawBuffers>(c.leadIn, c.capacity, streams, c.streamCount, ranges, c.rangeCount, buffer, 16u, c.streamCount, c.rangeCount, declaration);
        else if (c.layout == kStreamsAfterRect)
            CheckCommandWithArrays<kGfxCmd_SetViewport>(c.leadIn, c.capacity, streams, c.streamCount, ranges, c.rangeCount, viewport);
        else
            CheckCommandWithArrays<kGfxCmd_SetViewport>(c.leadIn, c.capacity, ranges, c.rangeCount, streams, c.streamCount, viewport);
    }
}

// The writer takes a command's declared values only: another count or another type of
// them does not compile.
static_assert(GfxCommandPayload<kGfxCmd_SetStencilState>::Takes<const ClientDeviceStencilState*, uint32_t>());
static_assert(!GfxCommandPayload<kGfxCmd_SetStencilState>::Takes<const ClientDeviceStencilState*, int>());
static_assert(!GfxCommandPayload<kGfxCmd_SetStencilState>::Takes<const ClientDeviceStencilState*>());
static_assert(!GfxCommandPayload<kGfxCmd_InvalidateState>::Takes<bool>());

namespace
{
void FirstFramingCallback(GfxDevice&, int) {}
void SecondFramingCallback(GfxDevice&, int) {}
}

TEST(GfxDeviceWorkerFraming, CountedArraysAndNamesComeBackAsWrittenAndANameMustEndInItsTerminator)
{
    ThreadedStreamBuffer stream(ThreadedStreamBuffer::kModeGrowable, 0, kMemGfxThread);
    GfxCommandWriter writer(stream);
    const GfxDeviceCallback callbacks[2] = {FirstFramingCallback, SecondFramingCallback};
    writer.WriteCommand<kGfxCmd_InvokeRegisteredCallbacks>(GfxCountedArray<GfxDeviceCallback, uint64_t>{callbacks, 2});
    writer.WriteCommand<kGfxCmd_SetBufferName>(static_cast<GfxBuffer*>(nullptr), GfxCommandName{"Vertices"});
    writer.WriteCommand<kGfxCmd_SetBufferName>(static_cast<GfxBuffer*>(nullptr), GfxCommandName{nullptr});
    // A name whose last byte is not its terminator.
    writer.Write(uint32_t(4));
    writer.WriteArray("abcd", 4);

    ThreadedStreamBuffer read(stream.GetReadBuffer(), stream.GetWritePosition());
    GfxCommandReader reader(read);
    EXPECT_EQ(reader.Read<int32_t>(), kGfxCmd_InvokeRegisteredCallbacks);
    const auto [readCallbacks] = GfxCommandPayload<kGfxCmd_InvokeRegisteredCallbacks>::Read(reader);
    EXPECT_EQ(readCallbacks, (std::vector<GfxDeviceCallback>{FirstFramingCallback, SecondFramingCallback}));
    EXPECT_EQ(reader.Read<int32_t>(), kGfxCmd_SetBufferName);
    const auto [buffer, name] = GfxCommandPayload<kGfxCmd_SetBufferName>::Read(reader);
    EXPECT_EQ(buffer, nullptr);
    EXPECT_STREQ(name, "Vertices");
    EXPECT_EQ(reader.Read<int32_t>(), kGfxCmd_SetBufferName);
    EXPECT_EQ(std::get<1>(GfxCommandPayload<kGfxCmd_SetBufferName>::Read(reader)), nullptr);
    EXPECT_FALSE(reader.IsBroken());
    EXPECT_EQ(GfxCommandValueReader<GfxCommandName>::Read(reader), nullptr);
    EXPECT_TRUE(reader.IsBroken());
}

TEST(GfxDeviceWorkerFraming, AnArrayWhoseBytesOverflowBreaksTheReader)
{
    ThreadedStreamBuffer stream(ThreadedStreamBuffer::kModeGrowable, 0, kMemGfxThread);
    GfxCommandWriter writer(stream);
    const Matrix4x4f poses[2] = {};
    writer.WriteArray(poses, 2);
    ThreadedStreamBuffer read(stream.GetReadBuffer(), stream.GetWritePosition());
    GfxCommandReader reader(read);
    // 64 bytes times this count wraps to 64 in 32 bits.
    EXPECT_EQ(reader.ReadArrayInPlace<Matrix4x4f>(0x04000001u), nullptr);
    EXPECT_TRUE(reader.IsBroken());
}

// A writer's hint for the bytes ahead of a command's room is given unchecked, so near the
// end of its buffer it names memory past it: the hint must touch none of it. Each room
// here lies in bytes that end right before an inaccessible page, where its hint falls; a
// hint that read or wrote there would fault. The same holds for the hints a writer gives
// for all the bytes from its write position after a wait, here at each room's start.
TEST(GfxDeviceWorkerFraming, TheWriteAheadHintPastTheBufferTouchesNothingThere)
{
    // Every hint below then falls inside the guard page, which is at least 4 KiB.
    static_assert(kGfxWriteAhead <= 4096);
    const dynamic_array<uint8_t> bytes(kGfxWriteAhead, uint8_t(0));
    const BytesBeforeGuardPage guarded(bytes);
    dynamic_array<uint8_t> buffer;
    guarded.Wrap(buffer);
    const struct
    {
        const char* name;
        uint32_t roomOffset;
    } cases[] = {
        {"the buffer's first byte, its hint on the first byte past the end", 0},
        {"a one-range draw's record at the end", kGfxWriteAhead - kGfxOneRangeDrawRecordSize},
        {"a command's id at the end", kGfxWriteAhead - 4},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        PrefetchAheadOfRoom(buffer.data() + c.roomOffset);
        PrefetchWriteAheadOf(buffer.data() + c.roomOffset);
    }
}

TEST(GfxDeviceWorkerRun, RegisteredCallbacksCutOffInTheStreamAreNotCalled)
{
    SteppedWorker stepped;
    LogCapture capture;
    // The id, padding, a 64-bit count of two, and no callbacks after it.
    stepped.Run({kGfxCmd_InvokeRegisteredCallbacks, 0, 2, 0});
    EXPECT_EQ(capture.Count("Gfx command stream ended inside command 10099"), 1);
}

TEST(GfxDeviceWorkerRun, UnknownIdsAreReportedWithThePreviousCommandAndTheRunGoesOn)
{
    SteppedWorker stepped;
    LogCapture capture;
    // The ids in the gap, below the first and past the last command.
    const int32_t pastLast = kGfxCmdLast + 1;
    stepped.Run({kGfxCmd_BlendBarrier, 10050, 10000, pastLast, kGfxCmd_DisableScissor, kGfxCmd_Quit});
    EXPECT_EQ(capture.Count("Gfx command not handled: 10050 (Last command: 10007)"), 1);
    EXPECT_EQ(capture.Count("Gfx command not handled: 10000 (Last command: 10050)"), 1);
    EXPECT_EQ(capture.Count("Gfx command not handled: " + std::to_string(pastLast) + " (Last command: 10000)"), 1);
    EXPECT_EQ(stepped.device->CountCalls("DisableScissor"), 1);
    EXPECT_EQ(stepped.worker.GetLastCommand(), kGfxCmd_Quit);
}

// A first word from 0 to 255 starts a full one-range draw's record and a negative one (top
// bit set) a short record: the topology in its low 8 bits, the index count in the 23 above,
// the first index in the word after it; a word from 256 up to the largest positive one is an
// id, whether an input is kept or not. Taken as a record, an id would take the words after
// it as the rest of a range, and a record taken as an id would leave its words to be read as
// ids.
TEST(GfxDeviceWorkerRun, AFirstWordTellsARecordFromAnId)
{
    const struct
    {
        uint32_t word;
        bool shortRecord;
        // A short record's topology and index count.
        uint32_t topology;
        uint32_t indexCount;
    } cases[] = {
        {256, false, 0, 0},
        {257, false, 0, 0},
        {511, false, 0, 0},
        {512, false, 0, 0},
        {10000, false, 0, 0},
        {uint32_t(kGfxCmdLast) + 1, false, 0, 0},
        {uint32_t(INT32_MAX), false, 0, 0},
        {0x80000000u, true, 0, 0},
        {0x800000FFu, true, 255, 0},
        {0x80000100u, true, 0, 1},
        {0x80002405u, true, 5, 36},
        {0xFFFFFF00u, true, 0, 0x7FFFFF},
        {UINT32_MAX, true, 255, 0x7FFFFF},
    };
    constexpr int kScissorsAfter = 8;
    for (const auto& c : cases)
    {
        for (const bool kept : {false, true})
        {
            SCOPED_TRACE(testing::Message() << "first word " << c.word << (kept ? ", an input kept" : ""));
            ThreadedStreamBuffer recorded(ThreadedStreamBuffer::kModeGrowable, 256, kMemGfxThread);
            GfxCommandWriter writer(recorded);
            if (kept)
                WriteWholeDraw(writer, DrawBuffersRange());
            writer.Write(c.word);
            if (c.shortRecord)
                writer.Write(3u);
            for (int i = 0; i < kScissorsAfter; ++i)
                writer.WriteCommand<kGfxCmd_DisableScissor>();
            writer.WriteCommand<kGfxCmd_Quit>();
            SteppedWorker stepped;
            LogCapture capture;
            stepped.RunRecorded(recorded);
            if (c.shortRecord)
            {
                EXPECT_EQ(capture.Records().size(), 0u);
                // Drawn only with an input kept: the range's words, the base vertex and the
                // last four zero.
                ASSERT_EQ(stepped.device->drawnInputs.size(), kept ? 2u : 0u);
                if (kept)
                {
                    const std::vector<uint64_t>& drawn = stepped.device->drawnInputs[1];
                    ASSERT_GE(drawn.size(), 15u);
                    EXPECT_EQ(std::vector<uint64_t>(drawn.begin() + 7, drawn.begin() + 15), (std::vector<uint64_t>{c.topology, 3, c.indexCount, 0, 0, 0, 0, 0}));
                }
            }
            else
            {
                EXPECT_EQ(capture.Count("Gfx command not handled: " + std::to_string(int32_t(c.word)) + " "), 1);
                EXPECT_EQ(capture.Records().size(), 1u);
                EXPECT_EQ(stepped.device->drawnIndexCounts.size(), kept ? 1u : 0u);
            }
            EXPECT_EQ(stepped.device->CountCalls("DisableScissor"), kScissorsAfter);
            EXPECT_EQ(stepped.worker.GetLastCommand(), kGfxCmd_Quit);
        }
    }
}

// The state binds, the viewport and the scissor reach the device with the values written,
// whether the loop takes them from a full record's room or, near a stream's end, the
// command's own run reads them; each at both remainders of its start by 8 (a pointer lies 4
// bytes further from the id at one of them), and the commands after each are read from
// where it ends.
TEST(GfxDeviceWorkerRun, StateBindsReachTheDeviceWithTheirValuesWhereverTheyLie)
{
    // The real states the proxies stand for, and their addresses as the device gets them.
    DeviceBlendState realBlend;
    DeviceDepthState realDepth;
    DeviceStencilState realStencil;
    DeviceRasterState realRaster;
    ClientDeviceBlendState blend;
    blend.real = &realBlend;
    ClientDeviceDepthState depth;
    depth.real = &realDepth;
    ClientDeviceStencilState stencil;
    stencil.real = &realStencil;
    ClientDeviceRasterState raster;
    raster.real = &realRaster;
    const auto address = [](const void* state) { return int64_t(uintptr_t(state)); };
    const struct
    {
        const char* call;
        std::function<void(GfxCommandWriter&)> write;
        std::vector<int64_t> bound;
    } cases[] = {
        {"SetBlendState", [&](GfxCommandWriter& w) { w.WriteCommand<kGfxCmd_SetBlendState>(static_cast<const ClientDeviceBlendState*>(&blend)); }, {address(&realBlend)}},
        {"SetBlendState", [](GfxCommandWriter& w) { w.WriteCommand<kGfxCmd_SetBlendState>(static_cast<const ClientDeviceBlendState*>(nullptr)); }, {0}},
        {"SetDepthState", [&](GfxCommandWriter& w) { w.WriteCommand<kGfxCmd_SetDepthState>(static_cast<const ClientDeviceDepthState*>(&depth)); }, {address(&realDepth)}},
        {"SetStencilState", [&](GfxCommandWriter& w) { w.WriteCommand<kGfxCmd_SetStencilState>(static_cast<const ClientDeviceStencilState*>(&stencil), 77u); }, {address(&realStencil), 77}},
        {"SetRasterState", [&](GfxCommandWriter& w) { w.WriteCommand<kGfxCmd_SetRasterState>(static_cast<const ClientDeviceRasterState*>(&raster)); }, {address(&realRaster)}},
        {"SetViewport", [](GfxCommandWriter& w) { w.WriteCommand<kGfxCmd_SetViewport>(RectInt{1, -2, 300, 400}); }, {1, -2, 300, 400}},
        {"SetScissorRect", [](GfxCommandWriter& w) { w.WriteCommand<kGfxCmd_SetScissorRect>(RectInt{5, 6, 7, 8}); }, {5, 6, 7, 8}},
        {"DisableScissor", [](GfxCommandWriter& w) { w.WriteCommand<kGfxCmd_DisableScissor>(); }, {}},
    };
    // Eight set-pass counts (an id each) after a command are a full record's room and more.
    constexpr int kCountsAfterForWholeRoom = 8;
    for (const auto& c : cases)
    {
        for (const int countsBefore : {0, 1})
        {
            for (const int countsAfter : {0, kCountsAfterForWholeRoom})
            {
                SCOPED_TRACE(testing::Message() << c.call << ", " << countsBefore << " count(s) before, " << countsAfter << " after");
                ThreadedStreamBuffer recorded(ThreadedStreamBuffer::kModeGrowable, 256, kMemGfxThread);
                GfxCommandWriter writer(recorded);
                for (int i = 0; i < countsBefore; ++i)
                    writer.WriteCommand<kGfxCmd_CountSetPassCall>();
                c.write(writer);
                for (int i = 0; i < countsAfter; ++i)
                    writer.WriteCommand<kGfxCmd_CountSetPassCall>();
                writer.WriteCommand<kGfxCmd_Quit>();
                SteppedWorker stepped;
                LogCapture capture;
                stepped.RunRecorded(recorded);
                EXPECT_EQ(capture.Records().size(), 0u);
                EXPECT_EQ(stepped.device->CountCalls(c.call), 1);
                EXPECT_EQ(stepped.device->boundValues, c.bound);
                EXPECT_EQ(stepped.device->CountCalls("CountSetPassCall"), countsBefore + countsAfter);
                EXPECT_EQ(stepped.worker.GetLastCommand(), kGfxCmd_Quit);
            }
        }
    }
}

TEST(GfxDeviceWorkerRun, AQuitOnlyStreamEndsTheRunAndSignalsCompletion)
{
    SteppedWorker stepped;
    stepped.Run({kGfxCmd_Quit});
    // The quit command signalled completion once: this wait returns at once.
    stepped.worker.WaitForCompletion();
    EXPECT_EQ(stepped.worker.GetLastCommand(), kGfxCmd_Quit);
}

TEST(GfxDeviceWorkerRun, ATruncatedStreamIsReportedAndStopsReading)
{
    SteppedWorker stepped;
    LogCapture capture;
    // A viewport command whose rectangle is cut off after two of its four values.
    stepped.Run({kGfxCmd_DisableScissor, kGfxCmd_SetViewport, 1, 2});
    EXPECT_EQ(capture.Count("Gfx command stream ended inside command 10027"), 1);
    EXPECT_EQ(stepped.device->CountCalls("SetViewport"), 0);
    EXPECT_EQ(stepped.device->CountCalls("DisableScissor"), 1);
    LogCapture second;
    stepped.Run({kGfxCmd_DisableScissor});
    EXPECT_EQ(second.Count("Gfx command stream ended inside a command"), 1);
}

// A draw of one range with the kept input is taken in one piece when all of it is there,
// else by its handler: it draws only after a whole draw in the same stream, a draw of two
// ranges and one cut off inside its range go to the handler, and every draw keeps its
// place among the other commands. Each draw's first range has its piece's number as its
// index count. The same holds for the client's record of such a draw, its range alone
// (first word the topology): taken with its topology as written, here a line strip; and
// for its short record (first word the topology and index count with the top bit set, then
// the first index), taken as the range with zeros for the base vertex and the last four
// words, here of points.
TEST(GfxDeviceWorkerRun, DrawsOfTheKeptInputRunWithItInOrder)
{
    enum Piece
    {
        kWholeDraw,
        kOneRange,
        kTwoRanges,
        kOneRangeCutOff,
        kOneRangeLastWordCutOff,
        kOther,
        kRecord,
        kRecordCutOff,
        kRecordLastWordCutOff,
        kRecordFirstWord,
        kShortRecord,
        kShortRecordCutOff,
        kShortRecordLastWordCutOff,
    };
    const struct
    {
        const char* name;
        std::vector<Piece> pieces;
        std::vector<uint32_t> drawn;
        bool cutOff;
    } cases[] = {
        {"a range with nothing kept", {kOneRange, kOther}, {}, false},
        {"ranges after a whole draw", {kWholeDraw, kOneRange, kOneRange}, {1, 2, 3}, false},
        {"ranges between other commands", {kWholeDraw, kOther, kOneRange, kOther, kOneRange, kOther}, {1, 3, 5}, false},
        {"two ranges between single ones", {kWholeDraw, kOneRange, kTwoRanges, kOneRange}, {1, 2, 3, 4}, false},
        {"a range cut off", {kWholeDraw, kOneRange, kOneRangeCutOff}, {1, 2}, true},
        {"a range cut off by its last word", {kWholeDraw, kOneRange, kOneRange, kOneRangeLastWordCutOff}, {1, 2, 3}, true},
        {"a record with nothing kept", {kRecord, kOther, kRecord}, {}, false},
        {"records after a whole draw", {kWholeDraw, kRecord, kRecord, kRecord}, {1, 2, 3, 4}, false},
        {"records among counted ranges and other commands", {kWholeDraw, kRecord, kOneRange, kOther, kRecord, kTwoRanges, kRecord, kOther}, {1, 2, 3, 5, 6, 7}, false},
        {"a record cut off", {kWholeDraw, kRecord, kRecordCutOff}, {1, 2}, true},
        {"a record cut off by its last word", {kWholeDraw, kRecord, kRecordLastWordCutOff}, {1, 2}, true},
        {"a record's first word alone", {kWholeDraw, kOneRange, kRecordFirstWord}, {1, 2}, true},
        {"a short record with nothing kept", {kShortRecord, kOther}, {}, false},
        {"short records after a whole draw", {kWholeDraw, kShortRecord, kShortRecord}, {1, 2, 3}, false},
        {"short and full records in turns", {kWholeDraw, kShortRecord, kRecord, kShortRecord, kShortRecord, kRecord, kRecord, kShortRecord}, {1, 2, 3, 4, 5, 6, 7, 8}, false},
        {"short records among counted ranges and other commands", {kWholeDraw, kShortRecord, kOneRange, kShortRecord, kOther, kShortRecord, kTwoRanges, kShortRecord, kOther}, {1, 2, 3, 4, 6, 7, 8},
            false},
        {"a short record cut off", {kWholeDraw, kShortRecord, kShortRecordCutOff}, {1, 2}, true},
        {"a short record cut off by its last word", {kWholeDraw, kRecord, kShortRecordLastWordCutOff}, {1, 2}, true},
        // Eight bytes or more are left after the short record, but not a full one's 32.
        {"a full record cut off after a short one", {kWholeDraw, kShortRecord, kRecordLastWordCutOff}, {1, 2}, true},
        {"a short record's first word alone", {kWholeDraw, kShortRecord, kRecordFirstWord}, {1, 2}, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        ThreadedStreamBuffer recorded(ThreadedStreamBuffer::kModeGrowable, 256, kMemGfxThread);
        GfxCommandWriter writer(recorded);
        for (size_t i = 0; i < c.pieces.size(); ++i)
        {
            DrawBuffersRange ranges[2];
            ranges[0].indexCount = uint32_t(i + 1);
            ranges[1].indexCount = 100;
            switch (c.pieces[i])
            {
                case kWholeDraw:
                    WriteWholeDraw(writer, ranges[0]);
                    break;
                case kOneRange:
                case kTwoRanges:
                {
                    const uint32_t count = c.pieces[i] == kOneRange ? 1 : 2;
                    writer.WriteCommandWithArrays<kGfxCmd_DrawBuffersWithLastInput>(std::make_tuple(GfxArray(ranges, count)), count);
                    break;
                }
                case kOneRangeCutOff:
                    // The id, the count and three of the range's eight words.
                    for (const uint32_t word : {uint32_t(kGfxCmd_DrawBuffersWithLastInput), 1u, 0u, 0u, uint32_t(i + 1)})
                        writer.Write(word);
                    break;
                case kOneRangeLastWordCutOff:
                    // The id, the count and seven of the range's eight words.
                    for (const uint32_t word : {uint32_t(kGfxCmd_DrawBuffersWithLastInput), 1u, 0u, 0u, uint32_t(i + 1), 0u, 0u, 0u, 0u})
                        writer.Write(word);
                    break;
                case kOther:
                    writer.WriteCommand<kGfxCmd_DisableScissor>();
                    break;
                case kRecord:
                    ranges[0].topology = kPrimitiveLineStrip;
                    writer.Write(ranges[0]);
                    break;
                case kRecordCutOff:
                case kRecordLastWordCutOff:
                case kRecordFirstWord:
                {
                    // The topology, then the rest of the range's eight words up to the cut.
                    ranges[0].topology = kPrimitiveLineStrip;
                    uint32_t words[8];
                    std::memcpy(words, &ranges[0], sizeof(words));
                    const int kept = c.pieces[i] == kRecordCutOff ? 3 : c.pieces[i] == kRecordLastWordCutOff ? 7 : 1;
                    for (int w = 0; w < kept; ++w)
                        writer.Write(words[w]);
                    break;
                }
                case kShortRecord:
                case kShortRecordCutOff:
                case kShortRecordLastWordCutOff:
                {
                    // Cut off, by its last word or not, the record of two words keeps its first.
                    const uint32_t words[2] = {0x80000000u + uint32_t(kPrimitivePoints) + (uint32_t(i + 1) << 8), 0u};
                    const int kept = c.pieces[i] == kShortRecord ? 2 : 1;
                    for (int w = 0; w < kept; ++w)
                        writer.Write(words[w]);
                    break;
                }
            }
        }
        // A recording that ends whole ends with a quit; one cut off ends inside its draw.
        if (!c.cutOff)
            writer.WriteCommand<kGfxCmd_Quit>();
        std::vector<int32_t> words(recorded.GetUsedSize() / sizeof(int32_t));
        std::memcpy(words.data(), recorded.GetReadBuffer(), words.size() * sizeof(int32_t));
        SteppedWorker stepped;
        LogCapture capture;
        stepped.Run(words);
        EXPECT_EQ(stepped.device->drawnIndexCounts, c.drawn);
        // Each drawn range's eight words (after the five leading values and the one stream's
        // two; a draw's first range): a line strip from a record, points from a short one,
        // triangles otherwise, the index count the piece's number and nothing else.
        ASSERT_EQ(stepped.device->drawnInputs.size(), c.drawn.size());
        for (size_t d = 0; d < c.drawn.size(); ++d)
        {
            const Piece piece = c.pieces[c.drawn[d] - 1];
            const uint64_t topology = piece == kRecord ? kPrimitiveLineStrip : piece == kShortRecord ? kPrimitivePoints : kPrimitiveTriangles;
            const std::vector<uint64_t>& drawn = stepped.device->drawnInputs[d];
            ASSERT_GE(drawn.size(), 15u) << "draw " << d;
            EXPECT_EQ(std::vector<uint64_t>(drawn.begin() + 7, drawn.begin() + 15), (std::vector<uint64_t>{topology, 0, c.drawn[d], 0, 0, 0, 0, 0})) << "draw " << d;
        }
        EXPECT_EQ(stepped.device->CountCalls("DisableScissor"), std::count(c.pieces.begin(), c.pieces.end(), kOther));
        // Nothing else is reported (the cut-off draw also reports the stream's end): a draw
        // taken with the wrong length would leave words read as ids.
        EXPECT_EQ(capture.Count("Gfx command stream ended inside command " + std::to_string(kGfxCmd_DrawBuffersWithLastInput)), c.cutOff ? 1 : 0);
        EXPECT_EQ(capture.Records().size(), c.cutOff ? 2u : 0u);
    }
}

// A one-range draw's record that is not all there when the render thread reaches it is
// read in pieces, waiting for the rest, and draws as a whole one does: with its topology
// and the rest of its range as written, also where the record ends at the ring's end and
// the command after it starts the next lap; a short record (two words: the topology and
// index count, the first index) the same, its range drawn with zeros for the words it leaves
// out, here with every field it carries at its largest, so that none is cut on the way. The
// writer here publishes the rest from the reader's wait.
TEST(GfxDeviceWorkerRun, ARecordWhoseRestComesLaterDrawsWithItsRange)
{
    constexpr uint32_t kRingSize = 4096;
    const struct
    {
        const char* name;
        int wordsFirst;
    } cases[] = {
        {"none of it", 0},
        {"its first word", 1},
        {"all but its last word", -1},
    };
    for (const auto& c : cases)
    {
        for (const bool atTheRingsEnd : {false, true})
        for (const bool shortRecord : {false, true})
        {
            SCOPED_TRACE(testing::Message() << c.name << (atTheRingsEnd ? ", at the ring's end" : "") << (shortRecord ? ", short" : ""));
            const int recordWords = int((shortRecord ? kGfxShortRangeDrawRecordSize : kGfxOneRangeDrawRecordSize) / sizeof(uint32_t));
            struct Late
            {
                GfxCommandWriter writer;
                uint32_t words[8];
                int wordsFirst;
                int recordWords;
                bool published = false;
                // The reader's waits after the rest came: none when it reads what was
                // written. Past a budget each gets a quit, so that a reader waiting for bytes
                // never written fails the test instead of hanging it.
                int waitsAfter = 0;
            };
            constexpr int kWaitBudget = 1000;
            ThreadedStreamBuffer ring(ThreadedStreamBuffer::kModeThreaded, kRingSize, kMemGfxThread);
            Late late{GfxCommandWriter(ring), {}, c.wordsFirst < 0 ? recordWords - 1 : c.wordsFirst, recordWords};
            DrawBuffersRange range;
            range.indexCount = 1;
            WriteWholeDraw(late.writer, range);
            int scissors = 0;
            const uint32_t recordBytes = uint32_t(recordWords) * uint32_t(sizeof(uint32_t));
            for (; atTheRingsEnd && ring.GetWritePosition() < kRingSize - recordBytes; ++scissors)
                late.writer.WriteCommand<kGfxCmd_DisableScissor>();
            ASSERT_EQ(ring.GetWritePosition() == kRingSize - recordBytes, atTheRingsEnd);
            const DrawBuffersRange later{kPrimitiveLines, 4, 2, 5, 6, 7, 8, 9};
            std::memcpy(late.words, &later, sizeof(late.words));
            // Topology 255, index count 2^23 - 1.
            const DrawBuffersRange shortLater{GfxPrimitiveType(255), 0xFFFFFFFCu, 0x7FFFFFu, 0, 0, 0, 0, 0};
            if (shortRecord)
            {
                late.words[0] = 0xFFFFFFFFu;
                late.words[1] = shortLater.firstIndexByte;
            }
            for (int w = 0; w < late.wordsFirst; ++w)
                late.writer.Write(late.words[w]);
            late.writer.Submit();
            ring.hookOwner = &late;
            ring.readerWaitHook = [](ThreadedStreamBuffer* stream) {
                Late& l = *static_cast<Late*>(stream->hookOwner);
                if (l.published)
                {
                    if (++l.waitsAfter > kWaitBudget)
                    {
                        l.writer.WriteCommand<kGfxCmd_Quit>();
                        l.writer.Submit();
                    }
                    return;
                }
                l.published = true;
                for (int w = l.wordsFirst; w < l.recordWords; ++w)
                    l.writer.Write(l.words[w]);
                l.writer.WriteCommand<kGfxCmd_Quit>();
                l.writer.Submit();
            };
            SteppedWorker stepped;
            LogCapture capture;
            stepped.worker.RunCommandBuffer(ring);
            EXPECT_TRUE(late.published);
            EXPECT_EQ(late.waitsAfter, 0);
            EXPECT_EQ(stepped.device->CountCalls("DisableScissor"), scissors);
            ASSERT_EQ(stepped.device->drawnInputs.size(), 2u);
            // The range's eight fields follow the five leading values and the stream's two.
            const std::vector<uint64_t>& drawn = stepped.device->drawnInputs[1];
            ASSERT_EQ(drawn.size(), 15u);
            EXPECT_EQ(std::vector<uint64_t>(drawn.begin() + 7, drawn.end()),
                shortRecord ? (std::vector<uint64_t>{255, shortLater.firstIndexByte, shortLater.indexCount, 0, 0, 0, 0, 0}) : (std::vector<uint64_t>{kPrimitiveLines, 4, 2, 5, 6, 7, 8, 9}));
            EXPECT_EQ(stepped.worker.GetLastCommand(), kGfxCmd_Quit);
            // The quit after a record at the end starts the next lap.
            EXPECT_EQ(ring.GetReadBase(), atTheRingsEnd ? kRingSize : 0u);
            EXPECT_EQ(capture.Records().size(), 0u);
        }
    }
}

// However long a run of one-range draws of the kept input, the read count goes back to the
// writer after every so many commands, as after any others: at each draw the published count
// is the end of the last command whose number (from 1) is a multiple of the release count.
// The draws are written as counted commands, as the client's records (the range alone), as
// its short records (two words) and as both records in turns. Runs of state binds between
// the draws, which the loop also takes in a run, give it back at the same count.
TEST(GfxDeviceWorkerRun, ARunOfKeptInputDrawsGivesTheRoomBackAtTheReleaseCount)
{
    constexpr int kRelease = GfxDeviceWorker::kCommandsPerRelease;
    const struct
    {
        const char* name;
        int oneRangeDraws;
        // A command after every so many one-range draws, ending a run there; 0 for none.
        int every;
        // How many commands (state binds) go there each time.
        int binds = 1;
    } cases[] = {
        {"one short of the release", kRelease - 2, 0},
        {"up to the release", kRelease - 1, 0},
        {"one past the release", kRelease, 0},
        {"over three releases", 3 * kRelease + 5, 0},
        {"runs broken by other commands", 3 * kRelease, 7},
        {"runs broken at the release", 2 * kRelease, kRelease - 1},
        {"runs of state binds over the release between the draws", 2 * kRelease, 9, kRelease + 5},
        {"runs of state binds up to the release after each draw", kRelease, 1, kRelease - 1},
    };
    for (const auto& c : cases)
    {
        for (const char* form : {"counted", "records", "short records", "records in turns"})
        {
            SCOPED_TRACE(testing::Message() << c.name << ", " << form);
            const std::string_view written = form;
            ThreadedStreamBuffer recorded(ThreadedStreamBuffer::kModeGrowable, 256, kMemGfxThread);
            GfxCommandWriter writer(recorded);
            DrawBuffersRange range;
            // The end of each command, by its number from 1.
            std::vector<uint32_t> ends = {0};
            // The number of each draw's command, by its index count.
            std::vector<int> drawCommands;
            range.indexCount = 0;
            WriteWholeDraw(writer, range);
            ends.push_back(recorded.GetWritePosition());
            drawCommands.push_back(1);
            for (int i = 1; i <= c.oneRangeDraws; ++i)
            {
                range.indexCount = uint32_t(i);
                if (written == "records" || (written == "records in turns" && i % 2 == 0))
                    writer.Write(range);
                else if (written != "counted")
                {
                    for (const uint32_t word : {0x80000000u + uint32_t(range.topology) + (range.indexCount << 8), range.firstIndexByte})
                        writer.Write(word);
                }
                else
                    writer.WriteCommandWithArrays<kGfxCmd_DrawBuffersWithLastInput>(std::make_tuple(GfxArray(&range, 1)), 1u);
                ends.push_back(recorded.GetWritePosition());
                drawCommands.push_back(int(ends.size()) - 1);
                if (c.every != 0 && i % c.every == 0)
                    for (int bind = 0; bind < c.binds; ++bind)
                    {
                        writer.WriteCommand<kGfxCmd_DisableScissor>();
                        ends.push_back(recorded.GetWritePosition());
                    }
            }
            writer.WriteCommand<kGfxCmd_Quit>();
            std::vector<int32_t> words(recorded.GetUsedSize() / sizeof(int32_t));
            std::memcpy(words.data(), recorded.GetReadBuffer(), words.size() * sizeof(int32_t));

            SteppedWorker stepped;
            ThreadedStreamBuffer stream(words.data(), uint32_t(words.size() * sizeof(int32_t)));
            struct Seen
            {
                ThreadedStreamBuffer* stream;
                std::vector<uint32_t> published;
            } seen{&stream, {}};
            stepped.device->drawHookData = &seen;
            stepped.device->drawHook = [](void* data) {
                Seen& s = *static_cast<Seen*>(data);
                s.published.push_back(s.stream->GetPublishedReadCount());
            };
            LogCapture capture;
            stepped.worker.RunCommandBuffer(stream);
            ASSERT_EQ(stepped.device->drawnIndexCounts.size(), size_t(c.oneRangeDraws + 1));
            ASSERT_EQ(seen.published.size(), drawCommands.size());
            for (size_t d = 0; d < drawCommands.size(); ++d)
            {
                EXPECT_EQ(stepped.device->drawnIndexCounts[d], uint32_t(d)) << "draw " << d;
                EXPECT_EQ(seen.published[d], ends[size_t((drawCommands[d] - 1) / kRelease * kRelease)]) << "draw " << d;
            }
            EXPECT_EQ(capture.Records().size(), 0u);
        }
    }
}

// A run of one-range draw records on the ring takes only what the writer has published,
// however the publish point falls (at a record's end, inside a record, on its first word,
// past the release count, at the ring's end), and goes on from there with nothing drawn
// twice or skipped; a run that reaches the ring's end goes on at the next lap's start.
// Every record is in the ring before the run starts: at each reader's wait the next point
// is published, then everything. A step is a count of records published whole and the
// bytes of the next one.
TEST(GfxDeviceWorkerRun, ARunOfRecordsTakesOnlyWhatIsPublishedAndGoesOnAfterIt)
{
    constexpr uint32_t kRingSize = 4096;
    constexpr int kRelease = GfxDeviceWorker::kCommandsPerRelease;
    struct Step
    {
        int records;
        uint32_t bytesOfTheNext;
    };
    const struct
    {
        const char* name;
        int records;
        // Records that lie before the ring's end, the rest on the next lap; 0 for a run that
        // lies in one lap.
        int beforeTheRingsEnd;
        std::vector<Step> steps;
    } cases[] = {
        {"all published", 20, 0, {}},
        {"published to a record's end", 20, 0, {{5, 0}}},
        {"published inside a record", 20, 0, {{5, 12}}},
        {"published to a record's first word", 20, 0, {{5, 4}}},
        {"published to a record's last word but one", 20, 0, {{5, 28}}},
        {"published a record at a time", 6, 0, {{1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}}},
        {"published short of the release count", kRelease + 6, 0, {{kRelease - 3, 0}}},
        {"published past the release count", kRelease + 6, 0, {{kRelease + 2, 0}, {kRelease + 4, 8}}},
        {"all published across the ring's end", 16, 8, {}},
        {"published to the ring's end", 16, 8, {{8, 0}}},
        {"published before and after the ring's end", 16, 8, {{6, 20}, {11, 0}}},
        {"published past the release count across the ring's end", kRelease + 10, kRelease - 2, {{kRelease + 3, 0}}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        ThreadedStreamBuffer ring(ThreadedStreamBuffer::kModeThreaded, kRingSize, kMemGfxThread);
        GfxCommandWriter writer(ring);
        SteppedWorker stepped;
        // A run across the ring's end starts late in the ring: a first run reads commands
        // up to there and gives their room back, so that the next lap has room.
        if (c.beforeTheRingsEnd > 0)
        {
            while (ring.GetWritePosition() < kRingSize / 4)
                writer.WriteCommand<kGfxCmd_DisableScissor>();
            writer.WriteCommand<kGfxCmd_Quit>();
            writer.Submit();
            stepped.worker.RunCommandBuffer(ring);
            ring.PublishRead();
        }
        const auto written = [&ring] { return ring.GetWriteBase() + ring.GetWritePosition(); };
        const uint32_t firstDraw = written();
        DrawBuffersRange range;
        range.indexCount = 0;
        WriteWholeDraw(writer, range);
        int scissors = 0;
        for (; c.beforeTheRingsEnd > 0 && ring.GetWritePosition() < kRingSize - uint32_t(c.beforeTheRingsEnd) * kGfxOneRangeDrawRecordSize; ++scissors)
            writer.WriteCommand<kGfxCmd_DisableScissor>();
        ASSERT_EQ(ring.GetWritePosition() + uint32_t(c.beforeTheRingsEnd) * kGfxOneRangeDrawRecordSize, c.beforeTheRingsEnd > 0 ? kRingSize : ring.GetWritePosition());
        // Where each record starts, by its number from 1; its index count is that number.
        std::vector<uint32_t> starts = {firstDraw};
        for (int i = 1; i <= c.records; ++i)
        {
            starts.push_back(written());
            range.indexCount = uint32_t(i);
            writer.Write(range);
        }
        writer.WriteCommand<kGfxCmd_Quit>();
        struct Publisher
        {
            ThreadedStreamBuffer& ring;
            std::vector<uint32_t> points = {};
            size_t next = 0;
            int waits = 0;
            std::vector<uint32_t> published = {};
            // Publishes all but the bytes past `point`.
            void PublishTo(uint32_t point)
            {
                ring.SetPublishLag(ring.GetWriteBase() + ring.GetWritePosition() - point);
                ring.PublishWriteBatched(0);
            }
        } publisher{ring};
        for (const Step& step : c.steps)
            publisher.points.push_back(starts[size_t(step.records) + 1] + step.bytesOfTheNext);
        // Past the last step everything goes out; past a budget of waits with nothing left
        // to publish a quit goes in, so that a reader waiting for bytes never written fails
        // the test instead of hanging it.
        constexpr int kWaitBudget = 1000;
        ring.hookOwner = &publisher;
        ring.readerWaitHook = [](ThreadedStreamBuffer* stream) {
            Publisher& p = *static_cast<Publisher*>(stream->hookOwner);
            if (++p.waits > kWaitBudget)
            {
                p.ring.SetPublishLag(0);
                GfxCommandWriter(p.ring).WriteCommand<kGfxCmd_Quit>();
                p.ring.PublishWrite();
            }
            else if (p.next < p.points.size())
                p.PublishTo(p.points[p.next++]);
            else
            {
                p.ring.SetPublishLag(0);
                p.ring.PublishWrite();
            }
        };
        if (!publisher.points.empty())
            publisher.PublishTo(publisher.points[publisher.next++]);
        else
            ring.PublishWrite();
        stepped.device->drawHookData = &publisher;
        stepped.device->drawHook = [](void* data) {
            Publisher& p = *static_cast<Publisher*>(data);
            p.published.push_back(p.ring.GetPublishedWriteCount());
        };
        LogCapture capture;
        stepped.worker.RunCommandBuffer(ring);
        std::vector<uint32_t> expected(size_t(c.records) + 1);
        std::iota(expected.begin(), expected.end(), 0u);
        EXPECT_EQ(stepped.device->drawnIndexCounts, expected);
        ASSERT_EQ(publisher.published.size(), expected.size());
        // Each record was whole in what was published when it was drawn.
        for (size_t d = 1; d < expected.size(); ++d)
            EXPECT_GE(int32_t(publisher.published[d] - (starts[d] + kGfxOneRangeDrawRecordSize)), 0) << "record " << d;
        // One wait at each point short of everything, none after.
        EXPECT_EQ(publisher.waits, int(c.steps.size()));
        EXPECT_EQ(stepped.device->CountCalls("DisableScissor"), scissors + (c.beforeTheRingsEnd > 0 ? int(kRingSize / 4 / 4) : 0));
        EXPECT_EQ(stepped.worker.GetLastCommand(), kGfxCmd_Quit);
        EXPECT_EQ(ring.GetReadBase(), c.beforeTheRingsEnd > 0 ? kRingSize : 0u);
        EXPECT_EQ(capture.Records().size(), 0u);
    }
}

TEST(GfxDeviceWorkerRun, OneProgramCommandServesEveryQueuedJobInOrder)
{
    SteppedWorker stepped;
    GpuProgramCreateInfo info;
    GpuProgram* results[3] = {};
    GfxProgramCreationJob jobs[3];
    for (int i = 0; i < 3; ++i)
    {
        jobs[i].programType = 10 + i;
        jobs[i].createInfo = &info;
        jobs[i].result = &results[i];
        stepped.worker.QueueProgramCreation(&jobs[i]);
    }
    stepped.Run({kGfxCmd_CreateGpuProgram, kGfxCmd_CreateGpuProgram, kGfxCmd_Quit});
    EXPECT_EQ(stepped.device->createdPrograms, (std::vector<int>{10, 11, 12}));
    for (GfxProgramCreationJob& job : jobs)
        job.done.Wait();  // each was signalled once
}

class GfxDisplayListTest : public GfxDeviceClientTest
{
protected:
    void SetUp() override
    {
        GfxDeviceClientTest::SetUp();
        client = static_cast<GfxDeviceClient*>(CreateGfxDeviceForThreadingMode(kGfxRendererNull, kGfxThreadingModeNonThreadedClient));
        real = s_LastDevice;
    }
    void TearDown() override
    {
        delete client;
        GfxDeviceClientTest::TearDown();
    }
    GfxDeviceClient* client = nullptr;
    UploadRecordingDevice* real = nullptr;
};

TEST_F(GfxDisplayListTest, PatchedMatricesTakeTheSheetsValuesAndIdentitiesForTheRest)
{
    TwoMatrices source;
    // A recorded world matrix whose value is refreshed from the sheet at each call.
    ASSERT_TRUE(client->BeginRecording());
    client->SetWorldMatrix(Matrix4x4f::identity);
    GpuPatchRecord record;
    record.position = 4;  // after the command id
    record.property = 77;
    record.required = 1;
    client->GetCurrentContext().patches.records[kGpuPatchMatrix].push_back(record);
    client->GetCurrentContext().patches.totals[kGpuPatchMatrix] = 1;
    GfxDisplayList* list = nullptr;
    ASSERT_TRUE(client->EndRecording(&list, &source));
    EXPECT_EQ(real->GetWorldMatrix().m_Data[0], 10.0f);
    EXPECT_EQ(real->GetWorldMatrix().m_Data[15], 25.0f);
    list->Release();

    // An array of four over a property of two elements.
    ASSERT_TRUE(client->BeginRecording());
    record.position = 0;
    record.required = 4;
    client->GetCurrentContext().patches.records[kGpuPatchMatrix].push_back(record);
    client->GetCurrentContext().patches.totals[kGpuPatchMatrix] = 4;
    ASSERT_TRUE(client->EndRecording(&list, nullptr));
    ThreadedDisplayList* threaded = static_cast<ThreadedDisplayList*>(list);
    std::vector<uint8_t> block(threaded->GetPatchBlockSize(kGpuPatchMatrix));
    ASSERT_EQ(block.size(), 4u * 64u);
    threaded->FillPatchValues(&source, client->GetBuiltinParams(), kGpuPatchMatrix, block.data());
    Matrix4x4f filled[4];
    std::memcpy(static_cast<void*>(filled), block.data(), sizeof(filled));
    EXPECT_EQ(filled[0].m_Data[1], 11.0f);
    EXPECT_EQ(filled[1].m_Data[1], 21.0f);
    for (int i = 2; i < 4; ++i)
        for (int k = 0; k < 16; ++k)
            EXPECT_EQ(filled[i].m_Data[k], (k % 5 == 0) ? 1.0f : 0.0f);
    list->Release();
}

TEST_F(GfxDisplayListTest, AMissingFloatPropertyReplaysAsZeros)
{
    ASSERT_TRUE(client->BeginRecording());
    GpuPatchRecord record;
    record.property = 1234;
    record.required = 3;
    client->GetCurrentContext().patches.records[kGpuPatchFloat].push_back(record);
    client->GetCurrentContext().patches.totals[kGpuPatchFloat] = 3;
    GfxDisplayList* list = nullptr;
    ASSERT_TRUE(client->EndRecording(&list, nullptr));
    ThreadedDisplayList* threaded = static_cast<ThreadedDisplayList*>(list);
    std::vector<uint8_t> block(threaded->GetPatchBlockSize(kGpuPatchFloat), 0xAB);
    ASSERT_EQ(block.size(), 12u);
    TwoMatrices source;
    threaded->FillPatchValues(&source, client->GetBuiltinParams(), kGpuPatchFloat, block.data());
    EXPECT_EQ(block, std::vector<uint8_t>(12, 0));
    list->Release();
}

TEST_F(GfxDisplayListTest, ARecordingThatUploadsATextureRunsOnceAndIsNotKept)
{
    ASSERT_TRUE(client->BeginRecording());
    const uint8_t pixels[16] = {};
    client->UploadTexture2D(TextureID(5), kTexDim2D, pixels, sizeof(pixels), 2, 2, GraphicsFormat(4), 1, 0);
    EXPECT_TRUE(real->uploads.empty());
    GfxDisplayList* list = nullptr;
    EXPECT_FALSE(client->EndRecording(&list, nullptr));
    EXPECT_EQ(list, nullptr);
    EXPECT_EQ(real->uploads.size(), 1u);
}

TEST_F(GfxDisplayListTest, AListLeavesItsStencilBitsAndDrawsAreNotRecorded)
{
    ASSERT_TRUE(client->BeginRecording());
    client->SetStencilRefBits(6);
    // Draws take the threaded gate: on this client they run at once, outside the list.
    client->DrawBuffers(nullptr, 2, nullptr, 0, nullptr, 0, nullptr);
    GfxDisplayList* list = nullptr;
    ASSERT_TRUE(client->EndRecording(&list, nullptr));
    const int drawsAtRecording = real->CountCalls("DrawBuffers");
    client->SetStencilRefBits(0);
    list->Call(nullptr);
    EXPECT_EQ(client->GetStencilRefBits(), 6u);
    EXPECT_EQ(real->CountCalls("DrawBuffers"), drawsAtRecording);
    list->Release();

    ASSERT_TRUE(client->BeginRecording());
    ASSERT_TRUE(client->EndRecording(&list, nullptr));
    client->SetStencilRefBits(9);
    list->Call(nullptr);
    EXPECT_EQ(client->GetStencilRefBits(), 0u);
    list->Release();
}

TEST_F(GfxDeviceClientTest, AListCalledThroughTheRingOutlivesItsCallersReference)
{
    GfxDeviceClient* client = static_cast<GfxDeviceClient*>(CreateGfxDeviceForThreadingMode(kGfxRendererNull, kGfxThreadingModeThreaded));
    UploadRecordingDevice* real = s_LastDevice;
    ASSERT_TRUE(client->BeginRecording());
    client->SetViewport(RectInt{7, 7, 7, 7});
    client->DisableScissor();
    GfxDisplayList* list = nullptr;
    ASSERT_TRUE(client->EndRecording(&list, nullptr));
    list->Call(nullptr);
    list->Call(nullptr);
    list->Release();
    client->Finish();
    EXPECT_EQ(real->CountCalls("SetViewport"), 3);
    EXPECT_EQ(real->CountCalls("DisableScissor"), 3);
    delete client;
}

TEST_F(GfxDeviceClientTest, DynamicChunksCrossOnceAndEmptyChunksAreDropped)
{
    SetDynamicVBOFactory(&TestDynamicVBO::Create);
    GfxDeviceClient* client = static_cast<GfxDeviceClient*>(CreateGfxDeviceForThreadingMode(kGfxRendererNull, kGfxThreadingModeThreaded));
    DynamicVBO& vbo = client->GetDynamicVBO();
    void* vertices = nullptr;
    void* indices = nullptr;
    // Four vertices, no indices: sent with the vertex bytes only.
    ASSERT_TRUE(vbo.GetChunk(8, 4, 0, 0, &vertices, &indices));
    std::memset(vertices, 0x11, 32);
    vbo.ReleaseChunk(4, 0);
    vbo.DrawChunk();
    // Six indices asked for, none written: dropped, and its draw records nothing.
    ASSERT_TRUE(vbo.GetChunk(8, 4, 6, 0, &vertices, &indices));
    vbo.ReleaseChunk(4, 0);
    vbo.DrawChunk();
    // No vertices: dropped.
    ASSERT_TRUE(vbo.GetChunk(8, 4, 0, 0, &vertices, &indices));
    vbo.ReleaseChunk(0, 0);
    vbo.DrawChunk();
    client->Finish();
    TestDynamicVBO* real = TestDynamicVBO::Last();
    ASSERT_NE(real, nullptr);
    EXPECT_EQ(real->chunks, 1);
    EXPECT_EQ(real->draws, 1);
    EXPECT_EQ(real->releasedVertices, 4);
    EXPECT_EQ(real->vertices, std::vector<uint8_t>(32, 0x11));
    delete client;
    SetDynamicVBOFactory(nullptr);
}

TEST_F(GfxDisplayListTest, AChunkForAnInvalidDeviceIsConsumedAndTheStreamStaysInStep)
{
    SetDynamicVBOFactory(&TestDynamicVBO::Create);
    ASSERT_TRUE(client->BeginRecording());
    void* vertices = nullptr;
    void* indices = nullptr;
    // Large enough to be streamed in several pieces.
    ASSERT_TRUE(client->GetDynamicVBO().GetChunk(4, 3000, 6, 0, &vertices, &indices));
    client->GetDynamicVBO().ReleaseChunk(3000, 6);
    client->SetViewport(RectInt{2, 2, 2, 2});
    GfxDisplayList* list = nullptr;
    ASSERT_TRUE(client->EndRecording(&list, nullptr));
    ASSERT_NE(TestDynamicVBO::Last(), nullptr);
    EXPECT_EQ(TestDynamicVBO::Last()->chunks, 1);
    real->valid = false;
    LogCapture capture;
    list->Call(nullptr);
    EXPECT_EQ(TestDynamicVBO::Last()->chunks, 1);
    EXPECT_EQ(real->CountCalls("SetViewport"), 2);
    EXPECT_EQ(capture.Records().size(), 0u);
    list->Release();
    SetDynamicVBOFactory(nullptr);
}
