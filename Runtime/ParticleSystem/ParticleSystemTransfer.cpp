// The serialized record of a particle system (version 6): the header fields at the top
// level, then the 22 module records, each a sub-record named after its class:
//
//   lengthInSec, simulationSpeed, stopAction, cullingMode, ringBufferMode,
//   ringBufferLoopRange, looping, prewarm, playOnAwake, useUnscaledTime, autoRandomSeed,
//   useRigidbodyForVelocity, align, startDelay, align, moveWithTransform, align,
//   moveWithCustomTransform, scalingMode, randomSeed,
//   InitialModule .. CustomDataModule (trail behind lights)
//
// Every pass clamps each header and main-module value after its field. Older versions are
// converted by the type-tree read.

#include <algorithm>
#include <cmath>
#include <type_traits>

#include "Runtime/ParticleSystem/ParticleModuleTransferHelpers.h"
#include "Runtime/ParticleSystem/ParticleSystem.h"
#include "Runtime/ParticleSystem/ParticleSystemModuleSet.h"
#include "Runtime/ParticleSystem/ParticleSystemReadOnlyState.h"
#include "Runtime/ParticleSystem/ParticleSystemState.h"
#include "Runtime/SerializedValues/ValueTypeTransfers.h"
#include "Runtime/Transform/Transform.h"

using particle_transfer::ClampCurveAtLeast;
using particle_transfer::TransferCurve;
using particle_transfer::TransferCurveAngle;
using particle_transfer::TransferCurvePositive;
using particle_transfer::TransferCurveSigned;
using particle_transfer::TransferEnabled;
using particle_transfer::TransferMinMaxValue;
using particle_transfer::TransferNonNegativeInt;
using particle_transfer::TransferUnitFloat;

// Which conversions a read needs, from the version stored with the data.
struct ParticleSystem::StoredVersions
{
    // The flags nest, since each asks whether the stored version is at most its number: a version
    // 1 record sets all four, a version 4 record only the last two. Passes other than the checked
    // read leave them false and so follow the current layout.
    bool atMost1 = false;
    bool atMost3 = false;
    bool atMost4 = false;
    bool atMost5 = false;
};

// One body serves every pass, so the order of the calls is the order of the record. The version
// tests here refer to this module's own version, 3, which is counted apart from the system's.
template<typename Fields>
void InitialModule::TransferFields(Fields& fields)
{
    fields.Version(3);
    // Set on both sides of the transfer: the first makes a write store true, the second overrides
    // whatever a read brought in, so the main module cannot end up disabled.
    enabled = true;
    TransferEnabled(fields, *this);
    enabled = true;
    TransferMinMaxValue(fields, "startLifetime", startLifetime);
    ClampCurveAtLeast(startLifetime, kMinStartLifetime);
    TransferCurveSigned(fields, "startSpeed", startSpeed);
    TransferMinMaxValue(fields, "startColor", startColor);
    TransferCurvePositive(fields, "startSize", startSize);
    TransferCurvePositive(fields, "startSizeY", startSizeY);
    TransferCurvePositive(fields, "startSizeZ", startSizeZ);
    TransferCurveAngle(fields, "startRotationX", startRotationX);
    TransferCurveAngle(fields, "startRotationY", startRotationY);
    TransferCurveAngle(fields, "startRotation", startRotation);
    TransferUnitFloat(fields, "randomizeRotationDirection", randomizeRotationDirection);
    TransferNonNegativeInt(fields, "maxNumParticles", maxNumParticles);
    fields.Basic("size3D", size3D);
    fields.Basic("rotation3D", rotation3D);
    fields.Align();

    if constexpr (Fields::kChecked)
    {
        CheckedReadTransfer& transfer = fields.GetTransfer();
        // The value is only parked here. ParticleSystem::TransferFields moves it into the
        // inherit-velocity module once all module records are read; set any earlier, it would be
        // overwritten by that module's own record.
        if (transfer.IsStoredVersionAtMost(1))
            transfer.TransferBasic(legacyInheritVelocity, "inheritVelocity", "float");
        // Older records keep a plain multiplier, which becomes a constant as it is.
        if (transfer.IsStoredVersionAtMost(2))
        {
            float gravity = 0.0f;
            transfer.TransferBasic(gravity, "gravityModifier", "float");
            gravityModifier.Reset(kMMCScalar, gravity);
            // Leaves before the curve transfer below, which would look for a curve under the name
            // that holds a plain float in these records.
            return;
        }
    }
    TransferCurveSigned(fields, "gravityModifier", gravityModifier);
}

