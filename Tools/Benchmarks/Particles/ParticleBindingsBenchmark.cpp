// The particle system's animated-property binding, each figure beside its anchor from
// the same run, all over the binding's 339 values in the modules' own order:
//   every bound value written and read back through ParticleSystemPropertyBinding
//   (key index, pending-update completion, clamps and curve rebuilds)
//                                  vs the same writes and reads through entries found
//                                     beforehand (the same module bindings, no search):
//                                     what the lookup itself costs
//                                  vs the same writes and reads with each entry found by
//                                     the binary search of the sorted table, per call
//                                  vs the same values written and read straight through
//                                     the system's members by code that knows them: the
//                                     same completion of the pending update before each
//                                     write, the same clamps, switches, integer
//                                     conversions and curve rebuilds, the same reads.
// Before the runs, one check that the member writer leaves every value as the binding
// does and reads back the same sum; the program fails when it does not.
// After the table, a summary prints the pair's times and their ratio.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/CoreTypeRegistration.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/ParticleSystem/ParticleModuleTransferHelpers.h"
#include "Runtime/ParticleSystem/ParticleSystem.h"
#include "Runtime/ParticleSystem/ParticleSystemManager.h"
#include "Runtime/ParticleSystem/ParticleSystemModuleSet.h"
#include "Runtime/ParticleSystem/ParticleSystemPropertyBinding.h"
#include "Runtime/ParticleSystem/ParticleSystemReadOnlyState.h"
#include "Tools/Benchmarks/Common/PairReporter.h"

namespace
{
// Adds nothing to the interface; it exists so that the scene has an object to hand to
// SetIAnimation.
class BenchmarkAnimation : public IAnimation
{
};

// Brings up the parts of the engine that the binding needs, creates one particle system and lists
// its bound values twice: as entries for direct calls and as records for calls through the lookup.
struct BindingScene
{
    BenchmarkAnimation animation;
    ParticleSystem* system = nullptr;
    // The binding's entries in the order the modules register them (module by module,
    // each in row order), which is also the order the member writer goes through.
    std::vector<ParticleSystemPropertyEntry> entries;
    // One record per entry at the same position, so both lists visit the values in the same order.
    std::vector<KolvexAnimation::BoundCurveRecord> records;

    BindingScene()
    {
        // The order of this startup matters: classes are registered before type indices are
        // assigned, the manager is set up after that, and the particle system is created only when
        // all of it is in place.
        InitializeObjectModel();
        RegisterCoreClasses();
        RegisterParticleSystemClass();
        GetTypeRegistry()->AssignRuntimeTypeIndices();
        ClearManagerContext();
        ManagerSlots::Resolve();
        InitializeParticleSystemManager();
        SetIAnimation(&animation);
        RegisterParticleSystemPropertyBinding();
        system = NewObject<ParticleSystem>();
        // Sorting works on the scene's own vector, so the binding's table keeps the key order its
        // binary search depends on.
        entries = GetParticleSystemPropertyBinding()->GetEntries();
        // The module bindings are members of the binding in registration order.
        std::sort(entries.begin(), entries.end(), [](const ParticleSystemPropertyEntry& a, const ParticleSystemPropertyEntry& b) {
            // std::less gives a total order even for pointers to unrelated objects, which the
            // built-in < doesn't guarantee. Entries of the same module fall back to their row
            // index.
            return a.module != b.module ? std::less<const void*>()(a.module, b.module) : a.index < b.index;
        });
        for (const ParticleSystemPropertyEntry& entry : entries)
        {
            KolvexAnimation::BoundCurveRecord record;
            record.target = system;
            record.attributeHash = static_cast<uint32_t>(entry.key);
            // The key that Find searches by; BM_BoundPropertiesThroughSearch passes this field
            // back to it.
            record.propertyIndex = entry.key;
            records.push_back(record);
        }
    }
};

// Built on the first call, which comes from the check at the start of main, so no timed run pays
// for the setup.
BindingScene& Scene()
{
    static BindingScene scene;
    return scene;
}

// Reads each value back right after writing it. Float addition depends on order, so this sum can
// match the member writer's bit for bit only while both go through the values in the same
// sequence.
float ThroughLookup(const ParticleSystemPropertyBinding& binding, const BindingScene& scene, float value)
{
    float sum = 0.0f;
    for (const KolvexAnimation::BoundCurveRecord& record : scene.records)
    {
        binding.SetFloatValue(record, value);
        sum += binding.GetFloatValue(record);
    }
    return sum;
}

// Every value as the system's own code would write it through the members: the pending
// update completed before each write (with sync-all for the modules whose jobs share
// state), then the member stored with its clamp or conversion and read back.
class MemberWriter
{
public:
    // Keeps references, so the system has to outlive the writer. The value is fixed: one writer
    // performs one pass with one value.
    MemberWriter(ParticleSystem& system, float value) : m_System(system), m_Modules(system.GetModules()), m_Value(value) {}

