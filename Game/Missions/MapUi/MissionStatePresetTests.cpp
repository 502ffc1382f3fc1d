// The state preset's static queries with and without a preset, its starts and finishes of
// main and side missions, and the overview panel's finished and open side missions in
// title order.

#include "Game/Missions/MapUi/MissionStatePreset.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <unicode/locid.h>

#include "Game/Missions/Model/MissionScreenTestFixture.h"
#include "Game/Missions/Model/TestMissionList.h"
#include "ScriptApi/RichText/RecordingRichText.h"

namespace
{
using Game::Missions::MissionCategory::kMain;
using Game::Missions::MissionCategory::kSide;
using Game::Missions::MissionDefinition;
using Game::Missions::MissionStatePreset;
using ScriptRuntime::Ref;

// Gives each test an empty mission list and a root object for its parts. The preset slot is
// static, so it is cleared both before and after a test; otherwise one test's preset could answer
// in the next.
class MissionStatePresetTest : public Game::Missions::MissionScreenTestFixture
{
protected:
    void SetUp() override
    {
        SetUpScreenScripts();
        MissionStatePreset::ResetStatics();
        m_Root = ScriptRuntime::New<NuvroEngine::GameObject>(System::String::New("Tools"));
        m_Missions = std::make_unique<Game::Missions::TestMissionList>();
    }
    void TearDown() override
    {
        m_Missions.reset();
        NuvroEngine::Object::DestroyImmediate(m_Root.Get());
        MissionStatePreset::ResetStatics();
        PlayerDataTestFixture::TearDown();
    }
    // Adds the mission to the installed list's designed missions, where StartMission and
    // FinishMission look ids up. The category decides which list the preset moves it to.
    Ref<MissionDefinition> Mission(int32_t id, int32_t category, const char* title = "")
    {
        Ref<MissionDefinition> mission = NuvroEngine::ScriptableObject::CreateInstance<MissionDefinition>();
        mission->id = id;
        mission->category = category;
        mission->title = System::String::New(title);
        m_Missions->list->missions->Add(mission);
        return mission;
    }
    // The part is active, so the preset wakes as it is added and the static queries find it as
    // soon as this returns.
    Ref<MissionStatePreset> MakePreset() { return Part("Preset")->AddComponent<MissionStatePreset>(); }
    // Each call makes a separate object, so two targets can match by the text of their key but not
    // by identity.
    static Ref<Game::Missions::ProgressTarget> Target(const char* key)
    {
        Ref<Game::Missions::ProgressTarget> target = NuvroEngine::ScriptableObject::CreateInstance<Game::Missions::ProgressTarget>();
        target->key = System::String::New(key);
        return target;
    }
    // Copies the ids into a vector, so one comparison covers count, order and values. The list
    // must not be null.
    static std::vector<int32_t> Ids(const Ref<MissionStatePreset::IntList>& list)
    {
        std::vector<int32_t> ids;
        for (int32_t i = 0; i < list->Count(); ++i)
            ids.push_back((*list)[i]);
        return ids;
    }

