/*
 * Keeps each wheel collider in step with one wheel slot of the vehicle that belongs to its
 * Rigidbody. Create finds the body, then either takes over a disabled slot or swaps the vehicle
 * for a larger one; SetupWheel fills the slot and Cleanup disables it again, deleting the vehicle
 * with its last enabled wheel. While a wheel is live, the setters store a value, copy the derived
 * numbers into the slot and wake the body. The slot points back to the collider through userData
 * and to its friction curves through tireShaderData, which WheelTireForceShader reads, so a
 * collider must be cleaned up before it is destroyed. The body's m_Vehicle and m_VehicleIndex are
 * shared by its wheels and must be set before SetupWheel runs.
 */
#include "Runtime/Vehicles/WheelCollider.h"

#include <algorithm>
#include <cmath>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Dynamics/PhysicsKitConversions.h"
#include "Runtime/Dynamics/PhysicsScene.h"
#include "Runtime/Dynamics/Rigidbody.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Serialization/FieldTransfer.h"
#include "Runtime/SerializedValues/ValueTypeTransfers.h"
#include "Runtime/Transform/Transform.h"

TypeRecord WheelCollider::s_Type;

namespace
{
// Lower bound for scaled radius, scaled suspension distance, wheel mass and sprung mass, so that
// none of them reaches the kit as zero from these paths.
constexpr float kWheelSizeFloor = 0.00001f;

bool IsFiniteFloat(float value)
{
    return std::isfinite(value);
}

// Zero counts as positive. With the default curves the value at slip 0 is 0, so the choice has no
// effect there.
float WheelSign(float value)
{
    return value >= 0.0f ? 1.0f : -1.0f;
}

PhysicsKit::Vec3 WheelKitAdd(const PhysicsKit::Vec3& a, const PhysicsKit::Vec3& b)
{
    return PhysicsKit::Vec3{a.x + b.x, a.y + b.y, a.z + b.z};
}

PhysicsKit::Vec3 WheelKitScale(const PhysicsKit::Vec3& a, float s)
{
    return PhysicsKit::Vec3{a.x * s, a.y * s, a.z * s};
}

// The same field list serves the type tree, the writer and the readers, so the order here is the
// stored order.
template<typename Fields>
void TransferFrictionCurve(Fields& fields, const char* name, WheelFrictionCurve& curve)
{
    fields.Record(name, "WheelFrictionCurve", &curve, [&] {
        fields.Basic("m_ExtremumSlip", curve.extremumSlip);
        fields.Basic("m_ExtremumValue", curve.extremumValue);
        fields.Basic("m_AsymptoteSlip", curve.asymptoteSlip);
        fields.Basic("m_AsymptoteValue", curve.asymptoteValue);
        fields.Basic("m_Stiffness", curve.stiffness);
    });
}

// Peak of 1.0 at slip 0.4, falling to 0.5 from slip 0.8 on, with stiffness 1. The sideways curve
// peaks earlier, at 0.2, and keeps 0.75.
const WheelFrictionCurve kDefaultForwardFriction{0.4f, 1.0f, 0.8f, 0.5f, 1.0f};
const WheelFrictionCurve kDefaultSidewaysFriction{0.2f, 1.0f, 0.5f, 0.75f, 1.0f};
} // namespace

// Exact comparison. A curve holding a NaN is unequal even to itself, so the friction setters treat
// it as changed each time.
bool operator==(const WheelFrictionCurve& a, const WheelFrictionCurve& b)
{
    return a.extremumSlip == b.extremumSlip && a.extremumValue == b.extremumValue && a.asymptoteSlip == b.asymptoteSlip &&
           a.asymptoteValue == b.asymptoteValue && a.stiffness == b.stiffness;
}

// Two cubic pieces and a flat tail, joined without a jump at the extremum and at the asymptote. A
// NaN slip fails both comparisons and gives the asymptote value.
float EvaluateWheelFrictionCurve(const WheelFrictionCurve& curve, float slip)
{
    const float x = std::fabs(slip);
    // An extremumSlip of 0 never enters this branch, so the division below has a positive divisor.
    if (x < curve.extremumSlip)
    {
        const float q = x / curve.extremumSlip;
        // Reaches 1 with zero slope at q = 1. With the default forward curve, slip 0.2 gives q =
        // 0.5 and 0.5 + 0.25 - 0.125 = 0.625.
        return curve.extremumValue * (q + q * q - q * q * q);
    }
    // Being here means x is at least extremumSlip and below asymptoteSlip, so the difference of
    // the two slips is positive.
    if (x < curve.asymptoteSlip)
    {
        const float q = (x - curve.extremumSlip) / (curve.asymptoteSlip - curve.extremumSlip);
        // Smooth step from peak to tail, flat at both ends. With the default forward curve, slip
        // 0.6 gives q = 0.5, a step of 0.5 and the value 1 - 0.5 * 0.5 = 0.75.
        return curve.extremumValue + (curve.asymptoteValue - curve.extremumValue) * (3.0f * q * q - 2.0f * q * q * q);
    }
    return curve.asymptoteValue;
}

