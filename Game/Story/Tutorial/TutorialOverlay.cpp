/*
 * Draws tutorial hints, labels and captions over a game scene and lifts chosen objects above a
 * dimmer. The static calls find the single live overlay, pick the engine camera that draws the
 * target, map that to one of the two overlay cameras, and carry the target's position across
 * through screen space. What they show comes from the object pool and is remembered in the
 * overlay, so that the matching hide or clear call can give it back. Lifted objects are the
 * scene's own and return to their recorded layer and position through PutBack. The app's active
 * state switches the overlay cameras the opposite way, except while the loadout hub is open.
 */
#include "Game/Story/Tutorial/TutorialOverlay.h"

#include <algorithm>
#include <string_view>

#include "Game/Core/Helpers/GameUtils.h"
#include "Game/Core/Services/ObjectPool.h"
#include "Game/Core/Ui/GameCamera.h"
#include "Game/Figures/Hub/LoadoutHubScreen.h"
#include "Platform/ScriptRuntime/InternalCalls.h"
#include "Platform/ScriptRuntime/ScriptCorlib.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"

namespace Game::Story
{
using ScriptRuntime::Ref;
using Sprite2DToolkit::ToolkitCameraComponent;
using NuvroEngine::Vector3;

namespace
{
// The pool files what it makes from a path under the path's last part.
constexpr bool FiledUnder(std::string_view path, std::string_view name)
{
    // The size test must come first, since it keeps the subtraction from wrapping below zero. With
    // name "Hint", path "A/Hint" gives index 6 - 4 - 1 = 1, a slash, and passes; "A/BigHint" gives
    // index 4, a 'g', and fails; a bare "Hint" fails on size.
    return path.size() > name.size() && path.ends_with(name) && path[path.size() - name.size() - 1] == '/';
}
// Changing a prefab path without its pool name, or the other way round, stops the build here
// instead of splitting the two at run time.
static_assert(FiledUnder(TutorialOverlay::kHintPrefabPath, TutorialOverlay::kHintPoolName));
static_assert(FiledUnder(TutorialOverlay::kLabelPrefabPath, TutorialOverlay::kLabelPoolName));
static_assert(FiledUnder(TutorialOverlay::kCaptionPrefabPath, TutorialOverlay::kCaptionPoolName));

// Not held: the overlay clears it when it goes, a restart forgets it.
TutorialOverlay* s_Overlay = nullptr;
// The runtime generation in which s_Overlay was set; Instance drops the pointer once the two
// differ.
uint64_t s_OverlayGeneration = 0;

bool LoadoutHubOpen()
{
    return Game::Collection::LoadoutHubScreen::get_Instance() != nullptr;
}
// Replaceable through SetHubScreenQuery; null means the hub is not asked about at all.
TutorialOverlay::HubScreenQuery s_HubScreenQuery = &LoadoutHubOpen;

// For the calls that cannot work without an overlay: a missing one surfaces as the script
// runtime's null reference exception.
Ref<TutorialOverlay> RequireOverlay()
{
    Ref<TutorialOverlay> overlay = TutorialOverlay::Instance();
    if (overlay == nullptr)
        ScriptRuntime::RaiseCorlibException("System", "NullReferenceException", "Object reference not set to an instance of an object");
    return overlay;
}

// The engine camera that draws the target, which every operation needs.
Ref<NuvroEngine::Camera> RequireCameraFor(const Ref<NuvroEngine::GameObject>& gameObject)
{
    Ref<NuvroEngine::Camera> camera = Game::Core::GameCamera::FindCameraFor(gameObject);
    if (camera == nullptr)
        ScriptRuntime::RaiseCorlibException("System", "NullReferenceException", "Object reference not set to an instance of an object");
    return camera;
}

// May return null, which CameraFor accepts; callers that must have a toolkit camera go through
// RequireToolkitCamera.
Ref<ToolkitCameraComponent> ToolkitCameraOf(const Ref<NuvroEngine::Camera>& camera)
{
    return camera->GetComponent<ToolkitCameraComponent>();
}

Ref<ToolkitCameraComponent> RequireToolkitCamera(const Ref<NuvroEngine::Camera>& camera)
{
    Ref<ToolkitCameraComponent> toolkitCamera = ToolkitCameraOf(camera);
    if (toolkitCamera == nullptr)
        ScriptRuntime::RaiseCorlibException("System", "NullReferenceException", "Object reference not set to an instance of an object");
    return toolkitCamera;
}
} // namespace

void TutorialOverlay::SetHubScreenQuery(HubScreenQuery query)
{
    s_HubScreenQuery = query;
}

// The pointer is raw, so one left from an earlier runtime generation must be forgotten before a
// Ref is made from it. Read the overlay through here, not from s_Overlay.
Ref<TutorialOverlay> TutorialOverlay::Instance()
{
    if (s_OverlayGeneration != ScriptRuntime::RuntimeGeneration())
        s_Overlay = nullptr;
    return Ref<TutorialOverlay>(s_Overlay);
}

void TutorialOverlay::ResetStatics()
{
    s_Overlay = nullptr;
    s_HubScreenQuery = &LoadoutHubOpen;
}

// The first overlay to wake keeps the place, and a later one destroys its own game object without
// touching the statics.
void TutorialOverlay::Awake()
{
    if (Instance() != nullptr && Instance().Get() != this)
    {
        NuvroEngine::Object::Destroy(gameObject().Get());
        return;
    }
    s_Overlay = this;
    s_OverlayGeneration = ScriptRuntime::RuntimeGeneration();
}

void TutorialOverlay::Start()
{
    appManager = Game::Core::PersistentAppManager::Instance();
    if (appManager != nullptr)
        appManager->add_ActiveStateChanged(Game::Core::PersistentAppManager::FlagHandler(this, &TutorialOverlay::OnAppStateChanged));
}

// The handler is built from the same object and method as in Start, so that it names the same
// subscription.
void TutorialOverlay::OnDestroy()
{
    if (NuvroEngine::Object::op_Implicit(appManager.Get()))
        appManager->remove_ActiveStateChanged(Game::Core::PersistentAppManager::FlagHandler(this, &TutorialOverlay::OnAppStateChanged));
    // A duplicate turned away in Awake also ends here, and must not clear the pointer to the
    // overlay that stayed.
    if (s_Overlay == this)
        s_Overlay = nullptr;
}

void TutorialOverlay::OnAppStateChanged(bool active)
{
    // With the hub open the overlay cameras keep whatever state they had.
    if (s_HubScreenQuery != nullptr && s_HubScreenQuery())
        return;
    // The state is inverted: active true turns the overlay cameras off, active false turns them
    // on. A camera that is not set is skipped.
    for (const Ref<ToolkitCameraComponent>& camera : {cameraA, cameraB})
        if (camera != nullptr)
            camera->ViewCamera()->set_enabled(!active);
}

// Chooses by the scale mode of the target camera's current resolution override: kCameraAScaleMode
// gives cameraA, any other mode cameraB. No toolkit camera at all also gives cameraB, while a
// toolkit camera without a current override raises.
Ref<ToolkitCameraComponent> TutorialOverlay::CameraFor(const Ref<ToolkitCameraComponent>& targetCamera)
{
    if (targetCamera == nullptr)
        return cameraB;
    const Sprite2D::ResolutionOverride* current = targetCamera->CurrentOverride();
    if (current == nullptr)
        ScriptRuntime::RaiseCorlibException("System", "NullReferenceException", "Object reference not set to an instance of an object");
    return current->autoScaleMode == kCameraAScaleMode ? cameraA : cameraB;
}

// Compares by identity, so whatever is not cameraA gets kLayerB. The layer and the camera must be
// chosen together, as a position converted for one overlay camera does not fit the other.
int32_t TutorialOverlay::LayerOf(const Ref<ToolkitCameraComponent>& overlayCamera) const
{
    return NuvroEngine::LayerMask::NameToLayer(System::String::New(overlayCamera.Get() == cameraA.Get() ? kLayerA : kLayerB));
}

// Screen space is the common ground of the two cameras: the result is the world point at which the
// overlay camera shows what the target camera shows at the target's place.
Vector3 TutorialOverlay::Convert(const TransformRef& target, const Ref<NuvroEngine::Camera>& targetCamera, const Ref<ToolkitCameraComponent>& overlayCamera)
{
    const Vector3 screen = targetCamera->WorldToScreenPoint(target->position());
    return overlayCamera->ViewCamera()->ScreenToWorldPoint(screen);
}

// Hints and labels keep only x and y from Convert and take their depth from here, so it follows
// the overlay camera and not the target.
float TutorialOverlay::HintZ(const Ref<ToolkitCameraComponent>& overlayCamera)
{
    return overlayCamera->transform()->position().z + kHintDepth;
}

// Null is accepted, so hiding what was never shown does nothing. Callers then clear their field or
// drop the list entry, so the same object is not released twice.
void TutorialOverlay::ReleaseField(Ref<NuvroEngine::Component> component)
{
    if (component != nullptr)
        Game::Core::ObjectPool::Release(component->gameObject());
}

// Moves the object itself, not a copy, onto the overlay camera's layer at the matching place.
// Every lift should be paired with a PutBack, which also decides when the dimmer goes.
void TutorialOverlay::LiftAboveDimmer(GameObjectRef gameObject)
{
    Ref<TutorialOverlay> overlay = RequireOverlay();
    // A second lift of the same object must stop here: it would record the overlay's layer and
    // position as the ones to restore.
    for (const Lifted& lifted : overlay->m_Lifted)
        if (lifted.object.Get() == gameObject.Get())
            return;
    Ref<NuvroEngine::Camera> targetCamera = RequireCameraFor(gameObject);
    Ref<ToolkitCameraComponent> overlayCamera = overlay->CameraFor(RequireToolkitCamera(targetCamera));
    TransformRef target = gameObject->transform();
    // Recorded before the layer and position change below, as PutBack has no other source for
    // them.
    overlay->m_Lifted.push_back(Lifted{gameObject, gameObject->layer(), target->position()});
    Game::Core::GameUtils::SetLayerRecursively(gameObject, overlay->LayerOf(overlayCamera));
    target->set_position(Convert(target, targetCamera, overlayCamera));
    // Only the first lift starts the fade. Lifting two objects takes the count to 1, which dims,
    // then 2, which does not; putting them back takes it to 1, then 0, where PutBack fades the
    // dimmer out.
    if (overlay->m_Lifted.size() == 1)
        ShowDimmer(kLiftDimAlpha);
}

// An object that is not lifted is left alone, so a repeated call is harmless to its layer and
// position.
void TutorialOverlay::PutBack(GameObjectRef gameObject)
{
    Ref<TutorialOverlay> overlay = RequireOverlay();
    auto found = std::find_if(overlay->m_Lifted.begin(), overlay->m_Lifted.end(),
                              [&](const Lifted& lifted) { return lifted.object.Get() == gameObject.Get(); });
    if (found == overlay->m_Lifted.end())
        return;
    Game::Core::GameUtils::SetLayerRecursively(gameObject, found->layer);
    gameObject->transform()->set_position(found->position);
    overlay->m_Lifted.erase(found);
    if (overlay->m_Lifted.empty())
        HideDimmer();
}

// Gives back a hint on the right layer but not yet placed: the position goes out through placed,
// because the caller's show call takes the coordinates. The offsets are added after conversion, so
// they are in the overlay's world units.
Ref<TutorialGestureHint> TutorialOverlay::SpawnHintAt(const TransformRef& target, float dx, float dy, Vector3& placed)
{
    Ref<TutorialGestureHint> hint = Game::Core::ObjectPool::Spawn<TutorialGestureHint>(System::String::New(kHintPrefabPath), Vector3{});
    Ref<NuvroEngine::Camera> targetCamera = RequireCameraFor(target->gameObject());
    Ref<ToolkitCameraComponent> overlayCamera = CameraFor(RequireToolkitCamera(targetCamera));
    hint->SetLayer(LayerOf(overlayCamera));
    const Vector3 converted = Convert(target, targetCamera, overlayCamera);
    placed = Vector3{converted.x + dx, converted.y + dy, HintZ(overlayCamera)};
    return hint;
}

// Uses the arrowHint field, apart from the tapHint field that ShowArrow and ShowDragHint share, so
// a pointer can stand beside a tap or drag hint.
void TutorialOverlay::ShowPointer(TransformRef target, int32_t direction, float dx, float dy, float dz)
{
    (void)dz;
    HidePointer();
    Ref<TutorialOverlay> overlay = RequireOverlay();
    Vector3 placed;
    overlay->arrowHint = overlay->SpawnHintAt(target, dx, dy, placed);
    overlay->arrowHint->ShowArrow(direction, placed.x, placed.y, placed.z);
}

void TutorialOverlay::HidePointer()
{
    Ref<TutorialOverlay> overlay = RequireOverlay();
    ReleaseField(overlay->arrowHint);
    overlay->arrowHint = nullptr;
}

// Shows a tap gesture and keeps it in tapHint, replacing an earlier tap or drag hint.
void TutorialOverlay::ShowArrow(TransformRef target, float dx, float dy, float dz)
{
    (void)dz;
    Ref<TutorialOverlay> overlay = RequireOverlay();
    HideArrow();
    Vector3 placed;
    overlay->tapHint = overlay->SpawnHintAt(target, dx, dy, placed);
    overlay->tapHint->ShowTapAt(placed.x, placed.y, placed.z);
}

// The two ends may be drawn by different cameras, so each is converted through its own, but both
// onto one overlay camera, since the hint lives on a single layer.
void TutorialOverlay::ShowDragHint(TransformRef from, TransformRef to)
{
    Ref<TutorialOverlay> overlay = RequireOverlay();
    HideArrow();
    overlay->tapHint = Game::Core::ObjectPool::Spawn<TutorialGestureHint>(System::String::New(kHintPrefabPath), Vector3{});
    Ref<NuvroEngine::Camera> fromCamera = RequireCameraFor(from->gameObject());
    Ref<NuvroEngine::Camera> toCamera = RequireCameraFor(to->gameObject());
    // The start's toolkit camera decides, then the end's; if neither has one, CameraFor falls back
    // to cameraB.
    Ref<ToolkitCameraComponent> deciding = ToolkitCameraOf(fromCamera);
    if (deciding == nullptr)
        deciding = ToolkitCameraOf(toCamera);
    Ref<ToolkitCameraComponent> overlayCamera = overlay->CameraFor(deciding);
    overlay->tapHint->SetLayer(overlay->LayerOf(overlayCamera));
    const Vector3 start = Convert(from, fromCamera, overlayCamera);
    const Vector3 end = Convert(to, toCamera, overlayCamera);
    const float z = HintZ(overlayCamera);
    overlay->tapHint->ShowDrag(start.x, start.y, z, end.x, end.y, z, kDragSpeed, kDragDelay);
}

// Unlike HidePointer, returns quietly when there is no overlay.
void TutorialOverlay::HideArrow()
{
    Ref<TutorialOverlay> overlay = Instance();
    if (overlay == nullptr)
        return;
    ReleaseField(overlay->tapHint);
    overlay->tapHint = nullptr;
}

// Labels add up instead of replacing each other, and stay until ClearLabels.
void TutorialOverlay::ShowLabel(Ref<System::String> text, TransformRef target, int32_t layout, float dx, float dy, float dz)
{
    (void)dz;
    Ref<TutorialOverlay> overlay = RequireOverlay();
    Ref<TutorialLabel> label = Game::Core::ObjectPool::Spawn<TutorialLabel>(System::String::New(kLabelPrefabPath), Vector3{});
    label->SetText(std::move(text));
    label->SetLayout(layout);
    const LabelPlace place = overlay->PlaceLabel(target, dx, dy);
    label->SetLayer(overlay->LayerOf(place.camera));
    label->transform()->set_position(place.position);
    overlay->m_Labels.push_back(label);
}

// Returns the camera with the position because the caller needs it for the layer. A target camera
// without a toolkit camera is allowed here, unlike in SpawnHintAt, and leads to cameraB.
TutorialOverlay::LabelPlace TutorialOverlay::PlaceLabel(const TransformRef& target, float dx, float dy)
{
    Ref<NuvroEngine::Camera> targetCamera = RequireCameraFor(target->gameObject());
    LabelPlace place{CameraFor(ToolkitCameraOf(targetCamera)), Vector3{}};
    const Vector3 converted = Convert(target, targetCamera, place.camera);
    place.position = Vector3{converted.x + dx, converted.y + dy, HintZ(place.camera)};
    return place;
}

void TutorialOverlay::ClearLabels()
{
    Ref<TutorialOverlay> overlay = RequireOverlay();
    while (!overlay->m_Labels.empty())
    {
        // Taken off the list before release, so the list does not hold a label that is already
        // back in the pool.
        Ref<TutorialLabel> label = overlay->m_Labels.back();
        overlay->m_Labels.pop_back();
        ReleaseField(label);
    }
}

// A caption has no target: it is placed from cameraB and so takes kLayerB. With that camera at (2,
// 3) and a height of 1.5 it stands at (2, 4.5), at depth 0.
void TutorialOverlay::ShowCaption(Ref<System::String> text, float height)
{
    HideCaption();
    Ref<TutorialOverlay> overlay = RequireOverlay();
    Ref<TutorialCaption> shown = Game::Core::ObjectPool::Spawn<TutorialCaption>(System::String::New(kCaptionPrefabPath), Vector3{});
    // A caption without its text component is still shown, with its text unset.
    if (NuvroEngine::Object::op_Implicit(shown->Text.Get()))
        shown->Text->set_text(std::move(text));
    Game::Core::GameUtils::SetLayerRecursively(shown->gameObject(), NuvroEngine::LayerMask::NameToLayer(System::String::New(kLayerB)));
    const Vector3 camera = overlay->cameraB->transform()->position();
    shown->transform()->set_position(Vector3{camera.x, camera.y + height, 0.0f});
    overlay->caption = shown;
}

void TutorialOverlay::HideCaption()
{
    Ref<TutorialOverlay> overlay = RequireOverlay();
    ReleaseField(overlay->caption);
    overlay->caption = nullptr;
}

// Direct calls and lifts share this one dimmer, and the last fade asked for counts: putting back
// the last lifted object fades out a dimmer that was shown directly too.
void TutorialOverlay::ShowDimmer(float alpha)
{
    RequireOverlay()->dimmer->Fade(nullptr, alpha, kDimSeconds);
}

void TutorialOverlay::HideDimmer()
{
    ShowDimmer(0.0f);
}
} // namespace Game::Story