    std::unique_ptr<Game::Missions::TestMissionList> m_Missions;
};

TEST_F(MissionStatePresetTest, WithoutAPresetEveryQueryAnswersNothing)
{
    // The mission is listed, so when the calls below do nothing it is for want of a preset and not
    // of a mission.
    Mission(1, kMain);
    // The same checks run twice: first with no preset ever made, then with one that was made and
    // destroyed at the end of the first pass.
    for (int pass = 0; pass < 2; ++pass)
    {
        SCOPED_TRACE(pass == 0 ? "never made" : "destroyed");
        EXPECT_FALSE(MissionStatePreset::IsFinished(1));
        EXPECT_EQ(nullptr, MissionStatePreset::FinishedRecord(1).Get());
        MissionStatePreset::StartMission(1);
        MissionStatePreset::FinishMission(1);
        EXPECT_EQ(0, MissionStatePreset::BuildEntries()->Count());
        EXPECT_EQ(0, MissionStatePreset::BuildFinished()->Count());
        EXPECT_EQ(nullptr, MissionStatePreset::FindTarget(Target("gate")).Get());
        EXPECT_FALSE(MissionStatePreset::Flag());
        EXPECT_EQ(nullptr, MissionStatePreset::Instance().Get());
        if (pass == 0)
        {
            // Filled with just what the queries ask for: mission 1, the target "gate" and the
            // flag. If the destroyed preset still answered, the second pass would fail.
            Ref<MissionStatePreset> preset = MakePreset();
            preset->presetFlag = true;
            preset->finishedMissions->Add(1);
            preset->targets->Add(Target("gate"));
            // Proves that the preset does answer while it lives; without this the second pass
            // could succeed for the wrong reason.
            ASSERT_TRUE(MissionStatePreset::Flag());
            NuvroEngine::Object::DestroyImmediate(preset.Get());
        }
    }
}

TEST_F(MissionStatePresetTest, StartsAndFinishesMoveMissionsBetweenTheLists)
{
    Mission(1, kMain);
    Mission(2, kMain);
    Mission(10, kSide);
    Mission(11, kSide);
    Ref<MissionStatePreset> preset = MakePreset();
    MissionStatePreset::StartMission(1);
    MissionStatePreset::StartMission(10);
    // A second start of 10 must not add it again, and 99 below is in no list and must leave no
    // trace.
    MissionStatePreset::StartMission(10);
    MissionStatePreset::StartMission(11);
    MissionStatePreset::StartMission(99);
    EXPECT_EQ(1, preset->currentMainMission);
    EXPECT_EQ((std::vector<int32_t>{10, 11}), Ids(preset->sideMissions)) << "a side mission once; a missing one not at all";

    Ref<MissionStatePreset::EntryList> entries = MissionStatePreset::BuildEntries();
    ASSERT_EQ(3, entries->Count());
    // The main mission comes first although the preset keeps it apart from the side missions,
    // which follow in starting order.
    const int32_t expected[] = {1, 10, 11};
    for (int32_t i = 0; i < 3; ++i)
    {
        EXPECT_EQ(expected[i], (*entries)[i]->Id);
        EXPECT_TRUE((*entries)[i]->IsStarted);
    }

    // Mission 2 was never started. Finishing it records it but must not clear the main slot, which
    // holds 1.
    MissionStatePreset::FinishMission(2);
    EXPECT_EQ(1, preset->currentMainMission) << "another main mission leaves the current one";
    // Finished a second time to show that the record stays single.
    MissionStatePreset::FinishMission(2);
    MissionStatePreset::FinishMission(10);
    MissionStatePreset::FinishMission(1);
    EXPECT_EQ(-1, preset->currentMainMission);
    EXPECT_EQ((std::vector<int32_t>{11}), Ids(preset->sideMissions));
    EXPECT_EQ((std::vector<int32_t>{2, 10, 1}), Ids(preset->finishedMissions)) << "each once, in finishing order";
    // Only side mission 11 is left: 10 has moved to the finished list and the main slot is back at
    // -1.
    EXPECT_EQ(1, MissionStatePreset::BuildEntries()->Count()) << "no main entry once none is current";

    EXPECT_TRUE(MissionStatePreset::IsFinished(10));
    Ref<Game::Missions::CompletedMission> record = MissionStatePreset::FinishedRecord(10);
    ASSERT_NE(nullptr, record.Get());
    EXPECT_EQ(10, record->Id);
    EXPECT_EQ(0, record->Day);
    // 11 is started but not finished, so it has no record.
    EXPECT_EQ(nullptr, MissionStatePreset::FinishedRecord(11).Get());
    Ref<MissionStatePreset::FinishedList> finished = MissionStatePreset::BuildFinished();
    ASSERT_EQ(3, finished->Count());
    // The finished order is 2, 10, 1, so the last record is that of mission 1.
    EXPECT_EQ(1, (*finished)[2]->Id);
}

TEST_F(MissionStatePresetTest, AKnownTargetIsFoundByItsExactKey)
{
    Ref<MissionStatePreset> preset = MakePreset();
    // Differs from the "gate" asked for below only in its capital, so a comparison that ignored
    // case would find it.
    preset->targets->Add(Target("Gate"));
    preset->targets->Add(Target("tower"));
    Ref<Game::Missions::MissionTargetRecord> found = MissionStatePreset::FindTarget(Target("tower"));
    ASSERT_NE(nullptr, found.Get());
    EXPECT_EQ("tower", found->key->ToUtf8());
    EXPECT_EQ(nullptr, MissionStatePreset::FindTarget(Target("gate")).Get()) << "the comparison is ordinal";
}

TEST_F(MissionStatePresetTest, TheOverviewListsEachDesignedSideMissionOnceInTitleOrder)
{
    // The panel sorts by the default locale, so the test fixes it to get one order on every
    // machine and keeps the old one to put back.
    icu::Locale previous = icu::Locale::getDefault();
    UErrorCode status = U_ZERO_ERROR;
    icu::Locale::setDefault(icu::Locale("en_US"), status);
    // A main mission whose title would sort first, so it would head the open list if the panel did
    // not leave main missions out.
    Mission(1, kMain, "Aardvark");
    // The side missions are added as 12, 13, 14, while the open list expects 14 before 12, so the
    // order must come from the titles and not from the list.
    Mission(12, kSide, "bridge");
    Mission(13, kSide, "Cellar");
    Mission(14, kSide, "Attic");
    // Built by hand because Mission would add it to the designed missions. It joins as a runtime
    // mission instead, and the panel must not show it although it is a side mission.
    Ref<MissionDefinition> daily = NuvroEngine::ScriptableObject::CreateInstance<MissionDefinition>();
    daily->id = 10001;
    daily->category = kSide;
    daily->daily = true;
    daily->title = System::String::New("Daily");
    m_Missions->list->AddRuntimeMission(daily);
    // The player data, not a preset, marks 13 as finished; no preset exists in this test.
    Ref<Game::Missions::CompletedMission> owned = ScriptRuntime::New<Game::Missions::CompletedMission>();
    owned->Id = 13;
    m_Data->CompletedMissions->Add(owned);

    Ref<NuvroEngine::GameObject> object = Part("Overview");
    // Inactive until its labels and button are set, because OnEnable fills the labels and
    // subscribes to the button at once.
    object->SetActive(false);
    Ref<Game::Missions::MissionOverviewPanel> panel = object->AddComponent<Game::Missions::MissionOverviewPanel>();
    panel->header = Part("Header")->AddComponent<RichText::RecordingRichText>();
    panel->finishedLabel = Part("Finished")->AddComponent<RichText::RecordingRichText>();
    panel->openLabel = Part("Open")->AddComponent<RichText::RecordingRichText>();
    panel->closeButton = Part("Close")->AddComponent<Sprite2DToolkit::UIItemComponent>();
    object->SetActive(true);
    EXPECT_EQ("Attic (14)\nbridge (12)\n", panel->openLabel->text()->ToUtf8()) << "case aside, as the culture orders";
    EXPECT_EQ("Cellar (13)\n", panel->finishedLabel->text()->ToUtf8());
    EXPECT_EQ("Side missions, map mode 0", panel->header->text()->ToUtf8());

    // Goes through the handler that OnEnable added, so it checks the subscription as well as
    // Close.
    panel->closeButton->Item().OnClick.Raise();
    EXPECT_FALSE(object->activeSelf());
    object->SetActive(true);
    EXPECT_EQ("Attic (14)\nbridge (12)\n", panel->openLabel->text()->ToUtf8()) << "filled anew, not appended";
    // The checks above do not end the test when they fail, so the old locale is put back in that
    // case too.
    icu::Locale::setDefault(previous, status);
}
} // namespace
