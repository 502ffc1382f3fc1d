/*
 * Builds the meshes that draw the two eye textures into a window through a grid supplied by
 * callbacks, and keeps them with their material between draws. A draw first prepares the material,
 * whose hook may ask for new meshes, then reuses or rebuilds the meshes, and then draws with the
 * eye texture as _MainTex. Objects are remembered by instance ID rather than by pointer, so one
 * destroyed elsewhere is noticed at the next lookup and made again. The separate and the
 * double-wide path share the two eye mesh slots; the double-wide path also keeps a mesh combined
 * from both.
 */
#include "Modules/XR/VR/VRDistortionMesh.h"

#include <vector>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/VertexFormat.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/MeshCombine.h"
#include "Runtime/Graphics/Mesh/MeshDrawing.h"
#include "Runtime/Graphics/RenderScene/RenderingUtility.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Shaders/Asset/ScriptMapper.h"
#include "Runtime/Shaders/Asset/Shader.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Material/Material.h"
#include "Runtime/Shaders/ShaderPassContext.h"

namespace
{
constexpr uint32_t kDefaultGridSize = 40;
// One mask serves for allocating the vertices, marking them dirty and drawing, so the three cannot
// disagree about the channels.
constexpr uint32_t kDistortionMeshChannels = (1u << kShaderChannelVertex) | (1u << kShaderChannelTexCoord0);
constexpr uint32_t kDistortionMeshHideFlags = 61;
constexpr uint32_t kDistortionMaterialHideFlags = 125;

// Turns a stored ID back into an object. An ID of 0, an object that is gone or one of another type
// gives null, and the type test comes before the cast because the ID alone says nothing about the
// type.
template<typename T>
T* FindLive(int32_t instanceID)
{
    Object* object = instanceID != 0 ? Object::IDToPointer(instanceID) : nullptr;
    return object != nullptr && object->IsDerivedFrom(T::GetTypeStatic()) ? static_cast<T*>(object) : nullptr;
}

// Takes the ID by reference and sets it to 0, so a second call on the same slot does nothing.
void DestroyLive(int32_t& instanceID)
{
    if (Object* object = instanceID != 0 ? Object::IDToPointer(instanceID) : nullptr)
        DestroyObjectImmediate(object, true);
    instanceID = 0;
}

// Writes the new mesh's ID straight into the caller's slot, which is how FindLive and DestroyLive
// reach it afterwards. Whatever the slot held before must already be destroyed, or its ID is lost.
Mesh* NewDistortionMesh(int32_t& instanceID)
{
    Mesh* mesh = NewObject<Mesh>();
    mesh->SetName("DistortMesh");
    mesh->SetHideFlags(kDistortionMeshHideFlags);
    instanceID = mesh->GetInstanceID();
    return mesh;
}
} // namespace

// Each dimension falls back by itself: 3 columns with 0 rows gives a grid of 3 by 40.
void GetVRDistortionGridSize(const VRDistortionSource& source, uint32_t& columns, uint32_t& rows)
{
    columns = source.columns != 0 ? source.columns : kDefaultGridSize;
    rows = source.rows != 0 ? source.rows : kDefaultGridSize;
}

