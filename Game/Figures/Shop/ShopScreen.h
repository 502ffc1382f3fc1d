#pragma once
// The counter of the blind-box shop scene: the information panel of the box in hand with
// its price and take control, the balance left after the basket, short messages and the
// checkout button; at checkout the payment in the shop's currency, the receipt that
// grants what was bought, and the ways out of the shop. One per shop scene, published in
// Instance while it lives.

#include <cstdint>
#include <string>

#include "Platform/ScriptRuntime/ScriptCoroutine.h"
#include "Platform/ScriptRuntime/ScriptDelegate.h"
#include "ScriptApi/CoreModule/MathValueTypes.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/NovaBehaviour.h"
#include "ScriptApi/CoreModule/Coroutines.h"

namespace NuvroEngine
{
class Camera;
class Collider;
} // namespace NuvroEngine

namespace RichText
{
class RichTextBase;
} // namespace RichText

namespace Sprite2DToolkit
{
class SpriteComponent;
} // namespace Sprite2DToolkit

namespace Game::Items
{
class AccessoryInfoPanel;
class TraitItemPanel;
} // namespace Game::Items

namespace Game::FrontEnd
{
class PopupWidget;
} // namespace Game::FrontEnd

namespace Game::Figures::Shop
{
class FigureBox;
class PurchaseReceipt;

class ShopScreen : public NuvroEngine::NovaBehaviour
{
public:
    static constexpr const char* kInfoPanelOpenState = "InfoPanelOpen";
    static constexpr const char* kInfoPanelCloseState = "InfoPanelClose";
    static constexpr float kInfoPanelClosedAt = 0.9f;
    static constexpr float kMessageSeconds = 1.0f;
    static constexpr float kPayDelay = 1.0f;
    // The district map, the scene a finished visit goes back to.
    static constexpr const char* kFixedSceneName = "DistrictMap";
    static constexpr const char* kRevealLeaveState = "RevealLeave";
    // The shop tutorial's step that keeps the receipt up.
    static constexpr int32_t kReceiptTutorialStep = 19;

    static ScriptRuntime::Ref<ShopScreen> get_Instance();
    static void ResetStatics();

    void Awake();
    // Shows the objects of the shop's currency and hides the others.
    void Start();
    void OnDestroy();
    // A disabled screen's coroutines stop: the reveal it held is over.
    void OnDisable();

    // Browsing.
    void ShowCheckoutButton();
    void HideCheckoutButton();
    void ShowInfoPanel();
    void HideInfoPanel();
    ScriptRuntime::IEnumerator InfoPanelClosing();
    // The price on the panel, with the price icons placed after its rendered width.
    void SetPriceText(ScriptRuntime::Ref<System::String> text);
    void ShowMessage(ScriptRuntime::Ref<System::String> text, NuvroEngine::Color colour);
    ScriptRuntime::IEnumerator MessageRoutine(ScriptRuntime::Ref<System::String> text, NuvroEngine::Color colour);
    bool IsRevealing() const { return revealRoutine.Get() != nullptr; }

    // The counter: a checkout (with the starter figure for a player who owns none), the
    // reveal of the boxes that ask for one, the payment a second after the reveals, the
    // receipt and its close, and the reward box of a timed event handed out free.
    static constexpr int32_t kStarterDistricts[5][2] = {{1, 93}, {2, 94}, {4, 98}, {8, 99}, {16, 97}};
    static constexpr NuvroEngine::Color kReceiptDimColour{0.0f, 0.0f, 0.0f, 0.45f};
    static constexpr float kReceiptDimSeconds = 0.3f;
    static constexpr NuvroEngine::Vector3 kReceiptAway{90.0f, -600.0f, 10.0f};
    static constexpr NuvroEngine::Vector3 kReceiptShown{0.0f, 0.0f, 10.0f};
    static constexpr float kReceiptSlideSeconds = 0.2f;
    void Checkout();
    void CheckoutFirstBox();
    ScriptRuntime::IEnumerator AfterRevealPanel(bool pay);
    // The continue control after a reveal: the next box, or the tutorial's own way on.
    void ContinuePressed();
    void Pay();
    void ShowReceipt();
    void CloseReceiptPressed();
    void CloseReceipt();
    void HandOutRewardBox();

