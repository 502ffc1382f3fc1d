/*
 * Creates vertex declarations that keep their layout and owns them through the list m_Made until
 * they are destroyed, singly or all together.
 */
#include "Runtime/GfxDevice/metal/VertexDeclarationMetal.h"

#include <algorithm>

#include "Runtime/Memory/MemoryManager.h"

VertexDeclarationCacheMetal::~VertexDeclarationCacheMetal()
{
    DestroyAll();
}

VertexDeclaration* VertexDeclarationCacheMetal::CreateVertexDeclaration(const VertexChannelsInfo& channels)
{
    VertexDeclarationMetal* declaration = NuvroNew<VertexDeclarationMetal>(kMemGfxDevice, channels);
    m_Made.push_back(declaration);
    return declaration;
}

void VertexDeclarationCacheMetal::DestroyVertexDeclaration(VertexDeclaration* declaration)
{
    if (declaration == nullptr)
        return;
    // The pointer must leave the list when it is deleted, or DestroyAll would delete it a second
    // time.
    m_Made.erase(std::remove(m_Made.begin(), m_Made.end(), declaration), m_Made.end());
    NuvroDelete(declaration, kMemGfxDevice);
}

void VertexDeclarationCacheMetal::DestroyAll()
{
    Clear();
    for (VertexDeclaration* declaration : m_Made)
        NuvroDelete(declaration, kMemGfxDevice);
    m_Made.clear();
}
