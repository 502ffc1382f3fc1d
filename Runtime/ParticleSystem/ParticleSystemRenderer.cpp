/*
 * Holds the settings a particle system is drawn with, reads and writes them, and derives from them
 * what drawing needs: usable meshes with their bounds, a vertex stream layout, mask stencil states
 * and an instance buffer. Loading fills the serialized fields first, then OnLoaded rebuilds the
 * mesh cache and the mask property. The layout is rebuilt on demand: a change that affects it sets
 * m_StreamLayoutHash to zero, and UpdateVertexStreamLayout then builds it anew. Meshes keep a link
 * to the renderer, so their deletion clears the cached pointers.
 */
#include "Runtime/ParticleSystem/ParticleSystemRenderer.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <mutex>

#include "Runtime/BaseClasses/CoreTypeRegistration.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageDispatchTable.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/RenderScene/RendererData.h"
#include "Runtime/Graphics/TriangleStrip.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Misc/GlobalCallbacks.h"
#include "Runtime/ParticleSystem/ParticleSystem.h"
#include "Runtime/ParticleSystem/ParticleSystemGeometryJob/MeshParticleInstancing.h"
#include "Runtime/ParticleSystem/ParticleSystemGeometryJob/ParticleRenderSubmission.h"
#include "Runtime/GfxDevice/VertexFormat.h"
#include "Runtime/Serialization/FieldTransfer.h"
#include "Runtime/Shaders/Asset/RuntimeShader.h"
#include "Runtime/Shaders/Asset/Shader.h"
#include "Runtime/Shaders/ComputeBuffer.h"
#include "Runtime/Shaders/Material/Material.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Utilities/Word.h"

TypeRecord ParticleSystemRenderer::s_Type;

namespace
{
// The ids older data's stream bit mask stands for, bit by bit.
struct LegacyStreamBit
{
    uint8_t ids[3];
    // How many entries of ids are in use. Unused entries are zero, which is itself a valid id, so
    // they cannot mark the end.
    int count;
};
constexpr LegacyStreamBit kLegacyStreamBits[14] = {
    {{0}, 1},      {{1}, 1},      {{2}, 1},      {{3}, 1},      {{4, 5}, 2},   {{5, 8, 9}, 3}, {{10, 11}, 2},
    {{14, 12}, 2}, {{16, 15}, 2}, {{19, 31}, 2}, {{21, 22}, 2}, {{34}, 1},     {{38}, 1},      {{25, 27}, 2},
};
constexpr int32_t kDefaultLegacyStreamMask = 27;
constexpr uint8_t kDefaultVertexStreams[4] = {0, 1, 3, 4};
constexpr uint32_t kParticleMetaFlags = 0x800000;
constexpr uint32_t kParticleVectorMetaFlags = 0x200000;

// Indexed by the mask interaction value. The pointers are stored with release and loaded with
// acquire order, so a thread that sees a pointer also sees the finished state behind it.
std::atomic<const DeviceStencilState*> s_MaskStencilStates[3];

int32_t MaskInteractionPropertyID()
{
    // The name is looked up on first use and by one thread only; others wait for it and then share
    // the same id.
    static std::once_flag once;
    static int32_t id = -1;
    std::call_once(once, [] { id = GetPropertyNameID("_MaskInteractionEnabled"); });
    return id;
}

// Bridges the message table to the member function. The receiver can be cast without a check
// because InitializeClass registers this handler for the renderer's own type.
void HandleParticleRendererMeshDeleted(Object* receiver, int32_t, const void* data)
{
    static_cast<ParticleSystemRenderer*>(receiver)->OnMeshDeleted(static_cast<const Mesh*>(data));
}

// Null when the renderer has no game object or the object has no particle system; callers must
// test for it.
ParticleSystem* ParticleSystemOf(ParticleSystemRenderer& renderer)
{
    GameObject* gameObject = renderer.GetGameObject();
    return gameObject != nullptr ? gameObject->QueryComponent<ParticleSystem>() : nullptr;
}

template<typename Fields>
void TransferVector3(Fields& fields, const char* name, Vector3f& v)
{
    fields.Record(name, "Vector3f", &v, [&] {
        fields.Basic("x", v.x);
        fields.Basic("y", v.y);
        fields.Basic("z", v.z);
    }, kParticleVectorMetaFlags);
}
} // namespace