    // The reveal of the first basket box that asks for one: an item or accessory on its
    // card, a figure in the reveal panel, with the hand-over pop-up when a mission wants
    // the box shown first. Kept in revealRoutine while it runs.
    static constexpr int32_t kRevealTutorialStep = 9;
    static constexpr const char* kRevealEnterState = "RevealEnter";
    static constexpr const char* kRevealEntryState = "RevealEntry";
    static constexpr const char* kRevealOpenState = "RevealOpen";
    static constexpr const char* kSecondEnterState = "SecondEnter";
    static constexpr const char* kSecondLeaveState = "SecondLeave";
    static constexpr const char* kTapReadyState = "TapReady";
    static constexpr const char* kCardEnterState = "CardEnter";
    static constexpr const char* kCardLeaveState = "CardLeave";
    static constexpr float kRevealLeftAt = 0.9f;
    static constexpr float kCardLeftAt = 0.7f;
    static constexpr const char* kCardShownSound = "ShopCardShown";
    static constexpr const char* kRevealAfterIdleSound = "ShopRevealNext";
    static constexpr const char* kRevealAfterHiddenSound = "ShopRevealFirst";
    static constexpr const char* kRevealOpenSound = "ShopRevealOpen";
    static constexpr const char* kHandOverAcceptedSound = "ShopHandOver";
    static constexpr const char* kConfirmationPopupPath = "Popups/HandOverPopup";
    static constexpr const char* kNoConfirmationError = "ShopScreen: the hand-over pop-up cannot be spawned: ";
    static constexpr const char* kShopTextTable = "Common";
    static constexpr const char* kHandOverTitleKey = "ShopHandOverTitle";
    static constexpr const char* kHandOverQuestionKey = "ShopHandOverQuestion";
    // Discovered figures, then collectible ones.
    static constexpr const char* kRevealCountFormat = "{0}/{1}";
    static constexpr NuvroEngine::Vector3 kConfirmationAt{0.0f, 0.0f, -300.0f};
    static constexpr float kConfirmationDelay = 1.0f;
    static constexpr float kRevealOpeningSeconds = 0.2f;
    static constexpr float kRevealPresentSeconds = 0.1f;
    static constexpr float kRevealVoiceDelay = 1.6f;
    static constexpr float kRevealContinueDelay = 0.6f;
    static constexpr float kTurnDegrees = 900.0f;
    static constexpr float kTurnSeconds = 25.0f;
    static constexpr float kHandOverSeconds = 0.5f;
    static constexpr float kHandOverSettleSeconds = 2.0f;
    static constexpr float kFlyingScale = 150.0f;
    ScriptRuntime::IEnumerator RevealBox();

private:
    // The reveal panel plays its leave state when it shows; a second later the basket is
    // paid when asked and the panel put away.
    void LeaveRevealPanel(bool pay);
    // A figure instance of the box's figure, offered to the mission pop-up.
    static void OfferBoxFigure(const ScriptRuntime::Ref<FigureBox>& box);
    // A box handed over to its mission is sold alone: recorded and charged at its price.
    static void RecordHandOver(const ScriptRuntime::Ref<FigureBox>& box);
    // The hand-over question, shown under the screen; null, with an error, when the pop-up
    // cannot be spawned.
    ScriptRuntime::Ref<Game::FrontEnd::PopupWidget> OpenConfirmation();

public:

    // Raised when the receipt has been put up: the result of a purchase.
    ScriptRuntime::Event<> ReceiptShown;
    void add_ResultShown(const ScriptRuntime::Delegate<void()>& handler) { ReceiptShown.Add(handler); }
    void remove_ResultShown(const ScriptRuntime::Delegate<void()>& handler) { ReceiptShown.Remove(handler); }

