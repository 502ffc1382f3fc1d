// The two-state look components: the interactable tint captures its enabled colours once
// (also when first set before waking) and applies each state once; the renderer toggle's
// clear off colour hides the renderer and keeps the sprite's colour; the colour proxy.

#include "Game/Collection/DisplayStates.h"

#include <gtest/gtest.h>

#include <memory>

#include "Game/Collection/CollectionTestSupport.h"
#include "Game/Collection/SpriteTint.h"
#include "Game/Collection/TestRendererSwitch.h"
#include "ScriptApi/RichText/RecordingRichText.h"

namespace
{
using namespace Game::Collection;
using ScriptRuntime::Ref;

// Compares the floats exactly, which suits colours handed through unchanged. Outlines pass through
// a Color32 and are checked by channel instead.
bool Same(NuvroEngine::Color a, NuvroEngine::Color b)
{
    return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}

// Provides a sprite and a UI item that stands in for the behaviour switched along with the look,
// plus the test renderer switch behind the enabled state of renderers.
class DisplayStatesTest : public CollectionWidgetTest
{
protected:
    void RegisterMoreTestClasses() override
    {
        CollectionWidgetTest::RegisterMoreTestClasses();
        TestRendererSwitch::RegisterClasses();
    }
    void SetUp() override
    {
        // The list belongs to the base fixture, so the image is added before its SetUp runs.
        m_MoreImages.push_back("Nuvro.RichText.dll");
        CollectionWidgetTest::SetUp();
        m_Renderers = std::make_unique<TestRendererSwitch>();
        m_Sprite = MakeObject("sprite")->AddComponent<Sprite2DToolkit::SpriteComponent>();
        m_Target = MakeObject("button")->AddComponent<Sprite2DToolkit::UIItemComponent>();
    }
    void TearDown() override
    {
        m_Sprite = nullptr;
        m_Target = nullptr;
        CollectionWidgetTest::TearDown();
        // Released last, so the renderer switch outlives the base fixture's teardown.
        m_Renderers.reset();
    }

