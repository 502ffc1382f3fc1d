/*
 * Projects a material onto the objects a camera draws by drawing them a second time. A projector
 * registers with the render manager under a queue taken from its material, and ProjectorNodeSource
 * turns the registered projectors into nodes of a camera's queue. AddRenderNode computes the
 * matrices, collects the already filled nodes that touch the projector's frustum and stores both
 * in the queue's pages. DrawProjectorRenderNode later redraws those receivers with the projector's
 * material, and the node's clean-up callback gives the material back.
 */
#include "Runtime/Camera/Projector.h"

#include "Runtime/Camera/SceneCulling.h"
#include "Runtime/Camera/ScriptableCullingParameters.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>

#include "Runtime/BaseClasses/CoreTypeRegistration.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/RenderNodeCallbacks.h"
#include "Runtime/Camera/SceneCulling.h"
#include "Runtime/Camera/ScriptableCullingParameters.h"
#include "Runtime/Geometry/Intersection.h"
#include "Runtime/GfxDevice/BuiltinShaderParamNames.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Graphics/Mesh/SharedMeshData.h"
#include "Runtime/Graphics/RenderScene/RenderNode.h"
#include "Runtime/Graphics/RenderScene/RenderNodePreparation.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/Memory/PageAllocator.h"
#include "Runtime/Serialization/CheckedReadTransfer.h"
#include "Runtime/Serialization/FieldTransfer.h"
#include "Runtime/Shaders/CameraMaterialQueries.h"
#include "Runtime/Shaders/MaterialAccess.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Transform/Transform.h"

TypeRecord Projector::s_Type;

namespace
{
constexpr float kMinimumRange = 0.01f;
constexpr float kMinimumMagnitude = 1e-8f;
constexpr uint32_t kBitFieldMetaFlags = 0x400001;

// Keeps the sign while pushing tiny values out to the minimum, since a zero angle, aspect or size
// would leave no usable projection. 5 stays 5, -1e-10 becomes -1e-8, and both zeros become +1e-8.
float KeepAwayFromZero(float value)
{
    if (std::fabs(value) >= kMinimumMagnitude)
        return value;
    return std::signbit(value) && value != 0.0f ? -kMinimumMagnitude : kMinimumMagnitude;
}

// Node data and receivers share the queue's pages; the clean-up drops the material.
void ReleaseProjectorRenderNode(RenderNodeQueue& queue, uint32_t nodeIndex)
{
    RenderNode& node = queue.nodes[nodeIndex];
    ProjectorNodeData* data = static_cast<ProjectorNodeData*>(const_cast<void*>(node.rendererData));
    if (data == nullptr)
        return;
    // Drops the reference that AddRenderNode took. The data itself is not deleted, as it lies in
    // the pages. With rendererData null, a second call does nothing and DrawProjectorRenderNode
    // returns early.
    ReleaseSharedMaterialData(data->material);
    data->material = nullptr;
    node.rendererData = nullptr;
}

// Gives -1 for a name the built-in table does not know; the draw then leaves the projector
// matrices alone.
int CameraMatrixSlot(const char* name)
{
    int index = -1;
    return FindBuiltinCameraMatrixParam(name, &index) ? index : -1;
}

// The projectors of the render manager as callback nodes of each camera's queue.
class ProjectorNodeSource : public RenderNodeProjectorSource
{
public:
    uint32_t GetProjectorCount() const override
    {
        const RenderManager* manager = GetRenderManager();
        return manager != nullptr ? uint32_t(manager->GetProjectors().size()) : 0;
    }
    // The projector number is a position in the manager's ordered list, so it holds only while
    // that list does not change after GetProjectorCount. The entry's key is the render queue that
    // RegisterWithManager computed. Returns the number of nodes written, 0 or 1.
    uint32_t FillProjectorRenderNodes(uint32_t projector, uint32_t start, RenderNodeQueue& queue, PagedScratchBuffer& scratch) override
    {
        const RenderManager* manager = GetRenderManager();
        if (manager == nullptr || projector >= manager->GetProjectors().size() || start >= queue.nodes.size())
            return 0;
        auto it = manager->GetProjectors().begin();
        std::advance(it, projector);
        return it->second->AddRenderNode(it->first, start, queue, scratch);
    }
};

ProjectorNodeSource s_ProjectorNodeSource;

void InitializeProjectorClass()
{
    // The first name is the one found in older data, the second the one TransferFields uses;
    // without these two entries such data would lose both settings.
    RegisterRenamedSerializedField("Projector", "m_IsOrthoGraphic", "m_Orthographic");
    RegisterRenamedSerializedField("Projector", "m_OrthoGraphicSize", "m_OrthographicSize");
    SetRenderNodeProjectorSource(&s_ProjectorNodeSource);
}
} // namespace

