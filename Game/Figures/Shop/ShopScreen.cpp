#include "Game/Figures/Shop/ShopScreen.h"

#include <cmath>

#include "Game/Figures/PlayerData.h"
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
ScriptRuntime::RunObject<ShopScreen> s_ScreenInstance;

constexpr Vector3 kCheckoutShown{-54.0f, 30.0f, 0.0f};
constexpr Vector3 kCheckoutHidden{-54.0f, -100.0f, 0.0f};
constexpr float kCheckoutSlide = 0.3f;
constexpr float kPriceLabelX = -15.0f;
constexpr float kPriceIconGap = 15.0f;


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
    s_ScreenInstance.Set(Ref<ShopScreen>(this));
}

void ShopScreen::Start()
{
    const bool runTally = BlindBoxShelves::Context()->UseRunTally;
    SetActiveIfPresent(coinOnlyObjectA, !runTally);
    SetActiveIfPresent(priceIcon, !runTally);
    SetActiveIfPresent(tallyOnlyObjectA, runTally);
    SetActiveIfPresent(tallyOnlyObjectB, runTally);
}

void ShopScreen::OnDestroy()
{
    if (s_ScreenInstance.Get() == this)
        s_ScreenInstance.Clear();
}

void ShopScreen::OnDisable()
{
    revealRoutine = nullptr;
}

void ShopScreen::ShowCheckoutButton()
{
    Tweening::LocalMove(checkoutButton->transform(), kCheckoutShown, kCheckoutSlide)->SetEase(Tween::Ease::kOutSine);
}

void ShopScreen::HideCheckoutButton()
{
    Tweening::LocalMove(checkoutButton->transform(), kCheckoutHidden, kCheckoutSlide)->SetEase(Tween::Ease::kOutSine);
}

void ShopScreen::ShowInfoPanel()
{
    infoPanel->SetActive(true);
    if (priceText.Get() != nullptr)
        SetPriceText(priceText->text());
    StopCoroutine(System::String::New("InfoPanelClosing"));
    if (Ref<NuvroEngine::Animator> animator = AnimatorOf(infoPanel); animator.Get() != nullptr)
        animator->Play(System::String::New(kInfoPanelOpenState));
    if (infoPanelCollider.Get() != nullptr)
        infoPanelCollider->set_enabled(true);
}

void ShopScreen::HideInfoPanel()
{
    if (infoPanelCollider.Get() != nullptr)
        infoPanelCollider->set_enabled(false);
    StopCoroutine(System::String::New("InfoPanelClosing"));
    StartCoroutine(System::String::New("InfoPanelClosing"));
}

ScriptRuntime::IEnumerator ShopScreen::InfoPanelClosing()
{
    Ref<NuvroEngine::Animator> animator = AnimatorOf(infoPanel);
    if (animator.Get() != nullptr)
    {
        animator->Play(System::String::New(kInfoPanelCloseState));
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
    priceText->RebuildMeshNow();
    Ref<NuvroEngine::Transform> label = priceText->transform();
    Vector3 at = label->localPosition();
    at.x = kPriceLabelX;
    label->set_localPosition(at);
    if (priceIcon.Get() == nullptr)
        return;
    Ref<NuvroEngine::Transform> icons = priceIcon->transform()->parent();
    if (icons.Get() == nullptr)
        return;
    Vector3 iconsAt = icons->localPosition();
    iconsAt.x = at.x + priceText->renderedWidth() / 2.0f + kPriceIconGap;
    icons->set_localPosition(iconsAt);
}

void ShopScreen::ShowMessage(Ref<System::String> text, NuvroEngine::Color colour)
{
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

void ShopScreen::PauseShelfInput()
{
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
    player->SpendRunTally(player->get_RunTally());
}
} // namespace

void ShopScreen::LeaveToFixedScene()
{
    EndVisit();
    Game::FrontEnd::SceneLoader::LoadScene(kFixedSceneName, true);
}

void ShopScreen::LeaveToPreviousScene()
{
    EndVisit();
    std::string scene = Game::FrontEnd::SceneLoader::PreviousScene();
    if (scene.empty())
        scene = ShopServices::Current().MapSceneName();
    Game::FrontEnd::SceneLoader::LoadScene(scene, true);
}
} // namespace Game::Figures::Shop

NUVRO_SCRIPT_CLASS(Game::Figures::Shop::ShopScreen, NuvroEngine::NovaBehaviour, "Game.Shop.dll", "Game.Figures.Shop", "ShopScreen")
{
    using Game::Figures::Shop::ShopScreen;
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
    c.Field("messageRoutine", &ShopScreen::messageRoutine, ScriptRuntime::kFieldPrivate | ScriptRuntime::kFieldNotSerialized);
    c.Field("revealPanel", &ShopScreen::revealPanel);
    c.Field("freeCheckout", &ShopScreen::freeCheckout);
    c.Field("revealRoutine", &ShopScreen::revealRoutine, ScriptRuntime::kFieldPrivate | ScriptRuntime::kFieldNotSerialized);
    c.Method("Awake", &ShopScreen::Awake);
    c.Method("Start", &ShopScreen::Start);
    c.Method("OnDestroy", &ShopScreen::OnDestroy);
    c.Method("OnDisable", &ShopScreen::OnDisable);
    c.Method("ShowCheckoutButton", &ShopScreen::ShowCheckoutButton);
    c.Method("HideCheckoutButton", &ShopScreen::HideCheckoutButton);
    c.Method("ShowInfoPanel", &ShopScreen::ShowInfoPanel);
    c.Method("HideInfoPanel", &ShopScreen::HideInfoPanel);
    c.Method("InfoPanelClosing", &ShopScreen::InfoPanelClosing);
    c.Method("SetPriceText", &ShopScreen::SetPriceText);
    c.Method("ShowMessage", &ShopScreen::ShowMessage);
    c.Method("PauseShelfInput", &ShopScreen::PauseShelfInput);
    c.Method("ResumeShelfInput", &ShopScreen::ResumeShelfInput);
    c.Method("TakeHeldBox", &ShopScreen::TakeHeldBox);
    c.Method("ShopAgain", &ShopScreen::ShopAgain);
    c.Method("LeaveToFixedScene", &ShopScreen::LeaveToFixedScene);
    c.Method("LeaveToPreviousScene", &ShopScreen::LeaveToPreviousScene);
}
