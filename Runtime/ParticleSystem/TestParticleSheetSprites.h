#pragma once
// A sprite resolver for tests of the texture sheet: sprites are registered by instance ID
// and answered while the object lives; installed on construction, removed on destruction.

#include <cstdint>
#include <map>

#include "Runtime/ParticleSystem/UVModule.h"

class TestParticleSheetSprites
{
public:
    TestParticleSheetSprites()
    {
        s_Current = this;
        m_Previous = GetParticleSheetSpriteResolver();
        SetParticleSheetSpriteResolver(&Resolve);
    }
    ~TestParticleSheetSprites()
    {
        SetParticleSheetSpriteResolver(m_Previous);
        s_Current = nullptr;
    }
    TestParticleSheetSprites(const TestParticleSheetSprites&) = delete;
    TestParticleSheetSprites& operator=(const TestParticleSheetSprites&) = delete;

    // A sprite over rect of a texture (instance ID 0: none) of width x height texels.
    void Add(int32_t instanceID, const Rectf& rect, Vector2f pivot, int32_t texture, int32_t width, int32_t height, uint32_t textureID,
             float downscale = 1.0f)
    {
        ParticleSheetSprite& sprite = m_Sprites[instanceID];
        sprite.textureRect = rect;
        sprite.pivot = pivot;
        sprite.textureInstanceID = texture;
        sprite.textureWidth = width;
        sprite.textureHeight = height;
        sprite.textureID = textureID;
        sprite.downscaleMultiplier = downscale;
    }

private:
    static bool Resolve(int32_t instanceID, ParticleSheetSprite& sprite)
    {
        if (s_Current == nullptr)
            return false;
        auto found = s_Current->m_Sprites.find(instanceID);
        if (found == s_Current->m_Sprites.end())
            return false;
        sprite = found->second;
        return true;
    }

    static inline TestParticleSheetSprites* s_Current = nullptr;
    ParticleSheetSpriteResolver m_Previous = nullptr;
    std::map<int32_t, ParticleSheetSprite> m_Sprites;
};
