// The hit presenter on the code-built battle scene: the battle-text switch, the offsets of
// every kind of text, the seeded scatter, the camera a figure is seen through, the value
// notices' texts and the clamp below the top of the screen.

#include "Game/Battle/BattleHitPresenter.h"

#include <gtest/gtest.h>

#include "Game/Battle/BattleVisualTexts.h"
#include "Game/Battle/BattleVisualsTestSupport.h"
#include "Runtime/Logging/LogCapture.h"

namespace
{
using Game::Battle::AmountNotice;
using Game::Battle::BattleHitPresenter;
using Game::Battle::DamagePopup;
using Game::Battle::HitResult;
using Game::Battle::ValueNotice;
using NuvroEngine::Vector3;

// The mapping runs through two cameras in floating point, so positions are compared within a small
// tolerance and not exactly.
void ExpectAt(Vector3 expected, Vector3 actual, const std::string& what)
{
    EXPECT_NEAR(expected.x, actual.x, 1e-4f) << what;
    EXPECT_NEAR(expected.y, actual.y, 1e-4f) << what;
    EXPECT_NEAR(expected.z, actual.z, 1e-4f) << what;
}

// Fixture with both figures' effect anchors at (10, 20, 30). Without a split the mapping to the
// HUD leaves that point unchanged, so an expected position is simply the anchor plus the text's
// offset.
class BattleHitPresenterTest : public BattleVisualsTest
{
protected:
    void SetUp() override
    {
        BattleVisualsTest::SetUp();
        // The battle comes first, because the loop below reaches into its figures.
        BuildVisualBattle();
        AddBattlePools();
        m_Battle->m_SplitView->set_Locked(true);
        for (const Ref<Game::Battle::BattleFigure>& figure : {m_Battle->FirstFigure(), m_Battle->SecondFigure()})
        {
            figure->m_EffectAnchor = Made("effectAnchor", figure->gameObject())->transform();
            figure->m_EffectAnchor->set_position(Vector3{10, 20, 30});
        }
        m_Presenter = BattleHitPresenter::Instance();
    }
    void TearDown() override
    {
        // The fixture's reference is let go before the base takes the scene down.
        m_Presenter = nullptr;
        BattleVisualsTest::TearDown();
    }
    Ref<HitResult> Hit(int32_t amount)
    {
        Ref<HitResult> hit = ScriptRuntime::New<HitResult>(amount, 2, true);
        // Scatter is off by default, so positions can be checked exactly; tests that want it set
        // flagA again.
        hit->flagA = false;
        return hit;
    }
    // The one popup shown since the last call, returned to the pool at once.
    Ref<DamagePopup> TakeShown()
    {
        std::vector<Ref<DamagePopup>> shown = ShownPopups();
        EXPECT_EQ(1u, shown.size());
        if (shown.empty())
            return nullptr;
        // Released before it is returned, so the next show finds a popup free and ShownPopups()
        // starts empty. Callers still read the popup's text and position afterwards, which works
        // as long as no later show has reused it.
        Game::Core::ObjectPool::Release(shown[0]->gameObject(), true);
        return shown[0];
    }
    std::string MainText(const Ref<DamagePopup>& popup) { return popup->m_MainText->text()->ToUtf8(); }