// Evaluates the two curves separately, then limits the pair to an ellipse whose half axes are the
// two peak values, so that full grip along one axis leaves none for the other.
void WheelTireForceShader(const PhysicsKit::TireForceInput& input, PhysicsKit::TireForceOutput& output)
{
    // Points at the collider's m_Friction: index 0 is forward, index 1 sideways.
    const WheelFrictionCurve* curves = static_cast<const WheelFrictionCurve*>(input.shaderData);
    const WheelFrictionCurve& forward = curves[0];
    const WheelFrictionCurve& sideways = curves[1];
    const float a = WheelSign(input.longitudinalSlip) * EvaluateWheelFrictionCurve(forward, input.longitudinalSlip);
    // The lateral force opposes the lateral slip, hence the minus sign; the longitudinal force
    // takes the sign of its slip.
    const float b = -WheelSign(input.lateralSlip) * EvaluateWheelFrictionCurve(sideways, input.lateralSlip);
    const float ka = a / forward.extremumValue;
    const float kb = b / sideways.extremumValue;
    // Squared share of the combined grip in use; above 1 the pair lies outside the ellipse.
    const float k = ka * ka + kb * kb;
    float longitudinal = a * input.tireLoad;
    float lateral = b * input.tireLoad;
    if (k > 1.0f)
    {
        // Shrinks both by the same factor, which keeps the direction of the force. With the
        // default curves, slips of 0.4 and 0.2 give shares 1 and -1, k = 2 and a scale of about
        // 0.707.
        const float scale = 1.0f / std::sqrt(k);
        longitudinal *= scale;
        lateral *= scale;
    }
    // Stiffness comes after the limit, so a stiffness of 2 doubles the greatest force as well.
    output.longitudinalForce = longitudinal * forward.stiffness;
    output.lateralForce = lateral * sideways.stiffness;
    // The ground's reaction on the wheel: a forward force at the contact slows the spin.
    output.wheelTorque = -(output.longitudinalForce * input.wheelRadius);
    output.aligningMoment = 0.0f;
}

// Works on a compact list of the enabled wheels, with indices mapping each entry back to its slot.
// The total is shared out again whenever a wheel is set up or moved, since one wheel's position
// changes the share of the others.
void UpdateSprungMassesOfVehicle(PhysicsKit::Vehicle& vehicle, float totalMass)
{
    PhysicsKit::Vec3 offsets[PhysicsKit::kMaxVehicleWheels];
    uint32_t indices[PhysicsKit::kMaxVehicleWheels];
    uint32_t count = 0;
    for (uint32_t i = 0; i < vehicle.getNbWheels() && count < PhysicsKit::kMaxVehicleWheels; ++i)
    {
        if (vehicle.isWheelDisabled(i))
            continue;
        // Refreshes centreOffset through the collider first. This writes to the vehicle stored in
        // the body, so that must already be the one passed in. A slot without a collider keeps its
        // stored offset.
        if (WheelCollider* wheel = static_cast<WheelCollider*>(vehicle.wheel(i).userData))
            wheel->UpdateWheelPositions();
        offsets[count] = vehicle.wheel(i).centreOffset;
        indices[count] = i;
        ++count;
    }
    if (count == 0)
        return;
    float masses[PhysicsKit::kMaxVehicleWheels];
    // The offsets are measured from the centre of mass, so the centre of mass passed here is the
    // origin.
    PhysicsKit::ComputeSprungMasses(count, offsets, PhysicsKit::Vec3{}, totalMass, 1, masses);
    // One negative share discards the whole result for an even split: 1500 over four wheels gives
    // 375 each.
    if (std::any_of(masses, masses + count, [](float mass) { return mass < 0.0f; }))
        std::fill(masses, masses + count, totalMass / static_cast<float>(count));
    for (uint32_t i = 0; i < count; ++i)
        vehicle.wheel(indices[i]).suspension.sprungMass = std::max(masses[i], kWheelSizeFloor);
}

// The curve struct defaults to zeros, so the usable default curves are set here; the other
// settings get theirs in ResetToDefaults.
WheelCollider::WheelCollider(MemLabelId label, int creationMode) : Collider(label, creationMode)
{
    m_Friction[0] = kDefaultForwardFriction;
    m_Friction[1] = kDefaultSidewaysFriction;
}

