/*
 * Holds a tutorial back until the map scene can take it, then takes the map away from the player
 * and gives it back. WaitUntilReady waits over frames and IsMapReady answers at once; both first
 * make sure the map's objects exist and then ask IsHolding, one check character at a time. LockMap
 * adds the switching off of whole objects and of the app state to LockMapInput. GiveMapBack undoes
 * all of that except the app state, so a full release after LockMap also needs UnlockAppState,
 * which UnlockMapForHub calls itself.
 */
#include "Game/Story/Tutorial/TutorialMapProcedures.h"

#include "Game/Core/SceneState/SceneFlowState.h"
#include "Game/Core/Services/PersistentAppManager.h"
#include "Game/Map/GameEvents.h"
#include "Game/Map/GameHud.h"
#include "Game/Missions/MissionRewardPopup.h"
#include "ScriptApi/CoreModule/Coroutines.h"
#include "ScriptApi/CoreModule/GameObject.h"

namespace Game::Story
{
using ScriptRuntime::Ref;

// True while the condition behind the character still blocks. The map singletons are used without
// a null check, so HasMapParts must have been true before. A character without a case blocks
// nothing.
bool TutorialMapProcedures::IsHolding(char check)
{
    switch (check)
    {
        case kDialogue: return Game::Core::ISceneFlowState::Current().IsDialogueActive();
        case kPanel: return Game::Map::GameEvents::Current()->IsScreenBusy();
        case kPopup: return Game::Map::GameHud::Instance()->popup->activeSelf();
        case kShown: return Game::Map::GameHud::Instance()->GetIsShown();
        case kRewards: return Game::Missions::MissionRewardPopup::Showing();
        // Reversed against the other cases: it blocks while input is refused, so after
        // LockMapInput it holds until GiveMapInputBack has run.
        case kMapInput: return !Game::Map::GameContext::Instance()->PathFinder->AcceptsInput();
        default: return false;
    }
}

ScriptRuntime::IEnumerator TutorialMapProcedures::WaitUntilReady(std::string order)
{
    while (Game::Core::ISceneFlowState::Current().IsTransitioning())
        co_yield ScriptRuntime::New<NuvroEngine::WaitForEndOfFrame>();
    while (!HasMapParts())
        co_yield ScriptRuntime::New<NuvroEngine::WaitForEndOfFrame>();
    // The checks are passed one after another and a passed one is not asked again: with two
    // characters, the first condition may return while the second is awaited. IsMapReady needs all
    // of them clear in the same call.
    for (char check : order)
        while (IsHolding(check))
            co_yield ScriptRuntime::New<NuvroEngine::WaitForEndOfFrame>();
}

void TutorialMapProcedures::LockMapInput(const Ref<Game::Map::GameContext>& context)
{
    Ref<Game::Map::GameHud> hud = Game::Map::GameHud::Instance();
    context->PathFinder->SetAcceptsInput(false);
    context->SetMapPaused(true);
    Game::Map::GameEvents::Current()->set_Paused(true);
    context->PathFinder->StopWalk(true, true);
    context->TouchCamera->set_PanEnabled(false);
    context->TouchCamera->set_PinchEnabled(false);
    hud->PrimaryButtonComponent->set_enabled(false);
    hud->MoveBarOut();
    hud->ShowOnlyWidget(nullptr);
}

void TutorialMapProcedures::LockMap(Ref<Game::Map::GameContext> context)
{
    LockMapInput(context);
    Game::Map::GameEvents::Current()->gameObject()->SetActive(false);
    Game::Map::GameHud::Instance()->panelGroup->SetActive(false);
    Game::Core::PersistentAppManager::Instance()->SetActiveState(false);
}

void TutorialMapProcedures::UnlockAppState()
{
    Game::Core::PersistentAppManager::Instance()->SetActiveState(true);
}

// Leaves the app state inactive if LockMap switched it off.
void TutorialMapProcedures::UnlockMapRest(Ref<Game::Map::GameContext> context)
{
    GiveMapBack(context, true);
}

void TutorialMapProcedures::UnlockMapForHub(Ref<Game::Map::GameContext> context)
{
    // The camera glides on after a release without a switch of its own; pinching is its
    // zoom, and it stays off with the primary button.
    GiveMapBack(context, false);
    UnlockAppState();
}

// A false flag actively disables pinching and the primary button, even if they were on before. The
// walk that LockMapInput stopped is not resumed.
void TutorialMapProcedures::GiveMapInputBack(const Ref<Game::Map::GameContext>& context, bool zoomAndPrimaryButton)
{
    Ref<Game::Map::GameHud> hud = Game::Map::GameHud::Instance();
    context->PathFinder->SetAcceptsInput(true);
    context->SetMapPaused(false);
    Game::Map::GameEvents::Current()->set_Paused(false);
    context->TouchCamera->set_PanEnabled(true);
    context->TouchCamera->set_PinchEnabled(zoomAndPrimaryButton);
    hud->PrimaryButtonComponent->set_enabled(zoomAndPrimaryButton);
    hud->MoveBarIn();
    hud->ShowAvailableWidgets();
}

void TutorialMapProcedures::GiveMapBack(const Ref<Game::Map::GameContext>& context, bool zoomAndPrimaryButton)
{
    GiveMapInputBack(context, zoomAndPrimaryButton);
    Game::Map::GameEvents::Current()->gameObject()->SetActive(true);
    Game::Map::GameHud::Instance()->panelGroup->SetActive(true);
}

bool TutorialMapProcedures::HasMapParts()
{
    using NuvroEngine::Object;
    Ref<Game::Map::GameContext> context = Game::Map::GameContext::Instance();
    Ref<Game::Map::GameHud> hud = Game::Map::GameHud::Instance();
    // The order matters: context and hud are tested before their members are read.
    return Object::op_Implicit(context.Get()) && Object::op_Implicit(context->PathFinder.Get()) && Object::op_Implicit(context->TouchCamera.Get()) &&
           Object::op_Implicit(hud.Get()) && Object::op_Implicit(hud->popup.Get()) && Object::op_Implicit(Game::Map::GameEvents::Current().Get());
}

bool TutorialMapProcedures::IsMapReady()
{
    if (!HasMapParts() || Game::Core::ISceneFlowState::Current().IsTransitioning())
        return false;
    for (const char* check = kMapReadyOrder; *check != '\0'; ++check)
        if (IsHolding(*check))
            return false;
    return true;
}
} // namespace Game::Story