    // Follows the order of the scene's entries, module by module and row by row. A property added
    // to a module needs its call at the matching place here, or the sums drift apart, and the
    // expected count of 339 has to grow with it.
    float WriteAndReadAll()
    {
        using namespace particle_transfer;
        // Clamp functions not declared in this class, such as ClampCurvePositive, come from
        // particle_transfer.
        ParticleSystemModuleSet& m = m_Modules;
        m_Sum = 0.0f;

        // A curve counts as two bound values, its scalar and its minimum scalar. This block
        // therefore covers 12 of the 339: one switch, five curves and one clamped float.
        Switch(m.clampVelocity.enabled);
        ClampedCurve(m.clampVelocity.x, ClampCurveNonNegative);
        ClampedCurve(m.clampVelocity.y, ClampCurveNonNegative);
        ClampedCurve(m.clampVelocity.z, ClampCurveNonNegative);
        ClampedCurve(m.clampVelocity.magnitude, ClampCurveNonNegative);
        Clamped(m.clampVelocity.dampen, 0.0f, 1.0f);
        ClampedCurve(m.clampVelocity.drag, ClampCurvePositive);

        Switch(m.collision.enabled);
        CurveInRange(m.collision.m_Dampen, 0.0f, 1.0f);
        CurveInRange(m.collision.m_Bounce, 0.0f, 2.0f);
        CurveInRange(m.collision.m_EnergyLossOnCollision, 0.0f, 1.0f);
        AtLeast(m.collision.minKillSpeed, 0.0f);
        AtLeast(m.collision.maxKillSpeed, 0.0f);
        Switch(m.collision.collidesWithDynamic);
        AtLeast(m.collision.radiusScale, 0.0001f);
        AtLeast(m.collision.colliderForce, 0.0f);

        m_SyncAll = true;
        Switch(m.colorBySpeed.enabled);
        Color(m.colorBySpeed.gradient.minColor);
        Color(m.colorBySpeed.gradient.maxColor);
        Range(m.colorBySpeed.range);

        Switch(m.color.enabled);
        Color(m.color.gradient.minColor);
        Color(m.color.gradient.maxColor);
        // Has to be switched off again here, or the modules that follow would complete their
        // updates with sync-all too and the timing would no longer match the binding's.
        m_SyncAll = false;

        Switch(m.customData.enabled);
        // All the vector curves come before the first color, which is the row order of this
        // module.
        for (auto& stream : m.customData.vectors)
            for (MinMaxCurve& curve : stream)
                Curve(curve);
        for (MinMaxGradient& colors : m.customData.colors)
        {
            Color(colors.minColor);
            Color(colors.maxColor);
        }

        Switch(m.externalForces.enabled);
        Float(m.externalForces.multiplier);

        ParticleSystemEmissionData& emission = m.emission.GetData();
        Switch(m.emission.enabled);
        ClampedCurve(emission.rateOverTime, ClampCurveLarge);
        ClampedCurve(emission.rateOverDistance, ClampCurveLarge);
        // One loop per field instead of one loop over the bursts, because the entries list a field
        // for all bursts before moving to the next field. Merging the loops would change the order
        // of the sum. They run over the bursts themselves and don't depend on burstCount, which is
        // written after them.
        for (ParticleSystemEmissionBurst& burst : emission.bursts)
            ClampedCurve(burst.countCurve, ClampCurveNonNegative);
        for (ParticleSystemEmissionBurst& burst : emission.bursts)
            AtLeast(burst.time, 0.0f);
        for (ParticleSystemEmissionBurst& burst : emission.bursts)
            Truncated(burst.cycleCount, 0, INT32_MAX);
        for (ParticleSystemEmissionBurst& burst : emission.bursts)
            AtLeast(burst.repeatInterval, 0.0001f);
        for (ParticleSystemEmissionBurst& burst : emission.bursts)
            Clamped(burst.probability, 0.0f, 1.0f);
        Truncated(emission.burstCount, 0, ParticleSystemEmissionData::kMaxBursts);

        Switch(m.force.enabled);
        Curve(m.force.x);
        Curve(m.force.y);
        Curve(m.force.z);
        Switch(m.force.randomizePerFrame);

        Switch(m.inheritVelocity.enabled);
        ClampedCurve(m.inheritVelocity.curve, ClampCurveSigned);

        // The system's own settings go through its setters, which complete the update.
        m_System.SetLooping(IsSwitchOn(m_Value));
        m_Sum += m_System.GetLooping() ? 1.0f : 0.0f;
        m_System.SetSimulationSpeed(m_Value);
        // Read from the stored state, so the sum holds whatever the setter kept and not simply the
        // value passed in.
        m_Sum += m_System.GetReadOnlyState().simulationSpeed;
        m_System.SetStartDelayConstant(m_Value);
        m_Sum += m_System.GetStartDelayConstant();
        ClampedCurve(m.initial.startLifetime, ClampCurveLifetime);
        ClampedCurve(m.initial.startSpeed, ClampCurveSigned);
        ClampedCurve(m.initial.startSize, ClampCurvePositive);
        ClampedCurve(m.initial.startSizeY, ClampCurvePositive);
        ClampedCurve(m.initial.startSizeZ, ClampCurvePositive);
        ClampedCurve(m.initial.startRotationX, ClampCurveAngle);
        ClampedCurve(m.initial.startRotationY, ClampCurveAngle);
        ClampedCurve(m.initial.startRotation, ClampCurveAngle);
        Color(m.initial.startColor.minColor);
        Color(m.initial.startColor.maxColor);
        Clamped(m.initial.randomizeRotationDirection, 0.0f, 1.0f);
        ClampedCurve(m.initial.gravityModifier, ClampCurveSigned);

        Switch(m.lights.enabled);
        Clamped(m.lights.ratio, 0.0f, 1.0f);
        Switch(m.lights.randomDistribution);
        Switch(m.lights.color);
        Switch(m.lights.range);
        Switch(m.lights.intensity);
        ClampedCurve(m.lights.rangeCurve, ClampCurveNonNegative);
        ClampedCurve(m.lights.intensityCurve, ClampCurveNonNegative);

        Switch(m.noise.enabled);
        ClampedCurve(m.noise.strength, ClampCurveSigned);
        ClampedCurve(m.noise.strengthY, ClampCurveSigned);
        ClampedCurve(m.noise.strengthZ, ClampCurveSigned);
        Clamped(m.noise.frequency, 0.0001f, 100000.0f);
        // Not a call to Switch, because damping has no dead zone: any value other than 0 turns it
        // on. 0.0005 enables damping but would leave an ordinary switch off.
        Complete();
        m.noise.damping = m_Value != 0.0f;
        m_Sum += m.noise.damping ? 1.0f : 0.0f;
        Clamped(m.noise.octaveMultiplier, 0.0f, 1.0f);
        Clamped(m.noise.octaveScale, 1.0f, 4.0f);
        ClampedCurve(m.noise.scrollSpeed, ClampCurveSigned);
        ClampedCurve(m.noise.remap, ClampCurveSigned);
        ClampedCurve(m.noise.remapY, ClampCurveSigned);
        ClampedCurve(m.noise.remapZ, ClampCurveSigned);
        Curve(m.noise.positionAmount);
        Curve(m.noise.rotationAmount);
        Curve(m.noise.sizeAmount);

        Switch(m.rotationBySpeed.enabled);
        Curve(m.rotationBySpeed.x);
        Curve(m.rotationBySpeed.y);
        Curve(m.rotationBySpeed.curve);
        Range(m.rotationBySpeed.range);

        Switch(m.rotation.enabled);
        Curve(m.rotation.x);
        Curve(m.rotation.y);
        Curve(m.rotation.curve);

        ShapeModule& shape = m.shape;
        Switch(shape.enabled);
        AtLeast(shape.radius.value, 0.0001f);
        Clamped(shape.radius.spread, 0.0f, 1.0f);
        Curve(shape.radius.speed);
        Clamped(shape.radiusThickness, 0.0f, 1.0f);
        Clamped(shape.angle, 0.0f, 90.0f);
        AtLeast(shape.length, 0.0f);
        // A write to one axis limits all three, and the read-back comes after that. Writing 3.5 to
        // x stores 1 and also pulls y and z into range if they were outside it.
        for (float* axis : {&shape.boxThickness.x, &shape.boxThickness.y, &shape.boxThickness.z})
        {
            Complete();
            *axis = m_Value;
            for (float* each : {&shape.boxThickness.x, &shape.boxThickness.y, &shape.boxThickness.z})
                *each = ClampTo(*each, 0.0f, 1.0f);
            m_Sum += *axis;
        }
        Clamped(shape.arc.value, 0.0f, 360.0f);
        Clamped(shape.arc.spread, 0.0f, 1.0f);
        Curve(shape.arc.speed);
        Truncated(shape.m_MeshMaterialIndex, 0, INT32_MAX);
        Float(shape.m_MeshNormalOffset);
        Float(shape.m_MeshSpawn.value);
        Clamped(shape.m_MeshSpawn.spread, 0.0f, 1.0f);
        Curve(shape.m_MeshSpawn.speed);
        Switch(shape.alignToDirection);
        Clamped(shape.randomDirectionAmount, 0.0f, 1.0f);
        Clamped(shape.sphericalDirectionAmount, 0.0f, 1.0f);
        AtLeast(shape.randomPositionAmount, 0.0f);
        Switch(shape.m_UseMeshMaterialIndex);
        Switch(shape.m_UseMeshColors);
        // Position, rotation and scale take the value without limits, component by component.
        for (Vector3f* vector : {&shape.m_Position, &shape.m_Rotation, &shape.m_Scale})
        {
            Float(vector->x);
            Float(vector->y);
            Float(vector->z);
        }
        Clamped(shape.m_TextureClipThreshold, 0.0f, 1.0f);

        Switch(m.sizeBySpeed.enabled);
        Curve(m.sizeBySpeed.curve);
        Curve(m.sizeBySpeed.y);
        Curve(m.sizeBySpeed.z);
        Range(m.sizeBySpeed.range);

        Switch(m.size.enabled);
        Curve(m.size.curve);
        Curve(m.size.y);
        Curve(m.size.z);

        // Trail is completed with sync-all, the trigger module below without it, and uv with it
        // again, so the flag has to be changed around each of them.
        m_SyncAll = true;
        Switch(m.trail.enabled);
        Clamped(m.trail.ratio, 0.0f, 1.0f);
        ClampedCurve(m.trail.lifetime, ClampCurveUnit);
        AtLeast(m.trail.minVertexDistance, 0.0f);
        Switch(m.trail.dieWithParticles);
        Switch(m.trail.sizeAffectsWidth);
        Switch(m.trail.sizeAffectsLifetime);
        Switch(m.trail.inheritParticleColor);
        Color(m.trail.colorOverLifetime.minColor);
        Color(m.trail.colorOverLifetime.maxColor);
        ClampedCurve(m.trail.widthOverTrail, ClampCurveNonNegative);
        Color(m.trail.colorOverTrail.minColor);
        Color(m.trail.colorOverTrail.maxColor);
        AtLeast(m.trail.shadowBias, 0.0f);
        m_SyncAll = false;

        Switch(m.trigger.enabled);
        AtLeast(m.trigger.radiusScale, 0.0001f);

        m_SyncAll = true;
        Switch(m.uv.enabled);
        CurveInRange(m.uv.frameOverTime, 0.0f, 0.9999f);
        CurveInRange(m.uv.startFrame, 0.0f, 0.9999f);
        Clamped(m.uv.fps, 0.0001f, 100000.0f);
        Range(m.uv.speedRange);
        m_SyncAll = false;

        Switch(m.velocity.enabled);
        // Eleven curves in row order; with two scalars each and the switch above, they make the
        // last 23 values.
        for (MinMaxCurve* curve : {&m.velocity.x, &m.velocity.y, &m.velocity.z, &m.velocity.orbitalX, &m.velocity.orbitalY,
                                   &m.velocity.orbitalZ, &m.velocity.orbitalOffsetX, &m.velocity.orbitalOffsetY,
                                   &m.velocity.orbitalOffsetZ, &m.velocity.radial, &m.velocity.speedModifier})
            Curve(*curve);
        return m_Sum;
    }

private:
    // Values within 0.001 of zero count as off, and so does NaN, since both comparisons fail. 0.25
    // and -200000 both switch on.
    static bool IsSwitchOn(float value) { return value < -0.001f || value > 0.001f; }
    // Tests the low end first, so NaN fails the comparison and becomes low. With limits 0 and 1,
    // 3.5 gives 1 and -200000 gives 0.
    static float ClampTo(float value, float low, float high) { return value >= low ? (value <= high ? value : high) : low; }
    // This and the next function fix the lower bound, so that ClampedCurve can take them as plain
    // functions of one curve.
    static void ClampCurveNonNegative(MinMaxCurve& curve) { particle_transfer::ClampCurveAtLeast(curve, 0.0f); }
    static void ClampCurveLifetime(MinMaxCurve& curve) { particle_transfer::ClampCurveAtLeast(curve, 0.0001f); }