// One list for all transfer directions. Changing the order or a name changes the stored form.
template<typename Fields>
void WheelCollider::TransferFields(Fields& fields)
{
    fields.Value("m_Center", m_Center);
    fields.Basic("m_Radius", m_Radius);
    fields.Record("m_SuspensionSpring", "JointSpring", &m_SuspensionSpring, [&] {
        fields.Basic("spring", m_SuspensionSpring.spring);
        fields.Basic("damper", m_SuspensionSpring.damper);
        fields.Basic("targetPosition", m_SuspensionSpring.targetPosition);
    });
    fields.Basic("m_SuspensionDistance", m_SuspensionDistance);
    fields.Basic("m_ForceAppPointDistance", m_ForceAppPointDistance);
    fields.Basic("m_Mass", m_Mass);
    fields.Basic("m_WheelDampingRate", m_WheelDampingRate);
    TransferFrictionCurve(fields, "m_ForwardFriction", m_Friction[0]);
    TransferFrictionCurve(fields, "m_SidewaysFriction", m_Friction[1]);
    fields.Basic("m_Enabled", m_Enabled, 0x101u);
    fields.Align();
}

// The wheel stores no material and no trigger flag, and its enabled flag comes after its own
// fields: the Component part comes straight before them, without the Collider's fields.
void WheelCollider::BuildTypeTree(TypeTreeTransfer& transfer)
{
    Nuvro::Component::BuildTypeTree(transfer);
    TypeTreeFields fields(transfer);
    TransferFields(fields);
}
void WheelCollider::WriteToStream(StreamWriteTransfer& transfer)
{
    Nuvro::Component::WriteToStream(transfer);
    StreamWriteFields fields(transfer);
    TransferFields(fields);
}
void WheelCollider::ReadFromStream(StreamReadTransfer& transfer)
{
    Nuvro::Component::ReadFromStream(transfer);
    StreamReadFields fields(transfer);
    TransferFields(fields);
}
void WheelCollider::ReadWithTypeTree(CheckedReadTransfer& transfer)
{
    Nuvro::Component::ReadWithTypeTree(transfer);
    CheckedReadFields fields(transfer);
    TransferFields(fields);
}
// The wheel's own fields hold no object references, so only the Component part has any to remap.
void WheelCollider::RemapReferences(RemapTransfer& transfer)
{
    Nuvro::Component::RemapReferences(transfer);
}

// Writes the members directly and leaves a live kit wheel untouched, unlike Reset.
void WheelCollider::ResetToDefaults()
{
    Super::ResetToDefaults();
    m_Center = Vector3f(0, 0, 0);
    m_Radius = 0.5f;
    m_SuspensionSpring = JointSpring{35000.0f, 4500.0f, 0.5f};
    m_SuspensionDistance = 0.3f;
    m_ForceAppPointDistance = 0.0f;
    m_Mass = 20.0f;
    m_WheelDampingRate = 0.25f;
    m_Friction[0] = kDefaultForwardFriction;
    m_Friction[1] = kDefaultSidewaysFriction;
}

// Goes through the setters with the same values as ResetToDefaults, so a live wheel receives them
// too. The two lists must be kept equal.
void WheelCollider::Reset()
{
    Super::Reset();
    SetCenter(Vector3f(0, 0, 0));
    SetRadius(0.5f);
    SetSuspensionSpring(JointSpring{35000.0f, 4500.0f, 0.5f});
    SetSuspensionDistance(0.3f);
    SetForceAppPointDistance(0.0f);
    SetMass(20.0f);
    SetWheelDampingRate(0.25f);
    SetForwardFriction(kDefaultForwardFriction);
    SetSidewaysFriction(kDefaultSidewaysFriction);
}

// The target position splits the suspension distance into d * (1 - t) and d * t; outside 0 to 1
// one of the parts would be negative.
void WheelCollider::CheckConsistency()
{
    Nuvro::Component::CheckConsistency();
    m_SuspensionSpring.targetPosition = std::clamp(m_SuspensionSpring.targetPosition, 0.0f, 1.0f);
}

// Loading overwrites the members without the setters, so a wheel that already exists in the
// vehicle must have the new values copied over. Without a wheel there is nothing to push, as
// SetupWheel reads the members later.
void WheelCollider::OnLoaded(int loadMode)
{
    if (m_WheelIndex != -1)
    {
        // Pushes the loaded values into the kit: each setter sees its own value as changed.
        const Vector3f center = m_Center;
        const float radius = m_Radius;
        const JointSpring spring = m_SuspensionSpring;
        const float distance = m_SuspensionDistance;
        const float forcePoint = m_ForceAppPointDistance;
        const float mass = m_Mass;
        const float damping = m_WheelDampingRate;
        const WheelFrictionCurve forward = m_Friction[0];
        const WheelFrictionCurve sideways = m_Friction[1];
        // SetCenter returns early on an equal value. Moving x by 1 first makes it see a change and
        // run TransformChanged, which recomputes positions and sprung masses.
        m_Center = Vector3f(center.x + 1.0f, center.y, center.z);
        SetCenter(center);
        PushForcePoints();
        m_Radius = radius;
        if (PhysicsKit::VehicleWheel* wheel = GetKitWheel())
        {
            const float r = GetScaledRadius();
            wheel->wheel.radius = r;
            // Uses the mass the kit still holds; the inertia is computed again below, once the
            // loaded mass is in.
            wheel->wheel.moi = 0.5f * wheel->wheel.mass * r * r;
        }
        m_SuspensionSpring = spring;
        m_SuspensionDistance = distance;
        PushSuspension();
        m_ForceAppPointDistance = forcePoint;
        PushForcePoints();
        m_Mass = mass;
        m_WheelDampingRate = damping;
        if (PhysicsKit::VehicleWheel* wheel = GetKitWheel())
        {
            const float r = GetScaledRadius();
            wheel->wheel.mass = m_Mass;
            wheel->wheel.moi = 0.5f * m_Mass * r * r;
            wheel->wheel.dampingRate = m_WheelDampingRate;
        }
        // No copy to the kit is needed, since the slot's tireShaderData points at this array.
        m_Friction[0] = forward;
        m_Friction[1] = sideways;
        WakeBody();
    }
    Super::OnLoaded(loadMode);
}

