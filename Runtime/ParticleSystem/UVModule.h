#pragma once
// Texture sheet animation: which frame of a tiled texture, or of a list of sprites, each
// particle shows. The module gives every particle a position in the animation, a float in
// [0, 1) that the renderer multiplies by the frame count; it also prepares one frame
// record per usable sprite for the renderer.

#include <cstdint>

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/ParticleSystem/MinMaxCurve.h"
#include "Runtime/ParticleSystem/ParticleSystemModule.h"
#include "Runtime/Utilities/dynamic_array.h"

class ParticleSystemParticles;
struct ParticleRenderData;

// One frame of a sprite list as the renderer draws it.
struct SpriteFrame
{
    Vector2f uvMin;
    Vector2f uvMax;
    Vector2f pivotOffset; // 0.5 minus the sprite's normalized pivot
    Vector2f sizeScale;   // the sprite's size over the width of the first usable sprite
};

// What the sheet reads of one sprite. The sprite classes live above this library; the
// sprite module installs a resolver that fills this record from a sprite's instance ID.
struct ParticleSheetSprite
{
    Rectf textureRect;
    float downscaleMultiplier = 1.0f;
    Vector2f pivot;               // normalized
    int32_t textureInstanceID = 0; // 0: the sprite has no texture
    int32_t textureWidth = 0;     // texels
    int32_t textureHeight = 0;
    uint32_t textureID = 0;       // the device's id of the texture
};
// False when the instance ID names nothing or no sprite.
typedef bool (*ParticleSheetSpriteResolver)(int32_t instanceID, ParticleSheetSprite& sprite);
void SetParticleSheetSpriteResolver(ParticleSheetSpriteResolver resolver);
ParticleSheetSpriteResolver GetParticleSheetSpriteResolver();

class UVModule : public ParticleSystemModule
{
public:
    enum Mode : int32_t
    {
        kModeTextureGrid = 0,
        kModeSpriteList = 1,
    };
    enum TimeMode : int32_t
    {
        kTimeLifetime = 0,
        kTimeSpeed = 1,
        kTimeFPS = 2,
    };
    enum AnimationType : int32_t
    {
        kWholeSheet = 0,
        kSingleRow = 1,
    };
    // Stream constants of the per-particle draws.
    static constexpr uint32_t kFrameOverTimeStream = 0x13740583u;
    static constexpr uint32_t kStartFrameStream = 0x56B3DBB0u;
    static constexpr uint32_t kRandomRowStream = 0xAF502044u;

    explicit UVModule(MemLabelId label = kMemParticles);
    // Every setting to its default; the sprite list keeps its first entry (or gets a null one).
    void Reset() override;
    template<typename Fields>
    void TransferFields(Fields& fields);
    // rowIndex into [0, tilesY - 1].
    void CheckConsistency();

    // One animation position per particle, written for the particle count rounded up to
    // a multiple of four.
    void UpdateParticles(const ParticleSystemParticles& particles, float* outputFrames) const;
    // Rebuilds the sprite frames (sprite-list mode while enabled) and sets the draw data's
    // sprite texture id.
    void PrepareSpriteFrames(ParticleRenderData& data);

    // The number of frames the renderer multiplies a position by.
    int32_t GetFrameCount() const;
    // Enabled, a UV channel of 0 to 5 animated, and more than one tile or a sprite list.
    bool IsSheetActive() const;

    int32_t mode = kModeTextureGrid;
    int32_t timeMode = kTimeLifetime;
    float fps = 30.0f;
    MinMaxCurve frameOverTime;
    MinMaxCurve startFrame;
    Vector2f speedRange = Vector2f(0.0f, 1.0f);
    int32_t tilesX = 1;
    int32_t tilesY = 1;
    int32_t animationType = kWholeSheet;
    int32_t rowIndex = 0;
    float cycles = 1.0f;
    int32_t uvChannelMask = -1;
    bool randomRow = true;
    float flipU = 0.0f; // carried to the renderer, which takes both flips over
    float flipV = 0.0f;
    dynamic_array<PPtr<Object>> sprites;
    dynamic_array<SpriteFrame> spriteFrames; // run time only

private:
    bool m_WarnedMixedTextures = false;
};