    // Runs before each single store and not once per pass. The binding pays for completion on
    // every value, so the member version has to as well for the two times to be comparable.
    void Complete() { ParticleSystem::CompletePendingUpdate(&m_System, m_SyncAll); }
    // Adds 1 or 0 to the sum, the float form in which a switch is read back.
    void Switch(bool& member)
    {
        Complete();
        member = IsSwitchOn(m_Value);
        m_Sum += member ? 1.0f : 0.0f;
    }
    void Float(float& member)
    {
        Complete();
        member = m_Value;
        m_Sum += member;
    }
    void AtLeast(float& member, float low)
    {
        Complete();
        // NaN fails the comparison, so it gives low as well.
        member = m_Value > low ? m_Value : low;
        m_Sum += member;
    }
    void Clamped(float& member, float low, float high)
    {
        Complete();
        member = ClampTo(m_Value, low, high);
        m_Sum += member;
    }
    // Integer fields: truncated toward zero within [low, high]; NaN gives low.
    void Truncated(int32_t& member, int32_t low, int32_t high)
    {
        Complete();
        // The negated test sends NaN to low along with small values, so NaN never reaches the cast
        // below.
        if (!(m_Value > static_cast<float>(low)))
            member = low;
        else if (m_Value >= static_cast<float>(high))
            member = high;
        else
            member = std::clamp(static_cast<int32_t>(m_Value), low, high);
        m_Sum += static_cast<float>(member);
    }
    // Four separate bound values, each with its own completion and no limits.
    void Color(ColorRGBAf& color)
    {
        Float(color.r);
        Float(color.g);
        Float(color.b);
        Float(color.a);
    }
    // A range write raises both components to at least 0.
    void Range(Vector2f& range)
    {
        // The component is added after the clamp: writing -200000 adds 0 and writing 250 adds 250.
        // NaN also becomes 0.
        for (float* component : {&range.x, &range.y})
        {
            Complete();
            *component = m_Value;
            range.x = range.x > 0.0f ? range.x : 0.0f;
            range.y = range.y > 0.0f ? range.y : 0.0f;
            m_Sum += *component;
        }
    }
    // Each scalar set, which rebuilds the optimized form.
    void Curve(MinMaxCurve& curve)
    {
        // Two bound values, so the update is completed twice, once before each scalar changes.
        Complete();
        curve.SetScalar(m_Value);
        m_Sum += curve.GetScalar();
        Complete();
        curve.SetMinScalar(m_Value);
        m_Sum += curve.GetMinScalar();
    }
    // Each scalar stored, then the curve's clamp (which rebuilds the optimized form).
    void ClampedCurve(MinMaxCurve& curve, void (*clamp)(MinMaxCurve&))
    {
        // The clamp works on the whole curve. At its first call the minimum scalar still holds its
        // old value, so the result depends on what was there before and not only on the value
        // written.
        Complete();
        curve.scalar = m_Value;
        clamp(curve);
        m_Sum += curve.GetScalar();
        Complete();
        curve.minScalar = m_Value;
        clamp(curve);
        m_Sum += curve.GetMinScalar();
    }
    // Each scalar stored, then both limited to [low, high] and the curve rebuilt.
    void CurveInRange(MinMaxCurve& curve, float low, float high)
    {
        for (float* scalar : {&curve.scalar, &curve.minScalar})
        {
            Complete();
            *scalar = m_Value;
            // The scalar is stored directly and SetMinScalar then does the rebuild, so this line
            // has to come first for the rebuilt curve to include the limited scalar. For
            // frameOverTime, 3.5 ends up as 0.9999.
            curve.scalar = ClampTo(curve.scalar, low, high);
            // Runs for either scalar, even when only the other one was written, because this call
            // is what rebuilds the curve.
            curve.SetMinScalar(ClampTo(curve.minScalar, low, high));
            m_Sum += *scalar;
        }
    }

