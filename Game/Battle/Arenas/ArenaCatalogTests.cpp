// The arena catalog as the engine makes it: the list an asset without one gets, the
// lookup by id that keeps the earlier of two entries, the random pick over seeded engine
// numbers, the id counter and an entry's defaults.

#include "Game/Battle/Arenas/ArenaCatalog.h"

#include <gtest/gtest.h>

#include <cstring>

#include "Runtime/Nova/ScriptableObjectCreation.h"
#include "PlatformBindings/Core/MathBindings.h"
#include "Runtime/ScriptBindings/ScriptLoopTestFixture.h"
#include "ScriptApi/CoreModule/Random.h"

namespace
{
using Game::Battle::ArenaCatalog;
using Game::Battle::ArenaEntry;
using ScriptRuntime::Ref;

// Gives each test a fresh catalog made through the engine's CreateInstance, so that OnEnable has
// already run and AddArena can add to the list at once.
class ArenaCatalogTest : public ScriptLoopTest
{
protected:
    void SetUp() override
    {
        ScriptLoopTest::SetUp();
        // The engine calls behind CreateInstance and Random have to be registered before the
        // catalog is created and before a test draws a number.
        RegisterScriptableObjectInternalCalls();
        RegisterRandomInternalCalls();
        m_Catalog = NuvroEngine::ScriptableObject::CreateInstance<ArenaCatalog>();
        ASSERT_NE(nullptr, m_Catalog.Get());
    }
    void TearDown() override
    {
        NuvroEngine::Object::DestroyImmediate(m_Catalog.Get(), true);
        m_Catalog = nullptr;
        ScriptLoopTest::TearDown();
    }
    Ref<ArenaEntry> AddArena(int32_t id, const char* label)
    {
        Ref<ArenaEntry> entry = ScriptRuntime::New<ArenaEntry>();
        entry->m_Id = id;
        entry->m_Label = System::String::New(label);
        // Written straight to the list: neither the id nor the label is checked, which is how a
        // test can add two entries with one id.
        m_Catalog->m_Arenas->Add(entry);
        return entry;
    }

    Ref<ArenaCatalog> m_Catalog;
};

TEST_F(ArenaCatalogTest, AnAssetWithoutAListGetsAnEmptyOneWhenEnabledAndKeepsAListItHas)
{
    ASSERT_NE(nullptr, m_Catalog->Arenas().Get());
    EXPECT_EQ(0, m_Catalog->Arenas()->Count());
    // Puts the catalog in the state of an asset saved without a list, then enables it by hand. The
    // second OnEnable further down finds a list with one entry and must leave it alone.
    m_Catalog->m_Arenas = nullptr;
    m_Catalog->OnEnable();
    ASSERT_NE(nullptr, m_Catalog->Arenas().Get());
    AddArena(4, "kept");
    m_Catalog->OnEnable();
    EXPECT_EQ(1, m_Catalog->Arenas()->Count());
}

TEST_F(ArenaCatalogTest, FindByIdGivesTheEarlierOfTwoEntriesOfOneIdAndNoneForAnUnknownId)
{
    AddArena(5, "first five");
    Ref<ArenaEntry> earlier = AddArena(4, "earlier four");
    AddArena(4, "later four");
    EXPECT_EQ(earlier.Get(), m_Catalog->FindById(4).Get());
    EXPECT_EQ(nullptr, m_Catalog->FindById(-1).Get());
    EXPECT_EQ(nullptr, m_Catalog->FindById(6).Get());
}

TEST_F(ArenaCatalogTest, TheRandomPickIsTheOnlyEntryOfOneAndNoneOfAnEmptyCatalog)
{
    EXPECT_EQ(nullptr, m_Catalog->RandomArena().Get());
    Ref<ArenaEntry> only = AddArena(7, "only");
    // With a single entry the range is 0 to 1 with 1 excluded, so every seed has to give index 0.
    for (int32_t seed : {0, 1, 42, -9})
    {
        NuvroEngine::Random::InitState(seed);
        EXPECT_EQ(only.Get(), m_Catalog->RandomArena().Get()) << seed;
    }
}

TEST_F(ArenaCatalogTest, TheRandomPickDrawsOneNumberFromTheSharedGeneratorOverTheWholeList)
{
    AddArena(1, "a");
    AddArena(2, "b");
    AddArena(3, "c");
    NuvroEngine::Random::InitState(11);
    // Makes the draw the catalog is expected to make, then keeps the generator's state after it.
    // Seeded the same way, RandomArena must pick the same index and leave the same state, which
    // shows that it took exactly one number.
    const int32_t expected = NuvroEngine::Random::Range(0, 3);
    const NuvroEngine::Random::State after = NuvroEngine::Random::state();
    NuvroEngine::Random::InitState(11);
    // The ids run from 1 in list order, so the entry at index 0 has id 1 and the expected id is
    // the index plus 1.
    EXPECT_EQ(expected + 1, m_Catalog->RandomArena()->Id());
    const NuvroEngine::Random::State now = NuvroEngine::Random::state();
    EXPECT_EQ(0, std::memcmp(&after, &now, sizeof(after)));
}

TEST_F(ArenaCatalogTest, TakeNextIdReturnsTheCounterThenMovesItOn)
{
    m_Catalog->m_NextId = 8;
    EXPECT_EQ(8, m_Catalog->TakeNextId());
    EXPECT_EQ(9, m_Catalog->TakeNextId());
    // Two calls moved the counter from 8 to 10, so it holds the id that comes next, not the last
    // one given.
    EXPECT_EQ(10, m_Catalog->m_NextId);
}

TEST_F(ArenaCatalogTest, ANewEntryHasNoIdEmptyTextsAndFullVolume)
{
    Ref<ArenaEntry> entry = ScriptRuntime::New<ArenaEntry>();
    EXPECT_EQ(-1, entry->Id());
    EXPECT_EQ("", entry->Label()->ToUtf8());
    EXPECT_EQ("", entry->PrefabPath()->ToUtf8());
    EXPECT_EQ("", entry->SoundName()->ToUtf8());
    EXPECT_EQ(1.0f, entry->MusicVolume());
    EXPECT_FALSE(entry->KeepSound());
}
} // namespace
