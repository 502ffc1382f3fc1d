// The mission board: its indicator over the open missions of its goal type, offers shown
// last first with the confirm button against every requirement, what an accepted offer
// consumes and completes, and a mission without an offer handed to the reward screen.

#include "Game/Map/Objects/MissionBoard.h"

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Game/Core/Services/ObjectPool.h"
#include "Game/FrontEnd/Popups/PopupWidget.h"
#include "Game/Map/MapControllerTestSupport.h"
#include "Game/Missions/MissionRecords.h"
#include "Game/Missions/Model/MissionList.h"
#include "Game/Missions/Model/MissionListServices.h"
#include "Game/Missions/TestRewardScreen.h"
#include "Game/Toolkits/Sprite2D/ToolkitComponents.h"
#include "Runtime/Nova/ScriptableObjectCreation.h"
#include "ScriptApi/RichText/RecordingRichText.h"

namespace
{
using Game::Figures::PlayerData;
using Game::Map::MissionBoard;
using ScriptRuntime::Ref;

// Fixture for the board tests. SetUp leaves the board inactive with no missions, so a test first
// adds its missions with AddMission and then calls Begin, Tap and Close in that order. The offers
// it opens are found through OpenPopup rather than through the board.
class MissionBoardTest : public Game::Map::MapControllerTest
{
protected:
    void SetUp() override
    {
        MapControllerTest::SetUp();
        RegisterScriptableObjectInternalCalls();
        // Stands in for the engine's main camera lookup and answers that there is none, so code
        // that asks for it gets null instead of hitting a call without an implementation.
        m_Fakes->Add<ScriptRuntime::Object*()>("NuvroEngine.Camera::get_main()", []() -> ScriptRuntime::Object* { return nullptr; }).Static();
        Game::Core::TestResourceTable::Install();
        Wake();
        m_List = Game::Core::TestResourceTable::Add<Game::Missions::MissionList>("Test/MissionList");
        m_Services = std::make_unique<Game::Missions::MissionListServices>(m_List);
        Game::Missions::MissionServices::Install(m_Services.get());
        m_Rewards = std::make_unique<Game::Missions::TestRewardScreen>();
        Ref<NuvroEngine::GameObject> prefab = Make("OfferPopup");
        // The prefab is kept inactive so that OpenPopup, which accepts active popups only, cannot
        // take it for an offer the board has opened.
        prefab->SetActive(false);
        Ref<Game::FrontEnd::PopupWidget> popup = prefab->AddComponent<Game::FrontEnd::PopupWidget>();
        popup->confirmButton = Make("Confirm", prefab)->AddComponent<Sprite2DToolkit::UIItemComponent>();
        // The title is a recording text component, so Title can read back what was written to it.
        popup->titleText = Make("Title", prefab)->AddComponent<RichText::RecordingRichText>();
        Game::Core::TestResourceTable::AddObject(MissionBoard::kOfferPopupPath, prefab);
        Ref<NuvroEngine::GameObject> object = Make("Board");
        // The board stays inactive until Begin, so its tap item and indicator are assigned before
        // it is switched on.
        object->SetActive(false);
        m_Board = object->AddComponent<MissionBoard>();
        m_Board->TapItem = object->AddComponent<Sprite2DToolkit::UIItemComponent>();
        m_Board->Indicator = Make("Indicator", object);
    }
    void TearDown() override
    {
        m_Board = nullptr;
        for (const Ref<Game::Missions::MissionDefinition>& mission : m_Missions)
            NuvroEngine::Object::DestroyImmediate(mission.Get());
        m_Missions.clear();
        m_Rewards.reset();
        // The services are uninstalled before they are destroyed, because Install was given a raw
        // pointer that would otherwise dangle.
        Game::Missions::MissionServices::Install(nullptr);
        m_Services.reset();
        m_List = nullptr;
        MapControllerTest::TearDown();
    }
    // One requirement in the short form used by the tests. Kind 0 asks for a currency, where
    // currency 0 is Coins and 1 is SecondCurrency; kind 1 asks for an item by itemId. For example
    // {0, 1, 0, 400} needs 400 of the second currency.
    struct Cost
    {
        int32_t kind;
        int32_t currency;
        int32_t itemId;
        int32_t amount;
    };
    // A board mission with its entry; an offer when costs are given.
    Ref<Game::Missions::MissionEntry> AddMission(int32_t id, const std::string& title, std::vector<Cost> costs, bool offer = true)
    {
        Ref<Game::Missions::MissionDefinition> mission = NuvroEngine::ScriptableObject::CreateInstance<Game::Missions::MissionDefinition>();
        mission->id = id;
        mission->kind = MissionBoard::kBoardGoalType;
        // Without an offer the costs are ignored and the gate panel is left unset. With an offer
        // and no costs there would still be a panel, holding an empty cost array.
        if (offer)
        {
            mission->gatePanel = ScriptRuntime::New<Game::Missions::MissionGatePanel>();
            mission->gatePanel->panelMode = 1;
            mission->gatePanel->firstText = ScriptRuntime::New<Game::Missions::GateText>();
            mission->gatePanel->firstText->text = System::String::New(title);
            mission->gatePanel->firstText->key = System::String::New("");
            mission->gatePanel->entryCosts = ScriptRuntime::NewArray<Ref<Game::Missions::GateCost>>(static_cast<int32_t>(costs.size()));
            for (size_t i = 0; i < costs.size(); ++i)
            {
                Ref<Game::Missions::GateCost> cost = ScriptRuntime::New<Game::Missions::GateCost>();
                cost->kind = costs[i].kind;
                cost->currency = costs[i].currency;
                cost->itemId = costs[i].itemId;
                cost->amount = costs[i].amount;
                (*mission->gatePanel->entryCosts)[static_cast<int32_t>(i)] = cost;
            }
        }
        // A mission has two halves joined by its id: the definition in the installed list and the
        // started entry in the player's data. The board needs both, so they are added together.
        m_List->missions->Add(mission);
        m_Missions.push_back(mission);
        Ref<Game::Missions::MissionEntry> entry = ScriptRuntime::New<Game::Missions::MissionEntry>(id);
        entry->IsStarted = true;
        PlayerData::Instance()->ActiveMissions->Add(entry);
        return entry;
    }
    // Call this after the missions are in place. Refresh is called explicitly so that the
    // indicator reflects the entries at this moment, also when a test switches the same board on
    // again.
    void Begin()
    {
        m_Board->gameObject()->SetActive(true);
        m_Board->Refresh();
        m_Loop.Frame(1.0 / 30.0);
    }
    void Tap()
    {
        m_Board->TapItem->Item().SimulateClick();
        // The frame after the click gives the board time to open its offer before a test looks for
        // it.
        m_Loop.Frame(1.0 / 30.0);
    }
    // Returns the first popup whose own object is active, or null when there is none; a null
    // search result counts as no popups.
    Ref<Game::FrontEnd::PopupWidget> OpenPopup()
    {
        Ref<ScriptRuntime::Array<Ref<Game::FrontEnd::PopupWidget>>> popups = NuvroEngine::Object::FindObjectsOfType<Game::FrontEnd::PopupWidget>();
        for (int32_t i = 0; popups != nullptr && i < popups->Length(); ++i)
            if ((*popups)[i]->gameObject()->activeSelf())
                return (*popups)[i];
        return nullptr;
    }
    static std::string Title(const Ref<Game::FrontEnd::PopupWidget>& popup) { return System::String::Utf8Of(popup->titleText->text()); }
    void Close(const Ref<Game::FrontEnd::PopupWidget>& popup, bool accept)
    {
        // The answer is stored before the popup goes inactive, so it is already there when the
        // board finds the popup closed. The frames that follow let the board act on it and open
        // the next offer, if there is one.
        popup->result = accept;
        popup->gameObject()->SetActive(false);
        for (int i = 0; i < 3; ++i)
            m_Loop.Frame(1.0 / 30.0);
    }

