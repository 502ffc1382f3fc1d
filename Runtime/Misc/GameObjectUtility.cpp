#include "Runtime/Misc/GameObjectUtility.h"

#include <algorithm>
#include <cstdarg>
#include <cstring>
#include <map>
#include <optional>

#include "Runtime/BaseClasses/Behaviour.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/StructureChangeCount.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Misc/UnusedAssets.h"
#include "Runtime/Modules/EngineModules.h"
#include "Runtime/Serialization/PersistentManager.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/Word.h"

namespace
{
typedef dynamic_array<const TypeRecord*> TypeSet;

struct RequirementTables
{
    bool filled = false;
    std::map<const TypeRecord*, TypeSet> required;
    std::map<const TypeRecord*, TypeSet> conflicting;
    TypeSet allowedMoreThanOnce;
};
RequirementTables s_Tables;
const TypeSet s_EmptySet;

struct ClassPairs
{
    const char* key;
    const char* const* others; // ends with null
};

#define NUVRO_PAIRS(key, ...) {key, (const char* const[]){__VA_ARGS__, nullptr}}

const ClassPairs kConflictingPairs[] = {
    NUVRO_PAIRS("MeshFilter", "TextMesh", "SpriteRenderer", "TilemapRenderer"),
    NUVRO_PAIRS("TextMesh", "MeshFilter"),
    NUVRO_PAIRS("MeshRenderer", "SpriteRenderer", "TilemapRenderer"),
    NUVRO_PAIRS("SpriteRenderer", "MeshFilter", "MeshRenderer", "TilemapRenderer"),
    NUVRO_PAIRS("TilemapRenderer", "MeshFilter", "MeshRenderer", "SpriteRenderer"),
    NUVRO_PAIRS("Rigidbody", "Rigidbody2D", "Collider2D", "Joint2D", "WorldAnchor"),
    NUVRO_PAIRS("Collider", "Rigidbody2D", "Collider2D", "Joint2D"),
    NUVRO_PAIRS("Joint", "Rigidbody2D", "Collider2D", "Joint2D"),
    NUVRO_PAIRS("ConstantForce", "Rigidbody2D", "Collider2D", "Joint2D"),
    NUVRO_PAIRS("Rigidbody2D", "Rigidbody", "Collider", "Joint", "ConstantForce"),
    NUVRO_PAIRS("Collider2D", "Rigidbody", "Collider", "Joint", "ConstantForce"),
    NUVRO_PAIRS("Joint2D", "Rigidbody", "Collider", "Joint", "ConstantForce"),
    NUVRO_PAIRS("PhysicsUpdateBehaviour2D", "Rigidbody", "Collider", "Joint"),
    NUVRO_PAIRS("Effector2D", "Rigidbody", "Collider", "Effector2D"),
    NUVRO_PAIRS("WorldAnchor", "Rigidbody"),
};
#undef NUVRO_PAIRS

const char* const kAllowedMoreThanOnce[] = {
    "SpringJoint2D", "DistanceJoint2D", "FixedJoint2D", "FrictionJoint2D", "HingeJoint2D", "RelativeJoint2D", "TargetJoint2D",
    "SliderJoint2D", "WheelJoint2D", "ConstantForce2D", "HingeJoint", "FixedJoint", "CharacterJoint", "ConfigurableJoint",
    "SpringJoint", "AudioSource", "VideoPlayer", "OffMeshLink", "Skybox", "NovaBehaviour", "BoxCollider", "SphereCollider",
    "CapsuleCollider", "MeshCollider", "CircleCollider2D", "BoxCollider2D", "EdgeCollider2D", "PolygonCollider2D", "CapsuleCollider2D",
};

const TypeRecord* FindRegistered(const char* name)
{
    const TypeRecord* type = FindTypeByName(name);
    return type != nullptr && type->runtimeTypeIndex != kUnassignedRuntimeTypeIndex ? type : nullptr;
}

void InsertSorted(TypeSet& set, const TypeRecord* type)
{
    auto at = std::lower_bound(set.begin(), set.end(), type);
    if (at == set.end() || *at != type)
        set.insert(at, type);
}

// Adds the pairs to the key class and every class derived from it.
void RegisterPairs(std::map<const TypeRecord*, TypeSet>& table, const ClassPairs* pairs, size_t count)
{
    dynamic_array<const TypeRecord*> derived;
    for (size_t i = 0; i < count; ++i)
    {
        const TypeRecord* key = FindRegistered(pairs[i].key);
        if (key == nullptr)
            continue;
        derived.clear();
        FindAllDerivedTypes(key, derived, false);
        for (const char* const* other = pairs[i].others; *other != nullptr; ++other)
        {
            const TypeRecord* value = FindRegistered(*other);
            if (value == nullptr)
                continue;
            for (const TypeRecord* type : derived)
                InsertSorted(table[type], value);
        }
    }
}

// The modules' required-component pairs, for the requiring class and every class
// derived from it; a pair naming a class that is not registered is skipped.
void RegisterRequiredPair(const RequiredComponentPair& pair, void* userData)
{
    std::map<const TypeRecord*, TypeSet>& table = *static_cast<std::map<const TypeRecord*, TypeSet>*>(userData);
    const TypeRecord* key = FindRegistered(pair.requiring);
    const TypeRecord* value = FindRegistered(pair.required);
    if (key == nullptr || value == nullptr)
        return;
    dynamic_array<const TypeRecord*> derived;
    FindAllDerivedTypes(key, derived, false);
    for (const TypeRecord* type : derived)
        InsertSorted(table[type], value);
}

const TypeSet& Lookup(const std::map<const TypeRecord*, TypeSet>& table, const TypeRecord* type)
{
    auto found = table.find(type);
    return found == table.end() ? s_EmptySet : found->second;
}

void Assign(core::string* error, const core::string& message)
{
    if (error != nullptr)
        *error = message;
}

Nuvro::Component* FindComponentDerivedFrom(const GameObject& gameObject, const TypeRecord* type)
{
    for (size_t i = 0; i < gameObject.GetComponentCount(); ++i)
        if (TypeRecord::IsDerivedFrom(uint32_t(gameObject.GetComponentTypeIndexAt(i)), type))
            return gameObject.GetComponentAt(i);
    return nullptr;
}

bool PlannedDerivesFrom(const ComponentsToAdd& planned, const TypeRecord* type)
{
    for (const ComponentToAdd& entry : planned)
        if (entry.type->IsDerivedFrom(type))
            return true;
    return false;
}

bool CheckRequiredClassIsAddable(const GameObject& gameObject, const TypeRecord* required, core::string* error)
{
    if (!required->isAbstract)
        return true;
    if (error != nullptr)
    {
        dynamic_array<const TypeRecord*> derived;
        FindAllDerivedTypes(required, derived, true);
        core::string names;
        for (size_t i = 0; i < derived.size(); ++i)
        {
            if (i != 0)
                names.append(" or ");
            names.append("'");
            names.append(derived[i]->GetName());
            names.append("'");
        }
        *error = FormatString("Adding component failed. Add required component of type %s to the game object '%s' first.", names.c_str(),
                              gameObject.GetName());
    }
    return false;
}

WillDestroyGameObjectHook s_WillDestroyHook = nullptr;
} // namespace

