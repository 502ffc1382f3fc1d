// Two pieces of the district HUD, each beside its anchor in one run:
//   one progress event of the player data (MissionUpdated) heard by the HUD, which
//   rebuilds its missions panel over 60 active missions (the main one and 59 side ones
//   of four districts: the old entries destroyed, the player's entries looked up in the
//   mission list, sorted, an entry cloned and placed for each side one, the list's
//   length, the completed missions' conversations), then one frame of the player loop,
//   which carries out the destroys the rebuild asked for; 20 letters lie in the
//   player data beside them
//       vs a plain copy-and-sort of the same records (each entry's mission looked up in a
//          vector, a stable sort with the same order, the side entries' places)
//   the letters' work of one clock unit (RefreshMessages with the conditions tested,
//   then DeliverPendingMessages) over 200 letters of the four condition kinds, 20 of
//   them delivered and read (the player data's 20), 60 due but before their earliest
//   time, 120 not due
//       vs a plain loop over copies of the same letters and facts doing the same tests
//          and the same pending and delivery lists
// The hub lives on the map tests' scene fixture (the script tests' player loop, a fake
// clock, fake animators, the player data over a save store in memory), started once by
// hand; its clock is stopped so that no frame moves the time. BM_QuietFrame, one frame
// of the same loop without the event, is printed beside the rebuild so that the frame's
// share can be read off. Before timing, the program prints the entries listed, the
// letters pending and the allocations per call of each side.

#include <benchmark/benchmark.h>

#include "Tools/Benchmarks/Common/AllocationsPerCall.h"
#include "Tools/Benchmarks/Common/PairReporter.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Game/Figures/PlayerData.h"
#include "Game/Figures/PlayerRecords.h"
#include "Game/Figures/TestSaveSystem.h"
#include "Game/Map/GameEvents.h"
#include "Game/Map/MapMessage.h"
#include "Game/Map/MissionListTestSupport.h"
#include "Game/Missions/MissionEntryWidget.h"
#include "Game/Missions/MissionRecords.h"
#include "ScriptApi/CoreModule/Debug.h"
#include "ScriptApi/CoreModule/Transform.h"
#include "ScriptApi/RichText/RecordingRichText.h"

namespace
{
using Game::Figures::PlayerData;
using Game::Map::GameEvents;
using Game::Map::MapMessage;
using Game::Missions::MissionDefinition;
using Game::Missions::MissionEntry;
using ScriptRuntime::Ref;

constexpr int32_t kMissions = 60;
constexpr int32_t kLetters = 200;
constexpr int32_t kCompletedMissions = 10;
constexpr int32_t kFirstMissionId = 1;
constexpr int32_t kFirstCompletedId = 500;
// The letters: ids from 1000, the first 20 delivered and read (the letters the player
// data holds), then three runs of 60 (due too early, not due of kinds 1 and 2, not due of
// kind 3).
constexpr int32_t kFirstLetterId = 1000;
constexpr int32_t kReadLetters = 20;
constexpr int32_t kLetterRun = 60;
constexpr int32_t kDueMission = kFirstCompletedId;
constexpr int32_t kTimeOfDay = 100;
constexpr int32_t kEarliestTime = 400;
constexpr int32_t kCounter = 5;
constexpr int32_t kSecondCollection = 3;
constexpr float kFrameSeconds = 1.0f / 60.0f;

// The plain form of the mission records and of the letters with the facts they read.
struct PlainMission
{
    int32_t id;
    int32_t category;
    int32_t district;
};
struct PlainEntry
{
    int32_t id;
    bool started;
    bool completed;
    bool tracked;
    bool daily;
};
struct PlainLetter
{
    int32_t id;
    int32_t kind;
    int32_t requiredMission;
    int32_t daysAfter;
    int32_t minimumTime;
    int32_t compareValue;
    int32_t comparison;
    std::vector<int32_t> requiredIds;
    std::string step;
};
struct PlainDelivered
{
    int32_t id;
    bool marked;
};
struct PlainCompleted
{
    int32_t id;
    int32_t day;
};

bool PlainCompare(int32_t actual, int32_t comparison, int32_t target)
{
    switch (comparison)
    {
    case 0:
        return actual == target;
    case 1:
        return actual > target;
    case 2:
        return actual < target;
    case 3:
        return actual >= target;
    case 4:
        return actual <= target;
    default:
        return false;
    }
}

class HudBench : public Game::Map::MissionListSceneTest
{
public:
    void TestBody() override {}
    void Start()
    {
        SetUp();
        NuvroEngine::Debug::logger()->set_logEnabled(false);
        m_Player = PlayerData::Instance();
        m_Player->SaveEnabled = false;
        m_Source.messages = ScriptRuntime::New<Game::Map::MapLetterSource::MessageList>();
        m_Source.counter = kCounter;
        m_Source.secondCollection = kSecondCollection;
        m_Progress.hasCurrent = false;
        AddMissions();
        for (int32_t i = 0; i < kLetters; ++i)
            AddLetter(kFirstLetterId + i, i);
        m_Hub = MakeHub();
        m_Hub->TimeOfDay = kTimeOfDay;
        m_Loop.Frame(kFrameSeconds);
    }
    void Stop()
    {
        m_Hub = nullptr;
        m_Source.messages = nullptr;
        for (const Ref<MapMessage>& message : m_Messages)
            NuvroEngine::Object::DestroyImmediate(message.Get());
        m_Messages.clear();
        m_Player = nullptr;
        TearDown();
    }

