/*
 * Moves a target so that its label stays within a container's area or the camera's pixel area,
 * less the margins. Start looks up the camera and container, then records the base position and
 * the compared values. LateUpdate stops early unless Dirty is set or a compared value changed;
 * otherwise it returns the target to the base position, measures the label there and adds the
 * needed shift. The label is the first one present of Sprite, TextMesh and RichText, and the
 * helpers for its transform, scale and bounds keep that same order.
 */
#include "Game/Core/Ui/LabelClamp.h"

#include "Game/Core/Helpers/CameraUtil.h"
#include "Game/Toolkits/Sprite2D/ToolkitComponents.h"
#include "Game/Toolkits/Sprite2D/ToolkitPartComponents.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/Camera.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/Transform.h"
#include "ScriptApi/RichText/RichTextBase.h"

namespace Game::Core
{
using NuvroEngine::Bounds;
using NuvroEngine::Object;
using NuvroEngine::Vector3;
using ScriptRuntime::Ref;

namespace
{
Vector3 FromToolkit(Sprite2D::Vector3 value)
{
    return {value.x, value.y, value.z};
}

// Turns a corner and size into a centre and half size: x 2 with width 4 becomes centre 4 and half
// width 2, so the bounds run from 2 to 6.
Bounds FromToolkitRect(const Sprite2D::Rect& rect)
{
    return Bounds{{rect.x + rect.width * 0.5f, rect.y + rect.height * 0.5f, 0.0f}, {rect.width * 0.5f, rect.height * 0.5f, 0.0f}};
}

// The centre of a sliced sprite of size (w, h) relative to its origin, by anchor value.
bool SlicedCentreOffset(int32_t anchor, float w, float h, float* dx, float* dy)
{
    // For other values dx and dy are left untouched, and the caller has to test the result.
    if (anchor < 0 || anchor > 8)
        return false;
    // The remainder by 3 picks the column and the quotient the row. Anchor 2 with size 10 by 4
    // gives column 2 and row 0, so the centre lies at (-5, 2) from the origin.
    const float column[3] = {w * 0.5f, 0.0f, -w * 0.5f};
    const float row[3] = {h * 0.5f, 0.0f, -h * 0.5f};
    *dx = column[anchor % 3];
    *dy = row[anchor / 3];
    return true;
}
} // namespace

void LabelClamp::ctor()
{
    ClampX = true;
    ClampY = true;
}

void LabelClamp::Start()
{
    // Setup leaves Dirty set, so the first LateUpdate clamps the label even though the caches
    // filled below match the current state.
    Setup();
    // Read before any clamping, so this is the unshifted position that later passes start from.
    BasePosition = Target->localPosition();
    FillCaches();
}

void LabelClamp::Setup()
{
    // When no camera is found, Container keeps the value it already had.
    ViewCamera = CameraUtil::FindCameraFor(gameObject());
    // The container sits on the camera's own object.
    if (Object::op_Implicit(ViewCamera.Get()))
        Container = ViewCamera->transform()->gameObject()->GetComponent<LabelContainer>();
    Dirty = true;
}

void LabelClamp::SetBasePosition(float x, float y, float z)
{
    Target->set_localPosition({x, y, z});
    BasePosition = {x, y, z};
    // Unchanged does not compare BasePosition, so the flag makes sure the next LateUpdate clamps
    // from the new one.
    Dirty = true;
}

Ref<NuvroEngine::Transform> LabelClamp::LabelTransform()
{
    if (Object::op_Implicit(Sprite.Get()))
        return Sprite->transform();
    if (Object::op_Implicit(TextMesh.Get()))
        return TextMesh->transform();
    if (Object::op_Implicit(RichText.Get()))
        return RichText->transform();
    return nullptr;
}

Vector3 LabelClamp::LabelScale()
{
    if (Object::op_Implicit(Sprite.Get()))
    {
        // Both sprite kinds report the toolkit's own scale, not that of the transform. Any other
        // kind counts as scale one.
        if (auto sliced = NuvroEngine::AsCast<Sprite2DToolkit::SlicedSpriteComponent>(Sprite.Get()); sliced != nullptr)
            return FromToolkit(sliced->Sprite().Scale());
        if (auto plain = NuvroEngine::AsCast<Sprite2DToolkit::SpriteComponent>(Sprite.Get()); plain != nullptr)
            return FromToolkit(plain->Sprite().Scale());
        return Vector3::one();
    }
    if (Object::op_Implicit(TextMesh.Get()))
        return FromToolkit(TextMesh->Text().Scale());
    if (Object::op_Implicit(RichText.Get()))
        return RichText->transform()->localScale();
    return Vector3::one();
}

Bounds LabelClamp::LabelBounds()
{
    if (Object::op_Implicit(Sprite.Get()))
    {
        if (auto sliced = NuvroEngine::AsCast<Sprite2DToolkit::SlicedSpriteComponent>(Sprite.Get()); sliced != nullptr)
        {
            const Sprite2D::Vector2 size = sliced->Sprite().Dimensions();
            const Vector3 local = sliced->transform()->localPosition();
            float dx = 0.0f;
            float dy = 0.0f;
            if (!SlicedCentreOffset(static_cast<int32_t>(sliced->Sprite().GetAnchor()), size.x, size.y, &dx, &dy))
                return Bounds{{0, 0, 0}, {size.x * 0.5f, size.y * 0.5f, 0.0f}};
            // The local position is added, so these bounds are in the space of the sprite's
            // parent. With local position (100, 50), size 40 by 20 and anchor 0, the centre is
            // (120, 60) and x runs from 100 to 140.
            return Bounds{{local.x + dx, local.y + dy, 0.0f}, {size.x * 0.5f, size.y * 0.5f, 0.0f}};
        }
        if (auto plain = NuvroEngine::AsCast<Sprite2DToolkit::SpriteComponent>(Sprite.Get()); plain != nullptr)
            return FromToolkitRect(plain->Sprite().Bounds());
        return Bounds{};
    }
    if (Object::op_Implicit(TextMesh.Get()))
        return FromToolkitRect(TextMesh->Text().Bounds());
    if (Object::op_Implicit(RichText.Get()))
        return RichText->bounds();
    return Bounds{};
}

// Text, bounds, the container's area, the clamp switches and the camera are not compared. A change
// in one of them takes effect only in a pass set off by Dirty or by one of the values below.
bool LabelClamp::Unchanged()
{
    Ref<NuvroEngine::Transform> own = transform();
    Ref<NuvroEngine::Transform> label = LabelTransform();
    // A missing label counts as position zero here and in FillCaches, so its absence does not look
    // like a change.
    const Vector3 labelPosition = label != nullptr ? label->position() : Vector3::zero();
    return own->position() == CachedOwnerPosition && own->localScale() == CachedOwnerScale && Target->localScale() == CachedTargetScale &&
           LabelScale() == CachedLabelScale && labelPosition == CachedLabelPosition && MarginX == CachedMarginX && MarginY == CachedMarginY;
}

// Has to store the same values that Unchanged compares, taken in the same way. A value added to
// only one of the two would either go unnoticed or force a pass every frame.
void LabelClamp::FillCaches()
{
    Ref<NuvroEngine::Transform> own = transform();
    CachedOwnerPosition = own->position();
    CachedOwnerScale = own->localScale();
    CachedTargetScale = Target->localScale();
    CachedLabelScale = LabelScale();
    Ref<NuvroEngine::Transform> label = LabelTransform();
    CachedLabelPosition = label != nullptr ? label->position() : Vector3::zero();
    CachedMarginX = MarginX;
    CachedMarginY = MarginY;
}

// Returns the world distance that brings one screen edge back within its margin, or 0 when both
// edges fit. With limit 1000, margin 10 and high 1020, the goal is 990, so the result is the world
// length of -30 pixels.
float LabelClamp::CameraOffset(float low, float high, float limit, float margin, bool horizontal)
{
    float goal = 0.0f;
    float reference = 0.0f;
    // The high edge is tested first, so a label too large for the area is aligned by its high edge
    // and may pass the low one.
    if (high > limit - margin)
    {
        goal = limit - margin;
        reference = high;
    }
    else if (low < margin)
    {
        goal = margin;
        reference = low;
    }
    else
        return 0.0f;
    // The two points differ only in the clamped coordinate. Subtracting their world positions
    // converts the pixel distance at the camera's current scale.
    const Vector3 goalWorld = ViewCamera->ScreenToWorldPoint(horizontal ? Vector3{goal, 0, 0} : Vector3{0, goal, 0});
    const Vector3 referenceWorld = ViewCamera->ScreenToWorldPoint(horizontal ? Vector3{reference, 0, 0} : Vector3{0, reference, 0});
    return horizontal ? goalWorld.x - referenceWorld.x : goalWorld.y - referenceWorld.y;
}

void LabelClamp::LateUpdate()
{
    if (!Dirty && Unchanged())
    {
        FillCaches();
        return;
    }
    Dirty = false;
    float offsetX = 0.0f;
    float offsetY = 0.0f;
    // The label is measured without the last shift. Otherwise a label already pushed inside would
    // need no offset, and this pass would put it back outside.
    Target->set_localPosition(BasePosition);

    const Bounds bounds = LabelBounds();
    Vector3 low = bounds.min();
    Vector3 high = bounds.max();
    Ref<NuvroEngine::Transform> space;
    // Picks the transform that takes the bounds to world space. A sliced sprite's bounds already
    // contain its local position, so using its own transform would count that position twice.
    if (Object::op_Implicit(Sprite.Get()))
        space = Sprite->transform()->parent();
    else if (Ref<NuvroEngine::Transform> label = LabelTransform(); label != nullptr)
        space = label;
    // Without such a transform the corners are used as world positions unchanged.
    if (space != nullptr)
    {
        low = space->TransformPoint(low);
        high = space->TransformPoint(high);
    }

    if (UseContainer)
    {
        // The area is relative to the container's position, so it moves with the container: x -5
        // and width 10 at origin 2 cover -3 to 7.
        const Vector3 origin = Container->transform()->position();
        const NuvroEngine::Rect area = Container->area;
        const float xMin = area.x + origin.x;
        const float yMin = area.y + origin.y;
        const float xMax = xMin + area.width;
        const float yMax = yMin + area.height;
        if (ClampX)
        {
            // With xMax 7 and margin 1, a label from 4 to 8 passes the limit of 6 and gets offset
            // -2, which places it from 2 to 6. As in CameraOffset, the high edge goes first and
            // only one edge is corrected.
            if (high.x > xMax - MarginX)
                offsetX = (xMax - MarginX) - high.x;
            else if (low.x < xMin + MarginX)
                offsetX = (xMin + MarginX) - low.x;
        }
        if (ClampY)
        {
            if (high.y > yMax - MarginY)
                offsetY = (yMax - MarginY) - high.y;
            else if (low.y < yMin + MarginY)
                offsetY = (yMin + MarginY) - low.y;
        }
    }
    else
    {
        // Here the margins are in pixels, while in the container branch they are in world units.
        const Vector3 screenLow = ViewCamera->WorldToScreenPoint(low);
        const Vector3 screenHigh = ViewCamera->WorldToScreenPoint(high);
        const NuvroEngine::Rect pixels = ViewCamera->pixelRect();
        if (ClampX)
            offsetX = CameraOffset(screenLow.x, screenHigh.x, pixels.width, MarginX, true);
        if (ClampY)
            offsetY = CameraOffset(screenLow.y, screenHigh.y, pixels.height, MarginY, false);
    }
    Target->set_localPosition(BasePosition + Vector3{offsetX, offsetY, 0.0f});
    // Filled after the move, so the label's shifted world position is what the next frame compares
    // with. Filled earlier, the shift itself would look like a change.
    FillCaches();
}
} // namespace Game::Core

