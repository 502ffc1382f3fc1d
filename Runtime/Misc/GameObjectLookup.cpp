// Tags, lookups, descriptions and primitive objects of GameObjectUtility.h.
#include <algorithm>

#include "Runtime/BaseClasses/EngineMessage.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/TagManager/TagManager.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/Word.h"

namespace
{
// Compared directly with the objects' tag numbers, without asking the TagManager, so it must stay
// equal to the number main cameras carry.
constexpr int32_t kMainCameraTag = 5;
const char kEmptyTagMessage[] = "Tag: tag name is null or empty.";

// Returns -1 for an empty or undefined name and writes the message only then; on success the
// message keeps whatever it held.
int32_t LookUpTag(const core::string& name, core::string& message)
{
    if (name.empty())
    {
        message = kEmptyTagMessage;
        return -1;
    }
    const TagManager* tags = GetTagManager();
    // Without a tag manager a name counts as undefined: "Foo" gives "Tag: Foo is not defined."
    const int32_t tag = tags != nullptr ? tags->StringToTag(name) : -1;
    if (tag == -1)
        message = FormatString("Tag: %s is not defined.", name.c_str());
    return tag;
}

// Matches by the type index stored in the component list and appends in list order, leaving
// earlier output in place.
void AppendDerived(const GameObject& gameObject, const TypeRecord* type, dynamic_array<Nuvro::Component*>& output)
{
    for (size_t i = 0; i < gameObject.GetComponentCount(); ++i)
        if (TypeRecord::IsDerivedFrom(uint32_t(gameObject.GetComponentTypeIndexAt(i)), type))
            output.push_back(gameObject.GetComponentAt(i));
}

// Pre-order: an object's own components come before those of its children. An inactive object is
// left out but its children are still visited, each judged by its own state. The recursion goes as
// deep as the hierarchy.
void CollectInChildren(GameObject& gameObject, bool includeInactive, const TypeRecord* type, dynamic_array<Nuvro::Component*>& output)
{
    if (includeInactive || gameObject.IsActiveInHierarchy())
        AppendDerived(gameObject, type, output);
    if (Transform* transform = GetGameObjectTransform(gameObject))
        for (size_t i = 0; i < transform->GetChildCount(); ++i)
            if (GameObject* child = transform->GetChild(int(i))->GetGameObject())
                CollectInChildren(*child, includeInactive, type, output);
}
} // namespace

// Nothing is logged here: on -1 the caller has the text to raise itself.
int32_t StringToTagOrException(const core::string& name, core::string& exceptionMessage)
{
    return LookUpTag(name, exceptionMessage);
}

// The error carries the context's instance ID, or 0 when there is no context.
int32_t StringToTagOrLog(const core::string& name, const GameObject* context)
{
    core::string message;
    const int32_t tag = LookUpTag(name, message);
    if (tag == -1)
        ErrorStringObject(message.c_str(), context != nullptr ? context->GetInstanceID() : 0);
    return tag;
}

// With several matches the list order decides. Null means no match or no lists.
GameObject* FindGameObjectWithTagValue(int32_t tag)
{
    ActiveGameObjectLists* lists = GetActiveGameObjectLists();
    if (lists == nullptr)
        return nullptr;
    // The end node marks the end of the list, so it has to be tested before GetData() is used.
    for (auto* node = lists->tagged.first(); node != nullptr && node != lists->tagged.end(); node = node->GetNext())
        if (node->GetData()->GetTag() == tag)
            return node->GetData();
    return nullptr;
}

// Appends without clearing, so the caller passes an empty array if it wants these matches alone.
void CollectTaggedGameObjects(int32_t tag, dynamic_array<GameObject*>& output)
{
    ActiveGameObjectLists* lists = GetActiveGameObjectLists();
    if (lists == nullptr)
        return;
    for (auto* node = lists->tagged.first(); node != nullptr && node != lists->tagged.end(); node = node->GetNext())
        if (node->GetData()->GetTag() == tag)
            output.push_back(node->GetData());
}

