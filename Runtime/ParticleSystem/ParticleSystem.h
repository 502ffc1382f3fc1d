#pragma once
// ParticleSystem: the component that emits and simulates particles. It owns four parts:
// the particle storage, the header of serialized top-level settings, the run-time state
// and the set of all 22 modules. Every main-thread reader or writer completes the
// system's pending update first (CompletePendingUpdate), so no update job sees a change
// half made.

#include <cstddef>
#include <cstdint>

#include "Runtime/BaseClasses/Component.h"
#include "Runtime/Concurrency/JobQueue.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/ParticleSystem/ParticleSystemUpdate.h"
#include "Runtime/Utilities/dynamic_array.h"

class EngineMessage;
class MinMaxGradient;
class ParticleSystemParticles;
class ParticleSystemReadOnlyState;
class Transform;
struct ParticleSystemModuleSet;
struct ParticleEmitParams;
struct EmitOverrides;
struct ParticleSystemState;
struct ScriptParticle;
struct ParticleSystemUpdateData;
struct ParticleSubEmitterRecord;
struct EmissionCounts;
class ParticleSystemEmissionBurst;

enum ParticleSystemStopBehavior : int32_t
{
    kStopEmittingAndClear = 0,
    kStopEmitting = 1,
};

class ParticleSystem : public Nuvro::Component
{
public:
    typedef Nuvro::Component Super;
    static constexpr int kVersion = 6;

    ParticleSystem(MemLabelId label, int creationMode);
    ~ParticleSystem() override;
    ParticleSystem(const ParticleSystem&) = delete;
    ParticleSystem& operator=(const ParticleSystem&) = delete;
    const TypeRecord* GetTypeInfo() const override { return GetTypeStatic(); }
    static TypeRecord s_Type;
    static const TypeRecord* GetTypeStatic() { return &s_Type; }

    // Registers the transform-change systems playing systems take part in: moves, turns
    // and scalings of their transforms, and children added below them (which take the
    // system's playOnAwake).
    static void InitializeClass();
    static void CleanupClass();

    // Adds a renderer when the game object has none, restores the header and every module
    // and draws a new seed whatever autoRandomSeed says.
    void Reset() override;
    // Prewarm needs looping; prewarm starts without delay; bursts fit the duration.
    void CheckConsistency() override;
    // The shape module leaves its source list and drops its sources; the lights go back.
    void CleanupBeforeDestroy() override;
    // Plays a system loaded or created in play mode with playOnAwake; a system with
    // particles, or one playing, is listed among the active systems.
    void OnLoaded(int loadMode) override;
    // Stopped and cleared at once, and out of the active list.
    void OnDeactivate(int deactivateOperation) override;

    // The header fields at the top level of the record, then the 22 module records; old
    // data is converted and every value clamped.
    NUVRO_DECLARE_FIELD_TRANSFERS;

    // Waits for the system's update job; with syncAll also for the renderer's and every
    // other job handed to the main thread. Every module write comes through here, so the
    // common case, nothing pending and no sync-all, is one flag test inline.
    static ParticleSystem* CompletePendingUpdate(ParticleSystem* system, bool syncAll)
    {
        if (syncAll || (system != nullptr && system->m_UpdatePending))
            WaitAndFinishPendingUpdate(system, syncAll);
        return system;
    }
    bool IsUpdatePending() const { return m_UpdatePending; }
    // Marks a scheduled job whose fence CompletePendingUpdate waits on.
    void SetPendingUpdate(const JobFence& fence);

    // Starts emitting (from the beginning of a cycle when a restart is due); nothing
    // happens on an inactive game object; room for the particles it will hold is reserved.
    // A system driven as a sub-emitter is only marked playing. A looping prewarmed system
    // starts as if it had been running for a cycle.
    void Play() { PlayInternal(true); }

    enum SimulateFlags : int
    {
        kSimulateFixedStep = 1 << 0,
        kSimulateRestart = 1 << 1,
    };
    // Advances the system by t seconds on the calling thread and leaves it paused. With a
    // restart it starts over first (prewarmed when it prewarms); a set-up that cannot work
    // (nothing alive at t, or times too large for float steps) leaves it stopped and empty.
    void Simulate(int flags, float t);
    // One update of time seconds on the calling thread (none unless playing), finished.
    void UpdateImmediate(int flags, float time);
    // Plays the system under transform and, with withChildren, every active system below
    // it, except those a visited system drives as sub-emitters.
    static void PlayWithChildren(Transform& transform, bool withChildren);
    void Stop(int32_t stopBehavior);
    void Clear();
    // Stops (clears) the system under transform and, with withChildren, every system below
    // it; sub-emitters of a visited system are handled only through it.
    static void StopWithChildren(Transform& transform, bool withChildren, int32_t stopBehavior);
    static void ClearWithChildren(Transform& transform, bool withChildren);