void SetupComponentRequirements()
{
    if (s_Tables.filled)
        return;
    s_Tables.required.clear();
    s_Tables.conflicting.clear();
    s_Tables.allowedMoreThanOnce.clear();
    ForEachRequiredComponentPair(&RegisterRequiredPair, &s_Tables.required);
    RegisterPairs(s_Tables.conflicting, kConflictingPairs, sizeof(kConflictingPairs) / sizeof(kConflictingPairs[0]));
    for (const char* name : kAllowedMoreThanOnce)
        if (const TypeRecord* type = FindRegistered(name))
            InsertSorted(s_Tables.allowedMoreThanOnce, type);
    s_Tables.filled = true;
}

void CleanupComponentRequirements()
{
    s_Tables.required.clear();
    s_Tables.conflicting.clear();
    s_Tables.allowedMoreThanOnce.clear();
    s_Tables.filled = false;
}

const dynamic_array<const TypeRecord*>& GetRequiredComponents(const TypeRecord* type)
{
    SetupComponentRequirements();
    return Lookup(s_Tables.required, type);
}

const dynamic_array<const TypeRecord*>& GetConflictingComponents(const TypeRecord* type)
{
    SetupComponentRequirements();
    return Lookup(s_Tables.conflicting, type);
}

bool IsComponentAllowedMoreThanOnce(const TypeRecord* type)
{
    SetupComponentRequirements();
    const TypeSet& set = s_Tables.allowedMoreThanOnce;
    return std::binary_search(set.begin(), set.end(), type);
}

Nuvro::Component* AddComponentByName(GameObject& gameObject, const char* className, core::string* error)
{
    static constexpr char kPrefix[] = "NuvroEngine.";
    if (std::strncmp(className, kPrefix, sizeof(kPrefix) - 1) == 0)
        className += sizeof(kPrefix) - 1;
    const TypeRecord* type = FindRegistered(className);
    if (type != nullptr && type->IsDerivedFrom(Nuvro::Component::GetTypeStatic()))
        return AddComponentsChecked(gameObject, type, nullptr, error);
    if (type != nullptr)
        Assign(error, FormatString("Can't add component because '%s' is not derived from Component.", className));
    else
        Assign(error, FormatString("Can't add component because class '%s' doesn't exist!", className));
    return nullptr;
}

Nuvro::Component* AddComponentsChecked(GameObject& gameObject, const TypeRecord* type, const void* scriptClass, core::string* error)
{
    ComponentsToAdd creation(kMemTempAlloc);
    ComponentsToAdd planned(kMemTempAlloc);
    if (!CollectComponentsToAdd(gameObject, type, scriptClass, creation, planned, error) || creation.empty())
        return nullptr;
    Nuvro::Component* last = nullptr;
    for (const ComponentToAdd& entry : creation)
    {
        core::string message;
        last = AddComponentInternal(gameObject, entry.type, entry.scriptClass, &message);
        if (error != nullptr)
            error->append(message);
    }
    return last;
}

