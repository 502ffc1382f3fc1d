/*
 * Stores the list of sub-emitters, upgrades older forms of it, and works out how many particles a
 * birth sub-emitter owes for one step of a parent particle. GetUsableSubEmitters filters and
 * orders the list for an update. For births, ComputeBirthInterval turns the parent's age into a
 * time window, and CountBirth turns that window and the emission rates into whole particles. The
 * remainder lives in the emission state between steps; StatelessCarriedFraction derives it from
 * the constant rates instead.
 */
#include "Runtime/ParticleSystem/SubModule.h"

#include <algorithm>
#include <cmath>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/ParticleSystem/EmissionModule.h"
#include "Runtime/ParticleSystem/ParticleModuleTransferHelpers.h"
#include "Runtime/ParticleSystem/ParticleSystem.h"
#include "Runtime/Serialization/FieldTransfer.h"

namespace
{
// Single bits of SubEmitterEntry::properties, cleared on reading elements whose version predates
// them.
constexpr int32_t kLifetimeProperty = 8;
constexpr int32_t kDurationProperty = 16;

template<typename Fields>
void TransferElement(Fields& fields, SubEmitterEntry& entry)
{
    using namespace particle_transfer;
    fields.Record("data", "SubEmitterData", &entry, [&] {
        fields.Version(3);
        fields.Reference("emitter", entry.emitter, "ParticleSystem");
        fields.Basic("type", entry.type);
        // The clamp follows the transfer, so it works on a value just read (9 becomes 4, manual)
        // and, when writing, changes the entry only after its old value has gone out.
        entry.type = ClampInt(entry.type, SubEmitterEntry::kBirth, SubEmitterEntry::kManual);
        fields.Basic("properties", entry.properties);
        TransferUnitFloat(fields, "emitProbability", entry.emitProbability);
        if constexpr (Fields::kChecked)
        {
            // Older elements knew neither the lifetime nor the duration flag.
            CheckedReadTransfer& transfer = fields.GetTransfer();
            // The two tests add up: a version 1 element passes both and loses both bits, so 31
            // becomes 7, while a version 2 element loses only the duration bit and becomes 15.
            if (transfer.IsStoredVersionAtMost(1))
                entry.properties &= ~kLifetimeProperty;
            if (transfer.IsStoredVersionAtMost(2))
                entry.properties &= ~kDurationProperty;
        }
    });
}
} // namespace

SubModule::SubModule(MemLabelId label) : ParticleSystemModule(false), subEmitters(label)
{
    Reset();
}

void SubModule::Reset()
{
    enabled = false;
    subEmitters.clear();
}

template<typename Fields>
void SubModule::TransferFields(Fields& fields)
{
    using namespace particle_transfer;
    fields.Version(2);
    TransferEnabled(fields, *this);
    fields.Array("subEmitters", subEmitters, [&](SubEmitterEntry& entry) { TransferElement(fields, entry); });
    fields.Align();
    if constexpr (Fields::kChecked)
    {
        // The upgrade needs stored names and versions, so it is compiled for checked reads only.
        // The version tested here is the module's, which is separate from the version of each
        // element.
        CheckedReadTransfer& transfer = fields.GetTransfer();
        if (transfer.IsStoredVersionAtMost(1))
        {
            // The older form: two references per type for birth, collision and death.
            subEmitters.clear();
            static const char* const kNames[6] = {"subEmitterBirth", "subEmitterBirth1", "subEmitterCollision", "subEmitterCollision1",
                                                  "subEmitterDeath", "subEmitterDeath1"};
            for (int k = 0; k < 6; ++k)
            {
                PPtr<ParticleSystem> emitter;
                fields.Reference(kNames[k], emitter, "ParticleSystem");
                if (emitter.IsNull())
                    continue;
                SubEmitterEntry entry;
                entry.emitter = emitter;
                // The names come in pairs, so halving the index gives the type: 0 and 1 are birth,
                // 2 and 3 collision, 4 and 5 death. The other fields keep the entry's defaults.
                entry.type = k / 2;
                subEmitters.push_back(entry);
            }
            // With all six references null the list gets one default element with a null emitter,
            // which GetUsableSubEmitters skips.
            if (subEmitters.empty())
                subEmitters.resize(1);
        }
    }
}

// `out` receives pointers into subEmitters, so they hold only until that array is resized or
// cleared. `out` is emptied first, even when the module is disabled.
size_t SubModule::GetUsableSubEmitters(dynamic_array<const SubEmitterEntry*>& out) const
{
    out.clear();
    if (!enabled)
        return 0;
    for (const SubEmitterEntry& entry : subEmitters)
    {
        ParticleSystem* system = entry.emitter.Get();
        GameObject* gameObject = system != nullptr ? system->GetGameObject() : nullptr;
        if (gameObject != nullptr && gameObject->IsActive())
            out.push_back(&entry);
    }
    // Sorting brings equal (type, emitter) pairs together, which std::unique needs because it
    // compares neighbours only. Being stable, it keeps list order among duplicates, so the
    // properties and probability of the first listed one are used.
    std::stable_sort(out.begin(), out.end(), [](const SubEmitterEntry* a, const SubEmitterEntry* b) {
        if (a->type != b->type)
            return a->type < b->type;
        return a->emitter.GetInstanceID() < b->emitter.GetInstanceID();
    });
    // One sub-emitter per (type, system).
    out.erase(std::unique(out.begin(), out.end(),
                          [](const SubEmitterEntry* a, const SubEmitterEntry* b) {
                              return a->type == b->type && a->emitter.GetInstanceID() == b->emitter.GetInstanceID();
                          }),
              out.end());
    return out.size();
}

