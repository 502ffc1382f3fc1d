#pragma once
// The pop-up that tutorial steps and the guide point at things with: a hand and a text
// box on a background, shown and hidden by animator states, placed at a world position
// or following a target, and kept in view. The box slides sideways to stay between two
// viewport margins and the whole pointer mirrors vertically when the box would leave the
// top of the view. Users spawn it from the object pool; a hide can hand it back there.

#include <cstdint>

#include "Game/Toolkits/Sprite2D/ToolkitComponents.h"
#include "Platform/ScriptRuntime/ScriptCoroutine.h"
#include "Platform/Sprite2D/Sprite.h"
#include "ScriptApi/AnimationModule/Animator.h"
#include "ScriptApi/CoreModule/Camera.h"
#include "ScriptApi/CoreModule/Coroutines.h"
#include "ScriptApi/CoreModule/NovaBehaviour.h"
#include "ScriptApi/CoreModule/Transform.h"
#include "ScriptApi/RichText/RichTextBase.h"

namespace Game::Story
{
class TutorialPointer : public NuvroEngine::NovaBehaviour
{
public:
    // The state the pointer rests in once it has gone; a show arriving then waits for a
    // hide first.
    static constexpr const char* kAwayState = "Away";
    static constexpr const char* kWaitForHiddenLog = "Tutorial pointer waits until it is hidden";
    static constexpr int32_t kMirrored = 2;

    using TransformRef = ScriptRuntime::Ref<NuvroEngine::Transform>;
    using CameraRef = ScriptRuntime::Ref<NuvroEngine::Camera>;
    using TextRef = ScriptRuntime::Ref<System::String>;

    void ctor();

    // Mode 0 lets every placement choose the vertical mode; 2 mirrors it, any other value
    // keeps it normal. A null camera is the game camera's.
    void PointAtPosition(TextRef text, CameraRef camera, int32_t mode, bool flipX, bool flag, NuvroEngine::Vector3 position);
    void LabelAtPosition(TextRef text, CameraRef camera, int32_t mode, bool flipX, NuvroEngine::Vector3 position);
    void PointAtTarget(TextRef text, TransformRef target, CameraRef camera, int32_t mode, bool flipX, NuvroEngine::Vector3 offset);
    void LabelAtTarget(TextRef text, TransformRef target, CameraRef camera, int32_t mode, bool flipX, NuvroEngine::Vector3 offset);

    // Ignored while a hide runs.
    void Hide(bool releaseToPool, float delay);
    ScriptRuntime::Ref<NuvroEngine::Coroutine> WaitForShown();
    ScriptRuntime::Ref<NuvroEngine::Coroutine> WaitForHidden();
    bool get_IsHiding() const { return IsHiding; }
    void set_IsHiding(bool value) { IsHiding = value; }
    bool get_IsShowing();
    bool get_ShowPending() const { return ShowPending; }
    void set_ShowPending(bool value) { ShowPending = value; }
    int32_t get_VerticalMode() const { return VerticalMode; }
    void set_VerticalMode(int32_t value) { VerticalMode = value; }
    void SetLayer(int32_t layer);

    // The background's sliced sprite, whose dimensions the placement reads; it belongs
    // to the background's object and outlives the pointer.
    void SetBackgroundSprite(Sprite2D::SlicedSprite* sprite) { m_BackgroundSprite = sprite; }

    // Run every frame: follows a live target, then keeps the box in view.
    void FollowTarget();
    void Update() { FollowTarget(); }
    void Place();

    ScriptRuntime::IEnumerator HideRoutine(bool releaseToPool, float delay);
    ScriptRuntime::IEnumerator PlaceNextFrame();
    ScriptRuntime::IEnumerator WaitForShownRoutine();
    ScriptRuntime::IEnumerator WaitForHiddenRoutine();

    ScriptRuntime::Ref<NuvroEngine::Animator> Animator;
    TransformRef Box;
    ScriptRuntime::Ref<NuvroEngine::Component> Hand;
    ScriptRuntime::Ref<RichText::RichTextBase> Text;
    ScriptRuntime::Ref<NuvroEngine::Component> Background;
    ScriptRuntime::Ref<ScriptRuntime::Object> m_Reserved;
    float ViewportMinX;
    float ViewportMaxX;
    float ViewportMinY;
    float ViewportMaxY;
    NuvroEngine::Vector2 BoxRange;
    NuvroEngine::Vector2 BoxRangeFlipped;
    TransformRef Target;
    NuvroEngine::Vector3 TargetOffset;
    CameraRef ViewCamera;
    bool HandVisible;
    bool FixedVerticalMode;
    bool PlacementActive;
    bool IsHiding;
    bool FlipX;
    bool Flag;
    bool ShowPending;
    int32_t VerticalMode;
    Sprite2D::SlicedSprite* m_BackgroundSprite = nullptr;

private:
    enum class ShowKind
    {
        PointAtPosition,
        LabelAtPosition,
        PointAtTarget,
        LabelAtTarget,
    };
    struct ShowRequest
    {
        ShowKind kind;
        TextRef text;
        TransformRef target;
        CameraRef camera;
        int32_t mode;
        bool flipX;
        bool flag;
        NuvroEngine::Vector3 point;
    };
    void ShowWith(const ShowRequest& request);
    ScriptRuntime::IEnumerator DeferredShow(ShowRequest request);
};
} // namespace Game::Story
