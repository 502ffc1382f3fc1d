/*
 * Keeps one daily mission current: draws it, stores it in the player data, enters it in the
 * mission list and replaces it when its time runs out. Initialise loads the configuration and must
 * succeed before PickDailyMission does anything; the Watch coroutine then checks the end once a
 * second through ReplaceIfEnded. PickDailyMission seeds the shared random generator from the date,
 * lets Draw fill the mission and puts the generator back. The mission itself lives in the player
 * data, not here, and CurrentDailyMission reads it from there. Changed and Expired tell listeners
 * about a new, completed or ended mission.
 */
#include "Game/Missions/Daily/DailyMissionManager.h"

#include <chrono>
#include <string>
#include <vector>

#include "Game/Battle/BattleSetup.h"
#include "Game/Core/Services/TypeKeyedRegistry.h"
#include "Game/Figures/PlayerData.h"
#include "Game/Figures/PlayerDataSources.h"
#include "Game/Items/TraitItem.h"
#include "Game/Missions/Daily/DailyMissionText.h"
#include "Game/Missions/Daily/OpponentTeamMember.h"
#include "Game/Missions/Model/MissionDefinition.h"
#include "Game/Missions/Model/MissionListServices.h"
#include "Game/Story/Dialogue/CharacterDefinition.h"
#include "Platform/ScriptRuntime/RunObject.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/Coroutines.h"
#include "ScriptApi/CoreModule/Debug.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/Random.h"
#include "ScriptApi/CoreModule/Resources.h"

namespace Game::Missions::Daily
{
using Game::Figures::PlayerData;
using ScriptRuntime::Ref;

namespace
{
ScriptRuntime::RunObject<DailyMissionManager> s_ManagerInstance;
// Set when the application quits and cleared by ResetStatics alone; while it is set, Instance
// makes no new host object.
bool s_ManagerQuitting = false;
bool s_DebugRandomSeed = false;

constexpr int64_t kTicksPerDay = 24LL * 60 * 60 * System::DateTime::kTicksPerSecond;
// Days from 0001-01-01 to 1970-01-01.
constexpr int64_t kDaysToUnixEpoch = 719162;

// Milliseconds since the device started, as the tick count scripts read.
int32_t TickCount()
{
    const auto since = std::chrono::steady_clock::now().time_since_epoch();
    // The cast keeps the low 32 bits, so the value turns negative after about 24.8 days of running
    // and wraps. That does no harm to a seed, but it is no measure of elapsed time.
    return static_cast<int32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(since).count());
}

// The proleptic Gregorian year and day of the year (1 to 366) of a day count since
// 1970-01-01.
void YearAndDay(int64_t unixDays, int32_t& year, int32_t& dayOfYear)
{
    // Counts from 1 March of year 0, so that each counted year ends with February and the leap day
    // comes last. For 1970-01-01, day 0, z is 719468.
    const int64_t z = unixDays + 719468;
    // Eras are 400 years of 146097 days. The adjustment makes the division round down for negative
    // days too: z = -1 gives era -1, where plain division would give 0. Day 0 falls in era 4 with
    // doe 135080.
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const int64_t doe = z - era * 146097;
    // Takes out the leap days before dividing by 365: for doe 135080 that is (135080 - 92 + 3 - 0)
    // / 365 = 369.
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    // Months count from March as 0; 153 is the length of five months from March on. Day 306 of the
    // counted year gives mp 10, which is January.
    const int64_t mp = (5 * doy + 2) / 153;
    const int64_t month = mp < 10 ? mp + 3 : mp - 9;
    // January and February belong to the next calendar year: 369 + 1600 + 1 = 1970.
    const int64_t y = yoe + era * 400 + (month <= 2 ? 1 : 0);
    year = static_cast<int32_t>(y);
    // Days from 1 January of the year to the day.
    const int64_t jan1 = [y] {
        // 1 January lies in the counted year that began the March before, hence y - 1; the last
        // term of de, 306, is the distance from 1 March to 1 January. For 1970 the result is 0, so
        // day 0 becomes day 1 of the year.
        const int64_t yy = y - 1;
        const int64_t e = (yy >= 0 ? yy : yy - 399) / 400;
        const int64_t ye = yy - e * 400;
        const int64_t de = 365 * ye + ye / 4 - ye / 100 + (153 * 10 + 2) / 5;
        return e * 146097 + de - 719468;
    }();
    dayOfYear = static_cast<int32_t>(unixDays - jan1 + 1);
}

// Local time decides the date: the seed and whether a mission belongs to today.
int64_t LocalNow()
{
    return System::DateTime::Now().Ticks() + DailyMission::DebugTimeOffset();
}

// UTC is for the time a mission has left. Both clocks add the same debug offset, so they move
// together.
int64_t UtcNow()
{
    return System::DateTime::UtcNow().Ticks() + DailyMission::DebugTimeOffset();
}

void LogError(const std::string& text)
{
    NuvroEngine::Debug::LogError(System::String::New(text));
}

// An index drawn in [0, count); count must be above 0.
int32_t DrawIndex(int32_t count)
{
    return NuvroEngine::Random::Range(0, count);
}

// The list must not be empty; callers test it with HasKeys first.
Ref<System::String> DrawKey(DailyMissionConfig::StringList& keys)
{
    return keys[DrawIndex(keys.Count())];
}

bool HasKeys(const Ref<DailyMissionConfig::StringList>& keys)
{
    return keys.Get() != nullptr && keys->Count() > 0;
}

// The character draw: keys drawn without repetition until the catalogue knows one.
Ref<Game::Story::CharacterDefinition> DrawCharacter(DailyMissionConfig::StringList& keys)
{
    Game::Story::CharacterCatalog* catalog = Game::Story::CharacterCatalog::Installed();
    // Removes every key it draws from the caller's list, so pass a copy. The removal also ends the
    // loop: five keys take at most five draws. Without a catalogue all keys are used up and the
    // result is null.
    while (keys.Count() > 0)
    {
        const int32_t index = DrawIndex(keys.Count());
        const Ref<System::String> key = keys[index];
        keys.RemoveAt(index);
        if (catalog == nullptr || key.Get() == nullptr)
            continue;
        if (Ref<Game::Story::CharacterDefinition> found = catalog->FindByKey(key->ToUtf8()); found.Get() != nullptr)
            return found;
    }
    return nullptr;
}

// Missions hold their task, requirement, rule and opponents as plain objects; this gives the
// base-typed reference for them.
template<typename T>
Ref<ScriptRuntime::Object> AsObject(const Ref<T>& value)
{
    return Ref<ScriptRuntime::Object>(value.Get());
}
} // namespace

