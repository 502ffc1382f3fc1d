/*
 * Draws one quad to copy a texture into a render target, either through CoreBlit or, for the
 * built-in material kinds, with immediate-mode vertices. Outside requests come by direct call or
 * through the Installed functions, which turn instance IDs into materials. BlitTexture picks a
 * copy material and hands over to BlitWithMaterial, which settles whether the source is bound and
 * enters CoreBlit; there, nested scopes hold the matrices, wireframe flag and stereo mode while
 * the target is bound and the passes run. The paths share the table of material IDs, the property
 * name struct and the keywords of the shader pass context, which a blit changes while it draws.
 */
#include "Runtime/Graphics/Builtin/GraphicsBlitting.h"

#include <algorithm>

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/RenderSurface.h"
#include "Runtime/Graphics/RenderScene/RenderingUtility.h"
#include "Runtime/Graphics/RenderTargetCamera.h"
#include "Runtime/Graphics/RenderTargetClear.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/TextureShaderSource.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Shaders/Asset/RuntimeShader.h"
#include "Runtime/Shaders/Asset/ScriptMapper.h"
#include "Runtime/Shaders/Asset/Shader.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Material/Material.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Shaders/TextureProperty.h"
#include "Runtime/Utilities/Word.h"

namespace
{
// Indexed by BuiltinBlitMaterialKind, so the order here must follow the enum: kind 2,
// kBlitMaterialCopyDepth, takes the third name, "Hidden/BlitCopyDepth".
const char* const kBlitShaderNames[kBuiltinBlitMaterialCount] = {
    "Hidden/BlitCopy",        "Hidden/VR/BlitTexArraySlice",        "Hidden/BlitCopyDepth",
    "Hidden/ConvertTexture",  "Hidden/BlitToDepth",                 "Hidden/BlitToDepth_MSAA",
    "Hidden/VR/BlitTexArraySliceToDepth", "Hidden/VR/BlitTexArraySliceToDepth_MSAA",
};

// Kept by instance ID: a material the object system destroyed is made again.
int32_t s_BlitMaterials[kBuiltinBlitMaterialCount] = {};

// Both quad paths project with this depth range. The immediate-mode quad places its vertices at z
// 0.1, which has to stay between the two values or the quad would be clipped.
constexpr float kBlitNear = -1.0f;
constexpr float kBlitFar = 100.0f;
constexpr int kUsageModePaddedNPOT = 6;
constexpr int kXRUsageBothEyes = 2;
// The three stereo keywords are given by index to ShaderKeywordSet. StereoModeKeyword chooses
// among them, and the instancing one is also switched directly by BlitTextureWithBuiltinMaterial.
constexpr int kKeywordSinglePassStereo = 27;
constexpr int kKeywordStereoInstancing = 29;
constexpr int kKeywordStereoMultiview = 30;
// The blit's own sheet: "_MainTex", its scale-offset and the four depth scale-offsets.
constexpr int kBlitSheetProperties = 8;
// The five scale-offset vectors take 5 x 16 = 80 of these bytes; the rest is room for the texture.
constexpr int kBlitSheetValueBytes = 160;

struct BlitPropertyNames
{
    // GetBlitPropertyNames fills these by position from a brace list, so a reordered or added
    // field needs the same change there.
    int32_t mainTex, mainTexST, depthST, depthNormalsST, lastDepthST, lastDepthNormalsST;
};

// The returned reference is to one static struct that the next call overwrites. Within one engine
// run the IDs come out the same, so a reference held across a blit still reads the right names.
const BlitPropertyNames& GetBlitPropertyNames()
{
    // Looked up per call: the name registry is emptied and refilled between engine runs.
    static BlitPropertyNames s_Names;
    s_Names = {GetPropertyNameID("_MainTex"),           GetPropertyNameID("_MainTex_ST"),
               GetPropertyNameID("_CameraDepthTexture_ST"), GetPropertyNameID("_CameraDepthNormalsTexture_ST"),
               GetPropertyNameID("_LastCameraDepthTexture_ST"), GetPropertyNameID("_LastCameraDepthNormalsTexture_ST")};
    return s_Names;
}

// Gives -1 for a mode without a keyword, such as no stereo at all. SetModeKeyword relies on that
// to leave the set alone, so its callers can pass a mode without testing it first.
int StereoModeKeyword(int mode)
{
    switch (mode)
    {
        case kSinglePassStereoSideBySide: return kKeywordSinglePassStereo;
        case kSinglePassStereoInstancing: return kKeywordStereoInstancing;
        case kSinglePassStereoMultiview: return kKeywordStereoMultiview;
        default: return -1;
    }
}

void SetModeKeyword(ShaderKeywordSet& keywords, int mode, bool enable)
{
    const int keyword = StereoModeKeyword(mode);
    if (keyword < 0)
        return;
    if (enable)
        keywords.Enable(keyword);
    else
        keywords.Disable(keyword);
}

// For these dimensions a slice selects a layer of the target. SetBlitRenderTarget binds slice 0
// for the others, whatever slice the caller passed.
bool KeepsDepthSlice(const RenderTexture& texture)
{
    const int dimension = texture.GetDimension();
    return dimension == kTexDim2DArray || dimension == kTexDim3D || dimension == kTexDimCubeArray;
}

// Binds the destination when the blit asks for it, when the active target is
// multisampled (its resolve must happen) or else leaves the active target in place.
void SetBlitRenderTarget(GfxDevice& device, RenderTexture* destination, int depthSlice, int face, uint32_t flags)
{
    // Read before the new target is bound, because SetActiveSetup below replaces the active
    // texture and its sample count decides both whether to rebind and whether to ask for a
    // resolve.
    const RenderTexture* active = RenderTexture::GetActive();
    const bool activeMultisampled = active != nullptr && active->GetAntiAliasing() > 1;
    if ((flags & kBlitSetRenderTarget) == 0 && !activeMultisampled)
        return;
    // A null destination means the back buffer, whose surfaces are taken from the device below. A
    // render texture is created first if it has to be, since its surfaces are needed for the
    // binding.
    RenderTexture* created = destination != nullptr ? destination->CreateIfNeeded() : nullptr;
    RenderSurfaceBase* color = nullptr;
    RenderSurfaceBase* depth = nullptr;
    if (created != nullptr)
    {
        color = created->GetColorSurface();
        depth = created->GetDepthSurface();
    }
    else
    {
        color = device.GetBackBufferColorSurface().object;
        depth = device.GetBackBufferDepthSurface().object;
    }
    const int slice = created != nullptr && KeepsDepthSlice(*created) ? depthSlice : 0;
    // The two flags are independent: leaving a multisampled target adds the forced resolve, and
    // kBlitKeepViewport adds the request to leave the viewport as it is.
    const uint32_t setupFlags = (activeMultisampled ? uint32_t(RenderTexture::kActivateResolveAlways) : 0u) |
                                ((flags & kBlitKeepViewport) != 0 ? uint32_t(RenderTexture::kActivateKeepViewport) : 0u);
    RenderTexture::SetActiveSetup(1, &color, depth, created, 0, face, slice, setupFlags);
}

void SetSheetTexture(ShaderPropertySheet& sheet, int32_t name, const Texture* texture)
{
    // TextureShaderSource is built from a reference, so a null texture has to take its own branch
    // and is passed on as a null source.
    if (texture == nullptr)
    {
        sheet.SetTexture(TexturePropertyName(name), nullptr);
        return;
    }
    const TextureShaderSource source(*texture);
    sheet.SetTexture(TexturePropertyName(name), &source);
}

// Puts the device's wireframe flag back when the blit ends.
class WireframeOffScope
{
public:
    // The member initialiser reads the old flag before the body turns wireframe off. With
    // wireframe left on, the quad would be drawn as lines and not fill the target.
    explicit WireframeOffScope(GfxDevice& device) : m_Device(device), m_Wireframe(device.GetWireframe()) { device.SetWireframe(false); }
    ~WireframeOffScope() { m_Device.SetWireframe(m_Wireframe); }
    // A copy would write the saved flag back a second time when it was destroyed, so copying is
    // ruled out.
    WireframeOffScope(const WireframeOffScope&) = delete;
    WireframeOffScope& operator=(const WireframeOffScope&) = delete;

private:
    GfxDevice& m_Device;
    bool m_Wireframe;
};

// Gives 0 for a null shader, one without runtime data or one without subshaders. In CoreBlit a
// request for all passes then loops from 0 to -1 and draws nothing, while a request for a
// particular pass is reported as invalid.
int FirstSubShaderPassCount(const Shader* shader)
{
    const RuntimeShader* runtime = shader != nullptr ? shader->GetRuntimeShader() : nullptr;
    return runtime != nullptr && runtime->GetSubShaderCount() > 0 ? runtime->GetSubShader(0).GetPassCount() : 0;
}

// The quad, the passes and the eyes of one blit.
bool CoreBlit(ShaderPassContext& state, Texture* source, RenderTexture* destination, int depthSlice, Material& material, const char* name, int pass,
              uint32_t flags, int face, const Vector2f& scale, const Vector2f& offset)
{
    Shader* shader = material.GetShader();
    const int passCount = FirstSubShaderPassCount(shader);
    int firstPass = 0, lastPass = passCount - 1;
    // With 3 passes, -1 keeps the range 0 to 2, pass 1 narrows it to 1 to 1, and 3 or -2 is
    // refused. The test comes before any scope is opened or target bound, so a refused blit leaves
    // the device untouched.
    if (pass != -1)
    {
        if (pass < 0 || pass >= passCount)
        {
            ErrorString(FormatString("Invalid pass number (%d) for Graphics.Blit (Material \"%s\" with %d passes)", pass, name, passCount).c_str());
            return false;
        }
        firstPass = lastPass = pass;
    }
    GfxDevice& device = GetGfxDevice();
    // The scopes end in reverse order: stereo first, then wireframe, then the matrices. The matrix
    // scope must open first, because StereoBlitScope loads the blit's projection in its
    // constructor.
    GfxDeviceMatricesScope matrices(device);
    WireframeOffScope wireframe(device);
    StereoBlitScope stereo(device, state, destination);
    SetBlitRenderTarget(device, destination, depthSlice, face, flags);

    float u = 0.0f, v = 0.0f, width = 1.0f, height = 1.0f;
    bool flip = false;
    if (source != nullptr)
    {
        // The image fills just part of a padded texture, so the quad's texture range shrinks to
        // that part. A 100 x 60 image in a 128 x 64 texture gives 100/128 = 0.78125 and 60/64 =
        // 0.9375; a full range would draw the padding too. The size checks keep the divisions away
        // from zero.
        if (source->GetUsageMode() == kUsageModePaddedNPOT && source->GetGPUWidth() > 0 && source->GetGPUHeight() > 0)
        {
            width = float(source->GetDataWidth()) / float(source->GetGPUWidth());
            height = float(source->GetDataHeight()) / float(source->GetGPUHeight());
        }
        // A negative texel height marks a source that has to be read upside down. The sign alone
        // matters here; the quad receives it as the flip argument.
        float texelX = 0.0f, texelY = 0.0f;
        source->GetTexelSize(texelX, texelY);
        flip = texelY < 0.0f;
    }

    // Saved after the stereo scope has set its keyword, so putting this copy back at the end keeps
    // that keyword on until the scope's destructor removes it.
    const ShaderKeywordSet savedKeywords = state.keywords;
    // The material's keywords are added to those already set, never replacing them. All four words
    // of the set are merged, and a material without shared data adds nothing.
    if (const SharedMaterialData* shared = material.PeekSharedData())
        for (int i = 0; i < 4; ++i)
            state.keywords.words[i] |= shared->keywords.words[i];

    const BlitPropertyNames& names = GetBlitPropertyNames();
    ShaderPropertySheet sheet(kMemTempAlloc);
    sheet.Reserve(kBlitSheetProperties);
    sheet.ReserveValueBytes(kBlitSheetValueBytes);
    if ((flags & kBlitBindMainTexture) != 0)
        SetSheetTexture(sheet, names.mainTex, source);

    bool drew = false;
    // A quad that cannot be filled skips the drawing without returning early, because the keywords
    // still have to be restored below.
    if (FillBlitQuad(device, flip, u, v, width, height))
    {
        // Double-wide stereo draws the quad once per eye. When the device reports instancing or
        // multiview, one round is enough because a single draw reaches both eyes.
        const bool twoEyes = stereo.GetMode() == StereoBlitScope::kModeDoubleWide && device.GetSinglePassStereo() != kSinglePassStereoInstancing &&
                             device.GetSinglePassStereo() != kSinglePassStereoMultiview;
        const int eyes = twoEyes ? 2 : 1;
        for (int eye = 0; eye < eyes; ++eye)
        {
            // Must come before the draws of this round: in double-wide mode it also switches the
            // device to the eye being drawn.
            const Vector4f eyeScaleOffset = stereo.PrepareEye(eye);
            if ((flags & kBlitBindMainTexture) != 0)
            {
                // A source with an XR usage holds both eyes side by side, so the caller's scale
                // and offset are mapped into the eye's half. For the second eye, with scale 1 and
                // offset 0.2 in x, the scale becomes 0.5 and the offset 0.2 x 0.5 + 0.5 = 0.6.
                // Other sources are shown whole to each eye.
                Vector4f mainST(scale.x, scale.y, offset.x, offset.y);
                if (source != nullptr && source->GetXRUsage() != 0)
                {
                    mainST.x *= eyeScaleOffset.x;
                    mainST.y *= eyeScaleOffset.y;
                    mainST.z = offset.x * eyeScaleOffset.x + eyeScaleOffset.z;
                    mainST.w = offset.y * eyeScaleOffset.y + eyeScaleOffset.w;
                }
                sheet.SetVector(names.mainTexST, mainST);
            }
            // Set even when the main texture is not bound, since a material may sample the camera
            // depth textures alone. The same eye half applies to all four.
            sheet.SetVector(names.depthST, eyeScaleOffset);
            sheet.SetVector(names.depthNormalsST, eyeScaleOffset);
            sheet.SetVector(names.lastDepthST, eyeScaleOffset);
            sheet.SetVector(names.lastDepthNormalsST, eyeScaleOffset);
            for (int p = firstPass; p <= lastPass; ++p)
            {
                // This result means the pass could not be set, so it is skipped and the rest still
                // run. The blit counts as drawn once a single pass gets through.
                if (material.SetPass(p, state, 0) == 0xFFFFFFFFu)
                    continue;
                // Applied after SetPass so that the blit's own texture and scale-offsets take the
                // place of the values the material brought. It is repeated for each pass because
                // SetPass applies the material again.
                device.SetShaderPropertiesCopied(sheet);
                DrawBlitQuad(device);
                drew = true;
            }
        }
    }
    state.keywords = savedKeywords;
    return drew;
}

ShaderPassContext* BlitState() { return GetGlobalShaderPassContext(); }

// An ID of 0, an ID with no live object and an ID whose object is not a material all give null.
// GetBuiltinBlitMaterial depends on this to notice that a cached material has been destroyed.
Material* MaterialByID(int32_t id)
{
    Object* object = id != 0 ? Object::IDToPointer(id) : nullptr;
    return object != nullptr && object->IsDerivedFrom(Material::GetTypeStatic()) ? static_cast<Material*>(object) : nullptr;
}

// The device test comes before BlitTexture in the chain, so without a device or a pass context the
// result is false and nothing is touched.
bool InstalledBlitTexture(Texture* source, RenderTexture* destination, int depthSlice, const Vector2f& scale, const Vector2f& offset, uint32_t flags)
{
    ShaderPassContext* state = BlitState();
    return state != nullptr && HasGfxDevice() && BlitTexture(*state, source, destination, depthSlice, scale, offset, flags);
}

bool InstalledBlitWithMaterial(Texture* source, RenderTexture* destination, int depthSlice, int32_t materialID, int pass, uint32_t flags, int face,
                               const Vector2f& scale, const Vector2f& offset, const char* name)
{
    ShaderPassContext* state = BlitState();
    Material* material = MaterialByID(materialID);
    return state != nullptr && material != nullptr && HasGfxDevice() &&
           BlitWithMaterial(*state, source, destination, depthSlice, *material, pass, flags, face, scale, offset, name);
}

bool InstalledMaterialHasTexture(int32_t materialID, int32_t nameID)
{
    Material* material = MaterialByID(materialID);
    if (material == nullptr)
        return false;
    // The acquired data is held through the lookup and released afterwards, also when the texture
    // is not found. A negative offset means the material has no such texture value.
    SharedMaterialData* shared = material->AcquireSharedData();
    const bool has = shared != nullptr && shared->properties.FindTextureValueOffset(nameID) >= 0;
    if (shared != nullptr)
        shared->Release();
    return has;
}

// Returns 0 when there is no material; MaterialByID turns 0 back into null, so a failure can be
// handed on as an ordinary ID.
int32_t InstalledConvertTextureMaterial()
{
    Material* material = GetConvertTextureMaterial();
    return material != nullptr ? material->GetInstanceID() : 0;
}

int32_t InstalledCopyMaterial(bool depthSource)
{
    Material* material = GetBuiltinBlitMaterial(depthSource ? kBlitMaterialCopyDepth : kBlitMaterialCopy);
    return material != nullptr ? material->GetInstanceID() : 0;
}
} // namespace

