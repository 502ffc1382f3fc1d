#pragma once
// The scene-independent behaviour that moves the player's missions on. Progress reports
// under a key, the player data's completion and daily events and the battle's messages
// advance the entries of the matching kinds; an entry reaching its target is completed,
// and its completion sequence hands the rewards to the reward screen and claims it. Every
// handler walks the entries once and saves once when anything moved. Made on first use
// on a game object of its own; none once the application quits.

#include <cstdint>
#include <string>

#include "Game/Battle/BattleSetup.h"
#include "Game/Core/Services/GameMessages.h"
#include "Game/Figures/PlayerData.h"
#include "Game/Abilities/Shared/MissionEvents.h"
#include "Game/Missions/Model/MissionList.h"
#include "Platform/ScriptRuntime/ScriptCoroutine.h"
#include "Platform/ScriptRuntime/ScriptDelegate.h"
#include "ScriptApi/CoreModule/NovaBehaviour.h"

namespace Game::Missions
{
class MissionTracker : public NuvroEngine::NovaBehaviour
{
public:
    using RuleArray = MissionDefinition::RuleArray;
    using UnlockHandler = ScriptRuntime::Delegate<void(ScriptRuntime::Ref<System::String>)>;

    static constexpr const char* kHostName = "MissionTracker";
    static constexpr const char* kCompletionSound = "MissionComplete";
    static constexpr const char* kMissingMissionText = "MissionTracker: no mission of id {0}";
    static constexpr const char* kNotTaskListText = "MissionTracker: not a task-list mission";

    // The tracker, made when there is none; none while the application quits.
    static ScriptRuntime::Ref<MissionTracker> Instance();
    static void ResetStatics();
    static bool IsQuitting();

    void Awake();
    void OnDestroy();
    void OnApplicationQuit();

    // Adds the amount to every started, not completed entry whose mission counts the key.
    void ReportProgress(const std::string& key, int32_t amount);
    void ReportProgress(ScriptRuntime::Ref<System::String> key, int32_t amount);
    void AddProgress(const ScriptRuntime::Ref<MissionEntry>& entry, int32_t amount);
    void CompleteById(int32_t id, bool save);
    void CompleteIfActive(const ScriptRuntime::Ref<MissionEntry>& entry, bool save);
    // Plays the completion sound and starts the completion sequence; none without an entry.
    ScriptRuntime::Ref<NuvroEngine::Coroutine> Announce(int32_t id);
    ScriptRuntime::IEnumerator CompletionSequence(int32_t id);
    void TryCompleteTaskList(const ScriptRuntime::Ref<MissionDefinition>& mission, bool save);
    void RaiseUnlock(ScriptRuntime::Ref<System::String> text);
    void add_unlockRaised(const UnlockHandler& handler) { unlockRaised.Add(handler); }
    void remove_unlockRaised(const UnlockHandler& handler) { unlockRaised.Remove(handler); }

    // Whether the player's figures (the team when asked, else the collection) meet every
    // rule for the set-up; no rules pass.
    static bool RulesMet(const ScriptRuntime::Ref<RuleArray>& rules, const ScriptRuntime::Ref<Game::Battle::BattleSetup>& setup, bool useTeam);
    // Whether the figure may be picked: without criteria when its definition lets it join
    // a team and it is not defeated; with criteria when one of them holds and it is not
    // defeated.
    using FigureRequirementList = System::Collections::Generic::List<ScriptRuntime::Ref<Game::Battle::FigureRequirement>>;
    static bool IsFigureEligible(const ScriptRuntime::Ref<Game::Figures::FigureInstance>& figure, const ScriptRuntime::Ref<FigureRequirementList>& criteria);

    // The handlers of the player data's events and of the message hub.
    void OnMissionCompleted(int32_t id);
    void OnDailyMissionCompleted(int32_t id);
    void OnBattleEnded(ScriptRuntime::Ref<Game::Battle::BattleEndedMessage> message);
    void OnAbilityEffect(ScriptRuntime::Ref<AbilityEffectEvent> message);
    void OnTurnAction(ScriptRuntime::Ref<TurnActionEvent> message);
    void OnBattleObjectConsumed(ScriptRuntime::Ref<BattleObjectConsumedEvent> message);
    void OnFigureShown(ScriptRuntime::Ref<Game::Core::FigureSelectedMessage> message);

    static void Traverse(ScriptRuntime::Object* object, ScriptRuntime::ReferenceVisitor& visitor);

    ScriptRuntime::Event<ScriptRuntime::Ref<System::String>> unlockRaised;

private:
    ScriptRuntime::Ref<MissionList> List() const;
    // Adds to the entry's count and completes it at its target; true when it moved.
    void Advance(MissionEntry& entry, const MissionDefinition& mission, int32_t amount);
    // Advances every active entry by what the credit gives it for its mission (0 for none),
    // tells the player data of each entry moved and saves once when any moved; an entry
    // whose mission the list lacks is skipped.
    template<typename Credit>
    void AdvanceEntries(const MissionList& list, Credit&& credit);
    // Credits the id to the entry once: false when it was credited before.
    static bool CreditOnce(MissionEntry& entry, int32_t id);
    // Counts the tasks of the kind that pass the test on every task-list entry.
    template<typename Counts>
    void CountTasks(int32_t taskKind, bool raiseFirst, Counts&& counts);
    ScriptRuntime::IEnumerator UnlockAfterConversation(ScriptRuntime::Ref<System::String> text);
    void Listen(bool listen);

public:
    bool m_Listening;
    ScriptRuntime::Ref<Game::Figures::PlayerData> m_Player;
    // A claim already handed on for these ids: a second completion sequence of the same
    // mission does not claim or grant again.
    std::vector<int32_t> m_Claiming;
};
} // namespace Game::Missions
