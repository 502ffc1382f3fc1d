/*
 * The tests call the scene handlers directly, with the test settings source installed in place of
 * a real one. The fixture starts with scene 1 holding five lightmaps; LoadAdditively presents
 * further scenes as lists of instance IDs. Checks then compare renderer indices, lightmap counts
 * and real-time entries, so both the data and the references into it are covered.
 */
#include "Runtime/Graphics/LightmapSceneLoading.h"

#include <gtest/gtest.h>

#include <vector>

#include "Runtime/BaseClasses/GameObjectTestFixture.h"
#include "Runtime/Graphics/Lighting/TestLightmapSettings.h"
#include "Runtime/Graphics/Renderer.h"
#include "Runtime/Logging/LogCapture.h"

namespace
{
// A concrete renderer with its own type record, so that the object system can create it and find
// it as a kind of Renderer.
class LightmappedRenderer : public Renderer
{
public:
    LightmappedRenderer(MemLabelId label, int creationMode) : Renderer(kRendererMesh, label, creationMode) {}
    static inline TypeRecord s_Type;
    static const TypeRecord* GetTypeStatic() { return &s_Type; }
    const TypeRecord* GetTypeInfo() const override { return GetTypeStatic(); }
};

// A real-time GI mapping of one system, one renderer and one atlas per system.
void AddSystems(EnlightenSceneMapping& mapping, int count, int32_t firstRenderer)
{
    for (int s = 0; s < count; ++s)
    {
        // Taken from the current size, so a second call continues the numbering. Each system
        // refers to the renderer and atlas at its own position, which keeps the mapping consistent
        // as long as the three lists have equal length.
        const int32_t index = int32_t(mapping.m_Systems.size());
        EnlightenSystemInformation system;
        system.rendererIndex = index;
        system.rendererSize = 1;
        system.atlasIndex = index;
        mapping.m_Systems.push_back(system);
        EnlightenRendererInformation renderer;
        renderer.renderer = firstRenderer + s;
        renderer.systemId = index;
        mapping.m_Renderers.push_back(renderer);
        EnlightenSystemAtlasInformation atlas;
        atlas.firstSystemId = index;
        mapping.m_SystemAtlases.push_back(atlas);
    }
}

class LightmapSceneLoadingTest : public GameObjectTest
{
protected:
    void RegisterMoreTestClasses() override
    {
        // The renderer class goes first because the test class names it as its parent.
        RegisterRendererClass();
        RegisterObjectClass({&LightmappedRenderer::s_Type, Renderer::GetTypeStatic(), "LightmappedRenderer", "", "Core", 100166,
                             sizeof(LightmappedRenderer), &ProduceObjectOfType<LightmappedRenderer>});
    }
    void SetUp() override
    {
        GameObjectTest::SetUp();
        SetLightmapSettingsSource(&m_Source);
        m_Source.active = &m_Current;
        // The count is set before SetLightingScene, which copies it into scene 1's range: first
        // index 0, count 5.
        m_Current.lightmapCount = 5;
        m_Current.SetLightingScene(1);
    }
    void TearDown() override
    {
        // The source is a member of this fixture, so the global pointer is cleared before the
        // fixture is destroyed.
        SetLightmapSettingsSource(nullptr);
        GameObjectTest::TearDown();
    }
    // A renderer with baked index `baked` and real-time index `realtime` (-1: none).
    LightmappedRenderer* MakeRenderer(int32_t baked, int32_t realtime)
    {
        LightmappedRenderer* renderer = Add<LightmappedRenderer>(MakeGameObject("lit"));
        // An index of -1 reads back as 0xFFFF, the value for no lightmap.
        renderer->SetLightmapIndex(baked, 0);
        renderer->SetLightmapIndex(realtime, 1);
        return renderer;
    }
    // Loads a scene made of the renderers and a settings object.
    void LoadAdditively(int32_t sceneHandle, TestLightmapSettings& settings, const std::vector<LightmappedRenderer*>& renderers)
    {
        // Derived from the scene handle, so each scene's settings get their own ID: scene 2 uses
        // 900002.
        const int32_t settingsID = 900000 + sceneHandle;
        m_Source.byInstanceID[settingsID] = &settings;
        m_Source.byScene[sceneHandle] = &settings;
        // The settings ID is part of the list because the handler finds the loaded settings by
        // searching the loaded objects.
        std::vector<int32_t> ids = {settingsID};
        for (LightmappedRenderer* renderer : renderers)
            ids.push_back(renderer->GetInstanceID());
        LightmapSceneLoading::OnSceneLoaded(sceneHandle, ids.data(), ids.size(), 1);
    }

