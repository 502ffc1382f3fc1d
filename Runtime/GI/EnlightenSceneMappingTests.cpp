/*
 * Checks EnlightenSceneMapping on small synthetic mappings: remap words, merging a scene in,
 * cutting one out, refusing bad indices, and the lookup queries. MakeSceneMapping fills the arrays
 * directly, with instance IDs and hash tags that differ between scenes, so an expectation shows
 * which scene an entry came from. The merge and unload tests call ResetToScene on the first
 * mapping before merging others, so that its own entries have a range too. Expected indices follow
 * from the sizes of the scenes that come before.
 */
#include "Runtime/GI/EnlightenSceneMapping.h"

#include <gtest/gtest.h>

#include "Runtime/Logging/LogCapture.h"

namespace
{
// Sets just the first 64-bit word, so distinct values give distinct hashes.
Hash128 HashOf(uint64_t value)
{
    Hash128 hash;
    hash.u64[0] = value;
    return hash;
}

// A scene's mapping: `systems` systems of `renderersPerSystem` renderers each (instance
// IDs from `firstRenderer`), one atlas per system, `probesets` probe sets and one terrain
// chunk grid on its first system. Hashes are tagged with `tag`.
EnlightenSceneMapping MakeSceneMapping(int systems, int renderersPerSystem, int probesets, int32_t firstRenderer, uint64_t tag)
{
    EnlightenSceneMapping mapping;
    for (int s = 0; s < systems; ++s)
    {
        EnlightenSystemInformation system;
        // Renderers lie system by system: with 3 per system, system 1 owns entries 3 to 5.
        system.rendererIndex = s * renderersPerSystem;
        system.rendererSize = renderersPerSystem;
        system.atlasIndex = s;
        // Tag 2 gives input hashes 200, 201 and so on, radiosity hashes from 2000 and probe hashes
        // from 20000. Input hashes of neighbouring tags stay apart for up to 100 systems.
        system.inputSystemHash = HashOf(tag * 100 + uint64_t(s));
        system.radiositySystemHash = HashOf(tag * 1000 + uint64_t(s));
        mapping.m_Systems.push_back(system);
        EnlightenSystemAtlasInformation atlas;
        atlas.firstSystemId = s;
        mapping.m_SystemAtlases.push_back(atlas);
        for (int r = 0; r < renderersPerSystem; ++r)
        {
            EnlightenRendererInformation renderer;
            renderer.renderer = firstRenderer + s * renderersPerSystem + r;
            renderer.systemId = s;
            mapping.m_Renderers.push_back(renderer);
        }
    }
    for (int p = 0; p < probesets; ++p)
        mapping.m_Probesets.push_back(HashOf(tag * 10000 + uint64_t(p)));
    // A mapping without systems gets no grid, because first system 0 would then point outside it.
    if (systems > 0)
        mapping.m_TerrainChunks.push_back(EnlightenTerrainChunksInformation{0, 1, 1});
    return mapping;
}
} // namespace

TEST(EnlightenSceneMapping, RemapWordsMoveRealIndicesFromTheThresholdOnly)
{
    // Threshold 0 moves 2 to 7 but leaves 0xFFFF and 0xFFFE, the "no lightmap" values. With
    // threshold 4 and delta -2, index 3 stays and 6 becomes 4.
    const struct
    {
        uint16_t index;
        uint64_t word;
        uint16_t expected;
    } cases[] = {
        {0, MakeLightmapRemapWord(0, 5), 5},        {2, MakeLightmapRemapWord(0, 5), 7},
        {0xFFFF, MakeLightmapRemapWord(0, 5), 0xFFFF}, {0xFFFE, MakeLightmapRemapWord(0, 5), 0xFFFE},
        {3, MakeLightmapRemapWord(4, -2), 3},       {6, MakeLightmapRemapWord(4, -2), 4},
        {6, kLightmapRemapNone, 6},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.expected, RemapLightmapIndex(c.index, c.word)) << c.index;
    // Each half uses its own word: the low half goes from 0 to 5, the high half from 2 to 7.
    EXPECT_EQ(0x00070005u, RemapLightmapWord(0x00020000u, MakeLightmapRemapWord(0, 5), MakeLightmapRemapWord(0, 5)));
}

