#pragma once
// The script face of the wheel collider: its centre and radius, each forwarded to one engine
// call.

#include "ScriptApi/CoreModule/MathValueTypes.h"
#include "ScriptApi/PhysicsModule/Rigidbody.h"

namespace NuvroEngine
{
class WheelCollider : public Collider
{
public:
    void set_center(Vector3 value);
    // A negative, infinite or NaN radius is stored as 0.
    void set_radius(float value);
};
} // namespace NuvroEngine
