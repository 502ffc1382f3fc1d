// The battle emotes' link over the battle manager and the tutorial manager, installed
// when the tutorial's library loads.
//
// The emotes bind their handlers to the link's own notifications, so the link relays the
// managers' ones. It binds its relays to the current managers whenever the emotes ask
// whether a battle or a tutorial exists, which they do before binding their handlers.

#include "Game/Abilities/Emotes/EmoteBattleLink.h"
#include "Game/Battle/BattleManager.h"
#include "Game/Story/Tutorial/TutorialManager.h"
#include "Platform/ScriptRuntime/InternalCalls.h"

namespace Game::Story
{
namespace
{
using Game::Battle::BattleManager;
using ScriptRuntime::Ref;

class ManagersEmoteLink final : public Game::Abilities::EmoteBattleLink
{
public:
    bool HasBattle() const override
    {
        Ref<BattleManager> battle = BattleManager::Instance();
        if (battle == nullptr)
            return false;
        BindBattle(battle);
        return true;
    }
    bool IsPaused() const override
    {
        Ref<BattleManager> battle = BattleManager::Instance();
        return battle != nullptr && battle->IsPaused();
    }
    bool HasStarted() const override
    {
        Ref<BattleManager> battle = BattleManager::Instance();
        return battle != nullptr && battle->IsStarted();
    }
    // The opening sequence marks its battle as the scripted one.
    bool IsOpeningBattle() const override
    {
        Ref<BattleManager> battle = BattleManager::Instance();
        return battle != nullptr && battle->IsScriptedBattle();
    }
    bool HasTutorial() const override
    {
        Ref<TutorialManager> tutorial = TutorialManager::Instance();
        if (tutorial == nullptr)
            return false;
        // Asked once per panel: the relay is taken off and put back, so it is on once.
        tutorial->remove_StepChanged(TutorialManager::StepChangedEvent::Handler(&RelayStepChanged));
        tutorial->add_StepChanged(TutorialManager::StepChangedEvent::Handler(&RelayStepChanged));
        return true;
    }
    bool TutorialShowsStep() const override
    {
        Ref<TutorialManager> tutorial = TutorialManager::Instance();
        return tutorial != nullptr && NuvroEngine::Object::op_Implicit(tutorial->get_CurrentStep().Get());
    }

private:
    using BattleHandler = Game::Battle::BattleEvent<>::Handler;

    // Asked every frame, so the relays are bound once per manager: the manager's teardown
    // forgets it, and the runtime's generation tells a manager of an earlier run apart.
    void BindBattle(const Ref<BattleManager>& battle) const
    {
        if (m_BoundBattle == battle.Get() && m_BoundGeneration == ScriptRuntime::RuntimeGeneration())
            return;
        m_BoundBattle = battle.Get();
        m_BoundGeneration = ScriptRuntime::RuntimeGeneration();
        battle->add_BattleStarted(BattleHandler(&RelayStarted));
        battle->add_ResultPublished(BattleHandler(&RelayEnded));
        battle->add_Paused(BattleHandler(&RelayPaused));
        battle->add_Resumed(BattleHandler(&RelayResumed));
        battle->add_TearingDown(BattleHandler(&ForgetBattle));
    }

    static void RelayStarted();
    static void RelayEnded();
    static void RelayPaused();
    static void RelayResumed();
    static void ForgetBattle();
    static void RelayStepChanged(Ref<TutorialStep> step);

    // Compared only, never followed.
    mutable const BattleManager* m_BoundBattle = nullptr;
    mutable uint64_t m_BoundGeneration = 0;
};

ManagersEmoteLink s_ManagersEmoteLink;

void ManagersEmoteLink::RelayStarted()
{
    s_ManagersEmoteLink.BattleStarted.Invoke();
}

void ManagersEmoteLink::RelayEnded()
{
    s_ManagersEmoteLink.BattleEnded.Invoke();
}

void ManagersEmoteLink::RelayPaused()
{
    s_ManagersEmoteLink.Paused.Invoke();
}

void ManagersEmoteLink::RelayResumed()
{
    s_ManagersEmoteLink.Resumed.Invoke();
}

void ManagersEmoteLink::ForgetBattle()
{
    s_ManagersEmoteLink.m_BoundBattle = nullptr;
}

void ManagersEmoteLink::RelayStepChanged(Ref<TutorialStep> step)
{
    s_ManagersEmoteLink.TutorialStepChanged.Invoke(NuvroEngine::Object::op_Implicit(step.Get()));
}

struct ManagersEmoteLinkInstaller
{
    ManagersEmoteLinkInstaller() { Game::Abilities::EmoteBattleLink::Install(&s_ManagersEmoteLink); }
};
const ManagersEmoteLinkInstaller s_ManagersEmoteLinkInstaller;
} // namespace
} // namespace Game::Story