TEST(EnlightenSceneMapping, MergingAppendsTheLoadedSceneAndRebasesItsIndices)
{
    // One system, two renderers, one atlas and one probe set are already present; these counts are
    // the offsets the loaded indices must gain.
    EnlightenSceneMapping current = MakeSceneMapping(1, 2, 1, 100, 1);
    current.ResetToScene(7);
    current.RebuildRendererLookup();
    const EnlightenSceneMapping loaded = MakeSceneMapping(2, 3, 2, 200, 2);
    ASSERT_TRUE(current.MergeScene(8, loaded));

    ASSERT_EQ(2u, current.GetSceneRanges().size());
    const SceneRange& range = current.GetSceneRanges()[1];
    EXPECT_EQ(8, range.sceneHandle);
    EXPECT_EQ(1, range.firstSystem);
    EXPECT_EQ(2, range.systemCount);
    EXPECT_EQ(1, range.firstProbeset);
    EXPECT_EQ(2, range.probesetCount);
    // Entries 2 to 4 belong to the loaded system 0, so entry 5 is the first of loaded system 1,
    // which becomes 1 + 1 = 2.
    EXPECT_EQ(2, current.m_Renderers[5].systemId) << "the loaded second system, after one";
    // Loaded system 1 started at renderer 3, and two renderers come before the loaded ones.
    EXPECT_EQ(5, current.m_Systems[2].rendererIndex);
    EXPECT_EQ(2, current.m_Systems[2].atlasIndex);
    EXPECT_EQ(2, current.m_SystemAtlases[2].firstSystemId);
    EXPECT_EQ(1, current.m_TerrainChunks[1].firstSystemId);
    // The test does not rebuild the lookup after the merge, so MergeScene has to leave it current.
    ASSERT_NE(nullptr, current.GetRendererInfo(204));
    // 204 is 200 + 1 * 3 + 1, a renderer of loaded system 1, whose input hash is 2 * 100 + 1.
    EXPECT_EQ(HashOf(201), current.GetRendererInputSystemHash(204));
    EXPECT_EQ(Hash128(), current.GetRendererInputSystemHash(999));
}

TEST(EnlightenSceneMapping, ALoadedMappingPointingOutsideItselfIsRefusedWhole)
{
    // Each case spoils one index of a valid two-system mapping. Start 0x7FFFFFFF plus size 1 does
    // not fit in 32 signed bits, so a check must not rely on that sum; first system 2 is just one
    // past the end.
    const struct
    {
        const char* name;
        void (*spoil)(EnlightenSceneMapping&);
    } cases[] = {
        {"systemId", [](EnlightenSceneMapping& m) { m.m_Renderers[0].systemId = 5; }},
        {"rendererIndex", [](EnlightenSceneMapping& m) { m.m_Systems[0].rendererIndex = 0x7FFFFFFF; }},
        {"atlasIndex", [](EnlightenSceneMapping& m) { m.m_Systems[1].atlasIndex = -1; }},
        {"firstSystemId", [](EnlightenSceneMapping& m) { m.m_TerrainChunks[0].firstSystemId = 2; }},
    };
    for (const auto& c : cases)
    {
        EnlightenSceneMapping current = MakeSceneMapping(1, 1, 0, 1, 1);
        current.ResetToScene(1);
        EnlightenSceneMapping loaded = MakeSceneMapping(2, 1, 0, 10, 2);
        c.spoil(loaded);
        // Fresh for each case, so the single error counted belongs to this merge.
        LogCapture log;
        EXPECT_FALSE(current.MergeScene(2, loaded)) << c.name;
        EXPECT_EQ(1, log.CountOfType(kLogTypeError)) << c.name;
        EXPECT_EQ(1u, current.m_Systems.size()) << c.name;
        EXPECT_EQ(1u, current.GetSceneRanges().size()) << c.name;
    }
}