    ParticleSystem& m_System;
    ParticleSystemModuleSet& m_Modules;
    float m_Value;
    float m_Sum = 0.0f;
    // Passed to each completion. WriteAndReadAll sets it around the modules that need sync-all and
    // leaves it false at the end.
    bool m_SyncAll = false;
};

// A new writer for each pass, so the sum and the sync-all flag start from their initial values.
float ThroughMembers(ParticleSystem& system, float value)
{
    return MemberWriter(system, value).WriteAndReadAll();
}

// Every value as the binding reads it, in the scene's order.
std::vector<float> ReadEverything(const BindingScene& scene)
{
    // Goes directly through the entries and serves both writers, so a difference found later comes
    // from the writing and not from two ways of reading. Position i belongs to scene.entries[i].
    std::vector<float> read;
    for (const ParticleSystemPropertyEntry& entry : scene.entries)
        read.push_back(entry.module->GetFloatValue(*scene.system, entry.index));
    return read;
}

// Compares the bytes, which is stricter than == for 0 and -0 and, unlike ==, accepts two NaNs with
// the same bits.
bool SameBits(float a, float b)
{
    return std::memcmp(&a, &b, sizeof(float)) == 0;
}

// From the same starting state, the member writer must leave every value as the binding
// leaves it and read back the same sum, bit for bit. Pairs of values that differ after
// every clamp and conversion (switches off and on, integers 0 and 3, clamps at both
// ends) show a write that went to the wrong member or none.
bool MemberWriterMatchesTheBinding()
{
    BindingScene& scene = Scene();
    const ParticleSystemPropertyBinding& binding = *GetParticleSystemPropertyBinding();
    // The member writer's list is fixed in code, so a binding that has gained or lost a property
    // is caught here before any values are compared.
    if (scene.entries.size() != 339)
    {
        std::fprintf(stderr, "the binding has %zu entries, the member writer writes 339\n", scene.entries.size());
        return false;
    }
    // The first value of a pair sets the starting state and the second is the one under test. The
    // small pairs stay inside limits of 0 to 1, where 3.5 would only show the upper end.
    const float pairs[][2] = {{0.0f, 3.5f}, {3.5f, 0.0f}, {0.25f, 0.5f}, {0.5f, 0.25f}, {-200000.0f, 250.0f}};
    for (const auto& pair : pairs)
    {
        ThroughLookup(binding, scene, pair[0]);
        const float boundSum = ThroughLookup(binding, scene, pair[1]);
        const std::vector<float> bound = ReadEverything(scene);
        // Puts the system back to the same starting values before the second writer runs. Some
        // writes also limit neighboring values, as with the box thickness, so a different start
        // could give a different result.
        ThroughLookup(binding, scene, pair[0]);
        const float memberSum = ThroughMembers(*scene.system, pair[1]);
        const std::vector<float> members = ReadEverything(scene);
        // Stops at the first difference and names its key, which leads to the property whose
        // member write disagrees.
        for (size_t i = 0; i < bound.size(); ++i)
            if (!SameBits(bound[i], members[i]))
            {
                std::fprintf(stderr, "after writing %g: value %zu (key %d) is %g through the binding, %g through the members\n",
                             pair[1], i, scene.entries[i].key, bound[i], members[i]);
                return false;
            }
        // Catches what the stored values can't show: a read-back that differs while the pass is
        // running, or the same writes made in another order.
        if (!SameBits(boundSum, memberSum))
        {
            std::fprintf(stderr, "after writing %g: the binding reads back %.9g, the members %.9g\n", pair[1], boundSum, memberSum);
            return false;
        }
    }
    return true;
}

void BM_BoundPropertiesThroughLookup(benchmark::State& state)
{
    BindingScene& scene = Scene();
    const ParticleSystemPropertyBinding& binding = *GetParticleSystemPropertyBinding();
    float value = 0.5f;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(ThroughLookup(binding, scene, value));
        // Alternating makes each iteration store something different from what the last one left.
        // Both numbers are exact in binary, so the == test is reliable.
        value = value == 0.5f ? 0.25f : 0.5f;
    }
    // Counts one item per bound value, so the rate is per property: 1,000 iterations report
    // 339,000 items.
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(scene.records.size()));
}