// Each of the four list nodes carries this renderer, so a mesh can find it through its user list.
// The plain settings get their values from SetDefaults.
ParticleSystemRenderer::ParticleSystemRenderer(MemLabelId label, int creationMode)
    : Super(kRendererParticleSystem, label, creationMode),
      m_MeshUsers{ListNode<Object>(this), ListNode<Object>(this), ListNode<Object>(this), ListNode<Object>(this)},
      m_CachedIndices{dynamic_array<uint32_t>(kMemDynamicArray), dynamic_array<uint32_t>(kMemDynamicArray),
                      dynamic_array<uint32_t>(kMemDynamicArray), dynamic_array<uint32_t>(kMemDynamicArray)}
{
    // No shadows, light probes or reflection probes unless asked for.
    SetShadowCastingMode(0);
    SetReceiveShadows(false);
    m_RendererData.flags &= ~kRendererProbeBits;
    SetDefaults();
}

// CleanupBeforeDestroy normally has released the buffer already; the second call then finds null
// and does nothing.
ParticleSystemRenderer::~ParticleSystemRenderer()
{
    ReleaseInstanceBuffer();
}

// Shared by the constructor, Reset and ResetToDefaults. It empties the mesh references but not the
// cached pointers or the user links, which follow at the next UpdateCachedMeshes.
void ParticleSystemRenderer::SetDefaults()
{
    renderMode = kRenderBillboard;
    sortMode = 0;
    minParticleSize = 0.0f;
    maxParticleSize = 0.5f;
    cameraVelocityScale = 0.0f;
    velocityScale = 0.0f;
    lengthScale = 2.0f;
    sortingFudge = 0.0f;
    normalDirection = 1.0f;
    shadowBias = 0.0f;
    renderAlignment = kAlignView;
    pivot = Vector3f(0.0f, 0.0f, 0.0f);
    flip = Vector3f(0.0f, 0.0f, 0.0f);
    useCustomVertexStreams = false;
    enableGPUInstancing = true;
    applyActiveColorSpace = true;
    allowRoll = true;
    SetVertexStreams(kDefaultVertexStreams, 4);
    m_UsesNoiseSum = m_UsesNoiseImpulse = false;
    // Zero means that no valid layout exists, so the next UpdateVertexStreamLayout builds one.
    m_StreamLayoutHash = 0;
    m_TrailFormat = 0;
    for (PPtr<Mesh>& mesh : m_Meshes)
        mesh = PPtr<Mesh>();
    maskInteraction = 0;
    const float inf = std::numeric_limits<float>::infinity();
    // The box starts inverted, with its minimum above its maximum, so the first mesh's corners
    // replace both ends. Without a mesh it stays inverted.
    m_MeshBoundsMin = Vector3f(inf, inf, inf);
    m_MeshBoundsMax = Vector3f(-inf, -inf, -inf);
}

void ParticleSystemRenderer::Reset()
{
    Super::Reset();
    SetDefaults();
}

void ParticleSystemRenderer::ResetToDefaults()
{
    SetDefaults();
}

void ParticleSystemRenderer::CheckConsistency()
{
    Super::CheckConsistency();
    // Written as a comparison so that NaN becomes 0 as well as negative values.
    minParticleSize = minParticleSize > 0.0f ? minParticleSize : 0.0f;
    // Keeps the maximum at or above the minimum: 0.7 and 0.5 become 0.7 and 0.7. The argument
    // order matters, because std::max returns its first argument when the second is NaN.
    maxParticleSize = std::max(minParticleSize, maxParticleSize);
    normalDirection = std::clamp(normalDirection, 0.0f, 1.0f);
    for (int axis = 0; axis < 3; ++axis)
        flip[axis] = std::clamp(flip[axis], 0.0f, 1.0f);
}