Material* GetBuiltinBlitMaterial(int kind)
{
    // The kind indexes both the ID table and the name table, so values outside 0 to 7 are refused
    // before either is read.
    if (kind < 0 || kind >= kBuiltinBlitMaterialCount)
        return nullptr;
    if (Material* cached = MaterialByID(s_BlitMaterials[kind]))
        return cached;
    ScriptMapper* mapper = GetScriptMapperPtr();
    Shader* shader = mapper != nullptr ? mapper->FindShader(kBlitShaderNames[kind]) : nullptr;
    // Nothing is cached on this path, so the lookup and the error repeat with each request until
    // the shader can be found.
    if (shader == nullptr)
    {
        ErrorString("Unable to blit. Shader is not yet initialized!");
        return nullptr;
    }
    // A kind whose programs this device cannot run (the multisampled kinds below OpenGL
    // ES 3.1) would draw with the error shader in their place, writing its colour or
    // depth into the target: such a blit draws nothing instead. Loading the shader has
    // already reported it unsupported.
    if (!shader->IsSupported())
        return nullptr;
    Material* material = Material::CreateMaterial(shader, kBuiltinMaterialHideFlags);
    // A failed creation stores 0, which the lookup above treats as not cached, so the next call
    // tries again.
    s_BlitMaterials[kind] = material != nullptr ? material->GetInstanceID() : 0;
    return material;
}

