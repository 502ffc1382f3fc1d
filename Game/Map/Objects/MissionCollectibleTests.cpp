// A collectible counted by the first collect mission of its group in the player's list:
// shown and tappable while that entry is open and lacks its key, kept visible but not
// tappable once the entry is done, gone for good once saved; a tap records the key,
// reports one unit of progress and stops the avatar, except in the overview.

#include "Game/Map/Objects/MissionCollectible.h"

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Game/Map/MapControllerTestSupport.h"
#include "Game/Missions/MissionRecords.h"
#include "Game/Missions/Model/MissionList.h"
#include "Game/Missions/Model/MissionListServices.h"
#include "Game/Toolkits/Sprite2D/ToolkitComponents.h"
#include "Runtime/Nova/ScriptableObjectCreation.h"

namespace
{
using Game::Figures::PlayerData;
using Game::Map::MissionCollectible;
using Game::Map::MissionCollectibleView;
using ScriptRuntime::Ref;

// Mission answers from the test's list that record each progress report.
class RecordingMissionServices final : public Game::Missions::MissionListServices
{
public:
    using MissionListServices::MissionListServices;
    // Only records the report and does not call the base, so a test that needs the follow-up event
    // has to raise it itself.
    void AddEntryProgress(int32_t missionId, int32_t amount) override { progress.push_back({missionId, amount}); }
    std::vector<std::pair<int32_t, int32_t>> progress;
};

// Fixture with four definitions around group 4: missions 10 and 11 fit the item, 12 has the right
// goal but group 5, and 13 has the right group but goal type 2. Tests choose among them by adding
// player entries and then build the item with MakeItem.
class MissionCollectibleTest : public Game::Map::MapControllerTest
{
protected:
    static constexpr int32_t kGroup = 4;

    void SetUp() override
    {
        MapControllerTest::SetUp();
        RegisterScriptableObjectInternalCalls();
        Wake();
        m_List = Game::Core::TestResourceTable::Add<Game::Missions::MissionList>("Test/MissionList");
        m_Services = std::make_unique<RecordingMissionServices>(m_List);
        Game::Missions::MissionServices::Install(m_Services.get());
        AddMission(10, 3, kGroup);
        AddMission(11, 3, kGroup);
        AddMission(12, 3, kGroup + 1);
        AddMission(13, 2, kGroup);
    }
    void TearDown() override
    {
        m_Item = nullptr;
        m_View = nullptr;
        for (const Ref<Game::Missions::MissionDefinition>& mission : m_Missions)
            NuvroEngine::Object::DestroyImmediate(mission.Get());
        m_Missions.clear();
        // Uninstalled before the reset, since Install holds only a raw pointer to the services.
        Game::Missions::MissionServices::Install(nullptr);
        m_Services.reset();
        m_List = nullptr;
        MapControllerTest::TearDown();
    }
    // Adds the definition only. The player does not have the mission until AddEntry is called with
    // the same id.
    void AddMission(int32_t id, int32_t goalType, int32_t group)
    {
        Ref<Game::Missions::MissionDefinition> mission = NuvroEngine::ScriptableObject::CreateInstance<Game::Missions::MissionDefinition>();
        mission->id = id;
        mission->kind = goalType;
        mission->groupNumber = group;
        m_List->missions->Add(mission);
        m_Missions.push_back(mission);
    }
    // Entries are appended, so the order of the calls decides which mission comes first for the
    // item. Without a key the entry starts with nothing collected.
    static Ref<Game::Missions::MissionEntry> AddEntry(int32_t id, bool completed = false, const char* collectedKey = nullptr)
    {
        Ref<Game::Missions::MissionEntry> entry = ScriptRuntime::New<Game::Missions::MissionEntry>(id);
        entry->IsStarted = true;
        entry->IsCompleted = completed;
        if (collectedKey != nullptr)
            entry->get_CollectedKeys()->Add(System::String::New(collectedKey));
        PlayerData::Instance()->ActiveMissions->Add(entry);
        return entry;
    }
    // Call it after the entries are added, so that the item's first Refresh already sees them. The
    // view gets no collider and no facing component, which the item must cope with.
    void MakeItem(bool showWhenInactive, bool rememberInSave)
    {
        Ref<NuvroEngine::GameObject> object = Make("Bell");
        // Inactive while it is put together, because OnEnable connects the tap only if the view
        // and its button are already assigned.
        object->SetActive(false);
        m_Item = object->AddComponent<MissionCollectible>();
        m_Item->ItemKey = System::String::New("bell");
        m_Item->GroupId = kGroup;
        m_Item->ShowWhenInactive = showWhenInactive;
        m_Item->RememberInSave = rememberInSave;
        Ref<NuvroEngine::GameObject> viewObject = Make("Bell View", object);
        m_View = viewObject->AddComponent<MissionCollectibleView>();
        m_View->Button = viewObject->AddComponent<Sprite2DToolkit::UIItemComponent>();
        m_View->ReadyMarker = Make("Ready", viewObject);
        m_Item->View = m_View;
        object->SetActive(true);
        // Gives the item a frame to run Start, which performs the first Refresh.
        m_Loop.Frame(1.0 / 30.0);
    }
    // Undoes one table row: the item, the entries and the saved key, which would hide a remembered
    // item in a later row. Definitions and recorded progress stay.
    void Clear()
    {
        NuvroEngine::Object::DestroyImmediate(m_Item->gameObject().Get());
        PlayerData::Instance()->ActiveMissions->Clear();
        PlayerData::Instance()->ClearSavedInt("bell");
    }
    // Reports "collectible" only when the item's flag and the view's marker agree. If just one of
    // them is set, the answer is "visible", so a mismatch fails the comparison.
    std::string Look() const
    {
        if (!m_View->gameObject()->activeSelf())
            return "hidden";
        return m_Item->get_IsCollectible() && m_View->ReadyMarker->activeSelf() ? "collectible" : "visible";
    }

