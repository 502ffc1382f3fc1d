// The output side of GPU particle systems: per-frame material set-up and indirect-argument
// records, render items, and the draws of points, lines, quads, cubes and mesh instances.

#include <bit>
#include <cstring>

#include "Modules/VFX/Public/VFXCommandList.h"
#include "Modules/VFX/Public/VFXManager.h"
#include "Modules/VFX/Public/VFXParticleSystem.h"
#include "Modules/VFX/VFXMeshDraw.h"
#include "Modules/VFX/VFXValueBinding.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Shaders/ComputeBuffer.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Material/Material.h"

namespace
{
// Direct draws of more particles than the shared index buffers hold go as instances of
// 2048 quads or 1024 cubes.
constexpr uint32_t kQuadsPerInstance = 2048;
constexpr uint32_t kCubesPerInstance = 1024;

// Direct draws do not need this buffer; the indirect ones skip the draw when there is no manager
// to supply it.
ComputeBuffer* ArgumentsBuffer()
{
    VFXManager* manager = GetVFXManager();
    return manager != nullptr ? manager->GetIndirectArgs().GetIndirectArgsBuffer() : nullptr;
}

using Arguments = VFXParticleSystem::DrawArguments;

// For direct draws countOrOffset is a particle count, and for indirect ones a byte offset into the
// arguments buffer. GetRenderCallback picks the function and fills the field together, so the two
// always agree.
void DrawPoints(void* arguments, uint32_t)
{
    GetGfxDevice().DrawProcedural(kPrimitivePoints, int(static_cast<Arguments*>(arguments)->countOrOffset), 1);
}

void DrawLines(void* arguments, uint32_t)
{
    // A line takes two vertices, so 10 particles draw 20.
    GetGfxDevice().DrawProcedural(kPrimitiveLines, int(2 * static_cast<Arguments*>(arguments)->countOrOffset), 1);
}

void DrawQuads(void* arguments, uint32_t)
{
    VFXManager* manager = GetVFXManager();
    if (manager == nullptr)
        return;
    const uint32_t c = static_cast<Arguments*>(arguments)->countOrOffset;
    // Up to kVFXQuadCount quads go out as a single instance with 6 indices each. Above that the
    // instance count is rounded up: if 5000 is over the limit, (5000 + 2047) / 2048 gives 3
    // instances, which cover 6144 quads and so at least all the particles.
    if (c < kVFXQuadCount + 1)
        GetGfxDevice().DrawProceduralIndexed(manager->GetQuadIndexBuffer(), kPrimitiveTriangles, int(6 * c), 1);
    else
        GetGfxDevice().DrawProceduralIndexed(manager->GetQuadIndexBuffer(), kPrimitiveTriangles, int(6 * kQuadsPerInstance), int((c + kQuadsPerInstance - 1) / kQuadsPerInstance));
}

void DrawCubes(void* arguments, uint32_t)
{
    VFXManager* manager = GetVFXManager();
    if (manager == nullptr)
        return;
    const uint32_t c = static_cast<Arguments*>(arguments)->countOrOffset;
    // Same scheme as for quads, with 36 indices for the 12 triangles of a cube. For 3000 cubes
    // over the limit, (3000 + 1023) / 1024 gives 3 instances, covering 3072.
    if (c < kVFXCubeCount + 1)
        GetGfxDevice().DrawProceduralIndexed(manager->GetCubeIndexBuffer(), kPrimitiveTriangles, int(36 * c), 1);
    else
        GetGfxDevice().DrawProceduralIndexed(manager->GetCubeIndexBuffer(), kPrimitiveTriangles, int(36 * kCubesPerInstance), int((c + kCubesPerInstance - 1) / kCubesPerInstance));
}

// A null index buffer selects the non-indexed draw, which points and lines use. The count comes
// from the arguments at the offset, so the CPU does not need to know it.
void DrawIndirect(void* arguments, GfxPrimitiveType topology, GfxBuffer* indexBuffer)
{
    ComputeBuffer* buffer = ArgumentsBuffer();
    if (buffer == nullptr)
        return;
    const uint32_t offset = static_cast<Arguments*>(arguments)->countOrOffset;
    if (indexBuffer != nullptr)
        GetGfxDevice().DrawProceduralIndexedIndirect(indexBuffer, topology, buffer->GetGfxBuffer(), offset);
    else
        GetGfxDevice().DrawProceduralIndirect(topology, buffer->GetGfxBuffer(), offset);
}

void DrawPointsIndirect(void* arguments, uint32_t) { DrawIndirect(arguments, kPrimitivePoints, nullptr); }
void DrawLinesIndirect(void* arguments, uint32_t) { DrawIndirect(arguments, kPrimitiveLines, nullptr); }
void DrawQuadsIndirect(void* arguments, uint32_t)
{
    if (VFXManager* manager = GetVFXManager())
        DrawIndirect(arguments, kPrimitiveTriangles, manager->GetQuadIndexBuffer());
}
void DrawCubesIndirect(void* arguments, uint32_t)
{
    if (VFXManager* manager = GetVFXManager())
        DrawIndirect(arguments, kPrimitiveTriangles, manager->GetCubeIndexBuffer());
}

// Mesh particles are drawn as instances of the mesh, so without instancing there is nothing to
// fall back on; an error is logged and the draw is dropped.
bool CheckInstancing()
{
    if (GetGraphicsCaps().hasInstancing)
        return true;
    ErrorString("VFXMesh rendering requires instancing");
    return false;
}

void DrawMeshInstanced(void* arguments, uint32_t channels)
{
    const Arguments& args = *static_cast<Arguments*>(arguments);
    if (!CheckInstancing() || args.mesh == nullptr)
        return;
    DrawVFXMeshSubMeshes(*args.mesh, args.subMeshMask, channels, args.countOrOffset);
}

void DrawMeshIndirect(void* arguments, uint32_t channels)
{
    const Arguments& args = *static_cast<Arguments*>(arguments);
    ComputeBuffer* buffer = ArgumentsBuffer();
    if (!CheckInstancing() || args.mesh == nullptr || buffer == nullptr)
        return;
    // The offset is that of the first selected sub-mesh; the callee steps 20 bytes further for
    // each selected one after it.
    DrawVFXMeshSubMeshesIndirect(*args.mesh, args.subMeshMask, channels, *buffer, args.countOrOffset);
}
} // namespace

