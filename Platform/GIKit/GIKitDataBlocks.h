#pragma once
// The precomputed data objects of systems and probe sets and their readers.
//
// Every workspace file starts with the magic 0xAD105174 and its kind's version, then the
// object's header (a 16-byte GUID first), then its data blocks one after another:
//   block = uint16 type, uint16 platform, int32 length, then length bytes.
// Integers are in the device's byte order. A reader is given a section mask and reads
// the blocks of the sections in it; the others are skipped over. Block data is allocated
// from the kit allocator with alignment 16; an empty block has no memory.
//
// Every length and count is checked against the stream before memory is taken for it, so
// a short or crafted file gives the kind's "corrupt data" error, never an over-read.

#include <cstdint>

#include "Platform/GIKit/GIKitStream.h"
#include "Platform/GIKit/GIKitTypes.h"

namespace Geo
{
struct GeoDataBlock
{
    void* m_Data = nullptr;
    int32_t m_Length = 0;
    uint16_t m_BlockType = 0;
    uint16_t m_Platform = 0;
};
static_assert(sizeof(GeoDataBlock) == 16);

// Frees the block's data and empties it.
void FreeDataBlock(GeoDataBlock& block);
}

namespace Enlighten
{
inline constexpr uint32_t kWorkspaceMagic = 0xAD105174u;
inline constexpr uint32_t kInputWorkspaceVersion = 17;
inline constexpr uint32_t kRadSystemCoreVersion = 37;
inline constexpr uint32_t kRadProbeSetCoreVersion = 40;
inline constexpr uint32_t kClusterAlbedoWorkspaceMaterialDataVersion = 12;

// A system's input points and what the lighting of each depends on.
struct alignas(8) InputWorkspace
{
    Geo::GeoGuid m_SystemId;
    Geo::GeoDataBlock m_Blocks[4];
};

// A system's solver data. The output size in texels sits in the 48-byte header.
struct alignas(8) RadSystemCore
{
    Geo::GeoGuid m_SystemId;
    int32_t m_OutputWidth = 0;
    int32_t m_OutputHeight = 0;
    uint8_t m_Reserved[24] = {};
    Geo::GeoDataBlock m_Blocks[4];
};
static_assert(sizeof(RadSystemCore) == 48 + 4 * sizeof(Geo::GeoDataBlock));

// A probe set's solver data; the probe count sits in the 192-byte header.
struct alignas(16) RadProbeSetCore
{
    Geo::GeoGuid m_ProbeSetId;
    uint32_t m_NumProbes = 0;
    uint8_t m_Reserved[172] = {};
    Geo::GeoDataBlock m_Blocks[5];
};
static_assert(sizeof(RadProbeSetCore) == 192 + 5 * sizeof(Geo::GeoDataBlock));

// The clusters of a system's surface and the materials they belong to.
struct alignas(8) ClusterAlbedoWorkspaceMaterialData
{
    Geo::GeoGuid m_SystemId;
    Geo::GeoDataBlock m_Blocks[2];
};

// Section bits of the readers: which optional blocks to load.
enum InputWorkspaceSection : uint32_t
{
    kInputWorkspaceSectionBlock1 = 2,
    kInputWorkspaceSectionBlock2 = 8,
    kInputWorkspaceSectionBlock3 = 16,
    kInputWorkspaceAllSections = 2 | 8 | 16,
};
enum RadSystemCoreSection : uint32_t
{
    kRadSystemCoreSectionBlock3 = 1,
    kRadSystemCoreSectionBlock2 = 4,
    kRadSystemCoreSectionBlock1 = 8,
    kRadSystemCoreAllSections = 1 | 4 | 8,
};
enum RadProbeSetCoreSection : uint32_t
{
    kRadProbeSetCoreSectionBlock0 = 1,
    kRadProbeSetCoreSectionBlock2 = 2,
    kRadProbeSetCoreSectionBlock3 = 4,
    kRadProbeSetCoreSectionBlock1 = 8,
    kRadProbeSetCoreSectionBlock4 = 16,
    kRadProbeSetCoreAllSections = 1 | 2 | 4 | 8 | 16,
};

// Null on a wrong magic (reported "<reader> failed : invalid data format"), a version
// other than the kind's (silently) and a stream that fails or runs short (reported
// "<reader> failed : corrupt data"); what was read is freed first.
InputWorkspace* ReadInputWorkspace(Geo::IGeoInputStream& stream, uint32_t sections);
RadSystemCore* ReadRadSystemCore(Geo::IGeoInputStream& stream, uint32_t sections);
RadProbeSetCore* ReadRadProbeSetCore(Geo::IGeoInputStream& stream, uint32_t sections);
ClusterAlbedoWorkspaceMaterialData* ReadClusterAlbedoWorkspaceMaterialData(Geo::IGeoInputStream& stream);
// A uint32 length and that many bytes; null (no message) when they are not all there.
void* ReadVisibilityData(Geo::IGeoInputStream& stream);
void FreeVisibilityData(void* data);

// Free every block, then the object; null is ignored.
void FreeInputWorkspace(InputWorkspace* workspace);
void FreeRadSystemCore(RadSystemCore* core);
void FreeRadProbeSetCore(RadProbeSetCore* core);
void FreeClusterAlbedoWorkspaceMaterialData(ClusterAlbedoWorkspaceMaterialData* data);

// The platform field of the object's first block; 0 for a null object.
int32_t GetPlatform(const InputWorkspace* workspace);
int32_t GetPlatform(const RadSystemCore* core);
int32_t GetPlatform(const RadProbeSetCore* core);
}
