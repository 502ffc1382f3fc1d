/*
 * Simulates a particle system on the GPU, from spawning over initialization and updates to the
 * records its outputs draw with. Update does the CPU part of a frame: it adds up the spawns and
 * records static functions under ordered keys. Those functions run later, when the command lists
 * execute, and read members such as m_NbSpawned, m_SpawnIndex and m_Seed as Update left them. The
 * task list must hold initialize, update and output tasks in that order, which Validate enforces
 * and the index arithmetic of the other methods depends on.
 */
#include "Modules/VFX/Public/VFXParticleSystem.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

#include "Modules/VFX/Public/VFXCommandList.h"
#include "Modules/VFX/Public/VFXFrameData.h"
#include "Modules/VFX/Public/VFXManager.h"
#include "Modules/VFX/VFXValueBinding.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Shaders/Asset/ComputeShader.h"
#include "Runtime/Shaders/Asset/Shader.h"
#include "Runtime/Shaders/ComputeBuffer.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Material/Material.h"
#include "Runtime/Transform/Transform.h"

namespace
{
int32_t Name(const char* name)
{
    return GetPropertyNameID(name);
}

// Tests mere presence, whatever index the mapping holds; that is enough for switches such as
// indirectDraw.
bool HasName(const dynamic_array<VFXMapping>& mappings, const char* name)
{
    return FindVFXMapping(mappings, Name(name)) >= 0;
}

// Stricter than HasName: a mapping that is present but holds -1 counts as unmapped.
bool IsMapped(const dynamic_array<VFXMapping>& mappings, const char* name)
{
    return FindVFXMappedIndex(mappings, Name(name)) != -1;
}

// A processor that resolves as a compute shader whose kernels for the running device exist.
bool HasRunnableKernels(const VFXTaskDesc& task)
{
    ComputeShader* shader = VFXSystem::ResolveComputeShader(task);
    return shader != nullptr && shader->GetKernelCount() > 0;
}
} // namespace

// Walks the tasks once, comparing each with the kind before it, and then checks that the buffers
// the system's flags call for are mapped.
bool VFXParticleSystem::Validate(const VFXSystemDesc& desc, IVFXSystemOwner& owner)
{
    if (desc.type != kVFXSystemParticle || desc.tasks.empty())
        return false;
    // Starting as if an initialize task came before lets the list begin with any kind.
    int32_t previous = kVFXTaskInitializeKind;
    for (const VFXTaskDesc& task : desc.tasks)
    {
        const int32_t kind = task.type & kVFXTaskKindMask;
        if (kind == kVFXTaskOutputKind && task.type <= kVFXTaskOutputMesh)
        {
            if (VFXSystem::ResolveShader(task) == nullptr)
                return false;
            // A task may ask for indirect drawing only if the system does, because the indirect
            // buffer is required through the system flag below.
            if (HasName(task.params, "indirectDraw") && (desc.flags & kVFXSystemIndirectDraw) == 0)
                return false;
            if (task.type == kVFXTaskOutputMesh && (task.params.empty() || !IsMapped(task.params, "subMeshMask") || !IsMapped(task.params, "mesh")))
                return false;
        }
        else if (task.type == kVFXTaskUpdate || task.type == kVFXTaskCameraSortUpdate)
        {
            // An update may follow an initialize or another update. In the order initialize,
            // output, update the last one is refused, as the previous kind is then an output.
            if ((previous != kVFXTaskInitializeKind && previous != kVFXTaskUpdateKind) || !HasRunnableKernels(task))
                return false;
        }
        else if (task.type == kVFXTaskInitialize)
        {
            if (previous != kVFXTaskInitializeKind || !HasRunnableKernels(task))
                return false;
        }
        else
            return false;
        previous = kind;
    }
    // These mappings index the owner's CPU buffers, and Update reads the spawn counts from them.
    // The name can occur several times, so each one has to be in range.
    const int32_t spawnerInput = Name("spawner_input");
    for (const VFXMapping& mapping : desc.buffers)
        if (mapping.nameId == spawnerInput && (mapping.index < 0 || size_t(mapping.index) >= owner.GetCPUBufferCount()))
            return false;
    if (!IsMapped(desc.buffers, "attributeBuffer"))
        return false;
    if ((desc.flags & kVFXSystemHasKill) != 0 && (!IsMapped(desc.buffers, "deadList") || !IsMapped(desc.buffers, "deadListCount")))
        return false;
    if ((desc.flags & kVFXSystemIndirectDraw) != 0 && !IsMapped(desc.buffers, "indirectBuffer"))
        return false;
    if ((desc.flags & kVFXSystemReadsGPUEvents) != 0 && !IsMapped(desc.buffers, "eventList"))
        return false;
    return true;
}

