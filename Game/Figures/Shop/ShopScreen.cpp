/*
 * Runs the shop screen from basket to exit: revealing boxes, charging the player, showing the
 * receipt and changing scene. Checkout is the hub: it starts a reveal while the shelves still
 * report a box to open, and otherwise passes through LeaveRevealPanel and AfterRevealPanel to Pay,
 * which charges and opens the receipt. The basket lives in the BlindBoxShelves singleton and stays
 * filled until CloseReceipt clears it, so the receipt has to be closed before a new round. The
 * freeCheckout flag links HandOutRewardBox to the next completed Pay. The rest handles the info
 * panel, messages, fades and script registration.
 */
#include "Game/Figures/Shop/ShopScreen.h"

#include <cmath>
#include <functional>
#include <memory>

#include "Game/Figures/FigureFactory.h"
#include "Game/Figures/FigureInstance.h"
#include "Game/Figures/PlayerData.h"
#include "Game/Figures/PlayerDataSources.h"
#include "Game/Figures/Shop/BoxRevealPanel.h"
#include "Game/Figures/Shop/FigureBox.h"
#include "Game/Figures/Shop/BlindBoxShelves.h"
#include "Game/Figures/Shop/PurchaseReceipt.h"
#include "Game/Figures/Shop/ShopSceneHelpers.h"
#include "Game/Figures/Shop/ShopServices.h"
#include "Game/FrontEnd/SceneLoading/SceneLoader.h"
#include "Game/Toolkits/Sprite2D/ToolkitComponents.h"
#include "Game/Toolkits/Tween/TweenHost.h"
#include "Game/Toolkits/Tween/TweenShortcuts.h"
#include "Platform/ScriptRuntime/RunObject.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/AnimationModule/Animator.h"
#include "ScriptApi/CoreModule/SceneManagerScript.h"
#include "ScriptApi/CoreModule/Transform.h"
#include "ScriptApi/PhysicsModule/Rigidbody.h"
#include "ScriptApi/RichText/RichTextBase.h"