    std::unique_ptr<TestRendererSwitch> m_Renderers;
    Ref<Sprite2DToolkit::SpriteComponent> m_Sprite;
    Ref<Sprite2DToolkit::UIItemComponent> m_Target;
};

TEST_F(DisplayStatesTest, TheTintCapturesItsColoursBeforeTheFirstStateEvenBeforeWaking)
{
    // The widget is inactive, so Awake has not run and the first SetInteractable has to do the
    // capture itself.
    InteractableTint& tint = AddInactiveWidget<InteractableTint>("tint");
    tint.m_Sprite = m_Sprite;
    tint.m_Label = MakeObject("label")->AddComponent<RichText::RecordingRichText>();
    tint.m_Target = m_Target;
    const NuvroEngine::Color sprite{0.2f, 0.4f, 0.6f, 1.0f};
    const NuvroEngine::Color text{1.0f, 0.0f, 0.0f, 1.0f};
    TintSprite(m_Sprite, sprite);
    tint.m_Label->set_color(text);
    tint.m_Label->set_outlineColor(NuvroEngine::Color32{0, 0, 255, 255});

    tint.SetInteractable(false);
    EXPECT_TRUE(tint.m_Initialised);
    EXPECT_TRUE(Same(sprite, tint.m_EnabledSpriteColor));
    EXPECT_TRUE(Same(text, tint.m_EnabledTextColor));
    // The outline's blue byte of 255 becomes 1.0 in the captured Color.
    EXPECT_FLOAT_EQ(1.0f, tint.m_EnabledOutlineColor.b);
    EXPECT_TRUE(Same(InteractableTint::kDisabledColour, SpriteColour(m_Sprite)));
    EXPECT_TRUE(Same(InteractableTint::kDisabledColour, tint.m_Label->color()));
    // The grey of 0.5 lands in a byte: 0.5 x 255 = 127.5, stored as 127.
    EXPECT_EQ(127, tint.m_Label->outlineColor().r);
    EXPECT_FALSE(m_Target->enabled());

    // Paints the sprite green by hand as a marker. If the repeated false were applied again, green
    // would drop from 1 to 0.5.
    TintSprite(m_Sprite, NuvroEngine::Color{0.0f, 1.0f, 0.0f, 1.0f});
    tint.SetInteractable(false);
    EXPECT_FLOAT_EQ(1.0f, SpriteColour(m_Sprite).g) << "the same state again changes nothing";
    // Waking runs Initialise a second time. Without its guard the green marker would now be
    // captured as the enabled colour.
    Activate();
    EXPECT_TRUE(Same(sprite, tint.m_EnabledSpriteColor)) << "waking captures nothing twice";

    // The change to true overwrites the marker with the colours captured at the start.
    tint.SetInteractable(true);
    EXPECT_TRUE(Same(sprite, SpriteColour(m_Sprite)));
    EXPECT_TRUE(Same(text, tint.m_Label->color()));
    EXPECT_EQ(255, tint.m_Label->outlineColor().b);
    EXPECT_TRUE(m_Target->enabled());
    EXPECT_TRUE(tint.Interactable());
}

TEST_F(DisplayStatesTest, TheToggleHidesTheRendererForAClearOffColourAndTintsOtherwise)
{
    RendererToggle& toggle = AddWidget<RendererToggle>("toggle");
    toggle.m_Sprite = m_Sprite;
    // The renderer is added before the first SetOn, because the toggle looks it up when it first
    // needs it.
    Ref<NuvroEngine::Renderer> renderer = m_Sprite->gameObject()->AddComponent<NuvroEngine::MeshRenderer>();
    toggle.m_Target = m_Target;
    toggle.m_OnColor = NuvroEngine::Color{1.0f, 1.0f, 0.0f, 1.0f};
    const NuvroEngine::Color before{0.3f, 0.3f, 0.3f, 1.0f};
    TintSprite(m_Sprite, before);
    // On comes from the constructor here; nothing has been drawn yet, so the sprite still has its
    // earlier colour.
    EXPECT_TRUE(toggle.On());

    // Red with alpha 0: the alpha alone selects hiding, and the red must not reach the sprite,
    // which stays at 0.3 grey.
    toggle.m_OffColor = NuvroEngine::Color{1.0f, 0.0f, 0.0f, 0.0f};
    toggle.SetOn(false);
    EXPECT_FALSE(renderer->enabled());
    EXPECT_TRUE(Same(before, SpriteColour(m_Sprite)));
    EXPECT_FALSE(m_Target->enabled());

    toggle.SetOn(true);
    EXPECT_TRUE(renderer->enabled());
    EXPECT_TRUE(Same(toggle.m_OnColor, SpriteColour(m_Sprite)));
    EXPECT_TRUE(m_Target->enabled());

    // An alpha of 0.5 is above zero, so this off state tints the sprite blue and leaves the
    // renderer enabled by the SetOn(true) above.
    toggle.m_OffColor = NuvroEngine::Color{0.0f, 0.0f, 1.0f, 0.5f};
    toggle.SetOn(false);
    EXPECT_TRUE(renderer->enabled());
    EXPECT_TRUE(Same(toggle.m_OffColor, SpriteColour(m_Sprite)));
    EXPECT_FALSE(m_Target->enabled());
}

TEST_F(DisplayStatesTest, TheColourProxyReadsAndWritesTheSpritesColour)
{
    SpriteColorProxy& proxy = AddWidget<SpriteColorProxy>("proxy");
    proxy.m_Sprite = m_Sprite;
    proxy.SetColor(NuvroEngine::Color{0.1f, 0.2f, 0.3f, 0.4f});
    EXPECT_TRUE(Same(NuvroEngine::Color{0.1f, 0.2f, 0.3f, 0.4f}, proxy.Color()));
    // Reads the toolkit sprite directly, so the proxy cannot pass by merely remembering the value,
    // and alpha is seen to travel with the colour.
    EXPECT_FLOAT_EQ(0.4f, m_Sprite->Sprite().GetColor().a);
}
} // namespace
