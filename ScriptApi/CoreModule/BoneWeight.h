#pragma once
// The script value BoneWeight: the four weights and four bone indices a skinned vertex
// takes, in the engine's layout (weights first).

#include <cstdint>

#include "Platform/ScriptRuntime/ScriptCorlib.h"

namespace NuvroEngine
{
struct BoneWeight
{
    float m_Weight0;
    float m_Weight1;
    float m_Weight2;
    float m_Weight3;
    int32_t m_BoneIndex0;
    int32_t m_BoneIndex1;
    int32_t m_BoneIndex2;
    int32_t m_BoneIndex3;

    // The indices exactly, then the weights as one 4-vector in which NaN equals NaN.
    bool Equals(const BoneWeight& other) const;
    // Only a boxed BoneWeight can be equal.
    bool Equals(ScriptRuntime::Object* other) const;
    int32_t GetHashCode() const;
};
static_assert(sizeof(BoneWeight) == 32, "a bone weight crosses to the engine in its layout");
} // namespace NuvroEngine
