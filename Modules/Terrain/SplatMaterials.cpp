/*
 * Keeps the materials a terrain is drawn with in step with its shader, template, layers and
 * instancing state. Update is the entry point: it resolves the shader set, marks what a new shader
 * or template has made stale, then brings the pass materials, the base-map material and the
 * instancing textures up to date in that order, since later steps write into materials made by
 * earlier ones. Property flags, computed when shader or template change, tell these steps which
 * values a material can take. The normal map has its own dirty flag and is drawn from the
 * heightmaps of the terrain and its neighbours.
 */
#include "Modules/Terrain/Public/SplatMaterials.h"

#include <algorithm>

#include "Modules/Terrain/Public/Heightmap.h"
#include "Modules/Terrain/Public/SplatDatabase.h"
#include "Modules/Terrain/Public/Terrain.h"
#include "Modules/Terrain/Public/TerrainData.h"
#include "Modules/Terrain/Public/TerrainShaderProperties.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/GraphicsBlit.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Shaders/Asset/RuntimeShader.h"
#include "Runtime/Shaders/Asset/ScriptMapper.h"
#include "Runtime/Shaders/Asset/Shader.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Material/Material.h"
#include "Runtime/Shaders/ShaderTags.h"

namespace
{
constexpr uint32_t kSplatMaterialHideFlags = 61;
constexpr uint32_t kNormalMapHideFlags = 125;
constexpr int kNormalMapRenderTextureFormat = 8;
// Instanced terrains sample the heightmap in this graphics format for this usage.
constexpr int kInstancedHeightmapGraphicsFormat = 6;
constexpr int kInstancedHeightmapUsage = 3;
// Slightly more than 2, about 2.0001. It is multiplied by a heightmap's vertical scale, so a scale
// of 600 gives a factor of about 1200.05.
constexpr float kHeightSampleScale = 65535.0f / 32766.0f;

int32_t PropertyID(const char* name)
{
    int32_t id = FastPropertyName::kNone;
    FastPropertyName::Init(id, name);
    return id;
}

// A null shader, or one without its runtime part, counts as not having the property, so callers
// can pass optional shaders unchecked.
bool ShaderHasProperty(const Shader* shader, int32_t name)
{
    const RuntimeShader* runtime = shader != nullptr ? shader->GetRuntimeShader() : nullptr;
    return runtime != nullptr && runtime->GetDefaultProperties().HasProperty(name);
}

// The tag's text on the shader, or null when it has none.
const char* ShaderTagText(const Shader* shader, const char* tag, core::string& storage)
{
    const RuntimeShader* runtime = shader != nullptr ? shader->GetRuntimeShader() : nullptr;
    const ShaderTagID value = runtime != nullptr ? runtime->GetTag(ShaderTag::GetTagID(tag), true) : ShaderTagID();
    if (value.id == kShaderTagInvalid)
        return nullptr;
    // The returned pointer points into the caller's string, so it is good only while that string
    // lives and is not changed.
    storage = ShaderTag::GetTagName(value);
    return storage.c_str();
}

// Takes the pointer by reference and clears it, so the member or list slot reads as empty
// afterwards and the next update makes a new material there.
void DestroyMaterial(Material*& material)
{
    if (material != nullptr)
        Object::DestroyPersistentAware(material);
    material = nullptr;
}

// An ID of 0 stands for no texture, which lets the binding code below clear a slot with the same
// call that fills it.
int32_t InstanceIDOf(const Object* object)
{
    return object != nullptr ? object->GetInstanceID() : 0;
}

// The nine terrains by (dz + 1)·3 + (dx + 1), the centre at 4.
void NeighborhoodEntries(const TerrainNeighborhood& neighborhood, Terrain* entries[9])
{
    // The right neighbour, with dx = 1 and dz = 0, lands at (0 + 1)·3 + (1 + 1) = 5.
    // UpdateNormalMap and the tile array it gives the shader rely on this order.
    entries[0] = neighborhood.bottomLeft;
    entries[1] = neighborhood.bottom;
    entries[2] = neighborhood.bottomRight;
    entries[3] = neighborhood.left;
    entries[4] = neighborhood.center;
    entries[5] = neighborhood.right;
    entries[6] = neighborhood.topLeft;
    entries[7] = neighborhood.top;
    entries[8] = neighborhood.topRight;
}

// The result points into the terrain data and is good only as long as that data lives. It is null
// when the terrain is missing or has no data.
Heightmap* HeightmapOf(Terrain* terrain)
{
    TerrainData* data = terrain != nullptr ? terrain->GetTerrainData() : nullptr;
    return data != nullptr ? &data->GetHeightmap() : nullptr;
}

// The whole description is set before OnLoaded and Create, which work from it. Automatic mips are
// off, so a caller that asks for mips has to generate them after drawing. The caller owns the
// texture and has to destroy it.
RenderTexture* MakeRenderTexture(const char* name, int width, int height, int format, bool mipMaps)
{
    RenderTexture* texture = NewObject<RenderTexture>(kMemTerrain);
    texture->ResetToDefaults();
    texture->SetHideFlags(kNormalMapHideFlags);
    texture->SetName(name);
    texture->SetWidth(width);
    texture->SetHeight(height);
    texture->SetFormat(RenderTextureFormat(format));
    texture->SetDepthFormat(DepthBufferFormat(0));
    texture->SetColorSpace(0);
    texture->SetMipMap(mipMaps);
    texture->SetAutoGenerateMips(false);
    texture->OnLoaded(kInstantiateOrCreateFromCodeAwakeFromLoad);
    texture->Create();
    return texture;
}

// One texel rectangle copied from a source texture into the bordered heightmap.
struct BorderCopy
{
    int entry;           // the neighbour read, or the centre (4) without it
    int x, y, w, h;      // in the source
    int toX, toY;        // in the target
};
} // namespace

