#pragma once
// Binding a curve named by strings (a transform path, a class and an attribute) to the
// value it animates: the identity of such a curve, the kinds of bound values, the
// parsing of material property attributes and the writes of bound plain values.
//
// A material attribute reads "[m]name.c": an optional material index in brackets, a
// shader property name and an optional component: r/g/b/a or x/y/z/w of a vector or
// colour, s…x/s…y or o…x/o…y of a texture's scale and offset.

#include <cstdint>

#include "Runtime/Utilities/CoreString.h"

class Object;
struct TypeRecord;
struct TransformHierarchy;

namespace kolvex
{
enum BoundCurveKind : int32_t
{
    kUnbound = 0,
    kBindTransformPosition = 1,
    kBindTransformRotation = 2,
    kBindTransformScale = 3,
    kBindTransformEuler = 4,
    kBindFloat = 5,
    kBindBool = 6,
    kBindGameObjectActive = 7,
    kBindScriptObjectReference = 9,
    kBindInt = 10,
    kBindEnum = 11,
    kBindMaterialReference = 12,
    kBindSpriteReference = 13,
    kBindMaterialFloat = 14,
    kBindMaterialVectorComponent = 15,
    kBindMaterialScaleOffsetComponent = 16,
};

// Hash of a curve's path and attribute: xxHash32 of each (seed 0x8f37154b) and the
// transform class's runtime type index; 0 and 1 are kept for the set's own use, so they
// become 2.
uint32_t ComputeCurveIDHash(const core::string& path, const core::string& attribute, uint32_t transformTypeIndex);

struct MaterialBinding
{
    int32_t materialIndex = 0;
    int32_t kind = kUnbound;
    int32_t component = 0;
    int32_t propertyID = -1;
};

// False when the attribute names no material property form.
bool ParseMaterialBinding(const char* attribute, MaterialBinding& binding);
// The bound curve's kind word of a material binding: the kind in bits 0-4, the property
// in bits 5-28 and the component in bits 29-30.
inline int32_t MaterialKindWord(const MaterialBinding& binding)
{
    return int32_t(uint32_t(binding.kind) | (uint32_t(binding.propertyID) & 0xFFFFFFu) << 5 | uint32_t(binding.component & 3) << 29);
}

// The value of a bound float, bool or integer field as a float.
float GetBoundFieldValue(const void* address, int32_t kind);
// Writes v into a bound float, bool or integer field and answers whether the stored value
// changed. A bool stores |v| > 0.001; an integer stores v rounded half up, a value that
// is not a number is not written and one beyond the integers is clamped.
bool SetBoundFieldValue(void* address, int32_t kind, float value);

// Writes a node's local position, rotation (normalised; a rotation of no length is the
// identity) and scale, and answers whether any changed. The node is flagged with the
// kinds that changed plus extraBits; its descendants also with the translation when the
// rotation changed and the rotation when the scale changed.
bool SetLocalTRSInHierarchy(TransformHierarchy& hierarchy, int32_t node, const float position[3], const float rotation[4], const float scale[3],
                            uint64_t extraBits);
} // namespace kolvex
