/*
 * Registers the asset class for object tests and builds expressions, layouts and mappings in one
 * call each. Names become ids through GetPropertyNameID, so both sides of a lookup match by id.
 */
#pragma once
// Test support for the module's tests: an object-model fixture with the module's classes,
// and small builders for compiled effect data.

#include <cstring>
#include <vector>

#include "Modules/VFX/Public/VisualEffectAsset.h"
#include "Runtime/BaseClasses/ObjectModelTestFixture.h"
#include "Runtime/Serialization/StreamTransfer.h"
#include "Runtime/Shaders/FastPropertyName.h"

class VFXObjectTest : public ObjectModelTest
{
protected:
    void RegisterTestClasses() override { RegisterVisualEffectAssetClass(); }
    void TearDown() override
    {
        // The base tears down first and the name registry goes last; an id should not be kept from
        // one test to the next.
        ObjectModelTest::TearDown();
        FastPropertyName::CleanupRegistry();
    }
};

// For value expressions with op 1, the spawner tests pass the value type as d3.
inline VFXExpression MakeVFXExpression(int32_t op, int32_t valueIndex, int32_t d0 = 0, int32_t d1 = 0, int32_t d2 = 0, int32_t d3 = 0)
{
    VFXExpression expression;
    expression.op = op;
    expression.valueIndex = valueIndex;
    expression.data[0] = d0;
    expression.data[1] = d1;
    expression.data[2] = d2;
    expression.data[3] = d3;
    return expression;
}

inline VFXLayoutElementDesc MakeVFXLayoutElement(const char* name, int32_t type, uint32_t element, uint32_t bucket = 0, uint32_t structure = 0)
{
    VFXLayoutElementDesc layout;
    layout.name = GetPropertyNameID(name);
    layout.type = type;
    // The offset is stored as bucket, structure, element, while the parameters start with element
    // so that simple layouts can omit the other two.
    layout.offset = {bucket, structure, element};
    return layout;
}

inline VFXMapping MakeVFXMapping(const char* name, int32_t index)
{
    return {GetPropertyNameID(name), index};
}

// Copies the bits without converting the number, so 1.0f gives 0x3F800000 and tests can compare
// stored words exactly.
inline uint32_t VFXFloatBits(float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, 4);
    return bits;
}

inline float VFXBitsFloat(uint32_t bits)
{
    float value;
    std::memcpy(&value, &bits, 4);
    return value;
}

// The stream bytes of an object and their read into another.
inline std::vector<unsigned char> WriteVFXObject(Object& object)
{
    StreamWriteTransfer writer;
    object.WriteToStream(writer);
    return writer.GetData();
}

inline bool ReadVFXObject(Object& object, const std::vector<unsigned char>& bytes)
{
    StreamReadTransfer reader(bytes.data(), bytes.size());
    object.ReadFromStream(reader);
    // Failure is checked after the whole read, so on false the object may already be partly
    // changed.
    return !reader.HasFailed();
}