// The shader's own dependency wins over the standard generator, which is found by name. The result
// can be null, and then the terrain has no generated base map.
Shader* GetBaseMapGenShader(Shader* shader)
{
    if (shader == nullptr)
        return nullptr;
    if (Shader* dependency = shader->GetDependency("BaseMapGenShader"))
        return dependency;
    ScriptMapper* mapper = GetScriptMapperPtr();
    return mapper != nullptr ? mapper->FindShader("Hidden/TerrainEngine/Splatmap/Standard-BaseGen") : nullptr;
}

TerrainShaderSet GetTerrainShaderSet(Shader* shader)
{
    TerrainShaderSet set;
    if (shader == nullptr)
    {
        // Without a shader the error shader serves for the passes and the base map, while the
        // add-pass and generator shaders stay null. A null tag gives the default number of layers
        // per pass.
        set.shader = set.baseMapShader = Shader::GetErrorShader();
        set.splatCount = ParseSplatCount(nullptr, "");
        return set;
    }
    set.shader = shader;
    set.addPassShader = shader->GetDependency("AddPassShader");
    set.baseMapShader = shader->GetDependency("BaseMapShader");
    set.baseMapGenShader = GetBaseMapGenShader(shader);
    core::string tag;
    set.splatCount = ParseSplatCount(ShaderTagText(shader, "SplatCount", tag), shader->GetName());
    return set;
}

SplatMaterials::~SplatMaterials()
{
    // Covers the pass and base-map materials only. The normal map and its generator material do
    // not depend on the terrain shader and outlive a shader change, so they are destroyed
    // separately here.
    ReleaseMaterials();
    DestroyMaterial(m_NormalMapMaterial);
    if (m_NormalMap != nullptr)
        Object::DestroyPersistentAware(m_NormalMap);
}

// Callers address the set by number, so the order is part of the interface. Any other index gives
// null.
Shader* SplatMaterials::GetShader(int index) const
{
    switch (index)
    {
        case 0: return m_ShaderSet.shader;
        case 1: return m_ShaderSet.addPassShader;
        case 2: return m_ShaderSet.baseMapShader;
        case 3: return m_ShaderSet.baseMapGenShader;
        default: return nullptr;
    }
}

// Registers the pair held in the members, so the new shader set and template must already be
// stored when this runs.
void SplatMaterials::AddBaseMapUser(TerrainData* terrainData)
{
    if (terrainData != nullptr)
        terrainData->GetSplatDatabase().AddBaseMapEntry(m_ShaderSet.baseMapGenShader, m_Template);
}

// The counterpart of AddBaseMapUser. It must run while the members still hold the pair that was
// registered, or the wrong entry would lose a user.
void SplatMaterials::RemoveBaseMapUser(TerrainData* terrainData)
{
    if (terrainData != nullptr)
        terrainData->GetSplatDatabase().RemoveBaseMapEntry(m_ShaderSet.baseMapGenShader, m_Template);
}

