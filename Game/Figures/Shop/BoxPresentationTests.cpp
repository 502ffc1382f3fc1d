// A picked box brought into view and sent back: the rig scrolled to the box's column
// first, the quicker approach of boxes further back, the straight presentation and its
// return through the pull-out spot, the item box's lower and nearer drop spot, a return's
// end state, the return of a standing box with and without a lid; and the dimming
// overlay's fades.

#include "Game/Figures/Shop/ShopSceneTestSupport.h"

#include <gtest/gtest.h>

namespace
{
using namespace Game::Figures::Shop;
using NuvroEngine::Vector3;
using ScriptRuntime::Ref;

// Runs presentations and returns frame by frame on the counter scene and checks where the box, the
// rig, the lid and the overlay stand at chosen times. HeldBox puts a box into the state
// PresentHeldBox expects, heldBox included, so a test can call it directly. The waits end a little
// after the tweens they cover, or fall between two of them. The loops that present at the drop
// point clear overlayDimmed themselves, so that the next box dims the overlay afresh.
class BoxPresentationTest : public ShopSceneTest
{
protected:
    void SetUp() override
    {
        ShopSceneTest::SetUp();
        BuildCounter();
        Player()->Coins = 500;
    }
    // A started box hanging at its hook in the column, its body kinematic as a picked box's.
    Ref<FigureBox> HeldBox(Vector3 hook, int32_t column, int32_t stackPosition = 1, const std::string& name = "Held Box")
    {
        Ref<FigureBox> box = LooseBox(FigureEntry(7), name);
        box->entry->coinPrice = 120;
        // One frame lets the new box start while its body is still free. It is made kinematic and
        // placed afterwards, so physics cannot shift it from the hook.
        m_Loop.Frame(0.01);
        box->body->set_isKinematic(true);
        box->transform()->SetParent(m_Shelves->shelfRoot->transform(), true);
        box->transform()->set_position(hook);
        box->hookPosition = hook;
        box->columnId = column;
        box->stackPosition = stackPosition;
        m_Shelves->shelfBoxes->Add(box->gameObject());
        m_Shelves->heldBox = box->gameObject();
        return box;
    }
    float OverlayAlpha() { return m_Rig->dimOverlay->GetComponent<Sprite2DToolkit::SpriteComponent>()->Sprite().Alpha(); }
    void SetOverlayAlpha(float alpha) { m_Rig->dimOverlay->GetComponent<Sprite2DToolkit::SpriteComponent>()->Sprite().SetColor({0.0f, 0.0f, 0.0f, alpha}); }
};

TEST_F(BoxPresentationTest, BoxesFurtherBackComeIntoViewQuicker)
{
    // depth 1 - 3.1: the view spot's z.
    const struct
    {
        int32_t stack;
        int32_t framesToView;
    } cases[] = {{1, 8}, {2, 4}, {3, 3}};
    // Frames count whole: 0.15 s / 0.02 s = 7.5 gives 8, 0.075 s gives 3.75 and so 4, and 0.05 s
    // gives 2.5 and so 3.
    for (const auto& c : cases)
    {
        Ref<FigureBox> box = HeldBox({1.0f, 2.0f, 0.4f}, 0, c.stack, "Stack " + std::to_string(c.stack));
        m_Shelves->PresentHeldBox();
        EXPECT_FALSE(m_Shelves->holding);
        int32_t frames = 0;
        // The cap of 20 ends the loop with a wrong count, rather than hanging, if the box does not
        // reach the view spot.
        while (frames < 20 && std::fabs(box->transform()->position().z - (1.0f - 3.1f)) > kNear)
        {
            m_Loop.Frame(0.02);
            ++frames;
        }
        EXPECT_EQ(c.framesToView, frames) << "0.15 s / " << c.stack << " in frames of 0.02 s";
        Seconds(0.2);
        ExpectAt({0.0f, 1.0f, -2.0f}, box->transform()->position(), "at the drop point");
        EXPECT_TRUE(m_Shelves->holding);
        EXPECT_TRUE(m_Shelves->inputEnabled);
        EXPECT_TRUE(box->turnable);
        EXPECT_EQ(m_Rig->holdParent.Get(), box->transform()->parent().Get());
        EXPECT_TRUE(m_Screen->infoPanel->activeSelf());
        EXPECT_EQ("120", Text(m_Screen->priceText));
        m_Shelves->ReturnToShelf(box->gameObject());
        // The way home takes 0.25 s + 0.3 s = 0.55 s, so the box is back before the next pass.
        Seconds(0.6);
        m_Shelves->overlayDimmed = false;
    }
}

TEST_F(BoxPresentationTest, ABoxInAnotherColumnScrollsTheRigFirst)
{
    Ref<FigureBox> box = HeldBox({9.6f, 2.0f, 0.4f}, 2);
    m_Shelves->PresentHeldBox();
    // The scroll takes 0.15 s: at 0.1 s the rig is still under way and the box has to be at its
    // hook, while at 0.2 s the box has had 0.05 s of its own move.
    Seconds(0.1);
    EXPECT_NEAR(0.4f, box->transform()->position().z, kNear) << "not yet moving";
    EXPECT_LT(m_Rig->transform()->position().x, 9.6f - kNear);
    Seconds(0.1);
    EXPECT_NEAR(9.6f, m_Rig->transform()->position().x, kNear) << "the rig at column 2 in 0.15 s";
    EXPECT_LT(box->transform()->position().z, 0.4f - kNear) << "then the box comes";
    Seconds(0.4);
    EXPECT_TRUE(m_Shelves->holding);
    EXPECT_EQ(m_Rig->holdParent.Get(), box->transform()->parent().Get());
}

TEST_F(BoxPresentationTest, StraightShopsPresentAtTheDropSpotAndCode20ReturnsThroughThePullOutSpot)
{
    // Both codes present in a single 0.3 s tween, but 12 counts as straight on the way home too,
    // while 20 does not.
    for (int32_t code : {20, 12})
    {
        BlindBoxShelves::Context()->ShopCode = code;
        Ref<FigureBox> box = HeldBox({1.0f, 2.0f, 0.4f}, 0, 1, "Code " + std::to_string(code));
        m_Shelves->PresentHeldBox();
        Seconds(0.35);
        ExpectAt({0.0f, 1.0f, -2.0f}, box->transform()->position(), "presented at the drop spot");
        EXPECT_TRUE(m_Shelves->holding);
        // Only the way through the pull-out spot (z 1 - 3.6) comes nearer than the drop spot.
        m_Shelves->ReturnToShelf(box->gameObject());
        // z falls towards the viewer, so the smallest z tells the ways home apart: 1 - 3.6 = -2.6
        // for code 20, and for code 12 the -2 it starts from.
        float nearest = box->transform()->position().z;
        for (int32_t frame = 0; frame < 100 && box->inTransit; ++frame)
        {
            m_Loop.Frame(0.02);
            nearest = std::min(nearest, box->transform()->position().z);
        }
        EXPECT_FALSE(box->inTransit);
        EXPECT_NEAR(code == 20 ? 1.0f - 3.6f : -2.0f, nearest, 0.01f) << code;
        ExpectAt({1.0f, 2.0f, 0.4f}, box->transform()->position(), "home");
        m_Shelves->overlayDimmed = false;
    }
}

TEST_F(BoxPresentationTest, TheTutorialCanKeepTheInformationPanelHidden)
{
    TestShopTutorial tutorial;
    tutorial.hidesInfoPanel = true;
    m_Services.tutorial = &tutorial;
    HeldBox({1.0f, 2.0f, 0.4f}, 0);
    m_Shelves->PresentHeldBox();
    Seconds(0.35);
    EXPECT_TRUE(m_Shelves->holding);
    EXPECT_FALSE(m_Screen->infoPanel->activeSelf());
    EXPECT_EQ("120", Text(m_Screen->priceText)) << "the price is written all the same";
    // The tutorial is a local of this test, so the services must not keep its address once it goes
    // out of scope.
    m_Services.tutorial = nullptr;
}

TEST_F(BoxPresentationTest, AnItemBoxIsShownLowerAndNearer)
{
    Ref<FigureBox> box = HeldBox({1.0f, 2.0f, 0.4f}, 0);
    // The kind is set before presenting because DropSpot reads it to add the item offset: y
    // becomes 1 - 0.392 = 0.608 and z becomes -2.279.
    box->kind = FigureBoxKind::Item;
    m_Shelves->PresentHeldBox();
    Seconds(0.35);
    ExpectAt({0.0f, 1.0f - 0.392f, -2.0f - 0.279f}, box->transform()->position(), "item drop spot");
}

TEST_F(BoxPresentationTest, AReturnEndsWithTheBoxLooseOnItsHookAndTheBalanceShown)
{
    Ref<FigureBox> box = HeldBox({1.0f, 2.0f, 0.4f}, 0);
    m_Shelves->PresentHeldBox();
    Seconds(0.35);
    ASSERT_TRUE(m_Shelves->holding);
    // A wrong text is put in first, so that 500 at the end shows the return rewrote the label.
    m_Screen->balanceLabel->set_text(System::String::New("stale"));
    m_Shelves->ReturnToShelf(box->gameObject());
    // This and the two checks below hold as soon as ReturnToShelf comes back; the body and the
    // parent change when the box has arrived.
    EXPECT_TRUE(box->inTransit);
    EXPECT_EQ(nullptr, m_Shelves->heldBox.Get());
    EXPECT_FALSE(m_Shelves->holding);
    ASSERT_TRUE(FramesUntilReturned(box));
    ExpectAt({1.0f, 2.0f, 0.4f}, box->transform()->position(), "home");
    EXPECT_FALSE(box->body->isKinematic());
    EXPECT_FALSE(box->turnable);
    EXPECT_FALSE(box->inTransit);
    EXPECT_TRUE(m_Shelves->inputEnabled);
    EXPECT_EQ(m_Shelves->shelfRoot->transform().Get(), box->transform()->parent().Get());
    EXPECT_EQ("500", Text(m_Screen->balanceLabel));
}

TEST_F(BoxPresentationTest, StandingBoxesReturnUnderTheirLidAndWithoutOneAlike)
{
    for (bool lidded : {true, false})
    {
        Ref<FigureBox> box = HeldBox({0.0f, 0.0f, 0.4f}, 0, 1, lidded ? "Lidded" : "Lidless");
        // Sends the box by way of the raised basket: 0.2 s for the basket and 0.15 s for the lift,
        // both over before 0.4 s.
        box->inUnitSlot = true;
        GameObjectRef lid;
        if (lidded)
        {
            lid = Made("Lid");
            lid->transform()->set_localPosition({0.0f, 0.05f, 0.0f});
            box->lid = lid;
        }
        m_Shelves->PresentHeldBox();
        Seconds(0.4);
        ASSERT_TRUE(m_Shelves->holding);
        EXPECT_FALSE(box->turnable) << "a lifted standing box is locked";
        ExpectAt({0.0f, 0.26f, 1.0f - 3.6f}, box->transform()->position(), "the lift spot");
        m_Shelves->ReturnToShelf(box->gameObject());
        if (lidded)
        {
            // The lid stays up from 0.2 s to 0.4 s, so this looks at it in the pause before it
            // closes.
            Seconds(0.25);
            EXPECT_NEAR(0.16f, lid->transform()->localPosition().y, kNear) << "the lid up";
        }
        ASSERT_TRUE(FramesUntilReturned(box)) << lidded;
        EXPECT_TRUE(m_Shelves->inputEnabled) << lidded;
        ExpectAt({0.0f, 0.0f, 0.4f}, box->transform()->position(), "back in its slot");
        if (lidded)
        {
            // The box is home at about 0.5 s, but the lid is not shut until 0.6 s; this wait
            // covers the rest.
            Seconds(0.2);
            EXPECT_NEAR(0.05f, lid->transform()->localPosition().y, kNear) << "the lid closed again";
        }
    }
}

TEST_F(BoxPresentationTest, TheOverlayFadesInFromClearAndOutToOff)
{
    // An out-fade from a clear overlay switches it off after one frame, colour untouched.
    m_Rig->dimOverlay->SetActive(true);
    SetOverlayAlpha(0.0f);
    m_Shelves->StartCoroutine(System::String::New("DimOverlayOut"));
    m_Loop.Frame(0.02);
    EXPECT_FALSE(m_Rig->dimOverlay->activeSelf());
    EXPECT_FLOAT_EQ(0.0f, OverlayAlpha());

    // An in-fade restarts from clear, also from a half-dark overlay, and reaches 0.45 in
    // five frames.
    SetOverlayAlpha(0.3f);
    m_Shelves->StartCoroutine(System::String::New("DimOverlayIn"));
    // Clear with no frame run yet, because the coroutine sets the alpha before its first wait.
    EXPECT_FLOAT_EQ(0.0f, OverlayAlpha());
    // The last value is repeated to show that the fade stops at 0.45 and adds no sixth step.
    const float expected[] = {0.09f, 0.18f, 0.27f, 0.36f, 0.45f, 0.45f};
    for (float alpha : expected)
    {
        m_Loop.Frame(0.02);
        EXPECT_TRUE(m_Rig->dimOverlay->activeSelf());
        EXPECT_NEAR(alpha, OverlayAlpha(), 1e-5f);
    }
}
} // namespace