template<typename Fields>
void ParticleSystem::TransferHeader(Fields& fields, const StoredVersions& stored)
{
    ParticleSystemReadOnlyState& h = *m_ReadOnlyState;
    fields.Basic("lengthInSec", h.lengthInSec);
    h.Clamp();
    fields.Basic("simulationSpeed", h.simulationSpeed);
    h.Clamp();
    fields.Basic("stopAction", h.stopAction);
    h.Clamp();
    fields.Basic("cullingMode", h.cullingMode);
    h.Clamp();
    fields.Basic("ringBufferMode", h.ringBufferMode);
    h.Clamp();
    fields.Value("ringBufferLoopRange", h.ringBufferLoopRange);
    h.Clamp();
    fields.Basic("looping", h.looping);
    fields.Basic("prewarm", h.prewarm);
    fields.Basic("playOnAwake", h.playOnAwake);
    fields.Basic("useUnscaledTime", h.useUnscaledTime);
    fields.Basic("autoRandomSeed", h.autoRandomSeed);
    fields.Basic("useRigidbodyForVelocity", h.useRigidbodyForVelocity);
    fields.Align();

    // Each flag says that the old form of a field has already been read, so the shared code
    // further down must not transfer the current form as well. They stay false outside the checked
    // read.
    bool delayIsFloat = false;
    bool moveIsBool = false;
    if constexpr (Fields::kChecked)
    {
        CheckedReadTransfer& transfer = fields.GetTransfer();
        delayIsFloat = stored.atMost1;
        if (delayIsFloat)
        {
            float delay = 0.0f;
            transfer.TransferBasic(delay, "startDelay", "float");
            h.startDelay.Reset(kMMCScalar, delay);
        }
        moveIsBool = stored.atMost4;
        if (moveIsBool)
        {
            // Data without the stored flag simulates locally, as a new system does.
            bool local = true;
            transfer.TransferBasic(local, "moveWithTransform", "bool");
            // The old flag knows two spaces only: true becomes local, false becomes world. A
            // custom space can come only from the newer integer field.
            h.moveWithTransform = local ? kSimulationSpaceLocal : kSimulationSpaceWorld;
        }
    }
    if (!delayIsFloat)
        TransferCurve(fields, "startDelay", h.startDelay);
    fields.Align();
    if (!moveIsBool)
        fields.Basic("moveWithTransform", h.moveWithTransform);
    h.Clamp();
    fields.Align();
    fields.Reference("moveWithCustomTransform", h.moveWithCustomTransform);
    // A version 1 read sets a fixed mode instead of looking for the field.
    if (stored.atMost1)
        h.scalingMode = 2;
    else
        fields.Basic("scalingMode", h.scalingMode);
    h.Clamp();

    if constexpr (std::is_same_v<Fields, StreamWriteFields>)
    {
        // An automatic seed is written as 0 through a local copy, so the seed of the current run
        // stays out of the data and the live value is left alone.
        int32_t seed = h.autoRandomSeed ? 0 : h.randomSeed;
        fields.Basic("randomSeed", seed);
    }
    else if constexpr (Fields::kReading)
    {
        // Up to version 3 the seed alone decides the mode: 0 turns automatic seeding on, while 17
        // turns it off and becomes the seed. Starting from 0 makes a record without a seed
        // automatic.
        int32_t seed = stored.atMost3 ? 0 : h.randomSeed;
        fields.Basic("randomSeed", seed);
        if (stored.atMost3)
        {
            h.autoRandomSeed = seed == 0;
            h.randomSeed = seed;
        }
        else if (!h.autoRandomSeed)
        {
            h.randomSeed = seed;
        }
    }
    else
    {
        fields.Basic("randomSeed", h.randomSeed);
    }
}