void SplatMaterials::RemoveTerrainData(TerrainData* terrainData)
{
    // Data that these materials do not draw is ignored. As the member is cleared below, a second
    // call for the same data does not take a user away twice.
    if (terrainData == nullptr || terrainData != m_TerrainData)
        return;
    RemoveBaseMapUser(terrainData);
    m_TerrainData = nullptr;
}

void SplatMaterials::ReleaseMaterials()
{
    for (Material*& material : m_PassMaterials)
        DestroyMaterial(material);
    m_PassMaterials.clear();
    DestroyMaterial(m_BaseMapMaterial);
}

void SplatMaterials::Update(TerrainData* terrainData, const TerrainNeighborhood& neighborhood, const SplatMaterialSettings& settings)
{
    m_Settings = settings;
    const TerrainShaderSet set = GetTerrainShaderSet(settings.shader);
    const bool setChanged = !(set == m_ShaderSet);
    const bool templateChanged = settings.materialTemplate != m_Template;
    // The base-map user is the (generator, template) pair on the data this terrain draws.
    if ((setChanged || templateChanged || terrainData != m_TerrainData) && m_TerrainData != nullptr)
        RemoveBaseMapUser(m_TerrainData);
    // Worked out now, because the assignments below overwrite the members it compares with.
    const bool addUser = (setChanged || templateChanged || terrainData != m_TerrainData) && terrainData != nullptr;
    if (setChanged)
    {
        // A material is made for one shader, so a changed set starts over with empty slots.
        ReleaseMaterials();
        m_ShaderSet = set;
        // Makes the hash comparison below fail, so flags are computed and materials filled even
        // when there is no template, whose hash would be 0 both times.
        m_TemplateHash = -1;
    }
    // The hash finds a template that was edited in place, where the pointer stays the same.
    const int32_t hash = settings.materialTemplate != nullptr ? int32_t(settings.materialTemplate->ComputeContentHash()) : 0;
    bool rebuild = false;
    if (templateChanged || hash != m_TemplateHash)
    {
        m_Template = settings.materialTemplate;
        m_TemplateHash = hash;
        ComputePropertyFlags();
        rebuild = true;
    }
    m_TerrainData = terrainData;
    // Only now do the members hold the new generator and template that the registration reads.
    if (addUser)
        AddBaseMapUser(terrainData);
    // The passes come first, because the base-map step also sets its main texture on them. The
    // instancing step then binds its textures on both kinds of material.
    UpdatePassMaterials(terrainData, rebuild);
    UpdateBaseMapMaterial(terrainData, rebuild);
    UpdateInstancingTextures(terrainData, neighborhood, settings.drawInstanced);
    // With a template its own specular values count; applying the legacy ones here would overwrite
    // them.
    if (m_Template == nullptr)
        ApplyLegacySpecular(settings);
}

void SplatMaterials::ComputePropertyFlags()
{
    const int32_t mainTex = PropertyID("_MainTex"), specColor = PropertyID("_SpecColor"), shininess = PropertyID("_Shininess");
    uint32_t flags = 0;
    // The pass flags join both shaders: a property that only one of them has sets the flag for all
    // passes.
    for (Shader* shader : {m_ShaderSet.shader, m_ShaderSet.addPassShader})
    {
        if (ShaderHasProperty(shader, mainTex))
            flags |= kPassHasMainTex;
        if (ShaderHasProperty(shader, specColor))
            flags |= kPassHasSpecColor;
        if (ShaderHasProperty(shader, shininess))
            flags |= kPassHasShininess;
    }
    if (ShaderHasProperty(m_ShaderSet.baseMapShader, specColor))
        flags |= kBaseMapHasSpecColor;
    if (ShaderHasProperty(m_ShaderSet.baseMapShader, shininess))
        flags |= kBaseMapHasShininess;
    if (m_Template != nullptr)
    {
        if (m_Template->HasProperty(mainTex))
            flags |= kPassHasMainTex;
        // A template is copied into the passes and the base-map material alike, so its properties
        // count for both.
        if (m_Template->HasProperty(specColor))
            flags |= kPassHasSpecColor | kBaseMapHasSpecColor;
        if (m_Template->HasProperty(shininess))
            flags |= kPassHasShininess | kBaseMapHasShininess;
    }
    m_PropertyFlags = flags;
}