Projector::Projector(MemLabelId label, int creationMode) : Behaviour(label, creationMode) {}

void Projector::ResetToDefaults()
{
    Behaviour::ResetToDefaults();
    m_NearClipPlane = 0.1f;
    m_FarClipPlane = 100.0f;
    m_FieldOfView = 60.0f;
    m_AspectRatio = 1.0f;
    m_Orthographic = false;
    m_OrthographicSize = 10.0f;
    m_IgnoreLayers = 0;
    // Without a material AddRenderNode adds nothing, so a fresh projector stays invisible until
    // one is set.
    m_Material = PPtr<Object>();
}

void Projector::CheckConsistency()
{
    Behaviour::CheckConsistency();
    if (m_Orthographic)
    {
        // An orthographic range may be negative or reversed, but not empty, because
        // ComputeMatrices divides by far minus near. Near 5 and far 5 give far 5.01; near 5 and
        // far 4.995 give far 4.99, which keeps the direction.
        const float span = m_FarClipPlane - m_NearClipPlane;
        if (std::fabs(span) < kMinimumRange)
            m_FarClipPlane = span >= 0.0f ? m_NearClipPlane + kMinimumRange : m_NearClipPlane - kMinimumRange;
    }
    else
    {
        // A perspective range has to lie in front of the projector. Near goes first because far is
        // measured from it: 0 and 0 become 0.01 and 0.02.
        m_NearClipPlane = std::max(m_NearClipPlane, kMinimumRange);
        m_FarClipPlane = std::max(m_FarClipPlane, m_NearClipPlane + kMinimumRange);
    }
    m_FieldOfView = KeepAwayFromZero(m_FieldOfView);
    m_AspectRatio = KeepAwayFromZero(m_AspectRatio);
    m_OrthographicSize = KeepAwayFromZero(m_OrthographicSize);
}

// The material's custom queue wins when it is not negative, otherwise the shader's queue counts. A
// result equal to the shader default is replaced by the projector default, and so is a missing
// material.
int Projector::ComputeRenderQueue() const
{
    MaterialAccess* access = GetMaterialAccess();
    CameraMaterialQueries* queries = GetCameraMaterialQueries();
    const int32_t materialID = m_Material.GetInstanceID();
    if (access == nullptr || materialID == 0)
        return kProjectorDefaultQueue;
    int32_t custom = -1;
    SharedMaterialData* data = access->AcquireSharedData(materialID, custom);
    if (data == nullptr)
        return kProjectorDefaultQueue;
    int queue = custom;
    if (queue < 0)
        queue = queries != nullptr ? queries->GetShaderRenderQueue(queries->GetShader(*data)) : kDefaultShaderRenderQueue;
    // Released only after the shader lookup, which reads the shared data. The acquire above needs
    // this release on each path that got data.
    ReleaseSharedMaterialData(data);
    return queue == kDefaultShaderRenderQueue ? kProjectorDefaultQueue : queue;
}

void Projector::RegisterWithManager()
{
    RenderManager* manager = GetRenderManager();
    if (manager == nullptr)
        return;
    // Removed first, so calling this again after a material change moves the projector to its new
    // queue instead of listing it twice. The queue is computed only here, so a changed material
    // has no effect on the order until then.
    manager->RemoveProjector(this);
    manager->AddProjector(this, ComputeRenderQueue());
}

