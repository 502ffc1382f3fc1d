// The team bonus display over three team slots: a pair then a newly full trio with their
// glows, texts, sound and the set-up's player bonus; the cases that hide it (too small a
// team, no bonus, a stage battle without bonuses); drawing without a set-up; a bonus of a
// kind without icons; one evaluation per frame however often it is asked; the stat texts.

#include "Game/Collection/TeamBonusDisplay.h"

#include <gtest/gtest.h>

#include "Game/Battle/BattleHub.h"
#include "Game/Battle/BattleManager.h"
#include "Game/Collection/CollectionTestSupport.h"
#include "ScriptApi/RichText/RecordingRichText.h"

namespace
{
using Game::Battle::BattleHub;
using Game::Battle::BattleSetup;
using Game::Collection::TeamBonusDisplay;
using Game::Figures::FigureInstance;
using Game::Figures::PlayerData;
using Game::Figures::TeamBonus;
using ScriptRuntime::Ref;

// Sets up a display with three slots, a player owning the figures 5 to 10 and two bonuses: a trio
// of 5, 6 and 7 for stat kind 1, and a pair of 8 and 9 for kind 2. Figure 10 belongs to neither,
// so it can fill a slot without taking part.
class TeamBonusDisplayTest : public Game::Collection::CollectionWidgetTest
{
protected:
    void SetUp() override
    {
        for (int32_t kind = 0; kind < 5; ++kind)
            AddText(TeamBonusDisplay::kStatKindKeys[kind], "stat " + std::to_string(kind));
        AddText("Bonus_Trio", "Three Friends");
        AddText("Bonus_Pair", "Two Friends");
        CollectionWidgetTest::SetUp();
        for (const char* name : {"banner_trio", "banner_pair", "bonus_icon_health", "bonus_icon_strength", "bonus_icon_critical", "bonus_icon_dodge"})
            m_Sprites.Add(Sprite2D::SpriteDefinition{name, 0, {}, {10, 10}});
        // The hub's state is static and shared by all tests in the process, so it is reset here
        // and again in TearDown; a stage battle left running would hide the bonus in the next
        // test.
        BattleHub::ResetStatics();

        m_Bonuses = Game::Core::TestResourceTable::Add<Game::Figures::TeamBonusCatalog>(Game::Core::AssetRegistry::kTeamBonusCatalogPath);
        m_Bonuses->OnEnable();
        AddBonus(1, {5, 6, 7}, 1, "Bonus_Trio", "banner_trio");
        // A pair value of 3 differs from the default of 2 that the trio bonus keeps, so the label
        // tells which bonus was used.
        AddBonus(2, {8, 9}, 2, "Bonus_Pair", "banner_pair")->PairValue = 3;

        m_Player = ScriptRuntime::New<PlayerData>();
        // Set before the display is activated, because its OnEnable takes the instance and
        // subscribes to it.
        PlayerData::SetInstance(m_Player);
        for (int32_t id = 5; id <= 10; ++id)
        {
            m_Owned[id] = m_Figures.Owned(m_Figures.Definition(id), id);
            m_Player->Figures->Add(m_Owned[id]);
        }
        m_Setup = ScriptRuntime::New<BattleSetup>(2);
        Game::Battle::BattleManager::SetCurrentSetup(m_Setup);

        // Added inactive so that OnEnable does not run until Activate, when the glows, labels,
        // sprites and slots are all assigned.
        m_Display = &AddInactiveWidget<TeamBonusDisplay>("bonus display");
        m_Display->m_FirstGlow = MakeObject("glow 1");
        m_Display->m_SecondGlow = MakeObject("glow 2");
        m_Display->m_ThirdGlow = MakeObject("glow 3");
        m_Display->m_BonusPanel = MakeObject("panel");
        // The panel starts hidden, so the first bonus shown counts as its appearance and plays the
        // sound.
        m_Display->m_BonusPanel->SetActive(false);
        // The display gets the label as its base type, while the fixture keeps the recording type
        // to read back the text and colours.
        m_Display->m_NameLabel = m_Name = MakeObject("name")->AddComponent<RichText::RecordingRichText>();
        m_Display->m_FirstValueLabel = m_Values[0] = MakeObject("value 1")->AddComponent<RichText::RecordingRichText>();
        m_Display->m_SecondValueLabel = m_Values[1] = MakeObject("value 2")->AddComponent<RichText::RecordingRichText>();
        m_Display->m_ThirdValueLabel = m_Values[2] = MakeObject("value 3")->AddComponent<RichText::RecordingRichText>();
        m_Display->m_Banner = &m_Banner;
        m_Display->m_FirstIcon = &m_Icons[0];
        m_Display->m_SecondIcon = &m_Icons[1];
        m_Display->m_ThirdIcon = &m_Icons[2];
        for (int i = 0; i < 3; ++i)
            m_Slots[i] = MakeObject("slot")->AddComponent<Game::Online::VersusTeamSlot>();
        m_Display->set_FirstSlot(m_Slots[0]);
        m_Display->set_SecondSlot(m_Slots[1]);
        m_Display->set_ThirdSlot(m_Slots[2]);
        Activate();
    }
    void TearDown() override
    {
        // The manager and the hub outlive the fixture, so they must let go of this test's set-up
        // and stage state.
        Game::Battle::BattleManager::SetCurrentSetup(nullptr);
        BattleHub::ResetStatics();
        m_Player = nullptr;
        m_Setup = nullptr;
        m_Bonuses = nullptr;
        m_Name = nullptr;
        for (int i = 0; i < 3; ++i)
            m_Values[i] = nullptr, m_Slots[i] = nullptr;
        m_Owned.clear();
        CollectionWidgetTest::TearDown();
    }
    // Adds a bonus with a red face and a blue outline, colours that are easy to tell apart in the
    // label. The pair and trio values stay at their defaults, which the tests see as 2 and 5; the
    // returned reference lets a caller change them after the bonus is in the catalog.
    Ref<TeamBonus> AddBonus(int32_t id, std::initializer_list<int32_t> ids, int32_t statKind, const char* nameKey, const char* sprite)
    {
        Ref<TeamBonus> bonus = ScriptRuntime::New<TeamBonus>();
        bonus->m_Id = id;
        for (int32_t member : ids)
            bonus->FigureIds->Add(member);
        bonus->StatKind = statKind;
        bonus->m_NameKey = System::String::New(nameKey);
        bonus->m_SpriteName = System::String::New(sprite);
        bonus->FaceColor = NuvroEngine::Color{1.0f, 0.0f, 0.0f, 1.0f};
        bonus->OutlineColor = NuvroEngine::Color{0.0f, 0.0f, 1.0f, 1.0f};
        m_Bonuses->m_Bonuses->Add(bonus);
        return bonus;
    }
    // The team of the definitions, shown in the slots in order; one frame for the display.
    void ShowTeam(const std::vector<int32_t>& ids)
    {
        // The list may name at most three figures, one for each slot, and they must be among 5 to
        // 10, since m_Owned holds no others.
        m_Player->Team->Clear();
        for (int i = 0; i < 3; ++i)
            m_Slots[i]->m_Figure = nullptr;
        int slot = 0;
        for (int32_t id : ids)
        {
            m_Slots[slot++]->m_Figure = m_Owned[id];
            m_Player->AddToTeam(m_Owned[id]);
        }
        // An empty list adds nothing to the team, so this call is what starts the evaluation then.
        // The frame after it carries the coroutine past its wait.
        m_Display->Refresh();
        m_Loop.Frame(0.1);
    }
    std::vector<bool> Glows() const
    {
        return {m_Display->m_FirstGlow->activeSelf(), m_Display->m_SecondGlow->activeSelf(), m_Display->m_ThirdGlow->activeSelf()};
    }
    // The definition ids of the recorded figures, in the order the display added them.
    std::vector<int32_t> RecordedIds() const
    {
        std::vector<int32_t> ids;
        for (const Ref<FigureInstance>& figure : *m_Setup->m_BonusRecordsA.Get())
            ids.push_back(figure->Definition->Id);
        return ids;
    }
    std::string SpriteName(const Sprite2D::Sprite& sprite) const { return sprite.CurrentDefinition() != nullptr ? sprite.CurrentDefinition()->name : ""; }
    size_t Sounds() const { return m_Sounds.m_Requests.size(); }
    // A bonus left on the set-up from before.
    void StaleBonus()
    {
        // Figure 10, kind 4 and amount 9 match neither bonus, so a test can tell these leftovers
        // from anything the display writes.
        m_Setup->m_BonusRecordsA->Add(m_Owned[10]);
        m_Setup->m_BonusBlockedA = 4;
        m_Setup->m_BonusAmountA = 9;
    }

