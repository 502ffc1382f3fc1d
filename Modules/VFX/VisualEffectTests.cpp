/*
 * Checks a playing effect from its random seed to its stored form. The main fixture supplies an
 * asset with one spawner output buffer; a test adds systems and events, makes an effect through
 * the same calls as the enable path and steps it with UpdateFrame. Registration takes the seed and
 * queues a play event, which waits until a frame that is not culled, so most tests set up the
 * asset first and switch culling off before they update. Two further fixtures cover the baked
 * texture and the transform matrices. The seed generator and its clock are shared state and are
 * put back after use.
 */
#include "Modules/VFX/Public/VisualEffect.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Modules/VFX/Public/VFXEventAttribute.h"
#include "Modules/VFX/Public/VFXSpawnerSystem.h"
#include "Modules/VFX/VFXTestSupport.h"
#include "Runtime/BaseClasses/GameObjectTestFixture.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/GraphicsFormat.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Graphics/TextureTestFixture.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Serialization/TypeTreeTransfer.h"
#include "Runtime/Transform/Transform.h"

namespace
{
// Holds an asset and a command list for each test. The asset must be filled before MakeEffect is
// called, because the effect builds its systems from it at that point.
class VisualEffectTest : public VFXObjectTest
{
protected:
    void RegisterTestClasses() override
    {
        VFXObjectTest::RegisterTestClasses();
        RegisterVisualEffectClass();
        RegisterVFXManagerClass();
    }
    void SetUp() override
    {
        VFXObjectTest::SetUp();
        // Puts the shared generator back to seed 0, so the draws a test expects do not depend on
        // the tests that ran before it.
        ResetVisualEffectSeedGenerator();
        m_Asset = NewObject<VisualEffectAsset>();
        // This becomes CPU buffer 0, a single float per element, and AddSpawner maps each
        // spawner's output to it by that index.
        VFXCPUBufferDesc& output = m_Asset->GetInfos().m_CPUBuffers.emplace_back();
        output.layout.push_back(MakeVFXLayoutElement("spawnCount", VFXValueType::kFloat, 0));
        output.capacity = 1;
        output.stride = 1;
    }
    void TearDown() override
    {
        // Takes away a clock that a test may have set before the generator is reset, so neither
        // reaches the next test.
        SetVFXSeedCalendarClock(nullptr);
        ResetVisualEffectSeedGenerator();
        VFXObjectTest::TearDown();
    }
    // The type can be overridden to add a system that cannot be created, which leaves a gap
    // between asset indices and list positions.
    void AddSpawner(int32_t type = kVFXSystemSpawner)
    {
        VFXSystemDesc& system = m_Asset->GetSystems().emplace_back();
        system.type = type;
        system.buffers.push_back(MakeVFXMapping("spawner_output", 0));
    }
    // The numbers in play and stop are indices into the asset's system list. The returned
    // reference is good until the next event is added, as the array may then move.
    VFXEventDesc& AddEvent(int32_t name, std::vector<uint32_t> play, std::vector<uint32_t> stop)
    {
        VFXEventDesc& desc = m_Asset->GetInfos().m_Events.emplace_back();
        desc.name = name;
        for (uint32_t i : play)
            desc.playSystems.push_back(i);
        for (uint32_t i : stop)
            desc.stopSystems.push_back(i);
        return desc;
    }
    // An enabled effect on the asset, as the enable path makes it.
    VisualEffect* MakeEffect(bool resetSeedOnPlay = true, uint32_t startSeed = 0)
    {
        // The seed options have to be set before RegisterWithManager, which already picks the seed
        // and queues the first play.
        VisualEffect* effect = NewObject<VisualEffect>();
        effect->SetResetSeedOnPlay(resetSeedOnPlay);
        effect->SetStartSeed(startSeed);
        effect->SetAssetInstanceID(m_Asset->GetInstanceID());
        effect->RegisterWithManager();
        return effect;
    }
    // The cast is unchecked, so this may be used only on positions that hold a spawner.
    static bool IsPlaying(VisualEffect& effect, size_t position) { return static_cast<VFXSpawnerSystem*>(effect.GetSystem(position))->GetState().IsPlaying(); }

