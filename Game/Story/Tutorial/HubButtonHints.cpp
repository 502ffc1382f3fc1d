/*
 * Runs the hub button's map hints as coroutines that follow one path: wait until the map is ready,
 * lock it, show a label or captions, wait for a scene load or a tap, then unlock. WaitUntilReady
 * has to come before LockMap, because it fetches the Context that locking and unlocking use.
 * m_MapLocked records the lock so that a hint stopped halfway can hand the app's state back.
 */
#include "Game/Story/Tutorial/HubButtonHints.h"

#include "Game/Core/Helpers/WaitInstructions.h"
#include "Game/Core/Localization/LocalizationService.h"
#include "Game/FrontEnd/SceneLoading/SceneLoader.h"
#include "Game/Items/TraitItem.h"
#include "Game/Map/GameHud.h"
#include "Game/Story/Tutorial/TutorialMapProcedures.h"
#include "Game/Story/Tutorial/TutorialOverlay.h"
#include "Game/Story/Tutorial/TutorialStep.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/Coroutines.h"

namespace Game::Story
{
using ScriptRuntime::Ref;

Ref<System::String> HubButtonHint::Text(const char* key)
{
    return System::String::New(Game::Core::LocalizationService::GetText(key, kTutorialSheet));
}

void HubButtonHint::ShowHubButtonLabel(const char* key)
{
    TutorialOverlay::ShowLabel(Text(key), Game::Map::GameHud::Instance()->secondaryButton->transform(), kLabelLayout, kLabelOffsetX, kLabelOffsetY, 0.0f);
}

ScriptRuntime::IEnumerator HubButtonHint::WaitUntilReady(const char* order)
{
    if (!NuvroEngine::Object::op_Implicit(Context.Get()))
        Context = Game::Map::GameContext::Instance();
    co_yield TutorialMapProcedures::WaitUntilReady(order);
}

void HubButtonHint::LockMap()
{
    TutorialMapProcedures::LockMap(Context);
    m_MapLocked = true;
}

// Clearing the flag right after the app's state is back keeps a later OnCutShort from releasing
// that state a second time.
void HubButtonHint::UnlockMap(bool clearLabels)
{
    TutorialMapProcedures::UnlockAppState();
    m_MapLocked = false;
    if (clearLabels)
        TutorialOverlay::ClearLabels();
    TutorialMapProcedures::UnlockMapRest(Context);
}

// A hint stopped during its readiness wait has not locked anything yet; the flag is still false
// then, and the app's state is left as it was.
void HubButtonHint::OnCutShort()
{
    // The scene's own switches go with the scene; the app's state outlives it.
    if (m_MapLocked)
        TutorialMapProcedures::UnlockAppState();
    m_MapLocked = false;
}

bool HubButtonSceneHint::CanBegin()
{
    return Player->AnyFigureValueAtLeast(HubButtonCaptionHint::kStrongFigureValue);
}

ScriptRuntime::IEnumerator HubButtonSceneHint::Play()
{
    co_yield WaitUntilReady(kOrder);
    LockMap();
    ShowHubButtonLabel(kLabelKey);
    // Looks once a frame. A hint stopped in this loop never reaches AddUnlock, so kPressedKey
    // stands for a load that was really seen.
    while (!Game::FrontEnd::SceneLoader::IsLoading())
        co_yield nullptr;
    UnlockMap(true);
    Player->AddUnlock(kPressedKey);
}

bool HubButtonCaptionHint::CanBegin()
{
    return Player->HasItemOfType<Game::Items::LoadoutItem>();
}

ScriptRuntime::IEnumerator HubButtonCaptionHint::Play()
{
    co_yield WaitUntilReady(kOrder);
    // Puts the caption up at the end of the frame, so a tap made in that same frame does not count
    // for the WaitForTap below.
    co_yield ScriptRuntime::New<NuvroEngine::WaitForEndOfFrame>();
    LockMap();
    TutorialOverlay::ShowDimmer(kDimAlpha);
    TutorialOverlay::ShowCaption(Text(kFirstCaptionKey), kCaptionHeight);
    co_yield ScriptRuntime::New<Game::Core::WaitForTap>();
    // With a best figure of 5 the dimmer and caption make way for the label; with 4 two more
    // captions follow.
    if (Player->AnyFigureValueAtLeast(kStrongFigureValue))
    {
        TutorialOverlay::HideDimmer();
        TutorialOverlay::HideCaption();
        ShowHubButtonLabel(kLabelKey);
        while (!Game::FrontEnd::SceneLoader::IsLoading())
            co_yield nullptr;
        TutorialOverlay::ClearLabels();
    }
    else
    {
        TutorialOverlay::ShowCaption(Text(kSecondCaptionKey), kCaptionHeight);
        co_yield ScriptRuntime::New<Game::Core::WaitForTap>();
        TutorialOverlay::ShowCaption(Text(kThirdCaptionKey), kCaptionHeight);
        co_yield ScriptRuntime::New<Game::Core::WaitForTap>();
        TutorialOverlay::HideDimmer();
        TutorialOverlay::HideCaption();
    }
    // No labels are left to clear here: one branch has cleared its own and the other showed none.
    UnlockMap(false);
    Player->AddUnlock(kDoneKey);
}

ScriptRuntime::IEnumerator HubButtonTapHint::Play()
{
    co_yield WaitUntilReady(kOrder);
    LockMap();
    ShowHubButtonLabel(kLabelKey);
    co_yield ScriptRuntime::New<Game::Core::WaitForTap>();
    // The map is given back first and the label goes after it, with no frame between the two
    // calls.
    UnlockMap(false);
    TutorialOverlay::ClearLabels();
}
} // namespace Game::Story

NUVRO_SCRIPT_CLASS(Game::Story::HubButtonHint, Game::Story::TutorialStepBehaviour, "Game.Story.dll", "Game.Story", "HubButtonHint")
{
    c.Field("Context", &Game::Story::HubButtonHint::Context);
}
NUVRO_SCRIPT_CLASS(Game::Story::HubButtonSceneHint, Game::Story::HubButtonHint, "Game.Story.dll", "Game.Story", "HubButtonSceneHint")
{
    c.Method("CanBegin", &Game::Story::HubButtonSceneHint::CanBegin).Virtual();
    c.Method("Play", &Game::Story::HubButtonSceneHint::Play).Virtual();
}
NUVRO_SCRIPT_CLASS(Game::Story::HubButtonCaptionHint, Game::Story::HubButtonHint, "Game.Story.dll", "Game.Story", "HubButtonCaptionHint")
{
    c.Method("CanBegin", &Game::Story::HubButtonCaptionHint::CanBegin).Virtual();
    c.Method("Play", &Game::Story::HubButtonCaptionHint::Play).Virtual();
}
NUVRO_SCRIPT_CLASS(Game::Story::HubButtonTapHint, Game::Story::HubButtonHint, "Game.Story.dll", "Game.Story", "HubButtonTapHint")
{
    // CanBegin is not registered here because this hint does not override it and keeps the base's
    // condition.
    c.Method("Play", &Game::Story::HubButtonTapHint::Play).Virtual();
}
