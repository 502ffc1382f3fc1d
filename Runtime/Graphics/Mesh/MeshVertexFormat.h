#pragma once
// MeshVertexFormat: the interned description of one vertex layout. It hands the device a
// declaration for "this layout as seen by a shader wanting these channels": wanted
// channels the layout lacks are borrowed from another texture coordinate or fed from a
// 16-byte default stream (Color x4 entries: normal 0, tangent 4, colour 8, others 12).
// Declarations are cached in 16 slots by a 4-bit request key:
//   bit 0   a normal, tangent or colour is missing
//   bit 1-2 level of missing texture coordinates (0 none, 1 in 0-1, 2 in 0-3, 3 higher)
//   bit 3   blend weights or indices are asked for

#include <cstdint>
#include <map>

#include "Runtime/GfxDevice/VertexDeclarationCache.h"
#include "Runtime/GfxDevice/VertexFormat.h"

class GfxDevice;
class VertexDeclaration;

class MeshVertexFormat
{
public:
    explicit MeshVertexFormat(const VertexChannelsInfo& channels);

    VertexDeclaration* GetVertexDeclaration(GfxDevice& device, uint32_t requestedMask, const MeshVertexFormat* second = nullptr);
    VertexDeclaration* CreateVertexDeclaration(GfxDevice& device, uint32_t mask, const MeshVertexFormat* second = nullptr) const;
    // The 14 entries CreateVertexDeclaration asks the device for.
    VertexChannelsInfo BuildDeclarationChannels(uint32_t mask, const MeshVertexFormat* second) const;

    static int GetRequestKey(uint32_t requestedMask, uint32_t availableMask);
    static uint32_t GetMaskOfKey(int key, uint32_t availableMask);

    const VertexChannelsInfo& GetChannels() const { return m_Channels; }
    uint32_t GetAvailableChannels() const { return m_AvailableChannels; }
    int GetStreamCount() const { return m_StreamCount; }

    static constexpr int kDeclarationCacheSize = 16;

private:
    VertexChannelsInfo m_Channels;
    VertexDeclaration* m_DeclarationCache[kDeclarationCacheSize] = {};
    uint32_t m_AvailableChannels = 0;
    uint8_t m_StreamCount = 0;
};

// 1 + the largest stream among the format's channels in mask (0 when none).
int CountStreamsForMask(const MeshVertexFormat& format, uint32_t mask);
bool NeedsDefaultStream(uint32_t requestedMask, uint32_t availableMask);
uint32_t GetChannelsNeedingDefaults(uint32_t requestedMask, uint32_t availableMask);

// Interns layouts: equal layouts share one format, never removed while the manager lives.
class MeshVertexFormatManager
{
public:
    MeshVertexFormat* GetVertexFormat(const VertexChannelsInfo& channels);
    size_t GetFormatCount() const { return m_Formats.size(); }
    void Clear() { m_Formats.clear(); }

private:
    std::map<VertexChannelsInfo, MeshVertexFormat, VertexChannelsInfoLess> m_Formats;
};

MeshVertexFormatManager& GetMeshVertexFormatManager();