bool CollectComponentsToAdd(GameObject& gameObject, const TypeRecord* type, const void* scriptClass, ComponentsToAdd& creation,
                            ComponentsToAdd& planned, core::string* error)
{
    if (gameObject.GetActivationState() & GameObject::kBeingDestroyed)
    {
        Assign(error, "Can't add component to object that is being destroyed.");
        return false;
    }
    if (!type->IsDerivedFrom(Nuvro::Component::GetTypeStatic()))
    {
        Assign(error, FormatString("Can't add component because '%s' is not derived from Component.", type->GetName()));
        return false;
    }
    const TypeSet& conflicts = GetConflictingComponents(type);
    for (const TypeRecord* conflict : conflicts)
        if (Nuvro::Component* existing = FindComponentDerivedFrom(gameObject, conflict))
        {
            Assign(error, FormatString("Can't add component '%s' to %s because it conflicts with the existing '%s' derived component!",
                                       type->GetName(), gameObject.GetName(), existing->GetType()->GetName()));
            return false;
        }
    for (const TypeRecord* conflict : conflicts)
        if (PlannedDerivesFrom(planned, conflict))
        {
            Assign(error, FormatString("Can't add component '%s' to %s because it conflicts with the '%s' derived component!", type->GetName(),
                                       gameObject.GetName(), conflict->GetName()));
            return false;
        }
    if (FindComponentDerivedFrom(gameObject, type) != nullptr && !IsComponentAllowedMoreThanOnce(type))
    {
        Assign(error, FormatString("Can't add component '%s' to %s because such a component is already added to the game object!",
                                   type->GetName(), gameObject.GetName()));
        return false;
    }
    if (type->isAbstract)
    {
        Assign(error, FormatString("Cannot add component of type '%s' because it is abstract. Add component of type that is derived from '%s' instead.",
                                   type->GetName(), type->GetName()));
        return false;
    }
    planned.push_back(ComponentToAdd{type, scriptClass});
    for (const TypeRecord* required : GetRequiredComponents(type))
    {
        if (FindComponentDerivedFrom(gameObject, required) != nullptr || PlannedDerivesFrom(planned, required))
            continue;
        if (!CheckRequiredClassIsAddable(gameObject, required, error) ||
            !CollectComponentsToAdd(gameObject, required, nullptr, creation, planned, error))
            return false;
    }
    creation.push_back(ComponentToAdd{type, scriptClass});
    return true;
}

namespace
{
ComponentScriptClassHook s_ComponentScriptClassHook = nullptr;
}

void SetComponentScriptClassHook(ComponentScriptClassHook hook)
{
    s_ComponentScriptClassHook = hook;
}

Nuvro::Component* AddComponentInternal(GameObject& gameObject, const TypeRecord* type, const void* scriptClass, core::string* error)
{
    if (type == nullptr)
        return nullptr;
    const TypeRecord* transformType = Transform::GetTypeStatic();
    if (type == transformType && gameObject.QueryComponentExactType(transformType) != nullptr)
    {
        Assign(error, "Can't add a Transform component because one is already added.");
        return nullptr;
    }
    Object* object = Object::Produce(type, type, 0, kMemBaseObject, kCreateObjectDefault);
    if (object == nullptr || !object->Is<Nuvro::Component>())
    {
        if (object != nullptr)
            Object::DestroyPersistentAware(object);
        Assign(error, FormatString("Failure to create component of type '%s' (0x%08X)", type->GetName(), uint32_t(type->persistentTypeID)));
        return nullptr;
    }
    Nuvro::Component* component = static_cast<Nuvro::Component*>(object);
    const int32_t instanceID = component->GetInstanceID();
    if (type->IsDerivedFrom(transformType))
    {
        component->ResetToDefaults();
        component->Reset();
        if (gameObject.GetTransformComponent() != nullptr)
            gameObject.ReplaceTransform(component);
        else
            gameObject.InsertComponentFirst(component);
        gameObject.SendMessageToComponents(GetDidAddComponentMessage(), component);
    }
    else
    {
        gameObject.AttachComponentNoNotify(component);
        component->SetHideFlags(gameObject.GetHideFlags());
        if (scriptClass != nullptr && s_ComponentScriptClassHook != nullptr)
        {
            s_ComponentScriptClassHook(*component, scriptClass);
            if (Object::IDToPointer(instanceID) != component)
                return nullptr;
        }
        component->ResetToDefaults();
        component->Reset();
        if (Object::IDToPointer(instanceID) != component)
            return nullptr;
        gameObject.UpdateSupportedMessages();
        gameObject.SendMessageToComponents(GetDidAddComponentMessage(), component);
        if (Object::IDToPointer(instanceID) != component)
            return nullptr;
        component->OnLoaded(kInstantiateOrCreateFromCodeAwakeFromLoad);
    }
    return Object::IDToPointer(instanceID) == component ? component : nullptr;
}