// Returns the first enabled camera in tagged-list order. If the first tagged object has no camera,
// the second a disabled one and the third an enabled one, the third's is returned.
Nuvro::Component* FindMainCamera()
{
    const TypeRecord* camera = FindTypeByName("Camera");
    if (camera == nullptr || camera->runtimeTypeIndex == kUnassignedRuntimeTypeIndex)
        return nullptr;
    dynamic_array<GameObject*> tagged(kMemTempAlloc);
    CollectTaggedGameObjects(kMainCameraTag, tagged);
    for (GameObject* gameObject : tagged)
    {
        Nuvro::Component* component = gameObject->QueryComponentByType(camera);
        if (component != nullptr && component->GetEnabled())
            return component;
    }
    return nullptr;
}

// The search starts at the object itself and climbs until a match, a missing transform or a parent
// transform without a game object. Active state is not considered.
Nuvro::Component* GetComponentInParentOfGameObject(GameObject& gameObject, const TypeRecord* type)
{
    for (GameObject* current = &gameObject; current != nullptr;)
    {
        if (Nuvro::Component* found = current->QueryComponentByType(type))
            return found;
        Transform* transform = GetGameObjectTransform(*current);
        Transform* parent = transform != nullptr ? transform->GetParent() : nullptr;
        current = parent != nullptr ? parent->GetGameObject() : nullptr;
    }
    return nullptr;
}

// Passes true for includeInactive, so inactive objects contribute as well.
void GetComponentsInChildrenOfGameObject(GameObject& gameObject, const TypeRecord* type, dynamic_array<Nuvro::Component*>& output)
{
    CollectInChildren(gameObject, true, type, output);
}

void GetComponentsInChildrenActive(GameObject& gameObject, bool includeInactive, const TypeRecord* type,
                                   dynamic_array<Nuvro::Component*>& output)
{
    CollectInChildren(gameObject, includeInactive, type, output);
}

// The type is checked before the cast, so a transform slot holding another kind of component gives
// null. The hierarchy walks take that null as the end of a branch.
Transform* GetGameObjectTransform(const GameObject& gameObject)
{
    Nuvro::Component* transform = gameObject.GetTransformComponent();
    return transform != nullptr && transform->Is<Transform>() ? static_cast<Transform*>(transform) : nullptr;
}

// A component is first resolved to its game object. Unlike GetGameObjectTransform, this hands back
// the transform component without checking its type.
Nuvro::Component* GetTransformOfObject(Object* object)
{
    if (object == nullptr)
        return nullptr;
    if (object->Is<Nuvro::Component>())
    {
        GameObject* gameObject = static_cast<Nuvro::Component*>(object)->GetGameObject();
        return gameObject != nullptr ? gameObject->GetTransformComponent() : nullptr;
    }
    if (object->Is<GameObject>())
        return static_cast<GameObject*>(object)->GetTransformComponent();
    return nullptr;
}

core::string GetObjectDescriptionForMessages(Object* object)
{
    if (object == nullptr)
        return core::string("null");
    return FormatString("%s (NuvroEngine.%s)", object->GetName(), object->GetType()->GetName());
}

// Names are collected from the object up to the root, then joined in reverse: Leaf, Mid, Root
// becomes "Root/Mid/Leaf". The result is empty for null, for other kinds of object and for a
// component without a game object.
core::string GetHierarchyPath(Object* object)
{
    GameObject* gameObject = nullptr;
    if (object != nullptr && object->Is<Nuvro::Component>())
        gameObject = static_cast<Nuvro::Component*>(object)->GetGameObject();
    else if (object != nullptr && object->Is<GameObject>())
        gameObject = static_cast<GameObject*>(object);
    if (gameObject == nullptr)
        return core::string(kMemTempAlloc);
    dynamic_array<const char*> names(kMemTempAlloc);
    names.push_back(gameObject->GetName());
    for (Transform* transform = GetGameObjectTransform(*gameObject); transform != nullptr && transform->GetParent() != nullptr;)
    {
        transform = transform->GetParent();
        // A parent without a game object keeps its level as an empty name, as in "Root//Leaf".
        names.push_back(transform->GetGameObject() != nullptr ? transform->GetGameObject()->GetName() : "");
    }
    core::string path(kMemTempAlloc);
    // Testing before the decrement lets the unsigned index reach 0 without wrapping: three names
    // give 2, 1, 0. Index 0 is the object itself and gets no slash after it.
    for (size_t i = names.size(); i-- > 0;)
    {
        path.append(names[i]);
        if (i != 0)
            path.append("/");
    }
    return path;
}

