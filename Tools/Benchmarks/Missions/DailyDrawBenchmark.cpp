// One pair, ours beside its anchor in the same run:
//   the daily mission manager's draw on one local date (the generator seeded by the date,
//   the kind drawn, the template searched among the configuration's nine, the character,
//   the counts, the battle rule and the opponent team drawn, the rewards summed, the
//   mission described, handed to the mission list and set as the player's, the generator
//   put back)
//       vs the same seeded draws written straight with the date's template given, so no
//       template search: the same records made, the same description, the same hand-over.
// The player data (over the in-memory test save store, saving off), the mission list, the
// character catalogue and the figure sources are test doubles on the script tests' loop
// fixture, started once by hand, with the clock fixed at noon of 4 January 2027 in a
// pinned zone. Before timing, the program prints both draws' missions, which must match.

#include <benchmark/benchmark.h>

#include "Tools/Benchmarks/Common/PairReporter.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "Game/Battle/BattleSetup.h"
#include "Game/Core/Localization/TestLocalizationHost.h"
#include "Game/Figures/PlayerData.h"
#include "Game/Figures/SaveSystem.h"
#include "Game/Figures/TestPlayerDataSources.h"
#include "Game/Figures/TestSaveSystem.h"
#include "Game/Missions/Daily/DailyMissionManager.h"
#include "Game/Missions/Daily/DailyMissionText.h"
#include "Game/Missions/Daily/OpponentTeamMember.h"
#include "Game/Missions/Model/MissionListServices.h"
#include "Game/Story/Dialogue/TestCharacterCatalog.h"
#include "PlatformBindings/Core/MathBindings.h"
#include "Runtime/Nova/ScriptableObjectCreation.h"
#include "Runtime/ScriptBindings/ScriptLoopTestFixture.h"
#include "ScriptApi/CoreModule/Debug.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/Random.h"

