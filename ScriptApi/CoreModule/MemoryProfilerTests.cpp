// The memory profiler's script side: the packed metadata and the one-time snapshot
// notification.

#include "ScriptApi/CoreModule/MemoryProfiler.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Scripting/ScriptHostTestFixture.h"

namespace MemoryProfilerScriptTests
{
// The handlers are plain functions without captured state, so they take their input from these
// globals and leave their results here.
std::vector<std::string> s_Finished;
// A null text makes FillMetadata leave the field alone, which exercises the replacement of null
// texts in PrepareMetadata.
const char* s_Content = nullptr;
const char* s_Platform = nullptr;

void FillMetadata(ScriptRuntime::Ref<NuvroEngine::Profiling::Memory::Experimental::MemoryProfilerMetaData> data)
{
    if (s_Content != nullptr)
        data->m_Content = System::String::New(s_Content);
    if (s_Platform != nullptr)
        data->m_Platform = System::String::New(s_Platform);
}

void NoteFinished(ScriptRuntime::Ref<System::String> path, bool result)
{
    s_Finished.push_back(path->ToUtf8() + (result ? " written" : " failed"));
}
} // namespace MemoryProfilerScriptTests

namespace
{
using namespace MemoryProfilerScriptTests;
using NuvroEngine::Profiling::Memory::Experimental::MemoryProfiler;

class MemoryProfilerScriptTest : public ScriptHostTest
{
protected:
    void SetUp() override
    {
        ScriptHostTest::SetUp();
        // The globals outlive a test, so leftovers from an earlier one would otherwise show up in
        // the comparisons.
        s_Finished.clear();
        s_Content = s_Platform = nullptr;
    }
    static std::vector<uint8_t> Bytes(const ScriptRuntime::Ref<ScriptRuntime::Array<uint8_t>>& array) { return std::vector<uint8_t>(array->begin(), array->end()); }
};

TEST_F(MemoryProfilerScriptTest, MetadataIsPackedAsLengthsAndUtf16Units)
{
    // Has to run before the collect handler is set below.
    EXPECT_EQ(0, MemoryProfiler::PrepareMetadata()->Length()) << "no handler, no metadata";

    MemoryProfiler::collectMetaDataHandler() = &FillMetadata;
    // Null texts leave three zero integers, 12 bytes. "ab" and "c" take 4 + 4 + 4 + 2 bytes plus
    // the closing 4, so 18.
    struct Case
    {
        const char* content;
        const char* platform;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {nullptr, nullptr, std::vector<uint8_t>(12, 0)},
        {"ab", "c", {2, 0, 0, 0, 'a', 0, 'b', 0, 1, 0, 0, 0, 'c', 0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases)
    {
        // The two cases differ in size, so 12 or 18 tells which one failed.
        SCOPED_TRACE(c.bytes.size());
        s_Content = c.content;
        s_Platform = c.platform;
        EXPECT_EQ(c.bytes, Bytes(MemoryProfiler::PrepareMetadata()));
    }
}

TEST_F(MemoryProfilerScriptTest, WritesStopAtTheArraysEnd)
{
    // One byte more than an integer needs, so the untouched 0 at index 4 shows where the write
    // ends.
    auto bytes = ScriptRuntime::NewArray<uint8_t>(5);
    EXPECT_EQ(4, MemoryProfiler::WriteIntToBytes(bytes.Get(), 0, 0x01020304));
    EXPECT_EQ((std::vector<uint8_t>{4, 3, 2, 1, 0}), Bytes(bytes));
    EXPECT_EQ(4, MemoryProfiler::WriteStringToBytes(bytes.Get(), 4, System::String::New("").Get())) << "an empty text writes nothing";
    // An integer at position 2 needs indexes 2 to 5, but the last one is 4.
    EXPECT_THROW(MemoryProfiler::WriteIntToBytes(bytes.Get(), 2, 7), ScriptRuntime::ScriptException);
    EXPECT_THROW(MemoryProfiler::WriteStringToBytes(bytes.Get(), 0, nullptr), ScriptRuntime::ScriptException);
}

TEST_F(MemoryProfilerScriptTest, TheFinishedHandlerIsToldOnce)
{
    // With no handler set this call must do nothing, so "before" may not appear in the result.
    MemoryProfiler::FinalizeSnapshot(System::String::New("before"), true);
    MemoryProfiler::snapshotFinishedHandler() = &NoteFinished;
    MemoryProfiler::FinalizeSnapshot(System::String::New("snap"), true);
    // The previous call cleared the handler, so "again failed" is not recorded.
    MemoryProfiler::FinalizeSnapshot(System::String::New("again"), false);
    EXPECT_EQ(std::vector<std::string>{"snap written"}, s_Finished);
}
} // namespace