// An empty path is returned as it is, so callers can append the result without printing an empty
// pair of quotes.
core::string GetHierarchyPathDescription(Object* object)
{
    core::string path = GetHierarchyPath(object);
    if (path.empty())
        return path;
    core::string description("Scene hierarchy path \"", kMemTempAlloc);
    description.append(path);
    description.append("\"");
    return description;
}

void SendMessageToAllActiveGameObjects(const EngineMessage& message, const void* data)
{
    // The IDs are gathered before the first send, so objects created by a receiver do not get this
    // message. Active state is read at each object's turn, so one deactivated by an earlier
    // receiver is skipped.
    dynamic_array<int32_t> ids(kMemTempAlloc);
    Object::FindAllDerivedObjectIDs(GameObject::GetTypeStatic(), ids, false);
    // A receiver may destroy others: each is looked up again just before its turn.
    for (int32_t id : ids)
    {
        Object* object = Object::IDToPointer(id);
        if (object != nullptr && static_cast<GameObject*>(object)->IsActiveInHierarchy())
            static_cast<GameObject*>(object)->SendMessageToComponents(message, data);
    }
}

// Defaults and Reset come before OnLoaded, so the object wakes with its final values;
// AddComponentInternal keeps the same order.
void ResetObjectToDefaults(Object& object)
{
    object.ResetToDefaults();
    object.Reset();
    object.OnLoaded(kDefaultAwakeFromLoad);
}

GameObject* CreatePrimitive(int type)
{
    struct Primitive
    {
        const char* name;
        const char* collider;
        const char* mesh;
    };
    // Indexed directly by type, so the rows must stay in the order of the primitive constants:
    // type 3 picks the "Cube" row.
    static constexpr Primitive kPrimitives[] = {
        {"Sphere", "SphereCollider", "New-Sphere.fbx"}, {"Capsule", "CapsuleCollider", "New-Capsule.fbx"}, {"Cylinder", "CapsuleCollider", "New-Cylinder.fbx"},
        {"Cube", "BoxCollider", "Cube.fbx"},            {"Plane", "MeshCollider", "New-Plane.fbx"},       {"Quad", "MeshCollider", "Quad.fbx"}};
    if (type < kPrimitiveSphere || type > kPrimitiveQuad)
        return nullptr;
    const Primitive& primitive = kPrimitives[type];
    // The closing nullptr ends the variable argument list. A component that cannot be added is
    // logged and the object is still returned, which is why the collider is looked up again below.
    GameObject* gameObject = CreateGameObjectWithComponents(primitive.name, "Transform", "MeshFilter", primitive.collider, "MeshRenderer", nullptr);
    if (gameObject == nullptr)
        return nullptr;
    // The mesh has to be set before the collider reset that fits to it. A hook left null just
    // skips its step.
    const PrimitiveHooks& hooks = GetPrimitiveHooks();
    if (hooks.setMesh != nullptr)
        hooks.setMesh(*gameObject, primitive.mesh);
    // Box and mesh colliders fit themselves to the mesh when reset.
    if (type >= kPrimitiveCube)
        if (const TypeRecord* collider = FindTypeByName(primitive.collider))
            if (Nuvro::Component* component = gameObject->QueryComponentByType(collider))
                ResetObjectToDefaults(*component);
    if (hooks.setMaterial != nullptr)
        hooks.setMaterial(*gameObject);
    return gameObject;
}

// Returned by reference, so hooks assigned through it apply to later CreatePrimitive calls.
PrimitiveHooks& GetPrimitiveHooks()
{
    static PrimitiveHooks s_Hooks;
    return s_Hooks;
}
