/*
 * Draws one mesh for an effect, once per output task, with a separate material for each task. The
 * constructor looks up which expressions hold the mesh, the transform and the sub-mesh mask; their
 * values are read again at each use, so a changed value takes effect without a rebuild. In a
 * frame, Update queues the material set-up, CollectRenderItems offers the materials,
 * GetRenderCallback decides whether there is anything to draw, and DrawMesh sets the world matrix
 * and draws.
 */
#include "Modules/VFX/Public/VFXMeshSystem.h"

#include <algorithm>
#include <cstring>

#include "Modules/VFX/Public/VFXCommandList.h"
#include "Modules/VFX/Public/VFXFrameData.h"
#include "Modules/VFX/VFXMeshDraw.h"
#include "Modules/VFX/VFXValueBinding.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Math/Matrix3x3.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Material/Material.h"

namespace
{
constexpr uint32_t kMaterialStep = 100;
// World transform types handed to the device: a plain matrix, or one whose negative
// scale flips the triangle winding.
constexpr int kTransformGeneral = 2;
constexpr int kTransformNegativeScale = 4;

int32_t MappedValue(const dynamic_array<VFXMapping>& values, const char* name)
{
    return FindVFXMappedIndex(values, GetPropertyNameID(name));
}
} // namespace

// The transform is the one value that must be mapped. A missing mesh or mask passes, since GetMesh
// and GetSubMeshMask have an answer for that case.
bool VFXMeshSystem::Validate(const VFXSystemDesc& desc)
{
    if (desc.type != kVFXSystemMesh || desc.tasks.empty())
        return false;
    for (const VFXTaskDesc& task : desc.tasks)
        if ((task.type & kVFXTaskOutputKind) == 0 || ResolveShader(task) == nullptr)
            return false;
    return MappedValue(desc.values, "transform") != -1;
}

VFXMeshSystem::VFXMeshSystem(IVFXSystemOwner& owner, uint32_t systemIndex) : VFXSystem(owner, systemIndex)
{
    const VFXSystemDesc& desc = GetDesc();
    m_MeshValue = MappedValue(desc.values, "mesh");
    m_TransformValue = MappedValue(desc.values, "transform");
    m_SubMeshMaskValue = MappedValue(desc.values, "subMeshMask");
    for (const VFXTaskDesc& task : desc.tasks)
    {
        Shader* shader = ResolveShader(task);
        // A null is pushed when there is no shader, so that a material's position stays equal to
        // its task's index, which SetupMaterial and CollectRenderItems rely on.
        m_Materials.push_back(shader != nullptr ? Material::CreateMaterial(shader, kVFXOutputMaterialHideFlags) : nullptr);
    }
}

VFXMeshSystem::~VFXMeshSystem()
{
    for (Material* material : m_Materials)
        if (material != nullptr)
            Object::DestroyPersistentAware(material);
}

Mesh* VFXMeshSystem::GetMesh() const
{
    if (m_MeshValue == -1)
        return nullptr;
    const uint32_t* words = GetValuePointer(m_MeshValue, 2);
    if (words == nullptr)
        return nullptr;
    Object* object = nullptr;
    // The value is an object pointer spread over two 32-bit words; memcpy reads it without
    // assuming the words are aligned for a pointer.
    std::memcpy(&object, words, sizeof(object));
    return object != nullptr && object->Is<Mesh>() ? static_cast<Mesh*>(object) : nullptr;
}

// No mapping selects all sub-meshes, but a mapped value that cannot be read gives 0, which draws
// nothing.
uint32_t VFXMeshSystem::GetSubMeshMask() const
{
    if (m_SubMeshMaskValue == -1)
        return 0xFFFFFFFFu;
    const uint32_t* words = GetValuePointer(m_SubMeshMaskValue, 1);
    return words != nullptr ? *words : 0u;
}

Matrix4x4f VFXMeshSystem::GetTransform() const
{
    Matrix4x4f transform = Matrix4x4f::identity;
    // The identity stays in place when the value is unmapped or unreadable; otherwise 16 floats,
    // 64 bytes, replace it.
    if (m_TransformValue != -1)
        if (const uint32_t* words = GetValuePointer(m_TransformValue, 16))
            std::memcpy(transform.GetPtr(), words, 64);
    return transform;
}

