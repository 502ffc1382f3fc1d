/*
 * Holds a terrain's layers and the alpha textures that weight them, four layers to a texture, and
 * bakes the layers into base map render textures. After loading, old splat prototypes become
 * layers, missing alpha textures are made and the cached base maps are marked dirty. Base map
 * entries are counted per pair of shader and material template; GenerateBaseMap redraws an entry
 * when it is stale by binding the layers batch by batch through SetSplatProperties and blitting
 * each shader pass into its own texture. Objects made at run time are remembered by instance ID so
 * that Release can destroy them.
 */
#include "Modules/Terrain/Public/SplatDatabase.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <type_traits>

#include "Modules/Terrain/Public/TerrainLayer.h"
#include "Modules/Terrain/Public/TerrainShaderProperties.h"
#include "Runtime/Graphics/Builtin/BuiltinTextures.h"
#include "Runtime/Graphics/GraphicsBlit.h"
#include "Runtime/Graphics/Image.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Graphics/TextureFormat.h"
#include "Runtime/Graphics/TextureShaderSource.h"
#include "Runtime/Serialization/FieldTransfer.h"
#include "Runtime/SerializedValues/ActiveColorSpace.h"
#include "Runtime/Shaders/Asset/RuntimeShader.h"
#include "Runtime/Shaders/Asset/Shader.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Material/Material.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Shaders/ShaderTags.h"
#include "Runtime/Shaders/SharedMaterialData.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/SerializedValues/ValueTypeTransfers.h"
#include "Runtime/Utilities/Word.h"

namespace
{
constexpr int kAlphaTextureWrapMode = 1;

uint8_t SplatChannelToByte(float value)
{
    // NaN clamps to 0 like any other value below the range.
    const float clamped = value >= 0.0f ? std::min(value, 1.0f) : 0.0f;
    // Adding a half rounds to the nearest byte: 0.5 becomes 127.5 + 0.5 = 128, and 1.0 becomes
    // 255.5, which truncates to 255.
    return uint8_t(clamped * 255.0f + 0.5f);
}
} // namespace

// Builds a layer from the older prototype form. Nothing here records the new object, so the caller
// has to keep its instance ID if it is to be destroyed later, as ConvertSplatPrototypes does.
TerrainLayer* CreateTerrainLayerFromSplatPrototype(const SplatPrototype& prototype)
{
    TerrainLayer* layer = NewObject<TerrainLayer>(kMemTerrain);
    // Defaults come first because the prototype has no value for some fields, such as the normal
    // scale and the remap ranges; these keep what the reset gave them.
    layer->ResetToDefaults();
    layer->m_DiffuseTexture = prototype.texture;
    layer->m_NormalMapTexture = prototype.normalMap;
    layer->m_MaskMapTexture = PPtr<Texture2D>();
    layer->m_TileSize = prototype.tileSize;
    layer->m_TileOffset = prototype.tileOffset;
    // The prototype packs two things in one vector: x, y and z are the specular colour, and w is
    // the metallic value taken on the next line.
    layer->SetSpecular(prototype.specularMetallic.x, prototype.specularMetallic.y, prototype.specularMetallic.z, 0.0f);
    layer->m_Metallic = prototype.specularMetallic.w;
    layer->m_Smoothness = prototype.smoothness;
    // Runs last, once the fields are filled in, so the load step sees the finished layer.
    layer->OnLoaded(kInstantiateOrCreateFromCodeAwakeFromLoad);
    return layer;
}

// The order matters: the number of alpha textures is worked out from the layer list, which
// conversion may have just filled. The final mark is still needed because EnsureAlphaTextures
// marks the base maps only when it made a texture.
void SplatDatabase::AfterLoad()
{
    ConvertSplatPrototypes();
    EnsureAlphaTextures();
    MarkAllDirty();
}

void SplatDatabase::ConvertSplatPrototypes()
{
    // Data that already holds layers has no prototypes, and its layer list must then be left
    // alone.
    if (m_Splats.empty())
        return;
    m_TerrainLayers.resize_initialized(m_Splats.size(), PPtr<TerrainLayer>());
    for (size_t i = 0; i < m_Splats.size(); ++i)
    {
        TerrainLayer* layer = CreateTerrainLayerFromSplatPrototype(m_Splats[i]);
        m_TerrainLayers[i] = PPtr<TerrainLayer>(layer);
        // Converted layers exist only in memory, so their IDs are kept for Release.
        m_RuntimeObjects.push_back(layer->GetInstanceID());
    }
    // Emptying the prototypes makes a second call return early instead of creating the layers
    // again.
    m_Splats.clear_dealloc();
}

