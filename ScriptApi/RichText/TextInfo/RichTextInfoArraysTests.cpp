// Capacity changes of the text-info arrays: block sizes and what a resize keeps.

#include "ScriptApi/RichText/TextInfo/RichTextInfoArrays.h"

#include <gtest/gtest.h>

#include "Platform/ScriptRuntime/ScriptRuntime.h"

namespace
{
using namespace RichText;

class RichTextInfoArraysTest : public ::testing::Test
{
protected:
    // Arrays are runtime objects, so every test runs inside a domain of its own, started before
    // its body and shut down after it.
    void SetUp() override { ScriptRuntime::InitializeDomain("Rich text info array tests"); }
    void TearDown() override { ScriptRuntime::Shutdown(); }
};

TEST_F(RichTextInfoArraysTest, BlockSizes)
{
    // A size of 0 still gives one entry because block doubling starts at 1, and 1025 is past the
    // doubling range, so it becomes 1025 + 256 = 1281.
    const struct
    {
        int32_t size;
        bool blocks;
        int32_t length;
    } cases[] = {
        {1024, true, 1024}, {1025, true, 1281}, {5, true, 8}, {5, false, 5}, {8, true, 8}, {1, true, 1}, {0, true, 1}, {2000, false, 2000},
    };
    for (const auto& c : cases)
    {
        // Length 3 is no case's expected length, so each case has to reallocate.
        ScriptRuntime::Ref<ScriptRuntime::Array<int32_t>> array = ScriptRuntime::NewArray<int32_t>(3);
        RichTextInfoResize(array, c.size, c.blocks);
        EXPECT_EQ(array->Length(), c.length) << c.size << " " << c.blocks;
        ScriptRuntime::Ref<ScriptRuntime::Array<int32_t>> grown = ScriptRuntime::NewArray<int32_t>(3);
        // The overload without a flag sizes in blocks, so it can only agree with the cases that
        // ask for them.
        if (c.blocks)
        {
            RichTextInfoResize(grown, c.size);
            EXPECT_EQ(grown->Length(), c.length) << c.size;
        }
    }
}

TEST_F(RichTextInfoArraysTest, ResizingKeepsTheLeadingEntriesAndSparesAnArrayOfTheRightLength)
{
    ScriptRuntime::Ref<ScriptRuntime::Array<int32_t>> array = ScriptRuntime::NewArray<int32_t>(4);
    for (int32_t i = 0; i < 4; ++i)
        (*array)[i] = i + 10;
    RichTextInfoResize(array, 6);
    ASSERT_EQ(array->Length(), 8);
    EXPECT_EQ((*array)[3], 13);
    EXPECT_EQ((*array)[4], 0);

    // The length is already 8, so the call returns early and the array object itself must be the
    // same one.
    ScriptRuntime::Array<int32_t>* same = array.Get();
    RichTextInfoResize(array, 8, false);
    EXPECT_EQ(array.Get(), same);
    RichTextInfoResize(array, 2, false);
    ASSERT_EQ(array->Length(), 2);
    EXPECT_EQ((*array)[1], 11);

    // A null reference is accepted and becomes a new array, here 3 rounded up to 4.
    ScriptRuntime::Ref<ScriptRuntime::Array<int32_t>> none;
    RichTextInfoResize(none, 3, true);
    EXPECT_EQ(none->Length(), 4);
}
} // namespace
