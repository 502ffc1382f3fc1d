/*
 * Turns curve descriptions into hashed keys and binds those keys to live objects.
 * CreateGenericBinding settles once, from the strings, whether a curve is a humanoid one, belongs
 * to a custom handler or is a plain field; Bind later works from the hashes alone and fills a
 * BoundCurve, which the get and set methods read. Field offsets come from property tables built on
 * first use and cached per engine class or script class. The tables belong to the registry, the
 * handlers do not. Script tables are dropped before the script domain unloads.
 */
#include "Runtime/Animation/Binding/GenericBindingRegistry.h"

#include <cmath>

#include "Runtime/Animation/Binding/ClipBindingSet.h"
#include "Runtime/Animation/Binding/CurveBinding.h"
#include "Runtime/Animation/Evaluation/HumanNames.h"
#include "Runtime/BaseClasses/Component.h"
#include "Runtime/BaseClasses/CoreTypeRegistration.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/TypeRegistry.h"
#include "Runtime/Memory/MemoryLabels.h"
#include "Runtime/Misc/GlobalCallbacks.h"
#include "Runtime/Nova/NovaBehaviour.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "Runtime/Serialization/ObjectSerialization.h"
#include "Runtime/Serialization/TypeTree.h"
#include "Runtime/Serialization/TypeTreeTransfer.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/CRC32.h"
#include "Platform/ScriptRuntime/ScriptMetadata.h"
#include "Platform/ScriptRuntime/ScriptObject.h"

