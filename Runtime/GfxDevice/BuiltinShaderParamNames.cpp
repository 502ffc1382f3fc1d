/*
 * Resolves built-in shader parameter names to indices and back. InitBuiltinShaderParamNames copies
 * the static name, alias and array tables into four lookup tables held by s_Names and then sorts
 * them, because the lookups are binary searches. The Find functions and the array size getters
 * read s_Names, and between Cleanup and the next Init they report "not found" or 0. The
 * index-to-name getters read the static arrays directly and work without Init. Alias and array
 * entries refer to parameters by number, so inserting or moving a name means renumbering them.
 */
#include "Runtime/GfxDevice/BuiltinShaderParamNames.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Utilities/dynamic_array.h"

namespace
{
// Four of these names also occur in kCameraMatrixNames at other positions:
// glstate_matrix_projection is 4 here and 0 there, nuvro_MatrixVP is 5 here and 3 there. An index
// is therefore meaningful only together with its group.
const char* const kMatrixNames[kBuiltinMatrixParamCount] = {
    "nuvro_ObjectToWorld", "nuvro_WorldToObject", "nuvro_MatrixV", "nuvro_MatrixInvV", "glstate_matrix_projection", "nuvro_MatrixVP",
};

// The position in this list is the parameter's index. Too many names fail to compile, but too few
// leave null pointers at the end, and Sort would pass those to strcmp, so the list and
// kBuiltinVectorParamCount have to change together.
const char* const kVectorNames[kBuiltinVectorParamCount] = {
    "nuvro_LightColor0", "nuvro_LightColor1", "nuvro_LightColor2", "nuvro_LightColor3", "nuvro_LightColor4", "nuvro_LightColor5", "nuvro_LightColor6", "nuvro_LightColor7",
    "nuvro_LightPosition0", "nuvro_LightPosition1", "nuvro_LightPosition2", "nuvro_LightPosition3", "nuvro_LightPosition4", "nuvro_LightPosition5", "nuvro_LightPosition6", "nuvro_LightPosition7",
    "nuvro_SpotDirection0", "nuvro_SpotDirection1", "nuvro_SpotDirection2", "nuvro_SpotDirection3", "nuvro_SpotDirection4", "nuvro_SpotDirection5", "nuvro_SpotDirection6", "nuvro_SpotDirection7",
    "nuvro_LightAtten0", "nuvro_LightAtten1", "nuvro_LightAtten2", "nuvro_LightAtten3", "nuvro_LightAtten4", "nuvro_LightAtten5", "nuvro_LightAtten6", "nuvro_LightAtten7",
    "nuvro_VertexLightParams", "glstate_lightmodel_ambient", "_WorldSpaceLightPos0", "_LightColor0", "_WorldSpaceCameraPos", "nuvro_WorldTransformParams",
    "_ProjectionParams", "_ScreenParams", "_ZBufferParams", "nuvro_OrthoParams", "_LightPositionRange", "_LightProjectionParams", "nuvro_Ambient",
    "nuvro_LightmapFade", "nuvro_OcclusionMaskSelector", "nuvro_ProbesOcclusion", "_ShadowOffsets0", "_ShadowOffsets1", "_ShadowOffsets2", "_ShadowOffsets3",
    "_LightShadowData", "nuvro_LightShadowBias", "_LightSplitsNear", "_LightSplitsFar", "nuvro_ShadowSplitSpheres0", "nuvro_ShadowSplitSpheres1",
    "nuvro_ShadowSplitSpheres2", "nuvro_ShadowSplitSpheres3", "nuvro_ShadowSplitSqRadii", "nuvro_ShadowCascadeScales", "nuvro_ShadowFadeCenterAndType",
    "nuvro_ShadowColor", "nuvro_LODFade", "nuvro_RenderingLayer", "nuvro_LightmapST", "nuvro_DynamicLightmapST", "nuvro_SHAr", "nuvro_SHAg", "nuvro_SHAb",
    "nuvro_SHBr", "nuvro_SHBg", "nuvro_SHBb", "nuvro_SHC", "_Time", "_LastTime", "_SinTime", "_CosTime", "_PiTime", "nuvro_DeltaTime", "nuvro_4LightPosX0",
    "nuvro_4LightPosY0", "nuvro_4LightPosZ0", "nuvro_4LightAtten0", "nuvro_FogStart", "nuvro_FogEnd", "nuvro_FogDensity", "nuvro_FogColor", "nuvro_FogParams",
    "nuvro_CameraWorldClipPlanes0", "nuvro_CameraWorldClipPlanes1", "nuvro_CameraWorldClipPlanes2", "nuvro_CameraWorldClipPlanes3", "nuvro_CameraWorldClipPlanes4",
    "nuvro_CameraWorldClipPlanes5", "nuvro_AmbientSky", "nuvro_AmbientEquator", "nuvro_AmbientGround", "nuvro_IndirectSpecColor", "nuvro_SpecCube0_HDR",
    "nuvro_SpecCube0_BoxMax", "nuvro_SpecCube0_BoxMin", "nuvro_SpecCube0_ProbePosition", "nuvro_SpecCube1_HDR", "nuvro_SpecCube1_BoxMax", "nuvro_SpecCube1_BoxMin",
    "nuvro_SpecCube1_ProbePosition", "nuvro_BillboardNormal", "nuvro_BillboardTangent", "nuvro_BillboardCameraParams", "nuvro_ProbeVolumeMin",
    "nuvro_ProbeVolumeSizeInv", "nuvro_ProbeVolumeParams", "nuvro_StereoEyeIndex", "nuvro_LightIndicesOffsetAndCount", "nuvro_4LightIndices0",
    "nuvro_4LightIndices1", "nuvro_ReflectionProbeIndicesOffsetAndCount", "nuvro_MotionVectorsParams", "nuvro_HalfStereoSeparation",
};

// The four nuvro_WorldToShadow matrices have to stay adjacent at 6 to 9, since kCameraMatrixArrays
// describes them as one run.
const char* const kCameraMatrixNames[kBuiltinCameraMatrixParamCount] = {
    "glstate_matrix_projection", "nuvro_MatrixV", "nuvro_MatrixInvV", "nuvro_MatrixVP", "nuvro_WorldToCamera", "nuvro_CameraToWorld",
    "nuvro_WorldToShadow0", "nuvro_WorldToShadow1", "nuvro_WorldToShadow2", "nuvro_WorldToShadow3", "nuvro_LightmapMatrix", "nuvro_Projector",
    "nuvro_ProjectorDistance", "nuvro_ProjectorClip", "nuvro_GUIClipTextureMatrix", "nuvro_WorldToLight", "nuvro_CameraProjection",
    "nuvro_CameraInvProjection", "nuvro_ProbeVolumeWorldToObject", "nuvro_MatrixPreviousM", "nuvro_MatrixPreviousMI",
};

// Both spellings of a name, such as "gray" (3) and "grey" (4), are separate entries with their own
// index, not aliases of one another.
const char* const kTextureNames[kBuiltinTextureParamCount] = {
    "white", "black", "red", "gray", "grey", "linearGray", "linearGrey", "grayscaleRamp", "greyscaleRamp", "bump", "blackCube", "lightmap",
    "nuvro_Lightmap", "nuvro_LightmapInd", "nuvro_ShadowMask", "nuvro_DynamicLightmap", "nuvro_DynamicDirectionality", "nuvro_DynamicNormal",
    "_DitherMaskLOD", "_DitherMaskLOD2D", "nuvro_RandomRotation16", "nuvro_NHxRoughness", "nuvro_SpecCube0", "nuvro_SpecCube1", "nuvro_ProbeVolumeSH",
};

// A second name for a parameter that already has an index. Aliases only help a lookup by name; the
// index-to-name getters return the main name.
struct NameAlias
{
    const char* name;
    int index;
};

const NameAlias kMatrixAliases[] = {{"_Object2World", 0}, {"_World2Object", 1}};
// The indices follow the four runs of eight at the start of kVectorNames: colors from 0, positions
// from 8, spot directions from 16 and attenuations from 24. Light 3's spot direction is thus 16 +
// 3 = 19.
const NameAlias kVectorAliases[] = {
    {"glstate_light0_diffuse", 0}, {"glstate_light1_diffuse", 1}, {"glstate_light2_diffuse", 2}, {"glstate_light3_diffuse", 3},
    {"glstate_light0_position", 8}, {"glstate_light1_position", 9}, {"glstate_light2_position", 10}, {"glstate_light3_position", 11},
    {"glstate_light0_attenuation", 24}, {"glstate_light1_attenuation", 25}, {"glstate_light2_attenuation", 26}, {"glstate_light3_attenuation", 27},
    {"glstate_light0_spotDirection", 16}, {"glstate_light1_spotDirection", 17}, {"glstate_light2_spotDirection", 18}, {"glstate_light3_spotDirection", 19},
};
// The shadow names without a digit mean the first matrix, index 6, just as their "0" forms do.
const NameAlias kCameraMatrixAliases[] = {
    {"_World2Shadow", 6}, {"_World2Shadow0", 6}, {"_World2Shadow1", 7}, {"_World2Shadow2", 8}, {"_World2Shadow3", 9},
    {"nuvro_World2Shadow", 6}, {"nuvro_World2Shadow0", 6}, {"nuvro_World2Shadow1", 7}, {"nuvro_World2Shadow2", 8}, {"nuvro_World2Shadow3", 9},
    {"_WorldToCamera", 4}, {"_CameraToWorld", 5}, {"_GUIClipTextureMatrix", 14}, {"_LightMatrix0", 15}, {"_Projector", 11},
    {"_ProjectorDistance", 12}, {"_ProjectorClip", 13},
};

// A run of consecutive parameters that can also be looked up under one name without a digit. The
// name resolves to firstIndex, and size is recorded for that index only.
struct ArrayName
{
    const char* name;
    int firstIndex;
    int size;
};
// Each run must match the numbered names in kVectorNames: "nuvro_CameraWorldClipPlanes" starts at
// 90 and covers 90 to 95.
const ArrayName kVectorArrays[] = {
    {"nuvro_LightColor", 0, 8}, {"nuvro_LightPosition", 8, 8}, {"nuvro_SpotDirection", 16, 8}, {"nuvro_LightAtten", 24, 8},
    {"_ShadowOffsets", 48, 4}, {"nuvro_ShadowSplitSpheres", 56, 4}, {"nuvro_CameraWorldClipPlanes", 90, 6},
};
const ArrayName kCameraMatrixArrays[] = {{"nuvro_WorldToShadow", 6, 4}};

struct Entry
{
    // The pointer is stored, not the text, so the string has to outlive the table. The string
    // literals used here live as long as the program.
    const char* name;
    int32_t index;
};

// A list of names that is filled with Add, sorted once and then searched. Find gives correct
// answers only after Sort, and an Add after that needs another Sort.
struct Table
{
    dynamic_array<Entry> entries{kMemDynamicArray};

