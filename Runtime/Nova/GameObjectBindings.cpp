// Instance calls check their receiver first: a null script object, or one whose native
// object is gone, raises an empty NullReferenceException before any argument is
// converted. Exceptions that a look-up prepares are raised once the engine work is done.

#include "Runtime/Nova/GameObjectBindings.h"

#include <algorithm>
#include <cstring>
#include <string_view>
#include <vector>

#include "Platform/ScriptRuntime/ScriptMetadata.h"
#include "Runtime/BaseClasses/Behaviour.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/StructureChangeCount.h"
#include "Runtime/BaseClasses/TagManager/TagManager.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Nova/ComponentSearch.h"
#include "Runtime/Nova/NovaBehaviour.h"
#include "Runtime/Nova/NovaScript.h"
#include "Runtime/Scripting/CoreModuleHostEntries.h"
#include "Runtime/Scripting/NovaManager.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/ScriptingInternalCalls.h"
#include "Runtime/Scripting/ScriptingMarshalling.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/Word.h"
#include "ScriptApi/Calls/CoreModule/BehaviourCalls.h"
#include "ScriptApi/Calls/CoreModule/ComponentCalls.h"
#include "ScriptApi/Calls/CoreModule/GameObjectCalls.h"

namespace
{
using GameObjectCallResult = ScriptRuntime::Ref<ScriptRuntime::Object>;

// Deeper than this many nested path resolutions at once, a path finds nothing.
constexpr int kMaxPathResolutionDepth = 2000;

// A null native object becomes a null script reference, so the getters can pass on a failed
// look-up without a check of their own.
GameObjectCallResult WrapperOfNative(Object* native)
{
    return GameObjectCallResult(native != nullptr ? Scripting::GetScriptingWrapper(native) : nullptr);
}

GameObject& ReceiverGameObject(ScriptingObjectPtr self)
{
    return Scripting::RequireNativeObject<GameObject>(self);
}

// Logged without a source file, with the game object as context when it still exists.
void LogAddComponentMessage(const char* message, int32_t mode, int32_t contextID)
{
    DebugStringToFile(message, "", 0, mode, Object::IDToPointer(contextID) != nullptr ? contextID : 0);
}

std::string_view FirstPathElement(std::string_view path, std::string_view& rest)
{
    // "a/b/c" gives "a" and leaves "b/c"; "a" and "a/" both give "a" and leave an empty rest.
    // "a//b" leaves "/b", whose leading slash has a meaning of its own in ResolvePathBelow.
    const size_t slash = path.find('/');
    if (slash == std::string_view::npos)
    {
        rest = std::string_view();
        return path;
    }
    rest = path.substr(slash + 1);
    return path.substr(0, slash);
}

Transform* FindTransformByPathFrom(std::string_view path, int depth);

// The rest of a path below `node`. Only the first element below a found game object
// is limited to children active in hierarchy.
Transform* ResolvePathBelow(Transform& node, std::string_view path, bool activeChildrenOnly, int depth)
{
    // The depth is shared with FindTransformByPathFrom and grows by one per nested call in either
    // function, so a path that bounces between the two is bounded as well.
    if (depth > kMaxPathResolutionDepth)
        return nullptr;
    // All elements are used up, so the node reached so far is the result.
    if (path.empty())
        return &node;
    // A slash at the front of the remaining path restarts the search at the roots and forgets the
    // node: "a//b" first needs an a, then looks for a root object named b.
    if (path.front() == '/')
        return FindTransformByPathFrom(path, depth + 1);
    std::string_view rest;
    const std::string_view element = FirstPathElement(path, rest);
    if (element == "..")
    {
        // Going above a root finds nothing. The parent is accepted whatever its active state, and
        // the elements after ".." are not limited to active children either.
        Transform* parent = node.GetParent();
        return parent != nullptr ? ResolvePathBelow(*parent, rest, false, depth + 1) : nullptr;
    }
    for (size_t i = 0; i < node.GetChildCount(); ++i)
    {
        Transform* child = node.GetChild(int(i));
        GameObject* childObject = child->GetGameObject();
        if (childObject == nullptr || element != childObject->GetName())
            continue;
        if (activeChildrenOnly && !childObject->IsActiveInHierarchy())
            continue;
        // Siblings may share a name, so a failed branch does not end the search. For "x/y" with
        // two children named x, of which only the second has a y, the loop goes on to the second.
        if (Transform* found = ResolvePathBelow(*child, rest, false, depth + 1))
            return found;
    }
    return nullptr;
}

Transform* FindTransformByPathFrom(std::string_view path, int depth)
{
    if (depth > kMaxPathResolutionDepth)
        return nullptr;
    // A leading slash limits the first element to objects without a parent: "/a/b" needs a root
    // named a, while "a/b" accepts an a at any level.
    const bool rootsOnly = !path.empty() && path.front() == '/';
    if (rootsOnly)
        path.remove_prefix(1);
    // Both an empty path and a lone "/" end here.
    if (path.empty())
        return nullptr;
    std::string_view rest;
    const std::string_view element = FirstPathElement(path, rest);
    ActiveGameObjectLists* lists = GetActiveGameObjectLists();
    if (lists == nullptr)
        return nullptr;
    // Tagged objects are tried before untagged ones, so of two objects with the same name the
    // tagged one wins if the rest of the path resolves below it.
    for (List<GameObject>* list : {&lists->tagged, &lists->untagged})
        for (auto* node = list->first(); node != nullptr && node != list->end(); node = node->GetNext())
        {
            GameObject& candidate = *node->GetData();
            if (element != candidate.GetName())
                continue;
            Transform* transform = GetGameObjectTransform(candidate);
            if (transform == nullptr || (rootsOnly && transform->GetParent() != nullptr))
                continue;
            // Passing true limits the next element to children active in the hierarchy;
            // ResolvePathBelow passes false for the levels after that.
            if (Transform* found = ResolvePathBelow(*transform, rest, true, depth + 1))
                return found;
        }
    return nullptr;
}

// Component
GameObjectCallResult Component_CUSTOM_get_transform(ScriptingObjectPtr self)
{
    Nuvro::Component& component = Scripting::RequireNativeObject<Nuvro::Component>(self);
    GameObject* gameObject = component.GetGameObject();
    // A live component can lack a game object. That case raises its own message here, whereas
    // get_gameObject returns null for it.
    if (gameObject == nullptr)
        Scripting::RaiseException(Scripting::CreateNuvroException("%s", "The component is not attached to any game object!"));
    // The transform is taken by position, as the component at index 0, without a type check. Code
    // that reorders components has to keep it first.
    return WrapperOfNative(gameObject->GetComponentCount() > 0 ? gameObject->GetComponentAt(0) : nullptr);
}

GameObjectCallResult Component_CUSTOM_get_gameObject(ScriptingObjectPtr self)
{
    return WrapperOfNative(Scripting::RequireNativeObject<Nuvro::Component>(self).GetGameObject());
}

// Behaviour
bool Behaviour_CUSTOM_get_enabled(ScriptingObjectPtr self)
{
    return Scripting::RequireNativeObject<Behaviour>(self).GetEnabled();
}

void Behaviour_CUSTOM_set_enabled(ScriptingObjectPtr self, bool value)
{
    Scripting::RequireNativeObject<Behaviour>(self).SetEnabled(value);
}

bool Behaviour_CUSTOM_get_isActiveAndEnabled(ScriptingObjectPtr self)
{
    // Answered from the behaviour's registration, not worked out from the enabled flag and the
    // object's active state.
    return Scripting::RequireNativeObject<Behaviour>(self).IsRegistered();
}

// GameObject
void GameObject_CUSTOM_Internal_CreateGameObject(ScriptingObjectPtr self, ScriptingStringPtr name)
{
    ScriptStringArgument text(name);
    // Only a null name gets the default text; an empty string is passed on as the name.
    GameObject* gameObject = CreateGameObjectWithComponents(text.IsNull() ? "New Game Object" : text.GetString().c_str(), "Transform", nullptr);
    // The script object already exists when its constructor calls in, so the new native object is
    // connected to self and nothing is returned.
    if (gameObject != nullptr)
        Scripting::ConnectScriptingWrapper(self, gameObject);
}

GameObjectCallResult GameObject_CUSTOM_CreatePrimitive(int32_t type)
{
    return WrapperOfNative(CreatePrimitive(type));
}

GameObjectCallResult GameObject_CUSTOM_get_transform(ScriptingObjectPtr self)
{
    GameObject& gameObject = ReceiverGameObject(self);
    return WrapperOfNative(gameObject.GetComponentCount() > 0 ? gameObject.GetComponentAt(0) : nullptr);
}

int32_t GameObject_CUSTOM_get_layer(ScriptingObjectPtr self)
{
    return int32_t(ReceiverGameObject(self).GetLayer());
}

void GameObject_CUSTOM_set_layer(ScriptingObjectPtr self, int32_t layer)
{
    ReceiverGameObject(self).SetLayer(uint32_t(layer));
}

void GameObject_CUSTOM_SetActive(ScriptingObjectPtr self, bool value)
{
    ReceiverGameObject(self).SetActive(value);
}

bool GameObject_CUSTOM_get_activeSelf(ScriptingObjectPtr self)
{
    return ReceiverGameObject(self).IsActive();
}

bool GameObject_CUSTOM_get_activeInHierarchy(ScriptingObjectPtr self)
{
    return ReceiverGameObject(self).IsActiveInHierarchy();
}

uint64_t GameObject_CUSTOM_Internal_GetStructureChangeCount()
{
    return GetStructureChangeCount();
}

GameObjectCallResult GameObject_CUSTOM_get_tag(ScriptingObjectPtr self)
{
    GameObject& gameObject = ReceiverGameObject(self);
    const TagManager* tags = GetTagManager();
    // A missing tag manager and a tag without a name both end in an empty string, and so in the
    // same exception below.
    const core::string name = tags != nullptr ? tags->TagToString(gameObject.GetTag()) : core::string();
    if (name.empty())
        Scripting::RaiseException(Scripting::CreateNuvroException("%s", "GameObject has undefined tag!"));
    return GameObjectCallResult(Scripting::NewStringWithLength(name.c_str(), int(name.size())));
}

bool GameObject_CUSTOM_CompareTag(ScriptingObjectPtr self, ScriptingStringPtr tagName)
{
    GameObject& gameObject = ReceiverGameObject(self);
    ScriptStringArgument name(tagName);
    const int32_t tag = StringToTagOrLog(name.GetString(), &gameObject);
    // The -1 test comes first, because an unknown name must not equal a stored tag that converts
    // to -1.
    return tag != -1 && tag == int32_t(gameObject.GetTag());
}

GameObjectCallResult GameObject_CUSTOM_FindGameObjectWithTag(ScriptingStringPtr tagName)
{
    ScriptStringArgument name(tagName);
    core::string message;
    // A bad tag name yields -1 and a message instead of an immediate exception. The look-up is
    // skipped for -1, and the message is raised afterwards.
    const int32_t tag = StringToTagOrException(name.GetString(), message);
    GameObject* found = tag != -1 ? FindGameObjectWithTagValue(tag) : nullptr;
    if (!message.empty())
    {
        // The same message text is raised as an ArgumentException for an empty name and as the
        // engine's own exception type for a name that is not a known tag.
        if (name.GetString().empty())
            Scripting::RaiseException(Scripting::CreateArgumentException("%s", message.c_str()));
        Scripting::RaiseException(Scripting::CreateNuvroException("%s", message.c_str()));
    }
    return WrapperOfNative(found);
}

GameObjectCallResult GameObject_CUSTOM_Find(ScriptingStringPtr path)
{
    ScriptStringArgument text(path);
    Transform* found = FindActiveTransformByPath(text.GetString().c_str());
    return WrapperOfNative(found != nullptr ? found->GetGameObject() : nullptr);
}

GameObjectCallResult GameObject_CUSTOM_Internal_AddComponentWithType(ScriptingObjectPtr self, ScriptingSystemTypeObjectPtr type)
{
    return GameObjectCallResult(NovaAddComponentWithType(ReceiverGameObject(self), type));
}

// The constructor of the static instance runs during static initialization and hands over the
// registration function, which is called later to bind the calls.
struct GameObjectCallsRegistrar
{
    GameObjectCallsRegistrar() { AddInternalCallRegistrar(&RegisterGameObjectInternalCalls); }
} s_GameObjectCallsRegistrar;
} // namespace

