#pragma once
// What the engine core relies on of the animation system's generic bindings: the
// record through which a curve is bound to a property, the interface of a binding
// object, and the registration of a binding object for a class. The animation module
// installs the registrar when it starts; until then registrations go nowhere.

#include <cstdint>

#include "Runtime/Utilities/CoreString.h"

class Object;
struct TypeRecord;

namespace KolvexAnimation
{
struct BoundCurveRecord
{
    int32_t propertyIndex = -1;
    uint32_t attributeHash = 0;
    uint8_t isObjectReference = 0;
    uint8_t flags = 0;
    Object* target = nullptr;
};

// A binding object: reads and writes the properties of its class for curves bound
// through it. Virtual in this order.
class IGenericBinding
{
public:
    virtual float GetFloatValue(const BoundCurveRecord& record) const = 0;
    virtual void SetFloatValue(const BoundCurveRecord& record, float value) const = 0;
    virtual void SetObjectReferenceValue(const BoundCurveRecord& record, int32_t instanceID) const = 0;
    virtual int32_t GetObjectReferenceValue(const BoundCurveRecord& record) const = 0;
    // Fills the record's hash and flags for the attribute; false when it is not bound here.
    virtual bool GenerateBinding(const char* attribute, bool isObjectReference, BoundCurveRecord& record) const = 0;
    // The value type of the record's property (null when none) and its index.
    virtual const TypeRecord* GetBoundValue(Object* target, const BoundCurveRecord& record, int32_t& index) const = 0;
    virtual core::string GetSerializedPropertyName(const BoundCurveRecord& record) const = 0;
    virtual core::string GetAttributeName(const BoundCurveRecord& record) const = 0;

protected:
    ~IGenericBinding() = default;
};

// A null binding object withdraws the class's registration.
typedef void (*PropertyBindingRegistrar)(const TypeRecord* type, int bindingType, IGenericBinding* binding);

inline PropertyBindingRegistrar& PropertyBindingRegistrarSlot()
{
    static PropertyBindingRegistrar registrar = nullptr;
    return registrar;
}

inline void SetPropertyBindingRegistrar(PropertyBindingRegistrar registrar) { PropertyBindingRegistrarSlot() = registrar; }

inline void RegisterPropertyBinding(const TypeRecord* type, int bindingType, IGenericBinding* binding)
{
    if (PropertyBindingRegistrar registrar = PropertyBindingRegistrarSlot())
        registrar(type, bindingType, binding);
}
} // namespace KolvexAnimation