// The list has no stored length; it ends at the first kVertexStreamEnd or at the maximum.
int ParticleSystemRenderer::GetVertexStreamCount() const
{
    int count = 0;
    while (count < kMaxVertexStreams && m_VertexStreams[count] != kVertexStreamEnd)
        ++count;
    return count;
}

void ParticleSystemRenderer::SetVertexStreams(const uint8_t* ids, int count)
{
    count = std::clamp(count, 0, kMaxVertexStreams);
    std::copy(ids, ids + count, m_VertexStreams);
    // The array has one entry more than the maximum, so even a full list is followed by an end
    // mark. The layout builder gets just the pointer and no count.
    std::fill(m_VertexStreams + count, m_VertexStreams + kMaxVertexStreams + 1, kVertexStreamEnd);
}

// Turns an older record's bit mask into a stream list, in bit order. Mask 35 has bits 0, 1 and 5
// set and gives the ids 0, 1, 5, 8, 9.
void ParticleSystemRenderer::ReadVertexStreamMask(int32_t mask)
{
    // The mask every older renderer was made with stands for the default list.
    if (mask == kDefaultLegacyStreamMask)
    {
        // Read through the table, mask 27 would give 0, 1, 3, 4, 5, one id more than the default
        // list, hence the separate case.
        SetVertexStreams(kDefaultVertexStreams, 4);
        return;
    }
    uint8_t ids[kMaxVertexStreams];
    int count = 0;
    // Bits above the fourteenth are ignored. With all fourteen set the table yields 23 ids.
    for (int bit = 0; bit < 14; ++bit)
        if ((mask & (1 << bit)) != 0)
            for (int k = 0; k < kLegacyStreamBits[bit].count && count < kMaxVertexStreams; ++k)
                ids[count++] = kLegacyStreamBits[bit].ids[k];
    SetVertexStreams(ids, count);
}

template<typename Fields>
void ParticleSystemRenderer::TransferVertexStreams(Fields& fields)
{
    // The ids pass through a temporary array without the end mark, so the stored list has exactly
    // as many entries as are in use.
    dynamic_array<uint8_t> ids(kMemTempAlloc);
    ids.assign(m_VertexStreams, m_VertexStreams + GetVertexStreamCount());
    fields.Array("m_VertexStreams", ids, [&](uint8_t& id) { fields.Basic("data", id); });
    // The ids are single bytes, so the stream is brought back to its alignment before the mesh
    // references.
    fields.Align();
    if constexpr (Fields::kReading)
    {
        // The renderer holds at most 45 ids; longer stored lists keep their first 45.
        if (ids.size() > size_t(kMaxVertexStreams))
            WarningStringObject(FormatString("A stored vertex stream list of %zu ids is cut to its first %d.", ids.size(), kMaxVertexStreams).c_str(),
                                GetInstanceID());
        // Going through the setter restores the end mark behind the list just read.
        SetVertexStreams(ids.data(), static_cast<int>(std::min(ids.size(), size_t(kMaxVertexStreams))));
        m_StreamLayoutHash = 0;
    }
}