Nuvro::Component* AddComponentUnchecked(GameObject& gameObject, const TypeRecord* type)
{
    if (type == nullptr)
        return nullptr;
    Object* object = Object::Produce(type, type, 0, kMemBaseObject, kCreateObjectDefault);
    if (object == nullptr)
        return nullptr;
    if (!object->Is<Nuvro::Component>())
    {
        Object::DestroyPersistentAware(object);
        return nullptr;
    }
    Nuvro::Component* component = static_cast<Nuvro::Component*>(object);
    gameObject.AttachComponentNoNotify(component);
    component->ResetToDefaults();
    component->Reset();
    component->OnLoaded(kInstantiateOrCreateFromCodeAwakeFromLoad);
    return component;
}

namespace
{
void AddComponentsV(GameObject& gameObject, const char* first, va_list names)
{
    for (const char* name = first; name != nullptr; name = va_arg(names, const char*))
    {
        core::string error;
        if (AddComponentByName(gameObject, name, &error) == nullptr)
            ErrorStringObject(error.c_str(), gameObject.GetInstanceID());
    }
}

GameObject* CreateGameObjectV(const char* name, bool activate, uint32_t hideFlags, va_list names)
{
    GameObject* gameObject = static_cast<GameObject*>(
        Object::Produce(GameObject::GetTypeStatic(), GameObject::GetTypeStatic(), 0, kMemBaseObject, kCreateObjectDefault));
    if (gameObject == nullptr)
        return nullptr;
    gameObject->SetHideFlags(hideFlags);
    gameObject->ResetToDefaults();
    gameObject->SetName(name);
    gameObject->OnLoaded(kInstantiateOrCreateFromCodeAwakeFromLoad);
    if (activate)
        gameObject->Activate();
    AddComponentsV(*gameObject, va_arg(names, const char*), names);
    return gameObject;
}
} // namespace

void AddComponents(GameObject& gameObject, const char* firstClassName, ...)
{
    va_list names;
    va_start(names, firstClassName);
    AddComponentsV(gameObject, firstClassName, names);
    va_end(names);
}

GameObject* CreateGameObjectWithComponents(const char* name, ...)
{
    va_list names;
    va_start(names, name);
    GameObject* gameObject = CreateGameObjectV(name, true, 0, names);
    va_end(names);
    return gameObject;
}

GameObject* CreateGameObjectWithComponentsActivation(const char* name, bool activate, uint32_t hideFlags, ...)
{
    va_list names;
    va_start(names, hideFlags);
    GameObject* gameObject = CreateGameObjectV(name, activate, hideFlags, names);
    va_end(names);
    return gameObject;
}

bool CanRemoveComponent(const Nuvro::Component& component, const TypeRecord* transformType, core::string* error)
{
    GameObject* gameObject = component.GetGameObject();
    if (gameObject == nullptr || gameObject->GetComponentIndex(&component) < 0)
        return false;
    const TypeRecord* type = component.GetType();
    if (type == Transform::GetTypeStatic())
    {
        Assign(error, FormatString("Can't destroy Transform component of '%s'. If you want to destroy the game object, please call 'Destroy' on "
                                   "the game object instead. Destroying the transform component is not allowed.",
                                   gameObject->GetName()));
        return false;
    }
    core::string dependents;
    for (size_t i = 0; i < gameObject->GetComponentCount(); ++i)
    {
        const Nuvro::Component* other = gameObject->GetComponentAt(i);
        if (other == nullptr)
            continue;
        for (const TypeRecord* required : GetRequiredComponents(other->GetType()))
        {
            if (!type->IsDerivedFrom(required))
                continue;
            if (transformType != nullptr && transformType->IsDerivedFrom(required))
                continue;
            if (!dependents.empty())
                dependents.append(", ");
            dependents.append(other->GetType()->GetName());
        }
    }
    size_t sameKind = 0;
    for (size_t i = 0; i < gameObject->GetComponentCount(); ++i)
        if (uint32_t(gameObject->GetComponentTypeIndexAt(i)) == type->runtimeTypeIndex)
            ++sameKind;
    if (sameKind < 2 && !dependents.empty())
    {
        Assign(error, FormatString("Can't remove %s because %s depends on it", type->GetName(), dependents.c_str()));
        return false;
    }
    Assign(error, core::string());
    return true;
}

size_t CountComponentsOfClass(const GameObject& gameObject, const TypeRecord* type)
{
    size_t count = 0;
    for (size_t i = 0; i < gameObject.GetComponentCount(); ++i)
        if (TypeRecord::IsDerivedFrom(uint32_t(gameObject.GetComponentTypeIndexAt(i)), type))
            ++count;
    return count;
}

bool CheckDestroyAllowedFromScripts(Object* object)
{
    if (object == nullptr || (object->GetHideFlags() & 64) == 0)
        return true;
    ErrorStringObject(FormatString("Destroying object \"%s\" is not allowed at this time.", object->GetName()).c_str(), object->GetInstanceID());
    return false;
}

