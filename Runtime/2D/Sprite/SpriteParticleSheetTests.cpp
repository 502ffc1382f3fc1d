/*
 * Checks both particle resolvers, called directly and through the installed callback. The
 * callbacks are shared by the whole process, so each test has to put back what it replaced: the
 * fixture does so for the sheet resolver, and the shape test does it by itself.
 */
#include "Runtime/2D/Sprite/SpriteParticleSheet.h"

#include <gtest/gtest.h>

#include "Runtime/2D/Sprite/Sprite.h"
#include "Runtime/2D/Sprite/SpriteTestFixture.h"
#include "Runtime/2D/SpriteAtlas/SpriteAtlas.h"
#include "Runtime/BaseClasses/ObjectModelTestFixture.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Graphics/TextureFormat.h"
#include "Runtime/ParticleSystem/ShapeModule.h"
#include "Runtime/ParticleSystem/UVModule.h"

namespace
{
class SpriteParticleSheetTest : public SpriteTest
{
protected:
    void SetUp() override
    {
        // The base fixture is set up first and torn down last, around the saving and restoring of
        // the resolver.
        SpriteTest::SetUp();
        m_Previous = GetParticleSheetSpriteResolver();
    }
    void TearDown() override
    {
        SetParticleSheetSpriteResolver(m_Previous);
        SpriteTest::TearDown();
    }
    ParticleSheetSpriteResolver m_Previous = nullptr;
};
} // namespace

TEST_F(SpriteParticleSheetTest, TheSheetReadsTheSpritesRectanglePivotAndTexture)
{
    InstallParticleSheetSprites();
    ASSERT_EQ(&ResolveParticleSheetSprite, GetParticleSheetSpriteResolver());
    // Width and height differ, as do the two pivot values, so a mix-up of the axes would show.
    Texture2D* texture = Make<Texture2D>();
    texture->ResetToDefaults();
    ASSERT_TRUE(texture->InitializeStorage(128, 64, kTexFormatRGBA32, 0, 1, 1));
    Sprite* sprite = Make<Sprite>();
    sprite->GetStored().m_Rect = Rectf(32, 0, 32, 64);
    sprite->GetStored().m_Pivot = Vector2f(0.5f, 0.0f);
    sprite->GetRenderRecord().texture = PPtr<Texture2D>(texture);
    sprite->GetRenderRecord().textureRect = Rectf(32, 0, 32, 64);
    sprite->GetRenderRecord().downscaleMultiplier = 0.5f;

    ParticleSheetSprite read;
    ASSERT_TRUE(GetParticleSheetSpriteResolver()(sprite->GetInstanceID(), read));
    EXPECT_EQ(32.0f, read.textureRect.x);
    EXPECT_EQ(64.0f, read.textureRect.height);
    EXPECT_EQ(0.5f, read.pivot.x);
    EXPECT_EQ(0.0f, read.pivot.y);
    EXPECT_EQ(0.5f, read.downscaleMultiplier);
    EXPECT_EQ(texture->GetInstanceID(), read.textureInstanceID);
    EXPECT_EQ(128, read.textureWidth);
    EXPECT_EQ(64, read.textureHeight);
    EXPECT_EQ(texture->GetTextureID().m_ID, read.textureID);

    // `read` still holds the first sprite's texture here, so the 0 shows that the resolver clears
    // its output.
    Sprite* bare = Make<Sprite>();
    ASSERT_TRUE(ResolveParticleSheetSprite(bare->GetInstanceID(), read));
    EXPECT_EQ(0, read.textureInstanceID) << "a sprite without a texture";
    // The ID belongs to a live object of another class, so it is the cast that has to refuse it.
    EXPECT_FALSE(ResolveParticleSheetSprite(texture->GetInstanceID(), read)) << "not a sprite";
    EXPECT_FALSE(ResolveParticleSheetSprite(0, read));
}

TEST_F(SpriteParticleSheetTest, AParticleShapeFindsTheSpriteItEmitsFrom)
{
    // The checks in this test are EXPECT, which carry on after a failure, so the restoring call at
    // the end is still reached.
    const ShapeSpriteResolver previous = GetShapeSpriteResolver();
    InstallShapeSprites();
    EXPECT_EQ(&ResolveShapeSprite, GetShapeSpriteResolver());
    Sprite* sprite = Make<Sprite>();
    // Neither 0 nor the sprite's ID, so the check below proves that it was written.
    int32_t id = -1;
    EXPECT_EQ(static_cast<RenderableSprite*>(sprite), ResolveShapeSprite(*sprite, id));
    EXPECT_EQ(sprite->GetInstanceID(), id);
    Texture2D* texture = Make<Texture2D>();
    EXPECT_EQ(nullptr, ResolveShapeSprite(*texture, id)) << "not a sprite";
    // It held the sprite's ID until now, so the failed lookup must have reset it.
    EXPECT_EQ(0, id);
    SetShapeSpriteResolver(previous);
}
