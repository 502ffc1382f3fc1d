#pragma once
// Hashes of vectors on a grid of one thousandth: each component times 1000 (in single
// precision) is rounded to an integer, halves to even, and the integers are folded as
// h = 27, h = h * 29 + component, in wrapping 32-bit arithmetic. A component whose
// thousandfold is not a number or does not fit in 32 bits raises an overflow error.

#include <cstdint>

#include "ScriptApi/CoreModule/MathValueTypes.h"

namespace Nuvro::MeshBuilding
{
class VectorHash final
{
public:
    // The rounded thousandfold of one component.
    static int32_t Round(float component);
    static int32_t GetHashCode(NuvroEngine::Vector2 v);
    static int32_t GetHashCode(NuvroEngine::Vector3 v);
    static int32_t GetHashCode(NuvroEngine::Vector4 v);
};

// 32-bit wrapping arithmetic for hash folds.
inline int32_t WrapAdd(int32_t a, int32_t b)
{
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}
inline int32_t WrapMultiply(int32_t a, int32_t b)
{
    return static_cast<int32_t>(static_cast<uint32_t>(a) * static_cast<uint32_t>(b));
}
} // namespace Nuvro::MeshBuilding
