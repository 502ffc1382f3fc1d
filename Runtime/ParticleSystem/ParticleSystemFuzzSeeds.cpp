/*
 * Builds starting inputs for four fuzz targets by filling particle objects with chosen values and
 * saving their serialized bytes. Each seed is one selector byte followed by the stream form of a
 * value, a module or a whole object, so a target can read that byte first and then decode the
 * rest. Curves, gradients and single modules go through StreamWriteTransfer, while the system and
 * renderer writers create real objects and take their record from StoredObjectBytes. The public
 * function at the end runs the three writers on the same root, and they share no other state.
 */
#include "Runtime/ParticleSystem/ParticleSystemFuzzSeeds.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "Platform/TestSupport/FuzzSeedFolder.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/ParticleSystem/ClampVelocityModule.h"
#include "Runtime/ParticleSystem/ColorModule.h"
#include "Runtime/ParticleSystem/EmissionModule.h"
#include "Runtime/ParticleSystem/ForceModule.h"
#include "Runtime/ParticleSystem/InheritVelocityModule.h"
#include "Runtime/ParticleSystem/InitialModule.h"
#include "Runtime/ParticleSystem/MinMaxCurve.h"
#include "Runtime/ParticleSystem/MinMaxGradient.h"
#include "Runtime/ParticleSystem/ParticleSystem.h"
#include "Runtime/ParticleSystem/ParticleSystemForceField.h"
#include "Runtime/ParticleSystem/ParticleSystemModuleSet.h"
#include "Runtime/ParticleSystem/ParticleSystemReadOnlyState.h"
#include "Runtime/ParticleSystem/ParticleSystemRenderer.h"
#include "Runtime/ParticleSystem/RotationBySpeedModule.h"
#include "Runtime/ParticleSystem/RotationModule.h"
#include "Runtime/ParticleSystem/ShapeModule.h"
#include "Runtime/ParticleSystem/SizeBySpeedModule.h"
#include "Runtime/ParticleSystem/SizeModule.h"
#include "Runtime/ParticleSystem/VelocityModule.h"
#include "Runtime/Serialization/FieldTransfer.h"
#include "Runtime/Serialization/SerializationFuzzSeeds.h"
#include "Runtime/Serialization/StreamTransfer.h"