// The common base for the lookup and search figures: it makes the same module calls with the entry
// already in hand, so the difference in time is the cost of finding it.
void BM_BoundPropertiesThroughResolvedEntries(benchmark::State& state)
{
    BindingScene& scene = Scene();
    float value = 0.5f;
    for (auto _ : state)
    {
        float sum = 0.0f;
        for (const ParticleSystemPropertyEntry& entry : scene.entries)
        {
            entry.module->SetFloatValue(*scene.system, entry.index, value);
            sum += entry.module->GetFloatValue(*scene.system, entry.index);
        }
        benchmark::DoNotOptimize(sum);
        value = value == 0.5f ? 0.25f : 0.5f;
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(scene.entries.size()));
}

void BM_BoundPropertiesThroughSearch(benchmark::State& state)
{
    BindingScene& scene = Scene();
    const ParticleSystemPropertyBinding& binding = *GetParticleSystemPropertyBinding();
    float value = 0.5f;
    for (auto _ : state)
    {
        float sum = 0.0f;
        for (const KolvexAnimation::BoundCurveRecord& record : scene.records)
        {
            // Searched again before the read below, because the set and get calls of ThroughLookup
            // also take only the record and each has to find its entry. The keys were copied from
            // the binding's own entries, so each has a match.
            const ParticleSystemPropertyEntry* entry = binding.Find(record.propertyIndex);
            entry->module->SetFloatValue(*scene.system, entry->index, value);
            entry = binding.Find(record.propertyIndex);
            sum += entry->module->GetFloatValue(*scene.system, entry->index);
        }
        benchmark::DoNotOptimize(sum);
        value = value == 0.5f ? 0.25f : 0.5f;
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(scene.records.size()));
}

