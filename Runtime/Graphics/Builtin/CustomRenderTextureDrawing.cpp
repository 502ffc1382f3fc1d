/*
 * Draws the content of custom render textures for a CustomRenderTextureManager, and supplies the
 * material queries that the texture code needs. The manager's target is turned back into its
 * texture, a face or slice of it is bound, and the start content or an update is drawn into
 * whatever is bound. BindTarget must therefore come before Initialize and RenderUpdate. Zone data
 * and texture facts reach the shader only as material properties set just before the draw.
 * CreateResources supplies the blit material and depth state; until it has run, Initialize clears
 * where it would copy a texture, and RenderUpdate leaves the device's depth state alone.
 */
#include "Runtime/Graphics/Builtin/CustomRenderTextureDrawing.h"

#include <algorithm>
#include <vector>

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Graphics/Builtin/GraphicsBlitting.h"
#include "Runtime/Graphics/CustomRenderTexture.h"
#include "Runtime/Graphics/RenderTargetClear.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Shaders/Asset/RuntimeShader.h"
#include "Runtime/Shaders/Asset/ScriptMapper.h"
#include "Runtime/Shaders/Asset/Shader.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Material/Material.h"
#include "Runtime/Shaders/ShaderPassContext.h"

namespace
{
constexpr int kZoneArraySize = CustomRenderTexture::kMaxZonesPerCommand;
constexpr uint8_t kDepthFunctionAlways = 8;
constexpr int kVerticesPerZone = 6;

// Gives null both for a null object and for an object of another type, so callers need only one
// check before using the result.
Material* AsMaterial(Object* object)
{
    return object != nullptr && object->IsDerivedFrom(Material::GetTypeStatic()) ? static_cast<Material*>(object) : nullptr;
}

Material* MaterialOf(const PPtr<Object>& reference) { return AsMaterial(CustomRenderTexture::ResolveMaterial(reference)); }

bool IsVolume(const CustomRenderTexture& texture) { return texture.RenderTexture::GetDimension() == kTexDim3D; }

// The face or slice values every custom texture material reads.
void SetFaceValues(Material& material, const CustomRenderTexture& texture, int index)
{
    // The second parameter is the slice's position in the depth: slice 2 of 8 gives 0.25. A depth
    // of 0 gives 0 instead of a division by zero. The plain index travels separately, in the last
    // component of the info vector.
    const float depth = float(texture.GetVolumeDepth());
    material.SetVector(GetPropertyNameID("CustomRenderTextureParameters"),
                       Vector4f(texture.m_UpdateZoneSpace == CustomRenderTexture::kZoneSpacePixel ? 1.0f : 0.0f, depth != 0.0f ? float(index) / depth : 0.0f,
                                IsVolume(texture) ? 1.0f : 0.0f, 0.0f));
    material.SetVector(GetPropertyNameID("_CustomRenderTextureInfo"),
                       Vector4f(float(texture.GetDataWidth()), float(texture.GetDataHeight()), depth, float(index)));
}

ShaderPassContext* DrawingState() { return GetGlobalShaderPassContext(); }

// Looks through the passes of all subshaders, not just those of the one in use, and stops at the
// first grab pass. An object without a material, shader or runtime shader counts as having none.
bool MaterialUsesGrabPass(Object& object)
{
    Material* material = AsMaterial(&object);
    Shader* shader = material != nullptr ? material->GetShader() : nullptr;
    const RuntimeShader* runtime = shader != nullptr ? shader->GetRuntimeShader() : nullptr;
    if (runtime == nullptr)
        return false;
    for (int s = 0; s < runtime->GetSubShaderCount(); ++s)
    {
        const RuntimeSubShader& subShader = runtime->GetSubShader(s);
        for (int p = 0; p < subShader.GetPassCount(); ++p)
            if (subShader.GetPass(p).GetKind() == kRuntimePassGrab)
                return true;
    }
    return false;
}

void CollectMaterialTextures(Object& object, std::vector<int32_t>& out)
{
    Material* material = AsMaterial(&object);
    if (material == nullptr)
        return;
    material->BuildProperties();
    // Appends instance IDs to the caller's list without clearing it. Empty slots are left out, but
    // a texture used by two properties is added twice.
    for (const auto& entry : material->GetSavedProperties().m_TexEnvs)
        if (entry.second.m_Texture != 0)
            out.push_back(entry.second.m_Texture);
}
} // namespace

