// A picked box brought from its shelf spot into view (scrolling the rig to its column
// first), shown with its price, and sent back again: a hanging box through the spot in
// front of its hook, a standing box under its opened lid; and the rig's black overlay
// faded in while a box is held and out again.

#include <algorithm>

#include "Game/Figures/IdleBob.h"
#include "Game/Figures/Shop/BlindBoxShelves.h"
#include "Game/Figures/Shop/FigureBox.h"
#include "Game/Figures/Shop/ShopSceneHelpers.h"
#include "Game/Figures/Shop/ShopScreen.h"
#include "Game/Figures/Shop/ShopServices.h"
#include "Game/Toolkits/Sprite2D/ToolkitComponents.h"
#include "Game/Toolkits/Tween/TweenHost.h"
#include "Game/Toolkits/Tween/TweenShortcuts.h"
#include "ScriptApi/CoreModule/Coroutines.h"
#include "ScriptApi/CoreModule/Transform.h"
#include "ScriptApi/PhysicsModule/Rigidbody.h"

namespace Game::Figures::Shop
{
using NuvroEngine::GameObject;
using NuvroEngine::Vector3;
using ScriptRuntime::Ref;

namespace
{
// Moves a held box to the viewer and back as a chain of tweens, each step started by the
// completion of the one before. PresentHeldBox needs heldBox to be set and leads, by way of
// PresentBox or LiftBox, to ShowHeldInfo, which sets holding and turns input on. ReturnToShelf
// empties heldBox, marks the box inTransit and leads, through PlayLidSequence or
// MoveBoxToShelfSpot, to FinishReturn, which clears the mark. The return steps get the box as a
// parameter because heldBox is empty by then. The overlay's fades run beside this chain as
// coroutines.
constexpr float kRigSeconds = 0.15f;
constexpr float kViewSeconds = 0.15f;
// Equals the two 0.15 s legs of a front box on the other route, so both reach the drop spot after
// 0.3 s.
constexpr float kStraightSeconds = 0.3f;
constexpr float kPresentTurnSeconds = 0.15f;
constexpr float kPresentBasketPoseSeconds = 0.2f;
constexpr float kPresentLidSeconds = 0.2f;
constexpr float kHomeSeconds = 0.3f;
constexpr float kPullOutSeconds = 0.25f;
constexpr float kLevelSeconds = 0.2f;
constexpr float kTiltSeconds = 0.25f;
constexpr Vector3 kTilt{14.0f, 0.0f, 0.0f};
constexpr Vector3 kLevel{0.0f, 0.0f, 0.0f};
// This shop presents a box straight at the drop spot, yet is tested apart from PresentsStraight,
// because its boxes still go home through the pull-out spot.
constexpr int32_t kDropSpotShopCode = 20;



// Gives the world position at the moment of the call. A tween takes it as a fixed target and does
// not follow a drop point that moves later, so it is asked for after the rig has scrolled.
Vector3 DropSpot(const Ref<FigureBox>& box)
{
    Vector3 at = ShopBasketRig::get_Instance()->dropPoint->position();
    if (box->IsItem())
        at = {at.x + BlindBoxShelves::kItemDropOffset.x, at.y + BlindBoxShelves::kItemDropOffset.y, at.z + BlindBoxShelves::kItemDropOffset.z};
    return at;
}

Ref<IdleBob> BobOf(const Ref<FigureBox>& box)
{
    return box->animatedPart.Get() != nullptr ? box->animatedPart->GetComponent<IdleBob>() : nullptr;
}

Ref<Sprite2DToolkit::SpriteComponent> Overlay()
{
    Ref<ShopBasketRig> rig = ShopBasketRig::get_Instance();
    return rig.Get() != nullptr && rig->dimOverlay.Get() != nullptr ? rig->dimOverlay->GetComponent<Sprite2DToolkit::SpriteComponent>() : nullptr;
}

void SetOverlayAlpha(const Ref<Sprite2DToolkit::SpriteComponent>& overlay, float alpha)
{
    overlay->Sprite().SetColor({0.0f, 0.0f, 0.0f, alpha});
}
} // namespace

void BlindBoxShelves::PauseBoxAnimation(const Ref<FigureBox>& box)
{
    if (Ref<IdleBob> bob = BobOf(box); bob.Get() != nullptr)
        bob->OnDisable();
}

void BlindBoxShelves::PlayBoxAnimation(const Ref<FigureBox>& box)
{
    if (Ref<IdleBob> bob = BobOf(box); bob.Get() != nullptr)
        bob->OnEnable();
}

// Runs twice for a box in another column: the first pass ends by scrolling the rig with this
// method as the callback, and the second finds columnId equal to CurrentColumn() and picks the
// route. A callback made before the current column had changed would scroll again.
void BlindBoxShelves::PresentHeldBox()
{
    ShopScreen::get_Instance()->HideCheckoutButton();
    Ref<FigureBox> box = heldBox->GetComponent<FigureBox>();
    SetActiveIfPresent(box->modelExtra, true);
    Ref<BlindBoxShelves> self(this);
    if (box->columnId != CurrentColumn())
        ScrollRigTo(box->columnId, kRigSeconds, [self] { self->PresentHeldBox(); });
    else if (!box->inUnitSlot)
        PresentBox();
    else
    {
        // The box waits in its slot until the basket has reached the raised pose. Both tweens last
        // 0.2 s, and LiftBox hangs on the move alone so that it runs once.
        Ref<ShopBasketRig> rig = ShopBasketRig::get_Instance();
        Tweening::LocalMove(rig->basket->transform(), rig->raisedPose->localPosition(), kPresentBasketPoseSeconds)->OnComplete([self] { self->LiftBox(); });
        Tweening::LocalRotate(rig->basket->transform(), rig->raisedPose->localEulerAngles(), kPresentBasketPoseSeconds);
    }
}

void BlindBoxShelves::PresentBox()
{
    Ref<FigureBox> box = heldBox->GetComponent<FigureBox>();
    Ref<NuvroEngine::Transform> moved = heldBox->transform();
    const int32_t code = Context()->ShopCode;
    Ref<BlindBoxShelves> self(this);
    if (!PresentsStraight(code) && code != kDropSpotShopCode)
    {
        // x and y are kept, so this leg moves along z alone. At stackPosition 3 it takes 0.15 / 3
        // = 0.05 s; a stackPosition of 0 is raised to 1, which also keeps the division from zero.
        const Vector3 at = moved->position();
        // The further back the box stands, the quicker it comes forward. A box that never
        // stood on a shelf (a reward box) counts as the front one.
        const float seconds = kViewSeconds / static_cast<float>(std::max(1, box->stackPosition));
        Tweening::Move(moved, {at.x, at.y, layout->depth + kViewSpotDepth}, seconds)->SetEase(Tween::Ease::kLinear).OnComplete([self] { self->MoveHeldToDropPoint(); });
        Tweening::Rotate(moved, kTilt, kPresentTurnSeconds)->SetEase(Tween::Ease::kOutSine);
    }
    else
    {
        PauseBoxAnimation(box);
        Tweening::Move(moved, DropSpot(box), kStraightSeconds)->SetEase(Tween::Ease::kOutSine).OnComplete([self] { self->ShowHeldInfo(true, false); });
        Tweening::Rotate(moved, kLevel, kPresentTurnSeconds)->SetEase(Tween::Ease::kOutSine);
    }
    PlayShopSound(kPresentSound);
}

void BlindBoxShelves::MoveHeldToDropPoint()
{
    Ref<FigureBox> box = heldBox->GetComponent<FigureBox>();
    Ref<BlindBoxShelves> self(this);
    Tweening::Move(heldBox->transform(), DropSpot(box), kViewSeconds)->SetEase(Tween::Ease::kOutSine).OnComplete([self] { self->ShowHeldInfo(true, false); });
    Tweening::Rotate(heldBox->transform(), kLevel, kPresentTurnSeconds)->SetEase(Tween::Ease::kOutSine);
}

// A standing box is shown where it is lifted to, not at the drop spot, and ends there undimmed and
// locked against turning. A blind box's price tag is not switched on.
void BlindBoxShelves::LiftBox()
{
    Ref<FigureBox> box = heldBox->GetComponent<FigureBox>();
    if (!box->isBlindBox)
        SetActiveIfPresent(box->priceTag, true);
    const Vector3 at = heldBox->transform()->position();
    Ref<BlindBoxShelves> self(this);
    Tweening::Move(heldBox->transform(), {at.x, at.y + kLiftHeight, layout->depth + kLiftSpotDepth}, kViewSeconds)
        ->SetEase(Tween::Ease::kOutSine)
        .OnComplete([self] { self->ShowHeldInfo(false, true); });
}

void BlindBoxShelves::ShowHeldInfo(bool dim, bool locked)
{
    holding = true;
    inputEnabled = true;
    // DimOverlayIn starts from clear, so running it again over a dark overlay would make the
    // screen flash; overlayDimmed prevents that.
    if (dim && !overlayDimmed)
    {
        overlayDimmed = true;
        StartDimming(true);
    }
    if (heldBox.Get() != nullptr)
    {
        Ref<FigureBox> box = heldBox->GetComponent<FigureBox>();
        // The second argument keeps the world position, so the box does not jump when its parent
        // changes.
        heldBox->transform()->SetParent(ShopBasketRig::get_Instance()->holdParent, true);
        box->turnable = !locked;
        Ref<ShopScreen> screen = ShopScreen::get_Instance();
        ShopTutorialLink* tutorial = ShopServices::Current().Tutorial();
        if (tutorial != nullptr && tutorial->HidesInfoPanel())
            screen->HideInfoPanel();
        else
            screen->ShowInfoPanel();
        screen->SetPriceText(System::String::New(std::to_string(box->GetPrice())));
    }
    RefreshBalanceLabel();
}

// The box is taken by value, so a caller may pass heldBox itself: emptying the member leaves this
// reference intact.
void BlindBoxShelves::ReturnToShelf(Ref<GameObject> box)
{
    heldBox = nullptr;
    holding = false;
    // Tweens still running on the box are killed before new ones start, or a presentation cut
    // short would pull against the return.
    Tweening::TweenHost::KillTarget(box->transform(), false);
    Ref<FigureBox> figureBox = box->GetComponent<FigureBox>();
    figureBox->inTransit = true;
    ShopScreen::get_Instance()->HideInfoPanel();
    Ref<BlindBoxShelves> self(this);
    const bool sameColumn = figureBox->columnId == CurrentColumn();
    if (figureBox->inUnitSlot)
    {
        if (sameColumn)
            PlayLidSequence(box);
        else
            ScrollRigTo(figureBox->columnId, kRigSeconds, [self, box] { self->PlayLidSequence(box); });
    }
    else
    {
        const Vector3 home = figureBox->hookPosition;
        // The pull-out spot, above and in front of the hook: with the layout's depth at 1, a hook
        // at (1, 2, 0.4) gives (1, 2.26, -2.6).
        const Vector3 spot{home.x, home.y + kLiftHeight, layout->depth + kLiftSpotDepth};
        if (sameColumn)
            MoveBoxToShelfSpot(box, spot);
        else
            ScrollRigTo(figureBox->columnId, kRigSeconds, [self, box, spot] { self->MoveBoxToShelfSpot(box, spot); });
    }
    if (basketCount >= 1)
        ShopScreen::get_Instance()->ShowCheckoutButton();
}

// With a lid, the lid opens until 0.2 s, when the box sets off to arrive at 0.5 s; the lid waits
// until 0.4 s and is shut at 0.6 s. Without one the box sets off at once and is home in 0.3 s.
void BlindBoxShelves::PlayLidSequence(Ref<GameObject> box)
{
    Ref<FigureBox> figureBox = box->GetComponent<FigureBox>();
    Ref<BlindBoxShelves> self(this);
    // The box goes home under the opened lid; one without a lid goes home all the same,
    // so that its return ends and the aisle takes input again.
    auto goHome = [self, box, figureBox] {
        Ref<NuvroEngine::Transform> moved = box->transform();
        Tweening::Move(moved, figureBox->hookPosition, kHomeSeconds)->SetEase(Tween::Ease::kOutSine).OnComplete([self, box] { self->FinishReturn(box); });
        Tweening::Rotate(moved, kLevel, kLevelSeconds)->OnComplete([figureBox] { SetActiveIfPresent(figureBox->priceTag, false); });
        Tweening::Rotate(moved, kTilt, kTiltSeconds)->SetEase(Tween::Ease::kOutSine);
        PlayShopSound(kReturnSound);
    };
    if (figureBox->lid.Get() == nullptr)
    {
        goHome();
        return;
    }
    Ref<NuvroEngine::Transform> lid = figureBox->lid->transform();
    // Read before the lid moves, since it is the target of the closing tween; read later it would
    // be the open position.
    const Vector3 closed = lid->localPosition();
    Tweening::LocalMove(lid, {closed.x, kLidOpenHeight, closed.z}, kPresentLidSeconds)->SetEase(Tween::Ease::kOutSine).OnComplete([lid, closed, goHome] {
        Tweening::LocalMove(lid, closed, kPresentLidSeconds)->SetEase(Tween::Ease::kOutSine).SetDelay(kPresentLidSeconds);
        goHome();
    });
}

// By the usual way the box goes out to the spot in 0.25 s, tilting, and then to its hook in 0.3 s,
// levelling: 0.55 s in all. Where PresentsStraight holds, the spot is ignored and the box goes to
// its hook in 0.3 s.
void BlindBoxShelves::MoveBoxToShelfSpot(Ref<GameObject> box, Vector3 spot)
{
    Ref<FigureBox> figureBox = box->GetComponent<FigureBox>();
    Ref<NuvroEngine::Transform> moved = box->transform();
    Ref<BlindBoxShelves> self(this);
    if (!PresentsStraight(Context()->ShopCode))
    {
        Tweening::Move(moved, spot, kPullOutSeconds)->SetEase(Tween::Ease::kOutSine).OnComplete([self, box, moved, figureBox] {
            Tweening::Move(moved, figureBox->hookPosition, kHomeSeconds)->SetEase(Tween::Ease::kOutSine).OnComplete([self, box] { self->FinishReturn(box); });
            Tweening::Rotate(moved, kLevel, kLevelSeconds)->OnComplete([figureBox] { SetActiveIfPresent(figureBox->priceTag, false); });
        });
        Tweening::Rotate(moved, kTilt, kTiltSeconds)->SetEase(Tween::Ease::kOutSine);
    }
    else
    {
        Tweening::Move(moved, figureBox->hookPosition, kHomeSeconds)->SetEase(Tween::Ease::kOutSine).OnComplete([self, box] { self->FinishReturn(box); });
        Tweening::Rotate(moved, kLevel, kLevelSeconds)->OnComplete([figureBox] {
            SetActiveIfPresent(figureBox->priceTag, false);
            PlayBoxAnimation(figureBox);
        });
    }
    PlayShopSound(kReturnSound);
}

void BlindBoxShelves::FinishReturn(Ref<GameObject> box)
{
    Ref<FigureBox> figureBox = box->GetComponent<FigureBox>();
    figureBox->SetUpHook();
    holding = false;
    ShopScreen::get_Instance()->HideInfoPanel();
    inputEnabled = true;
    box->transform()->SetParent(shelfRoot->transform(), true);
    // The body goes back to physics after the hook and the parent are set and the tweens have
    // placed the box; freed earlier, it could fall or be pushed on its way.
    if (figureBox->body.Get() != nullptr)
        figureBox->body->set_isKinematic(false);
    figureBox->turnable = false;
    figureBox->inTransit = false;
    SetActiveIfPresent(figureBox->modelExtra, false);
    RefreshBalanceLabel();
}

// Both fades are stopped first, so that one coroutine at a time writes the overlay's alpha. They
// are stopped by name, so a fade has to be started by the same name.
void BlindBoxShelves::StartDimming(bool in)
{
    StopCoroutine(System::String::New("DimOverlayIn"));
    StopCoroutine(System::String::New("DimOverlayOut"));
    StartCoroutine(System::String::New(in ? "DimOverlayIn" : "DimOverlayOut"));
}

ScriptRuntime::IEnumerator BlindBoxShelves::DimOverlayIn()
{
    Ref<Sprite2DToolkit::SpriteComponent> overlay = Overlay();
    // This runs before the first wait, so an alpha left from an earlier fade is gone by the time
    // the overlay is switched on, and no dark frame shows.
    SetOverlayAlpha(overlay, 0.0f);
    co_yield ScriptRuntime::New<NuvroEngine::WaitForEndOfFrame>();
    overlay->gameObject()->SetActive(true);
    float alpha = 0.0f;
    // One step is added per frame, so the fade's length follows the frame count and not the clock.
    // The alpha is tested before each step, so the fade ends on the first value at or above the
    // threshold.
    while (overlay->Sprite().Alpha() < kDimThreshold)
    {
        alpha += kDimStep;
        SetOverlayAlpha(overlay, alpha);
        co_yield ScriptRuntime::New<NuvroEngine::WaitForEndOfFrame>();
    }
}

ScriptRuntime::IEnumerator BlindBoxShelves::DimOverlayOut()
{
    Ref<Sprite2DToolkit::SpriteComponent> overlay = Overlay();
    co_yield ScriptRuntime::New<NuvroEngine::WaitForEndOfFrame>();
    // Starts from the alpha the overlay has now, so an in-fade stopped half-way is taken back
    // without a jump.
    float alpha = overlay->Sprite().Alpha();
    while (overlay->Sprite().Alpha() > 0.0f)
    {
        alpha -= kDimStep;
        SetOverlayAlpha(overlay, alpha);
        co_yield ScriptRuntime::New<NuvroEngine::WaitForEndOfFrame>();
    }
    overlay->gameObject()->SetActive(false);
}
} // namespace Game::Figures::Shop