void SplatDatabase::EnsureAlphaTextures()
{
    // Rounds up to one texture per four layers: 4 layers need 1, 5 layers need (5 + 3) / 4 = 2,
    // and no layers need none.
    const size_t needed = (m_TerrainLayers.size() + 3) / 4;
    // The list only grows here; textures beyond the needed count stay in place.
    if (m_AlphaTextures.size() < needed)
        m_AlphaTextures.resize_initialized(needed, PPtr<Texture2D>());
    bool made = false;
    for (size_t i = 0; i < needed; ++i)
    {
        // A reference that no longer resolves to a texture counts as missing and is replaced,
        // while painted textures that do resolve are kept.
        if (m_AlphaTextures[i].Get() != nullptr)
            continue;
        // Red in the first texture is the weight of layer 0. Starting it at 1 and all other
        // channels at 0 covers the whole terrain with the first layer and keeps the weights adding
        // up to 1.
        const ColorRGBAf fill = i == 0 ? ColorRGBAf(1, 0, 0, 0) : ColorRGBAf(0, 0, 0, 0);
        m_AlphaTextures[i] = PPtr<Texture2D>(CreateAlphaTexture(fill, uint32_t(i)));
        made = true;
    }
    if (made)
        MarkAllDirty();
}

Texture2D* SplatDatabase::CreateAlphaTexture(const ColorRGBAf& color, uint32_t slot)
{
    Texture2D* texture = CreateTexture2DObject(kInstantiateOrCreateFromCodeAwakeFromLoad, kMemTerrain);
    // Recorded before anything can fail, so Release also finds a texture that leaves through the
    // early return below.
    m_RuntimeObjects.push_back(texture->GetInstanceID());
    // A stored resolution outside what a texture can hold leaves the smallest alpha map.
    const int resolution = std::clamp(m_AlphamapResolution, 1, 16384);
    texture->InitializeStorage(resolution, resolution, kTexFormatARGB32, kTex2DCreateMips, 1);
    texture->SetWrapMode(kAlphaTextureWrapMode);
    // Each slot gets its own name, so several textures made in one pass stay apart.
    texture->SetName(FormatString("SplatAlpha %u", slot).c_str());
    ImageReference image;
    // On failure the caller still gets a texture, not null, but its pixels have not been filled.
    if (!texture->ExtractImage(image, 0, 0))
    {
        ErrorString("Unable to retrieve image reference");
        return texture;
    }
    // The bytes follow the ARGB32 layout, alpha first. The fill for slot 0, red 1 and the rest 0,
    // gives 0, 255, 0, 0.
    const uint8_t bytes[4] = {SplatChannelToByte(color.a), SplatChannelToByte(color.r), SplatChannelToByte(color.g), SplatChannelToByte(color.b)};
    for (int y = 0; y < image.GetHeight(); ++y)
    {
        // The row start is fetched anew for each line, so the loop doesn't rely on rows being
        // packed without padding.
        uint8_t* row = image.GetRowPtr(y);
        for (int x = 0; x < image.GetWidth(); ++x)
            std::copy(bytes, bytes + 4, row + size_t(x) * 4);
    }
    texture->Apply(true, false);
    return texture;
}

// An index outside the list falls back to a builtin with the same meaning as the default fill: red
// gives full weight to the first layer, black gives none. An index inside the list whose reference
// doesn't resolve returns null instead.
Texture2D* SplatDatabase::GetAlphaTexture(int index) const
{
    if (index >= 0 && size_t(index) < m_AlphaTextures.size())
        return m_AlphaTextures[size_t(index)].Get();
    return index == 0 ? GetBuiltinRedTexture() : GetBuiltinBlackTexture();
}

// Null means either an index out of range or a reference that doesn't resolve; callers treat both
// as a slot without a layer.
TerrainLayer* SplatDatabase::GetTerrainLayer(int index) const
{
    if (index < 0 || size_t(index) >= m_TerrainLayers.size())
        return nullptr;
    return m_TerrainLayers[size_t(index)].Get();
}