TEST(EnlightenSceneMapping, UnloadingTheMiddleSceneShiftsTheThirdDownAndUnloadingTheLastNeedsNoRemap)
{
    // After both merges scene 1 has system 0 and renderer 0, scene 2 has systems 1 to 2 and
    // renderers 1 to 4, and scene 3 has system 3, renderers 5 to 7 and probe sets 2 to 3.
    EnlightenSceneMapping mapping = MakeSceneMapping(1, 1, 1, 100, 1);
    mapping.ResetToScene(1);
    ASSERT_TRUE(mapping.MergeScene(2, MakeSceneMapping(2, 2, 1, 200, 2)));
    ASSERT_TRUE(mapping.MergeScene(3, MakeSceneMapping(1, 3, 2, 300, 3)));

    // The middle scene: 2 systems, 4 renderers, atlases 1..2, one probe set.
    const uint64_t word = mapping.RemoveScene(FindSceneRange(mapping.GetSceneRanges(), 2));
    // Atlas 3 is the first one after the cut and two atlases went, so it moves to 1.
    EXPECT_EQ(MakeLightmapRemapWord(3, -2), word);
    ASSERT_EQ(2u, mapping.m_Systems.size());
    ASSERT_EQ(4u, mapping.m_Renderers.size());
    EXPECT_EQ(2u, mapping.m_SystemAtlases.size());
    EXPECT_EQ(3u, mapping.m_Probesets.size());
    // The third scene's renderers started at 5, and four were removed.
    EXPECT_EQ(1, mapping.m_Systems[1].rendererIndex);
    EXPECT_EQ(1, mapping.m_Systems[1].atlasIndex);
    EXPECT_EQ(1, mapping.m_Renderers[3].systemId);
    EXPECT_EQ(1, mapping.m_SystemAtlases[1].firstSystemId);
    EXPECT_EQ(2u, mapping.m_TerrainChunks.size());
    EXPECT_EQ(1, mapping.m_TerrainChunks[1].firstSystemId);
    const SceneRange& third = mapping.GetSceneRanges()[1];
    EXPECT_EQ(1, third.firstSystem);
    // One probe set was cut, so the start moves from 2 to 1.
    EXPECT_EQ(1, third.firstProbeset);
    EXPECT_EQ(nullptr, mapping.GetRendererInfo(200));
    ASSERT_NE(nullptr, mapping.GetRendererInfo(302));
    EXPECT_EQ(1, mapping.GetRendererInfo(302)->systemId);

    // Range 1 is now the third scene. Nothing follows it, so no index has to move.
    EXPECT_EQ(kLightmapRemapNone, mapping.RemoveScene(1)) << "the last scene";
    EXPECT_EQ(1u, mapping.m_Systems.size());
    EXPECT_EQ(kLightmapRemapNone, mapping.RemoveScene(5)) << "no such range";
}

TEST(EnlightenSceneMapping, ARangeThatDoesNotFitTheArraysIsDroppedAndTheArraysKept)
{
    EnlightenSceneMapping mapping = MakeSceneMapping(1, 1, 0, 100, 1);
    // Added directly, so the count of three is not checked against the single system until the
    // removal.
    mapping.AddSceneRange(4, 0, 3, 0, 0); // claims three systems
    LogCapture log;
    EXPECT_EQ(kLightmapRemapNone, mapping.RemoveScene(0));
    EXPECT_EQ(1, log.CountOfType(kLogTypeError));
    EXPECT_TRUE(mapping.GetSceneRanges().empty());
    EXPECT_EQ(1u, mapping.m_Systems.size());
    EXPECT_EQ(1u, mapping.m_Renderers.size());
}