void WheelCollider::OnDeactivate(int deactivateOperation)
{
    Super::OnDeactivate(deactivateOperation);
    Cleanup();
}

// Cleanup runs first, while the object is whole, so that the vehicle's slot no longer refers to
// the collider once it is gone.
void WheelCollider::CleanupBeforeDestroy()
{
    Cleanup();
    Super::CleanupBeforeDestroy();
}

// Scaled sizes.

float WheelCollider::GetScaledRadius() const
{
    Transform* transform = GetTransform();
    const float scaleY = transform != nullptr ? transform->GetLossyScale().y : 1.0f;
    return std::max(std::fabs(m_Radius * scaleY), kWheelSizeFloor);
}

float WheelCollider::GetScaledSuspensionDistance() const
{
    Transform* transform = GetTransform();
    const float scaleY = transform != nullptr ? transform->GetLossyScale().y : 1.0f;
    return std::max(std::fabs(m_SuspensionDistance * scaleY), kWheelSizeFloor);
}

// No floor here: zero is a valid distance and a negative one keeps its sign.
float WheelCollider::GetScaledForceAppPointDistance() const
{
    Transform* transform = GetTransform();
    const float scaleY = transform != nullptr ? transform->GetLossyScale().y : 1.0f;
    return m_ForceAppPointDistance * std::fabs(scaleY);
}

// Life of the wheel.

PhysicsKit::VehicleWheel* WheelCollider::GetKitWheel() const
{
    if (m_WheelIndex < 0 || m_AttachedRigidbody == nullptr || m_AttachedRigidbody->m_Vehicle == nullptr)
        return nullptr;
    if (static_cast<uint32_t>(m_WheelIndex) >= m_AttachedRigidbody->m_Vehicle->getNbWheels())
        return nullptr;
    return &m_AttachedRigidbody->m_Vehicle->wheel(static_cast<uint32_t>(m_WheelIndex));
}

// Stricter than GetKitWheel in asking for an actor too, but it does not check the index against
// the wheel count; setters that write to the slot therefore use both.
PhysicsKit::Vehicle* WheelCollider::LiveVehicle() const
{
    if (m_WheelIndex == -1 || m_AttachedRigidbody == nullptr || m_AttachedRigidbody->GetActor() == nullptr)
        return nullptr;
    return m_AttachedRigidbody->m_Vehicle;
}

// Wakes the body so that a changed setting acts on a resting vehicle. Bodies without an actor,
// outside a scene or kinematic are left alone.
void WheelCollider::WakeBody() const
{
    PhysicsKit::RigidDynamic* actor = m_AttachedRigidbody != nullptr ? m_AttachedRigidbody->GetActor() : nullptr;
    if (actor != nullptr && actor->getScene() != nullptr && (actor->getRigidBodyFlags() & PhysicsKit::kBodyKinematic) == 0)
        actor->wakeUp();
}

// An existing wheel is released first, so calling this again moves the wheel to the body found
// now. Without a body it logs a warning and the wheel index stays -1.
void WheelCollider::Create(const Rigidbody* ignoreRigidbody)
{
    if (m_WheelIndex != -1)
        Cleanup();
    Rigidbody* body = FindAttachedRigidbody(ignoreRigidbody);
    if (body == nullptr)
    {
        WarningStringObject("WheelCollider requires an attached Rigidbody to function.", GetInstanceID());
        return;
    }
    (void)body;
    m_AttachedRigidbody = FindAttachedRigidbody(ignoreRigidbody);
    CreateWheel();
}