namespace
{
using Game::Figures::PlayerData;
using Game::Missions::DailyMission;
using Game::Missions::DailyMissionTemplate;
using Game::Missions::DailyRewardOption;
using Game::Missions::FigureCriteria;
using Game::Missions::MissionRequirement;
using Game::Missions::MissionTask;
using Game::Missions::Daily::DailyMissionConfig;
using Game::Missions::Daily::DailyMissionManager;
using Game::Missions::Daily::OpponentTeamMember;
using ScriptRuntime::Ref;
namespace DailyMissionKind = Game::Missions::DailyMissionKind;

// Noon of 4 January 2027 in a zone five hours behind UTC all year.
constexpr const char* kZone = "EST5";
// Day 20,822 after 1 January 1970 at 17:00 UTC, which is 1,799,082,000 seconds. In microseconds
// this far exceeds 32 bits, so the INT64_C factors keep the whole product in 64 bits.
constexpr int64_t kNoonMicros = (INT64_C(20822) * 86400 + 17 * 3600) * INT64_C(1000000);
// Divides evenly over the three character pools, four to each.
constexpr int kCharacters = 12;
constexpr int kFigures = 40;

// Installed as the script clock by Start. As the time never moves, each iteration sees the same
// date and so the same seed, and both draws decide the same mission every time.
int64_t FixedClock()
{
    return kNoonMicros;
}

Ref<System::String> Text(const std::string& text)
{
    return System::String::New(text);
}

std::string Utf8(const Ref<System::String>& text)
{
    return System::String::Utf8Of(text);
}

// The upper bound is exclusive: a count of 3 gives 0, 1 or 2. Each call advances the shared
// generator, so the number and order of calls are part of the result.
int32_t DrawIndex(int32_t count)
{
    return NuvroEngine::Random::Range(0, count);
}

// The mission keeps its task, requirement, rule and team members as plain Object references; this
// turns a typed reference into one. Shape gets the type back with dynamic_cast.
template<typename T>
Ref<ScriptRuntime::Object> AsObject(const Ref<T>& value)
{
    return Ref<ScriptRuntime::Object>(value.Get());
}

// What a draw decided, as one text, so the two draws compare whole.
std::string Shape(const DailyMission& mission)
{
    std::string shape = std::to_string(mission.Id) + " kind " + std::to_string(mission.Kind) + " difficulty " + std::to_string(mission.Difficulty) +
                        " character " + Utf8(mission.CharacterKey);
    // A dynamic_cast of a null pointer gives null, so a part that this kind of mission does not
    // have simply adds nothing to the text.
    if (const auto* task = dynamic_cast<const MissionTask*>(mission.Task.Get()))
        shape += " task " + std::to_string(task->taskKind) + "/" + std::to_string(task->requiredCount) + "/" + Utf8(task->opponentKey) + "/" + Utf8(task->opponentTag);
    if (const auto* requirement = dynamic_cast<const MissionRequirement*>(mission.Requirement.Get()))
        shape += " requirement " + std::to_string(requirement->requiredCount) + "/" + std::to_string(requirement->figureCriteria->criteriaKind);
    if (const auto* rule = dynamic_cast<const Game::Battle::TeamRequirement*>(mission.BattleRule.Get()))
        shape += " rule " + std::to_string(rule->m_Kind) + "/" + std::to_string(rule->m_Count) + "/" + std::to_string(rule->m_Value) + "/" + Utf8(rule->m_Key);
    // The null test comes first in the condition because only some kinds have an opponent team;
    // Length must not be reached without one.
    for (int32_t i = 0; mission.OpponentTeam.Get() != nullptr && i < mission.OpponentTeam->Length(); ++i)
    {
        const auto* member = dynamic_cast<const OpponentTeamMember*>((*mission.OpponentTeam)[i].Get());
        shape += " member " + std::to_string(member->figureId) + "/" + std::to_string(member->level) + "/" + std::to_string(member->secondNumber);
    }
    return shape + " coins " + std::to_string(mission.CoinReward) + "/" + std::to_string(mission.SecondCurrencyReward);
}

// Holds the whole world both draws work in. Start builds it, FindDatesTemplate looks up the
// template once, ManagerDraw and PlainDraw each leave their result as the player's current
// mission, and Stop takes everything down again. Both draws put the generator's state back, so
// they can alternate in any number without affecting each other.
class DailyDrawBench : public ScriptLoopTest
{
public:
    // The test base class leaves this pure; an empty body lets the fixture be created by hand,
    // outside the test runner.
    void TestBody() override {}
    void Start()
    {
        m_MoreImages.push_back("Game.Missions.dll");
        // The value is copied before setenv below, which may invalidate the pointer getenv
        // returned. The flag tells an unset variable from one set to an empty string.
        const char* zone = std::getenv("TZ");
        m_HadZone = zone != nullptr;
        m_SavedZone = zone != nullptr ? zone : "";
        setenv("TZ", kZone, 1);
        // Makes the C library read TZ again. Zone and clock are both fixed before SetUp, so
        // nothing started there sees the machine's own date.
        tzset();
        System::SetDateTimeClock(&FixedClock);
        SetUp();
        RegisterScriptableObjectInternalCalls();
        RegisterRandomInternalCalls();
        // Keeps log output out of the timed loops.
        NuvroEngine::Debug::logger()->set_logEnabled(false);
        // Statics are cleared before Instance is asked for, so the player data starts from a clean
        // slate.
        PlayerData::ResetStatics();
        Game::Figures::SaveSystem::ResetStatics();
        m_Data = PlayerData::Instance();
        m_Data->SaveEnabled = false;
        m_Host.AddTable("EN", "Common", "<texts></texts>");
        m_Host.Install();
        DailyMissionManager::ResetStatics();
        m_List = NuvroEngine::ScriptableObject::CreateInstance<Game::Missions::MissionList>();
        m_Services = std::make_unique<Game::Missions::MissionListServices>(m_List);
        // Receives a plain pointer while m_Services keeps the ownership, which is why Stop
        // installs null before it frees the object.
        Game::Missions::MissionServices::Install(m_Services.get());
        m_Config = NuvroEngine::ScriptableObject::CreateInstance<DailyMissionConfig>();
        for (int32_t id = 1; id <= kCharacters; ++id)
        {
            // The remainder by three picks the pool on the next line: ids 1, 4, 7, 10 go to pool
            // 0, ids 2, 5, 8, 11 to pool 1 and ids 3, 6, 9, 12 to pool 2.
            m_Characters.Add(id, "");
            (id % 3 == 0 ? m_Config->characterPool2 : id % 3 == 1 ? m_Config->characterPool0 : m_Config->characterPool1)->Add(Text("Character" + std::to_string(id)));
        }
        for (int32_t id = 1; id <= kFigures; ++id)
        {
            Ref<Game::Figures::FigureDefinition> figure = NuvroEngine::ScriptableObject::CreateInstance<Game::Figures::FigureDefinition>();
            figure->Id = id;
            figure->IsEnabled = true;
            // Every fifth figure stays out of the pool, 8 of the 40, so the eligibility test has
            // figures of both sorts to look at.
            figure->InBlindBoxPool = id % 5 != 0;
            m_Sources.figures.push_back(figure);
        }
        // The draws pick tags by index, so the order here and the number of tags decide which one
        // a given seed yields.
        for (const char* tag : {"Fast", "Strong", "Shiny"})
            m_Config->figureTags->Add(Text(tag));
        for (const char* tag : {"Robot", "Ghost"})
            m_Config->opponentTags->Add(Text(tag));
        // Three templates for each of the kinds 0, 1 and 2. PlainDraw relies on that three when it
        // takes the number that stands for the template pick.
        for (int32_t kind = 0; kind < 3; ++kind)
            for (int32_t difficulty = 1; difficulty <= 3; ++difficulty)
                AddTemplate(kind, difficulty);
        m_Manager = DailyMissionManager::Instance();
        // The configuration is in place, with all its templates, before Initialise runs.
        m_Manager->config = m_Config;
        m_Manager->Initialise();
    }
    // Undoes Start: script objects go first, while the runtime is still up, then TearDown, and the
    // clock and time zone last.
    void Stop()
    {
        // Destroys the game object that carries the manager, and the manager component with it.
        NuvroEngine::Object::DestroyImmediate(m_Manager->gameObject().Get());
        m_Manager = nullptr;
        DailyMissionManager::ResetStatics();
        // Must come before the reset, or the installed pointer would refer to a freed object.
        Game::Missions::MissionServices::Install(nullptr);
        m_Services.reset();
        NuvroEngine::Object::DestroyImmediate(m_List.Get());
        m_List = nullptr;
        NuvroEngine::Object::DestroyImmediate(m_Config.Get());
        m_Config = nullptr;
        for (Ref<Game::Figures::FigureDefinition>& figure : m_Sources.figures)
            NuvroEngine::Object::DestroyImmediate(figure.Get());
        m_Sources.figures.clear();
        m_Data = nullptr;
        PlayerData::ResetStatics();
        Game::Figures::SaveSystem::ResetStatics();
        TearDown();
        System::SetDateTimeClock(nullptr);
        // A variable that was not set has to be removed, not set to an empty string: an empty TZ
        // means UTC, whereas an unset one means the system's default zone.
        if (m_HadZone)
            setenv("TZ", m_SavedZone.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }

    // The manager's draw from nothing.
    void ManagerDraw()
    {
        // The date never changes, so the mission of the last iteration would still be today's.
        // Clearing it makes the manager draw again.
        m_Data->CurrentDailyMission = nullptr;
        m_Manager->PickDailyMission();
    }
    Ref<DailyMission> Current() const { return m_Data->get_CurrentDailyMission(); }

    // The template the date's draw takes, found once before timing.
    void FindDatesTemplate()
    {
        // The generator is global to the script runtime, so its state is saved here and put back
        // at the end.
        const NuvroEngine::Random::State before = NuvroEngine::Random::state();
        NuvroEngine::Random::InitState(Seed());
        int32_t kind = 0;
        // A reserved kind is drawn again, and each retry uses up a number. The manager's draw and
        // PlainDraw must repeat in the same way, or everything drawn later would shift.
        do
            kind = DrawIndex(DailyMissionKind::kCount);
        while (kind == DailyMissionKind::kReserved);
        // Has to follow the kind draw at once: the pick takes the next number of the sequence, and
        // only at this point is that the one the manager's draw would use.
        m_Template = m_Config->PickTemplate(kind);
        NuvroEngine::Random::set_state(before);
    }

    // The same draws with the template given: the pick among the kind's templates still
    // takes its one number from the generator, so both draws see the same sequence.
    void PlainDraw()
    {
        // Cleared as in ManagerDraw, so both timed paths start from the same state.
        m_Data->CurrentDailyMission = nullptr;
        const NuvroEngine::Random::State before = NuvroEngine::Random::state();
        NuvroEngine::Random::InitState(Seed());
        Ref<DailyMission> mission = ScriptRuntime::New<DailyMission>();
        // One id for each day of the week. The fixed date is a Monday, so the id is the same in
        // every iteration.
        mission->Id = DailyMission::kFirstId + DailyMissionManager::Weekday(System::DateTime::Now().Ticks());
        do
            mission->Kind = DrawIndex(DailyMissionKind::kCount);
        while (mission->Kind == DailyMissionKind::kReserved);
        // The result is thrown away on purpose. It uses up the number that picks one of the kind's
        // three templates; without it each later draw would see the number meant for the one
        // before.
        DrawIndex(3);
        // Needs FindDatesTemplate to have run; until then m_Template is null.
        const DailyMissionTemplate& chosen = *m_Template.Get();
        mission->Difficulty = chosen.difficulty;
        const Ref<DailyMissionConfig::StringList> keys = m_Config->AllCharacterKeys();
        // The range ends before kCategoryCount - 1, so the last category is never drawn.
        const auto drawCategory = [] { return DrawIndex(Game::Missions::Daily::DailyMissionText::kCategoryCount - 1); };
        // Draws without putting back: a drawn key leaves the list, so a key the catalogue does not
        // know is not tried twice and the loop must end. With twelve keys the first draw is from
        // 12 and a retry from 11. Null means that no key led to a character.
        const auto drawCharacter = [&keys, this]() -> Ref<Game::Story::CharacterDefinition> {
            while (keys->Count() > 0)
            {
                const int32_t index = DrawIndex(keys->Count());
                // Held in a reference of its own, so the string outlives its removal from the
                // list.
                const Ref<System::String> key = (*keys.Get())[index];
                keys->RemoveAt(index);
                if (Ref<Game::Story::CharacterDefinition> found = m_Characters.FindByKey(key->ToUtf8()); found.Get() != nullptr)
                    return found;
            }
            return nullptr;
        };
        // A delivery draws in this order: tag or category, which one, the count, and the character
        // last. The order has to stay as it is to match the manager's sequence.
        if (mission->Kind == DailyMissionKind::kFigureDelivery)
        {
            Ref<MissionRequirement> requirement = ScriptRuntime::New<MissionRequirement>();
            requirement->requirementKind = MissionRequirement::kFigure;
            requirement->figureCriteria = ScriptRuntime::New<FigureCriteria>();
            // 1 asks for a figure with a drawn tag, 0 for one of a drawn category.
            if (DrawIndex(2) == 1)
            {
                requirement->figureCriteria->criteriaKind = FigureCriteria::kHasTag;
                requirement->figureCriteria->tags = ScriptRuntime::NewArray<Ref<System::String>>(1);
                (*requirement->figureCriteria->tags)[0] = (*m_Config->figureTags.Get())[DrawIndex(m_Config->figureTags->Count())];
            }
            else
            {
                requirement->figureCriteria->criteriaKind = FigureCriteria::kDefinitionValueA;
                requirement->figureCriteria->values = ScriptRuntime::NewArray<int32_t>(1);
                (*requirement->figureCriteria->values)[0] = drawCategory();
            }
            requirement->requiredCount = chosen.countRange.Random();
            // The character is optional here. When none is found the key stays unset and the
            // mission still gets its requirement.
            if (const Ref<Game::Story::CharacterDefinition> character = drawCharacter(); character.Get() != nullptr)
                mission->CharacterKey = character->idText;
            mission->Requirement = AsObject(requirement);
        }
        else if (mission->Kind == DailyMissionKind::kTaggedOpponents)
        {
            Ref<MissionTask> task = ScriptRuntime::New<MissionTask>();
            task->taskKind = MissionTask::kDefeatTagged;
            // This kind draws only a tag and a count; no character is taken from the list.
            task->opponentTag = (*m_Config->opponentTags.Get())[DrawIndex(m_Config->opponentTags->Count())];
            task->requiredCount = chosen.countRange.Random();
            mission->Task = AsObject(task);
        }
        else if (const Ref<Game::Story::CharacterDefinition> character = drawCharacter(); character.Get() != nullptr)
        {
            // Reached by the remaining kind, once a character has been found in the condition
            // above; with none, the mission is left without task, rule or team. Collecting the
            // figures takes no random number, but their order matters, as the draws below pick
            // from this list by index.
            std::vector<Ref<Game::Figures::FigureDefinition>> eligible;
            for (const Ref<Game::Figures::FigureDefinition>& figure : m_Sources.figures)
                if (m_Manager->IsFigureEligible(*figure.Get()))
                    eligible.push_back(figure);
            Ref<MissionTask> task = ScriptRuntime::New<MissionTask>();
            task->taskKind = MissionTask::kDefeatOpponent;
            task->opponentKey = character->idText;
            task->requiredCount = 1;
            Ref<Game::Battle::TeamRequirement> rule = ScriptRuntime::New<Game::Battle::TeamRequirement>();
            // Chooses among three rules: 1 asks for a drawn figure tag, 2 for one eligible figure
            // by its id, and 0 falls to the last branch and a drawn category. Each branch takes
            // exactly one more number.
            const int32_t ruleDraw = DrawIndex(3);
            if (ruleDraw == 1)
            {
                rule->m_Kind = 1;
                rule->m_CountComparison = 0;
                rule->m_Count = 3;
                rule->m_Key = (*m_Config->figureTags.Get())[DrawIndex(m_Config->figureTags->Count())];
            }
            else if (ruleDraw == 2)
            {
                rule->m_Kind = 0;
                rule->m_CountComparison = 3;
                rule->m_Count = 1;
                // Range works on 32-bit ints and the vector on size_t, hence the two casts.
                rule->m_Value = eligible[static_cast<size_t>(DrawIndex(static_cast<int32_t>(eligible.size())))]->Id;
            }
            else
            {
                rule->m_Kind = 6;
                rule->m_CountComparison = 0;
                rule->m_Count = 3;
                rule->m_Value = drawCategory();
            }
            mission->OpponentTeam = ScriptRuntime::NewArray<Ref<ScriptRuntime::Object>>(3);
            for (int32_t i = 0; i < 3; ++i)
            {
                Ref<OpponentTeamMember> member = ScriptRuntime::New<OpponentTeamMember>();
                // Figures are not removed once drawn, so the same one can fill several places in
                // the team.
                member->figureId = eligible[static_cast<size_t>(DrawIndex(static_cast<int32_t>(eligible.size())))]->Id;
                member->level = chosen.opponentSettings->levelRange.Random();
                // Called once the level is set and before the second number is drawn; the steps
                // keep this order for each member.
                member->ApplyLevel();
                member->secondNumber = chosen.opponentSettings->secondRange.Random();
                (*mission->OpponentTeam)[i] = AsObject(member);
            }
            mission->Task = AsObject(task);
            mission->BattleRule = AsObject(rule);
        }
        // The loop below adds to both sums, so they have to start from zero.
        mission->CoinReward = 0;
        mission->SecondCurrencyReward = 0;
        for (int32_t i = 0; i < chosen.rewardOptions->Length(); ++i)
        {
            const DailyRewardOption& option = *(*chosen.rewardOptions)[i].Get();
            // Currency 0 adds to the coins and 1 to the second reward; a higher number adds 0, and
            // so changes nothing. For difficulty 2 the two options give 100 coins and 2 of the
            // second currency.
            if (option.rewardType == DailyRewardOption::kCurrency)
                (option.currency == 0 ? mission->CoinReward : mission->SecondCurrencyReward) += option.currency <= 1 ? option.amount : 0;
        }
        // Made from the finished mission, so it has to wait until the fields above are filled.
        const std::string description = Game::Missions::Daily::DailyMissionText::Description(*mission.Get());
        m_List->AddDailyMission(mission, System::String::New(description));
        m_Data->SetCurrentDailyMission(mission);
        // Leaves the global generator as if this draw had not happened.
        NuvroEngine::Random::set_state(before);
    }

private:
    // Derived from the current date alone, so the manager's search and the plain draw start from
    // the same sequence.
    static int32_t Seed() { return DailyMissionManager::DateSeed(System::DateTime::Now().Ticks()); }
    // The difficulty changes only the rewards; the count and opponent ranges are equal in all nine
    // templates, so kinds and difficulties cost the same kind of work.
    void AddTemplate(int32_t kind, int32_t difficulty)
    {
        Ref<DailyMissionTemplate> made = ScriptRuntime::New<DailyMissionTemplate>();
        made->kind = kind;
        made->difficulty = difficulty;
        made->countRange = Game::Abilities::IntRange(1, 5);
        made->opponentSettings = ScriptRuntime::New<Game::Missions::DailyOpponentSettings>();
        made->opponentSettings->levelRange = Game::Abilities::IntRange(3, 9);
        made->opponentSettings->secondRange = Game::Abilities::IntRange(0, 4);
        made->rewardOptions = ScriptRuntime::NewArray<Ref<DailyRewardOption>>(2);
        for (int32_t i = 0; i < 2; ++i)
        {
            Ref<DailyRewardOption> option = ScriptRuntime::New<DailyRewardOption>();
            option->rewardType = DailyRewardOption::kCurrency;
            option->currency = i;
            // Difficulty 3 gives 150 of currency 0 and 3 of currency 1.
            option->amount = i == 0 ? 50 * difficulty : difficulty;
            (*made->rewardOptions)[i] = option;
        }
        m_Config->templates->Add(made);
    }

    bool m_HadZone = false;
    std::string m_SavedZone;
    Game::Figures::TestSaveSystem m_Store;
    Game::Figures::TestPlayerDataSources m_Sources;
    Game::Core::TestLocalizationHost m_Host;
    Game::Story::TestCharacterCatalog m_Characters;
    Ref<PlayerData> m_Data;
    Ref<Game::Missions::MissionList> m_List;
    // Owns the services that MissionServices points to while the benchmark runs.
    std::unique_ptr<Game::Missions::MissionListServices> m_Services;
    Ref<DailyMissionConfig> m_Config;
    Ref<DailyMissionManager> m_Manager;
    // Set by FindDatesTemplate and read by each PlainDraw. The configuration's list holds the same
    // template.
    Ref<DailyMissionTemplate> m_Template;
};

// Lets the free benchmark functions reach the fixture. It owns nothing: main sets it before Start
// and clears it after Stop.
DailyDrawBench* s_Bench = nullptr;

void BM_DailyDraw(benchmark::State& state)
{
    for (auto _ : state)
        s_Bench->ManagerDraw();
    // Adds a rate of draws per second to the report.
    state.SetItemsProcessed(state.iterations());
}

void BM_PlainSeededDraw(benchmark::State& state)
{
    for (auto _ : state)
        s_Bench->PlainDraw();
    state.SetItemsProcessed(state.iterations());
}
} // namespace

int main(int argc, char** argv)
{
    auto bench = std::make_unique<DailyDrawBench>();
    s_Bench = bench.get();
    bench->Start();
    // Needs the templates that Start adds, and must run before the first PlainDraw.
    bench->FindDatesTemplate();
    bench->ManagerDraw();
    // Turned into text at once, because PlainDraw below clears the current mission and puts its
    // own in its place.
    const std::string ours = bench->Current().Get() != nullptr ? Shape(*bench->Current().Get()) : "none";
    bench->PlainDraw();
    const std::string plain = bench->Current().Get() != nullptr ? Shape(*bench->Current().Get()) : "none";
    // The timings compare like with like only if the two texts are equal; a difference is printed,
    // but does not stop the run.
    std::printf("the manager's draw: %s\nthe plain draw:     %s\n%s\n", ours.c_str(), plain.c_str(), ours == plain ? "the same mission" : "the draws differ");
    // The names must match those in PrintPair below, which finds the two results by them.
    RegisterAlternatingRounds({{"BM_DailyDraw", &BM_DailyDraw}, {"BM_PlainSeededDraw", &BM_PlainSeededDraw}});
    const int status = RunBenchmarks(argc, argv, [](const PairReporter& reporter) {
        PairReporter::PrintPairHeading();
        reporter.PrintPair("BM_DailyDraw", "BM_PlainSeededDraw");
    });
    // Runs after all timing, while the fixture is still alive; main frees it on return.
    bench->Stop();
    s_Bench = nullptr;
    return status;
}
