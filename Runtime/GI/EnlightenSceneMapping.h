#pragma once
// The real-time GI systems of the loaded scenes: which renderers make up each system,
// where each system sits in its atlas, the probe sets and the terrain chunk grids. When a
// scene is loaded additively its mapping is appended to the active one and re-based; when
// it is unloaded its range is cut out and everything after it moves down. Per loaded
// scene a range records where its systems and probe sets start and how many there are.
//
// Scene data may come from downloaded bundles: every stored index is checked against the
// arrays before it is used, and a mapping that points outside itself is refused whole.

#include <cstdint>
#include <utility>
#include <vector>

#include "Runtime/Utilities/Hash128.h"

struct EnlightenRendererInformation
{
    int32_t renderer = 0; // instance ID
    float dynamicLightmapSTInSystem[4] = {1, 1, 0, 0};
    int32_t systemId = 0;
    Hash128 instanceHash;
};
static_assert(sizeof(EnlightenRendererInformation) == 40);

struct EnlightenSystemInformation
{
    int32_t rendererIndex = 0;
    int32_t rendererSize = 0;
    int32_t atlasIndex = 0;
    int32_t atlasOffsetX = 0;
    int32_t atlasOffsetY = 0;
    Hash128 inputSystemHash;
    Hash128 radiositySystemHash;
};
static_assert(sizeof(EnlightenSystemInformation) == 56);

struct EnlightenSystemAtlasInformation
{
    int32_t atlasSize = 0;
    Hash128 atlasHash;
    int32_t firstSystemId = 0;
};
static_assert(sizeof(EnlightenSystemAtlasInformation) == 32);

struct EnlightenTerrainChunksInformation
{
    int32_t firstSystemId = 0;
    int32_t numChunksInX = 0;
    int32_t numChunksInY = 0;
};

// Where one loaded scene's entries lie. LightmapSettings keeps the same records for its
// lightmaps, with the first lightmap and the lightmap count in the system fields.
struct SceneRange
{
    int32_t sceneHandle = 0;
    int32_t firstSystem = 0;
    int32_t systemCount = 0;
    int32_t firstProbeset = 0;
    int32_t probesetCount = 0;
};

// Index of the scene's range, or -1.
int32_t FindSceneRange(const std::vector<SceneRange>& ranges, int32_t sceneHandle);

// A remap word: the threshold in the low 32 bits, a signed delta in the high 32 bits.
inline uint64_t MakeLightmapRemapWord(uint32_t threshold, int32_t delta)
{
    return uint64_t(threshold) | (uint64_t(uint32_t(delta)) << 32);
}
inline constexpr uint64_t kLightmapRemapNone = 0xFFFFFFFFull;
// An index at or above the threshold and not one of the two "no lightmap" values moves by
// the delta.
uint16_t RemapLightmapIndex(uint16_t index, uint64_t remapWord);
// Both halves of a renderer's lightmap word: baked index low, real-time index high.
uint32_t RemapLightmapWord(uint32_t word, uint64_t lightmapRemap, uint64_t atlasRemap);

class EnlightenSceneMapping
{
public:
    std::vector<EnlightenRendererInformation> m_Renderers;
    std::vector<EnlightenSystemInformation> m_Systems;
    std::vector<Hash128> m_Probesets;
    std::vector<EnlightenSystemAtlasInformation> m_SystemAtlases;
    std::vector<EnlightenTerrainChunksInformation> m_TerrainChunks;

    const std::vector<SceneRange>& GetSceneRanges() const { return m_SceneRanges; }
    bool HasSystemsOrProbesets() const { return !m_Systems.empty() || !m_Probesets.empty(); }

    // One range for the scene over everything; none when there is nothing.
    void ResetToScene(int32_t sceneHandle);
    void AddSceneRange(int32_t sceneHandle, int32_t firstSystem, int32_t systemCount, int32_t firstProbeset, int32_t probesetCount);
    // Whether every stored index points inside this mapping.
    bool IsConsistent() const;
    // Appends the loaded mapping for the scene and re-bases its indices. A loaded mapping
    // that points outside itself is refused with an error and nothing changes.
    bool MergeScene(int32_t sceneHandle, const EnlightenSceneMapping& loaded);
    // Cuts out range `rangeIndex` and moves what follows down; the atlas remap word for
    // the renderers (no change when it was the last range or had no systems). A range that
    // does not fit the arrays is dropped with an error and the arrays stay as they are.
    uint64_t RemoveScene(int32_t rangeIndex);
    void RebuildRendererLookup();

    const EnlightenRendererInformation* GetRendererInfo(int32_t instanceID) const;
    Hash128 GetRendererInputSystemHash(int32_t instanceID) const;
    const EnlightenRendererInformation* GetSystemFirstRenderer(int32_t systemIndex) const;
    int32_t GetSystemRendererCount(int32_t systemIndex) const;
    void GetRadiositySystemHashes(std::vector<Hash128>& out) const;
    void GetProbesetHashes(std::vector<Hash128>& out) const;
    int32_t FindSystemByInputHash(const Hash128& hash) const;
    const EnlightenSystemInformation* FindSystemInformationByInputHash(const Hash128& hash) const;
    const EnlightenSystemAtlasInformation* GetAtlasOfSystem(const EnlightenSystemInformation* system) const;
    const EnlightenSystemAtlasInformation* GetAtlasOfSystem(const Hash128& inputHash) const;
    bool GetTerrainChunkCounts(const Hash128& inputHash, int32_t& chunksX, int32_t& chunksY) const;
    bool GetTerrainInfo(int32_t terrainInstanceID, int32_t& firstSystem, int32_t& chunksX, int32_t& chunksY) const;
    bool GetTerrainChunkScaleOffset(int32_t terrainInstanceID, const Hash128& inputHash, float scaleOffset[4]) const;

private:
    const EnlightenTerrainChunksInformation* FindTerrainChunks(int32_t terrainInstanceID) const;

    std::vector<SceneRange> m_SceneRanges;
    std::vector<std::pair<int32_t, int32_t>> m_RendererLookup;
};

// The renderer's real-time lightmap transform within the atlas: with a present, valid
// atlas transform (sx, sy, ox, oy) the renderer's (a, b, c, d) becomes
// (a / sx, b / sy, c - ox / sx * a, d - oy / sy * b); otherwise its value unchanged.
void GetRendererDynamicLightmapST(const float* atlasScaleOffset, const EnlightenRendererInformation& renderer, float out[4]);