// One function describes the record for reading and writing alike. The order of the calls is the
// stored layout, so moving, adding or removing a field changes the format and needs a new version
// with an upgrade step below.
template<typename Fields>
void ParticleSystemRenderer::TransferFields(Fields& fields)
{
    fields.Version(kVersion);
    // Kept to see at the end whether the read changed one of the two settings that decide between
    // the layouts.
    const int32_t modeBefore = renderMode;
    const bool instancingBefore = enableGPUInstancing;
    // Both modes are stored in 16 bits but held wider, so they travel through locals and are
    // copied back on reading only.
    uint16_t mode16 = static_cast<uint16_t>(renderMode);
    uint16_t sort16 = static_cast<uint16_t>(sortMode);
    fields.Basic("m_RenderMode", mode16);
    fields.Basic("m_SortMode", sort16);
    if constexpr (Fields::kReading)
    {
        renderMode = mode16;
        sortMode = sort16;
    }
    fields.Basic("m_MinParticleSize", minParticleSize);
    fields.Basic("m_MaxParticleSize", maxParticleSize);
    fields.Basic("m_CameraVelocityScale", cameraVelocityScale);
    fields.Basic("m_VelocityScale", velocityScale);
    fields.Basic("m_LengthScale", lengthScale);
    fields.Basic("m_SortingFudge", sortingFudge);
    fields.Basic("m_NormalDirection", normalDirection);
    fields.Basic("m_ShadowBias", shadowBias);
    fields.Basic("m_RenderAlignment", renderAlignment, kParticleMetaFlags);
    TransferVector3(fields, "m_Pivot", pivot);
    TransferVector3(fields, "m_Flip", flip);
    fields.Basic("m_UseCustomVertexStreams", useCustomVertexStreams, kParticleMetaFlags);
    fields.Basic("m_EnableGPUInstancing", enableGPUInstancing, kParticleMetaFlags);
    fields.Basic("m_ApplyActiveColorSpace", applyActiveColorSpace, kParticleMetaFlags);
    fields.Basic("m_AllowRoll", allowRoll, kParticleMetaFlags);
    fields.Align();
    TransferVertexStreams(fields);
    fields.Reference("m_Mesh", m_Meshes[0], "Mesh");
    fields.Reference("m_Mesh1", m_Meshes[1], "Mesh");
    fields.Reference("m_Mesh2", m_Meshes[2], "Mesh");
    fields.Reference("m_Mesh3", m_Meshes[3], "Mesh");
    if constexpr (Fields::kChecked)
    {
        // Upgrades of older records run after the fields above are read, since some depend on the
        // render mode just loaded. The steps add up: a version 3 record takes those for 5, 4 and 3
        // but not those for 2 and 1.
        auto& transfer = fields.GetTransfer();
        if (transfer.IsStoredVersionAtMost(5))
            applyActiveColorSpace = false;
        if (transfer.IsStoredVersionAtMost(4))
            enableGPUInstancing = false;
        if (transfer.IsStoredVersionAtMost(3) && renderMode == kRenderMesh)
            renderAlignment = kAlignLocal;
        if (transfer.IsStoredVersionAtMost(3) && renderMode == kRenderStretch)
            pivot = pivot * 0.5f;
        if (transfer.IsStoredVersionAtMost(2))
        {
            // Starting from the default mask means that the default list results if the read
            // leaves the value alone.
            int32_t mask = kDefaultLegacyStreamMask;
            fields.Basic("m_VertexStreamMask", mask);
            ReadVertexStreamMask(mask);
            // In the oldest records a mask other than the default is itself the sign that custom
            // streams were wanted.
            if (transfer.IsStoredVersionAtMost(1) && mask != kDefaultLegacyStreamMask)
                useCustomVertexStreams = true;
        }
    }
    fields.Basic("m_MaskInteraction", maskInteraction);
    if constexpr (Fields::kReading)
        if (renderMode != modeBefore || enableGPUInstancing != instancingBefore)
            m_StreamLayoutHash = 0;
}

NUVRO_DEFINE_FIELD_TRANSFERS(ParticleSystemRenderer)
// The renderer's own fields are also read alone, without the renderer base's, by tests of
// stored renderer records: an optimised build inlines the transfers above and emits no
// copy of these forms otherwise.
template void ParticleSystemRenderer::TransferFields(StreamReadFields&);
template void ParticleSystemRenderer::TransferFields(CheckedReadFields&);

// Completes what the stored fields alone cannot give. A renderer with no or one material is given
// two slots, and the mesh cache and mask property are derived from values that must have been read
// by now.
void ParticleSystemRenderer::OnLoaded(int loadMode)
{
    Super::OnLoaded(loadMode);
    if (GetMaterialCount() <= 1)
        SetMaterialCount(2);
    UpdateCachedMeshes();
    UpdateMaskInteractionProperty();
}

