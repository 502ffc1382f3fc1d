/*
 * Finds, by shader parameter name, the places of the render loops' per-draw values in the device's
 * built-in tables and keeps them in one shared record. GetBuiltinVectorSlots fills the record on
 * demand through LookUpSlots, which uses one lookup helper for each table: vectors, textures and
 * camera matrices. The result counts as final only once a known name has been found, so asking too
 * early does not freeze a record full of -1.
 */
#include "Runtime/Camera/BuiltinVectorSlots.h"

#include <atomic>

#include "Runtime/GfxDevice/BuiltinShaderParamNames.h"

namespace
{
// The index is used only when the lookup reports success, so an unknown name gives -1 whatever the
// lookup left in the variable.
int VectorSlot(const char* name)
{
    int index = -1;
    return FindBuiltinVectorParam(name, &index) ? index : -1;
}

// Texture indices are numbered apart from the vector ones; an index from one table means nothing
// in the other.
int TextureSlot(const char* name)
{
    int index = -1;
    return FindBuiltinTextureName(name, &index) ? index : -1;
}

// Camera matrices have a numbering of their own too, so a matrix name passed to VectorSlot would
// not give this index.
int MatrixSlot(const char* name)
{
    int index = -1;
    return FindBuiltinCameraMatrixParam(name, &index) ? index : -1;
}

BuiltinVectorSlots LookUpSlots()
{
    BuiltinVectorSlots slots;
    slots.lightmapST = VectorSlot("nuvro_LightmapST");
    slots.dynamicLightmapST = VectorSlot("nuvro_DynamicLightmapST");
    slots.probesOcclusion = VectorSlot("nuvro_ProbesOcclusion");
    slots.lightColor0 = VectorSlot("_LightColor0");
    slots.lodFade = VectorSlot("nuvro_LODFade");
    slots.worldTransformParams = VectorSlot("nuvro_WorldTransformParams");
    // The order here fixes the meaning of sh[0] to sh[6]: the three SHA vectors, the three SHB
    // vectors, then SHC.
    const char* const sh[7] = {"nuvro_SHAr", "nuvro_SHAg", "nuvro_SHAb", "nuvro_SHBr", "nuvro_SHBg", "nuvro_SHBb", "nuvro_SHC"};
    for (int i = 0; i < 7; ++i)
        slots.sh[i] = VectorSlot(sh[i]);
    slots.worldSpaceLightPos0 = VectorSlot("_WorldSpaceLightPos0");
    slots.lightPosition0 = VectorSlot("nuvro_LightPosition0");
    slots.lightColors0 = VectorSlot("nuvro_LightColor0");
    slots.lightAttenuation0 = VectorSlot("nuvro_LightAtten0");
    slots.spotDirection0 = VectorSlot("nuvro_SpotDirection0");
    slots.vertexLightParams = VectorSlot("nuvro_VertexLightParams");
    slots.lightPosX0 = VectorSlot("nuvro_4LightPosX0");
    slots.lightPosY0 = VectorSlot("nuvro_4LightPosY0");
    slots.lightPosZ0 = VectorSlot("nuvro_4LightPosZ0");
    slots.lightAtten0 = VectorSlot("nuvro_4LightAtten0");
    slots.lightShadowData = VectorSlot("_LightShadowData");
    slots.shadowFadeCenterAndType = VectorSlot("nuvro_ShadowFadeCenterAndType");
    slots.lightShadowBias = VectorSlot("nuvro_LightShadowBias");
    slots.shadowOffsets0 = VectorSlot("_ShadowOffsets0");
    slots.lightPositionRange = VectorSlot("_LightPositionRange");
    slots.lightProjectionParams = VectorSlot("_LightProjectionParams");
    slots.lightmapFade = VectorSlot("nuvro_LightmapFade");
    slots.lightmapMatrix = MatrixSlot("nuvro_LightmapMatrix");
    slots.worldToLight = MatrixSlot("nuvro_WorldToLight");
    slots.worldToShadow0 = MatrixSlot("nuvro_WorldToShadow0");
    // One row for each probe. The column order must match the indices 0 to 4 used in the loop
    // below; the last column names a texture and so goes through TextureSlot.
    const char* const probes[2][5] = {
        {"nuvro_SpecCube0_HDR", "nuvro_SpecCube0_BoxMax", "nuvro_SpecCube0_BoxMin", "nuvro_SpecCube0_ProbePosition", "nuvro_SpecCube0"},
        {"nuvro_SpecCube1_HDR", "nuvro_SpecCube1_BoxMax", "nuvro_SpecCube1_BoxMin", "nuvro_SpecCube1_ProbePosition", "nuvro_SpecCube1"},
    };
    for (int k = 0; k < 2; ++k)
    {
        slots.specCubeHDR[k] = VectorSlot(probes[k][0]);
        slots.specCubeBoxMax[k] = VectorSlot(probes[k][1]);
        slots.specCubeBoxMin[k] = VectorSlot(probes[k][2]);
        slots.specCubeProbePosition[k] = VectorSlot(probes[k][3]);
        slots.specCubeTexture[k] = TextureSlot(probes[k][4]);
    }
    slots.probeVolumeMin = VectorSlot("nuvro_ProbeVolumeMin");
    slots.probeVolumeSizeInv = VectorSlot("nuvro_ProbeVolumeSizeInv");
    slots.probeVolumeParams = VectorSlot("nuvro_ProbeVolumeParams");
    slots.probeVolumeWorldToObject = MatrixSlot("nuvro_ProbeVolumeWorldToObject");
    slots.probeVolumeSH = TextureSlot("nuvro_ProbeVolumeSH");
    return slots;
}
} // namespace

const BuiltinVectorSlots& GetBuiltinVectorSlots()
{
    // The slots are the names' fixed positions in the block, known once the name table
    // exists; the loops' set-up asks first, on the main thread, before any job runs.
    static BuiltinVectorSlots s_Slots;
    // The release store after the record is written pairs with the acquire load, so a thread that
    // reads true also sees the finished slots.
    static std::atomic<bool> s_Resolved{false};
    if (!s_Resolved.load(std::memory_order_acquire))
    {
        // This write takes no lock, so the first successful call has to finish before other
        // threads ask.
        s_Slots = LookUpSlots();
        // lodFade serves as the sign that the name table exists. While it is -1, the flag stays
        // false and the next call looks all names up again.
        if (s_Slots.lodFade >= 0)
            s_Resolved.store(true, std::memory_order_release);
    }
    // Callers get a reference to the one static record, so a reference taken before the names
    // resolved shows the real slots afterwards.
    return s_Slots;
}