Transform* FindActiveTransformByPath(const char* path)
{
    // A null path is treated like an empty one and finds nothing; the depth count starts at 0.
    return FindTransformByPathFrom(path != nullptr ? std::string_view(path) : std::string_view(), 0);
}

namespace
{
// The script classes whose required components are being added, outermost first, so
// that classes requiring each other are each added once.
std::vector<ScriptingClassPtr> s_ClassesAddingRequirements;

// Adds each class the script class requires that the game object has no component of
// (engine types and script classes alike, each under its own rules and with its own
// requirements); false when one of them is refused.
bool AddRequiredComponentsOfScriptClass(GameObject& gameObject, ScriptingClassPtr klass)
{
    dynamic_array<ScriptingClassPtr> required(kMemTempAlloc);
    GetRequiredComponentClasses(klass, required);
    if (required.empty())
        return true;
    // Pushed before the loop so that nested calls see it. If A requires B and B requires A, adding
    // A starts B, B finds A on the stack and skips it, B is created, and then A.
    s_ClassesAddingRequirements.push_back(klass);
    bool added = true;
    for (ScriptingClassPtr requiredClass : required)
    {
        if (std::find(s_ClassesAddingRequirements.begin(), s_ClassesAddingRequirements.end(), requiredClass) != s_ClassesAddingRequirements.end())
            continue;
        ScriptingSystemTypeObjectPtr requiredType = Scripting::GetClassTypeObject(requiredClass);
        // A component of a derived class also satisfies the requirement, since the search matches
        // subclasses.
        if (ComponentSearch::GetComponentFastPath(gameObject, requiredType) != nullptr)
            continue;
        // The recursive call applies all rules to the required class, including its own
        // requirements, which are added before it.
        if (NovaAddComponentWithType(gameObject, requiredType) == nullptr)
        {
            added = false;
            // Leaves the loop rather than the function, so the pop below still balances the push.
            // Requirements added before the refusal stay on the object.
            break;
        }
    }
    s_ClassesAddingRequirements.pop_back();
    return added;
}
} // namespace