    void RaiseProgress() { m_Player->NotifyEntryUpdated(kFirstMissionId + 1); }
    void Frame() { m_Loop.Frame(kFrameSeconds); }
    void LetterUnit()
    {
        m_Hub->RefreshMessages(true);
        m_Hub->DeliverPendingMessages();
    }

    // The copy-and-sort of the missions' records and the places of the side entries.
    void PlainMissionList()
    {
        m_PlainListed.clear();
        for (const PlainEntry& entry : m_PlainEntries)
            for (const PlainMission& mission : m_PlainMissions)
                if (mission.id == entry.id)
                {
                    m_PlainListed.emplace_back(&entry, &mission);
                    break;
                }
        std::stable_sort(m_PlainListed.begin(), m_PlainListed.end(), [](const auto& a, const auto& b) {
            const bool firstMain = a.second->category == Game::Missions::MissionCategory::kMain;
            const bool secondMain = b.second->category == Game::Missions::MissionCategory::kMain;
            if (firstMain || secondMain)
                return firstMain && !secondMain;
            if (a.first->tracked != b.first->tracked)
                return a.first->tracked;
            if (a.second->district == b.second->district)
                return false;
            return a.second->district != GameEvents::kAllDistricts && b.second->district == GameEvents::kAllDistricts;
        });
        m_PlainPlaces.clear();
        float y = GameEvents::kFirstEntryY;
        for (const auto& [entry, mission] : m_PlainListed)
        {
            if (mission->category != Game::Missions::MissionCategory::kSide || !entry->started || entry->completed)
                continue;
            m_PlainPlaces.push_back(y);
            y -= GameEvents::kEntryStep;
        }
        m_PlainLength = static_cast<float>(m_PlainPlaces.size()) * GameEvents::kEntryStep + GameEvents::kListBaseLength;
    }

    // The same letters' unit over the plain copies.
    void PlainLetterUnit()
    {
        int32_t unmarked = 0;
        for (const PlainDelivered& letter : m_PlainDelivered)
            unmarked += letter.marked ? 0 : 1;
        m_PlainCountText = std::to_string(unmarked);
        for (const PlainLetter& letter : m_PlainLetters)
        {
            const auto delivered =
                std::find_if(m_PlainDelivered.begin(), m_PlainDelivered.end(), [&](const PlainDelivered& each) { return each.id == letter.id; });
            if (delivered != m_PlainDelivered.end())
            {
                if (!delivered->marked && std::find(m_PlainUnread.begin(), m_PlainUnread.end(), letter.id) == m_PlainUnread.end())
                    m_PlainUnread.push_back(letter.id);
                continue;
            }
            if (!PlainHolds(letter, false))
                continue;
            if (std::find(m_PlainPending.begin(), m_PlainPending.end(), &letter) == m_PlainPending.end())
                m_PlainPending.push_back(&letter);
        }
        for (size_t i = m_PlainPending.size(); i-- > 0;)
        {
            if (!PlainHolds(*m_PlainPending[i], true))
                continue;
            m_PlainDelivered.push_back({m_PlainPending[i]->id, false});
            m_PlainPending.erase(m_PlainPending.begin() + static_cast<std::ptrdiff_t>(i));
        }
    }