void BuildVRDistortionEyeMesh(const VRDistortionSource& source, int32_t eye, Mesh& mesh, bool doubleWide, float uDivisor)
{
    uint32_t columns = 0, rows = 0;
    GetVRDistortionGridSize(source, columns, rows);
    const uint32_t vertexCount = columns * rows;
    // Each cell has two triangles, so a 3 by 2 grid has 6 vertices and 6 * 2 * 1 = 12 indices. A
    // grid one vertex wide or high has no cells and no indices.
    const uint32_t indexCount = columns > 1 && rows > 1 ? 6 * (columns - 1) * (rows - 1) : 0;
    // The filler gets raw pointers without lengths, so these sizes are the contract: two floats
    // per vertex in each array and exactly indexCount indices. Zero filling gives defined values
    // to whatever the filler leaves out, or to the whole mesh when there is no filler.
    std::vector<float> positions(size_t(vertexCount) * 2, 0.0f);
    std::vector<float> uvs(size_t(vertexCount) * 2, 0.0f);
    std::vector<uint32_t> indices(indexCount, 0);
    if (source.fillGrid != nullptr)
        source.fillGrid(eye, columns, rows, positions.data(), uvs.data(), indices.data());

    mesh.SetName("DistortMesh");
    mesh.SetHideFlags(kDistortionMeshHideFlags);
    mesh.ResizeVertices(vertexCount, kDistortionMeshChannels, 0, DefaultChannelsLayout, DefaultStreamsLayout);
    const StrideIterator outPositions = mesh.GetChannel(kShaderChannelVertex, kVertexFormatFloat, 3);
    const StrideIterator outUVs = mesh.GetChannel(kShaderChannelTexCoord0, kVertexFormatFloat, 2);
    // Positions are halved in x and then moved, so x = 1 of the grid lands at 0.5 for eye 0 and at
    // 0.5 + 0.5 = 1 for eye 1.
    const float xOffset = eye == 1 ? 0.5f : 0.0f;
    // With a divisor of 2, u = 1 becomes 0.5 for eye 0 and 0.5 + 0.5 = 1 for eye 1; without
    // doubleWide both eyes keep the full range of their own texture.
    const float uOffset = eye == 1 && doubleWide ? 0.5f : 0.0f;
    for (uint32_t vertex = 0; vertex < vertexCount; ++vertex)
    {
        *outPositions.As<Vector3f>(vertex) = Vector3f(xOffset + 0.5f * positions[2 * vertex], positions[2 * vertex + 1], 0.0f);
        *outUVs.As<Vector2f>(vertex) = Vector2f(uOffset + uvs[2 * vertex] / uDivisor, uvs[2 * vertex + 1]);
    }
    // The loop wrote directly into the mesh's vertex memory, so the mesh has to be told which
    // channels changed.
    mesh.SetChannelsDirty(kDistortionMeshChannels, false);

    // The plug-in's indices must name vertices of its own grid; others collapse onto the
    // first vertex, leaving their triangle empty.
    for (uint32_t& index : indices)
        if (index >= vertexCount)
            index = 0;
    // A single submesh spans the whole grid; its first index and first vertex stay at their
    // defaults.
    SubMesh subMesh;
    subMesh.indexCount = indexCount;
    subMesh.vertexCount = vertexCount;
    mesh.SetIndexData(kMeshIndexFormat32, indices.data(), indexCount, &subMesh, 1);
    mesh.RecalculateBounds();
    mesh.UploadMeshData(false);
}

VRDistortionMeshes::~VRDistortionMeshes()
{
    Free();
}

// The shader and the note that it was looked up survive, so a later draw can make the material
// again without another lookup.
void VRDistortionMeshes::Free()
{
    DestroyLive(m_MaterialID);
    DestroyLive(m_EyeMeshIDs[0]);
    DestroyLive(m_EyeMeshIDs[1]);
    DestroyLive(m_CombinedMeshID);
}

Material* VRDistortionMeshes::PrepareMaterial(const VRDistortionSource& source, bool& rebuild)
{
    rebuild = false;
    // The lookup happens once per object, and a failed one is remembered too. The shader therefore
    // has to be available before the first draw.
    if (!m_ShaderLookedUp)
    {
        const ScriptMapper* mapper = GetScriptMapperPtr();
        m_Shader = mapper != nullptr ? mapper->FindShader(kVRDistortionShaderName) : nullptr;
        m_ShaderLookedUp = true;
    }
    Material* material = FindLive<Material>(m_MaterialID);
    if (material == nullptr && m_Shader != nullptr)
    {
        material = Material::CreateMaterial(m_Shader, kDistortionMaterialHideFlags);
        m_MaterialID = material != nullptr ? material->GetInstanceID() : 0;
    }
    // The hook runs once per prepared draw, not only when the material is new. Without a material
    // it is not called and rebuild stays false.
    if (material != nullptr && source.prepareMaterial != nullptr)
        rebuild = source.prepareMaterial(material);
    return material;
}