    // Emits count particles now with the main module's start values, as if the system
    // emitted them itself; the cached transform data is left as the last update saw it.
    // A count at most 0 does nothing.
    void Emit(int32_t count);
    // Emits count particles from the given record: values whose flag is clear come from
    // the main module, the start speed scales an unset velocity.
    void EmitFromParams(const ParticleEmitParams& params, int32_t count);
    // Appends one particle record; a record without remaining lifetime only grows the
    // largest particle size.
    void EmitParticle(const ScriptParticle& particle);
    // Replaces the particles from offset by the records; the count becomes offset + size.
    // Slots between the count and offset get copies of the first record.
    void SetParticles(const ScriptParticle* records, int32_t size, int32_t offset);
    // Copies min(capacity, size (capacity when negative), count - offset) particles from
    // offset; 0 when offset is at or past the count.
    int32_t GetParticles(ScriptParticle* records, int32_t capacity, int32_t size, int32_t offset);
    int32_t GetParticleCount() const;

    // Sets playOnAwake here and in every particle system below, stopping at children
    // without one.
    void SetPlayOnAwakeInHierarchy(bool playOnAwake);

    // For every active system: a system that stopped emitting and has no particle left
    // is stopped, leaves the list and, outside sub-emitters, applies its stop action
    // (deactivate, destroy or the "OnParticleSystemStopped" message). The stop actions run
    // after the walk, so that what they deactivate or destroy cannot change the list
    // under it.
    static void EndUpdateAll();

    // The start of the frame's particle update: stale transform data refreshed, then one
    // job tree per root system scheduled (BeginUpdateAllJobs), then the collision queries.
    static void BeginUpdateAll();
    // Completes every system's last update, shares the world-collision rays and schedules
    // the jobs: each root system with the sub-emitter systems it drives after it.
    static void BeginUpdateAllJobs(float timeFactor);
    // Hands the collision queries the updates left to the physics modules.
    static void RunCollisionQueriesAll();
    // BeginUpdateAll and EndUpdateAll back to back.
    static void UpdateAllImmediate();
    // Refreshes the transform data of active systems whose emitter moved or that read
    // another transform.
    static void RefreshTransformsBeforeUpdate();
    // The job body: one frame of the system in data.
    static void UpdateSystem(ParticleSystemUpdateData& data, int flags, int32_t rayBudget);
    // The particles' box in simulation space, with the margin of their size.
    void UpdateBounds();
    void ComputeProceduralBox(float low[3], float high[3]) const;
    // The renderer became invisible (or a finished update found it so): with cullingMode
    // 1 or 2, or 0 for a looping procedural system, the system is culled: it leaves the
    // active list and remembers when.
    void EnterCullingCheck();
    // The renderer became visible: a culled system plays on; with cullingMode 1 the time
    // it spent culled is simulated first.
    void LeaveCulling();
    // The world-collision rays this frame (set while the jobs are scheduled).
    int32_t GetRaysThisFrame() const { return m_RayBudget; }

    // The emitter's matrices, rotation, position and scales from its transform and the
    // scaling mode.
    void UpdateTransformData();
    // Marks (or unmarks) the system's transform in both transform-change systems.
    void SetTransformInterest(bool on);
    bool HasTransformInterest() const;
    // Whether the renderer draws the system: a playing system that becomes rendered
    // follows its transform again. One that stops being rendered keeps following it while
    // it plays, so its particles start where the emitter is when it is drawn again.
    void SetRenderingAllowed(bool rendered);
    bool IsRendered() const { return m_Rendered; }
    // Makes the system play for script emission: playing, emitting nothing by itself,
    // and listed among the active systems. Nothing happens on an inactive game object.
    void PrepareForScriptEmission();
    // Adds the optional particle arrays the enabled modules need.
    void EnsureRequiredArrays();

    ParticleSystemParticles& GetParticles() { return *m_Particles; }
    ParticleSystemReadOnlyState& GetReadOnlyState() { return *m_ReadOnlyState; }
    const ParticleSystemReadOnlyState& GetReadOnlyState() const { return *m_ReadOnlyState; }
    ParticleSystemState& GetState() { return *m_State; }
    const ParticleSystemState& GetState() const { return *m_State; }
    ParticleSystemModuleSet& GetModules() { return *m_Modules; }
    const ParticleSystemModuleSet& GetModules() const { return *m_Modules; }

    // The place in the list of active systems, -1 when not listed.
    int32_t GetActiveIndex() const { return m_ActiveIndex; }
    void SetActiveIndex(int32_t index) { m_ActiveIndex = index; }

