#pragma once
// Locating and opening a scene's realtime GI data files, and the two kinds the engine
// reads itself (the kit reads the workspace kinds, Platform/GIKit/GIKitDataBlocks.h).
//
// A file's relative path is made from the 16 bytes of its data hash:
//   "<first two hex digits>/<32 hex digits>.<extension>", the bytes in memory order.
// Chart index map ("ecm"): int32 width, int32 height, then width x height int32 chart
// indices. Probe positions ("pos"): uint32 count, then count x 4 floats.

#include <cstdint>

#include "Platform/GIKit/GIKitDataBlocks.h"
#include "Platform/GIKit/GIKitStream.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Utilities/CoreString.h"
#include "Runtime/Utilities/Hash128.h"
#include "Runtime/Utilities/dynamic_array.h"

class FileAccessor;

// 0 "ref", 1 "sse", 2-4 "nil", 5 "neo"; -1, the running platform, is "neo" (the data
// files are built for it); any other index "nil".
const char* GetGIPlatformName(int32_t platform);
const char* GetGIPlatformName(const Enlighten::InputWorkspace* workspace);
const char* GetGIPlatformName(const Enlighten::RadSystemCore* core);
const char* GetGIPlatformName(const Enlighten::RadProbeSetCore* core);

core::string MakeGIFilePath(const Hash128& hash, core::string_ref extension);

// Opens base/relative for reading (made absolute when base is not). A scene in an asset
// archive keeps its GI files in the archive's "Lightmaps" folder, two levels above its GI
// folder, which is tried next. Unless quiet, a failure logs "Failed opening GI file at
// relative path: '<relative>'. Absolute path: '<last path tried>'.".
bool OpenGIFile(FileAccessor& accessor, core::string_ref baseDirectory, core::string_ref relativePath, bool quiet);

// One int32 chart index per texel of a system's meta-pass images (label "GI").
struct ChartIndexMap
{
    int32_t* m_Data = nullptr;
    int32_t m_Width = 0;
    int32_t m_Height = 0;

    // Refuses negative sizes and maps larger than the stream holds.
    bool Read(Geo::IGeoInputStream& stream);
    void FreeData();

    // Null when the size is negative or too large; no data for an empty map.
    static ChartIndexMap* Create(int32_t width, int32_t height);
    static void Destroy(ChartIndexMap* map);

    // The largest side a map may have: the meta pass renders at most this size.
    static constexpr int32_t kMaxSide = 16384;
};

// The positions of a probe set's probes.
struct ProbeSetPositions
{
    dynamic_array<Vector4f> m_Positions{kMemDynamicArray};

    // Refuses counts larger than the stream holds.
    bool Read(Geo::IGeoInputStream& stream);

    // The record comes from the kit allocator, its array from the engine's.
    static ProbeSetPositions* Create();
    static void Destroy(ProbeSetPositions* positions);
};
