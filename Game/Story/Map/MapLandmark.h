#pragma once
// A landmark of the district map, opened by going to it. A tap sends the avatar along
// the paths to the landmark's node; on arrival the landmark plays its opening, the
// camera zooms in on it and its key joins the player's known landmarks. The first
// landmark ever opened explains itself with a callout instead. While one landmark is
// open (AnyOpen, shared by all of them, and the scene context's open-landmark state),
// the labels of the other known landmarks offer a jump straight to them; zooming out
// closes the open one.

#include <cstdint>

#include "Game/FrontEnd/Views/MenuPanel.h"
#include "Game/Map/Camera/TouchCameraController.h"
#include "Game/Map/GameContext.h"
#include "Game/Map/Navigation/MapNode.h"
#include "Game/Map/Navigation/MapPathfinder.h"
#include "Game/Story/Tutorial/TutorialCallout.h"
#include "Game/Toolkits/Sprite2D/ToolkitComponents.h"
#include "Platform/ScriptRuntime/ScriptCoroutine.h"
#include "ScriptApi/AnimationModule/Animator.h"
#include "ScriptApi/CoreModule/NovaBehaviour.h"

namespace Game::Story
{
class MapLandmark : public NuvroEngine::NovaBehaviour
{
public:
    static constexpr const char* kKnownState = "Known";
    static constexpr const char* kFirstOpenState = "FirstOpen";
    static constexpr const char* kOpenState = "Open";
    static constexpr const char* kCloseState = "Close";
    static constexpr const char* kFirstOpenSound = "Sfx_LandmarkFirstOpen";
    static constexpr const char* kOpenSound = "Sfx_LandmarkOpen";
    static constexpr const char* kBadgePath = "Map/LandmarkBadge";
    static constexpr const char* kCalloutPath = "Tutorial/LandmarkCallout";
    static constexpr const char* kTextTable = "Map";
    static constexpr const char* kFirstLandmarkTextKey = "landmark_first_open";
    static constexpr const char* kOpenTextKey = "landmark_open";
    static constexpr const char* kJumpRoutine = "JumpHere";
    // The animations count as played at this normalized time.
    static constexpr float kPlayedTime = 0.99f;
    // A jump shows the open state from here, so the landmark looks open at once.
    static constexpr float kJumpOpenTime = 0.9f;
    static constexpr float kFirstCalloutSeconds = 3.0f;
    static constexpr float kOpenCalloutSeconds = 2.0f;
    static constexpr float kOpenCalloutScale = 0.8f;
    static constexpr NuvroEngine::Vector3 kOpenCalloutOffset{-0.3f, 0.0f, 0.45f};
    static constexpr NuvroEngine::Vector3 kBadgePosition{-0.2f, -18.8f, 0.0f};
    // The placement of the callouts beside the landmark.
    static constexpr int32_t kCalloutPlacement = 1;

    static bool get_AnyOpen();
    static void ResetStatics();

    void ctor();
    ScriptRuntime::IEnumerator Start();
    void OnEnable();
    void OnDisable();
    void OnDestroy();

    // Makes the landmark known (its key saved) without opening it.
    void MarkKnown();
    const ScriptRuntime::Ref<System::String>& get_Key() const { return Key; }
    void set_Key(ScriptRuntime::Ref<System::String> key) { Key = std::move(key); }
    bool get_IsKnown() const { return IsKnown; }
    int32_t get_Slot() const { return Slot; }
    void set_Slot(int32_t slot) { Slot = slot; }

    void OnTapped();
    void Arrive();
    ScriptRuntime::IEnumerator FirstOpen();
    void Open(bool withSound);
    ScriptRuntime::IEnumerator OpenSequence(bool withSound);
    void OnZoomFinished();
    void OnZoomedIn();
    void OnZoomedOut();
    void OnLabelTapped();
    ScriptRuntime::IEnumerator ZoomOutAtEndOfFrame();
    ScriptRuntime::IEnumerator JumpHere();
    void OnJumpFinished();

    ScriptRuntime::Ref<NuvroEngine::Animator> Animator;
    ScriptRuntime::Ref<Game::Map::MapNode> Node;
    ScriptRuntime::Ref<Sprite2DToolkit::UIItemComponent> TapArea;
    ScriptRuntime::Ref<Game::FrontEnd::MenuPanel> Label;
    bool UnlockByFigure;
    ScriptRuntime::Ref<System::String> ClosedLabelText;
    ScriptRuntime::Ref<System::String> JumpLabelText;
    int32_t FigureId;
    ScriptRuntime::Ref<Sprite2DToolkit::UIItemComponent> LabelItem;
    bool IsOpen;
    ScriptRuntime::Ref<NuvroEngine::GameObject> Badge;
    ScriptRuntime::Ref<TutorialCallout> Callout;
    ScriptRuntime::Ref<System::String> Key;
    int32_t Slot;
    bool IsKnown;

private:
    std::string KeyText() const;
    ScriptRuntime::Ref<Game::Map::TouchCameraController> TouchCamera() const;
    ScriptRuntime::Ref<Game::Map::MapPathfinder> PathFinder() const;
    void StopAvatarWalk();
    void PlayState(const char* state);
    bool AnimationPlayed();
    bool EnsureCallout();
    void ShowCallout(const char* textKey, float scale, float seconds, NuvroEngine::Vector3 offset);
    void ShowLabel(const ScriptRuntime::Ref<System::String>& text, bool jump);
    void HideLabel();
    void SetTapAreaEnabled(bool enabled);

    int m_TapHandler = 0;
    int m_LabelHandler = 0;
    bool m_CameraSubscribed = false;
};

// What the district map does to all its landmarks at once.
class MapLandmarkTools : public ScriptRuntime::Object
{
public:
    // Every landmark of the scene made known (the map's cheat and the story's jumps ahead).
    static void MarkAllKnown();
};
} // namespace Game::Story