    int32_t ListedEntries() const { return m_Hub->MissionEntries->Count(); }
    int32_t PendingLetters() const { return m_Hub->PendingMessages->Count(); }
    size_t PlainPlaces() const { return m_PlainPlaces.size(); }
    size_t PlainPendingLetters() const { return m_PlainPending.size(); }
    float ContentLength() const { return m_Hub->MissionScroll->Area().ContentLength(); }
    float PlainLength() const { return m_PlainLength; }

private:
    void AddMissions()
    {
        for (int32_t i = 0; i < kMissions; ++i)
        {
            const int32_t id = kFirstMissionId + i;
            const int32_t category = i == 0 ? Game::Missions::MissionCategory::kMain : Game::Missions::MissionCategory::kSide;
            Ref<MissionDefinition> mission = AddListedMission(id, category);
            mission->district = i == 0 ? GameEvents::kAllDistricts : i % 4;
            Ref<MissionEntry> entry = ScriptRuntime::New<MissionEntry>(id);
            entry->IsStarted = true;
            entry->IsTracked = i % 7 == 3;
            m_Player->get_ActiveMissions()->Add(entry);
            m_PlainMissions.push_back({id, category, mission->district});
            m_PlainEntries.push_back({id, true, false, entry->IsTracked, false});
        }
        for (int32_t i = 0; i < kCompletedMissions; ++i)
        {
            Ref<Game::Missions::CompletedMission> record = ScriptRuntime::New<Game::Missions::CompletedMission>();
            record->Id = kFirstCompletedId + i;
            record->Day = 0;
            m_Player->get_CompletedMissions()->Add(record);
            m_PlainCompleted.push_back({record->Id, record->Day});
        }
    }

    // The i-th of the 200 letters with its plain copy: the first 20 delivered and read, the
    // next run due (its mission completed, the others it needs too) but before its
    // earliest time, then one of kinds 1 and 2 whose comparisons fail and one of kind 3
    // whose tutorial step is not done.
    void AddLetter(int32_t id, int32_t i)
    {
        Ref<MapMessage> message = NuvroEngine::ScriptableObject::CreateInstance<MapMessage>();
        message->Id = id;
        message->Title = System::String::New("Letter " + std::to_string(id));
        message->RequiredMissionIds = ScriptRuntime::New<MapMessage::IdList>();
        PlainLetter plain{id, 0, -1, 0, 0, 0, 0, {}, {}};
        const int32_t run = i < kReadLetters ? 0 : 1 + (i - kReadLetters) / kLetterRun;
        if (run <= 1)
        {
            message->ConditionKind = 0;
            message->RequiredMissionId = kDueMission;
            message->MinimumTime = kEarliestTime;
            message->RequiredMissionIds->Add(kFirstCompletedId + 1);
            message->RequiredMissionIds->Add(kFirstCompletedId + 2);
            plain.requiredMission = kDueMission;
            plain.minimumTime = kEarliestTime;
            plain.requiredIds = {kFirstCompletedId + 1, kFirstCompletedId + 2};
        }
        else if (run == 2)
        {
            message->ConditionKind = i % 2 == 0 ? 1 : 2;
            message->Comparison = i % 5;
            message->CompareValue = message->Comparison == 2 || message->Comparison == 4 ? 0 : 10;
            plain.kind = message->ConditionKind;
            plain.comparison = message->Comparison;
            plain.compareValue = message->CompareValue;
        }
        else
        {
            message->ConditionKind = 3;
            message->TutorialStepName = System::String::New("step_" + std::to_string(i));
            plain.kind = 3;
            plain.step = "step_" + std::to_string(i);
        }
        m_Source.messages->Add(message);
        m_Messages.push_back(message);
        m_PlainLetters.push_back(plain);
        if (run == 0)
        {
            m_Player->AddDistrictEntry(id);
            m_Player->MarkDistrictEntry(id);
            m_PlainDelivered.push_back({id, true});
        }
    }

