// The figure detail page with its real widgets, pool, tweens and 2D physics: what showing a
// figure draws and when it does nothing, the arrows' wrap, the model's place, moves and the
// one greeting, the level bar and label, the feature buttons, the team arrow, and the stat
// tooltip moved and closed by taps.

#include "Game/Collection/FigureDetailPage.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Game/Collection/FigureDetailPageTestSupport.h"
#include "ScriptApi/Physics2DModule/Physics2D.h"

namespace
{
using namespace Game::Collection;
using Game::Figures::FigureInstance;
using ScriptRuntime::Ref;

// HearShown is a plain function with no object to write to, so it records here. The list outlives
// a single test, so a test that reads it has to clear it first. The raw pointers are just
// compared, and a null entry stands for a page that was told to show no figure.
std::vector<FigureInstance*> g_Shown;
void HearShown(Ref<FigureInstance> figure) { g_Shown.push_back(figure.Get()); }

// Compares component by component with an absolute tolerance. Euler angles are not wrapped, so 360
// and 0 degrees count as different here.
bool Near(NuvroEngine::Vector3 expected, NuvroEngine::Vector3 actual)
{
    return std::fabs(expected.x - actual.x) < 1e-4f && std::fabs(expected.y - actual.y) < 1e-4f && std::fabs(expected.z - actual.z) < 1e-4f;
}

TEST_F(FigureDetailPageTest, ShowingTheSameFigureListAndDataAgainDoesNothing)
{
    g_Shown.clear();
    m_Page->add_FigureShown(FigureDetailPage::ShownHandler(&HearShown));
    Ref<FigureInstance> bolt = Own(1);
    Ref<FigureList> list = List({bolt});
    m_Page->Show(bolt, list, m_Data);
    EXPECT_EQ(std::vector<FigureInstance*>{bolt.Get()}, g_Shown);
    EXPECT_EQ(1u, SoundsNamed(FigureDetailPage::kShownSound));
    EXPECT_EQ("[name_bolt]", TextOf(m_Page->m_NameLabel));

    // All three arguments are the same objects as before, which is the case that must leave the
    // page untouched.
    m_Page->Show(bolt, list, m_Data);
    EXPECT_EQ(1u, g_Shown.size()) << "no event";
    EXPECT_EQ(1u, SoundsNamed(FigureDetailPage::kShownSound)) << "no sound";

    // The new list holds the same figure but is another object. The page has to take it over,
    // because the arrows walk the stored list, yet the figure has not changed and so nothing is
    // announced.
    Ref<FigureList> other = List({bolt});
    m_Page->Show(bolt, other, m_Data);
    EXPECT_EQ(1u, g_Shown.size()) << "a new list alone is only stored";
    EXPECT_EQ(other.Get(), m_Page->m_BrowsingList.Get());

    // Going from a figure to none is a change like any other: the handler runs with null and the
    // page lets go of its model.
    m_Page->Show(nullptr, other, m_Data);
    EXPECT_EQ((std::vector<FigureInstance*>{bolt.Get(), nullptr}), g_Shown) << "none is announced too";
    EXPECT_EQ(nullptr, m_Page->m_Model.Get());
}

TEST_F(FigureDetailPageTest, TheArrowsWrapAtBothEndsOfTheBrowsedList)
{
    Ref<FigureInstance> a = Own(1), b = Own(2), c = Own(3);
    m_Page->Show(a, List({a, b, c}), m_Data);
    struct Step
    {
        bool previous;
        FigureInstance* shown;
    };
    // Starting on a, the clicks give c (wrapped at the front), b, c, a (wrapped at the end) and b.
    // Each expectation depends on the step before it, so the order of the steps matters.
    for (const Step& step : {Step{true, c.Get()}, Step{true, b.Get()}, Step{false, c.Get()}, Step{false, a.Get()}, Step{false, b.Get()}})
    {
        (step.previous ? m_Page->m_PreviousArrow : m_Page->m_NextArrow)->Item().SimulateClick();
        EXPECT_EQ(step.shown, m_Page->get_Figure().Get()) << (step.previous ? "previous" : "next");
    }
}

TEST_F(FigureDetailPageTest, TheModelStandsOnTheTurntableMovesDownAndHomeAndGreetsOnce)
{
    Ref<FigureInstance> a = Own(1), b = Own(2);
    Ref<FigureList> list = List({a, b});
    m_Page->Show(a, list, m_Data);
    // This reference is kept past the second Show, so that the test can still look at the first
    // model after the page has dropped it.
    Ref<Game::Figures::FigureModel> model = m_Page->m_Model;
    ASSERT_NE(nullptr, model.Get());
    EXPECT_EQ(a.Get(), model->get_Figure().Get());
    EXPECT_EQ(m_Page->m_Turntable->transform().Get(), model->transform()->parent().Get());
    EXPECT_TRUE(Near(FigureDetailPage::kModelHome, model->transform()->localPosition()));
    EXPECT_TRUE(Near(NuvroEngine::Vector3{0.0f, 180.0f, 0.0f}, model->transform()->localEulerAngles()));
    EXPECT_TRUE(Near(NuvroEngine::Vector3{0.9f, 0.9f, 0.9f}, model->transform()->localScale()));
    EXPECT_EQ(150.0f, m_Page->m_Turntable->HorizontalSpeed);
    EXPECT_EQ(0.0f, m_Page->m_Turntable->VerticalSpeed);
    EXPECT_TRUE(m_Page->m_Turntable->Setting);
    ASSERT_EQ(1u, m_Services.greetingRequests.size());
    EXPECT_EQ(1u, SoundsNamed("greeting_first"));

    m_Page->MoveModelDown();
    StepTweens(0.125f);
    // Half of the 0.25 second move, eased by a sine: sin(pi/4) is about 0.707, so y is about -0.86
    // - 0.215 * 0.707 = -1.012. A linear move would be at -0.9675, far outside the tolerance, so
    // this tells the two apart.
    const float half = -0.86f + (-1.075f + 0.86f) * std::sin(0.5f * 3.14159265f / 2.0f);
    EXPECT_NEAR(half, model->transform()->localPosition().y, 1e-4f) << "out-sine";
    StepTweens(0.125f);
    EXPECT_TRUE(Near(FigureDetailPage::kModelDown, model->transform()->localPosition()));
    m_Page->MoveModelHome();
    StepTweens(0.25f);
    EXPECT_TRUE(Near(FigureDetailPage::kModelHome, model->transform()->localPosition()));

    // The class is switched before the second figure is shown, so that a second greeting, if the
    // page played one, would show up in the request count or under its own sound name.
    m_Definition->FigureClass = FigureDetailPage::kSecondGreetingClass;
    m_Page->Show(b, list, m_Data);
    EXPECT_NE(nullptr, m_Page->m_Model.Get());
    // The old model no longer refers to a figure once the page has shown another one.
    EXPECT_EQ(nullptr, model->get_Figure().Get()) << "the first model went back to the pool";
    EXPECT_EQ(1u, m_Services.greetingRequests.size()) << "one greeting per page";
    EXPECT_EQ(0u, SoundsNamed("greeting_second"));
}

TEST_F(FigureDetailPageTest, TheLevelBarAndLabelFollowTheLevelTable)
{
    struct Case
    {
        int32_t level;
        int32_t xp;
        float length;
        bool maxColour;
        bool secondFeature;
    };
    // A full bar is 65 long. The cases are a bar half full (32.5), a level that has just begun (0)
    // and the highest level, where the bar is full, the label changes colour and the second
    // feature opens.
    for (const Case& c : {Case{2, 150, 32.5f, false, false}, Case{4, 300, 0.0f, false, false}, Case{5, 450, 65.0f, true, true}})
    {
        // Each case gets a figure with its own id (12, 14, 15) and its own list, so Show always
        // sees a new figure and draws everything again.
        Ref<FigureInstance> figure = Own(10 + c.level, c.level, c.xp);
        m_Page->Show(figure, List({figure}), m_Data);
        // The bar's length is tweened, so the two steps, 0.25 seconds together, bring it to its
        // final length before it is measured.
        StepTweens(0.125f);
        StepTweens(0.125f);
        EXPECT_NEAR(c.length, m_Page->m_LevelBar->Bar().Length(), 1e-3f) << c.level;
        EXPECT_EQ("[" + std::string(FigureDetailPage::kLevelKey) + "] " + std::to_string(c.level), TextOf(m_Page->m_LevelLabel));
        const NuvroEngine::Color colour = m_Page->m_LevelLabel->color();
        EXPECT_EQ(c.maxColour ? 0.8941f : 1.0f, colour.g) << c.level;
        EXPECT_EQ(c.secondFeature, m_Page->m_FeatureButtonB->get_Unlocked()) << c.level;
        // An unlocked button carries its feature's text. A locked one carries the requirement text
        // followed by the level it needs, here 5.
        EXPECT_EQ(c.secondFeature ? "[" + std::string(FigureDetailPage::kFeatureKeys[1]) + "]" : "[" + std::string(FigureDetailPage::kRequirementKey) + "]5",
                  TextOf(m_Page->m_FeatureButtonB->Label))
            << c.level;
        // This button needs level 10, so it still shows its requirement in the level 5 case, where
        // the other button is already open.
        EXPECT_EQ("[" + std::string(FigureDetailPage::kRequirementKey) + "]10", TextOf(m_Page->m_FeatureButtonA->Label));
    }
}

TEST_F(FigureDetailPageTest, TheTeamArrowAndLabelFollowTheTeam)
{
    Ref<FigureInstance> bolt = Own(1);
    m_Page->Show(bolt, List({bolt}), m_Data);
    EXPECT_TRUE(Near(FigureDetailPage::kAddArrowScale, m_Page->m_TeamArrow->transform()->localScale()));
    EXPECT_EQ("[" + std::string(FigureDetailPage::kAddToTeamKey) + "]", TextOf(m_Page->m_TeamLabel));
    // Show is not called again: the arrow and the label have to follow from the team change
    // itself.
    m_Data->AddToTeam(bolt);
    EXPECT_TRUE(Near(FigureDetailPage::kRemoveArrowScale, m_Page->m_TeamArrow->transform()->localScale()));
    EXPECT_EQ("[" + std::string(FigureDetailPage::kRemoveFromTeamKey) + "]", TextOf(m_Page->m_TeamLabel));
}

TEST_F(FigureDetailPageTest, ADestroyedPageHearsNoMoreOfItsFigureOrTheTeam)
{
    Ref<FigureInstance> bolt = Own(1);
    m_Page->Show(bolt, List({bolt}), m_Data);
    // The label is held here because the page can no longer be asked for it after it is destroyed.
    Ref<RichText::RichTextBase> label = m_Page->m_TeamLabel;
    // Destroyed at once and not at the end of the frame, so the page is already gone when the team
    // and the figure change below.
    NuvroEngine::Object::DestroyImmediate(m_Page->gameObject().Get());
    m_Data->AddToTeam(bolt);
    // Nothing is expected of this call except that it returns: a handler left behind by the page
    // would run on a destroyed object.
    bolt->NotifyChanged();
    EXPECT_EQ("[" + std::string(FigureDetailPage::kAddToTeamKey) + "]", TextOf(label)) << "the team change went unheard";
}

TEST_F(FigureDetailPageTest, ATapOnAStatBarMovesOrClosesItsTooltipAndATapElsewhereClosesIt)
{
    Ref<FigureInstance> bolt = Own(1);
    m_Page->Show(bolt, List({bolt}), m_Data);
    // Plays one tap in the order the page meets it: Update sees the release first, then the bar's
    // button gets its click. The release is cleared in between, so that a later Update does not
    // take it for another tap.
    auto tapBar = [this](int32_t index) {
        m_Released = true;
        m_Page->Update();
        m_Released = false;
        (*m_Page->m_StatBars)[index]->Button()->SimulateClick();
    };
    (*m_Page->m_StatBars)[0]->Button()->SimulateClick();
    ASSERT_NE(nullptr, m_Page->m_StatTooltip.Get());
    Ref<StatTooltip> tooltip = m_Page->m_StatTooltip;
    EXPECT_EQ((*m_Page->m_StatBars)[0].Get(), tooltip->GetStatBar().Get());
    EXPECT_EQ((*m_Page->m_StatBars)[0]->transform().Get(), tooltip->transform()->parent().Get());

    // The pointer over a bar's button: the release leaves the tooltip to the bar's click.
    GameObjectRef barHit = (*m_Page->m_StatBars)[1]->gameObject();
    // The page finds what lies under the pointer through 2D physics, so the bar needs a collider.
    // Without a hit, the release would count as a tap on nothing and close the tooltip before the
    // click could move it.
    barHit->AddComponent<NuvroEngine::BoxCollider2D>()->set_size(NuvroEngine::Vector2{50.0f, 50.0f});
    m_Pointer = NuvroEngine::Vector3{0.0f, 100.0f, 0.0f};
    Frame();
    tapBar(1);
    EXPECT_EQ(tooltip.Get(), m_Page->m_StatTooltip.Get()) << "moved, not made anew";
    EXPECT_EQ((*m_Page->m_StatBars)[1].Get(), tooltip->GetStatBar().Get());
    EXPECT_EQ((*m_Page->m_StatBars)[1]->transform().Get(), tooltip->transform()->parent().Get());
    tapBar(1);
    EXPECT_EQ(nullptr, m_Page->m_StatTooltip.Get()) << "its own bar closes it";
    EXPECT_EQ(nullptr, tooltip->GetStatBar().Get());

    (*m_Page->m_StatBars)[2]->Button()->SimulateClick();
    // The type panel is opened as well, so that one tap on empty space has to close both it and
    // the tooltip.
    m_Page->ToggleTypePanel();
    EXPECT_TRUE(m_Page->m_TypePanel->gameObject()->activeSelf());
    // Far from the collider added above, so the release hits nothing.
    m_Pointer = NuvroEngine::Vector3{900.0f, 900.0f, 0.0f};
    m_Released = true;
    m_Page->Update();
    EXPECT_EQ(nullptr, m_Page->m_StatTooltip.Get()) << "a tap on nothing";
    EXPECT_FALSE(m_Page->m_TypePanel->gameObject()->activeSelf());
}

TEST_F(FigureDetailPageTest, TheStarsShowTheStarCount)
{
    Ref<FigureInstance> bolt = Own(1);
    // Covers both sides of the valid range. A count of 2 lights the first two stars, while 0 and 4
    // light none: a count above three is not cut down to three.
    for (int32_t stars : {0, 1, 2, 3, 4})
    {
        bolt->StarCount = stars;
        m_Page->m_StarDisplay->Show(bolt);
        const bool inRange = stars >= 1 && stars <= 3;
        EXPECT_EQ(inRange && stars >= 1, m_Page->m_StarDisplay->m_First->activeSelf()) << stars;
        EXPECT_EQ(inRange && stars >= 2, m_Page->m_StarDisplay->m_Second->activeSelf()) << stars;
        EXPECT_EQ(inRange && stars >= 3, m_Page->m_StarDisplay->m_Third->activeSelf()) << stars;
    }
}
} // namespace
