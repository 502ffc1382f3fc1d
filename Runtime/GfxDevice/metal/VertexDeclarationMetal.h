#pragma once
// Vertex declarations on Metal keep a copy of their layout; the Metal vertex descriptor
// is built from it when a render pipeline is made.

#include <vector>

#include "Runtime/GfxDevice/VertexDeclarationCache.h"

class VertexDeclarationMetal : public VertexDeclaration
{
public:
    explicit VertexDeclarationMetal(const VertexChannelsInfo& channels) : VertexDeclaration(channels), m_Channels(channels) {}
    const VertexChannelsInfo& GetChannels() const { return m_Channels; }

private:
    VertexChannelsInfo m_Channels;
};

class VertexDeclarationCacheMetal : public VertexDeclarationCache
{
public:
    ~VertexDeclarationCacheMetal() override;
    VertexDeclaration* CreateVertexDeclaration(const VertexChannelsInfo& channels) override;
    // Null is accepted.
    void DestroyVertexDeclaration(VertexDeclaration* declaration) override;
    // Destroys every declaration made so far and forgets them.
    void DestroyAll();

private:
    std::vector<VertexDeclaration*> m_Made;
};
