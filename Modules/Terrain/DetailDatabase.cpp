/*
 * Holds a terrain's detail layers: a square grid of patches with object counts per layer and cell,
 * the prototypes the layers index, and one atlas packed from the prototypes' textures. Stored data
 * comes in through TransferFields, CheckConsistency trims what does not fit together, and
 * PackPreloadedAtlas may pack the stored texture list ahead of time. RefreshPrototypes then
 * rebuilds the prototype meshes and moves their texture coordinates into the atlas, using the
 * preloaded rectangles once and packing anew after that. Textures, rectangles and prototypes are
 * matched by position, so their order must agree.
 */
#include "Modules/Terrain/Public/DetailDatabase.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <set>

#include "Modules/Terrain/Public/StoredCountProduct.h"
#include "Modules/Terrain/Public/TreeDatabase.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/MeshFilter.h"
#include "Runtime/Graphics/Mesh/VertexDataConversion.h"
#include "Runtime/Graphics/Renderer.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Graphics/TextureAtlas.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Serialization/FieldTransfer.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Material/Material.h"
#include "Runtime/SerializedValues/ValueTypeTransfers.h"
#include "Runtime/Utilities/Word.h"

namespace
{
constexpr uint32_t kDetailAtlasHideFlags = 61;
constexpr int kDetailAtlasMaximumSize = 2048;
constexpr int kClampWrapMode = 1;
} // namespace

// The arrays are emptied together, because the triangles index into the others.
void DetailPrototype::ClearMeshData()
{
    vertices.clear_dealloc();
    normals.clear_dealloc();
    uvs.clear_dealloc();
    colors.clear_dealloc();
    triangles.clear_dealloc();
}

// Builds an upright quad one unit wide, centred on x = 0, with its foot at y = 0. Normals stay
// empty, unlike those of a prefab mesh. The texture coordinates cover the whole texture until
// RemapPrototypeUVs moves them into the atlas.
void FillDetailTextureQuad(DetailPrototype& prototype)
{
    prototype.ClearMeshData();
    const Vector3f positions[4] = {Vector3f(-0.5f, 0, 0), Vector3f(-0.5f, 1, 0), Vector3f(0.5f, 1, 0), Vector3f(0.5f, 0, 0)};
    const Vector2f uvs[4] = {Vector2f(0, 0), Vector2f(0, 1), Vector2f(1, 1), Vector2f(1, 0)};
    // The foot is darker with alpha 0 and the top white with alpha 255, so both blend along the
    // height.
    const ColorRGBA32 foot(160, 160, 160, 0), top(255, 255, 255, 255);
    const ColorRGBA32 colors[4] = {foot, top, top, foot};
    // Two triangles that share the diagonal from vertex 0 to vertex 2.
    const uint16_t triangles[6] = {0, 1, 2, 2, 3, 0};
    prototype.vertices.assign(positions, positions + 4);
    prototype.uvs.assign(uvs, uvs + 4);
    prototype.colors.assign(colors, colors + 4);
    prototype.triangles.assign(triangles, triangles + 6);
}

DetailDatabase::~DetailDatabase()
{
    // The atlas is an engine object held by a raw pointer, so it does not go away with the
    // members.
    DestroyAtlas();
}

// Throws away the present patches and makes an empty grid: a patch count of 4 gives 16 patches. A
// negative count becomes 0, and a patch keeps at least one sample per side.
void DetailDatabase::SetDetailResolution(int32_t patchCount, int32_t patchSamples)
{
    m_PatchCount = std::max(patchCount, 0);
    m_PatchSamples = std::max(patchSamples, 1);
    m_Patches.clear_dealloc();
    // Widened before multiplying, so a large grid does not overflow int.
    m_Patches.resize(size_t(m_PatchCount) * size_t(m_PatchCount));
}

// Patches lie row by row: column 1, row 2 of a 4 by 4 grid is index 1 + 2 * 4 = 9. Outside the
// grid the answer is null, which callers must handle.
const DetailPatch* DetailDatabase::GetPatch(int column, int row) const
{
    if (column < 0 || row < 0 || column >= m_PatchCount || row >= m_PatchCount)
        return nullptr;
    const size_t index = size_t(column) + size_t(row) * size_t(m_PatchCount);
    // A loaded patch count can claim more patches than were read, so the index is checked against
    // the array as well.
    return index < m_Patches.size() ? &m_Patches[index] : nullptr;
}

