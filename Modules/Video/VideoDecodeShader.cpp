/*
 * Looks up the passes of one hidden material by name and draws with them, either converting frames
 * into a render texture or compositing a finished frame as a quad. Material, pass table and
 * composite entry live in one shared state and are built on first use, so a draw can be what
 * triggers the shader lookup. The plane blits layer: the three-plane call binds its third texture
 * and calls the two-plane one, which binds the second and calls the plain blit. Since every pass
 * shares that material, values set by one draw stay for the next unless overwritten. Release
 * resets the whole state, after which the next use builds again.
 */
#include "Modules/Video/VideoDecodeShader.h"

#include <array>
#include <cctype>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Graphics/GraphicsBlit.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Shaders/Asset/RuntimeShader.h"
#include "Runtime/Shaders/Asset/ScriptMapper.h"
#include "Runtime/Shaders/Asset/Shader.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Material/Material.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Utilities/Word.h"

namespace
{
// Hidden, not saved, not editable.
constexpr uint32_t kVideoMaterialHideFlags = 61;
// Draw into the target and bind the source as "_MainTex".
constexpr uint32_t kVideoBlitFlags = kBlitSetRenderTarget | kBlitBindMainTexture;

// The position is the entry number, so the order must match VideoDecodePassEntry: index 5, for
// example, is kVideoDecodeFlipSemiPlanarYCbCrToRGB1. Null names, entries 7 to 12, give empty
// passes without a lookup or an error.
constexpr const char* kVideoDecodePassNames[kVideoDecodePassCount] = {
    "YCbCr_TO_RGB1",     "YCbCrA_TO_RGBAFull", "YCbCrA_TO_RGBA", "Flip_RGBA_To_RGBA", "Flip_RGBASplit_To_RGBA", "Flip_SemiPlanarYCbCr_To_RGB1",
    "Flip_SemiPlanarYCbCrA_To_RGBA", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
};
constexpr const char* kVideoCompositePassName = "Composite_RGBA_TO_RGBA";

// Holds instance IDs rather than pointers, with 0 for none, so a destroyed material can be noticed
// when its ID is resolved again.
struct VideoDecodeMaterial
{
    int32_t shader = 0;
    int32_t mode = 1;
    int32_t material = 0;
};

// The three flags record that a build was attempted, not that it succeeded. A missing shader or
// pass is therefore reported once and not searched for again until the state is reset.
struct VideoDecodeState
{
    VideoDecodeMaterial holder;
    bool holderMade = false;
    std::array<VideoDecodePass, kVideoDecodePassCount> passes{};
    bool passesBuilt = false;
    VideoDecodePass composite;
    bool compositeBuilt = false;
};

VideoDecodeState& State()
{
    static VideoDecodeState state;
    return state;
}

// Null for ID 0, for an ID that no longer resolves and for an object that isn't a Material.
Material* MaterialOf(int32_t instanceID)
{
    Object* object = instanceID != 0 ? Object::IDToPointer(instanceID) : nullptr;
    return object != nullptr && object->Is<Material>() ? static_cast<Material*>(object) : nullptr;
}

Shader* ShaderOfMaterial(Material* material) { return material != nullptr ? material->GetShader() : nullptr; }

void MakeHolder(VideoDecodeMaterial& holder)
{
    ScriptMapper* mapper = GetScriptMapperPtr();
    Shader* shader = mapper != nullptr ? mapper->FindShader(kVideoDecodeShaderName) : nullptr;
    holder.shader = shader != nullptr ? shader->GetInstanceID() : 0;
    holder.material = 0;
    // The material needs a shader with at least one pass.
    RuntimeShader* runtime = shader != nullptr ? shader->GetRuntimeShader() : nullptr;
    // Checked in this order because GetSubShader(0) needs at least one subshader.
    const bool hasPass = runtime != nullptr && runtime->GetSubShaderCount() > 0 && runtime->GetSubShader(0).GetPassCount() >= 1;
    Material* material = hasPass ? Material::CreateMaterial(shader, kVideoMaterialHideFlags) : nullptr;
    if (material == nullptr)
    {
        // holder.material is still 0 here, so every later pass lookup comes out empty.
        ErrorString(FormatString("Could not find material %s", kVideoDecodeShaderName).c_str());
        return;
    }
    holder.material = material->GetInstanceID();
    Shader* materialShader = material->GetShader();
    if (materialShader == nullptr)
        ErrorString(FormatString("Material %s contains no shader.", kVideoDecodeShaderName).c_str());
    else if (materialShader->GetRuntimeShader() == nullptr)
        ErrorString(FormatString("Shader %s in material %s contains no internal shader.", materialShader->GetName(), kVideoDecodeShaderName).c_str());
}

VideoDecodeMaterial& Holder()
{
    VideoDecodeState& state = State();
    if (!state.holderMade)
    {
        // Set before the attempt, so a failed one also counts as made and its error isn't repeated
        // for each pass looked up.
        state.holderMade = true;
        MakeHolder(state.holder);
    }
    return state.holder;
}

bool SameNameIgnoringCase(const char* a, const char* b)
{
    // The casts matter because toupper is undefined for negative char values other than EOF.
    for (; *a != '\0' && *b != '\0'; ++a, ++b)
        if (std::toupper(static_cast<unsigned char>(*a)) != std::toupper(static_cast<unsigned char>(*b)))
            return false;
    // The loop stops at the end of the shorter name, so this is true only if both ended: "Flip"
    // against "Flip_RGBA" compares the terminator with '_' and fails.
    return *a == *b;
}

// Searches the first subshader only, and the first matching name wins; the index returned counts
// within that subshader. With no material, shader or match, the error is logged and the result is
// pass -1 with a null material.
VideoDecodePass FindVideoDecodePass(const VideoDecodeMaterial& holder, const char* name)
{
    VideoDecodePass result;
    Material* material = MaterialOf(holder.material);
    Shader* shader = ShaderOfMaterial(material);
    RuntimeShader* runtime = shader != nullptr ? shader->GetRuntimeShader() : nullptr;
    if (runtime != nullptr && runtime->GetSubShaderCount() > 0)
    {
        const RuntimeSubShader& subShader = runtime->GetSubShader(0);
        for (int pass = 0; pass < subShader.GetPassCount(); ++pass)
            if (SameNameIgnoringCase(subShader.GetPass(pass).m_Name.c_str(), name))
                return {pass, material};
    }
    ErrorString(FormatString("Could not find video decode shader pass %s in shader %s", name, shader != nullptr ? shader->GetName() : "<not found>").c_str());
    return result;
}

void BuildPassTable()
{
    VideoDecodeState& state = State();
    if (state.passesBuilt)
        return;
    state.passesBuilt = true;
    const VideoDecodeMaterial& holder = Holder();
    for (int entry = 0; entry < kVideoDecodePassCount; ++entry)
        state.passes[entry] = kVideoDecodePassNames[entry] != nullptr ? FindVideoDecodePass(holder, kVideoDecodePassNames[entry]) : VideoDecodePass();
}

// Has its own flag, apart from the table's, so that decoding alone neither looks up the composite
// pass nor reports it missing.
void BuildCompositePass()
{
    VideoDecodeState& state = State();
    if (state.compositeBuilt)
        return;
    state.compositeBuilt = true;
    state.composite = FindVideoDecodePass(Holder(), kVideoCompositePassName);
}

// An entry whose material was destroyed behind the table's back counts as empty.
bool IsUsable(const VideoDecodePass& entry) { return entry.material != nullptr && entry.pass >= 0 && MaterialOf(State().holder.material) == entry.material; }

int32_t TextureIDOf(Texture* texture) { return texture != nullptr ? texture->GetInstanceID() : 0; }
} // namespace