    void Add(const char* name, int index) { entries.push_back(Entry{name, int32_t(index)}); }
    void Sort()
    {
        // Orders by strcmp, the same comparison Find uses; the two must stay in step or the binary
        // search misses names. The comparison is case-sensitive.
        std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return std::strcmp(a.name, b.name) < 0; });
    }
    bool Find(const char* name, int* outIndex) const
    {
        if (name == nullptr)
            return false;
        const Entry* it = std::lower_bound(entries.begin(), entries.end(), name, [](const Entry& e, const char* n) { return std::strcmp(e.name, n) < 0; });
        // lower_bound gives the first entry not less than name, which may be a different, larger
        // one, so equality is checked separately.
        if (it == entries.end() || std::strcmp(it->name, name) != 0)
            return false;
        // outIndex may be null when the caller only wants to know whether the name exists. On a
        // miss it is left as it was.
        if (outIndex != nullptr)
            *outIndex = it->index;
        return true;
    }
};

struct BuiltinShaderParamNames
{
    Table matrices, vectors, cameraMatrices, textures;
    // Indexed by parameter, with the array's size at its first element and 1 elsewhere: index 0
    // holds 8, while indices 1 to 7 hold 1.
    uint16_t vectorArraySizes[kBuiltinVectorParamCount];
    uint16_t cameraMatrixArraySizes[kBuiltinCameraMatrixParamCount];
};