NUVRO_SCRIPT_CLASS(Game::Story::TutorialCaption, NuvroEngine::NovaBehaviour, "Game.Story.dll", "Game.Story", "TutorialCaption")
{
    c.Field("Text", &Game::Story::TutorialCaption::Text);
}

// The strings are the names the script side uses, so renaming a C++ member must leave them as they
// are; the static Instance goes by get_Instance there.
NUVRO_SCRIPT_CLASS(Game::Story::TutorialOverlay, NuvroEngine::NovaBehaviour, "Game.Story.dll", "Game.Story", "TutorialOverlay")
{
    using Game::Story::TutorialOverlay;
    c.Field("cameraA", &TutorialOverlay::cameraA);
    c.Field("cameraB", &TutorialOverlay::cameraB);
    c.Field("dimmer", &TutorialOverlay::dimmer);
    c.Field("appManager", &TutorialOverlay::appManager);
    c.Field("caption", &TutorialOverlay::caption);
    c.Field("tapHint", &TutorialOverlay::tapHint);
    c.Field("arrowHint", &TutorialOverlay::arrowHint);
    c.Method("get_Instance", &TutorialOverlay::Instance);
    c.Method("Awake", &TutorialOverlay::Awake);
    c.Method("Start", &TutorialOverlay::Start);
    c.Method("OnDestroy", &TutorialOverlay::OnDestroy);
    c.Method("OnAppStateChanged", &TutorialOverlay::OnAppStateChanged);
    c.Method("LiftAboveDimmer", &TutorialOverlay::LiftAboveDimmer);
    c.Method("PutBack", &TutorialOverlay::PutBack);
    c.Method("ShowPointer", &TutorialOverlay::ShowPointer);
    c.Method("HidePointer", &TutorialOverlay::HidePointer);
    c.Method("ShowArrow", &TutorialOverlay::ShowArrow);
    c.Method("ShowDragHint", &TutorialOverlay::ShowDragHint);
    c.Method("HideArrow", &TutorialOverlay::HideArrow);
    c.Method("ShowLabel", &TutorialOverlay::ShowLabel);
    c.Method("ClearLabels", &TutorialOverlay::ClearLabels);
    c.Method("ShowCaption", &TutorialOverlay::ShowCaption);
    c.Method("HideCaption", &TutorialOverlay::HideCaption);
    c.Method("ShowDimmer", &TutorialOverlay::ShowDimmer);
    c.Method("HideDimmer", &TutorialOverlay::HideDimmer);
}