    VisualEffectAsset* m_Asset = nullptr;
    VFXCommandList m_List;
};

// Pins the seeding and one draw bit for bit, since effects with a fixed start seed repeat only as
// long as both stay the same.
TEST(VisualEffectRandom, SeedWordsFollowTheLinearStepAndDrawsShiftTheState)
{
    struct Case
    {
        uint32_t seed;
        uint32_t words[4];
    };
    // Each word is the one before times 0x6C078965 plus 1, modulo 2^32. Seed 0 gives 0, then 1,
    // then 0x6C078966; seed 7 gives 0xF434C1C4 as its second word.
    const Case cases[] = {
        {0u, {0u, 1u, 0x6C078966u, 0x714ACB3Fu}},
        {7u, {7u, 0xF434C1C4u, 0x90DE5655u, 0x5C3E8C8Au}},
    };
    for (const Case& c : cases)
    {
        uint32_t state[4];
        SeedVFXRandom(state, c.seed);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(state[i], c.words[i]) << c.seed << " word " << i;
        // One draw: the words move down and the new last word is the result.
        const uint32_t t = c.words[0] ^ (c.words[0] << 11);
        // For seed 0 the first word is 0, so t is 0 and the draw is 0x714ACB3F ^ 0xE29 =
        // 0x714AC516.
        const uint32_t expected = c.words[3] ^ (c.words[3] >> 19) ^ t ^ (t >> 8);
        EXPECT_EQ(NextVFXRandom(state), expected);
        EXPECT_EQ(state[0], c.words[1]);
        EXPECT_EQ(state[2], c.words[3]);
        EXPECT_EQ(state[3], expected);
    }
}

// The generator is one object for the whole process, and this test runs without the fixture that
// would reset it, so it does its own cleanup at the end.
TEST(VisualEffectRandom, GeneratorSeedsFromTheCalendarClockTruncatedAndResets)
{
    // The value needs 33 bits. Just the low 32 are used as the seed, which leaves 5, as the
    // expected state below assumes.
    SetVFXSeedCalendarClock([]() -> uint64_t { return 0x100000005ull; });
    InitializeVisualEffectGlobals();
    uint32_t expected[4];
    SeedVFXRandom(expected, 5);
    EXPECT_EQ(DrawVisualEffectSeed(), NextVFXRandom(expected));
    ResetVisualEffectSeedGenerator();
    // A reset goes back to seed 0 and does not ask the clock again, although the clock is still
    // set here.
    SeedVFXRandom(expected, 0);
    EXPECT_EQ(DrawVisualEffectSeed(), NextVFXRandom(expected));
    SetVFXSeedCalendarClock(nullptr);
    ResetVisualEffectSeedGenerator();
}

// With the reset option off, each play starts again from the start seed, so all three plays must
// show the same four words.
TEST_F(VisualEffectTest, StartSeedGivesTheSameStateOnEveryPlay)
{
    VisualEffect* effect = MakeEffect(false, 7);
    uint32_t expected[4];
    SeedVFXRandom(expected, 7);
    for (int play = 0; play < 3; ++play)
    {
        effect->ResetSeedAndPlay();
        EXPECT_EQ(effect->GetCurrentSeed(), 7u);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(effect->GetRandomState()[i], expected[i]) << "play " << play;
    }
    // The generator was not touched: its first draw is still that of seed 0.
    uint32_t generator[4];
    // A fresh copy of the generator's state gives the expected first draw. Had any of the plays
    // drawn a seed, the shared generator would already be one step ahead.
    SeedVFXRandom(generator, 0);
    EXPECT_EQ(DrawVisualEffectSeed(), NextVFXRandom(generator));
}

// With the reset option on, each effect draws its own seed as it registers. The order of the two
// MakeEffect calls decides which one gets the first draw.
TEST_F(VisualEffectTest, EffectsEnabledTogetherTakeConsecutiveDraws)
{
    uint32_t generator[4];
    SeedVFXRandom(generator, 0);
    const uint32_t first = NextVFXRandom(generator);
    const uint32_t second = NextVFXRandom(generator);
    VisualEffect* a = MakeEffect();
    VisualEffect* b = MakeEffect();
    EXPECT_EQ(a->GetCurrentSeed(), first);
    EXPECT_EQ(b->GetCurrentSeed(), second);
    uint32_t state[4];
    SeedVFXRandom(state, second);
    // Comparing the last word is enough, because each state word is computed from the one before
    // it.
    EXPECT_EQ(b->GetRandomState()[3], state[3]);
}

TEST_F(VisualEffectTest, DeltaTimeFollowsUpdateModeAndCulling)
{
    struct Case
    {
        int32_t updateMode;
        int32_t cullingFlags;
        bool culled;
        float fixedDelta;
        float frameDelta;
        float expectedTotal;
    };
    // Mode 0 adds the fixed delta of 0.02 and the other modes the frame delta of 0.05. A delta of
    // 1e-6 or less counts as no time at all, with the limit itself included.
    const Case cases[] = {
        {0, 3, false, 0.02f, 0.05f, 0.02f},
        {1, 3, false, 0.02f, 0.05f, 0.05f},
        // Any other update mode takes the frame's delta.
        {2, 3, false, 0.02f, 0.05f, 0.05f},
        {0, 3, false, 1e-6f, 0.05f, 0.0f},
        {0, 3, false, 5e-7f, 0.05f, 0.0f},
        // Culled with both flags: nothing is simulated, but the effect's time moves on.
        {0, 3, true, 0.02f, 0.05f, 0.02f},
        {0, 1, true, 0.02f, 0.05f, 0.02f},
    };
    for (const Case& c : cases)
    {
        // The mode and flags are set on the shared asset before the effect is made, and each row
        // makes a new effect, so its total time starts at zero.
        m_Asset->GetInfos().m_UpdateMode = c.updateMode;
        m_Asset->GetInfos().m_CullingFlags = c.cullingFlags;
        VisualEffect* effect = MakeEffect();
        effect->SetCulled(c.culled);
        effect->UpdateFrame(c.fixedDelta, c.frameDelta, m_List, m_List);
        EXPECT_FLOAT_EQ(effect->GetTotalTime(), c.expectedTotal) << "mode " << c.updateMode << " dt " << c.fixedDelta;
    }
}

// Without an asset, registering queues no play event and a frame adds no time, even with culling
// off.
TEST_F(VisualEffectTest, NoAssetMakesNothingAndUpdatesNothing)
{
    VisualEffect* effect = NewObject<VisualEffect>();
    effect->RegisterWithManager();
    EXPECT_EQ(effect->GetCachedAsset(), nullptr);
    EXPECT_EQ(effect->GetSystemCount(), 0u);
    EXPECT_EQ(effect->GetPendingEventCount(), 0u);
    effect->SetCulled(false);
    effect->UpdateFrame(0.1f, 0.1f, m_List, m_List);
    EXPECT_EQ(effect->GetTotalTime(), 0.0f);
}

// Follows the play event that registration queues through a culled frame and then through a
// visible one.
TEST_F(VisualEffectTest, PlayIsProcessedBeforeTheFirstSystemUpdateAndWaitsWhileCulled)
{
    AddSpawner();
    AddEvent(GetVFXOnPlayEventID(), {0}, {});
    m_Asset->GetInfos().m_CullingFlags = 1;
    VisualEffect* effect = MakeEffect();
    ASSERT_EQ(effect->GetSystemCount(), 1u);
    EXPECT_EQ(effect->GetPendingEventCount(), 1u);
    // Culled with flag 1: bounds only, the queued play waits.
    effect->UpdateFrame(0.02f, 0.02f, m_List, m_List);
    EXPECT_EQ(effect->GetPendingEventCount(), 1u);
    EXPECT_FALSE(IsPlaying(*effect, 0));
    effect->SetCulled(false);
    effect->UpdateFrame(0.02f, 0.02f, m_List, m_List);
    EXPECT_EQ(effect->GetPendingEventCount(), 0u);
    EXPECT_TRUE(IsPlaying(*effect, 0));
    // Exactly one step proves two things. The play was handled before the system update, or the
    // time would still be 0, and the culled frame did not count, or it would be 0.04.
    EXPECT_FLOAT_EQ(static_cast<VFXSpawnerSystem*>(effect->GetSystem(0))->GetState().GetTotalTime(), 0.02f);
}

TEST_F(VisualEffectTest, EventPlaysAllItsSystemsBeforeStoppingAny)
{
    AddSpawner();
    AddSpawner();
    const int32_t both = 0x7001;
    // The play event queued at registration gets empty lists, so it starts nothing and whatever
    // plays later was started by the event under test.
    AddEvent(GetVFXOnPlayEventID(), {}, {});
    // System 0 is in both lists. With all plays done before the stops it ends up stopped; the
    // other way round it would be left playing.
    AddEvent(both, {0, 1}, {0});
    VisualEffect* effect = MakeEffect();
    effect->SetCulled(false);
    effect->SendEvent(both);
    effect->UpdateFrame(0.02f, 0.02f, m_List, m_List);
    EXPECT_FALSE(IsPlaying(*effect, 0));
    EXPECT_TRUE(IsPlaying(*effect, 1));
    // An unknown event is dropped without effect.
    effect->SendEvent(0x7002);
    effect->UpdateFrame(0.02f, 0.02f, m_List, m_List);
    EXPECT_EQ(effect->GetPendingEventCount(), 0u);
    EXPECT_TRUE(IsPlaying(*effect, 1));
}

// A system that cannot be created is left out of the effect's list, so asset index and list
// position no longer agree after it.
TEST_F(VisualEffectTest, EventsFindTheirSystemAcrossAGapInTheList)
{
    AddSpawner();
    AddSpawner(99); // fails to be created
    AddSpawner();
    // Index 1 has no system and is passed over, while index 2 must reach the system at position 1.
    // Treating the index as a position would start the right system for the wrong reason, so the
    // lookups are checked on their own below.
    AddEvent(GetVFXOnPlayEventID(), {1, 2}, {});
    LogCapture log;
    VisualEffect* effect = MakeEffect();
    EXPECT_TRUE(log.Contains("Invalid system type: 99"));
    ASSERT_EQ(effect->GetSystemCount(), 2u);
    EXPECT_EQ(effect->FindSystemByIndex(0), effect->GetSystem(0));
    EXPECT_EQ(effect->FindSystemByIndex(1), nullptr);
    EXPECT_EQ(effect->FindSystemByIndex(2), effect->GetSystem(1));
    EXPECT_EQ(effect->FindSystemByIndex(7), nullptr);
    effect->SetCulled(false);
    effect->UpdateFrame(0.02f, 0.02f, m_List, m_List);
    // System 0 was not named in the event and must stay idle.
    EXPECT_FALSE(IsPlaying(*effect, 0));
    EXPECT_TRUE(IsPlaying(*effect, 1));
}

// The search has to cope with a list that has no first or last entry, so index 0 is tried as well
// as higher ones.
TEST_F(VisualEffectTest, FindSystemOnAnEmptyListFindsNone)
{
    VisualEffect* effect = MakeEffect();
    ASSERT_EQ(effect->GetSystemCount(), 0u);
    for (uint32_t index : {0u, 1u, 5u})
        EXPECT_EQ(effect->FindSystemByIndex(index), nullptr) << index;
}

TEST_F(VisualEffectTest, EventsNeedAnAssetAndRegistration)
{
    VisualEffect* effect = NewObject<VisualEffect>();
    // Gives the effect its asset without registering it. An event sent in this state is dropped
    // and not kept for later, as the single pending event after registration shows.
    effect->InitWithAsset(m_Asset);
    EXPECT_EQ(effect->GetPendingEventCount(), 0u);
    effect->SendEvent(GetVFXOnPlayEventID());
    EXPECT_EQ(effect->GetPendingEventCount(), 0u);
    effect->RegisterWithManager();
    EXPECT_EQ(effect->GetPendingEventCount(), 1u);
    // Release drops the queue and the cached asset but keeps the reference.
    effect->Release();
    EXPECT_EQ(effect->GetPendingEventCount(), 0u);
    EXPECT_EQ(effect->GetCachedAsset(), nullptr);
    // The asset's ID stays although the cached pointer is gone, so the effect can find its asset
    // again.
    EXPECT_EQ(effect->GetAssetInstanceID(), m_Asset->GetInstanceID());
}

// Checks the described layout and then the stored bytes, because the type tree and the values go
// through separate transfers of the same fields.
TEST_F(VisualEffectTest, StoredFormKeepsItsFieldOrderAndRoundTrips)
{
    VisualEffect* effect = NewObject<VisualEffect>();
    effect->SetAssetInstanceID(m_Asset->GetInstanceID());
    // The top bit of this value is set, so a detour through a signed or narrower type would be
    // more likely to show.
    effect->SetStartSeed(0xA1B2C3D4u);
    effect->SetResetSeedOnPlay(false);

    TypeTree tree;
    {
        TypeTreeTransfer build(tree, 0, effect, sizeof(VisualEffect));
        // The tree needs a root at level 0 around the effect's own fields, which then come out at
        // level 1.
        build.BeginField("Base", "VisualEffect", effect, 0);
        effect->BuildTypeTree(build);
        build.EndField();
    }
    std::vector<std::string> names;
    uint32_t resetFlags = 0;
    std::string seedType;
    for (const TypeTreeNode& node : tree.Nodes())
    {
        // Skips the root and the nested members, so names holds only the effect's direct fields.
        if (node.m_Level != 1)
            continue;
        const std::string name = tree.GetString(node.m_NameStrOffset);
        names.push_back(name);
        if (name == "m_ResetSeedOnPlay")
            resetFlags = node.m_MetaFlag;
        if (name == "m_StartSeed")
            seedType = tree.GetString(node.m_TypeStrOffset);
    }
    const std::vector<std::string> tail = {"m_Asset", "m_StartSeed", "m_ResetSeedOnPlay", "m_PropertySheet"};
    // Just the last four names are compared, which leaves the fields of the base classes free to
    // change. The size check keeps names.end() - 4 inside the list.
    ASSERT_GE(names.size(), tail.size());
    EXPECT_EQ(std::vector<std::string>(names.end() - 4, names.end()), tail);
    EXPECT_NE(resetFlags & 0x800000u, 0u);
    EXPECT_EQ(seedType, "unsigned int");

    const std::vector<unsigned char> bytes = WriteVFXObject(*effect);
    VisualEffect* loaded = NewObject<VisualEffect>();
    ASSERT_TRUE(ReadVFXObject(*loaded, bytes));
    EXPECT_EQ(loaded->GetAssetInstanceID(), m_Asset->GetInstanceID());
    EXPECT_EQ(loaded->GetStartSeed(), 0xA1B2C3D4u);
    EXPECT_FALSE(loaded->GetResetSeedOnPlay());
}
TEST_F(VisualEffectTest, ChainHeadsStartAtZeroInEverySimulatedFrame)
{
    VFXGPUBufferDesc& buffer = m_Asset->GetInfos().m_Buffers.emplace_back();
    buffer.size = 4;
    buffer.stride = 4;
    VisualEffect* effect = MakeEffect();
    ASSERT_EQ(effect->GetGPUBufferCount(), 1u);
    EXPECT_EQ(effect->GetBufferArgsHead(0), 0u);
    effect->SetCulled(false);
    // Writes a leftover value through the returned reference. The next simulated frame must set it
    // back to zero, or chains would go on from the old frame's head.
    effect->GetBufferArgsHead(0) = 9;
    effect->UpdateFrame(0.02f, 0.02f, m_List, m_List);
    EXPECT_EQ(effect->GetBufferArgsHead(0), 0u);
}

// Leaving the manager's list of enabled effects does not make an effect let go of its asset, so
// releasing an asset has to reach further than that list.
TEST_F(VisualEffectTest, ReleasingAnAssetReachesDisabledEffectsThatHoldIt)
{
    VFXManager* manager = NewObject<VFXManager>();
    SetManagerInContext(kVFXManager, manager);
    AddSpawner();
    VisualEffect* enabled = MakeEffect();
    VisualEffect* disabled = MakeEffect();
    VisualEffectAsset* other = NewObject<VisualEffectAsset>();
    VisualEffect* unrelated = NewObject<VisualEffect>();
    // Holds another asset without ever being registered, and shows that a release touches only the
    // effects of the asset it was given.
    unrelated->InitWithAsset(other);
    disabled->UnregisterFromManager();
    EXPECT_EQ(manager->GetEffectCount(), 1u);
    // The disabled effect still has its system, so there is something left for the release to take
    // away.
    ASSERT_EQ(disabled->GetSystemCount(), 1u);

    manager->ReleaseEffectsOfAsset(*m_Asset);
    for (VisualEffect* effect : {enabled, disabled})
    {
        EXPECT_EQ(effect->GetCachedAsset(), nullptr);
        EXPECT_EQ(effect->GetSystemCount(), 0u);
    }
    EXPECT_EQ(unrelated->GetCachedAsset(), other);
    // A released or destroyed effect is no longer reached.
    Object::DestroyPersistentAware(unrelated);
    manager->ReleaseEffectsOfAsset(*other);
    // Empties the context slot before the manager goes, so that later cleanup does not find a
    // destroyed manager there.
    SetManagerInContext(kVFXManager, nullptr);
    Object::DestroyPersistentAware(manager);
}

// A value changed at run time lives in the value container and not in the property sheet. Writing
// therefore has to copy it back, or the stored effect would hold the old value.
TEST_F(VisualEffectTest, WritingStoresAnAnimatedValueWithItsOverride)
{
    VisualEffectInfo& infos = m_Asset->GetInfos();
    infos.m_Expressions.m_Expressions.push_back(MakeVFXExpression(1, 0, 0, 0, 0, VFXValueType::kFloat));
    // The asset's default of 2 differs from the animated 3.5, so the value read back tells which
    // of the two was stored.
    infos.m_PropertySheet.m_Float.push_back({2.0f, 0});
    infos.m_ExposedExpressions.push_back(MakeVFXMapping("Size", 0));
    VisualEffect* effect = MakeEffect();
    ASSERT_EQ(effect->GetExposedProperties().GetCount(), 1u);
    // An animation writes the value and marks it overridden at run time.
    effect->GetExposedProperties().SetOverridden(0, true);
    effect->GetValueContainer().GetWordArray()[0] = VFXFloatBits(3.5f);

    VisualEffect* loaded = NewObject<VisualEffect>();
    ASSERT_TRUE(ReadVFXObject(*loaded, WriteVFXObject(*effect)));
    ASSERT_EQ(loaded->GetPropertySheet().m_Float.size(), 1u);
    EXPECT_EQ(loaded->GetPropertySheet().m_Float[0].m_Name, GetPropertyNameID("Size"));
    EXPECT_TRUE(loaded->GetPropertySheet().m_Float[0].m_Overridden);
    EXPECT_EQ(loaded->GetPropertySheet().m_Float[0].m_Value, 3.5f);
}

// Uses the texture fixture in place of the VFX one, because these tests make real texture objects.
class VisualEffectBakedTextureTest : public TextureTest
{
protected:
    void RegisterTestClasses() override
    {
        TextureTest::RegisterTestClasses();
        RegisterVisualEffectAssetClass();
        RegisterVisualEffectClass();
    }
    void SetUp() override
    {
        TextureTest::SetUp();
        // The baked texture needs a size limit large enough for it and a format that can be
        // sampled, so both are set in the capabilities here.
        GetGraphicsCaps().maxTextureSize = 16384;
        GetGraphicsCaps().formatUsage[GetGraphicsFormat(kVFXBakedTextureFormat, false)] |= 1u << kUsageSample;
    }
    void TearDown() override
    {
        TextureTest::TearDown();
        FastPropertyName::CleanupRegistry();
    }
};

// Feeds several bake counts to one effect in turn, so that the texture is resized, kept and in the
// end destroyed.
TEST_F(VisualEffectBakedTextureTest, BakedRowsSizeTheTextureAndNoRowsDestroyIt)
{
    struct Case
    {
        int32_t curves;
        int32_t gradients;
        int height; // 0: no texture
    };
    // Rows = gradients + ceil(curves / 4), rounded up to a power of two.
    const Case cases[] = {{5, 2, 4}, {1, 0, 1}, {4, 0, 1}, {0, 3, 4}, {8, 1, 4}, {0, 0, 0}};
    // Five curves and 2 gradients need 2 + 2 = 4 rows. Eight curves and 1 gradient need 1 + 2 = 3,
    // rounded up to 4. The row without bakes has to stay last, since it destroys the texture that
    // the others expect to keep.
    VisualEffectAsset* asset = Make<VisualEffectAsset>();
    VisualEffect* effect = Make<VisualEffect>();
    Texture2D* kept = nullptr;
    for (const Case& c : cases)
    {
        // The counts are set directly on an asset without expressions. CountBakes must not run
        // afterwards, as it would set them back to zero.
        asset->GetInfos().m_Expressions.curveBakeCount = c.curves;
        asset->GetInfos().m_Expressions.gradientBakeCount = c.gradients;
        effect->InitWithAsset(asset);
        Texture2D* texture = effect->GetBakedTexture();
        if (c.height == 0)
        {
            EXPECT_EQ(texture, nullptr) << c.curves << " " << c.gradients;
            continue;
        }
        ASSERT_NE(texture, nullptr) << c.curves << " " << c.gradients;
        EXPECT_EQ(texture->GetDataHeight(), c.height) << c.curves << " " << c.gradients;
        EXPECT_EQ(texture->GetHideFlags(), 61u);
        // The same object while there is something to bake.
        EXPECT_TRUE(kept == nullptr || texture == kept);
        kept = texture;
    }
    effect->InitWithAsset(nullptr);
    EXPECT_EQ(effect->GetBakedTexture(), nullptr);
}

// An effect on a game object whose expressions read its two matrices: words 0-15 the
// local-to-world matrix, 16-31 the world-to-local one.
class VisualEffectMatricesTest : public GameObjectTest
{
protected:
    // The matrix tests need a game object with a transform, so the effect classes are added to the
    // game object fixture.
    void RegisterMoreTestClasses() override
    {
        RegisterVisualEffectAssetClass();
        RegisterVisualEffectClass();
    }
    void TearDown() override
    {
        GameObjectTest::TearDown();
        FastPropertyName::CleanupRegistry();
    }
    // Copies the 16 words, 64 bytes, out of the value container, so the result stays valid when
    // the container changes later.
    static Matrix4x4f Words(VisualEffect& effect, int32_t first)
    {
        Matrix4x4f matrix;
        std::memcpy(matrix.m_Data, effect.GetValueContainer().GetWords(first, 16), 64);
        return matrix;
    }
};

TEST_F(VisualEffectMatricesTest, ExpressionsReadTheTransformsMatricesOnlyWhenTheAssetAsksForThem)
{
    enum Expected
    {
        kIdentity,
        kTransform,
        kInverse,
        kZero
    };
    // Asking for world-to-local alone gives the identity for both, since the inverse is made only
    // along with the transform's own matrix. A scale of 0 has no inverse and gives all zeros.
    const struct
    {
        const char* what;
        bool needsLocalToWorld, needsWorldToLocal;
        float scale;
        Expected localToWorld, worldToLocal;
    } cases[] = {
        {"both asked for", true, true, 2.0f, kTransform, kInverse},
        {"local-to-world alone", true, false, 2.0f, kTransform, kIdentity},
        {"world-to-local needs both", false, true, 2.0f, kIdentity, kIdentity},
        {"neither", false, false, 2.0f, kIdentity, kIdentity},
        {"a tiny scale keeps its precision", true, true, 1e-12f, kTransform, kInverse},
        {"a degenerate transform inverts to zero", true, true, 0.0f, kTransform, kZero},
    };
    LogCapture log;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        VisualEffectAsset* asset = NewObject<VisualEffectAsset>();
        VFXExpressionContainer& expressions = asset->GetInfos().m_Expressions;
        // The first expression writes its matrix to word 0 and the second to word 16, right behind
        // the 16 words of the first.
        expressions.m_Expressions.push_back(MakeVFXExpression(9, 0, 0, 0, 0, VFXValueType::kMatrix4x4f));
        expressions.m_Expressions.push_back(MakeVFXExpression(10, 16, 0, 0, 0, VFXValueType::kMatrix4x4f));
        expressions.m_NeedsLocalToWorld = c.needsLocalToWorld;
        expressions.m_NeedsWorldToLocal = c.needsWorldToLocal;
        // The expressions were added by hand, so the derived fields and evaluation steps have to
        // be brought up to date before the effect uses them.
        expressions.CountBakes();
        GameObject* gameObject = MakeGameObject("effect");
        Transform* transform = TransformOf(gameObject);
        transform->SetLocalPosition(Vector3f(1, 2, 3));
        transform->SetLocalRotation(AxisAngleToQuaternion(Vector3f(0, 0, 1), 0.5f));
        // A scale of 1e-12 makes the determinant about 1e-36. A test that takes small determinants
        // for zero would wrongly treat this transform as one without an inverse.
        transform->SetLocalScale(Vector3f(c.scale, c.scale, c.scale));
        VisualEffect* effect = Add<VisualEffect>(gameObject);
        effect->SetAssetInstanceID(asset->GetInstanceID());
        // Activating comes last, when the transform and the asset reference are set, because the
        // effect reads both as it is enabled.
        gameObject->Activate();

        const Matrix4x4f transformMatrix = transform->GetLocalToWorldMatrix();
        Matrix4x4f zero;
        zero.SetZero();
        const Matrix4x4f localToWorld = Words(*effect, 0);
        const Matrix4x4f worldToLocal = Words(*effect, 16);
        // The matrix is copied and not computed anew, so an exact comparison is right here. The
        // inverse is computed and is checked with a tolerance through its product.
        const Matrix4x4f& expectedLocalToWorld = c.localToWorld == kTransform ? transformMatrix : Matrix4x4f::identity;
        for (int i = 0; i < 16; ++i)
            EXPECT_EQ(localToWorld.m_Data[i], expectedLocalToWorld.m_Data[i]) << i;
        if (c.worldToLocal == kInverse)
        {
            // The inverse undoes the transform: their product is the identity.
            Matrix4x4f product;
            // Comparing the product works at any scale. The entries of the inverse reach about
            // 1e12 in the tiny case, where a fixed tolerance on them would mean nothing.
            MultiplyMatrices4x4(worldToLocal, transformMatrix, product);
            for (int i = 0; i < 16; ++i)
                EXPECT_NEAR(product.m_Data[i], Matrix4x4f::identity.m_Data[i], 1e-5f) << i;
        }
        else
        {
            const Matrix4x4f& expected = c.worldToLocal == kZero ? zero : Matrix4x4f::identity;
            for (int i = 0; i < 16; ++i)
                EXPECT_EQ(worldToLocal.m_Data[i], expected.m_Data[i]) << i;
        }
    }
}

} // namespace
