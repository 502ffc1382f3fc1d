/*
 * Serializes GI descriptions into byte vectors by appending raw values in file order. The
 * workspace kinds build a header and block payloads first and pass them to WriteGIWorkspaceFile,
 * which frames them; the visibility, chart map, texture and probe position files are a short size
 * prefix followed by their data. The functions share no state, and the caller owns the returned
 * bytes.
 */
#include "Tools/GIDataWriter/GIDataWriter.h"

#include <utility>

namespace
{
// Copies the value's bytes as they lie in memory, so T must be trivially copyable, and its size,
// padding and byte order become the file's. Callers cast to a fixed-width type wherever the width
// matters.
template<typename T>
void Put(GIFileBytes& bytes, const T& value)
{
    const uint8_t* raw = reinterpret_cast<const uint8_t*>(&value);
    bytes.insert(bytes.end(), raw, raw + sizeof(T));
}

void PutBytes(GIFileBytes& bytes, const GIFileBytes& more)
{
    bytes.insert(bytes.end(), more.begin(), more.end());
}

GIFileBytes GuidBytes(const Geo::GeoGuid& guid)
{
    GIFileBytes bytes;
    Put(bytes, guid.A);
    Put(bytes, guid.B);
    return bytes;
}

// The platform field keeps its default from GIBlockDescription, 5, for every block made here.
GIBlockDescription Block(uint16_t type, GIFileBytes data)
{
    GIBlockDescription block;
    block.type = type;
    block.data = std::move(data);
    return block;
}

// An explicit gather list wins, and texels past its end gather nothing. Without one, texel i takes
// point i: with 8 points, texel 7 gives 7 and texel 8 gives -1.
int32_t GatherOf(const GISystemDescription& system, size_t texel)
{
    if (!system.gather.empty())
        return texel < system.gather.size() ? system.gather[texel] : -1;
    return texel < system.points.size() ? int32_t(texel) : -1;
}
}

GIFileBytes WriteGIWorkspaceFile(uint32_t magic, uint32_t version, const GIFileBytes& header, const std::vector<GIBlockDescription>& blocks)
{
    GIFileBytes bytes;
    Put(bytes, magic);
    Put(bytes, version);
    PutBytes(bytes, header);
    for (const GIBlockDescription& block : blocks)
    {
        // Each block has an 8-byte head: type and platform of two bytes each, then the payload's
        // length, which does not count the head. An empty block is still written, with length 0.
        Put(bytes, block.type);
        Put(bytes, block.platform);
        Put(bytes, int32_t(block.data.size()));
        PutBytes(bytes, block.data);
    }
    return bytes;
}

GISystemDescription MakeGISystem(const Geo::GeoGuid& guid, int32_t width, int32_t height)
{
    GISystemDescription system;
    system.guid = guid;
    system.outputWidth = width;
    system.outputHeight = height;
    // Row by row, so the point of texel (x, y) has index y * width + x, the order in which
    // GatherOf pairs texels with points. The coordinates are stored in 16 bits, so neither may
    // exceed 65535.
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
            system.points.push_back(Enlighten::InputPoint{uint16_t(x), uint16_t(y), 0, {0.0f, 1.0f, 0.0f}});
    system.materialOfCluster = {0};
    system.materials = {Geo::GeoGuid{0x4d4154455249414cull, 1}};
    return system;
}

GIFileBytes WriteInputWorkspaceFile(const GISystemDescription& system)
{
    GIFileBytes points;
    // The point count and a zero word come ahead of the points, which are written as whole
    // structs.
    Put(points, uint32_t(system.points.size()));
    Put(points, uint32_t(0));
    for (const Enlighten::InputPoint& point : system.points)
        Put(points, point);
    return WriteGIWorkspaceFile(Enlighten::kWorkspaceMagic, Enlighten::kInputWorkspaceVersion, GuidBytes(system.guid),
                                {Block(1, points), Block(2, GIFileBytes(8, 0x21)), Block(3, GIFileBytes()), Block(4, GIFileBytes(4, 0x43))});
}

