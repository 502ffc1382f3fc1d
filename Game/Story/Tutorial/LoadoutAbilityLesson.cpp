/*
 * Runs a guided walk as one coroutine: each stage locks the controls around a target, points at it
 * and waits for the player to act before the next stage begins. A start on the map adds a first
 * leg that leads into the hub; a start in the hub skips it. The later stages share one pointer and
 * work on the hub's own detail panel, which the lesson fills itself. What a stage locks has to be
 * given back further down the same coroutine, so locks and unlocks need to be kept in pairs when
 * stages change.
 */
#include "Game/Story/Tutorial/LoadoutAbilityLesson.h"

#include "Game/Abilities/Arrangement/AbilityDragController.h"
#include "Game/Core/Helpers/AnimatorHelper.h"
#include "Game/Core/Ui/GameCamera.h"
#include "Game/FrontEnd/SceneLoading/SceneLoader.h"
#include "Game/Map/GameContext.h"
#include "Game/Map/GameHud.h"
#include "Game/Story/Tutorial/TutorialMapProcedures.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/Coroutines.h"
#include "ScriptApi/CoreModule/Debug.h"

namespace Game::Story
{
using Game::Collection::LoadoutHubScreen;
using NuvroEngine::Vector3;
using ScriptRuntime::Ref;
using Procedures = TutorialHubProcedures;

namespace
{
// Both tests are needed: the hub instance can exist while the scene loader still reports that the
// scene is not ready, and the lesson must not lock the hub before then.
bool HubIsReady()
{
    return LoadoutHubScreen::get_Instance() != nullptr && Game::FrontEnd::SceneLoader::SceneReady();
}
} // namespace

void LoadoutAbilityLesson::ctor()
{
    TutorialStep::ctor();
    // One part only, which is why RunPart ignores its index.
    Parts = ScriptRuntime::NewArray<Ref<TutorialStepPart>>(1);
    (*Parts)[0] = ScriptRuntime::New<TutorialStepPart>(System::String::New(kPartKey));
}

bool LoadoutAbilityLesson::CanStart()
{
    // An existing hub stands in for a ready map, but the figure is required in both cases. RunPart
    // uses the figure it finds without a null test, so it depends on this condition.
    return (TutorialMapProcedures::IsMapReady() || LoadoutHubScreen::get_Instance() != nullptr) &&
           Game::Figures::PlayerData::Instance()->AnyFigureValueAtLeast(kFigureValue);
}

ScriptRuntime::IEnumerator LoadoutAbilityLesson::RunPart(int32_t index)
{
    (void)index;
    Ref<Game::Figures::PlayerData> player = Game::Figures::PlayerData::Instance();
    const Ref<NuvroEngine::Camera> anchor = Procedures::AnchorCamera();
    // The map leg runs only when a map context is alive and no hub exists yet.
    if (NuvroEngine::Object::op_Implicit(Game::Map::GameContext::Instance().Get()) && LoadoutHubScreen::get_Instance() == nullptr)
    {
        Ref<Game::Map::GameContext> context = Game::Map::GameContext::Instance();
        TutorialMapProcedures::LockMap(context);
        Ref<TutorialPointer> mapPointer = Procedures::SpawnPointer(kTutorialLayer);
        Ref<NuvroEngine::GameObject> button = Game::Map::GameHud::Instance()->secondaryButton;
        mapPointer->PointAtPosition(Procedures::Text(HubAbilityKey(1)), anchor, 2, true, false,
                                    Procedures::Converted(button, mapPointer, button->transform()->position() + HubButtonOffset));
        co_yield Procedures::WaitForClick(button->GetComponent<Sprite2DToolkit::UIItemComponent>());
        // The map is unlocked before the wait, in the form meant for leaving to the hub; the loop
        // then checks once a frame until the hub can be used.
        TutorialMapProcedures::UnlockMapForHub(context);
        while (!HubIsReady())
            co_yield nullptr;
    }

    // Fetched only here because on the map route there was no hub when the coroutine began.
    Ref<LoadoutHubScreen> hub = LoadoutHubScreen::get_Instance();
    Procedures::LockHome(hub);
    co_yield ScriptRuntime::New<NuvroEngine::WaitForSeconds>(kHomeSettleSeconds);

    Ref<NuvroEngine::GameObject> figureTarget = Procedures::GateOf(hub->FigureAnchor)->gameObject();
    Ref<TutorialPointer> pointer = Procedures::SpawnPointer(Procedures::kHubPointerLayer);
    pointer->PointAtPosition(Procedures::Text(HubAbilityKey(2)), anchor, 2, false, false,
                             Procedures::Converted(figureTarget, pointer, figureTarget->transform()->position() + FigureOffset));
    // The pointer is already up while the screen animates, but the wait for the click starts only
    // after the animator has stopped.
    while (Game::Core::AnimatorHelper::IsPlaying(hub->ScreenAnimator))
        co_yield nullptr;
    co_yield Procedures::WaitForClick(hub->FigureAnchor);

    Procedures::SetHomeGatesOpen(hub, true);
    Ref<Game::Figures::PlayerData::FigureList> figures = player->CollectionB();
    Ref<Game::Figures::FigureInstance> figure;
    // Takes the first match in list order, not the highest: with values 9, 10 and 12 the loop
    // stops at the 10. Comparing with kFigureValue - 1 lets exactly 10 pass and keeps 9 out.
    for (int32_t i = 0; i < figures->Count() && figure == nullptr; ++i)
        if ((*figures)[i]->ValueA() > kFigureValue - 1)
            figure = (*figures)[i];
    NuvroEngine::Debug::Log(System::String::New(kFigureText + System::String::Utf8Of(figure->Definition->ObjectA())));
    Ref<Game::Collection::FigureDetailPanel> detail = hub->DetailPanel;
    detail->Fill(figure, figures, player);
    hub->ShowPanel(System::String::New(LoadoutHubScreen::kDetailPanel), false);
    Procedures::LockDetailPanel(hub, detail->ButtonA, detail->ButtonB);
    // Gives the panel just shown a frame before the first card's position is read.
    co_yield nullptr;

    Ref<NuvroEngine::GameObject> card = detail->FirstCard->gameObject();
    pointer->PointAtPosition(Procedures::Text(HubAbilityKey(3)), anchor, 0, false, true, Procedures::Converted(card, pointer, card->transform()->position()));
    co_yield Procedures::WaitForClick(detail->FirstCard->Item);

    Ref<Game::Abilities::AbilityDragController> drag = detail->AbilityDrag->GetComponent<Game::Abilities::AbilityDragController>();
    // These two buttons stay off while the drag is awaited and are switched back on as soon as it
    // has started.
    drag->SetThirdButtonActive(false);
    drag->SetSecondButtonEnabled(false);
    // The index counts from zero, so 2 is the third card, and the collection must hold at least
    // three.
    Ref<NuvroEngine::Transform> entry = (*drag->CollectionCards)[kTargetEntry]->transform();
    const Ref<NuvroEngine::Camera> uiCamera = hub->UiCamera->ViewCamera();
    pointer->transform()->set_localScale(Vector3{kPointerScale, kPointerScale, kPointerScale});
    pointer->PointAtPosition(Procedures::Text(HubAbilityKey(4)), anchor, 2, false, false, Game::Core::GameCamera::ConvertPosition(uiCamera, uiCamera, entry->position()));
    // The flag links the event to the coroutine: the handler sets it when a drag starts, and the
    // loop notices on a later frame.
    Ref<TutorialClickFlag> started = ScriptRuntime::New<TutorialClickFlag>();
    const Game::Abilities::AbilityDragController::DragHandler onDrag(started, &TutorialClickFlag::OnChosen);
    drag->add_DragStarted(onDrag);
    while (!started->Clicked)
        co_yield nullptr;
    // Removed through the same handler object that was added; otherwise the drag controller would
    // keep calling into a finished lesson.
    drag->remove_DragStarted(onDrag);
    drag->SetThirdButtonActive(true);
    drag->SetSecondButtonEnabled(true);
    pointer->Hide(true, 0.0f);
    // SetHomeGatesOpen gave back the other home controls earlier; this one stays locked from
    // LockHome until the lesson ends.
    Procedures::SetControlCOn(hub, true);
    Procedures::UnlockDetailPanel(hub, detail->ButtonA, detail->ButtonB);
}
} // namespace Game::Story

NUVRO_SCRIPT_CLASS(Game::Story::LoadoutAbilityLesson, Game::Story::TutorialStep, "Game.Story.dll", "Game.Story", "LoadoutAbilityLesson")
{
    using Game::Story::LoadoutAbilityLesson;
    // The constructor gives the offsets no values; they are registered as fields and set from
    // outside before the part runs.
    c.Field("HubButtonOffset", &LoadoutAbilityLesson::HubButtonOffset);
    c.Field("FigureOffset", &LoadoutAbilityLesson::FigureOffset);
    c.Method("CanStart", &LoadoutAbilityLesson::CanStart).Virtual();
    c.Method("RunPart", &LoadoutAbilityLesson::RunPart).Virtual();
    c.Method("OnFinished", &LoadoutAbilityLesson::OnFinished).Virtual();
}