void SplatMaterials::CopyTemplateInto(Material& material) const
{
    // The copy also takes over the template's render queue. Putting the old one back keeps the
    // passes in their drawing order.
    const int queue = material.GetCustomRenderQueue();
    material.CopyPropertiesFrom(*m_Template);
    material.SetRenderQueue(queue);
}

void SplatMaterials::UpdatePassMaterials(TerrainData* terrainData, bool rebuild)
{
    // Missing data counts as no layers. Nine layers at four per pass need three passes, five need
    // two; without an add-pass shader a single pass has to do.
    const int layerCount = terrainData != nullptr ? int(terrainData->GetSplatDatabase().GetTerrainLayers().size()) : 0;
    const int passCount = GetSplatPassCount(terrainData != nullptr, m_ShaderSet.shader != nullptr, m_ShaderSet.addPassShader != nullptr, layerCount,
                                            m_ShaderSet.splatCount);
    // Surplus materials are destroyed before the resize, which would otherwise drop the last
    // pointers to them. Slots added by the resize start as null, and the loop below takes null to
    // mean that a material must be made.
    for (size_t i = size_t(passCount); i < m_PassMaterials.size(); ++i)
        DestroyMaterial(m_PassMaterials[i]);
    m_PassMaterials.resize_initialized(size_t(passCount), nullptr);
    if (passCount == 0)
        return;
    // From here on the terrain data is used unchecked. This relies on GetSplatPassCount returning
    // 0 when told that there is none.
    const Vector3f terrainSize = terrainData->GetHeightmap().GetSize();
    for (int i = 0; i < passCount; ++i)
    {
        Material*& material = m_PassMaterials[size_t(i)];
        const bool made = material == nullptr;
        if (made)
        {
            material = Material::CreateMaterial(i == 0 ? m_ShaderSet.shader : m_ShaderSet.addPassShader, kSplatMaterialHideFlags);
            // Each pass draws after the one before it.
            material->SetRenderQueue(material->GetRenderQueue() + i);
        }
        // The template goes in before the layer properties, so the layers' textures and values end
        // up on top of it.
        if ((made || rebuild) && m_Template != nullptr)
            CopyTemplateInto(*material);

        // Works on a copy of the current properties and keywords. The shared data is released as
        // soon as both are copied, and the material is written only if something differs.
        SharedMaterialData* current = material->AcquireSharedData();
        ShaderPropertySheet sheet(kMemTempAlloc, current->properties);
        const ShaderKeywordSet before = current->keywords;
        current->Release();
        ShaderKeywordSet keywords = before;
        sheet.ComputeHash();
        const uint32_t hashBefore = sheet.GetHash();
        const int splatCount = m_ShaderSet.splatCount;
        // Pass i starts at layer i · splatCount: with four layers per pass, pass 2 starts at layer
        // 8.
        terrainData->GetSplatDatabase().SetSplatProperties(sheet, keywords, i * splatCount, splatCount, terrainSize);
        sheet.ComputeHash();
        if (sheet.GetHash() == hashBefore && keywords == before)
            continue;
        // A null sheet says that the properties are the same and only the keywords have changed.
        material->SetRuntimeProperties(sheet.GetHash() != hashBefore ? &sheet : nullptr, keywords);
    }
}

