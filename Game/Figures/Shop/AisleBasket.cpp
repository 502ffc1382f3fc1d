// The money side of the aisle and the basket: the balance in the shop's currency, the
// basket's total, the five basket slots, the check that a box may go in, the columns the
// rig scrolls along, the shelves' shake, and the animated hand-in into a basket slot.

#include <algorithm>
#include <cmath>
#include <string>

#include "Game/Core/Localization/LocalizationService.h"
#include "Game/Figures/PlayerData.h"
#include "Game/Figures/Shop/BlindBoxShelves.h"
#include "Game/Figures/Shop/FigureBox.h"
#include "Game/Figures/Shop/ShopSceneHelpers.h"
#include "Game/Figures/Shop/ShopScreen.h"
#include "Game/Figures/Shop/ShopServices.h"
#include "Game/Toolkits/Tween/TweenHost.h"
#include "Game/Toolkits/Tween/TweenShortcuts.h"
#include "ScriptApi/CoreModule/Random.h"
#include "ScriptApi/CoreModule/Transform.h"
#include "ScriptApi/PhysicsModule/Rigidbody.h"
#include "ScriptApi/RichText/RichTextBase.h"

namespace Game::Figures::Shop
{
using NuvroEngine::GameObject;
using NuvroEngine::Vector3;
using ScriptRuntime::Ref;

namespace
{
constexpr float kScrollSeconds = 0.3f;
constexpr float kBasketPoseSeconds = 0.2f;
constexpr float kAutoHandInSeconds = 0.4f;
constexpr float kDropSeconds = 0.3f;
constexpr float kSettleSeconds = 0.08f;
constexpr float kBounceSeconds = 0.8f;
constexpr float kTurnSeconds = 0.3f;
constexpr float kLidSeconds = 0.2f;
// Code 3 lays its last columns out beyond a gap: fixed rig places and bounds.
constexpr float kShiftedThirdColumnX = 12.4f;
constexpr float kShiftedColumnExtra = 6.0f;
// These bounds must keep each shifted column inside its own range. Column 2 stands at 12.4,
// between 10 and 16.4, so CurrentColumn reads it back as 2. Moving a column means checking them
// again.
constexpr float kShiftedSecondBound = 10.0f;
constexpr float kShiftedThirdBound = 16.4f;
constexpr float kShiftedFourthBound = 22.4f;


// Passes null through for a box that is gone, so callers that walk a list can test the result
// alone.
Ref<FigureBox> BoxOf(const Ref<GameObject>& box)
{
    return box.Get() != nullptr ? box->GetComponent<FigureBox>() : nullptr;
}

} // namespace

// ShakeShelves leaves the shelves of these shops still.
bool BlindBoxShelves::PresentsStraight(int32_t shopCode)
{
    return shopCode == 12 || shopCode == 1 || shopCode == 10 || shopCode == 5;
}

// CanTake picks its refusal text by the same flag, so the message names the currency that was
// checked.
int32_t BlindBoxShelves::Balance()
{
    Ref<PlayerData> player = PlayerData::Instance();
    return Context()->UseRunTally ? player->get_RunTally() : player->get_Coins();
}

// Goes through the shelf list and not the basket slots, so a box has to stay in that list while it
// is in the basket. It counts from the moment inBasket is set, before its animation ends.
int32_t BlindBoxShelves::BasketTotal()
{
    int32_t total = 0;
    for (int32_t i = 0; i < shelfBoxes->Count(); ++i)
        if (Ref<FigureBox> box = BoxOf((*shelfBoxes.Get())[i]); box.Get() != nullptr && box->inBasket)
            total += box->GetPrice();
    return total;
}

// A slot outside the basket is ignored.
void BlindBoxShelves::SetSlotUsed(int32_t slot, bool used)
{
    if (slot >= 0 && slot < kBasketSize)
        (*basketSlotUsed.Get())[slot] = used;
}

// Takes the lowest free slot and marks it: with slots 0 and 2 used, the result is 1. With no slot
// free the result is 0, so callers check for room first, as AddHeldToBasket does through CanTake.
int32_t BlindBoxShelves::ClaimBasketSlot()
{
    for (int32_t slot = 0; slot < kBasketSize; ++slot)
        if (!(*basketSlotUsed.Get())[slot])
        {
            (*basketSlotUsed.Get())[slot] = true;
            return slot;
        }
    return 0;
}

// Basket boxes are not paid for yet, so the label shows what would remain: a balance of 100 with
// 30 in the basket reads 70.
void BlindBoxShelves::RefreshBalanceLabel()
{
    Ref<ShopScreen> screen = ShopScreen::get_Instance();
    if (screen.Get() != nullptr && screen->balanceLabel.Get() != nullptr)
        screen->balanceLabel->set_text(System::String::New(std::to_string(Balance() - BasketTotal())));
}

// More than a query: a refusal shows a message, and one over the price also plays a sound and may
// send the box back. With a balance of 100, a basket of 70 and a price of 40, only 30 can be spent
// and the box is refused.
bool BlindBoxShelves::CanTake(Ref<GameObject> box)
{
    Ref<FigureBox> figureBox = BoxOf(box);
    const int32_t price = figureBox->GetPrice();
    const int32_t spendable = std::max(0, Balance() - BasketTotal());
    Ref<ShopScreen> screen = ShopScreen::get_Instance();
    if (spendable < price)
    {
        const char* key = Context()->UseRunTally ? kNotEnoughTicketsKey : kNotEnoughCoinsKey;
        screen->ShowMessage(System::String::New(Game::Core::LocalizationService::GetText(key)), kRefusalColour);
        PlayShopSound(kRefusalSound);
        if (figureBox->inUnitSlot)
        {
            // A box taken from a unit slot goes back there, and the basket returns to its rest
            // pose. The checkout button comes back only if something is already in the basket.
            FinishReturn(box);
            Ref<ShopBasketRig> rig = ShopBasketRig::get_Instance();
            Tweening::LocalMove(rig->basket->transform(), rig->restPose->localPosition(), kBasketPoseSeconds);
            Tweening::LocalRotate(rig->basket->transform(), rig->restPose->localEulerAngles(), kBasketPoseSeconds);
            if (basketCount > 0)
                screen->ShowCheckoutButton();
        }
        return false;
    }
    // Room is checked after the price, so the message about a full basket appears only for a box
    // the player can afford.
    if (basketCount < kBasketSize)
        return true;
    screen->ShowMessage(System::String::New(Game::Core::LocalizationService::GetText(kBasketFullKey)), NuvroEngine::Color::white());
    return false;
}

// In shop 3 the columns from the third on are moved outward. With a spacing of 5, column 1 is at
// 5, column 2 at the fixed 12.4 and column 3 at 15 + 6 = 21.
float BlindBoxShelves::ColumnX(int32_t column)
{
    const float spacing = layout->columnSpacing;
    if (Context()->ShopCode == 3)
    {
        if (column == 2)
            return kShiftedThirdColumnX;
        if (column >= 3)
            return spacing * static_cast<float>(column) + kShiftedColumnExtra;
    }
    return spacing * static_cast<float>(column);
}

int32_t BlindBoxShelves::CurrentColumn()
{
    const float x = ShopBasketRig::get_Instance()->transform()->position().x;
    const float spacing = layout->columnSpacing;
    // Adding half a spacing before cutting off the fraction picks the nearest column: with a
    // spacing of 5, x = 7 gives 1.9 and so column 1, while x = 8 gives 2.1 and so column 2.
    int32_t column = static_cast<int32_t>(std::trunc((x + spacing / 2.0f) / spacing));
    if (Context()->ShopCode == 3)
    {
        // Undoes the shift of ColumnX. At x = 21 with a spacing of 5 the plain formula gives 4,
        // but the rig is at column 3.
        if (x > kShiftedSecondBound && x < kShiftedThirdBound)
            column = 2;
        else if (x >= kShiftedThirdBound && x < kShiftedFourthBound)
            column = 3;
        else if (x >= kShiftedFourthBound)
            column = 4;
    }
    return column;
}

void BlindBoxShelves::ScrollRigTo(int32_t column, float duration, std::function<void()> done)
{
    Ref<NuvroEngine::Transform> rig = ShopBasketRig::get_Instance()->transform();
    const Vector3 at = rig->position();
    // Only x changes; height and depth stay as they were when the scroll began.
    Tweening::Vector3Tween move = Tweening::Move(rig, {ColumnX(column), at.y, at.z}, duration);
    if (done)
        move->OnComplete(std::move(done));
    PlayShopSound(std::string(kScrollSoundPrefix) + kScrollSounds[NuvroEngine::Random::Range(0, 3)]);
}

void BlindBoxShelves::ScrollToColumn(int32_t column)
{
    inputEnabled = false;
    // The callback holds a reference to the shelves, so they stay alive until the scroll ends and
    // input is enabled again.
    Ref<BlindBoxShelves> self(this);
    ScrollRigTo(column, kScrollSeconds, [self] { self->EnableInput(); });
}

void BlindBoxShelves::ShakeShelves()
{
    const int32_t code = Context()->ShopCode;
    if (code == 3 || PresentsStraight(code))
        return;
    Tweening::ShakePosition(shelfRoot->transform(), 0.4f, {0.01f, 0.0f, 0.05f}, 8, 90.0f)->SetEase(Tween::Ease::kOutBounce).SetDelay(0.2f);
}

// The box must already have its basket slot, because the slot chooses the anchor it flies to.
void BlindBoxShelves::MoveToBasket(Ref<GameObject> box, bool automatic)
{
    Ref<FigureBox> figureBox = BoxOf(box);
    Ref<ShopBasketRig> rig = ShopBasketRig::get_Instance();
    const int32_t anchors = rig->slotAnchors->Count();
    // Keeps the slot within the anchors the rig has: with three anchors, slot 4 uses the last one,
    // index 2.
    const int32_t index = std::min(anchors - 1, std::max(0, figureBox->basketSlot));
    Ref<NuvroEngine::Transform> anchor = (*rig->slotAnchors.Get())[index];
    const Vector3 target = anchor->position();
    const Vector3 angles = anchor->localEulerAngles();
    Ref<ShopScreen> screen = ShopScreen::get_Instance();
    screen->HideInfoPanel();
    inputEnabled = false;
    Ref<NuvroEngine::Transform> boxTransform = box->transform();
    // Keeping the world position stops the box from jumping when its parent changes, so the move
    // starts where the player sees it.
    boxTransform->SetParent(rig->basketContents->transform(), true);
    if (Context()->ShopCode == 12)
        PauseBoxAnimation(figureBox);

    Ref<BlindBoxShelves> self(this);
    // The end of a hand-in: input back, the price tag and the model's extra put away.
    auto settled = [self, figureBox] {
        self->inputEnabled = true;
        SetActiveIfPresent(figureBox->priceTag, false);
        SetActiveIfPresent(figureBox->modelExtra, false);
    };
    if (automatic)
        Tweening::Move(boxTransform, target, kAutoHandInSeconds)->OnComplete([self] { self->EnableInput(); });
    else if (figureBox->inUnitSlot && !figureBox->turnable)
    {
        // A box from a unit slot first moves in depth alone, keeping its x and y, and only then
        // drops to the anchor.
        const Vector3 at = boxTransform->position();
        Tweening::Move(boxTransform, {at.x, at.y, target.z}, kDropSeconds)
            ->SetEase(Tween::Ease::kLinear)
            .OnComplete([boxTransform, target, settled] { Tweening::Move(boxTransform, target, kSettleSeconds)->SetEase(Tween::Ease::kOutSine).OnComplete(settled); });
    }
    else
        Tweening::Move(boxTransform, target, kBounceSeconds)->SetEase(Tween::Ease::kOutBounce).OnComplete(settled);
    if (!automatic)
    {
        Tweening::LocalMove(rig->basket->transform(), rig->restPose->localPosition(), kBasketPoseSeconds);
        Tweening::LocalRotate(rig->basket->transform(), rig->restPose->localEulerAngles(), kBasketPoseSeconds);
    }
    Ref<NuvroEngine::Transform> contents = rig->basketContents->transform();
    Tweening::Rotate(boxTransform, angles, kTurnSeconds)->SetEase(Tween::Ease::kOutSine).OnComplete([automatic, contents] {
        if (!automatic)
            Tweening::ShakePosition(contents, 0.3f, {0.1f, 0.1f, 0.0f}, 10, 90.0f);
    });
    // Cleared only now, because the choice of movement above still depends on it.
    figureBox->turnable = false;
    // An automatic hand-in ends here, without the label update, the voice line, the basket sound
    // or the checkout button.
    if (automatic)
        return;
    RefreshBalanceLabel();
    if (NuvroEngine::Random::value() < 0.5f)
    {
        const std::string line = ShopServices::Current().PickDistrictLine(DistrictLineSet::Basket);
        if (!line.empty())
            PlayShopSound(line, Game::Core::SoundGroup::VoiceGroup);
    }
    PlayShopSound(kBasketSound);
    screen->ShowCheckoutButton();
}

void BlindBoxShelves::AddHeldToBasket()
{
    // The empty check comes first because CanTake reads the price from the box.
    if (heldBox.Get() == nullptr || !CanTake(heldBox) || !holding)
        return;
    Ref<GameObject> box = heldBox;
    Ref<FigureBox> figureBox = BoxOf(box);
    // Takes the box away from physics, which would otherwise pull against the tweens.
    if (figureBox->body.Get() != nullptr)
        figureBox->body->set_isKinematic(true);
    // Set before the move starts, because the move refreshes the balance label and that has to
    // include this box's price.
    figureBox->inBasket = true;
    basketCount = std::min(kBasketSize, basketCount + 1);
    figureBox->basketSlot = ClaimBasketSlot();
    if (!figureBox->inUnitSlot || figureBox->turnable)
        MoveToBasket(box, false);
    else if (figureBox->lid.Get() != nullptr)
    {
        Ref<NuvroEngine::Transform> lid = figureBox->lid->transform();
        // The lid's closed position is read before it opens, so it can return there. The lid rises
        // for 0.2 seconds, the box then starts to move, and the lid waits another 0.2 seconds
        // before it closes behind it.
        const Vector3 closed = lid->localPosition();
        Ref<BlindBoxShelves> self(this);
        Tweening::LocalMove(lid, {closed.x, kLidOpenHeight, closed.z}, kLidSeconds)->SetEase(Tween::Ease::kOutSine).OnComplete([self, lid, closed, box] {
            Tweening::LocalMove(lid, closed, kLidSeconds)->SetEase(Tween::Ease::kOutSine).SetDelay(kLidSeconds);
            self->MoveToBasket(box, false);
        });
    }
    // Cleared at once and not when the animation ends, so a second call during the move does not
    // claim another slot.
    holding = false;
}
} // namespace Game::Figures::Shop
