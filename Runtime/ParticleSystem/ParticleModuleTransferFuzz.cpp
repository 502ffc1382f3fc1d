// Treats arbitrary bytes as a stored particle module or force-field parameter block: the
// first byte picks the record (its low three bits and, above them, its high four bits
// times 8) and the reader (bit 3: checked read through the current type tree, else the
// fast stream read); the rest is the module's stream form. The module read is used as
// the update would use it and written back.

#include <cstddef>
#include <cstdint>

#include "Runtime/Math/Vector3.h"
#include "Runtime/ParticleSystem/ClampVelocityModule.h"
#include "Runtime/ParticleSystem/ColorModule.h"
#include "Runtime/ParticleSystem/EmissionModule.h"
#include "Runtime/ParticleSystem/ForceModule.h"
#include "Runtime/ParticleSystem/InheritVelocityModule.h"
#include "Runtime/ParticleSystem/InitialModule.h"
#include "Runtime/ParticleSystem/ParticleSpeed.h"
#include "Runtime/ParticleSystem/ParticleSystemForceField.h"
#include "Runtime/ParticleSystem/ParticleSystemParticles.h"
#include "Runtime/ParticleSystem/RotationBySpeedModule.h"
#include "Runtime/ParticleSystem/RotationModule.h"
#include "Runtime/ParticleSystem/ShapeModule.h"
#include "Runtime/ParticleSystem/SizeBySpeedModule.h"
#include "Runtime/ParticleSystem/SizeModule.h"
#include "Runtime/ParticleSystem/VelocityModule.h"
#include "Runtime/ParticleSystem/ParticleSystemReadOnlyState.h"
#include "Runtime/ParticleSystem/ParticleSystemState.h"
#include "Runtime/Serialization/FieldTransfer.h"
#include "Runtime/Serialization/MemoryCacheReader.h"

namespace
{
// Runs one input through a full cycle: a record is read, some of its methods are called and it is
// serialized again, with the output thrown away. The entry point prepares eight particles, decodes
// the first byte and enters one case of a switch, which creates a fresh object and hands it to
// ReadModule and later to WriteModule. Both helpers rely on the record's own TransferFields, so
// description, reading and writing follow the same field list. Results are not compared with
// anything; a run shows a problem only by crashing, asserting or tripping a sanitizer.
template<typename Module>
void ReadModule(Module& module, const char* typeName, bool checked, const uint8_t* data, size_t size)
{
    if (!checked)
    {
        // The stream form carries no names or types, so the bytes are taken strictly in field
        // order. No failure is reported back: with short input the caller goes on with the module
        // as the read left it.
        StreamReadTransfer reader(data, size);
        StreamReadFields fields(reader);
        module.TransferFields(fields);
        return;
    }
    // The stored tree is the current one, described by the fresh record itself.
    TypeTree tree;
    {
        // The builder lives in its own block, so it is gone before the tree is used. As the tree
        // states the current versions, the branches for older stored data are not entered on this
        // path.
        TypeTreeTransfer build(tree, 0);
        TypeTreeFields fields(build);
        fields.Record("Base", typeName, &module, [&] { module.TransferFields(fields); });
    }
    // The provider reads from a dynamic_array, so the input is copied. The array has to outlive
    // both the provider and the transfer.
    dynamic_array<uint8_t> bytes(data, data + size);
    MemoryCacheReader provider(bytes);
    CheckedReadTransfer transfer;
    transfer.Init(provider, tree.Root(), 0, bytes.size(), 0);
    CheckedReadFields fields(transfer);
    // The name and type match those of the tree's root record, so the stored fields are found
    // under the names the module asks for.
    fields.Record("Base", typeName, nullptr, [&] { module.TransferFields(fields); });
    // Ends the cached reading while the provider and its bytes still exist.
    transfer.GetCachedReader().End();
}

// Writes into a local buffer that is dropped on return; the point is to run the write visitor over
// whatever values the read and the calls left. The module is not const, because its field list
// also clamps members while writing.
template<typename Module>
void WriteModule(Module& module)
{
    StreamWriteTransfer writer;
    StreamWriteFields fields(writer);
    module.TransferFields(fields);
}
} // namespace

