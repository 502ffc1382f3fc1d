/*
 * Adds up what the listed wind zones do to a box. The static initialisers create the single
 * manager, whose constructor publishes it; zones then link their own nodes into its list, and the
 * manager only walks that list without owning the zones. Both queries get direction and reach from
 * ZoneDirection, but only the force applies the pulse and the attenuation.
 */
#include "Modules/Wind/WindManager.h"

#include <algorithm>
#include <cmath>

#include "Modules/Wind/WindZone.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Math/AABB.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Utilities/StaticInit.h"

namespace
{
constexpr float kWindPi = 3.1415927f;

WindManager* s_WindManager = nullptr;

// A length of zero, infinity or NaN gives the zero vector, so one broken zone cannot spread NaN
// into the sum over the zones.
Vector3f SafeNormalize(const Vector3f& v)
{
    const float length = Magnitude(v);
    return length > 0.0f && std::isfinite(length) ? v / length : Vector3f(0, 0, 0);
}

// Squared distance from a point to the box, 0 inside.
float SqrDistanceToBox(const Vector3f& point, const AABB& box)
{
    float sum = 0.0f;
    for (int axis = 0; axis < 3; ++axis)
    {
        // Per axis, how far the point lies outside the box: point 0, centre 11 and half-extent 1
        // give 10, while a point within the extent is clamped to 0.
        const float excess = std::max(std::fabs(point[axis] - box.m_Center[axis]) - box.m_Extent[axis], 0.0f);
        sum += excess * excess;
    }
    return sum;
}

// The world forward axis of a directional zone, or for a spherical zone the way from its
// position to the box centre raised by half its half-height, with the attenuation
// 1 − distance² ÷ radius². False when a spherical zone does not reach the box.
bool ZoneDirection(IWindZone& zone, const AABB& box, Vector3f& direction, float& attenuation)
{
    const Matrix4x4f matrix = zone.GetLocalToWorldMatrix();
    if (zone.GetMode() == kWindZoneDirectional)
    {
        // A zone whose axis has no length blows nowhere rather than NaN.
        direction = SafeNormalize(matrix.MultiplyVector3(Vector3f(0, 0, 1)));
        attenuation = 1.0f;
        return true;
    }
    const Vector3f position = matrix.GetPosition();
    const float radius = zone.GetRadius();
    // With radius 20 and a box 10 away this is 1 − 100 ÷ 400 = 0.75. A zone inside the box has
    // distance 0 and gets the full 1.
    attenuation = 1.0f - SqrDistanceToBox(position, box) / (radius * radius);
    // Written as a negation so that NaN is refused too, as when radius 0 meets distance 0. The
    // direction is left unset on this path, so callers must not use it.
    if (!(attenuation > 0.0f))
        return false;
    // A half-height of 2 gives a rise of 4 × 0.25 = 1. The rise gives a zone sitting exactly at
    // the centre of a box with height a direction, straight up.
    const float rise = ((box.m_Center.y + box.m_Extent.y) - (box.m_Center.y - box.m_Extent.y)) * 0.25f;
    direction = SafeNormalize(Vector3f(box.m_Center.x, box.m_Center.y + rise, box.m_Center.z) - position);
    return true;
}

void InitializeWindManager(void*) { CreateWindManager(); }
void CleanupWindManager(void*) { DestroyWindManager(); }

struct WindManagerStaticInit
{
    WindManagerStaticInit() { StaticInitNode::Register(&node, &InitializeWindManager, &CleanupWindManager, 0, nullptr); }
    StaticInitNode node;
};
WindManagerStaticInit s_WindManagerStaticInit;
} // namespace

WindManager::WindManager()
{
    SetIWind(this);
}

WindManager::~WindManager()
{
    // Unlinks the nodes first, because they live inside the zones and the zones may outlive the
    // manager.
    m_Zones.clear();
    if (GetWindManager() == this)
        SetIWind(nullptr);
}

Vector4f WindManager::ComputeWindForceAt(const AABB& bounds, float time) const
{
    Vector4f sum(0, 0, 0, 0);
    List<IWindZone>& zones = const_cast<List<IWindZone>&>(m_Zones);
    for (ListNode<IWindZone>* node = zones.first(); node != nullptr && node != zones.end(); node = node->GetNext())
    {
        IWindZone& zone = *node->GetData();
        // At the default frequency 0.01 the main cosine repeats every 2 ÷ 0.01 = 200 seconds. The
        // position terms shift the phase so that boxes apart in x or z do not pulse in step.
        const float phase = time * kWindPi * zone.GetWindPulseFrequency() + 0.1f * bounds.m_Center.x + 0.1f * bounds.m_Center.z;
        // The factor 0.333 scales three cosines to roughly −1 to 1, so the pulse stays within
        // about 1 ± magnitude; magnitude 0.5 peaks at 1.4995.
        float pulse = 1.0f + zone.GetWindPulseMagnitude() * 0.333f * (std::cos(phase) + std::cos(0.375f * phase) + std::cos(0.05f * phase));
        Vector3f direction;
        float attenuation = 1.0f;
        if (!ZoneDirection(zone, bounds, direction, attenuation))
            continue;
        // Fading the pulse itself, rather than the strength, weakens the turbulence along with the
        // force.
        if (zone.GetMode() != kWindZoneDirectional)
            pulse *= attenuation;
        const float strength = pulse * zone.GetWindMain();
        sum.x += strength * direction.x;
        sum.y += strength * direction.y;
        sum.z += strength * direction.z;
        // Turbulence has no direction and does not depend on the main strength: opposing zones
        // cancel in x, y and z but still add up here.
        sum.w += pulse * zone.GetWindTurbulence();
    }
    return sum;
}

Vector4f WindManager::ComputeWindForce(const AABB& bounds)
{
    TimeManager* time = GetTimeManagerPtr();
    return ComputeWindForceAt(bounds, time != nullptr ? float(time->GetTimeSinceLevelLoad()) : 0.0f);
}

// Attenuation serves only as the reach test: a spherical zone of main strength 3 adds a vector of
// length 3 whether the box is near or just inside the radius.
Vector3f WindManager::ComputeWindDirection(const AABB& bounds, int32_t mode)
{
    Vector3f sum(0, 0, 0);
    for (ListNode<IWindZone>* node = m_Zones.first(); node != nullptr && node != m_Zones.end(); node = node->GetNext())
    {
        IWindZone& zone = *node->GetData();
        if (zone.GetMode() != mode)
            continue;
        Vector3f direction;
        float attenuation = 1.0f;
        if (ZoneDirection(zone, bounds, direction, attenuation))
            sum += direction * zone.GetWindMain();
    }
    return sum;
}

// Looks at the game object's components and not at the list, so a zone that is not listed is found
// as well.
IWindZone* WindManager::GetWindZone(GameObject& gameObject)
{
    WindZone* zone = gameObject.QueryComponent<WindZone>();
    return zone != nullptr ? static_cast<IWindZone*>(zone) : nullptr;
}

void CreateWindManager()
{
    if (s_WindManager == nullptr)
        s_WindManager = new WindManager();
}

// Clearing the pointer makes a second call harmless and lets CreateWindManager build a new manager
// afterwards.
void DestroyWindManager()
{
    delete s_WindManager;
    s_WindManager = nullptr;
}