// Reads the mesh and the sub-mesh mask of a mesh output from the current values and returns false
// when there is nothing to draw. RecordOutputs and GetRenderCallback both decide through it, so
// argument records and draws follow the same rule. mesh and mask may have been written even when
// the result is false.
bool VFXParticleSystem::InitRenderArgs(const VFXTaskDesc& task, Mesh*& mesh, uint32_t& mask) const
{
    const int32_t meshIndex = FindVFXMapping(task.params, GetPropertyNameID("mesh"));
    if (meshIndex < 0)
        return false;
    // meshIndex is a position in the parameters; the entry found there holds the expression index
    // that leads to the value.
    const uint32_t* meshWords = GetValuePointer(task.params[meshIndex].index, 2);
    Object* object = nullptr;
    if (meshWords != nullptr)
        std::memcpy(&object, meshWords, sizeof(object));
    mesh = object != nullptr && object->Is<Mesh>() ? static_cast<Mesh*>(object) : nullptr;
    if (mesh == nullptr)
        return false;
    // A mask naming no expression selects every sub-mesh; one at expression 0 is read like any other.
    const int32_t maskIndex = FindVFXMappedIndex(task.params, GetPropertyNameID("subMeshMask"));
    mask = 0xFFFFFFFFu;
    if (maskIndex >= 0)
    {
        const uint32_t* maskWords = GetValuePointer(maskIndex, 1);
        // A mask that is mapped but cannot be read refuses the draw instead of falling back to all
        // sub-meshes.
        if (maskWords == nullptr)
            return false;
        mask = *maskWords;
    }
    return mask != 0 && mesh->GetSubMeshCount() > 0;
}