namespace
{
constexpr uint32_t kForbidImmediateDestroy = 1;
const char kDestroyedTwice[] = "Destroying object multiple times. Don't use DestroyImmediate on the same object in OnDisable or OnDestroy.";
const char kMidActivation[] = "Cannot destroy GameObject while it is being activated or deactivated.";

bool CanDestroyComponent(Nuvro::Component& component, bool force)
{
    GameObject* gameObject = component.GetGameObject();
    if (gameObject == nullptr)
        return true;
    const int32_t context = component.GetInstanceID();
    if (GetExecutionRestrictions() & kForbidImmediateDestroy)
    {
        ErrorStringObject("Destroying components immediately is not permitted during physics trigger/contact, animation event callbacks or "
                          "OnValidate. You must use Destroy instead.",
                          context);
        return false;
    }
    if (gameObject->GetActivationState() & GameObject::kBeingDestroyed)
    {
        ErrorStringObject(kDestroyedTwice, context);
        return false;
    }
    if (gameObject->GetActivationState() & GameObject::kPassMask)
    {
        ErrorStringObject("Cannot destroy Component while GameObject is being activated or deactivated.", gameObject->GetInstanceID());
        return false;
    }
    const bool isTransform = component.Is<Transform>();
    if (!force)
    {
        core::string error;
        if (!CanRemoveComponent(component, isTransform ? Transform::GetTypeStatic() : nullptr, &error))
        {
            ErrorStringObject(error.c_str(), context);
            return false;
        }
    }
    if (isTransform)
    {
        const char* name = component.GetType()->GetName();
        ErrorStringObject(FormatString("Can't destroy %s component of '%s'. If you want to destroy the game object, please call 'Destroy' on the "
                                       "game object instead. Destroying the %s component is not allowed.",
                                       name, gameObject->GetName(), name)
                              .c_str(),
                          context);
        return false;
    }
    return true;
}

bool CanDestroyGameObject(GameObject& gameObject)
{
    const int32_t context = gameObject.GetInstanceID();
    if (GetExecutionRestrictions() & kForbidImmediateDestroy)
    {
        ErrorStringObject("Destroying GameObjects immediately is not permitted during physics trigger/contact, animation event callbacks or "
                          "OnValidate. You must use Destroy instead.",
                          context);
        return false;
    }
    if (gameObject.GetActivationState() & GameObject::kBeingDestroyed)
    {
        ErrorStringObject(kDestroyedTwice, context);
        return false;
    }
    if (gameObject.GetActivationState() & GameObject::kPassMask)
    {
        ErrorStringObject(kMidActivation, context);
        return false;
    }
    Transform* transform = GetGameObjectTransform(gameObject);
    Transform* parent = transform != nullptr ? transform->GetParent() : nullptr;
    GameObject* parentObject = parent != nullptr ? parent->GetGameObject() : nullptr;
    if (parentObject != nullptr &&
        (parentObject->GetActivationState() & (GameObject::kActivatingChildren | GameObject::kDeactivatingChildren)) != 0)
    {
        ErrorStringObject("Cannot destroy GameObject while it's parent is being activated or deactivated.", context);
        return false;
    }
    return true;
}

// The first game object of the hierarchy (pre-order) that is in the middle of its own
// activation, or null.
GameObject* FindMidActivation(GameObject& gameObject)
{
    if (gameObject.GetActivationState() & GameObject::kPassMask)
        return &gameObject;
    if (Transform* transform = GetGameObjectTransform(gameObject))
        for (size_t i = 0; i < transform->GetChildCount(); ++i)
            if (GameObject* child = transform->GetChild(int(i))->GetGameObject())
                if (GameObject* found = FindMidActivation(*child))
                    return found;
    return nullptr;
}

// The first game object of the hierarchy (pre-order) whose destruction is under way, or
// null.
GameObject* FindBeingDestroyed(GameObject& gameObject)
{
    if (gameObject.GetActivationState() & GameObject::kBeingDestroyed)
        return &gameObject;
    if (Transform* transform = GetGameObjectTransform(gameObject))
        for (size_t i = 0; i < transform->GetChildCount(); ++i)
            if (GameObject* child = transform->GetChild(int(i))->GetGameObject())
                if (GameObject* found = FindBeingDestroyed(*child))
                    return found;
    return nullptr;
}

// The objects of a hierarchy in the order they are deleted, with what the delete's
// prefetch needs of each.
struct DeleteQueue
{
    explicit DeleteQueue(size_t count)
    {
        instanceIDs.reserve(count);
        objects.reserve(count);
        blocks.reserve(count);
    }
    // The block is one that the delete frees at about the object's turn, or null.
    void Add(Object& object, const void* block)
    {
        const uint32_t typeIndex = object.GetRuntimeTypeIndex();
        instanceIDs.push_back(object.GetInstanceID());
        objects.push_back(&object);
        blocks.push_back(block);
        othersRun |= (typeIndex != gameObjectType && typeIndex != transformType) || object.HasAnyEvent();
    }
    void Clear()
    {
        instanceIDs.clear();
        objects.clear();
        blocks.clear();
        othersRun = false;
    }
    size_t Size() const { return instanceIDs.size(); }
    dynamic_array<int32_t> instanceIDs{kMemTempAlloc};
    dynamic_array<Object*> objects{kMemTempAlloc};
    dynamic_array<const void*> blocks{kMemTempAlloc};
    // Whether code other than the objects' own can run between their deletions: some
    // object is neither a game object nor a plain transform, or has an event callback.
    bool othersRun = false;
    const uint32_t gameObjectType = GameObject::GetTypeStatic()->runtimeTypeIndex;
    const uint32_t transformType = Transform::GetTypeStatic()->runtimeTypeIndex;
};

// A game object's components in list order, then the game object itself. Answers
// whether any of them is persistent.
bool QueueGameObjectForDelete(GameObject& gameObject, DeleteQueue& queue)
{
    bool anyPersistent = false;
    for (size_t i = 0; i < gameObject.GetComponentCount(); ++i)
        if (Nuvro::Component* component = gameObject.GetComponentAt(i))
        {
            anyPersistent |= component->IsPersistent();
            queue.Add(*component, nullptr);
        }
    anyPersistent |= gameObject.IsPersistent();
    // The game object's destructor releases a heap name's text: its turn loads the text.
    // Its component list goes to the batch-delete thread unread.
    queue.Add(gameObject, gameObject.GetNameAddress());
    return anyPersistent;
}

// Children first, then each game object's own objects. Answers whether any of them is
// persistent.
bool QueueHierarchyForDelete(GameObject& gameObject, DeleteQueue& queue)
{
    bool anyPersistent = false;
    if (Transform* transform = GetGameObjectTransform(gameObject))
    {
        transform->PrefetchDepthFirstSuccessors();
        for (size_t i = 0; i < transform->GetChildCount(); ++i)
            if (GameObject* child = transform->GetChild(int(i))->GetGameObject())
                anyPersistent |= QueueHierarchyForDelete(*child, queue);
    }
    return QueueGameObjectForDelete(gameObject, queue) || anyPersistent;
}

// What the will-destroy walk leaves for the delete: the queue built along the way, and
// whether any queued object is persistent.
struct PreparedHierarchy
{
    explicit PreparedHierarchy(size_t expectedCount) : queue(expectedCount) {}
    DeleteQueue queue;
    size_t gameObjectCount = 0;
    bool anyPersistent = false;
};

// The count of transforms in the tree of the game object's transform (one without).
size_t TreeTransformCount(GameObject& gameObject)
{
    if (Transform* transform = GetGameObjectTransform(gameObject))
    {
        const TransformAccess access = transform->GetTransformAccessUnsynced();
        if (access.hierarchy != nullptr)
            return static_cast<size_t>(access.hierarchy->deepChildCount[access.index]);
    }
    return 1;
}

// Pre-order: each game object is marked, its hook and its components' will-destroy calls
// run, then its children follow. The delete order is queued on the way back up, as
// QueueHierarchyForDelete would queue it right after this walk; that holds as long as no
// callback changed the hierarchy, a component list or an object's persistence, or
// destroyed anything, which the caller checks.
void PrepareHierarchyForDestroy(GameObject& gameObject, PreparedHierarchy& prepared)
{
    Transform* transform = GetGameObjectTransform(gameObject);
    if (transform != nullptr)
        transform->PrefetchDepthFirstSuccessors();
    const uint64_t changesBefore = GetStructureChangeCount();
    // Marked before its hook runs, so that a destroy of it from the hook is refused.
    gameObject.MarkBeingDestroyed();
    if (s_WillDestroyHook != nullptr)
        s_WillDestroyHook(gameObject);
    gameObject.WillDestroyGameObject();
    ++prepared.gameObjectCount;
    // The will-destroy call notes one change itself; any other may have replaced or
    // removed the transform.
    if (GetStructureChangeCount() != changesBefore + 1)
        transform = GetGameObjectTransform(gameObject);
    if (transform != nullptr)
        for (size_t i = 0; i < transform->GetChildCount(); ++i)
            if (GameObject* child = transform->GetChild(int(i))->GetGameObject())
                PrepareHierarchyForDestroy(*child, prepared);
    prepared.anyPersistent |= QueueGameObjectForDelete(gameObject, prepared.queue);
}

// Runs, during the destroy's deactivation walk, what the will-destroy walk after it would
// run, while each game object's lines are still in the cache: as the walk leaves a game
// object, the object is marked, told it will be destroyed and queued for the delete. Done
// only while the hierarchy holds nothing but game objects and plain transforms without
// event callbacks and no will-destroy hook is installed: then no code but the objects'
// own runs in either walk, and doing the two in one cannot be told from doing them one
// after the other. The first game object that holds anything else stops it before that
// object's code runs: the marks are taken back and the queue is left to the walk after
// the deactivation.
class DestroyWalkRecorder final : public GameObject::ActivationWalkObserver
{
public:
    DestroyWalkRecorder(PreparedHierarchy& prepared, size_t expectedCount) : m_Prepared(prepared), m_Stopped(s_WillDestroyHook != nullptr)
    {
        if (!m_Stopped)
            m_Marked.reserve(expectedCount);
    }
    void Enter(GameObject& gameObject) override
    {
        if (!m_Stopped && !HoldsOnlyPlainObjects(gameObject))
            Stop();
    }
    void Leave(GameObject& gameObject) override
    {
        if (m_Stopped)
            return;
        gameObject.MarkBeingDestroyed();
        // Noted with the others once the walk is over or stopped (NoteChanges).
        gameObject.WillDestroyGameObjectUnnoted();
        m_Marked.push_back(&gameObject);
        m_Prepared.anyPersistent |= QueueGameObjectForDelete(gameObject, m_Prepared.queue);
    }
    void Refused(GameObject&) override { Stop(); }