    // Setters of the script side clamp like the record and mark the procedural shortcuts
    // unusable.
    void SetSimulationSpeed(float speed);
    void SetMaxNumParticles(int32_t count);
    // Copies the colour after completing the pending update.
    void SetStartColor(const MinMaxGradient& color);
    void SetLooping(bool looping);
    // The start delay's scalar; setting it draws the delay still to wait anew.
    void SetStartDelayConstant(float seconds);
    float GetStartDelayConstant() const;
    float GetDuration() const;
    int32_t GetSimulationSpace() const;
    float GetStartLifetimeMultiplier() const;
    bool GetLooping() const;

    // The colours the renderer draws, one packed RGBA per particle (colors padded like the
    // particle arrays): the particles' colours tinted by the enabled colour modules and,
    // with linearColorSpace, converted from sRGB. frames receives the texture-sheet frame
    // data when the texture-sheet module is enabled; it may be null.
    static void ComputeRenderColors(const ParticleSystemModuleSet& modules, const ParticleSystemParticles& particles,
                                    uint32_t* colors, float* frames, bool linearColorSpace);
    // The texture sheet's tiles when its module is enabled, else (1, 1).
    void GetTextureSheetTiles(int32_t& tilesX, int32_t& tilesY) const;
    // The particles' bounds in world space, as a centre and extents.
    void GetWorldBounds(Vector3f& center, Vector3f& extents) const;

private:
    // CompletePendingUpdate past its inline test.
    static void WaitAndFinishPendingUpdate(ParticleSystem* system, bool syncAll);
    struct StoredVersions;
    template<typename Fields>
    void TransferHeader(Fields& fields, const StoredVersions& stored);
    // The procedural test: a system is procedural when nothing in it depends on the
    // frame-by-frame history of its particles.
    bool ComputeProcedural() const;
    void RecomputeBounds();
    void AddArraysForRecord(const ScriptParticle& record);
    // New seeds when autoRandomSeed is on; the emission state and the seeded modules
    // start over, here and in every sub-emitter system.
    void RestartSeeds();
    // The particles a play reserves room for: what the rates keep alive over the longest
    // lifetime and the largest group of bursts alive at once, within the particle limit
    // (unless a ring buffer lets the count pass it) and at most 50000.
    size_t EstimateParticleCount() const;
    // The start delay of a play: the curve at time 0 with a draw seeded from randomSeed.
    float DrawStartDelay() const;
    // Appends up to count records after the living particles, within the particle limit,
    // and starts them (speed, inherited velocity, bounds): with parameters, the records
    // the main module completes from params; without, its start values in the emitter's
    // frame, as the update's emission starts them.
    void EmitRecords(const ParticleEmitParams& params, bool withParameters, int32_t count);
    // Stop action of the game object with this instance ID.
    static void ApplyStopAction(int32_t gameObjectID, int32_t stopAction, int32_t systemID);
    // Waits for the update job without finishing the update.
    void WaitForUpdateJob();
    // The main-thread end of an update: the renderer's notice, transform interest, the
    // emitter's previous position.
    void FinishUpdate();
    // Gives back the mesh data the shape modules held for the update: this system's and
    // that of its sub-emitter systems whose own update is complete.
    void ReleaseShapeMeshData();
    // The collision and trigger messages of a finished update.
    void SendUpdateMessages();
    // What a job needs that only the main thread may read: the arrays the modules and the
    // renderer ask for, the emitter's rigidbody and the gravity.
    void PrepareForUpdate();
    // The velocity and positions of the rigidbody carrying the emitter, when the system
    // takes its emitter velocity from one.
    void PrepareRigidbodyVelocity();
    // The sub-steps of the accumulated time; with queue the emissions are queued and the
    // queued particles only grow older instead of being simulated.
    void StepThrough(const ParticleSystemUpdateData& data, float step, bool fixed, bool queue);
    // Queues the counted particles of an interval of s seconds ending at system time t,
    // within the particle limit (unless a ring buffer lets the count pass it).
    void QueueEmission(const EmissionCounts& counts, float t, float s);
    // Starts every queued particle where it is now in closed form: placed along its start
    // direction by its age, with gravity and the closed forms of the rotation, velocity
    // and force modules. Only a restarted system queues, so no particle lived before.
    void SpawnQueuedEmissions();
    void FinishStopOnJob();
    void UpdateModules(size_t first, size_t end, float d, bool advance = true);
    // Main thread, before the update runs: what the modules read of the scene.
    void GatherPreUpdateData(ParticleSystemUpdateData& data);
    // Ages, moves and kills; the end of the surviving range. Each kill takes one off
    // *toStart when given.
    size_t IntegrateAndKill(size_t first, size_t end, float d, size_t* toStart);
    void PostUpdateModules(size_t first, size_t end, float d);
    void SimulateStep(size_t first, size_t end, float d, size_t* toStart, bool advance = true);
    bool SizesNeededDuringSimulation() const;
    void ComputeSizes(size_t first, size_t end);
    // n new particles (rateCount of them from the rate) ending at system time t over an
    // interval of s seconds; timeOffset counts the steps still to run this frame.
    void EmitForStep(uint32_t n, uint32_t rateCount, float t, float s, float timeOffset);
    // The main module's start values and the shape's placement in the emitter's frame, or
    // in orientation when given (a parent particle's frame, with its position).
    void StartParticles(size_t first, size_t n, size_t rateCount, float start, float end, float s,
                        float timeOffset, size_t& started, const Matrix4x4f* orientation = nullptr);
    void ApplyRingBufferOrder(size_t oldCount, size_t first, size_t n);
    void PlayInternal(bool allowPrewarm);
    // Particles of a parent's sub-emitter record: count particles at a world position with
    // the start values of this system's main module through the parent's overrides, which
    // the module holds for this emission only. The emission frame looks along the heading
    // in this system's space and scale: the shape module is turned to it, and without the
    // shape the particles head along the frame's third column.
    // The new particles are simulated forward by elapsed, the time since the parent's event,
    // in steps of fixedStep (coarser above 5 and 10 s); beyond the longest start lifetime
    // nothing is emitted.
    void EmitFromParent(const Vector3f& position, const Vector3f& heading, const EmitOverrides& overrides, uint32_t count, float elapsed,
                        float fixedStep);
    // The death sub-emitters of the particle at index, before it is overwritten.
    void TriggerDeathSubEmitters(size_t index);
    // The sub-emitters of one type (birth, collision, death, trigger) for a particle: each
    // emits the first burst of its system where the particle is.
    // elapsed is the time from the event to the end of the step; timeValue is the
    // parent's normalised time at the event (1 at its death), which the targets' start
    // values take when they inherit it.
    void TriggerSubEmitters(int type, size_t index, float elapsed, float timeValue);
    // The count of a sub-emitter's burst fired by a parent particle of this seed at its
    // normalized time.
    uint32_t SubEmitterBurstCount(const ParticleSystemEmissionBurst& burst, uint32_t parentSeed, float normalizedTime) const;
    // The birth sub-emitters of the particles [first, end) over a step of d seconds.
    void EmitBirthSubEmitters(size_t first, size_t end, float d);
    // count particles into the record's system where the particle is, with what it hands on.
    void EmitIntoSubEmitter(const ParticleSubEmitterRecord& record, size_t index, uint32_t count, float elapsed, float timeValue);
    static void OnParticleCollision(void* context, size_t index, float age);
    static void OnParticleTriggered(void* context, size_t index);
    // Main thread, after the update: the forces the particles' world hits give bodies.
    void ApplyColliderForces();
    static void OnParticleDeath(void* context, const ParticleSystemParticles& particles, size_t index);
    // Empties the system and leaves it stopped.
    void FinishStop();
    // Places the system where a prewarm of x seconds starts and counts the emission over
    // the skipped time; the time still to simulate in simulateFor. False when it cannot.
    bool SetUpPrewarm(float x, float& simulateFor);
    // Whether a culled system still has particles at the engine time now.
    bool IsAliveAt(double now) const;

