/*
 * Gives the script value its equality and hash, and registers its eight fields under their names.
 * The boxed overload of Equals checks the class, unboxes and leaves the comparison to the typed
 * one. GetHashCode folds all eight fields into one int with shifts and XOR.
 */
#include "ScriptApi/CoreModule/BoneWeight.h"

#include <bit>

#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/MathValueTypes.h"

namespace NuvroEngine
{
namespace
{
// The class library's hashes: an int is itself, a float its bits (0 for either zero).
int32_t BoneFloatHash(float value)
{
    // Negative zero equals zero but has the sign bit set, so without this case two equal weights
    // could hash differently.
    return value == 0.0f ? 0 : std::bit_cast<int32_t>(value);
}

// Shifting as unsigned simply drops the bits pushed off the top: 1.0f has the bits 0x3F800000, and
// by 5 gives 0xF0000000.
int32_t BoneShiftLeft(int32_t value, int bits)
{
    return static_cast<int32_t>(static_cast<uint32_t>(value) << bits);
}
} // namespace

bool BoneWeight::Equals(const BoneWeight& other) const
{
    // Indices are compared slot by slot, so the same bones listed in another order are unequal.
    return m_BoneIndex0 == other.m_BoneIndex0 && m_BoneIndex1 == other.m_BoneIndex1 && m_BoneIndex2 == other.m_BoneIndex2 && m_BoneIndex3 == other.m_BoneIndex3 &&
           Vector4{m_Weight0, m_Weight1, m_Weight2, m_Weight3}.Equals(Vector4{other.m_Weight0, other.m_Weight1, other.m_Weight2, other.m_Weight3});
}

bool BoneWeight::Equals(ScriptRuntime::Object* other) const
{
    // The class test has to precede the cast, which checks nothing itself and would read any other
    // boxed value as a BoneWeight.
    return other != nullptr && ScriptRuntime::GetObjectClass(other) == ScriptRuntime::ClassOf<BoneWeight>() &&
           Equals(*static_cast<const BoneWeight*>(ScriptRuntime::Unbox(other)));
}

int32_t BoneWeight::GetHashCode() const
{
    // Arithmetic shifts to the right, as the class library's on a signed int.
    return BoneShiftLeft(m_BoneIndex1, 2) ^ m_BoneIndex0 ^ (m_BoneIndex2 >> 2) ^ (m_BoneIndex3 >> 1) ^ BoneShiftLeft(BoneFloatHash(m_Weight0), 5) ^
           BoneShiftLeft(BoneFloatHash(m_Weight1), 4) ^ (BoneFloatHash(m_Weight2) >> 4) ^ (BoneFloatHash(m_Weight3) >> 3);
}
} // namespace NuvroEngine

NUVRO_SCRIPT_STRUCT(NuvroEngine::BoneWeight, "NuvroEngine.CoreModule.dll", "NuvroEngine", "BoneWeight")
{
    using NuvroEngine::BoneWeight;
    c.Field("m_Weight0", &BoneWeight::m_Weight0);
    c.Field("m_Weight1", &BoneWeight::m_Weight1);
    c.Field("m_Weight2", &BoneWeight::m_Weight2);
    c.Field("m_Weight3", &BoneWeight::m_Weight3);
    c.Field("m_BoneIndex0", &BoneWeight::m_BoneIndex0);
    c.Field("m_BoneIndex1", &BoneWeight::m_BoneIndex1);
    c.Field("m_BoneIndex2", &BoneWeight::m_BoneIndex2);
    c.Field("m_BoneIndex3", &BoneWeight::m_BoneIndex3);
}
