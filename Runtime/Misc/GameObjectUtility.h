#pragma once
// Adding, removing and destroying components and game objects under the engine's rules:
// which classes require which, which exclude each other, which may appear more than once
// on one game object, and when an object may be destroyed at once. Main thread only.
//
// Failures go to the caller's error string (optional): the functions assign the message
// and answer null or false; the caller decides whether to log it.

#include <cstddef>
#include <cstdint>

#include "Runtime/Utilities/CoreString.h"
#include "Runtime/Utilities/dynamic_array.h"

class EngineMessage;
class GameObject;
class Object;
class Transform;
struct TypeRecord;

namespace Nuvro
{
class Component;
}

// One class an add operation decided to add (the script class is null for engine classes).
struct ComponentToAdd
{
    const TypeRecord* type;
    const void* scriptClass;
};
typedef dynamic_array<ComponentToAdd> ComponentsToAdd;

// The requirement tables, filled once from the registered classes on first use. Cleanup
// forgets them (shut-down, and tests that register a new class tree).
void SetupComponentRequirements();
void CleanupComponentRequirements();
// Sorted by record address; empty when the class has none.
const dynamic_array<const TypeRecord*>& GetRequiredComponents(const TypeRecord* type);
const dynamic_array<const TypeRecord*>& GetConflictingComponents(const TypeRecord* type);
bool IsComponentAllowedMoreThanOnce(const TypeRecord* type);

// "NuvroEngine." in front of the name is dropped; the name is looked up among the
// registered engine classes.
Nuvro::Component* AddComponentByName(GameObject& gameObject, const char* className, core::string* error);
// Adds the class and everything it requires (required first); answers the requested one.
Nuvro::Component* AddComponentsChecked(GameObject& gameObject, const TypeRecord* type, const void* scriptClass, core::string* error);
// Plans an add: the creation list gets the classes in creation order.
bool CollectComponentsToAdd(GameObject& gameObject, const TypeRecord* type, const void* scriptClass, ComponentsToAdd& creation,
                            ComponentsToAdd& planned, core::string* error);
// One component, no rule checks beyond a second exact Transform.
Nuvro::Component* AddComponentInternal(GameObject& gameObject, const TypeRecord* type, const void* scriptClass, core::string* error);

// Gives a component made for a script class (a script behaviour) its script, after it
// is attached and before it is reset and loaded, so that its load wakes the script.
// Installed by the script behaviour class; without it the script class is not used.
typedef void (*ComponentScriptClassHook)(Nuvro::Component& component, const void* scriptClass);
void SetComponentScriptClassHook(ComponentScriptClassHook hook);

// Produces a component of the class, appends it to the game object's list and runs
// ResetToDefaults, Reset and OnLoaded (mode 4); no rules, no message. Null when the
// class cannot be produced or is not a component.
Nuvro::Component* AddComponentUnchecked(GameObject& gameObject, const TypeRecord* type);

// Adds each named class (the list ends with null); each failure is logged.
void AddComponents(GameObject& gameObject, const char* firstClassName, ...);
// A new game object, active, with the named components (the list ends with null).
GameObject* CreateGameObjectWithComponents(const char* name, ...);
GameObject* CreateGameObjectWithComponentsActivation(const char* name, bool activate, uint32_t hideFlags, ...);

// transformType is the Transform record when the component is a transform, else null.
bool CanRemoveComponent(const Nuvro::Component& component, const TypeRecord* transformType, core::string* error);
size_t CountComponentsOfClass(const GameObject& gameObject, const TypeRecord* type);

// Destruction. Force skips the dependency check of components. Null is allowed (true).
bool DestroyObjectImmediate(Object* object, bool force = false);
bool CanDestroyObjectImmediate(Object* object, bool force);
void DestroyObjectImmediateUnchecked(Object* object);
// False, logged, for an object whose hide flags forbid destruction from scripts (64).
bool CheckDestroyAllowedFromScripts(Object* object);
// Every live game object that is neither persistent nor hidden with hide flag 4.
void CollectSceneGameObjects(dynamic_array<int32_t>& instanceIDs);

// Called for each game object of a hierarchy just before it is prepared for destruction.
typedef void (*WillDestroyGameObjectHook)(GameObject& gameObject);
void SetWillDestroyGameObjectHook(WillDestroyGameObjectHook hook);

// Tags. An empty name, or one the tag manager does not know, gives -1: the first form
// hands the message back for the script host to raise as an argument exception, the
// second logs it with the game object as context.
int32_t StringToTagOrException(const core::string& name, core::string& exceptionMessage);
int32_t StringToTagOrLog(const core::string& name, const GameObject* context);
// The first active game object with the tag, in the order they became active.
GameObject* FindGameObjectWithTagValue(int32_t tag);
// Appends every active game object with the tag, in the order they became active.
void CollectTaggedGameObjects(int32_t tag, dynamic_array<GameObject*>& output);
// The first enabled camera among the game objects tagged "MainCamera".
Nuvro::Component* FindMainCamera();

// Lookups over a game object, its ancestors (itself first) or its descendants (pre-order,
// itself first); components in list order.
Nuvro::Component* GetComponentInParentOfGameObject(GameObject& gameObject, const TypeRecord* type);
void GetComponentsInChildrenOfGameObject(GameObject& gameObject, const TypeRecord* type, dynamic_array<Nuvro::Component*>& output);
// A game object contributes only when includeInactive is set or it is active in the
// hierarchy; its children are visited either way.
void GetComponentsInChildrenActive(GameObject& gameObject, bool includeInactive, const TypeRecord* type,
                                   dynamic_array<Nuvro::Component*>& output);
Nuvro::Component* GetTransformOfObject(Object* object);
// The game object's transform component, or null when it has none.
Transform* GetGameObjectTransform(const GameObject& gameObject);

// "null", or "<name> (NuvroEngine.<class>)".
core::string GetObjectDescriptionForMessages(Object* object);
// Names from the root down, joined by "/"; empty for objects outside a hierarchy.
core::string GetHierarchyPath(Object* object);
// "Scene hierarchy path \"<path>\"", or empty.
core::string GetHierarchyPathDescription(Object* object);

void SendMessageToAllActiveGameObjects(const EngineMessage& message, const void* data);
// ResetToDefaults, Reset, then OnLoaded with load mode 0.
void ResetObjectToDefaults(Object& object);

enum PrimitiveType : int
{
    kPrimitiveSphere = 0,
    kPrimitiveCapsule = 1,
    kPrimitiveCylinder = 2,
    kPrimitiveCube = 3,
    kPrimitivePlane = 4,
    kPrimitiveQuad = 5,
};
// An active game object named after the type with a mesh filter, the type's collider
// and a mesh renderer, added through the rules; null for a value outside the enum. The
// filter gets the type's built-in mesh (before the collider fits itself to it) and the
// renderer the default material, through the hooks their modules install.
GameObject* CreatePrimitive(int type);

// Installed by the modules that know meshes and materials: setMesh gives the primitive's
// filter the built-in mesh of that resource name ("Cube.fbx"), setMaterial its renderer
// the default material. An unset hook leaves that part out.
struct PrimitiveHooks
{
    void (*setMesh)(GameObject& primitive, const char* meshResourceName) = nullptr;
    void (*setMaterial)(GameObject& primitive) = nullptr;
};
PrimitiveHooks& GetPrimitiveHooks();