void Projector::UnregisterFromManager()
{
    if (RenderManager* manager = GetRenderManager())
        manager->RemoveProjector(this);
}

Matrix4x4f Projector::ComputeProjectionMatrix() const
{
    Matrix4x4f projection;
    // The orthographic size is half the height: size 10 with aspect 2 covers x from -20 to 20 and
    // y from -10 to 10.
    if (m_Orthographic)
        projection.SetOrtho(-m_OrthographicSize * m_AspectRatio, m_OrthographicSize * m_AspectRatio, -m_OrthographicSize, m_OrthographicSize, m_NearClipPlane,
                            m_FarClipPlane);
    else
        projection.SetPerspective(m_FieldOfView, m_AspectRatio, m_NearClipPlane, m_FarClipPlane);
    return projection;
}

// Fills the four matrices, which take world space as input; the draw appends each receiver's own
// transform. Expects values that went through CheckConsistency. Without a transform the projector
// sits at the world origin.
void Projector::ComputeMatrices(ProjectorNodeData& out) const
{
    const Matrix4x4f projection = ComputeProjectionMatrix();
    Matrix4x4f worldToLocal{Matrix4x4f::IdentityTag()};
    if (GameObject* gameObject = GetGameObject())
        if (Transform* transform = static_cast<Transform*>(gameObject->GetTransformComponent()))
            worldToLocal = transform->GetWorldToLocalMatrix();
    // The products apply from right to left. Two scratch matrices take turns so that no
    // multiplication writes to a matrix it is reading.
    Matrix4x4f flip, half, offset, scratch, scratch2;
    flip.SetScale(Vector3f(1, 1, -1));
    half.SetScale(Vector3f(0.5f, 0.5f, 1.0f));
    offset.SetTranslate(Vector3f(0.5f, 0.5f, 0.0f));

    // translate(0.5, 0.5, 0) x P x F x scale(0.5, 0.5, 1) x W
    MultiplyMatrices4x4(half, worldToLocal, scratch);
    MultiplyMatrices4x4(flip, scratch, scratch2);
    MultiplyMatrices4x4(projection, scratch2, scratch);
    // Halving x and y and then adding half of w turns the projected range -1 to 1 into 0 to 1
    // after the divide. The right edge, at 1, becomes 0.5 and then 1; the left edge, at -1,
    // becomes -0.5 and then 0.
    MultiplyMatrices4x4(offset, scratch, out.projector);

    // S x scale(1 / far) x W, S taking the forward distance into x.
    Matrix4x4f select;
    // Row 0 reads z in place of x, while the other rows stay identity. With far at 100, a point 25
    // units ahead gets x = 0.25 in the distance matrix.
    select.SetIdentity();
    select.Get(0, 0) = 0.0f;
    select.Get(0, 2) = 1.0f;
    Matrix4x4f scale;
    const float inverseFar = 1.0f / m_FarClipPlane;
    scale.SetScale(Vector3f(inverseFar, inverseFar, inverseFar));
    MultiplyMatrices4x4(scale, worldToLocal, scratch);
    MultiplyMatrices4x4(select, scratch, out.distance);

    // S x scale(1 / (far - near)) x translate(-near) x W
    const float inverseRange = 1.0f / (m_FarClipPlane - m_NearClipPlane);
    scale.SetScale(Vector3f(inverseRange, inverseRange, inverseRange));
    Matrix4x4f shift;
    shift.SetTranslate(Vector3f(-m_NearClipPlane, -m_NearClipPlane, -m_NearClipPlane));
    // The near distance is taken off before scaling, so x runs from 0 at near to 1 at far. With
    // near 10 and far 110, a point 60 units ahead gives 50 / 100 = 0.5.
    MultiplyMatrices4x4(shift, worldToLocal, scratch);
    MultiplyMatrices4x4(scale, scratch, scratch2);
    MultiplyMatrices4x4(select, scratch2, out.clip);

    // P x F x W for the frustum planes.
    MultiplyMatrices4x4(flip, worldToLocal, scratch);
    // Left without the 0.5 scale and offset, because the planes are extracted from the plain
    // projection and not from texture coordinates.
    MultiplyMatrices4x4(projection, scratch, out.viewProjection);
    // AddRenderNode counts the passes of sub-shader 0, so this index and that count have to change
    // together.
    out.subShader = 0;
}

