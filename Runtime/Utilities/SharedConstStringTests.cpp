/*
 * Tests the common-string block and the shared string that builds on it. The first tests pin the
 * block's layout and its lookup. The next ones follow a string through pooled text, heap text,
 * copying, reset and self-assignment, watching the pointer and the copy count. The last two copy
 * and drop strings on several threads.
 */
#include "Runtime/Utilities/SharedConstString.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "Runtime/Utilities/CommonStrings.h"

namespace
{
TEST(CommonStrings, BlockHoldsTheNamesAtTheirFileFormatOffsets)
{
    EXPECT_EQ(sizeof(TypeTreeCommonStrings), 1153u);
    // "m_PrefabAsset" starts at 1138 and has 13 characters, so byte 1151 is its terminator and
    // byte 1152 is the separate empty text.
    EXPECT_EQ(TypeTreeCommonStrings[1151], 0);
    EXPECT_EQ(TypeTreeCommonStrings[1152], 0);
    int names = 0;
    // Steps from name to name by length plus terminator: "AABB" at 0 is followed by a name at 5.
    for (size_t position = 0; position < kCommonStringsNameBytes; position += std::strlen(TypeTreeCommonStrings + position) + 1)
        ++names;
    EXPECT_EQ(names, kCommonStringsNameCount);

    struct
    {
        const char* name;
        int32_t offset;
    } const offsets[] = {{"AABB", 0}, {"Array", 49}, {"int", 222}, {"m_Script", 490}, {"SInt32", 807},
                         {"string", 840}, {"UInt32", 914}, {"unsigned int", 934}, {"m_PrefabAsset", 1138}, {"", 1152}};
    const CommonStringRegistry& registry = GetCommonStringRegistry();
    for (const auto& row : offsets)
    {
        // The temporary string puts the characters at an address outside the block, so the lookup
        // has to match by content and not by pointer.
        EXPECT_EQ(registry.FindOffset(std::string(row.name).c_str()), row.offset) << row.name;
        EXPECT_STREQ(TypeTreeCommonStrings + row.offset, row.name);
    }
}

TEST(CommonStrings, FindReturnsPooledCopiesAndLeavesBlockPointersAlone)
{
    const CommonStringRegistry& registry = GetCommonStringRegistry();
    const std::string name = "m_Name";
    const char* pooled = registry.Find(name.c_str());
    ASSERT_NE(pooled, nullptr);
    EXPECT_TRUE(IsCommonStringPointer(pooled));
    EXPECT_STREQ(pooled, "m_Name");

    // A pointer into the middle of a name is returned as it is.
    const char* middle = pooled + 2;
    EXPECT_EQ(registry.Find(middle), middle);
    EXPECT_EQ(registry.Find(nullptr), nullptr);
    // Only a whole name in the same letter case matches; a longer text that begins with a common
    // name does not.
    EXPECT_EQ(registry.Find("m_NameX"), nullptr);
    EXPECT_EQ(registry.Find("m_nAME"), nullptr);
}

TEST(SharedConstString, CommonNamesPointIntoTheBlockAndAreNeverCounted)
{
    SharedConstString name;
    // The temporary is gone after this statement, so the checks below hold only because the string
    // points into the block and not at its argument.
    name.Assign(std::string("m_Name").c_str(), kMemString);
    EXPECT_TRUE(name.IsPooled());
    EXPECT_EQ(name.c_str(), GetCommonStringRegistry().Find("m_Name"));
    SharedConstString copy(name);
    EXPECT_EQ(copy.c_str(), name.c_str());
    EXPECT_EQ(copy.GetRefCount(), 0);
}

TEST(SharedConstString, HeapTextIsSharedByCopiesAndFreedOnce)
{
    // Allocated with new so that the first copy can be deleted while the second still uses the
    // text.
    SharedConstString* first = new SharedConstString("fifteen-letters", kMemTest);
    EXPECT_FALSE(first->IsPooled());
    EXPECT_EQ(first->length(), 15u);
    EXPECT_EQ(first->GetRefCount(), 1);
    SharedConstString* second = new SharedConstString(*first);
    EXPECT_EQ(second->c_str(), first->c_str());
    EXPECT_EQ(first->GetRefCount(), 2);
    delete first;
    // The first copy's Release lowered the count from 2 to 1 and left the block alone; deleting
    // the second frees it.
    EXPECT_EQ(second->GetRefCount(), 1);
    EXPECT_STREQ(second->c_str(), "fifteen-letters");
    delete second;
}

TEST(SharedConstString, InitGivesThePooledEmptyText)
{
    // Starts with a heap text so that Init has a counted block to drop before it switches to the
    // pooled one.
    SharedConstString text("something unusual", kMemTest);
    text.Init();
    EXPECT_STREQ(text.c_str(), "");
    EXPECT_TRUE(text.IsPooled());
    EXPECT_TRUE(text.empty());
    SharedConstString fresh;
    EXPECT_EQ(fresh.c_str(), text.c_str());
}

TEST(SharedConstString, SelfAssignmentKeepsTheText)
{
    SharedConstString text("not a common name", kMemTest);
    SharedConstString& alias = text;
    // Assign retains before it releases, so the count goes 1, 2, 1. Releasing first would free the
    // text about to be kept.
    text = alias;
    EXPECT_STREQ(text.c_str(), "not a common name");
    EXPECT_EQ(text.GetRefCount(), 1);
    // Here the source is a raw pointer into the string's own block. Assign copies it into a new
    // block with a count of 1 before the old block is freed.
    text.Assign(text.c_str(), kMemTest);
    EXPECT_STREQ(text.c_str(), "not a common name");
    EXPECT_EQ(text.GetRefCount(), 1);
}

TEST(SharedConstString, CopiesMayBeTakenAndDroppedOnSeveralThreads)
{
    SharedConstString shared("shared across threads", kMemTest);
    // While a copy exists the count is at least 2, since shared holds one reference throughout, so
    // no drop in the loop can free the text.
    auto churn = [&shared] {
        for (int i = 0; i < 10000; ++i)
        {
            SharedConstString copy(shared);
            EXPECT_EQ(copy.c_str()[0], 's');
        }
    };
    std::thread a(churn);
    std::thread b(churn);
    a.join();
    b.join();
    // Every increment was paired with a decrement; a lost update would leave a different count.
    EXPECT_EQ(shared.GetRefCount(), 1);
}

// Each thread reads its copy's text and drops it; whichever drops last frees the text, and
// every other thread's reads must be finished by then (a race the thread sanitizer reports
// if the last drop does not wait for the earlier ones).
TEST(SharedConstString, TheLastCopyMayBeDroppedOnAnyThread)
{
    // With one thread the count is already 1 and Release frees without a decrement. With more
    // threads, drops also go through the atomic subtraction.
    const struct
    {
        int threads;
        int rounds;
    } cases[] = {{1, 200}, {2, 200}, {4, 100}};
    for (const auto& c : cases)
        for (int round = 0; round < c.rounds; ++round)
        {
            // The vector copies the temporary into each element. The temporary is destroyed at the
            // end of the statement, so with 4 threads the count settles at 4.
            std::vector<SharedConstString> copies(size_t(c.threads), SharedConstString("dropped last on some thread", kMemTest));
            EXPECT_EQ(copies[0].GetRefCount(), c.threads) << c.threads;
            std::vector<size_t> lengths(size_t(c.threads));
            std::vector<std::thread> threads;
            for (int t = 0; t < c.threads; ++t)
                threads.emplace_back([&copies, &lengths, t] {
                    // The length has to be read before Release, which clears the pointer. Each
                    // thread touches only its own elements of the two vectors, and what they share
                    // is the text block.
                    lengths[size_t(t)] = copies[size_t(t)].length();
                    copies[size_t(t)].Release();
                });
            for (std::thread& thread : threads)
                thread.join();
            for (size_t length : lengths)
                EXPECT_EQ(length, 27u) << c.threads;
        }
}
} // namespace
