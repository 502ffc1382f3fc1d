#pragma once
// Lights: a share of the particles carry a light that follows them. The module picks the
// particles as they are born (by a random draw against the ratio, or evenly through an
// accumulator) and marks them in the particles' light bits; every update it keeps one
// copy of the template light's record per lit particle, placed at the particle and
// coloured and sized from it, and offers at most maxLights of them to each camera's
// light culling. The copies are reference counted with the cameras that hold them, so a
// copy is reused only once the module is its last holder.

#include <cstdint>

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Random.h"
#include "Runtime/ParticleSystem/MinMaxCurve.h"
#include "Runtime/ParticleSystem/ParticleSystemModule.h"
#include "Runtime/Utilities/dynamic_array.h"

class ColorBySpeedModule;
class ColorModule;
class CullResults;
class ParticleSystemParticles;
class ParticleSystemReadOnlyState;
struct ActiveLight;
struct LightCullJobData;
struct SharedLightData;

// The record of the light component with an instance ID, or null. By default the
// template is found among the lights the light manager lists; the lighting layer may
// install a resolver that also finds lights that are switched off.
typedef SharedLightData* (*ParticleLightTemplateResolver)(int32_t instanceID);
void SetParticleLightTemplateResolver(ParticleLightTemplateResolver resolver);
ParticleLightTemplateResolver GetParticleLightTemplateResolver();

class LightsModule : public ParticleSystemModule
{
public:
    static constexpr uint32_t kRangeStream = 0xAAA0982Au;
    static constexpr uint32_t kIntensityStream = 0x5B5B290Au;

    explicit LightsModule(MemLabelId label = kMemParticles);
    ~LightsModule() override;
    LightsModule(const LightsModule&) = delete;
    LightsModule& operator=(const LightsModule&) = delete;
    // Every setting to its default but the template light, which stays; the accumulator
    // starts over, the template record is dropped and every copy released.
    void Reset() override;
    template<typename Fields>
    void TransferFields(Fields& fields);

    // The generator from the system's seed; the even distribution starts over.
    void SeedRandom(const ParticleSystemReadOnlyState& state);
    // Decides which of the particles [first, end) carry a light; newCount of them were
    // just emitted (the even distribution lights only those).
    void AssignLights(ParticleSystemParticles& particles, size_t first, size_t end, size_t newCount);

    // Main thread, before an update: takes a reference to the template light's record;
    // a template of another light object releases every copy.
    void RefreshTemplate();
    // Copies only the module holds move from the in-use list to the free list.
    void RecycleLights();
    // Releases every copy and the template record.
    void ReleaseAll();

    // What an update of the particles [first, end) needs of its system.
    struct UpdateContext
    {
        const ParticleSystemParticles& particles;
        bool worldSpace;
        Matrix4x4f localToWorld;
        Vector3f emitterScale;
        bool meshMode; // 3D sizes drawn as meshes: the range takes the cube root of the volume
        const ColorModule* color;               // null when disabled
        const ColorBySpeedModule* colorBySpeed; // null when disabled
        bool fullRange;                         // all live particles, not just new ones
    };
    // Recycles (for a full range), then places a copy at every lit particle of [first, end).
    void Update(const UpdateContext& context, size_t first, size_t end);
    // Appends the copies a camera sees, at most maxLights visited, of the requested light
    // type; each appended record holds one reference and raises counter.
    void AddVisibleLights(const LightCullJobData& job, dynamic_array<ActiveLight>& extras, size_t& counter, int lightType) const;

    PPtr<Object> light; // the template light
    float ratio = 0.0f;
    bool randomDistribution = true;
    bool color = true;     // the light takes the particle's colour
    bool range = true;     // the range scales with the particle's size
    bool intensity = true; // the intensity scales with the particle's alpha
    MinMaxCurve rangeCurve;
    MinMaxCurve intensityCurve;
    int32_t maxLights = 20;

    // Run-time state.
    RandomGenerator random;
    float ratioAccumulator = 0.0f;
    SharedLightData* templateParameters = nullptr;
    int32_t templateInstanceID = 0;
    dynamic_array<SharedLightData*> activeLights; // in use, oldest linked first
    dynamic_array<SharedLightData*> freeLights;   // least recently freed first
};

// The culling hook cameras call for extra lights: the lights of every active particle
// system that has the module enabled. Registered with the module.
void AddParticleSystemLights(const LightCullJobData& job, CullResults& results, dynamic_array<ActiveLight>& extras, size_t& counter, int lightType,
                             void* userData);
