/*
 * Maps attribute names to getter and setter functions so that curves can drive float properties of
 * an object. A derived binding fills the table through `Properties()`; a curve is then matched by
 * name hash, the hash is resolved to a table index, and later reads and writes go straight to that
 * index. The index and the target have to be in the record before values are accessed, because the
 * accessors never search by hash.
 */
#pragma once
// A fixed table of animatable float properties of one class, keyed by the CRC-32 of
// each property's attribute name ("m_SizeDelta.y"), for binding objects of the
// animation system.

#include <cstdint>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/GenericAnimationBinding.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Utilities/CRC32.h"

// Entries are only ever appended, so an index handed out by `GetBoundValue` keeps naming the same
// property for the table's lifetime.
template<int Capacity>
class GenericPropertyBindingT
{
public:
    typedef float (*Getter)(Object* target);
    typedef void (*Setter)(Object* target, float value);

    struct Property
    {
        uint32_t hash;
        Getter getter;
        Setter setter;
        const TypeRecord* valueType;
        uint8_t flags;
    };

    // Only the hash of the name is kept, not the text. If two entries share a hash, lookups by
    // hash return the one registered first. A full table asserts and leaves the new entry out.
    void RegisterProperty(const char* attribute, const TypeRecord* valueType, Getter getter, Setter setter, uint8_t flags)
    {
        AssertMsg(m_Count < Capacity, "The property binding table is full");
        if (m_Count >= Capacity)
            return;
        m_Properties[m_Count] = Property{CRC32::ComputeText(attribute), getter, setter, valueType, flags};
        ++m_Count;
    }

    // Writes just the hash and flags, leaving `propertyIndex` and `target` to the caller. On
    // failure the record is untouched.
    bool GenerateBinding(const char* attribute, bool isObjectReference, KolvexAnimation::BoundCurveRecord& record) const
    {
        const int index = Find(CRC32::ComputeText(attribute));
        if (index < 0 || isObjectReference)
            return false;
        record.attributeHash = m_Properties[index].hash;
        record.flags = m_Properties[index].flags;
        return true;
    }

    // Turns the record's hash into the index that `GetProperty` takes. `index` is written only on
    // success, so a caller must check for null before using it.
    const TypeRecord* GetBoundValue(Object* target, const KolvexAnimation::BoundCurveRecord& record, int32_t& index) const
    {
        (void)target;
        const int found = Find(record.attributeHash);
        if (found < 0 || record.isObjectReference)
            return nullptr;
        index = found;
        return m_Properties[found].valueType;
    }

    // Null for an index outside the registered properties.
    const Property* GetProperty(int32_t index) const { return index >= 0 && index < m_Count ? &m_Properties[index] : nullptr; }
    int GetCount() const { return m_Count; }

private:
    // Linear search over the registered entries only; the unused slots have hash 0 and must not
    // take part in a match.
    int Find(uint32_t hash) const
    {
        for (int i = 0; i < m_Count; ++i)
            if (m_Properties[i].hash == hash)
                return i;
        return -1;
    }

    Property m_Properties[Capacity] = {};
    int m_Count = 0;
};

// A binding object serving one table for the objects of one class and the classes
// derived from it: curves read and write through the table's getters and setters, and
// records of other objects or of properties outside the table read 0 and write nothing.
// Object-reference curves and the two name queries are not served.
template<int Capacity>
class GenericPropertyBinding : public KolvexAnimation::IGenericBinding
{
public:
    explicit GenericPropertyBinding(const TypeRecord* targetType) : m_TargetType(targetType) {}
    GenericPropertyBinding(const GenericPropertyBinding&) = delete;
    GenericPropertyBinding& operator=(const GenericPropertyBinding&) = delete;

    // A result of 0 can mean either a property whose value is 0 or a record that does not resolve.
    float GetFloatValue(const KolvexAnimation::BoundCurveRecord& record) const override
    {
        const typename GenericPropertyBindingT<Capacity>::Property* property = Bound(record);
        return property != nullptr ? property->getter(record.target) : 0.0f;
    }
    void SetFloatValue(const KolvexAnimation::BoundCurveRecord& record, float value) const override
    {
        if (const typename GenericPropertyBindingT<Capacity>::Property* property = Bound(record))
            property->setter(record.target, value);
    }
    void SetObjectReferenceValue(const KolvexAnimation::BoundCurveRecord&, int32_t) const override {}
    int32_t GetObjectReferenceValue(const KolvexAnimation::BoundCurveRecord&) const override { return 0; }
    bool GenerateBinding(const char* attribute, bool isObjectReference, KolvexAnimation::BoundCurveRecord& record) const override
    {
        return m_Properties.GenerateBinding(attribute, isObjectReference, record);
    }
    const TypeRecord* GetBoundValue(Object* target, const KolvexAnimation::BoundCurveRecord& record, int32_t& index) const override
    {
        return m_Properties.GetBoundValue(target, record, index);
    }
    core::string GetSerializedPropertyName(const KolvexAnimation::BoundCurveRecord&) const override { return core::string(); }
    core::string GetAttributeName(const KolvexAnimation::BoundCurveRecord&) const override { return core::string(); }

    const GenericPropertyBindingT<Capacity>& GetProperties() const { return m_Properties; }

protected:
    // Protected and not virtual: a binding cannot be deleted through this class or the interface,
    // so whoever holds the concrete object controls its lifetime.
    ~GenericPropertyBinding() = default;
    GenericPropertyBindingT<Capacity>& Properties() { return m_Properties; }

private:
    // The common gate for reading and writing. It goes by `propertyIndex`: with three registered
    // properties, 0 to 2 resolve, while 3 and the default -1 give null. The target is tested for
    // null before its type is queried, and the type check matters because the getters and setters
    // receive a bare `Object*`.
    const typename GenericPropertyBindingT<Capacity>::Property* Bound(const KolvexAnimation::BoundCurveRecord& record) const
    {
        const typename GenericPropertyBindingT<Capacity>::Property* property = m_Properties.GetProperty(record.propertyIndex);
        if (property == nullptr || record.target == nullptr || !record.target->IsDerivedFrom(m_TargetType))
            return nullptr;
        return property;
    }

    const TypeRecord* m_TargetType;
    GenericPropertyBindingT<Capacity> m_Properties;
};
