#pragma once
// The behaviour on a scene's interface camera: the engine camera, screen-to-world
// conversion, and the anchors at the nine points of the camera's view that screens and
// effects attach their objects to. Anchors placed as direct children of the camera are
// taken when it wakes (the first one of a point wins, later ones are destroyed); a point
// asked for without one gets a new anchor at the depth of the camera's parent.
// CenterAnchorAttachment puts a pooled object on the middle-centre anchor a second after
// it starts.

#include <utility>
#include <vector>

#include "Game/Toolkits/Sprite2D/ToolkitComponents.h"
#include "Platform/ScriptRuntime/ScriptCoroutine.h"
#include "ScriptApi/CoreModule/Camera.h"
#include "ScriptApi/CoreModule/NovaBehaviour.h"
#include "ScriptApi/CoreModule/Transform.h"

namespace Game::Core
{
class GameCamera : public NuvroEngine::NovaBehaviour
{
public:
    using Anchor = Sprite2D::Anchor;
    using TransformRef = ScriptRuntime::Ref<NuvroEngine::Transform>;

    static constexpr const char* kAnchorNamePrefix = "Anchor (";
    static constexpr const char* kAnchorNameSuffix = ")";
    static constexpr const char* kMissingCameraText = "GameCamera: a position to convert has no camera";

    // The camera that last woke, until it is destroyed; never made here.
    static ScriptRuntime::Ref<GameCamera> Instance();
    static void ResetStatics();
    // The first engine camera whose culling mask holds the object's layer; null when no
    // camera draws it.
    static ScriptRuntime::Ref<NuvroEngine::Camera> FindCameraFor(const ScriptRuntime::Ref<NuvroEngine::GameObject>& gameObject);
    // The world point as the first camera shows it, taken to the second camera's world at
    // the same screen point; with either camera missing it is logged and left as it is.
    static NuvroEngine::Vector3 ConvertPosition(const ScriptRuntime::Ref<NuvroEngine::Camera>& from, const ScriptRuntime::Ref<NuvroEngine::Camera>& to,
                                                NuvroEngine::Vector3 position);
    // The first engine camera whose culling mask shares a bit with the mask (the top
    // layer's bit included); null when none does.
    static ScriptRuntime::Ref<NuvroEngine::Camera> FindCameraRendering(int32_t mask);
    // The anchor point's name: "LowerLeft" to "UpperRight".
    static const char* AnchorName(Anchor point);

    ScriptRuntime::Ref<NuvroEngine::Camera> Camera() const { return viewCamera; }
    NuvroEngine::Vector3 ScreenToWorld(float x, float y, float z);
    // The anchor of the point, made on first request.
    TransformRef GetAnchor(Anchor point);
    TransformRef LowerLeftAnchor() { return GetAnchor(Anchor::kLowerLeft); }
    TransformRef LowerCenterAnchor() { return GetAnchor(Anchor::kLowerCenter); }
    TransformRef LowerRightAnchor() { return GetAnchor(Anchor::kLowerRight); }
    TransformRef MiddleLeftAnchor() { return GetAnchor(Anchor::kMiddleLeft); }
    TransformRef MiddleCenterAnchor() { return GetAnchor(Anchor::kMiddleCenter); }
    TransformRef MiddleRightAnchor() { return GetAnchor(Anchor::kMiddleRight); }
    TransformRef UpperLeftAnchor() { return GetAnchor(Anchor::kUpperLeft); }
    TransformRef UpperCenterAnchor() { return GetAnchor(Anchor::kUpperCenter); }
    TransformRef UpperRightAnchor() { return GetAnchor(Anchor::kUpperRight); }

    void Awake();
    void OnDestroy();

    ScriptRuntime::Ref<NuvroEngine::Camera> viewCamera;
    // Anchor points with their transforms, in the order they were taken or made.
    std::vector<std::pair<Anchor, TransformRef>> m_Anchors;
};

class CenterAnchorAttachment : public NuvroEngine::NovaBehaviour
{
public:
    static constexpr const char* kAttachedPath = "UI/CenterAttachment";
    static constexpr float kDelaySeconds = 1.0f;

    ScriptRuntime::IEnumerator Start();
};
} // namespace Game::Core
