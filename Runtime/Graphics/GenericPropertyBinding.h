/*
 * Finds getters and setters by the hash of an attribute name. Properties are registered first;
 * GenerateBinding then turns a name into a record, GetBoundValue turns the record into an index,
 * and GetProperty turns the index into the accessors. Entries are only ever appended, so an index
 * stays valid for the life of the table.
 */
#pragma once
// A fixed table of animatable float properties of one class, keyed by the CRC-32 of
// each property's attribute name ("m_SizeDelta.y"), for binding objects of the
// animation system.

#include <cstdint>

#include "Runtime/Animation/GenericAnimationBinding.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Utilities/CRC32.h"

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

    void RegisterProperty(const char* attribute, const TypeRecord* valueType, Getter getter, Setter setter, uint8_t flags)
    {
        AssertMsg(m_Count < Capacity, "The property binding table is full");
        // Tested again after the assertion, so that a full table drops the property instead of
        // writing past the array.
        if (m_Count >= Capacity)
            return;
        m_Properties[m_Count] = Property{CRC32::ComputeText(attribute), getter, setter, valueType, flags};
        ++m_Count;
    }

    bool GenerateBinding(const char* attribute, bool isObjectReference, KolvexAnimation::BoundCurveRecord& record) const
    {
        const int index = Find(CRC32::ComputeText(attribute));
        // Object references are refused because the accessors handle floats only. The record is
        // left untouched on failure.
        if (index < 0 || isObjectReference)
            return false;
        record.attributeHash = m_Properties[index].hash;
        record.flags = m_Properties[index].flags;
        return true;
    }

    const TypeRecord* GetBoundValue(Object* target, const KolvexAnimation::BoundCurveRecord& record, int32_t& index) const
    {
        (void)target;
        const int found = Find(record.attributeHash);
        if (found < 0 || record.isObjectReference)
            return nullptr;
        // Set only on success; after a null result the caller's index keeps its old value.
        index = found;
        return m_Properties[found].valueType;
    }

    // Null for an index outside the registered properties.
    const Property* GetProperty(int32_t index) const { return index >= 0 && index < m_Count ? &m_Properties[index] : nullptr; }
    int GetCount() const { return m_Count; }

private:
    int Find(uint32_t hash) const
    {
        // The first match wins, so a second property with the same hash would never be found.
        for (int i = 0; i < m_Count; ++i)
            if (m_Properties[i].hash == hash)
                return i;
        return -1;
    }

    Property m_Properties[Capacity] = {};
    int m_Count = 0;
};
