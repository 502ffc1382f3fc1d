// The scene controller's release of a sprite collection: the collection's textures go at
// once, the unused assets are swept only after the end of the frame; a path the toolkit
// does not know releases nothing and still sweeps.

#include "Game/Map/GameContext.h"

#include <gtest/gtest.h>

#include "Game/Map/MapControllerTestSupport.h"
#include "Game/Toolkits/Sprite2D/TestSpriteCollectionSource.h"

namespace
{
using ScriptRuntime::Ref;

class GameContextCollectionsTest : public Game::Map::MapControllerTest
{
protected:
    static constexpr const char* kPortraits = "Sprites/Portraits";

    void SetUp() override
    {
        MapControllerTest::SetUp();
        m_Fakes->Add<ScriptRuntime::Object*()>("NuvroEngine.Resources::UnloadUnusedAssets", [this]() -> ScriptRuntime::Object* {
                   ++m_Sweeps;
                   return nullptr;
               })
            .Static();
        m_Collections.Add(kPortraits, {"Face"});
        Wake();
        m_Loop.Frame(0.02);
    }
    bool Loaded() { return m_Collections.m_Collections[kPortraits]->TextureLoaded(0); }

    Sprite2DToolkit::TestSpriteCollectionSource m_Collections;
    int m_Sweeps = 0;
};

TEST_F(GameContextCollectionsTest, TheCollectionGoesAtOnceAndTheSweepAfterTheFrame)
{
    m_Collections.m_Collections[kPortraits]->MarkTextureUsed(0);
    ASSERT_TRUE(Loaded());
    m_Context->UnloadSpriteCollection(System::String::New(kPortraits));
    EXPECT_FALSE(Loaded());
    EXPECT_EQ(0, m_Sweeps) << "the sweep waits for the end of the frame";
    ASSERT_TRUE(m_Loop.FramesUntil([&] { return m_Sweeps == 1; }, 3));
    m_Loop.Frame(0.02);
    EXPECT_EQ(1, m_Sweeps);
}

TEST_F(GameContextCollectionsTest, AnUnknownOrMissingPathReleasesNothingAndStillSweeps)
{
    m_Collections.m_Collections[kPortraits]->MarkTextureUsed(0);
    m_Context->UnloadSpriteCollection(System::String::New("Sprites/Unknown"));
    m_Context->UnloadSpriteCollection(nullptr);
    EXPECT_TRUE(Loaded());
    ASSERT_TRUE(m_Loop.FramesUntil([&] { return m_Sweeps == 2; }, 3));
}
} // namespace
