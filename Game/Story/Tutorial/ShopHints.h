#pragma once
// Two shop sequences that explain the shop screen over the tutorial overlay, each run once
// by the tutorial behaviour base. Both wait until no dialogue shows and the screen's
// content is up. The caption hint switches the screen's three buttons off, dims the screen
// and shows a caption tapped through; a player with a strong enough figure then gets a
// label beside the screen's hint anchor until a scene load starts (the buttons stay off:
// the player is leaving), any other player two more captions, after which the buttons come
// back. The tap hint labels the anchor until the next tap.

#include "Game/Story/Tutorial/TutorialStep.h"
#include "Game/Story/Tutorial/TutorialStepBehaviour.h"

namespace Game::Figures::Shop
{
class BlindBoxMachine;
class ShopScreen;
} // namespace Game::Figures::Shop

namespace Game::Story
{
// What the two share: the scene's machine and screen, fetched when the sequence starts,
// and the wait for the screen.
class ShopHint : public TutorialStepBehaviour
{
public:
    static constexpr int32_t kLabelLayout = 0;

    // The tutorial sheet's text of the key.
    static ScriptRuntime::Ref<System::String> Text(const char* key);
    ScriptRuntime::IEnumerator WaitForShop();
    void ShowAnchorLabel(const char* key, float offsetY);

    ScriptRuntime::Ref<Game::Figures::Shop::BlindBoxMachine> Machine;
    ScriptRuntime::Ref<Game::Figures::Shop::ShopScreen> Shop;
};

class ShopCaptionHint : public ShopHint
{
public:
    // The texts and the key added on either branch are the hub's caption hint's own.
    static constexpr const char* kFirstCaptionKey = kTutorialSheetKeys[2];
    static constexpr const char* kLabelKey = kTutorialSheetKeys[3];
    static constexpr const char* kSecondCaptionKey = kTutorialSheetKeys[4];
    static constexpr const char* kThirdCaptionKey = kTutorialSheetKeys[5];
    static constexpr const char* kDoneKey = kTutorialSheetKeys[6];
    static constexpr float kDimAlpha = 0.3f;
    static constexpr float kCaptionHeight = 234.0f;
    static constexpr float kLabelOffsetY = 25.0f;
    // The figure value from which the player is sent on instead of being told more.
    static constexpr int32_t kStrongFigureValue = 5;

    bool CanBegin() override;
    ScriptRuntime::IEnumerator Play() override;

private:
    void SetButtonsEnabled(bool enabled);
};

class ShopTapHint : public ShopHint
{
public:
    static constexpr const char* kLabelKey = "ShopTapLabel";
    static constexpr float kLabelOffsetY = 20.0f;

    ScriptRuntime::IEnumerator Play() override;
};
} // namespace Game::Story
