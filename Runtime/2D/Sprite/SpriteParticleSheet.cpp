/*
 * Answers two questions particle systems ask about sprites, each through a function that is
 * installed as a resolver callback. One copies a sprite's sheet data out by instance ID, the other
 * finds the sprite behind an object. Until the install functions have run, the particle code does
 * not reach these functions through its resolvers.
 */
#include "Runtime/2D/Sprite/SpriteParticleSheet.h"

#include "Runtime/2D/Sprite/Sprite.h"
#include "Runtime/2D/SpriteRenderer/SpriteRenderer.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/ParticleSystem/ShapeModule.h"
#include "Runtime/ParticleSystem/UVModule.h"

bool ResolveParticleSheetSprite(int32_t instanceID, ParticleSheetSprite& out)
{
    const Sprite* sprite = instanceID != 0 ? dynamic_cast<const Sprite*>(Object::IDToPointer(instanceID)) : nullptr;
    if (sprite == nullptr)
        return false;
    const SpriteRenderRecord& record = sprite->GetRenderRecord();
    // Cleared first, so a reused `out` keeps no texture of an earlier sprite when this one has
    // none. When the ID names no sprite, `out` is left as it was.
    out = ParticleSheetSprite();
    out.textureRect = record.textureRect;
    out.downscaleMultiplier = record.downscaleMultiplier;
    out.pivot = sprite->GetNormalizedPivot();
    if (const Texture2D* texture = record.GetTexture())
    {
        out.textureInstanceID = texture->GetInstanceID();
        out.textureWidth = texture->GetDataWidth();
        out.textureHeight = texture->GetDataHeight();
        out.textureID = texture->GetTextureID().m_ID;
    }
    return true;
}

void InstallParticleSheetSprites() { SetParticleSheetSpriteResolver(&ResolveParticleSheetSprite); }

RenderableSprite* ResolveShapeSprite(Object& source, int32_t& spriteInstanceID)
{
    // Set before any test, so a null result goes with ID 0.
    spriteInstanceID = 0;
    if (Sprite* sprite = dynamic_cast<Sprite*>(&source))
    {
        spriteInstanceID = sprite->GetInstanceID();
        return sprite;
    }
    if (const SpriteRenderer* renderer = dynamic_cast<const SpriteRenderer*>(&source))
        if (RenderableSprite* sprite = renderer->ResolveSprite())
        {
            spriteInstanceID = renderer->GetSpriteID();
            return sprite;
        }
    return nullptr;
}

void InstallShapeSprites() { SetShapeSpriteResolver(&ResolveShapeSprite); }
