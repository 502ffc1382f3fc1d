/*
 * Both Play coroutines begin with the shared wait, which also fills in the machine and the screen,
 * so they must not touch Shop before it ends. After it they draw through the static overlay and
 * move on by taps. The caption hint checks the player's figures once, after the first tap, to
 * choose its branch. Either branch takes down what it put on the overlay before the done key is
 * added.
 */
#include "Game/Story/Tutorial/ShopHints.h"

#include "Game/Core/Helpers/WaitInstructions.h"
#include "Game/Core/Localization/LocalizationService.h"
#include "Game/Core/SceneState/SceneFlowState.h"
#include "Game/Figures/Shop/BlindBoxMachine.h"
#include "Game/Figures/Shop/ShopScreen.h"
#include "Game/FrontEnd/SceneLoading/SceneLoader.h"
#include "Game/Items/TraitItem.h"
#include "Game/Story/Tutorial/TutorialOverlay.h"
#include "Game/Toolkits/Sprite2D/ToolkitComponents.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/Coroutines.h"
#include "ScriptApi/CoreModule/Transform.h"

namespace Game::Story
{
using Game::Figures::Shop::ShopScreen;
using ScriptRuntime::Ref;

Ref<System::String> ShopHint::Text(const char* key)
{
    return System::String::New(Game::Core::LocalizationService::GetText(key, kTutorialSheet));
}

ScriptRuntime::IEnumerator ShopHint::WaitForShop()
{
    // A reference that is already set is kept; the scene's instance only fills an empty one.
    if (!NuvroEngine::Object::op_Implicit(Machine.Get()))
        Machine = Game::Figures::Shop::BlindBoxMachine::get_Instance();
    if (!NuvroEngine::Object::op_Implicit(Shop.Get()))
        Shop = ShopScreen::get_Instance();
    // A dialogue opened once the screen is awaited no longer holds the hint back.
    while (Game::Core::ISceneFlowState::Current().IsDialogueActive())
        co_yield ScriptRuntime::New<NuvroEngine::WaitForEndOfFrame>();
    while (!Shop->ContentRoot->activeSelf())
        co_yield ScriptRuntime::New<NuvroEngine::WaitForEndOfFrame>();
}

// The offset lifts the label above the anchor: an anchor shown at y 55 with an offset of 25 puts
// it at 80.
void ShopHint::ShowAnchorLabel(const char* key, float offsetY)
{
    TutorialOverlay::ShowLabel(Text(key), Shop->HintAnchor->transform(), kLabelLayout, 0.0f, offsetY, 0.0f);
}

bool ShopCaptionHint::CanBegin()
{
    return Player->HasItemOfType<Game::Items::LoadoutItem>();
}

// Switches the item component and not the game object, so the button's object stays active.
void ShopCaptionHint::SetButtonsEnabled(bool enabled)
{
    // Off second, first, third; on again second, third, first.
    const Ref<NuvroEngine::GameObject> order[3] = {Shop->SecondButton, enabled ? Shop->ThirdButton : Shop->FirstButton,
                                                   enabled ? Shop->FirstButton : Shop->ThirdButton};
    for (const Ref<NuvroEngine::GameObject>& button : order)
        button->GetComponent<Sprite2DToolkit::UIItemComponent>()->set_enabled(enabled);
}

ScriptRuntime::IEnumerator ShopCaptionHint::Play()
{
    co_yield WaitForShop();
    // Off before the first caption, so the taps that move the captions on do not press a shop
    // button as well.
    SetButtonsEnabled(false);
    TutorialOverlay::ShowDimmer(kDimAlpha);
    TutorialOverlay::ShowCaption(Text(kFirstCaptionKey), kCaptionHeight);
    co_yield ScriptRuntime::New<Game::Core::WaitForTap>();
    // One figure at the threshold is enough: a best value of 5 goes this way, 4 takes the other
    // branch.
    if (Player->AnyFigureValueAtLeast(kStrongFigureValue))
    {
        TutorialOverlay::HideDimmer();
        TutorialOverlay::HideCaption();
        ShowAnchorLabel(kLabelKey, kLabelOffsetY);
        // The buttons stay off: the scene is on its way out.
        while (!Game::FrontEnd::SceneLoader::IsLoading())
            co_yield nullptr;
        TutorialOverlay::ClearLabels();
    }
    else
    {
        // The dimmer stays up across all three captions and goes with the last one.
        TutorialOverlay::ShowCaption(Text(kSecondCaptionKey), kCaptionHeight);
        co_yield ScriptRuntime::New<Game::Core::WaitForTap>();
        TutorialOverlay::ShowCaption(Text(kThirdCaptionKey), kCaptionHeight);
        co_yield ScriptRuntime::New<Game::Core::WaitForTap>();
        TutorialOverlay::HideDimmer();
        TutorialOverlay::HideCaption();
        SetButtonsEnabled(true);
    }
    // Shared by both branches; for a strong figure it is reached only once a scene load has begun.
    Player->AddUnlock(kDoneKey);
}

ScriptRuntime::IEnumerator ShopTapHint::Play()
{
    co_yield WaitForShop();
    ShowAnchorLabel(kLabelKey, kLabelOffsetY);
    co_yield ScriptRuntime::New<Game::Core::WaitForTap>();
    TutorialOverlay::ClearLabels();
}
} // namespace Game::Story

NUVRO_SCRIPT_CLASS(Game::Story::ShopHint, Game::Story::TutorialStepBehaviour, "Game.Story.dll", "Game.Story", "ShopHint")
{
    c.Field("Machine", &Game::Story::ShopHint::Machine);
    c.Field("Shop", &Game::Story::ShopHint::Shop);
}
NUVRO_SCRIPT_CLASS(Game::Story::ShopCaptionHint, Game::Story::ShopHint, "Game.Story.dll", "Game.Story", "ShopCaptionHint")
{
    c.Method("CanBegin", &Game::Story::ShopCaptionHint::CanBegin).Virtual();
    c.Method("Play", &Game::Story::ShopCaptionHint::Play).Virtual();
}
NUVRO_SCRIPT_CLASS(Game::Story::ShopTapHint, Game::Story::ShopHint, "Game.Story.dll", "Game.Story", "ShopTapHint")
{
    // CanBegin is not listed because the tap hint overrides only Play and keeps the base's
    // condition.
    c.Method("Play", &Game::Story::ShopTapHint::Play).Virtual();
}