    Ref<Game::Missions::MissionList> m_List;
    std::unique_ptr<Game::Missions::MissionListServices> m_Services;
    std::unique_ptr<Game::Missions::TestRewardScreen> m_Rewards;
    // Keeps the created definitions so that TearDown can destroy each of them explicitly.
    std::vector<Ref<Game::Missions::MissionDefinition>> m_Missions;
    Ref<MissionBoard> m_Board;
};

TEST_F(MissionBoardTest, OpenMissionsAreOfferedLastFirstAndADeclineLeavesThemOpen)
{
    AddMission(20, "A", {{0, 0, 0, 10}});
    AddMission(21, "B", {{0, 0, 0, 10}});
    AddMission(22, "C", {{0, 0, 0, 10}});
    // Five coins do not cover any of the three offers of 10, yet each is still shown: lacking the
    // price affects the confirm button, not whether an offer appears.
    PlayerData::Instance()->Coins = 5;
    Begin();
    EXPECT_TRUE(m_Board->Indicator->activeSelf());
    Tap();
    std::vector<std::string> shown;
    for (int i = 0; i < 3; ++i)
    {
        Ref<Game::FrontEnd::PopupWidget> popup = OpenPopup();
        ASSERT_NE(popup, nullptr);
        shown.push_back(Title(popup));
        // The avatar's input is off while any offer is up and comes back only after the last one
        // is closed.
        EXPECT_FALSE(m_Avatar->inputEnabled);
        Close(popup, false);
    }
    EXPECT_EQ(shown, (std::vector<std::string>{"C", "B", "A"}));
    EXPECT_EQ(OpenPopup(), nullptr);
    EXPECT_TRUE(m_Avatar->inputEnabled);
    EXPECT_EQ(PlayerData::Instance()->get_Coins(), 5);
    EXPECT_FALSE(PlayerData::Instance()->FindEntry(22)->IsMet);
    // The declined missions are still open, so the indicator remains on after the whole round.
    EXPECT_TRUE(m_Board->Indicator->activeSelf());
}

TEST_F(MissionBoardTest, TheConfirmButtonNeedsEveryRequirement)
{
    PlayerData::Instance()->Coins = 99;
    PlayerData::Instance()->SecondCurrency = 500;
    // The first two rows sit on either side of the limit: with 99 coins, a price of 100 fails and
    // a price of 99 passes. The row with kind 5 asks for 1000 but is ignored, leaving only 50
    // coins to check. In the last row 50 coins are covered but 600 of the second currency exceed
    // the 500 held, so one failing requirement is enough to disable the button.
    const struct
    {
        const char* what;
        std::vector<Cost> costs;
        bool enabled;
    } cases[] = {
        {"99 coins of 100", {{0, 0, 0, 100}}, false},
        {"99 coins of 99", {{0, 0, 0, 99}}, true},
        {"the second currency", {{0, 1, 0, 400}}, true},
        {"a currency of kind 2", {{0, 2, 0, 1}}, false},
        {"an item not held", {{1, 0, 7, 1}}, false},
        {"an unknown type is skipped", {{5, 0, 0, 1000}, {0, 0, 0, 50}}, true},
        {"the second requirement fails", {{0, 0, 0, 50}, {0, 1, 0, 600}}, false},
    };
    int32_t id = 30;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Only the entries are cleared; definitions of earlier rows stay in the list. Each row
        // therefore takes a fresh id, from 30 to 36, and its mission is the only open one.
        PlayerData::Instance()->ActiveMissions->Clear();
        AddMission(id++, c.what, c.costs);
        Begin();
        Tap();
        Ref<Game::FrontEnd::PopupWidget> popup = OpenPopup();
        ASSERT_NE(popup, nullptr);
        EXPECT_EQ(popup->confirmButton->Item().Enabled(), c.enabled);
        Close(popup, false);
        m_Board->gameObject()->SetActive(false);
    }
}

