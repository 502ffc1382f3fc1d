/*
 * Hashes two-, three- and four-component vectors by folding their rounded components into one
 * wrapping integer.
 */
#include "ScriptApi/MeshBuilding/Core/VectorHash.h"

#include "ScriptApi/MeshBuilding/Helpers/CheckedConversion.h"

namespace Nuvro::MeshBuilding
{
int32_t VectorHash::Round(float component)
{
    float scaled = component * 1000.0f;
    return CheckedRoundToInt32(static_cast<double>(scaled));
}

int32_t VectorHash::GetHashCode(NuvroEngine::Vector2 v)
{
    // The seeds are the fold's 27 with its powers of 29 already multiplied in, here 27 * 841 =
    // 22707; (1, 2) hashes to 22707 + 29 * 1000 + 2000 = 53707.
    return WrapAdd(WrapAdd(22707, WrapMultiply(29, Round(v.x))), Round(v.y));
}

int32_t VectorHash::GetHashCode(NuvroEngine::Vector3 v)
{
    int32_t hash = WrapAdd(658503, WrapMultiply(841, Round(v.x)));
    hash = WrapAdd(hash, WrapMultiply(29, Round(v.y)));
    return WrapAdd(hash, Round(v.z));
}

int32_t VectorHash::GetHashCode(NuvroEngine::Vector4 v)
{
    int32_t hash = WrapAdd(19096587, WrapMultiply(24389, Round(v.x)));
    hash = WrapAdd(hash, WrapMultiply(841, Round(v.y)));
    hash = WrapAdd(hash, WrapMultiply(29, Round(v.z)));
    return WrapAdd(hash, Round(v.w));
}
} // namespace Nuvro::MeshBuilding
