// The reveal of the basket's boxes at checkout, one box at a time: items and accessories
// on their cards, figures in the reveal panel that follows the basket, with the pop-up
// that lets a box a mission waits for be handed over to it instead of bought with the
// basket.

#include "Game/Figures/Shop/ShopScreen.h"

#include <algorithm>
#include <string>

#include "Game/Core/Helpers/GameUtils.h"
#include "Game/Core/Helpers/WaitInstructions.h"
#include "Game/Core/Localization/LocalizationService.h"
#include "Game/Core/Services/ObjectPool.h"
#include "Game/Figures/FigureFactory.h"
#include "Game/Figures/FigureInstance.h"
#include "Game/Figures/PlayerData.h"
#include "Game/Figures/Shop/BlindBoxShelves.h"
#include "Game/Figures/Shop/BoxRevealPanel.h"
#include "Game/Figures/Shop/FigureBox.h"
#include "Game/Figures/Shop/ShopSceneHelpers.h"
#include "Game/Figures/Shop/ShopServices.h"
#include "Game/FrontEnd/Popups/PopupWidget.h"
#include "Game/Items/AccessoryInfoPanel.h"
#include "Game/Items/AccessoryItem.h"
#include "Game/Items/TraitItemPanel.h"
#include "Game/Toolkits/Tween/TweenHost.h"
#include "Game/Toolkits/Tween/TweenShortcuts.h"
#include "ScriptApi/AnimationModule/Animator.h"
#include "ScriptApi/CoreModule/Camera.h"
#include "ScriptApi/CoreModule/Debug.h"
#include "ScriptApi/CoreModule/MathValueTypes.h"
#include "ScriptApi/CoreModule/Transform.h"
#include "ScriptApi/RichText/RichTextBase.h"

