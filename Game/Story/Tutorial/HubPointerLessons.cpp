/*
 * Runs two tutorial lessons as coroutines that alternate between placing a pointer, waiting for a
 * press, a tap or a change of panel state, and switching controls off and on around that wait.
 * CanStart decides whether a lesson may begin, ctor gives it a single part, and RunPart holds that
 * part's whole walk. Both walks use the small helpers at the top. Locks taken late in a walk are
 * given back in its closing lines, so a lock and its release have to be changed together. The
 * registrations at the end expose the lessons to the script runtime.
 */
#include "Game/Story/Tutorial/HubPointerLessons.h"

#include <memory>

#include "Game/Core/Helpers/AnimatorHelper.h"
#include "Game/Core/Helpers/GameUtils.h"
#include "Game/Core/Helpers/WaitInstructions.h"
#include "Game/Core/Services/ObjectPool.h"
#include "Game/Core/Ui/GameCamera.h"
#include "Game/Map/GameContext.h"
#include "Game/Map/GameHud.h"
#include "Game/Story/Tutorial/TutorialMapProcedures.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/Debug.h"
#include "ScriptApi/CoreModule/Input.h"

namespace Game::Story
{
using Game::Collection::LoadoutHubScreen;
using ScriptRuntime::Ref;
using Procedures = TutorialHubProcedures;
using NuvroEngine::Vector3;

namespace
{
// Since the array has exactly one part, both RunPart methods can ignore the index they are given.
Ref<TutorialStep::PartArray> OnePart(const char* key)
{
    Ref<TutorialStep::PartArray> parts = ScriptRuntime::NewArray<Ref<TutorialStepPart>>(1);
    (*parts)[0] = ScriptRuntime::New<TutorialStepPart>(System::String::New(key));
    return parts;
}

// Reads the instance afresh on each call, so a loop polling it notices a hub that opens later.
bool HubOpen()
{
    return LoadoutHubScreen::get_Instance() != nullptr;
}

// Moves the four switches together. The gift lesson later turns AllowTap back on alone, so an
// entry can be picked while dragging, scrolling and the page dots stay off.
void SetSlotSwitches(const Ref<Game::Collection::DragSlotController>& slots, bool on)
{
    slots->AllowDragOut = on;
    slots->ScrollFollowsFinger = on;
    slots->PageDotsSelectable = on;
    slots->AllowTap = on;
}

// Gives null when the card is null or is not a CollectionCard, because the cast then fails;
// callers compare the result by identity.
Game::Collection::FigureRef FigureShownOn(const Ref<NuvroEngine::NovaBehaviour>& card)
{
    const auto* shown = dynamic_cast<const Game::Collection::CollectionCard*>(card.Get());
    return shown != nullptr ? shown->Figure() : nullptr;
}

// With a null keep, every card on the page is switched. Otherwise the card showing keep is left as
// it was, not switched on: with the gift first on a page of 8, the other 7 change. A null page
// does nothing, and a card without the input component is passed over.
void SetEntriesInput(const Ref<Game::Collection::CardPage>& page, const Game::Collection::FigureRef& keep, bool on)
{
    for (int32_t i = 0; page != nullptr && i < page->Cards->Count(); ++i)
    {
        const Ref<NuvroEngine::NovaBehaviour>& card = (*page->Cards)[i];
        if (keep.Get() == nullptr || FigureShownOn(card).Get() != keep.Get())
            if (Ref<Sprite2DToolkit::UIItemComponent> input = card->GetComponent<Sprite2DToolkit::UIItemComponent>(); input != nullptr)
                input->set_enabled(on);
    }
}

// Returns the first match, or null when the page is null or no card shows this very figure object.
Ref<NuvroEngine::NovaBehaviour> EntryShowing(const Ref<Game::Collection::CardPage>& page, const Game::Collection::FigureRef& figure)
{
    for (int32_t i = 0; page != nullptr && i < page->Cards->Count(); ++i)
        if (FigureShownOn((*page->Cards)[i]).Get() == figure.Get())
            return (*page->Cards)[i];
    return nullptr;
}

// The world position of the transform as the touch-rotate camera shows it, in the anchor
// camera's world.
Vector3 SeenByModelCamera(const Ref<NuvroEngine::Transform>& target, const Ref<Game::Collection::TouchRotateCamera>& camera)
{
    return Game::Core::GameCamera::ConvertPosition(camera->get_Camera(), Procedures::AnchorCamera(), target->position());
}

// Goes through CollectionB in list order, passing over null entries, and returns null if none
// passes. The test is a plain function pointer, so a lambda given here cannot capture anything.
Ref<Game::Figures::FigureInstance> FirstFigure(const Ref<Game::Figures::PlayerData>& player, bool (*passes)(const Game::Figures::FigureInstance&))
{
    Ref<Game::Figures::PlayerData::FigureList> figures = player->CollectionB();
    for (int32_t i = 0; i < figures->Count(); ++i)
        if ((*figures)[i] != nullptr && passes(*(*figures)[i]))
            return (*figures)[i];
    return nullptr;
}

// The map part of the gift lesson: the map frozen around the hub button, which can be
// pressed once the pointer beside it has appeared.
SCRIPT_STATIC_COROUTINE ScriptRuntime::IEnumerator PointAtHubButton(Vector3 offset)
{
    Ref<Game::Map::GameContext> context = Game::Map::GameContext::Instance();
    // The map stays locked from here until the last line of this coroutine, which runs only after
    // the button has been pressed.
    TutorialMapProcedures::LockMap(context);
    Ref<TutorialPointer> pointer = Procedures::SpawnPointer(kTutorialLayer);
    Ref<NuvroEngine::GameObject> button = Game::Map::GameHud::Instance()->secondaryButton;
    // The offset is added before the conversion, so it is measured in the button's world and not
    // in the pointer's.
    const Vector3 at = Procedures::Converted(button, pointer, button->transform()->position() + offset);
    pointer->PointAtPosition(Procedures::Text(HubGiftPointerLesson::kMapKey), Procedures::AnchorCamera(), 2, true, false, at);
    Ref<Sprite2DToolkit::UIItemComponent> click = button->GetComponent<Sprite2DToolkit::UIItemComponent>();
    // Keeps a press from arriving while the pointer is still appearing, before the wait for the
    // click has begun.
    click->set_enabled(false);
    co_yield pointer->WaitForShown();
    click->set_enabled(true);
    co_yield Procedures::WaitForClick(click);
    pointer->Hide(false, 0.0f);
    TutorialMapProcedures::UnlockMap(context);
}
} // namespace

void HubGiftPointerLesson::ctor()
{
    TutorialStep::ctor();
    Parts = OnePart(kPartKey);
}

bool HubGiftPointerLesson::CanStart()
{
    // The value check applies in both places. An open hub is enough even when the map is not
    // ready, because RunPart then skips the map part.
    return Game::Figures::PlayerData::Instance()->AnyFigureValueAtLeast(kFigureValue) && (TutorialMapProcedures::IsMapReady() || HubOpen());
}

// Releases any earlier arrow first, so ArrowHint holds at most one. The offset is added after the
// conversion and is therefore in the arrow camera's world: a marker converted to (70, 45) with dy
// = -15 puts the arrow at (70, 30).
void HubGiftPointerLesson::ShowArrowAt(Ref<NuvroEngine::Transform> target, int32_t direction, float dx, float dy, float dz)
{
    NuvroEngine::Debug::Log(System::String::New(kShowArrowText));
    HideArrow();
    ArrowHint = Game::Core::ObjectPool::Spawn<TutorialGestureHint>(System::String::New(kHintPath), Vector3{0, 0, 0});
    // Keep this ahead of the camera lookup below, which takes the hint's object as it stands at
    // that moment.
    Game::Core::GameUtils::SetLayerRecursively(ArrowHint->gameObject(), NuvroEngine::LayerMask::NameToLayer(System::String::New(Procedures::kHubPointerLayer)));
    const Vector3 at = Game::Core::GameCamera::ConvertPosition(Game::Core::GameCamera::FindCameraFor(target->gameObject()),
                                                               Game::Core::GameCamera::FindCameraFor(ArrowHint->gameObject()), target->position()) +
                       Vector3{dx, dy, dz};
    ArrowHint->ShowArrow(direction, at.x, at.y, at.z);
}

void HubGiftPointerLesson::HideArrow()
{
    NuvroEngine::Debug::Log(System::String::New(kHideArrowText));
    // Calling this with no arrow shown just logs. Clearing the field after the release keeps a
    // second call from handing the same object to the pool twice.
    if (ArrowHint == nullptr)
        return;
    Game::Core::ObjectPool::Release(ArrowHint->gameObject());
    ArrowHint = nullptr;
}

ScriptRuntime::IEnumerator HubGiftPointerLesson::RunPart(int32_t index)
{
    (void)index;
    Ref<Game::Figures::PlayerData> player = Game::Figures::PlayerData::Instance();
    // When the hub is already open, the map is neither locked nor pointed at.
    if (NuvroEngine::Object::op_Implicit(Game::Map::GameContext::Instance().Get()) && !HubOpen())
        co_yield PointAtHubButton(MapOffset);
    // The press on the map does not guarantee that the hub exists yet, so its instance is fetched
    // only after this loop. The next loop then holds the lesson until the home panel is showing,
    // also when it started on another panel.
    while (!HubOpen())
        co_yield nullptr;
    Ref<LoadoutHubScreen> hub = LoadoutHubScreen::get_Instance();
    while (!hub->IsOnPanel(LoadoutHubScreen::kHomePanel))
        co_yield nullptr;
    Procedures::LockHome(hub);

    // The pointer aims at the anchor's gate object, while the click further down is awaited on the
    // anchor itself.
    Ref<NuvroEngine::GameObject> figureTarget = Procedures::GateOf(hub->FigureAnchor)->gameObject();
    Ref<TutorialPointer> pointer = Procedures::SpawnPointer(Procedures::kHubPointerLayer);
    const Ref<NuvroEngine::Camera> anchor = Procedures::AnchorCamera();
    pointer->PointAtPosition(Procedures::Text(HubLabelKey(1)), anchor, 2, false, false,
                             Procedures::Converted(figureTarget, pointer, figureTarget->transform()->position() + HubOffset));
    while (Game::Core::AnimatorHelper::IsPlaying(hub->ScreenAnimator))
        co_yield nullptr;
    co_yield Procedures::WaitForClick(hub->FigureAnchor);
    NuvroEngine::Debug::Log(System::String::New(kFigureClickedText));
    // The home gates reopen here and not at the end, because the lesson moves on to the detail
    // panel and does not return to the home panel.
    Procedures::SetHomeGatesOpen(hub, true);
    pointer->Hide(false, 0.0f);

    Ref<Game::Collection::FigureDetailPanel> detail = hub->DetailPanel;
    // For whole numbers, above 4 is the same bound as kFigureValue: with figures of value 3 and 6
    // in that order, the second is shown.
    Ref<Game::Figures::FigureInstance> figure = FirstFigure(player, [](const Game::Figures::FigureInstance& f) { return f.ValueA() > 4; });
    // The panel is filled before it is shown, so it opens with the chosen figure.
    detail->Fill(figure, player->CollectionB(), player);
    hub->ShowPanel(System::String::New(LoadoutHubScreen::kDetailPanel), false);
    // Names FirstCard and ButtonB as the cards to lock, leaving ButtonA usable for the next press.
    // UnlockDetailPanel at the end must get the same two.
    Procedures::LockDetailPanel(hub, detail->FirstCard, detail->ButtonB);
    // The same pointer is used for the next text, so it has to finish hiding before it is placed
    // again.
    co_yield pointer->WaitForHidden();
    co_yield nullptr;

    Ref<NuvroEngine::GameObject> buttonA = detail->ButtonA->gameObject();
    pointer->PointAtPosition(Procedures::Text(HubLabelKey(4)), anchor, 0, false, true, Procedures::Converted(buttonA, pointer, buttonA->transform()->position()));
    co_yield Procedures::WaitForClick(detail->ButtonA->Item);
    pointer->Hide(false, 0.0f);
    co_yield pointer->WaitForHidden();

    Ref<Game::Collection::FigureDisplayPanel> display = hub->DisplayPanel;
    // During the next two captions a tap is meant to advance the text, so the slots must not react
    // to it.
    SetSlotSwitches(display->Slots, false);
    display->ArrowControl->set_enabled(false);
    // The model is drawn by its own camera, so its position has to pass through that camera to
    // find where it appears on screen.
    pointer->PointAtPosition(Procedures::Text(HubCaptionKey(3)), anchor, 2, false, true, SeenByModelCamera(hub->ModelAnchor, hub->ModelCamera));
    co_yield pointer->WaitForShown();
    co_yield ScriptRuntime::New<Game::Core::WaitForTap>();
    // Taken once and kept, because the three later texts at the label use the same spot. No
    // conversion is applied: an anchor at (3, 5) with offset (0, 2) gives (3, 7).
    const Vector3 labelAt = display->LabelAnchor->position() + DisplayOffset;
    pointer->PointAtPosition(Procedures::Text(HubCaptionKey(4)), anchor, 2, true, true, labelAt);
    co_yield pointer->WaitForShown();
    co_yield ScriptRuntime::New<Game::Core::WaitForTap>();

    pointer->Hide(false, 0.0f);
    Ref<Game::Figures::FigureInstance> gift = Procedures::GiveCatalogFigure(player, kPartKey);
    // Puts the gift first and the other items after it in their old order. Skipping the gift in
    // the loop prevents a duplicate if the list already holds it: two older items give a list of
    // 3.
    Ref<Game::Collection::FigureList> items = ScriptRuntime::New<Game::Collection::FigureList>();
    items->Add(gift);
    for (int32_t i = 0; display->Slots->Items.Get() != nullptr && i < display->Slots->Items->Count(); ++i)
        if ((*display->Slots->Items)[i].Get() != gift.Get())
            items->Add((*display->Slots->Items)[i]);
    display->Slots->SetItems(items, Game::Collection::CardGridMode::Figures, false, false);
    display->Slots->AllowTap = true;
    // The page must be looked up after SetItems, since it depends on the new list. It is kept so
    // that the same page's entries can be switched on again at the end.
    Ref<Game::Collection::CardPage> page = display->Slots->FindPageWithItem(gift);
    SetEntriesInput(page, gift, false);
    Ref<NuvroEngine::NovaBehaviour> entry = EntryShowing(page, gift);
    pointer->PointAtPosition(Procedures::Text(HubLabelKey(5)), anchor, 0, false, true, entry->transform()->position());

    while (display->Selected == nullptr)
        co_yield nullptr;
    pointer->Hide(false, 0.0f);
    ShowArrowAt(display->Marker->transform(), kMarkerArrowDirection, kMarkerArrowOffset.x, kMarkerArrowOffset.y, kMarkerArrowOffset.z);
    co_yield Procedures::WaitForClick(display->Marker);
    HideArrow();

    // Waits until the control is on before switching it off. In the other order, a later enabling
    // would undo the lock.
    while (!display->ConfirmControl->enabled())
        co_yield nullptr;
    display->ConfirmControl->set_enabled(false);
    SetSlotSwitches(display->Slots, false);
    display->SetToggleGroupEnabled(false);
    display->Control->set_enabled(false);
    // The sized anchor's position is read only once the target width is known.
    while (!display->HasTargetWidth())
        co_yield nullptr;
    pointer->PointAtPosition(Procedures::Text(HubLabelKey(6)), anchor, 0, false, true, display->SizedAnchor->transform()->position());
    co_yield pointer->WaitForShown();
    co_yield ScriptRuntime::New<Game::Core::WaitForTap>();

    display->ArrowControl->set_enabled(true);
    pointer->PointAtPosition(Procedures::Text(HubLabelKey(7)), anchor, 2, true, true, labelAt);
    // Two waits follow one placement, first for Pending to be set and then for it to clear. The
    // pointer finishes appearing in between, and if Pending has cleared by then, the second loop
    // ends at once.
    while (display->Pending == nullptr)
        co_yield nullptr;
    co_yield pointer->WaitForShown();
    pointer->Hide(false, 0.0f);
    while (display->Pending != nullptr)
        co_yield nullptr;
    display->ArrowControl->set_enabled(false);
    for (int caption : {5, 6})
    {
        pointer->PointAtPosition(Procedures::Text(HubCaptionKey(caption)), anchor, 2, true, true, labelAt);
        co_yield pointer->WaitForShown();
        co_yield ScriptRuntime::New<Game::Core::WaitForTap>();
    }

    pointer->Hide(false, 0.0f);
    // The null figure makes this reach every entry of the page, the gift's included.
    SetEntriesInput(page, nullptr, true);
    display->ArrowControl->set_enabled(true);
    display->SkipReveal = true;
    display->ConfirmControl->set_enabled(true);
    display->SetToggleGroupEnabled(true);
    display->Control->set_enabled(true);
    SetSlotSwitches(display->Slots, true);
    Procedures::SetControlCOn(hub, true);
    Procedures::UnlockDetailPanel(hub, detail->FirstCard, detail->ButtonB);
}

void HubSlotPointerLesson::ctor()
{
    TutorialStep::ctor();
    Parts = OnePart(kPartKey);
}

bool HubSlotPointerLesson::CanStart()
{
    Ref<LoadoutHubScreen> hub = LoadoutHubScreen::get_Instance();
    // The null check comes first because the panel checks call through hub. The display panel is
    // left out, so a hub showing it does not start this lesson.
    return hub != nullptr && Game::Figures::PlayerData::Instance()->HasFlaggedFigureWithValueA(kFigureValue) &&
           (hub->IsOnPanel(LoadoutHubScreen::kHomePanel) || hub->IsOnPanel(LoadoutHubScreen::kDetailPanel));
}

ScriptRuntime::IEnumerator HubSlotPointerLesson::RunPart(int32_t index)
{
    (void)index;
    Ref<Game::Figures::PlayerData> player = Game::Figures::PlayerData::Instance();
    Ref<LoadoutHubScreen> hub = LoadoutHubScreen::get_Instance();
    Ref<Game::Collection::FigureDetailPanel> detail = hub->DetailPanel;
    // Switched off on both paths, home or detail, and on again near the end.
    Procedures::SetControlCOn(hub, false);
    // Stays null when the lesson starts on the detail panel; the check after the home branch then
    // spawns the pointer.
    Ref<TutorialPointer> pointer;
    const Ref<NuvroEngine::Camera> anchor = Procedures::AnchorCamera();
    if (hub->IsOnPanel(LoadoutHubScreen::kHomePanel))
    {
        Procedures::SetHomeGatesOpen(hub, false);
        hub->HomeExtra->gameObject()->SetActive(false);
        Ref<NuvroEngine::GameObject> figureTarget = Procedures::GateOf(hub->FigureAnchor)->gameObject();
        pointer = Procedures::SpawnPointer(Procedures::kHubPointerLayer);
        pointer->PointAtPosition(Procedures::Text(HubLabelKey(1)), anchor, 2, false, false,
                                 Procedures::Converted(figureTarget, pointer, figureTarget->transform()->position() + HubOffset));
        while (Game::Core::AnimatorHelper::IsPlaying(hub->ScreenAnimator))
            co_yield nullptr;
        co_yield Procedures::WaitForClick(hub->FigureAnchor);
        Procedures::SetHomeGatesOpen(hub, true);
        pointer->Hide(false, 0.0f);
    }

    // Takes the first flagged figure without looking at its value, so it need not be the one that
    // satisfied CanStart.
    Ref<Game::Figures::FigureInstance> figure = FirstFigure(player, [](const Game::Figures::FigureInstance& f) { return f.ToggleFlag(); });
    detail->Fill(figure, player->CollectionB(), player);
    hub->ShowPanel(System::String::New(LoadoutHubScreen::kDetailPanel), false);
    // The mirror of the gift lesson: ButtonA is locked and ButtonB stays usable.
    Procedures::LockDetailPanel(hub, detail->FirstCard, detail->ButtonA);
    if (pointer == nullptr)
        pointer = Procedures::SpawnPointer(Procedures::kHubPointerLayer);
    co_yield pointer->WaitForHidden();
    co_yield nullptr;

    Ref<NuvroEngine::GameObject> buttonB = detail->ButtonB->gameObject();
    pointer->PointAtPosition(Procedures::Text(HubLabelKey(3)), anchor, 0, false, true, Procedures::Converted(buttonB, pointer, buttonB->transform()->position()));
    co_yield Procedures::WaitForClick(detail->ButtonB->Item);
    pointer->Hide(false, 0.0f);
    co_yield pointer->WaitForHidden();

    Ref<Game::Collection::HubExtraPanel> extra = hub->ExtraPanel;
    Ref<Game::Collection::SlotBoard> board = extra->Board;
    board->set_FlagA(true);
    board->set_FlagB(true);
    extra->FocusControl->set_enabled(false);
    // Picks slot 0 of the row at the board's current index; index 1 means the second row. Its
    // position is used without conversion.
    Ref<NuvroEngine::Transform> slot = (*(*board->get_Rows())[board->get_CurrentIndex()]->Slots)[0];
    pointer->PointAtPosition(Procedures::Text(HubCaptionKey(1)), anchor, 0, false, true, slot->position());

    // The board's choice, or a tap anywhere, ends the wait.
    Ref<TutorialClickFlag> flag = ScriptRuntime::New<TutorialClickFlag>();
    // The handler is kept in a variable so that the same one is added and later removed. The flag
    // is a script object that stays alive across the frames of the wait.
    const Game::Collection::SlotBoard::ChosenHandler chosen(flag, &TutorialClickFlag::OnChosen);
    board->add_ItemChosen(chosen);
    while (!flag->Clicked && !NuvroEngine::Input::GetMouseButtonDown(0))
        co_yield nullptr;
    board->remove_ItemChosen(chosen);
    // A quick choice or tap can end the wait while the pointer is still appearing, so that is
    // allowed to finish before it is hidden.
    co_yield pointer->WaitForShown();
    pointer->Hide(false, 0.0f);
    co_yield pointer->WaitForHidden();

    pointer->PointAtPosition(Procedures::Text(HubCaptionKey(2)), anchor, 0, false, true, SeenByModelCamera(extra->FocusControl->transform(), extra->ModelCamera));
    co_yield pointer->WaitForShown();
    co_yield ScriptRuntime::New<Game::Core::WaitForTap>();
    pointer->Hide(false, 0.0f);
    board->set_FlagA(false);
    board->set_FlagB(false);
    extra->FocusControl->set_enabled(true);
    Procedures::SetControlCOn(hub, true);
    extra->Control->set_enabled(true);
    Procedures::UnlockDetailPanel(hub, detail->FirstCard, detail->ButtonA);
}
} // namespace Game::Story

