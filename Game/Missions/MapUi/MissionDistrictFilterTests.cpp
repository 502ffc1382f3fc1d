// The district filter's presses cycle 0, 1, 2 and rebuild the map's mission list each time,
// a filter holding every district moves to the map's current one, and opening the list
// shows the stored district again.

#include "Game/Missions/MapUi/MissionDistrictFilter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Game/Map/MapTestSupport.h"
#include "Game/Missions/MissionDistrictHeader.h"
#include "Game/Toolkits/Sprite2D/TestSpriteCollectionSource.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/RichText/RecordingRichText.h"

namespace
{
using Game::Missions::MissionDistrictFilter;
using ScriptRuntime::Ref;

// The list's header, which the hub tells the district of every rebuild.
class RecordingHeader : public Game::Missions::MissionDistrictHeader
{
public:
    // The base runs first, so the header still behaves as the real one does. The value is recorded
    // without comparing it to the last, so two rebuilds for the same district leave two entries.
    void SetDistrict(int32_t value) override
    {
        MissionDistrictHeader::SetDistrict(value);
        rebuilds.push_back(value);
    }
    // The districts the header was told of, in call order. Tests clear it once the hub and filter
    // are made, so it then holds the rebuilds of their presses only.
    std::vector<int32_t> rebuilds;
};

class MissionDistrictFilterTest : public Game::Map::MapSceneTest
{
protected:
    void SetUp() override
    {
        m_MoreImages.push_back("Game.Missions.dll");
        m_MoreImages.push_back("Game.Toolkits.dll");
        MapSceneTest::SetUp();
        // The names are copied from the filter's own table, so the test collection has each sprite
        // the table asks for.
        std::vector<std::string> names(std::begin(MissionDistrictFilter::kDistrictSprites), std::end(MissionDistrictFilter::kDistrictSprites));
        // "Blank" takes index 0 and moves the district sprites up by one: the first district's
        // sprite stands at index 1. An icon showing "Blank" is therefore one the filter has not
        // touched.
        names.insert(names.begin(), "Blank");
        m_Icons = &m_Sprites.Add("districts", names);
    }
    void TearDown() override
    {
        // The references to scene objects are let go before the base tears the scene down.
        m_Filter = nullptr;
        m_Hub = nullptr;
        m_Header = nullptr;
        MapSceneTest::TearDown();
    }
    void MakeHub()
    {
        Ref<NuvroEngine::GameObject> screen = Make("Map Screen");
        // The screen stays inactive until the labels and header are wired, so the hub comes alive
        // with its fields in place.
        screen->SetActive(false);
        m_Hub = screen->AddComponent<Game::Map::TestGameEvents>();
        m_Hub->BadgeText = Make("Hub Badge", screen)->AddComponent<RichText::RecordingRichText>();
        m_Hub->BadgeLabel = Make("Hub Label", screen)->AddComponent<RichText::RecordingRichText>();
        m_Header = Make("Header", screen)->AddComponent<RecordingHeader>();
        m_Hub->MissionDistrictHeader = m_Header;
        screen->SetActive(true);
    }
    void MakeFilter(int32_t district)
    {
        Ref<NuvroEngine::GameObject> object = Make("Filter");
        object->SetActive(false);
        m_Filter = object->AddComponent<MissionDistrictFilter>();
        m_Filter->icon = Make("Icon", object)->AddComponent<Sprite2DToolkit::SpriteComponent>();
        // Index 0 is "Blank", so a filter that sets its icon too early is noticed whatever its
        // district.
        m_Filter->icon->m_Sprite = Sprite2D::Sprite(m_Icons, 0);
        m_Filter->district = district;
        object->SetActive(true);
    }
    // Answers the sprite's name rather than its index, so the shift made by "Blank" does not reach
    // the expectations.
    std::string Shown() const { return m_Filter->icon->Sprite().CurrentDefinition()->name; }

