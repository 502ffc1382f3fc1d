/*
 * Moves the player's active missions forward when battles, abilities, turns, pickups, shown
 * figures or other completed missions are reported, and finishes those that reach their goal.
 * Awake subscribes the handlers through Listen; they pass their filters to AdvanceEntries or
 * CountTasks, which change the counters and save once after the loop. Reaching a goal marks the
 * entry as met; if the mission announces its completion, CompletionSequence then shows the rewards
 * and claims the entry. Counters live in the player data's entries and goals in the installed
 * MissionList, joined by mission id. RulesMet and IsFigureEligible only answer questions about
 * figures and battles.
 */
#include "Game/Missions/Tracking/MissionTracker.h"

#include <algorithm>

#include "Game/Battle/BattlePickup.h"
#include "Game/Core/Localization/LocalizationService.h"
#include "Game/Core/Services/SoundPlayerInterface.h"
#include "Game/Core/Services/TypeKeyedRegistry.h"
#include "Game/Figures/PlayerData.h"
#include "Game/Figures/PlayerDataSources.h"
#include "Game/Map/GameContext.h"
#include "Game/Missions/Model/Comparison.h"
#include "Game/Missions/Model/MissionListServices.h"
#include "Game/Missions/RewardScreen.h"
#include "Game/Missions/Rewards/RewardPackScreen.h"
#include "Game/Missions/Rewards/RewardPopup.h"
#include "Game/Story/Dialogue/CharacterDefinition.h"
#include "Game/Story/Dialogue/Screen/DialogueManager.h"
#include "Platform/ScriptRuntime/RunObject.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/Coroutines.h"
#include "ScriptApi/CoreModule/Debug.h"
#include "ScriptApi/CoreModule/GameObject.h"