void SplatDatabase::Release()
{
    // Looking objects up by ID rather than keeping pointers means one that was destroyed elsewhere
    // is simply skipped.
    for (int32_t instanceID : m_RuntimeObjects)
        if (Object* object = Object::IDToPointer(instanceID))
            Object::DestroyPersistentAware(object);
    m_RuntimeObjects.clear_dealloc();
    DestroyAllBaseMapEntries();
}

namespace
{
// A null texture leaves the sheet as it was, so whatever the property held before stays bound.
// Callers that want a neutral picture must pass a builtin themselves.
void SetSplatTexture(ShaderPropertySheet& sheet, int32_t name, const Texture* texture, const Vector2f& scale, const Vector2f& offset)
{
    if (texture == nullptr)
        return;
    const TextureShaderSource source(*texture);
    sheet.SetTextureWithScaleOffset(TexturePropertyName(name), &source, scale, offset);
}

void SetSplatTexture(ShaderPropertySheet& sheet, int32_t name, const Texture* texture)
{
    SetSplatTexture(sheet, name, texture, Vector2f(1, 1), Vector2f(0, 0));
}

void SetKeyword(ShaderKeywordSet& keywords, int keyword, bool on)
{
    // A keyword that could not be resolved is ignored, so callers need not test for it.
    if (keyword == kInvalidShaderKeyword)
        return;
    if (on)
        keywords.Enable(keyword);
    else
        keywords.Disable(keyword);
}

// Layer colours are authored in gamma space; a linear project reads them converted.
float LayerValueInColorSpace(float value, bool linear)
{
    return linear ? GammaToLinearSpace(value) : value;
}
} // namespace