VFXParticleSystem::VFXParticleSystem(IVFXSystemOwner& owner, uint32_t systemIndex) : VFXSystem(owner, systemIndex)
{
    const VFXSystemDesc& desc = GetDesc();
    m_HasKill = (desc.flags & kVFXSystemHasKill) != 0;
    m_IndirectDraw = (desc.flags & kVFXSystemIndirectDraw) != 0;
    m_ReadsGPUEvents = (desc.flags & kVFXSystemReadsGPUEvents) != 0;
    m_BoundsCenterValue = FindVFXMappedIndex(desc.values, Name("bounds_center"));
    m_BoundsSizeValue = FindVFXMappedIndex(desc.values, Name("bounds_size"));
    if (m_HasKill)
    {
        m_DeadList = FindVFXMappedIndex(desc.buffers, Name("deadList"));
        m_DeadListCount = FindVFXMappedIndex(desc.buffers, Name("deadListCount"));
    }
    if (m_IndirectDraw)
        m_IndirectBuffer = FindVFXMappedIndex(desc.buffers, Name("indirectBuffer"));
    if (m_ReadsGPUEvents)
        m_EventList = FindVFXMappedIndex(desc.buffers, Name("eventList"));
    m_AttributeBuffer = FindVFXMappedIndex(desc.buffers, Name("attributeBuffer"));
    m_SortBufferA = FindVFXMappedIndex(desc.buffers, Name("sortBufferA"));
    m_SortBufferB = FindVFXMappedIndex(desc.buffers, Name("sortBufferB"));
    // Since the kinds come in order, the counts also give the start of each group: updates begin
    // at m_InitCount and outputs at m_InitCount + m_UpdateCount.
    for (const VFXTaskDesc& task : desc.tasks)
    {
        switch (task.type & kVFXTaskKindMask)
        {
            case kVFXTaskInitializeKind: ++m_InitCount; break;
            case kVFXTaskUpdateKind: ++m_UpdateCount; break;
            default: ++m_OutputCount; break;
        }
    }
    // One entry per mapping, in mapping order; m_SourceCopyLists below follows the same order.
    const int32_t spawnerInput = Name("spawner_input");
    for (const VFXMapping& mapping : desc.buffers)
        if (mapping.nameId == spawnerInput)
            m_SpawnerInputs.push_back(uint32_t(mapping.index));

    // Source attributes come from CPU spawn events, so a system fed by GPU events leaves the
    // mapping aside.
    if (!m_ReadsGPUEvents)
    {
        m_SourceAttributeMapping = FindVFXMapping(desc.buffers, Name("sourceAttributeBuffer"));
        // m_SourceAttributeMapping is a position in desc.buffers, and the GPU buffer's index is
        // one lookup further. It goes back to -1 when that index is out of range, so later code
        // needs to test only for >= 0.
        const int32_t gpuBuffer = m_SourceAttributeMapping >= 0 ? desc.buffers[m_SourceAttributeMapping].index : -1;
        const dynamic_array<VFXGPUBufferDesc>& gpuDescs = owner.GetAsset().GetInfos().m_Buffers;
        if (gpuBuffer < 0 || size_t(gpuBuffer) >= gpuDescs.size())
            m_SourceAttributeMapping = -1;
        else
        {
            for (uint32_t input : m_SpawnerInputs)
            {
                // A list is added even when the CPU buffer is missing, to keep lists and spawner
                // inputs paired by position.
                VFXBufferCopyList& list = m_SourceCopyLists.emplace_back();
                if (const VFXEventAttributeData* source = owner.GetCPUBuffer(input))
                    VFXEventAttributeData::BuildBufferCopyList(*source, gpuDescs[gpuBuffer], list);
            }
        }
    }

    // Outputs: one material each, made from the task's shader.
    for (uint32_t i = 0; i < m_OutputCount; ++i)
    {
        const VFXTaskDesc& task = desc.tasks[m_InitCount + m_UpdateCount + i];
        Output& output = m_Outputs.emplace_back();
        Shader* shader = ResolveShader(task);
        output.material = shader != nullptr ? Material::CreateMaterial(shader, kVFXOutputMaterialHideFlags) : nullptr;
        output.indirect = m_IndirectDraw && HasName(task.params, "indirectDraw");
        // The slots are made here and their number does not change afterwards, so the addresses
        // GetRenderCallback hands out stay valid.
        m_RenderArgs.emplace_back();
    }
    // Only the first 12 characters are compared, so a longer name that begins with eventListOut
    // also counts as an event output.
    const int32_t prefixLength = 12; // "eventListOut"
    for (const VFXTaskDesc& task : desc.tasks)
        for (const VFXMapping& mapping : task.buffers)
            if (std::strncmp(FastPropertyName::GetName(mapping.nameId), "eventListOut", prefixLength) == 0)
                m_EventListOuts.push_back(uint32_t(mapping.index));
}

