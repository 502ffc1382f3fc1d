/*
 * Draws listed shader variants ahead of use and moves the list to and from its stored form. WarmUp
 * checks the device, writes one chunk of zero vertices, sets its own matrices and hands each
 * shader that still resolves to WarmUpShader. That walks variants, subshaders and passes, applies
 * the matching passes and draws the shared chunk, plain or through WarmUpInstancedDraws. The chunk
 * must be filled and released before the first draw, and the matrices are put back after the last.
 * The warmed-up flag is set only by WarmUp, and the stored form leaves it out.
 */
#include "Runtime/Shaders/Material/ShaderVariantCollection.h"

#include <algorithm>
#include <cstring>
#include <type_traits>
#include <utility>
#include <vector>

#include "Runtime/BaseClasses/CoreTypeRegistration.h"
#include "Runtime/GfxDevice/DynamicVBO.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/InstancedDrawing.h"
#include "Runtime/GfxDevice/InstancingLayout.h"
#include "Runtime/GfxDevice/VertexDeclaration.h"
#include "Runtime/GfxDevice/VertexFormat.h"
#include "Runtime/Serialization/FieldTransfer.h"
#include "Runtime/Shaders/Asset/RuntimeShader.h"
#include "Runtime/Shaders/Asset/Shader.h"
#include "Runtime/Shaders/Asset/ShaderSubProgramLoader.h"
#include "Runtime/Shaders/ShaderPassContext.h"

TypeRecord ShaderVariantCollection::s_Type;

namespace
{
// Bounds the pass types WarmUpShader looks up: a variant with 15 or -1 is dropped before its
// shader's subshaders are walked.
constexpr int kHighestPassType = 14;
}

// Bit n of the mask selects channel n, and channels not selected stay as VertexChannelsInfo
// constructs them. Offsets are not packed together: mask 0x11 gives channel 0 at 0 and channel 4
// at 44, because the vertices in the chunk keep their full 60-byte stride.
VertexChannelsInfo ShaderVariantCollection::GetWarmUpVertexLayout(uint32_t channelMask)
{
    // Each offset is the end of the channel before it: the colour at 40 takes 4 bytes, so the next
    // channel starts at 44, and the last one ends at 52 + 8 = 60, which must stay equal to
    // kWarmUpVertexStride.
    static const ChannelInfo kChannels[] = {
        {0, 0, kVertexFormatFloat, 3}, {0, 12, kVertexFormatFloat, 3}, {0, 24, kVertexFormatFloat, 4},
        {0, 40, kVertexFormatColor, 4}, {0, 44, kVertexFormatFloat, 2}, {0, 52, kVertexFormatFloat, 2},
    };
    VertexChannelsInfo layout;
    for (int channel = 0; channel < int(sizeof(kChannels) / sizeof(kChannels[0])); ++channel)
        if (channelMask & (1u << channel))
            layout.channels[channel] = kChannels[channel];
    return layout;
}