Ref<DailyMissionManager> DailyMissionManager::Instance()
{
    DailyMissionManager* stored = s_ManagerInstance.Get();
    // While quitting, a manager that still lives is returned and otherwise null, so callers
    // running at shutdown must accept null.
    if (s_ManagerQuitting)
        return stored != nullptr && stored->m_CachedPtr != nullptr ? Ref<DailyMissionManager>(stored) : nullptr;
    // The stored reference can outlast the engine object behind it; an empty m_CachedPtr is
    // treated like no manager at all.
    if (stored == nullptr || stored->m_CachedPtr == nullptr)
    {
        Ref<NuvroEngine::GameObject> host = ScriptRuntime::New<NuvroEngine::GameObject>(System::String::New(kHostName));
        host->AddComponent<DailyMissionManager>();
        // Awake, run by AddComponent, stores the new manager, which is why the static is read
        // again here.
        stored = s_ManagerInstance.Get();
    }
    return Ref<DailyMissionManager>(stored);
}

// Puts the statics and the debug clock back to their starting values, as if the program had just
// begun.
void DailyMissionManager::ResetStatics()
{
    s_ManagerInstance.Clear();
    s_ManagerQuitting = false;
    s_DebugRandomSeed = false;
    DailyMission::SetDebugTimeOffset(0);
}

void DailyMissionManager::Awake()
{
    // A later manager takes the place of an earlier one; OnDestroy allows for that.
    s_ManagerInstance.Set(Ref<DailyMissionManager>(this));
    NuvroEngine::Object::DontDestroyOnLoad(gameObject().Get());
    Game::Core::TypeKeyedRegistry::Instance()->TryGet(
        Game::Core::GameAction<Game::Core::LanguageChangedMessage>(Ref<DailyMissionManager>(this), &DailyMissionManager::OnLanguageMessage));
}

void DailyMissionManager::Start()
{
    StartCoroutine(Watch());
}

