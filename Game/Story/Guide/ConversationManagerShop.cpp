// The guide's two scenes in the shop: the first capsule from the machine (the lever pulled,
// the marker swinging over the capsules until the machine and the counter show the
// figures, the tutorial capsule taken and opened, then back to the map) and the first
// purchase with the machine's lever. The machine, the counter and the screen move the
// sub-states through the guide's hooks; the scenes wait for them.

#include "Game/Story/Guide/ConversationManager.h"

#include "Game/Core/Helpers/AnimatorHelper.h"
#include "Game/Core/Localization/LocalizationService.h"
#include "Game/Figures/PlayerData.h"
#include "Game/Figures/PlayerDataSources.h"
#include "Game/Figures/Shop/BlindBoxMachine.h"
#include "Game/Figures/Shop/FigureBox.h"
#include "Game/Figures/Shop/ShopScreen.h"
#include "Game/FrontEnd/SceneLoading/SceneLoader.h"
#include "Game/Map/GameContext.h"
#include "Game/Map/MapAvatar.h"
#include "Game/Story/Guide/GuideSceneWaits.h"
#include "Game/Story/Tutorial/TutorialHubProcedures.h"
#include "Game/Toolkits/Sprite2D/ToolkitComponents.h"
#include "Game/Toolkits/Tween/TweenShortcuts.h"
#include "ScriptApi/CoreModule/Camera.h"
#include "ScriptApi/CoreModule/Debug.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/Input.h"
#include "ScriptApi/CoreModule/Transform.h"
#include "ScriptApi/PhysicsModule/Rigidbody.h"