    // Whether the walk ran the will-destroy pass of the whole hierarchy and queued it:
    // it went into every game object, nothing stopped it, and the hierarchy, the registry
    // and persistence changed only by the pass's own steps (the activation pass notes one
    // structure change, each will-destroy one).
    bool Done(uint64_t changesBefore, uint32_t removalsBefore, uint32_t persistenceChangesBefore) const
    {
        return !m_Stopped && !m_Marked.empty() && GetStructureChangeCount() == changesBefore + 1 + m_Marked.size() &&
               Object::GetRegistryRemovalCount() == removalsBefore && Object::GetPersistenceChangeCount() == persistenceChangesBefore;
    }
    size_t MarkedCount() const { return m_Marked.size(); }
    // Notes the structure change of each will-destroy call made since the last note: run
    // as the walk ends, and before any code but the objects' own runs after a stop.
    void NoteChanges()
    {
        NoteStructureChanges(m_Marked.size() - m_Noted);
        m_Noted = m_Marked.size();
    }
    // Takes the marks back and empties the queue, if the walk is not stopped already.
    void Stop()
    {
        if (m_Stopped)
            return;
        NoteChanges();
        m_Noted = 0;
        m_Stopped = true;
        for (GameObject* gameObject : m_Marked)
            gameObject->ClearBeingDestroyed();
        m_Marked.clear();
        m_Prepared.queue.Clear();
        m_Prepared.anyPersistent = false;
    }

private:
    static bool IsPlain(const Object& object, uint32_t typeIndex) { return object.GetRuntimeTypeIndex() == typeIndex && !object.HasAnyEvent(); }
    bool HoldsOnlyPlainObjects(const GameObject& gameObject) const
    {
        const DeleteQueue& queue = m_Prepared.queue;
        if (!IsPlain(gameObject, queue.gameObjectType))
            return false;
        for (size_t i = 0; i < gameObject.GetComponentCount(); ++i)
            if (const Nuvro::Component* component = gameObject.GetComponentAt(i))
                if (!IsPlain(*component, queue.transformType))
                    return false;
        return true;
    }

