#pragma once
// Where the render loops' per-draw values live in the device's built-in block: the index
// of each name among the built-in vectors (or camera matrices), looked up once; -1 for a
// name the block does not hold.

struct BuiltinVectorSlots
{
    int lightmapST = -1;
    int dynamicLightmapST = -1;
    int probesOcclusion = -1;
    int lightColor0 = -1;
    int lodFade = -1;
    int worldTransformParams = -1;
    int sh[7] = {-1, -1, -1, -1, -1, -1, -1}; // nuvro_SHAr .. nuvro_SHC
    int worldSpaceLightPos0 = -1;
    int lightPosition0 = -1;  // first of the eight vertex light positions
    int lightColors0 = -1;    // first of the eight vertex light colours
    int lightAttenuation0 = -1;
    int spotDirection0 = -1;
    int vertexLightParams = -1;
    int lightPosX0 = -1, lightPosY0 = -1, lightPosZ0 = -1, lightAtten0 = -1; // the four-light vectors
    int lightShadowData = -1;
    int shadowFadeCenterAndType = -1;
    int lightShadowBias = -1;
    int shadowOffsets0 = -1;  // first of four
    int lightPositionRange = -1;
    int lightProjectionParams = -1;
    int lightmapFade = -1;
    int lightmapMatrix = -1;  // camera-matrix index
    int worldToLight = -1;    // camera-matrix index
    int worldToShadow0 = -1;  // camera-matrix index
    // nuvro_SpecCube0_* and nuvro_SpecCube1_*: HDR decode values, box max, box min and
    // probe position of the two reflection probes.
    int specCubeHDR[2] = {-1, -1};
    int specCubeBoxMax[2] = {-1, -1};
    int specCubeBoxMin[2] = {-1, -1};
    int specCubeProbePosition[2] = {-1, -1};
    int specCubeTexture[2] = {-1, -1}; // built-in texture index of nuvro_SpecCube0/1
    // The light probe proxy volume of the object drawn.
    int probeVolumeMin = -1;
    int probeVolumeSizeInv = -1;
    int probeVolumeParams = -1;
    int probeVolumeWorldToObject = -1; // camera-matrix index
    int probeVolumeSH = -1;            // built-in texture index
};

const BuiltinVectorSlots& GetBuiltinVectorSlots();
