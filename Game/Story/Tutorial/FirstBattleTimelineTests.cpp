// The first battle's four lessons on one run of the player's input timeline through the
// map, the hub, the versus screen and the battle: a tap beside the prompted control does
// not lead on, leaving the versus scene halfway through its lesson cancels the step with the
// screen, and the step resumes at that lesson once the player is back; at the end every
// part key is saved, no figure was given and the controls are as the lessons leave them.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Game/Figures/SaveSystem.h"
#include "Game/Story/Tutorial/FirstBattleTestFixture.h"
#include "Game/Story/Tutorial/MapToHubLesson.h"
#include "Game/Story/Tutorial/PvpItemLesson.h"
#include "Game/Story/Tutorial/SpecialMoveLessons.h"
#include "Game/Story/Tutorial/TutorialTimelineTestSupport.h"
#include "Runtime/Logging/LogCapture.h"

namespace
{
using namespace TutorialOverlayTestFixture;

const char* const kTimelinePartKeys[] = {Game::Story::MapToHubLesson::kPartKey, Game::Story::PvpItemLesson::kPartKey,
                                         Game::Story::SpecialMeterLesson::kPartKey, Game::Story::SpecialTapLesson::kPartKey};

using Game::Story::TutorialTimelineTestSupport::Tap;
using Game::Story::TutorialTimelineTestSupport::TapTimelineOf;

class FirstBattleTimelineTest : public FirstBattleTest
{
protected:
    static std::vector<int> SavedParts()
    {
        std::vector<int> saved;
        for (const char* key : kTimelinePartKeys)
            saved.push_back(Game::Figures::SaveSystem::GetInt(std::string(key) + Game::Story::kTutorialCompletionSuffix));
        return saved;
    }
    void GiveNewItem()
    {
        Player()->LoadoutItemIds->Add(7);
        Player()->EquippedItemIds->Add(7);
    }
};

TEST_F(FirstBattleTimelineTest, ASeededRunThroughAllFourPartsWithACancelAndAResume)
{
    LogCapture log;
    GiveNewItem();
    const int figuresBefore = Player()->Figures->Count();
    // The hub button (4, 6), the gate holder (0, 0), the first item cell (2, 2), the equip
    // button (6, 1), the slot button (1, -3), the first item (3, -3), the action button
    // (6, 2) and the special-move button (8, 3).
    const auto hubButton = TouchPoint(Vector3{4, 6, 0});
    const auto gate = TouchPoint(Vector3{0, 0, 0});
    const auto cell = TouchPoint(Vector3{2, 2, 0});
    const auto equip = TouchPoint(Vector3{6, 1, 0});
    const auto slot = TouchPoint(Vector3{1, -3, 0});
    const auto item = TouchPoint(Vector3{3, -3, 0});
    const auto action = TouchPoint(Vector3{6, 2, 0});
    const auto special = TouchPoint(Vector3{8, 3, 0});
    const std::pair<int, int> open{600, 300};
    const std::string text = TapTimelineOf({
        {0.30, equip},     // the map is locked: the hub's equip spot is nothing yet
        {0.50, hubButton}, // the map part's one way on
        {1.60, gate},      {1.90, cell}, {2.20, equip},
        {5.00, slot},      // the versus lesson; the player leaves the screen in its middle
        {6.10, item},      // back again, the first item before the slot button does not lead on
        {6.20, slot},      {6.50, item}, {6.70, action},
        {7.60, open},      // inside the meter lesson's fixed wait: no tap counts
        {8.00, open},      {9.00, special},
    });
    InputTimeline timeline;
    std::string error;
    ASSERT_TRUE(ParseInputTimeline(text.data(), text.size(), timeline, error)) << error;

    std::vector<int> savedAtCancel;
    std::vector<std::string> versusAtEnd;
    StartLessons();
    Play(timeline,
         {
             {0.80,
              [this] {
                  ChangeScene("LoadoutHub");
                  OpenHub();
              }},
             {4.60,
              [this] {
                  ChangeScene("VersusLobby");
                  OpenVersusScreen();
                  GiveNewItem();
              }},
             {4.80, [this] { m_Screen->Changed.Invoke(); }},
             {5.10, [this] { m_Screen->ItemPicker->ListOpened.Invoke(); }},
             {5.30,
              [&] {
                  savedAtCancel = SavedParts();
                  ChangeScene("Shop");
                  DestroyScreen();
              }},
             {5.50,
              [this] {
                  ChangeScene("VersusLobby");
                  OpenVersusScreen();
                  Player()->AddUnlock("VersusLobby");
              }},
             {6.00, [this] { m_Screen->Changed.Invoke(); }},
             {6.30, [this] { m_Screen->ItemPicker->ListOpened.Invoke(); }},
             {6.90,
              [&] {
                  versusAtEnd = {Enabled((*m_Picker->Cards)[0]->Input) ? "cards on" : "cards off", Enabled(m_Screen->InputBehaviour) ? "screen on" : "screen off",
                                 m_Screen->ItemPicker->get_Responsive() ? "picker responsive" : "picker shut",
                                 Tint(m_Screen->TintedSprite).r == 1.0f ? "white" : "grey"};
                  ChangeScene("Battle");
                  DestroyScreen();
                  StartBattle();
              }},
             {7.30, [this] { m_Gauge->m_Shown = true; }},
             {8.50, [this] { m_Gauge->m_Charge = 100; }},
         },
         9.5);

    EXPECT_EQ((std::vector<std::string>{"(nothing)", "hub button", "gate holder", "item cell", "equip button", "slot button", "first item", "slot button",
                                        "first item", "action button", "(nothing)", "(nothing)", "special move"}),
              m_Clicks);
    EXPECT_EQ((std::vector<int>{1, 0, 0, 0}), savedAtCancel);
    EXPECT_EQ((std::vector<int>{1, 1, 1, 1}), SavedParts());
    for (int part = 0; part < Game::Story::FirstBattleLessons::kPartCount; ++part)
        EXPECT_EQ(part == 1 ? 2 : 1, log.Count("FirstBattleLessons: part " + std::to_string(part))) << "part " << part;
    EXPECT_EQ(1, log.Count(Game::Story::FirstBattleLessons::kFinishedText));
    EXPECT_EQ(figuresBefore, Player()->Figures->Count());

    // The map as the hub-bound unlock leaves it, the hub's controls given back (its item
    // grid no longer scrolling), the versus screen open again after its lesson, the battle
    // paused by the tap lesson with the special move fired.
    EXPECT_EQ(HubBoundSwitches(), Switches());
    for (const Ref<NuvroEngine::Behaviour>& control : std::vector<Ref<NuvroEngine::Behaviour>>{m_Hub->FigureAnchor, m_Hub->ControlA, m_Hub->ControlB, m_Hub->GateHolder})
        EXPECT_TRUE(control->enabled()) << control->gameObject()->name()->ToUtf8();
    EXPECT_TRUE(m_Hub->ControlC->enabled());
    EXPECT_TRUE((*m_Hub->ItemShelf->Items)[0]->enabled());
    EXPECT_FALSE(m_Hub->ItemPanel->AllowScroll);
    EXPECT_EQ((std::vector<std::string>{"cards on", "screen on", "picker responsive", "white"}), versusAtEnd);
    EXPECT_TRUE(m_Battle->IsPaused());
    EXPECT_TRUE(m_Gauge->IsActive());
    EXPECT_FALSE(m_Battle->m_FirstRoster->AcceptsInput());
    EXPECT_EQ(nullptr, m_Manager->get_CurrentStep().Get());
}
} // namespace