void WheelCollider::CreateWheel()
{
    Rigidbody& body = *m_AttachedRigidbody;
    // The wheel needs the actor's mass and centre of mass, so the actor is made here if the body
    // has none yet.
    if (body.GetActor() == nullptr)
        body.CreateActor(true);
    if (body.GetActor() == nullptr)
    {
        ErrorStringObject("Could not create actor. Maybe you are using too many colliders or rigidbodies in your scene?", GetInstanceID());
        return;
    }
    GameObject* gameObject = GetGameObject();
    m_PhysicsScene = gameObject != nullptr ? GetPhysicsSceneOf(*gameObject) : nullptr;
    m_SceneHandle = m_PhysicsScene != nullptr ? m_PhysicsScene->handle : -1;
    PhysicsKit::Vehicle* vehicle = body.m_Vehicle;
    if (vehicle != nullptr)
    {
        for (uint32_t i = 0; i < vehicle->getNbWheels(); ++i)
        {
            // Takes the lowest disabled slot. The vehicle, its index and the other wheels' slots
            // stay as they are.
            if (!vehicle->isWheelDisabled(i))
                continue;
            SetupWheel(body, *vehicle, static_cast<int32_t>(i));
            // This path does not register the vehicle again, so the manager is told separately
            // that its filters changed.
            if (IVehicles* vehicles = GetVehiclesManager())
                vehicles->QueueFilterRefresh(m_SceneHandle, body.m_VehicleIndex);
            return;
        }
    }
    AddToNewVehicle(body);
}

// Builds a vehicle with n + 1 wheels, carries the old wheels over in the same slots and then drops
// the old one. Since slot i stays slot i, the other colliders' wheel indices remain valid.
void WheelCollider::AddToNewVehicle(Rigidbody& body)
{
    PhysicsKit::Vehicle* old = body.m_Vehicle;
    const int32_t oldIndex = body.m_VehicleIndex;
    const uint32_t n = old != nullptr ? old->getNbWheels() : 0;
    // Checked before anything is allocated or registered, so a refused wheel leaves the existing
    // vehicle as it was.
    if (n == kMaxWheels)
    {
        ErrorStringObject("Could not create wheel collider.  Maximum number of wheels per actor is 20.", GetInstanceID());
        return;
    }
    PhysicsKit::Vehicle* vehicle = new PhysicsKit::Vehicle(n + 1);
    // The new result records: the old ones first, then a fresh one for this wheel.
    body.m_WheelQueryResults.resize(n + 1);
    body.m_WheelQueryResults[n] = PhysicsKit::WheelQueryResult{};
    // The result pointer is taken after the resize, which may have moved the buffer.
    IVehicles* vehicles = GetVehiclesManager();
    const int32_t index = vehicles != nullptr ? vehicles->AddVehicle(m_SceneHandle, vehicle, static_cast<int32_t>(n + 1), body.m_WheelQueryResults.data())
                                              : 0;
    body.m_VehicleIndex = index;
    vehicle->minLongitudinalSlipDenominator = 4.0f;
    if (old != nullptr)
        vehicle->tireLoadFilter = old->tireLoadFilter;
    for (uint32_t i = 0; i < n; ++i)
    {
        vehicle->copyWheelSimulationData(*old, i, i);
        vehicle->wheel(i).userData = old->wheel(i).userData;
        PhysicsKit::FilterData& filter = vehicle->wheel(i).rayFilter;
        // The upper half of word2 carries the vehicle index plus one and the lower half is kept.
        // Index 2 gives 0x30000 in the upper half; index 0 gives 0x10000 and so differs from zero.
        filter.word2 = (filter.word2 & 0xFFFFu) | (static_cast<uint32_t>(index + 1) << 16);
    }
    // Must come before SetupWheel: the position code finds its slot through the body and would
    // otherwise look in the old vehicle.
    body.m_Vehicle = vehicle;
    SetupWheel(body, *vehicle, static_cast<int32_t>(n));
    vehicle->setup(body.GetActor());
    vehicle->setToRestState();
    // Spin and angle are restored after setToRestState so that the rest state does not replace
    // them, and the old wheels keep turning when a wheel is added.
    for (uint32_t i = 0; i < n; ++i)
    {
        vehicle->wheel(i).rotationSpeed = old->wheel(i).rotationSpeed;
        vehicle->wheel(i).rotationAngle = old->wheel(i).rotationAngle;
        vehicle->wheel(i).tireShaderData = old->wheel(i).tireShaderData;
    }
    vehicle->wheel(n).tireShaderData = m_Friction;
    vehicle->tireForceFunction = &WheelTireForceShader;
    // The old vehicle is let go last, because the loops above still copy from it. It is
    // unregistered under its old index before it is deleted.
    if (old != nullptr)
    {
        if (vehicles != nullptr)
            vehicles->RemoveVehicle(m_SceneHandle, old, oldIndex);
        delete old;
    }
}