void* EngineCustomRenderTextureRenderer::GetActiveTarget() { return RenderTexture::GetActive(); }

// The pointer must come from GetActiveTarget, because a void pointer may only be cast back to the
// type it was made from. Null is passed on as it is.
void EngineCustomRenderTextureRenderer::RestoreTarget(void* target) { RenderTexture::SetActive(static_cast<RenderTexture*>(target), 0, -1, 0); }

// secondBuffer selects what GetCurrentTexture returns in place of the texture itself. RenderUpdate
// offers the texture itself to the shader under the _SelfTexture names, so this choice decides
// whether a shader reads from the same texture it is drawing into.
void EngineCustomRenderTextureRenderer::BindTarget(CustomRenderTextureTarget& target, bool secondBuffer, int cubeFace, int depthSlice)
{
    CustomRenderTexture* texture = CustomRenderTexture::FromManagerTarget(target);
    if (texture == nullptr)
        return;
    RenderTexture::SetActive(secondBuffer ? texture->GetCurrentTexture() : texture, 0, cubeFace, depthSlice);
}

// Fills the bound face or slice by the first source that applies: the init material, then the init
// texture tinted with the init colour, then a clear to that colour. The target is taken from the
// active render texture, not from the texture argument.
void EngineCustomRenderTextureRenderer::Initialize(CustomRenderTextureTarget& target, int index)
{
    CustomRenderTexture* texture = CustomRenderTexture::FromManagerTarget(target);
    ShaderPassContext* state = DrawingState();
    if (texture == nullptr || state == nullptr || !HasGfxDevice())
        return;
    RenderTexture* bound = RenderTexture::GetActive();
    if (texture->HasInitMaterial())
    {
        Material* material = MaterialOf(texture->m_InitMaterial);
        // Set again for each face or slice, since the material keeps the index of the one drawn
        // before.
        SetFaceValues(*material, *texture, index);
        BlitWithMaterial(*state, nullptr, bound, 0, *material, 0, 0, -1, Vector2f(1, 1), Vector2f(0, 0));
        return;
    }
    Texture* initTexture = texture->m_InitTexture.Get();
    Material* blit = GetBlitMaterial();
    // A missing blit material ends here too, so the texture still gets its init colour rather than
    // undefined content.
    if (initTexture == nullptr || blit == nullptr)
    {
        ClearRenderTarget(kClearColor, texture->m_InitColor, 1.0f, 0, *state);
        return;
    }
    // The blit material is shared by all custom textures, so colour and texture are both written
    // before each blit; otherwise the previous texture's values would be used.
    blit->SetColor(GetPropertyNameID("_Color"), texture->m_InitColor);
    blit->SetTexture(GetPropertyNameID("_MainTex"), initTexture->GetInstanceID());
    BlitWithMaterial(*state, initTexture, bound, 0, *blit, -1, 0, -1, Vector2f(1, 1), Vector2f(0, 0));
}

void EngineCustomRenderTextureRenderer::CopySecondBuffer(CustomRenderTextureTarget& target)
{
    if (CustomRenderTexture* texture = CustomRenderTexture::FromManagerTarget(target))
        texture->SyncSecondTexture();
}