    bool PlainHolds(const PlainLetter& letter, bool withMinimumTime) const
    {
        const auto completed = [this](int32_t id) {
            return std::find_if(m_PlainCompleted.begin(), m_PlainCompleted.end(), [id](const PlainCompleted& each) { return each.id == id; });
        };
        switch (letter.kind)
        {
        case 0:
        {
            const auto record = completed(letter.requiredMission);
            if (record == m_PlainCompleted.end() || int64_t(m_Hub->Day) < int64_t(record->day) + letter.daysAfter)
                return false;
            if (withMinimumTime && kTimeOfDay < letter.minimumTime)
                return false;
            for (int32_t id : letter.requiredIds)
                if (completed(id) == m_PlainCompleted.end())
                    return false;
            return true;
        }
        case 1:
            return PlainCompare(m_Source.counter, letter.comparison, letter.compareValue);
        case 2:
            return PlainCompare(m_Source.secondCollection, letter.comparison, letter.compareValue);
        case 3:
            return std::find(m_Source.completedSteps.begin(), m_Source.completedSteps.end(), letter.step) != m_Source.completedSteps.end();
        default:
            return false;
        }
    }

    // The hub with its match badge, the missions panel (a view 200 long, the main entry, the template under
    // the list's content, the daily entry and the frame), the letters' counts and texts,
    // awake and enabled with its clock stopped.
    Ref<GameEvents> MakeHub()
    {
        Ref<NuvroEngine::GameObject> screen = Make("Map Screen");
        screen->SetActive(false);
        Ref<GameEvents> hub = screen->AddComponent<GameEvents>();
        hub->BadgeText = Make("Match Badge", screen)->AddComponent<RichText::RecordingRichText>();
        hub->BadgeLabel = Make("Match Label", screen)->AddComponent<RichText::RecordingRichText>();
        hub->ClockDial = Make("Dial", screen)->transform();
        hub->MissionsPanel = Make("Missions Panel", screen);
        hub->MissionScroll = Make("Missions Scroll", hub->MissionsPanel)->AddComponent<Sprite2DToolkit::ScrollAreaComponent>();
        hub->MissionScroll->m_VisibleLength = 200.0f;
        Ref<NuvroEngine::GameObject> content = Make("Content", hub->MissionsPanel);
        hub->EntryTemplate = Make("Entry Template", content);
        hub->EntryTemplate->AddComponent<Game::Missions::MissionEntryWidget>();
        hub->EntryTemplate->SetActive(false);
        hub->MainMissionEntry = Make("Main Entry", hub->MissionsPanel)->AddComponent<Game::Missions::MissionEntryWidget>();
        hub->DailyEntry = Make("Daily Entry", content);
        hub->MissionListFrame = Make("List Frame", hub->MissionsPanel);
        hub->MissionCountLabel = Make("Count Label", screen)->AddComponent<RichText::RecordingRichText>();
        hub->MissionCountValue = Make("Count Value", screen)->AddComponent<RichText::RecordingRichText>();
        hub->MessageCountGroup = Make("Letter Count", screen);
        hub->MessageCountValue = Make("Letter Count Value", screen)->AddComponent<RichText::RecordingRichText>();
        hub->LetterCountText = Make("Letter Count Text", screen)->AddComponent<RichText::RecordingRichText>();
        hub->DayLength = 480.0f;
        screen->SetActive(true);
        hub->ClockRunning = false;
        return hub;
    }

