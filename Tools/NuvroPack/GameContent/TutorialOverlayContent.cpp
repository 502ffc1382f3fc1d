#include "Tools/NuvroPack/GameContent/TutorialOverlayContent.h"

#include "Game/Battle/ScreenFader.h"
#include "Game/Story/Tutorial/TutorialOverlay.h"
#include "Game/Toolkits/Sprite2D/ToolkitComponents.h"
#include "ScriptApi/CoreModule/Camera.h"
#include "Tools/NuvroPack/GameContent/GameContentWriter.h"

namespace
{
using NuvroEngine::GameObject;
using ScriptRuntime::Ref;
using Game::Story::TutorialOverlay;

constexpr int32_t kOverlayClearDepthOnly = 3;
// The overlay's world: half the screen's height in its units (the caption stands 234 above
// camera B's centre), the cameras' reach, and where the dimmer stands before camera B:
// behind the hints, which stand 200 before their camera.
constexpr float kOverlayHalfHeight = 400.0f;
constexpr float kOverlayFarPlane = 500.0f;
constexpr float kDimmerDistance = 300.0f;
// The dimmer's sprite is stretched over the whole screen.
constexpr float kDimmerScale = 2000.0f;
// Camera B draws after the scene's cameras, camera A after camera B, so that an object
// lifted onto either layer shows above the dimmer.
constexpr float kCameraBDepth = 20.0f;
constexpr float kCameraADepth = 21.0f;
// The two cameras look at a part of the world no scene fills, each in its own place.
constexpr float kCameraAX = -5000.0f;
constexpr float kCameraBX = 5000.0f;
constexpr float kOverlayCameraZ = -1000.0f;

Ref<Sprite2DToolkit::ToolkitCameraComponent> AddOverlayCamera(const Ref<GameObject>& overlay, const char* name, int32_t layer, float x, float depth)
{
    Ref<GameObject> object = GameContentWriter::NewChild(overlay, name);
    Ref<NuvroEngine::Camera> camera = object->AddComponent<NuvroEngine::Camera>();
    if (camera == nullptr)
        return nullptr;
    camera->set_clearFlags(kOverlayClearDepthOnly);
    camera->set_cullingMask(1 << layer);
    camera->set_depth(depth);
    camera->set_orthographic(true);
    camera->set_orthographicSize(kOverlayHalfHeight);
    camera->set_nearClipPlane(1.0f);
    camera->set_farClipPlane(kOverlayFarPlane);
    object->transform()->set_localPosition(NuvroEngine::Vector3{x, 0.0f, kOverlayCameraZ});
    return object->AddComponent<Sprite2DToolkit::ToolkitCameraComponent>();
}
} // namespace

int32_t TutorialOverlayLayerMask(GameContentWriter& writer)
{
    const int32_t layerA = writer.LayerNumber(TutorialOverlay::kLayerA);
    const int32_t layerB = writer.LayerNumber(TutorialOverlay::kLayerB);
    return layerA < 0 || layerB < 0 ? 0 : (1 << layerA) | (1 << layerB);
}

void KeepTutorialOverlayOffCamera(GameContentWriter& writer, const Ref<NuvroEngine::Camera>& camera)
{
    camera->set_cullingMask(camera->cullingMask() & ~TutorialOverlayLayerMask(writer));
}

bool AddTutorialOverlay(GameContentWriter& writer, const Ref<GameObject>& root, const std::string& scene)
{
    const int32_t layerA = writer.LayerNumber(TutorialOverlay::kLayerA);
    const int32_t layerB = writer.LayerNumber(TutorialOverlay::kLayerB);
    if (layerA < 0 || layerB < 0)
        return false;
    Ref<GameObject> object = GameContentWriter::NewChild(root, "TutorialOverlay");
    Ref<TutorialOverlay> overlay = object->AddComponent<TutorialOverlay>();
    if (overlay == nullptr)
    {
        writer.Fail("the scene " + scene + " lacks its tutorial overlay");
        return false;
    }
    overlay->cameraA = AddOverlayCamera(object, "OverlayCameraA", layerA, kCameraAX, kCameraADepth);
    overlay->cameraB = AddOverlayCamera(object, "OverlayCameraB", layerB, kCameraBX, kCameraBDepth);
    if (overlay->cameraA == nullptr || overlay->cameraB == nullptr)
    {
        writer.Fail("the scene " + scene + " lacks a tutorial overlay camera");
        return false;
    }
    Ref<Sprite2DToolkit::SpriteComponent> sprite = GameContentWriter::NewChild(overlay->cameraB->gameObject(), "Dimmer")->AddComponent<Sprite2DToolkit::SpriteComponent>();
    overlay->dimmer = sprite != nullptr ? sprite->gameObject()->AddComponent<Game::Battle::ScreenFader>() : nullptr;
    if (overlay->dimmer == nullptr)
    {
        writer.Fail("the scene " + scene + " lacks the tutorial overlay's dimmer");
        return false;
    }
    // Clear until the first fade; the fades run on unscaled time, as lessons stop the game.
    sprite->m_StoresColour = true;
    sprite->m_StoredColour = NuvroEngine::Color{0.0f, 0.0f, 0.0f, 0.0f};
    sprite->transform()->set_localPosition(NuvroEngine::Vector3{0.0f, 0.0f, kDimmerDistance});
    sprite->transform()->set_localScale(NuvroEngine::Vector3{kDimmerScale, kDimmerScale, 1.0f});
    overlay->dimmer->m_Sprite = sprite;
    overlay->dimmer->m_IgnoreTimeScale = true;
    sprite->gameObject()->set_layer(layerB);
    sprite->gameObject()->SetActive(false);
    return true;
}
