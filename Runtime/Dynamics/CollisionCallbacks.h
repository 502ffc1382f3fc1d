#pragma once
// What a step of a physics scene reports and what the scene tells its game objects after
// it: the kit's trigger events and contact reports are recorded during the fetch of the
// step's results, then sent as trigger, collision and joint-break messages once the bodies
// are written back.

#include <cstdint>
#include <vector>

#include "Platform/PhysicsKit/PhysicsKit.h"
#include "Runtime/BaseClasses/ScriptingTypes.h"
#include "Runtime/Math/Vector3.h"

class Collider;
class Rigidbody;
struct PhysicsScene;

// The kit's trigger statuses and contact events.
enum PhysicsPairEvent : uint32_t
{
    kPairEventTouchFound = 4,
    kPairEventTouchPersists = 8,
    kPairEventTouchLost = 16,
};

struct TriggerEventRecord
{
    uint32_t status = 0;
    Collider* trigger = nullptr;
    Collider* other = nullptr;
};

struct ContactRecord
{
    Collider* collider0 = nullptr;
    Collider* collider1 = nullptr;
    Vector3f point{0, 0, 0};
    // Points towards side 0.
    Vector3f normal{0, 0, 0};
    float separation = 0.0f;
};

// One reported pair of shapes. Side 0 receives its messages with flipped 0, side 1 with
// flipped 1; the record is the argument of the collision messages.
struct CollisionRecord
{
    uint32_t events = 0;
    uint8_t flipped = 0;
    // The bodies of dynamic actors; null for a collider's own static actor.
    Rigidbody* body0 = nullptr;
    Rigidbody* body1 = nullptr;
    Collider* collider0 = nullptr;
    Collider* collider1 = nullptr;
    Vector3f impulse{0, 0, 0};
    // Actor 0's linear velocity minus actor 1's (zero for an actor that is not dynamic).
    Vector3f relativeVelocity{0, 0, 0};
    std::vector<ContactRecord> contacts;
};

// The kit's reports of one scene, recorded for the scene's step messages.
class SimulationCallbackReceiver final : public PhysicsKit::SimulationEventCallback
{
public:
    explicit SimulationCallbackReceiver(PhysicsScene& scene) : m_Scene(scene) {}
    void onTrigger(PhysicsKit::Shape& trigger, PhysicsKit::Shape& other, bool entered) override;
    void onContact(const PhysicsKit::ContactPairReport& report) override;

private:
    PhysicsScene& m_Scene;
};

// The script side of the module makes the script objects of collision records; until it
// registers, the module's interface answers null.
typedef ScriptingObjectPtr (*ScriptCollisionMaker)(const CollisionRecord& record);
void SetScriptCollisionMaker(ScriptCollisionMaker maker);
ScriptCollisionMaker GetScriptCollisionMaker();

// After the write-back of a step: the trigger messages, the trigger stays, the collision
// messages (with immediate destruction forbidden), then the joint breaks; then the trigger
// pairs marked lost leave the scene's sets.
void SendStepMessages(PhysicsScene& scene);