// Outside the grid counts as empty. A patch that has counts is not empty, even if they are all
// zero.
bool DetailDatabase::IsPatchEmpty(int column, int row) const
{
    const DetailPatch* patch = GetPatch(column, row);
    return patch == nullptr || patch->numberOfObjects.empty();
}

bool DetailDatabase::IsPatchDirty(int column, int row) const
{
    const DetailPatch* patch = GetPatch(column, row);
    return patch != nullptr && patch->dirty;
}

// Afterwards each patch has exactly one block of cell counts per layer, and its layer indices are
// all below the number of prototypes.
void DetailDatabase::CheckConsistency()
{
    // Stored sizes that disagree with the stored data are cut down to what is there:
    // negative sizes leave no patches, a grid past the patches read has none, and counts
    // that do not cover every layer's cells are dropped.
    const std::optional<uint64_t> gridPatches = StoredCountProduct({m_PatchCount, m_PatchCount});
    const std::optional<uint64_t> patchCells = StoredCountProduct({m_PatchSamples, m_PatchSamples});
    if (!gridPatches || !patchCells)
    {
        m_PatchCount = 0;
        // The same minimum that SetDetailResolution keeps.
        m_PatchSamples = std::max(m_PatchSamples, 1);
        m_Patches.clear_dealloc();
        return;
    }
    // Only the count is zeroed; the patches that were read stay in memory, but GetPatch no longer
    // reaches them.
    if (*gridPatches > m_Patches.size())
        m_PatchCount = 0;
    // With 8 samples per side a layer has 64 cells, so a patch with 2 layers must hold 128 counts.
    const size_t cells = size_t(*patchCells);
    const size_t prototypeCount = m_DetailPrototypes.size();
    // A set, so an index that is bad in many patches is reported once.
    std::set<int> removed;
    for (DetailPatch& patch : m_Patches)
    {
        const std::optional<uint64_t> layerCounts = StoredCountProduct({int64_t(patch.layerIndices.size()), int64_t(cells)});
        if (!layerCounts || *layerCounts != patch.numberOfObjects.size())
        {
            patch.layerIndices.clear_dealloc();
            patch.numberOfObjects.clear_dealloc();
            continue;
        }
        size_t layer = 0;
        while (layer < patch.layerIndices.size())
        {
            // A removed layer's place is taken by the next one, so the position moves on only past
            // a valid layer.
            if (patch.layerIndices[layer] < prototypeCount)
            {
                ++layer;
                continue;
            }
            // Noted before the copy below overwrites it.
            removed.insert(patch.layerIndices[layer]);
            std::copy(patch.layerIndices.begin() + layer + 1, patch.layerIndices.end(), patch.layerIndices.begin() + layer);
            patch.layerIndices.resize_uninitialized(patch.layerIndices.size() - 1);
            // The counts move with their indices. For layers {0, 5, 1} with 2 prototypes and 64
            // cells, removing the 5 moves counts 128 to 191 down to 64 and shrinks 192 counts to
            // 128.
            std::copy(patch.numberOfObjects.begin() + (layer + 1) * cells, patch.numberOfObjects.end(), patch.numberOfObjects.begin() + layer * cells);
            patch.numberOfObjects.resize_uninitialized(patch.numberOfObjects.size() - cells);
        }
    }
    for (int index : removed)
        ErrorStringObject(FormatString("Detail removed: invalid detail layer %d", index).c_str(), m_OwnerInstanceID);
}