    TeamBonusDisplay* m_Display = nullptr;
    Ref<Game::Figures::TeamBonusCatalog> m_Bonuses;
    Ref<PlayerData> m_Player;
    std::map<int32_t, Ref<FigureInstance>> m_Owned;
    Ref<BattleSetup> m_Setup;
    Ref<RichText::RecordingRichText> m_Name;
    Ref<RichText::RecordingRichText> m_Values[3];
    Ref<Game::Online::VersusTeamSlot> m_Slots[3];
    Sprite2D::Sprite m_Banner{&m_Sprites, 0};
    Sprite2D::Sprite m_Icons[3] = {Sprite2D::Sprite{&m_Sprites, 0}, Sprite2D::Sprite{&m_Sprites, 0}, Sprite2D::Sprite{&m_Sprites, 0}};
};

// Goes from two members with a stranger between them to all three, then evaluates the full trio
// once more without a change.
TEST_F(TeamBonusDisplayTest, APairThenANewlyFullTrioLightTheirSlotsAndRecordTheBonus)
{
    // Figure 10 in the middle slot is no member, so the outer glows light and the middle one stays
    // dark.
    ShowTeam({5, 10, 6});
    EXPECT_EQ((std::vector<bool>{true, false, true}), Glows());
    EXPECT_TRUE(m_Display->m_BonusPanel->activeSelf());
    EXPECT_EQ("Three Friends", m_Name->Recorded().text);
    EXPECT_EQ(255, m_Name->faceColor().r);
    EXPECT_EQ(0, m_Name->faceColor().b);
    EXPECT_EQ(255, m_Name->outlineColor().b);
    EXPECT_EQ("banner_trio", SpriteName(m_Banner));
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ("bonus_icon_strength", SpriteName(m_Icons[i]));
        EXPECT_EQ("+2", m_Values[i]->Recorded().text);
    }
    // The member 7 is missing from the team and so from the records, and the amount is the pair
    // value of 2.
    EXPECT_EQ((std::vector<int32_t>{5, 6}), RecordedIds());
    EXPECT_EQ(1, m_Setup->m_BonusBlockedA);
    EXPECT_EQ(2, m_Setup->m_BonusAmountA);
    ASSERT_EQ(1u, Sounds()) << "the panel appears";
    EXPECT_EQ(TeamBonusDisplay::kBonusSound, m_Sounds.m_Requests[0].name);

