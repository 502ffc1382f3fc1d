// The guide's first look at the map hub's missions panel: started by the hub as it opens a
// side mission's panel for the first time. The pointer shows the player the way to the
// mission page (through the first tab, unless the page shows already), then the page's
// opening of the missions panel, then the first row of the list; once the player closes
// the panel the map is given back and the scene is saved as seen.

#include "Game/Story/Guide/ConversationManager.h"

#include "Game/Core/Helpers/AnimatorHelper.h"
#include "Game/Core/Localization/LocalizationService.h"
#include "Game/Figures/SaveSystem.h"
#include "Game/Map/GameContext.h"
#include "Game/Map/GameEvents.h"
#include "Game/Map/GameHud.h"
#include "Game/Missions/MissionRewardPopup.h"
#include "Game/Story/Guide/GuideSceneWaits.h"
#include "Game/Story/Tutorial/TutorialHubProcedures.h"
#include "Game/Story/Tutorial/TutorialPointer.h"
#include "Game/Toolkits/Sprite2D/ToolkitComponents.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/Transform.h"
#include "ScriptApi/PhysicsModule/Rigidbody.h"

namespace Game::Story
{
using NuvroEngine::Vector3;
using ScriptRuntime::Ref;
using namespace GuideScenes;

namespace
{
using InputRef = Ref<Sprite2DToolkit::UIItemComponent>;

// Gives an empty reference for a missing holder, and SetInputEnabled skips empty references, so a
// hub without one of these panels or entries needs no check in the scene.
InputRef InputIn(const Ref<NuvroEngine::GameObject>& holder)
{
    return holder != nullptr ? holder->GetComponentInChildren<Sprite2DToolkit::UIItemComponent>() : InputRef();
}

void SetInputEnabled(const InputRef& input, bool enabled)
{
    if (input != nullptr)
        input->set_enabled(enabled);
}

Ref<NuvroEngine::Collider> ColliderOf(const Ref<NuvroEngine::GameObject>& holder)
{
    return holder != nullptr ? holder->GetComponent<NuvroEngine::Collider>() : Ref<NuvroEngine::Collider>();
}

void SetCollidersEnabled(const Ref<NuvroEngine::Collider>& a, const Ref<NuvroEngine::Collider>& b, bool enabled)
{
    for (const Ref<NuvroEngine::Collider>* collider : {&a, &b})
        if (*collider != nullptr)
            (*collider)->set_enabled(enabled);
}

// A hub without a panel animator counts as settled, so the scene's wait cannot hang on it.
// Otherwise the animator must be in the open or closed state and also have finished playing: open
// at time 0.5 still waits, open at 1.0 goes on.
bool MenuSettled(const Ref<Game::Map::GameEvents>& hub)
{
    if (hub->PanelAnimator == nullptr)
        return true;
    Ref<ScriptRuntime::Array<Ref<System::String>>> states = ScriptRuntime::NewArray<Ref<System::String>>(2);
    (*states)[0] = System::String::New(Game::Map::GameEvents::kPanelOpenState);
    (*states)[1] = System::String::New(Game::Map::GameEvents::kPanelClosedState);
    return Game::Core::AnimatorHelper::IsInAnyState(hub->PanelAnimator, states) && !Game::Core::AnimatorHelper::IsPlaying(hub->PanelAnimator);
}

bool MissionsPanelShown(const Ref<Game::Map::GameEvents>& hub)
{
    if (hub->MissionsPanel == nullptr || !hub->MissionsPanel->activeInHierarchy())
        return false;
    // Without an animator the active panel alone is enough; with one, the panel counts as shown
    // once it has reached its open state.
    return hub->MissionsPanelAnimator == nullptr ||
           Game::Core::AnimatorHelper::IsInState(hub->MissionsPanelAnimator, System::String::New(Game::Map::GameEvents::kMissionsOpenState));
}

bool Active(const Ref<NuvroEngine::GameObject>& object)
{
    return object != nullptr && object->activeInHierarchy();
}

Vector3 PositionOf(const Ref<NuvroEngine::Component>& component)
{
    return component != nullptr ? component->transform()->position() : Vector3{};
}

Vector3 Plus(Vector3 a, Vector3 b)
{
    return Vector3{a.x + b.x, a.y + b.y, a.z + b.z};
}

// The first row of the list: the first side entry, else the main mission's entry.
Ref<NuvroEngine::Component> FirstRow(const Ref<Game::Map::GameEvents>& hub)
{
    // A null list, an empty one or one whose entries all fail the engine's object check falls
    // through to the main mission's entry. If that is null too, PositionOf turns it into the zero
    // point.
    const auto& rows = hub->get_MissionEntries();
    for (int32_t i = 0; rows != nullptr && i < rows->Count(); ++i)
        if (NuvroEngine::Object::op_Implicit((*rows)[i].Get()))
            return (*rows)[i];
    return hub->MainMissionEntry;
}
} // namespace

void ConversationManager::StartMissionPanelScene()
{
    StartScene(kMissionPanelScene);
}

// A key that was never saved reads as 0, so the look starts on a new save.
void ConversationManager::OnSideMissionPanelOpened()
{
    // A second start while the look runs would leave the first one's pointer behind.
    if (!playMapScenes || sceneRunning || Figures::SaveSystem::GetIntOrDefault(kMissionPanelKey, 0) == 1)
        return;
    StartMissionPanelScene();
}

// Unlike the start from a side mission, this one does not read the saved key, so the look can play
// again after it was seen.
void ConversationManager::StartFixedSequence()
{
    if (!playMapScenes || sceneRunning)
        return;
    StartMissionPanelScene();
}

ScriptRuntime::IEnumerator ConversationManager::MissionPanelScene()
{
    Ref<Game::Map::GameEvents> hub = Game::Map::GameEvents::Current();
    Ref<Game::Map::GameHud> hud = Game::Map::GameHud::Instance();
    Ref<Game::Map::MapPathfinderBase> pathFinder = Game::Map::GameContext::Instance()->PathFinder;
    // Set before the first wait, so that both guarded starts are refused while this scene is still
    // waiting for the hub or a reward.
    sceneRunning = true;
    hud->panelGroup->SetActive(false);
    while (hub->get_IsBusy())
        co_yield NextFrame();
    while (Game::Missions::MissionRewardPopup::Showing())
        co_yield NextFrame();

    hud->HideButtonsOpenPanel();
    hud->ShowOnlyWidget(nullptr);
    // The walk is stopped after input is refused, so no new walk can be asked for through the path
    // finder's input between the two calls.
    pathFinder->SetAcceptsInput(false);
    pathFinder->StopWalk(true, true);
    while (!MenuSettled(hub))
        co_yield NextFrame();

    // The hub's own inputs: its menu's first, then its three entries.
    const InputRef menuInput = InputIn(hub->MenuPanel);
    // The inputs are looked up once and kept, so the same items switched off here are switched on
    // again at the end. The menu's own input stays on for now, because the player still has to
    // open the missions panel.
    const InputRef entryInputs[] = {InputIn(hub->EntryA), InputIn(hub->EntryB), InputIn(hub->EntryC)};
    for (const InputRef& input : entryInputs)
        SetInputEnabled(input, false);
    hub->set_Paused(true);
    Ref<TutorialPointer> pointer = TutorialHubProcedures::SpawnPointer(kPointerLayer);
    pointer->transform()->set_localScale(Vector3{kMissionPointerScale, kMissionPointerScale, kMissionPointerScale});
    const Ref<NuvroEngine::Camera> anchor = hud->hudCamera;
    const Ref<NuvroEngine::Collider> tabA = ColliderOf(hub->TabA);
    const Ref<NuvroEngine::Collider> tabB = ColliderOf(hub->TabB);
    auto point = [&](const char* textKey, Vector3 at) {
        pointer->PointAtPosition(System::String::New(Game::Core::LocalizationService::GetText(textKey)), anchor, 1, true, false, at);
    };
    // Worked out once for both branches. With no mission page the base is the zero point and the
    // offset alone remains.
    const Vector3 reference = Plus(PositionOf(hub->MissionPage != nullptr ? hub->MissionPage->transform() : Ref<NuvroEngine::Transform>()),
                                   kMissionPageOffset);

    if (Active(hub->MissionPage))
        point(kMissionPageShownTextKey, reference);
    else
    {
        // The tab's collider centre is preferred, with the tab's own position as the fallback. The
        // tab colliders stay on during this hint, since the player must use the tab to bring up
        // the page.
        point(kMissionTabTextKey, tabA != nullptr ? tabA->bounds().center : PositionOf(hub->TabA != nullptr ? hub->TabA->transform() : Ref<NuvroEngine::Transform>()));
        while (!Active(hub->MissionPage))
            co_yield NextFrame();
        // The page may open at once, so the pointer's own wait comes first and the tab hint is not
        // hidden before it is done.
        co_yield pointer->WaitForShown();
        pointer->Hide(false, 0.0f);
        SetCollidersEnabled(tabA, tabB, false);
        point(kMissionPageTextKey, reference);
    }

    // Needed for the branch where the page showed already; after the tab branch it merely sets the
    // same value again. From here the tabs cannot lead the player away from the mission page.
    SetCollidersEnabled(tabA, tabB, false);
    hub->ShowMissionPage();
    co_yield NextFrame();
    // The player opens the panel, so the menu's input is switched off after this wait and not
    // before it.
    while (!MissionsPanelShown(hub))
        co_yield NextFrame();
    SetInputEnabled(menuInput, false);
    co_yield Seconds(0.3f);

    // The list goes back to its start before the row's position is read. With the list still
    // scrolled, say at 0.7, the pointer would be aimed at where the row was before the reset.
    if (hub->MissionScroll != nullptr)
        hub->MissionScroll->SetValue(0.0f);
    point(kMissionRowTextKey, Plus(PositionOf(FirstRow(hub)), kMissionRowOffset));
    while (hub->get_IsMissionPanelOpen())
        co_yield NextFrame();

    // The map back.
    pointer->Hide(true, 0.0f);
    // Undoes the hiding of widgets and buttons from the start of the scene. Whatever the scene
    // switches off there must be given back in this last part.
    hud->ShowAvailableWidgets();
    hud->ShowButtons();
    SetInputEnabled(menuInput, true);
    for (const InputRef& input : entryInputs)
        SetInputEnabled(input, true);
    SetCollidersEnabled(tabA, tabB, true);
    hub->set_Paused(false);
    pathFinder->SetAcceptsInput(true);
    sceneRunning = false;
    hud->panelGroup->SetActive(true);
    // Saved last, so a look cut short before the panel closes leaves the key unset and can start
    // again at the next side mission.
    Figures::SaveSystem::SetInt(kMissionPanelKey, 1);
}
} // namespace Game::Story
