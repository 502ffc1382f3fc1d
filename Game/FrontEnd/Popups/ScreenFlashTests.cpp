// The screen flash on the real player loop: its resting state after Awake, the fade to
// alpha 0 with the renderer on until it ends, a second flash that replaces the first, and
// a flash of alpha 0 that only switches the renderer.

#include "Game/FrontEnd/Popups/ScreenFlash.h"

#include <gtest/gtest.h>

#include "Game/FrontEnd/Popups/PopupTestSupport.h"
#include "Platform/ScriptRuntime/FakeInternalCalls.h"
#include "ScriptApi/CoreModule/FakeEngineObjects.h"

namespace
{
using Game::FrontEnd::ScreenFlash;
using ScriptRuntime::Ref;

// Puts a ScreenFlash and its sprite on one host object and replaces the renderer's native call
// with a recorder, so the tests read the switch from m_RendererOn.
class ScreenFlashTest : public FrontEndWindowTest
{
protected:
    void SetUp() override
    {
        FrontEndWindowTest::SetUp();
        ScreenFlash::ResetStatics();
        m_Fakes = std::make_unique<ScriptRuntime::FakeInternalCalls>();
        m_Fakes->Add<void(ScriptRuntime::Object*, bool)>("NuvroEngine.Renderer::set_enabled(System.Boolean)",
                                                         [this](ScriptRuntime::Object*, bool enabled) { m_RendererOn = enabled; });
        GameObject* host = MakeGameObject("flash");
        m_Flash = AddScriptOn<ScreenFlash>(host);
        m_Flash->sprite = AddScriptOn<Sprite2DToolkit::SpriteComponent>(host);
        // Colour and flag start out different from the resting state, so the first test passes
        // only if Awake really wrote both.
        m_Flash->sprite->Sprite().SetColor(Sprite2D::Color{0.2f, 0.3f, 0.4f, 1.0f});
        m_Flash->overlayRenderer = NuvroEngine::NewFakeEngineObject<NuvroEngine::Renderer>();
        m_RendererOn = true;
        // Activation comes last because Awake uses the sprite and renderer assigned above.
        host->Activate();
    }
    void TearDown() override
    {
        m_Flash = nullptr;
        ScreenFlash::ResetStatics();
        FrontEndWindowTest::TearDown();
        // The fakes outlast the base teardown, so a set_enabled call made during it still has its
        // recorder.
        m_Fakes.reset();
    }
    Sprite2D::Color Colour() const { return m_Flash->sprite->Sprite().GetColor(); }

    std::unique_ptr<ScriptRuntime::FakeInternalCalls> m_Fakes;
    Ref<ScreenFlash> m_Flash;
    bool m_RendererOn = false;
};

TEST_F(ScreenFlashTest, AwakeLeavesAClearWhiteOverlayWithTheRendererOff)
{
    EXPECT_EQ(m_Flash.Get(), ScreenFlash::Instance().Get());
    const Sprite2D::Color colour = Colour();
    EXPECT_EQ(1.0f, colour.r);
    EXPECT_EQ(1.0f, colour.g);
    EXPECT_EQ(1.0f, colour.b);
    EXPECT_EQ(0.0f, colour.a);
    EXPECT_FALSE(m_RendererOn);
}

TEST_F(ScreenFlashTest, ASecondFlashReplacesTheFirstAndKeepsTheRendererOnUntilItEnds)
{
    m_Flash->Flash(1.0f, 1.0f, 1.0f, 1.0f, 0.35f);
    EXPECT_TRUE(m_RendererOn);
    // Six frames must end inside the 0.35 s fade, since the checks want an alpha strictly between
    // 0 and 1.
    for (int frame = 0; frame < 6; ++frame)
        Frame();
    const float faded = Colour().a;
    EXPECT_GT(faded, 0.0f);
    EXPECT_LT(faded, 1.0f);

    m_Flash->Flash(1.0f, 0.0f, 0.0f, 0.8f, 0.5f);
    EXPECT_EQ(0.0f, Colour().g) << "the second flash starts from its own colour";
    EXPECT_EQ(0.8f, Colour().a);
    // With the 6 frames before, 30 have passed since the first flash. They outlast its 0.35 s if a
    // frame is longer than about 11.7 ms, and these 24 stay inside the second's 0.5 s if it is
    // shorter than about 20.8 ms.
    for (int frame = 0; frame < 24; ++frame)
        Frame();
    EXPECT_TRUE(m_RendererOn) << "the first flash's end switches nothing off";
    EXPECT_GT(Colour().a, 0.0f);
    ASSERT_TRUE(StepUntil([this] { return !m_Flash->IsFlashing(); }, "end of the second flash"));
    EXPECT_FALSE(m_RendererOn);
    EXPECT_EQ(0.0f, Colour().a);
    // Red is still that of the second flash, as the fade touches the alpha alone.
    EXPECT_EQ(1.0f, Colour().r);
}

TEST_F(ScreenFlashTest, AFlashOfAlphaZeroOnlySwitchesTheRenderer)
{
    // The fade runs from 0 to 0, so the renderer flag is what shows the flash begin and end.
    m_Flash->Flash(0.5f, 0.5f, 0.5f, 0.0f, 0.2f);
    EXPECT_TRUE(m_RendererOn);
    EXPECT_EQ(0.0f, Colour().a);
    ASSERT_TRUE(StepUntil([this] { return !m_Flash->IsFlashing(); }, "end of the flash"));
    EXPECT_FALSE(m_RendererOn);
    EXPECT_EQ(0.0f, Colour().a);
}
} // namespace