// The entry point libFuzzer looks up by this exact name with C linkage, called once per input. It
// keeps nothing between calls, so an input behaves the same when it is replayed alone.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Without a first byte there is no record to pick. A size of 1 goes on with an empty body,
    // which exercises reads that have no data at all.
    if (size < 1)
        return 0;
    const bool checked = (data[0] & 8) != 0;
    const uint8_t* body = data + 1;
    const size_t bodySize = size - 1;
    // Particles to run a read module over: every block of four inside the arrays.
    ParticleSystemParticles* particles = ParticleSystemParticles::Create();
    // Eight particles make two full blocks of four. The optional arrays are added up front for all
    // records, because the one chosen below may work on them.
    particles->Resize(8);
    particles->AddCurrentSize();
    particles->AddAngularVelocity();
    particles->AddSpeedMultiplier();
    particles->AddInheritedVelocity();
    particles->Add3DRotation();
    particles->AddAxisOfRotation();
    for (size_t i = 0; i < 8; ++i)
    {
        // Spreads the ages from 0 to 87.5 percent in steps of 12.5, so curves are sampled along
        // most of their length.
        particles->lifetimePercentage[i] = 12.5f * static_cast<float>(i);
        // An inverse of 0.5 means a start lifetime of 2 seconds.
        particles->inverseStartLifetime[i] = 0.5f;
        // Distinct but fixed seeds, from 0 to 6839, vary the random choices between particles and
        // keep a run repeatable.
        particles->randomSeed[i] = static_cast<uint32_t>(i * 977u);
        particles->velocity[0][i] = 3.0f;
        particles->startSize[0][i] = 1.0f;
    }
    const Matrix4x4f identity(Matrix4x4f::IdentityTag{});
    // The byte 0x12 has low bits 2 and high bits 1, giving 2 + 8 = 10, the clamp velocity module,
    // by stream read. 0x1A picks the same record with bit 3 set, so by checked read.
    const int record = (data[0] & 7) | ((data[0] >> 4) << 3);
    switch (record)
    {
        case 0:
        {
            EmissionModule module;
            ReadModule(module, "EmissionModule", checked, body, bodySize);
            ParticleSystemEmissionState state;
            // A fixed seed keeps the emission the same from run to run.
            state.Reset(7);
            const ParticleSystemEmissionData& emission = module.GetData();
            EmissionModule::EmitOverTime(state, emission, 0.0f, 0.5f, 5.0f);
            // Continues with the same state near the end of the cycle: 4.9 + 0.1 reaches the 5.0
            // passed last.
            EmissionModule::EmitOverTime(state, emission, 4.9f, 0.1f, 5.0f);
            EmissionModule::EmitOverDistance(state, emission, Vector3f(1.0f, 2.0f, 0.0f), 1.0f, 0.1f, 5.0f);
            EmissionModule::CheckBurstConsistency(module.GetData().bursts, 5.0f);
            WriteModule(module);
            break;
        }
        case 1:
        {
            ColorModule module;
            ReadModule(module, "ColorModule", checked, body, bodySize);
            uint32_t color = 0xFFFFFFFFu;
            // The empty braces zero the particle, so the colour depends only on the module that
            // was read.
            const ScriptParticle particle{};
            module.GetParticleColor(particle, color);
            WriteModule(module);
            break;
        }
        case 2:
        {
            ForceModule module;
            ReadModule(module, "ForceModule", checked, body, bodySize);
            module.CanIntegrate();
            WriteModule(module);
            break;
        }
        case 3:
        {
            SizeBySpeedModule module;
            ReadModule(module, "SizeBySpeedModule", checked, body, bodySize);
            Vector3f particleSize(1.0f, 1.0f, 1.0f);
            // The velocity has length 3, so the stored speed range decides where on the curves
            // this falls.
            module.GetParticleSize(Vector3f(0.0f, 3.0f, 0.0f), 11u, particleSize, true);
            WriteModule(module);
            break;
        }
        case 4:
        {
            RotationBySpeedModule module;
            ReadModule(module, "RotationBySpeedModule", checked, body, bodySize);
            float scale = 0.0f, offset = 0.0f;
            // The read has raised both bounds to at least 0 but has not ordered them, so equal and
            // descending pairs reach this call too.
            GetSpeedScaleOffset(module.range.x, module.range.y, scale, offset);
            WriteModule(module);
            break;
        }
        case 6:
        {
            InitialModule module;
            ReadModule(module, "InitialModule", checked, body, bodySize);
            ParticleSystemReadOnlyState header;
            ParticleSystemState state;
            // Covers all eight particles with a step of 0.02 seconds, using the gravity the module
            // itself returns.
            module.ApplyGravity(header, state, *particles, 0, 8, 0.02f, module.GetGravity(nullptr), true);
            WriteModule(module);
            break;
        }
        case 7:
        {
            InheritVelocityModule module;
            ReadModule(module, "InheritVelocityModule", checked, body, bodySize);
            module.Update(true, Vector3f(1.0f, 2.0f, 3.0f), *particles, 0, 8);
            WriteModule(module);
            break;
        }
        case 8:
        {
            SizeModule module;
            ReadModule(module, "SizeModule", checked, body, bodySize);
            // The block update and the single-particle evaluation below are separate entries to
            // the same curves, so both are run.
            module.Update(*particles, 0, 8);
            Vector3f sizes(1.0f, 1.0f, 1.0f);
            module.EvaluateParticleSize(5, 0.5f, 1.0f, true, sizes);
            WriteModule(module);
            break;
        }
        case 9:
        {
            RotationModule module;
            ReadModule(module, "RotationModule", checked, body, bodySize);
            module.Update(*particles, 0.5f, 0, 8);
            module.IntegrateFromBirth(*particles, 0.5f);
            WriteModule(module);
            break;
        }
        case 10:
        {
            ClampVelocityModule module;
            ReadModule(module, "ClampVelocityModule", checked, body, bodySize);
            module.UpdateParticles(false, identity, identity, *particles, 0, 8, 0.02f);
            WriteModule(module);
            break;
        }
        case 11:
        {
            VelocityModule module;
            ReadModule(module, "VelocityModule", checked, body, bodySize);
            // The space holds identity matrices and a unit scale, so the stored curves alone shape
            // the result. The two calls below share it.
            const VelocityModule::Space space{false, identity, identity, Vector3f(1.0f, 1.0f, 1.0f)};
            module.UpdateParticles(space, *particles, 0, 8, 0.02f);
            module.IntegrateFromBirth(space, *particles);
            Vector3f low, high;
            module.CalculateProceduralBounds(low, high, identity, 5.0f);
            WriteModule(module);
            break;
        }
        case 12:
        {
            ShapeModule module;
            ReadModule(module, "ShapeModule", checked, body, bodySize);
            // Seeding comes before the phases and the emission, so that the random draws repeat
            // for the same input.
            module.Seed(3);
            module.UpdatePhases(0.5f, 0.02f);
            module.EmitParticles(Vector3f(1.0f, 2.0f, 1.0f), *particles, 0.1f, 0.5f, identity, 1, true, 7);
            Vector3f low, high;
            float s0 = -1.0f, s1 = 2.0f;
            module.CalculateBounds(low, high, Vector3f(1.0f, 1.0f, 1.0f), s0, s1);
            WriteModule(module);
            break;
        }
        default:
        {
            // Record 5 and the numbers from 13 up land here, so no first byte is wasted. This
            // object comes from Create and not from the stack, and must be released by hand.
            ParticleSystemForceFieldParameters* parameters = ParticleSystemForceFieldParameters::Create(kMemParticles);
            ReadModule(*parameters, "ParticleSystemForceFieldParameters", checked, body, bodySize);
            parameters->CheckConsistency();
            WriteModule(*parameters);
            // Comes after the write, which still uses the object.
            parameters->Release();
            break;
        }
    }
    // The cases end in break, so they all reach this release, and the early return above happens
    // before the particles exist.
    particles->Release();
    return 0;
}
