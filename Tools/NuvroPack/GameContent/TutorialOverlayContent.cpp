#include "Tools/NuvroPack/GameContent/TutorialOverlayContent.h"

#include "Game/Battle/ScreenFader.h"
#include "Game/Story/Tutorial/TutorialCallout.h"
#include "Game/Story/Tutorial/TutorialGestureHint.h"
#include "Game/Story/Tutorial/TutorialOverlay.h"
#include "Game/Toolkits/Sprite2D/ToolkitComponents.h"
#include "ScriptApi/AnimationModule/Animator.h"
#include "ScriptApi/CoreModule/Camera.h"
#include "ScriptApi/RichText/RichTextBase.h"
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

// The manifest's path of the entry, when it is the one the overlay spawns; empty otherwise.
std::string OverlayPrefabPath(GameContentWriter& writer, const char* entry, const char* overlay)
{
    const std::string path = writer.Manifest().Text(entry);
    if (path == overlay)
        return path;
    writer.Fail(std::string("the tutorial overlay spawns the prefab of ") + entry + " from " + overlay + ", the manifest records " + path);
    return std::string();
}

// An animator playing the controller on the part; the prefab loads the controller first.
// Nothing without a controller (the writer noted why there is none).
bool AddOverlayAnimator(GameContentWriter& writer, const Ref<GameObject>& root, const Ref<GameObject>& part,
                        const Ref<NuvroEngine::RuntimeAnimatorController>& controller, Ref<NuvroEngine::Animator>& animator)
{
    if (controller == nullptr)
        return true;
    animator = part->AddComponent<NuvroEngine::Animator>();
    if (animator == nullptr)
        return false;
    animator->set_runtimeAnimatorController(controller);
    return writer.LoadFirst(root.Get(), controller.Get());
}

Ref<Sprite2DToolkit::SpriteComponent> OverlayPart(const Ref<GameObject>& parent, const char* name, bool active)
{
    Ref<GameObject> part = GameContentWriter::NewChild(parent, name);
    Ref<Sprite2DToolkit::SpriteComponent> sprite = part->AddComponent<Sprite2DToolkit::SpriteComponent>();
    part->SetActive(active);
    return sprite;
}

void WriteOverlayHintPrefab(GameContentWriter& writer, const std::string& path, const Ref<NuvroEngine::RuntimeAnimatorController>& gestures)
{
    Ref<GameObject> root = writer.NewPrefab(path);
    if (root == nullptr)
        return;
    Ref<Game::Story::TutorialGestureHint> hint = root->AddComponent<Game::Story::TutorialGestureHint>();
    if (hint == nullptr)
        return writer.Fail("the prefab " + path + " lacks its hint behaviour");
    Ref<Sprite2DToolkit::SpriteComponent> hand = OverlayPart(root, "Hand", false);
    Ref<Sprite2DToolkit::SpriteComponent> marker = OverlayPart(root, "Marker", false);
    Ref<Sprite2DToolkit::SpriteComponent> arrow = OverlayPart(root, "Arrow", false);
    if (hand == nullptr || marker == nullptr || arrow == nullptr)
        return writer.Fail("the prefab " + path + " lacks a part's sprite");
    hint->HandObject = hand->gameObject();
    hint->MarkerObject = marker->gameObject();
    hint->ArrowObject = arrow->gameObject();
    if (!AddOverlayAnimator(writer, root, hint->HandObject, gestures, hint->HandAnimator) ||
        !AddOverlayAnimator(writer, root, hint->MarkerObject, gestures, hint->MarkerAnimator))
        writer.Fail("the prefab " + path + " lacks its hand's or its marker's animator");
}

void WriteOverlayLabelPrefab(GameContentWriter& writer, const std::string& path, const Ref<NuvroEngine::RuntimeAnimatorController>& widgets)
{
    Ref<GameObject> root = writer.NewPrefab(path);
    if (root == nullptr)
        return;
    Ref<Game::Story::TutorialLabel> label = root->AddComponent<Game::Story::TutorialLabel>();
    if (label == nullptr)
        return writer.Fail("the prefab " + path + " lacks its label behaviour");
    Ref<GameObject> anchor = GameContentWriter::NewChild(root, "TextAnchor");
    label->TextAnchor = anchor->transform();
    label->Text = GameContentWriter::NewChild(anchor, "Text")->AddComponent<RichText::RichTextBase>();
    label->PointerSprite = OverlayPart(root, "Pointer", true);
    label->Extra = OverlayPart(root, "Extra", true);
    // No layout yet, so that the first one shown is applied.
    label->Layout = -1;
    if (label->Text == nullptr || label->PointerSprite == nullptr || label->Extra == nullptr)
        writer.Fail("the prefab " + path + " lacks its text or a sprite");
    else if (!AddOverlayAnimator(writer, root, root, widgets, label->Animator))
        writer.Fail("the prefab " + path + " lacks its animator");
}

void WriteOverlayCaptionPrefab(GameContentWriter& writer, const std::string& path)
{
    Ref<GameObject> root = writer.NewPrefab(path);
    if (root == nullptr)
        return;
    Ref<Game::Story::TutorialCaption> caption = root->AddComponent<Game::Story::TutorialCaption>();
    if (caption == nullptr)
        return writer.Fail("the prefab " + path + " lacks its caption behaviour");
    caption->Text = GameContentWriter::NewChild(root, "Text")->AddComponent<RichText::RichTextBase>();
    if (caption->Text == nullptr)
        writer.Fail("the prefab " + path + " lacks its text");
}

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

void WriteTutorialOverlayPrefabs(GameContentWriter& writer, const Ref<NuvroEngine::RuntimeAnimatorController>& widgets,
                                 const Ref<NuvroEngine::RuntimeAnimatorController>& gestures)
{
    const std::string hint = OverlayPrefabPath(writer, "story.overlay-hint-prefab", TutorialOverlay::kHintPrefabPath);
    const std::string label = OverlayPrefabPath(writer, "story.overlay-label-prefab", TutorialOverlay::kLabelPrefabPath);
    const std::string caption = OverlayPrefabPath(writer, "story.overlay-caption-prefab", TutorialOverlay::kCaptionPrefabPath);
    if (!hint.empty())
        WriteOverlayHintPrefab(writer, hint, gestures);
    if (!label.empty())
        WriteOverlayLabelPrefab(writer, label, widgets);
    if (!caption.empty())
        WriteOverlayCaptionPrefab(writer, caption);
}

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
    Ref<Sprite2DToolkit::SpriteComponent> sprite = OverlayPart(overlay->cameraB->gameObject(), "Dimmer", true);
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