Material* GetConvertTextureMaterial() { return GetBuiltinBlitMaterial(kBlitMaterialConvertTexture); }

// Zeroed entries make the next request create a new material even where the old one is still
// alive.
void ForgetBuiltinBlitMaterials() { std::fill(std::begin(s_BlitMaterials), std::end(s_BlitMaterials), 0); }

bool BlitTexture(ShaderPassContext& state, Texture* source, RenderTexture* destination, int depthSlice, const Vector2f& scale, const Vector2f& offset,
                 uint32_t flags)
{
    // Tested before the comparison with the destination. With both pointers null this branch is
    // passed over and the equality test below returns false, so beyond that test the source is not
    // null.
    if (source == nullptr && destination != nullptr)
    {
        Rectf rect(0.0f, 0.0f, float(destination->GetDataWidth()), float(destination->GetDataHeight()));
        CurrentCameraInfo camera;
        // Without a current camera the rectangle stays at the full destination size set above.
        if (GetCurrentCameraInfo(camera))
            rect = camera.pixelRect;
        const RectInt pixels = RectIntFromRectFloat(rect);
        destination->GrabPixels(pixels.x, pixels.y, pixels.width, pixels.height);
        return true;
    }
    if (source == destination)
        return false;
    const bool depthSource = source->Is<RenderTexture>() && static_cast<RenderTexture*>(source)->IsDepthFormat();
    Material* material = GetBuiltinBlitMaterial(depthSource ? kBlitMaterialCopyDepth : kBlitMaterialCopy);
    if (material == nullptr)
        return false;
    // The first -1 asks for all passes of the copy shader and the second binds no cube face.
    return BlitWithMaterial(state, source, destination, depthSlice, *material, -1, flags, -1, scale, offset);
}