VFXParticleSystem::~VFXParticleSystem()
{
    for (Output& output : m_Outputs)
        if (output.material != nullptr)
            Object::DestroyPersistentAware(output.material);
}

// With killing or GPU events, the CPU cannot tell which slots are in use, so the whole capacity is
// processed. Otherwise slots fill up from 0 and the spawn index is the count: with capacity 1000
// and 30 spawned, the result is 30, but 1000 for a system that kills.
uint32_t VFXParticleSystem::GetParticleCount() const
{
    return m_HasKill || m_ReadsGPUEvents ? GetDesc().capacity : m_SpawnIndex;
}

// Puts the system back to its state before the first spawn, both the CPU counters and the GPU
// buffers they go with.
void VFXParticleSystem::Init()
{
    m_NbSpawned = 0;
    m_SpawnIndex = 0;
    VFXManager* manager = GetVFXManager();
    const uint32_t capacity = GetDesc().capacity;
    if (m_HasKill && manager != nullptr)
    {
        manager->InitDeadListBuffer(GetBuffer(m_DeadList), capacity);
        // Before the first spawn all slots are free, so the count of dead particles starts at the
        // capacity.
        if (ComputeBuffer* count = GetBuffer(m_DeadListCount))
            count->SetData(&capacity, 4, 0);
    }
    if (m_ReadsGPUEvents)
        if (ComputeBuffer* events = GetBuffer(m_EventList))
            events->SetCounterValue(0);
    const dynamic_array<VFXGPUBufferDesc>& gpuDescs = m_Owner.GetAsset().GetInfos().m_Buffers;
    if (manager != nullptr && m_AttributeBuffer >= 0 && size_t(m_AttributeBuffer) < gpuDescs.size())
        manager->ZeroInitBuffer(GetBuffer(m_AttributeBuffer), gpuDescs[m_AttributeBuffer].size);
    if (m_SourceAttributeMapping >= 0)
    {
        ComputeBuffer* source = GetBuffer(GetDesc().buffers[m_SourceAttributeMapping].index);
        m_SourceUpload.clear();
        // The upload array is sized in 32-bit words to match the GPU buffer: 8 elements of 16
        // bytes give 32 words. It stays empty when there is no buffer, and UploadSourceAttributes
        // then does nothing.
        if (source != nullptr)
            m_SourceUpload.resize_initialized(size_t(source->GetCount() * source->GetStride() / 4), 0u);
    }
}