// Fills the sheet and keywords for one batch of layers, starting at layer "first". Slots are
// numbered from 0 within the batch while layers are numbered across the terrain: with first = 4,
// slot 1 shows layer 5. With no property names, a negative start or an empty count, both outputs
// stay untouched.
void SplatDatabase::SetSplatProperties(ShaderPropertySheet& sheet, ShaderKeywordSet& keywords, int first, int count, const Vector3f& terrainSize) const
{
    const TerrainShaderProperties* names = GetTerrainShaderProperties();
    if (names == nullptr || first < 0 || count <= 0)
        return;
    // Asks for at least four layers' worth of properties even for a smaller batch; the loops below
    // are still bounded by the sizes of the name arrays.
    PrepareLayerProperties(std::max(count, 4));
    const int layerCount = int(m_TerrainLayers.size());
    SetSplatTexture(sheet, names->control, GetAlphaTexture(first / 4));
    // The layer-count keyword names how many control textures this batch reads.
    const int batchLayers = std::min(count, layerCount - first);
    // The last batch may be partly empty. With 6 layers and a batch of 8 from 0, 6 layers are real
    // and (6 + 3) / 4 = 2 controls are used. A batch that starts past the last layer uses 0.
    const int controlsUsed = batchLayers > 0 ? (batchLayers + 3) / 4 : 0;
    for (int i = 0; first / 4 + i < (first + count) / 4 && size_t(i) < names->controlIDs.size(); ++i)
    {
        SetSplatTexture(sheet, names->controlIDs[size_t(i)], GetAlphaTexture(first / 4 + i));
        // At most one layer-count keyword ends up on. With 12 layers in a batch of 12,
        // controlsUsed is 3, so i = 1 is switched off and i = 2 on. Switching off matters because
        // the set may arrive with keywords already enabled. The first control has no keyword set
        // here.
        if (i >= 1)
            SetKeyword(keywords, names->layerKeywords[size_t(i)], i + 1 == controlsUsed);
    }
    // Both map keywords start off, and a single layer in the batch with such a map turns the
    // keyword on for the whole batch.
    SetKeyword(keywords, names->normalMapKeyword, false);
    SetKeyword(keywords, names->maskMapKeyword, false);
    const bool linear = GetActiveColorSpace() == 1;
    // Runs over every slot of the batch, not just those with a layer, so that unused slots get
    // neutral values instead of keeping an earlier batch's textures and numbers.
    for (int i = 0; i < count && size_t(i) < names->splatIDs.size(); ++i)
    {
        const size_t slot = size_t(i);
        const TerrainLayer* layer = GetTerrainLayer(first + i);
        const Texture2D* diffuse = layer != nullptr ? layer->m_DiffuseTexture.Get() : nullptr;
        const Texture2D* normal = layer != nullptr ? layer->m_NormalMapTexture.Get() : nullptr;
        const Texture2D* mask = layer != nullptr ? layer->m_MaskMapTexture.Get() : nullptr;
        const Vector2f tileSize = layer != nullptr ? layer->m_TileSize : Vector2f(2, 2);
        const Vector2f tileOffset = layer != nullptr ? layer->m_TileOffset : Vector2f(0, 0);
        // Scale is how often the tile repeats across the terrain: 500 units wide with a tile of 2
        // gives 250. The offset is turned from units into tiles the same way, so 1 becomes 0.5.
        // The tile's y runs along the terrain's z axis.
        SetSplatTexture(sheet, names->splatIDs[slot], diffuse != nullptr ? diffuse : GetBuiltinWhiteTexture(),
                        Vector2f(terrainSize.x / tileSize.x, terrainSize.z / tileSize.y), Vector2f(tileOffset.x / tileSize.x, tileOffset.y / tileSize.y));
        // The builtin stands in so the sampler has a flat normal, but only a real normal map
        // enables the keyword below.
        SetSplatTexture(sheet, names->normalIDs[slot], normal != nullptr ? normal : GetBuiltinNormalMapTexture());
        if (normal != nullptr)
            SetKeyword(keywords, names->normalMapKeyword, true);
        sheet.SetFloat(names->normalScaleIDs[slot], layer != nullptr ? layer->m_NormalScale : 1.0f);
        SetSplatTexture(sheet, names->maskIDs[slot], mask != nullptr ? mask : GetBuiltinBlackTexture());
        if (mask != nullptr)
            SetKeyword(keywords, names->maskMapKeyword, true);
        const Vector4f diffuseMin = layer != nullptr ? layer->m_DiffuseRemapMin : Vector4f(0, 0, 0, 0);
        const Vector4f diffuseMax = layer != nullptr ? layer->m_DiffuseRemapMax : Vector4f(1, 1, 1, 1);
        const Vector4f maskMin = layer != nullptr ? layer->m_MaskMapRemapMin : Vector4f(0, 0, 0, 0);
        const Vector4f maskMax = layer != nullptr ? layer->m_MaskMapRemapMax : Vector4f(1, 1, 1, 1);
        sheet.SetVector(names->diffuseRemapOffsetIDs[slot], diffuseMin);
        // The remap range is handed over as a start and a width: a minimum of 0.25 and a maximum
        // of 0.75 give offset 0.25 and scale 0.5. Without a layer the result is 0 and 1, which
        // changes nothing.
        sheet.SetVector(names->diffuseRemapScaleIDs[slot], diffuseMax - diffuseMin);
        sheet.SetVector(names->maskMapRemapOffsetIDs[slot], maskMin);
        sheet.SetVector(names->maskMapRemapScaleIDs[slot], maskMax - maskMin);
        const ColorRGBAf specular = layer != nullptr ? layer->m_Specular : ColorRGBAf(0, 0, 0, 0);
        sheet.SetVector(names->specularIDs[slot], Vector4f(LayerValueInColorSpace(specular.r, linear), LayerValueInColorSpace(specular.g, linear),
                                                           LayerValueInColorSpace(specular.b, linear), 0.0f));
        // Metallic goes through the same colour space conversion as the specular colour.
        sheet.SetFloat(names->metallicIDs[slot], LayerValueInColorSpace(layer != nullptr ? layer->m_Metallic : 0.0f, linear));
        // A diffuse texture with alpha carries its own smoothness.
        const bool alphaSmoothness = diffuse != nullptr && HasAlphaTextureFormat(diffuse->GetTextureFormat());
        // The texture's alpha takes precedence over the layer's own smoothness, and a slot with no
        // layer gets 0.
        sheet.SetFloat(names->smoothnessIDs[slot], alphaSmoothness ? 1.0f : layer != nullptr ? layer->m_Smoothness : 0.0f);
    }
}