// Fills a slot, new or reused, from the collider's settings. The order matters: the slot is
// enabled and m_WheelIndex set before the position and sprung mass steps, which skip disabled
// wheels and find the slot by that index.
void WheelCollider::SetupWheel(Rigidbody& body, PhysicsKit::Vehicle& vehicle, int32_t wheelIndex)
{
    const uint32_t w = static_cast<uint32_t>(wheelIndex);
    vehicle.enableWheel(w);
    vehicle.setSubStepCount(5.0f, 5, 1);
    m_WheelIndex = wheelIndex;
    PhysicsKit::VehicleWheel& wheel = vehicle.wheel(w);
    const float r = GetScaledRadius();
    const float d = GetScaledSuspensionDistance();
    const float t = m_SuspensionSpring.targetPosition;
    // The distance is split by the target position: 0.4 with t = 0.25 gives 0.3 of compression and
    // 0.1 of droop. The body's full mass is a placeholder until the sprung masses are shared out
    // below.
    wheel.suspension = PhysicsKit::VehicleSuspensionData{m_SuspensionSpring.spring, m_SuspensionSpring.damper, d * (1.0f - t), d * t,
                                                         body.GetActor()->getMass(), 0.0f, 0.0f, 0.0f};
    const float mass = std::max(m_Mass, kWheelSizeFloor);
    // Inertia of a solid cylinder, half of mass times radius squared: 20 and 0.5 give 2.5.
    wheel.wheel = PhysicsKit::VehicleWheelData{r, 0.1f, mass, 0.5f * mass * r * r, m_WheelDampingRate, 1500.0f, 0.0f, 0.0f, 0.0f};
    wheel.tire = PhysicsKit::VehicleTireData{};
    wheel.tire.latStiffX = 2.0f;
    wheel.tire.latStiffY = 17.90493f;
    wheel.tire.longitudinalStiffnessPerUnitGravity = 1000.0f;
    wheel.tire.camberStiffnessPerUnitGravity = 5.7295775f;
    // Every point has the value 1, so this graph does not vary friction with slip; the slip
    // response comes from the friction curves in the tire function.
    const float graph[3][2] = {{0.0f, 1.0f}, {0.1f, 1.0f}, {1.0f, 1.0f}};
    std::copy(&graph[0][0], &graph[0][0] + 6, &wheel.tire.frictionVsSlipGraph[0][0]);
    wheel.tire.type = 0;
    // Set before UpdateWheelPositions, which offsets the wheel along this direction.
    wheel.travelDirection = PhysicsKit::Vec3{0.0f, -1.0f, 0.0f};
    UpdateWheelPositions();
    // Set before the sprung masses are computed, since that step reaches the collider through this
    // pointer.
    wheel.userData = this;
    wheel.shapeMapping = -1;
    const uint64_t address = reinterpret_cast<uintptr_t>(this);
    GameObject* gameObject = GetGameObject();
    // word0 holds the layer, word1 and word3 the low and high halves of the collider's address,
    // word2 the vehicle index plus one in its upper half. The body's vehicle index must be final
    // by now.
    wheel.rayFilter = PhysicsKit::FilterData{gameObject != nullptr ? gameObject->GetLayer() : 0u, static_cast<uint32_t>(address & 0xFFFFFFFFu),
                                             static_cast<uint32_t>(body.m_VehicleIndex + 1) << 16, static_cast<uint32_t>(address >> 32)};
    UpdateSprungMassesOfVehicle(vehicle, body.GetActor()->getMass());
    wheel.tireShaderData = m_Friction;
}

// Places the wheel relative to the centre of mass in the body's rotated but unscaled frame. It
// does nothing until slot, transforms and actor exist.
void WheelCollider::UpdateWheelPositions()
{
    PhysicsKit::VehicleWheel* wheel = GetKitWheel();
    Transform* transform = GetTransform();
    if (wheel == nullptr || transform == nullptr || m_AttachedRigidbody == nullptr || m_AttachedRigidbody->GetActor() == nullptr)
        return;
    Transform* bodyTransform = m_AttachedRigidbody->GetTransform();
    if (bodyTransform == nullptr)
        return;
    const Quaternionf rotation = bodyTransform->GetRotation();
    const Vector3f centreOfMass = bodyTransform->GetPosition() + RotateVectorByQuat(rotation, FromKit(m_AttachedRigidbody->GetActor()->getCMassLocalPose().p));
    const Vector3f point = transform->TransformPoint(m_Center);
    // The conjugate undoes the body's rotation, turning the world offset into a body-space one.
    const Vector3f offset = RotateVectorByQuat(Conjugate(rotation), point - centreOfMass);
    const float r = GetScaledRadius();
    const float d = GetScaledSuspensionDistance();
    const float t = m_SuspensionSpring.targetPosition;
    const float f = GetScaledForceAppPointDistance();
    const PhysicsKit::Vec3 u = wheel->travelDirection;
    // m_Center marks full compression and the wheel rests d * (1 - t) along the travel direction:
    // 0.3 with t = 0.5 puts it 0.15 below.
    wheel->centreOffset = WheelKitAdd(ToKit(offset), WheelKitScale(u, d * (1.0f - t)));
    // With f = 0 the forces act one radius below the wheel centre, at the tire's bottom; a larger
    // f moves the point up, reaching the centre at f = r.
    const PhysicsKit::Vec3 forcePoint = WheelKitAdd(wheel->centreOffset, WheelKitScale(u, r - f));
    wheel->tireForcePoint = forcePoint;
    wheel->suspensionForcePoint = forcePoint;
}

