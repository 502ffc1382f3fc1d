#pragma once
// A position as a dictionary key: two positions are the same key when each component's
// thousandfold rounds (halves to even) to the same integer. The stored components are
// never rounded; a component too large to round raises an overflow error.

#include <cstddef>
#include <cstdint>
#include <functional>

#include "Platform/ScriptRuntime/ScriptCorlib.h"
#include "ScriptApi/CoreModule/MathValueTypes.h"

namespace Nuvro::MeshBuilding
{
struct RoundedVector3
{
    float m_X;
    float m_Y;
    float m_Z;

    static RoundedVector3 New(float x, float y, float z) { return RoundedVector3{x, y, z}; }
    float x() const { return m_X; }
    float y() const { return m_Y; }
    float z() const { return m_Z; }

    bool Equals(RoundedVector3 other) const;
    bool Equals(NuvroEngine::Vector3 other) const;
    // A boxed RoundedVector3 or a boxed Vector3 compares by value; anything else is unequal.
    bool Equals(ScriptRuntime::Object* other) const;
    int32_t GetHashCode() const;
    ScriptRuntime::Ref<System::String> ToString() const;

    static RoundedVector3 op_Implicit(NuvroEngine::Vector3 v) { return RoundedVector3{v.x, v.y, v.z}; }
    NuvroEngine::Vector3 ToVector3() const { return NuvroEngine::Vector3{m_X, m_Y, m_Z}; }
};

inline bool operator==(RoundedVector3 a, RoundedVector3 b)
{
    return a.Equals(b);
}
} // namespace Nuvro::MeshBuilding

template<>
struct std::hash<Nuvro::MeshBuilding::RoundedVector3>
{
    size_t operator()(Nuvro::MeshBuilding::RoundedVector3 key) const { return static_cast<size_t>(static_cast<uint32_t>(key.GetHashCode())); }
};