bool BlitWithMaterial(ShaderPassContext& state, Texture* source, RenderTexture* destination, int depthSlice, Material& material, int pass, uint32_t flags,
                      int face, const Vector2f& scale, const Vector2f& offset, const char* name)
{
    // Rebuilds stale runtime data before the passes read it.
    if (SharedMaterialData* shared = material.AcquireSharedData())
        shared->Release();
    // The flag is added for a material that has the property, but one the caller set is never
    // removed. The test follows the refresh above so that it sees current material data.
    if ((flags & kBlitBindMainTexture) == 0 && material.HasProperty(GetPropertyNameID("_MainTex")))
        flags |= kBlitBindMainTexture;
    return CoreBlit(state, source, destination, depthSlice, material, name != nullptr ? name : material.GetName(), pass, flags, face, scale, offset);
}

bool BlitTextureWithBuiltinMaterial(RenderTexture* source, const Vector2f& uvMin, const Vector2f& uvMax, RenderTexture* destination, const Vector2f& posMin,
                                    const Vector2f& posMax, bool flipV, int kind, float arraySlice, float depthSlice)
{
    Material* material = GetBuiltinBlitMaterial(kind);
    ShaderPassContext* state = BlitState();
    if (material == nullptr || state == nullptr || !HasGfxDevice())
        return false;
    // The index is written into the shared cached material and stays there, so these kinds have to
    // set it on each call.
    if (kind == kBlitMaterialTexArraySlice || kind == kBlitMaterialTexArraySliceToDepth || kind == kBlitMaterialTexArraySliceToDepthMSAA)
        material->SetFloat(GetPropertyNameID("_ArraySliceIndex"), arraySlice);
    // A range test over the enum: the four to-depth kinds must stay next to each other, from 4 to
    // 7.
    const bool toDepth = kind >= kBlitMaterialToDepth && kind <= kBlitMaterialTexArraySliceToDepthMSAA;
    GfxDevice& device = GetGfxDevice();
    RenderTexture::SetActive(destination, 0, -1, int(depthSlice));

    // The source goes in the blit's own sheet, applied after each pass, so the material
    // keeps no reference to it.
    const BlitPropertyNames& names = GetBlitPropertyNames();
    ShaderPropertySheet sheet(kMemTempAlloc);
    const bool bindSource = source != nullptr && material->HasProperty(names.mainTex);
    if (bindSource)
    {
        if (toDepth)
            sheet.SetTextureWithID(names.mainTex, source->GetDepthTextureID().m_ID, source->GetDimension(), 0);
        else
            SetSheetTexture(sheet, names.mainTex, source);
        // The identity scale-offset leaves the source rectangle entirely to the texture
        // coordinates of the vertices below.
        sheet.SetVector(names.mainTexST, Vector4f(1.0f, 1.0f, 0.0f, 0.0f));
    }

    GfxDeviceMatricesScope matrices(device);
    // Saved before the projections below overwrite them, and restored at the end under the same
    // condition, so save and restore stay paired.
    const bool stereoActive = device.GetSinglePassStereo() != kSinglePassStereoNone;
    if (stereoActive)
        device.SaveStereoMatrices();
    const bool instanced = depthSlice < 0.0f;
    if (instanced)
    {
        device.SetSinglePassStereo(kSinglePassStereoInstancing);
        state->keywords.Enable(kKeywordStereoInstancing);
        LoadOrthoMatricesStereo(device, kBlitNear, kBlitFar);
    }
    LoadOrthoMatrices(device, kBlitNear, kBlitFar);

    // Swapping the two v values flips the image without moving the quad. For v from 0 to 1 with
    // flipV set, the vertices at posMin.y read v = 1 and those at posMax.y read v = 0.
    const float va = flipV ? uvMax.y : uvMin.y;
    const float vb = flipV ? uvMin.y : uvMax.y;
    bool drew = false;
    for (int pass = 0; pass < material->GetPassCount(); ++pass)
    {
        if (material->SetPass(pass, *state, 0) == 0xFFFFFFFFu)
            continue;
        if (bindSource)
            device.SetShaderPropertiesCopied(sheet);
        // The corners go round the edge: (min, min), (min, max), (max, max), (max, min). Another
        // order would cross the quad over itself. Each texture coordinate is set before its vertex
        // because it applies to the vertex that follows.
        device.ImmediateBegin(kPrimitiveQuads, 0);
        device.ImmediateColor(1.0f, 1.0f, 1.0f, 1.0f);
        device.ImmediateTexCoordAll(uvMin.x, va, 0.0f);
        device.ImmediateVertex(posMin.x, posMin.y, 0.1f);
        device.ImmediateTexCoordAll(uvMin.x, vb, 0.0f);
        device.ImmediateVertex(posMin.x, posMax.y, 0.1f);
        device.ImmediateTexCoordAll(uvMax.x, vb, 0.0f);
        device.ImmediateVertex(posMax.x, posMax.y, 0.1f);
        device.ImmediateTexCoordAll(uvMax.x, va, 0.0f);
        device.ImmediateVertex(posMax.x, posMin.y, 0.1f);
        device.ImmediateEnd();
        drew = true;
    }

    if (instanced)
    {
        state->keywords.Disable(kKeywordStereoInstancing);
        device.SetSinglePassStereo(kSinglePassStereoNone);
    }
    if (stereoActive)
        device.RestoreStereoMatrices();
    return drew;
}