namespace
{
// A prefab's mesh as a detail prototype: positions, colours (white without), normals
// ((0, 1, 0) without), the first texture coordinates and the triangles of every
// sub-mesh; the renderer's one material gives the texture. False leaves the prototype
// without mesh data.
bool TakePrefabMesh(DetailPrototype& prototype, GameObject& prefab, Texture2D*& texture)
{
    const Renderer* renderer = prefab.QueryComponent<Renderer>();
    const MeshFilter* filter = prefab.QueryComponent<MeshFilter>();
    // Exactly one material is required, because a prototype has a single texture slot in the
    // atlas.
    if (renderer == nullptr || renderer->GetMaterialCount() != 1 || filter == nullptr)
        return false;
    Material* material = PPtr<Material>(renderer->GetMaterialID(0)).Get();
    const Mesh* mesh = filter->GetSharedMesh().Get();
    if (material == nullptr || mesh == nullptr)
        return false;
    const uint32_t count = mesh->GetVertexCount();
    const StrideIterator positions = mesh->GetChannel(kShaderChannelVertex, kVertexFormatFloat, 3);
    const StrideIterator uvs = mesh->GetChannel(kShaderChannelTexCoord0, kVertexFormatFloat, 2);
    if (count == 0 || !positions || !mesh->GetVertexData().HasChannel(kShaderChannelTexCoord0))
        return false;
    // Indices past 16 bits cannot be drawn from the prototype's index list.
    if (count > 65536)
        return false;
    const StrideIterator normals = mesh->GetChannel(kShaderChannelNormal, kVertexFormatFloat, 3);
    // Byte colours are looked for in two formats and win over float colours, which are converted
    // to bytes below.
    StrideIterator bytes = mesh->GetChannel(kShaderChannelColor, kVertexFormatColor, 4);
    if (!bytes)
        bytes = mesh->GetChannel(kShaderChannelColor, kVertexFormatUNorm8, 4);
    const StrideIterator floats = mesh->GetChannel(kShaderChannelColor, kVertexFormatFloat, 4);
    // The arrays may stay uninitialized here, because the loop writes all three for each vertex.
    prototype.vertices.resize_uninitialized(count);
    prototype.colors.resize_uninitialized(count);
    prototype.normals.resize_uninitialized(count);
    for (uint32_t v = 0; v < count; ++v)
    {
        prototype.vertices[v] = *positions.As<Vector3f>(v);
        prototype.normals[v] = normals ? *normals.As<Vector3f>(v) : Vector3f(0, 1, 0);
        if (bytes)
        {
            const uint8_t* c = bytes.As<uint8_t>(v);
            prototype.colors[v] = ColorRGBA32(c[0], c[1], c[2], c[3]);
        }
        else if (floats)
        {
            const float* c = floats.As<float>(v);
            prototype.colors[v] = ColorRGBA32(FloatToUNorm8(c[0]), FloatToUNorm8(c[1]), FloatToUNorm8(c[2]), FloatToUNorm8(c[3]));
        }
        else
            prototype.colors[v] = ColorRGBA32(255, 255, 255, 255);
    }
    // If the coordinates are not available as two floats, uvs stays empty and the later remapping
    // has nothing to move.
    if (uvs)
    {
        prototype.uvs.resize_uninitialized(count);
        for (uint32_t v = 0; v < count; ++v)
            prototype.uvs[v] = *uvs.As<Vector2f>(v);
    }
    const SharedMeshData& shared = mesh->GetSharedMeshData();
    const size_t indexSize = shared.GetIndexSize();
    for (uint32_t sub = 0; sub < mesh->GetSubMeshCount(); ++sub)
    {
        const SharedMeshSubMesh& subMesh = mesh->GetSubMesh(sub);
        // Other topologies are skipped, since their indices would not form separate triangles in
        // the merged list.
        if (subMesh.topology != kMeshTopologyTriangles)
            continue;
        // Stored ranges are checked against the index data before they are read.
        if (size_t(subMesh.firstByte) + size_t(subMesh.indexCount) * indexSize > shared.m_IndexBuffer.size())
            continue;
        const uint8_t* indices = shared.m_IndexBuffer.data() + subMesh.firstByte;
        for (uint32_t i = 0; i < subMesh.indexCount; ++i)
        {
            uint32_t index = 0;
            // Copied bytewise, because firstByte is a stored offset and need not suit the
            // alignment of the index type.
            if (indexSize == 4)
                std::memcpy(&index, indices + size_t(i) * 4, 4);
            else
            {
                uint16_t narrow = 0;
                std::memcpy(&narrow, indices + size_t(i) * 2, 2);
                index = narrow;
            }
            // Makes the index relative to the whole vertex array: index 5 with base vertex 100
            // means vertex 105.
            index += subMesh.baseVertex;
            // Can fail after part of the mesh has been taken; the caller clears what was filled.
            if (index >= count)
                return false;
            // Fits 16 bits, as index is below count and count is at most 65536.
            prototype.triangles.push_back(uint16_t(index));
        }
    }
    if (prototype.triangles.empty())
        return false;
    int32_t mainTex = FastPropertyName::kNone;
    FastPropertyName::Init(mainTex, "_MainTex");
    // A material without the property, or with a texture that is not a Texture2D, gives null. The
    // mesh is still used.
    texture = material->HasProperty(mainTex) ? dynamic_cast<Texture2D*>(Object::IDToPointer(material->GetTexture(mainTex))) : nullptr;
    return true;
}
} // namespace

