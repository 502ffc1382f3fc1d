#pragma once
// Blits: a source texture copied into a destination render target by drawing one quad
// that covers the target, with a built-in copy material or a caller's material and pass.
//
// The built-in materials are made on first use, one per kind, from the shaders below,
// with hide flags 61; a missing shader is reported and tried again on the next blit. A
// blit puts back everything it changes: matrices, wireframe, keywords, the device's
// single-pass stereo mode and active eye. Main thread only.

#include <cstdint>

#include "Runtime/Graphics/GraphicsBlit.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector4.h"

class GfxDevice;
class Material;
class RenderTexture;
class Texture;
struct ShaderPassContext;

enum BuiltinBlitMaterialKind : int
{
    kBlitMaterialCopy = 0,                      // "Hidden/BlitCopy"
    kBlitMaterialTexArraySlice = 1,             // "Hidden/VR/BlitTexArraySlice"
    kBlitMaterialCopyDepth = 2,                 // "Hidden/BlitCopyDepth"
    kBlitMaterialConvertTexture = 3,            // "Hidden/ConvertTexture"
    kBlitMaterialToDepth = 4,                   // "Hidden/BlitToDepth"
    kBlitMaterialToDepthMSAA = 5,               // "Hidden/BlitToDepth_MSAA"
    kBlitMaterialTexArraySliceToDepth = 6,      // "Hidden/VR/BlitTexArraySliceToDepth"
    kBlitMaterialTexArraySliceToDepthMSAA = 7,  // "Hidden/VR/BlitTexArraySliceToDepth_MSAA"
    kBuiltinBlitMaterialCount = 8,
};

// The cached material of the kind, made on first use; null (after the error "Unable to
// blit. Shader is not yet initialized!") while its shader is missing.
Material* GetBuiltinBlitMaterial(int kind);
Material* GetConvertTextureMaterial();
// Forgets the cached materials; the objects stay with the object registry.
void ForgetBuiltinBlitMaterials();

// The copy blit. A null source grabs the current camera's pixel rectangle (the whole
// destination without a camera) of the active target into the destination; a source onto
// itself does nothing; otherwise the built-in copy material (the depth copy for a depth
// render texture) draws every pass. False when nothing was drawn.
bool BlitTexture(ShaderPassContext& state, Texture* source, RenderTexture* destination, int depthSlice, const Vector2f& scale, const Vector2f& offset,
                 uint32_t flags);
// The blit through a material: pass -1 draws every pass of the shader's first subshader,
// another pass outside it logs "Invalid pass number (%d) for Graphics.Blit (Material
// \"%s\" with %d passes)" and draws nothing. The source is bound as "_MainTex" when the
// material has that property. face -1 binds no cube face. name (null: the material's)
// stands in the messages.
bool BlitWithMaterial(ShaderPassContext& state, Texture* source, RenderTexture* destination, int depthSlice, Material& material, int pass, uint32_t flags,
                      int face, const Vector2f& scale, const Vector2f& offset, const char* name = nullptr);

// The immediate-mode quad blit with a built-in material kind: uvMin..uvMax of the source
// onto posMin..posMax (0..1 over the destination, which becomes the active target with
// the depth slice truncated). Kinds 1, 6 and 7 take the array slice as
// "_ArraySliceIndex"; the to-depth kinds (4 to 7) read the source's depth texture, the
// others the source itself. A negative depth slice draws both eyes in instanced stereo.
// Nothing is drawn while the material is missing; false then.
bool BlitTextureWithBuiltinMaterial(RenderTexture* source, const Vector2f& uvMin, const Vector2f& uvMax, RenderTexture* destination, const Vector2f& posMin,
                                    const Vector2f& posMax, bool flipV, int kind, float arraySlice, float depthSlice);

// The stereo handling around one blit: a destination that is a two-eye VR texture is
// drawn in single-pass stereo (instanced with more than one volume slice, double-wide
// otherwise); any other destination switches single-pass stereo off for the blit. The
// device and keywords are put back when the scope ends.
class StereoBlitScope
{
public:
    enum Mode : int32_t
    {
        kModeNone = 0,
        kModeDoubleWide = 1,
        kModeInstanced = 2,
    };
    StereoBlitScope(GfxDevice& device, ShaderPassContext& state, const RenderTexture* destination);
    ~StereoBlitScope();
    StereoBlitScope(const StereoBlitScope&) = delete;
    StereoBlitScope& operator=(const StereoBlitScope&) = delete;

    // The orthographic projection over 0..1 (near -1, far 100) with an identity view, for
    // both eyes in stereo.
    void LoadBlitMatrices();
    Mode GetMode() const { return m_Mode; }
    int GetEntryStereoMode() const { return m_EntryStereoMode; }
    // (scale x, scale y, offset x, offset y) of the eye's half of the target; (1, 1, 0, 0)
    // outside stereo. In double-wide mode it also makes the eye the device's active one.
    Vector4f PrepareEye(int eye);

private:
    GfxDevice& m_Device;
    ShaderPassContext& m_State;
    Mode m_Mode = kModeNone;
    int m_EntryStereoMode = 0;
    int m_EntryEye = 0;
};

// Installs the functions of GraphicsBlit.h.
void InstallGraphicsBlitFunctions();
