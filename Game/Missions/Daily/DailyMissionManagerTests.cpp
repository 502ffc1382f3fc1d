// The daily missions: the date seed and the draw it gives, ids by weekday with the clean-up
// of last week's entry, the reward sums, the template look-up, expiry at local midnight
// with the watcher's replacement, the badge test, a claimed mission kept through the
// day's last second, the record's trip through the save and the side mission the
// mission list builds from it.

#include "Game/Missions/Daily/DailyMissionManager.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Game/Battle/BattleSetup.h"
#include "Game/Core/Localization/TestLocalizationHost.h"
#include "Game/Core/Services/TypeKeyedRegistry.h"
#include "Game/Figures/PlayerDataTestFixture.h"
#include "Game/Figures/PlayerSaveRecord.h"
#include "Game/Figures/SaveClasses.h"
#include "Game/Items/TraitItem.h"
#include "Game/Missions/Daily/DailyMissionText.h"
#include "Game/Missions/Daily/OpponentTeamMember.h"
#include "Game/Missions/Model/MissionListServices.h"
#include "Game/Story/Dialogue/TestCharacterCatalog.h"
#include "PlatformBindings/Core/MathBindings.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/Random.h"

namespace
{
using Game::Figures::PlayerData;
using Game::Missions::DailyMission;
using Game::Missions::DailyMissionTemplate;
using Game::Missions::DailyRewardOption;
using Game::Missions::MissionDefinition;
using Game::Missions::MissionList;
using Game::Missions::MissionRequirement;
using Game::Missions::MissionTask;
using Game::Missions::Daily::DailyMissionConfig;
using Game::Missions::Daily::DailyMissionManager;
using Game::Missions::Daily::OpponentTeamMember;
using ScriptRuntime::Ref;
namespace DailyMissionKind = Game::Missions::DailyMissionKind;
namespace DailyMissionText = Game::Missions::Daily::DailyMissionText;

// The clock handed to System::SetDateTimeClock counts microseconds, so seconds are multiplied by
// this before they are stored or added.
constexpr int64_t kMicrosPerSecond = 1000000;
// The pinned zone: five hours behind UTC all year.
constexpr const char* kZone = "EST5";
// Negative because the zone lies behind UTC; SetLocal subtracts it, so local noon (12:00) is
// stored as 17:00 UTC. It has to agree with kZone, or the local date the code computes would drift
// from the one a test sets.
constexpr int64_t kZoneOffsetSeconds = -5 * 3600;

// The current moment in UTC, as microseconds since 1970-01-01. It moves only when a test calls
// SetLocal or AdvanceSeconds, so no result depends on how long a test runs.
int64_t s_ClockMicros = 0;
int64_t DailyTestClock()
{
    return s_ClockMicros;
}

// Days from 1970-01-01 to the civil date.
int64_t DaysFromCivil(int64_t y, int64_t m, int64_t d)
{
    // The count treats March as the first month, so January and February belong to the year before
    // and a leap day falls at the very end of a year. Traced for 1970-01-01: y becomes 1969, era
    // 4, yoe 369, doy 306, doe 135080, and 4 * 146097 + 135080 - 719468 gives 0.
    y -= m <= 2 ? 1 : 0;
    // Rounds towards minus infinity: C++ division truncates towards zero, so a negative year is
    // first lowered by 399. This keeps yoe within 0 to 399.
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yoe = y - era * 400;
    // The integer formula yields the days before each month in a year that begins in March: March
    // gives 0, April (153 * 1 + 2) / 5 = 31, and January 306.
    const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

// Sets the clock to a local date and time of the pinned zone.
void SetLocal(int y, int m, int d, int hour, int minute, double second)
{
    // The factor 86400 makes the sum 64-bit, because DaysFromCivil returns int64_t; present-day
    // dates in seconds stay far from overflow even after the multiplication by a million.
    const int64_t localSeconds = DaysFromCivil(y, m, d) * 86400 + hour * 3600 + minute * 60;
    // The fraction of the second survives down to a microsecond, so 59.5 becomes 59500000. The
    // tests around midnight depend on such half seconds.
    s_ClockMicros = (localSeconds - kZoneOffsetSeconds) * kMicrosPerSecond + static_cast<int64_t>(second * kMicrosPerSecond);
}

void AdvanceSeconds(double seconds)
{
    // A negative amount sets the clock back, which the load test uses to put a saved mission in
    // the future.
    s_ClockMicros += static_cast<int64_t>(seconds * kMicrosPerSecond);
}

Ref<System::String> Text(const char* text)
{
    return System::String::New(text);
}

std::string Utf8(const Ref<System::String>& text)
{
    return System::String::Utf8Of(text);
}

// Counts the Changed events. The handlers are plain functions without captures, so what they note
// is kept at namespace scope and outlives a test; a test that reads one of these notes must reset
// it first.
int s_Changes = 0;
void NoteChanged()
{
    ++s_Changes;
}

// Ids in the order they were raised, so a test can tell a single expiry from a repeated one.
std::vector<int32_t> s_Expired;
void NoteExpired(Ref<DailyMission> mission)
{
    s_Expired.push_back(mission->Id);
}

std::vector<int32_t> s_Published;
void NotePublished(Ref<Game::Missions::Daily::DailyMissionExpiredEvent> published)
{
    // A message without a record is noted as -1, which makes the comparison of ids fail instead of
    // crashing on a null mission.
    s_Published.push_back(published->Mission.Get() != nullptr ? published->Mission->Id : -1);
}

// Gives each test a pinned time zone and clock, a mission list, a small configuration and a fresh
// manager that is not yet initialised. A test sets its date first and then calls Initialise, since
// that call makes the first draw. Manager and tests share the one m_Config object, so a change
// made to it in a test takes effect on the next draw.
class DailyMissionTest : public Game::Figures::PlayerDataTestFixture
{
protected:
    void SetUp() override
    {
        m_MoreImages.push_back("Game.Missions.dll");
        const char* zone = std::getenv("TZ");
        // The value is copied into a string at once, because the pointer from getenv may no longer
        // hold the old text after setenv. An empty optional records that TZ was not set at all.
        m_SavedZone = zone != nullptr ? std::optional<std::string>(zone) : std::nullopt;
        setenv("TZ", kZone, 1);
        // Makes the C library read TZ again; without it, local time could go on using the zone
        // loaded earlier.
        tzset();
        // A Monday at noon, so a test that sets no date of its own draws id 10001. The clock is
        // set and installed before the base SetUp, so any time read there already comes from the
        // test clock.
        SetLocal(2027, 1, 4, 12, 0, 0);
        System::SetDateTimeClock(&DailyTestClock);
        PlayerDataTestFixture::SetUp();
        RegisterRandomInternalCalls();
        m_Host.AddTable("EN", "Common", "<texts></texts>");
        m_Host.Install();
        DailyMissionManager::ResetStatics();
        m_List = NuvroEngine::ScriptableObject::CreateInstance<MissionList>();
        // The services are built on the list and installed as a raw pointer, so m_Services has to
        // stay alive until TearDown has installed null in its place.
        m_Services = std::make_unique<Game::Missions::MissionListServices>(m_List);
        Game::Missions::MissionServices::Install(m_Services.get());
        // The catalog knows ids 1 to 4, which match Character1 to Character4 in the pool below.
        // The key "Unknown" has no character here, and the draw is expected to pass over it.
        for (int32_t id = 1; id <= 4; ++id)
            m_Characters.Add(id, "");
        // Figures 1 to 6 carry both flags and may be drawn. Figure 7 is enabled but outside the
        // pool, and figure 8 is in the pool but disabled, so each of the two fails exactly one
        // condition.
        for (int32_t id = 1; id <= 6; ++id)
            AddFigure(id, true, true);
        AddFigure(7, true, false);
        AddFigure(8, false, true);
        m_Config = NuvroEngine::ScriptableObject::CreateInstance<DailyMissionConfig>();
        for (const char* key : {"Character1", "Character2", "Unknown", "Character3", "Character4"})
            m_Config->characterPool0->Add(Text(key));
        for (const char* tag : {"Fast", "Strong", "Shiny"})
            m_Config->figureTags->Add(Text(tag));
        for (const char* tag : {"Robot", "Ghost"})
            m_Config->opponentTags->Add(Text(tag));
        // Nine templates, one for each drawable kind and difficulty. The amounts of currency 0 are
        // split into 50 and 25 so that they must be added up to 75, and currency 1 pays the
        // difficulty itself, so the reward shows which template was used.
        for (int32_t kind = 0; kind < 3; ++kind)
            for (int32_t difficulty = 1; difficulty <= 3; ++difficulty)
                AddTemplate(kind, difficulty, {{0, 0, 50}, {0, 0, 25}, {0, 2, 1000}, {0, 1, difficulty}});
        // Made once the services and the configuration are in place. Its Awake already registers
        // for the language message, but nothing is drawn before Initialise.
        m_Manager = DailyMissionManager::Instance();
        m_Manager->config = m_Config;
    }
    void TearDown() override
    {
        // A test may have destroyed the manager itself and cleared the reference, in which case
        // there is nothing left to destroy. The manager goes first because it still refers to the
        // configuration.
        if (m_Manager != nullptr)
            NuvroEngine::Object::DestroyImmediate(m_Manager->gameObject().Get());
        m_Manager = nullptr;
        DailyMissionManager::ResetStatics();
        // The pointer is withdrawn before the services are freed, so nothing can reach them
        // through MissionServices afterwards.
        Game::Missions::MissionServices::Install(nullptr);
        m_Services.reset();
        NuvroEngine::Object::DestroyImmediate(m_List.Get());
        m_List = nullptr;
        NuvroEngine::Object::DestroyImmediate(m_Config.Get());
        m_Config = nullptr;
        for (Ref<Game::Figures::FigureDefinition>& figure : m_Sources.figures)
            NuvroEngine::Object::DestroyImmediate(figure.Get());
        m_Sources.figures.clear();
        PlayerDataTestFixture::TearDown();
        // Removed only after the base TearDown, so that whatever reads the time there still gets
        // the test clock.
        System::SetDateTimeClock(nullptr);
        // Puts the process back as it was: a TZ that existed gets its old value, and one that did
        // not is removed, which is different from setting it to an empty text. The tzset that
        // follows makes the change take effect.
        if (m_SavedZone)
            setenv("TZ", m_SavedZone->c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }
    void AddFigure(int32_t id, bool enabled, bool inPool)
    {
        // The flags are the two conditions the opponent draw tests; the figure is added to the
        // fixture's sources and destroyed in TearDown.
        Ref<Game::Figures::FigureDefinition> figure = NuvroEngine::ScriptableObject::CreateInstance<Game::Figures::FigureDefinition>();
        figure->Id = id;
        figure->IsEnabled = enabled;
        figure->InBlindBoxPool = inPool;
        m_Sources.figures.push_back(figure);
    }
    struct Option
    {
        int32_t rewardType;
        int32_t currency;
        int32_t amount;
        // The default lets currency rewards be written with three values, leaving the id for item
        // options.
        int32_t itemId = -1;
    };
    // The template goes straight into the live configuration and is also returned, so a test can
    // change it further, for example to attach a figure reward. Both ends of its ranges count as
    // allowed: counts 1 to 5, levels 3 to 9 and second numbers 0 to 4.
    Ref<DailyMissionTemplate> AddTemplate(int32_t kind, int32_t difficulty, std::vector<Option> options)
    {
        Ref<DailyMissionTemplate> made = ScriptRuntime::New<DailyMissionTemplate>();
        made->kind = kind;
        made->difficulty = difficulty;
        made->countRange = Game::Abilities::IntRange(1, 5);
        made->opponentSettings = ScriptRuntime::New<Game::Missions::DailyOpponentSettings>();
        made->opponentSettings->levelRange = Game::Abilities::IntRange(3, 9);
        made->opponentSettings->secondRange = Game::Abilities::IntRange(0, 4);
        made->rewardOptions = ScriptRuntime::NewArray<Ref<DailyRewardOption>>(static_cast<int32_t>(options.size()));
        for (size_t i = 0; i < options.size(); ++i)
        {
            Ref<DailyRewardOption> option = ScriptRuntime::New<DailyRewardOption>();
            option->rewardType = options[i].rewardType;
            option->currency = options[i].currency;
            option->amount = options[i].amount;
            option->itemId = options[i].itemId;
            (*made->rewardOptions)[static_cast<int32_t>(i)] = option;
        }
        m_Config->templates->Add(made);
        return made;
    }
    // Reads through m_Data each time, so after a test has reloaded the player data and reassigned
    // m_Data it sees the loaded record.
    Ref<DailyMission> Current() { return m_Data->get_CurrentDailyMission(); }
    // Drops the current mission without its clean-up, so a draw starts from nothing.
    Ref<DailyMission> DrawFresh()
    {
        // With no current mission, the rule that protects a mission claimed today has nothing to
        // protect, so the draw goes ahead. Entries and finished records of the old id are left
        // behind, and an abandoned draw makes the method return null.
        m_Data->CurrentDailyMission = nullptr;
        m_Manager->PickDailyMission();
        return Current();
    }
    void Finish(int32_t id)
    {
        // Writes the finished record directly, without claiming the mission through the game. That
        // record is what HasOwned, IsDailyMissionFinished and HasNewDailyMission look for.
        Ref<Game::Missions::CompletedMission> done = ScriptRuntime::New<Game::Missions::CompletedMission>();
        done->Id = id;
        m_Data->get_CompletedMissions()->Add(done);
    }
    // What a draw decided, as one text, so two draws compare whole.
    static std::string Shape(const DailyMission& mission)
    {
        // The id comes first and is followed by a space, so a caller can cut it off at the first
        // space and compare the rest. Parts the mission lacks are skipped. The assignment and end
        // times, the reward item and the figure rewards are not included; a test that cares about
        // them must compare them itself.
        std::string shape = std::to_string(mission.Id) + " kind " + std::to_string(mission.Kind) + " difficulty " + std::to_string(mission.Difficulty) +
                            " character " + Utf8(mission.CharacterKey);
        if (const auto* task = dynamic_cast<const MissionTask*>(mission.Task.Get()))
            shape += " task " + std::to_string(task->taskKind) + "/" + std::to_string(task->requiredCount) + "/" + Utf8(task->opponentKey) + "/" + Utf8(task->opponentTag);
        if (const auto* requirement = dynamic_cast<const MissionRequirement*>(mission.Requirement.Get()))
        {
            shape += " requirement " + std::to_string(requirement->requiredCount) + "/" + std::to_string(requirement->figureCriteria->criteriaKind);
            if (requirement->figureCriteria->tags.Get() != nullptr)
                shape += "/" + Utf8((*requirement->figureCriteria->tags)[0]);
            if (requirement->figureCriteria->values.Get() != nullptr)
                shape += "/" + std::to_string((*requirement->figureCriteria->values)[0]);
        }
        if (const auto* rule = dynamic_cast<const Game::Battle::TeamRequirement*>(mission.BattleRule.Get()))
            shape += " rule " + std::to_string(rule->m_Kind) + "/" + std::to_string(rule->m_CountComparison) + "/" + std::to_string(rule->m_Count) + "/" +
                     std::to_string(rule->m_Value) + "/" + Utf8(rule->m_Key);
        // The null test comes first in the condition, because a mission without a team has no
        // array whose length could be read.
        for (int32_t i = 0; mission.OpponentTeam.Get() != nullptr && i < mission.OpponentTeam->Length(); ++i)
        {
            const auto* member = dynamic_cast<const OpponentTeamMember*>((*mission.OpponentTeam)[i].Get());
            shape += " member " + std::to_string(member->figureId) + "/" + std::to_string(member->level) + "/" + std::to_string(member->secondNumber);
        }
        return shape + " coins " + std::to_string(mission.CoinReward) + "/" + std::to_string(mission.SecondCurrencyReward);
    }

    std::optional<std::string> m_SavedZone;
    Game::Core::TestLocalizationHost m_Host;
    Game::Story::TestCharacterCatalog m_Characters;
    Ref<MissionList> m_List;
    std::unique_ptr<Game::Missions::MissionListServices> m_Services;
    Ref<DailyMissionConfig> m_Config;
    Ref<DailyMissionManager> m_Manager;
};

TEST_F(DailyMissionTest, TheSeedIsTheYearTimesAThousandPlusTheDayOfTheYearOfTheLocalDate)
{
    // The table covers both ends of a year and a leap year, where 31 December is day 366. The case
    // of 3 January at 23:59 is already 4 January at 04:59 in UTC, so a seed or weekday taken from
    // UTC would give 2027004 and 1 instead of 2027003 and 0.
    struct Case
    {
        int y, m, d, hour, minute;
        int32_t seed;
        int32_t weekday;
    } cases[] = {
        {2027, 1, 1, 0, 0, 2027001, 5},
        {2027, 1, 3, 23, 59, 2027003, 0},
        {2027, 1, 4, 0, 0, 2027004, 1},
        {2024, 12, 31, 12, 0, 2024366, 2},
        {2027, 12, 31, 23, 59, 2027365, 5},
    };
    for (const Case& c : cases)
    {
        SetLocal(c.y, c.m, c.d, c.hour, c.minute, 0);
        const int64_t local = System::DateTime::Now().Ticks();
        EXPECT_EQ(c.seed, DailyMissionManager::DateSeed(local)) << c.y << "-" << c.m << "-" << c.d;
        EXPECT_EQ(c.weekday, DailyMissionManager::Weekday(local)) << c.y << "-" << c.m << "-" << c.d;
    }
}

TEST_F(DailyMissionTest, DrawsOnOneLocalDateAreAlikeAndTheDayOffsetGivesTomorrowsDraw)
{
    m_Manager->Initialise();
    SetLocal(2027, 1, 4, 0, 0, 1);
    const std::string morning = Shape(*DrawFresh().Get());
    // Leaves the generator in an unrelated state, so the second draw can match the first only if
    // the draw seeds it from the date.
    NuvroEngine::Random::InitState(99);
    SetLocal(2027, 1, 4, 23, 59, 58);
    EXPECT_EQ(morning, Shape(*DrawFresh().Get())) << "a later time of the same date, whatever the generator held";

    SetLocal(2027, 1, 5, 9, 0, 0);
    const std::string tomorrow = Shape(*DrawFresh().Get());
    SetLocal(2027, 1, 4, 9, 0, 0);
    // The offset moves the draw one day on, to that of 5 January, while the id stays with Monday.
    // Tuesday's own draw therefore has id 10002, the shifted one 10001, and the rest of the two
    // texts is alike.
    m_Config->dayOffset = 1;
    const std::string shifted = Shape(*DrawFresh().Get());
    // The id follows today's weekday; the rest is tomorrow's.
    EXPECT_EQ(tomorrow.substr(tomorrow.find(' ')), shifted.substr(shifted.find(' ')));
    // std::stoi stops at the first space, so it reads just the id at the head of the text.
    EXPECT_EQ(10002, std::stoi(tomorrow));
    EXPECT_EQ(10001, std::stoi(shifted));
}

TEST_F(DailyMissionTest, TheReservedKindIsNeverDrawnAndADrawPutsTheGeneratorBack)
{
    m_Manager->Initialise();
    // Four counters, one of them for the reserved kind, so an unwanted draw is counted rather than
    // written past the end.
    std::vector<int> kinds(4, 0);
    for (int day = 0; day < 120; ++day)
    {
        SetLocal(2027, 1, 1, 10, 0, 0);
        // Whole days can be added as 86400 seconds because the pinned zone has no daylight saving;
        // the local time stays 10:00. The dates are fixed, so the 120 draws are the same on every
        // run.
        AdvanceSeconds(day * 86400.0);
        Ref<DailyMission> mission = DrawFresh();
        ASSERT_NE(nullptr, mission.Get());
        ++kinds[static_cast<size_t>(mission->Kind)];
    }
    EXPECT_EQ(0, kinds[DailyMissionKind::kReserved]);
    EXPECT_GT(kinds[0], 0);
    EXPECT_GT(kinds[1], 0);
    EXPECT_GT(kinds[2], 0);

    // The generator is back where it was after a draw, so a seeded run goes on unchanged.
    SetLocal(2027, 1, 4, 10, 0, 0);
    // The state is compared word by word around a single draw. A draw that left its date seed
    // behind would make later random results elsewhere in the game predictable from the date.
    NuvroEngine::Random::InitState(5);
    const NuvroEngine::Random::State seeded = NuvroEngine::Random::state();
    DrawFresh();
    const NuvroEngine::Random::State after = NuvroEngine::Random::state();
    EXPECT_TRUE(after.s0 == seeded.s0 && after.s1 == seeded.s1 && after.s2 == seeded.s2 && after.s3 == seeded.s3);
}

TEST_F(DailyMissionTest, TheContentOfEachKindFollowsItsTemplateAndTheCharacterDrawSkipsUnknownKeys)
{
    m_Manager->Initialise();
    bool seen[3] = {false, false, false};
    // Sixty fixed dates from 1 February are enough to meet each of the three kinds, which the last
    // check confirms; without it, a kind that never came up would pass unexamined.
    for (int day = 0; day < 60; ++day)
    {
        SetLocal(2027, 2, 1, 10, 0, 0);
        AdvanceSeconds(day * 86400.0);
        const Ref<DailyMission> mission = DrawFresh();
        seen[mission->Kind] = true;
        // Adds the whole draw to any failure message below, so the failing day can be recognised.
        SCOPED_TRACE(Shape(*mission.Get()));
        if (mission->Kind == DailyMissionKind::kCharacterBattle)
        {
            const auto* task = dynamic_cast<const MissionTask*>(mission->Task.Get());
            ASSERT_NE(nullptr, task);
            EXPECT_EQ(MissionTask::kDefeatOpponent, task->taskKind);
            EXPECT_EQ(1, task->requiredCount);
            EXPECT_NE("Unknown", Utf8(task->opponentKey));
            ASSERT_NE(nullptr, mission->OpponentTeam.Get());
            // An assertion rather than an expectation, because the loop below indexes three
            // members and must not run on a shorter team.
            ASSERT_EQ(3, mission->OpponentTeam->Length());
            for (int32_t i = 0; i < 3; ++i)
            {
                const auto* member = dynamic_cast<const OpponentTeamMember*>((*mission->OpponentTeam)[i].Get());
                EXPECT_TRUE(member->figureId >= 1 && member->figureId <= 6) << "figures 7 and 8 lack a flag";
                EXPECT_TRUE(member->level >= 3 && member->level <= 9);
                EXPECT_TRUE(member->secondNumber >= 0 && member->secondNumber <= 4);
            }
            const auto* rule = dynamic_cast<const Game::Battle::TeamRequirement*>(mission->BattleRule.Get());
            ASSERT_NE(nullptr, rule);
            EXPECT_TRUE(rule->m_Kind == 0 || rule->m_Kind == 1 || rule->m_Kind == 6);
        }
        else if (mission->Kind == DailyMissionKind::kTaggedOpponents)
        {
            const auto* task = dynamic_cast<const MissionTask*>(mission->Task.Get());
            ASSERT_NE(nullptr, task);
            EXPECT_EQ(MissionTask::kDefeatTagged, task->taskKind);
            EXPECT_TRUE(task->requiredCount >= 1 && task->requiredCount <= 5);
            EXPECT_TRUE(Utf8(task->opponentTag) == "Robot" || Utf8(task->opponentTag) == "Ghost");
        }
        else
        {
            const auto* requirement = dynamic_cast<const MissionRequirement*>(mission->Requirement.Get());
            ASSERT_NE(nullptr, requirement);
            EXPECT_NE("Unknown", Utf8(mission->CharacterKey));
            EXPECT_NE("", Utf8(mission->CharacterKey));
            // The criteria may go by tag and carry no values, so the array is read only when it
            // exists.
            if (requirement->figureCriteria->values.Get() != nullptr)
            {
                EXPECT_LT((*requirement->figureCriteria->values)[0], 6) << "category 6 is never drawn";
            }
        }
    }
    EXPECT_TRUE(seen[0] && seen[1] && seen[2]);
}

TEST_F(DailyMissionTest, RewardOptionsAreSummedByCurrencyAndOnlyFigureItemsAreAccepted)
{
    // One template of difficulty 1 is left for each kind, all with the same options, so the
    // expected sums hold whichever kind the date gives.
    m_Config->templates->Clear();
    Ref<Game::Items::TraitItem> figureItem = NuvroEngine::ScriptableObject::CreateInstance<Game::Items::TraitItem>();
    figureItem->Id = 7;
    m_Sources.items[7] = figureItem;
    Ref<Game::Items::ItemDefinition> otherItem = NuvroEngine::ScriptableObject::CreateInstance<Game::Items::ItemDefinition>();
    otherItem->Id = 8;
    m_Sources.items[8] = otherItem;
    Ref<Game::Figures::PendingReward> figureReward = ScriptRuntime::New<Game::Figures::PendingReward>();
    for (int32_t kind = 0; kind < 3; ++kind)
    {
        // Options 0 and 1 add up to 75 coins, option 3 gives the 4 of the second currency, and the
        // 500 of currency 2 enter neither sum. Item 7 is accepted, item 8 has the wrong class, 99
        // does not exist, and reward type 5 adds nothing. Option 7, of reward type 2, receives its
        // figure reward on the next line.
        Ref<DailyMissionTemplate> made = AddTemplate(kind, 1, {{0, 0, 50}, {0, 0, 25}, {0, 2, 500}, {0, 1, 4}, {1, 0, 0, 7}, {1, 0, 0, 8}, {1, 0, 0, 99}, {2, 0, 0}, {5, 0, 0}});
        (*made->rewardOptions)[7]->figureReward = Ref<ScriptRuntime::Object>(figureReward.Get());
    }
    m_Manager->Initialise();
    const Ref<DailyMission> mission = Current();
    ASSERT_NE(nullptr, mission.Get());
    EXPECT_EQ(75, mission->CoinReward);
    EXPECT_EQ(4, mission->SecondCurrencyReward);
    EXPECT_EQ(7, mission->RewardItemId) << "the later options of another class or no item are ignored";
    ASSERT_EQ(1, mission->FigureRewards->Count());
    EXPECT_EQ(figureReward.Get(), (*mission->FigureRewards)[0].Get());
    NuvroEngine::Object::DestroyImmediate(figureItem.Get());
    NuvroEngine::Object::DestroyImmediate(otherItem.Get());
    // The sources hold references to the two items just destroyed, so the map is emptied before
    // TearDown runs.
    m_Sources.items.clear();
}

TEST_F(DailyMissionTest, AKindWithoutATemplateAbandonsTheDrawAndKeepsTheMission)
{
    m_Manager->Initialise();
    const Ref<DailyMission> before = Current();
    ASSERT_NE(nullptr, before.Get());
    // Reset and subscribed after Initialise, so the first draw is not counted and any change noted
    // comes from the two draws that fail.
    s_Changes = 0;
    m_Manager->add_Changed(DailyMissionManager::ChangedHandler(&NoteChanged));
    m_Config->templates->Clear();
    m_Manager->ForceNewDailyMission();
    EXPECT_EQ(nullptr, Current().Get()) << "the forced draw dropped the old mission first";
    // The two calls differ when no template is found: a forced draw has already dropped the
    // mission, whereas a plain draw gives up before it touches the record. The old mission is put
    // back here to show the second case.
    m_Data->CurrentDailyMission = before;
    m_Manager->PickDailyMission();
    EXPECT_EQ(before.Get(), Current().Get());
    EXPECT_EQ(0, s_Changes);
}

TEST_F(DailyMissionTest, FindTemplateLooksForTheKindAndDifficultyWithDeliveriesAtMostTwo)
{
    // A foundDifficulty of -1 means that no template is expected. A delivery (kind 2) asked for at
    // difficulty 3 falls back to 2 although a template for 3 exists, while the other kinds must
    // match exactly.
    struct Case
    {
        int32_t kind;
        int32_t difficulty;
        int32_t foundDifficulty;
    } cases[] = {{0, 3, 3}, {1, 1, 1}, {2, 3, 2}, {2, 1, 1}, {3, 1, -1}, {0, 4, -1}};
    for (const Case& c : cases)
    {
        const Ref<DailyMissionTemplate> found = m_Config->FindTemplate(c.kind, c.difficulty);
        EXPECT_EQ(c.foundDifficulty, found.Get() != nullptr ? found->difficulty : -1) << c.kind << "/" << c.difficulty;
        if (found.Get() != nullptr)
        {
            EXPECT_EQ(c.kind, found->kind);
        }
    }
    EXPECT_EQ(0, m_Config->GetPool(3)->Count());
    // The count includes "Unknown": the configuration lists its keys as they are, and unknown
    // characters are passed over later, in the draw.
    EXPECT_EQ(5, m_Config->AllCharacterKeys()->Count());
}

TEST_F(DailyMissionTest, IdsFollowTheWeekdayAndNextWeeksDrawClearsTheOldEntryAndRecord)
{
    // An id is 10000 plus the weekday, so it comes round again after seven days. Without the
    // clean-up, the mission of 10 January would find last week's entry and finished record under
    // its own id and look already claimed.
    SetLocal(2027, 1, 3, 10, 0, 0);
    m_Manager->Initialise();
    EXPECT_EQ(10000, Current()->Id) << "a Sunday";
    m_Data->GetOrCreateEntry(10000, 0)->IsDaily = true;
    Finish(10000);
    EXPECT_FALSE(DailyMissionManager::HasNewDailyMission());

    // Half a second past midnight is enough, since the replacement goes by the local date.
    SetLocal(2027, 1, 10, 0, 0, 0.5);
    ASSERT_TRUE(m_Manager->ReplaceIfEnded());
    EXPECT_EQ(10000, Current()->Id);
    EXPECT_EQ(nullptr, m_Data->FindEntry(10000).Get());
    EXPECT_FALSE(m_Data->HasOwned(10000));
    EXPECT_TRUE(DailyMissionManager::HasNewDailyMission());
}

TEST_F(DailyMissionTest, AMissionEndsAtLocalMidnightAndTheWatcherReplacesItWithinASecond)
{
    SetLocal(2027, 1, 4, 23, 59, 30);
    m_Manager->Initialise();
    const Ref<DailyMission> drawn = Current();
    EXPECT_EQ(10001, drawn->Id);
    // The end counts as 23:59:59, not midnight, so 29 seconds remain at 23:59:30.
    EXPECT_EQ(29, drawn->SecondsRemaining());
    s_Expired.clear();
    s_Published.clear();
    m_Manager->add_Expired(DailyMissionManager::ExpiredHandler(&NoteExpired));
    // Kept in a variable because the same action is needed again at the end to take it off the
    // hub.
    const Game::Core::GameAction<Game::Missions::Daily::DailyMissionExpiredEvent> published(&NotePublished);
    Game::Core::TypeKeyedRegistry::Instance()->TryGet(published);

    // From 23:59:59 the mission counts as expired, yet it is not replaced until the date changes.
    // A draw made in that last second would still use the old day's seed and weekday, and so give
    // the same id again.
    struct Case
    {
        double second;
        bool expired;
        bool replaced;
    } cases[] = {{58.5, false, false}, {59.0, true, false}, {59.9, true, false}};
    for (const Case& c : cases)
    {
        SetLocal(2027, 1, 4, 23, 59, c.second);
        EXPECT_EQ(c.expired, drawn->IsExpired()) << c.second;
        EXPECT_EQ(c.replaced, m_Manager->ReplaceIfEnded()) << c.second;
    }
    EXPECT_TRUE(s_Expired.empty());

    // The watcher looks once a second of game time.
    m_Manager->Start();
    SetLocal(2027, 1, 5, 0, 0, 0.2);
    // Twelve frames of 0.1 seconds cover a little more than the one second between two looks, and
    // the loop stops as soon as the record changes.
    for (int frame = 0; frame < 12 && Current().Get() == drawn.Get(); ++frame)
    {
        // The wall clock and the game time advance together: the first decides whether the day has
        // ended, the second when the watcher wakes.
        AdvanceSeconds(0.1);
        m_Loop.Frame(0.1);
    }
    ASSERT_NE(drawn.Get(), Current().Get());
    EXPECT_EQ(10002, Current()->Id);
    // Exactly one id in each list, so the expiry was raised once, for the old mission and not for
    // its successor.
    EXPECT_EQ(std::vector<int32_t>{10001}, s_Expired);
    EXPECT_EQ(std::vector<int32_t>{10001}, s_Published) << "the hub hears of the ended mission too";
    EXPECT_FALSE(Current()->IsExpired());
    Game::Core::TypeKeyedRegistry::Instance()->TryRemove(published);
}

// The hub's language message gives the daily side mission the description in the new
// language; once the manager is gone it listens no more.
TEST_F(DailyMissionTest, TheLanguageMessageRewritesTheDailyObjectiveUntilTheManagerGoes)
{
    using Game::Core::LanguageChangedMessage;
    const Ref<Game::Core::TypeKeyedRegistry> hub = Game::Core::TypeKeyedRegistry::Instance();
    ASSERT_TRUE(hub->HasEntry<LanguageChangedMessage>()) << "the manager listens from its wake";
    hub->TryInvoke(ScriptRuntime::New<LanguageChangedMessage>(0));
    EXPECT_EQ(nullptr, Current().Get()) << "nothing before the manager is initialised";

    m_Manager->Initialise();
    const Ref<MissionDefinition> daily = m_List->GetMission(Current()->Id);
    ASSERT_NE(nullptr, daily.Get());
    const std::string description = DailyMissionText::Description(*Current().Get());
    // A planted text, so the check below can pass only if the message really rewrote the
    // objective.
    daily->objective = Text("stale");
    hub->TryInvoke(ScriptRuntime::New<LanguageChangedMessage>(1));
    EXPECT_EQ(description, Utf8(daily->objective));

    NuvroEngine::Object::DestroyImmediate(m_Manager->gameObject().Get());
    // Cleared because the object is gone; TearDown then skips destroying it a second time.
    m_Manager = nullptr;
    // The manager was the one listener for this message in the fixture, so the hub's entry
    // disappears with it. Another listener added to the fixture would make this check fail.
    EXPECT_FALSE(hub->HasEntry<LanguageChangedMessage>());
}

TEST_F(DailyMissionTest, TheBadgeShowsOnlyForAMissionNeitherStartedNorFinished)
{
    EXPECT_FALSE(DailyMissionManager::HasNewDailyMission()) << "no mission";
    m_Manager->Initialise();
    const int32_t id = Current()->Id;
    EXPECT_TRUE(DailyMissionManager::HasNewDailyMission());
    EXPECT_FALSE(DailyMissionManager::IsDailyMissionFinished());
    m_Data->GetOrCreateEntry(id, 0);
    EXPECT_FALSE(DailyMissionManager::HasNewDailyMission());
    // The entry is removed before the finished record is added, so each of the two is seen to hide
    // the badge on its own.
    m_Data->RemoveEntry(id);
    Finish(id);
    EXPECT_FALSE(DailyMissionManager::HasNewDailyMission());
    EXPECT_TRUE(DailyMissionManager::IsDailyMissionFinished());
}

TEST_F(DailyMissionTest, TodaysClaimedMissionIsNeverReplacedOnTheSameDay)
{
    SetLocal(2027, 1, 4, 23, 59, 0);
    m_Manager->Initialise();
    const Ref<DailyMission> claimed = Current();
    Finish(claimed->Id);
    // Both ways of drawing must refuse, the forced one too, before it drops anything; otherwise
    // the day's reward could be claimed twice.
    m_Manager->ForceNewDailyMission();
    m_Manager->PickDailyMission();
    EXPECT_EQ(claimed.Get(), Current().Get());
    EXPECT_TRUE(DailyMissionManager::IsDailyMissionFinished());

    // A reload in the day's last second keeps it with its finished record.
    SetLocal(2027, 1, 4, 23, 59, 59.5);
    ASSERT_TRUE(claimed->IsExpired());
    m_Data->Save();
    // Dropping the singleton makes the next Instance read the save again. The claimed record is
    // then a different object, so the checks compare ids and not pointers.
    PlayerData::ResetStatics();
    m_Data = PlayerData::Instance();
    ASSERT_NE(nullptr, m_Data->get_CurrentDailyMission().Get());
    EXPECT_EQ(claimed->Id, m_Data->get_CurrentDailyMission()->Id);
    EXPECT_TRUE(m_Data->HasOwned(claimed->Id));

    // After midnight the next day's mission replaces it.
    SetLocal(2027, 1, 5, 0, 0, 0.5);
    ASSERT_TRUE(m_Manager->ReplaceIfEnded());
    EXPECT_EQ(10002, Current()->Id);
}

TEST_F(DailyMissionTest, ASavedMissionKeepsItsContentAndOneFromTheFutureIsDroppedAtLoad)
{
    m_Manager->Initialise();
    // A character battle has the most content to save: a task, a battle rule and a team of three.
    // The loop moves on a day at a time until one is drawn, and the assertion after it fails if
    // eight further days bring none.
    for (int day = 0; day < 8 && Current()->Kind != DailyMissionKind::kCharacterBattle; ++day)
    {
        AdvanceSeconds(86400.0);
        DrawFresh();
    }
    ASSERT_EQ(DailyMissionKind::kCharacterBattle, Current()->Kind);
    const std::string shape = Shape(*Current().Get());
    m_Data->Save();
    PlayerData::ResetStatics();
    m_Data = PlayerData::Instance();
    ASSERT_NE(nullptr, m_Data->get_CurrentDailyMission().Get());
    EXPECT_EQ(shape, Shape(*m_Data->get_CurrentDailyMission().Get()));

    // The device clock set back a day: the saved mission lies in the future.
    const int32_t id = Current()->Id;
    // An entry and a finished record are saved along with the mission, so the load can be seen to
    // remove both together with it.
    m_Data->GetOrCreateEntry(id, 0);
    Finish(id);
    m_Data->Save();
    AdvanceSeconds(-86400.0);
    PlayerData::ResetStatics();
    m_Data = PlayerData::Instance();
    EXPECT_EQ(nullptr, m_Data->get_CurrentDailyMission().Get());
    EXPECT_EQ(nullptr, m_Data->FindEntry(id).Get());
    EXPECT_FALSE(m_Data->HasOwned(id));
}

TEST_F(DailyMissionTest, ACopyOfTheRecordHoldsCopiesOfItsContent)
{
    m_Manager->Initialise();
    for (int day = 0; day < 8 && Current()->Kind != DailyMissionKind::kCharacterBattle; ++day)
    {
        AdvanceSeconds(86400.0);
        DrawFresh();
    }
    const Ref<DailyMission> mission = Current();
    ASSERT_EQ(DailyMissionKind::kCharacterBattle, mission->Kind);
    // Added by hand so that the list has something to copy; the copy must hold a new object that
    // is still a PendingReward.
    mission->FigureRewards->Add(Ref<ScriptRuntime::Object>(ScriptRuntime::New<Game::Figures::PendingReward>().Get()));
    const Ref<DailyMission> copy = mission->Copy();
    EXPECT_EQ(Shape(*mission.Get()), Shape(*copy.Get()));
    // The times are compared separately because Shape leaves them out. The pointer checks below
    // then show that equal content does not mean shared content: a change to the copy must not
    // reach the original.
    EXPECT_EQ(mission->AssignedAt, copy->AssignedAt);
    EXPECT_EQ(mission->EndTime, copy->EndTime);
    EXPECT_NE(mission->Task.Get(), copy->Task.Get());
    EXPECT_NE(mission->BattleRule.Get(), copy->BattleRule.Get());
    EXPECT_NE((*mission->OpponentTeam)[0].Get(), (*copy->OpponentTeam)[0].Get());
    ASSERT_EQ(1, copy->FigureRewards->Count());
    EXPECT_NE((*mission->FigureRewards)[0].Get(), (*copy->FigureRewards)[0].Get());
    EXPECT_NE(nullptr, dynamic_cast<Game::Figures::PendingReward*>((*copy->FigureRewards)[0].Get()));
}

TEST_F(DailyMissionTest, TheMissionListBuildsTheSideMissionOfEachKind)
{
    m_Manager->Initialise();
    bool seen[3] = {false, false, false};
    for (int day = 0; day < 40; ++day)
    {
        // The clock moves before the draw, so the forty days start on 5 January.
        AdvanceSeconds(86400.0);
        const Ref<DailyMission> mission = DrawFresh();
        const Ref<MissionDefinition> built = m_List->GetMission(mission->Id);
        ASSERT_NE(nullptr, built.Get());
        seen[mission->Kind] = true;
        SCOPED_TRACE(mission->Kind);
        EXPECT_TRUE(built->daily);
        EXPECT_EQ(Game::Missions::MissionCategory::kSide, built->category);
        EXPECT_TRUE(built->textOnly);
        EXPECT_FALSE(built->announceCompletion);
        EXPECT_EQ(mission->CoinReward, built->coinReward);
        EXPECT_EQ(DailyMissionText::Description(*mission.Get()), Utf8(built->objective));
        if (mission->Kind == DailyMissionKind::kFigureDelivery)
        {
            EXPECT_EQ(Game::Missions::MissionKind::kCollectRequirements, built->kind);
            ASSERT_EQ(1, built->RequirementCount());
            // The list must not share the record's requirement, or a change to the runtime mission
            // would alter the saved daily mission.
            EXPECT_NE(mission->Requirement.Get(), (*built->requirements)[0].Get()) << "the mission list holds its own copy";
            EXPECT_EQ(0, built->TaskCount());
        }
        else
        {
            EXPECT_EQ(Game::Missions::MissionKind::kTaskList, built->kind);
            ASSERT_EQ(1, built->TaskCount());
            EXPECT_EQ(mission->Kind == DailyMissionKind::kCharacterBattle, built->useOpponentTeam);
            // The array of rules exists for both kinds and is merely empty for tagged opponents,
            // so its length can be read without a null test.
            EXPECT_EQ(mission->Kind == DailyMissionKind::kCharacterBattle ? 1 : 0, built->battleRules->Length());
            if (mission->Kind == DailyMissionKind::kCharacterBattle)
            {
                EXPECT_EQ(3, built->opponentTeam->Count());
            }
        }
        // Ids repeat after seven days, so over forty days each comes up several times. Exactly one
        // runtime mission of the id shows that a new draw replaces the earlier one and does not
        // add a second.
        int32_t runtimeOfId = 0;
        for (const Ref<MissionDefinition>& runtime : *m_List->runtimeMissions.Get())
            runtimeOfId += runtime->id == mission->Id ? 1 : 0;
        EXPECT_EQ(1, runtimeOfId);
    }
    EXPECT_TRUE(seen[0] && seen[1] && seen[2]);
}

// Adds the English texts that the descriptions are built from. Its missions are made by hand and
// not drawn, so their wording does not depend on a date.
class DailyMissionTextTest : public DailyMissionTest
{
protected:
    void SetUp() override
    {
        DailyMissionTest::SetUp();
        m_Host.AddTable("EN", "Common",
                        "<texts><entry key='DailyMission_DefeatTagged'>Defeat {0} {1}</entry>"
                        "<entry key='DailyMission_Deliver'>Bring {0} {1} to {2}</entry>"
                        "<entry key='DailyMission_Character'>[{0}]</entry>"
                        "<entry key='Character1'>Ada</entry>"
                        "<entry key='Tag_Robot'>robot</entry><entry key='Tag_Robot_Plural'>robots</entry>"
                        "<entry key='FigureCategory_2'>Stone</entry></texts>");
        // The base SetUp installed the host with an empty Common table, so it is installed again
        // for these texts to apply.
        m_Host.Install();
    }
};

// Builds just what a description of this kind needs: the kind, the tag and the count.
Ref<DailyMission> Tagged(int32_t count)
{
    Ref<DailyMission> mission = ScriptRuntime::New<DailyMission>();
    mission->Kind = DailyMissionKind::kTaggedOpponents;
    Ref<MissionTask> task = ScriptRuntime::New<MissionTask>();
    task->taskKind = MissionTask::kDefeatTagged;
    task->opponentTag = Text("Robot");
    task->requiredCount = count;
    mission->Task = Ref<ScriptRuntime::Object>(task.Get());
    return mission;
}

Ref<DailyMission> Delivery(int32_t count, int32_t criteriaKind)
{
    Ref<DailyMission> mission = ScriptRuntime::New<DailyMission>();
    mission->Kind = DailyMissionKind::kFigureDelivery;
    mission->CharacterKey = Text("Character1");
    Ref<MissionRequirement> requirement = ScriptRuntime::New<MissionRequirement>();
    requirement->requirementKind = MissionRequirement::kFigure;
    requirement->requiredCount = count;
    // Both the tag and the value are filled in whatever the criteria kind is, so the kind alone
    // must decide which one the description uses. The value 2 leads to the text FigureCategory_2,
    // "Stone".
    requirement->figureCriteria = ScriptRuntime::New<Game::Missions::FigureCriteria>();
    requirement->figureCriteria->criteriaKind = criteriaKind;
    requirement->figureCriteria->tags = ScriptRuntime::NewArray<Ref<System::String>>(1);
    (*requirement->figureCriteria->tags)[0] = Text("Robot");
    requirement->figureCriteria->values = ScriptRuntime::NewArray<int32_t>(1);
    (*requirement->figureCriteria->values)[0] = 2;
    mission->Requirement = Ref<ScriptRuntime::Object>(requirement.Get());
    return mission;
}

TEST_F(DailyMissionTextTest, DescriptionsUseTheSingularOrPluralTagNameByTheCount)
{
    // The character's name passes through its own pattern, which turns "Ada" into "[Ada]". Only
    // tags have a plural text, so three figures of a category still read "Stone figure". Criteria
    // without a wording, and a battle without its rule, give fixed fallback texts.
    struct Case
    {
        const char* name;
        Ref<DailyMission> mission;
        const char* description;
    } cases[] = {
        {"one tagged opponent", Tagged(1), "Defeat 1 robot"},
        {"two tagged opponents", Tagged(2), "Defeat 2 robots"},
        {"one tagged figure", Delivery(1, Game::Missions::FigureCriteria::kHasTag), "Bring 1 robot to [Ada]"},
        {"two tagged figures", Delivery(2, Game::Missions::FigureCriteria::kHasTag), "Bring 2 robots to [Ada]"},
        {"figures of a category", Delivery(3, Game::Missions::FigureCriteria::kDefinitionValueA), "Bring 3 Stone figure to [Ada]"},
        {"figures of another criteria", Delivery(3, Game::Missions::FigureCriteria::kFigureId), DailyMissionText::kDeliveryFallbackText},
        {"a battle without its rule", ScriptRuntime::New<DailyMission>(), DailyMissionText::kBattleFallbackText},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.description, DailyMissionText::Description(*c.mission.Get())) << c.name;

    // The reserved kind has no description at all, not even a fallback. A token with a known
    // category is replaced, one without, such as [Type9], stays as written, and an unknown
    // category has an empty name.
    Ref<DailyMission> reserved = ScriptRuntime::New<DailyMission>();
    reserved->Kind = DailyMissionKind::kReserved;
    EXPECT_EQ("", DailyMissionText::Description(*reserved.Get()));
    EXPECT_EQ("Stone figure and [Type9]", DailyMissionText::ReplaceCategoryTokens("[Type2] and [Type9]"));
    EXPECT_EQ("", DailyMissionText::CategoryName(7));
}
} // namespace