// The member pass writes as many values as the scene has entries, which the check in main
// confirmed, so the item count is comparable with the other three.
void BM_PropertiesThroughMembers(benchmark::State& state)
{
    BindingScene& scene = Scene();
    float value = 0.5f;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(ThroughMembers(*scene.system, value));
        value = value == 0.5f ? 0.25f : 0.5f;
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(scene.entries.size()));
}
} // namespace

int main(int argc, char** argv)
{
    // Times for a writer that does different work would mean nothing, so a mismatch ends the
    // program before any benchmark is registered.
    if (!MemberWriterMatchesTheBinding())
        return 1;
    // All four use the same scene and leave their values in the system. The names given here must
    // match the strings passed to PrintPair.
    RegisterAlternatingRounds({{"BM_BoundPropertiesThroughLookup", &BM_BoundPropertiesThroughLookup},
                               {"BM_BoundPropertiesThroughResolvedEntries", &BM_BoundPropertiesThroughResolvedEntries},
                               {"BM_BoundPropertiesThroughSearch", &BM_BoundPropertiesThroughSearch},
                               {"BM_PropertiesThroughMembers", &BM_PropertiesThroughMembers}});
    return RunBenchmarks(argc, argv, [&](const PairReporter& reporter) {
        PairReporter::PrintPairHeading();
        // The first two pairs share the resolved entries as their base, which puts the key index
        // and the binary search on one scale. The third compares the complete binding path with
        // direct member access.
        reporter.PrintPair("BM_BoundPropertiesThroughLookup", "BM_BoundPropertiesThroughResolvedEntries");
        reporter.PrintPair("BM_BoundPropertiesThroughSearch", "BM_BoundPropertiesThroughResolvedEntries");
        reporter.PrintPair("BM_BoundPropertiesThroughLookup", "BM_PropertiesThroughMembers");
    });
}
