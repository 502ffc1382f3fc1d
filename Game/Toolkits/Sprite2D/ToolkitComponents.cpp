/*
 * Ties the toolkit's sprites, touch areas and camera anchors to the life of game objects. Waking
 * loads what was stored: a sprite's collection and colour, or an item's hit area, order and click
 * message. From then on a touch area is switched by swapping its rectangle: enabling sets the real
 * one, disabling sets one that no point lies in, and late updates project it again if it follows a
 * camera. Anchors place themselves anew in each late update.
 */
#include "Game/Toolkits/Sprite2D/ToolkitComponents.h"

#include <algorithm>
#include <string>
#include <utility>

#include "Game/Toolkits/Sprite2D/Sprite2DHost.h"
#include "Game/Toolkits/Sprite2D/SpriteCollectionResources.h"
#include "ScriptApi/CoreModule/Debug.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/Screen.h"
#include "ScriptApi/CoreModule/Transform.h"

namespace Sprite2DToolkit
{
// A sprite that already has a collection, or an empty path, counts as success, so sprites set up
// by code log no error. Otherwise the sprite keeps the id it already holds and the loaded
// collection is put under it. The owner's name only opens the error text.
bool TakeStoredCollection(Sprite2D::Sprite& sprite, const ScriptRuntime::Ref<System::String>& path, const char* owner)
{
    const std::string name = System::String::Utf8Of(path);
    if (sprite.Collection() != nullptr || name.empty())
        return true;
    const Sprite2D::SpriteCollection* collection = LoadSpriteCollection(name);
    if (collection == nullptr)
    {
        NuvroEngine::Debug::LogError(System::String::New(std::string(owner) + ": no sprite collection at " + name));
        return false;
    }
    return sprite.SetSprite(collection, sprite.SpriteId());
}

// The colour is taken whether or not the collection was found.
void SpriteComponent::Awake()
{
    TakeStoredCollection(m_Sprite, m_CollectionPath, "SpriteComponent");
    if (m_StoresColour)
        m_Sprite.SetColor(Sprite2D::Color{m_StoredColour.r, m_StoredColour.g, m_StoredColour.b, m_StoredColour.a});
}

Sprite2D::UIItem& UIItemComponent::Item()
{
    if (m_Item == nullptr)
        m_Item = std::make_unique<Sprite2D::UIItem>(Sprite2DHost::UI());
    return *m_Item;
}

namespace
{
// A hit area no point lies in: a hidden button's.
constexpr Sprite2D::Rect kNoHitArea{0.0f, 0.0f, -1.0f, -1.0f};
} // namespace

// Once true this stays true, even when the camera reference is cleared later. Without that memory
// StoredHitArea would go back to reading world units as screen pixels and leave a small live area
// near the screen's corner.
bool UIItemComponent::FollowsCamera()
{
    m_FollowsCamera = m_FollowsCamera || m_HitCamera.Get() != nullptr;
    return m_FollowsCamera;
}

Sprite2D::Rect UIItemComponent::StoredHitArea()
{
    if (!FollowsCamera())
        return Sprite2D::Rect{m_HitCorner.x, m_HitCorner.y, m_HitSize.x, m_HitSize.y};
    if (m_HitCamera.Get() == nullptr || !NuvroEngine::Object::op_Implicit(m_HitCamera.Get()))
        return kNoHitArea;
    // Two opposite corners are projected at the transform's depth. With the transform at (10, 5),
    // a corner of (-1, -1) and a size of (2, 2), they are the world points (9, 4) and (11, 6).
    const NuvroEngine::Vector3 at = transform()->position();
    const NuvroEngine::Vector3 low = m_HitCamera->WorldToScreenPoint(NuvroEngine::Vector3{at.x + m_HitCorner.x, at.y + m_HitCorner.y, at.z});
    const NuvroEngine::Vector3 high =
        m_HitCamera->WorldToScreenPoint(NuvroEngine::Vector3{at.x + m_HitCorner.x + m_HitSize.x, at.y + m_HitCorner.y + m_HitSize.y, at.z});
    // A turned camera can swap the projected corners, so they are sorted first: x values of 300
    // and 200 give a left edge of 200 and a width of 100, not -100.
    const float left = std::min(low.x, high.x);
    const float bottom = std::min(low.y, high.y);
    return Sprite2D::Rect{left, bottom, std::max(low.x, high.x) - left, std::max(low.y, high.y) - bottom};
}

void UIItemComponent::Awake()
{
    // Leaving here also avoids making a UI item for a component whose area is managed elsewhere.
    if (!HasStoredHitArea())
        return;
    Sprite2D::UIItem& item = Item();
    // A behaviour stored switched off takes touches only once its owner switches it on.
    item.SetHitRect(enabled() ? StoredHitArea() : kNoHitArea);
    item.SetOrder(m_HitOrder);
    if (m_MessageTarget != nullptr)
    {
        Sprite2DHost::SetMessageTarget(item, m_MessageTarget.Get());
        item.clickMethod = System::String::Utf8Of(m_ClickMethod);
    }
}

void UIItemComponent::OnEnable()
{
    // The area is worked out anew rather than restored, since the transform or camera may have
    // moved while the item was off.
    if (HasStoredHitArea())
        Item().SetHitRect(StoredHitArea());
}

void UIItemComponent::SetHitCamera(ScriptRuntime::Ref<NuvroEngine::Camera> camera)
{
    m_HitCamera = std::move(camera);
    // An item that is off only keeps the camera; its area is projected when OnEnable next runs.
    if (enabled() && gameObject()->activeInHierarchy())
        OnEnable();
}

void UIItemComponent::LateUpdate()
{
    // An area stored in screen pixels does not depend on the transform, so it is not set again
    // each frame.
    if (FollowsCamera() && HasStoredHitArea())
        Item().SetHitRect(StoredHitArea());
}

// Tests m_Item directly, because Item() would make an item just to blank its area.
void UIItemComponent::OnDisable()
{
    // The area goes, not the enabled flag: that stays the owner's to switch.
    if (HasStoredHitArea() && m_Item != nullptr)
        m_Item->SetHitRect(kNoHitArea);
}

void UIItemComponent::OnDestroy()
{
    // Destroys the item with the component; a call to Item() after this would make a new one.
    m_Item.reset();
}

ScriptRuntime::Ref<NuvroEngine::Camera> ToolkitCameraComponent::ViewCamera()
{
    return GetComponent<NuvroEngine::Camera>();
}

// The result points into m_Overrides, so it holds only until that list is changed. Where several
// overrides match, the earlier one wins, so a narrow override has to stand before a general one.
const Sprite2D::ResolutionOverride* ToolkitCameraComponent::CurrentOverride()
{
    ScriptRuntime::Ref<NuvroEngine::Camera> camera = ViewCamera();
    if (camera == nullptr)
        return nullptr;
    const int width = camera->pixelWidth();
    const int height = camera->pixelHeight();
    for (const Sprite2D::ResolutionOverride& candidate : m_Overrides)
        if (candidate.Matches(width, height))
            return &candidate;
    return nullptr;
}

void CameraAnchorComponent::Place()
{
    // A camera without pixels to show (no screen yet) has no points to anchor at.
    if (m_AnchorCamera == nullptr || m_AnchorCamera->pixelWidth() <= 0 || m_AnchorCamera->pixelHeight() <= 0)
        return;
    Sprite2D::CameraAnchor anchor;
    anchor.point = m_AnchorPoint;
    // The anchor gives a point in screen pixels, which the camera then turns into a world
    // position. Both are computed on each call, so a new screen size or a moved camera is followed
    // at the next late update.
    const Sprite2D::Vector2 screen = anchor.ScreenPosition(NuvroEngine::Screen::width(), NuvroEngine::Screen::height());
    ScriptRuntime::Ref<NuvroEngine::Transform> placed = transform();
    const NuvroEngine::Vector3 position = placed->position();
    const NuvroEngine::Vector3 world = m_AnchorCamera->ScreenToWorldPoint(NuvroEngine::Vector3{screen.x, screen.y, 0.0f});
    placed->set_position(NuvroEngine::Vector3{world.x, world.y, position.z});
}
} // namespace Sprite2DToolkit


