#pragma once
// ParticleSystem: the component that emits and simulates particles. It owns four parts:
// the particle storage, the header of serialized top-level settings, the run-time state
// and the set of all 22 modules. Every main-thread reader or writer completes the
// system's pending update first (CompletePendingUpdate), so no update job sees a change
// half made.

#include <cstdint>

#include "Runtime/BaseClasses/Component.h"
#include "Runtime/Concurrency/JobQueue.h"
#include "Runtime/Utilities/dynamic_array.h"

class MinMaxGradient;
class ParticleSystemParticles;
class ParticleSystemReadOnlyState;
class Transform;
struct ParticleSystemModuleSet;
struct ParticleSystemState;
struct ScriptParticle;
struct Vector3f;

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

    // Adds a renderer when the game object has none, restores the header and every module
    // and draws a new seed whatever autoRandomSeed says.
    void Reset() override;
    // Prewarm needs looping; prewarm starts without delay; bursts fit the duration.
    void CheckConsistency() override;

    // The header fields at the top level of the record, then the 22 module records; old
    // data is converted and every value clamped.
    NUVRO_DECLARE_FIELD_TRANSFERS;

    // Waits for the system's update job; with syncAll also for the renderer's and every
    // other job handed to the main thread.
    static ParticleSystem* CompletePendingUpdate(ParticleSystem* system, bool syncAll);
    bool IsUpdatePending() const { return m_UpdatePending; }
    // Marks a scheduled job whose fence CompletePendingUpdate waits on.
    void SetPendingUpdate(const JobFence& fence);

    void Stop(int32_t stopBehavior);
    void Clear();
    // Stops (clears) the system under transform and, with withChildren, every system below
    // it; sub-emitters of a visited system are handled only through it.
    static void StopWithChildren(Transform& transform, bool withChildren, int32_t stopBehavior);
    static void ClearWithChildren(Transform& transform, bool withChildren);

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
    struct StoredVersions;
    template<typename Fields>
    void TransferHeader(Fields& fields, const StoredVersions& stored);
    // The procedural test: a system is procedural when nothing in it depends on the
    // frame-by-frame history of its particles.
    bool ComputeProcedural() const;
    void RecomputeBounds();
    void AddArraysForRecord(const ScriptParticle& record);

    ParticleSystemParticles* m_Particles;
    ParticleSystemReadOnlyState* m_ReadOnlyState;
    ParticleSystemState* m_State;
    ParticleSystemModuleSet* m_Modules;
    int32_t m_CollisionQualitySeen = 0;
    int32_t m_CollisionQueryInterval = 0;
    int32_t m_CollisionCountdown = 0;
    int32_t m_RayBudget = 0;
    int32_t m_ActiveIndex = -1;
    bool m_UpdatePending = false;
    JobFence m_UpdateFence;
};

void RegisterParticleSystemClass();
