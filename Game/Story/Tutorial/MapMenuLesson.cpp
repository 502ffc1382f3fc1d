/*
 * Leads the player through the map's menu while the rest of the map is locked: open the menu, open
 * the detail panel from it, then tap to dismiss a label. Lock collects the input components into
 * fields and switches part of them off, RunPart switches off the others as the player passes them,
 * and Unlock turns them all on again from the same fields. Lock must therefore run before anything
 * else touches those fields. One pointer serves every stage and is released in Unlock. A cancelled
 * run skips Unlock and restores just the app state.
 */
#include "Game/Story/Tutorial/MapMenuLesson.h"

#include "Game/Core/Helpers/AnimatorHelper.h"
#include "Game/Core/Helpers/WaitInstructions.h"
#include "Game/Core/Services/ObjectPool.h"
#include "Game/Core/Services/PersistentAppManager.h"
#include "Game/Map/GameContext.h"
#include "Game/Map/GameEvents.h"
#include "Game/Map/GameHud.h"
#include "Game/Story/Tutorial/TutorialCallout.h"
#include "Game/Story/Tutorial/TutorialHubProcedures.h"
#include "Game/Story/Tutorial/TutorialMapProcedures.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/Debug.h"

namespace Game::Story
{
using NuvroEngine::GameObject;
using NuvroEngine::Vector3;
using ScriptRuntime::Ref;

namespace
{
// Gives null for a missing holder as well as for one without an input; SetOn skips null, so
// callers need no test of their own.
Ref<Sprite2DToolkit::UIItemComponent> InputIn(const Ref<GameObject>& holder)
{
    return holder != nullptr ? holder->GetComponentInChildren<Sprite2DToolkit::UIItemComponent>() : nullptr;
}

template<typename T>
void SetOn(const Ref<T>& component, bool on)
{
    if (component != nullptr)
        component->set_enabled(on);
}

void SetActive(const Ref<GameObject>& object, bool active)
{
    if (object != nullptr)
        object->SetActive(active);
}

// Lock and Unlock both go through here, so a button added to the list is hidden and shown again
// together with the others.
void SetHudButtonsActive(bool active)
{
    Ref<Game::Map::GameHud> hud = Game::Map::GameHud::Instance();
    SetActive(hud->panelGroup, active);
    SetActive(hud->primaryButton, active);
    SetActive(hud->secondaryButton, active);
    SetActive(hud->tertiaryButton, active);
}
} // namespace

void MapMenuLesson::ctor()
{
    TutorialStep::ctor();
    Parts = ScriptRuntime::NewArray<Ref<TutorialStepPart>>(1);
    (*Parts)[0] = ScriptRuntime::New<TutorialStepPart>(System::String::New(kPartKey));
}

// Tests that each object is alive before the lesson may start. The events object comes first
// because the other tests read its members. The menu entries are not required, since their inputs
// pass through the null-tolerant helpers.
bool MapMenuLesson::HasMenuParts()
{
    using NuvroEngine::Object;
    Ref<Game::Map::GameEvents> events = Game::Map::GameEvents::Current();
    return Object::op_Implicit(events.Get()) && Object::op_Implicit(events->OpenButton.Get()) && Object::op_Implicit(events->MenuPanel.Get()) &&
           Object::op_Implicit(events->DetailPanel.Get());
}

bool MapMenuLesson::CanStart()
{
    return TutorialMapProcedures::IsMapReady() && HasMenuParts();
}

// Kept apart from Lock because these taps must still work while the player is being asked to open
// the menu.
void MapMenuLesson::SetHubTapsOn(bool on)
{
    SetOn(HubTap, on);
    SetOn(OpenButtonTap, on);
}

void MapMenuLesson::Lock()
{
    // The map lock without hiding the hub, whose menu the lesson is about.
    TutorialMapProcedures::LockMapInput(Game::Map::GameContext::Instance());
    // Tells OnCancelled that there is a lock to undo.
    m_MapLocked = true;
    SetHudButtonsActive(false);
    Ref<Game::Map::GameEvents> events = Game::Map::GameEvents::Current();
    EntryAInput = InputIn(events->EntryA);
    EntryBInput = InputIn(events->EntryB);
    EntryCInput = InputIn(events->EntryC);
    // MenuInput and the two taps are only looked up here and stay on; RunPart switches them off
    // once the player no longer needs them.
    MenuInput = InputIn(events->MenuPanel);
    HubTap = events->gameObject()->GetComponent<Game::Core::TapInput>();
    OpenButtonTap = events->OpenButton != nullptr ? events->OpenButton->gameObject()->GetComponent<Game::Core::TapInput>() : nullptr;
    SetOn(EntryAInput, false);
    SetOn(EntryBInput, false);
    SetOn(EntryCInput, false);
    Game::Core::PersistentAppManager::Instance()->SetActiveState(false);
}

// Needs a finished Lock and a spawned Pointer. It turns on the inputs RunPart switched off later
// as well as those Lock did.
void MapMenuLesson::Unlock()
{
    // The Hide calls in this lesson pass false and the pointer is used again after the first, so
    // its return to the pool is done here.
    Game::Core::ObjectPool::Release(Pointer->gameObject());
    TutorialMapProcedures::GiveMapInputBack(Game::Map::GameContext::Instance(), true);
    SetHudButtonsActive(true);
    SetOn(EntryAInput, true);
    SetOn(EntryBInput, true);
    SetOn(EntryCInput, true);
    SetOn(MenuInput, true);
    SetHubTapsOn(true);
    Game::Core::PersistentAppManager::Instance()->SetActiveState(true);
    // Cleared last, after which a cancel has nothing left to undo.
    m_MapLocked = false;
}

void MapMenuLesson::PointAt(const Ref<GameObject>& target, Vector3 offset, const char* textKey, bool label)
{
    const Vector3 at = target->transform()->position();
    // A target at (4, 6, 0) with offset (0, 1, 0) puts the pointer at (4, 7, 0).
    const Vector3 position{at.x + offset.x, at.y + offset.y, at.z + offset.z};
    const Ref<NuvroEngine::Camera> anchor = Game::Map::GameHud::Instance()->hudCamera;
    if (label)
        Pointer->LabelAtPosition(TutorialHubProcedures::Text(textKey), anchor, 1, true, position);
    else
        Pointer->PointAtPosition(TutorialHubProcedures::Text(textKey), anchor, 1, true, false, position);
    // Attached after it is placed, with the world position kept, so the pointer then follows its
    // target if that moves.
    Pointer->transform()->SetParent(target->transform(), true);
}

ScriptRuntime::IEnumerator MapMenuLesson::RunPart(int32_t)
{
    NuvroEngine::Debug::Log(System::String::New(kStartLogText));
    co_yield nullptr;
    Lock();
    Pointer = TutorialHubProcedures::SpawnPointer(kTutorialLayer);
    Ref<Game::Map::GameEvents> events = Game::Map::GameEvents::Current();
    // With the menu already open the lesson goes straight to the panel; otherwise it points at the
    // open button first and at the panel afterwards, with a different text.
    if (events->MenuPanel->activeInHierarchy())
    {
        SetHubTapsOn(false);
        PointAt(events->MenuPanel, MenuPanelOffset, kOpenMenuTextKey, false);
        co_yield Pointer->WaitForShown();
    }
    else
    {
        PointAt(events->OpenButton->gameObject(), OpenButtonOffset, kOpenButtonTextKey, false);
        while (!events->MenuPanel->activeSelf())
            co_yield nullptr;
        // The menu is open now, so the taps that led to it stay off until Unlock.
        SetHubTapsOn(false);
        // Lets the first pointer finish appearing before it is moved to the panel, even if the
        // player opened the menu at once.
        co_yield Pointer->WaitForShown();
        PointAt(events->MenuPanel, MenuPanelOffset, kOpenedMenuTextKey, false);
        co_yield Pointer->WaitForShown();
    }
    // The menu's input is still on here, as the player has to open the detail panel; it goes off
    // right after.
    while (!events->DetailPanel->activeInHierarchy())
        co_yield nullptr;
    Pointer->Hide(false, 0.0f);
    SetOn(MenuInput, false);
    // The label's place is read from the panel's transform, so the lesson waits until the animator
    // has left its busy state.
    while (Game::Core::AnimatorHelper::IsInState(events->PanelAnimator, System::String::New(Game::Map::GameEvents::kPanelBusyState)))
        co_yield nullptr;
    PointAt(events->DetailPanel, DetailPanelOffset, kDetailTextKey, true);
    co_yield ScriptRuntime::New<Game::Core::WaitForTap>();
    Pointer->Hide(false, 0.0f);
    // Unlock releases the pointer, so it must have finished hiding first.
    co_yield Pointer->WaitForHidden();
    Unlock();
}

// A cancel during the first yielded frame, before Lock, or after Unlock finds the flag false and
// leaves the app state alone.
void MapMenuLesson::OnCancelled()
{
    // The scene's own switches go with the scene; the app's state outlives it.
    if (m_MapLocked)
        TutorialMapProcedures::UnlockAppState();
    m_MapLocked = false;
}
} // namespace Game::Story

