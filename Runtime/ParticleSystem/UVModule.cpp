/*
 * Holds the texture sheet's settings and turns its sprite list into the compact frame records the
 * renderer draws from. Sprites are read through one resolver shared by all modules, which has to
 * be installed before PrepareSpriteFrames can find any. In sprite-list mode that method must also
 * run before GetFrameCount, which counts the records it built.
 */
#include "Runtime/ParticleSystem/UVModule.h"

#include <algorithm>

#include "Runtime/Logging/LogAssert.h"
#include "Runtime/ParticleSystem/ParticleRenderData.h"

namespace
{
ParticleSheetSpriteResolver s_SpriteResolver = nullptr;
} // namespace

void SetParticleSheetSpriteResolver(ParticleSheetSpriteResolver resolver)
{
    s_SpriteResolver = resolver;
}

ParticleSheetSpriteResolver GetParticleSheetSpriteResolver()
{
    return s_SpriteResolver;
}

UVModule::UVModule(MemLabelId label)
    : ParticleSystemModule(false), frameOverTime(label), startFrame(label), sprites(label), spriteFrames(label)
{
    Reset();
}

void UVModule::Reset()
{
    enabled = false;
    mode = kModeTextureGrid;
    timeMode = kTimeLifetime;
    fps = 30.0f;
    speedRange = Vector2f(0.0f, 1.0f);
    tilesX = 1;
    tilesY = 1;
    animationType = kWholeSheet;
    rowIndex = 0;
    cycles = 1.0f;
    uvChannelMask = -1;
    randomRow = true;
    // The kernels keep only the fraction of a position, so exactly 1 would wrap to the first frame
    // at the end of life; 0.9999 stays on the last.
    frameOverTime.Reset(kMMCCurve, 0.9999f);
    startFrame.Reset(kMMCScalar, 0.0f);
    flipU = 0.0f;
    flipV = 0.0f;
    sprites.resize_initialized(1, PPtr<Object>());
}

void UVModule::CheckConsistency()
{
    // With four rows, 9 becomes 3 and -2 becomes 0.
    rowIndex = rowIndex < 0 ? 0 : std::min(rowIndex, tilesY - 1);
}

int32_t UVModule::GetFrameCount() const
{
    if (mode == kModeSpriteList)
        return static_cast<int32_t>(spriteFrames.size());
    return std::max(tilesX, 1) * std::max(tilesY, 1);
}

bool UVModule::IsSheetActive() const
{
    return enabled && (uvChannelMask & 0x3F) != 0 && (tilesX > 1 || tilesY > 1 || mode == kModeSpriteList);
}

void UVModule::PrepareSpriteFrames(ParticleRenderData& data)
{
    // Cleared first, so each early return leaves no sprite texture.
    data.spriteTexture = 0;
    if (!enabled || mode != kModeSpriteList)
        return;
    // Sized for the case that every sprite is usable; skipped sprites leave no gaps, and the tail
    // is cut off below.
    spriteFrames.resize_uninitialized(sprites.size());
    size_t usable = 0;
    float firstWidth = -1.0f;
    int32_t firstTexture = 0;
    uint32_t firstTextureID = 0;
    bool sameTexture = true;
    ParticleSheetSpriteResolver resolve = s_SpriteResolver;
    for (size_t i = 0; i < sprites.size(); ++i)
    {
        ParticleSheetSprite sprite;
        if (resolve == nullptr || !resolve(sprites[i].GetInstanceID(), sprite))
            continue;
        const float scale = sprite.downscaleMultiplier;
        const float x = sprite.textureRect.x * scale, y = sprite.textureRect.y * scale;
        const float width = sprite.textureRect.width * scale, height = sprite.textureRect.height * scale;
        if (sprite.textureInstanceID == 0)
        {
            // A sprite without a texture adds no frame but still counts as a mismatch, so two or
            // more usable frames then collapse to the first.
            sameTexture = false;
            continue;
        }
        // A texture or a first sprite without extent would divide by zero.
        if (sprite.textureWidth <= 0 || sprite.textureHeight <= 0 || (firstWidth < 0.0f && !(width > 0.0f)))
            continue;
        // A negative width means no usable sprite has been found yet.
        if (firstWidth < 0.0f)
        {
            firstWidth = width;
            firstTexture = sprite.textureInstanceID;
            firstTextureID = sprite.textureID;
        }
        else if (sprite.textureInstanceID != firstTexture)
            sameTexture = false;
        const float textureWidth = float(sprite.textureWidth), textureHeight = float(sprite.textureHeight);
        SpriteFrame& frame = spriteFrames[usable++];
        frame.uvMin = Vector2f(x / textureWidth, y / textureHeight);
        frame.uvMax = Vector2f((x + width) / textureWidth, (y + height) / textureHeight);
        frame.pivotOffset = Vector2f(0.5f - sprite.pivot.x, 0.5f - sprite.pivot.y);
        // Both axes are divided by the first width, which keeps the aspect ratio: after a first
        // sprite of 64 by 32, scaled (1, 0.5), one of 128 by 64 gets (2, 1).
        frame.sizeScale = Vector2f(width / firstWidth, height / firstWidth);
    }
    if (usable == 0)
    {
        // One frame with empty UVs and unit scale keeps the frame count at 1 or more.
        spriteFrames.resize_uninitialized(1);
        spriteFrames[0] = {Vector2f(0.0f, 0.0f), Vector2f(0.0f, 0.0f), Vector2f(0.0f, 0.0f), Vector2f(1.0f, 1.0f)};
        return;
    }
    spriteFrames.resize_uninitialized(usable);
    if (usable >= 2 && !sameTexture)
    {
        // One draw binds one texture: every frame shows the first usable sprite.
        if (!m_WarnedMixedTextures)
            WarningString("Texture sheet animation sprites must all use the same texture; every frame shows the first sprite");
        // Reset leaves this flag set, so a module warns only once.
        m_WarnedMixedTextures = true;
        // The frame count stays the same; only the contents are replaced.
        for (size_t i = 1; i < usable; ++i)
            spriteFrames[i] = spriteFrames[0];
    }
    // The texture of the first sprite that has one, so the frames and the bound texture agree.
    data.spriteTexture = firstTextureID;
}
