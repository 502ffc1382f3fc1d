#pragma once
// Two flags that switch the x and y components of a 2D vector on (1) or off (anything
// else).

#include <cstdint>

#include "Platform/ScriptRuntime/ScriptCorlib.h"
#include "ScriptApi/CoreModule/MathValueTypes.h"

namespace Nuvro::MeshBuilding
{
class Vector2Mask final : public ScriptRuntime::Object
{
public:
    void ctor(int32_t newX, int32_t newY)
    {
        x = newX;
        y = newY;
    }
    static ScriptRuntime::Ref<Vector2Mask> New(int32_t x, int32_t y) { return ScriptRuntime::New<Vector2Mask>(x, y); }
    // The one (1, 1) mask of this run of the script runtime.
    static ScriptRuntime::Ref<Vector2Mask> all();

    ScriptRuntime::Ref<Vector2Mask> inverse() const;
    static NuvroEngine::Vector2 Apply(const ScriptRuntime::Ref<Vector2Mask>& mask, NuvroEngine::Vector2 value);
    static NuvroEngine::Vector2 ApplyInverse(const ScriptRuntime::Ref<Vector2Mask>& mask, NuvroEngine::Vector2 value);
    // Both operands must be masks (null raises).
    static bool op_Equality(const ScriptRuntime::Ref<Vector2Mask>& left, const ScriptRuntime::Ref<Vector2Mask>& right);
    static bool op_Inequality(const ScriptRuntime::Ref<Vector2Mask>& left, const ScriptRuntime::Ref<Vector2Mask>& right);
    // False for null and for anything that is not a mask.
    bool Equals(ScriptRuntime::Object* other) const;
    // Follows the two flags, so that equal masks hash alike.
    int32_t GetHashCode() const;
    ScriptRuntime::Ref<System::String> ToString() const;

    int32_t x;
    int32_t y;
};
} // namespace Nuvro::MeshBuilding