    // The machine's counter as the guide leads the player through it: the two panels
    // faded in or out over the seconds (shown before the fade in, hidden after the fade
    // out), and the result object shown with its collider on and, when it has an animator,
    // its shown state.
    static constexpr const char* kResultShownState = "ResultShown";
    void ShowPanels(float seconds);
    void HidePanels(float seconds);
    void ShowResult();

    // Targets of the scene's controls.
    static void PauseShelfInput();
    static void ResumeShelfInput();
    static void TakeHeldBox();
    static void ShopAgain();
    static void LeaveToFixedScene();
    static void LeaveToPreviousScene();

    ScriptRuntime::Ref<RichText::RichTextBase> balanceLabel;
    ScriptRuntime::Ref<RichText::RichTextBase> priceText;
    ScriptRuntime::Ref<RichText::RichTextBase> messageText;
    ScriptRuntime::Ref<Sprite2DToolkit::SpriteComponent> receiptDim;
    ScriptRuntime::Ref<NuvroEngine::GameObject> payArea;
    ScriptRuntime::Ref<NuvroEngine::GameObject> sideControlA;
    ScriptRuntime::Ref<NuvroEngine::GameObject> sideControlB;
    ScriptRuntime::Ref<NuvroEngine::GameObject> checkoutButton;
    ScriptRuntime::Ref<NuvroEngine::GameObject> infoPanel;
    ScriptRuntime::Ref<NuvroEngine::Collider> infoPanelCollider;
    ScriptRuntime::Ref<NuvroEngine::GameObject> receiptCloseControl;
    ScriptRuntime::Ref<PurchaseReceipt> receiptPanel;
    ScriptRuntime::Ref<NuvroEngine::GameObject> continueButton;
    ScriptRuntime::Ref<RichText::RichTextBase> newFiguresText;
    ScriptRuntime::Ref<NuvroEngine::GameObject> coinOnlyObjectA;
    ScriptRuntime::Ref<NuvroEngine::GameObject> priceIcon;
    ScriptRuntime::Ref<NuvroEngine::GameObject> tallyOnlyObjectA;
    ScriptRuntime::Ref<NuvroEngine::GameObject> tallyOnlyObjectB;
    ScriptRuntime::Ref<NuvroEngine::Transform> handOverTarget;
    ScriptRuntime::Ref<NuvroEngine::Coroutine> messageRoutine;
    ScriptRuntime::Ref<Game::Items::TraitItemPanel> itemRevealPanel;
    ScriptRuntime::Ref<Game::Items::AccessoryInfoPanel> accessoryRevealPanel;
    bool freeCheckout;
    ScriptRuntime::Ref<NuvroEngine::Coroutine> revealRoutine;

    // What the shop's hints use: three buttons whose toolkit button items they switch off
    // and on again, the content whose own active flag they wait for, and the object their
    // label is placed beside.
    ScriptRuntime::Ref<NuvroEngine::GameObject> FirstButton;
    ScriptRuntime::Ref<NuvroEngine::GameObject> SecondButton;
    ScriptRuntime::Ref<NuvroEngine::GameObject> ThirdButton;
    ScriptRuntime::Ref<NuvroEngine::GameObject> ContentRoot;
    ScriptRuntime::Ref<NuvroEngine::GameObject> HintAnchor;

    // The machine's three buy buttons (each with a toolkit item and sprites), the anchor
    // of the guide's callout, the shop's camera, the two panels and the result object.
    ScriptRuntime::Ref<NuvroEngine::GameObject> BuyButtonA;
    ScriptRuntime::Ref<NuvroEngine::GameObject> BuyButtonB;
    ScriptRuntime::Ref<NuvroEngine::GameObject> BuyButtonC;
    ScriptRuntime::Ref<NuvroEngine::Transform> CalloutAnchor;
    ScriptRuntime::Ref<NuvroEngine::Camera> Camera;
    ScriptRuntime::Ref<Sprite2DToolkit::SpriteComponent> PanelA;
    ScriptRuntime::Ref<Sprite2DToolkit::SpriteComponent> PanelB;
    ScriptRuntime::Ref<NuvroEngine::GameObject> ResultObject;
};
} // namespace Game::Figures::Shop
