#pragma once
// The kit's small vehicle library: a vehicle of up to 20 free-rolling wheels over one dynamic
// actor. Each wheel hangs on a suspension ray; a step casts the rays, puts a spring and damper
// on each wheel's sprung mass and asks the host's tire function for the tire forces from the
// wheel's slips. No drive, brake or steering acts on the wheels.
//
// All wheel records are in the actor's centre-of-mass frame.

#include <cstdint>
#include <vector>

#include "Platform/PhysicsKit/PhysicsKit.h"

namespace PhysicsKit
{
constexpr uint32_t kMaxVehicleWheels = 20;

struct VehicleSuspensionData
{
    float springStrength = 0.0f;
    float springDamperRate = 0.0f;
    float maxCompression = 0.0f;
    float maxDroop = 0.0f;
    float sprungMass = 0.0f;
    float camberAtRest = 0.0f;
    float camberAtMaxCompression = 0.0f;
    float camberAtMaxDroop = 0.0f;
};

struct VehicleWheelData
{
    float radius = 0.0f;
    float width = 0.0f;
    float mass = 0.0f;
    float moi = 0.0f;
    float dampingRate = 0.0f;
    float maxBrakeTorque = 0.0f;
    float maxHandBrakeTorque = 0.0f;
    float maxSteer = 0.0f;
    float toeAngle = 0.0f;
};

struct VehicleTireData
{
    float latStiffX = 0.0f;
    float latStiffY = 0.0f;
    float longitudinalStiffnessPerUnitGravity = 0.0f;
    float camberStiffnessPerUnitGravity = 0.0f;
    float frictionVsSlipGraph[3][2] = {{0, 0}, {0, 0}, {0, 0}};
    uint32_t type = 0;
};

struct VehicleTireLoadFilterData
{
    float minNormalisedLoad = 0.0f;
    float minFilteredNormalisedLoad = 0.2308f;
    float maxNormalisedLoad = 3.0f;
    float maxFilteredNormalisedLoad = 3.0f;
};

// What a step found for one wheel.
struct WheelQueryResult
{
    Vec3 suspensionLineStart;
    Vec3 suspensionLineDirection;
    float suspensionLineLength = 0.0f;
    bool isInAir = true;
    Actor* tireContactActor = nullptr;
    Shape* tireContactShape = nullptr;
    uint32_t tireSurfaceType = 0xFFFFFFFFu;
    Vec3 tireContactPoint;
    Vec3 tireContactNormal;
    float tireFriction = 0.0f;
    float suspensionJounce = 0.0f;
    float suspensionSpringForce = 0.0f;
    Vec3 tireLongitudinalDirection;
    Vec3 tireLateralDirection;
    float longitudinalSlip = 0.0f;
    float lateralSlip = 0.0f;
    float steerAngle = 0.0f;
    Pose localPose;
};

// Given the wheel's shader data, its slips, radius and tire load (N), writes the torque on
// the wheel and the longitudinal and lateral force magnitudes and the aligning moment.
struct TireForceInput
{
    const void* shaderData = nullptr;
    float tireFriction = 0.0f;
    float longitudinalSlip = 0.0f;
    float lateralSlip = 0.0f;
    float wheelRadius = 0.0f;
    float tireLoad = 0.0f;
};
struct TireForceOutput
{
    float wheelTorque = 0.0f;
    float longitudinalForce = 0.0f;
    float lateralForce = 0.0f;
    float aligningMoment = 0.0f;
};
typedef void (*TireForceFunction)(const TireForceInput& input, TireForceOutput& output);

// Decides whether a suspension ray with filter data `ray` may hit a shape with query filter
// data `shape`; the shape is given too.
typedef bool (*WheelRayPreFilter)(const FilterData& ray, const FilterData& shape, const Shape& candidate);

struct VehicleWheel
{
    VehicleSuspensionData suspension;
    VehicleWheelData wheel;
    VehicleTireData tire;
    Vec3 travelDirection{0.0f, -1.0f, 0.0f};
    Vec3 centreOffset;
    Vec3 tireForcePoint;
    Vec3 suspensionForcePoint;
    FilterData rayFilter;
    int32_t shapeMapping = -1;
    bool disabled = false;
    void* userData = nullptr;
    const void* tireShaderData = nullptr;
    float rotationSpeed = 0.0f;
    float rotationAngle = 0.0f;
    float previousJounce = 0.0f;
    bool hadJounce = false;
    // The nearest accepted hit of the last suspension cast.
    bool rayHit = false;
    float rayHitDistance = 0.0f;
    Shape* rayHitShape = nullptr;
    Vec3 rayHitPoint;
    Vec3 rayHitNormal;
};

class Vehicle
{
public:
    explicit Vehicle(uint32_t wheelCount);
    Vehicle(const Vehicle&) = delete;
    Vehicle& operator=(const Vehicle&) = delete;