namespace Game::Story
{
using Game::Figures::Shop::BlindBoxCapsule;
using Game::Figures::Shop::BlindBoxMachine;
using Game::Figures::Shop::MachineView;
using Game::Figures::Shop::ShopScreen;
using NuvroEngine::Vector3;
using ScriptRuntime::Ref;
using namespace GuideScenes;

namespace
{
using ItemRef = Ref<Sprite2DToolkit::UIItemComponent>;

bool SameText(const Ref<System::String>& a, const char* b)
{
    return System::String::Utf8Of(a) == b;
}

// A buy button's toolkit item (the first among its children) on or off, and all its
// sprites tinted.
void SetBuyButton(const Ref<NuvroEngine::GameObject>& button, bool enabled)
{
    // The toolkit item is optional: a button without one is still tinted. White leaves the sprites
    // at their own colours, gray marks the button as off.
    if (button == nullptr)
        return;
    if (ItemRef item = button->GetComponentInChildren<Sprite2DToolkit::UIItemComponent>(); item != nullptr)
        item->set_enabled(enabled);
    const NuvroEngine::Color tint = enabled ? NuvroEngine::Color::white() : NuvroEngine::Color::gray();
    Ref<ScriptRuntime::Array<Ref<Sprite2DToolkit::SpriteComponent>>> sprites = button->GetComponentsInChildren<Sprite2DToolkit::SpriteComponent>(true);
    for (int64_t i = 0; sprites != nullptr && i < sprites->Length(); ++i)
        (*sprites)[i]->Sprite().SetColor(Sprite2D::Color{tint.r, tint.g, tint.b, tint.a});
}

void SetActive(const Ref<NuvroEngine::GameObject>& object, bool active)
{
    if (object != nullptr)
        object->SetActive(active);
}

void SetColliderEnabled(const Ref<BlindBoxCapsule>& capsule, bool enabled)
{
    if (capsule != nullptr && capsule->Collider != nullptr)
        capsule->Collider->set_enabled(enabled);
}

// The shop callout under the screen's anchor at its place and scale.
void PlaceShopCallout(const Ref<TutorialCallout>& callout, const Ref<ShopScreen>& screen)
{
    // The parent comes first, because the position and scale that follow are local to the anchor.
    Ref<NuvroEngine::Transform> placed = callout->transform();
    placed->SetParent(screen->CalloutAnchor, false);
    placed->set_localPosition(ConversationManager::kShopCalloutOffset);
    placed->set_localScale(Vector3{ConversationManager::kShopCalloutScale, ConversationManager::kShopCalloutScale, 1.0f});
}

// The x scale also sets the facing: -1 mirrors the icon, 1 leaves it as drawn.
void PlaceIcon(const Ref<TutorialPromptIcon>& icon, Vector3 at, float scaleX)
{
    icon->transform()->set_localPosition(at);
    icon->transform()->set_localScale(Vector3{scaleX, 1.0f, 1.0f});
}
} // namespace

// An avatar missing from the table gets the default figure and leaves pickKey as it was. A listed
// avatar sets both, with the default key standing in when its entry has none.
void ConversationManager::ChooseTutorialFigure(int32_t avatar, int32_t& figureId)
{
    figureId = kDefaultTutorialFigure;
    for (const AvatarFigure& each : kAvatarFigures)
        if (each.avatar == avatar)
        {
            figureId = each.figure;
            pickKey = System::String::New(each.key != nullptr ? each.key : kDefaultPickKey);
            return;
        }
}

void ConversationManager::FreezeCapsules()
{
    Ref<BlindBoxMachine> machine = BlindBoxMachine::get_Instance();
    if (machine == nullptr || machine->Capsules == nullptr)
        return;
    // Entries that fail the engine's object check are skipped, so the list may hold gaps.
    for (int32_t i = 0; i < machine->Capsules->Count(); ++i)
        if (Ref<BlindBoxCapsule> capsule = (*machine->Capsules)[i]; NuvroEngine::Object::op_Implicit(capsule.Get()))
            capsule->Freeze(true, true);
}

// The scene itself sets states 4, 5 and 6; the moves past 6, 7, 8 and 9 must come from outside
// while it waits. Each wait tests for its own number alone, so a state that jumps from 6 to 8
// passes straight through the wait on 7.
ScriptRuntime::IEnumerator ConversationManager::CapsuleMachineScene()
{
    Ref<ShopScreen> screen = ShopScreen::get_Instance();
    Ref<BlindBoxMachine> machine = BlindBoxMachine::get_Instance();
    Ref<MachineView> view = MachineView::get_Instance();
    // A shop scene without the machine, its view or the counter has no capsule to show.
    if (screen == nullptr || machine == nullptr || view == nullptr)
        co_return;
    // Fetched after the check above, so a scene that ends early has not touched the icon or the
    // buttons.
    Ref<TutorialPromptIcon> icon = get_PromptIcon();

    // The lever: a hint until the player has pulled it down and let go.
    SetActive(screen->BuyButtonA, false);
    SetActive(screen->BuyButtonB, false);
    co_yield StartCoroutine(machine->PlaySequence(System::String::New(kMachineSequenceA)));
    state = 4;
    icon->ShowMarkerC();
    PlaceIcon(icon, Vector3{}, -1.0f);
    // Both conditions must hold in the same frame: a lever at step 2 with the mouse button still
    // held keeps the hint up until the button is released.
    while (!(machine->GetLeverStep() == 2 && !NuvroEngine::Input::GetMouseButton(0)))
        co_yield NextFrame();
    icon->HideAll();
    state = 5;
    co_yield Seconds(kAfterLeverSeconds);
    co_yield StartCoroutine(machine->PlaySequence(System::String::New(kMachineSequenceB)));

    // The capsules: the marker swings over them until the machine or the counter has
    // shown the figures.
    state = 6;
    icon->ShowMarkerC();
    PlaceIcon(icon, kMarkerRight, 1.0f);
    int32_t figureId = 0;
    ChooseTutorialFigure(Game::Map::MapAvatar::Current(), figureId);
    // The figure may be null. Then no capsule is picked, the callout shows its text without a
    // name, and the tapping hand is left out.
    Ref<Game::Figures::FigureDefinition> figure = Figures::PlayerDataSources::Current().GetFigure(figureId);
    Ref<BlindBoxCapsule> picked;
    for (int32_t i = 0; figure != nullptr && machine->Capsules != nullptr && i < machine->Capsules->Count(); ++i)
    {
        Ref<BlindBoxCapsule> capsule = (*machine->Capsules)[i];
        // The first capsule whose figure carries the default key is taken as the tutorial capsule;
        // later matches are ignored.
        if (capsule != nullptr && capsule->Figure != nullptr && SameText(capsule->Figure->ObjectA(), kDefaultPickKey))
        {
            picked = capsule;
            break;
        }
    }
    if (picked != nullptr)
    {
        // The capsule now holds the figure chosen for the avatar. Its collider stays off until the
        // hand points at it, so it cannot be hit through that collider too early.
        picked->SetFigure(figure);
        SetColliderEnabled(picked, false);
    }
    Ref<TutorialCallout> callout = get_ShopCallout();
    {
        std::string text = Game::Core::LocalizationService::GetText(kCapsulePickTextKey);
        if (figure != nullptr)
            text += Game::Core::LocalizationService::GetText(System::String::Utf8Of(figure->ObjectB()), Game::Figures::Shop::FigureBox::kFigureNameTable);
        callout->Text->set_text(System::String::New(text));
    }
    PlaceShopCallout(callout, screen);
    float direction = 1.0f;
    // Direction starts at 1 on the right. The first time the marker's animation passes
    // kMarkerSwingAt it becomes -1, which puts the marker on the left and mirrors it; the next
    // pass brings it back to the right.
    while (state == 6)
    {
        if (Game::Core::AnimatorHelper::GetNormalizedTime(icon->Marker) > kMarkerSwingAt)
        {
            direction = -direction;
            icon->ShowMarkerC();
            PlaceIcon(icon, direction > 0.0f ? kMarkerRight : kMarkerLeft, direction);
        }
        co_yield NextFrame();
    }
    icon->HideAll();
    while (state == 7)
        co_yield NextFrame();

    // The picked capsule, shown by the machine's camera and tapped.
    Ref<NuvroEngine::Transform> machineCamera = view->ViewCamera->transform();
    callout->Hide();
    screen->ShowPanels(kCapsulePanelSeconds);
    // Read before the tween starts, as this is the place the camera returns to once the capsule
    // has been dealt with.
    const Vector3 cameraHome = machineCamera->localPosition();
    Tweening::LocalMove(machineCamera, kMachineCameraTarget, kCapsulePanelSeconds);
    Tweening::MoveAxis(view->transform(), Tweening::Axis::kX, 0.0f, kMachineViewSeconds);
    // The wait matches the length of the camera's move. The capsule's screen point is taken
    // afterwards, since one taken during the move would leave the hand in the wrong place.
    co_yield Seconds(kCapsulePanelSeconds);
    if (picked != nullptr)
    {
        // The capsule is seen by the machine's camera and the hand by the screen's, so the point
        // goes from world to screen through the first and back to world through the second.
        // Setting z to 0 puts the hand on the plane at depth zero.
        const Vector3 screenPoint = view->ViewCamera->WorldToScreenPoint(picked->transform()->position());
        Vector3 at = screen->Camera->ScreenToWorldPoint(screenPoint);
        at.z = 0.0f;
        icon->transform()->set_position(at);
        icon->transform()->set_localScale(Vector3{-1.0f, 1.0f, 1.0f});
        icon->ShowHandTapping();
        // Switched on together with the hand, which makes this the moment the capsule can be hit.
        SetColliderEnabled(picked, true);
    }
    while (state == 8)
        co_yield NextFrame();
    icon->HideAll();
    screen->HidePanels(kCapsulePanelSeconds);
    Tweening::LocalMove(machineCamera, cameraHome, kCapsulePanelSeconds);
    while (state == 9)
        co_yield NextFrame();

    // Opened: counted, the machine's last sequence, the steps saved and the map again.
    Ref<Figures::PlayerData> player = Figures::PlayerData::Instance();
    player->SetStat(kOpenedCapsulesStat, player->GetStat(kOpenedCapsulesStat) + 1);
    co_yield StartCoroutine(machine->PlaySequence(System::String::New(kMachineSequenceC)));
    // Both ends are included, so steps lying between the first and the last are marked as well.
    // This is done before the map is loaded, so the guide finds them done there.
    for (int32_t step = static_cast<int32_t>(ConversationStep::CapsuleMachine); step <= static_cast<int32_t>(ConversationStep::CapsuleMachineDone); ++step)
        MarkStepDone(static_cast<ConversationStep>(step));
    Game::FrontEnd::SceneLoader::LoadScene(System::String::Utf8Of(Game::Map::GameContext::MapSceneName()));
}

ScriptRuntime::IEnumerator ConversationManager::LeverScene()
{
    Ref<ShopScreen> screen = ShopScreen::get_Instance();
    Ref<BlindBoxMachine> machine = BlindBoxMachine::get_Instance();
    Ref<MachineView> view = MachineView::get_Instance();
    // The view may be missing here, unlike in the capsule scene; the lever loop below copes
    // without it.
    if (screen == nullptr || machine == nullptr)
        co_return;
    state = kLeverState;
    NuvroEngine::Debug::Log(System::String::New(kLeverSceneText));
    SetBuyButton(screen->BuyButtonA, false);
    SetBuyButton(screen->BuyButtonB, false);

    // The machine's lever, explained, until the player has pulled it round.
    machineHoldA = machineHoldB = machineHoldC = true;
    Ref<TutorialCallout> callout = get_ShopCallout();
    PlaceShopCallout(callout, screen);
    callout->Text->set_text(System::String::New(Game::Core::LocalizationService::GetText(kLeverFirstTextKey)));
    callout->Show();
    // Kept so that OnMachineResult can take its handler off the very machine it was added to.
    resultMachine = machine;
    machine->add_Result(BlindBoxMachine::ResultHandler(this, &ConversationManager::OnMachineResult));
    // Two separate waits: a capsule must exist first, then the machine must report ready. The
    // second text appears after both.
    while (machine->CurrentCapsule == nullptr)
        co_yield NextFrame();
    while (!machine->Ready)
        co_yield NextFrame();
    callout->Text->set_text(System::String::New(Game::Core::LocalizationService::GetText(kLeverSecondTextKey)));
    // A result that came in during the waits has hidden the callout through OnMachineResult, so it
    // is shown again if needed.
    if (!callout->get_IsShown())
        callout->Show();
    // Repeated because OnMachineResult switches this button on, and it has to stay off while the
    // lever is explained.
    SetBuyButton(screen->BuyButtonB, false);
    co_yield Seconds(0.5f);
    Ref<TutorialPromptIcon> icon = get_PromptIcon();
    PlaceIcon(icon, kLeverMarkerAt, -1.0f);
    icon->ShowMarkerC();
    for (;;)
    {
        // A missing view or lever reads as a turn of 0. The loop ends when a capsule is present
        // and the turn lies strictly between the two limits; a turn exactly on a limit keeps
        // waiting.
        const float turn = view != nullptr && view->Lever != nullptr ? view->Lever->localEulerAngles().y : 0.0f;
        if (machine->CurrentCapsule != nullptr && turn > kLeverDoneFrom && turn < kLeverDoneTo)
            break;
        co_yield NextFrame();
    }

    // The result, then the purchase's own.
    icon->HideAll();
    callout->Hide();
    // The three holds set at the start are released together, before the result is asked for.
    machineHoldA = machineHoldB = machineHoldC = false;
    screen->ShowResult();
    SetBuyButton(screen->BuyButtonB, true);
    // The flag object turns the screen's event into something the scene can poll each frame. The
    // delegate is kept in a variable so that the same one can be removed after the wait.
    Ref<TutorialClickFlag> shown = ScriptRuntime::New<TutorialClickFlag>();
    const ScriptRuntime::Delegate<void()> onShown(shown, &TutorialClickFlag::OnClick);
    screen->add_ResultShown(onShown);
    while (!shown->Clicked)
        co_yield nullptr;
    screen->remove_ResultShown(onShown);
    // The scene ends with the first two buttons usable again and the third off.
    SetBuyButton(screen->BuyButtonC, false);
    SetBuyButton(screen->BuyButtonA, true);
    SetBuyButton(screen->BuyButtonB, true);
}

// Works once per subscription: it takes itself off the machine and forgets it, so a later result
// of that machine does not come here unless the lever scene subscribes again.
void ConversationManager::OnMachineResult()
{
    // The handler is built anew from the same object and method as the one that was added, which
    // is how the machine can match it for removal.
    if (resultMachine != nullptr)
        resultMachine->remove_Result(BlindBoxMachine::ResultHandler(this, &ConversationManager::OnMachineResult));
    resultMachine = nullptr;
    get_ShopCallout()->Hide();
    // The screen is looked up afresh, since the result can arrive when there is none.
    if (Ref<ShopScreen> screen = ShopScreen::get_Instance(); screen != nullptr)
        SetBuyButton(screen->BuyButtonB, true);
}
} // namespace Game::Story