void ParticleSystemRenderer::CleanupBeforeDestroy()
{
    // A node left in a mesh's user list would later lead that mesh to a destroyed renderer.
    for (ListNode<Object>& node : m_MeshUsers)
        node.RemoveFromList();
    ReleaseInstanceBuffer();
    Super::CleanupBeforeDestroy();
}

// Returns a buffer with room for the count. One of 1000 elements also serves 300, while 1001 or
// another stride replaces it. The old contents are not carried over, and a pointer from an earlier
// call is invalid after a replacement. The renderer keeps ownership.
ComputeBuffer* ParticleSystemRenderer::EnsureInstanceBuffer(size_t particleCount, uint32_t stride)
{
    if (m_InstanceBuffer != nullptr && m_InstanceBuffer->GetCount() >= particleCount && m_InstanceBuffer->GetStride() == stride)
        return m_InstanceBuffer;
    ReleaseInstanceBuffer();
    m_InstanceBuffer = NuvroNew<ComputeBuffer>(kMemParticles, ParticleInstanceBufferElements(particleCount), stride, kComputeBufferDefault);
    return m_InstanceBuffer;
}

void ParticleSystemRenderer::ReleaseInstanceBuffer()
{
    if (m_InstanceBuffer == nullptr)
        return;
    NuvroDelete(m_InstanceBuffer, kMemParticles);
    // Cleared so that a repeated call does nothing and EnsureInstanceBuffer knows it has to make a
    // new one.
    m_InstanceBuffer = nullptr;
}

// Tells the system on the same object that it is seen again; BecameInvisible is the counterpart
// that makes it check for culling.
void ParticleSystemRenderer::BecameVisible()
{
    Super::BecameVisible();
    if (ParticleSystem* system = ParticleSystemOf(*this))
        system->LeaveCulling();
}

void ParticleSystemRenderer::BecameInvisible()
{
    Super::BecameInvisible();
    if (ParticleSystem* system = ParticleSystemOf(*this))
        system->EnterCullingCheck();
}

bool ParticleSystemRenderer::SetMaterialID(int32_t instanceID, uint32_t index)
{
    const bool stored = Super::SetMaterialID(instanceID, index);
    // The first material's shader decides the stream layout.
    if (index == 0)
        m_StreamLayoutHash = 0;
    return stored;
}

// Pointer, user link and converted indices of a slot go together. m_LinkedMeshes may keep its old
// value, since it is consulted only while the node is in a list.
void ParticleSystemRenderer::ClearCachedSlot(int slot)
{
    m_CachedMeshes[slot] = nullptr;
    m_MeshUsers[slot].RemoveFromList();
    m_CachedIndices[slot].clear();
}