TEST(EnlightenSceneMapping, QueriesFindSystemsAtlasesAndTerrainChunks)
{
    EnlightenSceneMapping mapping = MakeSceneMapping(6, 1, 2, 50, 4);
    mapping.m_TerrainChunks[0] = EnlightenTerrainChunksInformation{0, 3, 2}; // systems 0..5 are the chunks of terrain 50
    mapping.RebuildRendererLookup();
    // Tag 4 makes 404 the input hash of system 4.
    EXPECT_EQ(4, mapping.FindSystemByInputHash(HashOf(404)));
    EXPECT_EQ(-1, mapping.FindSystemByInputHash(HashOf(1)));
    EXPECT_EQ(&mapping.m_SystemAtlases[4], mapping.GetAtlasOfSystem(HashOf(404)));
    // A null pointer selects the overload that takes a system pointer.
    EXPECT_EQ(nullptr, mapping.GetAtlasOfSystem(nullptr));
    EXPECT_EQ(1, mapping.GetSystemRendererCount(5));
    // With six systems, 6 is the first index out of range.
    EXPECT_EQ(0, mapping.GetSystemRendererCount(6));
    EXPECT_EQ(nullptr, mapping.GetSystemFirstRenderer(-1));

    int32_t x = 0, y = 0, first = -1;
    EXPECT_TRUE(mapping.GetTerrainChunkCounts(HashOf(400), x, y));
    EXPECT_EQ(3, x);
    EXPECT_TRUE(mapping.GetTerrainInfo(50, first, x, y));
    EXPECT_EQ(0, first);
    // 51 is the renderer of system 1, a chunk inside the grid, and no grid starts at that system.
    EXPECT_FALSE(mapping.GetTerrainInfo(51, first, x, y));
    float scaleOffset[4] = {};
    ASSERT_TRUE(mapping.GetTerrainChunkScaleOffset(50, HashOf(404), scaleOffset));
    // Chunk 4 lies in column 4 % 3 = 1 and row 4 / 3 = 1, so both offsets equal one chunk's scale.
    const float expected[4] = {1.0f / 3, 0.5f, 1.0f / 3, 0.5f}; // chunk 4 of a 3 x 2 grid
    for (int i = 0; i < 4; ++i)
        EXPECT_FLOAT_EQ(expected[i], scaleOffset[i]) << i;

    // Starts with one element to tell the two getters apart: the probe sets are added to it (1 + 2
    // = 3), while the radiosity hashes replace the contents (6, not 9).
    std::vector<Hash128> hashes(1);
    mapping.GetProbesetHashes(hashes);
    EXPECT_EQ(3u, hashes.size()) << "appended";
    mapping.GetRadiositySystemHashes(hashes);
    ASSERT_EQ(6u, hashes.size());
    EXPECT_EQ(HashOf(4002), hashes[2]);

    EnlightenRendererInformation renderer;
    const float st[4] = {0.5f, 0.25f, 0.1f, 0.2f};
    std::copy(st, st + 4, renderer.dynamicLightmapSTInSystem);
    const float atlas[4] = {2.0f, 4.0f, 1.0f, 2.0f};
    float out[4];
    // The third value is 0.1 - 1 / 2 * 0.5 = -0.15 and the fourth 0.2 - 2 / 4 * 0.25 = 0.075.
    GetRendererDynamicLightmapST(atlas, renderer, out);
    EXPECT_FLOAT_EQ(0.25f, out[0]);
    EXPECT_FLOAT_EQ(0.0625f, out[1]);
    EXPECT_FLOAT_EQ(0.1f - 0.5f * 0.5f, out[2]);
    EXPECT_FLOAT_EQ(0.2f - 0.5f * 0.25f, out[3]);
    GetRendererDynamicLightmapST(nullptr, renderer, out);
    EXPECT_FLOAT_EQ(0.1f, out[2]);
}
