#pragma once
// Loading one realtime GI system's or probe set's data files from a scene's GI folder.
//
// System (data hash d): "iws.<platform>" input workspace, "vis" visibility data,
// "rsc.<platform>" radiosity core (the runtime section only), "rgb" RGBX texture, "ecm"
// chart index map, "caw" clustered albedo material data. Probe set: "rpc.<platform>"
// core, "pos" positions. Each file is opened, read and closed within its load.
//
// A load that fails logs the open error (see OpenGIFile) or "Failed reading from: '<relative
// path>'." and leaves its slot null; a quiet load of a file that does not parse succeeds
// with a null object.

#include <cstdint>

#include "Runtime/GI/Enlighten/GIDataFiles.h"
#include "Runtime/GI/Enlighten/GIDataRecords.h"

bool LoadInputWorkspace(Enlighten::InputWorkspace*& out, core::string_ref folder, const Hash128& hash, int32_t platform, bool quiet);
bool LoadVisibilityData(void*& out, core::string_ref folder, const Hash128& hash, int32_t platform, bool quiet);
bool LoadRadSystemCore(Enlighten::RadSystemCore*& out, core::string_ref folder, const Hash128& hash, int32_t platform, bool quiet);
bool LoadRGBXTexture(Geo::GeoRGBXTexture*& out, core::string_ref folder, const Hash128& hash, int32_t platform, bool quiet);
bool LoadChartIndexMap(ChartIndexMap*& out, core::string_ref folder, const Hash128& hash, int32_t platform, bool quiet);
bool LoadClusterAlbedoMaterialData(Enlighten::ClusterAlbedoWorkspaceMaterialData*& out, core::string_ref folder, const Hash128& hash, int32_t platform,
                                   bool quiet);
bool LoadRadProbeSetCore(Enlighten::RadProbeSetCore*& out, core::string_ref folder, const Hash128& hash, int32_t platform, bool quiet);
bool LoadProbeSetPositions(ProbeSetPositions*& out, core::string_ref folder, const Hash128& hash, int32_t platform, bool quiet);

// Runs all six system loads (never stopping early) and answers whether all succeeded.
// The caller releases a partly loaded record.
bool LoadSystemFiles(core::string_ref folder, const Hash128& hash, RadiosityData& data);
// Both probe-set loads; success needs both.
bool LoadProbeSetFiles(core::string_ref folder, const Hash128& hash, ProbeSetData& data);
