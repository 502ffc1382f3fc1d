#include "Modules/Terrain/Public/QuadTreePatchDraw.h"

#include <algorithm>
#include <type_traits>

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

namespace
{
// Looked up per batch rather than kept for the process, so that a name registry made
// again (as between tests) is followed.
struct PatchDrawPropertyNames
{
    int32_t recipSize = GetPropertyNameID("_TerrainHeightmapRecipSize");
    int32_t scale = GetPropertyNameID("_TerrainHeightmapScale");
    int32_t instanceData = GetPropertyNameID("_TerrainPatchInstanceData");
    int32_t baseInstance = GetPropertyNameID("nuvro_BaseInstanceID");
};

// One group of consecutive mask entries whose instances lie together from `first` on.
void DrawPatchGroup(GfxDevice& device, const QuadTreePatchDrawData& data, const PatchDrawPropertyNames& names, const QuadTreePatchDrawEntry* const* group,
                    int groupSize, uint32_t total, const Vector4f* first, uint32_t maxInstances)
{
    VertexStreamSource stream;
    stream.buffer = data.vertexBuffer;
    stream.stride = data.vertexStride;
    // Each entry's chunks draw one input again and again, named fresh as by
    // NewGfxDrawInputIdentity; one version serves the group, whose entries differ in owner.
    const uint64_t version = NextGfxDrawInputVersion();
    for (uint32_t start = 0; start < total; start += maxInstances)
    {
        const uint32_t chunk = std::min(maxInstances, total - start);
        ShaderPropertySheet upload(kMemTempAlloc);
        upload.SetArray(names.instanceData, kShaderPropVector, first + start, int(chunk));
        device.SetShaderPropertiesCopied(upload);
        // Several entries share a chunk only when their total fits one draw, so a chunk
        // past the first belongs to a single entry.
        uint32_t offset = 0;
        for (int e = 0; e < groupSize; ++e)
        {
            const QuadTreePatchDrawEntry& entry = *group[e];
            if (entry.instanceCount <= start)
                continue;
            const uint32_t count = std::min(entry.instanceCount - start, chunk);
            ShaderPropertySheet base(kMemTempAlloc);
            base.SetFloat(names.baseInstance, float(offset) + 0.5f);
            device.SetShaderPropertiesCopied(base);
            DrawBuffersRange range;
            range.topology = kPrimitiveTriangles;
            range.indexCount = entry.indexCount;
            range.vertexCount = data.vertexCount;
            range.instanceCount = count;
            range.instanceOffset = offset;
            device.DrawBuffersOfInput(GfxDrawInputIdentity{group[e], version}, entry.indexBuffer, 2, &stream, 1, &range, 1, data.vertexDeclaration);
            offset += count;
        }
    }
}
} // namespace

Vector4f ComputeHeightmapRecipSize(int width, int height)
{
    return Vector4f(1.0f / float(width), 1.0f / float(height), 1.0f / float(width - 1), 1.0f / float(height - 1));
}

Vector4f ComputeHeightmapScale(float scaleX, float scaleY, float scaleZ)
{
    // A sample read from the texture as a normalised 16-bit value back to world height.
    return Vector4f(scaleX, scaleY * 65535.0f / 32766.0f, scaleZ, 16.0f);
}

void DrawPatchBatch(GfxDevice& device, const QuadTreePatchDrawData& data, uint32_t maxInstancesPerDraw)
{
    const PatchDrawPropertyNames names;
    const uint32_t maxInstances = std::max(maxInstancesPerDraw, 1u);
    ShaderPropertySheet heightmap(kMemTempAlloc);
    heightmap.SetVector(names.recipSize, data.heightmapRecipSize);
    heightmap.SetVector(names.scale, data.heightmapScale);
    device.SetShaderPropertiesCopied(heightmap);

    const QuadTreePatchDrawEntry* group[std::extent_v<decltype(QuadTreePatchDrawData::entries)>];
    int groupSize = 0;
    uint32_t total = 0;
    const Vector4f* first = data.instances;
    for (const QuadTreePatchDrawEntry& entry : data.entries)
    {
        if (entry.instanceCount == 0)
            continue;
        if (total + entry.instanceCount > maxInstances && groupSize > 0)
        {
            DrawPatchGroup(device, data, names, group, groupSize, total, first, maxInstances);
            first += total;
            groupSize = 0;
            total = 0;
        }
        group[groupSize++] = &entry;
        total += entry.instanceCount;
    }
    if (groupSize > 0)
        DrawPatchGroup(device, data, names, group, groupSize, total, first, maxInstances);
}
