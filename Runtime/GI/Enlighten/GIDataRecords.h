#pragma once
// The records the realtime GI data store keeps per loaded system (RadiosityData) and per
// loaded probe set (ProbeSetData), and the base of shared reference-counted GI tables.
// A record owns what its loader put into it and the material buffers it allocates on
// first use; Release frees all of it and can be repeated.

#include <atomic>
#include <cstdint>

#include "Platform/GIKit/GIKitDataBlocks.h"
#include "Platform/GIKit/GIKitMaterials.h"
#include "Platform/GIKit/GIKitTextures.h"
#include "Platform/GIKit/GIKitTypes.h"

struct ChartIndexMap;
struct ProbeSetPositions;

struct RadiosityData
{
    Enlighten::InputWorkspace* m_InputWorkspace = nullptr;
    void* m_VisibilityData = nullptr;
    Enlighten::RadSystemCore* m_RadSystemCore = nullptr;
    Enlighten::ClusterAlbedoWorkspaceMaterialData* m_ClusterAlbedoMaterialData = nullptr;
    Geo::GeoRGBXTexture* m_RGBXTexture = nullptr;
    ChartIndexMap* m_ChartIndexMap = nullptr;
    Geo::GeoGuid m_SystemGuid;
    // Half the system's output size: 4 bytes (8-bit RGBA) and 8 bytes (half RGBA) a texel.
    uint8_t* m_AlbedoTextureData = nullptr;
    uint16_t* m_EmissionTextureData = nullptr;
    Enlighten::DynamicMaterialWorkspace* m_DynamicMaterialWorkspace = nullptr;
    Enlighten::AlbedoBuffer* m_AlbedoBuffer = nullptr;
    Enlighten::EmissiveBuffer* m_EmissionBuffer = nullptr;

    void Release();
    // Needs the system core, the material data and the input workspace; makes the three
    // kit buffers and zeroed texture data. True when all five exist.
    bool AllocateBuffers();

    // Each allocates the buffers first when the member is still null; null when that fails.
    uint8_t* GetAlbedoTextureData();
    uint16_t* GetEmissionTextureData();
    Enlighten::AlbedoBuffer* GetAlbedoBuffer();
    Enlighten::EmissiveBuffer* GetEmissionBuffer();
    Enlighten::DynamicMaterialWorkspace* GetDynamicMaterialWorkspace();

    bool GetAlbedoTextureSize(int32_t& width, int32_t& height) const;
};

struct ProbeSetData
{
    Enlighten::RadProbeSetCore* m_RadProbeSetCore = nullptr;
    ProbeSetPositions* m_Positions = nullptr;
    Geo::GeoGuid m_ProbeSetGuid;

    void Release();
};

// Shared tables (the light falloff table and the like) whose users may sit on any thread.
class RefcountedData
{
public:
    void AddRef() { m_RefCount.fetch_add(1, std::memory_order_seq_cst); }
    // Destroys the object when the last reference goes.
    void Release()
    {
        if (m_RefCount.fetch_sub(1, std::memory_order_seq_cst) - 1 < 1)
            Destroy();
    }
    int32_t GetRefCount() const { return m_RefCount.load(std::memory_order_seq_cst); }

protected:
    RefcountedData() = default;
    virtual ~RefcountedData() = default;
    // Destroys and frees the object the way it was allocated.
    virtual void Destroy() = 0;

private:
    std::atomic<int32_t> m_RefCount{1};
};