// Header first, then modules, then the fix-ups that need both. The fix-ups run only when reading,
// and the version conversions among them only in the checked read.
template<typename Fields>
void ParticleSystem::TransferFields(Fields& fields)
{
    fields.Version(kVersion);
    ParticleSystemReadOnlyState& h = *m_ReadOnlyState;
    StoredVersions stored;
    if constexpr (Fields::kChecked)
    {
        CheckedReadTransfer& transfer = fields.GetTransfer();
        stored.atMost1 = transfer.IsStoredVersionAtMost(1);
        stored.atMost3 = transfer.IsStoredVersionAtMost(3);
        stored.atMost4 = transfer.IsStoredVersionAtMost(4);
        stored.atMost5 = transfer.IsStoredVersionAtMost(5);
    }
    // Taken before the header is overwritten, so that the end of a read can tell which settings
    // really changed.
    const int32_t scalingBefore = h.scalingMode;
    const int32_t spaceBefore = h.moveWithTransform;
    const int32_t cullingBefore = h.cullingMode;

    TransferHeader(fields, stored);
    m_Modules->ForEachModuleInRecordOrder([&](const char* name, auto& module) {
        fields.Record(name, name, &module, [&] { module.TransferFields(fields); });
    });

    if constexpr (Fields::kReading)
    {
        ParticleSystemState& state = *m_State;
        // Worked out once the module records are in, and before the culling conversion below,
        // which depends on the result.
        state.procedural = ComputeProcedural();
        // While this is set, UpdateBounds does not use the closed-form box and measures the
        // particles instead.
        state.proceduralInvalid = true;
        if (h.scalingMode != scalingBefore || h.moveWithTransform != spaceBefore)
            state.transformChanged = true;
        if constexpr (Fields::kChecked)
        {
            InitialModule& initial = m_Modules->initial;
            // A stored multiplier of 0.5 switches the module on with a constant curve of 0.5; zero
            // or less leaves the module as it was read.
            if (stored.atMost1 && initial.legacyInheritVelocity > 0.0f)
            {
                m_Modules->inheritVelocity.enabled = true;
                m_Modules->inheritVelocity.curve.Reset(kMMCScalar, initial.legacyInheritVelocity);
            }
            // For records up to version 5 this replaces the culling mode the header has just read.
            // It has to come before the comparison below, which looks at the final mode.
            if (stored.atMost5)
                h.cullingMode = state.procedural ? kCullingPauseAndCatchup : kCullingAlwaysSimulate;
        }
        // Only a change into always-simulate clears the culled state; a system that already had
        // that mode is not touched.
        if (cullingBefore != kCullingAlwaysSimulate && h.cullingMode == kCullingAlwaysSimulate)
            state.culled = false;
    }
}

// The template bodies are visible only in this source file, so other files depend on the
// instantiations made here. A new kind of field pass needs its own line in the InitialModule list
// below.
NUVRO_DEFINE_FIELD_TRANSFERS(ParticleSystem)

#define NUVRO_INSTANTIATE_INITIAL_MODULE_TRANSFER(Fields) template void InitialModule::TransferFields(Fields&);
NUVRO_INSTANTIATE_INITIAL_MODULE_TRANSFER(TypeTreeFields)
NUVRO_INSTANTIATE_INITIAL_MODULE_TRANSFER(StreamWriteFields)
NUVRO_INSTANTIATE_INITIAL_MODULE_TRANSFER(StreamReadFields)
NUVRO_INSTANTIATE_INITIAL_MODULE_TRANSFER(CheckedReadFields)
NUVRO_INSTANTIATE_INITIAL_MODULE_TRANSFER(RemapFields)
#undef NUVRO_INSTANTIATE_INITIAL_MODULE_TRANSFER
