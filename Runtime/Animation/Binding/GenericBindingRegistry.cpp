#include "Runtime/Animation/Binding/GenericBindingRegistry.h"

#include <cmath>

#include "Runtime/Animation/Binding/CurveBinding.h"
#include "Runtime/Animation/Evaluation/HumanNames.h"
#include "Runtime/BaseClasses/Component.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/TypeRegistry.h"
#include "Runtime/Memory/MemoryLabels.h"
#include "Runtime/Utilities/CRC32.h"

namespace kolvex
{
namespace
{
constexpr int32_t kRegistryAnimatorTypeID = 95;
constexpr int32_t kRegistryTransformTypeID = 4;

void RegisterThroughRegistry(const TypeRecord* type, int bindingType, KolvexAnimation::IGenericBinding* binding)
{
    GetGenericBindingRegistry().RegisterCustomBinding(type, bindingType, binding);
}
} // namespace

GenericBindingRegistry::GenericBindingRegistry() : m_CustomBindings(kMemAnimation), m_IsActiveHash(CRC32::ComputeText("m_IsActive"))
{
}

void GenericBindingRegistry::RegisterCustomBinding(const TypeRecord* type, int handlerIndex, KolvexAnimation::IGenericBinding* handler)
{
    if (type == nullptr || handlerIndex <= 0 || handlerIndex >= kHandlerSlotCount || handlerIndex == kHumanoidCurveType)
        return;
    for (size_t i = 0; i < m_CustomBindings.size(); ++i)
    {
        if (m_CustomBindings[i].type == type && m_CustomBindings[i].handlerIndex == handlerIndex)
        {
            m_CustomBindings.erase(m_CustomBindings.begin() + i);
            break;
        }
    }
    if (handler != nullptr)
        m_CustomBindings.push_back({type, handlerIndex});
    m_Handlers[handlerIndex] = handler;
}

KolvexAnimation::IGenericBinding* GenericBindingRegistry::GetHandler(int handlerIndex) const
{
    return handlerIndex >= 0 && handlerIndex < kHandlerSlotCount ? m_Handlers[handlerIndex] : nullptr;
}

GenericBinding GenericBindingRegistry::CreateTransformBinding(const core::string& path, uint32_t kind) const
{
    GenericBinding binding;
    binding.path = CRC32::ComputeText(path.c_str());
    binding.attribute = kind;
    binding.typeID = kRegistryTransformTypeID;
    return binding;
}

GenericBinding GenericBindingRegistry::CreateGenericBinding(const core::string& path, const TypeRecord* type, int32_t script, const core::string& attribute,
                                                            bool isObjectReference) const
{
    GenericBinding binding;
    binding.path = CRC32::ComputeText(path.c_str());
    binding.attribute = CRC32::ComputeText(attribute.c_str());
    binding.script = script;
    binding.isPPtrCurve = isObjectReference ? 1 : 0;
    if (type == nullptr)
        return binding;
    binding.typeID = type->persistentTypeID;
    if (binding.typeID == kRegistryAnimatorTypeID)
    {
        const int32_t human = human::FindHumanCurveIndex(binding.attribute);
        if (human >= 0)
        {
            binding.attribute = uint32_t(human);
            binding.customType = kHumanoidCurveType;
            return binding;
        }
    }
    for (const CustomBindingEntry& entry : m_CustomBindings)
    {
        KolvexAnimation::IGenericBinding* handler = m_Handlers[entry.handlerIndex];
        if (handler == nullptr || !type->IsDerivedFrom(entry.type))
            continue;
        KolvexAnimation::BoundCurveRecord record;
        record.isObjectReference = binding.isPPtrCurve;
        if (handler->GenerateBinding(attribute.c_str(), isObjectReference, record))
        {
            binding.attribute = record.attributeHash;
            binding.customType = uint8_t(entry.handlerIndex);
            break;
        }
    }
    return binding;
}

const TypeRecord* GenericBindingRegistry::BindCustomOrActive(const GenericBinding& binding, GameObject& gameObject, BoundCurve& bound) const
{
    bound = BoundCurve();
    if (binding.customType != 0 && binding.customType != kHumanoidCurveType)
    {
        KolvexAnimation::IGenericBinding* handler = GetHandler(binding.customType);
        const TypeRecord* type = FindTypeByPersistentID(binding.typeID);
        Nuvro::Component* component = type != nullptr ? gameObject.QueryComponentByType(type) : nullptr;
        if (handler == nullptr || component == nullptr)
            return nullptr;
        KolvexAnimation::BoundCurveRecord record;
        record.attributeHash = binding.attribute;
        record.isObjectReference = binding.isPPtrCurve;
        record.target = component;
        int32_t index = -1;
        const TypeRecord* valueType = handler->GetBoundValue(component, record, index);
        if (valueType == nullptr)
            return nullptr;
        record.propertyIndex = index;
        bound.customBinding = handler;
        bound.record = record;
        bound.target = component;
        bound.targetInstanceID = component->GetInstanceID();
        return valueType;
    }
    // The animated root's own active state is never bound here.
    if (binding.typeID == gameObject.GetTypeInfo()->persistentTypeID && binding.attribute == m_IsActiveHash && binding.path != 0 && !binding.isPPtrCurve)
    {
        bound.kind = kBindGameObjectActive;
        bound.target = &gameObject;
        bound.targetInstanceID = gameObject.GetInstanceID();
        return FindTypeByName("bool");
    }
    return nullptr;
}

float GenericBindingRegistry::GetFloat(const BoundCurve& bound) const
{
    switch (bound.kind)
    {
        case kBindFloat:
        case kBindBool:
        case kBindInt:
        case kBindEnum:
            return GetBoundFieldValue(bound.address, bound.kind);
        case kBindGameObjectActive:
            return static_cast<const GameObject*>(bound.target)->IsActive() ? 1.0f : 0.0f;
        default:
            return bound.customBinding != nullptr ? bound.customBinding->GetFloatValue(bound.record) : 0.0f;
    }
}

bool GenericBindingRegistry::SetFloat(const BoundCurve& bound, float value) const
{
    switch (bound.kind)
    {
        case kBindFloat:
        case kBindBool:
        case kBindInt:
        case kBindEnum:
            return SetBoundFieldValue(bound.address, bound.kind, value);
        case kBindGameObjectActive:
            static_cast<GameObject*>(bound.target)->SetActive(std::fabs(value) > 0.001f);
            return false;
        default:
            if (bound.customBinding != nullptr)
                bound.customBinding->SetFloatValue(bound.record, value);
            return false;
    }
}

bool GenericBindingRegistry::IsHumanoidCurveBinding(const GenericBinding& binding)
{
    return binding.typeID == kRegistryAnimatorTypeID && binding.customType == kHumanoidCurveType;
}

GenericBindingRegistry& GetGenericBindingRegistry()
{
    static GenericBindingRegistry* registry = new GenericBindingRegistry();
    return *registry;
}

void InstallGenericBindingRegistrar()
{
    KolvexAnimation::SetPropertyBindingRegistrar(&RegisterThroughRegistry);
}

void RemoveGenericBindingRegistrar()
{
    KolvexAnimation::SetPropertyBindingRegistrar(nullptr);
}
} // namespace kolvex