namespace Game::Figures::Shop
{
using NuvroEngine::Vector3;
using ScriptRuntime::Ref;

namespace
{
// Filled by Awake and emptied by OnDestroy or ResetStatics, so get_Instance can return null before
// the screen awakes or after it is gone.
ScriptRuntime::RunObject<ShopScreen> s_ScreenInstance;

constexpr Vector3 kCheckoutShown{-54.0f, 30.0f, 0.0f};
constexpr Vector3 kCheckoutHidden{-54.0f, -100.0f, 0.0f};
constexpr float kCheckoutSlide = 0.3f;
constexpr float kPriceLabelX = -15.0f;
constexpr float kPriceIconGap = 15.0f;


// A null object gives a null animator, so callers such as ShowInfoPanel and ShowResult need just
// one check before playing a state.
Ref<NuvroEngine::Animator> AnimatorOf(const Ref<NuvroEngine::GameObject>& object)
{
    return object.Get() != nullptr ? object->GetComponent<NuvroEngine::Animator>() : nullptr;
}
} // namespace

Ref<ShopScreen> ShopScreen::get_Instance()
{
    return Ref<ShopScreen>(s_ScreenInstance.Get());
}

void ShopScreen::ResetStatics()
{
    s_ScreenInstance.Clear();
}

void ShopScreen::Awake()
{
    // The latest screen to awake replaces an earlier one, which is why OnDestroy compares before
    // clearing.
    s_ScreenInstance.Set(Ref<ShopScreen>(this));
}

void ShopScreen::Start()
{
    // One flag chooses the currency display: run tally or coins. Pay reads the same flag when
    // charging. The objects are switched once here, so a later change of the flag would alter the
    // charge but not these objects.
    const bool runTally = BlindBoxShelves::Context()->UseRunTally;
    SetActiveIfPresent(coinOnlyObjectA, !runTally);
    SetActiveIfPresent(priceIcon, !runTally);
    SetActiveIfPresent(tallyOnlyObjectA, runTally);
    SetActiveIfPresent(tallyOnlyObjectB, runTally);
}

void ShopScreen::OnDestroy()
{
    // During a scene change a newer screen may already have registered itself. Clearing without
    // this test would drop the live instance when the old one is destroyed.
    if (s_ScreenInstance.Get() == this)
        s_ScreenInstance.Clear();
}

void ShopScreen::OnDisable()
{
    // Drops only the handle; messageRoutine is left as it is.
    revealRoutine = nullptr;
}

namespace
{
// The receipt's dim: its black's alpha tweened over 0.3 s with an overshoot; the tween
// ends with the sprite's object.
void TweenReceiptDim(const Ref<Sprite2DToolkit::SpriteComponent>& dim, float alpha, std::function<void()> done)
{
    // The getter supplies the starting alpha, so a fade out begun halfway through a fade in
    // continues from the current darkness instead of jumping. The lambdas hold their own reference
    // to the sprite and do not depend on the screen.
    std::shared_ptr<Tween::Tweener<float>> fade = Tweening::TweenHost::Manager().To<float>(
        [dim] { return dim->Sprite().Alpha(); }, [dim](float value) { dim->Sprite().SetColor({0.0f, 0.0f, 0.0f, value}); }, alpha, ShopScreen::kReceiptDimSeconds);
    fade->SetEase(Tween::Ease::kOutBack);
    fade->SetTargetAlive([dim] { return dim != nullptr; });
    // ShowReceipt passes nullptr, which makes an empty std::function; registering that as a
    // callback would fail when invoked, so it is skipped.
    if (done)
        fade->OnComplete(std::move(done));
}
} // namespace

void ShopScreen::ShowCheckoutButton()
{
    // Only the target is given, so the slide begins wherever the button currently is. The button
    // is never deactivated by these two methods; hiding just moves it from y 30 down to y -100.
    Tweening::LocalMove(checkoutButton->transform(), kCheckoutShown, kCheckoutSlide)->SetEase(Tween::Ease::kOutSine);
}

void ShopScreen::HideCheckoutButton()
{
    Tweening::LocalMove(checkoutButton->transform(), kCheckoutHidden, kCheckoutSlide)->SetEase(Tween::Ease::kOutSine);
}

void ShopScreen::ShowInfoPanel()
{
    infoPanel->SetActive(true);
    // Assigning the label its own text looks redundant, but SetPriceText also rebuilds the mesh
    // and realigns the icon to the text's width. It runs after the panel has been activated.
    if (priceText.Get() != nullptr)
        SetPriceText(priceText->text());
    // A close still in progress would deactivate the panel at its end, so it has to be stopped
    // before the panel is shown again.
    StopCoroutine(System::String::New("InfoPanelClosing"));
    if (Ref<NuvroEngine::Animator> animator = AnimatorOf(infoPanel); animator.Get() != nullptr)
        animator->Play(System::String::New(kInfoPanelOpenState));
    if (infoPanelCollider.Get() != nullptr)
        infoPanelCollider->set_enabled(true);
}

void ShopScreen::HideInfoPanel()
{
    // The collider goes off at once, while the panel stays active until its closing animation is
    // done.
    if (infoPanelCollider.Get() != nullptr)
        infoPanelCollider->set_enabled(false);
    // Stopping first means repeated calls leave a single closing coroutine running, restarted from
    // the beginning.
    StopCoroutine(System::String::New("InfoPanelClosing"));
    StartCoroutine(System::String::New("InfoPanelClosing"));
}

// Started and stopped by its name, so it can be cancelled without a stored handle. Without an
// animator the panel is deactivated immediately, with no wait.
ScriptRuntime::IEnumerator ShopScreen::InfoPanelClosing()
{
    Ref<NuvroEngine::Animator> animator = AnimatorOf(infoPanel);
    if (animator.Get() != nullptr)
    {
        animator->Play(System::String::New(kInfoPanelCloseState));
        // Checks again after each yield; normalizedTime is a fraction of the state's length, so
        // the threshold does not depend on the clip's duration in seconds.
        while (animator->GetCurrentAnimatorStateInfo(0).normalizedTime() < kInfoPanelClosedAt)
            co_yield nullptr;
    }
    infoPanel->SetActive(false);
}

void ShopScreen::SetPriceText(Ref<System::String> text)
{
    if (priceText.Get() == nullptr)
        return;
    priceText->set_text(text);
    // The width read further down comes from the built mesh. Without this rebuild the icon would
    // be placed by the width of the previous text.
    priceText->RebuildMeshNow();
    Ref<NuvroEngine::Transform> label = priceText->transform();
    Vector3 at = label->localPosition();
    at.x = kPriceLabelX;
    label->set_localPosition(at);
    if (priceIcon.Get() == nullptr)
        return;
    // The icon's parent is moved, not the icon, so everything under that parent shifts together.
    // With no icon or no parent the text is still updated.
    Ref<NuvroEngine::Transform> icons = priceIcon->transform()->parent();
    if (icons.Get() == nullptr)
        return;
    Vector3 iconsAt = icons->localPosition();
    // Half the text width is added because the label's x is taken as its centre. A text 40 wide
    // puts the icons at -15 + 20 + 15 = 20; one 80 wide puts them at 40. Only x changes; y and z
    // are kept.
    iconsAt.x = at.x + priceText->renderedWidth() / 2.0f + kPriceIconGap;
    icons->set_localPosition(iconsAt);
}

void ShopScreen::ShowMessage(Ref<System::String> text, NuvroEngine::Color colour)
{
    // An earlier message still waiting would otherwise hide the shared label partway through the
    // new message's time.
    if (messageRoutine.Get() != nullptr)
        StopCoroutine(messageRoutine);
    messageRoutine = StartCoroutine(MessageRoutine(std::move(text), colour));
}

ScriptRuntime::IEnumerator ShopScreen::MessageRoutine(Ref<System::String> text, NuvroEngine::Color colour)
{
    messageText->gameObject()->SetActive(true);
    messageText->set_text(text);
    messageText->set_color(colour);
    co_yield ScriptRuntime::New<NuvroEngine::WaitForSeconds>(kMessageSeconds);
    messageText->gameObject()->SetActive(false);
}

// Called again by ContinuePressed and by Pay, and each pass asks the shelves afresh for a box to
// reveal. Payment is reached only on a pass where they return none.
void ShopScreen::Checkout()
{
    Ref<BlindBoxShelves> shelves = BlindBoxShelves::get_Instance();
    Ref<FigureBox> toReveal = shelves->FirstBoxToReveal();
    SetActiveIfPresent(continueButton, false);
    if (toReveal != nullptr)
    {
        // These controls stay off during the reveal. They come back when the receipt is closed,
        // while the pay area returns on the payment branch or through the tutorial's exit.
        SetActiveIfPresent(sideControlA, false);
        SetActiveIfPresent(sideControlB, false);
        SetActiveIfPresent(payArea, false);
        HideCheckoutButton();
        revealRoutine = StartCoroutine(RevealBox());
        return;
    }
    SetActiveIfPresent(payArea, true);
    LeaveRevealPanel(true);
}

// The leave animations play only if the panel is active, but the delayed follow-up always starts.
// A basket with nothing to reveal therefore still gets paid. Passing false closes the panel
// without charging.
void ShopScreen::LeaveRevealPanel(bool pay)
{
    Ref<BoxRevealPanel> panel = BlindBoxShelves::get_Instance()->cartFollower;
    if (panel != nullptr && panel->gameObject()->activeSelf())
    {
        if (panel->revealAnimator != nullptr)
            panel->revealAnimator->Play(System::String::New(kRevealLeaveState));
        if (panel->secondAnimator != nullptr)
            panel->secondAnimator->Play(System::String::New(kSecondLeaveState));
    }
    StartCoroutine(AfterRevealPanel(pay));
}

void ShopScreen::ContinuePressed()
{
    // Tutorial may be null, meaning none is attached. A true result from OnRevealContinue means
    // the press was consumed, so Checkout must not run as well.
    ShopTutorialLink* tutorial = ShopServices::Current().Tutorial();
    if (tutorial != nullptr && tutorial->OnRevealContinue())
    {
        // The tutorial takes over from here: the panel leaves without a payment.
        SetActiveIfPresent(continueButton, false);
        SetActiveIfPresent(payArea, true);
        LeaveRevealPanel(false);
        return;
    }
    Checkout();
}

// Checkout only starts its coroutines and returns, so the starter figure is granted in this same
// call, ahead of the delayed payment. The grant applies only to a player who owns no figures.
void ShopScreen::CheckoutFirstBox()
{
    Checkout();
    Ref<PlayerData> player = PlayerData::Instance();
    if (player->get_Figures()->Count() == 0)
    {
        const int32_t district = ShopServices::Current().CurrentDistrict();
        for (const auto& [starterDistrict, figureId] : kStarterDistricts)
        {
            // The loop does not stop at the first match: a district listed twice in the table
            // would grant both of its figures. An id without a definition is passed over.
            if (starterDistrict != district)
                continue;
            if (Ref<FigureDefinition> definition = PlayerDataSources::Current().GetFigure(figureId); definition != nullptr)
            {
                player->AddFigure(definition);
                player->RegisterDiscovery(figureId);
                // The last list entry is taken as the figure just added, which relies on AddFigure
                // appending to the end. If that order changed, the wrong instance would join the
                // team.
                auto& figures = *player->get_Figures().Get();
                player->AddToTeam(figures[figures.Count() - 1]);
            }
        }
    }
    // Saves even when no starter was granted.
    player->Save();
}

ScriptRuntime::IEnumerator ShopScreen::AfterRevealPanel(bool pay)
{
    // The wait leaves time for the leave animations before the panel is deactivated below.
    co_yield ScriptRuntime::New<NuvroEngine::WaitForSeconds>(kPayDelay);
    if (pay)
        Pay();
    // The panel is looked up again after the wait rather than carried over from LeaveRevealPanel.
    if (Ref<BoxRevealPanel> panel = BlindBoxShelves::get_Instance()->cartFollower; panel != nullptr)
        panel->gameObject()->SetActive(false);
}

void ShopScreen::Pay()
{
    // An active receipt means this basket was already handled, so a second call must not charge
    // again. CloseReceipt deactivates the receipt only when its slide ends, so the block also
    // covers the slide out.
    if (receiptPanel->gameObject()->activeSelf())
        return;
    if (ShopTutorialLink* tutorial = ShopServices::Current().Tutorial(); tutorial != nullptr)
        tutorial->OnPaid();
    Ref<BlindBoxShelves> shelves = BlindBoxShelves::get_Instance();
    // Boxes still to be revealed send control back to Checkout before anything is charged.
    // freeCheckout is untouched on this path, so a reward stays free until the pass that
    // completes.
    if (shelves->BasketHasReveal())
    {
        Checkout();
        return;
    }
    Ref<System::Collections::Generic::List<Ref<FigureBox>>> boxes = shelves->BasketBoxes();
    for (int32_t i = 0; i < boxes->Count(); ++i)
    {
        const Ref<FigureBox>& box = (*boxes.Get())[i];
        const MissionWish wish = ShopServices::Current().WishFor(*box.Get());
        // Only wishes that need no confirmation are offered automatically here, each by the route
        // for its box kind.
        if (!wish.wanted || wish.needsConfirmation)
            continue;
        if (box->kind == FigureBoxKind::Figure)
            OfferBoxFigure(box);
        else if (box->kind == FigureBoxKind::Item)
            ShopServices::Current().OfferItem(box->displayedItem);
    }
    Ref<PlayerData> player = PlayerData::Instance();
    // The total is taken from the currency chosen by UseRunTally, never from both.
    if (!freeCheckout)
    {
        const int32_t total = shelves->BasketTotal();
        if (BlindBoxShelves::Context()->UseRunTally)
            player->SpendRunTally(total);
        else
            player->SpendCoins(total);
    }
    // The waiver lasts for one completed payment; left set, it would make later baskets free too.
    freeCheckout = false;
    if (boxes->Count() > 0)
        ShowReceipt();
    else
    {
        // An empty basket has no receipt to show, so CloseReceipt serves as a reset of basket, dim
        // and controls.
        CloseReceipt();
        HideCheckoutButton();
        SetActiveIfPresent(sideControlA, true);
        SetActiveIfPresent(sideControlB, true);
    }
}

void ShopScreen::ShowReceipt()
{
    HideCheckoutButton();
    SetActiveIfPresent(sideControlA, false);
    SetActiveIfPresent(sideControlB, false);
    if (receiptDim != nullptr)
    {
        receiptDim->gameObject()->SetActive(true);
        // Transparency is set before the fade starts, so the dim does not appear at the alpha left
        // over from its last use.
        receiptDim->Sprite().SetColor({0.0f, 0.0f, 0.0f, 0.0f});
        Ref<Sprite2DToolkit::SpriteComponent> dim = receiptDim;
        TweenReceiptDim(dim, kReceiptDimColour.a, nullptr);
    }
    Ref<NuvroEngine::Transform> receipt = receiptPanel->transform();
    receipt->set_localEulerAngles({0.0f, 0.0f, 3.0f});
    receiptPanel->Show();
    // Placed at the away position before the slide, so the receipt enters from there wherever it
    // was last left. Show is called while the object may still be inactive; activation follows.
    receipt->set_localPosition(kReceiptAway);
    Tweening::LocalMove(receipt, kReceiptShown, kReceiptSlideSeconds)->SetEase(Tween::Ease::kOutSine);
    receiptPanel->gameObject()->SetActive(true);
    SetActiveIfPresent(receiptCloseControl, true);

    const int32_t unplaced = PlayerData::Instance()->CountUnplacedFigures();
    if (newFiguresText != nullptr)
    {
        Ref<NuvroEngine::Transform> badge = newFiguresText->transform()->parent();
        // The text's parent is the whole badge, so with zero unplaced figures the number and its
        // background vanish together.
        badge->gameObject()->SetActive(unplaced > 0);
        if (unplaced > 0)
        {
            badge->set_localScale({0.0f, 0.0f, 0.0f});
            // The badge waits 0.2 s at zero scale and grows for 0.15 s; the punch starts from the
            // completion callback, about 0.35 s after the receipt opens. Started earlier, it would
            // compete with the growth for the same scale.
            Tweening::Scale(badge, 1.0f, 0.15f)->SetDelay(0.2f).OnComplete([badge] { Tweening::PunchScale(badge, {1.0f, 1.0f, 1.0f}, 0.2f, 10, 1.0f); });
            newFiguresText->set_text(System::String::New(std::to_string(unplaced)));
        }
    }
    // Listeners are told as the slide begins, not when it has finished.
    ReceiptShown.Invoke();
}

void ShopScreen::CloseReceiptPressed()
{
    ShopTutorialLink* tutorial = ShopServices::Current().Tutorial();
    // The step check guards only the player's press. Pay calls CloseReceipt directly and is not
    // held back by it.
    if (tutorial != nullptr && tutorial->CurrentStep() == kReceiptTutorialStep)
        return;
    CloseReceipt();
}

void ShopScreen::CloseReceipt()
{
    if (newFiguresText != nullptr)
        newFiguresText->transform()->parent()->gameObject()->SetActive(false);
    // The basket is emptied as the close begins, so code needing the purchased boxes must read
    // them before this call.
    BlindBoxShelves::get_Instance()->ClearBasket();
    Ref<PurchaseReceipt> receipt = receiptPanel;
    // The callback captures a local reference instead of the screen, and deactivates the receipt
    // only after it has slid away.
    Tweening::LocalMove(receipt->transform(), kReceiptAway, kReceiptSlideSeconds)->SetEase(Tween::Ease::kOutSine).OnComplete([receipt] {
        receipt->gameObject()->SetActive(false);
    });
    if (receiptDim != nullptr)
    {
        Ref<Sprite2DToolkit::SpriteComponent> dim = receiptDim;
        TweenReceiptDim(dim, 0.0f, [dim] { dim->gameObject()->SetActive(false); });
    }
    SetActiveIfPresent(receiptCloseControl, false);
    SetActiveIfPresent(sideControlA, true);
    SetActiveIfPresent(sideControlB, true);
}

namespace
{
// The panel's alpha tweened to the value over the seconds; the tween ends with the panel.
void FadePanel(const Ref<Sprite2DToolkit::SpriteComponent>& panel, float alpha, float seconds, bool hideAfter)
{
    if (panel == nullptr)
        return;
    // A panel is activated before fading in so the fade can be seen, and on the way out it is
    // deactivated only on completion. A null panel is ignored, so either one may be left
    // unassigned.
    if (!hideAfter)
        panel->gameObject()->SetActive(true);
    std::shared_ptr<Tween::Tweener<float>> fade = Tweening::TweenHost::Manager().To<float>(
        [panel] { return panel->Sprite().Alpha(); }, [panel](float value) { panel->Sprite().SetAlpha(value); }, alpha, seconds);
    fade->SetTargetAlive([panel] { return NuvroEngine::Object::op_Implicit(panel.Get()); });
    if (hideAfter)
        fade->OnComplete([panel] { panel->gameObject()->SetActive(false); });
}
} // namespace

void ShopScreen::ShowPanels(float seconds)
{
    FadePanel(PanelA, 1.0f, seconds, false);
    FadePanel(PanelB, 1.0f, seconds, false);
}

void ShopScreen::HidePanels(float seconds)
{
    FadePanel(PanelA, 0.0f, seconds, true);
    FadePanel(PanelB, 0.0f, seconds, true);
}

void ShopScreen::ShowResult()
{
    if (ResultObject == nullptr)
        return;
    ResultObject->SetActive(true);
    if (Ref<NuvroEngine::Animator> animator = AnimatorOf(ResultObject); animator != nullptr)
        animator->Play(System::String::New(kResultShownState));
    if (Ref<NuvroEngine::Collider> collider = ResultObject->GetComponent<NuvroEngine::Collider>(); collider != nullptr)
        collider->set_enabled(true);
}

// Follows the reveal branch of Checkout, but with a box the shelves have just placed. Continue
// then leads through the normal checkout, where freeCheckout makes Pay skip the charge.
void ShopScreen::HandOutRewardBox()
{
    Ref<BlindBoxShelves> shelves = BlindBoxShelves::get_Instance();
    if (shelves == nullptr)
        return;
    Ref<FigureBox> box = shelves->PlaceRewardBox();
    freeCheckout = true;
    if (box == nullptr)
        return;
    SetActiveIfPresent(continueButton, false);
    SetActiveIfPresent(sideControlA, false);
    SetActiveIfPresent(sideControlB, false);
    SetActiveIfPresent(payArea, false);
    HideCheckoutButton();
    revealRoutine = StartCoroutine(RevealBox());
}

void ShopScreen::PauseShelfInput()
{
    // A plain flag, not a counter: after two pauses, a single resume turns shelf input back on.
    if (Ref<BlindBoxShelves> shelves = BlindBoxShelves::get_Instance(); shelves.Get() != nullptr)
        shelves->screenCaptured = true;
}

void ShopScreen::ResumeShelfInput()
{
    if (Ref<BlindBoxShelves> shelves = BlindBoxShelves::get_Instance(); shelves.Get() != nullptr)
        shelves->screenCaptured = false;
}

void ShopScreen::TakeHeldBox()
{
    if (Ref<BlindBoxShelves> shelves = BlindBoxShelves::get_Instance(); shelves.Get() != nullptr)
        shelves->AddHeldToBasket();
}

void ShopScreen::ShopAgain()
{
    // Set before the load so the reloaded scene can tell this return from a first entry. The
    // active scene is loaded again by its own name.
    BlindBoxShelves::Context()->ReturningFromOpening = true;
    NuvroEngine::SceneManagement::SceneManager::LoadScene(NuvroEngine::SceneManagement::SceneManager::GetActiveScene().name());
}

namespace
{
// Leaving the shop ends the visit's run and its pending event.
void EndVisit()
{
    BlindBoxShelves::Context()->PendingEventId = -1;
    Ref<PlayerData> player = PlayerData::Instance();
    // Spends the tally by its own current amount, for example 120 out of 120, so nothing carries
    // over to the next visit. Coins are not touched.
    player->SpendRunTally(player->get_RunTally());
}
} // namespace

void ShopScreen::LeaveToFixedScene()
{
    // The visit is closed before the load is requested, in both ways of leaving, so the next scene
    // does not start with the old event or tally.
    EndVisit();
    Game::FrontEnd::SceneLoader::LoadScene(kFixedSceneName, true);
}

void ShopScreen::LeaveToPreviousScene()
{
    EndVisit();
    std::string scene = Game::FrontEnd::SceneLoader::PreviousScene();
    // With no previous scene recorded, the map scene is used so the player always has somewhere to
    // go.
    if (scene.empty())
        scene = ShopServices::Current().MapSceneName();
    Game::FrontEnd::SceneLoader::LoadScene(scene, true);
}
} // namespace Game::Figures::Shop

