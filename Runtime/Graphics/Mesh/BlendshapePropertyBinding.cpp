/*
 * Connects float animation curves to blend-shape weights in two steps. GenerateBinding turns the
 * attribute text into a hash, and GetBoundValue looks that hash up in the target's mesh to give a
 * channel index. GetFloatValue and SetFloatValue then work from the record's target and
 * propertyIndex alone, without another search. The one shared instance is created and registered
 * by RegisterBlendshapePropertyBinding and taken back by CleanupBlendshapePropertyBinding.
 */
#include "Runtime/Graphics/Mesh/BlendshapePropertyBinding.h"

#include <cstdlib>
#include <cstring>

#include "Runtime/BaseClasses/CoreTypeRegistration.h"
#include "Runtime/Graphics/Mesh/SkinnedMeshRenderer.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Utilities/CRC32.h"

namespace
{
// Owned by the register and cleanup functions below; non-null means the binding is registered.
BlendshapePropertyBinding* s_BlendshapeBinding = nullptr;

constexpr char kBlendShapePrefix[] = "blendShape.";
constexpr char kBlendShapeWeightsPath[] = "m_BlendShapeWeights.Array.data[";

// Gives null both for a null target and for an object of another class, so callers need a single
// test.
SkinnedMeshRenderer* AsSkinned(Object* target)
{
    return target != nullptr && target->IsDerivedFrom(SkinnedMeshRenderer::GetTypeStatic()) ? static_cast<SkinnedMeshRenderer*>(target) : nullptr;
}
} // namespace

float BlendshapePropertyBinding::GetFloatValue(const KolvexAnimation::BoundCurveRecord& record) const
{
    SkinnedMeshRenderer* renderer = AsSkinned(record.target);
    return renderer != nullptr ? renderer->GetBlendShapeWeight(uint32_t(record.propertyIndex)) : 0.0f;
}

void BlendshapePropertyBinding::SetFloatValue(const KolvexAnimation::BoundCurveRecord& record, float value) const
{
    if (SkinnedMeshRenderer* renderer = AsSkinned(record.target))
        renderer->SetBlendShapeWeight(uint32_t(record.propertyIndex), value);
}

// The record is written only on success. "blendShape.Smile" stores the hash of "Smile", and the
// bare prefix stores the hash of an empty name, which a channel without a name can match.
bool BlendshapePropertyBinding::GenerateBinding(const char* attribute, bool isObjectReference, KolvexAnimation::BoundCurveRecord& record) const
{
    const size_t prefix = sizeof(kBlendShapePrefix) - 1;
    if (isObjectReference || std::strncmp(attribute, kBlendShapePrefix, prefix) != 0)
        return false;
    record.attributeHash = CRC32::ComputeText(attribute + prefix);
    return true;
}

const TypeRecord* BlendshapePropertyBinding::GetBoundValue(Object* target, const KolvexAnimation::BoundCurveRecord& record, int32_t& index) const
{
    SkinnedMeshRenderer* renderer = AsSkinned(target);
    Mesh* mesh = renderer != nullptr ? renderer->GetMesh() : nullptr;
    if (mesh == nullptr)
        return nullptr;
    const std::vector<MeshBlendShapeChannel>& channels = mesh->GetBlendShapes().channels;
    // The first channel with the hash wins when several share it; index is left as it was if none
    // matches.
    for (size_t i = 0; i < channels.size(); ++i)
        if (channels[i].nameHash == record.attributeHash)
        {
            index = int32_t(i);
            return GetCoreValueType("float");
        }
    return nullptr;
}

core::string BlendshapePropertyBinding::GetSerializedPropertyName(const KolvexAnimation::BoundCurveRecord& record) const
{
    // The prefix takes 31 characters, an int at most 11, and the bracket and terminator 2, so at
    // most 44 of the 64 bytes are used.
    char text[64];
    std::snprintf(text, sizeof(text), "%s%d]", kBlendShapeWeightsPath, int(record.propertyIndex));
    return core::string(text);
}

core::string BlendshapePropertyBinding::GetCurveAttributeForPropertyPath(Object* target, const char* propertyPath)
{
    const size_t prefix = sizeof(kBlendShapeWeightsPath) - 1;
    if (propertyPath == nullptr || std::strncmp(propertyPath, kBlendShapeWeightsPath, prefix) != 0)
        return core::string();
    const long index = std::strtol(propertyPath + prefix, nullptr, 10);
    SkinnedMeshRenderer* renderer = AsSkinned(target);
    Mesh* mesh = renderer != nullptr ? renderer->GetMesh() : nullptr;
    if (mesh == nullptr)
        return core::string();
    // A negative index such as data[-1] gives the bare prefix, with no channel name after it.
    if (index < 0)
        return core::string(kBlendShapePrefix);
    const std::vector<MeshBlendShapeChannel>& channels = mesh->GetBlendShapes().channels;
    if (size_t(index) >= channels.size())
        return core::string();
    core::string attribute(kBlendShapePrefix);
    attribute += channels[size_t(index)].name;
    return attribute;
}

void RegisterBlendshapePropertyBinding()
{
    if (GetAnimationInterface() == nullptr || s_BlendshapeBinding != nullptr)
        return;
    s_BlendshapeBinding = NuvroNew<BlendshapePropertyBinding>(kMemAnimation);
    KolvexAnimation::RegisterPropertyBinding(SkinnedMeshRenderer::GetTypeStatic(), BlendshapePropertyBinding::kBindingType, s_BlendshapeBinding);
}

void CleanupBlendshapePropertyBinding()
{
    if (s_BlendshapeBinding == nullptr)
        return;
    // Unregistered before it is deleted, so the animation side is not left with a pointer to freed
    // memory.
    KolvexAnimation::RegisterPropertyBinding(SkinnedMeshRenderer::GetTypeStatic(), BlendshapePropertyBinding::kBindingType, nullptr);
    NuvroDelete(s_BlendshapeBinding, kMemAnimation);
    s_BlendshapeBinding = nullptr;
}

BlendshapePropertyBinding* GetBlendshapePropertyBinding() { return s_BlendshapeBinding; }
