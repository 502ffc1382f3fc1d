/*
 * Tests the tag registry through its public functions: seeded ids, spelling, new words, concurrent
 * registration and the pass type read from a tag map. Every test runs on a registry of its own, so
 * expected ids can be written as constants. Within a test the order of calls matters, because each
 * new word takes the next id.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "Runtime/Shaders/ShaderTags.h"

namespace
{
// Rebuilding the registry around each test makes the first new word get id 28 again, whatever
// earlier tests registered.
class ShaderTagTest : public ::testing::Test
{
protected:
    void SetUp() override { ShaderTag::InitializeRegistry(); }
    void TearDown() override { ShaderTag::CleanupRegistry(); }
};
}

TEST_F(ShaderTagTest, FixedWordsHaveFixedIdsAndCompareWithoutCase)
{
    struct Case
    {
        const char* word;
        int32_t id;
        const char* name;
    };
    // The expected name is the first registered spelling: "VERTEX" reads back as "Vertex" because
    // the fixed word came before the pass-type word.
    const Case cases[] = {
        {"lightmode", kShaderTagLightMode, "LIGHTMODE"},
        {"LIGHTMODE", kShaderTagLightMode, "LIGHTMODE"},
        {"vertex", kShaderTagVertex, "Vertex"},
        {"VERTEX", kShaderTagVertex, "Vertex"},
        {"shadowcaster", kShaderTagShadowCaster, "SHADOWCASTER"},
        {"renderpipeline", kShaderTagRenderPipeline, "RenderPipeline"},
        {"RenderType", kShaderTagRenderType, "RenderType"},
        {"ALWAYS", 18, "ALWAYS"},
        {"forwardadd", 20, "FORWARDADD"},
        {"SRPDefaultUnlit", 27, "SRPDEFAULTUNLIT"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.word);
        EXPECT_EQ(ShaderTag::GetTagID(c.word).id, c.id);
        EXPECT_EQ(ShaderTag::GetTagName(ShaderTagID{c.id}), c.name);
    }
    // Ids below 18 belong to pass types whose word was already a fixed one, such as pass type 8
    // sharing id 2 with "SHADOWCASTER"; the others count up from 18.
    const int32_t passTypeIds[kPassTypeCount] = {18, 4, 5, 6, 19, 20, 21, 22, 2, 3, 23, 24, 25, 26, 27};
    for (int passType = 0; passType < kPassTypeCount; ++passType)
        EXPECT_EQ(ShaderTag::GetPassTypeTag(passType).id, passTypeIds[passType]) << passType;
}

TEST_F(ShaderTagTest, EmptyUnknownAndNewWords)
{
    EXPECT_EQ(ShaderTag::GetTagID("").id, 0);
    EXPECT_EQ(ShaderTag::GetTagName(ShaderTagID{0}), "");
    // The empty word registered nothing: the first new word still gets 28.
    EXPECT_EQ(ShaderTag::GetTagID("Opaque").id, kShaderTagFirstFree);
    EXPECT_EQ(ShaderTag::GetTagID("OPAQUE").id, kShaderTagFirstFree);
    EXPECT_EQ(ShaderTag::GetTagName(ShaderTagID{kShaderTagFirstFree}), "Opaque");
    EXPECT_EQ(ShaderTag::GetTagID("Transparent").id, kShaderTagFirstFree + 1);
    // Ids 28 and 29 are taken by now, so 30 is the first id without a word.
    EXPECT_EQ(ShaderTag::GetTagName(ShaderTagID{kShaderTagFirstFree + 2}), "<unknown tag>");
    EXPECT_EQ(ShaderTag::GetTagName(ShaderTagID{-5}), "<unknown tag>");
}

TEST_F(ShaderTagTest, ThreadsRegisteringOneWordShareOneId)
{
    constexpr int kThreads = 8;
    // A start gate: each thread counts itself in and spins until the count is zero, so the
    // registrations overlap as much as possible.
    std::atomic<int> waiting{kThreads};
    // Sized up front so that each thread writes only its own element; -1 matches no registered id.
    std::vector<int32_t> ids(kThreads, -1);
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i)
    {
        threads.emplace_back([&, i] {
            waiting.fetch_sub(1);
            while (waiting.load() > 0)
                std::this_thread::yield();
            // Each thread spells the word differently; case does not make a new word.
            ids[size_t(i)] = ShaderTag::GetTagID(i % 2 == 0 ? "Geometry" : "GEOMETRY").id;
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    for (int32_t id : ids)
        EXPECT_EQ(id, kShaderTagFirstFree);
    // Getting 29 shows that the threads that lost the race used up no ids.
    EXPECT_EQ(ShaderTag::GetTagID("Overlay").id, kShaderTagFirstFree + 1);
}

TEST_F(ShaderTagTest, PassTypeOfATagMap)
{
    SerializedTagMap tags;
    EXPECT_EQ(GetPassTypeFromTags(4, tags), 4);
    // "ForwardBase" is pass type 4; the default passed next is 0, so a result of 4 can only come
    // from the map.
    tags.m_Tags[ShaderTag::GetTagID("LightMode")] = ShaderTag::GetTagID("ForwardBase");
    EXPECT_EQ(GetPassTypeFromTags(0, tags), 4);
    // Replaces the value under the same key with a word that is registered but is no pass type.
    tags.m_Tags[ShaderTag::GetTagID("LightMode")] = ShaderTag::GetTagID("MyOwnPass");
    EXPECT_EQ(GetPassTypeFromTags(0, tags), kPassTypeNeverExecuted);
}