    ParticleSystemParticles* m_Particles;
    ParticleSystemReadOnlyState* m_ReadOnlyState;
    ParticleSystemState* m_State;
    ParticleSystemModuleSet* m_Modules;
    // What the update reads of the renderer, copied on the main thread before the job.
    struct RendererSettings
    {
        int32_t renderMode = 0;
        float velocityScale = 0.0f;
        float lengthScale = 2.0f;
        Vector3f pivot = Vector3f(0.0f, 0.0f, 0.0f);
    };
    RendererSettings m_RendererSettings;
    // The update the job is running, null outside it.
    const ParticleSystemUpdateData* m_RunningUpdate = nullptr;
    ParticleSystemStepping::CollisionQueryTimer m_CollisionTimer;
    int32_t m_RayBudget = 0;
    // The time since the dying particle's end of life, while its death sub-emitters run.
    float m_DeathElapsed = 0.0f;
    // While the job steps: the seconds of the frame still to run after the current step.
    float m_TimeAfterStep = 0.0f;
    Vector3f m_Gravity = Vector3f(0.0f, -9.81f, 0.0f);
    int32_t m_ActiveIndex = -1;
    bool m_UpdatePending = false;
    bool m_Rendered = true;
    JobFence m_UpdateFence;
};

void RegisterParticleSystemClass();
// The message a system with stop action 3 sends its game object when it has stopped.
const EngineMessage& GetParticleSystemStoppedMessage();
// Sent after an update with collision messages on, once per collider the particles hit:
// to the system's game object with the collider's game object, and the other way round.
const EngineMessage& GetParticleCollisionMessage();
// Sent to the system's game object after an update with the trigger module on.
const EngineMessage& GetParticleTriggerMessage();
