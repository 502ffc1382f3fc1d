// The player data's missions: what starting and completing announce and in which order,
// the tracked mission, daily completions, credited prerequisites, the category
// achievement, and the timed events with the day advance they hold back.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "Game/Figures/PlayerDataTestFixture.h"

namespace
{
using Game::Figures::PlayerData;
using Game::Missions::MissionEntry;
using ScriptRuntime::Ref;

// All the handlers below append to this one log, so a test can check the order across different
// kinds of event and not just within one kind. It sits at namespace scope because the handlers are
// plain functions with no fixture to reach, which also means it outlives a test and has to be
// cleared in SetUp.
std::vector<std::string> s_MissionEvents;
// The suffix tells the two ways of starting apart: StartMission logs "started 6",
// StartMissionAnnounced logs "started 7 announced".
void NoteMissionStarted(int32_t id, bool announced)
{
    s_MissionEvents.push_back("started " + std::to_string(id) + (announced ? " announced" : ""));
}
void NoteMissionUpdated(int32_t id)
{
    s_MissionEvents.push_back("updated " + std::to_string(id));
}
void NoteMissionCompleted(int32_t id)
{
    s_MissionEvents.push_back("completed " + std::to_string(id));
}
void NoteMissionReady(int32_t id)
{
    s_MissionEvents.push_back("ready " + std::to_string(id));
}
// The id is -1 when completing a mission has left the active list empty. Untracking logs the id of
// the mission that lost its mark, so "tracked 1" alone doesn't prove that mission 1 is now
// tracked.
void NoteTracked(int32_t id)
{
    s_MissionEvents.push_back("tracked " + std::to_string(id));
}
void NoteDailyCounted(int32_t id)
{
    s_MissionEvents.push_back("daily counted " + std::to_string(id));
}
void NoteDailyCompleted(int32_t id)
{
    s_MissionEvents.push_back("daily completed " + std::to_string(id));
}

class PlayerDataMissionsTest : public Game::Figures::PlayerDataTestFixture
{
protected:
    // Both logs are cleared last, after the base setup and the hooking of the handlers, because
    // the tests compare the logs whole and a leftover entry would fail them.
    void SetUp() override
    {
        PlayerDataTestFixture::SetUp();
        m_Data->add_MissionStarted(PlayerData::MissionStartedHandler(&NoteMissionStarted));
        m_Data->add_MissionUpdated(PlayerData::MissionUpdatedHandler(&NoteMissionUpdated));
        m_Data->add_MissionCompleted(PlayerData::MissionCompletedHandler(&NoteMissionCompleted));
        m_Data->add_MissionReady(PlayerData::MissionReadyHandler(&NoteMissionReady));
        m_Data->add_TrackedMissionChanged(PlayerData::TrackedMissionChangedHandler(&NoteTracked));
        m_Data->add_DailyMissionCounted(PlayerData::DailyMissionCountedHandler(&NoteDailyCounted));
        m_Data->add_DailyMissionCompleted(PlayerData::DailyMissionCompletedHandler(&NoteDailyCompleted));
        s_MissionEvents.clear();
        m_Missions.calls.clear();
    }
    void TearDown() override
    {
        m_Missions.timedEvents.clear();
        PlayerDataTestFixture::TearDown();
    }
    // Returns a reference into m_Missions so that a test can set further fields in the same
    // statement, as in Define(1).nextMissionId = 2. Defining an id again resets just type and
    // kind.
    Game::Missions::MissionShape& Define(int32_t id, int32_t type = 0, int32_t kind = 0)
    {
        Game::Missions::MissionShape& shape = m_Missions.missions[id];
        shape.type = type;
        shape.kind = kind;
        return shape;
    }
    // Puts a record straight into the completed list, bypassing CompleteEntry, so none of the
    // events, follow-up starts or achievement checks of a real completion take place.
    void Complete(int32_t id, int32_t day)
    {
        Ref<Game::Missions::CompletedMission> done = ScriptRuntime::New<Game::Missions::CompletedMission>();
        done->Id = id;
        done->Day = day;
        m_Data->CompletedMissions->Add(done);
    }
    // Ids come in list order, so a comparison against the result also checks where a newly started
    // mission was placed.
    std::vector<int32_t> ActiveIds() const
    {
        std::vector<int32_t> ids;
        for (const Ref<MissionEntry>& entry : *m_Data->get_ActiveMissions().Get())
            ids.push_back(entry->Id);
        return ids;
    }
};

TEST_F(PlayerDataMissionsTest, StartingAnActiveOrCompletedMissionDoesNothingAndSavesNothing)
{
    Define(5);
    Complete(5, 0);
    Define(6);
    m_Data->StartMission(6, PlayerData::MissionStart::Ordinary);
    s_MissionEvents.clear();
    // The baseline is read after mission 6 has started, since that start saves by itself.
    const int32_t saves = m_Store.saveCount;
    m_Data->StartMission(5, PlayerData::MissionStart::Ordinary);
    m_Data->StartMission(6, PlayerData::MissionStart::Daily);
    EXPECT_EQ(saves, m_Store.saveCount);
    EXPECT_TRUE(s_MissionEvents.empty());
    EXPECT_EQ((std::vector<int32_t>{6}), ActiveIds());
    // The refused second start asked for Daily, so this flag would be true if the call had altered
    // the existing entry instead of returning early.
    EXPECT_FALSE(m_Data->FindEntry(6)->IsDaily);
}

TEST_F(PlayerDataMissionsTest, TheMissionCollectionIsAwardedOnlyWhenEveryListedMissionIsOwned)
{
    const std::string award = std::string("achievement ") + PlayerData::kMissionCollectionAchievement + " 0";
    // With no missions defined the condition "every listed mission is owned" holds trivially, yet
    // no award may follow.
    m_Data->CheckMissionCollection();
    EXPECT_TRUE(m_Missions.calls.empty()) << "no list, nothing to collect";
    Define(3);
    Define(8);
    Complete(3, 0);
    // Mission 40 is completed but not defined. That makes two completed (3 and 40) against two
    // listed (3 and 8), so a check that merely compared counts would award too early.
    Complete(40, 0);
    m_Data->CheckMissionCollection();
    EXPECT_TRUE(m_Missions.calls.empty()) << "mission 8 is not owned";
    Complete(8, 1);
    m_Data->CheckMissionCollection();
    EXPECT_EQ((std::vector<std::string>{award}), m_Missions.calls);
}

TEST_F(PlayerDataMissionsTest, TheFirstStartedMissionIsTrackedAfterItsStartAndEachStartSaves)
{
    // For type 4 the entry gets a progress array with one slot per requirement, so the 3 given
    // here returns as the length of TypeFourProgress.
    Define(5, 4).typeFourRequirements = 3;
    Define(6);
    const int32_t saves = m_Store.saveCount;
    m_Data->StartMission(5, PlayerData::MissionStart::Daily);
    m_Data->StartMission(6, PlayerData::MissionStart::Ordinary);
    // No "tracked 6" follows the second start, because mission 5 already holds the tracking.
    EXPECT_EQ((std::vector<std::string>{"started 5", "tracked 5", "started 6"}), s_MissionEvents);
    EXPECT_EQ(saves + 2, m_Store.saveCount);
    Ref<MissionEntry> entry = m_Data->FindEntry(5);
    EXPECT_TRUE(entry->IsStarted);
    EXPECT_TRUE(entry->IsDaily);
    EXPECT_TRUE(entry->IsTracked);
    ASSERT_NE(nullptr, entry->TypeFourProgress.Get());
    EXPECT_EQ(3, entry->TypeFourProgress->Length());
    EXPECT_FALSE(entry->StartStamp->ToUtf8().empty());
    EXPECT_EQ(entry.Get(), m_Data->GetTrackedEntry().Get());

    Define(7, 4);
    m_Data->StartMissionAnnounced(7);
    EXPECT_EQ("started 7 announced", s_MissionEvents.back());
    // An announced start leaves the stamp empty, unlike the daily start of mission 5 above, but it
    // still creates the type 4 progress array.
    EXPECT_TRUE(m_Data->FindEntry(7)->StartStamp->ToUtf8().empty());
    ASSERT_NE(nullptr, m_Data->FindEntry(7)->TypeFourProgress.Get());
}

TEST_F(PlayerDataMissionsTest, CompletingAnnouncesTheFollowUpTheUpdateTheEmptyListAndTheCompletionInOrder)
{
    Define(1).nextMissionId = 2;
    Define(2);
    Define(3);
    m_Data->StartMission(1, PlayerData::MissionStart::Ordinary);
    s_MissionEvents.clear();
    m_Data->CompleteEntry(1, true);
    // The successor is started before mission 1 is reported completed. The active list therefore
    // never ends up empty, and tracking passes to 2 instead of being reported as -1.
    EXPECT_EQ((std::vector<std::string>{"started 2", "tracked 2", "updated 1", "completed 1"}), s_MissionEvents);
    EXPECT_EQ((std::vector<int32_t>{2}), ActiveIds());
    ASSERT_TRUE(m_Data->IsMissionCompleted(1));

    m_Data->StartMission(3, PlayerData::MissionStart::Ordinary);
    // Mission 3 was started while 2 was active. Removing 2 leaves 3 as the last entry, so
    // completing it takes the empty-list path and logs "tracked -1".
    m_Data->RemoveEntry(2);
    ASSERT_EQ((std::vector<int32_t>{3}), ActiveIds());
    s_MissionEvents.clear();
    // The stat and the day are set before completing because the completion record copies their
    // values at that moment: Day 9 and Stat1 44.
    m_Data->SetStat(1, 44);
    m_Data->set_DayIndex(9);
    m_Data->CompleteEntry(3, true);
    EXPECT_EQ((std::vector<std::string>{"updated 3", "tracked -1", "completed 3"}), s_MissionEvents);
    EXPECT_EQ(9, m_Data->FindCompletedMission(3)->Day);
    EXPECT_EQ(44, m_Data->FindCompletedMission(3)->Stat1);
    // One call for each of the two CompleteEntry calls. Starting and removing missions add none.
    EXPECT_EQ((std::vector<std::string>{"timed events", "timed events"}), m_Missions.calls);
}

TEST_F(PlayerDataMissionsTest, ADailyCompletionIsCountedBeforeItIsAnnounced)
{
    Define(30);
    Ref<Game::Missions::DailyMission> daily = ScriptRuntime::New<Game::Missions::DailyMission>();
    daily->Id = 30;
    // The daily mission has to be the current one before its entry is completed, as the tally and
    // the daily events depend on that match.
    m_Data->SetCurrentDailyMission(daily);
    m_Data->StartMission(30, PlayerData::MissionStart::Daily);
    const int32_t done = m_Data->get_Tallies()->DailyMissionsDone;
    s_MissionEvents.clear();
    // With false as the second argument no "updated 30" is logged, whereas the completions in the
    // previous test pass true and do log an update.
    m_Data->CompleteEntry(30, false);
    EXPECT_EQ(done + 1, m_Data->get_Tallies()->DailyMissionsDone);
    EXPECT_EQ(daily.Get(), m_Data->get_LastDailyMission().Get());
    EXPECT_EQ((std::vector<std::string>{"daily counted 30", "daily completed 30", "tracked -1", "completed 30"}), s_MissionEvents);

    // A new daily mission forgets the previous one's completion.
    m_Data->SetCurrentDailyMission(nullptr);
    // StartMission refuses a completed mission, so dropping the record is what allows the same id
    // to be started again.
    EXPECT_FALSE(m_Data->IsMissionCompleted(30));
}

TEST_F(PlayerDataMissionsTest, ADailyCompletionStampsTheDailyMission)
{
    Define(30);
    Ref<Game::Missions::DailyMission> daily = ScriptRuntime::New<Game::Missions::DailyMission>();
    daily->Id = 30;
    m_Data->SetCurrentDailyMission(daily);
    m_Data->StartMission(30, PlayerData::MissionStart::Daily);
    EXPECT_EQ(0, daily->CompletedAt);
    m_Data->CompleteEntry(30, false);
    EXPECT_GT(daily->CompletedAt, 0);
    // Copy has to carry the stamp along, or a copied daily mission would look as if it had not
    // been completed.
    EXPECT_EQ(daily->CompletedAt, daily->Copy()->CompletedAt);
}

TEST_F(PlayerDataMissionsTest, MeetingAMissionsObjectivesAnnouncesItReadyOnceMovesTrackingOnAndSaves)
{
    Define(5);
    Define(6);
    m_Data->StartMission(5, PlayerData::MissionStart::Ordinary);
    m_Data->StartMission(6, PlayerData::MissionStart::Ordinary);
    ASSERT_TRUE(m_Data->FindEntry(5)->IsTracked);
    s_MissionEvents.clear();
    const int32_t saves = m_Store.saveCount;
    // With false the entry is just marked as met: it stays in the active list and gets no
    // completion record, but it gives up tracking to the next mission.
    m_Data->SetEntryCompleted(5, false);
    EXPECT_EQ((std::vector<std::string>{"ready 5", "tracked 6"}), s_MissionEvents);
    EXPECT_TRUE(m_Data->FindEntry(5)->IsMet);
    EXPECT_FALSE(m_Data->FindEntry(5)->IsCompleted);
    EXPECT_FALSE(m_Data->IsMissionCompleted(5)) << "meeting the objectives claims nothing";
    EXPECT_EQ(saves + 1, m_Store.saveCount);

    s_MissionEvents.clear();
    m_Data->SetEntryCompleted(5, false);
    EXPECT_TRUE(s_MissionEvents.empty()) << "an entry already met is not announced ready again";
    // The repeated call is silent but not free. It saves again, giving two saves since the
    // baseline.
    EXPECT_EQ(saves + 2, m_Store.saveCount);

    // Without an entry there is nothing to claim or mark.
    m_Data->SetEntryCompleted(7, true);
    EXPECT_FALSE(m_Data->IsMissionCompleted(7));
    EXPECT_EQ(nullptr, m_Data->FindEntry(7).Get());
}

TEST_F(PlayerDataMissionsTest, CompletingDirectlyClaimsTheMissionRecordsItAndStartsItsSuccessor)
{
    Define(1).nextMissionId = 2;
    Define(2);
    Define(3);
    m_Data->StartMission(1, PlayerData::MissionStart::Ordinary);
    m_Data->StartMission(3, PlayerData::MissionStart::Ordinary);
    ASSERT_TRUE(m_Data->FindEntry(1)->IsTracked);
    m_Data->set_DayIndex(4);
    m_Data->SetStat(0, 17);
    s_MissionEvents.clear();
    const int32_t saves = m_Store.saveCount;
    m_Data->SetEntryCompleted(1, true);
    // Two steps show up here. Claiming logs the first four events, with the successor started
    // first and tracking moved off mission 1. The marking step then adds "ready 1" and reports the
    // tracked mission again, hence the second "tracked 3".
    EXPECT_EQ((std::vector<std::string>{"started 2", "tracked 3", "updated 1", "completed 1", "ready 1", "tracked 3"}), s_MissionEvents);
    ASSERT_TRUE(m_Data->IsMissionCompleted(1));
    EXPECT_EQ(4, m_Data->FindCompletedMission(1)->Day);
    EXPECT_EQ(17, m_Data->FindCompletedMission(1)->Stat0);
    EXPECT_EQ(nullptr, m_Data->FindEntry(1).Get()) << "a claimed entry leaves the active list";
    // Mission 2 is appended behind 3, which is why tracking went to 3, the first remaining entry,
    // and not to the successor.
    EXPECT_EQ((std::vector<int32_t>{3, 2}), ActiveIds());
    EXPECT_TRUE(m_Data->FindEntry(3)->IsTracked) << "tracking moved on from the claimed mission";
    EXPECT_FALSE(m_Data->FindEntry(2)->IsMet);
    EXPECT_GT(m_Store.saveCount, saves);

    // Once claimed, a second direct completion records nothing more and starts nothing.
    m_Data->SetEntryCompleted(1, true);
    // Counts the records for id 1 rather than looking one up, since a lookup would succeed just as
    // well with a duplicate in the list.
    EXPECT_EQ(1, static_cast<int32_t>(std::count_if(m_Data->CompletedMissions->begin(), m_Data->CompletedMissions->end(),
                                                    [](const Ref<Game::Missions::CompletedMission>& done) { return done->Id == 1; })));
    EXPECT_EQ((std::vector<int32_t>{3, 2}), ActiveIds());
}

TEST_F(PlayerDataMissionsTest, UntrackingTheTrackedOfThreeTracksTheFirstOtherOrdinaryMission)
{
    Define(1);
    // Kind 1 makes mission 2 ineligible for automatic tracking, so the choice after untracking 1
    // skips it and falls on 3, although 2 comes first in the list.
    Define(2, 0, 1);
    Define(3);
    for (int32_t id : {1, 2, 3})
        m_Data->StartMission(id, PlayerData::MissionStart::Ordinary);
    ASSERT_TRUE(m_Data->FindEntry(1)->IsTracked);
    s_MissionEvents.clear();
    m_Data->ToggleTrackedMission(1);
    EXPECT_EQ((std::vector<std::string>{"tracked 1", "tracked 3"}), s_MissionEvents);
    EXPECT_FALSE(m_Data->FindEntry(1)->IsTracked);
    EXPECT_FALSE(m_Data->FindEntry(2)->IsTracked);
    EXPECT_TRUE(m_Data->FindEntry(3)->IsTracked);

    // Tracking another untracks the rest.
    m_Data->ToggleTrackedMission(2);
    EXPECT_TRUE(m_Data->FindEntry(2)->IsTracked);
    EXPECT_FALSE(m_Data->FindEntry(3)->IsTracked);
}

TEST_F(PlayerDataMissionsTest, TrackingAMissionMarksItsEntryAloneOrTheOnlyActiveOneAndKeepsATrackedOne)
{
    const struct
    {
        const char* what;
        std::vector<int32_t> active;
        // Matched by index with active, as is tracked below.
        std::vector<bool> trackedBefore;
        int32_t asked;
        std::vector<bool> tracked;
        std::vector<std::string> events;
    } cases[] = {
        {"the asked one among several", {5, 43, 9}, {true, false, false}, 43, {false, true, false}, {"tracked 43"}},
        {"the only active mission whatever its id", {12}, {false}, 43, {true}, {"tracked 12"}},
        {"no fitting mission among several", {5, 9}, {false, true}, 43, {false, true}, {}},
        {"the asked one tracked already stays tracked", {5, 43}, {false, true}, 43, {false, true}, {}},
        {"no active mission", {}, {}, 43, {}, {}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Each case gets a fresh PlayerData, so the handler hooked in SetUp isn't attached to it
        // and has to be added again.
        PlayerData::ResetStatics();
        Ref<PlayerData> data = PlayerData::Instance();
        data->add_TrackedMissionChanged(PlayerData::TrackedMissionChangedHandler(&NoteTracked));
        for (int32_t id : c.active)
            data->StartMission(id, false);
        // Starting missions tracks the first one by itself, so the flags are overwritten here.
        // Otherwise the case with 12 alone would begin with 12 tracked and log nothing.
        for (size_t i = 0; i < c.trackedBefore.size(); ++i)
            (*data->get_ActiveMissions())[static_cast<int32_t>(i)]->IsTracked = c.trackedBefore[i];
        s_MissionEvents.clear();
        data->TrackMission(c.asked);
        std::vector<bool> tracked;
        for (int32_t i = 0; i < data->get_ActiveMissions()->Count(); ++i)
            tracked.push_back((*data->get_ActiveMissions())[i]->IsTracked);
        EXPECT_EQ(c.tracked, tracked);
        EXPECT_EQ(c.events, s_MissionEvents);
    }
}

TEST_F(PlayerDataMissionsTest, AMissionOfPrerequisitesStartsWithTheMetOnesCredited)
{
    for (int32_t id : {10, 11, 12})
        Define(id);
    Game::Missions::MissionShape& gathering = Define(13, 13);
    gathering.prerequisiteIds = {10, 11, 12};
    // Two of the three prerequisites suffice. With 10 and 12 met, Progress starts at 2 and reaches
    // the required count during the start itself, which is why "met 13" is called at once.
    gathering.requiredCount = 2;
    for (int32_t id : {10, 11, 12})
        m_Data->StartMission(id, PlayerData::MissionStart::Ordinary);
    // The flag is set directly because SetEntryCompleted would also log "ready" and move the
    // tracking.
    m_Data->FindEntry(10)->IsMet = true;
    m_Data->FindEntry(12)->IsMet = true;
    s_MissionEvents.clear();
    m_Data->StartMission(13, PlayerData::MissionStart::Ordinary);
    Ref<MissionEntry> entry = m_Data->FindEntry(13);
    EXPECT_EQ(2, entry->Progress);
    ASSERT_NE(nullptr, entry->CreditedIds.Get());
    EXPECT_EQ((std::vector<int32_t>{10, 12}), std::vector<int32_t>(entry->CreditedIds->begin(), entry->CreditedIds->end()));
    EXPECT_EQ((std::vector<std::string>{"met 13"}), m_Missions.calls);
    EXPECT_EQ((std::vector<std::string>{"started 13", "updated 13"}), s_MissionEvents);
}

TEST_F(PlayerDataMissionsTest, CompletingAtOnceAddsTheEntryQuietlyAndCompletesItOnce)
{
    // None of the 5 required steps are done, which shows that CompleteMissionNow disregards
    // progress.
    Define(14, 14).requiredCount = 5;
    m_Data->CompleteMissionNow(14, true);
    EXPECT_TRUE(m_Data->IsMissionCompleted(14));
    EXPECT_TRUE(ActiveIds().empty());
    EXPECT_EQ((std::vector<std::string>{"tracked -1", "completed 14"}), s_MissionEvents) << "no start, no tracking";
    const int32_t saves = m_Store.saveCount;
    m_Data->CompleteMissionNow(14, true);
    EXPECT_EQ(saves, m_Store.saveCount) << "already completed";
    EXPECT_EQ(1, m_Data->get_CompletedMissions()->Count());
}

TEST_F(PlayerDataMissionsTest, TheStorysStartSavesOnlyWhenAsked)
{
    Define(15);
    Define(16);
    const int32_t saves = m_Store.saveCount;
    // The overload taking a bool uses it to decide whether to save. The events and the tracking
    // are the same either way.
    m_Data->StartMission(15, false);
    EXPECT_EQ(saves, m_Store.saveCount);
    m_Data->StartMission(16, true);
    EXPECT_EQ(saves + 1, m_Store.saveCount);
    EXPECT_FALSE(m_Data->FindEntry(16)->IsDaily);
    EXPECT_EQ((std::vector<std::string>{"started 15", "tracked 15", "started 16"}), s_MissionEvents);
}

TEST_F(PlayerDataMissionsTest, TheCategoryAchievementNeedsEveryKindOneMission)
{
    m_Missions.kindOneIds = {20, 21};
    Define(20, 0, 1);
    Define(21, 0, 1);
    m_Data->CompleteMissionNow(20, false);
    EXPECT_EQ((std::vector<std::string>{"timed events"}), m_Missions.calls);
    m_Data->CompleteMissionNow(21, false);
    // Just the last call is compared, since the log still holds the calls from the first
    // completion.
    EXPECT_EQ(std::string("achievement ") + PlayerData::kCategoryCompleteAchievement + " 0", m_Missions.calls.back());
}

TEST_F(PlayerDataMissionsTest, ADueTimedEventHoldsTheDayWhenTheTargetFallsInItsWindow)
{
    struct Case
    {
        int32_t startDay;
        bool requiredDone;
        bool finished;
        int32_t expected;
    };
    // Each case advances from 5 by 3, so the target is 8. With a window of 2, a start of 7 spans 7
    // to 9 and holds the time at 5. A start of 9 lies beyond the target, so the time moves to 8. A
    // start of 6 spans 6 to 8 and still holds, which shows that the end of the window is
    // inclusive.
    const Case cases[] = {
        {7, true, false, 5},
        {9, true, false, 8},
        {6, true, false, 5},
        // Not due: its mission is not completed, or it has finished.
        {7, false, false, 8},
        {7, true, true, 8},
    };
    for (const Case& c : cases)
    {
        // The cases share one PlayerData. Without this reset the completion of mission 1 from the
        // third case would make the event due in the fourth.
        m_Data->CompletedMissions->Clear();
        m_Data->TimedEvents->Clear();
        m_Missions.timedEvents.clear();
        Ref<Game::Missions::TimedEventDefinition> event = ScriptRuntime::New<Game::Missions::TimedEventDefinition>();
        event->Id = 50;
        event->RequiredMissionId = 1;
        event->StartDay = c.startDay;
        event->WindowDays = 2;
        event->RunLength = 10;
        m_Missions.timedEvents.push_back(event);
        if (c.requiredDone)
            Complete(1, 0);
        if (c.finished)
        {
            m_Data->StartTimedEvent(50);
            m_Data->FinishTimedEvent(50);
        }
        // Set anew for each case, because a case that isn't held leaves the time at 8.
        m_Data->set_TimeOfDay(5);
        m_Data->AdvanceTimeOfDay(3);
        EXPECT_EQ(c.expected, m_Data->get_TimeOfDay()) << c.startDay << " " << c.requiredDone << " " << c.finished;
    }
}

TEST_F(PlayerDataMissionsTest, ATimedEventKeepsItsFirstStartValues)
{
    Ref<Game::Missions::TimedEventDefinition> event = ScriptRuntime::New<Game::Missions::TimedEventDefinition>();
    event->Id = 50;
    // Track selects the stat that the record samples: stat 2 is 11 at the first start and 20 at
    // the finish, giving StartValue 11 and EndValue 20.
    event->Track = 2;
    m_Missions.timedEvents.push_back(event);
    m_Data->SetStat(2, 11);
    m_Data->set_TimeOfDay(3);
    Ref<Game::Missions::TimedEventRecord> first = m_Data->StartTimedEvent(50);
    m_Data->SetStat(2, 20);
    m_Data->set_TimeOfDay(4);
    // A second start returns the existing record untouched, so the changed stat and time must not
    // show in StartValue or StartTime.
    EXPECT_EQ(first.Get(), m_Data->StartTimedEvent(50).Get());
    EXPECT_EQ(1, m_Data->TimedEvents->Count());
    EXPECT_EQ(11, first->StartValue);
    EXPECT_EQ(3, first->StartTime);
    EXPECT_TRUE(first->Active);
    EXPECT_FALSE(m_Data->IsTimedEventFinished(50));
    m_Data->FinishTimedEvent(50);
    EXPECT_TRUE(m_Data->IsTimedEventFinished(50));
    EXPECT_EQ(20, first->EndValue);
}
} // namespace