// One body serves every transfer direction. The map is keyed by instance ID while the stored form
// holds references, so the data passes through a vector of reference and info pairs.
template<typename Fields>
void ShaderVariantCollection::TransferFields(Fields& fields)
{
    // Entries in map order; a read keeps the first entry of each shader.
    typedef std::pair<PPtr<Shader>, ShaderInfo> Entry;
    std::vector<Entry> entries;
    // A read starts from an empty vector; the other transfers start from what the map holds.
    if constexpr (!Fields::kReading)
    {
        for (const auto& shader : m_Shaders)
            entries.emplace_back(PPtr<Shader>(shader.first), shader.second);
    }
    fields.Array(
        "m_Shaders", entries,
        [&](Entry& entry) {
            fields.Record("data", "pair", &entry, [&] {
                fields.Reference("first", entry.first);
                fields.Record("second", "ShaderInfo", &entry.second, [&] {
                    fields.Array(
                        "variants", entry.second.variants,
                        [&](VariantInfo& variant) {
                            fields.Record("data", "VariantInfo", &variant, [&] {
                                core::string keywords;
                                if constexpr (!Fields::kReading)
                                    ShaderKeywordSet::ToString(variant.keywords, keywords);
                                fields.String("keywords", keywords);
                                // Keywords are stored as text, so a read can turn them into a set
                                // only after the string has arrived.
                                if constexpr (Fields::kReading)
                                    ShaderKeywordSet::FromString(keywords.c_str(), variant.keywords);
                                fields.Basic("passType", variant.passType);
                            });
                        },
                        "set");
                });
            });
        },
        "map");
    // Remapping may change the references, and their instance IDs are the map's keys, so the map
    // is rebuilt then as well as after a read. emplace leaves an existing key alone, which is why
    // the first of two entries for one shader stays.
    if constexpr (Fields::kReading || std::is_same_v<Fields, RemapFields>)
    {
        m_Shaders.clear();
        for (Entry& entry : entries)
            m_Shaders.emplace(entry.first.GetInstanceID(), std::move(entry.second));
    }
}

NUVRO_DEFINE_FIELD_TRANSFERS(ShaderVariantCollection)

void ShaderVariantCollection::WarmUp()
{
    if (m_WarmedUp)
        return;
    // An empty collection has nothing to prepare; any other is warmed up only once its
    // variants were drawn, so a device that cannot draw yet leaves it for a later call.
    if (m_Shaders.empty())
    {
        m_WarmedUp = true;
        return;
    }
    GfxDevice* device = GetUncheckedGfxDevice();
    if (device == nullptr)
        return;
    // A frame begun here is ended on every way out.
    const bool beganFrame = !device->IsInsideFrame();
    if (beganFrame)
        device->BeginFrame();
    // Either an existing dynamic buffer or a factory for one is enough to go on. Otherwise the
    // flag stays false, and the frame begun above is still ended below.
    if (device->IsValidState() && device->GetRenderer() != kGfxRendererNull && (device->HasDynamicVBO() || GetDynamicVBOFactory() != nullptr))
    {
        DynamicVBO& vbo = device->GetDynamicVBO();
        void* vertices = nullptr;
        void* indices = nullptr;
        // One chunk serves the whole warm-up: 3 vertices of 60 bytes, 180 bytes in all, and no
        // indices. If it cannot be had, the collection stays cold.
        if (vbo.GetChunk(kWarmUpVertexStride, kWarmUpVertexCount, 0, 0, &vertices, &indices))
        {
            std::memset(vertices, 0, kWarmUpVertexStride * kWarmUpVertexCount);
            vbo.ReleaseChunk(kWarmUpVertexCount, 0);

            // The device's matrices are replaced for the draws, so the caller's are kept here and
            // restored after the loop.
            const Matrix4x4f savedView = device->GetViewMatrix();
            const Matrix4x4f savedProjection = device->GetProjectionMatrix();
            Matrix4x4f projection;
            projection.SetOrtho(0, 1, 0, 1, -1, 100);
            device->SetProjectionMatrix(projection);
            device->SetViewMatrix(Matrix4x4f(Matrix4x4f::IdentityTag()));

            // WarmUpShader overwrites the keywords of this local context, so the global one is
            // copied rather than used directly.
            ShaderPassContext context;
            if (const ShaderPassContext* global = GetGlobalShaderPassContext())
                context.CopyFrom(*global);
            for (const auto& entry : m_Shaders)
            {
                // The ID may no longer lead to a shader, or the shader may have no runtime form.
                // Such an entry is skipped and does not keep the collection cold.
                Shader* shader = PPtr<Shader>(entry.first).Get();
                if (shader != nullptr && shader->GetRuntimeShader() != nullptr)
                    WarmUpShader(*shader, entry.second, context, vbo, *device);
            }
            device->SetViewMatrix(savedView);
            device->SetProjectionMatrix(savedProjection);
            m_WarmedUp = true;
        }
    }
    if (beganFrame)
        device->EndFrame();
}

