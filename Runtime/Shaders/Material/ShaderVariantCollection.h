#pragma once
// ShaderVariantCollection: per shader, the variants (keyword set and pass type) the game
// wants compiled and uploaded before they are first needed. Warming a collection up
// applies each listed pass once with its keywords and draws a degenerate triangle, so the
// device makes its pipeline objects when the game chooses. A collection warms up once.
//
// Stored form after the name: "m_Shaders", a map from shader reference to "ShaderInfo",
// whose "variants" is a set of "VariantInfo": "keywords" (names separated by blanks, in
// registry order when written) and "passType" (int). The first entry of a shader wins.

#include <cstdint>
#include <map>

#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Serialization/TransferFwd.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Utilities/dynamic_array.h"

class DynamicVBO;
class GfxDevice;
class GpuProgramParamSet;
class VertexDeclaration;
struct VertexChannelsInfo;
class Shader;
struct ShaderPassContext;

class ShaderVariantCollection : public NamedObject
{
public:
    typedef NamedObject Super;

    struct VariantInfo
    {
        ShaderKeywordSet keywords;
        int32_t passType = 0; // 0-14 name pass types; others never match a pass
    };
    struct ShaderInfo
    {
        dynamic_array<VariantInfo> variants{kMemShader};
    };
    // Every vertex the warm-up draws is this many zero bytes (the first six channels).
    static constexpr uint32_t kWarmUpVertexStride = 60;
    static constexpr uint32_t kWarmUpVertexCount = 3;

    ShaderVariantCollection(MemLabelId label, int creationMode) : NamedObject(label, creationMode) {}
    const TypeRecord* GetTypeInfo() const override { return GetTypeStatic(); }
    static TypeRecord s_Type;
    static const TypeRecord* GetTypeStatic() { return &s_Type; }

    NUVRO_DECLARE_FIELD_TRANSFERS;

    // Applies and draws every listed variant once in the collection's life; later calls do
    // nothing. Without a device that can draw (none, the null device, no dynamic vertex
    // buffer) nothing is drawn and the collection stays cold, so a later call warms it up;
    // an empty collection counts as warmed up at once.
    void WarmUp();
    bool IsWarmedUp() const { return m_WarmedUp; }
    // The warm-up vertex's layout (position, normal, tangent, colour and two texture
    // coordinate sets in their default formats, 60 bytes) cut to the channels a pass reads.
    static VertexChannelsInfo GetWarmUpVertexLayout(uint32_t channelMask);

    // Adds the variant; a shader's entry is made when it has none.
    void AddVariant(int32_t shaderInstanceID, const VariantInfo& variant) { m_Shaders[shaderInstanceID].variants.push_back(variant); }
    const std::map<int32_t, ShaderInfo>& GetShaders() const { return m_Shaders; }
    // The instanced part of a warm-up: draws the chunk once per instance count from 32 in
    // steps of 32 up to the largest the applied programs' instancing layout carries (the
    // last step clamped to it), then sets the device's count back to 0.
    static void WarmUpInstancedDraws(const GpuProgramParamSet* const* sets, int setCount, DynamicVBO& vbo, GfxDevice& device, VertexDeclaration* declaration);

private:
    void WarmUpShader(Shader& shader, const ShaderInfo& info, ShaderPassContext& context, DynamicVBO& vbo, GfxDevice& device);

    std::map<int32_t, ShaderInfo> m_Shaders; // by shader instance ID
    bool m_WarmedUp = false;
};

// Registers the class (ID 200).
void RegisterShaderVariantCollectionClass();