NUVRO_SCRIPT_CLASS(Game::Story::MapMenuLesson, Game::Story::TutorialStep, "Game.Story.dll", "Game.Story", "MapMenuLesson")
{
    using Game::Story::MapMenuLesson;
    // These references are collected anew by each run, so they are marked as not serialized,
    // unlike the three offsets.
    constexpr uint32_t kRunState = ScriptRuntime::kFieldPrivate | ScriptRuntime::kFieldNotSerialized;
    c.Field("OpenButtonOffset", &MapMenuLesson::OpenButtonOffset);
    c.Field("MenuPanelOffset", &MapMenuLesson::MenuPanelOffset);
    c.Field("DetailPanelOffset", &MapMenuLesson::DetailPanelOffset);
    c.Field("EntryAInput", &MapMenuLesson::EntryAInput, kRunState);
    c.Field("EntryBInput", &MapMenuLesson::EntryBInput, kRunState);
    c.Field("EntryCInput", &MapMenuLesson::EntryCInput, kRunState);
    c.Field("MenuInput", &MapMenuLesson::MenuInput, kRunState);
    c.Field("HubTap", &MapMenuLesson::HubTap, kRunState);
    c.Field("OpenButtonTap", &MapMenuLesson::OpenButtonTap, kRunState);
    c.Field("Pointer", &MapMenuLesson::Pointer, kRunState);
    c.Method("CanStart", &MapMenuLesson::CanStart).Virtual();
    c.Method("RunPart", &MapMenuLesson::RunPart).Virtual();
    c.Method("OnFinished", &MapMenuLesson::OnFinished).Virtual();
    c.Method("OnCancelled", &MapMenuLesson::OnCancelled).Virtual();
}