void DailyMissionManager::OnDestroy()
{
    // The player data listened to, never a new one made while the program ends.
    if (m_Player.Get() != nullptr)
        m_Player->remove_DailyMissionCompleted(PlayerData::DailyMissionCompletedHandler(Ref<DailyMissionManager>(this), &DailyMissionManager::OnDailyMissionCompleted));
    m_Player = nullptr;
    // The action must name the same object and method as the one given in Awake, or it would not
    // match.
    Game::Core::TypeKeyedRegistry::Instance()->TryRemove(
        Game::Core::GameAction<Game::Core::LanguageChangedMessage>(Ref<DailyMissionManager>(this), &DailyMissionManager::OnLanguageMessage));
    // Another manager may have taken the slot since; it must not be cleared away by this one's
    // end.
    if (s_ManagerInstance.Get() == this)
        s_ManagerInstance.Clear();
}

void DailyMissionManager::OnApplicationQuit()
{
    s_ManagerQuitting = true;
}

void DailyMissionManager::Initialise()
{
    if (initialised)
        return;
    // A configuration set beforehand is kept and nothing is loaded.
    if (config.Get() == nullptr)
        config = NuvroEngine::Resources::Load<DailyMissionConfig>(System::String::New(kConfigPath));
    // A program without the configuration has no daily missions.
    if (config.Get() == nullptr)
    {
        NuvroEngine::Debug::Log(System::String::New(kNoConfigText));
        // initialised stays false here, so a later call tries to load again.
        return;
    }
    // Set before the pick below, because PickDailyMission returns at once without it.
    initialised = true;
    const Ref<DailyMission> current = CurrentDailyMission();
    if (current.Get() != nullptr)
    {
        // A mission kept in the player data is entered in the list again and not redrawn.
        if (const Ref<MissionList> list = MissionListServices::InstalledList(); list.Get() != nullptr)
            list->AddDailyMission(current, System::String::New(DailyMissionText::Description(*current.Get())));
    }
    else
        PickDailyMission();
    // m_Player doubles as the mark that the handler is attached, so it is added once and OnDestroy
    // knows which player data to leave.
    if (m_Player.Get() == nullptr)
    {
        m_Player = PlayerData::Instance();
        m_Player->add_DailyMissionCompleted(PlayerData::DailyMissionCompletedHandler(Ref<DailyMissionManager>(this), &DailyMissionManager::OnDailyMissionCompleted));
    }
}

void DailyMissionManager::OnDailyMissionCompleted(int32_t)
{
    Changed.Invoke();
}

// The day of the year stays below 1000, so no two dates share a seed: 1 February 2024 gives 2024 *
// 1000 + 32 = 2024032.
int32_t DailyMissionManager::DateSeed(int64_t localTicks)
{
    int32_t year = 0;
    int32_t dayOfYear = 0;
    YearAndDay(localTicks / kTicksPerDay - kDaysToUnixEpoch, year, dayOfYear);
    return year * 1000 + dayOfYear;
}

// Sunday is 0 and Saturday 6: day 0 gives (0 + 1) % 7 = 1, Monday, and day 6 gives 0.
int32_t DailyMissionManager::Weekday(int64_t localTicks)
{
    // 0001-01-01 was a Monday.
    return static_cast<int32_t>((localTicks / kTicksPerDay + 1) % 7);
}