// A plain pointer without a lock, so Init has to finish before other threads look names up, and
// Cleanup has to wait until they are done.
BuiltinShaderParamNames* s_Names = nullptr;
}

void InitBuiltinShaderParamNames()
{
    // A second Init without a Cleanup in between keeps the existing tables.
    if (s_Names != nullptr)
        return;
    s_Names = NuvroNew<BuiltinShaderParamNames>(kMemShader);
    for (int i = 0; i < kBuiltinMatrixParamCount; ++i)
        s_Names->matrices.Add(kMatrixNames[i], i);
    for (const NameAlias& alias : kMatrixAliases)
        s_Names->matrices.Add(alias.name, alias.index);
    for (int i = 0; i < kBuiltinVectorParamCount; ++i)
    {
        s_Names->vectors.Add(kVectorNames[i], i);
        // Each slot gets 1 first; the kVectorArrays loop below then overwrites the first slot of
        // each run. In the opposite order the sizes would be lost.
        s_Names->vectorArraySizes[i] = 1;
    }
    for (const NameAlias& alias : kVectorAliases)
        s_Names->vectors.Add(alias.name, alias.index);
    for (const ArrayName& array : kVectorArrays)
    {
        s_Names->vectors.Add(array.name, array.firstIndex);
        s_Names->vectorArraySizes[array.firstIndex] = uint16_t(array.size);
    }
    for (int i = 0; i < kBuiltinCameraMatrixParamCount; ++i)
    {
        s_Names->cameraMatrices.Add(kCameraMatrixNames[i], i);
        s_Names->cameraMatrixArraySizes[i] = 1;
    }
    for (const NameAlias& alias : kCameraMatrixAliases)
        s_Names->cameraMatrices.Add(alias.name, alias.index);
    for (const ArrayName& array : kCameraMatrixArrays)
    {
        s_Names->cameraMatrices.Add(array.name, array.firstIndex);
        s_Names->cameraMatrixArraySizes[array.firstIndex] = uint16_t(array.size);
    }
    for (int i = 0; i < kBuiltinTextureParamCount; ++i)
        s_Names->textures.Add(kTextureNames[i], i);
    // Sorting comes last, after names, aliases and arrays are all in.
    s_Names->matrices.Sort();
    s_Names->vectors.Sort();
    s_Names->cameraMatrices.Sort();
    s_Names->textures.Sort();
}