// Returns a copy holding a raw material pointer, which must not be kept across
// ReleaseVideoDecodeResources. The table is built even when the entry is out of range.
VideoDecodePass GetVideoDecodePass(int32_t entry)
{
    BuildPassTable();
    if (entry < 0 || entry >= kVideoDecodePassCount)
        return {};
    return State().passes[entry];
}

VideoDecodePass GetVideoCompositePass()
{
    BuildCompositePass();
    return State().composite;
}

bool IsVideoDecodeAvailable()
{
    // The first call may build the table and log the missing shader or passes.
    const VideoDecodePass entry = GetVideoDecodePass(kVideoDecodeYCbCrToRGB1);
    return entry.material != nullptr && MaterialOf(State().holder.material) == entry.material;
}

void PreloadVideoDecodePasses()
{
    BuildPassTable();
    BuildCompositePass();
}

void ReleaseVideoDecodeResources()
{
    VideoDecodeState& state = State();
    if (Material* material = MaterialOf(state.holder.material))
        Object::DestroyPersistentAware(material);
    // Clears the build flags together with the entries, so no stored pass still points at the
    // destroyed material. The ID had to be read before this.
    state = VideoDecodeState();
}

// The other entries, the composite pass and the material stay as they are, whatever the event.
void OnVideoDecodeDeviceEvent(int)
{
    if (!State().passesBuilt)
        return;
    State().passes[7] = VideoDecodePass();
    State().passes[8] = VideoDecodePass();
}