// Rebuilds each prototype's mesh with coordinates relative to its own texture, and fills textures
// with one entry per prototype. A prototype without a usable texture keeps a null entry, so later
// entries do not shift.
void DetailDatabase::UpdatePrototypeMeshData(dynamic_array<Texture2D*>& textures)
{
    textures.resize_initialized(m_DetailPrototypes.size(), nullptr);
    for (size_t i = 0; i < m_DetailPrototypes.size(); ++i)
    {
        DetailPrototype& prototype = m_DetailPrototypes[i];
        prototype.ClearMeshData();
        textures[i] = nullptr;
        if (prototype.usePrototypeMesh != 0)
        {
            GameObject* prefab = prototype.prototype.Get();
            // TakePrefabMesh sets the texture only on success, so after a failure clearing the
            // mesh is enough.
            if (prefab == nullptr || !TakePrefabMesh(prototype, *prefab, textures[i]))
                prototype.ClearMeshData();
        }
        else if (Texture2D* texture = prototype.prototypeTexture.Get())
        {
            FillDetailTextureQuad(prototype);
            textures[i] = texture;
        }
    }
}

// rects must have room for one entry per texture. With finish false the caller has to finish the
// atlas later, as RefreshPrototypes does for the preloaded one.
void DetailDatabase::PackAtlas(dynamic_array<Texture2D*>& textures, Rectf* rects, bool finish)
{
    int colorSpace = 0;
    // The atlas has a single colour space setting, so one texture with a non-zero colour space
    // decides it for all.
    for (Texture2D* texture : textures)
        if (texture != nullptr && texture->GetColorSpace() != 0)
            colorSpace = 1;
    m_Atlas->SetColorSpaceNoApply(colorSpace);
    if (!textures.empty())
        BuildTextureAtlas(*m_Atlas, kDetailAtlasMaximumSize, int(textures.size()), textures.data(), rects, 0, finish, false);
}

// Rewrites the coordinates in place, so it may run only once after each UpdatePrototypeMeshData; a
// second run would shrink them again. With a rectangle at (0.5, 0) of size (0.5, 0.25), the corner
// (1, 1) becomes (1, 0.25).
void DetailDatabase::RemapPrototypeUVs(const Rectf* rects, size_t count)
{
    for (size_t i = 0; i < m_DetailPrototypes.size(); ++i)
    {
        // A prototype past the end of the rectangles gets all its coordinates at (0, 0).
        const Rectf rect = i < count ? rects[i] : Rectf(0, 0, 0, 0);
        for (Vector2f& uv : m_DetailPrototypes[i].uvs)
            uv = Vector2f(rect.x + rect.width * uv.x, rect.y + rect.height * uv.y);
    }
}

