// Reads realtime GI data files of every kind from the input, through the engine's GI
// stream over an in-memory file and through the kit's memory stream, then hands what was
// read to the kit's block interpreters; any crash, leak, over-read or unbounded
// allocation is a finding.
//
// Input: one kind byte (modulo 8: input workspace, system core, probe set core, material
// data, visibility, chart index map, probe positions, RGBX texture), then the file.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "Platform/GIKit/GIKitBase.h"
#include "Platform/GIKit/GIKitMaterials.h"
#include "Runtime/File/FileSystem.h"
#include "Runtime/File/MemoryFileSystem.h"
#include "Runtime/GI/Enlighten/GIDataFiles.h"
#include "Runtime/GI/Enlighten/GIDataRecords.h"
#include "Runtime/GI/Enlighten/NuvroGeoStream.h"

namespace
{
// Runs one kind's reader and frees what it made; the workspace kinds also go through the
// record's buffer allocation, which interprets their blocks.
void ReadKind(uint8_t kind, Geo::IGeoInputStream& stream)
{
    switch (kind % 8)
    {
        case 0:
        {
            RadiosityData data;
            data.m_InputWorkspace = Enlighten::ReadInputWorkspace(stream, Enlighten::kInputWorkspaceAllSections);
            Enlighten::CalcAlbedoBufferSize(data.m_InputWorkspace);
            data.Release();
            break;
        }
        case 1:
        {
            Enlighten::RadSystemCore* core = Enlighten::ReadRadSystemCore(stream, kind & 0x80 ? Enlighten::kRadSystemCoreAllSections : Enlighten::kRadSystemCoreSectionBlock2);
            int32_t width = 0, height = 0;
            Enlighten::GetTextureSize(core, 1, width, height);
            Enlighten::FreeRadSystemCore(core);
            break;
        }
        case 2: Enlighten::FreeRadProbeSetCore(Enlighten::ReadRadProbeSetCore(stream, Enlighten::kRadProbeSetCoreAllSections)); break;
        case 3:
        {
            Enlighten::ClusterAlbedoWorkspaceMaterialData* materials = Enlighten::ReadClusterAlbedoWorkspaceMaterialData(stream);
            uint32_t size = Enlighten::CalcDynamicMaterialWorkspaceSize(materials);
            if (size != 0)
            {
                void* memory = Geo::GeoAlloc(size, 16, "fuzz");
                Enlighten::CreateDynamicMaterialWorkspace(materials, memory);
                Geo::GeoFree(memory, "fuzz");
            }
            Enlighten::FreeClusterAlbedoWorkspaceMaterialData(materials);
            break;
        }
        case 4: Enlighten::FreeVisibilityData(Enlighten::ReadVisibilityData(stream)); break;
        case 5:
        {
            ChartIndexMap* map = ChartIndexMap::Create(0, 0);
            map->Read(stream);
            ChartIndexMap::Destroy(map);
            break;
        }
        case 6:
        {
            ProbeSetPositions* positions = ProbeSetPositions::Create();
            positions->Read(stream);
            ProbeSetPositions::Destroy(positions);
            break;
        }
        case 7:
        {
            Geo::GeoRGBXTexture* texture = Geo::GeoRGBXTexture::Create();
            texture->Read(stream, -1);
            texture->Release();
            break;
        }
    }
}

// A whole system from one input: the same bytes as workspace, core and material data, so
// that a record with all three runs the buffer set-up over them.
void AllocateFromOneFile(const uint8_t* data, size_t size)
{
    RadiosityData record;
    Geo::GeoMemoryStream workspace(data, size), core(data, size), materials(data, size);
    record.m_InputWorkspace = Enlighten::ReadInputWorkspace(workspace, Enlighten::kInputWorkspaceAllSections);
    record.m_RadSystemCore = Enlighten::ReadRadSystemCore(core, Enlighten::kRadSystemCoreAllSections);
    record.m_ClusterAlbedoMaterialData = Enlighten::ReadClusterAlbedoWorkspaceMaterialData(materials);
    record.AllocateBuffers();
    record.Release();
}
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    static MemoryFileSystem* files = [] {
        CreateGlobalFileSystem();
        MemoryFileSystem* handler = new MemoryFileSystem("fuzzgi:");
        GetFileSystem().Mount(handler);
        return handler;
    }();
    (void)files;
    const uint8_t kind = data[0];
    const uint8_t* file = data + 1;
    const size_t fileSize = size - 1;

    Geo::GeoMemoryStream memory(file, fileSize);
    ReadKind(kind, memory);
    AllocateFromOneFile(file, fileSize);

    {
        FileAccessor writer;
        uint64_t written = 0;
        if (!writer.Open("fuzzgi:/data", kFileOpenWrite) || !writer.Write(0, fileSize, file, &written))
            return 0;
    }
    FileAccessor reader;
    if (!reader.Open("fuzzgi:/data", kFileOpenRead))
        return 0;
    NuvroGeoStream stream(reader);
    ReadKind(kind, stream);
    return 0;
}
