/*
 * Joins the GI tables of several loaded scenes into shared arrays, cuts a scene out again and
 * answers lookups by renderer, system hash and terrain. The entries refer to each other by array
 * index, so MergeScene shifts the indices it appends and RemoveScene pulls back those behind the
 * cut. m_SceneRanges notes which systems and probesets belong to which scene, and FindSceneRange
 * gives the index RemoveScene takes. A merge or a completed cut ends by rebuilding the sorted
 * table that GetRendererInfo searches. Both can move the arrays, so pointers obtained from the
 * lookups earlier must not be kept across them.
 */
#include "Runtime/GI/EnlightenSceneMapping.h"

#include <algorithm>

#include "Runtime/Logging/LogAssert.h"

namespace
{
const char* const kInconsistentMappingMessage =
    "The real-time GI data of the loaded scene refers to systems, renderers or atlases it does not contain; it is not merged.";
const char* const kInconsistentRangeMessage =
    "The real-time GI data of the unloaded scene does not match the loaded systems; its entries are left in place.";

// Takes a signed 64-bit value so that a negative index is refused and not turned into a huge
// unsigned one.
bool InRange(int64_t value, size_t count)
{
    return value >= 0 && value < int64_t(count);
}

// Checks no bounds: first + count must not pass the end, which RemoveScene makes sure of before
// its first call.
template<typename T>
void EraseRange(std::vector<T>& values, size_t first, size_t count)
{
    values.erase(values.begin() + std::ptrdiff_t(first), values.begin() + std::ptrdiff_t(first + count));
}
} // namespace

// Gives the first match, or -1, which RemoveScene turns away without changing anything.
int32_t FindSceneRange(const std::vector<SceneRange>& ranges, int32_t sceneHandle)
{
    for (size_t i = 0; i < ranges.size(); ++i)
        if (ranges[i].sceneHandle == sceneHandle)
            return int32_t(i);
    return -1;
}

uint16_t RemapLightmapIndex(uint16_t index, uint64_t remapWord)
{
    // The low half of the word is the first index to move, the high half a signed shift. With
    // threshold 5 and delta -3, index 6 becomes 3 and index 4 stays.
    const uint32_t threshold = uint32_t(remapWord);
    const int32_t delta = int32_t(uint32_t(remapWord >> 32));
    // 0xFFFE and 0xFFFF pass through unchanged, so a shift cannot turn them into ordinary indices.
    if (delta == 0 || index < threshold || index > 0xFFFD)
        return index;
    return uint16_t(int32_t(index) + delta);
}

uint32_t RemapLightmapWord(uint32_t word, uint64_t lightmapRemap, uint64_t atlasRemap)
{
    // The low 16 bits are the baked index, the high 16 bits the realtime one, each with its own
    // remap. If just the realtime half moves, by -3 from 5 on, 0x00060002 becomes 0x00030002.
    const uint16_t baked = RemapLightmapIndex(uint16_t(word & 0xFFFF), lightmapRemap);
    const uint16_t realtime = RemapLightmapIndex(uint16_t(word >> 16), atlasRemap);
    return uint32_t(baked) | (uint32_t(realtime) << 16);
}

// Makes one scene the owner of everything the arrays hold now; the arrays themselves and the
// renderer lookup are left alone.
void EnlightenSceneMapping::ResetToScene(int32_t sceneHandle)
{
    m_SceneRanges.clear();
    if (HasSystemsOrProbesets())
        AddSceneRange(sceneHandle, 0, int32_t(m_Systems.size()), 0, int32_t(m_Probesets.size()));
}

// Ranges have to be added in the order their systems stand in the arrays, because RemoveScene
// shifts each range behind the removed one.
void EnlightenSceneMapping::AddSceneRange(int32_t sceneHandle, int32_t firstSystem, int32_t systemCount, int32_t firstProbeset, int32_t probesetCount)
{
    m_SceneRanges.push_back(SceneRange{sceneHandle, firstSystem, systemCount, firstProbeset, probesetCount});
}