// Queues the material set-up of each output and, for indirect ones, reserves argument records and
// queues the copy of the particle count into them. The keys place this after the updates: with 2
// update tasks the updates use steps 4 and 5, the materials step 6 and the count copies step 7.
void VFXParticleSystem::RecordOutputs(VFXCommandList& list)
{
    VFXManager* manager = GetVFXManager();
    const VFXSystemDesc& desc = GetDesc();
    for (uint32_t i = 0; i < m_OutputCount; ++i)
    {
        const VFXTaskDesc& task = desc.tasks[m_InitCount + m_UpdateCount + i];
        list.Record<uint32_t>(MakeCommandKey(m_UpdateCount + 4), &VFXParticleSystem::OutputMaterialSetup, this, i);
        Output& output = m_Outputs[i];
        if (!output.indirect || manager == nullptr)
            continue;
        VFXIndirectArgsTable& table = manager->GetIndirectArgs();
        if (task.type == kVFXTaskOutputMesh)
        {
            Mesh* mesh = nullptr;
            uint32_t mask = 0;
            if (!InitRenderArgs(task, mesh, mask))
                continue;
            // Records are allocated anew on each call, so the first one is marked unset and the
            // loop below stores the first it gets.
            output.firstArgsRecord = -1;
            const uint32_t indexSize = mesh->GetIndexFormat() == 0 ? 2 : 4;
            for (uint32_t j = 0; j < mesh->GetSubMeshCount() && j < 32; ++j)
            {
                if ((mask & (1u << j)) == 0)
                    continue;
                const SharedMeshSubMesh& sub = mesh->GetSubMesh(j);
                // A record is taken even for a sub-mesh without indices.
                // DrawVFXMeshSubMeshesIndirect counts selected sub-meshes in the same way and
                // finds the k-th record at a fixed distance from the first, so the two loops must
                // select alike.
                const uint32_t record = table.Allocate();
                // The sub-mesh start is converted from bytes to indices: byte 12 with 2-byte
                // indices is index 6.
                table.GetRecord(record) = {4, int32_t(sub.indexCount), int32_t(sub.firstByte / indexSize), int32_t(sub.baseVertex)};
                if (output.firstArgsRecord == -1)
                    output.firstArgsRecord = int32_t(record);
                // The parameter is the byte offset of this record's 4-byte count in the input
                // buffer, so record 3 uses byte 12. The draw arguments of the same record lie at
                // byte 60, because they take 20 bytes each.
                list.Record<uint32_t>(MakeCommandKey(m_UpdateCount + 5), &VFXParticleSystem::CopyIndirectCount, this, 4 * record);
            }
        }
        else
        {
            const uint32_t record = table.Allocate();
            table.GetRecord(record) = {int32_t(task.type & ~kVFXTaskOutputKind), 0, 0, 0};
            output.firstArgsRecord = int32_t(record);
            list.Record<uint32_t>(MakeCommandKey(m_UpdateCount + 5), &VFXParticleSystem::CopyIndirectCount, this, 4 * record);
        }
    }
}

// Runs when the list executes and fills one output's material: system-wide values first, then the
// task's buffers and mapped values.
void VFXParticleSystem::OutputMaterialSetup(VFXSystem* system, const void* parameters)
{
    VFXParticleSystem& self = *static_cast<VFXParticleSystem*>(system);
    uint32_t i;
    std::memcpy(&i, parameters, 4);
    Material* material = i < self.m_Outputs.size() ? self.m_Outputs[i].material : nullptr;
    if (material == nullptr)
        return;
    const VFXTaskDesc& task = self.GetDesc().tasks[self.m_InitCount + self.m_UpdateCount + i];
    // The integers are passed through SetFloat bit for bit. A count of 1 arrives as the bit
    // pattern 0x00000001, not as 1.0, so converting it by value here would give the shader a
    // different number.
    material->SetFloat(GetPropertyNameID("nbMax"), std::bit_cast<float>(self.GetParticleCount()));
    material->SetFloat(GetPropertyNameID("systemSeed"), std::bit_cast<float>(self.m_Seed));
    Texture2D* baked = self.m_Owner.GetBakedTexture();
    material->SetTexture(GetPropertyNameID("bakedTexture"), baked != nullptr ? baked->GetInstanceID() : 0);
    for (const VFXMapping& mapping : task.buffers)
    {
        ComputeBuffer* buffer = self.GetBuffer(mapping.index);
        // A missing buffer is bound as 0 rather than skipped, so the material does not keep one
        // from an earlier frame.
        material->SetBuffer(mapping.nameId, buffer != nullptr ? buffer->GetBufferID() : 0);
    }
    BindVFXMaterialValues(*material, task.values, self.m_Owner.GetAsset().GetInfos().m_Expressions.m_Expressions, self.m_Owner.GetValues());
}

