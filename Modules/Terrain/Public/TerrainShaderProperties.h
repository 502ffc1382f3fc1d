#pragma once
// The process-wide table of interned shader property names per splat layer and per control
// texture, and the layer-count keywords, used to fill the terrain's pass materials. The
// per-layer arrays only grow: ParseSplatCount makes room for the layers per pass of every
// terrain shader seen.

#include <cstdint>

#include "Runtime/Utilities/dynamic_array.h"

struct TerrainShaderProperties
{
    int32_t control = -1; // "_Control"
    dynamic_array<int32_t> controlIDs; // "_Control%d", one per control texture
    dynamic_array<int32_t> splatIDs;
    dynamic_array<int32_t> normalIDs;
    dynamic_array<int32_t> maskIDs;
    dynamic_array<int32_t> specularIDs;
    dynamic_array<int32_t> metallicIDs;
    dynamic_array<int32_t> smoothnessIDs;
    dynamic_array<int32_t> normalScaleIDs;
    dynamic_array<int32_t> diffuseRemapOffsetIDs;
    dynamic_array<int32_t> diffuseRemapScaleIDs;
    dynamic_array<int32_t> maskMapRemapOffsetIDs;
    dynamic_array<int32_t> maskMapRemapScaleIDs;
    int32_t dstBlendID = -1; // "_DstBlend"
    // Element j for control texture j: none (-1) for 0, "_TERRAIN_<4·(j+1)>_LAYERS" after.
    dynamic_array<int32_t> layerKeywords;
    int32_t normalMapKeyword = -1; // "_NORMALMAP"
    int32_t maskMapKeyword = -1;   // "_MASKMAP"
    int32_t splatCountTag = -1, nameTag = -1, formatTag = -1, sizeTag = -1;

    TerrainShaderProperties();
};

// Made once, by the first PrepareLayerProperties after the shader keyword registry exists
// (or by CreateTerrainShaderProperties), and freed when the terrain module stops.
void CreateTerrainShaderProperties();
void DestroyTerrainShaderProperties();
// Null before it is made.
TerrainShaderProperties* GetTerrainShaderProperties();

// Grows the table to count layers and count/4 control textures.
void PrepareLayerProperties(int count);

// Layers per pass from a shader's "SplatCount" tag text (null when the shader has none):
// 4 without a tag; a value that is not a positive multiple of 4 is replaced by the next
// multiple of 4 (4 for zero, negative or unreadable text, 64 at the most) with a warning
// naming the shader.
// Also grows the table to that count.
int ParseSplatCount(const char* tagValue, const char* shaderName);

// How many splat passes draw a terrain: 0 without terrain data or shader, 1 without an
// add-pass shader, else ceil(layers / splatCount) and at least 1.
int GetSplatPassCount(bool hasTerrainData, bool hasShader, bool hasAddPassShader, int layerCount, int splatCount);
