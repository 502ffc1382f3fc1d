#pragma once
// The toolkit's sprites, progress bars, UI items and camera anchors as components of game objects, so
// that game behaviours find them on their objects (GetComponent) as they find engine
// components. A sprite component owns its sprite, whose collection a stored one names by
// resource path; a UI item component makes its item
// on the game's UI manager when first asked; a camera anchor keeps its transform at its
// point of a camera's view, moved in its late update, depth kept.

#include <cstdint>
#include <memory>
#include <vector>

#include "Platform/Sprite2D/Sprite.h"
#include "Platform/Sprite2D/Sprite2DTypes.h"
#include "Platform/Sprite2D/ToolkitCamera.h"
#include "Platform/Sprite2D/UIItem.h"
#include "ScriptApi/CoreModule/Camera.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/NovaBehaviour.h"

namespace Sprite2DToolkit
{
class SpriteComponent : public NuvroEngine::NovaBehaviour
{
public:
    Sprite2D::Sprite& Sprite() { return m_Sprite; }
    // A stored sprite names its collection by resource path: on waking, a sprite without
    // a collection takes the one there; a path no collection stands at logs an error.
    // A sprite that stores a colour of its own (an overlay that starts clear) takes it on
    // waking too; one without keeps the sprite's white.
    void Awake();

    Sprite2D::Sprite m_Sprite;
    ScriptRuntime::Ref<System::String> m_CollectionPath;
    bool m_StoresColour;
    NuvroEngine::Color m_StoredColour;
};

// Gives the sprite the collection at the resource path when it has none and a path is
// given; false (with the error logged) when no collection stands there.
bool TakeStoredCollection(Sprite2D::Sprite& sprite, const ScriptRuntime::Ref<System::String>& path, const char* owner);

// A progress bar's value, 0 to 1, as the toolkit's bars hold it.
class ProgressBarComponent : public NuvroEngine::NovaBehaviour
{
public:
    float Value() const { return m_Value; }
    void SetValue(float value) { m_Value = value; }

    float m_Value;
};

class UIItemComponent : public NuvroEngine::NovaBehaviour
{
public:
    // Made on Sprite2DHost::UI() on first use.
    Sprite2D::UIItem& Item();
    // A stored item with a hit area (a size above zero) takes it and its click message
    // when it wakes, and takes touches only while its game object is active, as a button
    // laid out in a scene does (its enabled flag stays its owner's); items without one
    // are left to the behaviour that owns them.
    void Awake();
    void OnEnable();
    void OnDisable();
    void OnDestroy();
    // An item whose area is held in a camera's world follows its transform: the area is
    // projected anew after every frame's moves.
    void LateUpdate();
    bool HasStoredHitArea() const { return m_HitSize.x > 0.0f && m_HitSize.y > 0.0f; }
    // The area in screen pixels: the stored one, or with a hit camera the stored corner and
    // size about the transform's world position projected through that camera (nothing
    // hits once the camera is gone).
    Sprite2D::Rect StoredHitArea();
    // Whether the area is held in a hit camera's world: true from the first time one is
    // set, also once that camera has gone.
    bool FollowsCamera();
    // Holds the area in that camera's world from now on; a live item takes the projected
    // area at once, as it does when switched on.
    void SetHitCamera(ScriptRuntime::Ref<NuvroEngine::Camera> camera);

    std::unique_ptr<Sprite2D::UIItem> m_Item;
    // The hit area in screen pixels, its lower left corner and size (with a hit camera,
    // in the camera's world units, the corner as an offset from the transform's position);
    // the order among items under a touch; the game object whose behaviours get the click
    // message.
    NuvroEngine::Vector2 m_HitCorner;
    NuvroEngine::Vector2 m_HitSize;
    int32_t m_HitOrder;
    ScriptRuntime::Ref<NuvroEngine::Camera> m_HitCamera;
    // Set once a hit camera was seen (FollowsCamera), which may go before the item.
    bool m_FollowsCamera = false;
    ScriptRuntime::Ref<NuvroEngine::GameObject> m_MessageTarget;
    ScriptRuntime::Ref<System::String> m_ClickMethod;
};

// The toolkit's camera on an engine camera's game object: the resolution overrides it
// applies, of which the first that matches the engine camera's pixel size is current.
class ToolkitCameraComponent : public NuvroEngine::NovaBehaviour
{
public:
    // The engine camera of the same game object.
    ScriptRuntime::Ref<NuvroEngine::Camera> ViewCamera();
    // Null when no override matches the engine camera's pixel size.
    const Sprite2D::ResolutionOverride* CurrentOverride();

    std::vector<Sprite2D::ResolutionOverride> m_Overrides;
    // The width in pixels of the screen the camera's layout is made for.
    int32_t m_ReferenceWidth;
};

class CameraAnchorComponent : public NuvroEngine::NovaBehaviour
{
public:
    Sprite2D::Anchor AnchorPoint() const { return m_AnchorPoint; }
    void SetAnchorPoint(Sprite2D::Anchor point) { m_AnchorPoint = point; }
    ScriptRuntime::Ref<NuvroEngine::Camera> AnchorCamera() const { return m_AnchorCamera; }
    void SetAnchorCamera(ScriptRuntime::Ref<NuvroEngine::Camera> camera) { m_AnchorCamera = std::move(camera); }
    // How far inside the screen's edge the anchor's point lies vertically (the safe area's
    // margin there); 0 unless the scene or a safe-area adapter sets it.
    float VerticalInset() const { return m_VerticalInset; }
    void SetVerticalInset(float inset) { m_VerticalInset = inset; }

    // Moves the transform to the anchor's point of the camera's view for the current
    // screen size; nothing without a camera or while it shows no pixels.
    void Place();
    void LateUpdate() { Place(); }

    Sprite2D::Anchor m_AnchorPoint;
    ScriptRuntime::Ref<NuvroEngine::Camera> m_AnchorCamera;
    float m_VerticalInset;
};
} // namespace Sprite2DToolkit
