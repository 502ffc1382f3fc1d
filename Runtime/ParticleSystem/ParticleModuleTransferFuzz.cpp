// Treats arbitrary bytes as a stored particle module or force-field parameter block: the
// first byte picks the record (low three bits) and the reader (bit 3: checked read through the current type tree,
// else the fast stream read); the rest is the module's stream form. The module read is
// used as the update would use it and written back.

#include <cstddef>
#include <cstdint>

#include "Runtime/Math/Vector3.h"
#include "Runtime/ParticleSystem/ColorModule.h"
#include "Runtime/ParticleSystem/EmissionModule.h"
#include "Runtime/ParticleSystem/ForceModule.h"
#include "Runtime/ParticleSystem/ParticleSpeed.h"
#include "Runtime/ParticleSystem/ParticleSystemForceField.h"
#include "Runtime/ParticleSystem/ParticleSystemParticles.h"
#include "Runtime/ParticleSystem/RotationBySpeedModule.h"
#include "Runtime/ParticleSystem/SizeBySpeedModule.h"
#include "Runtime/Serialization/FieldTransfer.h"
#include "Runtime/Serialization/MemoryCacheReader.h"

namespace
{
template<typename Module>
void ReadModule(Module& module, const char* typeName, bool checked, const uint8_t* data, size_t size)
{
    if (!checked)
    {
        StreamReadTransfer reader(data, size);
        StreamReadFields fields(reader);
        module.TransferFields(fields);
        return;
    }
    // The stored tree is the current one, described by the fresh record itself.
    TypeTree tree;
    {
        TypeTreeTransfer build(tree, 0);
        TypeTreeFields fields(build);
        fields.Record("Base", typeName, &module, [&] { module.TransferFields(fields); });
    }
    dynamic_array<uint8_t> bytes(data, data + size);
    MemoryCacheReader provider(bytes);
    CheckedReadTransfer transfer;
    transfer.Init(provider, tree.Root(), 0, bytes.size(), 0);
    CheckedReadFields fields(transfer);
    fields.Record("Base", typeName, nullptr, [&] { module.TransferFields(fields); });
    transfer.GetCachedReader().End();
}

template<typename Module>
void WriteModule(Module& module)
{
    StreamWriteTransfer writer;
    StreamWriteFields fields(writer);
    module.TransferFields(fields);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const bool checked = (data[0] & 8) != 0;
    const uint8_t* body = data + 1;
    const size_t bodySize = size - 1;
    switch (data[0] & 7)
    {
        case 0:
        {
            EmissionModule module;
            ReadModule(module, "EmissionModule", checked, body, bodySize);
            ParticleSystemEmissionState state;
            state.Reset(7);
            const ParticleSystemEmissionData& emission = module.GetData();
            EmissionModule::EmitOverTime(state, emission, 0.0f, 0.5f, 5.0f);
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
            module.GetParticleSize(Vector3f(0.0f, 3.0f, 0.0f), 11u, particleSize, true);
            WriteModule(module);
            break;
        }
        case 4:
        {
            RotationBySpeedModule module;
            ReadModule(module, "RotationBySpeedModule", checked, body, bodySize);
            float scale = 0.0f, offset = 0.0f;
            GetSpeedScaleOffset(module.range.x, module.range.y, scale, offset);
            WriteModule(module);
            break;
        }
        default:
        {
            ParticleSystemForceFieldParameters* parameters = ParticleSystemForceFieldParameters::Create(kMemParticles);
            ReadModule(*parameters, "ParticleSystemForceFieldParameters", checked, body, bodySize);
            parameters->CheckConsistency();
            WriteModule(*parameters);
            parameters->Release();
            break;
        }
    }
    return 0;
}