void DetailDatabase::PackPreloadedAtlas()
{
    // Set before the early returns, so the prototypes are refreshed even if nothing can be
    // preloaded.
    m_PrototypesDirty = true;
    if (m_PreloadTextureAtlasData.empty())
        return;
    dynamic_array<Texture2D*> textures(kMemTempAlloc);
    for (PPtr<Texture2D>& entry : m_PreloadTextureAtlasData)
    {
        Texture2D* texture = entry.Get();
        // One missing texture gives up the whole preload, because leaving it out would shift the
        // rectangles after it to the wrong prototypes. The present atlas is not touched yet.
        if (texture == nullptr)
            return;
        textures.push_back(texture);
    }
    // Also clears the old rectangles, so it has to come before they are sized for the new packing.
    DestroyAtlas();
    m_Atlas = CreateTexture2DObject(kInstantiateOrCreateFromCodeAwakeFromLoad, kMemTerrain);
    m_Atlas->ResetToDefaults();
    m_Atlas->ApplyQualitySettings();
    m_Atlas->SetHideFlags(kDetailAtlasHideFlags);
    m_PreloadRects.resize_initialized(textures.size(), Rectf(0, 0, 0, 0));
    PackAtlas(textures, m_PreloadRects.data(), false);
}

// Meshes are rebuilt first, which resets the coordinates to whole textures, then the atlas is
// settled, and only then are the coordinates moved into it.
void DetailDatabase::RefreshPrototypes()
{
    dynamic_array<Texture2D*> textures(kMemTempAlloc);
    UpdatePrototypeMeshData(textures);
    // Rectangles left over from PackPreloadedAtlas mark a packing that has not been used yet.
    if (m_Atlas != nullptr && !m_PreloadRects.empty())
    {
        // The first refresh after loading uses the stored packing, which lists the
        // textures in prototype order.
        m_Atlas->SetWrapMode(kClampWrapMode);
        RemapPrototypeUVs(m_PreloadRects.data(), m_PreloadRects.size());
        // Dropped after use, so the next refresh packs the prototypes' current textures.
        m_PreloadRects.clear_dealloc();
        // Completes the atlas that PackPreloadedAtlas packed with finish set to false.
        FinishAtlasTexture(*m_Atlas, false);
    }
    else
    {
        // An existing atlas is packed again in place, so pointers to it stay valid across
        // refreshes.
        if (m_Atlas == nullptr)
        {
            m_Atlas = CreateTexture2DObject(kInstantiateOrCreateFromCodeAwakeFromLoad, kMemTerrain);
            m_Atlas->SetHideFlags(kDetailAtlasHideFlags);
            // Small starting storage; with no prototypes PackAtlas packs nothing and the atlas
            // stays like this.
            m_Atlas->InitializeStorage(2, 2, kTexFormatARGB32, kTex2DCreateMips, 1);
            m_Atlas->SetWrapMode(kClampWrapMode);
        }
        dynamic_array<Rectf> rects(kMemTempAlloc);
        rects.resize_initialized(textures.size(), Rectf(0, 0, 0, 0));
        PackAtlas(textures, rects.data(), true);
        RemapPrototypeUVs(rects.data(), rects.size());
    }
    m_PreloadTextureAtlasData.clear_dealloc();
    m_PrototypesDirty = false;
}

void DetailDatabase::RefreshPrototypesIfDirty()
{
    if (m_PrototypesDirty)
        RefreshPrototypes();
}

void DetailDatabase::DestroyAtlas()
{
    if (m_Atlas != nullptr)
        Object::DestroyPersistentAware(m_Atlas);
    m_Atlas = nullptr;
    // The rectangles describe the destroyed atlas and must not be applied to another one.
    m_PreloadRects.clear_dealloc();
}