// Draws the update commands into the bound face or slice, one procedural draw per command. Without
// a usable material or a device it returns before touching any state, and the old content stays.
void EngineCustomRenderTextureRenderer::RenderUpdate(CustomRenderTextureTarget& target, int index)
{
    CustomRenderTexture* texture = CustomRenderTexture::FromManagerTarget(target);
    ShaderPassContext* state = DrawingState();
    Material* material = texture != nullptr ? MaterialOf(texture->m_Material) : nullptr;
    if (material == nullptr || state == nullptr || !HasGfxDevice())
        return;
    GfxDevice& device = GetGfxDevice();
    // The viewport covers the whole texture; the zones are placed inside it by the shader from the
    // zone arrays.
    device.SetViewport(RectInt{0, 0, texture->GetDataWidth(), texture->GetDataHeight()});

    const int dimension = texture->RenderTexture::GetDimension();
    // Only a double-buffered texture offers itself for reading; otherwise 0 keeps the shader from
    // sampling the texture it renders to. The two names of the other dimensions are set to 0 as
    // well, which clears values left on the material by a different texture.
    const int32_t self = texture->m_DoubleBuffered ? texture->GetInstanceID() : 0;
    material->SetTexture(GetPropertyNameID("_SelfTexture2D"), dimension == kTexDim2D ? self : 0);
    material->SetTexture(GetPropertyNameID("_SelfTexture3D"), dimension == kTexDim3D ? self : 0);
    material->SetTexture(GetPropertyNameID("_SelfTextureCube"), dimension == kTexDimCUBE ? self : 0);
    SetFaceValues(*material, *texture, index);
    // With depth writes off and a test that passes whatever the stored depth is, a depth buffer
    // cannot reject a zone.
    if (m_DepthState != nullptr)
        device.SetDepthState(m_DepthState);

    const std::vector<Vector4f>& centers = texture->GetZoneCenters();
    const std::vector<Vector4f>& sizes = texture->GetZoneSizesAndRotations();
    const std::vector<float>& primitives = texture->GetZonePrimitiveIDs();
    // The zones of all commands lie one after another in the three lists, and first marks where
    // the current command's run begins. With counts of 3 and 2, the first command uses zones 0 to
    // 2 and the second starts at 3.
    size_t first = 0;
    const std::vector<CustomRenderTextureUpdateCommand>& commands = texture->GetUpdateCommands();
    for (size_t group = 0; group < commands.size(); ++group)
    {
        const CustomRenderTextureUpdateCommand& command = commands[group];
        const size_t count = size_t(std::max(command.zoneCount, 0));
        // Ends the loop rather than skipping one command, because later commands start after this
        // one's zones and would lie beyond the lists as well.
        if (first + count > centers.size() || first + count > sizes.size() || first + count > primitives.size())
            break;
        // The sync has to come before this command's draw, and the first command has no earlier
        // draw of this call to sync.
        if (group > 0 && command.swap != 0)
            texture->SyncSecondTexture();
        // Only this command's run is uploaded, so the shader counts zones from 0 in each draw. The
        // run has to fit in the array size that PrepareMaterial set.
        material->SetVectorArray(GetPropertyNameID("CustomRenderTextureCenters"), centers.data() + first, int(count));
        material->SetVectorArray(GetPropertyNameID("CustomRenderTextureSizesAndRotations"), sizes.data() + first, int(count));
        material->SetFloatArray(GetPropertyNameID("CustomRenderTexturePrimitiveIDs"), primitives.data() + first, int(count));
        // A pass index of -1 means the texture's own shader pass.
        const int pass = command.passIndex == -1 ? int(texture->m_ShaderPass) : command.passIndex;
        // Each zone is two triangles, so three zones draw 18 vertices. If the pass cannot be set
        // the draw is left out, but first still moves on below, so that the next command finds its
        // own zones.
        if (material->SetPass(pass, *state, 0) != 0xFFFFFFFFu)
            device.DrawProcedural(kPrimitiveTriangles, kVerticesPerZone * int(count), 1);
        first += count;
    }
}

// Checks the whole chain from material to runtime shader. RenderUpdate itself tests only for the
// material.
bool EngineCustomRenderTextureRenderer::IsMaterialUsable(CustomRenderTextureTarget& target)
{
    CustomRenderTexture* texture = CustomRenderTexture::FromManagerTarget(target);
    Material* material = texture != nullptr ? MaterialOf(texture->m_Material) : nullptr;
    Shader* shader = material != nullptr ? material->GetShader() : nullptr;
    return shader != nullptr && shader->IsSupported() && shader->GetRuntimeShader() != nullptr;
}

