/*
 * Runs two scripted walks through the loadout hub as coroutines that check panel state once a
 * frame: they label a target, wait for a panel to open, then switch controls off and on around the
 * next target. PlayFigurePart is the stretch both share, and each Play calls FillReferences first
 * because that stretch reads the hub and its panels from the fields. The switches sit on the hub's
 * own objects, so one turned off in a step carries over into the steps after it. The gift walk has
 * two exits, and both go through FinalStep.
 */
#include "Game/Story/Tutorial/HubFigureLessons.h"

#include <memory>

#include "Game/Core/Helpers/AnimatorHelper.h"
#include "Game/Core/Helpers/WaitInstructions.h"
#include "Game/Story/Tutorial/TutorialHubProcedures.h"
#include "Game/Story/Tutorial/TutorialOverlay.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/Coroutines.h"

namespace Game::Story
{
using Game::Collection::LoadoutHubScreen;
using ScriptRuntime::Ref;
using Procedures = TutorialHubProcedures;

namespace
{
ScriptRuntime::Ref<NuvroEngine::WaitForSeconds> Settle(float seconds)
{
    return ScriptRuntime::New<NuvroEngine::WaitForSeconds>(seconds);
}

// Reads the object's own flag only, so a panel that is switched on under an inactive parent still
// counts as open.
bool IsActive(const Ref<NuvroEngine::Component>& component)
{
    return component->gameObject()->activeSelf();
}

// Passing false locks the slots and true frees them. Callers that want taps alone lock all four
// and then set AllowTap again.
void LockSlots(const Ref<Game::Collection::DragSlotController>& slots, bool on)
{
    slots->AllowDragOut = on;
    slots->ScrollFollowsFinger = on;
    slots->PageDotsSelectable = on;
    slots->AllowTap = on;
}

// A card of another type yields null, which the callers treat as not showing the figure they look
// for.
Game::Collection::FigureRef FigureOn(const Ref<NuvroEngine::NovaBehaviour>& card)
{
    const auto* shown = dynamic_cast<const Game::Collection::CollectionCard*>(card.Get());
    return shown != nullptr ? shown->Figure() : nullptr;
}

// A null keep means the whole page: (page, chosen, false) leaves the chosen entry's input as it
// was, and (page, nullptr, true) later turns the page's inputs on again. A null page is skipped,
// as is an entry without an input component.
void SetOtherEntriesInput(const Ref<Game::Collection::CardPage>& page, const Game::Collection::FigureRef& keep, bool on)
{
    for (int32_t i = 0; page != nullptr && i < page->Cards->Count(); ++i)
        if (keep.Get() == nullptr || FigureOn((*page->Cards)[i]).Get() != keep.Get())
            if (Ref<Sprite2DToolkit::UIItemComponent> input = (*page->Cards)[i]->GetComponent<Sprite2DToolkit::UIItemComponent>(); input != nullptr)
                input->set_enabled(on);
}

void Label(int number, const Ref<NuvroEngine::Transform>& target, int32_t layout, NuvroEngine::Vector3 offset)
{
    TutorialOverlay::ShowLabel(Procedures::Text(HubLabelKey(number)), target, layout, offset.x, offset.y, offset.z);
}

void Caption(int number, float height)
{
    TutorialOverlay::ShowCaption(Procedures::Text(HubCaptionKey(number)), height);
}

// The page's entry showing the figure, with its index; null when none does.
Ref<NuvroEngine::NovaBehaviour> EntryOf(const Ref<Game::Collection::CardPage>& page, const Game::Collection::FigureRef& figure, int32_t& index)
{
    // Figures are compared by instance, so another copy of the same catalog figure does not match.
    // The index is written only on a match, which is why callers start it at 0.
    for (int32_t i = 0; page != nullptr && i < page->Cards->Count(); ++i)
        if (FigureOn((*page->Cards)[i]).Get() == figure.Get())
        {
            index = i;
            return (*page->Cards)[i];
        }
    return nullptr;
}
} // namespace

// The comparison is strict: index 5 gets layout 1 at -25, below the entry, and index 6 gets layout
// 0 at +25, above it.
HubFigureLesson::EntryLabel HubFigureLesson::EntryLabelAt(int32_t index)
{
    return index < kEntriesLabelledBelow ? EntryLabel{1, {0.0f, -25.0f, 0.0f}} : EntryLabel{0, {0.0f, 25.0f, 0.0f}};
}

// Keeps a Hub that is already set and otherwise takes the screen's instance. The two panels are
// taken from the hub on each call, replacing what the fields held.
void HubFigureLesson::FillReferences()
{
    if (!NuvroEngine::Object::op_Implicit(Hub.Get()))
        Hub = LoadoutHubScreen::get_Instance();
    FigurePanel = Hub->FigurePanel;
    DetailPanel = Hub->DetailPanel;
}

// Both coroutines hold the shared flag, so the result outlives this one's frame. The test is a
// plain function pointer, so callers can pass only lambdas without captures.
ScriptRuntime::IEnumerator HubFigureLesson::PlayFigurePart(bool (*passes)(const Game::Figures::FigureInstance&), std::shared_ptr<bool> found)
{
    while (Game::Core::AnimatorHelper::IsPlaying(Hub->ScreenAnimator))
        co_yield nullptr;
    Label(1, Hub->FigureAnchor->transform(), 1, {20.0f, -30.0f, 0.0f});
    while (!IsActive(FigurePanel))
        co_yield nullptr;
    TutorialOverlay::ClearLabels();
    // The first two controls come back as soon as the figure panel is open. The figure row goes
    // off here and stays off past the end of this part, until the lesson's own last step.
    Hub->ControlA->set_enabled(true);
    Hub->ControlB->set_enabled(true);
    FigurePanel->SetFirstToggleGroupEnabled(false);
    FigurePanel->SetSecondToggleGroupEnabled(false);
    Ref<Game::Collection::DragSlotController> slots = FigurePanel->Slots;
    LockSlots(slots, false);
    Hub->FigureRow->SetItemsEnabled(false);
    co_yield Settle(kSettleSeconds);

    Game::Collection::FigureRef chosen;
    // The first passing figure in list order wins and ends the loop; empty places are skipped. For
    // values 2, 5, 7 and a minimum of 5, the second is chosen.
    for (int32_t i = 0; slots->Items.Get() != nullptr && i < slots->Items->Count() && chosen == nullptr; ++i)
        if ((*slots->Items)[i] != nullptr && passes(*(*slots->Items)[i]))
            chosen = (*slots->Items)[i];
    *found = chosen != nullptr;
    if (chosen == nullptr)
        co_return;
    slots->ScrollToItem(chosen);
    co_yield Settle(kSettleSeconds);

    // Only taps are allowed again, so the player can pick the entry but cannot drag it, scroll or
    // change the page away from the label.
    slots->AllowTap = true;
    Ref<Game::Collection::CardPage> page = slots->FindPageWithItem(chosen);
    int32_t index = 0;
    Ref<NuvroEngine::NovaBehaviour> target = EntryOf(page, chosen, index);
    SetOtherEntriesInput(page, chosen, false);
    const EntryLabel label = EntryLabelAt(index);
    Label(2, target->transform(), label.layout, label.offset);

    while (!IsActive(DetailPanel))
        co_yield nullptr;
    TutorialOverlay::ClearLabels();
    // The whole page gets its input back, and the slots their other three switches; AllowTap is
    // already on from before the label.
    SetOtherEntriesInput(page, nullptr, true);
    FigurePanel->SetFirstToggleGroupEnabled(true);
    FigurePanel->SetSecondToggleGroupEnabled(true);
    slots->AllowDragOut = true;
    slots->ScrollFollowsFinger = true;
    slots->PageDotsSelectable = true;
}

// Asks the player's data, while Play searches the figure panel's list, so a lesson that may begin
// can still find no figure there.
bool HubFigureSlotLesson::CanBegin()
{
    return Player->HasFlaggedFigureWithValueA(kFigureValue);
}

ScriptRuntime::IEnumerator HubFigureSlotLesson::Play()
{
    FillReferences();
    ExtraPanel = Hub->ExtraPanel;
    // Away from the home panel the figure part is skipped and the first two controls keep their
    // state; only the third is switched off, once the detail panel is open.
    if (!Hub->HomeRoot->activeSelf())
    {
        while (!IsActive(DetailPanel))
            co_yield nullptr;
        Hub->ControlC->set_enabled(false);
    }
    else
    {
        Hub->ControlA->set_enabled(false);
        Hub->ControlB->set_enabled(false);
        Hub->ControlC->set_enabled(false);
        // The flag is not read afterwards: with no passing figure the walk goes straight on to the
        // label at button B.
        auto found = std::make_shared<bool>(false);
        co_yield PlayFigurePart([](const Game::Figures::FigureInstance& figure) { return figure.ValueA() >= kFigureValue; }, found);
    }

    // The order matters: the call turns the panel's controls off as a group, and button B is then
    // turned on again as the one way forward.
    DetailPanel->SetControlsEnabled(false);
    DetailPanel->ButtonB->Item->set_enabled(true);
    co_yield Settle(kSettleSeconds);
    Label(3, DetailPanel->ButtonB->transform(), 1, {0.0f, -25.0f, 0.0f});
    while (!IsActive(ExtraPanel))
        co_yield nullptr;
    TutorialOverlay::ClearLabels();
    DetailPanel->SetControlsEnabled(true);
    ExtraPanel->Control->set_enabled(false);
    co_yield Settle(kSettleSeconds);
    TutorialOverlay::ShowDimmer(kDimAlpha);
    Caption(1, kCaptionHeight);
    co_yield ScriptRuntime::New<Game::Core::WaitForTap>();
    Caption(2, kCaptionHeight);
    co_yield ScriptRuntime::New<Game::Core::WaitForTap>();
    TutorialOverlay::HideDimmer();
    TutorialOverlay::HideCaption();
    // The third control and the figure row are given back here for both branches, after the second
    // caption's tap.
    Hub->ControlC->set_enabled(true);
    ExtraPanel->Control->set_enabled(true);
    Hub->FigureRow->SetItemsEnabled(true);
}

// Both conditions must hold for the same figure: value 7 with bonus 3 does not count, value 5 with
// bonus 0 does. Play applies the same test to the panel's list instead of the player's.
bool HubFigureGiftLesson::CanBegin()
{
    Ref<Game::Figures::PlayerData::FigureList> figures = Player->CollectionB();
    for (int32_t i = 0; i < figures->Count(); ++i)
        if ((*figures)[i] != nullptr && (*figures)[i]->ValueA() >= kFigureValue && (*figures)[i]->ValueC() != kExcludedBonus)
            return true;
    return false;
}

// Needs DisplayPanel, which Play sets before either exit. ArrowControl is not among the switches
// here, because Play turns it on itself before its last label.
void HubFigureGiftLesson::FinalStep()
{
    DisplayPanel->SkipReveal = true;
    DisplayPanel->ConfirmControl->set_enabled(true);
    LockSlots(DisplayPanel->Slots, true);
    DisplayPanel->SetToggleGroupEnabled(true);
    DisplayPanel->Control->set_enabled(true);
    Hub->FigureRow->SetItemsEnabled(true);
    Hub->ControlC->set_enabled(true);
}

ScriptRuntime::IEnumerator HubFigureGiftLesson::Play()
{
    FillReferences();
    DisplayPanel = Hub->DisplayPanel;
    // Stays false for the length of the walk; FinalStep sets it back to true on both exits.
    DisplayPanel->SkipReveal = false;
    Hub->ControlA->set_enabled(false);
    Hub->ControlB->set_enabled(false);
    Hub->ControlC->set_enabled(false);
    auto found = std::make_shared<bool>(false);
    co_yield PlayFigurePart(
        [](const Game::Figures::FigureInstance& figure) { return figure.ValueA() >= kFigureValue && figure.ValueC() != kExcludedBonus; }, found);
    // No gift is given on this exit, and the display panel has not been touched beyond SkipReveal.
    if (!*found)
    {
        FinalStep();
        co_return;
    }

    DetailPanel->SetControlsEnabled(false);
    DetailPanel->ButtonA->Item->set_enabled(true);
    co_yield Settle(kSettleSeconds);
    Label(4, DetailPanel->ButtonA->transform(), 1, {0.0f, -25.0f, 0.0f});
    while (!IsActive(DisplayPanel))
        co_yield nullptr;
    TutorialOverlay::ClearLabels();
    DetailPanel->SetControlsEnabled(true);
    Ref<Game::Collection::DragSlotController> slots = DisplayPanel->Slots;
    LockSlots(slots, false);
    DisplayPanel->SetToggleGroupEnabled(false);
    DisplayPanel->Control->set_enabled(false);
    DisplayPanel->ArrowControl->set_enabled(false);
    co_yield Settle(kSettleSeconds);
    TutorialOverlay::ShowDimmer(kDimAlpha);
    Caption(3, kCaptionHeight);
    co_yield ScriptRuntime::New<Game::Core::WaitForTap>();
    Caption(4, kCaptionHeight);
    co_yield ScriptRuntime::New<Game::Core::WaitForTap>();
    TutorialOverlay::HideDimmer();
    TutorialOverlay::HideCaption();

    // The gift comes only after the second caption's tap, so a walk broken off earlier gives
    // nothing. The lesson's unlock key goes along with it.
    Game::Collection::FigureRef gift = Procedures::GiveCatalogFigure(Player, System::String::Utf8Of(UnlockKey));
    slots->ScrollToItem(gift);
    co_yield Settle(kSettleSeconds);
    slots->AllowTap = true;
    Ref<Game::Collection::CardPage> page = slots->FindPageWithItem(gift);
    int32_t index = 0;
    Ref<NuvroEngine::NovaBehaviour> target = EntryOf(page, gift, index);
    SetOtherEntriesInput(page, gift, false);
    // This label goes above the gift whatever its index, unlike the one in PlayFigurePart; the
    // index is only filled because EntryOf asks for it.
    Label(5, target->transform(), 0, {0.0f, 25.0f, 0.0f});

    while (DisplayPanel->Selected == nullptr)
        co_yield nullptr;
    TutorialOverlay::ClearLabels();
    TutorialOverlay::ShowPointer(DisplayPanel->Marker->transform(), 0, 0.0f, -15.0f, 0.0f);
    // The pointer stays until the marker is switched off, which is the sign that the selection
    // step is over.
    while (IsActive(DisplayPanel->Marker))
        co_yield nullptr;
    TutorialOverlay::HidePointer();

    while (!DisplayPanel->ConfirmControl->enabled())
        co_yield nullptr;
    // Confirming is held back until FinalStep, so the player cannot finish the panel while the
    // remaining labels and captions are still to come. Taps on the slots, open since the gift's
    // label, are closed again too.
    DisplayPanel->ConfirmControl->set_enabled(false);
    LockSlots(slots, false);
    DisplayPanel->SetToggleGroupEnabled(false);
    DisplayPanel->Control->set_enabled(false);
    co_yield Settle(kConfirmSettleSeconds);
    // The sprite's width becomes the x offset, so the label follows the size: 40 wide gives an
    // offset of (40, -8).
    const float width = DisplayPanel->SizedAnchor->Sprite().Dimensions().x;
    Label(6, DisplayPanel->SizedAnchor->transform(), 1, {width, -8.0f, 0.0f});
    co_yield ScriptRuntime::New<Game::Core::WaitForTap>();
    TutorialOverlay::ClearLabels();
    DisplayPanel->ArrowControl->set_enabled(true);
    Label(7, DisplayPanel->LabelAnchor, 1, {0.0f, -50.0f, 0.0f});
    TutorialOverlay::ShowArrow(DisplayPanel->ArrowControl->transform(), 0.0f, -20.0f, 0.0f);
    // Two waits follow one placing: first for Pending to be set, then for it to be cleared. It has
    // to stay set until a frame's check has seen it, or the first wait goes on.
    while (DisplayPanel->Pending == nullptr)
        co_yield nullptr;
    TutorialOverlay::ClearLabels();
    TutorialOverlay::HideArrow();
    while (DisplayPanel->Pending != nullptr)
        co_yield nullptr;
    TutorialOverlay::ShowDimmer(kDimAlpha);
    Caption(5, kCaptionHeight);
    co_yield ScriptRuntime::New<Game::Core::WaitForTap>();
    Caption(6, kCaptionHeight);
    co_yield ScriptRuntime::New<Game::Core::WaitForTap>();
    TutorialOverlay::HideDimmer();
    TutorialOverlay::HideCaption();
    // The page found for the gift is still held, so the inputs switched off around the gift return
    // only now, after the last caption.
    SetOtherEntriesInput(page, nullptr, true);
    FinalStep();
}
} // namespace Game::Story