// Packs the usable meshes to the front of the cache and rebuilds their joint bounds. With slot 0
// empty, A in 1, an unreadable mesh in 2 and B in 3, the cache holds A and B at 0 and 1. Here i
// counts the serialized slots and used the filled cache entries.
void ParticleSystemRenderer::UpdateCachedMeshes()
{
    const float inf = std::numeric_limits<float>::infinity();
    m_MeshBoundsMin = Vector3f(inf, inf, inf);
    m_MeshBoundsMax = Vector3f(-inf, -inf, -inf);
    int used = 0;
    for (int i = 0; i < kMeshSlots; ++i)
    {
        // Cannot erase an entry packed earlier, because used never runs ahead of i.
        m_CachedMeshes[i] = nullptr;
        Mesh* mesh = m_Meshes[i].Get();
        if (mesh == nullptr)
        {
            m_MeshUsers[i].RemoveFromList();
            m_CachedIndices[i].clear();
            continue;
        }
        if (!mesh->IsReadable())
        {
            WarningStringObject(FormatString("No mesh data available for mesh %s on particle system %s. Make sure Read/Write Enabled is set "
                                             "in the importer to work on the particle system renderer",
                                             mesh->GetName(), GetName())
                                    .c_str(),
                                GetInstanceID());
            // An unreadable mesh also loses its reference, so the warning does not repeat at the
            // next update. A mesh with several sub meshes, below, is skipped but stays assigned.
            m_Meshes[i] = PPtr<Mesh>();
            m_MeshUsers[i].RemoveFromList();
            m_CachedIndices[i].clear();
            continue;
        }
        if (mesh->GetSubMeshCount() != 1)
        {
            ErrorStringObject("Particle system meshes will only work with exactly one (1) sub mesh", GetInstanceID());
            m_MeshUsers[i].RemoveFromList();
            m_CachedIndices[i].clear();
            continue;
        }
        m_CachedMeshes[used] = mesh;
        const SharedMeshSubMesh& subMesh = mesh->GetSubMesh(0);
        dynamic_array<uint32_t>& indices = m_CachedIndices[used];
        if (subMesh.topology == kMeshTopologyTriangleStrip)
        {
            // Mesh particles draw triangle lists: a strip is kept as its triangles.
            const SharedMeshData& data = mesh->GetSharedMeshData();
            const uint8_t* first = data.m_IndexBuffer.data() + subMesh.firstByte;
            // Limits the index count to what the buffer really holds. With 100 bytes, a start at
            // byte 40 and 2-byte indices, 30 are available, so a sub mesh claiming 50 is read as
            // 30. A start beyond the end gives 0.
            const size_t available = data.m_IndexBuffer.size() > subMesh.firstByte ? (data.m_IndexBuffer.size() - subMesh.firstByte) / data.GetIndexSize() : 0;
            const size_t count = std::min<size_t>(subMesh.indexCount, available);
            if (data.GetIndexSize() == 2)
            {
                // The triangles are counted first, so the list gets exactly three indices for each
                // before it is filled.
                indices.resize_uninitialized(3 * CountStripTriangles16(reinterpret_cast<const uint16_t*>(first), count));
                StripToTriangles16(reinterpret_cast<const uint16_t*>(first), count, indices.data());
            }
            else
            {
                indices.resize_uninitialized(3 * CountStripTriangles32(reinterpret_cast<const uint32_t*>(first), count));
                StripToTriangles32(reinterpret_cast<const uint32_t*>(first), count, indices.data());
            }
        }
        else
            indices.clear(); // a strip list left from an earlier mesh in this slot is not this mesh's
        // A mesh may sit in several slots, but one link is enough: OnMeshDeleted searches all the
        // cached slots.
        bool alreadyUser = false;
        for (int k = 0; k < kMeshSlots; ++k)
            alreadyUser = alreadyUser || (m_MeshUsers[k].IsInList() && m_LinkedMeshes[k] == mesh);
        if (!alreadyUser)
        {
            // A node can be in one list at a time, so it leaves its old mesh before it joins the
            // new one.
            m_MeshUsers[i].RemoveFromList();
            m_MeshUsers[used].RemoveFromList();
            mesh->AddUser(m_MeshUsers[used]);
            // Remembered apart from m_CachedMeshes, which this function clears as it goes, so the
            // next update can still tell which mesh a node is linked to.
            m_LinkedMeshes[used] = mesh;
        }
        const AABB& box = mesh->GetLocalAABB();
        const Vector3f low = box.GetMin();
        const Vector3f high = box.GetMax();
        for (int axis = 0; axis < 3; ++axis)
        {
            m_MeshBoundsMin[axis] = std::min(m_MeshBoundsMin[axis], low[axis]);
            m_MeshBoundsMax[axis] = std::max(m_MeshBoundsMax[axis], high[axis]);
        }
        ++used;
    }
}

// Counts the references that resolve to a mesh, not the cache entries. A mesh refused for its sub
// mesh count is therefore included, and the result can exceed the number of cached meshes.
int ParticleSystemRenderer::GetMeshCount() const
{
    int count = 0;
    for (const PPtr<Mesh>& mesh : m_Meshes)
        count += mesh.Get() != nullptr ? 1 : 0;
    return count;
}