// Tests that each stored index lands inside its array, not that a system's renderers point back to
// it. An empty mapping passes.
bool EnlightenSceneMapping::IsConsistent() const
{
    for (const EnlightenRendererInformation& renderer : m_Renderers)
        if (!InRange(renderer.systemId, m_Systems.size()))
            return false;
    for (const EnlightenSystemInformation& system : m_Systems)
    {
        // Added in 64 bits, since two large int32 values could overflow. A run may end exactly at
        // the array's end.
        if (system.rendererIndex < 0 || system.rendererSize < 0 || int64_t(system.rendererIndex) + system.rendererSize > int64_t(m_Renderers.size()))
            return false;
        if (!InRange(system.atlasIndex, m_SystemAtlases.size()))
            return false;
    }
    for (const EnlightenSystemAtlasInformation& atlas : m_SystemAtlases)
        if (!InRange(atlas.firstSystemId, m_Systems.size()))
            return false;
    for (const EnlightenTerrainChunksInformation& chunks : m_TerrainChunks)
        if (!InRange(chunks.firstSystemId, m_Systems.size()))
            return false;
    return true;
}

bool EnlightenSceneMapping::MergeScene(int32_t sceneHandle, const EnlightenSceneMapping& loaded)
{
    // Checked before anything is appended, so a refused scene leaves this mapping as it was.
    if (!loaded.IsConsistent())
    {
        ErrorString(kInconsistentMappingMessage);
        return false;
    }
    // The sizes before the append are the offsets for the new entries, so they must be read before
    // the inserts: with 10 systems present, the loaded scene's system 2 becomes 12.
    const int32_t r0 = int32_t(m_Renderers.size());
    const int32_t s0 = int32_t(m_Systems.size());
    const int32_t p0 = int32_t(m_Probesets.size());
    const int32_t a0 = int32_t(m_SystemAtlases.size());
    const size_t c0 = m_TerrainChunks.size();
    // Also done for a scene without systems or probesets, which gets a range with zero counts.
    AddSceneRange(sceneHandle, s0, int32_t(loaded.m_Systems.size()), p0, int32_t(loaded.m_Probesets.size()));
    m_Renderers.insert(m_Renderers.end(), loaded.m_Renderers.begin(), loaded.m_Renderers.end());
    m_Systems.insert(m_Systems.end(), loaded.m_Systems.begin(), loaded.m_Systems.end());
    m_SystemAtlases.insert(m_SystemAtlases.end(), loaded.m_SystemAtlases.begin(), loaded.m_SystemAtlases.end());
    m_TerrainChunks.insert(m_TerrainChunks.end(), loaded.m_TerrainChunks.begin(), loaded.m_TerrainChunks.end());
    m_Probesets.insert(m_Probesets.end(), loaded.m_Probesets.begin(), loaded.m_Probesets.end());
    // Starts at the old size: the earlier entries already hold indices into the joined arrays.
    for (size_t i = size_t(r0); i < m_Renderers.size(); ++i)
        m_Renderers[i].systemId += s0;
    for (size_t i = size_t(s0); i < m_Systems.size(); ++i)
    {
        m_Systems[i].rendererIndex += r0;
        m_Systems[i].atlasIndex += a0;
    }
    for (size_t i = size_t(a0); i < m_SystemAtlases.size(); ++i)
        m_SystemAtlases[i].firstSystemId += s0;
    for (size_t i = c0; i < m_TerrainChunks.size(); ++i)
        m_TerrainChunks[i].firstSystemId += s0;
    RebuildRendererLookup();
    return true;
}