TEST_F(MissionBoardTest, AnAcceptedOfferConsumesItsRequirementsAndCompletesTheEntry)
{
    Ref<Game::Missions::MissionEntry> entry = AddMission(40, "Deal", {{0, 0, 0, 60}, {0, 1, 0, 5}});
    PlayerData::Instance()->Coins = 100;
    PlayerData::Instance()->SecondCurrency = 8;
    Begin();
    Tap();
    Ref<Game::FrontEnd::PopupWidget> popup = OpenPopup();
    ASSERT_NE(popup, nullptr);
    EXPECT_TRUE(popup->confirmButton->Item().Enabled());
    Close(popup, true);
    // Both requirements are paid in one go: 100 - 60 leaves 40 coins and 8 - 5 leaves 3 of the
    // second currency.
    EXPECT_EQ(PlayerData::Instance()->get_Coins(), 40);
    EXPECT_EQ(PlayerData::Instance()->get_SecondCurrency(), 3);
    EXPECT_TRUE(entry->IsMet);
}

TEST_F(MissionBoardTest, RequirementsSpentWhileTheOfferIsOpenLeaveItOpen)
{
    Ref<Game::Missions::MissionEntry> entry = AddMission(41, "Deal", {{0, 0, 0, 60}});
    PlayerData::Instance()->Coins = 100;
    Begin();
    Tap();
    Ref<Game::FrontEnd::PopupWidget> popup = OpenPopup();
    ASSERT_NE(popup, nullptr);
    // The offer opened with 100 coins against a price of 60, so confirming was possible then.
    // Dropping to 30 before the accept shows that the requirements are checked again at that
    // point, and that nothing is deducted when they no longer hold.
    PlayerData::Instance()->Coins = 30;
    Close(popup, true);
    EXPECT_EQ(PlayerData::Instance()->get_Coins(), 30);
    EXPECT_FALSE(entry->IsMet);
}

TEST_F(MissionBoardTest, AMissionWithoutAnOfferIsClaimedThroughTheRewardScreen)
{
    AddMission(50, "Plain", {}, false);
    Begin();
    m_Rewards->busy = true;
    Tap();
    // Mission 50 reaches the reward screen exactly once, and no popup is opened on the way.
    EXPECT_EQ(m_Rewards->missionRewards, (std::vector<int32_t>{50}));
    EXPECT_EQ(OpenPopup(), nullptr);
}

TEST_F(MissionBoardTest, WithNothingOpenTheIndicatorStaysHiddenAndNoOfferOpens)
{
    Ref<Game::Missions::MissionEntry> claimed = AddMission(60, "Done", {{0, 0, 0, 1}});
    // The entry stays in the player's list with a valid offer, so its completed flag alone must
    // keep the board from treating it as open.
    claimed->IsCompleted = true;
    Begin();
    EXPECT_FALSE(m_Board->Indicator->activeSelf());
    Tap();
    EXPECT_EQ(OpenPopup(), nullptr);
    // Neither route may run for a completed mission: no offer popup and no reward claim.
    EXPECT_TRUE(m_Rewards->missionRewards.empty());
}
} // namespace