// Disables the slot instead of removing it, so the other wheels keep their indices and CreateWheel
// can reuse it. A second call finds no wheel and only resets the scene members.
void WheelCollider::Cleanup()
{
    Rigidbody* body = m_AttachedRigidbody;
    const bool existed = m_WheelIndex != -1;
    if (existed && body != nullptr && body->m_Vehicle != nullptr)
    {
        PhysicsKit::Vehicle& vehicle = *body->m_Vehicle;
        PhysicsKit::VehicleWheel& wheel = vehicle.wheel(static_cast<uint32_t>(m_WheelIndex));
        wheel.userData = nullptr;
        vehicle.disableWheel(static_cast<uint32_t>(m_WheelIndex));
        wheel.rayFilter = PhysicsKit::FilterData{};
        bool allDisabled = true;
        for (uint32_t i = 0; i < vehicle.getNbWheels(); ++i)
            allDisabled = allDisabled && vehicle.isWheelDisabled(i);
        // The last enabled wheel takes the vehicle with it. It is unregistered before the delete,
        // and the body's pointer is cleared so the next wheel starts a new vehicle.
        if (allDisabled)
        {
            if (IVehicles* vehicles = GetVehiclesManager())
                vehicles->RemoveVehicle(m_SceneHandle, &vehicle, body->m_VehicleIndex);
            delete &vehicle;
            body->m_VehicleIndex = -1;
            body->m_Vehicle = nullptr;
        }
    }
    if (existed)
    {
        m_WheelIndex = -1;
        m_AttachedRigidbody = nullptr;
    }
    m_SceneHandle = -1;
    m_PhysicsScene = nullptr;
}

int32_t WheelCollider::CreateWheelIfActive()
{
    GameObject* gameObject = GetGameObject();
    if (m_WheelIndex == -1 && gameObject != nullptr && gameObject->IsActiveInHierarchy() && m_Enabled)
        Create(nullptr);
    // Still -1 when Create found no body or the vehicle was full, so callers must check it.
    return m_WheelIndex;
}

// Returns true whenever the body found now differs from the stored one, even if the wheel is
// inactive or disabled and none was created.
bool WheelCollider::ReattachIfRigidbodyChanged()
{
    if (m_AttachedRigidbody == FindAttachedRigidbody(nullptr))
        return false;
    GameObject* gameObject = GetGameObject();
    if (gameObject != nullptr && gameObject->IsActiveInHierarchy() && m_Enabled)
        Create(nullptr);
    return true;
}

// Recomputes what depends on position or scale. Sprung masses are redone for the whole vehicle,
// since moving one wheel shifts load onto the others.
void WheelCollider::TransformChanged(bool bodyToo)
{
    (void)bodyToo;
    PhysicsKit::VehicleWheel* wheel = GetKitWheel();
    if (wheel == nullptr || m_AttachedRigidbody->GetActor() == nullptr)
        return;
    const float r = GetScaledRadius();
    const float d = GetScaledSuspensionDistance();
    const float t = m_SuspensionSpring.targetPosition;
    UpdateWheelPositions();
    UpdateSprungMassesOfVehicle(*m_AttachedRigidbody->m_Vehicle, m_AttachedRigidbody->GetActor()->getMass());
    wheel->wheel.radius = r;
    wheel->wheel.moi = 0.5f * wheel->wheel.mass * r * r;
    wheel->suspension.maxCompression = d * (1.0f - t);
    wheel->suspension.maxDroop = d * t;
    WakeBody();
}

// Changes only the layer word; the collider address and vehicle index in the other words stay
// valid.
void WheelCollider::UpdateLayerFilterData()
{
    PhysicsKit::VehicleWheel* wheel = LiveVehicle() != nullptr ? GetKitWheel() : nullptr;
    GameObject* gameObject = GetGameObject();
    if (wheel != nullptr && gameObject != nullptr)
        wheel->rayFilter.word0 = gameObject->GetLayer();
}

// Setters.

void WheelCollider::PushForcePoints()
{
    PhysicsKit::VehicleWheel* wheel = GetKitWheel();
    if (wheel == nullptr)
        return;
    const PhysicsKit::Vec3 point = WheelKitAdd(wheel->centreOffset, WheelKitScale(wheel->travelDirection, GetScaledRadius() - GetScaledForceAppPointDistance()));
    wheel->tireForcePoint = point;
    wheel->suspensionForcePoint = point;
}