StereoBlitScope::StereoBlitScope(GfxDevice& device, ShaderPassContext& state, const RenderTexture* destination)
    : m_Device(device), m_State(state), m_EntryStereoMode(device.GetSinglePassStereo())
{
    if (destination != nullptr && destination->GetXRUsage() == kXRUsageBothEyes)
    {
        // Matrices and active eye are recorded before the mode changes, and the destructor puts
        // them back when m_Mode is not kModeNone. The other branch has neither to restore.
        device.SaveStereoMatrices();
        m_EntryEye = device.GetStereoActiveEye();
        m_Mode = destination->GetVolumeDepth() > 1 ? kModeInstanced : kModeDoubleWide;
        // The Mode value goes to the device as it is and is later compared with the entry mode, so
        // the enum must keep the device's own numbering.
        device.SetSinglePassStereo(m_Mode);
        // The old keyword goes off before the new one comes on. Where both modes share a keyword,
        // the reverse order would leave it off during the blit. The destructor keeps the same
        // off-then-on order.
        SetModeKeyword(state.keywords, m_EntryStereoMode, false);
        SetModeKeyword(state.keywords, m_Mode, true);
    }
    else if (m_EntryStereoMode != kSinglePassStereoNone)
    {
        m_Mode = kModeNone;
        device.SetSinglePassStereo(kSinglePassStereoNone);
    }
    LoadBlitMatrices();
}

