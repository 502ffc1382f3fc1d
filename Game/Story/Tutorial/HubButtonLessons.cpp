/*
 * Runs the two hub-button lessons, whose RunPart coroutines share LockAndPlace, SetButtonOn and
 * Unlock. LockAndPlace comes first because it locks the map and fills Pointer and Button, which
 * the later steps use. A lesson then shows its texts, waits for taps or for the button's press,
 * and ends by hiding the pointer and unlocking. m_MapLocked tells OnCancelled whether the lesson
 * was stopped between the lock and the unlock.
 */
#include "Game/Story/Tutorial/HubButtonLessons.h"

#include "Game/Core/Helpers/WaitInstructions.h"
#include "Game/Figures/PlayerData.h"
#include "Game/Map/GameContext.h"
#include "Game/Map/GameHud.h"
#include "Game/Story/Tutorial/HubButtonHints.h"
#include "Game/Story/Tutorial/TutorialCallout.h"
#include "Game/Story/Tutorial/TutorialHubProcedures.h"
#include "Game/Story/Tutorial/TutorialMapProcedures.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"

namespace Game::Story
{
using NuvroEngine::Vector3;
using ScriptRuntime::Ref;

bool HubButtonMapLesson::CanStart()
{
    return TutorialMapProcedures::IsMapReady();
}

// Returns the button's position plus PointerOffset, converted for the pointer, which therefore has
// to be spawned first. A button at (4, 6) converts to (70, 55); an offset of (1, -2) makes it (5,
// 4), which converts to (75, 45).
Vector3 HubButtonMapLesson::LockAndPlace()
{
    TutorialMapProcedures::LockMap(Game::Map::GameContext::Instance());
    m_MapLocked = true;
    Pointer = TutorialHubProcedures::SpawnPointer(kTutorialLayer);
    Ref<NuvroEngine::GameObject> hubButton = Game::Map::GameHud::Instance()->secondaryButton;
    Button = hubButton->GetComponent<Sprite2DToolkit::UIItemComponent>();
    const Vector3 at = hubButton->transform()->position();
    return TutorialHubProcedures::Converted(hubButton, Pointer, Vector3{at.x + PointerOffset.x, at.y + PointerOffset.y, at.z + PointerOffset.z});
}

void HubButtonMapLesson::Unlock()
{
    TutorialMapProcedures::UnlockMap(Game::Map::GameContext::Instance());
    m_MapLocked = false;
}

void HubButtonMapLesson::SetButtonOn(bool on)
{
    Button->set_enabled(on);
}

void HubButtonMapLesson::OnCancelled()
{
    // The scene's own switches go with the scene; the app's state outlives it.
    if (m_MapLocked)
        TutorialMapProcedures::UnlockAppState();
    m_MapLocked = false;
}

// The lesson has a single part, so RunPart can ignore its index; kPartKey is the key its
// completion is saved under.
void HubButtonPointerLesson::ctor()
{
    TutorialStep::ctor();
    Parts = ScriptRuntime::NewArray<Ref<TutorialStepPart>>(1);
    (*Parts)[0] = ScriptRuntime::New<TutorialStepPart>(System::String::New(kPartKey));
}

ScriptRuntime::IEnumerator HubButtonPointerLesson::RunPart(int32_t)
{
    const Vector3 at = LockAndPlace();
    Pointer->PointAtPosition(TutorialHubProcedures::Text(HubButtonSceneHint::kLabelKey), TutorialHubProcedures::AnchorCamera(), 2, true, false, at);
    // Shut with no yield after the text is started, so a press cannot slip in before the text has
    // appeared.
    SetButtonOn(false);
    co_yield Pointer->WaitForShown();
    SetButtonOn(true);
    co_yield TutorialHubProcedures::WaitForClick(Button);
    // False hides the pointer without releasing it to the pool; the guide lesson's second branch
    // passes true to release it.
    Pointer->Hide(false, 0.0f);
    Unlock();
}

void HubButtonGuideLesson::ctor()
{
    TutorialStep::ctor();
    Parts = ScriptRuntime::NewArray<Ref<TutorialStepPart>>(1);
    (*Parts)[0] = ScriptRuntime::New<TutorialStepPart>(System::String::New(kPartKey));
}

ScriptRuntime::IEnumerator HubButtonGuideLesson::RunPart(int32_t)
{
    const Vector3 at = LockAndPlace();
    const Ref<NuvroEngine::Camera> anchor = TutorialHubProcedures::AnchorCamera();
    Pointer->LabelAtPosition(TutorialHubProcedures::Text(HubButtonCaptionHint::kFirstCaptionKey), anchor, 2, true, at);
    // Stays shut through the following tap as well, so a tap that lands on the button moves the
    // text on and does not press it.
    SetButtonOn(false);
    co_yield Pointer->WaitForShown();
    co_yield ScriptRuntime::New<Game::Core::WaitForTap>();

    // A figure of value 5 leads to the press of the button; with 4 as the best, the player taps
    // through two more texts.
    if (Game::Figures::PlayerData::Instance()->AnyFigureValueAtLeast(HubButtonCaptionHint::kStrongFigureValue))
    {
        SetButtonOn(true);
        Pointer->PointAtPosition(TutorialHubProcedures::Text(HubButtonCaptionHint::kLabelKey), anchor, 2, true, false, at);
        co_yield TutorialHubProcedures::WaitForClick(Button);
        Pointer->Hide(false, 0.0f);
    }
    else
    {
        Pointer->LabelAtPosition(TutorialHubProcedures::Text(HubButtonCaptionHint::kSecondCaptionKey), anchor, 2, true, at);
        co_yield Pointer->WaitForShown();
        co_yield ScriptRuntime::New<Game::Core::WaitForTap>();
        Pointer->PointAtPosition(TutorialHubProcedures::Text(HubButtonCaptionHint::kThirdCaptionKey), anchor, 2, true, false, at);
        co_yield Pointer->WaitForShown();
        co_yield ScriptRuntime::New<Game::Core::WaitForTap>();
        Pointer->Hide(true, 0.0f);
        // The button opens again once the last text has been tapped away, while the map stays
        // locked until the pointer is hidden.
        SetButtonOn(true);
        co_yield Pointer->WaitForHidden();
    }
    Unlock();
}
} // namespace Game::Story

