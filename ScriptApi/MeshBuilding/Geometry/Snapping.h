#pragma once
// Moving values to the nearest multiple of a grid step, halves to the even multiple.

#include "ScriptApi/CoreModule/MathValueTypes.h"

namespace Nuvro::MeshBuilding
{
class Snapping final
{
public:
    // The step must not be 0; it is not checked.
    static float SnapValue(float value, float step);
    static NuvroEngine::Vector3 SnapValue(NuvroEngine::Vector3 value, float step);
    // A component whose step is below 0.0001 in magnitude is left as it is.
    static NuvroEngine::Vector3 SnapValue(NuvroEngine::Vector3 value, NuvroEngine::Vector3 steps);
};
} // namespace Nuvro::MeshBuilding