namespace Game::Missions
{
using Game::Figures::PlayerData;
using ScriptRuntime::Ref;

namespace
{
ScriptRuntime::RunObject<MissionTracker> s_TrackerInstance;
// Once true, Instance returns null instead of building a new host object while the application
// shuts down.
bool s_TrackerQuitting = false;

// A null or empty left text matches nothing, not even an empty right text, so a mission without a
// reported key is never advanced by an empty key.
bool SameText(const System::String* left, const std::string& right)
{
    return left != nullptr && left->Length() > 0 && left->ToUtf8() == right;
}

// A missing counter array or an index past its end reads as 0, so a task without a stored counter
// counts as not begun. With two counters, index 2 gives 0. The index must not be negative.
int32_t TaskCount(const MissionEntry& entry, int32_t index)
{
    return entry.TypeFourProgress.Get() != nullptr && index < entry.TypeFourProgress->Length() ? (*entry.TypeFourProgress)[index] : 0;
}

// The figure definition's tags are the name keys of its abilities.
bool HasTag(const Game::Figures::FigureDefinition* definition, const System::String* key)
{
    if (definition == nullptr || definition->Abilities.Get() == nullptr || key == nullptr)
        return false;
    const std::string wanted = key->ToUtf8();
    for (int32_t i = 0; i < definition->Abilities->Count(); ++i)
    {
        const auto& entry = (*definition->Abilities)[i];
        if (entry.Get() == nullptr)
            continue;
        // The figure stores only ability ids, so each is resolved through the installed data
        // source; an id that resolves to nothing is passed over and the search goes on.
        const Ref<Game::Abilities::AbilityDefinition> ability = Game::Figures::PlayerDataSources::Current().GetAbility(entry->AbilityId);
        if (ability.Get() != nullptr && ability->NameKey().Get() != nullptr && ability->NameKey()->ToUtf8() == wanted)
            return true;
    }
    return false;
}
} // namespace

// Creates the tracker on first use, and again when the stored one has lost its engine object
// (m_CachedPtr is null). Returns null once the application is quitting, so callers must check the
// result.
Ref<MissionTracker> MissionTracker::Instance()
{
    if (s_TrackerQuitting)
        return nullptr;
    MissionTracker* stored = s_TrackerInstance.Get();
    if (stored == nullptr || stored->m_CachedPtr == nullptr)
    {
        Ref<NuvroEngine::GameObject> host = ScriptRuntime::New<NuvroEngine::GameObject>(System::String::New(kHostName));
        host->AddComponent<MissionTracker>();
        // The new tracker is read back from the static, which Awake fills; this relies on Awake
        // having run by the time AddComponent returns.
        stored = s_TrackerInstance.Get();
    }
    return Ref<MissionTracker>(stored);
}

// Without clearing the quitting flag as well, Instance would go on returning null after a quit.
void MissionTracker::ResetStatics()
{
    s_TrackerInstance.Clear();
    s_TrackerQuitting = false;
}

bool MissionTracker::IsQuitting()
{
    return s_TrackerQuitting;
}

void MissionTracker::Awake()
{
    s_TrackerInstance.Set(Ref<MissionTracker>(this));
    // The host outlives scene changes, so the subscriptions and any completion sequence under way
    // are not cut off by a scene load.
    NuvroEngine::Object::DontDestroyOnLoad(gameObject().Get());
    Listen(true);
}

void MissionTracker::OnDestroy()
{
    Listen(false);
    // Clears the static only while it still points to this tracker; if a later one has registered
    // itself in Awake, that one stays installed.
    if (s_TrackerInstance.Get() == this)
        s_TrackerInstance.Clear();
}

void MissionTracker::OnApplicationQuit()
{
    s_TrackerQuitting = true;
}

// Subscribes or unsubscribes all handlers. Asking for the state already in force does nothing, so
// no handler is added twice, and OnDestroy may call it whether or not Awake ran.
void MissionTracker::Listen(bool listen)
{
    if (listen == m_Listening)
        return;
    m_Listening = listen;
    const Ref<MissionTracker> self(this);
    // The handlers are built anew on each call from the same object and method, and removal
    // depends on them comparing equal to those added. A new subscription therefore needs its line
    // in both branches.
    const PlayerData::MissionReadyHandler completed(self, &MissionTracker::OnMissionCompleted);
    const PlayerData::DailyMissionCompletedHandler daily(self, &MissionTracker::OnDailyMissionCompleted);
    const Game::Core::GameAction<Game::Battle::BattleEndedMessage> battle(self, &MissionTracker::OnBattleEnded);
    const Game::Core::GameAction<AbilityEffectEvent> ability(self, &MissionTracker::OnAbilityEffect);
    const Game::Core::GameAction<TurnActionEvent> turn(self, &MissionTracker::OnTurnAction);
    const Game::Core::GameAction<BattleObjectConsumedEvent> consumed(self, &MissionTracker::OnBattleObjectConsumed);
    const Game::Core::GameAction<Game::Core::FigureSelectedMessage> shown(self, &MissionTracker::OnFigureShown);
    Ref<Game::Core::TypeKeyedRegistry> hub = Game::Core::TypeKeyedRegistry::Instance();
    if (listen)
    {
        // The player data listened to is kept, so the handlers leave the same one.
        m_Player = PlayerData::Instance();
        Ref<PlayerData> player = m_Player;
        player->add_MissionReady(completed);
        player->add_DailyMissionCompleted(daily);
        hub->TryGet<Game::Battle::BattleEndedMessage>(battle);
        hub->TryGet<AbilityEffectEvent>(ability);
        hub->TryGet<TurnActionEvent>(turn);
        hub->TryGet<BattleObjectConsumedEvent>(consumed);
        hub->TryGet<Game::Core::FigureSelectedMessage>(shown);
        return;
    }
    // Removal goes to the kept player data and not to PlayerData::Instance(), which may be a
    // different object by now.
    if (m_Player.Get() != nullptr)
    {
        m_Player->remove_MissionReady(completed);
        m_Player->remove_DailyMissionCompleted(daily);
        m_Player = nullptr;
    }
    hub->TryRemove<Game::Battle::BattleEndedMessage>(battle);
    hub->TryRemove<AbilityEffectEvent>(ability);
    hub->TryRemove<TurnActionEvent>(turn);
    hub->TryRemove<BattleObjectConsumedEvent>(consumed);
    hub->TryRemove<Game::Core::FigureSelectedMessage>(shown);
}

// Looked up on each call and not cached, so a newly installed list takes effect at once. The
// result can be null, and the callers check for that.
Ref<MissionList> MissionTracker::List() const
{
    return MissionListServices::InstalledList();
}

// Adds the amount and marks the entry met once the target is reached. With target 5 and progress
// 3, an amount of 2 gives 5 and meets it; an amount of 4 gives 7, which is kept uncapped.
// Notifying and saving are left to the caller.
void MissionTracker::Advance(MissionEntry& entry, const MissionDefinition& mission, int32_t amount)
{
    // The sum is made in unsigned arithmetic because signed overflow is undefined in C++.
    entry.Progress = static_cast<int32_t>(static_cast<uint32_t>(entry.Progress) + static_cast<uint32_t>(amount));
    if (entry.Progress < mission.targetCount)
        return;
    entry.IsMet = true;
    if (mission.announceCompletion)
        Announce(mission.id);
}

// Offers each active entry that has a definition to the credit callback and advances it by the
// amount returned; zero or less leaves it untouched. The callback must itself reject entries
// already met, since the loop does not test IsMet.
template<typename Credit>
void MissionTracker::AdvanceEntries(const MissionList& list, Credit&& credit)
{
    Ref<PlayerData> player = PlayerData::Instance();
    bool moved = false;
    const auto& entries = player->get_ActiveMissions();
    for (int32_t i = 0; i < entries->Count(); ++i)
    {
        const Ref<MissionEntry> entry = (*entries)[i];
        const Ref<MissionDefinition> mission = entry.Get() != nullptr ? list.GetMission(entry->Id) : nullptr;
        if (mission.Get() == nullptr)
            continue;
        const int32_t amount = credit(*entry.Get(), *mission.Get());
        if (amount <= 0)
            continue;
        Advance(*entry.Get(), *mission.Get(), amount);
        player->NotifyEntryUpdated(entry->Id);
        moved = true;
    }
    // One save covers all entries moved by the event, and an event that moved none writes nothing.
    if (moved)
        player->Save();
}

// Records the id on the entry and returns true only the first time, so a repeated event is not
// counted again. It changes the entry, so call it last, after every other condition holds;
// otherwise an id would be used up without earning progress.
bool MissionTracker::CreditOnce(MissionEntry& entry, int32_t id)
{
    if (entry.CreditedIds.Get() == nullptr)
        entry.CreditedIds = ScriptRuntime::New<MissionEntry::IntList>();
    if (entry.CreditedIds->Contains(id))
        return false;
    entry.CreditedIds->Add(id);
    return true;
}

void MissionTracker::ReportProgress(ScriptRuntime::Ref<System::String> key, int32_t amount)
{
    ReportProgress(System::String::Utf8Of(key), amount);
}

// Advances every started, unmet mission whose reported key equals the given one. Several missions
// may share a key, and each gets the full amount.
void MissionTracker::ReportProgress(const std::string& key, int32_t amount)
{
    Ref<PlayerData> player = PlayerData::Instance();
    Ref<MissionList> list = List();
    bool moved = false;
    const auto& entries = player->get_ActiveMissions();
    for (int32_t i = 0; i < entries->Count(); ++i)
    {
        const Ref<MissionEntry> entry = (*entries)[i];
        if (entry.Get() == nullptr || !entry->IsStarted || entry->IsMet)
            continue;
        const Ref<MissionDefinition> mission = list.Get() != nullptr ? list->GetMission(entry->Id) : nullptr;
        if (mission.Get() == nullptr)
        {
            // The text must contain "{0}": were it absent, find would return npos and replace
            // would throw. An unknown mission is logged and skipped, so the remaining entries
            // still advance.
            std::string text = kMissingMissionText;
            text.replace(text.find("{0}"), 3, std::to_string(entry->Id));
            NuvroEngine::Debug::LogError(System::String::New(text));
            continue;
        }
        if (!SameText(mission->ReportedKey().Get(), key))
            continue;
        Advance(*entry.Get(), *mission.Get(), amount);
        player->NotifyEntryUpdated(entry->Id);
        moved = true;
    }
    if (moved)
        player->Save();
}

// Does for one known entry what ReportProgress does by key, with the same started and unmet
// checks, but a missing definition is passed over without a log line.
void MissionTracker::AddProgress(const Ref<MissionEntry>& entry, int32_t amount)
{
    if (entry.Get() == nullptr || !entry->IsStarted || entry->IsMet)
        return;
    Ref<MissionList> list = List();
    const Ref<MissionDefinition> mission = list.Get() != nullptr ? list->GetMission(entry->Id) : nullptr;
    if (mission.Get() == nullptr)
        return;
    Advance(*entry.Get(), *mission.Get(), amount);
    Ref<PlayerData> player = PlayerData::Instance();
    player->NotifyEntryUpdated(entry->Id);
    player->Save();
}

void MissionTracker::CompleteById(int32_t id, bool save)
{
    CompleteIfActive(PlayerData::Instance()->FindEntry(id), save);
}

// Marks the entry met without touching its Progress, so a met entry may show less than its target.
// A missing definition only prevents the announcement. Pass save as false when the caller saves
// afterwards.
void MissionTracker::CompleteIfActive(const Ref<MissionEntry>& entry, bool save)
{
    if (entry.Get() == nullptr || !entry->IsStarted || entry->IsMet)
        return;
    entry->IsMet = true;
    Ref<MissionList> list = List();
    const Ref<MissionDefinition> mission = list.Get() != nullptr ? list->GetMission(entry->Id) : nullptr;
    if (mission.Get() != nullptr && mission->announceCompletion)
        Announce(entry->Id);
    if (save)
        PlayerData::Instance()->Save();
}

// Plays the completion sound, if a sound player is installed, and starts the claim. Returns null
// when the player has no such entry; otherwise the coroutine, which a caller can wait on.
Ref<NuvroEngine::Coroutine> MissionTracker::Announce(int32_t id)
{
    if (PlayerData::Instance()->FindEntry(id).Get() == nullptr)
        return nullptr;
    Game::Core::SoundPlayRequest request;
    request.name = kCompletionSound;
    if (Game::Core::ISoundPlayer* sounds = Game::Core::ISoundPlayer::Instance())
        sounds->Play(request);
    return StartCoroutine(CompletionSequence(id));
}

// Shows the rewards, waits where needed and then claims the mission. The wait can last many
// frames, so the id stays in m_Claiming from the first step until after the claim. An exit added
// in between would have to remove it, or the mission could not be announced again.
ScriptRuntime::IEnumerator MissionTracker::CompletionSequence(int32_t id)
{
    // One sequence per mission at a time: a second announce of the same completion must
    // neither hand the rewards on again nor claim twice.
    if (std::find(m_Claiming.begin(), m_Claiming.end(), id) != m_Claiming.end() || PlayerData::Instance()->FindEntry(id).Get() == nullptr)
        co_return;
    m_Claiming.push_back(id);
    Ref<MissionList> list = List();
    const Ref<MissionDefinition> mission = list.Get() != nullptr ? list->GetMission(id) : nullptr;
    // The map shows the mission's place first; its rewards follow once the reveal has played.
    if (mission.Get() != nullptr && mission->mapObject.Get() != nullptr)
        if (const Ref<Game::Map::GameContext> context = Game::Map::GameContext::Instance(); context.Get() != nullptr)
            co_yield context->RevealSequence(mission->mapObject);
    // With a reward screen installed, the rewards are handed over and the claim follows without
    // waiting here; only the other branch waits for the player.
    if (RewardScreen* screen = RewardScreen::Instance())
        screen->ShowMissionRewards(id);
    else
    {
        // Without a reward screen the pop-up shows the rewards and the pack screen opens
        // the mission's packs; the mission is claimed once the player has closed both.
        RewardPopup::ShowMissionRewards(id);
        // Yields one frame at a time until the pop-up's instance is gone, so the pack screen does
        // not open on top of it.
        while (RewardPopup::Instance() != nullptr)
            co_yield nullptr;
        // A pack count of 0 or less skips the screen. A count of 3 rolls three packs of the same
        // type separately and shows them together.
        if (mission.Get() != nullptr && mission->packReward.Get() != nullptr && mission->packReward->packCount >= 1)
        {
            Ref<RewardPackScreen::RewardList> packs = ScriptRuntime::New<RewardPackScreen::RewardList>();
            for (int32_t i = 0; i < mission->packReward->packCount; ++i)
                packs->Add(RewardPackScreen::RollPack(mission->packReward->packType));
            RewardPackScreen::ShowPacks(packs);
            while (RewardPackScreen::Instance() != nullptr)
                co_yield nullptr;
        }
    }
    // Claimed after the rewards were shown, because ShowMissionRewards is given only the id and
    // the entry stays in place until here.
    PlayerData::Instance()->CompleteEntry(id, true);
    m_Claiming.erase(std::remove(m_Claiming.begin(), m_Claiming.end(), id), m_Claiming.end());
    co_yield ScriptRuntime::New<NuvroEngine::WaitForEndOfFrame>();
}

// Completes a task-list mission when every task has its required count. Needs 3 and 2 with counts
// 3 and 1 stop at the second task; counts 3 and 2 complete it. Null tasks are ignored, and a
// mission without tasks completes at once. An entry already met is left alone, so it is not
// announced twice.
void MissionTracker::TryCompleteTaskList(const Ref<MissionDefinition>& mission, bool save)
{
    if (mission.Get() == nullptr || mission->kind != MissionKind::kTaskList)
    {
        NuvroEngine::Debug::Log(System::String::New(kNotTaskListText));
        return;
    }
    Ref<PlayerData> player = PlayerData::Instance();
    const Ref<MissionEntry> entry = player->FindEntry(mission->id);
    if (entry.Get() == nullptr || entry->IsMet)
        return;
    for (int32_t i = 0; i < mission->TaskCount(); ++i)
    {
        const MissionTask* task = (*mission->tasks)[i].Get();
        if (task != nullptr && TaskCount(*entry.Get(), i) < task->requiredCount)
            return;
    }
    player->SetEntryCompleted(mission->id, false);
    if (mission->announceCompletion)
        Announce(mission->id);
    player->NotifyEntryUpdated(mission->id);
    if (save)
        player->Save();
}

// Adds one to each matching task of the active task-list missions. The counts object filters
// twice: AppliesTo decides for the mission, Counts for a single task. A taskKind below 0 admits
// every kind and leaves the choice to Counts. With raiseFirst, listeners hear of each change;
// without it, only of a completed list.
template<typename Counts>
void MissionTracker::CountTasks(int32_t taskKind, bool raiseFirst, Counts&& counts)
{
    Ref<PlayerData> player = PlayerData::Instance();
    Ref<MissionList> list = List();
    if (list.Get() == nullptr)
        return;
    bool anyMoved = false;
    const auto& entries = player->get_ActiveMissions();
    for (int32_t i = 0; i < entries->Count(); ++i)
    {
        const Ref<MissionEntry> entry = (*entries)[i];
        const Ref<MissionDefinition> mission = entry.Get() != nullptr ? list->GetMission(entry->Id) : nullptr;
        if (mission.Get() == nullptr || mission->kind != MissionKind::kTaskList || entry->TypeFourProgress.Get() == nullptr)
            continue;
        if (!counts.AppliesTo(*mission.Get()))
            continue;
        bool moved = false;
        // Bounded by both the task list and the stored counters, so a counter array shorter than
        // the list is not overrun; the tasks beyond it stay uncounted.
        for (int32_t t = 0; t < mission->TaskCount() && t < entry->TypeFourProgress->Length(); ++t)
        {
            const MissionTask* task = (*mission->tasks)[t].Get();
            if (task == nullptr || (taskKind >= 0 && task->taskKind != taskKind) || !counts.Counts(*task))
                continue;
            int32_t& count = (*entry->TypeFourProgress)[t];
            // A finished task stops counting: with 3 required, the counter goes 0, 1, 2, 3 and
            // stays there. Such a task does not mark the entry as moved either.
            if (count >= task->requiredCount)
                continue;
            ++count;
            moved = true;
        }
        if (!moved)
            continue;
        anyMoved = true;
        if (raiseFirst)
            player->NotifyEntryUpdated(entry->Id);
        // Passes false because the save after the loop covers the completion too.
        TryCompleteTaskList(mission, false);
    }
    if (anyMoved)
        player->Save();
}

namespace
{
// The filter for events whose task kind alone decides what counts.
struct EveryTask
{
    bool AppliesTo(const MissionDefinition&) const { return true; }
    bool Counts(const MissionTask&) const { return true; }
};
} // namespace

void MissionTracker::OnAbilityEffect(Ref<AbilityEffectEvent> message)
{
    (void)message;
    // One message is one count, whatever it contains. False means that listeners are told of the
    // entry only by TryCompleteTaskList, when the whole list is done.
    CountTasks(MissionTask::kAbilityEffect, false, EveryTask{});
}

void MissionTracker::OnTurnAction(Ref<TurnActionEvent> message)
{
    (void)message;
    // True reports each counted turn action at once; the one that completes the list therefore
    // raises the update twice.
    CountTasks(MissionTask::kTurnAction, true, EveryTask{});
}

void MissionTracker::OnBattleObjectConsumed(Ref<BattleObjectConsumedEvent> message)
{
    // Only the battle's pickups count, by their exact class: a subclass is another object.
    if (message.Get() == nullptr || message->payload.Get() == nullptr ||
        ScriptRuntime::GetObjectClass(message->payload.Get()) != ScriptRuntime::ClassOf<Game::Battle::BattlePickup>())
        return;
    CountTasks(MissionTask::kObjectConsumed, true, EveryTask{});
}

// Only won battles count; a lost battle or a message without a result changes nothing.
void MissionTracker::OnBattleEnded(Ref<Game::Battle::BattleEndedMessage> message)
{
    if (message.Get() == nullptr || message->Result().Get() == nullptr || !message->Result()->Won())
        return;
    const Ref<Game::Battle::BattleSetup> setup = message->Setup();
    Ref<Game::Story::CharacterDefinition> opponent;
    // Without a name, a catalog or a matching character the opponent stays null. Tasks about the
    // opponent then fail, while those for winning a battle can still count.
    if (setup.Get() != nullptr && setup->m_OpponentName.Get() != nullptr && setup->m_OpponentName->Length() > 0)
        if (Game::Story::CharacterCatalog* catalog = Game::Story::CharacterCatalog::Installed())
            opponent = catalog->FindByKey(setup->m_OpponentName->ToUtf8());
    // Holds the set-up as a plain pointer for its own tests and as a reference because RulesMet
    // takes one; both point to the same object.
    struct BattleTasks
    {
        const Game::Battle::BattleSetup* setup;
        const Game::Story::CharacterDefinition* opponent;
        Ref<Game::Battle::BattleSetup> setupRef;
        bool AppliesTo(const MissionDefinition& mission) const
        {
            // The set-up's launcher value is the district the battle was fought in.
            if (mission.district != 3 && (setup == nullptr || setup->m_LauncherValue != mission.district))
                return false;
            // The rules are checked against the player's current team, not the whole collection.
            return MissionTracker::RulesMet(mission.battleRules, setupRef, true);
        }
        bool Counts(const MissionTask& task) const
        {
            // Both opponent kinds go through MatchesOpponent, which receives the character's id
            // text and groups. Battle kinds 3, 4 and 5 satisfy kWinBattleOfType; 2 and 6 do not.
            switch (task.taskKind)
            {
            case MissionTask::kDefeatOpponent:
            case MissionTask::kDefeatTagged:
                return opponent != nullptr && task.MatchesOpponent(opponent->idText.Get(), opponent->groups.Get());
            case MissionTask::kWinBattle: return true;
            case MissionTask::kWinBattleOfType: return setup != nullptr && setup->m_Kind >= 3 && setup->m_Kind <= 5;
            default: return false;
            }
        }
    };
    // The -1 lets one won battle advance tasks of different kinds, for example a win task and an
    // opponent task of the same mission.
    CountTasks(-1, true, BattleTasks{setup.Get(), opponent.Get(), setup});
}

// A completed mission can raise an unlock and also count towards missions that ask for others to
// be completed. An id without a definition does neither.
void MissionTracker::OnMissionCompleted(int32_t id)
{
    Ref<MissionList> list = List();
    const Ref<MissionDefinition> completed = list.Get() != nullptr ? list->GetMission(id) : nullptr;
    if (completed.Get() == nullptr)
        return;
    if (completed->finishedEvent.Get() != nullptr && completed->finishedEvent->Length() > 0)
        StartCoroutine(UnlockAfterConversation(completed->finishedEvent));
    AdvanceEntries(*list.Get(), [id](MissionEntry& entry, const MissionDefinition& mission) {
        const bool counts = !entry.IsMet && mission.kind == MissionKind::kCompleteMissions && mission.idList.Get() != nullptr && mission.idList->Contains(id);
        // With idList 4, 7 and 9, completing 7 gives one step and completing 7 again gives none.
        // CreditOnce runs only if the mission counts, so unrelated entries do not collect ids.
        return counts && CreditOnce(entry, id) ? 1 : 0;
    });
}

void MissionTracker::OnDailyMissionCompleted(int32_t id)
{
    (void)id;
    Ref<MissionList> list = List();
    if (list.Get() == nullptr)
        return;
    // Every daily mission counts one step, whichever it was; no id is recorded, so the same one
    // can count again another time.
    AdvanceEntries(*list.Get(), [](MissionEntry& entry, const MissionDefinition& mission) {
        return !entry.IsMet && mission.kind == MissionKind::kEventCount ? 1 : 0;
    });
}

void MissionTracker::OnFigureShown(Ref<Game::Core::FigureSelectedMessage> message)
{
    Ref<MissionList> list = List();
    if (message.Get() == nullptr || list.Get() == nullptr)
        return;
    const int32_t figureId = message->FigureId();
    Ref<PlayerData> player = PlayerData::Instance();
    AdvanceEntries(*list.Get(), [figureId, &player](MissionEntry& entry, const MissionDefinition& mission) {
        // Only discovered figures count, each once per entry: showing 5, 5 and 8 gives progress 2.
        // The limit here is the target count and not IsMet.
        const bool counts = mission.kind == MissionKind::kDistinctFigures && entry.Progress < mission.targetCount && player->IsDiscovered(figureId);
        return counts && CreditOnce(entry, figureId) ? 1 : 0;
    });
}

ScriptRuntime::IEnumerator MissionTracker::UnlockAfterConversation(Ref<System::String> text)
{
    for (;;)
    {
        // Fetched again on every frame, since the dialogue may be closed or replaced while
        // waiting. If none is open, the unlock is raised without a wait.
        const Ref<Game::Story::DialogueManager> dialogue = Game::Story::DialogueManager::Instance();
        if (!(dialogue != nullptr && dialogue->gameObject()->activeInHierarchy()))
            break;
        co_yield nullptr;
    }
    RaiseUnlock(text);
    co_yield nullptr;
}

void MissionTracker::RaiseUnlock(Ref<System::String> text)
{
    if (!unlockRaised.IsEmpty())
        unlockRaised.Invoke(text);
}

// True when every rule passes; the first failure ends the check. No rules at all, null rules and
// unknown kinds count as passed. Most kinds count the figures that fit and compare that number
// with the rule's Count.
bool MissionTracker::RulesMet(const Ref<RuleArray>& rules, const Ref<Game::Battle::BattleSetup>& setup, bool useTeam)
{
    if (rules.Get() == nullptr)
        return true;
    Ref<PlayerData> player = PlayerData::Instance();
    // The figure rules look at the team or at CollectionA, as the caller chooses.
    const Ref<PlayerData::FigureList> figures = useTeam ? player->get_Team() : player->get_CollectionA();
    for (int32_t r = 0; r < rules->Length(); ++r)
    {
        const Game::Battle::TeamRequirement* rule = (*rules)[r].Get();
        if (rule == nullptr)
            continue;
        // Counts the figures the given test accepts; a missing list gives 0 and null figures are
        // skipped.
        auto countWhere = [&figures](auto&& accepts) {
            int32_t count = 0;
            for (int32_t i = 0; figures.Get() != nullptr && i < figures->Count(); ++i)
            {
                const Game::Figures::FigureInstance* figure = (*figures)[i].Get();
                if (figure != nullptr && accepts(*figure))
                    ++count;
            }
            return count;
        };
        bool passes = true;
        switch (rule->Kind())
        {
        case 0:
            passes = Comparison::Compare(countWhere([rule](const auto& f) { return f.Definition.Get() != nullptr && f.Definition->Id == rule->Value(); }),
                                         rule->CountComparison(), rule->Count());
            break;
        case 1:
            passes = Comparison::Compare(countWhere([rule](const auto& f) { return HasTag(f.Definition.Get(), rule->Key().Get()); }), rule->CountComparison(),
                                         rule->Count());
            break;
        case 2:
            // Two comparisons are nested: the inner one tests each figure's ValueA against Value,
            // the outer one tests how many passed against Count.
            passes = Comparison::Compare(countWhere([rule](const auto& f) { return Comparison::Compare(f.ValueA(), rule->ValueComparison(), rule->Value()); }),
                                         rule->CountComparison(), rule->Count());
            break;
        case 3:
            passes = Comparison::Compare(
                countWhere([rule](const auto& f) { return Comparison::Compare(f.BonusAmount(), rule->ValueComparison(), rule->Value()); }),
                rule->CountComparison(), rule->Count());
            break;
        case 4:
            // The set-up's launcher code is the rule number of the battle.
            if (setup.Get() != nullptr)
                passes = rule->MustMatch() ? setup->m_LauncherCode != rule->Count() : setup->m_LauncherCode == rule->Count();
            break;
        // Compares the size of the team even when useTeam is false.
        case 5: passes = Comparison::Compare(player->get_Team()->Count(), rule->CountComparison(), rule->Count()); break;
        case 6:
            passes = Comparison::Compare(countWhere([rule](const auto& f) { return f.Definition.Get() != nullptr && f.Definition->Series == rule->Value(); }),
                                         rule->CountComparison(), rule->Count());
            break;
        case 7: passes = Comparison::Compare(countWhere([](const auto& f) { return f.ValueB() > 0; }), rule->CountComparison(), rule->Count()); break;
        default: break;
        }
        if (!passes)
            return false;
    }
    return true;
}

// Meeting any one criterion is enough, unlike RulesMet, where all must hold. Without criteria the
// definition's own team eligibility decides. A defeated figure is refused in every case, and a
// list whose criteria all fail or are null refuses too.
bool MissionTracker::IsFigureEligible(const Ref<Game::Figures::FigureInstance>& figure, const Ref<FigureRequirementList>& criteria)
{
    if (figure.Get() == nullptr)
        return false;
    const Game::Figures::FigureDefinition* definition = figure->Definition.Get();
    const bool standing = !figure->IsDefeated();
    if (criteria.Get() == nullptr || criteria->Count() == 0)
        return definition != nullptr && definition->get_TeamEligible() && standing;
    for (int32_t i = 0; i < criteria->Count(); ++i)
    {
        const Game::Battle::FigureRequirement* criterion = (*criteria)[i].Get();
        if (criterion == nullptr)
            continue;
        bool votes = false;
        switch (criterion->Kind())
        {
        case 0: votes = figure->ValueA() >= criterion->Value(); break;
        case 1: votes = figure->BonusAmount() >= criterion->Value(); break;
        case 2:
            if (const Ref<Game::Figures::FigureDefinition> named = Game::Figures::PlayerDataSources::Current().GetFigure(criterion->FigureId());
                definition != nullptr && named.Get() != nullptr)
            {
                // Both texts are lowercased and the wanted one may stand anywhere inside the
                // other, so "Fox" also accepts "Red Fox".
                const std::string name = Game::Core::LocalizationService::CultureLower(System::String::Utf8Of(definition->ObjectA()));
                votes = name.find(Game::Core::LocalizationService::CultureLower(System::String::Utf8Of(named->ObjectA()))) != std::string::npos;
            }
            break;
        case 3: votes = definition != nullptr && definition->FlagB(); break;
        case 4: votes = definition != nullptr && definition->FlagA(); break;
        default: break;
        }
        // The first criterion that fits settles the answer, since only the defeated state is left
        // to consider and it is the same for all criteria.
        if (votes)
            return standing;
    }
    return false;
}

// unlockRaised is not registered as a field below, so the references its handlers hold are
// reported to the visitor here. A new member of that sort needs the same treatment.
void MissionTracker::Traverse(ScriptRuntime::Object* object, ScriptRuntime::ReferenceVisitor& visitor)
{
    static_cast<MissionTracker*>(object)->unlockRaised.VisitReferences(visitor);
}
} // namespace Game::Missions