// A current mission not yet finished is replaced; one finished today is kept, so nobody gets a
// second mission on the same day. If the draw fails, the list and the player data stay as they
// were and Changed is not raised.
void DailyMissionManager::PickDailyMission()
{
    if (!initialised)
        return;
    NuvroEngine::Debug::Log(System::String::New(kPickText));
    if (const Ref<DailyMission> current = CurrentDailyMission(); current.Get() != nullptr && IsFinishedToday(*current.Get()))
    {
        NuvroEngine::Debug::Log(System::String::New(kKeptFinishedText));
        return;
    }
    // Either switch is enough. With a tick seed the day offset plays no part.
    const bool tickSeed = (config.Get() != nullptr && config->randomSeed) || s_DebugRandomSeed;
    const int64_t dayOffset = config.Get() != nullptr ? config->dayOffset : 0;
    // The generator is shared with the rest of the game: its state goes back once the draw
    // is done, so neither the date's sequence nor the draw reaches other features (a
    // seeded run of the game plays the same with or without a draw).
    const NuvroEngine::Random::State before = NuvroEngine::Random::state();
    // The same date gives the same sequence, and so the same mission while configuration and
    // catalogues are unchanged. An offset of 1 uses tomorrow's seed today.
    NuvroEngine::Random::InitState(tickSeed ? TickCount() : DateSeed(LocalNow() + dayOffset * kTicksPerDay));

    Ref<DailyMission> mission = ScriptRuntime::New<DailyMission>();
    // Seven ids, one per weekday, so an id comes back after a week.
    mission->Id = DailyMission::kFirstId + Weekday(System::DateTime::Now().Ticks());
    const bool drawn = Draw(*mission.Get());
    if (drawn)
    {
        const std::string description = DailyMissionText::Description(*mission.Get());
        NuvroEngine::Debug::Log(System::String::New(kDrawnText + std::to_string(mission->Kind) + ": " + description));
        if (const Ref<MissionList> list = MissionListServices::InstalledList(); list.Get() != nullptr)
            list->AddDailyMission(mission, System::String::New(description));
        PlayerData::Instance()->SetCurrentDailyMission(mission);
    }
    // No return may be placed between InitState and this line, or the rest of the game would go on
    // with the date's sequence.
    NuvroEngine::Random::set_state(before);
    // Raised after the generator is restored, so a listener that draws numbers uses the game's own
    // sequence.
    if (drawn)
        Changed.Invoke();
}