NUVRO_SCRIPT_CLASS(Game::Story::HubButtonMapLesson, Game::Story::TutorialStep, "Game.Story.dll", "Game.Story", "HubButtonMapLesson")
{
    using Game::Story::HubButtonMapLesson;
    // Pointer and Button belong to one run of the lesson, so they are registered as not
    // serialized; PointerOffset carries no such flag.
    constexpr uint32_t kRunState = ScriptRuntime::kFieldPrivate | ScriptRuntime::kFieldNotSerialized;
    c.Field("PointerOffset", &HubButtonMapLesson::PointerOffset);
    c.Field("Pointer", &HubButtonMapLesson::Pointer, kRunState);
    c.Field("Button", &HubButtonMapLesson::Button, kRunState);
    c.Method("CanStart", &HubButtonMapLesson::CanStart).Virtual();
    c.Method("OnFinished", &HubButtonMapLesson::OnFinished).Virtual();
    c.Method("OnCancelled", &HubButtonMapLesson::OnCancelled).Virtual();
}

NUVRO_SCRIPT_CLASS(Game::Story::HubButtonPointerLesson, Game::Story::HubButtonMapLesson, "Game.Story.dll", "Game.Story", "HubButtonPointerLesson")
{
    c.Method("RunPart", &Game::Story::HubButtonPointerLesson::RunPart).Virtual();
}

NUVRO_SCRIPT_CLASS(Game::Story::HubButtonGuideLesson, Game::Story::HubButtonMapLesson, "Game.Story.dll", "Game.Story", "HubButtonGuideLesson")
{
    c.Method("RunPart", &Game::Story::HubButtonGuideLesson::RunPart).Virtual();
}