// Writes one node at index and returns 1, or returns 0 and leaves the slot untouched. It must run
// after the possible receivers are in the queue, since it looks only at nodes below filledCount.
uint32_t Projector::AddRenderNode(int renderQueue, uint32_t index, RenderNodeQueue& queue, PagedScratchBuffer& scratch)
{
    MaterialAccess* access = GetMaterialAccess();
    CameraMaterialQueries* queries = GetCameraMaterialQueries();
    if (access == nullptr || m_Material.GetInstanceID() == 0 || index >= queue.nodes.size())
        return 0;
    if (RenderManager* manager = GetRenderManager())
        if (Camera* camera = manager->GetCurrentCamera())
        {
            const GameObject* gameObject = GetGameObject();
            // The remainder keeps the shift inside 32 bits; layer 9 tests bit 0x200. These filters
            // apply only when there is a current camera, and a camera with a replacement shader
            // gets no projectors.
            const uint32_t layerBit = 1u << ((gameObject != nullptr ? gameObject->GetLayer() : 0) % 32);
            if ((camera->GetCullingMask() & layerBit) == 0 || (GetGameObjectSceneCullingMask(gameObject) & kDefaultSceneCullingMask) == 0 ||
                camera->GetReplacementShader() != nullptr)
                return 0;
        }
    int32_t custom = -1;
    // From here on a material reference is held: each later exit has to release it or hand it to
    // the node.
    SharedMaterialData* material = access->AcquireSharedData(m_Material.GetInstanceID(), custom);
    if (material == nullptr)
        return 0;
    ProjectorNodeData data;
    ComputeMatrices(data);
    data.material = material;
    data.shader = queries != nullptr ? queries->GetShader(*material) : nullptr;
    // Without the material queries the count is 0, and the draw then has no pass to run.
    data.passCount = queries != nullptr ? queries->GetSubShaderPassCount(data.shader, 0) : 0;

    Plane planes[6];
    ExtractProjectionPlanes(data.viewProjection, planes);
    dynamic_array<uint32_t> receivers(kMemTempJobAlloc);
    for (uint32_t n = 0; n < queue.filledCount && n < queue.nodes.size(); ++n)
    {
        const RenderNode& node = queue.nodes[n];
        // A set bit excludes its layer: a mask of 0x30 skips nodes on layers 4 and 5. What remains
        // is tested by its world bounds against the projector's frustum.
        if ((m_IgnoreLayers & (1u << (node.layer % 32))) == 0 && TestFrustumAABB(node.worldAABB, planes))
            receivers.push_back(n);
    }
    // No receivers means no memory, which leads to the release below, so a projector that hits
    // nothing adds no node.
    void* receiverMemory = receivers.empty() ? nullptr : scratch.Reserve(uint32_t(receivers.size() * sizeof(uint32_t)));
    // The pages hand out 8-byte aligned pieces; the matrices need more.
    void* rawData = receivers.empty() ? nullptr : scratch.Reserve(uint32_t(sizeof(ProjectorNodeData) + alignof(ProjectorNodeData)));
    void* dataMemory = rawData;
    if (rawData != nullptr)
    {
        // Reserving one extra alignment leaves room to move the start up. For an alignment of 16,
        // an address ending in 8 moves by 8 bytes and the data still fits.
        size_t space = sizeof(ProjectorNodeData) + alignof(ProjectorNodeData);
        dataMemory = std::align(alignof(ProjectorNodeData), sizeof(ProjectorNodeData), dataMemory, space);
    }
    if (receiverMemory == nullptr || dataMemory == nullptr)
    {
        ReleaseSharedMaterialData(material);
        return 0;
    }
    // The temporary array ends with this call, while the draw comes later, so the indices are
    // copied into the pages.
    std::memcpy(receiverMemory, receivers.data(), receivers.size() * sizeof(uint32_t));
    data.receiverCount = int32_t(receivers.size());
    data.receivers = static_cast<const uint32_t*>(receiverMemory);
    // The stored copy now carries the material reference, and ReleaseProjectorRenderNode is what
    // gives it back.
    ProjectorNodeData* stored = new (dataMemory) ProjectorNodeData(data);

    RenderNode& node = queue.nodes[index];
    // Reset first, so nothing from an earlier use of the slot survives beside the fields set
    // below.
    node = RenderNode();
    node.rendererData = stored;
    node.cleanupCallback = &ReleaseProjectorRenderNode;
    SetRenderNodeCallback(node, renderQueue, kRenderNodeCallbackDraw, &DrawProjectorRenderNode);
    return 1;
}