// The order and number of draws are part of the result: adding, removing or moving one changes the
// mission of every seeded date. On false the mission may be half filled and has to be dropped.
bool DailyMissionManager::Draw(DailyMission& mission)
{
    // Kinds in ascending order; the reserved kind is drawn again.
    do
        mission.Kind = DrawIndex(DailyMissionKind::kCount);
    while (mission.Kind == DailyMissionKind::kReserved);

    // Past this check config is known to be set, and the code below uses it without asking again.
    const Ref<DailyMissionTemplate> chosen = config.Get() != nullptr ? config->PickTemplate(mission.Kind) : nullptr;
    if (chosen.Get() == nullptr)
    {
        LogError(kNoTemplateText + std::to_string(mission.Kind));
        return false;
    }
    mission.Difficulty = chosen->difficulty;

    std::vector<int32_t> categories;
    // The last category is left out, so the draw covers 0 to kCategoryCount - 2.
    for (int32_t category = 0; category < DailyMissionText::kCategoryCount - 1; ++category)
        categories.push_back(category);
    // A list of its own, which DrawCharacter may empty without harming the pools.
    const Ref<DailyMissionConfig::StringList> keys = config->AllCharacterKeys();
    const auto drawCategory = [&categories] { return categories[static_cast<size_t>(DrawIndex(static_cast<int32_t>(categories.size())))]; };
    // A list the kind needs is empty (no tags, no eligible figure): the draw is abandoned
    // with a line in the log, as for a kind without a template but not as an error, since
    // a bundle may hold no figure a daily battle can name.
    const auto abandon = [&mission] {
        NuvroEngine::Debug::Log(System::String::New(kEmptyListText + std::to_string(mission.Kind)));
        return false;
    };
    const auto eligibleFigures = [this] {
        std::vector<Ref<Game::Figures::FigureDefinition>> eligible;
        for (const Ref<Game::Figures::FigureDefinition>& figure : Game::Figures::PlayerDataSources::Current().AllFigures())
            if (figure.Get() != nullptr && IsFigureEligible(*figure.Get()))
                eligible.push_back(figure);
        return eligible;
    };

    if (mission.Kind == DailyMissionKind::kFigureDelivery)
    {
        Ref<MissionRequirement> requirement = ScriptRuntime::New<MissionRequirement>();
        requirement->requirementKind = MissionRequirement::kFigure;
        requirement->figureCriteria = ScriptRuntime::New<FigureCriteria>();
        // Even chance between a figure with a drawn tag and one of a drawn category.
        if (DrawIndex(2) == 1)
        {
            if (!HasKeys(config->figureTags))
                return abandon();
            requirement->figureCriteria->criteriaKind = FigureCriteria::kHasTag;
            requirement->figureCriteria->tags = ScriptRuntime::NewArray<Ref<System::String>>(1);
            (*requirement->figureCriteria->tags)[0] = DrawKey(*config->figureTags.Get());
        }
        else
        {
            requirement->figureCriteria->criteriaKind = FigureCriteria::kDefinitionValueA;
            requirement->figureCriteria->values = ScriptRuntime::NewArray<int32_t>(1);
            (*requirement->figureCriteria->values)[0] = drawCategory();
        }
        requirement->requiredCount = chosen->countRange.Random();
        // The character is optional for a delivery: when none is found the mission stands without
        // a CharacterKey.
        if (const Ref<Game::Story::CharacterDefinition> character = DrawCharacter(*keys.Get()); character.Get() != nullptr)
            mission.CharacterKey = character->idText;
        mission.Requirement = AsObject(requirement);
    }
    else if (mission.Kind == DailyMissionKind::kTaggedOpponents)
    {
        if (!HasKeys(config->opponentTags))
            return abandon();
        Ref<MissionTask> task = ScriptRuntime::New<MissionTask>();
        task->taskKind = MissionTask::kDefeatTagged;
        task->opponentTag = DrawKey(*config->opponentTags.Get());
        task->requiredCount = chosen->countRange.Random();
        mission.Task = AsObject(task);
    }
    else if (const Ref<Game::Story::CharacterDefinition> character = DrawCharacter(*keys.Get()); character.Get() != nullptr)
    {
        // Found once and used for both the rule and the opponents; an empty list has to be caught
        // here, since DrawIndex needs a count above 0.
        const std::vector<Ref<Game::Figures::FigureDefinition>> eligible = eligibleFigures();
        if (eligible.empty())
            return abandon();
        Ref<MissionTask> task = ScriptRuntime::New<MissionTask>();
        task->taskKind = MissionTask::kDefeatOpponent;
        task->opponentKey = character->idText;
        task->requiredCount = 1;
        Ref<Game::Battle::TeamRequirement> rule = ScriptRuntime::New<Game::Battle::TeamRequirement>();
        // One chance in three each: 1 asks for a figure tag, 2 for one eligible figure by id, and
        // 0 for a category.
        const int32_t ruleDraw = DrawIndex(3);
        if (ruleDraw == 1)
        {
            if (!HasKeys(config->figureTags))
                return abandon();
            rule->m_Kind = 1;
            rule->m_CountComparison = 0;
            rule->m_Count = 3;
            rule->m_Key = DrawKey(*config->figureTags.Get());
        }
        else if (ruleDraw == 2)
        {
            rule->m_Kind = 0;
            rule->m_CountComparison = 3;
            rule->m_Count = 1;
            rule->m_Value = eligible[static_cast<size_t>(DrawIndex(static_cast<int32_t>(eligible.size())))]->Id;
        }
        else
        {
            rule->m_Kind = 6;
            rule->m_CountComparison = 0;
            rule->m_Count = 3;
            rule->m_Value = drawCategory();
        }
        mission.OpponentTeam = ScriptRuntime::NewArray<Ref<ScriptRuntime::Object>>(3);
        const Ref<DailyOpponentSettings> settings = chosen->opponentSettings;
        for (int32_t i = 0; i < 3; ++i)
        {
            Ref<OpponentTeamMember> member = ScriptRuntime::New<OpponentTeamMember>();
            // Drawn with repetition, so the same figure can stand in the team two or three times.
            member->figureId = eligible[static_cast<size_t>(DrawIndex(static_cast<int32_t>(eligible.size())))]->Id;
            // A template without opponent settings gives fixed values, level 1 and second number
            // -1, in place of the ranges.
            member->level = settings.Get() != nullptr ? settings->levelRange.Random() : 1;
            member->ApplyLevel();
            member->secondNumber = settings.Get() != nullptr ? settings->secondRange.Random() : -1;
            NuvroEngine::Debug::Log(System::String::New("DailyMissionManager: opponent " + std::to_string(member->figureId) + " at level " + std::to_string(member->level)));
            (*mission.OpponentTeam)[i] = AsObject(member);
        }
        mission.Task = AsObject(task);
        mission.BattleRule = AsObject(rule);
    }

    // The options below add to these sums, so they start from zero.
    mission.CoinReward = 0;
    mission.SecondCurrencyReward = 0;
    if (chosen->rewardOptions.Get() != nullptr)
        for (int32_t i = 0; i < chosen->rewardOptions->Length(); ++i)
        {
            const DailyRewardOption* option = (*chosen->rewardOptions)[i].Get();
            if (option == nullptr)
                continue;
            if (option->rewardType == DailyRewardOption::kCurrency)
            {
                // Amounts of one currency add up, 50 and 30 making 80, and other currency numbers
                // are passed over. Among item options the last accepted one wins, while figure
                // rewards are all collected.
                if (option->currency == 0)
                    mission.CoinReward += option->amount;
                else if (option->currency == 1)
                    mission.SecondCurrencyReward += option->amount;
            }
            else if (option->rewardType == DailyRewardOption::kItem)
            {
                // Daily item rewards are figure items only.
                if (option->itemId >= 0 && dynamic_cast<const Game::Items::TraitItem*>(Game::Figures::PlayerDataSources::Current().GetItem(option->itemId).Get()) != nullptr)
                    mission.RewardItemId = option->itemId;
            }
            else if (option->rewardType == DailyRewardOption::kFigure)
                mission.FigureRewards->Add(option->figureReward);
        }
    return true;
}