// The base registers just the shared references; CanBegin and Play are registered with the two
// lessons that override them.
NUVRO_SCRIPT_CLASS(Game::Story::HubFigureLesson, Game::Story::TutorialStepBehaviour, "Game.Story.dll", "Game.Story", "HubFigureLesson")
{
    using Game::Story::HubFigureLesson;
    c.Field("Hub", &HubFigureLesson::Hub);
    c.Field("FigurePanel", &HubFigureLesson::FigurePanel);
    c.Field("DetailPanel", &HubFigureLesson::DetailPanel);
}
NUVRO_SCRIPT_CLASS(Game::Story::HubFigureSlotLesson, Game::Story::HubFigureLesson, "Game.Story.dll", "Game.Story", "HubFigureSlotLesson")
{
    using Game::Story::HubFigureSlotLesson;
    c.Field("ExtraPanel", &HubFigureSlotLesson::ExtraPanel);
    c.Method("CanBegin", &HubFigureSlotLesson::CanBegin).Virtual();
    c.Method("Play", &HubFigureSlotLesson::Play).Virtual();
}
NUVRO_SCRIPT_CLASS(Game::Story::HubFigureGiftLesson, Game::Story::HubFigureLesson, "Game.Story.dll", "Game.Story", "HubFigureGiftLesson")
{
    using Game::Story::HubFigureGiftLesson;
    c.Field("DisplayPanel", &HubFigureGiftLesson::DisplayPanel);
    c.Method("CanBegin", &HubFigureGiftLesson::CanBegin).Virtual();
    c.Method("Play", &HubFigureGiftLesson::Play).Virtual();
}