    TestLightmapSettingsSource m_Source;
    TestLightmapSettings m_Current;
};
} // namespace

TEST_F(LightmapSceneLoadingTest, AnAdditiveSceneMovesItsLightmapIndicesPastTheLoadedOnes)
{
    TestLightmapSettings loaded;
    loaded.lightmapCount = 3;
    std::vector<LightmappedRenderer*> renderers = {MakeRenderer(0, -1), MakeRenderer(2, -1), MakeRenderer(-1, -1)};
    LightmappedRenderer* elsewhere = MakeRenderer(1, -1);
    LoadAdditively(2, loaded, renderers);
    // Five lightmaps are already loaded, so 0 becomes 5 and 2 becomes 7, while the count grows
    // from 5 to 5 + 3 = 8.
    EXPECT_EQ(5, renderers[0]->GetLightmapIndex(0));
    EXPECT_EQ(7, renderers[1]->GetLightmapIndex(0));
    EXPECT_EQ(0xFFFF, renderers[2]->GetLightmapIndex(0));
    EXPECT_EQ(0xFFFF, renderers[0]->GetLightmapIndex(1)) << "no real-time lightmap stays none";
    EXPECT_EQ(1, elsewhere->GetLightmapIndex(0)) << "renderers of other scenes are left alone";
    EXPECT_EQ(8, m_Current.lightmapCount);
}

TEST_F(LightmapSceneLoadingTest, ADifferentModeWarnsAndKeepsTheCurrentOne)
{
    TestLightmapSettings loaded;
    // One lightmap is enough to give the load something to merge; with none and no systems the
    // modes would not be compared.
    loaded.lightmapCount = 1;
    loaded.mode = kLightmapsModeDirectional;
    LogCapture log;
    LoadAdditively(2, loaded, {MakeRenderer(0, -1)});
    EXPECT_EQ(1, log.Count("The loaded level has a different lightmaps mode than the current one. Current: Non-Directional. Loaded: Directional. "
                           "Will use: Non-Directional."));
    EXPECT_EQ(kLightmapsModeNonDirectional, m_Current.GetLightmapsMode());
}

TEST_F(LightmapSceneLoadingTest, ASceneWithoutLightmapsOrSystemsOnlyMergesItsProbes)
{
    TestLightmapSettings loaded;
    loaded.probesWithData = true;
    loaded.mode = kLightmapsModeDirectional;
    LightmappedRenderer* renderer = MakeRenderer(0, 0);
    LogCapture log;
    LoadAdditively(2, loaded, {renderer});
    // An index shift would have turned these into 5 and, with no atlases loaded, 0; the baked
    // index is the one that shows the merge was skipped.
    EXPECT_EQ(0, renderer->GetLightmapIndex(0));
    EXPECT_EQ(0, renderer->GetLightmapIndex(1));
    EXPECT_EQ(1, m_Current.mergedProbeCount);
    EXPECT_TRUE(log.Records().empty()) << "nothing merged, so no mode warning";
}

TEST_F(LightmapSceneLoadingTest, UnloadingTheMiddleSceneShiftsTheThirdScenesRendererIndicesDown)
{
    AddSystems(m_Current.mapping, 1, 10);
    // Repeated after SetUp because the system was added since; the reset gives scene 1 a range
    // that includes it.
    m_Current.SetLightingScene(1);
    TestLightmapSettings second, third;
    second.lightmapCount = 2;
    AddSystems(second.mapping, 2, 20);
    third.lightmapCount = 1;
    AddSystems(third.mapping, 1, 30);
    LightmappedRenderer* a = MakeRenderer(1, 1);
    LightmappedRenderer* b = MakeRenderer(0, 0);
    LoadAdditively(2, second, {a});
    LoadAdditively(3, third, {b});
    // Scene 2 lands after 5 lightmaps and 1 atlas, so a's indices 1 and 1 become 6 and 2. Scene 3
    // lands after 7 lightmaps and 3 atlases, so b's indices 0 and 0 become 7 and 3.
    EXPECT_EQ(6, a->GetLightmapIndex(0));
    EXPECT_EQ(2, a->GetLightmapIndex(1));
    EXPECT_EQ(7, b->GetLightmapIndex(0));
    EXPECT_EQ(3, b->GetLightmapIndex(1));
    ASSERT_EQ(4u, m_Current.mapping.m_Systems.size());

    LightmapSceneLoading::OnSceneUnloaded(2);
    // Scene 2 took two lightmaps and two atlases with it, so b moves from 7 to 5 and from 3 to 1.
    EXPECT_EQ(5, b->GetLightmapIndex(0));
    EXPECT_EQ(1, b->GetLightmapIndex(1));
    EXPECT_EQ(2u, m_Current.mapping.m_Systems.size());
    EXPECT_EQ(6, m_Current.lightmapCount);

    // The last scene: its entries go and no index moves.
    LightmapSceneLoading::OnSceneUnloaded(3);
    EXPECT_EQ(5, b->GetLightmapIndex(0));
    EXPECT_EQ(1, b->GetLightmapIndex(1));
    EXPECT_EQ(1u, m_Current.mapping.m_Systems.size());
}