NUVRO_SCRIPT_CLASS(Game::Missions::MissionTracker, NuvroEngine::NovaBehaviour, "Game.Missions.dll", "Game.Missions", "MissionTracker")
{
    using Game::Missions::MissionTracker;
    // Kept out of serialization because it describes live subscriptions: a restored true would
    // make Listen return early and leave the tracker without handlers.
    c.Field("m_Listening", &MissionTracker::m_Listening, ScriptRuntime::kFieldPrivate | ScriptRuntime::kFieldNotSerialized);
    c.Field("m_Player", &MissionTracker::m_Player, ScriptRuntime::kFieldPrivate | ScriptRuntime::kFieldNotSerialized);
    c.Traverse(&MissionTracker::Traverse);
    // The quoted names are separate from the C++ names and must be kept in step by hand when a
    // method is renamed.
    c.Method("Awake", &MissionTracker::Awake);
    c.Method("OnDestroy", &MissionTracker::OnDestroy);
    c.Method("OnApplicationQuit", &MissionTracker::OnApplicationQuit);
    c.Method("OnMissionCompleted", &MissionTracker::OnMissionCompleted);
    c.Method("OnDailyMissionCompleted", &MissionTracker::OnDailyMissionCompleted);
    c.Method("OnBattleEnded", &MissionTracker::OnBattleEnded);
    c.Method("OnAbilityEffect", &MissionTracker::OnAbilityEffect);
    c.Method("OnTurnAction", &MissionTracker::OnTurnAction);
    c.Method("OnBattleObjectConsumed", &MissionTracker::OnBattleObjectConsumed);
    c.Method("OnFigureShown", &MissionTracker::OnFigureShown);
    c.Method("RaiseUnlock", &MissionTracker::RaiseUnlock);
    c.Method("CompleteById", &MissionTracker::CompleteById);
    c.Method("CompletionSequence", &MissionTracker::CompletionSequence);
}
