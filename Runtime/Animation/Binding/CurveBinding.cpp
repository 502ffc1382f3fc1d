/*
 * Gives curves their hash, turns material attribute text into a MaterialBinding, and reads or
 * writes the plain values that curves drive. Each write compares with the stored value before
 * replacing it and returns whether it changed, so callers can skip work for a still curve. The
 * transform write goes further and turns the parts that changed into flags for the node and its
 * descendants. No state is kept here between calls.
 */
#include "Runtime/Animation/Binding/CurveBinding.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Transform/TransformHierarchy.h"
#include "Runtime/Utilities/XXHash.h"

namespace kolvex
{
namespace
{
constexpr uint32_t kCurveIDSeed = 0x8f37154bu;

int32_t RoundedInteger(float value)
{
    // The sum is formed in double because a float sum can round up: 0.49999997f + 0.5f becomes 1
    // in float but stays below 1 here, giving 0. The clamps precede the cast, since converting a
    // double outside the int32 range is undefined.
    const double rounded = std::floor(double(value) + 0.5);
    if (rounded >= double(std::numeric_limits<int32_t>::max()))
        return std::numeric_limits<int32_t>::max();
    if (rounded <= double(std::numeric_limits<int32_t>::min()))
        return std::numeric_limits<int32_t>::min();
    return int32_t(rounded);
}

// Component-wise equality, so that a NaN always counts as a change.
bool SameFloats(const float* a, const float* b, int count)
{
    for (int i = 0; i < count; ++i)
        if (!(a[i] == b[i]))
            return false;
    return true;
}
} // namespace

uint32_t ComputeCurveIDHash(const core::string& path, const core::string& attribute, uint32_t transformTypeIndex)
{
    // XOR makes the hash symmetric, so exchanging path and attribute gives the same number. The
    // hash narrows a search and cannot stand for the curve's identity.
    uint32_t hash = ComputeXXHash32(path.c_str(), path.size(), kCurveIDSeed) ^ ComputeXXHash32(attribute.c_str(), attribute.size(), kCurveIDSeed);
    hash ^= transformTypeIndex;
    return hash < 2 ? 2 : hash;
}

// Traced for "[2]._Color.g": atoi stops at the bracket and gives 2, the property text starts after
// the first dot, and the suffix "g" gives component 1 of "_Color". On failure the kind stays
// kUnbound, though materialIndex may already be set.
bool ParseMaterialBinding(const char* attribute, MaterialBinding& binding)
{
    binding = MaterialBinding();
    const char* property = attribute;
    if (attribute[0] == '[')
    {
        binding.materialIndex = std::atoi(attribute + 1);
        const char* dot = std::strchr(attribute, '.');
        if (dot == nullptr)
            return false;
        property = dot + 1;
    }
    const char* dot = std::strchr(property, '.');
    if (dot == nullptr)
    {
        binding.kind = kBindMaterialFloat;
        binding.propertyID = GetPropertyNameID(property);
        return true;
    }
    const char* suffix = dot + 1;
    const size_t length = std::strlen(attribute);
    // The scale and offset forms take their axis from the end of the text: "_MainTex.o.x" has the
    // suffix "o.x" and ends in x, which gives component 2.
    const char last = length > 0 ? attribute[length - 1] : '\0';
    switch (suffix[0])
    {
        case 'r':
            if (std::strcmp(suffix, "r") != 0)
                return false;
            binding.kind = kBindMaterialVectorComponent, binding.component = 0;
            break;
        case 'x':
            binding.kind = kBindMaterialVectorComponent, binding.component = 0;
            break;
        case 'g':
        case 'y':
            binding.kind = kBindMaterialVectorComponent, binding.component = 1;
            break;
        case 'b':
        case 'z':
            binding.kind = kBindMaterialVectorComponent, binding.component = 2;
            break;
        case 'a':
        case 'w':
            binding.kind = kBindMaterialVectorComponent, binding.component = 3;
            break;
        case 's':
            binding.kind = kBindMaterialScaleOffsetComponent, binding.component = last == 'x' ? 0 : 1;
            break;
        case 'o':
            binding.kind = kBindMaterialScaleOffsetComponent, binding.component = last == 'x' ? 2 : 3;
            break;
        default:
            return false;
    }
    // The name must be copied out, because inside the attribute it ends at a dot and not at a
    // terminator.
    binding.propertyID = GetPropertyNameID(core::string(property, size_t(dot - property)).c_str());
    return true;
}

float GetBoundFieldValue(const void* address, int32_t kind)
{
    switch (kind)
    {
        case kBindFloat:
            return *static_cast<const float*>(address);
        case kBindBool:
            return *static_cast<const uint8_t*>(address) != 0 ? 1.0f : 0.0f;
        case kBindInt:
        case kBindEnum:
            // Integers beyond 2^24 may lose their low bits here: 16777217 reads back as 16777216.
            return float(*static_cast<const int32_t*>(address));
        default:
            return 0.0f;
    }
}

bool SetBoundFieldValue(void* address, int32_t kind, float value)
{
    switch (kind)
    {
        case kBindFloat:
        {
            float& field = *static_cast<float*>(address);
            // Comparing bits lets a NaN written over the same NaN count as unchanged, while -0
            // over 0 counts as a change.
            const bool changed = std::memcmp(&field, &value, sizeof(float)) != 0;
            field = value;
            return changed;
        }
        case kBindBool:
        {
            uint8_t& field = *static_cast<uint8_t*>(address);
            const uint8_t stored = std::fabs(value) > 0.001f ? 1 : 0;
            const bool changed = field != stored;
            field = stored;
            return changed;
        }
        case kBindInt:
        case kBindEnum:
        {
            // This must come before rounding: a NaN fails both clamp comparisons and would reach
            // the integer cast.
            if (std::isnan(value))
                return false;
            int32_t& field = *static_cast<int32_t*>(address);
            const int32_t stored = RoundedInteger(value);
            const bool changed = field != stored;
            field = stored;
            return changed;
        }
        default:
            return false;
    }
}

bool SetLocalTRSInHierarchy(TransformHierarchy& hierarchy, int32_t node, const float position[3], const float rotation[4], const float scale[3],
                            uint64_t extraBits)
{
    TransformTRS& trs = hierarchy.localTRS[node];
    float normalised[4] = {0, 0, 0, 1};
    const float squared = rotation[0] * rotation[0] + rotation[1] * rotation[1] + rotation[2] * rotation[2] + rotation[3] * rotation[3];
    // A NaN in the rotation also fails this comparison, so it too ends as the identity.
    if (squared > 1e-30f)
    {
        const float inverse = 1.0f / std::sqrt(squared);
        for (int i = 0; i < 4; ++i)
            normalised[i] = rotation[i] * inverse;
    }
    // The comparison uses the normalised rotation, since that is the form stored; comparing the
    // raw input would report a change on each call with an unnormalised one.
    const bool positionChanged = !SameFloats(trs.position, position, 3);
    const bool rotationChanged = !SameFloats(trs.rotation, normalised, 4);
    const bool scaleChanged = !SameFloats(trs.scale, scale, 3);
    std::memcpy(trs.position, position, 3 * sizeof(float));
    std::memcpy(trs.rotation, normalised, 4 * sizeof(float));
    std::memcpy(trs.scale, scale, 3 * sizeof(float));
    if (!positionChanged && !rotationChanged && !scaleChanged)
        return false;
    if (scaleChanged)
        TransformHierarchy::UpdateTransformType(hierarchy, node);
    uint64_t bits = extraBits;
    if (positionChanged)
        bits |= hierarchy.positionMask;
    if (rotationChanged)
        bits |= hierarchy.rotationMask;
    if (scaleChanged)
        bits |= hierarchy.scaleMask;
    // Descendants keep their local values, but a parent's turn swings their global positions,
    // hence the added position bits.
    uint64_t childBits = bits;
    if (rotationChanged)
        childBits |= hierarchy.positionMask;
    if (scaleChanged)
        childBits |= hierarchy.rotationMask;
    TransformHierarchy::MarkChanged(hierarchy, node, bits, childBits);
    return true;
}
} // namespace kolvex