GIFileBytes WriteRadSystemCoreFile(const GISystemDescription& system)
{
    GIFileBytes header = GuidBytes(system.guid);
    Put(header, system.outputWidth);
    Put(header, system.outputHeight);
    // The guid (16 bytes) and the two sizes (8) are padded with zeros to a fixed 48 bytes, since
    // the blocks start right after the header.
    header.resize(48, 0);
    GIFileBytes gather;
    GIFileBytes bounce;
    const size_t texels = size_t(system.outputWidth) * size_t(system.outputHeight);
    for (size_t i = 0; i < texels; ++i)
    {
        // A texel without a point is stored as 0xFFFFFFFF, the unsigned form of -1. Gather and
        // bounce get one entry per texel, so both blocks are texels * 4 bytes long.
        Put(gather, uint32_t(GatherOf(system, i)));
        Put(bounce, 1.0f);
    }
    return WriteGIWorkspaceFile(Enlighten::kWorkspaceMagic, Enlighten::kRadSystemCoreVersion, header,
                                {Block(1, gather), Block(2, GIFileBytes(12, 0x52)), Block(3, bounce), Block(4, GIFileBytes(16, 0x54))});
}

GIFileBytes WriteClusterAlbedoFile(const GISystemDescription& system)
{
    GIFileBytes clusters;
    // Both counts come first, then one material index per cluster; the guids those indices refer
    // to go into the second block in the same order.
    Put(clusters, uint32_t(system.materialOfCluster.size()));
    Put(clusters, uint32_t(system.materials.size()));
    for (uint32_t material : system.materialOfCluster)
        Put(clusters, material);
    GIFileBytes materials;
    for (const Geo::GeoGuid& guid : system.materials)
        PutBytes(materials, GuidBytes(guid));
    return WriteGIWorkspaceFile(Enlighten::kWorkspaceMagic, Enlighten::kClusterAlbedoWorkspaceMaterialDataVersion, GuidBytes(system.guid),
                                {Block(1, clusters), Block(2, materials)});
}

GIFileBytes WriteVisibilityFile(const GIFileBytes& data)
{
    GIFileBytes bytes;
    Put(bytes, uint32_t(data.size()));
    PutBytes(bytes, data);
    return bytes;
}

GIFileBytes WriteChartIndexMapFile(int32_t width, int32_t height, const std::vector<int32_t>& charts)
{
    GIFileBytes bytes;
    Put(bytes, width);
    Put(bytes, height);
    // The number of entries is not stored, so the caller passes width * height of them, row by
    // row.
    for (int32_t chart : charts)
        Put(bytes, chart);
    return bytes;
}

GIFileBytes WriteRGBXTextureFile(int32_t width, int32_t height, const GIFileBytes& texels)
{
    GIFileBytes bytes;
    Put(bytes, width);
    Put(bytes, height);
    PutBytes(bytes, texels);
    return bytes;
}

GIFileBytes WriteProbeSetCoreFile(const Geo::GeoGuid& guid, uint32_t probeCount)
{
    GIFileBytes header = GuidBytes(guid);
    Put(header, probeCount);
    // The guid and the probe count fill 20 bytes; zeros bring the header to its fixed 192.
    header.resize(192, 0);
    GIFileBytes weights;
    for (uint32_t i = 0; i < probeCount; ++i)
        Put(weights, 1.0f);
    return WriteGIWorkspaceFile(Enlighten::kWorkspaceMagic, Enlighten::kRadProbeSetCoreVersion, header,
                                {Block(1, weights), Block(2, GIFileBytes(4, 1)), Block(3, GIFileBytes(4, 2)), Block(4, GIFileBytes()), Block(5, GIFileBytes(8, 3))});
}

GIFileBytes WriteProbePositionsFile(const std::vector<float>& xyzw)
{
    GIFileBytes bytes;
    Put(bytes, uint32_t(xyzw.size() / 4));
    // Only whole probes are written, to match the count: 10 floats give a count of 2 and 8 values,
    // and the last two are dropped.
    for (size_t i = 0; i < xyzw.size() / 4 * 4; ++i)
        Put(bytes, xyzw[i]);
    return bytes;
}