Mesh* VRDistortionMeshes::EnsureEyeMesh(const VRDistortionSource& source, int32_t eye, bool rebuild, bool doubleWide, float uDivisor)
{
    Mesh* mesh = FindLive<Mesh>(m_EyeMeshIDs[eye]);
    if (mesh != nullptr && !rebuild)
        return mesh;
    // The old mesh goes before its slot is reused, since NewDistortionMesh overwrites the ID.
    DestroyLive(m_EyeMeshIDs[eye]);
    mesh = NewDistortionMesh(m_EyeMeshIDs[eye]);
    BuildVRDistortionEyeMesh(source, eye, *mesh, doubleWide, uDivisor);
    return mesh;
}

void VRDistortionMeshes::DrawMesh(Material& material, Mesh& mesh, Texture* texture)
{
    GfxDevice* device = GetUncheckedGfxDevice();
    ShaderPassContext* context = GetGlobalShaderPassContext();
    if (device == nullptr || context == nullptr)
        return;
    const int32_t mainTexture = GetPropertyNameID("_MainTex");
    // The texture must be in the material before SetPass, which applies the material's properties
    // for the draw that follows.
    material.SetTexture(mainTexture, texture != nullptr ? texture->GetInstanceID() : 0);
    material.SetTextureScaleAndOffset(mainTexture, Vector2f(1.0f, 1.0f), Vector2f(0.0f, 0.0f));
    material.SetPass(0, *context, 0);
    LoadOrthoMatrices(*device, -1.0f, 100.0f);
    DrawMeshWithMatrix(kDistortionMeshChannels, mesh, Matrix4x4f::identity, 0);
}

void VRDistortionMeshes::DrawEyes(const VRDistortionSource& source, Texture* left, Texture* right, RenderTexture* target)
{
    bool rebuild = false;
    Material* material = PrepareMaterial(source, rebuild);
    Mesh* meshes[2] = {EnsureEyeMesh(source, 0, rebuild, false, 1.0f), EnsureEyeMesh(source, 1, rebuild, false, 1.0f)};
    // The meshes above are made even when there is no shader and so no material; only the drawing
    // is skipped.
    if (material == nullptr)
        return;
    RenderTexture::SetActive(target);
    Texture* textures[2] = {left, right};
    for (int32_t eye = 0; eye < 2; ++eye)
        DrawMesh(*material, *meshes[eye], textures[eye]);
    // The material outlives the draw, so it should not go on naming an eye texture that may be
    // destroyed in the meantime.
    material->SetTexture(GetPropertyNameID("_MainTex"), 0);
}

void VRDistortionMeshes::DrawDoubleWide(const VRDistortionSource& source, Texture* texture)
{
    bool rebuild = false;
    Material* material = PrepareMaterial(source, rebuild);
    // Dropping the combined mesh is enough to carry out a rebuild request, because its absence
    // makes the block below build everything again.
    if (rebuild)
        DestroyLive(m_CombinedMeshID);
    Mesh* combined = FindLive<Mesh>(m_CombinedMeshID);
    if (combined == nullptr)
    {
        // Both eyes' meshes in the halves of the single texture, then one mesh of the two.
        Mesh* eyes[2] = {EnsureEyeMesh(source, 0, true, true, 2.0f), EnsureEyeMesh(source, 1, true, true, 2.0f)};
        combined = NewDistortionMesh(m_CombinedMeshID);
        CombineInstance instances[2];
        for (int32_t eye = 0; eye < 2; ++eye)
            instances[eye].mesh = eyes[eye];
        // Two 3 by 2 grids become one submesh of 12 vertices and 24 indices, so a single draw
        // covers both eyes.
        CombineMeshes(instances, 2, *combined, true, true);
    }
    if (material == nullptr)
        return;
    RenderTexture::SetActive(nullptr);
    DrawMesh(*material, *combined, texture);
    material->SetTexture(GetPropertyNameID("_MainTex"), 0);
}