// On an unchanged date the seed is the same too, so a really different mission needs one of the
// random seed switches.
void DailyMissionManager::ForceNewDailyMission()
{
    NuvroEngine::Debug::Log(System::String::New(kForceText));
    if (const Ref<DailyMission> current = CurrentDailyMission(); current.Get() != nullptr && IsFinishedToday(*current.Get()))
    {
        NuvroEngine::Debug::Log(System::String::New(kKeptFinishedText));
        return;
    }
    // Cleared before the pick, so a failed draw leaves no daily mission at all.
    if (CurrentDailyMission().Get() != nullptr)
        PlayerData::Instance()->SetCurrentDailyMission(nullptr);
    PickDailyMission();
}

// True means that the old mission has ended and was removed, even if no new one could be drawn.
bool DailyMissionManager::ReplaceIfEnded()
{
    const Ref<DailyMission> current = CurrentDailyMission();
    if (current.Get() == nullptr || current->TicksRemaining(UtcNow()) > 0)
        return false;
    // Both notices go out before the player data is cleared, so listeners still find the ended
    // mission as the current one.
    Expired.Invoke(current);
    Game::Core::TypeKeyedRegistry::Instance()->TryInvoke(ScriptRuntime::New<DailyMissionExpiredEvent>(current));
    // Clearing also keeps PickDailyMission from taking the ended mission for one finished today
    // and refusing to draw.
    PlayerData::Instance()->SetCurrentDailyMission(nullptr);
    PickDailyMission();
    return true;
}

ScriptRuntime::IEnumerator DailyMissionManager::Watch()
{
    for (;;)
    {
        // Checked before the first wait, so a mission that ended while the game was closed does
        // not wait a second longer.
        ReplaceIfEnded();
        co_yield ScriptRuntime::New<NuvroEngine::WaitForSeconds>(1.0f);
    }
}

// The list holds the description as finished text, which does not follow the language by itself;
// it is built again from the mission.
void DailyMissionManager::OnLanguageChanged()
{
    const Ref<DailyMission> current = CurrentDailyMission();
    const Ref<MissionList> list = MissionListServices::InstalledList();
    if (!initialised || current.Get() == nullptr || list.Get() == nullptr)
        return;
    if (const Ref<MissionDefinition> definition = list->GetMission(current->Id); definition.Get() != nullptr)
        definition->objective = System::String::New(DailyMissionText::Description(*current.Get()));
}

void DailyMissionManager::OnLanguageMessage(Ref<Game::Core::LanguageChangedMessage>)
{
    OnLanguageChanged();
}

Ref<DailyMission> DailyMissionManager::CurrentDailyMission()
{
    // Asking never makes the player data: before it is read there is no daily mission.
    return PlayerData::HasInstance() ? PlayerData::Instance()->get_CurrentDailyMission() : nullptr;
}

// Looks at the id alone, without the day; IsFinishedToday adds that.
bool DailyMissionManager::IsDailyMissionFinished()
{
    const Ref<DailyMission> current = CurrentDailyMission();
    return current.Get() != nullptr && PlayerData::Instance()->HasOwned(current->Id);
}

