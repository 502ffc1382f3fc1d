/*
 * Snaps by dividing by the step, rounding the quotient and multiplying back, with the vector forms
 * doing so per component.
 */
#include "ScriptApi/MeshBuilding/Geometry/Snapping.h"

#include <cmath>

#include "ScriptApi/CoreModule/Mathf.h"

namespace Nuvro::MeshBuilding
{
float Snapping::SnapValue(float value, float step)
{
    float quotient = value / step;
    // In the default rounding mode halves go to the even quotient: with step 1, 2.5 gives 2 and
    // 3.5 gives 4.
    return std::nearbyint(quotient) * step;
}

NuvroEngine::Vector3 Snapping::SnapValue(NuvroEngine::Vector3 value, float step)
{
    return NuvroEngine::Vector3{SnapValue(value.x, step), SnapValue(value.y, step), SnapValue(value.z, step)};
}

NuvroEngine::Vector3 Snapping::SnapValue(NuvroEngine::Vector3 value, NuvroEngine::Vector3 steps)
{
    auto snap = [](float component, float step) { return NuvroEngine::Mathf::Abs(step) < 0.0001f ? component : SnapValue(component, step); };
    return NuvroEngine::Vector3{snap(value.x, steps.x), snap(value.y, steps.y), snap(value.z, steps.z)};
}
} // namespace Nuvro::MeshBuilding