// Cuts one scene out and returns the remap word for atlas indices kept elsewhere. It relies on the
// scene's systems, renderers and atlases each forming one unbroken run, as MergeScene appends
// them.
uint64_t EnlightenSceneMapping::RemoveScene(int32_t rangeIndex)
{
    if (!InRange(rangeIndex, m_SceneRanges.size()))
        return kLightmapRemapNone;
    // A copy, because the range is erased from the vector below while its values are still in use.
    const SceneRange range = m_SceneRanges[size_t(rangeIndex)];
    const bool wasLast = size_t(rangeIndex) + 1 == m_SceneRanges.size();
    const int64_t b = range.firstSystem, c = range.systemCount, d = range.firstProbeset, e = range.probesetCount;

    // Everything the cut touches is checked before anything moves.
    bool fits = b >= 0 && c >= 0 && b + c <= int64_t(m_Systems.size()) && d >= 0 && e >= 0 && d + e <= int64_t(m_Probesets.size());
    int64_t rendererFirst = 0, rendererEnd = 0, atlasMin = 0, atlasMax = -1;
    if (fits && c > 0)
    {
        // The renderer run reaches from the first system's first renderer to the end of the last
        // system's run, so systems must stand in the order of their renderers.
        rendererFirst = m_Systems[size_t(b)].rendererIndex;
        const EnlightenSystemInformation& last = m_Systems[size_t(b + c - 1)];
        rendererEnd = int64_t(last.rendererIndex) + last.rendererSize;
        // Systems may share an atlas or name atlases in any order, so the lowest and highest index
        // are searched over all of them.
        atlasMin = INT64_MAX;
        for (int64_t s = b; s < b + c; ++s)
        {
            atlasMin = std::min<int64_t>(atlasMin, m_Systems[size_t(s)].atlasIndex);
            atlasMax = std::max<int64_t>(atlasMax, m_Systems[size_t(s)].atlasIndex);
        }
        fits = rendererFirst >= 0 && rendererFirst <= rendererEnd && rendererEnd <= int64_t(m_Renderers.size()) && atlasMin >= 0 &&
               atlasMax < int64_t(m_SystemAtlases.size());
    }
    // The range goes even when the cut is refused, so a second attempt for this scene does not
    // find it again. Nothing has moved in that case, and the other ranges stay right.
    m_SceneRanges.erase(m_SceneRanges.begin() + rangeIndex);
    if (!fits)
    {
        ErrorString(kInconsistentRangeMessage);
        return kLightmapRemapNone;
    }

    // Both ends count: atlases 2 to 4 make 3.
    const int64_t atlasCount = c > 0 ? atlasMax - atlasMin + 1 : 0;
    if (c > 0)
    {
        const int64_t rendererCount = rendererEnd - rendererFirst;
        EraseRange(m_Renderers, size_t(rendererFirst), size_t(rendererCount));
        EraseRange(m_Systems, size_t(b), size_t(c));
        EraseRange(m_SystemAtlases, size_t(atlasMin), size_t(atlasCount));
        // After the erase the entries that followed the cut begin at rendererFirst, so the loop
        // starts there; entries before it refer to earlier systems and keep their indices.
        for (size_t i = size_t(rendererFirst); i < m_Renderers.size(); ++i)
            m_Renderers[i].systemId -= int32_t(c);
        for (size_t i = size_t(b); i < m_Systems.size(); ++i)
        {
            m_Systems[i].rendererIndex -= int32_t(rendererCount);
            m_Systems[i].atlasIndex -= int32_t(atlasCount);
        }
        for (size_t i = size_t(atlasMin); i < m_SystemAtlases.size(); ++i)
            m_SystemAtlases[i].firstSystemId -= int32_t(c);
        // Chunks have no recorded range and are found by their first system. They must be dropped
        // before the shift below, or a later scene's chunk could move into the cut range and be
        // dropped too. With b = 4 and c = 3, a chunk at 5 goes and one at 9 becomes 6.
        m_TerrainChunks.erase(std::remove_if(m_TerrainChunks.begin(), m_TerrainChunks.end(),
                                             [&](const EnlightenTerrainChunksInformation& chunks) {
                                                 return chunks.firstSystemId >= b && chunks.firstSystemId < b + c;
                                             }),
                              m_TerrainChunks.end());
        for (EnlightenTerrainChunksInformation& chunks : m_TerrainChunks)
            if (chunks.firstSystemId >= b + c)
                chunks.firstSystemId -= int32_t(c);
    }
    if (e > 0)
        EraseRange(m_Probesets, size_t(d), size_t(e));
    // rangeIndex now names the range that followed the removed one.
    for (size_t i = size_t(rangeIndex); i < m_SceneRanges.size(); ++i)
    {
        if (m_SceneRanges[i].systemCount > 0)
            m_SceneRanges[i].firstSystem -= int32_t(c);
        if (m_SceneRanges[i].probesetCount > 0)
            m_SceneRanges[i].firstProbeset -= int32_t(e);
    }
    RebuildRendererLookup();
    // Behind the last scene there are no atlases to renumber, and without systems no atlas was
    // cut.
    if (wasLast || c == 0)
        return kLightmapRemapNone;
    // The threshold is in the old numbering: cutting atlases 2 to 4 gives threshold 5 and delta
    // -3, so old atlas 5 becomes 2.
    return MakeLightmapRemapWord(uint32_t(atlasMax + 1), -int32_t(atlasCount));
}