    PreparedHierarchy& m_Prepared;
    dynamic_array<GameObject*> m_Marked{kMemTempAlloc};
    size_t m_Noted = 0;
    bool m_Stopped;
};

void DestroyGameObjectHierarchy(GameObject& gameObject)
{
    // The two searches below walk the whole hierarchy; each is skipped when no game
    // object anywhere can be what it looks for.
    // A descendant in the middle of its activation would be left holding a link to a
    // freed ancestor: refuse the whole hierarchy before anything changes.
    if (GameObject* busy = GameObject::IsActivationPassRunning() ? FindMidActivation(gameObject) : nullptr)
    {
        ErrorStringObject(kMidActivation, busy->GetInstanceID());
        return;
    }
    // A hierarchy that holds a game object whose destruction is under way (an ancestor
    // destroyed from the will-destroy hook of a game object or of a component) is left
    // to that destruction: a second one would free what the first still walks.
    if (GameObject* destroying = GameObject::IsAnyBeingDestroyed() ? FindBeingDestroyed(gameObject) : nullptr)
    {
        ErrorStringObject(kDestroyedTwice, destroying->GetInstanceID());
        return;
    }
    // The queue's likely length, so that it seldom grows: the tree's transform count times
    // the root's objects (its components and itself).
    const size_t transformCount = TreeTransformCount(gameObject);
    PreparedHierarchy prepared(transformCount * (gameObject.GetComponentCount() + 1));
    DeleteQueue& queue = prepared.queue;
    {
        // Every component of the hierarchy gets its deactivation before anything goes.
        const uint64_t walkChangesBefore = GetStructureChangeCount();
        const uint32_t walkRemovalsBefore = Object::GetRegistryRemovalCount();
        const uint32_t walkPersistenceChangesBefore = Object::GetPersistenceChangeCount();
        DestroyWalkRecorder recorder(prepared, transformCount);
        gameObject.Deactivate(kWillDestroyGameObjectDeactivate, &recorder);
        recorder.NoteChanges();
        if (GameObject::IsActivationPassRunning() && FindMidActivation(gameObject) != nullptr)
        {
            recorder.Stop();
            return;
        }
        if (recorder.Done(walkChangesBefore, walkRemovalsBefore, walkPersistenceChangesBefore))
            prepared.gameObjectCount = recorder.MarkedCount();
        else
        {
            recorder.Stop();
            const uint64_t changesBefore = GetStructureChangeCount();
            const uint32_t removalsBefore = Object::GetRegistryRemovalCount();
            const uint32_t persistenceChangesBefore = Object::GetPersistenceChangeCount();
            PrepareHierarchyForDestroy(gameObject, prepared);
            // A callback that changed what the delete walk reads leaves that walk to queue
            // the hierarchy as it now stands.
            if (GetStructureChangeCount() != changesBefore + prepared.gameObjectCount || Object::GetRegistryRemovalCount() != removalsBefore ||
                Object::GetPersistenceChangeCount() != persistenceChangesBefore)
            {
                queue.Clear();
                prepared.anyPersistent = QueueHierarchyForDelete(gameObject, queue);
            }
        }
    }
    if (prepared.anyPersistent)
        for (int32_t instanceID : queue.instanceIDs)
            if (Object* object = Object::IDToPointer(instanceID); object != nullptr && object->IsPersistent())
                GetPersistentManager().MakeObjectUnpersistent(instanceID, 1);
    // Each object is cold by its turn (the walks before went through the whole
    // hierarchy): the delete loads its lines and registry slots a few objects ahead.
    Object::DeletePrefetchPlan plan{queue.instanceIDs.data(), queue.objects.data(), queue.Size()};
    plan.blocks = queue.blocks.data();
    Object::DeletePrefetchPlanScope planned(plan);
    // When nothing but the deleted objects' own code runs between the deletions, the
    // transforms below the root may leave the tree to the root's detach. A will-destroy
    // hook or the persistence change could have given an object an event callback after
    // it was queued.
    std::optional<Transform::SubtreeDestroyScope> subtree;
    Transform* rootTransform = GetGameObjectTransform(gameObject);
    if (rootTransform != nullptr && !queue.othersRun && s_WillDestroyHook == nullptr && !prepared.anyPersistent)
        subtree.emplace(*rootTransform);
    BatchDeleteObjects(queue.instanceIDs.data(), queue.Size());
}

void DestroyComponent(Nuvro::Component& component)
{
    GameObject* gameObject = component.GetGameObject();
    const int32_t instanceID = component.GetInstanceID();
    if (gameObject != nullptr && gameObject->IsActiveInHierarchy())
    {
        component.OnDeactivate(kWillDestroySingleComponentDeactivate);
        if (Object::IDToPointer(instanceID) != &component)
            return;
    }
    component.WillDestroyComponent();
    if (Object::IDToPointer(instanceID) != &component)
        return;
    if (gameObject != nullptr)
    {
        const int index = gameObject->GetComponentIndex(&component);
        if (index < 0)
            ErrorString("Component Removing internal failure");
        else
            gameObject->RemoveComponentAt(size_t(index));
    }
    Object::DestroyPersistentAware(&component);
}
} // namespace