    // The slots show the members in another order than the bonus lists them, which separates the
    // order of the records from that of the slots.
    ShowTeam({7, 5, 6});
    EXPECT_EQ((std::vector<bool>{true, true, true}), Glows());
    EXPECT_EQ((std::vector<int32_t>{5, 6, 7}), RecordedIds()) << "in the bonus's order";
    EXPECT_EQ(5, m_Setup->m_BonusAmountA);
    EXPECT_EQ("+5", m_Values[0]->Recorded().text);
    // The panel was already showing, so the second sound comes from the trio being complete for
    // the first time.
    EXPECT_EQ(2u, Sounds()) << "the trio is new";

    m_Display->Refresh();
    m_Loop.Frame(0.1);
    EXPECT_EQ(2u, Sounds()) << "a trio already glowing plays nothing";
}

TEST_F(TeamBonusDisplayTest, WithoutABonusTheDisplayHidesAndClearsThePlayersBonus)
{
    struct Case
    {
        const char* name;
        // The last case leaves its team empty because the loop builds that team itself.
        std::vector<int32_t> team;
    } cases[] = {{"no team", {}}, {"one figure", {5}}, {"two figures of no bonus", {5, 8}}, {"one member twice", {}}};
    for (const Case& c : cases)
    {
        // Each round first shows a real pair and then plants a leftover bonus, so that hiding and
        // clearing both have something to undo.
        ShowTeam({6, 7});
        ASSERT_TRUE(m_Display->m_BonusPanel->activeSelf()) << c.name;
        StaleBonus();
        if (std::string(c.name) == "one member twice")
        {
            ShowTeam({5});
            // A second owned figure of definition 5 makes a team of two, but with one distinct
            // member it forms no pair.
            Ref<FigureInstance> twin = m_Figures.Owned(m_Owned[5]->Definition, 50);
            m_Player->Figures->Add(twin);
            m_Slots[1]->m_Figure = twin;
            m_Player->AddToTeam(twin);
            m_Loop.Frame(0.1);
        }
        else
            ShowTeam(c.team);
        EXPECT_FALSE(m_Display->m_BonusPanel->activeSelf()) << c.name;
        EXPECT_EQ((std::vector<bool>{false, false, false}), Glows()) << c.name;
        EXPECT_TRUE(RecordedIds().empty()) << c.name;
        EXPECT_EQ(0, m_Setup->m_BonusAmountA) << c.name;
    }
}