namespace
{
// ReceiptShown is not registered as a field below, so its references are reported to the runtime
// here. Without this the visitor would not learn of the objects the event holds.
void TraverseShopScreen(ScriptRuntime::Object* object, ScriptRuntime::ReferenceVisitor& visitor)
{
    static_cast<Game::Figures::Shop::ShopScreen*>(object)->ReceiptShown.VisitReferences(visitor);
}
} // namespace

NUVRO_SCRIPT_CLASS(Game::Figures::Shop::ShopScreen, NuvroEngine::NovaBehaviour, "Game.Shop.dll", "Game.Figures.Shop", "ShopScreen")
{
    using Game::Figures::Shop::ShopScreen;
    c.Traverse(&TraverseShopScreen);
    // Fields are bound by these strings, and those without the not-serialized flag take part in
    // serialization. Renaming a string can detach it from stored values even if the C++ member
    // keeps its name.
    c.Field("balanceLabel", &ShopScreen::balanceLabel);
    c.Field("priceText", &ShopScreen::priceText);
    c.Field("messageText", &ShopScreen::messageText);
    c.Field("receiptDim", &ShopScreen::receiptDim);
    c.Field("payArea", &ShopScreen::payArea);
    c.Field("sideControlA", &ShopScreen::sideControlA);
    c.Field("sideControlB", &ShopScreen::sideControlB);
    c.Field("checkoutButton", &ShopScreen::checkoutButton);
    c.Field("infoPanel", &ShopScreen::infoPanel);
    c.Field("infoPanelCollider", &ShopScreen::infoPanelCollider);
    c.Field("receiptCloseControl", &ShopScreen::receiptCloseControl);
    c.Field("receiptPanel", &ShopScreen::receiptPanel);
    c.Field("continueButton", &ShopScreen::continueButton);
    c.Field("newFiguresText", &ShopScreen::newFiguresText);
    c.Field("coinOnlyObjectA", &ShopScreen::coinOnlyObjectA);
    c.Field("priceIcon", &ShopScreen::priceIcon);
    c.Field("tallyOnlyObjectA", &ShopScreen::tallyOnlyObjectA);
    c.Field("tallyOnlyObjectB", &ShopScreen::tallyOnlyObjectB);
    c.Field("handOverTarget", &ShopScreen::handOverTarget);
    // A coroutine handle has meaning only while the screen is running, so it is kept out of
    // serialized data, as is revealRoutine.
    c.Field("messageRoutine", &ShopScreen::messageRoutine, ScriptRuntime::kFieldPrivate | ScriptRuntime::kFieldNotSerialized);
    c.Field("itemRevealPanel", &ShopScreen::itemRevealPanel);
    c.Field("accessoryRevealPanel", &ShopScreen::accessoryRevealPanel);
    c.Field("freeCheckout", &ShopScreen::freeCheckout);
    c.Field("revealRoutine", &ShopScreen::revealRoutine, ScriptRuntime::kFieldPrivate | ScriptRuntime::kFieldNotSerialized);
    c.Field("FirstButton", &ShopScreen::FirstButton);
    c.Field("SecondButton", &ShopScreen::SecondButton);
    c.Field("ThirdButton", &ShopScreen::ThirdButton);
    c.Field("ContentRoot", &ShopScreen::ContentRoot);
    c.Field("HintAnchor", &ShopScreen::HintAnchor);
    c.Field("BuyButtonA", &ShopScreen::BuyButtonA);
    c.Field("BuyButtonB", &ShopScreen::BuyButtonB);
    c.Field("BuyButtonC", &ShopScreen::BuyButtonC);
    c.Field("CalloutAnchor", &ShopScreen::CalloutAnchor);
    c.Field("Camera", &ShopScreen::Camera);
    c.Field("PanelA", &ShopScreen::PanelA);
    c.Field("PanelB", &ShopScreen::PanelB);
    c.Field("ResultObject", &ShopScreen::ResultObject);
    c.Method("ShowPanels", &ShopScreen::ShowPanels);
    c.Method("HidePanels", &ShopScreen::HidePanels);
    c.Method("ShowResult", &ShopScreen::ShowResult);
    c.Method("Awake", &ShopScreen::Awake);
    c.Method("Start", &ShopScreen::Start);
    c.Method("OnDestroy", &ShopScreen::OnDestroy);
    c.Method("OnDisable", &ShopScreen::OnDisable);
    c.Method("ShowCheckoutButton", &ShopScreen::ShowCheckoutButton);
    c.Method("HideCheckoutButton", &ShopScreen::HideCheckoutButton);
    c.Method("ShowInfoPanel", &ShopScreen::ShowInfoPanel);
    c.Method("HideInfoPanel", &ShopScreen::HideInfoPanel);
    // ShowInfoPanel and HideInfoPanel start or stop this coroutine by string, so this name and
    // theirs must be changed together.
    c.Method("InfoPanelClosing", &ShopScreen::InfoPanelClosing);
    c.Method("SetPriceText", &ShopScreen::SetPriceText);
    c.Method("ShowMessage", &ShopScreen::ShowMessage);
    c.Method("Checkout", &ShopScreen::Checkout);
    c.Method("CheckoutFirstBox", &ShopScreen::CheckoutFirstBox);
    c.Method("Pay", &ShopScreen::Pay);
    c.Method("ShowReceipt", &ShopScreen::ShowReceipt);
    c.Method("CloseReceiptPressed", &ShopScreen::CloseReceiptPressed);
    c.Method("CloseReceipt", &ShopScreen::CloseReceipt);
    c.Method("HandOutRewardBox", &ShopScreen::HandOutRewardBox);
    c.Method("ContinuePressed", &ShopScreen::ContinuePressed);
    c.Method("RevealBox", &ShopScreen::RevealBox);
    c.Method("PauseShelfInput", &ShopScreen::PauseShelfInput);
    c.Method("ResumeShelfInput", &ShopScreen::ResumeShelfInput);
    c.Method("TakeHeldBox", &ShopScreen::TakeHeldBox);
    c.Method("ShopAgain", &ShopScreen::ShopAgain);
    c.Method("LeaveToFixedScene", &ShopScreen::LeaveToFixedScene);
    c.Method("LeaveToPreviousScene", &ShopScreen::LeaveToPreviousScene);
}
