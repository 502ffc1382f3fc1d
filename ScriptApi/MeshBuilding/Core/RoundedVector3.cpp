/*
 * Compares, hashes and prints positions by their rounded components. Rounding happens inside each
 * comparison, while the stored floats stay exact, so a key turns back into the position it was
 * made from. The typed Equals overloads share one helper, and the boxed overload unboxes and hands
 * on to them.
 */
#include "ScriptApi/MeshBuilding/Core/RoundedVector3.h"

#include <cstdio>

#include "Platform/ScriptRuntime/ScriptMetadata.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/MeshBuilding/Core/VectorHash.h"

namespace Nuvro::MeshBuilding
{
namespace
{
bool SameRoundedComponents(float ax, float ay, float az, float bx, float by, float bz)
{
    return VectorHash::Round(ax) == VectorHash::Round(bx) && VectorHash::Round(ay) == VectorHash::Round(by) && VectorHash::Round(az) == VectorHash::Round(bz);
}
} // namespace

bool RoundedVector3::Equals(RoundedVector3 other) const
{
    return SameRoundedComponents(m_X, m_Y, m_Z, other.m_X, other.m_Y, other.m_Z);
}

bool RoundedVector3::Equals(NuvroEngine::Vector3 other) const
{
    return SameRoundedComponents(m_X, m_Y, m_Z, other.x, other.y, other.z);
}

bool RoundedVector3::Equals(ScriptRuntime::Object* other) const
{
    if (other == nullptr)
        return false;
    ScriptRuntime::Class* klass = ScriptRuntime::GetObjectClass(other);
    if (klass == ScriptRuntime::ClassOf<RoundedVector3>())
        return Equals(*static_cast<RoundedVector3*>(ScriptRuntime::Unbox(other)));
    if (klass == ScriptRuntime::ClassOf<NuvroEngine::Vector3>())
        return Equals(*static_cast<NuvroEngine::Vector3*>(ScriptRuntime::Unbox(other)));
    return false;
}

// Must agree with Equals, since hashed containers only compare keys whose hashes lead to the same
// place.
int32_t RoundedVector3::GetHashCode() const
{
    return VectorHash::GetHashCode(ToVector3());
}

ScriptRuntime::Ref<System::String> RoundedVector3::ToString() const
{
    char text[96];
    // snprintf writes at most 95 characters and a terminator, so longer text is cut to fit.
    std::snprintf(text, sizeof(text), "(%.3f, %.3f, %.3f)", static_cast<double>(m_X), static_cast<double>(m_Y), static_cast<double>(m_Z));
    return System::String::New(text);
}
} // namespace Nuvro::MeshBuilding

NUVRO_SCRIPT_STRUCT(Nuvro::MeshBuilding::RoundedVector3, "Nuvro.MeshBuilding.dll", "Nuvro.MeshBuilding", "RoundedVector3")
{
    using Nuvro::MeshBuilding::RoundedVector3;
    c.Field("m_X", &RoundedVector3::m_X);
    c.Field("m_Y", &RoundedVector3::m_Y);
    c.Field("m_Z", &RoundedVector3::m_Z);
    c.Method("get_x", &RoundedVector3::x);
    c.Method("get_y", &RoundedVector3::y);
    c.Method("get_z", &RoundedVector3::z);
    c.Method("GetHashCode", &RoundedVector3::GetHashCode);
    c.Method("ToString", &RoundedVector3::ToString);
    c.Method("op_Implicit", &RoundedVector3::op_Implicit);
}