    uint32_t getNbWheels() const { return static_cast<uint32_t>(m_Wheels.size()); }
    VehicleWheel& wheel(uint32_t index) { return m_Wheels[index]; }
    const VehicleWheel& wheel(uint32_t index) const { return m_Wheels[index]; }
    bool isWheelDisabled(uint32_t index) const { return m_Wheels[index].disabled; }
    void enableWheel(uint32_t index) { m_Wheels[index].disabled = false; }
    void disableWheel(uint32_t index) { m_Wheels[index].disabled = true; }
    // Copies the simulation records of a wheel (not its user data or dynamic state).
    void copyWheelSimulationData(const Vehicle& from, uint32_t fromIndex, uint32_t toIndex);

    // Sub-steps below and above the threshold longitudinal speed.
    void setSubStepCount(float thresholdSpeed, uint32_t below, uint32_t above);
    float getSubStepThreshold() const { return m_SubStepThreshold; }
    uint32_t getSubStepsBelow() const { return m_SubStepsBelow; }
    uint32_t getSubStepsAbove() const { return m_SubStepsAbove; }
    float minLongitudinalSlipDenominator = 4.0f;
    VehicleTireLoadFilterData tireLoadFilter;
    TireForceFunction tireForceFunction = nullptr;

    // Takes the actor the wheels push; the vehicle does not own it.
    void setup(RigidDynamic* actor) { m_Actor = actor; }
    RigidDynamic* getActor() const { return m_Actor; }
    // Wheels at rest: no rotation, no remembered jounce.
    void setToRestState();

private:
    std::vector<VehicleWheel> m_Wheels;
    RigidDynamic* m_Actor = nullptr;
    float m_SubStepThreshold = 5.0f;
    uint32_t m_SubStepsBelow = 3;
    uint32_t m_SubStepsAbove = 1;
};

// Masses on the points (centre-of-mass frame) that carry `totalMass` with its centre at
// `centre`, gravity along `gravityAxis` (0 x, 1 y, 2 z): the least-squares answer that sums
// to the mass and balances about the centre. A mass may come out negative.
void ComputeSprungMasses(uint32_t count, const Vec3* points, const Vec3& centre, float totalMass, uint32_t gravityAxis, float* masses);

// Casts the suspension ray of every enabled wheel of the vehicles, at most `rayCapacity`
// rays, keeping for each wheel the nearest hit the pre-filter lets through. Returns the
// number of rays cast.
uint32_t VehicleSuspensionRaycasts(Scene& scene, Vehicle* const* vehicles, uint32_t vehicleCount, WheelRayPreFilter preFilter, uint32_t rayCapacity);

// One step of the vehicles: suspension and tire forces onto their actors from the last
// cast, wheel spin, and the results written into each vehicle's array (one record per
// wheel; may be null).
void VehicleUpdates(float timeStep, const Vec3& gravity, Vehicle* const* vehicles, uint32_t vehicleCount, WheelQueryResult* const* results);
} // namespace PhysicsKit
