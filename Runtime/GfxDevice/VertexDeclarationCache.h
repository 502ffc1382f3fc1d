#pragma once
// One per backend device: turns a vertex layout into the backend's declaration once
// and returns it for every later draw with the same layout. Single-threaded rendering
// uses an ordered map without locks; threaded rendering a lock-free-read GfxDoubleCache.

#include <map>

#include "Runtime/GfxDevice/GfxDoubleCache.h"
#include "Runtime/GfxDevice/VertexDeclaration.h"

struct VertexChannelsInfoLess
{
    // Seven unsigned 64-bit words, the last word first.
    bool operator()(const VertexChannelsInfo& a, const VertexChannelsInfo& b) const;
};

class VertexDeclarationCache
{
public:
    VertexDeclarationCache();
    virtual ~VertexDeclarationCache();
    virtual VertexDeclaration* CreateVertexDeclaration(const VertexChannelsInfo& channels) = 0;
    virtual void DestroyVertexDeclaration(VertexDeclaration* declaration) = 0;

    VertexDeclaration* GetVertexDeclaration(const VertexChannelsInfo& channels);
    // Forgets every entry; the declarations themselves are not destroyed.
    void Clear();
    bool UsesDoubleCache() const { return m_UseDoubleCache; }
    const GfxDoubleCache<VertexChannelsInfo, VertexDeclaration>& GetDoubleCache() const { return m_DoubleCache; }

private:
    std::map<VertexChannelsInfo, VertexDeclaration*, VertexChannelsInfoLess> m_Map;
    bool m_UseDoubleCache;
    GfxDoubleCache<VertexChannelsInfo, VertexDeclaration> m_DoubleCache;
};