void CleanupBuiltinShaderParamNames()
{
    NuvroDelete(s_Names, kMemShader);
    // Clearing the pointer turns later lookups into misses and lets Init build the tables again.
    s_Names = nullptr;
}

bool FindBuiltinMatrixParam(const char* name, int* outIndex) { return s_Names != nullptr && s_Names->matrices.Find(name, outIndex); }
bool FindBuiltinVectorParam(const char* name, int* outIndex) { return s_Names != nullptr && s_Names->vectors.Find(name, outIndex); }
bool FindBuiltinCameraMatrixParam(const char* name, int* outIndex) { return s_Names != nullptr && s_Names->cameraMatrices.Find(name, outIndex); }
bool FindBuiltinTextureName(const char* name, int* outIndex) { return s_Names != nullptr && s_Names->textures.Find(name, outIndex); }

int GetBuiltinVectorArraySize(int index)
{
    // Returns 0 both for an index outside the group and before Init; a valid index gives at least
    // 1.
    if (s_Names == nullptr || index < 0 || index >= kBuiltinVectorParamCount)
        return 0;
    return s_Names->vectorArraySizes[index];
}

int GetBuiltinCameraMatrixArraySize(int index)
{
    if (s_Names == nullptr || index < 0 || index >= kBuiltinCameraMatrixParamCount)
        return 0;
    return s_Names->cameraMatrixArraySizes[index];
}

const char* GetBuiltinMatrixParamName(int index) { return index >= 0 && index < kBuiltinMatrixParamCount ? kMatrixNames[index] : "<noninit>"; }
const char* GetBuiltinVectorParamName(int index) { return index >= 0 && index < kBuiltinVectorParamCount ? kVectorNames[index] : "<noninit>"; }
const char* GetBuiltinCameraMatrixParamName(int index) { return index >= 0 && index < kBuiltinCameraMatrixParamCount ? kCameraMatrixNames[index] : "<noninit>"; }
const char* GetBuiltinTextureName(int index) { return index >= 0 && index < kBuiltinTextureParamCount ? kTextureNames[index] : "<noninit>"; }