void WheelCollider::PushSuspension()
{
    PhysicsKit::VehicleWheel* wheel = GetKitWheel();
    if (wheel == nullptr)
        return;
    // Distance and target position shift the resting centre, so positions are refreshed along with
    // the travel limits.
    UpdateWheelPositions();
    const float d = GetScaledSuspensionDistance();
    const float t = m_SuspensionSpring.targetPosition;
    wheel->suspension.springStrength = m_SuspensionSpring.spring;
    wheel->suspension.springDamperRate = m_SuspensionSpring.damper;
    wheel->suspension.maxCompression = d * (1.0f - t);
    wheel->suspension.maxDroop = d * t;
}

void WheelCollider::SetCenter(const Vector3f& center)
{
    if (center == m_Center)
        return;
    m_Center = center;
    if (LiveVehicle() != nullptr)
        TransformChanged(true);
}

// Negative, NaN and infinite values become 0, which GetRadius then returns; the kit gets the floor
// value instead through GetScaledRadius.
void WheelCollider::SetRadius(float radius)
{
    if (radius < 0.0f || !IsFiniteFloat(radius))
        radius = 0.0f;
    if (radius == m_Radius)
        return;
    m_Radius = radius;
    PhysicsKit::VehicleWheel* wheel = LiveVehicle() != nullptr ? GetKitWheel() : nullptr;
    if (wheel == nullptr)
        return;
    PushForcePoints();
    const float r = GetScaledRadius();
    wheel->wheel.radius = r;
    wheel->wheel.moi = 0.5f * wheel->wheel.mass * r * r;
    WakeBody();
}

void WheelCollider::SetSuspensionSpring(const JointSpring& spring)
{
    JointSpring value = spring;
    // Tested before the clamp, because std::clamp lets a NaN through.
    if (!IsFiniteFloat(value.targetPosition))
        value.targetPosition = 0.0f;
    value.targetPosition = std::clamp(value.targetPosition, 0.0f, 1.0f);
    if (value.spring == m_SuspensionSpring.spring && value.damper == m_SuspensionSpring.damper && value.targetPosition == m_SuspensionSpring.targetPosition)
        return;
    m_SuspensionSpring = value;
    if (LiveVehicle() == nullptr)
        return;
    PushSuspension();
    WakeBody();
}

void WheelCollider::SetSuspensionDistance(float distance)
{
    if (distance < 0.0f || !IsFiniteFloat(distance))
        distance = 0.0f;
    if (distance == m_SuspensionDistance)
        return;
    m_SuspensionDistance = distance;
    if (LiveVehicle() == nullptr)
        return;
    PushSuspension();
    WakeBody();
}

// Any value is accepted; a negative distance puts the force point beyond the tire's bottom.
void WheelCollider::SetForceAppPointDistance(float distance)
{
    if (distance == m_ForceAppPointDistance)
        return;
    m_ForceAppPointDistance = distance;
    if (LiveVehicle() == nullptr)
        return;
    PushForcePoints();
    WakeBody();
}

// Inertia depends on mass, so both are written together: mass 40 with a scaled radius of 0.5 gives
// 5.
void WheelCollider::SetMass(float mass)
{
    mass = std::max(mass, kWheelSizeFloor);
    if (mass == m_Mass)
        return;
    m_Mass = mass;
    PhysicsKit::VehicleWheel* wheel = LiveVehicle() != nullptr ? GetKitWheel() : nullptr;
    if (wheel == nullptr)
        return;
    const float r = GetScaledRadius();
    wheel->wheel.mass = m_Mass;
    wheel->wheel.moi = 0.5f * m_Mass * r * r;
    WakeBody();
}

void WheelCollider::SetWheelDampingRate(float rate)
{
    // Rates below 0.001, zero included, are raised to it, and the getter returns the raised value.
    rate = std::max(rate, 0.001f);
    if (rate == m_WheelDampingRate)
        return;
    m_WheelDampingRate = rate;
    PhysicsKit::VehicleWheel* wheel = LiveVehicle() != nullptr ? GetKitWheel() : nullptr;
    if (wheel == nullptr)
        return;
    wheel->wheel.dampingRate = m_WheelDampingRate;
    WakeBody();
}

// The tire function reads m_Friction through the slot's pointer, so storing the curve is enough
// and only the wake-up remains.
void WheelCollider::SetForwardFriction(const WheelFrictionCurve& curve)
{
    if (curve == m_Friction[0])
        return;
    m_Friction[0] = curve;
    if (LiveVehicle() != nullptr)
        WakeBody();
}

void WheelCollider::SetSidewaysFriction(const WheelFrictionCurve& curve)
{
    if (curve == m_Friction[1])
        return;
    m_Friction[1] = curve;
    if (LiveVehicle() != nullptr)
        WakeBody();
}