// Takes the age in percent and the step in seconds. With a lifetime of 5 s (inverse 0.2), age 50
// %, delay 2 and step 0.02: now = 0.5 - 0.4 = 0.1, or 0.5 s; previous = 0.496 - 0.4 = 0.096, or
// 0.48 s. Values are negative before the delay has passed.
SubModule::BirthInterval SubModule::ComputeBirthInterval(float agePercent, float inverseLifetime, float delay, float timeStep, float limit)
{
    BirthInterval interval{};
    // Written as a negated comparison so that NaN is turned away along with 0 and negatives. The
    // zeroed interval is inactive, and the divisions below never see a zero divisor.
    if (!(inverseLifetime > 0.0f))
        return interval;
    interval.now = agePercent * 0.01f - inverseLifetime * delay;
    interval.nowSeconds = interval.now / inverseLifetime;
    interval.previous = (agePercent - inverseLifetime * timeStep * 100.0f) * 0.01f - inverseLifetime * delay;
    interval.previousSeconds = interval.previous / inverseLifetime;
    interval.active = interval.now >= 0.0f && interval.nowSeconds < limit && interval.now < 1.0f;
    return interval;
}

namespace
{
// A step never emits more than a frame could hold.
constexpr uint32_t kMostBirthParticlesPerStep = 100000;

uint32_t CarryBirthParticles(ParticleSystemEmissionState& state, float counted)
{
    const uint32_t whole = EmissionModule::CarryWholeParticles(state, counted);
    // An endless count (an endless speed) carries nothing into the next step.
    if (!(state.carriedFraction >= 0.0f && state.carriedFraction < 1.0f))
        state.carriedFraction = 0.0f;
    // The cap comes after the carry, so whole particles above it are dropped and not postponed to
    // a later step.
    return std::min(whole, kMostBirthParticlesPerStep);
}
} // namespace

// Distance comes first and time second, both through the same carried fraction: what the distance
// count leaves over is where the time count starts. carriedAfterDistance records that point
// between the two.
SubModule::BirthCounts SubModule::CountBirth(ParticleSystemEmissionState& state, const ParticleSystemEmissionData& emission,
                                             float parentSpeed, const BirthInterval& interval)
{
    BirthCounts counts{0, 0, 0.0f, 0.0f, state.carriedFraction};
    // The part of the step after the start delay.
    const float length = interval.nowSeconds - std::max(interval.previousSeconds, 0.0f);
    // The negated test also catches a NaN length. Leaving here draws no random number and keeps
    // the carried fraction, so an inactive step doesn't disturb the state.
    if (!interval.active || !(length > 0.0f))
        return counts;
    const MinMaxCurve& distance = emission.rateOverDistance;
    // A random number is drawn for distance only when that rate is in use, whereas the one for
    // time is always drawn. Changing either condition shifts the sequence for all later steps.
    if (distance.scalar != 0.0f)
    {
        const float r = state.random.GetFloat();
        // std::fmax returns the other operand when one is NaN, so a curve that evaluates to NaN
        // counts as 0, as does a negative one.
        counts.distancePerSecond = std::fmax(distance.Evaluate(interval.now, r), 0.0f) * parentSpeed;
        counts.overDistance = CarryBirthParticles(state, counts.distancePerSecond * length);
        counts.carriedAfterDistance = state.carriedFraction;
    }
    const float r = state.random.GetFloat();
    const MinMaxCurve& time = emission.rateOverTime;
    if (time.scalar > 0.0f)
    {
        counts.timePerSecond = std::fmax(time.Evaluate(interval.now, r), 0.0f);
        counts.overTime = CarryBirthParticles(state, counts.timePerSecond * length);
    }
    return counts;
}

// Example: a rate of 10 a second and 0.45 s since the delay give 4.5 particles reached, so the
// step starts with 0.5. Before the delay has passed, the time counts as 0 and so does the
// fraction.
float SubModule::StatelessCarriedFraction(const ParticleSystemEmissionData& emission, float parentSpeed, const BirthInterval& interval)
{
    // The fraction at the step's start: taken at its end, the step would count twice.
    const double reached = std::max(0.0, static_cast<double>(interval.previousSeconds)) *
                           (emission.rateOverTime.scalar + parentSpeed * emission.rateOverDistance.scalar);
    const double fraction = reached - std::floor(reached);
    // An infinite product makes the subtraction NaN, which fails both comparisons and gives 0.
    return fraction >= 0.0 && fraction < 1.0 ? static_cast<float>(fraction) : 0.0f;
}

NUVRO_INSTANTIATE_MODULE_TRANSFERS(SubModule)
