/*
 * Drives the lesson as one coroutine that alternates two kinds of wait: for a click on a given
 * control, and for an event of the screen or the item picker. The event waits share one flag
 * object, polled once a frame, with one subscription at a time. What the sequence shuts off comes
 * back in two stages, the figure picker after the first item's click and the item picker after the
 * action button's. RunPart only forwards to the static sequence, which uses no lesson object.
 */
#include "Game/Story/Tutorial/PvpItemLesson.h"

#include "Game/Figures/PlayerData.h"
#include "Game/FrontEnd/SceneLoading/SceneLoader.h"
#include "Game/Story/Tutorial/LessonSteps.h"
#include "Game/Story/Tutorial/TutorialHubProcedures.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/Debug.h"

namespace Game::Story
{
using Game::Online::ItemPickerWidget;
using Game::Online::PvpBattleScreen;
using ScriptRuntime::Ref;

void PvpItemLesson::ctor()
{
    TutorialStep::ctor();
    // There is a single part, so RunPart ignores its index.
    Parts = ScriptRuntime::NewArray<Ref<TutorialStepPart>>(1);
    (*Parts)[0] = ScriptRuntime::New<TutorialStepPart>(System::String::New(kPartKey));
}

bool PvpItemLesson::IsSituation()
{
    // The tests short-circuit: player data is read only once a screen exists and the loader is
    // ready.
    return NuvroEngine::Object::op_Implicit(PvpBattleScreen::Instance().Get()) && Game::FrontEnd::SceneLoader::SceneReady() &&
           Game::Figures::PlayerData::Instance()->get_NewItems()->Count() > 0;
}

ScriptRuntime::IEnumerator PvpItemLesson::RunPart(int32_t)
{
    return RunSequence(true);
}

ScriptRuntime::IEnumerator PvpItemLesson::RunSequence(bool logStart)
{
    Ref<TutorialClickFlag> tapped = ScriptRuntime::New<TutorialClickFlag>();
    // Kept in a variable because the remove calls must be given the same handler that was added.
    const ScriptRuntime::Event<>::Handler onEvent(tapped, &TutorialClickFlag::OnClick);
    if (logStart)
        NuvroEngine::Debug::Log(System::String::New(kStartText));
    Ref<PvpBattleScreen> screen = PvpBattleScreen::Instance();
    screen->Picker->SetCardsOpen(false);
    screen->InputBehaviour->set_enabled(false);
    screen->TintedSprite->Sprite().SetColor(kGrey);
    tapped->Clicked = false;
    screen->add_Changed(onEvent);
    while (!tapped->Clicked)
        co_yield nullptr;

    // Detached before the flag serves the list, or a later change of the screen would pass for an
    // opened list.
    screen->remove_Changed(onEvent);
    screen->Picker->SetCardsEnabled(false);
    Ref<TutorialPointer> pointer = TutorialHubProcedures::SpawnPointer(LessonSteps::kVersusLayer);
    Ref<ItemPickerWidget> widget = screen->ItemPicker;
    // The slot and the pointer may be drawn by different cameras, so a corner found for one has to
    // be converted for the other.
    Ref<NuvroEngine::Camera> widgetCamera = Game::Core::GameCamera::FindCameraFor(widget->SlotSprite->gameObject());
    Ref<NuvroEngine::Camera> pointerCamera = Game::Core::GameCamera::FindCameraFor(pointer->gameObject());
    LessonSteps::PointAt(pointer, kSlotPromptKey, 0, false, false,
                         Game::Core::GameCamera::ConvertPosition(widgetCamera, pointerCamera, LessonSteps::SpriteCorner(widget->SlotSprite)));
    co_yield TutorialHubProcedures::WaitForClick(widget->SlotButton);

    pointer->Hide(false, 0.0f);
    // Still raised by the screen's change; left so, the loop below would end at once.
    tapped->Clicked = false;
    widget->add_ListOpened(onEvent);
    while (!tapped->Clicked)
        co_yield nullptr;

    widget->remove_ListOpened(onEvent);
    // Items must hold at least one entry by the time the list opens.
    Ref<Game::Online::ItemPickerEntry> first = (*widget->Items)[0];
    LessonSteps::PointAt(pointer, kItemPromptKey, 0, false, false,
                         Game::Core::GameCamera::ConvertPosition(widgetCamera, pointerCamera, LessonSteps::SpriteCorner(first->Sprite)));
    widget->set_Responsive(false);
    co_yield TutorialHubProcedures::WaitForClick(first->Button);

    pointer->Hide(false, 0.0f);
    screen->Picker->SetCardsOpen(true);
    screen->InputBehaviour->set_enabled(true);
    screen->TintedSprite->Sprite().SetColor(kWhite);
    co_yield TutorialHubProcedures::WaitForClick(screen->TeamPanel->ActionButton);

    widget->set_Responsive(true);
}
} // namespace Game::Story

NUVRO_SCRIPT_CLASS(Game::Story::PvpItemLesson, Game::Story::TutorialStep, "Game.Story.dll", "Game.Story", "PvpItemLesson")
{
    using Game::Story::PvpItemLesson;
    c.Method("CanStart", &PvpItemLesson::CanStart).Virtual();
    c.Method("RunPart", &PvpItemLesson::RunPart).Virtual();
    c.Method("OnFinished", &PvpItemLesson::OnFinished).Virtual();
}