namespace
{
constexpr uint32_t kBaseMapTextureHideFlags = 125;
constexpr uint32_t kBaseMapMaterialHideFlags = 61;
// Mipmaps on request (made after every pass), the default flip.
constexpr uint32_t kBaseMapDescriptorFlags = kRTFlagMipMap | kRTFlagFlip;

core::string TagText(ShaderTagID value, const char* fallback)
{
    return value.id != kShaderTagInvalid ? ShaderTag::GetTagName(value) : core::string(fallback);
}

// The result is cast to a render texture format by MakeBaseMapTexture. The match is exact, and any
// other text, including the default "ARGB32", gives 0.
int BaseMapFormat(const core::string& tag)
{
    if (tag == "R8")
        return 16;
    if (tag == "RG16")
        return 25;
    if (tag == "A2R10G10B10")
        return 8;
    return 0;
}

// A whole decimal number, as the tag must spell it.
bool ParseSizeNumber(const core::string& text, float& value)
{
    // Empty text needs its own test: strtof would stop at the start, which is also the end, and
    // the check below would accept it as 0.
    if (text.empty())
        return false;
    char* end = nullptr;
    const float parsed = std::strtof(text.c_str(), &end);
    // The parse must use up all the text, so "0.5" passes and "2x" does not. Infinity and NaN are
    // refused too, and on failure the output value is left unchanged.
    if (end != text.c_str() + text.size() || !std::isfinite(parsed))
        return false;
    value = parsed;
    return true;
}

// Reads the size tag as a plain number or as a fraction with numerator 1: "0.5" gives 0.5 and
// "1/4" gives 0.25. Other fractions, such as "3/4", "1/0" or "1/2/4", fall back to 1, the full
// base map resolution.
float BaseMapSizeRatio(const core::string& tag)
{
    const size_t slash = tag.find('/');
    float number = 0.0f;
    if (slash != core::string::npos)
    {
        const core::string numerator = tag.substr(0, slash), denominator = tag.substr(slash + 1);
        if (numerator == "1" && denominator.find('/') == core::string::npos && ParseSizeNumber(denominator, number) && number != 0.0f)
            return 1.0f / number;
        return 1.0f;
    }
    return ParseSizeNumber(tag, number) ? number : 1.0f;
}

// Clears each pointer after destroying its object, so the entry itself stays valid and a later
// pass over it destroys nothing twice.
void DestroyBaseMapObjects(SplatDatabase::BaseMapEntry& entry)
{
    if (entry.material != nullptr)
        Object::DestroyPersistentAware(entry.material);
    entry.material = nullptr;
    for (SplatDatabase::BaseMapPass& pass : entry.passes)
    {
        if (pass.texture != nullptr)
            Object::DestroyPersistentAware(pass.texture);
        pass.texture = nullptr;
    }
}

RenderTexture* MakeBaseMapTexture(const Shader& shader, const SplatDatabase::BaseMapPass& pass, int size)
{
    RenderTexture* texture = NewObject<RenderTexture>(kMemTerrain);
    texture->ResetToDefaults();
    texture->SetHideFlags(kBaseMapTextureHideFlags);
    texture->SetName(FormatString("BaseMap-%s-%s", shader.GetName(), FastPropertyName::GetName(pass.propertyName)).c_str());
    RenderTextureDesc desc;
    desc.width = desc.height = size;
    desc.colorFormat = RenderTextureFormat(pass.format);
    desc.depthFormat = DepthBufferFormat(0);
    desc.antiAliasing = 1;
    desc.dimension = kTexDim2D;
    desc.flags = kBaseMapDescriptorFlags;
    // The descriptor has to be in place before Create, which allocates the surface from it.
    texture->SetRenderTextureDescriptor(desc);
    texture->OnLoaded(kInstantiateOrCreateFromCodeAwakeFromLoad);
    texture->Create();
    return texture;
}
} // namespace

// An entry is identified by both pointers, and a null template is a key of its own. The result
// points into the entry array, so don't hold it across an add or a remove, which can move entries.
SplatDatabase::BaseMapEntry* SplatDatabase::FindEntry(const Shader* shader, const Material* materialTemplate)
{
    for (BaseMapEntry& entry : m_BaseMapEntries)
        if (entry.shader == shader && entry.materialTemplate == materialTemplate)
            return &entry;
    return nullptr;
}