uint32_t ProjectorReceiverSubMesh(uint32_t slot, uint32_t subMeshCount, uint32_t firstSubMesh)
{
    // Extra materials fall on the last sub-mesh: with 2 sub-meshes and a first sub-mesh of 4, slot
    // 3 becomes 1 and then 5. A count of 0 passes the slot through, since 0 - 1 would wrap around.
    const uint32_t subMesh = slot < subMeshCount || subMeshCount == 0 ? slot : subMeshCount - 1;
    return subMesh + firstSubMesh;
}

// Redraws each receiver with each pass of the projector's material. Receivers are the outer loop
// because the matrices differ for each one, so the passes have to be applied again after they
// change.
void DrawProjectorRenderNode(const RenderNodeQueue& queue, uint32_t nodeIndex, ShaderPassContext& passContext)
{
    if (nodeIndex >= queue.nodes.size())
        return;
    const ProjectorNodeData* data = static_cast<const ProjectorNodeData*>(queue.nodes[nodeIndex].rendererData);
    CameraMaterialQueries* queries = GetCameraMaterialQueries();
    if (data == nullptr || data->material == nullptr || queries == nullptr)
        return;
    GfxDevice& device = GetGfxDevice();
    // The loop overwrites the device's world matrix, so both matrices are saved here and put back
    // at the end for whatever draws next.
    const Matrix4x4f savedView = device.GetViewMatrix();
    const Matrix4x4f savedWorld = device.GetWorldMatrix();
    // Looked up by name once, on the first draw, and kept for later calls.
    static const int s_Projector = CameraMatrixSlot("nuvro_Projector");
    static const int s_Distance = CameraMatrixSlot("nuvro_ProjectorDistance");
    static const int s_Clip = CameraMatrixSlot("nuvro_ProjectorClip");
    BuiltinShaderParams& builtins = device.GetBuiltinParams();
    for (int32_t r = 0; r < data->receiverCount; ++r)
    {
        const uint32_t receiver = data->receivers[r];
        if (receiver >= queue.nodes.size())
            continue;
        const RenderNode& node = queue.nodes[receiver];
        if (s_Projector >= 0 && s_Distance >= 0 && s_Clip >= 0)
        {
            // Appending the receiver's transform lets the shader go straight from object space to
            // projector space. The three matrices are written together or not at all.
            MultiplyMatrices4x4(data->projector, node.localToWorld, builtins.matrices[s_Projector]);
            MultiplyMatrices4x4(data->distance, node.localToWorld, builtins.matrices[s_Distance]);
            MultiplyMatrices4x4(data->clip, node.localToWorld, builtins.matrices[s_Clip]);
            builtins.changed = true;
        }
        device.SetWorldMatrixAndType(node.localToWorld, node.transformType);
        for (int32_t pass = 0; pass < data->passCount; ++pass)
        {
            // Returns the vertex channels that the pass needs, which are handed on to the
            // receiver's draw function.
            const uint32_t channels = queries->ApplyMaterialPass(*data->material, data->shader, data->subShader, pass, passContext, nullptr);
            if (channels == kPassNotApplied)
                continue;
            const uint32_t subMeshCount = node.mesh != nullptr ? uint32_t(node.mesh->subMeshes.size()) : 0;
            for (int32_t slot = 0; slot < node.materialCount; ++slot)
            {
                // The slot's own material serves only to ask whether its shader opts out of
                // projectors; a slot without a material is still drawn.
                const SharedMaterialData* slotMaterial = node.materialEntries != nullptr ? node.materialEntries[slot].data : nullptr;
                if (slotMaterial != nullptr && queries->IgnoresProjector(queries->GetShader(*slotMaterial)))
                    continue;
                if (node.draw != nullptr)
                    node.draw(queue, receiver, channels, int(ProjectorReceiverSubMesh(uint32_t(slot), subMeshCount, node.firstSubMesh)));
            }
        }
    }
    device.SetViewMatrix(savedView);
    device.SetWorldMatrix(savedWorld);
}