bool BlitWithVideoDecodePass(int32_t entry, Texture* source, RenderTexture* target, const Vector2f& scale, const Vector2f& offset)
{
    const VideoDecodePass pass = GetVideoDecodePass(entry);
    if (!IsUsable(pass))
        return false;
    // DrawVideoComposite leaves its alpha and eye offset on this same material. Without these
    // resets, a conversion after a composite at alpha 0.25 would run with 0.25.
    pass.material->SetFloat(GetPropertyNameID("_AlphaParam"), 1.0f);
    pass.material->SetVector(GetPropertyNameID("_RightEyeUVOffset"), Vector4f(0.0f, 0.0f, 0.0f, 0.0f));
    if (target != nullptr)
        target->DiscardContents(true, true);
    // Remembered before the blit, whose flags make it set the render target.
    RenderTexture* previous = RenderTexture::GetActive();
    if (const auto blit = GetGraphicsBlitFunctions().blitWithMaterial)
        blit(source, target, -1, pass.material->GetInstanceID(), pass.pass, kVideoBlitFlags, -1, scale, offset, nullptr);
    RenderTexture::SetActive(previous, 0, -1, 0, 0);
    return true;
}

bool BlitVideoPlanes(int32_t entry, Texture* first, Texture* second, RenderTexture* target)
{
    const VideoDecodePass pass = GetVideoDecodePass(entry);
    if (!IsUsable(pass))
        return false;
    // A null plane becomes ID 0, which clears the binding left by an earlier blit.
    pass.material->SetTexture(GetPropertyNameID("_SecondTex"), TextureIDOf(second));
    return BlitWithVideoDecodePass(entry, first, target, Vector2f(1.0f, 1.0f), Vector2f(0.0f, 0.0f));
}

bool BlitVideoPlanes3(int32_t entry, Texture* first, Texture* second, Texture* third, RenderTexture* target)
{
    const VideoDecodePass pass = GetVideoDecodePass(entry);
    if (!IsUsable(pass))
        return false;
    // Other entries leave "_ThirdTex" as the last planar blit set it.
    if (entry >= kVideoDecodeYCbCrToRGB1 && entry <= kVideoDecodeYCbCrAToRGBA)
        pass.material->SetTexture(GetPropertyNameID("_ThirdTex"), TextureIDOf(third));
    return BlitVideoPlanes(entry, first, second, target);
}

// The passed UV rectangle covers the whole frame, both eyes included; it is narrowed here to the
// left eye's half.
bool DrawVideoComposite(Texture* source, int32_t layout, float xMin, float yMin, float xMax, float yMax, float z, float uMin, float vMin, float uMax,
                        float vMax, float alpha)
{
    const VideoDecodePass pass = GetVideoCompositePass();
    ShaderPassContext* context = GetGlobalShaderPassContext();
    if (!IsUsable(pass) || context == nullptr || !HasGfxDevice())
        return false;
    Material& material = *pass.material;
    const int32_t mainTex = GetPropertyNameID("_MainTex");
    material.SetTexture(mainTex, TextureIDOf(source));
    material.SetFloat(GetPropertyNameID("_AlphaParam"), alpha);

    // The left eye samples the left (or upper) half; the shader adds the offset for the
    // right eye.
    Vector4f offset(0.0f, 0.0f, 0.0f, 0.0f);
    if (layout == kVideoStereoSideBySide)
    {
        // The offset is taken from the full width before uMax is cut: u from 0 to 1 gives offset
        // 0.5 and a quad sampling 0 to 0.5, with the right eye at 0.5 to 1.
        offset.x = (uMax - uMin) * 0.5f;
        uMax = uMin + offset.x;
    }
    else if (layout == kVideoStereoOverUnder)
    {
        // Negative because the left eye has the upper half and the right eye lies below it: v from
        // 0 to 1 gives offset -0.5 and raises vMin to 0.5, so the quad samples 0.5 to 1.
        offset.y = (vMax - vMin) * -0.5f;
        vMin = vMin - offset.y;
    }
    material.SetVector(GetPropertyNameID("_RightEyeUVOffset"), offset);

    GfxDevice& device = GetGfxDevice();
    // On this return value the quad is skipped, but the source is still unbound below.
    if (material.SetPass(pass.pass, *context, 0) != 0xFFFFFFFFu)
    {
        device.ImmediateBegin(kPrimitiveQuads, 0);
        device.ImmediateColor(1.0f, 1.0f, 1.0f, 1.0f);
        // Each texture coordinate goes before its vertex, which takes the current one. The corners
        // run around the rectangle's edge, as a quad needs; swapping two would cross it.
        device.ImmediateTexCoordAll(uMin, vMin, 0.0f);
        device.ImmediateVertex(xMin, yMin, z);
        device.ImmediateTexCoordAll(uMin, vMax, 0.0f);
        device.ImmediateVertex(xMin, yMax, z);
        device.ImmediateTexCoordAll(uMax, vMax, 0.0f);
        device.ImmediateVertex(xMax, yMax, z);
        device.ImmediateTexCoordAll(uMax, vMin, 0.0f);
        device.ImmediateVertex(xMax, yMin, z);
        device.ImmediateEnd();
    }
    // The material outlives this draw, so the frame's texture ID isn't left bound on it.
    material.SetTexture(mainTex, 0);
    return true;
}