    Ref<BattleHitPresenter> m_Presenter;
};

TEST_F(BattleHitPresenterTest, ThePresenterIsMadeOnceAndForgottenWithItsObject)
{
    EXPECT_EQ(m_Presenter.Get(), BattleHitPresenter::Instance().Get());
    EXPECT_EQ(Game::Battle::VisualTexts::kPresenterObjectName, m_Presenter->gameObject()->name()->ToUtf8());
    // Destroying the object runs OnDestroy, which empties the static entry, so the next Instance()
    // has to build a new one.
    NuvroEngine::Object::DestroyImmediate(m_Presenter->gameObject().Get());
    Ref<BattleHitPresenter> again = BattleHitPresenter::Instance();
    EXPECT_NE(nullptr, again);
    // The fixture still holds the old presenter, so its address cannot have been reused and
    // differing pointers do mean a new object.
    EXPECT_NE(m_Presenter.Get(), again.Get());
}

// Calls all five shows with the setting off, then both position queries, which must not depend on
// it.
TEST_F(BattleHitPresenterTest, WithBattleTextsOffNothingShowsButThePositionsStillAnswer)
{
    m_Tuning->m_ShowBattleTexts = false;
    Ref<Game::Battle::BattleFigure> figure = m_Battle->FirstFigure();
    m_Presenter->ShowHit(Hit(5), figure);
    m_Presenter->ShowHitAt(Hit(5), figure, Text("State"), Vector3{0, 0, 0});
    m_Presenter->ShowText(Text("Hello"), figure, false);
    m_Presenter->ShowAmount(ScriptRuntime::New<AmountNotice>(3, false, true), figure);
    m_Presenter->ShowNotice(ScriptRuntime::New<ValueNotice>(1, 3, true, Text("stat_speed")), figure);
    EXPECT_TRUE(ShownPopups().empty());
    // The effect anchor's place plus the anchor offset: 20 - 30 = -10 in y and 30 + 100 = 130 in
    // z.
    ExpectAt(Vector3{10, -10, 130}, m_Presenter->AnchorPoint(figure, true), "anchor point");
    ExpectAt(Vector3{10, 20, 30}, m_Presenter->ToHud(figure, figure->m_EffectAnchor), "HUD point");
}

TEST_F(BattleHitPresenterTest, WithoutAPopupInThePoolEveryShowWarnsAndShowsNothing)
{
    std::vector<Game::Core::ObjectPool::Pool>& pools = Game::Core::ObjectPool::Instance()->m_Pools;
    // Removes only the popup pool, so the spawn itself fails while the rest of the battle stays as
    // built.
    pools.erase(std::remove_if(pools.begin(), pools.end(), [](const Game::Core::ObjectPool::Pool& pool) { return pool.name == "DamagePopup"; }), pools.end());
    Ref<Game::Battle::BattleFigure> figure = m_Battle->FirstFigure();
    Ref<HitResult> scattered = Hit(5);
    // Checks that a scattered hit, too, gives up before its position is worked out.
    scattered->flagA = true;
    LogCapture log;
    m_Presenter->ShowHit(Hit(5), figure);
    m_Presenter->ShowHit(scattered, figure);
    m_Presenter->ShowHitAt(Hit(5), figure, Text("State"), Vector3{0, 0, 0});
    m_Presenter->ShowText(Text("Hello"), figure, false);
    m_Presenter->ShowAmount(ScriptRuntime::New<AmountNotice>(3, false, true), figure);
    m_Presenter->ShowNotice(ScriptRuntime::New<ValueNotice>(1, 3, true, Text("stat_speed")), figure);
    EXPECT_TRUE(ShownPopups().empty());
    // One warning for each of the six calls. ShowNotice goes on through ShowText but spawns only
    // there, so it adds one and not two.
    EXPECT_EQ(6, log.Count(BattleHitPresenter::kNoPopupWarning));
}

// Hits and amounts share one offset, 20 - 60 = -40 in y, while free text sits higher at 20 - 10 =
// 10. All of them add 100 to z.
TEST_F(BattleHitPresenterTest, EachTextSitsAtItsOffsetOverTheEffectAnchor)
{
    Ref<Game::Battle::BattleFigure> figure = m_Battle->FirstFigure();
    m_Presenter->ShowHit(Hit(12), figure);
    Ref<DamagePopup> hit = TakeShown();
    ExpectAt(Vector3{10, -40, 130}, hit->transform()->position(), "hit");
    EXPECT_EQ("12", MainText(hit));
    EXPECT_EQ(45.0f, hit->m_MainText->fontSize());
    EXPECT_FALSE(hit->m_MainText->enableAutoSizing());
    // Filled before it was shown: its own enable played the hit's state.
    ASSERT_FALSE(m_Animators->Of(hit->m_BaseAnimator.Get()).plays.empty());
    EXPECT_EQ(Game::Battle::VisualTexts::kHitPopupState, m_Animators->Of(hit->m_BaseAnimator.Get()).plays.back().stateName);
    Step(1.0 / 60.0);

    m_Presenter->ShowAmount(ScriptRuntime::New<AmountNotice>(3, true, true), figure);
    Ref<DamagePopup> amount = TakeShown();
    ExpectAt(Vector3{10, -40, 130}, amount->transform()->position(), "amount");
    // The notice's second argument is true here, and the popup then reads "Full" in place of the
    // amount 3.
    EXPECT_EQ("Full", MainText(amount));
    Step(1.0 / 60.0);

    m_Presenter->ShowText(Text("Hello"), figure, true);
    Ref<DamagePopup> text = TakeShown();
    ExpectAt(Vector3{10, 10, 130}, text->transform()->position(), "text");
    // The hit before it required auto-sizing to be off, so this shows that the caller's choice
    // wins over the spawn default.
    EXPECT_TRUE(text->m_MainText->enableAutoSizing());
    Step(1.0 / 60.0);

    m_Presenter->ShowAmount(ScriptRuntime::New<AmountNotice>(3, false, false), figure);
    EXPECT_TRUE(ShownPopups().empty()) << "an amount notice not to be shown";
}

TEST_F(BattleHitPresenterTest, ShowHitHonoursTheNumbersFlagWhereShowHitAtDoesNot)
{
    Ref<Game::Battle::BattleFigure> figure = m_Battle->FirstFigure();
    Ref<HitResult> hit = Hit(7);
    // With flagB off the hit reports that its numbers are not to be shown, which only ShowHit
    // respects.
    hit->flagB = false;
    m_Presenter->ShowHit(hit, figure);
    EXPECT_TRUE(ShownPopups().empty());
    m_Presenter->ShowHitAt(hit, figure, Text("Burst"), Vector3{1, 2, 3});
    Ref<DamagePopup> shown = TakeShown();
    // The given point (1, 2, 3) is used instead of the effect anchor: 2 - 60 = -58 and 3 + 100 =
    // 103.
    ExpectAt(Vector3{1, -58, 103}, shown->transform()->position(), "at the point");
    EXPECT_EQ("7", MainText(shown));
}

// Predicts the scatter by making the same two draws from the same seed, so the test is tied to
// both the ranges and the order of the draws in Scatter.
TEST_F(BattleHitPresenterTest, AScatteredHitMovesByTheSeededDrawsInXThenY)
{
    Ref<Game::Battle::BattleFigure> figure = m_Battle->FirstFigure();
    for (int32_t seed : {1, 2, 3, 4, 5})
    {
        NuvroEngine::Random::InitState(seed);
        const int32_t x = NuvroEngine::Random::Range(-30, 30);
        const int32_t y = NuvroEngine::Random::Range(-30, 20);
        // Seeded again, so that ShowHit repeats the draws just made. Any other random draw inside
        // the show would shift them and fail the test.
        NuvroEngine::Random::InitState(seed);
        Ref<HitResult> hit = Hit(3);
        hit->flagA = true;
        m_Presenter->ShowHit(hit, figure);
        Ref<DamagePopup> shown = TakeShown();
        ExpectAt(Vector3{10.0f + static_cast<float>(x), -40.0f + static_cast<float>(y), 130}, shown->transform()->position(), "scatter");
        // The bounds are uneven on purpose of the ranges: the lower one can be drawn, the upper
        // one cannot.
        EXPECT_GE(x, -30);
        EXPECT_LT(x, 30);
        EXPECT_GE(y, -30);
        EXPECT_LT(y, 20);
        Step(1.0 / 60.0);
    }
}

// Walks through the camera choice step by step, each step switching on the state that takes
// precedence over the one before.
TEST_F(BattleHitPresenterTest, InASplitEachTeamIsSeenThroughItsOwnSideCamera)
{
    Ref<Game::Battle::BattleFigure> first = m_Battle->FirstFigure();
    Ref<Game::Battle::BattleFigure> second = m_Battle->SecondFigure();
    EXPECT_EQ(m_Battle->m_SplitView->m_CameraA.Get(), m_Presenter->CameraFor(second).Get()) << "without a split: the current camera";
    m_Battle->m_SplitView->set_Shown(true);
    EXPECT_EQ(m_Battle->m_SecondCamera->m_ViewCamera.Get(), m_Presenter->CameraFor(second).Get());
    EXPECT_EQ(m_Battle->m_FirstCamera->m_ViewCamera.Get(), m_Presenter->CameraFor(first).Get());
    // The second camera's view lies 1000 away in x, so 10 becomes 1010; a figure seen through the
    // wrong camera would show up in the position as well.
    ExpectAt(Vector3{1010, 20, 30}, m_Presenter->ToHud(second, second->m_EffectAnchor), "through the second camera");
    // The second camera's shot is switched on alone first, to show that it also takes the first
    // team's figure.
    m_Battle->m_SecondCamera->set_SplitShotShown(true);
    EXPECT_EQ(m_Battle->m_SecondCamera->m_ViewCamera.Get(), m_Presenter->CameraFor(first).Get()) << "a split shot on screen takes every figure";
    // With both shots on, the first camera wins even for the second team's figure.
    m_Battle->m_FirstCamera->set_SplitShotShown(true);
    EXPECT_EQ(m_Battle->m_FirstCamera->m_ViewCamera.Get(), m_Presenter->CameraFor(second).Get());
}

TEST_F(BattleHitPresenterTest, ValueNoticesSignTheirAmountAndKindThreeShowsTheFixedText)
{
    Ref<Game::Battle::BattleFigure> figure = m_Battle->FirstFigure();
    struct Case
    {
        int32_t kind;
        int32_t amount;
        const char* text;
    };
    // Kind three shows its fixed text whatever the amount. Zero is the edge of the sign rule and
    // gets no plus, and -5 must show a single minus.
    const Case cases[] = {{3, 5, "Stunned"}, {1, 5, "+5 Speed"}, {1, 0, "0 Speed"}, {2, -5, "-5 Speed"}};
    for (const Case& c : cases)
    {
        m_Presenter->ShowNotice(ScriptRuntime::New<ValueNotice>(c.kind, c.amount, true, Text("stat_speed")), figure);
        Ref<DamagePopup> shown = TakeShown();
        if (shown != nullptr)
        {
            EXPECT_EQ(c.text, MainText(shown)) << c.kind << " " << c.amount;
        }
        Step(1.0 / 60.0);
    }
    // The same notice with its show flag off must leave the screen empty.
    m_Presenter->ShowNotice(ScriptRuntime::New<ValueNotice>(1, 5, false, Text("stat_speed")), figure);
    EXPECT_TRUE(ShownPopups().empty());
}

TEST_F(BattleHitPresenterTest, ATextNearTheTopKeepsItsMarginBelowTheCornerAnchor)
{
    GameObjectRef hud = Made("Interface Camera");
    // The object stays inactive until the camera component has its view camera, so the component
    // is not enabled half set up.
    hud->SetActive(false);
    GameObjectRef corner = Made("corner", hud);
    Ref<Sprite2DToolkit::CameraAnchorComponent> anchor = corner->AddComponent<Sprite2DToolkit::CameraAnchorComponent>();
    anchor->SetAnchorPoint(Sprite2D::Anchor::kUpperRight);
    // The corner's height is the top that ShowText measures from: with a margin of 148, texts
    // above 352 are moved.
    corner->transform()->set_position(Vector3{0, 500, 0});
    hud->AddComponent<Game::Core::GameCamera>()->viewCamera = m_Battle->m_HudCamera;
    hud->SetActive(true);

    Ref<Game::Battle::BattleFigure> figure = m_Battle->FirstFigure();
    struct Case
    {
        float anchorY;
        float shownY;
        float inset;
    };
    // The text sits 10 below the anchor: 100 below the corner moves to 148 below plus the
    // corner's inset; 200 below stays.
    const Case cases[] = {{410, 352, 0}, {310, 300, 0}, {410, 359, 7}, {310, 300, 7}};
    // The inset counts only for a text that is moved. An anchor at 410 puts the text at 400, which
    // goes to 352, or 359 with an inset of 7; an anchor at 310 puts it at 300, where it stays with
    // either inset.
    for (const Case& c : cases)
    {
        anchor->SetVerticalInset(c.inset);
        figure->m_EffectAnchor->set_position(Vector3{10, c.anchorY, 30});
        m_Presenter->ShowText(Text("Top"), figure, false);
        Ref<DamagePopup> shown = TakeShown();
        if (shown != nullptr)
        {
            EXPECT_NEAR(c.shownY, shown->transform()->position().y, 1e-3f) << c.anchorY;
        }
        Step(1.0 / 60.0);
    }
}
} // namespace
