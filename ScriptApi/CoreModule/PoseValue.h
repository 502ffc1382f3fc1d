#pragma once
// The script value PoseValue: a position and a rotation. Two poses are equal when both parts
// are by their own approximate equality; q and -q are different rotations here.

#include "ScriptApi/CoreModule/MathValueTypes.h"

namespace NuvroEngine
{
struct PoseValue
{
    Vector3 position;
    Quaternion rotation;

    static PoseValue New(Vector3 position, Quaternion rotation) { return PoseValue{position, rotation}; }
    static PoseValue identity() { return PoseValue{Vector3{0.0f, 0.0f, 0.0f}, Quaternion::identity()}; }
    bool Equals(PoseValue other) const;
    // Only a boxed PoseValue can be equal.
    bool Equals(ScriptRuntime::Object* other) const;
    int32_t GetHashCode() const;
    Ref<System::String> ToString() const;
};
} // namespace NuvroEngine