// Pairs each renderer ID with its position in m_Renderers. It has to run after any insert or erase
// there, since the positions change.
void EnlightenSceneMapping::RebuildRendererLookup()
{
    m_RendererLookup.clear();
    m_RendererLookup.reserve(m_Renderers.size());
    for (size_t i = 0; i < m_Renderers.size(); ++i)
        m_RendererLookup.emplace_back(m_Renderers[i].renderer, int32_t(i));
    // Stable by ID, so of a repeated ID the first entry is the one kept.
    std::stable_sort(m_RendererLookup.begin(), m_RendererLookup.end(), [](const auto& x, const auto& y) { return x.first < y.first; });
    // unique drops only adjacent repeats, so it depends on the sort above.
    m_RendererLookup.erase(std::unique(m_RendererLookup.begin(), m_RendererLookup.end(), [](const auto& x, const auto& y) { return x.first == y.first; }),
                           m_RendererLookup.end());
}

const EnlightenRendererInformation* EnlightenSceneMapping::GetRendererInfo(int32_t instanceID) const
{
    auto it = std::lower_bound(m_RendererLookup.begin(), m_RendererLookup.end(), instanceID, [](const auto& entry, int32_t id) { return entry.first < id; });
    // lower_bound stops at the first ID not below the wanted one, which may be a different ID,
    // hence the comparison. The range check covers a table that no longer matches m_Renderers.
    if (it == m_RendererLookup.end() || it->first != instanceID || !InRange(it->second, m_Renderers.size()))
        return nullptr;
    return &m_Renderers[size_t(it->second)];
}

Hash128 EnlightenSceneMapping::GetRendererInputSystemHash(int32_t instanceID) const
{
    const EnlightenRendererInformation* renderer = GetRendererInfo(instanceID);
    // An unknown renderer or system gives a default Hash128, not an error.
    if (renderer == nullptr || !InRange(renderer->systemId, m_Systems.size()))
        return Hash128();
    return m_Systems[size_t(renderer->systemId)].inputSystemHash;
}

const EnlightenRendererInformation* EnlightenSceneMapping::GetSystemFirstRenderer(int32_t systemIndex) const
{
    if (!InRange(systemIndex, m_Systems.size()))
        return nullptr;
    // The result opens a run in m_Renderers whose length GetSystemRendererCount gives.
    const int32_t index = m_Systems[size_t(systemIndex)].rendererIndex;
    return InRange(index, m_Renderers.size()) ? &m_Renderers[size_t(index)] : nullptr;
}

int32_t EnlightenSceneMapping::GetSystemRendererCount(int32_t systemIndex) const
{
    return InRange(systemIndex, m_Systems.size()) ? m_Systems[size_t(systemIndex)].rendererSize : 0;
}

void EnlightenSceneMapping::GetRadiositySystemHashes(std::vector<Hash128>& out) const
{
    // Replaces the content of out, and entry i belongs to system i; GetProbesetHashes appends
    // instead.
    out.resize(m_Systems.size());
    for (size_t i = 0; i < m_Systems.size(); ++i)
        out[i] = m_Systems[i].radiositySystemHash;
}

void EnlightenSceneMapping::GetProbesetHashes(std::vector<Hash128>& out) const
{
    out.insert(out.end(), m_Probesets.begin(), m_Probesets.end());
}

// A linear search; if a hash occurs twice, the lower system index wins.
int32_t EnlightenSceneMapping::FindSystemByInputHash(const Hash128& hash) const
{
    for (size_t i = 0; i < m_Systems.size(); ++i)
        if (m_Systems[i].inputSystemHash == hash)
            return int32_t(i);
    return -1;
}

const EnlightenSystemInformation* EnlightenSceneMapping::FindSystemInformationByInputHash(const Hash128& hash) const
{
    const int32_t index = FindSystemByInputHash(hash);
    return index != -1 ? &m_Systems[size_t(index)] : nullptr;
}

const EnlightenSystemAtlasInformation* EnlightenSceneMapping::GetAtlasOfSystem(const EnlightenSystemInformation* system) const
{
    // Null is accepted so that the overload below can pass on a failed hash lookup directly.
    if (system == nullptr || !InRange(system->atlasIndex, m_SystemAtlases.size()))
        return nullptr;
    return &m_SystemAtlases[size_t(system->atlasIndex)];
}