namespace kolvex
{
namespace
{
constexpr int32_t kRegistryAnimatorTypeID = 95;
constexpr int32_t kRegistryTransformTypeID = 4;

constexpr int kNotifyWrittenLoadMode = 16;

GenericBindingRegistry* s_GenericBindingRegistry = nullptr;

// Has the signature the engine core's registrar expects. It goes through the getter, so a
// registration creates the registry if there is none yet.
void RegisterThroughRegistry(const TypeRecord* type, int bindingType, ::KolvexAnimation::IGenericBinding* binding)
{
    GetGenericBindingRegistry().RegisterCustomBinding(type, bindingType, binding);
}

void ClearRegistryScriptTables()
{
    // Tests the pointer instead of calling the getter, so a domain unload does not create a
    // registry just to clear it.
    if (s_GenericBindingRegistry != nullptr)
        s_GenericBindingRegistry->ClearScriptTables();
}

// The script behaviour on the game object that runs the script asset.
NovaBehaviour* FindBehaviourRunningScript(GameObject& gameObject, int32_t script)
{
    // Components are searched in order and the first match wins: when two behaviours on one object
    // run the same script, the second is not reached.
    for (size_t i = 0; i < gameObject.GetComponentCount(); ++i)
    {
        Nuvro::Component* component = gameObject.GetComponentAt(i);
        if (component != nullptr && component->Is<NovaBehaviour>())
        {
            NovaBehaviour* behaviour = static_cast<NovaBehaviour*>(component);
            if (behaviour->GetManagedReference().GetScriptID() == script)
                return behaviour;
        }
    }
    return nullptr;
}

Object* TargetComponent(const GenericBinding& binding, GameObject& gameObject)
{
    const TypeRecord* type = FindTypeByPersistentID(binding.typeID);
    if (type == nullptr)
        return nullptr;
    // Script components share one engine class, so the type alone cannot pick the right one; the
    // key's script ID does.
    if (type == NovaBehaviour::GetTypeStatic())
        return FindBehaviourRunningScript(gameObject, binding.script);
    return gameObject.QueryComponentByType(type);
}

bool IsScriptComponentClass(const TypeRecord* type)
{
    const TypeRecord* behaviour = NovaBehaviour::GetTypeStatic();
    return type == behaviour || (behaviour->runtimeTypeIndex != kUnassignedRuntimeTypeIndex && type->IsDerivedFrom(behaviour));
}

// Whether the class of the script asset has a field of that name holding an enumeration.
bool ScriptFieldIsEnumeration(int32_t script, const char* name)
{
    ScriptClassOfScript resolver = GetClipBindingScriptResolver();
    // With no script or no resolver the answer is no, and the key is simply not marked as an
    // integer curve.
    if (script == 0 || resolver == nullptr)
        return false;
    const ScriptRuntime::Class* klass = static_cast<const ScriptRuntime::Class*>(resolver(script));
    const ScriptRuntime::Field* field = klass != nullptr ? ScriptRuntime::FindField(klass, name) : nullptr;
    return field != nullptr && field->type.klass != nullptr && (field->type.klass->kind & ScriptRuntime::kKindEnum) != 0;
}

// Script field classes that stand for engine objects; behaviours and the root class
// are refused by the table builder.
const TypeRecord* NativeClassOfScriptField(ScriptingClassPtr klass)
{
    return Scripting::GetNativeTypeForScriptClass(klass);
}

void FreeTables(dynamic_array<PropertyTable*>& tables)
{
    // The engine array has null slots for classes not bound yet. The array itself is emptied too,
    // so a caller that needs its slots must size it again.
    for (PropertyTable* table : tables)
        if (table != nullptr)
            NuvroDelete(table, kMemAnimation);
    tables.clear();
}
} // namespace

GenericBindingRegistry::GenericBindingRegistry()
    : m_CustomBindings(kMemAnimation), m_EngineTables(kMemAnimation), m_ScriptTables(kMemAnimation), m_IsActiveHash(CRC32::ComputeText("m_IsActive"))
{
    const TypeRegistry* types = GetTypeRegistry();
    // One null slot per runtime type index. Without a type registry the array starts empty and
    // EngineTable grows it on demand.
    m_EngineTables.resize_initialized(types != nullptr ? types->GetTypeCount() : 0, nullptr);
    GetGlobalCallbacks().beforeDomainUnload.Register(&ClearRegistryScriptTables);
}

GenericBindingRegistry::~GenericBindingRegistry()
{
    // The callback is withdrawn before the tables go, so no unload can reach a registry that is
    // being destroyed.
    GetGlobalCallbacks().beforeDomainUnload.Unregister(&ClearRegistryScriptTables);
    ClearAllTables();
}

void GenericBindingRegistry::ClearScriptTables()
{
    FreeTables(m_ScriptTables);
}

void GenericBindingRegistry::ClearAllTables()
{
    FreeTables(m_ScriptTables);
    // FreeTables empties the array, so the count is taken first and the slots are put back as
    // null.
    const size_t count = m_EngineTables.size();
    FreeTables(m_EngineTables);
    m_EngineTables.resize_initialized(count, nullptr);
}

void GenericBindingRegistry::RegisterCustomBinding(const TypeRecord* type, int handlerIndex, ::KolvexAnimation::IGenericBinding* handler)
{
    // Index 0 is refused because a custom type of 0 in a key means no handler, and 8 because it
    // marks humanoid curves. Usable indices are 1 to 39 without 8.
    if (type == nullptr || handlerIndex <= 0 || handlerIndex >= kHandlerSlotCount || handlerIndex == kHumanoidCurveType)
        return;
    // An earlier entry for the same pair is removed first, so registering again makes no duplicate
    // but moves the class to the end of the order in which handlers are asked.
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
    // The slot depends on the index alone: classes registered under one index share its handler,
    // and the latest call sets it for all of them. The pointer is borrowed and is not freed here.
    m_Handlers[handlerIndex] = handler;
}

::KolvexAnimation::IGenericBinding* GenericBindingRegistry::GetHandler(int handlerIndex) const
{
    return handlerIndex >= 0 && handlerIndex < kHandlerSlotCount ? m_Handlers[handlerIndex] : nullptr;
}

GenericBinding GenericBindingRegistry::CreateTransformBinding(const core::string& path, uint32_t kind) const
{
    GenericBinding binding;
    binding.path = CRC32::ComputeText(path.c_str());
    // For transform curves the attribute holds the kind itself, not a hash.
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
    // Without a class the key keeps its path, attribute and script, but no handler or humanoid
    // name is looked for.
    if (type == nullptr)
        return binding;
    binding.typeID = type->persistentTypeID;
    // Marks fields that hold an enumeration, whose values are whole numbers. The name is needed
    // for this, so it must happen here, before only the hash is left.
    if (!isObjectReference && IsScriptComponentClass(type) && ScriptFieldIsEnumeration(script, attribute.c_str()))
        binding.isIntCurve = 1;
    // Humanoid names are tried before the custom handlers, so a handler is not asked about them.
    // If the name is found at index 3, the attribute changes from the hash to 3 and the custom
    // type becomes 8.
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
        ::KolvexAnimation::IGenericBinding* handler = m_Handlers[entry.handlerIndex];
        // A slot may have been emptied through another class with the same index, so an entry can
        // be left without a handler.
        if (handler == nullptr || !type->IsDerivedFrom(entry.type))
            continue;
        ::KolvexAnimation::BoundCurveRecord record;
        record.isObjectReference = binding.isPPtrCurve;
        if (handler->GenerateBinding(attribute.c_str(), isObjectReference, record))
        {
            // The handler may choose its own attribute hash. The key carries that value, and
            // BindCustomOrActive hands it back to the same handler when binding.
            binding.attribute = record.attributeHash;
            binding.customType = uint8_t(entry.handlerIndex);
            break;
        }
    }
    return binding;
}

