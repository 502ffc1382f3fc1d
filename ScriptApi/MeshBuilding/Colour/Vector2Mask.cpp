/*
 * Switches the components of a 2D vector on or off by multiplying them with factors taken from a
 * mask's flags, and inverts, compares, hashes and prints masks. The static operations that take
 * mask references pass them through one null check, which raises a script exception. Inverting
 * makes a new mask and leaves the old one as it was.
 */
#include "ScriptApi/MeshBuilding/Colour/Vector2Mask.h"

#include <string>

#include "Platform/ScriptRuntime/RunObject.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"

namespace Nuvro::MeshBuilding
{
namespace
{
// Callers share this object and its fields are public, so a write through one reference would
// change the mask for all of them.
ScriptRuntime::RunObject<Vector2Mask> s_All;

const Vector2Mask& MaskOf(const ScriptRuntime::Ref<Vector2Mask>& mask)
{
    if (mask.Get() == nullptr)
        ScriptRuntime::ThrowNullReferenceException();
    return *mask.Get();
}

float On(int32_t flag)
{
    return flag == 1 ? 1.0f : 0.0f;
}
} // namespace

ScriptRuntime::Ref<Vector2Mask> Vector2Mask::all()
{
    return s_All.GetOrMake([] { return New(1, 1); });
}

ScriptRuntime::Ref<Vector2Mask> Vector2Mask::inverse() const
{
    // The result holds only 0 and 1: (2, 1) becomes (1, 0), and inverting that gives (0, 1), not
    // (2, 1).
    return New(x == 1 ? 0 : 1, y == 1 ? 0 : 1);
}

NuvroEngine::Vector2 Vector2Mask::Apply(const ScriptRuntime::Ref<Vector2Mask>& mask, NuvroEngine::Vector2 value)
{
    const Vector2Mask& flags = MaskOf(mask);
    // The raw flag is the factor, so a mask of (2, 1) turns (3, 4) into (6, 4).
    return NuvroEngine::Vector2{value.x * static_cast<float>(flags.x), value.y * static_cast<float>(flags.y)};
}

NuvroEngine::Vector2 Vector2Mask::ApplyInverse(const ScriptRuntime::Ref<Vector2Mask>& mask, NuvroEngine::Vector2 value)
{
    const Vector2Mask& flags = MaskOf(mask);
    // Here the flag is first reduced to 0 or 1, so the same (2, 1) mask turns (3, 4) into (3, 0).
    return NuvroEngine::Vector2{value.x * (1.0f - On(flags.x)), value.y * (1.0f - On(flags.y))};
}

bool Vector2Mask::op_Equality(const ScriptRuntime::Ref<Vector2Mask>& left, const ScriptRuntime::Ref<Vector2Mask>& right)
{
    // Both operands are checked before any comparison, so two nulls raise too.
    const Vector2Mask& a = MaskOf(left);
    const Vector2Mask& b = MaskOf(right);
    return a.x == b.x && a.y == b.y;
}

bool Vector2Mask::op_Inequality(const ScriptRuntime::Ref<Vector2Mask>& left, const ScriptRuntime::Ref<Vector2Mask>& right)
{
    return !op_Equality(left, right);
}

bool Vector2Mask::Equals(ScriptRuntime::Object* other) const
{
    const Vector2Mask* mask = dynamic_cast<const Vector2Mask*>(other);
    return mask != nullptr && mask->x == x && mask->y == y;
}

int32_t Vector2Mask::GetHashCode() const
{
    // Unsigned arithmetic wraps without undefined behaviour. The factor separates (1, 0), which
    // gives 31, from (0, 1), which gives 1.
    return static_cast<int32_t>(static_cast<uint32_t>(x) * 31u + static_cast<uint32_t>(y));
}

ScriptRuntime::Ref<System::String> Vector2Mask::ToString() const
{
    return System::String::New("{" + std::to_string(x) + ", " + std::to_string(y) + "}");
}

} // namespace Nuvro::MeshBuilding

NUVRO_SCRIPT_CLASS(Nuvro::MeshBuilding::Vector2Mask, ScriptRuntime::Object, "Nuvro.MeshBuilding.dll", "Nuvro.MeshBuilding", "Vector2Mask")
{
    using Nuvro::MeshBuilding::Vector2Mask;
    c.Field("x", &Vector2Mask::x);
    c.Field("y", &Vector2Mask::y);
    c.Method("get_all", &Vector2Mask::all);
    c.Method("get_inverse", &Vector2Mask::inverse);
    c.Method("Apply", &Vector2Mask::Apply);
    c.Method("ApplyInverse", &Vector2Mask::ApplyInverse);
    c.Method("op_Equality", &Vector2Mask::op_Equality);
    c.Method("op_Inequality", &Vector2Mask::op_Inequality);
    c.Method("GetHashCode", &Vector2Mask::GetHashCode);
    c.Method("ToString", &Vector2Mask::ToString);
}