// Copies the counter of the indirect buffer on the GPU into the count word of one record, so the
// number of particles to draw never has to come back to the CPU.
void VFXParticleSystem::CopyIndirectCount(VFXSystem* system, const void* parameters)
{
    VFXParticleSystem& self = *static_cast<VFXParticleSystem*>(system);
    uint32_t offset;
    std::memcpy(&offset, parameters, 4);
    if (VFXManager* manager = GetVFXManager())
        ComputeBuffer::CopyCount(self.GetBuffer(self.m_IndirectBuffer), manager->GetIndirectArgs().GetInputGpuBuffer(), offset);
}

void VFXParticleSystem::CollectRenderItems(dynamic_array<VFXRenderItem>& items)
{
    const VFXSystemDesc& desc = GetDesc();
    for (uint32_t i = 0; i < m_OutputCount; ++i)
    {
        // The task index counts from the start of the whole task list. With 1 initialize and 2
        // update tasks, output 0 has task index 3, and GetRenderCallback subtracts the same 3
        // again.
        const uint32_t taskIndex = m_InitCount + m_UpdateCount + i;
        const dynamic_array<VFXMapping>& params = desc.tasks[taskIndex].params;
        const int32_t found = FindVFXMapping(params, GetPropertyNameID("sortPriority"));
        const int32_t priority = found >= 0 ? params[found].index : 0;
        items.push_back({m_Outputs[i].material, priority, this, taskIndex});
    }
}

VFXRenderCallback VFXParticleSystem::GetRenderCallback(Material*, uint32_t taskIndex)
{
    VFXRenderCallback callback;
    if (taskIndex < m_InitCount + m_UpdateCount || taskIndex >= m_InitCount + m_UpdateCount + m_OutputCount)
        return callback;
    const uint32_t i = taskIndex - m_InitCount - m_UpdateCount;
    // The callback keeps a pointer to these arguments, so they live in the system, with one slot
    // per output. Asking again for the same output overwrites its slot.
    DrawArguments& args = m_RenderArgs[i];
    args = DrawArguments();
    args.subMeshMask = 0;
    const Output& output = m_Outputs[i];
    const VFXTaskDesc& task = GetDesc().tasks[taskIndex];
    args.code = task.type;
    switch (task.type)
    {
        case kVFXTaskOutputPoint: callback.draw = output.indirect ? &DrawPointsIndirect : &DrawPoints; break;
        case kVFXTaskOutputLine: callback.draw = output.indirect ? &DrawLinesIndirect : &DrawLines; break;
        case kVFXTaskOutputQuad: callback.draw = output.indirect ? &DrawQuadsIndirect : &DrawQuads; break;
        case kVFXTaskOutputCube: callback.draw = output.indirect ? &DrawCubesIndirect : &DrawCubes; break;
        case kVFXTaskOutputMesh:
            // When there is nothing to draw, the draw function stays null although the arguments
            // are still set; callers have to test draw.
            if (InitRenderArgs(task, args.mesh, args.subMeshMask))
                callback.draw = output.indirect ? &DrawMeshIndirect : &DrawMeshInstanced;
            break;
        default: return callback;
    }
    // Record 3 becomes byte offset 60. A record of -1 is raised to 0 first, since the negative
    // value would turn into a huge unsigned offset.
    args.countOrOffset = output.indirect ? uint32_t(20 * std::max(output.firstArgsRecord, 0)) : GetParticleCount();
    callback.arguments = &args;
    return callback;
}
