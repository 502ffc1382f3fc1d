/*
 * Reads the data files of realtime GI systems and probe sets into objects that the caller then
 * owns. Each public load supplies a file kind, a choice of platform suffix and a reader, while
 * LoadGIFile builds the path, opens the file, runs the reader and reports a failed read.
 * LoadSystemFiles and LoadProbeSetFiles fill the slots of a record by running these loads one
 * after another with messages on.
 */
#include "Runtime/GI/Enlighten/GISystemFiles.h"

#include "Runtime/File/FileSystem.h"
#include "Runtime/GI/Enlighten/NuvroGeoStream.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Utilities/Word.h"

namespace
{
// One file of one kind: opens it, runs the reader on a stream over it and closes it.
template<typename Object, typename Reader>
bool LoadGIFile(Object*& out, core::string_ref folder, const Hash128& hash, const char* kind, bool platformSuffix, int32_t platform, bool quiet,
                Reader read)
{
    // Cleared before anything can fail, so a failed load leaves null. The old pointer is
    // overwritten without being released, so the slot must not own an object on entry.
    out = nullptr;
    core::string extension(kind);
    // For example, kind "iws" becomes "iws." followed by the platform's name.
    if (platformSuffix)
    {
        extension += ".";
        extension += GetGIPlatformName(platform);
    }
    core::string relative = MakeGIFilePath(hash, extension);
    FileAccessor file;
    // A file that cannot be opened fails the load even when quiet; quiet is passed on to govern
    // the message.
    if (!OpenGIFile(file, folder, relative, quiet))
        return false;
    // The stream reads through the accessor, which is declared first and therefore outlives it.
    NuvroGeoStream stream(file);
    out = read(stream);
    // A quiet load skips this branch and returns true with a null object, so its caller must test
    // the pointer as well as the result.
    if (out == nullptr && !quiet)
    {
        core::string message = FormatString("Failed reading from: '%s'.\n", relative.c_str());
        DebugStringToFile(message.c_str(), __FILE__, __LINE__, kLogModeError);
        return false;
    }
    return true;
}
}

bool LoadInputWorkspace(Enlighten::InputWorkspace*& out, core::string_ref folder, const Hash128& hash, int32_t platform, bool quiet)
{
    return LoadGIFile(out, folder, hash, "iws", true, platform, quiet,
                      [](NuvroGeoStream& stream) { return Enlighten::ReadInputWorkspace(stream, Enlighten::kInputWorkspaceAllSections); });
}

// The file name carries no platform here, so the platform argument has no effect on which file is
// read.
bool LoadVisibilityData(void*& out, core::string_ref folder, const Hash128& hash, int32_t platform, bool quiet)
{
    return LoadGIFile(out, folder, hash, "vis", false, platform, quiet, [](NuvroGeoStream& stream) { return Enlighten::ReadVisibilityData(stream); });
}

bool LoadRadSystemCore(Enlighten::RadSystemCore*& out, core::string_ref folder, const Hash128& hash, int32_t platform, bool quiet)
{
    // Only the section the runtime solver needs.
    return LoadGIFile(out, folder, hash, "rsc", true, platform, quiet,
                      [](NuvroGeoStream& stream) { return Enlighten::ReadRadSystemCore(stream, Enlighten::kRadSystemCoreSectionBlock2); });
}

bool LoadRGBXTexture(Geo::GeoRGBXTexture*& out, core::string_ref folder, const Hash128& hash, int32_t platform, bool quiet)
{
    return LoadGIFile(out, folder, hash, "rgb", false, platform, quiet, [](NuvroGeoStream& stream) {
        // A texture whose read fails is released here and turned into null, so a half-filled
        // object does not reach the caller. A failed creation takes the same route and is reported
        // in the same way.
        Geo::GeoRGBXTexture* texture = Geo::GeoRGBXTexture::Create();
        if (texture != nullptr && !texture->Read(stream, -1))
        {
            texture->Release();
            texture = nullptr;
        }
        return texture;
    });
}

bool LoadChartIndexMap(ChartIndexMap*& out, core::string_ref folder, const Hash128& hash, int32_t platform, bool quiet)
{
    return LoadGIFile(out, folder, hash, "ecm", false, platform, quiet, [](NuvroGeoStream& stream) {
        // Starts as an empty 0 x 0 map; reading gives it the size and indices stored in the file.
        ChartIndexMap* map = ChartIndexMap::Create(0, 0);
        if (!map->Read(stream))
        {
            // Once the pointer becomes null nobody else can free the map, so it is destroyed
            // first.
            ChartIndexMap::Destroy(map);
            map = nullptr;
        }
        return map;
    });
}

bool LoadClusterAlbedoMaterialData(Enlighten::ClusterAlbedoWorkspaceMaterialData*& out, core::string_ref folder, const Hash128& hash, int32_t platform,
                                   bool quiet)
{
    return LoadGIFile(out, folder, hash, "caw", false, platform, quiet,
                      [](NuvroGeoStream& stream) { return Enlighten::ReadClusterAlbedoWorkspaceMaterialData(stream); });
}

// Reads all sections of the core, unlike the radiosity core above, which takes a single one.
bool LoadRadProbeSetCore(Enlighten::RadProbeSetCore*& out, core::string_ref folder, const Hash128& hash, int32_t platform, bool quiet)
{
    return LoadGIFile(out, folder, hash, "rpc", true, platform, quiet,
                      [](NuvroGeoStream& stream) { return Enlighten::ReadRadProbeSetCore(stream, Enlighten::kRadProbeSetCoreAllSections); });
}

bool LoadProbeSetPositions(ProbeSetPositions*& out, core::string_ref folder, const Hash128& hash, int32_t platform, bool quiet)
{
    return LoadGIFile(out, folder, hash, "pos", false, platform, quiet, [](NuvroGeoStream& stream) {
        ProbeSetPositions* positions = ProbeSetPositions::Create();
        // A null from Create skips the read and reaches LoadGIFile as a failed read.
        if (positions != nullptr && !positions->Read(stream))
        {
            ProbeSetPositions::Destroy(positions);
            positions = nullptr;
        }
        return positions;
    });
}

bool LoadSystemFiles(core::string_ref folder, const Hash128& hash, RadiosityData& data)
{
    bool ok = LoadInputWorkspace(data.m_InputWorkspace, folder, hash, -1, false);
    // The &= operator evaluates its right side even when ok is already false; && would skip the
    // remaining loads and leave their slots unset. If only "caw" is corrupt, the result is false
    // with the other five objects loaded.
    ok &= LoadVisibilityData(data.m_VisibilityData, folder, hash, -1, false);
    ok &= LoadRadSystemCore(data.m_RadSystemCore, folder, hash, -1, false);
    ok &= LoadRGBXTexture(data.m_RGBXTexture, folder, hash, -1, false);
    ok &= LoadChartIndexMap(data.m_ChartIndexMap, folder, hash, -1, false);
    ok &= LoadClusterAlbedoMaterialData(data.m_ClusterAlbedoMaterialData, folder, hash, -1, false);
    return ok;
}

bool LoadProbeSetFiles(core::string_ref folder, const Hash128& hash, ProbeSetData& data)
{
    bool ok = LoadRadProbeSetCore(data.m_RadProbeSetCore, folder, hash, -1, false);
    // Positions are loaded even if the core failed, so both slots are defined when the caller
    // releases the record.
    ok &= LoadProbeSetPositions(data.m_Positions, folder, hash, -1, false);
    return ok;
}