const SplatDatabase::BaseMapEntry* SplatDatabase::FindBaseMapEntry(const Shader* shader, const Material* materialTemplate) const
{
    // The const_cast only shares the search; FindEntry changes nothing, and the result is handed
    // back as const.
    return const_cast<SplatDatabase*>(this)->FindEntry(shader, materialTemplate);
}

// Registers one user of the pair, to be balanced by one RemoveBaseMapEntry. Only the shader's tags
// are read here; the material and textures are made by the first GenerateBaseMap.
void SplatDatabase::AddBaseMapEntry(Shader* shader, Material* materialTemplate)
{
    if (shader == nullptr)
        return;
    if (BaseMapEntry* entry = FindEntry(shader, materialTemplate))
    {
        ++entry->users;
        return;
    }
    BaseMapEntry& entry = m_BaseMapEntries.emplace_back();
    entry.shader = shader;
    entry.materialTemplate = materialTemplate;
    entry.users = 1;
    entry.dirty = true;
    entry.passes.set_memory_label(kMemTerrain);
    const RuntimeShader* runtime = shader->GetRuntimeShader();
    const TerrainShaderProperties* names = GetTerrainShaderProperties();
    if (runtime == nullptr || names == nullptr)
    {
        // The entry is kept with no passes, so users are still counted, while GenerateBaseMap
        // returns null for it.
        entry.layersPerPass = ParseSplatCount(nullptr, shader->GetName());
        return;
    }
    const ShaderTagID splatCount = runtime->GetTag(ShaderTagID{names->splatCountTag}, true);
    // Without a readable count the parser's default of 4 stands, so a batch never divides by 0.
    entry.layersPerPass = ParseSplatCount(splatCount.id != kShaderTagInvalid ? ShaderTag::GetTagName(splatCount).c_str() : nullptr, shader->GetName());
    const int active = shader->GetActiveSubShaderIndex();
    if (active < 0 || active >= runtime->GetSubShaderCount())
        return;
    const RuntimeSubShader& subShader = runtime->GetSubShader(active);
    for (int k = 0; k < subShader.GetPassCount(); ++k)
    {
        const RuntimePass& pass = subShader.GetPass(k);
        // Every pass gets an entry, even one without tags, so position k in the list equals the
        // shader's pass index. GenerateBaseMap relies on this when it blits with k.
        BaseMapPass& baseMapPass = entry.passes.emplace_back();
        const core::string name = TagText(pass.GetTag(ShaderTagID{names->nameTag}), "_MainTex");
        FastPropertyName::Init(baseMapPass.propertyName, name.c_str());
        baseMapPass.format = BaseMapFormat(TagText(pass.GetTag(ShaderTagID{names->formatTag}), "ARGB32"));
        baseMapPass.sizeRatio = BaseMapSizeRatio(TagText(pass.GetTag(ShaderTagID{names->sizeTag}), "1"));
    }
}

void SplatDatabase::RemoveBaseMapEntry(Shader* shader, Material* materialTemplate)
{
    BaseMapEntry* entry = FindEntry(shader, materialTemplate);
    // An unknown pair is ignored. Otherwise the count drops by one, and the entry survives while
    // any user remains: 2 falls to 1 and returns, 1 falls to 0 and goes on.
    if (entry == nullptr || --entry->users > 0)
        return;
    // Must come before the move below, which overwrites the only pointers to these objects.
    DestroyBaseMapObjects(*entry);
    // The last entry fills the gap, so the array stays dense but its order is not kept. The test
    // avoids moving an entry onto itself.
    if (entry != &m_BaseMapEntries.back())
        *entry = std::move(m_BaseMapEntries.back());
    m_BaseMapEntries.pop_back();
}

int SplatDatabase::GetBaseMapUserCount(const Shader* shader, const Material* materialTemplate) const
{
    const BaseMapEntry* entry = FindBaseMapEntry(shader, materialTemplate);
    return entry != nullptr ? entry->users : 0;
}

// Nothing is redrawn here; each entry is rebuilt when GenerateBaseMap is next called for it.
void SplatDatabase::MarkAllDirty()
{
    for (BaseMapEntry& entry : m_BaseMapEntries)
        entry.dirty = true;
    m_BaseMapsDirty = true;
}

