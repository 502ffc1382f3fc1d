#pragma once
// Three map sequences that point the player at the head-up display's hub button, each
// run once by the tutorial behaviour base. The scene hint labels the button and keeps the
// map locked until the player presses it (a scene load starts), then adds its own key;
// the caption hint dims the screen and shows captions tapped through, then labels the
// button for a player with a strong enough figure, or shows two more captions to one
// without; the tap hint labels the button until the next tap anywhere.

#include "Game/Map/GameContext.h"
#include "Game/Story/Tutorial/TutorialStep.h"
#include "Game/Story/Tutorial/TutorialStepBehaviour.h"

namespace Game::Story
{
// The map's shared parts of the three: the scene context, fetched on first use, and the
// label beside the hub button.
class HubButtonHint : public TutorialStepBehaviour
{
public:
    static constexpr float kLabelOffsetX = -10.0f;
    static constexpr float kLabelOffsetY = -25.0f;
    static constexpr int32_t kLabelLayout = 1;

    // The tutorial sheet's text of the key.
    static ScriptRuntime::Ref<System::String> Text(const char* key);
    void ShowHubButtonLabel(const char* key);
    // The readiness wait in the order of the checks' letters.
    ScriptRuntime::IEnumerator WaitUntilReady(const char* order);
    void LockMap();
    // With clearLabels the labels go between the app's state and the rest of the map.
    void UnlockMap(bool clearLabels);
    void OnCutShort() override;

    ScriptRuntime::Ref<Game::Map::GameContext> Context;

private:
    bool m_MapLocked = false;
};

class HubButtonSceneHint : public HubButtonHint
{
public:
    static constexpr const char* kOrder = "DPSRM";
    static constexpr const char* kLabelKey = kTutorialSheetKeys[0];
    // Added once the player pressed the hub button.
    static constexpr const char* kPressedKey = kTutorialSheetKeys[1];

    bool CanBegin() override;
    ScriptRuntime::IEnumerator Play() override;
};

class HubButtonCaptionHint : public HubButtonHint
{
public:
    static constexpr const char* kOrder = "DPOSRM";
    static constexpr const char* kFirstCaptionKey = kTutorialSheetKeys[2];
    static constexpr const char* kLabelKey = kTutorialSheetKeys[3];
    static constexpr const char* kSecondCaptionKey = kTutorialSheetKeys[4];
    static constexpr const char* kThirdCaptionKey = kTutorialSheetKeys[5];
    // Added on either branch.
    static constexpr const char* kDoneKey = kTutorialSheetKeys[6];
    static constexpr float kDimAlpha = 0.3f;
    static constexpr float kCaptionHeight = 234.0f;
    // The figure value from which the player is sent to the hub instead of being told more.
    static constexpr int32_t kStrongFigureValue = 5;

    bool CanBegin() override;
    ScriptRuntime::IEnumerator Play() override;
};

class HubButtonTapHint : public HubButtonHint
{
public:
    static constexpr const char* kOrder = "DPSROM";
    static constexpr const char* kLabelKey = kTutorialSheetKeys[7];

    ScriptRuntime::IEnumerator Play() override;
};
} // namespace Game::Story