// Adds up the spawns, then records the frame's work by step: counter reset 0, attribute upload 1,
// initialize 3, updates from 4 on, and after them outputs and counter copies. A culled frame still
// simulates but skips camera sorting and outputs.
void VFXParticleSystem::Update(const VFXFrameData& frame, VFXCommandList& list, VFXCommandList& renderList)
{
    const VFXSystemDesc& desc = GetDesc();
    const uint32_t capacity = desc.capacity;
    // Each input's whole spawns; a negative count spawns nothing.
    uint64_t spawned = 0;
    for (uint32_t input : m_SpawnerInputs)
    {
        const VFXEventAttributeData* data = m_Owner.GetCPUBuffer(input);
        const uint32_t* words = data != nullptr ? data->GetElement(0) : nullptr;
        const float count = words != nullptr ? std::bit_cast<float>(words[0]) : 0.0f;
        // The count is cut to whole particles: 2.7 spawns 2 and 0.9 spawns none, and NaN fails the
        // comparison. Values from 2^32 on are capped, because converting them to uint32_t would be
        // undefined, and the 64-bit sum keeps several inputs from wrapping.
        if (count >= 1.0f)
            spawned += count >= 4294967296.0f ? 0xFFFFFFFFu : uint32_t(count);
    }
    m_NbSpawned = uint32_t(std::min<uint64_t>(spawned, 0xFFFFFFFFu));
    // Without killing, slots are never reused, so spawns are limited to the free rest. With
    // capacity 100, 90 already used and 25 requested, 10 are spawned.
    if (!m_HasKill)
        m_NbSpawned = std::min(m_NbSpawned, capacity > m_SpawnIndex ? capacity - m_SpawnIndex : 0u);
    // The index moves on now, before the initialize command runs; InitializeSpawned subtracts
    // m_NbSpawned to get back to the first new slot.
    m_SpawnIndex += m_NbSpawned;
    m_Seed = frame.seed;
    m_Culled = frame.culled;

    // Step 0 puts the reset ahead of the initialize and update tasks, so the counters start this
    // frame's work from zero.
    if ((m_IndirectDraw && m_UpdateCount > 0) || !m_EventListOuts.empty())
        list.Record<uint8_t>(MakeCommandKey(0), &VFXParticleSystem::ResetCounters, this, m_Culled ? 1 : 0);
    // A system fed by GPU events initializes on each frame, because the number of events is known
    // only on the GPU.
    if (m_InitCount >= 1 && (m_NbSpawned != 0 || m_ReadsGPUEvents))
    {
        if (m_SourceAttributeMapping >= 0)
        {
            for (size_t i = 0; i < m_SpawnerInputs.size() && i < m_SourceCopyLists.size(); ++i)
                if (const VFXEventAttributeData* source = m_Owner.GetCPUBuffer(m_SpawnerInputs[i]))
                    VFXEventAttributeData::ApplyBufferCopyList(m_SourceCopyLists[i], *source, 0, m_SourceUpload.data(), m_SourceUpload.size(), uint32_t(i));
            // The command gets a pointer to the member, not a copy of the words, so m_SourceUpload
            // must not be resized or refilled until the list has run.
            list.Record<const dynamic_array<uint32_t>*>(MakeCommandKey(1), &VFXParticleSystem::UploadSourceAttributes, this, &m_SourceUpload);
        }
        list.Record(MakeCommandKey(3), m_ReadsGPUEvents ? &VFXParticleSystem::InitializeFromGPUEvents : &VFXParticleSystem::InitializeSpawned, this);
    }
    VFXManager* manager = GetVFXManager();
    for (uint32_t i = 0; i < m_UpdateCount; ++i)
    {
        const VFXTaskDesc& task = desc.tasks[m_InitCount + i];
        if (task.type == kVFXTaskCameraSortUpdate)
        {
            // Sorting by camera distance serves drawing alone, so a culled frame can do without
            // it.
            if (m_Culled)
                continue;
            // This step goes into the render list because it needs the current camera, which
            // RunUpdateTask asks for as it executes. Key 0 puts it ahead of the sort at key 1.
            renderList.Record(0, &VFXParticleSystem::RunUpdateTask, this, UpdateStep{i, true});
            if (manager != nullptr)
                manager->SortParticles(renderList, 1, GetBuffer(m_SortBufferA), GetBuffer(m_SortBufferB), GetBuffer(m_IndirectBuffer), GetParticleCount(),
                                       m_HasKill ? GetBuffer(m_DeadListCount) : nullptr);
        }
        else
            list.Record(MakeCommandKey(4 + i), &VFXParticleSystem::RunUpdateTask, this, UpdateStep{i, false});
    }
    // The last update uses step m_UpdateCount + 3, so the dead count is copied after all updates
    // have run.
    if (m_HasKill)
        list.Record(MakeCommandKey(m_UpdateCount + 5), &VFXParticleSystem::CopyDeadCount, this);
    if (!m_Culled)
        RecordOutputs(list);
    if (manager != nullptr)
    {
        VFXIndirectArgsTable& table = manager->GetIndirectArgs();
        for (uint32_t buffer : m_EventListOuts)
        {
            uint32_t& head = m_Owner.GetBufferArgsHead(buffer);
            const uint32_t record = table.Allocate();
            // The new record stores the buffer's previous head and then becomes the head itself,
            // which chains the records that feed one event buffer. If the head was 7 and record 9
            // is allocated, record 9 holds 7 and the head becomes 9.
            table.GetRecord(record) = {-1, int32_t(head), 0, 0};
            head = record;
            // Two numbers share one word: the buffer in the low 16 bits and the record from bit 18
            // up. This holds for records below 16384 and buffer indices below 65536.
            list.Record<uint32_t>(MakeCommandKey(m_UpdateCount + 6), &VFXParticleSystem::CopyEventCount, this, (record << 18) | (buffer & 0xFFFFu));
        }
    }
}