// Drops all entries whatever their user counts, so a RemoveBaseMapEntry that comes later finds
// nothing and does nothing.
void SplatDatabase::DestroyAllBaseMapEntries()
{
    for (BaseMapEntry& entry : m_BaseMapEntries)
        DestroyBaseMapObjects(entry);
    m_BaseMapEntries.clear_dealloc();
}

// Returns the entry with its textures up to date, or null when the pair was never added or its
// shader offers no passes.
const SplatDatabase::BaseMapEntry* SplatDatabase::GenerateBaseMap(Shader* shader, Material* materialTemplate, bool force, const Vector3f& terrainSize)
{
    BaseMapEntry* entry = FindEntry(shader, materialTemplate);
    if (entry == nullptr || entry->passes.empty())
        return nullptr;
    const int colorSpace = GetActiveColorSpace();
    // The cached textures are reused only when nothing forces a redraw, the colour space matches
    // the last one used, the entry is not dirty and every texture still has its surface.
    if (!force && colorSpace == m_ColorSpace && !entry->dirty &&
        std::all_of(entry->passes.begin(), entry->passes.end(), [](const BaseMapPass& pass) { return pass.texture != nullptr && pass.texture->IsCreated(); }))
        return entry;

    for (BaseMapPass& pass : entry->passes)
    {
        // Each pass scales the shared resolution by its own ratio: 1024 with "1/4" gives 256. The
        // textures are square, so comparing widths is enough.
        const float wanted = float(m_BaseMapResolution) * pass.sizeRatio;
        if (pass.texture != nullptr && std::fabs(float(pass.texture->GetDesc().width) - wanted) > 1e-6f)
        {
            Object::DestroyPersistentAware(pass.texture);
            pass.texture = nullptr;
        }
        if (pass.texture == nullptr)
            pass.texture = MakeBaseMapTexture(*shader, pass, int(wanted));
    }
    // The material is made once and kept for later redraws, while the template's properties are
    // copied in again each time.
    if (entry->material == nullptr)
        entry->material = Material::CreateMaterial(shader, kBaseMapMaterialHideFlags);
    entry->material->BuildProperties();
    if (materialTemplate != nullptr)
    {
        // Comes before the copy so that the template's values are not written into data shared
        // with another material.
        entry->material->MakeSharedDataUnique();
        entry->material->CopyPropertiesFrom(*materialTemplate);
    }

    Material& material = *entry->material;
    const TerrainShaderProperties* names = GetTerrainShaderProperties();
    const GraphicsBlitFunctions& blit = GetGraphicsBlitFunctions();
    RenderTexture* previous = RenderTexture::GetActive();
    // A terrain without layers still counts as one, so a batch of neutral values is drawn and the
    // textures don't keep undefined content.
    const int layers = std::max(int(m_TerrainLayers.size()), 1);
    const int perPass = std::max(entry->layersPerPass, 1);
    // Rounds up: 6 layers at 4 per pass take (6 + 3) / 4 = 2 batches, the second covering slots
    // for layers 4 to 7.
    const int batches = (layers + perPass - 1) / perPass;
    for (size_t k = 0; k < entry->passes.size(); ++k)
    {
        RenderTexture* target = entry->passes[k].texture;
        RenderTexture::SetActive(target);
        for (int b = 0; b < batches; ++b)
        {
            SharedMaterialData* current = material.AcquireSharedData();
            ShaderPropertySheet sheet(kMemTempAlloc, current->properties);
            ShaderKeywordSet keywords = current->keywords;
            // The reference is given back only after both the properties and the keywords have
            // been copied out.
            current->Release();
            SetSplatProperties(sheet, keywords, b * perPass, perPass, terrainSize);
            // The first batch sets the destination blend to 0 to replace the old picture; later
            // ones use 1 to add their layers to it.
            if (names != nullptr)
                sheet.SetFloat(names->dstBlendID, b == 0 ? 0.0f : 1.0f);
            // The hash has to follow the last property change and precede the hand-over to the
            // material.
            sheet.ComputeHash();
            material.SetRuntimeProperties(&sheet, keywords);
            if (blit.blitWithMaterial != nullptr)
                blit.blitWithMaterial(nullptr, target, 0, material.GetInstanceID(), int(k), kBlitSetRenderTarget, -1, Vector2f(1, 1), Vector2f(0, 0), nullptr);
        }
        // Waits for the last batch, so the smaller mips contain all layers.
        target->GenerateMips();
    }
    // Puts back the render target that was active before the passes changed it.
    RenderTexture::SetActive(previous);
    m_ColorSpace = colorSpace;
    entry->dirty = false;
    return entry;
}