const EnlightenSystemAtlasInformation* EnlightenSceneMapping::GetAtlasOfSystem(const Hash128& inputHash) const
{
    return GetAtlasOfSystem(FindSystemInformationByInputHash(inputHash));
}

bool EnlightenSceneMapping::GetTerrainChunkCounts(const Hash128& inputHash, int32_t& chunksX, int32_t& chunksY) const
{
    for (const EnlightenTerrainChunksInformation& chunks : m_TerrainChunks)
    {
        // Only the hash of a terrain's first system matches here, not those of its other chunks.
        // On false the two outputs are left untouched.
        if (!InRange(chunks.firstSystemId, m_Systems.size()) || !(m_Systems[size_t(chunks.firstSystemId)].inputSystemHash == inputHash))
            continue;
        chunksX = chunks.numChunksInX;
        chunksY = chunks.numChunksInY;
        return true;
    }
    return false;
}

const EnlightenTerrainChunksInformation* EnlightenSceneMapping::FindTerrainChunks(int32_t terrainInstanceID) const
{
    for (const EnlightenTerrainChunksInformation& chunks : m_TerrainChunks)
    {
        // A terrain is recognised by the first renderer of its first system, whose ID is compared
        // with the terrain's.
        const EnlightenRendererInformation* first = GetSystemFirstRenderer(chunks.firstSystemId);
        if (first != nullptr && first->renderer == terrainInstanceID)
            return &chunks;
    }
    return nullptr;
}

bool EnlightenSceneMapping::GetTerrainInfo(int32_t terrainInstanceID, int32_t& firstSystem, int32_t& chunksX, int32_t& chunksY) const
{
    const EnlightenTerrainChunksInformation* chunks = FindTerrainChunks(terrainInstanceID);
    if (chunks == nullptr)
        return false;
    firstSystem = chunks->firstSystemId;
    chunksX = chunks->numChunksInX;
    chunksY = chunks->numChunksInY;
    return true;
}

bool EnlightenSceneMapping::GetTerrainChunkScaleOffset(int32_t terrainInstanceID, const Hash128& inputHash, float scaleOffset[4]) const
{
    const EnlightenTerrainChunksInformation* chunks = FindTerrainChunks(terrainInstanceID);
    if (chunks == nullptr || chunks->numChunksInX <= 0 || chunks->numChunksInY <= 0)
        return false;
    // Multiplied in 64 bits, so large chunk counts cannot overflow.
    const int64_t count = int64_t(chunks->numChunksInX) * chunks->numChunksInY;
    for (int64_t j = 0; j < count; ++j)
    {
        // The chunks of a terrain take consecutive systems, row by row along X, so j gives both
        // the system and the place in the grid.
        const int64_t system = chunks->firstSystemId + j;
        if (!InRange(system, m_Systems.size()))
            return false;
        if (!(m_Systems[size_t(system)].inputSystemHash == inputHash))
            continue;
        const float x = float(chunks->numChunksInX), y = float(chunks->numChunksInY);
        // In a 4x2 grid chunk 6 has scale (0.25, 0.5). Its column is 6 % 4 = 2 and its row 6 / 4 =
        // 1, so its offset is (0.5, 0.5).
        scaleOffset[0] = 1.0f / x;
        scaleOffset[1] = 1.0f / y;
        scaleOffset[2] = float(j % chunks->numChunksInX) / x;
        scaleOffset[3] = float(j / chunks->numChunksInX) / y;
        return true;
    }
    return false;
}

void GetRendererDynamicLightmapST(const float* atlas, const EnlightenRendererInformation& renderer, float out[4])
{
    const float* st = renderer.dynamicLightmapSTInSystem;
    if (atlas == nullptr)
    {
        std::copy(st, st + 4, out);
        return;
    }
    // Undoes the atlas transform, then applies the renderer's own. Atlas scale 0.5 and offset 0.25
    // with renderer scale 1 and offset 0 give scale 2 and offset -0.5, which maps 0.25 to 0 and
    // 0.75 to 1. The atlas scales must not be zero.
    out[0] = st[0] / atlas[0];
    out[1] = st[1] / atlas[1];
    out[2] = st[2] - atlas[2] / atlas[0] * st[0];
    out[3] = st[3] - atlas[3] / atlas[1] * st[1];
}
