#pragma once
// The particles of one particle system as a structure of arrays: one array per attribute
// and axis, 4-byte elements, 16-byte aligned, so that kernels process four particles per
// vector step. Optional attributes exist only once a module or the renderer asked for
// them, and then stay until the storage is destroyed.
//
// Every present array holds `capacity` elements (a multiple of 32) and a few more; the
// particles are the first `count`, the rest is padding that four-wide loops may read. A particle is
// dead when its lifetime percentage exceeds 100; ageing stops at 100.00001.

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "Runtime/Math/Vector3.h"
#include "Runtime/ParticleSystem/ScriptParticle.h"
#include "Runtime/Utilities/dynamic_array.h"

typedef dynamic_array<float, 16> ParticleFloatArray;
typedef dynamic_array<uint32_t, 16> ParticleWordArray;
typedef dynamic_array<int32_t, 16> ParticleIntArray;

// The percentage that marks a particle dead: the float just above 100.
constexpr float kParticleDeadPercentage = 100.00001f;

// One point of a particle's trail.
struct ParticleTrailPoint
{
    float x, y, z, w;
};

// One collision a particle had during the update.
struct ParticleCollisionEvent
{
    Vector3f intersection;
    Vector3f normal;
    Vector3f velocity;
    int32_t particleIndex;
    int32_t colliderInstanceID;
    // The hit collider's rigid body, else the collider itself.
    int32_t bodyInstanceID;
};

// What the enabled modules and the renderer need, gathered before every update.
struct ParticleArrayRequests
{
    bool axisOfRotation = false;       // mesh render mode
    bool mainRotation3D = false;       // main module
    bool mainSize3D = false;           // main module
    bool shapeOrientation = false;     // shape module aligns particles
    bool rotationModule = false;       // rotation over lifetime
    bool rotationSeparateAxes = false;
    bool rotationBySpeedModule = false;
    bool rotationBySpeedSeparateAxes = false;
    bool sizeModule = false;           // size over lifetime
    bool sizeSeparateAxes = false;
    bool sizeBySpeedModule = false;
    bool sizeBySpeedSeparateAxes = false;
    bool inheritVelocity = false;      // inherit-velocity module in its initial mode with a curve
    bool noiseSet0 = false;            // renderer flags of the noise module
    bool noiseSet1 = false;
    bool noiseSizeAmount = false;      // noise module with a size amount above 0
    bool speedMultiplier = false;      // velocity module with a speed modifier other than 1
    bool trailParticleMode = false;
    uint32_t trailRingCapacity = 4;
    bool lightsModule = false;
    bool customData[2] = {false, false};
    bool splitSubEmitterRibbons = false;
    bool forced3DSize = false;         // the system's own flags
    bool forced3DRotation = false;
};

class ParticleSystemParticles
{
public:
    enum Presence : uint32_t
    {
        kInheritedVelocity = 1u << 0,
        kAxisOfRotation = 1u << 1,
        k3DRotation = 1u << 2,
        kAngularVelocity = 1u << 3,
        k3DSize = 1u << 4,
        kCurrentSize = 1u << 5,
        kNoise0 = 1u << 6,
        kNoise1 = 1u << 7,
        kSpeedMultiplier = 1u << 8,
        kLightsBits = 1u << 9,
        kScriptMarkedBits = 1u << 10,
        kTrailHistory = 1u << 11,
        kRibbonParents = 1u << 12,
        kCustomData0 = 1u << 13,
        kCustomData1 = 1u << 14,
        kIntegers = 1u << 15,
        kTriggerInsideBits = 1u << 16,
        kSubEmitterAccumulators = 1u << 17,
    };
    static constexpr size_t kCapacityGranularity = 32;
    // Elements every per-particle array holds beyond the capacity, so that a four-particle
    // block may start at any particle index.
    static constexpr size_t kBlockSlack = 4;
    static constexpr uint32_t kMinTrailRingCapacity = 4;
    // Trail rings stop doubling at either bound; a full ring then drops its oldest point
    // for each new one, so trail storage never grows without limit.
    static constexpr uint32_t kMaxTrailRingCapacity = 1u << 16;
    static constexpr size_t kMaxTrailPoints = size_t(1) << 22; // over every particle's ring
    static constexpr int kMaxIntegerArrays = 2;
    static constexpr int kMaxSubEmitterAccumulators = 2;

    // Empty, reference count 1; Release frees it.
    static ParticleSystemParticles* Create();
    void AddReference() { m_ReferenceCount.fetch_add(1, std::memory_order_acq_rel); }
    // True when this was the last reference and the storage is freed.
    bool Release();

    size_t GetCount() const { return m_Count; }
    size_t GetCapacity() const { return m_Capacity; }
    bool Has(Presence p) const { return (m_Presence & p) != 0; }
    bool Uses3DRotation() const { return Has(k3DRotation); }
    bool Uses3DSize() const { return Has(k3DSize); }
    int GetIntegerArrayCount() const { return m_IntegerArrayCount; }
    int GetSubEmitterAccumulatorCount() const { return m_AccumulatorCount; }
    uint32_t GetTrailRingCapacity() const { return m_TrailRingCapacity; }
    // Whether the rings may double within both bounds.
    bool CanGrowTrailRings() const
    {
        return m_TrailRingCapacity <= kMaxTrailRingCapacity / 2 && m_Capacity <= kMaxTrailPoints / (2 * size_t(m_TrailRingCapacity));
    }
    // The smallest and largest position on each axis; only for a system with particles.
    void GetPositionRange(float low[3], float high[3]) const;

