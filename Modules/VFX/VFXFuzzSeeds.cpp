/*
 * Builds one small effect asset in memory and stores it as four fuzz seeds. The asset's tables
 * refer to each other by index, so entries have to be appended in the order the indices assume.
 * Each seed is one mode byte followed by the serialized asset.
 */
#include "Modules/VFX/VFXFuzzSeeds.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "Modules/VFX/Public/VisualEffectAsset.h"
#include "Platform/TestSupport/FuzzSeedFolder.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Serialization/SerializationFuzzSeeds.h"
#include "Runtime/Shaders/FastPropertyName.h"

namespace
{
// A compiled effect behind the target's mode byte (bit 0 big-endian, bit 1 the checked read):
// expressions with defaults, exposed names, a CPU and a GPU buffer, an event and a spawner.
void WriteVisualEffectAssetSeeds(const std::filesystem::path& root)
{
    const FuzzSeedFolder seeds(root, "Modules/VFX", "VisualEffectAssetFuzz");
    VisualEffectAsset* asset = NewObject<VisualEffectAsset>();
    asset->SetName("Seed");
    VisualEffectInfo& infos = asset->GetInfos();
    infos.m_RuntimeVersion = kVFXRuntimeVersion;
    VFXExpression rate;
    rate.op = 1;
    rate.valueIndex = 0;
    rate.data[3] = VFXValueType::kFloat;
    // The copy keeps the op and the remaining data words of the first expression; just the value
    // slot and the value type differ.
    VFXExpression curve = rate;
    curve.valueIndex = 1;
    curve.data[3] = VFXValueType::kAnimationCurve;
    infos.m_Expressions.m_Expressions.push_back(rate);
    infos.m_Expressions.m_Expressions.push_back(curve);
    infos.m_PropertySheet.m_Float.push_back({10.0f, 0});
    // Ties the curve to the expression at position 1, which is the curve expression pushed second
    // above.
    infos.m_PropertySheet.m_AnimationCurve.emplace_back().m_ExpressionIndex = 1;
    infos.m_ExposedExpressions.push_back({GetPropertyNameID("Rate"), 0});
    infos.m_ExposedExpressions.push_back({GetPropertyNameID("Size"), 1});
    VFXCPUBufferDesc& cpu = infos.m_CPUBuffers.emplace_back();
    cpu.layout.push_back({GetPropertyNameID("spawnCount"), VFXValueType::kFloat, {0, 0, 0}});
    cpu.capacity = 1;
    cpu.stride = 1;
    VFXGPUBufferDesc& gpu = infos.m_Buffers.emplace_back();
    gpu.layout.push_back({GetPropertyNameID("position"), VFXValueType::kVector3f, {0, 3, 0}});
    gpu.capacity = 16;
    gpu.size = 48;
    gpu.stride = 4;
    infos.m_Events.emplace_back().name = GetPropertyNameID("OnPlay");
    // Position 0 is the system appended just below, the sole one in this asset.
    infos.m_Events.back().playSystems.push_back(0);
    VFXSystemDesc& system = asset->GetSystems().emplace_back();
    system.buffers.push_back({GetPropertyNameID("spawner_output"), 0});
    system.tasks.emplace_back().type = kVFXSpawnerConstantRate;
    system.tasks.back().values.push_back({GetPropertyNameID("Rate"), 0});
    // Modes 0 to 3 give little, big, little-checked and big-checked. Bit 1 changes the mode byte
    // and the seed's name but not how the asset is stored, so modes 0 and 2 carry the same kind of
    // stream.
    for (uint8_t mode = 0; mode < 4; ++mode)
    {
        FuzzSeedBytes seed(1, mode);
        const FuzzSeedBytes stream = StoredObjectBytes(*asset, (mode & 1) != 0);
        seed.insert(seed.end(), stream.begin(), stream.end());
        seeds.Add(std::string("effect") + ((mode & 1) != 0 ? "-big" : "-little") + ((mode & 2) != 0 ? "-checked" : ""), seed);
    }
    // The asset is serialized anew in each pass, so it has to live until the loop ends.
    Object::DestroyPersistentAware(asset);
}
}  // namespace

void WriteVFXFuzzSeeds(const std::filesystem::path& root)
{
    WriteVisualEffectAssetSeeds(root);
}
