#pragma once
// The per-frame update of particle systems: what one update job carries, and the pieces
// of its stepping that hold without a system (the step lengths, the sharing of the
// world-collision rays, the sub-emitter draw).

#include <cstdint>

#include "Runtime/Concurrency/JobQueue.h"
#include "Runtime/ParticleSystem/CollisionModule.h"
#include "Runtime/ParticleSystem/ForceInfluence.h"
#include "Runtime/Utilities/dynamic_array.h"

class IPhysics2D;
class IRaycast;
class ParticleSystem;
struct ParticleSystemUpdateData;

// A sub-emitter the updated system emits into, as the main thread prepared it; the target
// is a child in the job tree, so its job runs after this one.
struct ParticleSubEmitterRecord
{
    int32_t inheritFlags = 0; // bit 0 colour, 1 size, 2 rotation, 3 lifetime, 4 the trigger's time
    float probability = 1.0f;
    ParticleSystem* target = nullptr;
    // The target's own update of this frame, which runs after this system's.
    const ParticleSystemUpdateData* targetData = nullptr;
};
inline constexpr int kSubEmitterTypeCount = 5;

// One system's update of one frame. The main thread fills it before the job runs (the job
// reads no main-thread object); the job body frees it.
struct ParticleSystemUpdateData
{
    explicit ParticleSystemUpdateData(ParticleSystem& updated) : system(&updated), children(kMemTempJobAlloc) {}

    ParticleSystem* system;
    float deltaTime = 0.0f;      // already chosen scaled or unscaled
    float fixedStep = 0.02f;     // the time manager's fixed step (its unscaled variant with unscaled time)
    float maximumStep = 0.03f;   // the time manager's maximum particle step
    double now = 0.0;            // engine time of the frame, for the stop time
    int32_t rays = 0;            // world-collision rays this frame
    int32_t depth = 0;           // in the job tree: 0 for a root
    // The sub-emitter systems this one drives, each with its own update data.
    dynamic_array<ParticleSystemUpdateData*> children;
    // The records of each sub-emitter type (birth, collision, death, trigger, manual).
    dynamic_array<ParticleSubEmitterRecord> subEmitters[kSubEmitterTypeCount];
    // The wind zones and force fields acting on the system, gathered on the main thread.
    ForceInfluenceList forceInfluences;
    // The collision module's planes in simulation space.
    dynamic_array<CollisionPlane> planes{kMemTempJobAlloc};
    // World collision's service and scene, found on the main thread.
    IRaycast* raycast = nullptr;
    IPhysics2D* physics2D = nullptr;
    int32_t sceneHandle3D = -1;
    int32_t sceneHandle2D = -1;
};

// Flags of ParticleSystem::UpdateSystem.
enum ParticleSystemUpdateFlags : int
{
    kParticleUpdateFixedStep = 1 << 0,   // steps of the fixed time step (Simulate)
    kParticleUpdateQueueEmission = 1 << 1,
};

namespace ParticleSystemStepping
{
// The step a frame of dt seconds is cut into: the fixed step when asked for, else dt in
// equal parts no longer than maximumStep.
float TimeStep(bool fixed, float dt, float fixedStep, float maximumStep);

// The length of the next sub-step with accumulated seconds still to run: long catch-ups
// run in coarse steps (up to min(duration, 1) above 10 s, min(duration, 0.2) above 5 s,
// never shorter than the previous one), then the step, never more than what is left.
float SubStepLength(float accumulated, float previous, float step, float duration);

// Shares budget world-collision rays among systems wanting counts[i] rays: an equal share
// first, capped at what each wants, then what is left in list order.
void ShareRaycastBudget(int32_t budget, const int32_t* counts, int32_t* rays, size_t n);

// The rays a collision module of this quality asks for this frame; interval and countdown
// are the system's, changed as the frame passes (low quality asks every fifth frame).
struct CollisionQueryTimer
{
    int32_t quality = 0;
    int32_t interval = 0;
    int32_t countdown = 0;
    // Updates the timer for this frame; true when the system queries this frame.
    bool Tick(int32_t currentQuality, bool wantsQueries);
};

// The steps particles a parent emits are simulated forward in to catch up elapsed
// seconds: the fixed step, coarser for long catch-ups (min(duration, 1) above 10 s,
// min(duration, 0.2) above 5 s) unless the fixed step is already that long.
float ForwardStepLength(float elapsed, float fixedStep, float duration);
// The frame a parent's sub-emitter record emits in: at position, looking along the
// velocity's direction (identity when it is shorter than 0.00001) with an up hint blended
// from (0, 0, 1) to (0, 1, 0) by how close that direction is to z.
Matrix4x4f EmissionOrientation(const Vector3f& position, const Vector3f& velocity);

// Whether a sub-emitter record of probability p fires for a particle of this seed.
bool SubEmitterFires(uint32_t particleSeed, float probability);
} // namespace ParticleSystemStepping
