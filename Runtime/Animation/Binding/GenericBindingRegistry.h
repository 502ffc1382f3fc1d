#pragma once
// The generic binding registry: turns a curve's description (a transform path, a class,
// a script and an attribute) into a GenericBinding key, and holds the custom binding
// handlers other modules register for their classes. A handler registered for a class
// also serves the classes derived from it. Paths and attributes are reduced to CRC-32
// hashes (the empty path hashes to 0), so binding compares no strings.

#include <cstdint>

#include "Runtime/Animation/Clip/AnimationClipCurves.h"
#include "Runtime/BaseClasses/GenericAnimationBinding.h"
#include "Runtime/Utilities/CoreString.h"
#include "Runtime/Utilities/dynamic_array.h"

class Object;
class GameObject;
struct TypeRecord;

namespace kolvex
{
// A curve bound to its target: the value's address and kind (CurveBinding.h), or the
// custom handler and its record.
struct BoundCurve
{
    void* address = nullptr;
    int32_t kind = 0;
    const KolvexAnimation::IGenericBinding* customBinding = nullptr;
    KolvexAnimation::BoundCurveRecord record;
    Object* target = nullptr;
    int32_t targetInstanceID = 0;
};

class GenericBindingRegistry
{
public:
    static constexpr int kHandlerSlotCount = 40;
    static constexpr uint8_t kHumanoidCurveType = 8;

    GenericBindingRegistry();

    // A null handler withdraws the class's registration under that index.
    void RegisterCustomBinding(const TypeRecord* type, int handlerIndex, KolvexAnimation::IGenericBinding* handler);
    KolvexAnimation::IGenericBinding* GetHandler(int handlerIndex) const;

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

    float GetFloat(const BoundCurve& bound) const;
    // Whether the stored value changed; handlers and the active state report no change.
    bool SetFloat(const BoundCurve& bound, float value) const;

    static bool IsHumanoidCurveBinding(const GenericBinding& binding);

private:
    struct CustomBindingEntry
    {
        const TypeRecord* type;
        int handlerIndex;
    };
    dynamic_array<CustomBindingEntry> m_CustomBindings;
    KolvexAnimation::IGenericBinding* m_Handlers[kHandlerSlotCount] = {};
    uint32_t m_IsActiveHash;
};

GenericBindingRegistry& GetGenericBindingRegistry();
// Routes the engine core's property-binding registrations into the registry.
void InstallGenericBindingRegistrar();
void RemoveGenericBindingRegistrar();
} // namespace kolvex