void VFXMeshSystem::Update(const VFXFrameData& frame, VFXCommandList& updateList, VFXCommandList&)
{
    if (frame.culled)
        return;
    for (uint32_t i = 0; i < m_Materials.size(); ++i)
        updateList.Record<uint32_t>(MakeCommandKey(kMaterialStep), &VFXMeshSystem::SetupMaterial, this, i);
}

void VFXMeshSystem::SetupMaterial(VFXSystem* system, const void* parameters)
{
    VFXMeshSystem& self = *static_cast<VFXMeshSystem*>(system);
    uint32_t i;
    std::memcpy(&i, parameters, 4);
    const VFXSystemDesc& desc = self.GetDesc();
    // The command runs later than it was recorded, so the index is checked again against both
    // arrays.
    if (i >= self.m_Materials.size() || i >= desc.tasks.size() || self.m_Materials[i] == nullptr)
        return;
    BindVFXMaterialValues(*self.m_Materials[i], desc.tasks[i].values, self.m_Owner.GetAsset().GetInfos().m_Expressions.m_Expressions, self.m_Owner.GetValues());
}

void VFXMeshSystem::CollectRenderItems(dynamic_array<VFXRenderItem>& items)
{
    const VFXSystemDesc& desc = GetDesc();
    for (uint32_t i = 0; i < m_Materials.size() && i < desc.tasks.size(); ++i)
    {
        // The priority is the mapping's own index field, not an expression to look up. Since -1 is
        // a valid priority, the mapping is found by position and 0 stands in when it is absent.
        const int32_t found = FindVFXMapping(desc.tasks[i].params, GetPropertyNameID("sortPriority"));
        items.push_back({m_Materials[i], found >= 0 ? desc.tasks[i].params[found].index : 0, this, i});
    }
}

VFXRenderCallback VFXMeshSystem::GetRenderCallback(Material*, uint32_t)
{
    Mesh* mesh = GetMesh();
    if (mesh == nullptr || GetSubMeshMask() == 0 || mesh->GetSubMeshCount() == 0)
        return {};
    VFXRenderCallback callback;
    callback.draw = &VFXMeshSystem::DrawMesh;
    callback.arguments = this;
    return callback;
}

void VFXMeshSystem::DrawMesh(void* arguments, uint32_t channels)
{
    VFXMeshSystem& self = *static_cast<VFXMeshSystem*>(arguments);
    // The callback carries just the system, so the mesh is fetched anew here and may be gone by
    // now.
    Mesh* mesh = self.GetMesh();
    if (mesh == nullptr)
        return;
    GfxDevice& device = GetGfxDevice();
    Matrix4x4f world;
    MultiplyMatrices4x4(device.GetWorldMatrix(), self.GetTransform(), world);
    // A negative determinant means an odd number of mirrored axes: scale (-1, 1, 1) gives -1 and
    // type 4, while (-1, -1, 1) gives 1 and type 2.
    device.SetWorldMatrixAndType(world, Matrix3x3f(world).GetDeterminant() < 0.0f ? kTransformNegativeScale : kTransformGeneral);
    DrawVFXMeshSubMeshes(*mesh, self.GetSubMeshMask(), channels, 1);
}

void VFXMeshSystem::EncapsulateBounds(VFXBounds& bounds)
{
    Mesh* mesh = GetMesh();
    if (mesh == nullptr)
        return;
    const AABB& local = mesh->GetLocalAABB();
    const Vector3f lo = local.GetMin();
    const Vector3f hi = local.GetMax();
    const Matrix4x4f transform = GetTransform();
    // Bits 0, 1 and 2 of the corner number choose hi over lo for x, y and z, so corner 5 is (hi.x,
    // lo.y, hi.z). All eight are transformed because a rotation or mirroring can make any of them
    // the extreme one.
    for (int corner = 0; corner < 8; ++corner)
    {
        const Vector3f point((corner & 1) != 0 ? hi.x : lo.x, (corner & 2) != 0 ? hi.y : lo.y, (corner & 4) != 0 ? hi.z : lo.z);
        const Vector3f moved = transform.MultiplyPoint3(point);
        bounds.min = Vector3f(std::min(bounds.min.x, moved.x), std::min(bounds.min.y, moved.y), std::min(bounds.min.z, moved.z));
        bounds.max = Vector3f(std::max(bounds.max.x, moved.x), std::max(bounds.max.y, moved.y), std::max(bounds.max.z, moved.z));
    }
}