// New means that the player data has neither a record of the mission nor its completion.
bool DailyMissionManager::HasNewDailyMission()
{
    const Ref<DailyMission> current = CurrentDailyMission();
    if (current.Get() == nullptr)
        return false;
    const Ref<PlayerData> player = PlayerData::Instance();
    return !player->HasRecord(current->Id) && !player->HasOwned(current->Id);
}

// Ids repeat weekly, so owning the id does not prove that today's mission is done; the assignment
// must also fall on the current local day.
bool DailyMissionManager::IsFinishedToday(const DailyMission& mission)
{
    return mission.AssignedAt / kTicksPerDay == LocalNow() / kTicksPerDay && PlayerData::Instance()->HasOwned(mission.Id);
}

// Exclusion by id comes before the figure's own flags, and both flags are required. A missing list
// excludes nothing.
bool DailyMissionManager::IsFigureEligible(const Game::Figures::FigureDefinition& figure) const
{
    if (config.Get() != nullptr && config->excludedFigureIds.Get() != nullptr)
        for (int32_t excluded : *config->excludedFigureIds.Get())
            if (excluded == figure.Id)
                return false;
    return figure.FlagA() && figure.FlagB();
}

bool DailyMissionManager::get_debugRandomSeed()
{
    return s_DebugRandomSeed;
}

void DailyMissionManager::set_debugRandomSeed(bool value)
{
    s_DebugRandomSeed = value;
}

// The two events are not registered as fields below, so the objects their handlers refer to are
// reported here; config and m_Player are registered.
void DailyMissionManager::Traverse(ScriptRuntime::Object* object, ScriptRuntime::ReferenceVisitor& visitor)
{
    auto* manager = static_cast<DailyMissionManager*>(object);
    manager->Changed.VisitReferences(visitor);
    manager->Expired.VisitReferences(visitor);
}
} // namespace Game::Missions::Daily

NUVRO_SCRIPT_CLASS(Game::Missions::Daily::DailyMissionExpiredEvent, Game::Core::GameMessage, "Game.Missions.dll", "Game.Missions", "DailyMissionExpiredEvent")
{
    using Game::Missions::Daily::DailyMissionExpiredEvent;
    c.Field("Mission", &DailyMissionExpiredEvent::Mission);
    c.Method("ctor", &DailyMissionExpiredEvent::ctor);
}

NUVRO_SCRIPT_CLASS(Game::Missions::Daily::DailyMissionManager, NuvroEngine::NovaBehaviour, "Game.Missions.dll", "Game.Missions", "DailyMissionManager")
{
    using Game::Missions::Daily::DailyMissionManager;
    // Runtime state, not settings: marked as not serialized, so it is not saved with the component
    // and Initialise has to set it up.
    c.Field("initialised", &DailyMissionManager::initialised, ScriptRuntime::kFieldPrivate | ScriptRuntime::kFieldNotSerialized);
    c.Field("config", &DailyMissionManager::config, ScriptRuntime::kFieldPrivate | ScriptRuntime::kFieldNotSerialized);
    c.Field("m_Player", &DailyMissionManager::m_Player, ScriptRuntime::kFieldPrivate | ScriptRuntime::kFieldNotSerialized);
    c.Traverse(&DailyMissionManager::Traverse);
    c.Method("Awake", &DailyMissionManager::Awake);
    c.Method("Start", &DailyMissionManager::Start);
    c.Method("OnDestroy", &DailyMissionManager::OnDestroy);
    c.Method("OnApplicationQuit", &DailyMissionManager::OnApplicationQuit);
    c.Method("Initialise", &DailyMissionManager::Initialise);
    c.Method("PickDailyMission", &DailyMissionManager::PickDailyMission);
    c.Method("ForceNewDailyMission", &DailyMissionManager::ForceNewDailyMission);
    c.Method("Watch", &DailyMissionManager::Watch);
    c.Method("OnLanguageChanged", &DailyMissionManager::OnLanguageChanged);
    c.Method("OnLanguageMessage", &DailyMissionManager::OnLanguageMessage);
    c.Method("OnDailyMissionCompleted", &DailyMissionManager::OnDailyMissionCompleted);
    c.Method("get_debugRandomSeed", &DailyMissionManager::get_debugRandomSeed);
    c.Method("set_debugRandomSeed", &DailyMissionManager::set_debugRandomSeed);
}
