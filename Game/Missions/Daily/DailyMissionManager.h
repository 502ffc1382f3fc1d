#pragma once
// The scene-independent behaviour behind the daily missions. It loads the configuration,
// draws the day's mission on the engine's generator seeded by the local date (year x 1000
// + day of the year), so every device with the same configuration draws the same mission
// on the same day, hands it to the mission list and the player data, and replaces it once
// the local day it was drawn on has ended. The day's record lives in the player data; the
// manager holds none. Made on first use on a game object of its own; none once the
// application quits.

#include <cstdint>
#include <string>

#include "Game/Core/Services/GameMessages.h"
#include "Game/Figures/FigureDefinition.h"
#include "Game/Figures/PlayerData.h"
#include "Game/Missions/Daily/DailyMissionConfig.h"
#include "Game/Missions/MissionRecords.h"
#include "Platform/ScriptRuntime/ScriptCoroutine.h"
#include "Platform/ScriptRuntime/ScriptDelegate.h"
#include "ScriptApi/CoreModule/NovaBehaviour.h"

namespace Game::Missions::Daily
{
// Published on the message hub when the watcher drops a daily mission whose day has ended:
// the ended record, before the next one is drawn.
class DailyMissionExpiredEvent : public Game::Core::GameMessage
{
public:
    void ctor(ScriptRuntime::Ref<DailyMission> mission) { Mission = std::move(mission); }
    ScriptRuntime::Ref<DailyMission> Mission;
};

class DailyMissionManager : public NuvroEngine::NovaBehaviour
{
public:
    using ExpiredHandler = ScriptRuntime::Delegate<void(ScriptRuntime::Ref<DailyMission>)>;
    using ChangedHandler = ScriptRuntime::Delegate<void()>;

    static constexpr const char* kHostName = "DailyMissionManager";
    static constexpr const char* kConfigPath = "Missions/DailyMissionConfig";
    static constexpr const char* kNoConfigText = "DailyMissionManager: no daily mission configuration";
    static constexpr const char* kPickText = "DailyMissionManager: drawing the daily mission";
    static constexpr const char* kForceText = "DailyMissionManager: drawing a new daily mission";
    static constexpr const char* kNoTemplateText = "DailyMissionManager: no template of kind ";
    static constexpr const char* kEmptyListText = "DailyMissionManager: nothing to draw from for kind ";
    static constexpr const char* kKeptFinishedText = "DailyMissionManager: today's daily mission is finished; no new draw";
    static constexpr const char* kDrawnText = "DailyMissionManager: drawn kind ";

    // The manager, made when there is none; none while the application quits.
    static ScriptRuntime::Ref<DailyMissionManager> Instance();
    static void ResetStatics();

    void Awake();
    void Start();
    void OnDestroy();
    void OnApplicationQuit();

    // Loads the configuration once, hands a saved mission to the mission list again or
    // draws one, and raises Changed whenever the player claims the daily mission. Without
    // a configuration nothing is drawn.
    void Initialise();
    // The generator; nothing before Initialise.
    void PickDailyMission();
    // Drops the current mission (its entry and finished record go with it) and draws.
    void ForceNewDailyMission();
    // One look of the watcher: an ended mission is raised as expired, dropped and
    // replaced. True when it replaced one.
    bool ReplaceIfEnded();
    ScriptRuntime::IEnumerator Watch();
    // The mission list's definition of the daily id takes the record's description again;
    // the manager listens for the hub's language message from its Awake to its OnDestroy.
    void OnLanguageChanged();
    void OnLanguageMessage(ScriptRuntime::Ref<Game::Core::LanguageChangedMessage> message);

    static ScriptRuntime::Ref<DailyMission> CurrentDailyMission();
    // Whether the current mission was claimed (a finished record of its id exists).
    static bool IsDailyMissionFinished();
    // Whether the current mission is waiting to be started: no entry and no finished
    // record of its id.
    static bool HasNewDailyMission();
    bool IsFigureEligible(const Game::Figures::FigureDefinition& figure) const;

    void add_Changed(const ChangedHandler& handler) { Changed.Add(handler); }
    void remove_Changed(const ChangedHandler& handler) { Changed.Remove(handler); }
    void add_Expired(const ExpiredHandler& handler) { Expired.Add(handler); }
    void remove_Expired(const ExpiredHandler& handler) { Expired.Remove(handler); }

    static bool get_debugRandomSeed();
    static void set_debugRandomSeed(bool value);
    // The debug shift of the daily clock, in ticks.
    static int64_t get_debugTimeOffset() { return DailyMission::DebugTimeOffset(); }
    static void set_debugTimeOffset(int64_t ticks) { DailyMission::SetDebugTimeOffset(ticks); }

    // The seed of a draw at the local moment (ticks): year x 1000 + day of the year.
    static int32_t DateSeed(int64_t localTicks);
    // The weekday of the local moment, Sunday 0.
    static int32_t Weekday(int64_t localTicks);

    static void Traverse(ScriptRuntime::Object* object, ScriptRuntime::ReferenceVisitor& visitor);

    ScriptRuntime::Event<> Changed;
    ScriptRuntime::Event<ScriptRuntime::Ref<DailyMission>> Expired;
    bool initialised;
    ScriptRuntime::Ref<DailyMissionConfig> config;
    ScriptRuntime::Ref<Game::Figures::PlayerData> m_Player;

    // Raises Changed when the player claims the daily mission.
    void OnDailyMissionCompleted(int32_t id);
    // Whether the mission was drawn on today's local date and has been claimed: a draw
    // must not replace it, or today's mission could be claimed twice.
    static bool IsFinishedToday(const DailyMission& mission);

private:
    // The draw's steps after the seed; false when the draw is abandoned.
    bool Draw(DailyMission& mission);
};
} // namespace Game::Missions::Daily