    Ref<Game::Missions::MissionList> m_List;
    std::unique_ptr<RecordingMissionServices> m_Services;
    std::vector<Ref<Game::Missions::MissionDefinition>> m_Missions;
    Ref<MissionCollectible> m_Item;
    Ref<MissionCollectibleView> m_View;
};

TEST_F(MissionCollectibleTest, TheFirstCollectMissionOfTheGroupDecidesTheLook)
{
    // The entry id shows which mission decided, with -1 for none. In the row with two entries, 10
    // already has the key and wins over 11, so the item is hidden. In the completed rows the key
    // was never collected, so the item stays visible whatever showWhenInactive says.
    const struct
    {
        const char* what;
        std::function<void()> entries;
        bool showWhenInactive;
        bool remember;
        const char* look;
        int32_t entryId;
    } cases[] = {
        {"no mission", [] {}, false, false, "hidden", -1},
        {"no mission, shown when inactive", [] {}, true, false, "visible", -1},
        {"another group and another goal", [] { AddEntry(12), AddEntry(13); }, false, false, "hidden", -1},
        {"an open entry", [] { AddEntry(10); }, false, false, "collectible", 10},
        {"the first entry has the key, the second not", [] { AddEntry(10, false, "bell"), AddEntry(11); }, false, false, "hidden", 10},
        {"collected, shown when inactive", [] { AddEntry(10, false, "bell"); }, true, false, "visible", 10},
        {"completed without the key", [] { AddEntry(10, true); }, false, false, "visible", 10},
        {"completed without the key, shown when inactive", [] { AddEntry(10, true); }, true, false, "visible", 10},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        c.entries();
        MakeItem(c.showWhenInactive, c.remember);
        EXPECT_EQ(Look(), c.look);
        EXPECT_EQ(m_Item->EntryId, c.entryId);
        Clear();
    }
}

TEST_F(MissionCollectibleTest, ATapRecordsTheKeyReportsProgressAndHidesTheItem)
{
    Ref<Game::Missions::MissionEntry> first = AddEntry(10);
    Ref<Game::Missions::MissionEntry> second = AddEntry(11);
    MakeItem(false, false);
    ASSERT_EQ(Look(), "collectible");
    m_View->Button->Item().SimulateClick();
    EXPECT_EQ(first->get_CollectedKeys()->Count(), 1);
    EXPECT_EQ(second->get_CollectedKeys()->Count(), 0);
    // Only mission 10, the first in the list, gets the key and the single unit of progress; 11
    // fits the group as well but is left alone.
    EXPECT_EQ(m_Services->progress, (std::vector<std::pair<int32_t, int32_t>>{{10, 1}}));
    ASSERT_FALSE(m_Avatar->stops.empty());
    EXPECT_EQ(m_Avatar->stops.back(), std::make_pair(true, true));
    // The entry's update refreshes the item.
    PlayerData::Instance()->NotifyEntryUpdated(10);
    EXPECT_EQ(Look(), "hidden");
    // The click still reaches the handler although the view is hidden. The refresh has cleared the
    // collectible flag, so the number of reports stays at one.
    m_View->Button->Item().SimulateClick();
    EXPECT_EQ(m_Services->progress.size(), 1u);
}

TEST_F(MissionCollectibleTest, TapsInTheOverviewDoNothing)
{
    Ref<Game::Missions::MissionEntry> entry = AddEntry(10);
    MakeItem(false, false);
    // Set after the item is built, since the overview is checked at the moment of the tap.
    m_Context->TouchCamera->IsOverview = true;
    m_View->Button->Item().SimulateClick();
    EXPECT_EQ(entry->get_CollectedKeys()->Count(), 0);
    EXPECT_TRUE(m_Services->progress.empty());
    EXPECT_TRUE(m_Avatar->stops.empty());
}

TEST_F(MissionCollectibleTest, ARememberedItemStaysGoneWhenANewMissionOfItsGroupStarts)
{
    AddEntry(10);
    // Shown when inactive and remembered at once: without the saved key the item would stay
    // visible, so "hidden" below proves that the saved key takes precedence.
    MakeItem(true, true);
    m_View->Button->Item().SimulateClick();
    EXPECT_TRUE(PlayerData::Instance()->HasSavedInt("bell"));
    PlayerData::Instance()->ActiveMissions->Clear();
    AddEntry(11);
    // The entry list was edited directly, so the refresh is requested by hand. Entry 11 lacks the
    // key and would make the item collectible again if the save were not checked first.
    m_Item->Refresh();
    EXPECT_EQ(Look(), "hidden");
    EXPECT_FALSE(m_Item->get_IsCollectible());
}
} // namespace