namespace Game::Figures::Shop
{
using NuvroEngine::Vector3;
using ScriptRuntime::Ref;

namespace
{
// Whether the animator still plays the state, short of the point given.
bool PlaysStateBelow(const Ref<NuvroEngine::Animator>& animator, const char* state, float until)
{
    // A missing animator counts as not playing, so the loops that wait on this helper end at once
    // instead of hanging.
    if (animator == nullptr)
        return false;
    NuvroEngine::AnimatorStateInfo info = animator->GetCurrentAnimatorStateInfo(0);
    // normalizedTime is the progress through the state, with 1.0 as one full pass. A different
    // current state also ends the wait, whatever its progress.
    return info.IsName(System::String::New(state)) && info.normalizedTime() < until;
}

void PlayState(const Ref<NuvroEngine::Animator>& animator, const char* state)
{
    if (animator != nullptr)
        animator->Play(System::String::New(state));
}

// Fills both placeholders of the format, which must hold them: find would otherwise return npos
// and replace would throw. With 0 discovered of 7 collectible the line reads "0/7".
std::string CountLine(int32_t discovered, int32_t collectible)
{
    std::string line = ShopScreen::kRevealCountFormat;
    line.replace(line.find("{0}"), 3, std::to_string(discovered));
    line.replace(line.find("{1}"), 3, std::to_string(collectible));
    return line;
}

// The offset lets the screen show the count from before the figure was registered. For a first
// figure out of 7, one is already discovered: offset -1 writes "0/7", and offset 0 later writes
// "1/7". The clamp to zero matters at the tutorial step, where the figure is not registered and 0
// - 1 would go negative.
void WriteCount(const Ref<BoxRevealPanel>& panel, int32_t discoveredOffset)
{
    if (panel->countText == nullptr)
        return;
    const int32_t discovered = PlayerData::Instance()->get_DiscoveredFigureIds()->Count();
    panel->countText->set_text(System::String::New(CountLine(std::max(0, discovered + discoveredOffset), ShopServices::Current().CountCollectibleFigures())));
}

// Prefers the localized text and falls back to the definition's plain name when there is no key to
// look up.
std::string FigureNameOf(const FigureDefinition& definition)
{
    const std::string key = System::String::Utf8Of(definition.DisplayNameKey);
    if (key.empty())
        return System::String::Utf8Of(definition.Name);
    return Game::Core::LocalizationService::GetText(key, FigureBox::kFigureNameTable);
}

// Without a tutorial the answer is no, so an ordinary checkout registers its figures.
bool AtTutorialRevealStep()
{
    ShopTutorialLink* tutorial = ShopServices::Current().Tutorial();
    return tutorial != nullptr && tutorial->CurrentStep() == ShopScreen::kRevealTutorialStep;
}
} // namespace

// Only offers the figure. Taking the box out of the basket and charging for it are left to the
// caller, because a figure a mission takes without asking keeps its place in the basket.
void ShopScreen::OfferBoxFigure(const Ref<FigureBox>& box)
{
    if (box->definition == nullptr)
        return;
    // The displayed figure's level wins over the entry's. With no displayed figure the box must
    // have an entry.
    const int32_t level = box->DisplayFigure() != nullptr ? box->DisplayFigure()->Level : box->entry->level;
    ShopServices::Current().OfferFigure(ScriptRuntime::New<FigureInstance>(FigureFactory::CreateFigure(box->definition, level, box->definition->Id, 1)));
}

// Sells one box outside the basket payment: its shelf position is recorded under the stock's name,
// then its price is charged in the currency the shop uses. Callers clear inBasket first, so that
// the box is not paid for a second time with the basket.
void ShopScreen::RecordHandOver(const Ref<FigureBox>& box)
{
    Ref<PlayerData> player = PlayerData::Instance();
    player->AddShopRecordValue(System::String::Utf8Of(BlindBoxShelves::Context()->ShelfStock->name()),
                               BlindBoxShelves::SoldBoxKey(box->columnId, box->slotIndex, box->stackPosition));
    const int32_t price = box->GetPrice();
    if (BlindBoxShelves::Context()->UseRunTally)
        player->SpendRunTally(price);
    else
        player->SpendCoins(price);
}

// Returns the pop-up already showing, or null when the pool yields no object or no widget on it.
// The caller waits for the object to become inactive, reads Result and then gives it back to the
// pool.
Ref<Game::FrontEnd::PopupWidget> ShopScreen::OpenConfirmation()
{
    Ref<NuvroEngine::GameObject> object = Game::Core::ObjectPool::Spawn(System::String::New(kConfirmationPopupPath), Vector3{}, false);
    Ref<Game::FrontEnd::PopupWidget> popup = object != nullptr ? object->GetComponent<Game::FrontEnd::PopupWidget>() : nullptr;
    if (popup == nullptr)
    {
        NuvroEngine::Debug::LogError(System::String::New(std::string(kNoConfirmationError) + kConfirmationPopupPath));
        return nullptr;
    }
    // Passing false keeps the local values instead of the world placement. The position set below
    // is therefore relative to the screen.
    object->transform()->SetParent(transform(), false);
    Game::Core::GameUtils::SetLayerRecursively(object, NuvroEngine::LayerMask::NameToLayer(System::String::New(Game::FrontEnd::PopupWidget::kPopupLayer)));
    object->transform()->set_localPosition(kConfirmationAt);
    popup->SetTitle(Game::Core::LocalizationService::GetText(kHandOverTitleKey, kShopTextTable));
    popup->SetMessage(Game::Core::LocalizationService::GetText(kHandOverQuestionKey, kShopTextTable));
    // Shown last, once parent, layer, position and texts are in place, so that a pooled pop-up
    // does not appear with what it held before.
    object->SetActive(true);
    return popup;
}

// Coroutine for a single box; the basket must hold one to reveal, since the box is used without a
// null check. It ends in one of three ways: an item or accessory card goes back to Checkout, an
// accepted figure goes on through ContinuePressed, and other figures stop with the continue
// control showing. Each ending clears revealRoutine.
ScriptRuntime::IEnumerator ShopScreen::RevealBox()
{
    Ref<BlindBoxShelves> shelves = BlindBoxShelves::get_Instance();
    Ref<FigureBox> box = shelves->FirstBoxToReveal();
    Ref<BoxRevealPanel> panel = shelves->cartFollower;
    // Read before the routine activates the panel. It later selects the sound and whether an
    // earlier figure has to leave first.
    const bool panelWasHidden = !panel->gameObject()->activeSelf();
    // Taken once, before the routine changes the box's flags, and used for the rest of the reveal.
    const MissionWish wish = ShopServices::Current().WishFor(*box.Get());
    Ref<NuvroEngine::Transform> rig = ShopBasketRig::get_Instance()->transform();
    panel->transform()->set_position(rig->position());

    if (box->kind == FigureBoxKind::Item || box->kind == FigureBoxKind::Accessory)
    {
        const bool item = box->kind == FigureBoxKind::Item;
        // A panel still up from an earlier figure plays its leave state before the card comes in.
        if (!panelWasHidden)
        {
            PlayState(panel->revealAnimator, kRevealLeaveState);
            while (PlaysStateBelow(panel->revealAnimator, kRevealLeaveState, kRevealLeftAt))
                co_yield nullptr;
        }
        box->judgeItemsAsFigures = true;
        box->gameObject()->SetActive(false);
        Ref<NuvroEngine::GameObject> card;
        if (item)
        {
            card = itemRevealPanel->gameObject();
            card->SetActive(true);
            itemRevealPanel->SetItem(box->displayedItem);
        }
        else
        {
            card = accessoryRevealPanel->gameObject();
            card->SetActive(true);
            accessoryRevealPanel->Show(NuvroEngine::CastTo<Game::Core::AccessoryItem>(box->accessoryItem.Get()));
        }
        Ref<NuvroEngine::Animator> cardAnimator = card->GetComponent<NuvroEngine::Animator>();
        PlayState(cardAnimator, kCardEnterState);
        PlayShopSound(kCardShownSound);
        // Gives the card at least one frame on screen, even when no tap is awaited.
        co_yield nullptr;

        // The tap is skipped only when a mission gets the item, at once or after a yes. A no, a
        // missing pop-up, an unwanted item and every accessory wait for it.
        bool waitForTap = true;
        if (item && wish.wanted && wish.needsConfirmation)
        {
            co_yield ScriptRuntime::New<NuvroEngine::WaitForSeconds>(kConfirmationDelay);
            Ref<Game::FrontEnd::PopupWidget> popup = OpenConfirmation();
            while (popup != nullptr && popup->gameObject()->activeSelf())
                co_yield nullptr;
            // The answer has to be read before the release below, since a pooled object may be
            // handed out again.
            if (popup != nullptr && popup->Result())
            {
                PlayShopSound(kHandOverAcceptedSound);
                ShopServices::Current().OfferItem(box->displayedItem);
                SetActiveIfPresent(continueButton, false);
                // Cleared before the Checkout call further down, so that the basket payment leaves
                // out the box charged here.
                box->inBasket = false;
                RecordHandOver(box);
                waitForTap = false;
            }
            if (popup != nullptr)
                Game::Core::ObjectPool::Release(popup->gameObject());
        }
        else if (item && wish.wanted)
        {
            // The item stays in the basket here and is paid for with it: an item priced 60 still
            // takes 500 coins down to 440.
            ShopServices::Current().OfferItem(box->displayedItem);
            waitForTap = false;
        }
        if (waitForTap)
            co_yield ScriptRuntime::New<Game::Core::WaitForTap>();

        // The card leaves, and the checkout goes on with the next box.
        PlayState(cardAnimator, kCardLeaveState);
        // A card without an animator skips this wait and is hidden at once.
        while (cardAnimator != nullptr && cardAnimator->GetCurrentAnimatorStateInfo(0).normalizedTime() < kCardLeftAt)
            co_yield nullptr;
        card->SetActive(false);
        // Cleared before Checkout, which may start the next reveal; clearing it afterwards would
        // wipe out that new routine.
        revealRoutine = nullptr;
        Checkout();
        co_return;
    }

    // A figure: the panel takes the bought box's contents while its model stays hidden.
    panel->transform()->set_position(rig->position());
    if (!panelWasHidden)
    {
        PlayState(panel->revealAnimator, kRevealLeaveState);
        while (PlaysStateBelow(panel->revealAnimator, kRevealLeaveState, kRevealLeftAt))
            co_yield nullptr;
    }
    PlayState(panel->tapAnimator, kTapReadyState);
    // Must be read before RegisterDiscovery below, after which the figure counts as discovered.
    const bool isNew = box->IsNew();
    // A blind box never shows this object. For other boxes it is hidden only when the figure is
    // already known and a mission wants it. The test needs isBlindBox as it was bought, so it
    // comes before the flag is cleared.
    SetActiveIfPresent(panel->continueObject, (isNew || !wish.wanted) && !box->isBlindBox);
    // Copied before ApplyArtVariant, which passes the flag to the texture swap.
    panel->artFlag = box->artFlag;
    if (box->isBlindBox)
        panel->ApplyArtVariant();
    else
        panel->ApplyStandardArt();
    Ref<FigureBox> shown = panel->box;
    Ref<FigureDefinition> definition = box->definition;
    shown->entry = box->entry;
    shown->ShowFigure(definition, true);
    // Keeps the blind state before the next line clears it; in the other order false would be
    // stored for every box.
    box->fixedPrice = box->isBlindBox;
    box->isBlindBox = false;
    // At the tutorial's reveal step the figure stays undiscovered, so the count does not go up for
    // it either.
    if (!AtTutorialRevealStep())
        PlayerData::Instance()->RegisterDiscovery(box->entry->figureId);
    shown->HideModel();
    co_yield ScriptRuntime::New<NuvroEngine::WaitForSeconds>(kRevealOpeningSeconds);

    // The presentation.
    PlayShopSound(panelWasHidden ? kRevealAfterHiddenSound : kRevealAfterIdleSound);
    box->gameObject()->SetActive(false);
    panel->gameObject()->SetActive(true);
    if (panel->countText != nullptr)
    {
        // The text's parent is the whole count line, so the text needs one. Hiding the parent
        // removes the line for a figure that is already known.
        Ref<NuvroEngine::Transform> countLine = panel->countText->transform()->parent();
        countLine->gameObject()->SetActive(isNew);
        WriteCount(panel, -1);
        if (Camera != nullptr)
        {
            // Only x is taken from this point: 0.5 is the middle of the viewport. Height and depth
            // come from the count text, so the line is centred sideways.
            const Vector3 centre = Camera->ViewportToWorldPoint({0.5f, 0.0f, 0.0f});
            const Vector3 at = panel->countText->transform()->position();
            countLine->set_position({centre.x, at.y, at.z});
        }
    }
    if (panel->nameText != nullptr && definition != nullptr)
        panel->nameText->set_text(System::String::New(FigureNameOf(*definition.Get())));
    if (shown->model != nullptr)
    {
        // Stops a tween left on this transform, such as the closing turn of an earlier reveal,
        // which would otherwise overwrite the angles set next.
        Tweening::TweenHost::KillTarget(shown->model->transform(), false);
        Vector3 facing = definition != nullptr ? definition->DisplayRotation : Vector3{};
        // Half a turn is added to the definition's own rotation: a y of 30 becomes 210, and
        // without a definition it is 180.
        facing.y += 180.0f;
        shown->model->transform()->set_localEulerAngles(facing);
    }
    if (panelWasHidden)
    {
        PlayState(panel->revealAnimator, kRevealEnterState);
        PlayState(panel->secondAnimator, kSecondEnterState);
    }
    else
    {
        // The panel was already up, so its entry state has to run far enough before the enter
        // state replaces it. The second animator is left alone here.
        while (PlaysStateBelow(panel->revealAnimator, kRevealEntryState, kRevealLeftAt))
            co_yield nullptr;
        PlayState(panel->revealAnimator, kRevealEnterState);
    }
    co_yield ScriptRuntime::New<NuvroEngine::WaitForSeconds>(kRevealPresentSeconds);

    shown->ShowModel();
    // A mission that asks no question gets the figure now. The box stays in the basket and the
    // reveal carries on to its tap.
    if (wish.wanted && !wish.needsConfirmation)
        OfferBoxFigure(box);
    else if (wish.wanted)
    {
        co_yield ScriptRuntime::New<NuvroEngine::WaitForSeconds>(kConfirmationDelay);
        Ref<Game::FrontEnd::PopupWidget> popup = OpenConfirmation();
        while (popup != nullptr && popup->gameObject()->activeSelf())
            co_yield nullptr;
        // Read before the release below. A pop-up that could not be opened counts as a no, and the
        // reveal goes on to the tap.
        const bool accepted = popup != nullptr && popup->Result();
        // Both figure answers give the pop-up back to the pool, as the item answers do.
        if (popup != nullptr)
            Game::Core::ObjectPool::Release(popup->gameObject());
        if (accepted)
        {
            // The figure flies from the panel to the mission and leaves the basket.
            Ref<NuvroEngine::GameObject> model = shown->model;
            PlayState(panel->secondAnimator, kSecondLeaveState);
            if (model != nullptr)
            {
                Ref<NuvroEngine::Transform> flying = model->transform();
                const Vector3 from = shown->transform()->position();
                flying->set_position(from);
                Game::Core::GameUtils::SetLayerRecursively(model, NuvroEngine::LayerMask::NameToLayer(System::String::New(Game::FrontEnd::PopupWidget::kPopupLayer)));
                // The model has just changed layer. Its place is taken as a viewport point of the
                // main camera and turned back into a world point of the screen's camera, so it
                // stays at the same spot in the picture.
                if (Camera != nullptr)
                    if (Ref<NuvroEngine::Camera> aisleCamera = NuvroEngine::Camera::main(); aisleCamera != nullptr)
                        flying->set_position(Camera->ViewportToWorldPoint(aisleCamera->WorldToViewportPoint(from)));
                flying->set_localScale({kFlyingScale, kFlyingScale, kFlyingScale});
                PlayShopSound(kHandOverAcceptedSound);
                if (handOverTarget != nullptr)
                    Tweening::Move(flying, handOverTarget->position(), kHandOverSeconds)->SetEase(Tween::Ease::kOutSine).OnComplete([model] {
                        // The model may have been destroyed during the flight, so it is checked
                        // before use. Hiding it is what ends the wait further down.
                        if (NuvroEngine::Object::op_Implicit(model.Get()))
                            model->SetActive(false);
                    });
                // Runs as long as the move, so the figure shrinks to nothing just as it arrives.
                Tweening::Scale(flying, 0.0f, kHandOverSeconds)->SetEase(Tween::Ease::kOutSine);
            }
            // Scaled to zero instead of deactivated; the scale comes back only after the panel
            // itself is hidden, so the box does not flash up again.
            if (panel->revealAnimator != nullptr)
                panel->revealAnimator->transform()->set_localScale({0.0f, 0.0f, 0.0f});
            OfferBoxFigure(box);
            SetActiveIfPresent(continueButton, false);
            // activeSelf is the model's own flag, so hiding the panel's box inside the loop does
            // not end the wait.
            while (model != nullptr && model->activeSelf())
            {
                shown->gameObject()->SetActive(false);
                co_yield nullptr;
            }
            co_yield ScriptRuntime::New<NuvroEngine::WaitForSeconds>(kHandOverSettleSeconds);
            // With the panel hidden, a following reveal takes the path for a panel that was not
            // showing.
            panel->gameObject()->SetActive(false);
            if (panel->revealAnimator != nullptr)
                panel->revealAnimator->transform()->set_localScale({1.0f, 1.0f, 1.0f});
            box->inBasket = false;
            RecordHandOver(box);
            // The reveal is over before the next one starts, so that the aisle does not
            // stay locked when none follows.
            revealRoutine = nullptr;
            // Stands in for the player's press, since the continue control was hidden for this
            // box.
            ContinuePressed();
            co_return;
        }
    }

    // The closing: a tap opens the box, the figure speaks and turns, the continue control
    // shows.
    panel->tapArmed = true;
    while (panel->tapArmed)
        co_yield nullptr;
    PlayState(panel->revealAnimator, kRevealOpenState);
    PlayShopSound(kRevealOpenSound);
    co_yield ScriptRuntime::New<NuvroEngine::WaitForSeconds>(kRevealVoiceDelay);
    if (definition != nullptr && !System::String::Utf8Of(definition->SoundName).empty())
        PlayShopSound(System::String::Utf8Of(definition->SoundName));
    co_yield ScriptRuntime::New<NuvroEngine::WaitForSeconds>(kRevealContinueDelay);
    SetActiveIfPresent(continueButton, true);
    // The new figure is now included, so "0/7" becomes "1/7".
    WriteCount(panel, 0);
    if (shown->model != nullptr)
    {
        Ref<NuvroEngine::Transform> turning = shown->model->transform();
        // The end angle builds on the current one, so the turn starts from the facing set in the
        // presentation.
        Vector3 end = turning->localEulerAngles();
        end.y += kTurnDegrees;
        Tweening::LocalRotate(turning, end, kTurnSeconds, Tweening::RotateMode::kBeyond360);
    }
    // There is no yield between showing the continue control and this line, so a press on it finds
    // the reveal already over.
    revealRoutine = nullptr;
}
} // namespace Game::Figures::Shop