// Prepares kernel 0 of the task's compute shader with its values, buffers and baked texture. Null
// means there is nothing to run, and the callers return without a dispatch. Values that belong to
// one kind of dispatch are set by the caller afterwards.
ComputeShader* VFXParticleSystem::BindComputeTask(const VFXTaskDesc& task)
{
    ComputeShader* shader = ResolveComputeShader(task);
    if (shader == nullptr || shader->GetKernelCount() == 0)
        return nullptr;
    VisualEffectAsset& asset = m_Owner.GetAsset();
    BindVFXComputeValues(*shader, 0, task.values, asset.GetInfos().m_Expressions.m_Expressions, m_Owner.GetValues());
    for (const VFXMapping& mapping : task.buffers)
    {
        ComputeBuffer* buffer = GetBuffer(mapping.index);
        // A buffer that is missing or has no device buffer is bound as 0, which replaces whatever
        // the shader had under that name before.
        shader->SetBufferParam(0, mapping.nameId, buffer != nullptr && buffer->GetGfxBuffer() != nullptr ? int32_t(buffer->GetBufferID()) : 0, false);
    }
    Texture2D* baked = m_Owner.GetBakedTexture();
    shader->SetTextureParam(0, Name("bakedTexture"), baked != nullptr ? int32_t(baked->GetTextureID().m_ID) : 0, 2, 0, false, false);
    return shader;
}

void VFXParticleSystem::ResetCounters(VFXSystem* system, const void* parameters)
{
    VFXParticleSystem& self = *static_cast<VFXParticleSystem*>(system);
    const bool culled = *static_cast<const uint8_t*>(parameters) != 0;
    // Event counters are cleared on culled frames too, since updates still run then. The indirect
    // counter below is left alone on such frames, which record no outputs to read it.
    for (uint32_t buffer : self.m_EventListOuts)
        if (ComputeBuffer* events = self.GetBuffer(int32_t(buffer)))
            events->SetCounterValue(0);
    if (!culled && self.m_IndirectDraw)
        if (ComputeBuffer* indirect = self.GetBuffer(self.m_IndirectBuffer))
            indirect->SetCounterValue(0);
}

