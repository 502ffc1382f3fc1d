// The guide's first visit to a story location on the district map. The conversation
// itself belongs to the location's own map object: the scene only points at the
// location and waits for the dialogue screen to open and to close.

#include "Game/Story/Guide/ConversationManager.h"

#include "Game/Core/Helpers/GameUtils.h"
#include "Game/Core/Localization/LocalizationService.h"
#include "Game/Figures/PlayerData.h"
#include "Game/Figures/SaveSystem.h"
#include "Game/Map/Camera/MapCameraFollow.h"
#include "Game/Map/GameContext.h"
#include "Game/Map/GameEvents.h"
#include "Game/Map/GameHud.h"
#include "Game/Map/MapStoryLink.h"
#include "Game/Story/Guide/GuideSceneWaits.h"
#include "ScriptApi/CoreModule/Camera.h"
#include "ScriptApi/CoreModule/Coroutines.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/Input.h"
#include "ScriptApi/CoreModule/Resources.h"
#include "ScriptApi/CoreModule/Transform.h"
#include "ScriptApi/PhysicsModule/Rigidbody.h"

namespace Game::Story
{
using NuvroEngine::Vector3;
using ScriptRuntime::Ref;
using namespace GuideScenes;

namespace
{
void SetColliderEnabled(const Ref<NuvroEngine::GameObject>& holder, bool enabled)
{
    if (holder == nullptr)
        return;
    if (Ref<NuvroEngine::Collider> collider = holder->GetComponent<NuvroEngine::Collider>(); collider != nullptr)
        collider->set_enabled(enabled);
}

void SetTabCollidersEnabled(const Ref<Game::Map::GameEvents>& hub, bool enabled)
{
    SetColliderEnabled(hub->TabA, enabled);
    SetColliderEnabled(hub->TabB, enabled);
}

void ShowCallout(const Ref<TutorialCallout>& callout, const char* textKey, Vector3 position, bool tailB)
{
    callout->Text->set_text(System::String::New(Game::Core::LocalizationService::GetText(textKey)));
    Ref<NuvroEngine::Transform> placed = callout->transform();
    placed->set_position(position);
    placed->set_localScale(Vector3{ConversationManager::kCalloutScale, ConversationManager::kCalloutScale, 1.0f});
    if (tailB)
        callout->UseTailB();
    else
        callout->UseTailC();
    callout->Show();
}

} // namespace

ScriptRuntime::IEnumerator ConversationManager::FirstLocationScene()
{
    Ref<Game::Map::GameContext> context = Game::Map::GameContext::Instance();
    Ref<Game::Map::GameHud> hud = Game::Map::GameHud::Instance();
    Ref<Game::Map::GameEvents> hub = Game::Map::GameEvents::Current();
    Ref<Game::Map::MapPathfinderBase> pathFinder = context->PathFinder;

    // The map is locked.
    locationSceneStarted = true;
    sceneRunning = true;
    hud->panelGroup->SetActive(false);
    SetColliderEnabled(locationObject, false);
    pathFinder->SetAcceptsInput(false);
    hub->set_Paused(true);
    pathFinder->StopWalk(true, true);
    SetTouchCameraInput(context->TouchCamera, false);

    // The walk that brought the avatar here has just been stopped and the map takes no
    // taps, so nothing would start the avatar again: the scene goes on once it stands.
    while (pathFinder->IsWalking())
        co_yield NextFrame();
    hud->HideButtons(false);
    hud->ShowOnlyWidget(nullptr);
    hud->Show(1.0f);
    if (locationNode != nullptr)
        locationNode->Marked = true;
    co_yield Seconds(1.0f);

    // The camera looks at the location while the avatar walks there.
    Ref<NuvroEngine::Camera> mapCamera = context->MapCamera();
    Ref<Game::Map::MapCameraFollow> follow = mapCamera != nullptr ? mapCamera->GetComponentInParent<Game::Map::MapCameraFollow>() : nullptr;
    int32_t followModeBefore = 0;
    if (follow != nullptr)
    {
        followModeBefore = follow->get_Mode();
        follow->set_Mode(kLocationFollowMode);
        follow->set_Target(locationObject->transform());
    }
    pathFinder->WalkTo(locationNode, Game::Map::MapPathfinderBase::ArrivalAction());
    co_yield Seconds(2.0f);

    // A hand on the location, leaning like the map, and the callout beside it.
    SetColliderEnabled(locationObject, true);
    Ref<NuvroEngine::GameObject> hand;
    if (Ref<NuvroEngine::GameObject> original = NuvroEngine::Resources::Load<NuvroEngine::GameObject>(System::String::New(kPromptIconPath)))
        hand = NuvroEngine::Object::Instantiate(original);
    if (hand != nullptr)
    {
        Ref<NuvroEngine::Transform> placed = hand->transform();
        placed->SetParent(locationObject->transform(), false);
        placed->set_localPosition(kLocationHandOffset);
        placed->SetParent(nullptr, true);
        placed->set_localEulerAngles(pathFinder->transform()->localEulerAngles());
        placed->set_localScale(Vector3{kLocationHandScale, kLocationHandScale, kLocationHandScale});
        if (Ref<TutorialPromptIcon> icon = hand->GetComponent<TutorialPromptIcon>(); icon != nullptr)
            icon->ShowHand();
        Game::Core::GameUtils::SetLayerRecursively(hand, NuvroEngine::LayerMask::NameToLayer(System::String::New(kHandLayer)));
    }
    Ref<TutorialCallout> shownCallout = get_Callout();
    {
        Vector3 at = hand != nullptr ? hand->transform()->position() : locationObject->transform()->position();
        if (mapCamera != nullptr && hud->hudCamera != nullptr)
            at = hud->hudCamera->ScreenToWorldPoint(mapCamera->WorldToScreenPoint(at));
        ShowCallout(shownCallout, kLocationTapTextKey, Vector3{at.x - kLocationCalloutLeft, at.y - kLocationCalloutDown, kLocationCalloutZ}, false);
    }
    context->set_HoldA(true);
    context->HoldB = true;

    // Only the location's dialogue moves the scene on; a tap elsewhere does nothing.
    bool waiting = true;
    while (waiting)
    {
        if (hand != nullptr)
            hand->transform()->set_localEulerAngles(pathFinder->transform()->localEulerAngles());
        if (DialogueShown())
            waiting = false;
        co_yield NextFrame();
    }
    if (hand != nullptr)
        NuvroEngine::Object::Destroy(hand.Get());
    shownCallout->Hide();
    context->set_HoldA(false);
    context->HoldB = false;
    hud->Hide(0.6f);
    co_yield Seconds(0.6f);

    while (DialogueShown())
        co_yield NextFrame();

    // The camera follows the avatar again as it did before the scene.
    if (follow != nullptr)
    {
        follow->set_Mode(followModeBefore);
        follow->set_Target(pathFinder->transform());
    }
    if (locationNode != nullptr)
        locationNode->Marked = false;
    co_yield Seconds(0.1f);

    Figures::PlayerData::Instance()->TrackMission(kLocationMission);
    hub->SetPanelOpen(true, false);
    hud->MoveBarIn();
    while (hub->IsScreenBusy())
        co_yield NextFrame();
    co_yield Seconds(0.02f);

    if (hub->PanelFlag)
    {
        const Vector3 tab = hub->TabA != nullptr ? hub->TabA->transform()->position() : Vector3{};
        ShowCallout(shownCallout, kLocationPanelTextKey, Vector3{tab.x - kTabCalloutLeft, tab.y + kTabCalloutRise, tab.z}, true);
        while (hub->PanelA == nullptr || !hub->PanelA->activeInHierarchy())
            co_yield NextFrame();
        shownCallout->Hide();
        SetTabCollidersEnabled(hub, false);
        co_yield Seconds(0.6f);

        ShowCallout(shownCallout, kLocationTabTextKey, Vector3{tab.x - kTabCalloutLeft, tab.y - kTabCalloutRise, tab.z}, true);
        hub->set_Paused(false);
        waiting = true;
        while (waiting)
        {
            if (TappedThisFrame())
                waiting = false;
            co_yield nullptr;
        }
        shownCallout->Hide();
        hud->ShowButtons();
    }

    // The map is the player's again, and the visit is seen for good.
    SetTouchCameraInput(context->TouchCamera, true);
    pathFinder->SetAcceptsInput(true);
    SetTabCollidersEnabled(hub, true);
    hud->ShowAvailableWidgets();
    hud->ShowButtons();
    Figures::SaveSystem::SetInt(kFirstLocationKey, 1);
    sceneRunning = false;
    hud->panelGroup->SetActive(true);
    hub->set_Paused(false);
    co_yield NextFrame();
}
} // namespace Game::Story