// Has to run before a material's first RenderUpdate. If a command with 2 zones set the arrays
// first, they would stay at 2 entries and a later command with 5 would not fit.
void EngineCustomRenderTextureRenderer::PrepareMaterial(CustomRenderTextureTarget& target)
{
    CustomRenderTexture* texture = CustomRenderTexture::FromManagerTarget(target);
    Material* material = texture != nullptr ? MaterialOf(texture->m_Material) : nullptr;
    if (material == nullptr)
        return;
    // The arrays take their greatest size now: a property array keeps its first size.
    static const Vector4f kZeroVectors[kZoneArraySize] = {};
    static const float kZeroFloats[kZoneArraySize] = {};
    material->BuildProperties();
    material->SetVectorArray(GetPropertyNameID("CustomRenderTextureCenters"), kZeroVectors, kZoneArraySize);
    material->SetVectorArray(GetPropertyNameID("CustomRenderTextureSizesAndRotations"), kZeroVectors, kZoneArraySize);
    material->SetFloatArray(GetPropertyNameID("CustomRenderTexturePrimitiveIDs"), kZeroFloats, kZoneArraySize);
}

// Can be called again at no cost: each resource is made only when it is missing, and one that
// could not be made for want of the shader or the device is tried again on the next call.
void EngineCustomRenderTextureRenderer::CreateResources()
{
    if (GetBlitMaterial() == nullptr)
    {
        ScriptMapper* mapper = GetScriptMapperPtr();
        if (Shader* shader = mapper != nullptr ? mapper->FindShader("Hidden/BlitCopy") : nullptr)
            m_BlitMaterial = Material::CreateMaterial(shader, kBuiltinMaterialHideFlags)->GetInstanceID();
    }
    if (m_DepthState == nullptr && HasGfxDevice())
    {
        GfxDepthState depth;
        depth.depthWrite = false;
        depth.depthFunc = kDepthFunctionAlways;
        m_DepthState = GetGfxDevice().CreateDepthState(depth);
    }
}

// The material is kept as an instance ID and looked up on each call, so no pointer to it is
// stored; 0 means none has been made yet.
Material* EngineCustomRenderTextureRenderer::GetBlitMaterial() const { return AsMaterial(m_BlitMaterial != 0 ? Object::IDToPointer(m_BlitMaterial) : nullptr); }

void InstallCustomRenderTextureMaterialFunctions()
{
    CustomRenderTextureMaterialFunctions functions;
    functions.isMaterial = [](Object& object) { return AsMaterial(&object) != nullptr; };
    // This function and the name function use the cast without a test, so they may only be given
    // objects that isMaterial has accepted. The texture and grab pass functions test for
    // themselves.
    functions.contentHash = [](Object& object) { return AsMaterial(&object)->ComputeContentHash(); };
    functions.collectTextures = &CollectMaterialTextures;
    functions.name = [](Object& object) { return AsMaterial(&object)->GetName(); };
    functions.usesGrabPass = &MaterialUsesGrabPass;
    SetCustomRenderTextureMaterialFunctions(functions);
}

CustomRenderTextureManager& GetEngineCustomRenderTextureManager()
{
    // The renderer is declared first because the manager is built on a reference to it. Local
    // statics are destroyed in reverse order, so the renderer outlives the manager.
    static EngineCustomRenderTextureRenderer s_Renderer;
    static CustomRenderTextureManager s_Manager(s_Renderer);
    return s_Manager;
}

void UpdateCustomRenderTextures()
{
    CustomRenderTextureManager* manager = GetCustomRenderTextureManager();
    if (manager == nullptr || !HasGfxDevice() || !GetGfxDevice().IsValidState())
        return;
    const TimeManager* time = GetTimeManagerPtr();
    // Without a time manager the update still runs, with frame 0 and no elapsed time.
    manager->UpdateAll(time != nullptr ? time->GetFrameCount() : 0, time != nullptr ? time->GetDeltaTime() : 0.0f, false);
}