    // The player data's save store in memory.
    Game::Figures::TestSaveSystem m_Saves;
    Game::Map::TestMapLetterSource m_Source;
    Game::Map::TestMapPlayerProgress m_Progress;
    Ref<PlayerData> m_Player;
    Ref<GameEvents> m_Hub;
    std::vector<Ref<MapMessage>> m_Messages;
    std::vector<PlainMission> m_PlainMissions;
    std::vector<PlainEntry> m_PlainEntries;
    std::vector<std::pair<const PlainEntry*, const PlainMission*>> m_PlainListed;
    std::vector<float> m_PlainPlaces;
    float m_PlainLength = 0.0f;
    std::vector<PlainLetter> m_PlainLetters;
    std::vector<PlainDelivered> m_PlainDelivered;
    std::vector<PlainCompleted> m_PlainCompleted;
    std::vector<const PlainLetter*> m_PlainPending;
    std::vector<int32_t> m_PlainUnread;
    std::string m_PlainCountText;
};

HudBench* s_Bench = nullptr;

void BM_ProgressRebuild(benchmark::State& state)
{
    for (auto _ : state)
    {
        s_Bench->RaiseProgress();
        s_Bench->Frame();
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_QuietFrame(benchmark::State& state)
{
    for (auto _ : state)
        s_Bench->Frame();
    state.SetItemsProcessed(state.iterations());
}

void BM_PlainCopyAndSort(benchmark::State& state)
{
    for (auto _ : state)
    {
        s_Bench->PlainMissionList();
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_LetterUnit(benchmark::State& state)
{
    for (auto _ : state)
        s_Bench->LetterUnit();
    state.SetItemsProcessed(state.iterations());
}

void BM_PlainLetterLoop(benchmark::State& state)
{
    for (auto _ : state)
    {
        s_Bench->PlainLetterUnit();
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations());
}
} // namespace

int main(int argc, char** argv)
{
    auto bench = std::make_unique<HudBench>();
    s_Bench = bench.get();
    bench->Start();
    // One rebuild and one unit before the counts, so that the list holds its entries and
    // the due letters wait.
    bench->RaiseProgress();
    bench->Frame();
    bench->PlainMissionList();
    bench->LetterUnit();
    bench->PlainLetterUnit();
    std::printf("listed side entries %d (plain %zu), content length %.0f (plain %.0f); letters %d, pending %d (plain %zu)\n", bench->ListedEntries(),
                bench->PlainPlaces(), bench->ContentLength(), bench->PlainLength(), kLetters, bench->PendingLetters(), bench->PlainPendingLetters());
    const double rebuild = AllocationsPerCall([] {
        s_Bench->RaiseProgress();
        s_Bench->Frame();
    });
    const double frame = AllocationsPerCall([] { s_Bench->Frame(); });
    const double plainList = AllocationsPerCall([] { s_Bench->PlainMissionList(); });
    const double letters = AllocationsPerCall([] { s_Bench->LetterUnit(); });
    const double plainLetters = AllocationsPerCall([] { s_Bench->PlainLetterUnit(); });
    std::printf("allocations per call once warm: rebuild and frame %.1f, quiet frame %.1f, plain copy-and-sort %.1f, letter unit %.1f, plain letter "
                "loop %.1f\n",
                rebuild, frame, plainList, letters, plainLetters);

    RegisterAlternatingRounds({{"BM_ProgressRebuild", &BM_ProgressRebuild},
                               {"BM_PlainCopyAndSort", &BM_PlainCopyAndSort},
                               {"BM_QuietFrame", &BM_QuietFrame},
                               {"BM_LetterUnit", &BM_LetterUnit},
                               {"BM_PlainLetterLoop", &BM_PlainLetterLoop}});
    const int status = RunBenchmarks(argc, argv, [](const PairReporter& reporter) {
        PairReporter::PrintPairHeading();
        reporter.PrintPair("BM_ProgressRebuild", "BM_PlainCopyAndSort");
        reporter.PrintPair("BM_QuietFrame", "BM_PlainCopyAndSort");
        reporter.PrintPair("BM_LetterUnit", "BM_PlainLetterLoop");
    });
    bench->Stop();
    s_Bench = nullptr;
    return status;
}