    Sprite2DToolkit::TestSpriteCollectionSource m_Sprites;
    const Sprite2D::SpriteCollection* m_Icons = nullptr;
    // Stays null in a test that does not call MakeHub.
    Ref<Game::Map::TestGameEvents> m_Hub;
    Ref<RecordingHeader> m_Header;
    Ref<MissionDistrictFilter> m_Filter;
};

TEST_F(MissionDistrictFilterTest, PressesCycleThroughTheDistrictsRebuildingTheListEachTime)
{
    MakeContext();
    MakeHub();
    MakeFilter(0);
    m_Header->rebuilds.clear();
    // From district 0 the presses lead to 1, then 2, and the third wraps back to 0.
    const struct
    {
        int32_t district;
        const char* icon;
    } presses[] = {{1, "DistrictIcon_Harbour"}, {2, "DistrictIcon_Tower"}, {0, "DistrictIcon_Town"}};
    std::vector<int32_t> expected;
    for (const auto& press : presses)
    {
        m_Filter->Cycle();
        expected.push_back(press.district);
        EXPECT_EQ(press.district, m_Filter->district);
        EXPECT_EQ(press.icon, Shown());
        // The whole history is compared, so a missed rebuild and a doubled one both fail: after
        // the second press it must be exactly 1, 2.
        EXPECT_EQ(expected, m_Header->rebuilds) << "one rebuild per press, for the district pressed to";
    }
}

TEST_F(MissionDistrictFilterTest, EveryDistrictMovesToTheMapsCurrentOneOnTheNextPress)
{
    Ref<Game::Map::GameContext> context = MakeContext();
    context->CurrentZone = 2;
    MakeHub();
    // The filter starts on the value for every district while the map stands in zone 2, so the
    // press must land on 2 instead of counting on from the stored value.
    MakeFilter(MissionDistrictFilter::kAllDistricts);
    m_Header->rebuilds.clear();
    m_Filter->Cycle();
    EXPECT_EQ(2, m_Filter->district);
    EXPECT_EQ("DistrictIcon_Tower", Shown());
    EXPECT_EQ(std::vector<int32_t>{2}, m_Header->rebuilds);

    // Stored as 3, the filter takes the map's district and keeps its icon; without a map, 0.
    m_Filter->icon->Sprite().SetSprite("Blank");
    // The icon was set to "Blank" just before, so a redraw by SetDistrict would show.
    m_Filter->SetDistrict(MissionDistrictFilter::kAllDistricts);
    EXPECT_EQ(2, m_Filter->district);
    EXPECT_EQ("Blank", Shown());
    Game::Map::GameContext::SetInstance(nullptr);
    m_Filter->SetDistrict(MissionDistrictFilter::kAllDistricts);
    EXPECT_EQ(0, m_Filter->district);
    // 7 lies outside the cycle of 0 to 2, and it is neither clamped nor replaced by the map's
    // district.
    m_Filter->SetDistrict(7);
    EXPECT_EQ(7, m_Filter->district) << "any other value is kept as it is";
    EXPECT_EQ("Blank", Shown());
}

TEST_F(MissionDistrictFilterTest, OpeningTheListShowsTheStoredDistrictUntilTheFilterIsDisabled)
{
    MakeContext();
    MakeHub();
    MakeFilter(2);
    EXPECT_EQ("Blank", Shown()) << "nothing shown before the list opens";
    // The list is opened for every district, yet the icon must show the filter's own 2: what is
    // shown comes from the stored district, not from this argument.
    m_Hub->OpenMissionPanelAt(Game::Map::GameEvents::kAllDistricts, -1);
    EXPECT_EQ("DistrictIcon_Tower", Shown());

    m_Filter->gameObject()->SetActive(false);
    // Blanked again, because the icon still shows the tower from the first opening and would hide
    // whether the second one was heard.
    m_Filter->icon->Sprite().SetSprite("Blank");
    m_Hub->CloseMissionPanel();
    m_Hub->OpenMissionPanelAt(Game::Map::GameEvents::kAllDistricts, -1);
    EXPECT_EQ("Blank", Shown()) << "a disabled filter no longer hears the list open";
}

TEST_F(MissionDistrictFilterTest, APressWithoutAHubOnlyMovesTheFilter)
{
    // Neither a map context nor a hub is made, so the press has no list to rebuild and must still
    // move from 1 to 2 and change the icon.
    MakeFilter(1);
    m_Filter->Cycle();
    EXPECT_EQ(2, m_Filter->district);
    EXPECT_EQ("DistrictIcon_Tower", Shown());
}
} // namespace

// Registers the recording header as a subclass of the real one. Its record is read from C++ alone,
// so no field is listed.
NUVRO_SCRIPT_CLASS(RecordingHeader, Game::Missions::MissionDistrictHeader, "ScriptLoop.Tests.dll", "Game.Missions.Tests", "RecordingHeader") {}