// Widens an old mask: in version one data, a set bit 5 turns on the upper 16 bits as well. 0x20
// becomes 0xFFFF0020, 0x1F stays as it is, and later versions pass through unchanged.
uint32_t ConvertStoredBitField(uint32_t bits, bool versionOne)
{
    return versionOne && (bits & 0x20u) != 0 ? bits | 0xFFFF0000u : bits;
}

// The one field list behind writing, both ways of reading and the type tree, so they cannot drift
// apart. The order is the stored layout: moving a field changes how plain stream data is read.
// Align pads after the one-byte flag, so the next float starts on its boundary.
template<typename Fields>
void Projector::TransferFields(Fields& fields)
{
    fields.Version(2);
    fields.Basic("m_NearClipPlane", m_NearClipPlane);
    fields.Basic("m_FarClipPlane", m_FarClipPlane);
    fields.Basic("m_FieldOfView", m_FieldOfView);
    fields.Basic("m_AspectRatio", m_AspectRatio);
    fields.Basic("m_Orthographic", m_Orthographic);
    fields.Align();
    fields.Basic("m_OrthographicSize", m_OrthographicSize);
    fields.Reference("m_Material", m_Material, "Material");
    fields.Record("m_IgnoreLayers", "BitField", &m_IgnoreLayers, [&] {
        fields.Version(2);
        fields.Basic("m_Bits", m_IgnoreLayers, kBitFieldMetaFlags);
        // Converted only in the reader that knows the stored version; the plain stream reader
        // takes the bits as they are.
        if constexpr (std::is_same_v<Fields, CheckedReadFields>)
            m_IgnoreLayers = ConvertStoredBitField(m_IgnoreLayers, fields.GetTransfer().IsStoredVersionAtMost(1));
    });
}

void Projector::WriteToStream(StreamWriteTransfer& transfer)
{
    Behaviour::WriteToStream(transfer);
    StreamWriteFields fields(transfer);
    TransferFields(fields);
}

void Projector::ReadFromStream(StreamReadTransfer& transfer)
{
    Behaviour::ReadFromStream(transfer);
    StreamReadFields fields(transfer);
    TransferFields(fields);
}

void Projector::BuildTypeTree(TypeTreeTransfer& transfer)
{
    Behaviour::BuildTypeTree(transfer);
    TypeTreeFields fields(transfer);
    TransferFields(fields);
}

void Projector::ReadWithTypeTree(CheckedReadTransfer& transfer)
{
    Behaviour::ReadWithTypeTree(transfer);
    CheckedReadFields fields(transfer);
    TransferFields(fields);
}

// Visits the material alone, as it is the only reference among this class's own fields.
void Projector::RemapReferences(RemapTransfer& transfer)
{
    Behaviour::RemapReferences(transfer);
    RemapFields fields(transfer);
    fields.Reference("m_Material", m_Material, "Material");
}

// The initialiser passed along adds the renamed fields and hooks the projector source into the
// render node queues, so cameras see no projector nodes until it has run.
void RegisterProjectorClass()
{
    RegisterObjectClass({&Projector::s_Type, Behaviour::GetTypeStatic(), "Projector", "", "Core", 119, sizeof(Projector), &ProduceObjectOfType<Projector>,
                         &InitializeProjectorClass});
}