TEST_F(LightmapSceneLoadingTest, UnloadingASceneWithoutSystemsLeavesRealTimeIndicesAlone)
{
    AddSystems(m_Current.mapping, 2, 10);
    m_Current.SetLightingScene(1);
    TestLightmapSettings plain, lit;
    plain.lightmapCount = 1;
    lit.lightmapCount = 1;
    AddSystems(lit.mapping, 1, 40);
    LightmappedRenderer* fromPlain = MakeRenderer(0, -1);
    LightmappedRenderer* fromLit = MakeRenderer(0, 0);
    LoadAdditively(2, plain, {fromPlain});
    LoadAdditively(3, lit, {fromLit});
    // The scene without systems added no atlas, so the two atlases of scene 1 alone give the shift
    // from 0 to 2.
    ASSERT_EQ(2, fromLit->GetLightmapIndex(1));
    LightmapSceneLoading::OnSceneUnloaded(2);
    // Scene 2 has no range in the mapping, so the atlas remap stays empty. The baked index had
    // become 6, after 5 + 1 lightmaps, and drops to 5.
    EXPECT_EQ(2, fromLit->GetLightmapIndex(1));
    EXPECT_EQ(5, fromLit->GetLightmapIndex(0)) << "the baked index still moves down over the removed lightmap";
}

TEST_F(LightmapSceneLoadingTest, AMergePushingIndicesOntoNoneIsRefused)
{
    m_Current.lightmapCount = 0xFFF0;
    TestLightmapSettings loaded;
    loaded.lightmapCount = 0x20;
    loaded.probesWithData = true;
    // The highest index of a scene with 0x20 lightmaps. Shifted by 0xFFF0 it would be 0x1000F,
    // beyond the last real index 0xFFFD; 0x0D would be the largest that still fits.
    LightmappedRenderer* renderer = MakeRenderer(0x1F, -1);
    LogCapture log;
    LoadAdditively(2, loaded, {renderer});
    EXPECT_EQ(1, log.CountOfType(kLogTypeError));
    // The old index and count show that the refusal happened before any change was made.
    EXPECT_EQ(0x1F, renderer->GetLightmapIndex(0));
    EXPECT_EQ(0xFFF0, m_Current.lightmapCount);
    EXPECT_EQ(1, m_Current.mergedProbeCount) << "light probes still merge";
}

TEST_F(LightmapSceneLoadingTest, SingleLoadsResetTheLightingSceneAndActiveChangesHandOver)
{
    AddSystems(m_Current.mapping, 1, 10);
    // A single load works with an empty object list: no loaded settings are found, and the reset
    // needs just the active ones.
    LightmapSceneLoading::OnSceneLoaded(4, nullptr, 0, 0);
    ASSERT_EQ(1u, m_Current.mapping.GetSceneRanges().size());
    EXPECT_EQ(4, m_Current.mapping.GetSceneRanges()[0].sceneHandle);

    TestLightmapSettings next;
    m_Source.byScene[4] = &m_Current;
    m_Source.byScene[5] = &next;
    LightmapSceneLoading::OnActiveSceneChanged(4, 5);
    EXPECT_EQ(&m_Current, next.takenOverFrom);
    // The lookup for scene 6 gives null, so the handler must return without handing anything over.
    LightmapSceneLoading::OnActiveSceneChanged(4, 6); // no settings in scene 6
}