void VFXParticleSystem::UploadSourceAttributes(VFXSystem* system, const void* parameters)
{
    VFXParticleSystem& self = *static_cast<VFXParticleSystem*>(system);
    const dynamic_array<uint32_t>* words;
    // The parameter block holds the address of the word array, so what is copied out here is the
    // pointer.
    std::memcpy(&words, parameters, sizeof(words));
    ComputeBuffer* source = self.GetBuffer(self.GetDesc().buffers[self.m_SourceAttributeMapping].index);
    // The upload is limited to the smaller of the array and the GPU buffer, so it never writes
    // past the buffer's end.
    if (source != nullptr && !words->empty())
        source->SetData(words->data(), std::min<size_t>(words->size() * 4, size_t(source->GetCount() * source->GetStride())), 0);
}

// Runs the first task with a spawn count known on the CPU. Update records it only when m_InitCount
// is at least 1, so task 0 is an initialize task.
void VFXParticleSystem::InitializeSpawned(VFXSystem* system, const void*)
{
    VFXParticleSystem& self = *static_cast<VFXParticleSystem*>(system);
    const VFXTaskDesc& task = self.GetDesc().tasks[0];
    ComputeShader* shader = self.BindComputeTask(task);
    if (shader == nullptr)
        return;
    const VFXDispatchSize size = VFXManager::ComputeDispatchSize(self.m_NbSpawned);
    SetVFXComputeUint(*shader, "nbSpawned", self.m_NbSpawned);
    // Passes the first slot of this batch: with 30 particles before and 10 new ones, m_SpawnIndex
    // is already 40 and the shader gets 30.
    SetVFXComputeUint(*shader, "spawnIndex", self.m_SpawnIndex - self.m_NbSpawned);
    SetVFXComputeUint(*shader, "dispatchWidth", size.x);
    SetVFXComputeUint(*shader, "systemSeed", self.m_Seed);
    shader->Dispatch(0, int(size.x), int(size.y), 1, nullptr);
}

// Counterpart of InitializeSpawned for systems fed by GPU events. The dispatch size comes from an
// argument record on the GPU, so the CPU passes the capacity and the record's number rather than a
// count.
void VFXParticleSystem::InitializeFromGPUEvents(VFXSystem* system, const void*)
{
    VFXParticleSystem& self = *static_cast<VFXParticleSystem*>(system);
    VFXManager* manager = GetVFXManager();
    ComputeShader* shader = manager != nullptr ? self.BindComputeTask(self.GetDesc().tasks[0]) : nullptr;
    if (shader == nullptr || self.m_EventList < 0)
        return;
    // The head of the event buffer's record chain is read as the command runs, so it reflects
    // records that were chained after this command was recorded.
    const uint32_t record = self.m_Owner.GetBufferArgsHead(uint32_t(self.m_EventList));
    VFXIndirectArgsTable& table = manager->GetIndirectArgs();
    SetVFXComputeUint(*shader, "systemSeed", self.m_Seed);
    SetVFXComputeUint(*shader, "nbMax", self.GetDesc().capacity);
    SetVFXComputeUint(*shader, "offsetInAdditionalOutput", record);
    ComputeBuffer* additional = table.GetAdditionalBuffer();
    shader->SetBufferParam(0, Name("inputAdditional"), additional != nullptr ? int32_t(additional->GetBufferID()) : 0, false);
    ComputeBuffer* arguments = table.GetIndirectArgsBuffer();
    // A head outside the table names no record, and nothing is dispatched.
    if (arguments != nullptr && record < table.GetCapacity())
        shader->DispatchIndirect(0, arguments->GetGfxBuffer(), VFXIndirectArgsTable::kArgsRecordSize * record, nullptr);
}