bool CanDestroyObjectImmediate(Object* object, bool force)
{
    if (object == nullptr)
        return true;
    if (object->Is<Nuvro::Component>())
        return CanDestroyComponent(*static_cast<Nuvro::Component*>(object), force);
    if (object->Is<GameObject>())
        return CanDestroyGameObject(*static_cast<GameObject*>(object));
    return true;
}

void DestroyObjectImmediateUnchecked(Object* object)
{
    if (object == nullptr)
        return;
    if (object->Is<Nuvro::Component>())
        DestroyComponent(*static_cast<Nuvro::Component*>(object));
    else if (object->Is<GameObject>())
        DestroyGameObjectHierarchy(*static_cast<GameObject*>(object));
    else
        Object::DestroyPersistentAware(object);
}

bool DestroyObjectImmediate(Object* object, bool force)
{
    if (!CanDestroyObjectImmediate(object, force))
        return false;
    const int32_t instanceID = object != nullptr ? object->GetInstanceID() : 0;
    DestroyObjectImmediateUnchecked(object);
    return object == nullptr || Object::IDToPointer(instanceID) == nullptr;
}

void CollectSceneGameObjects(dynamic_array<int32_t>& instanceIDs)
{
    dynamic_array<Object*> objects(kMemTempAlloc);
    Object::FindAllDerivedObjects(GameObject::GetTypeStatic(), objects, false);
    for (Object* object : objects)
        if (!object->IsPersistent() && !object->HasHideFlagValue4())
            instanceIDs.push_back(object->GetInstanceID());
}

void SetWillDestroyGameObjectHook(WillDestroyGameObjectHook hook)
{
    s_WillDestroyHook = hook;
}