NUVRO_SCRIPT_CLASS(Game::Core::LabelContainer, NuvroEngine::NovaBehaviour, "Game.Core.dll", "Game.Core", "LabelContainer")
{
    c.Field("area", &Game::Core::LabelContainer::area);
}

NUVRO_SCRIPT_CLASS(Game::Core::LabelClamp, NuvroEngine::NovaBehaviour, "Game.Core.dll", "Game.Core", "LabelClamp")
{
    using Game::Core::LabelClamp;
    c.Field("Target", &LabelClamp::Target);
    c.Field("Sprite", &LabelClamp::Sprite);
    c.Field("TextMesh", &LabelClamp::TextMesh);
    c.Field("RichText", &LabelClamp::RichText);
    c.Field("MarginX", &LabelClamp::MarginX);
    c.Field("MarginY", &LabelClamp::MarginY);
    c.Field("UseContainer", &LabelClamp::UseContainer);
    c.Field("ClampX", &LabelClamp::ClampX);
    c.Field("ClampY", &LabelClamp::ClampY);
    c.Field("Container", &LabelClamp::Container);
    c.Field("ViewCamera", &LabelClamp::ViewCamera);
    c.Field("BasePosition", &LabelClamp::BasePosition);
    c.Field("CachedOwnerPosition", &LabelClamp::CachedOwnerPosition);
    c.Field("CachedOwnerScale", &LabelClamp::CachedOwnerScale);
    c.Field("CachedTargetScale", &LabelClamp::CachedTargetScale);
    c.Field("CachedLabelScale", &LabelClamp::CachedLabelScale);
    c.Field("CachedLabelPosition", &LabelClamp::CachedLabelPosition);
    c.Field("CachedMarginX", &LabelClamp::CachedMarginX);
    c.Field("CachedMarginY", &LabelClamp::CachedMarginY);
    c.Field("Dirty", &LabelClamp::Dirty);
    c.Method("ctor", &LabelClamp::ctor);
    c.Method("Start", &LabelClamp::Start);
    c.Method("Setup", &LabelClamp::Setup);
    c.Method("MarkDirty", &LabelClamp::MarkDirty);
    c.Method("SetBasePosition", &LabelClamp::SetBasePosition);
    c.Method("LateUpdate", &LabelClamp::LateUpdate);
}