void SplatMaterials::UpdateBaseMapMaterial(TerrainData* terrainData, bool rebuild)
{
    if (terrainData == nullptr || m_ShaderSet.baseMapShader == nullptr)
    {
        DestroyMaterial(m_BaseMapMaterial);
        return;
    }
    if (m_BaseMapMaterial == nullptr)
    {
        m_BaseMapMaterial = Material::CreateMaterial(m_ShaderSet.baseMapShader, kSplatMaterialHideFlags);
        // A new material needs the template's values even if the template itself has not changed.
        // The flag is a local copy, but it also goes to GetBaseMaps below.
        rebuild = true;
    }
    dynamic_array<SplatDatabase::BaseMapTexture> baseMaps(kMemTempAlloc);
    terrainData->GetSplatDatabase().GetBaseMaps(m_ShaderSet.baseMapGenShader, m_Template, rebuild, terrainData->GetHeightmap().GetSize(), baseMaps);
    // Copied before the loop, so that the generated textures replace any the template has under
    // the same names.
    if (rebuild && m_Template != nullptr)
        CopyTemplateInto(*m_BaseMapMaterial);
    const int32_t mainTex = PropertyID("_MainTex");
    for (const SplatDatabase::BaseMapTexture& baseMap : baseMaps)
    {
        const int32_t textureID = InstanceIDOf(baseMap.texture);
        // Writes only a missing or different texture, so an unchanged base map leaves the material
        // alone.
        if (!m_BaseMapMaterial->HasProperty(baseMap.propertyName) || m_BaseMapMaterial->GetTexture(baseMap.propertyName) != textureID)
            m_BaseMapMaterial->SetTexture(baseMap.propertyName, textureID);
        // Passes whose shader or template has a main texture get the base map there as well.
        if (baseMap.propertyName == mainTex && (m_PropertyFlags & kPassHasMainTex) != 0)
            for (Material* material : m_PassMaterials)
                material->SetTexture(mainTex, textureID);
    }
}

void SplatMaterials::UpdateInstancingTextures(TerrainData* terrainData, const TerrainNeighborhood& neighborhood, bool drawInstanced)
{
    const GraphicsCaps& caps = GetGraphicsCaps();
    // The device must support instancing and the heightmap format, and the terrain must exist and
    // ask for it. If one of these fails, the calls below still run and undo an earlier binding.
    const bool on = caps.hasInstancing && terrainData != nullptr && drawInstanced &&
                    caps.IsFormatSupported(GraphicsFormat(kInstancedHeightmapGraphicsFormat), kInstancedHeightmapUsage, 0);
    RenderTexture* heightmap = on ? terrainData->GetHeightmap().GetHeightmapTexture() : nullptr;
    // Must run before the binding, which reads m_NormalMap: the map may have been replaced or
    // destroyed here.
    UpdateNormalMap(neighborhood, on);
    const int32_t heightmapName = PropertyID("_TerrainHeightmapTexture"), normalMapName = PropertyID("_TerrainNormalmapTexture");
    auto bind = [&](Material* material) {
        if (material == nullptr)
            return;
        material->SetEnableInstancingVariants(on);
        material->SetTexture(heightmapName, InstanceIDOf(heightmap));
        material->SetTexture(normalMapName, InstanceIDOf(m_NormalMap));
    };
    for (Material* material : m_PassMaterials)
        bind(material);
    bind(m_BaseMapMaterial);
}

void SplatMaterials::ApplyLegacySpecular(const SplatMaterialSettings& settings)
{
    const int32_t specColor = PropertyID("_SpecColor"), shininess = PropertyID("_Shininess");
    const ColorRGBA32& c = settings.legacySpecular;
    // Bytes 0 to 255 become 0 to 1, so 51 turns into 0.2.
    const ColorRGBAf specular(c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, c.a / 255.0f);
    auto apply = [&](Material* material, uint32_t specularFlag, uint32_t shininessFlag) {
        if (material == nullptr)
            return;
        // The flags keep values away from materials that have no such property: passes without
        // _Shininess get only the colour, while a base map that has it gets both.
        if ((m_PropertyFlags & specularFlag) != 0)
            material->SetColor(specColor, specular);
        if ((m_PropertyFlags & shininessFlag) != 0)
            material->SetFloat(shininess, settings.legacyShininess);
    };
    for (Material* material : m_PassMaterials)
        apply(material, kPassHasSpecColor, kPassHasShininess);
    apply(m_BaseMapMaterial, kBaseMapHasSpecColor, kBaseMapHasShininess);
}

