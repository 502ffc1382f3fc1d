/*
 * Drives the overlay without a renderer: plain functions stand in for its draw, clock and playing
 * callbacks, and each test reads what they recorded. The fixture owns an overlay directly, apart
 * from the one that Create makes, and adds systems and renderer records to the mapping behind the
 * runtime manager. Selection tests need only those records, while the texture tests also write
 * system data and load a scene so that a texture can be built.
 */
#include "Runtime/GI/Enlighten/RealtimeGIDebugOverlay.h"

#include <gtest/gtest.h>

#include <vector>

#include "Runtime/GI/Enlighten/EnlightenRuntimeTestSupport.h"
#include "Runtime/GI/Enlighten/GISystemTextures.h"

namespace
{
constexpr const char* kOverlayFolder = "gi:/Levels/GI/Overlay";

struct DrawRecord
{
    int32_t filterModeWhileDrawn;
    int32_t target;
};
// The overlay takes bare function pointers, which carry no state, so the callbacks share these
// globals. SetUp resets them, or draws from one test would be counted in the next.
std::vector<DrawRecord> s_Draws;
double s_Now = 0.0;

void RecordDraw(Texture2D& texture, Object& target, int32_t)
{
    // The filter mode is read during the call because the overlay restores the old one right after
    // it.
    s_Draws.push_back({texture.GetSettings().m_FilterMode, target.GetInstanceID()});
}
bool Playing()
{
    return true;
}
double Now()
{
    return s_Now;
}

class RealtimeGIDebugOverlayTest : public EnlightenRuntimeTest
{
protected:
    void SetUp() override
    {
        EnlightenRuntimeTest::SetUp();
        s_Draws.clear();
        s_Now = 0.0;
        m_Overlay.m_Draw = &RecordDraw;
        m_Overlay.m_IsPlaying = &Playing;
        m_Overlay.m_Clock = &Now;
    }
    void TearDown() override
    {
        // The texture has to go while the base fixture is still up. The ID is checked first
        // because a test may have destroyed the texture already.
        if (m_Overlay.m_Texture != nullptr && Object::IDToPointer(m_Overlay.m_TextureID) == m_Overlay.m_Texture)
            Object::DestroyPersistentAware(m_Overlay.m_Texture);
        // The overlay is a member and is destroyed after TearDown. With a null pointer its
        // destructor has nothing left to look up or free.
        m_Overlay.m_Texture = nullptr;
        EnlightenRuntimeTest::TearDown();
    }
    // A renderer record of system i, for a stand-in object whose instance ID it names.
    int32_t AddRendererOf(int32_t system)
    {
        // Any object with an instance ID will do, as the overlay only resolves the ID and passes
        // the object on.
        Texture2D* stand = Make<Texture2D>();
        EnlightenRendererInformation renderer;
        renderer.renderer = stand->GetInstanceID();
        renderer.systemId = system;
        m_Services.mapping.m_Renderers.push_back(renderer);
        return renderer.renderer;
    }
    void AddSystems(int count)
    {
        // System i gets the hash made from 0x100 + i and 1, so each system's hash can be told
        // apart in the checks.
        for (int i = 0; i < count; ++i)
            AddSystem(m_Services.mapping, MakeHash(0x100 + uint64_t(i), 1), MakeHash(0xDA, uint64_t(i)), 0, 0, 0);
    }

    RealtimeGIDebugOverlay m_Overlay;
};
}

TEST_F(RealtimeGIDebugOverlayTest, TheDefaultsDrawNothing)
{
    AddSystems(1);
    AddRendererOf(0);
    // The callbacks are set and playing is true, so it is the missing target that ends the call,
    // before any texture is built.
    m_Overlay.RenderForCamera(m_Manager.get());
    EXPECT_TRUE(s_Draws.empty());
    EXPECT_EQ(m_Overlay.m_Texture, nullptr);
    EXPECT_EQ(m_Overlay.m_TextureType, 3);
    EXPECT_EQ(m_Overlay.m_Interval, 2.0f);
}