// The list is cleared first, so a failed build leaves it empty rather than stale. The textures
// still belong to the entry and may be destroyed by a resize or by removing the entry, so callers
// should not keep them.
void SplatDatabase::GetBaseMaps(Shader* shader, Material* materialTemplate, bool rebuild, const Vector3f& terrainSize, dynamic_array<BaseMapTexture>& textures)
{
    textures.clear();
    const BaseMapEntry* entry = GenerateBaseMap(shader, materialTemplate, rebuild, terrainSize);
    if (entry == nullptr)
        return;
    for (const BaseMapPass& pass : entry->passes)
        if (pass.texture != nullptr)
            textures.push_back({pass.propertyName, pass.texture});
}

template<typename Fields>
void TransferSplatPrototype(Fields& fields, SplatPrototype& splat)
{
    fields.Record("data", "SplatPrototype", &splat, [&] {
        fields.Reference("texture", splat.texture, "Texture2D");
        fields.Reference("normalMap", splat.normalMap, "Texture2D");
        fields.Value("tileSize", splat.tileSize);
        fields.Value("tileOffset", splat.tileOffset);
        fields.Value("specularMetallic", splat.specularMetallic);
        fields.Basic("smoothness", splat.smoothness);
    });
}

template<typename Fields>
void SplatDatabase::TransferFields(Fields& fields)
{
    fields.Version(2);
    bool legacy = false;
    // Only the checked reader can ask for the stored version; the other visitors always take the
    // current layout.
    if constexpr (Fields::kChecked)
        legacy = fields.GetTransfer().IsStoredVersionAtMost(1);
    if (legacy)
    {
        // Version 1 data holds prototypes in place of layers. They are read into m_Splats, and
        // AfterLoad turns them into layers. The compile-time test keeps this branch out of
        // visitors that never see old data, since "legacy" itself is a run-time value.
        if constexpr (Fields::kChecked)
            fields.Array("m_Splats", m_Splats, [&](SplatPrototype& splat) { TransferSplatPrototype(fields, splat); });
    }
    else
        fields.Array("m_TerrainLayers", m_TerrainLayers, [&](PPtr<TerrainLayer>& layer) { fields.Reference("data", layer, "TerrainLayer"); });
    fields.Align();
    fields.Array("m_AlphaTextures", m_AlphaTextures, [&](PPtr<Texture2D>& texture) { fields.Reference("data", texture, "Texture2D"); });
    fields.Align();
    fields.Basic("m_AlphamapResolution", m_AlphamapResolution);
    fields.Basic("m_BaseMapResolution", m_BaseMapResolution);
}

// Visits just the object references, with the same names and types as TransferFields uses, and
// leaves the resolutions alone.
template<typename Fields>
void SplatDatabase::RemapReferences(Fields& fields)
{
    for (PPtr<TerrainLayer>& layer : m_TerrainLayers)
        fields.Reference("data", layer, "TerrainLayer");
    for (PPtr<Texture2D>& texture : m_AlphaTextures)
        fields.Reference("data", texture, "Texture2D");
}

template void TransferSplatPrototype<TypeTreeFields>(TypeTreeFields&, SplatPrototype&);
template void TransferSplatPrototype<StreamWriteFields>(StreamWriteFields&, SplatPrototype&);
template void TransferSplatPrototype<StreamReadFields>(StreamReadFields&, SplatPrototype&);
template void TransferSplatPrototype<CheckedReadFields>(CheckedReadFields&, SplatPrototype&);
template void SplatDatabase::TransferFields<TypeTreeFields>(TypeTreeFields&);
template void SplatDatabase::TransferFields<StreamWriteFields>(StreamWriteFields&);
template void SplatDatabase::TransferFields<StreamReadFields>(StreamReadFields&);
template void SplatDatabase::TransferFields<CheckedReadFields>(CheckedReadFields&);
// Remapping is instantiated for its own visitor only, apart from the four that go through
// TransferFields.
template void SplatDatabase::RemapReferences<RemapFields>(RemapFields&);
