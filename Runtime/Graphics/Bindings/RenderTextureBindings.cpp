/*
 * Maps script calls to native render textures, to the pool of temporary ones and to the installed
 * blit functions. Calls on a texture itself go through RenderTextureOf, which raises when there is
 * none; where a texture is optional, as for the active target, a release or a blit, the OrNull
 * helpers pass null on instead. Internal_Create is the exception, since it makes the native
 * texture and ties it to the wrapper. The pool and the blits may be absent, and the calls then do
 * nothing or return null.
 */
#include "Runtime/Graphics/Bindings/RenderTextureBindings.h"

#include <cstdint>

#include "Runtime/Graphics/GraphicsBlit.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/ScriptingInternalCalls.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "ScriptApi/Calls/CoreModule/GraphicsCalls.h"
#include "ScriptApi/Calls/CoreModule/RenderTextureCalls.h"

namespace
{
RenderTexture& RenderTextureOf(ScriptingObjectPtr self)
{
    Object* native = static_cast<Object*>(Scripting::GetCachedPtr(self));
    if (native == nullptr || !native->Is<RenderTexture>())
        Scripting::RaiseNullReference();
    return *static_cast<RenderTexture*>(native);
}

// Null for a null wrapper or one without a render texture.
RenderTexture* RenderTextureOrNull(ScriptingObjectPtr object)
{
    Object* native = object != nullptr ? static_cast<Object*>(Scripting::GetCachedPtr(object)) : nullptr;
    return native != nullptr && native->Is<RenderTexture>() ? static_cast<RenderTexture*>(native) : nullptr;
}

void RenderTexture_Internal_Create(ScriptingObjectPtr self)
{
    RenderTexture* texture = NewObject<RenderTexture>(kMemTexture);
    texture->ResetToDefaults();
    // Textures made from script keep the bit through descriptor changes.
    texture->SetFlags(kRTFlagCreatedFromScript, true);
    Scripting::ConnectScriptingWrapper(self, texture);
    // The wrapper is connected before this runs, so the texture wakes up with its script object in
    // place. Its surfaces are not made here.
    texture->OnLoaded(kInstantiateOrCreateFromCodeAwakeFromLoad);
}

bool RenderTexture_Create(ScriptingObjectPtr self) { return RenderTextureOf(self).Create(); }
void RenderTexture_DiscardContents(ScriptingObjectPtr self, bool color, bool depth) { RenderTextureOf(self).DiscardContents(color, depth); }
int32_t RenderTexture_get_width(ScriptingObjectPtr self) { return RenderTextureOf(self).GetDesc().width; }
int32_t RenderTexture_get_height(ScriptingObjectPtr self) { return RenderTextureOf(self).GetDesc().height; }

void RenderTexture_GetDescriptor_Injected(ScriptingObjectPtr self, RenderTextureDesc* desc)
{
    // The texture is resolved before the descriptor is checked, and nothing is written when either
    // is missing.
    const RenderTexture& texture = RenderTextureOf(self);
    if (desc == nullptr)
        Scripting::RaiseNullReference();
    *desc = texture.GetDesc();
}
void RenderTexture_SetSRGBReadWrite(ScriptingObjectPtr self, bool sRGB) { RenderTextureOf(self).SetSRGBReadWrite(sRGB); }
void RenderTexture_set_width(ScriptingObjectPtr self, int32_t width) { RenderTextureOf(self).SetWidth(width); }
void RenderTexture_set_height(ScriptingObjectPtr self, int32_t height) { RenderTextureOf(self).SetHeight(height); }
void RenderTexture_set_format(ScriptingObjectPtr self, int32_t format) { RenderTextureOf(self).SetFormat(RenderTextureFormat(format)); }
void RenderTexture_set_useMipMap(ScriptingObjectPtr self, bool mipMap) { RenderTextureOf(self).SetMipMap(mipMap); }

// Depth bits: none, 16-bit, or depth with stencil.
void RenderTexture_set_depth(ScriptingObjectPtr self, int32_t bits)
{
    // Bits of 0 or less give format 0, 1 to 16 give 1, and 17 or more give 2; so -8 becomes 0 and
    // 24 becomes 2.
    RenderTextureOf(self).SetDepthFormat(DepthBufferFormat(bits <= 0 ? 0 : bits <= 16 ? 1 : 2));
}

void RenderTexture_SetRenderTextureDescriptor_Injected(ScriptingObjectPtr self, const RenderTextureDesc* desc)
{
    RenderTexture& texture = RenderTextureOf(self);
    if (desc == nullptr)
        Scripting::RaiseNullReference();
    texture.SetRenderTextureDescriptor(*desc);
    // The script's descriptor brings its own flags and may lack this bit, so it is set again after
    // the descriptor is applied.
    texture.SetFlags(kRTFlagCreatedFromScript, true);
}

ScriptingObjectPtr RenderTexture_GetActive() { return Scripting::GetScriptingWrapper(RenderTexture::GetActive()); }

// A null or empty wrapper makes no texture active, rather than raising.
void RenderTexture_SetActive(ScriptingObjectPtr texture) { RenderTexture::SetActive(RenderTextureOrNull(texture)); }

ScriptingObjectPtr RenderTexture_GetTemporary_Internal_Injected(const RenderTextureDesc* desc)
{
    RenderBufferManager* pool = GetRenderBufferManager();
    // A missing descriptor or pool gives the script null, not an error.
    if (desc == nullptr || pool == nullptr)
        return nullptr;
    // The pool works on a local copy, so the script's descriptor stays as it was.
    RenderTextureDesc request = *desc;
    return Scripting::GetScriptingWrapper(pool->GetTempBuffer(request));
}

void RenderTexture_ReleaseTemporary(ScriptingObjectPtr texture)
{
    if (RenderBufferManager* pool = GetRenderBufferManager())
        pool->ReleaseTempBuffer(RenderTextureOrNull(texture));
}

Texture* TextureOrNull(ScriptingObjectPtr object)
{
    Object* native = object != nullptr ? static_cast<Object*>(Scripting::GetCachedPtr(object)) : nullptr;
    // Render textures pass this test as well, so one can be the source of a blit.
    return native != nullptr && native->Is<Texture>() ? static_cast<Texture*>(native) : nullptr;
}

// Every slice of a texture array is drawn.
int BlitDepthSlice(const Texture* source) { return source != nullptr && source->GetDimension() == kTexDim2DArray ? -1 : 0; }

void Graphics_Blit2(ScriptingObjectPtr source, ScriptingObjectPtr destination)
{
    const GraphicsBlitFunctions& blits = GetGraphicsBlitFunctions();
    Texture* from = TextureOrNull(source);
    // Scale 1 and offset 0 take the source whole.
    if (blits.blitTexture != nullptr)
        blits.blitTexture(from, RenderTextureOrNull(destination), BlitDepthSlice(from), Vector2f(1, 1), Vector2f(0, 0), kBlitSetRenderTarget);
}

void Graphics_Internal_BlitMaterial(ScriptingObjectPtr source, ScriptingObjectPtr destination, ScriptingObjectPtr material, int32_t pass, bool setRenderTarget)
{
    // The material is checked before the blit functions are fetched, so a missing one raises even
    // when no blits are installed.
    Object* native = material != nullptr ? static_cast<Object*>(Scripting::GetCachedPtr(material)) : nullptr;
    if (native == nullptr)
        Scripting::RaiseException(Scripting::CreateArgumentNullException("mat"));
    const GraphicsBlitFunctions& blits = GetGraphicsBlitFunctions();
    Texture* from = TextureOrNull(source);
    // The material travels as an instance id and the pass unchanged, -1 included. Without
    // setRenderTarget the flags are 0.
    if (blits.blitWithMaterial != nullptr)
        blits.blitWithMaterial(from, RenderTextureOrNull(destination), BlitDepthSlice(from), native->GetInstanceID(), pass,
                               setRenderTarget ? uint32_t(kBlitSetRenderTarget) : 0u, -1, Vector2f(1, 1), Vector2f(0, 0), nullptr);
}

} // namespace

void RegisterRenderTextureInternalCalls()
{
    NUVRO_REGISTER_SCRIPT_CALLS(GraphicsCalls, NUVRO_GRAPHICS_RENDER_TEXTURE_CALLS);
    NUVRO_REGISTER_SCRIPT_CALLS(RenderTextureCalls, NUVRO_RENDER_TEXTURE_CALLS);
}