TEST_F(RealtimeGIDebugOverlayTest, SteppingPastTheLastCandidateWrapsToTheFirst)
{
    AddSystems(3);
    const int32_t ids[3] = {AddRendererOf(0), AddRendererOf(1), AddRendererOf(2)};
    std::vector<int32_t> targets;
    for (int step = 0; step < 4; ++step)
    {
        m_Overlay.AdvanceSelection(*m_Manager, 1);
        targets.push_back(m_Overlay.m_Target);
    }
    // The index starts at 0 and is moved before it is used, so the first step selects ids[1].
    EXPECT_EQ(targets, (std::vector<int32_t>{ids[1], ids[2], ids[0], ids[1]}));
    EXPECT_EQ(m_Overlay.m_SystemHash, m_Services.mapping.m_Systems[1].inputSystemHash);
    m_Overlay.AdvanceSelection(*m_Manager, -2);
    // From index 1, two steps back give -1, which wraps to 2.
    EXPECT_EQ(m_Overlay.m_Target, ids[2]);
    m_Overlay.AdvanceSelection(*m_Manager, 7);
    // 7 % 3 is 1, so index 2 becomes 3 and wraps to 0.
    EXPECT_EQ(m_Overlay.m_Target, ids[0]);

    m_Services.mapping.m_Renderers.clear();
    // With no candidates the call returns early, and both target and index keep their values.
    m_Overlay.AdvanceSelection(*m_Manager, 1);
    EXPECT_EQ(m_Overlay.m_Target, ids[0]);
    EXPECT_EQ(m_Overlay.m_Index, 0);
}

TEST_F(RealtimeGIDebugOverlayTest, TheTimerStepsOnlyWhileCyclingAndNotHeld)
{
    AddSystems(2);
    AddRendererOf(0);
    const int32_t second = AddRendererOf(1);
    m_Overlay.m_Cycle = 1;
    m_Overlay.m_Hold = 1;
    s_Now = 10.0;
    m_Overlay.RenderForCamera(m_Manager.get());
    // The time is long past due at 10.0, so only the hold prevents the step.
    EXPECT_EQ(m_Overlay.m_Target, 0);
    m_Overlay.m_Hold = 0;
    m_Overlay.RenderForCamera(m_Manager.get());
    EXPECT_EQ(m_Overlay.m_Target, second);
    // The step sets the next one to 10.0 plus the default interval of 2.0, which is why nothing
    // moves at 11.0.
    EXPECT_EQ(m_Overlay.m_NextStepTime, 12.0);
    s_Now = 11.0;
    m_Overlay.RenderForCamera(m_Manager.get());
    EXPECT_EQ(m_Overlay.m_Target, second) << "not due yet";
}

TEST_F(RealtimeGIDebugOverlayTest, ATerrainOfSeveralChunksIsOfferedOnce)
{
    AddSystems(3);
    const int32_t terrain = AddRendererOf(0);
    // A copy of the first record keeps its object ID, so both records name one terrain but belong
    // to different systems.
    EnlightenRendererInformation secondChunk = m_Services.mapping.m_Renderers[0];
    secondChunk.systemId = 1;
    m_Services.mapping.m_Renderers.push_back(secondChunk);
    AddRendererOf(2);
    for (int i = 0; i < 3; ++i)
        m_Services.mapping.m_Systems[size_t(i)].rendererIndex = i;
    m_Services.mapping.m_Systems[0].rendererSize = 1;
    m_Services.mapping.m_TerrainChunks.push_back({0, 2, 1});
    const std::vector<RealtimeGIDebugOverlay::Candidate> candidates = RealtimeGIDebugOverlay::BuildCandidateList(m_Services.mapping);
    // Of three records the second is dropped: its index is 1, while the terrain's first system
    // points back to record 0.
    ASSERT_EQ(candidates.size(), 2u);
    EXPECT_EQ(candidates[0].object->GetInstanceID(), terrain);
    EXPECT_EQ(candidates[0].systemHash, m_Services.mapping.m_Systems[0].inputSystemHash);
}