const TypeRecord* GenericBindingRegistry::BindCustomOrActive(const GenericBinding& binding, GameObject& gameObject, BoundCurve& bound) const
{
    // Cleared first, so every null return leaves an unbound curve and not the target of an earlier
    // bind.
    bound = BoundCurve();
    if (binding.customType != 0 && binding.customType != kHumanoidCurveType)
    {
        ::KolvexAnimation::IGenericBinding* handler = GetHandler(binding.customType);
        Object* component = TargetComponent(binding, gameObject);
        if (handler == nullptr || component == nullptr)
            return nullptr;
        ::KolvexAnimation::BoundCurveRecord record;
        record.attributeHash = binding.attribute;
        record.isObjectReference = binding.isPPtrCurve;
        record.target = component;
        int32_t index = -1;
        // The handler has the last word: a null value type means it does not bind this component,
        // and nothing is stored.
        const TypeRecord* valueType = handler->GetBoundValue(component, record, index);
        if (valueType == nullptr)
            return nullptr;
        // The index the handler found is kept in the record, so later reads and writes pass it
        // back without a new lookup. The kind stays 0, which sends GetFloat and SetFloat to their
        // default branch and so to the handler.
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
        // No address is set: this kind is read and written through the game object's own methods.
        bound.kind = kBindGameObjectActive;
        bound.target = &gameObject;
        bound.targetInstanceID = gameObject.GetInstanceID();
        return GetCoreValueType("bool");
    }
    return nullptr;
}

const PropertyTable* GenericBindingRegistry::EngineTable(Object& component)
{
    const TypeRecord* type = component.GetTypeInfo();
    const uint32_t index = component.GetRuntimeTypeIndex();
    // Types registered after the registry was built can have an index past the end.
    if (index >= m_EngineTables.size())
        m_EngineTables.resize_initialized(index + 1, nullptr);
    // The reference points into the array, so it is taken only after the resize, which may move
    // the storage.
    PropertyTable*& slot = m_EngineTables[index];
    // Classes registered anew may take another class's index.
    if (slot != nullptr && slot->engineClass != type)
    {
        NuvroDelete(slot, kMemAnimation);
        slot = nullptr;
    }
    if (slot == nullptr)
    {
        // The first object met supplies the layout; the table holds offsets, not addresses, so it
        // serves the other objects of that class as well.
        TypeTree tree(kMemTypeTree);
        BuildTypeTreeForObject(component, tree, 0);
        slot = NuvroNew<PropertyTable>(kMemAnimation);
        BuildPropertyTable(tree, nullptr, nullptr, *slot);
        // Records the owner of the slot, which the check above compares when an index is used
        // again.
        slot->engineClass = type;
    }
    return slot;
}