StereoBlitScope::~StereoBlitScope()
{
    if (m_Mode != kModeNone)
    {
        m_Device.RestoreStereoMatrices();
        m_Device.SetStereoActiveEye(m_EntryEye);
        SetModeKeyword(m_State.keywords, m_Mode, false);
        SetModeKeyword(m_State.keywords, m_EntryStereoMode, true);
    }
    // Covers both branches of the constructor: the device is set back whenever the scope's mode
    // differs from the one found on entry, including stereo that was switched off for an ordinary
    // target.
    if (int(m_Mode) != m_EntryStereoMode)
        m_Device.SetSinglePassStereo(m_EntryStereoMode);
}

void StereoBlitScope::LoadBlitMatrices()
{
    if (m_Mode == kModeNone)
    {
        LoadOrthoMatrices(m_Device, kBlitNear, kBlitFar);
        return;
    }
    // No VR device here asks for the inverted projection to stay, so it is off while the
    // eyes' matrices are set and comes back afterwards.
    const bool invert = m_Device.GetInvertProjectionMatrix();
    m_Device.SetInvertProjectionMatrix(false);
    LoadOrthoMatricesStereo(m_Device, kBlitNear, kBlitFar);
    m_Device.SetInvertProjectionMatrix(invert);
}

// In double-wide mode eye 0 gives (0.5, 1, 0, 0), the left half, and eye 1 gives (0.5, 1, 0.5, 0),
// the right half. The device counts its eyes from 1, so they become 1 and 2 there. In the other
// modes the device is not touched.
Vector4f StereoBlitScope::PrepareEye(int eye)
{
    Vector4f scaleOffset(1.0f, 1.0f, 0.0f, 0.0f);
    if (m_Mode == kModeDoubleWide)
    {
        m_Device.SetStereoActiveEye(eye == 0 ? 1 : 2);
        scaleOffset.x *= 0.5f;
        scaleOffset.z = 0.5f * float(eye) + scaleOffset.z;
    }
    return scaleOffset;
}

// The Installed functions have internal linkage, so code elsewhere reaches them through this table
// and needs it set before its first blit.
void InstallGraphicsBlitFunctions()
{
    GraphicsBlitFunctions functions;
    functions.blitTexture = &InstalledBlitTexture;
    functions.blitWithMaterial = &InstalledBlitWithMaterial;
    functions.materialHasTexture = &InstalledMaterialHasTexture;
    functions.getConvertTextureMaterial = &InstalledConvertTextureMaterial;
    functions.getCopyMaterial = &InstalledCopyMaterial;
    SetGraphicsBlitFunctions(functions);
}
