/*
 * Creates the system that matches a description's type and gives systems their shared lookups of
 * mappings, values, buffers and task processors. Create validates the description first and leaves
 * Init to the caller, who owns the result. The lookups report a missing item as -1 or null, so
 * callers must check before use.
 */
#include "Modules/VFX/Public/VFXSystem.h"

#include "Modules/VFX/Public/VFXMeshSystem.h"
#include "Modules/VFX/Public/VFXParticleSystem.h"
#include "Modules/VFX/Public/VFXSpawnerSystem.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Shaders/Asset/ComputeShader.h"
#include "Runtime/Shaders/Asset/Shader.h"
#include "Runtime/Utilities/Word.h"

// Returns the position in the list, not the mapped index; with duplicate names the first match
// wins.
int32_t FindVFXMapping(const dynamic_array<VFXMapping>& mappings, int32_t nameId)
{
    for (size_t i = 0; i < mappings.size(); ++i)
        if (mappings[i].nameId == nameId)
            return int32_t(i);
    return -1;
}

int32_t FindVFXMappedIndex(const dynamic_array<VFXMapping>& mappings, int32_t nameId)
{
    const int32_t i = FindVFXMapping(mappings, nameId);
    return i < 0 ? -1 : mappings[i].index;
}

VFXSystem* VFXSystem::Create(IVFXSystemOwner& owner, uint32_t systemIndex)
{
    VisualEffectAsset& asset = owner.GetAsset();
    // Done before the index check, so cached processors are dropped even when no system is made.
    asset.InvalidateTaskProcessors();
    if (systemIndex >= asset.GetSystems().size())
        return nullptr;
    const VFXSystemDesc& desc = asset.GetSystem(systemIndex);
    switch (desc.type)
    {
        case kVFXSystemSpawner:
            return VFXSpawnerSystem::Validate(desc, owner) ? new VFXSpawnerSystem(owner, systemIndex) : nullptr;
        case kVFXSystemParticle:
            return VFXParticleSystem::Validate(desc, owner) ? new VFXParticleSystem(owner, systemIndex) : nullptr;
        case kVFXSystemMesh:
            return VFXMeshSystem::Validate(desc) ? new VFXMeshSystem(owner, systemIndex) : nullptr;
        default:
            ErrorString(FormatString("Invalid system type: %d", desc.type).c_str());
            return nullptr;
    }
}

// The layer fills the upper 16 bits and the step the lower 16, so keys compare by layer first.
// Layer 2 with step 5 gives 0x00020005; a layer of 0xFFFFFFFF counts as 0.
uint32_t VFXSystem::MakeCommandKey(uint32_t step) const
{
    const uint32_t layer = GetDesc().layer;
    return (step & 0xFFFFu) | (layer == 0xFFFFFFFFu ? 0u : layer << 16);
}

uint32_t* VFXSystem::GetValuePointer(int32_t expressionIndex, uint32_t words) const
{
    const dynamic_array<VFXExpression>& expressions = m_Owner.GetAsset().GetInfos().m_Expressions.m_Expressions;
    // The sign is tested before the cast, because -1 as size_t would be a huge index.
    if (expressionIndex < 0 || size_t(expressionIndex) >= expressions.size())
        return nullptr;
    return m_Owner.GetValues().GetWords(expressions[expressionIndex].valueIndex, words);
}

ComputeBuffer* VFXSystem::GetBuffer(int32_t bufferIndex) const
{
    return bufferIndex >= 0 && size_t(bufferIndex) < m_Owner.GetGPUBufferCount() ? m_Owner.GetGPUBuffer(uint32_t(bufferIndex)) : nullptr;
}

// Loads the processor on first use and keeps it on the task. An instance id of 0 means none, and
// while the cache stays null each call tries the load again.
Object* VFXSystem::ResolveProcessor(const VFXTaskDesc& task)
{
    if (task.cachedProcessor == nullptr && task.processor.GetInstanceID() != 0)
        VisualEffectAsset::CacheTaskProcessor(task, Object::FindOrLoad(task.processor.GetInstanceID(), false));
    return task.cachedProcessor;
}

ComputeShader* VFXSystem::ResolveComputeShader(const VFXTaskDesc& task)
{
    Object* object = ResolveProcessor(task);
    // The class check guards the static cast: a processor of another class gives null.
    return object != nullptr && object->Is<ComputeShader>() ? static_cast<ComputeShader*>(object) : nullptr;
}

Shader* VFXSystem::ResolveShader(const VFXTaskDesc& task)
{
    Object* object = ResolveProcessor(task);
    return object != nullptr && object->Is<Shader>() ? static_cast<Shader*>(object) : nullptr;
}