const PropertyTable* GenericBindingRegistry::ScriptTable(NovaBehaviour& behaviour, ScriptingClassPtr klass)
{
    // Tables are found by the class pointer, which means something only while its script domain is
    // loaded; hence the clearing before an unload.
    for (PropertyTable* table : m_ScriptTables)
        if (table->scriptClass == klass)
            return table;
    TypeTree tree(kMemTypeTree);
    BuildBehaviourTypeTree(behaviour, tree);
    PropertyTable* table = NuvroNew<PropertyTable>(kMemAnimation);
    BuildPropertyTable(tree, klass, &NativeClassOfScriptField, *table);
    table->engineClass = behaviour.GetTypeInfo();
    m_ScriptTables.push_back(table);
    return table;
}

const TypeRecord* GenericBindingRegistry::Lookup(const PropertyTable& table, const GenericBinding& binding, Object& target, void* instanceBase,
                                                 BoundCurve& bound)
{
    const PropertyTableEntry* entry = FindPropertyEntry(table, binding.attribute);
    if (entry == nullptr)
        return nullptr;
    const TypeRecord* valueType = nullptr;
    // References and plain values do not mix: a reference key binds only to a reference field with
    // a known engine class, and a value key finds no value type for such a field.
    if (binding.isPPtrCurve)
        valueType = entry->kind == kBindScriptObjectReference ? entry->nativeClass : nullptr;
    else if (entry->kind == kBindFloat)
        valueType = GetCoreValueType("float");
    else if (entry->kind == kBindBool)
        valueType = GetCoreValueType("bool");
    else if (entry->kind == kBindInt || entry->kind == kBindEnum)
        valueType = GetCoreValueType("int");
    if (valueType == nullptr)
        return nullptr;
    // For a script field the target is the behaviour, while the address lies in its script
    // instance. With a base of 1000 and an entry offset of 24, the value is at 1024.
    bound.target = &target;
    bound.targetInstanceID = target.GetInstanceID();
    bound.address = static_cast<char*>(instanceBase) + entry->offset;
    bound.kind = entry->kind;
    return valueType;
}

const TypeRecord* GenericBindingRegistry::Bind(const GenericBinding& binding, Transform& transform, BoundCurve& bound)
{
    bound = BoundCurve();
    GameObject* gameObject = transform.GetGameObject();
    if (gameObject == nullptr)
        return nullptr;
    // Keys owned by a handler come first, whatever their class, even the animator's. Custom type 8
    // is left out because it names no handler slot.
    if (binding.customType != 0 && binding.customType != kHumanoidCurveType)
        return BindCustomOrActive(binding, *gameObject, bound);
    // Success with a cleared curve: the caller gets a value type, but there is no address or
    // target to write to.
    if (binding.typeID == kRegistryAnimatorTypeID)
        return GetCoreValueType("float");
    const TypeRecord* type = FindTypeByPersistentID(binding.typeID);
    if (type == nullptr)
        return nullptr;
    // A key of the game object's own class can only mean the active state; its other fields do not
    // bind here.
    if (type == gameObject->GetTypeInfo())
        return BindCustomOrActive(binding, *gameObject, bound);
    if (type == NovaBehaviour::GetTypeStatic())
    {
        NovaBehaviour* behaviour = FindBehaviourRunningScript(*gameObject, binding.script);
        // The bound address will point into the script instance, so a behaviour without a live one
        // cannot be bound.
        if (behaviour == nullptr || !behaviour->HasLiveInstance() || behaviour->GetClass() == nullptr)
            return nullptr;
        ScriptingObjectPtr instance = behaviour->GetInstance();
        ScriptingClassPtr klass = behaviour->GetClass();
        const PropertyTable* table = ScriptTable(*behaviour, klass);
        return Lookup(*table, binding, *behaviour, instance, bound);
    }
    Nuvro::Component* component = gameObject->QueryComponentByType(type);
    if (component == nullptr)
        return nullptr;
    // The base address is taken from the same Object view that EngineTable builds its type tree
    // from, so offsets and base agree.
    Object& object = *component;
    const PropertyTable* table = EngineTable(object);
    return Lookup(*table, binding, object, &object, bound);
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
            // Reached by handler curves and by unbound ones; the latter read as 0.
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
            // The curve's value is treated as a switch with a small dead zone: 0.0005 deactivates
            // the object, while 0.5 and -1 activate it.
            static_cast<GameObject*>(bound.target)->SetActive(std::fabs(value) > 0.001f);
            return false;
        default:
            if (bound.customBinding != nullptr)
                bound.customBinding->SetFloatValue(bound.record, value);
            return false;
    }
}