TEST_F(RealtimeGIDebugOverlayTest, AnUnchangedKeyReusesTheTextureAndTheFilterModeIsRestored)
{
    const Hash128 guid = MakeHash(0x100, 1);
    const Hash128 data = MakeHash(0xDA, 0);
    WriteSystem(kOverlayFolder, data, guid, 4, 4);
    AddSystem(m_Services.mapping, guid, data, 0, 0, 0);
    AddAtlas(m_Services.mapping, 4, MakeHash(0xA7, 1), 0);
    LoadScene(1, kOverlayFolder);
    // Checks the setup: without albedo data a missing texture below would say nothing about the
    // overlay.
    ASSERT_NE(m_Manager->GetDataStore().FindSystem(data)->GetAlbedoTextureData(), nullptr);
    const int32_t target = AddRendererOf(0);
    // Target and hash are set by hand here. AdvanceSelection normally sets them together, and the
    // texture is built from the hash alone.
    m_Overlay.m_Target = target;
    m_Overlay.m_SystemHash = guid;
    m_Overlay.m_TextureType = kGITextureAlbedo;
    m_Overlay.m_FilterMode = 2;
    m_Overlay.RenderForCamera(m_Manager.get());
    Texture2D* first = m_Overlay.m_Texture;
    ASSERT_NE(first, nullptr);
    ASSERT_EQ(s_Draws.size(), 1u);
    // The overlay's mode, 2, holds during the draw, and the texture's own mode, 0, is back
    // afterwards.
    EXPECT_EQ(s_Draws[0].filterModeWhileDrawn, 2);
    EXPECT_EQ(s_Draws[0].target, target);
    EXPECT_EQ(first->GetSettings().m_FilterMode, 0) << "the albedo view's own point filtering";
    m_Overlay.RenderForCamera(m_Manager.get());
    EXPECT_EQ(m_Overlay.m_Texture, first);
    // Taken now because the next render destroys this texture, after which its pointer must not be
    // used.
    const int32_t firstID = first->GetInstanceID();
    // The type is part of what the key is asked for, so changing it makes the overlay replace its
    // texture.
    m_Overlay.m_TextureType = kGITextureInputWorkspace;
    m_Overlay.RenderForCamera(m_Manager.get());
    EXPECT_NE(m_Overlay.m_Texture, nullptr);
    EXPECT_EQ(Object::IDToPointer(firstID), nullptr) << "the old view is destroyed";
}

TEST_F(RealtimeGIDebugOverlayTest, ATextureDestroyedUnderTheOverlayIsBuiltAgainNotUsed)
{
    const Hash128 guid = MakeHash(0x100, 1);
    const Hash128 data = MakeHash(0xDA, 0);
    WriteSystem(kOverlayFolder, data, guid, 4, 4);
    AddSystem(m_Services.mapping, guid, data, 0, 0, 0);
    AddAtlas(m_Services.mapping, 4, MakeHash(0xA7, 1), 0);
    LoadScene(1, kOverlayFolder);
    ASSERT_NE(m_Manager->GetDataStore().FindSystem(data)->GetAlbedoTextureData(), nullptr);
    m_Overlay.m_Target = AddRendererOf(0);
    m_Overlay.m_SystemHash = guid;
    m_Overlay.m_TextureType = kGITextureAlbedo;
    m_Overlay.RenderForCamera(m_Manager.get());
    ASSERT_NE(m_Overlay.m_Texture, nullptr);
    const int32_t firstID = m_Overlay.m_TextureID;
    // Destroyed without telling the overlay, which still has the pointer, the ID and the key. The
    // GI data is unchanged, so only the failed ID lookup can bring about a new build.
    Object::DestroyPersistentAware(m_Overlay.m_Texture);
    m_Overlay.RenderForCamera(m_Manager.get());
    ASSERT_NE(m_Overlay.m_Texture, nullptr);
    // IDs are compared, not pointers, since a new texture may be given the old one's address.
    EXPECT_NE(m_Overlay.m_TextureID, firstID);
    EXPECT_EQ(Object::IDToPointer(m_Overlay.m_TextureID), m_Overlay.m_Texture);
    // One draw for each render: the loss of the texture does not cost a frame.
    EXPECT_EQ(s_Draws.size(), 2u);
}