namespace
{
// Values are written with TransferWrite and modules with TransferFields. They go to two seed
// folders because the selector byte is laid out differently for the two targets.
void WriteParticleValueSeeds(const std::filesystem::path& root)
{
    const FuzzSeedFolder seeds(root, "Runtime/ParticleSystem", "MinMaxValueTransferFuzz");
    // A kind byte (even: curve, odd: gradient), then the value's stream form.
    auto add = [&](const std::string& name, uint8_t kind, auto write) {
        StreamWriteTransfer writer;
        write(writer);
        // The selector has to be the first byte; the stream follows it unchanged.
        FuzzSeedBytes bytes = {kind};
        bytes.insert(bytes.end(), writer.GetData().begin(), writer.GetData().end());
        seeds.Add(name, bytes);
    };
    // The states are listed by hand, so a state added to the enum gets no seed until it is added
    // here as well. The same goes for the gradient states below.
    for (MinMaxCurveState state : {kMMCScalar, kMMCCurve, kMMCTwoCurves, kMMCTwoConstants})
    {
        MinMaxCurve curve;
        curve.Reset(state, 2.5f);
        if (state == kMMCCurve)
        {
            // The key times rise from 0 to 1 and the values swing from 1 to -1, so this curve
            // crosses zero between 0.2 and 0.7. The end pointer passed below is one past the last
            // key and must follow the array's length.
            const Keyframe keys[4] = {Keyframe(0, 0), Keyframe(0.2f, 1), Keyframe(0.7f, -1), Keyframe(1, 0)};
            curve.GetOrCreateMaxCurve().AssignKeys(keys, keys + 4);
        }
        add("curve-state-" + FuzzSeedFolder::Number(unsigned(state)), 0, [&](StreamWriteTransfer& w) { curve.TransferWrite(w); });
    }
    for (MinMaxGradientState state : {kMMGColor, kMMGGradient, kMMGTwoColors, kMMGTwoGradients, kMMGRandomColor})
    {
        MinMaxGradient gradient;
        gradient.Reset(state);
        add("gradient-state-" + FuzzSeedFolder::Number(unsigned(state)), 1, [&](StreamWriteTransfer& w) { gradient.TransferWrite(w); });
    }

    // Particle modules: a kind byte (module in the low three bits and the high four, bit 3
    // the checked read), then the module's stream form.
    const FuzzSeedFolder modules(root, "Runtime/ParticleSystem", "ParticleModuleTransferFuzz");
    // Serializes the module once and adds the same bytes under two selectors, so the fast and the
    // checked read start from identical data.
    auto addModule = [&](const std::string& name, uint8_t kind, auto& module) {
        StreamWriteTransfer writer;
        StreamWriteFields fields(writer);
        module.TransferFields(fields);
        for (uint8_t reader : {uint8_t(0), uint8_t(8)})
        {
            // Bit 3 is kept free for the reader, so kinds of 8 and up carry on in bit 4. Kind 12
            // gives 4 | 16 = 0x14 for the fast read and 0x1C for the checked one; kind 5 gives
            // 0x05 and 0x0D.
            const uint8_t kindByte = uint8_t((kind & 7) | ((kind >> 3) << 4) | reader);
            FuzzSeedBytes bytes = {kindByte};
            bytes.insert(bytes.end(), writer.GetData().begin(), writer.GetData().end());
            modules.Add(name + (reader != 0 ? "-checked" : "-fast"), bytes);
        }
    };
    EmissionModule emission;
    ParticleSystemEmissionData& emissionData = emission.GetData();
    // Matches the two burst entries filled in below.
    emissionData.burstCount = 2;
    emissionData.bursts[0].time = 0.2f;
    emissionData.bursts[0].cycleCount = 3;
    emissionData.bursts[1].countCurve.Reset(kMMCTwoConstants, 6.0f);
    // Reset gives the curve its 6, and this sets the other constant to 2, so the two bounds differ
    // in the stream.
    emissionData.bursts[1].countCurve.SetMinScalar(2.0f);
    emissionData.rateOverDistance.Reset(kMMCCurve, 2.0f);
    // The number is the module kind packed into the selector. It has to agree with the fuzz
    // target's own numbering, and the kinds 0 to 12 are used once each here.
    addModule("emission", 0, emission);
    ColorModule color;
    color.gradient.Reset(kMMGGradient);
    addModule("color", 1, color);
    ForceModule force;
    force.x.Reset(kMMCTwoCurves, 3.0f);
    force.randomizePerFrame = true;
    addModule("force", 2, force);
    SizeBySpeedModule size;
    size.separateAxes = true;
    addModule("size-by-speed", 3, size);
    RotationBySpeedModule rotation;
    rotation.curve.Reset(kMMCCurve, 1.0f);
    addModule("rotation-by-speed", 4, rotation);
    // Unlike the modules around it, this object comes from Create and is given back with Release,
    // so its seed has to be written before the release.
    ParticleSystemForceFieldParameters* forceField = ParticleSystemForceFieldParameters::Create(kMemParticles);
    forceField->m_DragCurve.Reset(kMMCTwoCurves, 2.0f);
    forceField->m_VectorFieldSpeedCurve.Reset(kMMCCurve, 0.5f);
    addModule("force-field", 5, *forceField);
    forceField->Release();
    InitialModule initial;
    initial.gravityModifier.Reset(kMMCTwoConstants, 1.0f);
    initial.startLifetime.Reset(kMMCCurve, 2.0f);
    addModule("initial", 6, initial);
    InheritVelocityModule inherit;
    inherit.mode = InheritVelocityModule::kModeInitial;
    inherit.curve.Reset(kMMCTwoCurves, 0.5f);
    addModule("inherit-velocity", 7, inherit);
    SizeModule sizeOverLifetime;
    sizeOverLifetime.separateAxes = true;
    sizeOverLifetime.y.Reset(kMMCTwoConstants, 2.0f);
    addModule("size", 8, sizeOverLifetime);
    RotationModule rotationOverLifetime;
    rotationOverLifetime.separateAxes = true;
    rotationOverLifetime.x.Reset(kMMCTwoCurves, 1.0f);
    addModule("rotation", 9, rotationOverLifetime);
    ClampVelocityModule limit;
    limit.dampen = 0.5f;
    limit.separateAxis = true;
    limit.drag.Reset(kMMCCurve, 0.5f);
    addModule("limit-velocity", 10, limit);
    VelocityModule velocity;
    velocity.x.Reset(kMMCCurve, 1.0f);
    velocity.y.Reset(kMMCCurve, 2.0f);
    velocity.z.Reset(kMMCCurve, 3.0f);
    velocity.orbitalY.Reset(kMMCTwoConstants, 1.0f);
    velocity.speedModifier.Reset(kMMCCurve, 2.0f);
    addModule("velocity", 11, velocity);
    ShapeModule shape;
    shape.type = kShapeDonut;
    shape.arc.mode = kMultiModeLoop;
    shape.arc.speed.Reset(kMMCCurve, 2.0f);
    shape.m_MeshSpawn.spread = 0.5f;
    shape.m_Mesh.SetInstanceID(0);
    addModule("shape", 12, shape);
}

// Builds the same system once per byte order, so the two seeds differ in how they are encoded and
// not in what they hold.
void WriteParticleSystemSeeds(const std::filesystem::path& root)
{
    const FuzzSeedFolder seeds(root, "Runtime/ParticleSystem", "ParticleSystemReadFuzz");
    // The first byte's bit 0 picks the byte order; the rest is the system's record.
    for (bool bigEndian : {false, true})
    {
        ParticleSystem* system = NewObject<ParticleSystem>();
        ParticleSystemReadOnlyState& header = system->GetReadOnlyState();
        // With automatic seeding off and a fixed seed set, the stored seed value is the same from
        // run to run.
        header.autoRandomSeed = false;
        header.randomSeed = 12;
        header.ringBufferMode = 2;
        header.startDelay.Reset(kMMCCurve, 0.5f);
        ParticleSystemModuleSet& modules = system->GetModules();
        modules.initial.startColor.Reset(kMMGTwoGradients);
        modules.initial.size3D = true;
        modules.emission.GetData().burstCount = 1;
        modules.force.enabled = true;
        modules.force.x.Reset(kMMCTwoCurves, 2.0f);
        modules.size.enabled = true;
        modules.velocity.enabled = true;
        modules.velocity.orbitalZ.Reset(kMMCCurve, 1.0f);
        modules.clampVelocity.enabled = true;
        modules.clampVelocity.dampen = 0.25f;
        // This bit and the flag passed to StoredObjectBytes must agree, or the target would decode
        // the record in the wrong byte order.
        FuzzSeedBytes bytes = {uint8_t(bigEndian ? 1 : 0)};
        const FuzzSeedBytes stream = StoredObjectBytes(*system, bigEndian);
        bytes.insert(bytes.end(), stream.begin(), stream.end());
        seeds.Add(bigEndian ? "system-big" : "system-little", bytes);
        // The record is already held in stream, so the object can go. Without this call each pass
        // of the loop would leave an object behind.
        Object::DestroyPersistentAware(system);
    }
}

void WriteParticleRendererSeeds(const std::filesystem::path& root)
{
    const FuzzSeedFolder seeds(root, "Runtime/ParticleSystem", "ParticleSystemRendererReadFuzz");
    // The first byte's bit 0 picks the byte order; the rest is the renderer's record.
    for (bool bigEndian : {false, true})
    {
        ParticleSystemRenderer* renderer = NewObject<ParticleSystemRenderer>();
        renderer->renderMode = ParticleSystemRenderer::kRenderStretch;
        renderer->pivot = Vector3f(1.0f, 2.0f, 3.0f);
        renderer->maskInteraction = 1;
        // The count passed to SetVertexStreams has to match this array's length.
        const uint8_t streams[6] = {0, 1, 3, 4, 25, 27};
        renderer->SetVertexStreams(streams, 6);
        FuzzSeedBytes bytes = {uint8_t(bigEndian ? 1 : 0)};
        const FuzzSeedBytes stream = StoredObjectBytes(*renderer, bigEndian);
        bytes.insert(bytes.end(), stream.begin(), stream.end());
        seeds.Add(bigEndian ? "renderer-big" : "renderer-little", bytes);
        Object::DestroyPersistentAware(renderer);
    }
}
}  // namespace

// The three calls write to different seed folders, so their order does not matter.
void WriteParticleSystemFuzzSeeds(const std::filesystem::path& root)
{
    WriteParticleValueSeeds(root);
    WriteParticleSystemSeeds(root);
    WriteParticleRendererSeeds(root);
}