// One field list serves the type tree, writing and both ways of reading. The names and their order
// are the stored format, so a change here changes what can be read back.
template<typename Fields>
void DetailDatabase::TransferFields(Fields& fields)
{
    fields.Version(2);
    // Only the checked reader can meet data of an older version; the other field types take false
    // at compile time. The result is for the tree database, whose fields are part of this record.
    const bool storedVersionAtMost1 = [&] {
        if constexpr (Fields::kChecked)
            return fields.GetTransfer().IsStoredVersionAtMost(1);
        else
            return false;
    }();
    fields.Array("m_Patches", m_Patches, [&](DetailPatch& patch) {
        fields.Record("data", "DetailPatch", &patch, [&] {
            fields.Value("bounds", patch.bounds);
            fields.Array("layerIndices", patch.layerIndices, [&](uint8_t& index) { fields.Basic("data", index); });
            // Byte arrays can have any length, so padding follows before the next field.
            fields.Align();
            fields.Array("numberOfObjects", patch.numberOfObjects, [&](uint8_t& count) { fields.Basic("data", count); });
            fields.Align();
        });
    });
    fields.Align();
    fields.Array("m_DetailPrototypes", m_DetailPrototypes, [&](DetailPrototype& prototype) {
        fields.Record("data", "DetailPrototype", &prototype, [&] {
            // Prototypes carry their own version, separate from the database's, and the check at
            // the end of this record goes by it.
            fields.Version(2);
            fields.Reference("prototype", prototype.prototype, "GameObject");
            fields.Reference("prototypeTexture", prototype.prototypeTexture, "Texture2D");
            fields.Basic("minWidth", prototype.minWidth);
            fields.Basic("maxWidth", prototype.maxWidth);
            fields.Basic("minHeight", prototype.minHeight);
            fields.Basic("maxHeight", prototype.maxHeight);
            fields.Basic("noiseSpread", prototype.noiseSpread);
            fields.Basic("bendFactor", prototype.bendFactor);
            fields.Value("healthyColor", prototype.healthyColor);
            fields.Value("dryColor", prototype.dryColor);
            fields.Basic("lightmapFactor", prototype.lightmapFactor);
            fields.Basic("renderMode", prototype.renderMode);
            fields.Basic("usePrototypeMesh", prototype.usePrototypeMesh);
            // Older prototypes used their prefab whenever one was loaded.
            if constexpr (Fields::kChecked)
                if (fields.GetTransfer().IsStoredVersionAtMost(1))
                    prototype.usePrototypeMesh = Object::IDToPointer(prototype.prototype.GetInstanceID()) != nullptr ? 1 : 0;
        });
    });
    fields.Align();
    fields.Basic("m_PatchCount", m_PatchCount);
    fields.Basic("m_PatchSamples", m_PatchSamples);
    fields.Array("m_RandomRotations", m_RandomRotations, [&](Vector3f& rotation) { fields.Value("data", rotation); });
    fields.Align();
    fields.Value("WavingGrassTint", m_WavingGrassTint);
    fields.Basic("m_WavingGrassStrength", m_WavingGrassStrength);
    fields.Basic("m_WavingGrassAmount", m_WavingGrassAmount);
    fields.Basic("m_WavingGrassSpeed", m_WavingGrassSpeed);
    // The tree fields sit between the grass settings and the preload list, and this call must keep
    // that place.
    m_TreeDatabase->TransferFields(fields, storedVersionAtMost1);
    fields.Array("m_PreloadTextureAtlasData", m_PreloadTextureAtlasData,
                 [&](PPtr<Texture2D>& texture) { fields.Reference("data", texture, "Texture2D"); });
    fields.Align();
}

// Visits just the object references, in the order TransferFields stores them. Patches, rotations
// and grass settings hold none. A reference added there has to be added here too.
template<typename Fields>
void DetailDatabase::RemapReferences(Fields& fields)
{
    for (DetailPrototype& prototype : m_DetailPrototypes)
    {
        fields.Reference("prototype", prototype.prototype, "GameObject");
        fields.Reference("prototypeTexture", prototype.prototypeTexture, "Texture2D");
    }
    m_TreeDatabase->RemapReferences(fields);
    for (PPtr<Texture2D>& texture : m_PreloadTextureAtlasData)
        fields.Reference("data", texture, "Texture2D");
}

// The template bodies are in this source file, so each field type used elsewhere needs its
// instantiation here to link.
template void DetailDatabase::TransferFields<TypeTreeFields>(TypeTreeFields&);
template void DetailDatabase::TransferFields<StreamWriteFields>(StreamWriteFields&);
template void DetailDatabase::TransferFields<StreamReadFields>(StreamReadFields&);
template void DetailDatabase::TransferFields<CheckedReadFields>(CheckedReadFields&);
template void DetailDatabase::RemapReferences<RemapFields>(RemapFields&);
