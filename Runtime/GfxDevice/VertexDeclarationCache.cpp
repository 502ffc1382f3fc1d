/*
 * Looks up a declaration by its layout and creates it on the first request, in either a plain
 * ordered map or the double cache. The constructor picks the container once, so the threading mode
 * must be set before a cache is built.
 */
#include "Runtime/GfxDevice/VertexDeclarationCache.h"

#include "Runtime/GfxDevice/GfxDeviceSetup.h"

bool VertexChannelsInfoLess::operator()(const VertexChannelsInfo& a, const VertexChannelsInfo& b) const
{
    uint64_t wordsA[7], wordsB[7];
    std::memcpy(wordsA, &a, sizeof(wordsA));
    std::memcpy(wordsB, &b, sizeof(wordsB));
    // Word 6 holds channels 12 and 13, so they weigh most in the order.
    for (int i = 6; i >= 0; --i)
    {
        if (wordsA[i] != wordsB[i])
            return wordsA[i] < wordsB[i];
    }
    return false;
}

VertexDeclarationCache::VertexDeclarationCache()
{
    const GfxThreadingMode mode = GetGfxThreadingMode();
    m_UseDoubleCache = mode >= kGfxThreadingModeThreaded && mode <= kGfxThreadingModeSplitJobs;
}

VertexDeclarationCache::~VertexDeclarationCache() = default;

VertexDeclaration* VertexDeclarationCache::GetVertexDeclaration(const VertexChannelsInfo& channels)
{
    if (m_UseDoubleCache)
        return m_DoubleCache.Get(channels, [this](const VertexChannelsInfo& key) { return CreateVertexDeclaration(key); });
    auto it = m_Map.lower_bound(channels);
    // lower_bound returns the first key not less than the wanted one, so equality must still be
    // tested. A stored null counts as a hit.
    if (it != m_Map.end() && it->first == channels)
        return it->second;
    VertexDeclaration* declaration = CreateVertexDeclaration(channels);
    m_Map.emplace_hint(it, channels, declaration);
    return declaration;
}

void VertexDeclarationCache::Clear()
{
    if (m_UseDoubleCache)
        m_DoubleCache.Clear();
    m_Map.clear();
}