// One variant may cause several draws: each normal pass of its type is applied, in all subshaders
// within the level of detail limit and not just the first that fits.
void ShaderVariantCollection::WarmUpShader(Shader& shader, const ShaderInfo& info, ShaderPassContext& context, DynamicVBO& vbo, GfxDevice& device)
{
    RuntimeShader& runtime = *shader.GetRuntimeShader();
    const int maximumLOD = Shader::GetGlobalMaximumLOD();
    for (const VariantInfo& variant : info.variants)
    {
        if (variant.passType < 0 || variant.passType > kHighestPassType)
            continue;
        for (int s = 0; s < runtime.GetSubShaderCount(); ++s)
        {
            const RuntimeSubShader& subShader = runtime.GetSubShader(s);
            if (subShader.m_LOD > maximumLOD)
                continue;
            for (int p = 0; p < subShader.GetPassCount(); ++p)
            {
                RuntimePass& pass = subShader.GetPass(p);
                if (pass.GetPassType() != variant.passType || pass.GetKind() != kRuntimePassNormal)
                    continue;
                // The keywords must be in the context before ApplyPass, which receives them
                // through it.
                context.keywords = variant.keywords;
                RuntimeSubProgram* programs[kRuntimeStageCount] = {};
                const uint32_t channels = pass.ApplyPass(0, &runtime.GetDefaultProperties(), context, &shader, programs);
                // The result is a channel mask, except that all bits set means there is nothing to
                // draw with.
                if (channels == 0xFFFFFFFFu)
                    continue;
                VertexDeclaration* declaration = device.GetVertexDeclaration(GetWarmUpVertexLayout(channels));
                // Without the keyword, an instancing variant in the pass and device support
                // together, the pass gets the single plain draw instead.
                if (variant.keywords.IsEnabled(kInstancingOnKeyword) && pass.m_HasInstancingVariant && IsInstancingSupported())
                {
                    // A stage without a program passes a null set, so the array keeps one slot per
                    // stage.
                    const GpuProgramParamSet* sets[kRuntimeStageCount] = {};
                    for (int stage = 0; stage < kRuntimeStageCount; ++stage)
                        sets[stage] = programs[stage] != nullptr ? &programs[stage]->info.params : nullptr;
                    WarmUpInstancedDraws(sets, kRuntimeStageCount, vbo, device, declaration);
                }
                else
                    vbo.DrawChunkWithDeclaration(declaration);
            }
        }
    }
}

void ShaderVariantCollection::WarmUpInstancedDraws(const GpuProgramParamSet* const* sets, int setCount, DynamicVBO& vbo, GfxDevice& device,
                                                   VertexDeclaration* declaration)
{
    // The instance counts a game's draws will use come in steps of 32 up to the largest
    // the pass's instancing buffers hold; each gets its own pipeline objects.
    InstancingLayout layout;
    layout.Build(sets, setCount);
    // Returning here leaves the device's instance count untouched, and the pass gets no draw.
    if (!layout.IsUsable() || layout.maxInstances == 0)
        return;
    const uint32_t largest = layout.maxInstances;
    PrimeInstancingBuffersForWarmup(layout, device);
    // Running to below largest + 32 lets the last step pass the maximum and be clamped. For 818
    // the counts are 32 to 800, then 832 clamped to 818; for 64 they are 32 and 64, with no
    // repeat.
    for (uint32_t count = 32; count < largest + 32; count += 32)
    {
        device.SetDrawInstanceCount(std::min(count, largest));
        vbo.DrawChunkWithDeclaration(declaration);
    }
    device.SetDrawInstanceCount(0);
}

void RegisterShaderVariantCollectionClass()
{
    RegisterObjectClass({&ShaderVariantCollection::s_Type, NamedObject::GetTypeStatic(), "ShaderVariantCollection", "", "Core", 200,
                         sizeof(ShaderVariantCollection), &ProduceObjectOfType<ShaderVariantCollection>});
}
