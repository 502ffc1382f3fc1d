/*
 * Holds a fixed table of instanced arrays and serves it by index or by the array name a shader
 * declares; the index a name lookup returns can be passed to the getter.
 */
#include "Runtime/GfxDevice/BuiltinInstancedArrays.h"

#include <cstring>

namespace
{
// Row order must match the header's index constants and keep each group's rows adjacent, since
// groupSize counts forward from its first row.
const BuiltinInstancedArray kTable[kBuiltinInstancedArrayCount] = {
    {"nuvro_RenderingLayer", "nuvro_RenderingLayerArray", 1, 0, "float"},
    {"nuvro_LODFade", "nuvro_LODFadeArray", 2, 0, "float2"},
    {"nuvro_SpriteFlipArray", "nuvro_SpriteFlipArray", 2, 2, "float2"},
    {"nuvro_SpriteRendererColorArray", "nuvro_SpriteRendererColorArray", 4, 0, "float4"},
    {"nuvro_SHAr", "nuvro_SHArArray", 4, 3, "float4"},
    {"nuvro_SHAg", "nuvro_SHAgArray", 4, 0, "float4"},
    {"nuvro_SHAb", "nuvro_SHAbArray", 4, 0, "float4"},
    {"nuvro_SHBr", "nuvro_SHBrArray", 4, 4, "float4"},
    {"nuvro_SHBg", "nuvro_SHBgArray", 4, 0, "float4"},
    {"nuvro_SHBb", "nuvro_SHBbArray", 4, 0, "float4"},
    {"nuvro_SHC", "nuvro_SHCArray", 4, 0, "float4"},
    {"nuvro_ProbesOcclusion", "nuvro_ProbesOcclusionArray", 4, 0, "float4"},
    {"nuvro_LightmapST", "nuvro_LightmapSTArray", 4, 2, "float4"},
    {"nuvro_DynamicLightmapST", "nuvro_DynamicLightmapSTArray", 4, 0, "float4"},
    {"nuvro_ObjectToWorldArray", "nuvro_ObjectToWorldArray", 16, 2, "float4x4"},
    {"nuvro_WorldToObjectArray", "nuvro_WorldToObjectArray", 16, 0, "float4x4"},
};
}

// The index must be 0 to 15; the -1 of a failed lookup has to be handled before calling this.
const BuiltinInstancedArray& GetBuiltinInstancedArray(int index)
{
    return kTable[index];
}

// Only arrayName is compared, exactly: "nuvro_LODFadeArray" gives 1, but "nuvro_LODFade" gives -1.
int FindBuiltinInstancedArray(const char* arrayName)
{
    for (int i = 0; i < kBuiltinInstancedArrayCount; ++i)
        if (std::strcmp(kTable[i].arrayName, arrayName) == 0)
            return i;
    return -1;
}