// The pointer is compared and not followed, as the mesh is going away. The search goes on after a
// match because the same mesh can fill several slots, and the remaining entries are not moved
// together until the next UpdateCachedMeshes.
void ParticleSystemRenderer::OnMeshDeleted(const Mesh* mesh)
{
    for (int slot = 0; slot < kMeshSlots; ++slot)
        if (m_CachedMeshes[slot] == mesh)
        {
            m_CachedMeshes[slot] = nullptr;
            m_MeshUsers[slot].RemoveFromList();
        }
}

void ParticleSystemRenderer::UpdateMaskInteractionProperty()
{
    // The shader sees just on or off: both kinds of interaction become 1.
    GetWritablePropertySheet().SetFloat(MaskInteractionPropertyID(), maskInteraction != 0 ? 1.0f : 0.0f);
}

// Runs when the engine's graphics start. Without a device it leaves the pointers as they are, and
// GetMaskStencilState returns null until the states exist.
void ParticleSystemRenderer::CreateMaskStencilStates()
{
    if (!HasGfxDevice())
        return;
    GfxDevice& device = GetGfxDevice();
    GfxStencilState off;
    off.stencilEnable = false;
    off.readMask = off.writeMask = 0xFF;
    off.stencilFuncFront = off.stencilFuncBack = 8;
    GfxStencilState inside;
    inside.stencilEnable = true;
    inside.readMask = 0xFF;
    // Particles are tested against the mask but never change it, so later draws still find it
    // intact.
    inside.writeMask = 0;
    inside.stencilFuncFront = inside.stencilFuncBack = 4;
    // Differs from the inside state in the comparison alone; the masks are shared.
    GfxStencilState outside = inside;
    outside.stencilFuncFront = outside.stencilFuncBack = 5;
    s_MaskStencilStates[0].store(device.CreateStencilState(off), std::memory_order_release);
    s_MaskStencilStates[1].store(device.CreateStencilState(inside), std::memory_order_release);
    s_MaskStencilStates[2].store(device.CreateStencilState(outside), std::memory_order_release);
}

// Forgets the pointers without destroying the states, after which the getters return null.
void ParticleSystemRenderer::ReleaseMaskStencilStates()
{
    for (std::atomic<const DeviceStencilState*>& state : s_MaskStencilStates)
        state.store(nullptr, std::memory_order_release);
}

const DeviceStencilState* ParticleSystemRenderer::GetMaskStencilState(int index)
{
    return index >= 0 && index < 3 ? s_MaskStencilStates[index].load(std::memory_order_acquire) : nullptr;
}

// Null means that the draw asks for no mask state of its own. Without interaction this is also the
// answer, so the state stored at index 0 is not returned here.
const DeviceStencilState* ParticleSystemRenderer::GetDrawStencilState() const
{
    return maskInteraction == 1 || maskInteraction == 2 ? GetMaskStencilState(maskInteraction) : nullptr;
}

void ParticleSystemRenderer::InitializeClass()
{
    GetMessageDispatchTable().RegisterHandler(&s_Type, GetDidModifyMeshDeleteMessage(), &HandleParticleRendererMeshDeleted, Mesh::GetTypeStatic());
    CallbackList<>& started = GetGlobalCallbacks().didInitialiseEngineGraphics;
    // The test keeps a second class initialisation from listing the callback twice.
    if (!started.Contains(&ParticleSystemRenderer::CreateMaskStencilStates))
        started.Register(&ParticleSystemRenderer::CreateMaskStencilStates);
    RegisterParticleRenderSubmission();
    RegisterParticleRendererBounds();
}

void ParticleSystemRenderer::CleanupClass()
{
    // Removed before the states are released, so that a graphics start cannot create them again
    // for a class that is shut down.
    GetGlobalCallbacks().didInitialiseEngineGraphics.Unregister(&ParticleSystemRenderer::CreateMaskStencilStates);
    UnregisterParticleRenderSubmission();
    UnregisterParticleRendererBounds();
    ReleaseMaskStencilStates();
}

