// What this folder adds to the engine: the sprite class and the 9-slice and tiled
// geometry the sprite renderers draw in their sliced and tiled modes, the draw routines
// of sprite nodes, the outlines that physics shapes are made of when a sprite stores
// none, the sprites of particle texture sheets and particle shapes, and the sprites'
// refresh after every texture was reloaded.

#include "Runtime/2D/Sprite/Sprite.h"
#include "Runtime/2D/Sprite/SpriteDrawing.h"
#include "Runtime/2D/Sprite/SpriteParticleSheet.h"
#include "Runtime/2D/Sprite/SpriteTextureOutline.h"
#include "Runtime/2D/Sprite/SpriteTilingGeometry.h"
#include "Runtime/2D/SpritePhysicsShape.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Modules/ModuleRegistration.h"

namespace
{
void GenerateSpritePhysicsShape(const Sprite& sprite, int alphaThreshold, bool keepHoles, SpriteOutlinePaths& paths, int extrusion, float detail)
{
    sprite.GenerateOutline(alphaThreshold, keepHoles ? 1 : 0, paths, extrusion, detail);
}

const SpriteOutlinePaths* StoredSpritePhysicsShape(const Sprite& sprite) { return sprite.GetPhysicsShapePaths(); }

void RegisterSpriteModule(ModuleCallbackRegistry&)
{
    RegisterSpriteClass();
    Texture::SetAllTexturesReloadedCallback(&RefreshAllSprites);
    InstallSpriteTilingGeometry();
    InstallSpriteDrawing();
    InstallSpriteTextureOutlineTracer();
    InstallParticleSheetSprites();
    InstallShapeSprites();
    GetSpritePhysicsShapeServices().getPhysicsShape = &StoredSpritePhysicsShape;
    GetSpritePhysicsShapeServices().generatePhysicsShape = &GenerateSpritePhysicsShape;
}

ModuleDeclaration s_SpriteModule("Sprite", &RegisterSpriteModule);
} // namespace