void VFXParticleSystem::RunUpdateTask(VFXSystem* system, const void* parameters)
{
    VFXParticleSystem& self = *static_cast<VFXParticleSystem*>(system);
    UpdateStep step;
    std::memcpy(&step, parameters, sizeof(step));
    // Update has already advanced the spawn index, so particles spawned in this frame are counted.
    // With none, the shader is not even bound.
    const uint32_t count = self.GetParticleCount();
    if (count == 0)
        return;
    ComputeShader* shader = self.BindComputeTask(self.GetDesc().tasks[self.m_InitCount + step.index]);
    if (shader == nullptr)
        return;
    const VFXDispatchSize size = VFXManager::ComputeDispatchSize(count);
    SetVFXComputeUint(*shader, "nbMax", count);
    // The particles are spread over a two-dimensional dispatch, so the shader is told its width
    // along with the count.
    SetVFXComputeUint(*shader, "dispatchWidth", size.x);
    SetVFXComputeUint(*shader, "systemSeed", self.m_Seed);
    if (step.withCamera)
    {
        VFXManager* manager = GetVFXManager();
        Camera* camera = manager != nullptr ? manager->GetCurrentCamera() : nullptr;
        // The origin is used when there is no camera, or when its game object or transform is
        // missing, so the parameter is always set.
        Vector3f position(0, 0, 0);
        if (camera != nullptr && camera->GetGameObject() != nullptr)
            if (Transform* transform = camera->GetGameObject()->QueryComponent<Transform>())
                position = transform->GetPosition();
        shader->SetVectorParam(Name("cameraPosition"), 12, &position, false);
    }
    shader->Dispatch(0, int(size.x), int(size.y), 1, nullptr);
}

void VFXParticleSystem::CopyDeadCount(VFXSystem* system, const void*)
{
    VFXParticleSystem& self = *static_cast<VFXParticleSystem*>(system);
    ComputeBuffer::CopyCount(self.GetBuffer(self.m_DeadList), self.GetBuffer(self.m_DeadListCount), 0);
}

// Unpacks the word built in Update. Record 5 with buffer 3 was packed as 0x140003: the low 16 bits
// give buffer 3, and shifting right by 16 gives 0x14, which is byte 20, or 4 x 5. Masking with ~3u
// keeps the offset on a word boundary.
void VFXParticleSystem::CopyEventCount(VFXSystem* system, const void* parameters)
{
    VFXParticleSystem& self = *static_cast<VFXParticleSystem*>(system);
    uint32_t packed;
    std::memcpy(&packed, parameters, 4);
    VFXManager* manager = GetVFXManager();
    if (manager != nullptr)
        ComputeBuffer::CopyCount(self.GetBuffer(int32_t(packed & 0xFFFFu)), manager->GetIndirectArgs().GetInputGpuBuffer(), (packed >> 16) & ~3u);
}

// Grows the box by the system's own bounds. Both centre and size must be mapped and readable,
// otherwise the box is left as it was.
void VFXParticleSystem::EncapsulateBounds(VFXBounds& bounds)
{
    if (m_BoundsCenterValue == -1 || m_BoundsSizeValue == -1)
        return;
    const uint32_t* center = GetValuePointer(m_BoundsCenterValue, 3);
    const uint32_t* size = GetValuePointer(m_BoundsSizeValue, 3);
    if (center == nullptr || size == nullptr)
        return;
    // Half the size goes to either side of the centre: centre 1 and size 4 stretch the axis to
    // cover -1 to 3. The box is widened where needed and never shrunk.
    for (int axis = 0; axis < 3; ++axis)
    {
        const float c = std::bit_cast<float>(center[axis]);
        const float s = std::bit_cast<float>(size[axis]);
        (&bounds.min.x)[axis] = std::min((&bounds.min.x)[axis], c - s / 2.0f);
        (&bounds.max.x)[axis] = std::max((&bounds.max.x)[axis], c + s / 2.0f);
    }
}