// Returns the new component's wrapper, or null on refusal. Refusals are logged with the game
// object as context, not raised, so callers have to test for null.
ScriptingObjectPtr NovaAddComponentWithType(GameObject& gameObject, ScriptingSystemTypeObjectPtr type)
{
    const int32_t contextID = gameObject.GetInstanceID();
    ScriptingClassPtr klass = Scripting::ClassFromSystemType(type);
    if (klass == nullptr)
    {
        LogAddComponentMessage("AddComponent asking for invalid type", kLogModeWarning, contextID);
        return nullptr;
    }
    const ScriptingClassPtr behaviourClass = GetCoreModuleHostEntries().novaBehaviourClass;
    // The base class itself is turned away before the subclass branch, so no script asset is
    // created for it.
    if (klass == behaviourClass)
    {
        LogAddComponentMessage("AddComponent with NovaBehaviour is not allowed. Create a class that derives from NovaBehaviour and add it instead.",
                               kLogModeError, contextID);
        return nullptr;
    }
    ScriptingManager* manager = GetScriptingManager();
    core::string error;
    Nuvro::Component* created = nullptr;
    if (behaviourClass != nullptr && ScriptRuntime::IsSubclassOf(klass, behaviourClass))
    {
        // The script asset is made before the rules are asked, and kept when they refuse.
        if (manager == nullptr || FindNovaScriptForClass(manager->GetScripts(), klass) == nullptr)
            CreateRuntimeNovaScript(klass);
        // Requirements come first, so they are in place when the script component is created.
        // Nothing is logged here, because the nested call for the refused class does its own
        // logging.
        if (!AddRequiredComponentsOfScriptClass(gameObject, klass))
            return nullptr;
        // Scripts share one native type, so the script class is passed separately to say which
        // script the component runs.
        created = AddComponentsChecked(gameObject, NovaBehaviour::GetTypeStatic(), klass, &error);
    }
    else
    {
        // Only an engine type's own script class stands for it: a game class that merely
        // shares the short name is no engine type.
        const TypeRecord* engineType = FindTypeByName(Scripting::GetClassName(klass));
        // The look-up by name ignores namespaces, so the class registered for the type must be
        // this very class. A game class named Transform finds the engine type but is rejected
        // here, and without a manager no type passes.
        if (engineType != nullptr && (manager == nullptr || manager->GetClassForNativeType(engineType) != klass))
            engineType = nullptr;
        if (engineType == nullptr)
        {
            LogAddComponentMessage(FormatString("AddComponent asking for \"%s\" which is not a Nuvro engine type.", Scripting::GetClassName(klass)).c_str(),
                                   kLogModeWarning, contextID);
            return nullptr;
        }
        created = AddComponentsChecked(gameObject, engineType, nullptr, &error);
    }
    if (created != nullptr)
        return Scripting::GetScriptingWrapper(created);
    // The reason for a refusal is logged as a plain message; an empty error means null is returned
    // silently.
    if (!error.empty())
        LogAddComponentMessage(error.c_str(), kLogModeLog, contextID);
    return nullptr;
}

void RegisterGameObjectInternalCalls()
{
    // Binds the three groups of script calls to the functions above; a call added to one of the
    // lists needs a matching function in this code.
    NUVRO_REGISTER_SCRIPT_CALLS(GameObjectCalls, NUVRO_GAME_OBJECT_GAME_OBJECT_CALLS);
    NUVRO_REGISTER_SCRIPT_CALLS(ComponentCalls, NUVRO_COMPONENT_GAME_OBJECT_CALLS);
    NUVRO_REGISTER_SCRIPT_CALLS(BehaviourCalls, NUVRO_BEHAVIOUR_CALLS);
}
