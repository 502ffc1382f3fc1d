/*
 * Runs two coached lessons on the versus screen as coroutines that advance by polling the screen
 * and the line-up, or by flags set from events. Open stores the screen, picker and animator in the
 * base class, and the other steps read them from there, so it has to run first. Each RunPart then
 * shuts inputs and reopens just what the current step allows. Hints and labels are borrowed from
 * the object pool and handed back as their step ends.
 */
#include "Game/Story/Tutorial/TeamPickLessons.h"

#include "Game/Core/Helpers/AnimatorHelper.h"
#include "Game/Core/Helpers/GameUtils.h"
#include "Game/Core/Services/ObjectPool.h"
#include "Game/Figures/PlayerData.h"
#include "Game/Story/Tutorial/LessonSteps.h"
#include "Game/Story/Tutorial/TutorialHubProcedures.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/Camera.h"

namespace Game::Story
{
using Game::Online::PvpBattleScreen;
using Game::Online::PvpFigureCard;
using Game::Online::PvpSlot;
using Game::Online::PvpSlotBar;
using NuvroEngine::Vector3;
using ScriptRuntime::Ref;

namespace
{
Vector3 TeamPickAdd(Vector3 a, Vector3 b)
{
    return Vector3{a.x + b.x, a.y + b.y, a.z + b.z};
}

bool ScreenOpen()
{
    // Uses the engine's own object test instead of comparing the reference with null. CanStart
    // needs it true, and PressButtonAndLeave polls it until it turns false.
    return NuvroEngine::Object::op_Implicit(PvpBattleScreen::Instance().Get());
}

template<typename T>
Ref<T> SpawnOnVersusLayer(const char* path)
{
    // The object appears at the zero point, so the caller has to place it afterwards. The layer is
    // set on the children too, as the layer of a parent does not pass down by itself.
    Ref<T> spawned = Game::Core::ObjectPool::Spawn<T>(System::String::New(path), Vector3{}, true);
    Game::Core::GameUtils::SetLayerRecursively(spawned->gameObject(), LessonSteps::Layer(LessonSteps::kVersusLayer));
    return spawned;
}
} // namespace

bool TeamPickLesson::CanStart()
{
    return ScreenOpen();
}

int32_t TeamPickLesson::LineUpCount()
{
    return Game::Figures::PlayerData::Instance()->get_BattleTeam()->Count();
}

bool TeamPickLesson::LineUpHolds(const Ref<ScriptRuntime::Object>& figure)
{
    Ref<Game::Figures::PlayerData::FigureList> lineUp = Game::Figures::PlayerData::Instance()->get_BattleTeam();
    // Compares by identity: a different object describing the same figure does not count as held.
    for (int32_t i = 0; i < lineUp->Count(); ++i)
        if (static_cast<ScriptRuntime::Object*>((*lineUp)[i].Get()) == figure.Get())
            return true;
    return false;
}

ScriptRuntime::IEnumerator TeamPickLesson::Open()
{
    Screen = PvpBattleScreen::Instance();
    Picker = Screen->TeamPanel->Picker;
    IntroAnimator = Screen->SlotBar->Presenter;
    Screen->ExtraWidget->gameObject()->SetActive(false);
    co_yield nullptr;
}

ScriptRuntime::IEnumerator TeamPickLesson::WaitForIntro()
{
    // Ends on entering the state, not on leaving it, and costs no frame when the animator is
    // already there.
    while (!Game::Core::AnimatorHelper::IsInState(IntroAnimator, System::String::New(kIntroState)))
        co_yield nullptr;
}

void TeamPickLesson::SetCardInput(const Ref<PvpFigureCard>& card, bool enabled)
{
    card->Input->set_enabled(enabled);
}

void TeamPickLesson::SetSlotInputs(const Ref<PvpSlotBar>& bar, bool enabled)
{
    for (const Ref<PvpSlot>& slot : {bar->Slot1, bar->Slot2, bar->Slot3})
        slot->Input->set_enabled(enabled);
}

Vector3 TeamPickLesson::ThroughCards(Vector3 world) const
{
    // Screen pixels are the common ground of the two cameras: the result is the overlay point that
    // covers the same pixel as the card does in its own camera.
    return Picker->OverlayCamera->ScreenToWorldPoint(Picker->CardCamera->WorldToScreenPoint(world));
}

Vector3 TeamPickLesson::ThroughMainCamera(Vector3 world) const
{
    return Picker->OverlayCamera->ScreenToWorldPoint(NuvroEngine::Camera::main()->WorldToScreenPoint(world));
}

Ref<TutorialGestureHint> TeamPickLesson::ShowDragToSlot(const Ref<PvpFigureCard>& card, const Ref<PvpSlot>& slot)
{
    const Vector3 start = ThroughCards(card->transform()->position());
    // The drop offset is added after the conversion, so it is in overlay units: a slot seen at y
    // 200 gives an end at y 120.
    Vector3 end = TeamPickAdd(ThroughMainCamera(slot->transform()->position()), Vector3{0, kSlotDropY, 0});
    // The two ends come through different cameras and may differ in depth; sharing one z keeps the
    // drag in a plane.
    end.z = start.z;
    Ref<TutorialGestureHint> hint = SpawnOnVersusLayer<TutorialGestureHint>(LessonSteps::kHintPath);
    hint->ShowDrag(start.x, start.y, start.z, end.x, end.y, end.z, kDragSpeed, kDragDelay);
    return hint;
}

Ref<TutorialGestureHint> TeamPickLesson::ShowArrowAt(Vector3 point)
{
    Ref<TutorialGestureHint> hint = SpawnOnVersusLayer<TutorialGestureHint>(LessonSteps::kHintPath);
    hint->ShowArrow(kArrowDirection, point.x, point.y, point.z);
    return hint;
}

Ref<TutorialLabel> TeamPickLesson::ShowLabel(const char* textKey, Vector3 point)
{
    Ref<TutorialLabel> label = SpawnOnVersusLayer<TutorialLabel>(LessonSteps::kLabelPath);
    label->SetText(TutorialHubProcedures::Text(textKey));
    label->transform()->set_position(point);
    return label;
}

void TeamPickLesson::Release(const Ref<NuvroEngine::Component>& pooled)
{
    Game::Core::ObjectPool::Release(pooled->gameObject());
}

ScriptRuntime::IEnumerator TeamPickLesson::PressButtonAndLeave()
{
    Ref<Sprite2DToolkit::UIItemComponent> button = Screen->TeamPanel->ActionButton;
    // Here the offset of 30 is added before the conversion, so it is in the button's own world
    // units.
    Ref<TutorialGestureHint> hint = ShowArrowAt(ThroughCards(TeamPickAdd(button->transform()->position(), Vector3{0, kButtonArrowY, 0})));
    co_yield TutorialHubProcedures::WaitForClick(button);
    Release(hint);
    while (ScreenOpen())
        co_yield nullptr;
}

void TeamPickConfirmLesson::ctor()
{
    TutorialStep::ctor();
    // A single part, which is why RunPart ignores its index.
    Parts = ScriptRuntime::NewArray<Ref<TutorialStepPart>>(1);
    (*Parts)[0] = ScriptRuntime::New<TutorialStepPart>(System::String::New(kPartKey));
}

ScriptRuntime::IEnumerator TeamPickConfirmLesson::RunPart(int32_t)
{
    Ref<TutorialClickFlag> added = ScriptRuntime::New<TutorialClickFlag>();
    co_yield Open();
    for (int32_t i = 0; i < Picker->Cards->Count(); ++i)
        SetCardInput((*Picker->Cards)[i], false);
    co_yield WaitForIntro();

    Ref<PvpFigureCard> first = (*Picker->Cards)[0];
    Ref<TutorialGestureHint> hint = ShowDragToSlot(first, Screen->SlotBar->Slot2);
    SetCardInput(first, true);
    // The same handler is used to add and to remove, so that the removal matches the subscription.
    const ScriptRuntime::Event<>::Handler onAdded(added, &TutorialClickFlag::OnClick);
    Picker->add_FigureAdded(onAdded);
    while (!added->Clicked && LineUpCount() == 0)
        co_yield nullptr;
    Picker->remove_FigureAdded(onAdded);
    Release(hint);
    // The event may come before the line-up has grown. If it fires at a count of 0, the loop above
    // ends and this one holds until the count is 1.
    while (LineUpCount() < 1)
        co_yield nullptr;

    // With the card and slots shut, the line-up can't be changed through them while the button is
    // awaited.
    SetCardInput(first, false);
    SetSlotInputs(Screen->SlotBar, false);
    co_yield PressButtonAndLeave();
}

void TeamPickPairLesson::ctor()
{
    TutorialStep::ctor();
    Parts = ScriptRuntime::NewArray<Ref<TutorialStepPart>>(1);
    (*Parts)[0] = ScriptRuntime::New<TutorialStepPart>(System::String::New(kPartKey));
}

ScriptRuntime::IEnumerator TeamPickPairLesson::RunPart(int32_t)
{
    Ref<TutorialClickFlag> selected = ScriptRuntime::New<TutorialClickFlag>();
    co_yield Open();
    const int32_t cardCount = Picker->Cards->Count();
    for (int32_t i = 0; i < cardCount; ++i)
        SetCardInput((*Picker->Cards)[i], false);
    co_yield WaitForIntro();

    Ref<PvpFigureCard> second = (*Picker->Cards)[1];
    // The arrow's 20 is in card space, while the label's offset below is added to the converted
    // point.
    const Vector3 marked = ThroughCards(TeamPickAdd(second->transform()->position(), Vector3{0, 20, 0}));
    Ref<TutorialGestureHint> hint = ShowArrowAt(marked);
    SetCardInput(second, true);
    Picker->CardAddEnabled = false;
    Ref<TutorialLabel> label = ShowLabel(kSelectLabelKey, TeamPickAdd(marked, Vector3{20, 12, 0}));
    const Game::Online::PvpTeamPicker::SelectionEvent::Handler onSelected(selected, &TutorialClickFlag::OnChosen);
    Picker->add_SelectionChanged(onSelected);
    while (!selected->Clicked)
        co_yield nullptr;
    Picker->remove_SelectionChanged(onSelected);
    // Both go back before the variables are reused for the entry's hint and label, which would
    // drop these references.
    Release(hint);
    Release(label);
    SetCardInput(second, false);
    SetSlotInputs(Picker->SlotBar, false);
    co_yield nullptr;

    // The whole panel is shut first and one button reopened after; the other way round would shut
    // that button too.
    Picker->InfoPanel->SetInputEnabled(false);
    Ref<Game::Online::FigureInfoEntry> entry;
    // Stops at the first entry with content: with empty, empty, filled, it takes the third.
    for (int32_t i = 0; i < Picker->InfoPanel->Entries->Count() && entry == nullptr; ++i)
        if ((*Picker->InfoPanel->Entries)[i]->Content != nullptr)
            entry = (*Picker->InfoPanel->Entries)[i];
    entry->Button->set_enabled(true);
    const Vector3 at = entry->transform()->position();
    // Unlike the card's position, the entry's is used without a camera conversion.
    hint = ShowArrowAt(TeamPickAdd(at, Vector3{0, 10, 0}));
    label = ShowLabel(kEntryLabelKey, TeamPickAdd(at, Vector3{12, 12, 0}));
    co_yield TutorialHubProcedures::WaitForClick(entry->Button);
    Release(hint);
    Release(label);

    Screen->TeamPanel->Stage = kPairStage;
    Picker->InfoPanel->SetInputEnabled(true);
    SetSlotInputs(Picker->SlotBar, true);
    // Just the first two cards open here; the rest stay shut until a figure is in the line-up.
    SetCardInput((*Picker->Cards)[0], true);
    SetCardInput(second, true);
    Picker->CardAddEnabled = true;
    while (LineUpCount() == 0)
        co_yield nullptr;

    Ref<PvpSlotBar> bar = Screen->SlotBar;
    // The third slot is chosen by elimination, which relies on the wait above having seen a figure
    // in the line-up.
    Ref<PvpSlot> filled = bar->Slot1->Occupant != nullptr ? bar->Slot1 : bar->Slot2->Occupant != nullptr ? bar->Slot2 : bar->Slot3;
    filled->Input->set_enabled(false);
    Ref<PvpFigureCard> next;
    // Takes the lowest card whose figure is still free: if the line-up holds card 0's figure the
    // hint starts at card 1, otherwise at card 0.
    for (int32_t i = 0; i < cardCount && next == nullptr; ++i)
        if (!LineUpHolds((*Picker->Cards)[i]->Figure))
            next = (*Picker->Cards)[i];
    // The middle slot is preferred: a figure in slot 1 or 3 sends the hint to slot 2, and one in
    // slot 2 sends it to slot 1.
    hint = ShowDragToSlot(next, bar->Slot2->Occupant != nullptr ? bar->Slot1 : bar->Slot2);
    for (int32_t i = 0; i < cardCount; ++i)
        SetCardInput((*Picker->Cards)[i], true);
    // The count alone decides, so another card or free slot than the hinted one also moves the
    // lesson on.
    while (LineUpCount() < 2)
        co_yield nullptr;
    Release(hint);
    SetSlotInputs(bar, false);
    co_yield PressButtonAndLeave();
}
} // namespace Game::Story