int32_t GenericBindingRegistry::GetPPtr(const BoundCurve& bound) const
{
    // The address is that of the reference field, so it is read once to get the wrapper, whose
    // instance ID is returned.
    if (bound.kind == kBindScriptObjectReference)
        return Scripting::GetInstanceIDFromScriptingWrapper(*static_cast<ScriptingObjectPtr*>(bound.address));
    return bound.customBinding != nullptr ? bound.customBinding->GetObjectReferenceValue(bound.record) : 0;
}

bool GenericBindingRegistry::SetPPtr(const BoundCurve& bound, int32_t instanceID) const
{
    if (bound.kind == kBindScriptObjectReference)
    {
        ScriptRuntime::Ref<ScriptRuntime::Object>& field = *static_cast<ScriptRuntime::Ref<ScriptRuntime::Object>*>(bound.address);
        ScriptingObjectPtr wrapper = Scripting::GetScriptingWrapperForInstanceID(instanceID);
        // Wrappers are compared by identity. Setting the object the field already holds writes
        // nothing and reports no change.
        if (field.Get() == wrapper)
            return false;
        field.Reset(wrapper);
        return true;
    }
    if (bound.customBinding != nullptr)
        bound.customBinding->SetObjectReferenceValue(bound.record, instanceID);
    return false;
}

void GenericBindingRegistry::NotifyWritten(Object& target)
{
    // SetFloat and SetPPtr do not call this, so a caller can write several values of one target
    // and notify it once.
    target.OnLoaded(kNotifyWrittenLoadMode);
}

bool GenericBindingRegistry::IsHumanoidCurveBinding(const GenericBinding& binding)
{
    // When this holds, the attribute is a humanoid curve index and must not be compared with name
    // hashes.
    return binding.typeID == kRegistryAnimatorTypeID && binding.customType == kHumanoidCurveType;
}

GenericBindingRegistry& GetGenericBindingRegistry()
{
    if (s_GenericBindingRegistry == nullptr)
        s_GenericBindingRegistry = NuvroNew<GenericBindingRegistry>(kMemAnimation);
    return *s_GenericBindingRegistry;
}

void DestroyGenericBindingRegistry()
{
    if (s_GenericBindingRegistry == nullptr)
        return;
    // Custom registrations are lost with the registry, and the one made on next use starts with
    // none. The handlers themselves are left alone.
    NuvroDelete(s_GenericBindingRegistry, kMemAnimation);
    s_GenericBindingRegistry = nullptr;
}

// From here on registrations reach the registry through RegisterThroughRegistry.
void InstallGenericBindingRegistrar()
{
    ::KolvexAnimation::SetPropertyBindingRegistrar(&RegisterThroughRegistry);
}

// Only stops new registrations; those already held stay. Removing the registrar before destroying
// the registry keeps a late registration from creating a new one.
void RemoveGenericBindingRegistrar()
{
    ::KolvexAnimation::SetPropertyBindingRegistrar(nullptr);
}
} // namespace kolvex