NUVRO_SCRIPT_CLASS(Sprite2DToolkit::SpriteComponent, NuvroEngine::NovaBehaviour, "Game.Toolkits.dll", "Sprite2DToolkit", "SpriteComponent")
{
    c.Field("collectionPath", &Sprite2DToolkit::SpriteComponent::m_CollectionPath);
    c.Field("storesColour", &Sprite2DToolkit::SpriteComponent::m_StoresColour);
    c.Field("storedColour", &Sprite2DToolkit::SpriteComponent::m_StoredColour);
    c.Method("Awake", &Sprite2DToolkit::SpriteComponent::Awake);
}
NUVRO_SCRIPT_CLASS(Sprite2DToolkit::ProgressBarComponent, NuvroEngine::NovaBehaviour, "Game.Toolkits.dll", "Sprite2DToolkit", "ProgressBarComponent")
{
    c.Field("value", &Sprite2DToolkit::ProgressBarComponent::m_Value);
}
// The item and the memory of having had a camera are not registered: the first is made on demand,
// the second is set again from hitCamera when FollowsCamera runs.
NUVRO_SCRIPT_CLASS(Sprite2DToolkit::UIItemComponent, NuvroEngine::NovaBehaviour, "Game.Toolkits.dll", "Sprite2DToolkit", "UIItemComponent")
{
    c.Field("hitCorner", &Sprite2DToolkit::UIItemComponent::m_HitCorner);
    c.Field("hitSize", &Sprite2DToolkit::UIItemComponent::m_HitSize);
    c.Field("hitOrder", &Sprite2DToolkit::UIItemComponent::m_HitOrder);
    c.Field("messageTarget", &Sprite2DToolkit::UIItemComponent::m_MessageTarget);
    c.Field("clickMethod", &Sprite2DToolkit::UIItemComponent::m_ClickMethod);
    c.Field("hitCamera", &Sprite2DToolkit::UIItemComponent::m_HitCamera);
    c.Method("Awake", &Sprite2DToolkit::UIItemComponent::Awake);
    c.Method("LateUpdate", &Sprite2DToolkit::UIItemComponent::LateUpdate);
    c.Method("OnEnable", &Sprite2DToolkit::UIItemComponent::OnEnable);
    c.Method("OnDisable", &Sprite2DToolkit::UIItemComponent::OnDisable);
    c.Method("OnDestroy", &Sprite2DToolkit::UIItemComponent::OnDestroy);
}
NUVRO_SCRIPT_CLASS(Sprite2DToolkit::ToolkitCameraComponent, NuvroEngine::NovaBehaviour, "Game.Toolkits.dll", "Sprite2DToolkit", "ToolkitCameraComponent")
{
    c.Field("referenceWidth", &Sprite2DToolkit::ToolkitCameraComponent::m_ReferenceWidth);
}
// Registered because the camera anchor's anchorPoint field below is of this type.
NUVRO_SCRIPT_STRUCT(Sprite2D::Anchor, "Game.Toolkits.dll", "Sprite2DToolkit", "Anchor")
{
    c.EnumValue("LowerLeft", Sprite2D::Anchor::kLowerLeft);
    c.EnumValue("LowerCenter", Sprite2D::Anchor::kLowerCenter);
    c.EnumValue("LowerRight", Sprite2D::Anchor::kLowerRight);
    c.EnumValue("MiddleLeft", Sprite2D::Anchor::kMiddleLeft);
    c.EnumValue("MiddleCenter", Sprite2D::Anchor::kMiddleCenter);
    c.EnumValue("MiddleRight", Sprite2D::Anchor::kMiddleRight);
    c.EnumValue("UpperLeft", Sprite2D::Anchor::kUpperLeft);
    c.EnumValue("UpperCenter", Sprite2D::Anchor::kUpperCenter);
    c.EnumValue("UpperRight", Sprite2D::Anchor::kUpperRight);
}
// LateUpdate is the only callback, so an anchor first moves in its first late update unless Place
// is called earlier.
NUVRO_SCRIPT_CLASS(Sprite2DToolkit::CameraAnchorComponent, NuvroEngine::NovaBehaviour, "Game.Toolkits.dll", "Sprite2DToolkit", "CameraAnchorComponent")
{
    c.Field("anchorPoint", &Sprite2DToolkit::CameraAnchorComponent::m_AnchorPoint);
    c.Field("anchorCamera", &Sprite2DToolkit::CameraAnchorComponent::m_AnchorCamera);
    c.Field("verticalInset", &Sprite2DToolkit::CameraAnchorComponent::m_VerticalInset);
    c.Method("LateUpdate", &Sprite2DToolkit::CameraAnchorComponent::LateUpdate);
}