NUVRO_SCRIPT_CLASS(Game::Story::TeamPickLesson, Game::Story::TutorialStep, "Game.Story.dll", "Game.Story", "TeamPickLesson")
{
    using Game::Story::TeamPickLesson;
    // The names are plain strings that the compiler does not check against the members, so a
    // rename has to be made in both places.
    c.Field("Screen", &TeamPickLesson::Screen);
    c.Field("Picker", &TeamPickLesson::Picker);
    c.Field("IntroAnimator", &TeamPickLesson::IntroAnimator);
    c.Method("CanStart", &TeamPickLesson::CanStart).Virtual();
    c.Method("OnFinished", &TeamPickLesson::OnFinished).Virtual();
}

NUVRO_SCRIPT_CLASS(Game::Story::TeamPickConfirmLesson, Game::Story::TeamPickLesson, "Game.Story.dll", "Game.Story", "TeamPickConfirmLesson")
{
    // RunPart is registered on each concrete lesson, as the shared base defines none of its own.
    c.Method("RunPart", &Game::Story::TeamPickConfirmLesson::RunPart).Virtual();
}

NUVRO_SCRIPT_CLASS(Game::Story::TeamPickPairLesson, Game::Story::TeamPickLesson, "Game.Story.dll", "Game.Story", "TeamPickPairLesson")
{
    c.Method("RunPart", &Game::Story::TeamPickPairLesson::RunPart).Virtual();
}