// In a stage battle of kind 8 the display goes dark, yet the set-up keeps what it held, unlike in
// the cases without a bonus.
TEST_F(TeamBonusDisplayTest, AStageBattleWithoutBonusesHidesAndLeavesTheSetupAlone)
{
    ShowTeam({5, 6});
    StaleBonus();
    BattleHub::SetStageBattleRunning(true);
    BattleHub::SetCurrentStageKind(TeamBonusDisplay::kNoBonusStageKind);
    ShowTeam({5, 6, 7});
    EXPECT_FALSE(m_Display->m_BonusPanel->activeSelf());
    EXPECT_EQ((std::vector<bool>{false, false, false}), Glows());
    // 5 and 6 come from the pair shown first and 10 is the planted leftover. Had the trio been
    // recorded, the list would be 5, 6, 7.
    EXPECT_EQ((std::vector<int32_t>{5, 6, 10}), RecordedIds());
    EXPECT_EQ(4, m_Setup->m_BonusBlockedA);
    EXPECT_EQ(9, m_Setup->m_BonusAmountA);

    // The stage battle is still running here. Neither kind 3 nor an empty optional equals kind 8,
    // so the bonus is shown again.
    for (auto stage : {std::optional<int32_t>(3), std::optional<int32_t>()})
    {
        BattleHub::SetCurrentStageKind(stage);
        ShowTeam({5, 6});
        EXPECT_TRUE(m_Display->m_BonusPanel->activeSelf()) << "another stage kind, or no stage record";
    }
}

// The fixture still holds the set-up that the manager has let go of, so the last two checks prove
// that nothing was written to it.
TEST_F(TeamBonusDisplayTest, WithoutASetupTheBonusIsStillShown)
{
    Game::Battle::BattleManager::SetCurrentSetup(nullptr);
    ShowTeam({8, 9});
    EXPECT_TRUE(m_Display->m_BonusPanel->activeSelf());
    EXPECT_EQ("+3", m_Values[2]->Recorded().text);
    EXPECT_TRUE(RecordedIds().empty());
    EXPECT_EQ(0, m_Setup->m_BonusAmountA);
}

// Stat kind 2 has no icon, so the strength icons of the first bonus stay while the name, banner
// and records move on to the second.
TEST_F(TeamBonusDisplayTest, ABonusOfAKindWithoutIconsKeepsThePreviousIcons)
{
    ShowTeam({5, 6});
    ShowTeam({9, 8});
    EXPECT_EQ("banner_pair", SpriteName(m_Banner));
    EXPECT_EQ("Two Friends", m_Name->Recorded().text);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ("bonus_icon_strength", SpriteName(m_Icons[i]));
    EXPECT_EQ(2, m_Setup->m_BonusBlockedA);
    // The slots show 9 and then 8, but the records follow the bonus's order.
    EXPECT_EQ((std::vector<int32_t>{8, 9}), RecordedIds());
}

// The second Refresh stops the routine the first one started while it is still waiting for the end
// of the frame, so one run is left to light the slots.
TEST_F(TeamBonusDisplayTest, RefreshingTwiceInAFrameEvaluatesOnce)
{
    // Fills the team list directly rather than through AddToTeam, so the two calls below are the
    // requests under test.
    m_Player->Team->Add(m_Owned[5]);
    m_Player->Team->Add(m_Owned[6]);
    m_Slots[0]->m_Figure = m_Owned[5];
    m_Slots[1]->m_Figure = m_Owned[6];
    m_Display->Refresh();
    m_Display->Refresh();
    m_Loop.Frame(0.1);
    EXPECT_EQ(1u, Sounds());
    EXPECT_TRUE(m_Display->m_BonusPanel->activeSelf());
}

TEST_F(TeamBonusDisplayTest, StatKindTexts)
{
    const struct
    {
        int32_t kind;
        // Kinds 5 and -1 lie just outside the range on either side and give an empty text. Kind 2
        // has a text even though it has no icon.
        const char* text;
    } cases[] = {{0, "stat 0"}, {2, "stat 2"}, {4, "stat 4"}, {5, ""}, {-1, ""}};
    for (const auto& c : cases)
        EXPECT_EQ(c.text, TeamBonusDisplay::GetStatKindText(c.kind)->ToUtf8()) << c.kind;
}
} // namespace
