#pragma once
// Blits as texture code and command buffers reach them: one quad drawn over a whole
// destination target, either with the built-in copy material or with a material's pass,
// the source bound as "_MainTex". The blit module (Builtin/GraphicsBlit.h) installs the
// functions when the engine starts; without them nothing is drawn and a blit reports
// false. Every function uses the global shader pass context.

#include <cstdint>

#include "Runtime/Math/Vector2.h"

class RenderTexture;
class Texture;

// Blit flag bits.
enum GraphicsBlitFlags : uint32_t
{
    kBlitSetRenderTarget = 0x1,  // always make the destination the active target
    kBlitBindMainTexture = 0x2,  // bind the source as "_MainTex"
    kBlitKeepViewport = 0x4,     // forwarded to the target setup as its keep-viewport bit
};

// A blit draws into whatever target is bound unless kBlitSetRenderTarget is set or the
// bound render texture is multisampled: then it binds the destination itself, at the
// blit's face (the copy blit has none).
struct GraphicsBlitFunctions
{
    // The copy blit: a null source grabs the current target into the destination; a
    // source onto itself does nothing.
    bool (*blitTexture)(Texture* source, RenderTexture* destination, int depthSlice, const Vector2f& scale, const Vector2f& offset, uint32_t flags) = nullptr;
    // The blit through a material's pass (-1 all passes) into a face (-1 none) of the
    // destination; name stands for the material's own in messages when not null.
    bool (*blitWithMaterial)(Texture* source, RenderTexture* destination, int depthSlice, int32_t materialID, int pass, uint32_t flags, int face,
                             const Vector2f& scale, const Vector2f& offset, const char* name) = nullptr;
    // Whether the material's properties hold a texture of that name.
    bool (*materialHasTexture)(int32_t materialID, int32_t nameID) = nullptr;
    // The built-in material that converts textures, one cube face at a time; 0 when its
    // shader is missing.
    int32_t (*getConvertTextureMaterial)() = nullptr;
    // The material the copy blit draws with (the depth copy's for a depth source), for a
    // copy through blitWithMaterial into a cube face; 0 when its shader is missing.
    int32_t (*getCopyMaterial)(bool depthSource) = nullptr;
};

void SetGraphicsBlitFunctions(const GraphicsBlitFunctions& functions);
const GraphicsBlitFunctions& GetGraphicsBlitFunctions();