// True when the setting, the device and the first material's shader all allow instancing. The
// answer can change with the shader, so it is worked out at each call and not stored.
bool ParticleSystemRenderer::UsesGPUInstancing() const
{
    // The instance records go to a compute buffer: without one the particles would not be
    // drawn at all, so such devices build the particles' vertices instead.
    if (!enableGPUInstancing || !GetGraphicsCaps().hasInstancing || !GetGraphicsCaps().hasComputeShaders || GetMaterialCount() == 0)
        return false;
    // The cast gives null for an id that leads to no object or to something other than a material.
    const Material* material = dynamic_cast<const Material*>(Object::IDToPointer(GetMaterialID(0)));
    if (material == nullptr)
        return false;
    const Shader* shader = material->GetShader();
    if (shader == nullptr)
        shader = Shader::GetErrorShader();
    const RuntimeShader* runtime = shader != nullptr ? shader->GetRuntimeShader() : nullptr;
    if (runtime == nullptr || runtime->GetSubShaderCount() == 0)
        return false;
    // The test above guarantees at least one sub shader; with none the upper limit would be -1,
    // below the lower one, which std::clamp does not allow.
    const int active = std::clamp(shader->GetActiveSubShaderIndex(), 0, runtime->GetSubShaderCount() - 1);
    const RuntimeSubShader& subShader = runtime->GetSubShader(active);
    // One pass with a procedural instancing variant is enough.
    for (int pass = 0; pass < subShader.GetPassCount(); ++pass)
        if (subShader.GetPass(pass).m_HasProceduralInstancingVariant)
            return true;
    return false;
}

// Returns the hash of the current layout and rebuilds it when the hash is zero, when forced, or
// when the instancing answer differs from the one the layout was made with. In the other render
// modes instancing counts as off, and the shader is not looked at.
uint32_t ParticleSystemRenderer::UpdateVertexStreamLayout(bool force)
{
    const bool meshMode = renderMode == kRenderMesh;
    // The shader may gain or lose its instancing pass without the renderer changing.
    const bool instanced = meshMode && UsesGPUInstancing();
    if (m_StreamLayoutHash != 0 && !force && instanced == m_LayoutInstanced)
        return m_StreamLayoutHash;
    m_LayoutInstanced = instanced;
    ParticleVertexLayoutInput input;
    input.customStreams = m_VertexStreams;
    input.useCustomStreams = useCustomVertexStreams;
    input.meshMode = meshMode;
    input.instanced = instanced;
    // The first cached mesh alone decides which channels the layout may expect. Since the cache is
    // packed, a mesh in any serialized slot can be the one found here.
    if (const Mesh* mesh = m_CachedMeshes[0])
    {
        const uint32_t channels = mesh->GetAvailableChannels();
        input.hasMesh = true;
        input.meshHasNormals = (channels & (1u << kShaderChannelNormal)) != 0;
        input.meshHasTangents = (channels & (1u << kShaderChannelTangent)) != 0;
        // Keeps the highest channel present, not the number of channels: a mesh with texture
        // coordinates 0 and 2 gives 3.
        for (int k = 0; k < 4; ++k)
            if ((channels & (1u << (kShaderChannelTexCoord0 + k))) != 0)
                input.meshTexCoordChannels = uint32_t(k + 1);
    }
    BuildParticleVertexLayout(input, m_Layout);
    m_UsesNoiseSum = m_Layout.usesNoiseSum;
    m_UsesNoiseImpulse = m_Layout.usesNoiseImpulse;
    m_StreamLayoutHash = m_Layout.hash;
    return m_StreamLayoutHash;
}

// Hands the class set-up and clean-up to the type registry, which makes InitializeClass the place
// where handlers are added and CleanupClass the place where they are taken back.
void RegisterParticleSystemRendererClass()
{
    RegisterObjectClass({&ParticleSystemRenderer::s_Type, Renderer::GetTypeStatic(), "ParticleSystemRenderer", "", "ParticleSystem", 199,
                         sizeof(ParticleSystemRenderer), &ProduceObjectOfType<ParticleSystemRenderer>, &ParticleSystemRenderer::InitializeClass,
                         nullptr, &ParticleSystemRenderer::CleanupClass});
}