void SplatMaterials::UpdateNormalMap(const TerrainNeighborhood& neighborhood, bool enabled)
{
    if (!enabled)
    {
        // Turning instancing off frees the map. Marking it dirty makes the next enabled update
        // draw it again.
        if (m_NormalMap != nullptr)
            Object::DestroyPersistentAware(m_NormalMap);
        m_NormalMap = nullptr;
        m_NormalMapDirty = true;
        return;
    }
    Terrain* entries[9];
    NeighborhoodEntries(neighborhood, entries);
    Heightmap* center = HeightmapOf(entries[4]);
    if (center == nullptr)
        return;
    const int w = center->GetWidth(), h = center->GetHeight();
    // The seam copies below read column w - 2 and row h - 2 of a neighbour, which would be
    // negative for a single texel.
    if (w < 2 || h < 2)
        return;
    // The map is kept only if nothing marked it dirty, it still exists on the device and its size
    // matches the heightmap.
    if (!m_NormalMapDirty && m_NormalMap != nullptr && m_NormalMap->IsCreated() && m_NormalMap->GetDataWidth() == w && m_NormalMap->GetDataHeight() == h)
        return;
    if (m_NormalMapMaterial == nullptr)
    {
        const TerrainData* data = entries[4]->GetTerrainData();
        // The generator shader comes from the list of preloaded shaders on the centre's data. If
        // it is not there the method gives up without touching the map or the dirty flag, so a
        // later update tries again.
        Shader* shader = PPtr<Shader>(data->FindPreloadedShader("Hidden/TerrainEngine/GenerateNormalmap")).Get();
        if (shader == nullptr)
            return;
        m_NormalMapMaterial = Material::CreateMaterial(shader, kSplatMaterialHideFlags);
    }
    // Checked before the old map is destroyed, so a missing heightmap texture does not cost the
    // map that exists.
    RenderTexture* heightmapTexture = center->GetHeightmapTexture();
    if (heightmapTexture == nullptr)
        return;
    if (m_NormalMap != nullptr)
        Object::DestroyPersistentAware(m_NormalMap);
    m_NormalMap = MakeRenderTexture("TerrainNormalMap", w, h, kNormalMapRenderTextureFormat, true);
    // The blits change the active render target; it is put back at the end for whoever was drawing
    // before.
    RenderTexture* previous = RenderTexture::GetActive();

    const Vector3f& scale = center->GetScale();
    // Texel size, then the inverse of the horizontal spacing. A 33 × 33 heightmap with scale x = 2
    // and z = 4 gives (1/33, 1/33, 0.5, 0.25). A zero scale gives 0 instead of a division by zero.
    const Vector4f genSize(1.0f / float(w), 1.0f / float(h), scale.x != 0.0f ? 1.0f / scale.x : 0.0f, scale.z != 0.0f ? 1.0f / scale.z : 0.0f);
    m_NormalMapMaterial->SetVector(PropertyID("_TerrainNormalmapGenSize"), genSize);
    const int32_t tilesName = PropertyID("_TerrainTilesScaleOffsets");
    Vector4f tiles[9];
    // A neighbour of another heightmap size cannot lend its edge texel for texel: it
    // counts as missing and the seam repeats the centre's own edge.
    Heightmap* neighbours[9] = {};
    // The centre passes its own test, as its texture was checked above, so neighbours[4] is set
    // and can stand in for each missing one.
    for (int i = 0; i < 9; ++i)
    {
        Heightmap* heightmap = i == 4 ? center : HeightmapOf(entries[i]);
        if (heightmap != nullptr && heightmap->GetWidth() == w && heightmap->GetHeight() == h && heightmap->GetHeightmapTexture() != nullptr)
            neighbours[i] = heightmap;
    }
    const GraphicsBlitFunctions& blit = GetGraphicsBlitFunctions();
    // Only the four side neighbours decide. With diagonal ones alone, the unbordered path is
    // taken.
    if (neighbours[1] != nullptr || neighbours[3] != nullptr || neighbours[5] != nullptr || neighbours[7] != nullptr)
    {
        for (int i = 0; i < 9; ++i)
        {
            // A missing neighbour gets the centre's scale and height, matching its border texels,
            // which are copied from the centre too.
            const int source = neighbours[i] != nullptr ? i : 4;
            // Each tile carries its own height factor and world height, so terrains of different
            // scale can be compared at the seam. A neighbour with scale 300 at height 5 gives
            // about (600.03, 5, 0, 0).
            tiles[i] = Vector4f(neighbours[source]->GetScale().y * kHeightSampleScale, entries[source]->GetPosition().y, 0, 0);
        }
        const int deviceType = HasGfxDevice() ? int(GetGfxDevice().GetRenderer()) : 0;
        // One texel of border on each side: 33 × 33 becomes 35 × 35, with the centre's texel (0,
        // 0) at (1, 1).
        RenderTexture* bordered = MakeRenderTexture("TerrainNormalMapSource", w + 2, h + 2, GetHeightmapRenderTextureFormat(deviceType), false);
        // Interior, then the four edges and corners from the neighbours (or the centre's own
        // outermost texels where there is none).
        const bool n0 = neighbours[0], n1 = neighbours[1], n2 = neighbours[2], n3 = neighbours[3];
        const bool n5 = neighbours[5], n6 = neighbours[6], n7 = neighbours[7], n8 = neighbours[8];
        // Adjoining terrains share their edge samples: a right neighbour's column 0 repeats the
        // centre's last column. The copy therefore takes the next one in. With w = 33, the right
        // neighbour's column 1 goes to target column 34, and the left neighbour's column 31 goes
        // to target column 0. In the repeated case the outermost texel of the centre is used.
        const BorderCopy copies[] = {
            {4, 0, 0, w, h, 1, 1},
            n7 ? BorderCopy{7, 0, 1, w, 1, 1, h + 1} : BorderCopy{4, 0, h - 1, w, 1, 1, h + 1},
            n1 ? BorderCopy{1, 0, h - 2, w, 1, 1, 0} : BorderCopy{4, 0, 0, w, 1, 1, 0},
            n3 ? BorderCopy{3, w - 2, 0, 1, h, 0, 1} : BorderCopy{4, 0, 0, 1, h, 0, 1},
            n5 ? BorderCopy{5, 1, 0, 1, h, w + 1, 1} : BorderCopy{4, w - 1, 0, 1, h, w + 1, 1},
            n0 ? BorderCopy{0, w - 2, h - 2, 1, 1, 0, 0} : BorderCopy{4, 0, 0, 1, 1, 0, 0},
            n2 ? BorderCopy{2, 1, h - 2, 1, 1, w + 1, 0} : BorderCopy{4, w - 1, 0, 1, 1, w + 1, 0},
            n6 ? BorderCopy{6, w - 2, 1, 1, 1, 0, h + 1} : BorderCopy{4, 0, h - 1, 1, 1, 0, h + 1},
            n8 ? BorderCopy{8, 1, 1, 1, 1, w + 1, h + 1} : BorderCopy{4, w - 1, h - 1, 1, 1, w + 1, h + 1},
        };
        if (HasGfxDevice())
            for (const BorderCopy& copy : copies)
                GetGfxDevice().CopyTextureRegion(neighbours[copy.entry]->GetHeightmapTexture()->GetTextureID(), 0, 0, 0, copy.x, copy.y, copy.w, copy.h,
                                                 bordered->GetTextureID(), 0, 0, 0, copy.toX, copy.toY);
        m_NormalMapMaterial->SetVectorArray(tilesName, tiles, 9);
        // Scale and offset map the output onto the inner part of the bordered texture. For w = 33
        // they are 33/35 and 1/35, so the output spans target columns 1 to 33 and the border is
        // there only for lookups beyond the edge.
        if (blit.blitWithMaterial != nullptr)
            blit.blitWithMaterial(bordered, m_NormalMap, 0, m_NormalMapMaterial->GetInstanceID(), 0, kBlitSetRenderTarget | kBlitBindMainTexture, -1,
                                  Vector2f(float(w) / float(w + 2), float(h) / float(h + 2)), Vector2f(1.0f / float(w + 2), 1.0f / float(h + 2)), nullptr);
        Object::DestroyPersistentAware(bordered);
    }
    else
    {
        // The source is the centre's heightmap alone, so the nine tiles are equal and no height
        // offset is needed. Scale 1 and offset 0 then cover the whole texture.
        std::fill(tiles, tiles + 9, Vector4f(scale.y * kHeightSampleScale, 0, 0, 0));
        m_NormalMapMaterial->SetVectorArray(tilesName, tiles, 9);
        if (blit.blitWithMaterial != nullptr)
            blit.blitWithMaterial(heightmapTexture, m_NormalMap, 0, m_NormalMapMaterial->GetInstanceID(), 0, kBlitSetRenderTarget | kBlitBindMainTexture,
                                  -1, Vector2f(1, 1), Vector2f(0, 0), nullptr);
    }
    // The texture was made without automatic mips, so they are generated here, once the top level
    // has been drawn.
    m_NormalMap->GenerateMips();
    RenderTexture::SetActive(previous);
    // Cleared only after the drawing, so the early returns above leave a dirty map dirty.
    m_NormalMapDirty = false;
}