// CanStart, RunPart and OnFinished are marked virtual to match the overrides in the class; the two
// arrow methods are plain. The names given here are the ones the runtime knows, so a renamed
// member needs its string checked too.
NUVRO_SCRIPT_CLASS(Game::Story::HubGiftPointerLesson, Game::Story::TutorialStep, "Game.Story.dll", "Game.Story", "HubGiftPointerLesson")
{
    using Game::Story::HubGiftPointerLesson;
    c.Field("MapOffset", &HubGiftPointerLesson::MapOffset);
    c.Field("HubOffset", &HubGiftPointerLesson::HubOffset);
    c.Field("DisplayOffset", &HubGiftPointerLesson::DisplayOffset);
    c.Field("ArrowHint", &HubGiftPointerLesson::ArrowHint);
    c.Method("CanStart", &HubGiftPointerLesson::CanStart).Virtual();
    c.Method("RunPart", &HubGiftPointerLesson::RunPart).Virtual();
    c.Method("OnFinished", &HubGiftPointerLesson::OnFinished).Virtual();
    c.Method("ShowArrowAt", &HubGiftPointerLesson::ShowArrowAt);
    c.Method("HideArrow", &HubGiftPointerLesson::HideArrow);
}
NUVRO_SCRIPT_CLASS(Game::Story::HubSlotPointerLesson, Game::Story::TutorialStep, "Game.Story.dll", "Game.Story", "HubSlotPointerLesson")
{
    using Game::Story::HubSlotPointerLesson;
    c.Field("HubOffset", &HubSlotPointerLesson::HubOffset);
    c.Method("CanStart", &HubSlotPointerLesson::CanStart).Virtual();
    c.Method("RunPart", &HubSlotPointerLesson::RunPart).Virtual();
    c.Method("OnFinished", &HubSlotPointerLesson::OnFinished).Virtual();
}
