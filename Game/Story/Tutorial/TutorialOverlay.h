#pragma once
// The scene's tutorial overlay: a dimmer over the picture, objects lifted above it, a
// tapping hand or drag (one hint), a turned arrow (a second hint), labels beside targets
// and one caption across the screen. Everything it shows goes on one of its two cameras'
// layers, placed where the target shows in its own camera: camera A for targets whose 2D
// camera scales by the fixed-pixel mode under the current screen, camera B for all
// others and for the caption. The operations are static and act on the scene's overlay;
// all but HideArrow expect one to exist. The hint, the label and the caption come from
// the scene's pool by their resource paths (the pool files them under the paths' last
// parts).

#include <cstdint>
#include <vector>

#include "Game/Battle/ScreenFader.h"
#include "Game/Core/Services/PersistentAppManager.h"
#include "Game/Story/Tutorial/TutorialCallout.h"
#include "Game/Story/Tutorial/TutorialGestureHint.h"
#include "Game/Toolkits/Sprite2D/ToolkitComponents.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/MathValueTypes.h"
#include "ScriptApi/CoreModule/NovaBehaviour.h"
#include "ScriptApi/CoreModule/Transform.h"
#include "ScriptApi/RichText/RichTextBase.h"

namespace Game::Story
{
// The caption the overlay shows across the screen: a pooled object with its text.
class TutorialCaption : public NuvroEngine::NovaBehaviour
{
public:
    ScriptRuntime::Ref<RichText::RichTextBase> Text;
};

class TutorialOverlay : public NuvroEngine::NovaBehaviour
{
public:
    using TransformRef = ScriptRuntime::Ref<NuvroEngine::Transform>;
    using GameObjectRef = ScriptRuntime::Ref<NuvroEngine::GameObject>;

    static constexpr const char* kLayerA = "TutorialOverlayA";
    static constexpr const char* kLayerB = "TutorialOverlayB";
    static constexpr const char* kHintPoolName = "TutorialGestureHint";
    static constexpr const char* kLabelPoolName = "TutorialLabel";
    static constexpr const char* kCaptionPoolName = "TutorialCaption";
    static constexpr const char* kHintPrefabPath = "Tutorial/Overlay/TutorialGestureHint";
    static constexpr const char* kLabelPrefabPath = "Tutorial/Overlay/TutorialLabel";
    static constexpr const char* kCaptionPrefabPath = "Tutorial/Overlay/TutorialCaption";
    // The auto-scale mode whose targets go to camera A.
    static constexpr int kCameraAScaleMode = 2;
    static constexpr float kHintDepth = 200.0f;
    static constexpr float kLiftDimAlpha = 0.6f;
    static constexpr float kDimSeconds = 0.2f;
    static constexpr float kDragSpeed = 300.0f;
    static constexpr float kDragDelay = 0.25f;

    // Whether a loadout hub screen is open: by default whether the hub screen has an
    // instance; a test may set its own, which ResetStatics takes back. While one is open
    // the overlay leaves its cameras as they are when the app's state changes.
    using HubScreenQuery = bool (*)();
    static void SetHubScreenQuery(HubScreenQuery query);

    static ScriptRuntime::Ref<TutorialOverlay> Instance();
    static void ResetStatics();

    static void LiftAboveDimmer(GameObjectRef gameObject);
    static void PutBack(GameObjectRef gameObject);
    static void ShowPointer(TransformRef target, int32_t direction, float dx, float dy, float dz);
    static void HidePointer();
    static void ShowArrow(TransformRef target, float dx, float dy, float dz);
    static void ShowDragHint(TransformRef from, TransformRef to);
    static void HideArrow();
    static void ShowLabel(ScriptRuntime::Ref<System::String> text, TransformRef target, int32_t layout, float dx, float dy, float dz);
    static void ClearLabels();
    static void ShowCaption(ScriptRuntime::Ref<System::String> text, float height);
    static void HideCaption();
    static void ShowDimmer(float alpha);
    static void HideDimmer();

    void Awake();
    void Start();
    void OnDestroy();
    void OnAppStateChanged(bool active);

    // Where a label beside the target goes: the overlay camera chosen for the target's own
    // camera, and the target's point in that camera's world moved by the offset, at the
    // hint depth.
    struct LabelPlace
    {
        ScriptRuntime::Ref<Sprite2DToolkit::ToolkitCameraComponent> camera;
        NuvroEngine::Vector3 position;
    };
    LabelPlace PlaceLabel(const TransformRef& target, float dx, float dy);

    size_t LiftedCount() const { return m_Lifted.size(); }
    const std::vector<ScriptRuntime::Ref<TutorialLabel>>& Labels() const { return m_Labels; }

    ScriptRuntime::Ref<Sprite2DToolkit::ToolkitCameraComponent> cameraA;
    ScriptRuntime::Ref<Sprite2DToolkit::ToolkitCameraComponent> cameraB;
    ScriptRuntime::Ref<Game::Battle::ScreenFader> dimmer;
    ScriptRuntime::Ref<Game::Core::PersistentAppManager> appManager;
    ScriptRuntime::Ref<TutorialCaption> caption;
    ScriptRuntime::Ref<TutorialGestureHint> tapHint;
    ScriptRuntime::Ref<TutorialGestureHint> arrowHint;

private:
    // A lifted object with the layer and world position it had before.
    struct Lifted
    {
        GameObjectRef object;
        int32_t layer;
        NuvroEngine::Vector3 position;
    };
    // The overlay camera for a target whose 2D camera is the given one (none: camera B).
    ScriptRuntime::Ref<Sprite2DToolkit::ToolkitCameraComponent> CameraFor(const ScriptRuntime::Ref<Sprite2DToolkit::ToolkitCameraComponent>& targetCamera);
    int32_t LayerOf(const ScriptRuntime::Ref<Sprite2DToolkit::ToolkitCameraComponent>& overlayCamera) const;
    // The target's world point seen through the engine camera, in the overlay camera's world.
    static NuvroEngine::Vector3 Convert(const TransformRef& target, const ScriptRuntime::Ref<NuvroEngine::Camera>& targetCamera,
                                        const ScriptRuntime::Ref<Sprite2DToolkit::ToolkitCameraComponent>& overlayCamera);
    static float HintZ(const ScriptRuntime::Ref<Sprite2DToolkit::ToolkitCameraComponent>& overlayCamera);
    // A new gesture hint on the overlay camera chosen for the target, at the target's point.
    ScriptRuntime::Ref<TutorialGestureHint> SpawnHintAt(const TransformRef& target, float dx, float dy, NuvroEngine::Vector3& placed);
    static void ReleaseField(ScriptRuntime::Ref<NuvroEngine::Component> component);

    std::vector<Lifted> m_Lifted;
    std::vector<ScriptRuntime::Ref<TutorialLabel>> m_Labels;
};
} // namespace Game::Story
