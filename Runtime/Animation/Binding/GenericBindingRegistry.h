#pragma once
// The generic binding registry: turns a curve's description (a transform path, a class,
// a script and an attribute) into a GenericBinding key, and holds the custom binding
// handlers other modules register for their classes. A handler registered for a class
// also serves the classes derived from it. Paths and attributes are reduced to CRC-32
// hashes (the empty path hashes to 0), so binding compares no strings.

#include <cstdint>

#include "Runtime/Animation/Binding/PropertyTable.h"
#include "Runtime/Animation/Clip/AnimationClipCurves.h"
#include "Runtime/BaseClasses/GenericAnimationBinding.h"
#include "Runtime/Utilities/CoreString.h"
#include "Runtime/Utilities/dynamic_array.h"

class Object;
class GameObject;
class NovaBehaviour;
class Transform;
struct TypeRecord;

namespace kolvex
{
// A curve bound to its target: the value's address and kind (CurveBinding.h), or the
// custom handler and its record. For material kinds the kind word also holds the shader
// property and the component (MaterialKindWord), and the material index says which of
// the renderer's materials is animated.
struct BoundCurve
{
    void* address = nullptr;
    int32_t kind = 0;
    int32_t materialIndex = 0;
    uint32_t stateMask = 0;
    const ::KolvexAnimation::IGenericBinding* customBinding = nullptr;
    ::KolvexAnimation::BoundCurveRecord record;
    Object* target = nullptr;
    int32_t targetInstanceID = 0;
};

class GenericBindingRegistry
{
public:
    static constexpr int kHandlerSlotCount = 40;
    static constexpr uint8_t kHumanoidCurveType = 8;

    GenericBindingRegistry();
    ~GenericBindingRegistry();
    GenericBindingRegistry(const GenericBindingRegistry&) = delete;
    GenericBindingRegistry& operator=(const GenericBindingRegistry&) = delete;

    // A null handler withdraws the class's registration under that index.
    void RegisterCustomBinding(const TypeRecord* type, int handlerIndex, ::KolvexAnimation::IGenericBinding* handler);
    ::KolvexAnimation::IGenericBinding* GetHandler(int handlerIndex) const;

    GenericBinding CreateTransformBinding(const core::string& path, uint32_t kind) const;
    // The class's custom handlers are asked in registration order; the first that accepts
    // the attribute gives the key its custom type. Animator attributes found among the
    // humanoid curve names become that curve's index with custom type 8.
    GenericBinding CreateGenericBinding(const core::string& path, const TypeRecord* type, int32_t script, const core::string& attribute,
                                        bool isObjectReference) const;
    // Binds a key with a custom type to the first component of its class on the game
    // object, and a game object's "m_IsActive" below the animated root. The value type, or
    // null when the key does not bind here.
    const TypeRecord* BindCustomOrActive(const GenericBinding& binding, GameObject& gameObject, BoundCurve& bound) const;

    // Binds a key against the game object of the transform: through a custom handler,
    // the active state of a game object below the animated root, the animator's own
    // values (accepted, left unbound: the animator drives them), or a field found in the
    // property table of the component's class or of the script the key names. The value
    // type (float, bool, int or the referenced class), or null when nothing binds; the
    // bound curve is then cleared.
    const TypeRecord* Bind(const GenericBinding& binding, Transform& transform, BoundCurve& bound);

    float GetFloat(const BoundCurve& bound) const;
    // Whether the stored value changed; handlers and the active state report no change.
    bool SetFloat(const BoundCurve& bound, float value) const;

    // The instance ID of the object a script field holds (0 for none or destroyed), or
    // the handler's answer.
    int32_t GetPPtr(const BoundCurve& bound) const;
    // Whether the field's object changed; handlers report no change.
    bool SetPPtr(const BoundCurve& bound, int32_t instanceID) const;
    // Tells the target that animation wrote its values (its after-load step, mode 16).
    static void NotifyWritten(Object& target);

    static bool IsHumanoidCurveBinding(const GenericBinding& binding);

    // The tables of script classes, dropped whenever script classes may have changed.
    void ClearScriptTables();
    // Every table; tests that register classes anew call it.
    void ClearAllTables();
    size_t GetScriptTableCount() const { return m_ScriptTables.size(); }

private:
    struct CustomBindingEntry
    {
        const TypeRecord* type;
        int handlerIndex;
    };
    const PropertyTable* EngineTable(Object& component);
    const PropertyTable* ScriptTable(NovaBehaviour& behaviour, ScriptingClassPtr klass);
    static const TypeRecord* Lookup(const PropertyTable& table, const GenericBinding& binding, Object& target, void* instanceBase, BoundCurve& bound);

    dynamic_array<CustomBindingEntry> m_CustomBindings;
    dynamic_array<PropertyTable*> m_EngineTables; // by runtime type index
    dynamic_array<PropertyTable*> m_ScriptTables;
    ::KolvexAnimation::IGenericBinding* m_Handlers[kHandlerSlotCount] = {};
    uint32_t m_IsActiveHash;
};

GenericBindingRegistry& GetGenericBindingRegistry();
// Frees the registry; the next use makes a new one.
void DestroyGenericBindingRegistry();
// Routes the engine core's property-binding registrations into the registry.
void InstallGenericBindingRegistrar();
void RemoveGenericBindingRegistrar();
} // namespace kolvex