    void AddInheritedVelocity();
    void AddAxisOfRotation();
    void Add3DRotation();
    void AddAngularVelocity();
    void Add3DSize();
    void AddCurrentSize();
    void AddNoise(int set);
    void AddSpeedMultiplier();
    void AddLightsBits();
    void AddScriptMarkedBits();
    // Also changes the ring capacity of an existing history (at least 4 points).
    void AddTrailHistory(uint32_t ringCapacity);
    void AddRibbonParents();
    void AddCustomData(int stream);
    void AddIntegerArrays(int count);
    // The fractions of a particle the first birth sub-emitters (at most two) carry from
    // step to step for each particle. An array that takes part again after a pause starts
    // from 0 for every particle.
    void SetSubEmitterAccumulatorCount(int count);
    // One bit per particle, whether it was inside a trigger collider at the last test;
    // switched off, the bits are freed. A new particle's bit is clear.
    void EnableTriggerInsideBits(bool on);
    // The ordered requests of one update; clears the 3D flags no one asked for.
    void ApplyArrayRequests(const ParticleArrayRequests& requests);

    void Resize(size_t count);
    void Reserve(size_t capacity);
    void CopyParticle(size_t destination, size_t source);
    // Called for a dying particle while its values are still in place: the update
    // triggers the particle's death sub-emitters through it.
    struct DeathHandler
    {
        void (*function)(void* context, const ParticleSystemParticles& particles, size_t index);
        void* context;
    };
    // Tells the handler (when given) of the death, moves the last particle into index and
    // decrements count.
    void KillParticle(size_t index, size_t& count, const DeathHandler* onDeath = nullptr);
    void CopyOut(size_t first, size_t count, ScriptParticle* records) const;
    void CopyIn(const ScriptParticle* records, size_t count, size_t first);
    // Slots from the count up to the next multiple of four copy the last particle.
    void PadLastGroup();

    bool GetBit(const ParticleWordArray& bits, size_t index) const { return (bits[index >> 5] >> (index & 31)) & 1u; }
    void SetBit(ParticleWordArray& bits, size_t index, bool value);

    // Ring slots of particle i start at i * ring capacity.
    ParticleTrailPoint* GetTrailPoints(size_t particle) { return trailPoints.data() + particle * m_TrailRingCapacity; }
    const ParticleTrailPoint* GetTrailPoints(size_t particle) const { return trailPoints.data() + particle * m_TrailRingCapacity; }
    void AppendTrailPoint(size_t particle, const ParticleTrailPoint& point);
    // Empties the trails of [first, end): no points, the next one lands in ring slot 0.
    void ClearTrail(size_t first, size_t end);

    ParticleFloatArray position[3];
    ParticleFloatArray velocity[3];
    ParticleFloatArray animatedVelocity[3];
    ParticleFloatArray inheritedVelocity[3];
    ParticleFloatArray axisOfRotation[3];
    ParticleFloatArray rotation[3];        // z always, x and y with 3D rotation
    ParticleFloatArray angularVelocity[3]; // z with any rotation, x and y with 3D rotation
    ParticleFloatArray startSize[3];       // x always, y and z with 3D size
    ParticleFloatArray size[3];            // current size
    ParticleFloatArray noise[2][3];
    ParticleFloatArray speedMultiplier;
    ParticleWordArray color;
    ParticleWordArray randomSeed;
    ParticleFloatArray lifetimePercentage;
    ParticleFloatArray inverseStartLifetime;
    ParticleIntArray integers[kMaxIntegerArrays];
    ParticleFloatArray subEmitterAccumulators[kMaxSubEmitterAccumulators];
    ParticleWordArray lightsBits;
    ParticleWordArray scriptMarkedBits;
    dynamic_array<ParticleCollisionEvent> collisionEvents;
    // The trigger module's lists of particle indices: inside and outside hold the last
    // range tested, enter and exit the whole update; emptied after the trigger message.
    dynamic_array<uint32_t> triggerInside;
    dynamic_array<uint32_t> triggerOutside;
    dynamic_array<uint32_t> triggerEnter;
    dynamic_array<uint32_t> triggerExit;
    ParticleWordArray triggerInsideBits;
    dynamic_array<ParticleTrailPoint, 16> trailPoints;
    ParticleWordArray trailHead;
    ParticleWordArray trailStart;
    ParticleWordArray trailCount;
    ParticleWordArray ribbonParents;
    ParticleFloatArray customData[2][4];

private:
    ParticleSystemParticles();
    ~ParticleSystemParticles() = default;

    void GrowArray(ParticleFloatArray& array, float fill) { array.resize_initialized(m_Capacity + kBlockSlack, fill, true); }
    void GrowArray(ParticleWordArray& array, uint32_t fill) { array.resize_initialized(m_Capacity + kBlockSlack, fill, true); }
    void GrowArray(ParticleIntArray& array, int32_t fill) { array.resize_initialized(m_Capacity + kBlockSlack, fill, true); }
    void GrowBits(ParticleWordArray& bits) { bits.resize_initialized(m_Capacity / 32, 0u, true); }
    // Points every particle's ring to ringCapacity slots of a buffer for the current capacity.
    void RelayTrailHistory(uint32_t ringCapacity);

    bool Allocated(Presence p) const { return (m_Allocated & p) != 0; }

    std::atomic<int32_t> m_ReferenceCount;
    size_t m_Count;
    size_t m_Capacity;
    // Presence says which groups take part; Allocated which arrays exist. They differ for
    // 3D size, 3D rotation and the trail history, whose flags a later update may clear.
    uint32_t m_Presence;
    uint32_t m_Allocated;
    int m_IntegerArrayCount;
    int m_AccumulatorCount;          // arrays taking part
    int m_AllocatedAccumulatorCount; // arrays allocated
    uint32_t m_TrailRingCapacity;
};
