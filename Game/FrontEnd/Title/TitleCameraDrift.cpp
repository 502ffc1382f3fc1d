// The map camera's drift behind the title: the rig heads for a point just inside the
// edge of the current map area, in one of the three directions where that edge lies
// farthest, turning its heading a little each frame so that it travels curves.

#include <algorithm>
#include <vector>

#include "Game/FrontEnd/Title/TitleMapView.h"
#include "Game/FrontEnd/Title/TitleTransitionManager.h"
#include "ScriptApi/CoreModule/Random.h"
#include "ScriptApi/CoreModule/TimeAndSystemInfo.h"

namespace Game::FrontEnd
{
using NuvroEngine::Vector3;

namespace
{
constexpr float kDegreesToRadians = 0.017453292f;
// The probes' candidates: this many of the farthest edges.
constexpr int32_t kDriftChoices = 3;

struct DriftProbe
{
    NuvroEngine::Ray ray;
    float hitDistance = 0.0f;
    float boundaryDistance = 0.0f;
};
} // namespace

void TitleTransitionManager::PickDriftTarget(bool setHeading)
{
    const Vector3 p = driftTransform != nullptr ? driftTransform->position() : Vector3{};
    const NuvroEngine::Bounds area = ITitleMapView::Current().CurrentArea();
    const float reach = Vector3::Distance(area.min(), area.max());

    const Vector3 forward{0.0f, 0.0f, 1.0f};
    const Vector3 back{0.0f, 0.0f, -1.0f};
    const Vector3 right{1.0f, 0.0f, 0.0f};
    const Vector3 left{-1.0f, 0.0f, 0.0f};
    // Each ray starts outside the area and points back at the rig.
    const std::pair<Vector3, Vector3> rays[] = {
        {forward, back},         {forward + right, back + left}, {right, left},          {back + right, forward + left},
        {back, forward},         {back + left, forward + right}, {left, right},          {forward + left, back + right},
    };
    std::vector<DriftProbe> probes;
    probes.reserve(std::size(rays));
    for (const auto& [offset, direction] : rays)
    {
        DriftProbe probe;
        probe.ray = NuvroEngine::Ray::New(p + offset * reach, direction);
        // A miss leaves the distance at 0: the target is then the ray's origin moved in.
        area.IntersectRay(probe.ray, &probe.hitDistance);
        probe.boundaryDistance = Vector3::Distance(p, probe.ray.GetPoint(probe.hitDistance));
        probes.push_back(probe);
    }
    std::sort(probes.begin(), probes.end(), [](const DriftProbe& a, const DriftProbe& b) { return a.boundaryDistance > b.boundaryDistance; });

    const DriftProbe& picked = probes[NuvroEngine::Random::Range(0, kDriftChoices)];
    driftTarget = picked.ray.GetPoint(picked.hitDistance + driftInset);
    if (setHeading)
        driftHeading = Vector3::Normalize(driftTarget - p);
    drifting = true;
}

void TitleTransitionManager::StepDrift(float deltaTime)
{
    if (!drifting || driftTransform == nullptr)
        return;
    const float step = driftSpeed * deltaTime;
    const Vector3 position = driftTransform->position();
    if (Vector3::Distance(position, driftTarget) > step)
    {
        const Vector3 moved = position + driftHeading * step;
        driftTransform->set_position(moved);
        driftHeading = Vector3::RotateTowards(driftHeading, driftTarget - moved, driftTurnRate * deltaTime * kDegreesToRadians, 0.0f);
        return;
    }
    // Arrived: on to the next target with the heading kept, so the rig curves onto it.
    driftTransform->set_position(driftTarget);
    PickDriftTarget(false);
}

void TitleTransitionManager::Update()
{
    StepDrift(NuvroEngine::Time::deltaTime());
}
} // namespace Game::FrontEnd
