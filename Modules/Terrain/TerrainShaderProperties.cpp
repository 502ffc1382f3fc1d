/*
 * Holds one shared table of the property ids, keywords and tag ids used with terrain shaders, and
 * works out how many layers a shader handles per pass and how many passes a terrain needs.
 * ParseSplatCount reads the layer count from a shader tag and hands it to PrepareLayerProperties,
 * which creates the table on first use and extends its per-layer lists. The lists grow and do not
 * shrink until the table is destroyed.
 */
#include "Modules/Terrain/Public/TerrainShaderProperties.h"

#include <cstdlib>

#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Memory/MemoryLabels.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Shaders/ShaderTags.h"
#include "Runtime/Utilities/Word.h"

namespace
{
// Has to stay a multiple of 4, or rounding up in ParseSplatCount could exceed it.
const int kMaxSplatCount = 64;
TerrainShaderProperties* g_TerrainShaderProperties = nullptr;

int32_t InternedName(const char* name)
{
    int32_t id = FastPropertyName::kNone;
    FastPropertyName::Init(id, name);
    return id;
}

void AppendLayerName(dynamic_array<int32_t>& names, const char* format, int index)
{
    names.push_back(InternedName(FormatString(format, index).c_str()));
}
} // namespace

TerrainShaderProperties::TerrainShaderProperties()
    : controlIDs(kMemTerrain), splatIDs(kMemTerrain), normalIDs(kMemTerrain), maskIDs(kMemTerrain), specularIDs(kMemTerrain),
      metallicIDs(kMemTerrain), smoothnessIDs(kMemTerrain), normalScaleIDs(kMemTerrain), diffuseRemapOffsetIDs(kMemTerrain),
      diffuseRemapScaleIDs(kMemTerrain), maskMapRemapOffsetIDs(kMemTerrain), maskMapRemapScaleIDs(kMemTerrain), layerKeywords(kMemTerrain)
{
}

// Does nothing if the table exists. The keyword registry is not tested here;
// PrepareLayerProperties does that before calling.
void CreateTerrainShaderProperties()
{
    if (g_TerrainShaderProperties != nullptr)
        return;
    TerrainShaderProperties* table = new TerrainShaderProperties();
    table->control = InternedName("_Control");
    table->dstBlendID = InternedName("_DstBlend");
    table->normalMapKeyword = ShaderKeywordRegistry::GetOrCreate("_NORMALMAP");
    table->maskMapKeyword = ShaderKeywordRegistry::GetOrCreate("_MASKMAP");
    // Tags are looked up by shader tag ids, not property names.
    table->splatCountTag = ShaderTag::GetTagID("SplatCount").id;
    table->nameTag = ShaderTag::GetTagID("Name").id;
    table->formatTag = ShaderTag::GetTagID("Format").id;
    table->sizeTag = ShaderTag::GetTagID("Size").id;
    g_TerrainShaderProperties = table;
}

// Pointers obtained earlier from GetTerrainShaderProperties dangle after this. Resetting the
// global lets PrepareLayerProperties build a new table later.
void DestroyTerrainShaderProperties()
{
    delete g_TerrainShaderProperties;
    g_TerrainShaderProperties = nullptr;
}

// Null until the table has been created, and again after it is destroyed.
TerrainShaderProperties* GetTerrainShaderProperties()
{
    return g_TerrainShaderProperties;
}

void PrepareLayerProperties(int count)
{
    // Made with the first terrain shader seen, once the keywords can be registered.
    if (g_TerrainShaderProperties == nullptr && ShaderKeywordRegistry::IsCreated())
        CreateTerrainShaderProperties();
    TerrainShaderProperties* table = g_TerrainShaderProperties;
    if (table == nullptr || count <= 0)
        return;
    // The size of splatIDs stands for all the per-layer lists, which grow together here. After a
    // call with 4, a call with 8 adds layers 4 to 7, and a smaller count adds nothing.
    for (int i = int(table->splatIDs.size()); i < count; ++i)
    {
        AppendLayerName(table->splatIDs, "_Splat%d", i);
        AppendLayerName(table->normalIDs, "_Normal%d", i);
        AppendLayerName(table->maskIDs, "_Mask%d", i);
        AppendLayerName(table->specularIDs, "_Specular%d", i);
        AppendLayerName(table->metallicIDs, "_Metallic%d", i);
        AppendLayerName(table->smoothnessIDs, "_Smoothness%d", i);
        AppendLayerName(table->normalScaleIDs, "_NormalScale%d", i);
        AppendLayerName(table->diffuseRemapOffsetIDs, "_DiffuseRemapOffset%d", i);
        AppendLayerName(table->diffuseRemapScaleIDs, "_DiffuseRemapScale%d", i);
        AppendLayerName(table->maskMapRemapOffsetIDs, "_MaskMapRemapOffset%d", i);
        AppendLayerName(table->maskMapRemapScaleIDs, "_MaskMapRemapScale%d", i);
    }
    // One control texture serves four layers, so a count that is not a multiple of 4 would leave
    // its last layers without one.
    for (int j = int(table->controlIDs.size()); j < count / 4; ++j)
    {
        AppendLayerName(table->controlIDs, "_Control%d", j);
        // Kept parallel to controlIDs. The first four layers have no keyword but still fill a
        // slot; j = 1 gives _TERRAIN_8_LAYERS.
        table->layerKeywords.push_back(j == 0 ? kInvalidShaderKeyword
                                              : ShaderKeywordRegistry::GetOrCreate(FormatString("_TERRAIN_%d_LAYERS", 4 * (j + 1)).c_str()));
    }
}

// A missing tag means 4 layers without a warning. Otherwise the value is rounded up to a multiple
// of 4, and a warning reports any change: "8" stays 8, "6" becomes 8, "100" becomes 64 and "0"
// becomes 4.
int ParseSplatCount(const char* tagValue, const char* shaderName)
{
    int count = 4;
    if (tagValue != nullptr)
    {
        // Parsed in 64 bits and bounded to kMaxSplatCount, so huge text can neither overflow
        // the rounding nor register a keyword per control texture beyond the registry's room.
        const long long parsed = std::strtoll(tagValue, nullptr, 10);
        const int value = parsed > kMaxSplatCount ? kMaxSplatCount : parsed < 0 ? 0 : int(parsed);
        // Zero, negative and unreadable values fall back to 4 layers per pass.
        count = value <= 0 ? 4 : (value + 3) / 4 * 4;
        if (parsed != count)
            WarningString(FormatString("Invalid SplatCount value '%s' in shader '%s': Use '%d' instead.", tagValue,
                                       shaderName != nullptr ? shaderName : "", count)
                              .c_str());
    }
    PrepareLayerProperties(count);
    return count;
}

int GetSplatPassCount(bool hasTerrainData, bool hasShader, bool hasAddPassShader, int layerCount, int splatCount)
{
    if (!hasTerrainData || !hasShader)
        return 0;
    // Without an add-pass shader the layers beyond the first pass have nothing to draw them, so
    // one pass remains. The splatCount test also guards the division below.
    if (!hasAddPassShader || splatCount <= 0)
        return 1;
    // Rounds up: 9 layers at 4 per pass give 12 / 4 = 3. With no layers the quotient is 0 and is
    // raised to one pass.
    const int passes = (layerCount + splatCount - 1) / splatCount;
    return passes < 1 ? 1 : passes;
}
