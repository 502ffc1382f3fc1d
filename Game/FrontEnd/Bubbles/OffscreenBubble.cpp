/*
 * Projects a world target into screen space each LateUpdate and turns the result into the marker's
 * tail angle, scale, visibility and position, which Place writes to a transform. HideAndRecord and
 * ShowAndRecord keep the wanted state in `hidden`, while Show and Hide run the fades and may
 * decline, so the flag and the alpha can differ for a time. Taps travel from the uiItem handlers
 * to the installed bubble context, whose selection event comes back to the subscribed bubbles
 * through SetSelected. The animator's enabled flag is shared state too: the end of a fade out
 * clears it, Show sets it, and LateUpdate leaves the position alone while it is off. The
 * registrations at the end expose fields and methods to the script runtime by name.
 */
#include "Game/FrontEnd/Bubbles/OffscreenBubble.h"

#include <algorithm>
#include <cmath>

#include "Game/Core/Helpers/AnimatorHelper.h"
#include "Game/Core/SceneState/TitleTransitionManager.h"
#include "Game/Core/Services/SoundPlayerInterface.h"
#include "Game/Core/Ui/GameCamera.h"
#include "Game/FrontEnd/Bubbles/BubbleContext.h"
#include "Game/FrontEnd/SceneLoading/SceneLoader.h"
#include "Game/Toolkits/Tween/TweenFades.h"
#include "Game/Toolkits/Tween/TweenHost.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/Coroutines.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/PlayerPrefs.h"
#include "ScriptApi/CoreModule/Screen.h"

namespace Game::FrontEnd
{
using NuvroEngine::Vector3;
using ScriptRuntime::Ref;

namespace
{
Ref<System::String> Text(const char* text)
{
    return System::String::New(text);
}

void SetSpriteAlpha(const Ref<Sprite2DToolkit::SpriteComponent>& sprite, float alpha)
{
    if (sprite != nullptr)
        sprite->Sprite().SetAlpha(alpha);
}

void SetSpriteActive(const Ref<Sprite2DToolkit::SpriteComponent>& sprite, bool active)
{
    if (sprite != nullptr)
        sprite->gameObject()->SetActive(active);
}

// The crossing of the line p1 + s v1 with the line p2 + t v2 when both lie in one plane;
// s is the place along the first line (0 at p1, 1 at p1 + v1).
bool CrossLines(Vector3 p1, Vector3 v1, Vector3 p2, Vector3 v2, Vector3& crossing, float& s)
{
    const Vector3 between = p2 - p1;
    // The normal is zero for parallel lines. Its dot product with `between` is zero when the lines
    // share a plane, which holds here because the callers give both lines the same z.
    const Vector3 normal = Vector3::Cross(v1, v2);
    const Vector3 betweenCross = Vector3::Cross(between, v2);
    const float planar = Vector3::Dot(between, normal);
    const float normalSquared = Vector3::Dot(normal, normal);
    // Rejecting a near-zero normal also guards the division below. A target level with the centre
    // makes the top and bottom edges parallel to the line, and they drop out here.
    if (std::fabs(planar) >= 1e-5f || normalSquared <= 1e-5f)
        return false;
    // For a line from (500, 300) along (2000, 0) and the edge x = 990 with direction (0, 600), the
    // z parts are 294000 and 1200000, so s is 0.245 and the crossing is x = 500 + 2000 * 0.245 =
    // 990.
    s = Vector3::Dot(betweenCross, normal) / normalSquared;
    crossing = p1 + v1 * s;
    return true;
}

// The crossing of the segment from m along d with the edge, when it lies on the segment.
bool HitsSegment(Vector3 m, Vector3 d, Vector3 origin, Vector3 direction, Vector3& hit)
{
    // The edge counts as an endless line, so the caller checks that the hit lies between the
    // corners. `hit` may be written even when this returns false, which is why PinToCentreLine
    // copies it to `point` only after a full match.
    float s = 0.0f;
    return CrossLines(m, d, origin, direction, hit, s) && s >= 0.0f && s <= 1.0f;
}
} // namespace

// With s at (2500, 2300), m at (500, 300) and the rectangle 10..990 by 10..590, the right edge is
// met at y = 790, above the top, and the left edge lies behind m. The top edge is met at 290 /
// 2000 = 0.145 along the line, which gives (790, 590).
Vector3 PinToCentreLine(Vector3 s, Vector3 m, float left, float right, float bottom, float top, float width, float height)
{
    // When s equals m this is a zero vector, no edge is hit, and `point` stays at the origin until
    // the clamps move it to (left, bottom).
    const Vector3 d = s - m;
    Vector3 point{0.0f, 0.0f, 0.0f};
    Vector3 hit{};
    if (HitsSegment(m, d, Vector3{right, 0.0f, s.z}, Vector3{0.0f, height, 0.0f}, hit) && hit.y >= bottom && hit.y <= top)
        point = hit;
    else if (HitsSegment(m, d, Vector3{left, 0.0f, s.z}, Vector3{0.0f, height, 0.0f}, hit) && hit.y >= bottom && hit.y <= top)
        point = hit;
    else if (HitsSegment(m, d, Vector3{0.0f, top, s.z}, Vector3{width, 0.0f, 0.0f}, hit) && hit.x >= left && hit.x <= right)
        point = hit;
    else if (HitsSegment(m, d, Vector3{0.0f, bottom, s.z}, Vector3{width, 0.0f, 0.0f}, hit))
        point = hit;
    // The clamps also bound the bottom edge's hit, whose x is not tested above. std::clamp needs
    // its low bound not above its high one, so a bubble wider than the screen falls back to `left`
    // instead of passing crossed bounds.
    point.x = std::clamp(point.x, left, std::max(left, right));
    point.y = std::clamp(point.y, bottom, std::max(bottom, top));
    return point;
}

void OffscreenBubble::ctor()
{
    distanceScaleFactor = 0.003f;
    minScale = 0.2f;
    maxScale = 0.5f;
    clampToScreen = true;
    followCentreLine = true;
    visible = true;
    // This must agree with the transparent, inactive sprites that Awake leaves behind; with false,
    // the first ShowAndRecord would return without starting a fade.
    hidden = true;
    expandedColliderSize = 60.0f;
    collapsedColliderSize = 35.0f;
    moveParent = true;
    // Any value of zero or less means the size has not been read yet.
    cachedScreenWidth = -1.0f;
    cachedScreenHeight = -1.0f;
}

// References already assigned are kept and only the empty ones are looked up. The game camera may
// be missing, which leaves uiCamera null and makes LateUpdate stop before it places anything.
void OffscreenBubble::Awake()
{
    if (sprite == nullptr)
        sprite = GetComponentInChildren<Sprite2DToolkit::SpriteComponent>();
    if (worldCamera == nullptr)
        worldCamera = NuvroEngine::Camera::main();
    if (uiCamera == nullptr)
    {
        if (Ref<Core::GameCamera> gameCamera = Core::GameCamera::Instance(); gameCamera != nullptr)
            uiCamera = gameCamera->Camera();
    }
    // Show declines at an alpha of 0.99 or more, so the sprites must start at zero for the first
    // fade in to run.
    SetSpriteAlpha(sprite, 0.0f);
    SetSpriteAlpha(tailSprite, 0.0f);
    SetSpriteActive(sprite, false);
    SetSpriteActive(tailSprite, false);
}

void OffscreenBubble::LoadFollowCentreLine()
{
    // A missing key reads as 1 and turns the centre line on; a stored value other than 1 turns it
    // off.
    followCentreLine = NuvroEngine::PlayerPrefs::GetInt(Text(kFollowCentreLineKey), 1) == 1;
}

void OffscreenBubble::Start()
{
    LoadFollowCentreLine();
    if (tailSprite != nullptr)
    {
        const Sprite2D::Rect bounds = tailSprite->Sprite().Bounds();
        // The lower edge of the tail's bounds is its tip. It is taken once here, and LateUpdate
        // multiplies it by the current scale.
        tailTipOffset = bounds.y;
        tailRenderer = tailSprite->GetComponent<NuvroEngine::Renderer>();
    }
    if (tailRenderer != nullptr)
        tailRenderer->set_enabled(rotateTail);
    // Called for its side effect: it fills the `animator` field, which LateUpdate, Show and Hide
    // read directly without a lookup.
    Animator();
}

void OffscreenBubble::OnApplicationPause(bool paused)
{
    // Unlike Start, a resume without a stored key keeps the current value and does not fall back
    // to 1.
    if (!paused && NuvroEngine::PlayerPrefs::HasKey(Text(kFollowCentreLineKey)))
        LoadFollowCentreLine();
}

void OffscreenBubble::OnEnable()
{
    // The flag keeps a second OnEnable from subscribing twice. With no context installed the
    // bubble stays unsubscribed until it is enabled again.
    if (IBubbleContext* context = IBubbleContext::Installed(); context != nullptr && !m_SelectionSubscribed)
    {
        context->AddBubbleSelected(IBubbleContext::SelectedHandler(this, &OffscreenBubble::SetSelected));
        m_SelectionSubscribed = true;
    }
    // A zero press handle stands for all three handlers, so they must be added and removed
    // together.
    if (uiItem != nullptr && m_PressHandler == 0)
    {
        m_PressHandler = uiItem->Item().OnPress.Add([this] { OnDown(); });
        m_ClickHandler = uiItem->Item().OnClick.Add([this] { OnClick(); });
        m_ReleaseHandler = uiItem->Item().OnRelease.Add([this] { OnRelease(); });
    }
    // The parent may differ the next time the bubble is enabled, so the choice of which transform
    // to move is made anew by the next Place.
    moveParent = true;
    moverResolved = false;
}

// Once disabled, the bubble no longer hears selection events, so a deactivated one has to be woken
// by a direct call to SetSelected.
void OffscreenBubble::OnDisable()
{
    if (IBubbleContext* context = IBubbleContext::Installed(); context != nullptr && m_SelectionSubscribed)
        context->RemoveBubbleSelected(IBubbleContext::SelectedHandler(this, &OffscreenBubble::SetSelected));
    m_SelectionSubscribed = false;
    if (uiItem != nullptr && m_PressHandler != 0)
    {
        uiItem->Item().OnPress.Remove(m_PressHandler);
        uiItem->Item().OnClick.Remove(m_ClickHandler);
        uiItem->Item().OnRelease.Remove(m_ReleaseHandler);
    }
    m_PressHandler = m_ClickHandler = m_ReleaseHandler = 0;
}

float OffscreenBubble::ScreenWidth()
{
    // A size that reads as zero is not kept: the next call asks the screen again. Once a positive
    // width is stored, later changes of the screen are not seen.
    if (cachedScreenWidth <= 0.0f)
        cachedScreenWidth = static_cast<float>(NuvroEngine::Screen::width());
    return cachedScreenWidth;
}

float OffscreenBubble::ScreenHeight()
{
    if (cachedScreenHeight <= 0.0f)
        cachedScreenHeight = static_cast<float>(NuvroEngine::Screen::height());
    return cachedScreenHeight;
}

Ref<NuvroEngine::Animator> OffscreenBubble::Animator()
{
    // A failed lookup is not remembered, so without the component each call searches again and
    // returns null.
    if (animator == nullptr)
        animator = GetComponent<NuvroEngine::Animator>();
    return animator;
}

void OffscreenBubble::HideAndRecord()
{
    if (hidden)
        return;
    // `hidden` is set even when Hide declines, for example during a scene load. Further calls then
    // return early, so this path does not retry the fade until ShowAndRecord has cleared the flag.
    Hide();
    hidden = true;
}

void OffscreenBubble::ShowAndRecord()
{
    if (!hidden)
        return;
    // The mirror of HideAndRecord: the flag is cleared whether or not Show starts a fade.
    Show();
    hidden = false;
}

// Runs in a fixed order: projection, tail angle, scale, visibility, extent, then position. The
// extent is measured after the scale is set because it depends on it, and the early returns leave
// the rest of the state as the last frame had it.
void OffscreenBubble::LateUpdate()
{
    if (frozen || target == nullptr)
        return;
    // The title's manager is read each frame: a kept pointer would outlive its scene.
    const ITitleTransitionManager* transitionManager = ITitleTransitionManager::Instance();
    // This comes before the camera check, so a bubble without cameras can still be told to hide.
    if (!visible || (transitionManager != nullptr && transitionManager->IsTransitioning()))
    {
        HideAndRecord();
        return;
    }
    if (worldCamera == nullptr || uiCamera == nullptr || sprite == nullptr)
        return;
    const Vector3 world = target->position() + targetOffset;
    const Vector3 s = worldCamera->WorldToScreenPoint(world);
    const Vector3 v = worldCamera->WorldToViewportPoint(world);
    const float width = ScreenWidth();
    const float height = ScreenHeight();
    // The centre takes the target's depth, which keeps the world distance below and the crossing
    // lines in one plane.
    const Vector3 m{width * 0.5f, height * 0.5f, s.z};
    Ref<NuvroEngine::Transform> spriteTransform = sprite->transform();
    const Vector3 spritePosition = spriteTransform->position();
    // The bubble's own screen point, still at its last placed position. It serves only to turn the
    // corners below into reaches from the anchor, so the old position does no harm.
    const Vector3 a = uiCamera->WorldToScreenPoint(spritePosition);

    if (rotateTail && tailSprite != nullptr)
    {
        // The tail points down at angle zero, hence the 90 degrees: a target up and to the right
        // gives 45 + 90 = 135, one straight below gives -90 + 90 = 0.
        const float angle = std::atan2(s.y - m.y, s.x - m.x) * kRadiansToDegrees + 90.0f;
        Ref<NuvroEngine::Transform> tail = tailSprite->transform();
        const Vector3 current = tail->localEulerAngles();
        tail->set_localRotation(NuvroEngine::Quaternion::Euler(current.x, current.y, angle));
    }

    const float d = Vector3::Distance(worldCamera->ScreenToWorldPoint(s), worldCamera->ScreenToWorldPoint(m));
    // With the defaults the scale falls from 0.5 at the centre to 0.2 at 100 world units, since
    // 0.5 - 100 * 0.003 = 0.2. Below the limit std::clamp returns minScale itself, so the equality
    // test that follows is exact.
    const float scale = std::clamp(maxScale - d * distanceScaleFactor, minScale, maxScale);
    const float depthScale = sprite->Sprite().Scale().z;
    sprite->Sprite().SetScale(Sprite2D::Vector3{scale, scale, depthScale});
    if (tailSprite != nullptr)
        tailSprite->Sprite().SetScale(Sprite2D::Vector3{scale, scale, depthScale});

    // Tests the target's point alone, in viewport units from 0 to 1; `fits` further down asks
    // whether the whole bubble has room around that point.
    const bool offView = v.x < 0.0f || v.x > 1.0f || v.y < 0.0f || v.y > 1.0f;
    // With hideAtMinScale a bubble at the smallest scale hides and is not shown here.
    if (hideAtMinScale && scale == minScale)
        HideAndRecord();
    // A bubble with hideWhenOnScreen is shown here only once its target is out of view.
    const bool mayShow = !hideAtMinScale || scale > minScale;
    if (mayShow && hidden && !(hideWhenOnScreen && !offView))
        ShowAndRecord();

    // The bubble's extent on the screen, from its anchor point.
    const Sprite2D::Rect bounds = sprite->Sprite().Bounds();
    // The bounds are relative to the sprite's anchor, which need not be its middle, so the centre
    // is found first and the half sizes are added around it.
    const float cx = bounds.x + bounds.width * 0.5f;
    const float cy = bounds.y + bounds.height * 0.5f;
    const float ex = bounds.width * 0.5f;
    const float ey = bounds.height * 0.5f;
    Vector3 maxPoint = uiCamera->WorldToScreenPoint(Vector3{spritePosition.x + cx + ex, spritePosition.y + cy + ey, spritePosition.z});
    Vector3 minPoint = uiCamera->WorldToScreenPoint(Vector3{spritePosition.x + cx - ex, spritePosition.y + cy - ey, spritePosition.z});
    if (rotateTail && tailSprite != nullptr)
    {
        // The turned tail can reach past the body, so its tip widens the box. The box therefore
        // changes with the tail's angle.
        const Vector3 tip = uiCamera->WorldToScreenPoint(tailSprite->transform()->TransformPoint(0.0f, scale * tailTipOffset, 0.0f));
        minPoint.x = std::min(minPoint.x, tip.x);
        minPoint.y = std::min(minPoint.y, tip.y);
        maxPoint.x = std::max(maxPoint.x, tip.x);
        maxPoint.y = std::max(maxPoint.y, tip.y);
    }
    // The four reaches in pixels are kept apart because the anchor may be off centre and the tail
    // sticks out on one side.
    const float right = maxPoint.x - a.x;
    const float up = maxPoint.y - a.y;
    const float left = a.x - minPoint.x;
    const float down = a.y - minPoint.y;

    // With a reach of 10 pixels each way on a 1000 by 600 screen, the target must lie within
    // 10..990 and 10..590.
    const bool fits = left <= s.x && s.x <= width - right && down <= s.y && s.y <= height - up;
    Ref<NuvroEngine::Animator> cachedAnimator = animator;
    // Without clampToScreen this branch is always taken, so the bubble follows its target past the
    // screen's edge.
    if (!clampToScreen || fits)
    {
        if (hideWhenOnScreen)
            HideAndRecord();
        else
            ShowAndRecord();
        if (tailRenderer != nullptr)
            tailRenderer->set_enabled(false);
        // A disabled animator freezes the position, as after a finished fade out; a bubble with no
        // animator at all keeps moving.
        if (cachedAnimator != nullptr && !cachedAnimator->enabled())
            return;
        Vector3 position = uiCamera->ScreenToWorldPoint(s);
        position.z = hideWhenCollapsed ? 10.0f : 0.0f;
        Place(position);
        return;
    }
    // Reached when the bubble is to be pinned to the edge. With hideAtMinScale set, a hidden
    // bubble returns here only if it also has hideWhenOnScreen and is above the smallest scale.
    if (hidden && (!hideAtMinScale || (hideWhenOnScreen && scale > minScale)))
        ShowAndRecord();
    if (tailRenderer != nullptr)
        tailRenderer->set_enabled(rotateTail);
    if (cachedAnimator != nullptr && !cachedAnimator->enabled())
        return;
    Vector3 position{};
    if (!followCentreLine)
    {
        // The inner std::max keeps the clamp's bounds in order when the bubble is larger than the
        // screen.
        const float x = std::clamp(s.x, left, std::max(left, width - right));
        const float y = std::clamp(s.y, down, std::max(down, height - up));
        position = uiCamera->ScreenToWorldPoint(Vector3{x, y, s.z});
        position.z = expanded ? 10.0f : -scale;
    }
    else
    {
        // A target at screen point (-1500, 200) meets the inset left edge x = 10 at 490 / 2000 =
        // 0.245 of the way, so y is 300 - 100 * 0.245 = 275.5.
        position = uiCamera->ScreenToWorldPoint(PinToCentreLine(s, m, left, width - right, down, height - up, width, height));
        // A larger bubble gets a lower z. Here `expanded` plays no part in the depth, unlike in
        // the clamping branch above.
        position.z = -scale;
    }
    Place(position);
}

void OffscreenBubble::Place(Vector3 position)
{
    Ref<NuvroEngine::Transform> own = transform();
    Ref<NuvroEngine::Transform> parent = own->parent();
    // The component lookup happens once per enabling, not once per frame; OnEnable clears the
    // flag.
    if (!moverResolved)
    {
        moveParent = !(parent != nullptr && parent->GetComponent<BubbleContainer>() != nullptr);
        moverResolved = true;
    }
    // A bubble without a parent moves itself even though moveParent is true.
    Ref<NuvroEngine::Transform> moved = moveParent && parent != nullptr ? parent : own;
    moved->set_position(position);
}

void OffscreenBubble::OnDestroy()
{
    // Freezing first makes Show and Hide return early, so no new fade can start once the old ones
    // are killed.
    Freeze();
    // The fades step the sprites, which go with the bubble.
    if (showFade)
        showFade->Kill();
    if (hideFade)
        hideFade->Kill();
    showFade.reset();
    hideFade.reset();
}

void OffscreenBubble::Show()
{
    // This precedes the checks below on purpose of order: LateUpdate will not move a bubble whose
    // animator is off, so even a Show that starts no fade lets the position follow again.
    if (Ref<NuvroEngine::Animator> cached = animator; cached != nullptr)
        cached->set_enabled(true);
    if (frozen || sprite == nullptr || sprite->Sprite().Alpha() >= 0.99f || SceneLoader::IsLoading() || (showFade && showFade->IsActive()))
        return;
    // Two running fades would pull the same alpha in opposite directions, and the fade out would
    // end by switching the sprites off.
    if (hideFade)
        hideFade->Kill();
    hideFade.reset();
    // The sprites were deactivated by Awake or by the last fade out, so they must be active before
    // the alpha rises.
    SetSpriteActive(sprite, true);
    SetSpriteActive(tailSprite, true);
    showFade = Tweening::TweenHost::Manager().NewSequence();
    if (showFade)
    {
        showFade->Append(Tweening::Fade(sprite->Sprite(), 1.0f, kFadeSeconds));
        if (tailSprite != nullptr)
            showFade->Join(Tweening::Fade(tailSprite->Sprite(), 1.0f, kFadeSeconds));
        showFade->OnComplete([this] { showFade.reset(); });
    }
    // The extra renderers have no fade: they switch at once, here when the fade in begins and in
    // Hide when the fade out begins.
    for (const Ref<NuvroEngine::Renderer>& renderer : extraRenderers)
        if (renderer != nullptr)
            renderer->set_enabled(true);
}

void OffscreenBubble::Hide()
{
    // An alpha of 0.01 or less counts as hidden already, so Hide on a transparent bubble leaves
    // the sprites and the animator as they are.
    if (frozen || sprite == nullptr || sprite->Sprite().Alpha() <= 0.01f || SceneLoader::IsLoading() || (hideFade && hideFade->IsActive()))
        return;
    if (showFade)
        showFade->Kill();
    showFade.reset();
    hideFade = Tweening::TweenHost::Manager().NewSequence();
    if (hideFade)
    {
        hideFade->Append(Tweening::Fade(sprite->Sprite(), 0.0f, kFadeSeconds));
        if (tailSprite != nullptr)
            hideFade->Join(Tweening::Fade(tailSprite->Sprite(), 0.0f, kFadeSeconds));
        // Switching off waits for the end of the fade: deactivating the sprites earlier would cut
        // it short, and stopping the animator earlier would hold the position while the bubble is
        // still visible.
        hideFade->OnComplete([this] {
            hideFade.reset();
            SetSpriteActive(sprite, false);
            SetSpriteActive(tailSprite, false);
            if (animator != nullptr)
                animator->set_enabled(false);
        });
    }
    for (const Ref<NuvroEngine::Renderer>& renderer : extraRenderers)
        if (renderer != nullptr)
            renderer->set_enabled(false);
}

bool OffscreenBubble::Reading(const char* state)
{
    Ref<NuvroEngine::Animator> cached = Animator();
    // Without an animator this is false, so callers go on to PlayState, which then does nothing.
    return cached != nullptr && Core::AnimatorHelper::IsInState(cached, Text(state));
}

void OffscreenBubble::PlayState(const char* state)
{
    if (Ref<NuvroEngine::Animator> cached = Animator(); cached != nullptr)
        cached->Play(Text(state));
}

void OffscreenBubble::SetColliderSize(float size)
{
    if (tapCollider != nullptr)
        tapCollider->set_size(NuvroEngine::Vector2{size, size});
}

// Sent to the chosen bubble and to the others alike. The first branch collapses an expanded bubble
// that is chosen again, the second expands the chosen one, and the third collapses a bubble that
// was not chosen, without a sound. A null `selected` matches no bubble and so takes the third
// branch.
void OffscreenBubble::SetSelected(Ref<OffscreenBubble> selected, bool toggle, bool keepActive)
{
    const bool isThis = selected.Get() == this;
    // A bubble with hideWhenCollapsed collapses here only if it may be deactivated and is active
    // in the hierarchy, which its coroutine needs. Otherwise the call falls through to the expand
    // branch.
    if (isThis && expanded && toggle && (!hideWhenCollapsed || (!keepActive && gameObject()->activeInHierarchy())))
    {
        expanded = false;
        if (!Reading(kTapCollapseState))
            PlayState(kTapCollapseState);
        if (hideWhenCollapsed)
        {
            // Stopping first leaves at most one timer running. The routine is started by name so
            // that it can be stopped by name.
            StopCoroutine(Text(kDeactivateRoutine));
            StartCoroutine(Text(kDeactivateRoutine));
        }
        SetColliderSize(collapsedColliderSize);
        Core::PlayOneShotEffect(kTapSound);
    }
    else if (isThis)
    {
        expanded = true;
        if (hideWhenCollapsed)
        {
            // Undoes what DeactivateLater or the third branch did, and stops a pending timer that
            // would otherwise deactivate the freshly expanded bubble.
            if (tapCollider != nullptr)
                tapCollider->set_enabled(true);
            StopCoroutine(Text(kDeactivateRoutine));
            gameObject()->SetActive(true);
        }
        // Asking for either state again would restart an animation that is already playing or
        // finished.
        if (!Reading(kExpandState) && !Reading(kExpandedState))
            PlayState(kExpandState);
        SetColliderSize(expandedColliderSize);
        Core::PlayOneShotEffect(kTapSound);
    }
    else
    {
        expanded = false;
        if (!Reading(kCollapsedState))
            PlayState(kCollapsedState);
        if (hideWhenCollapsed && !keepActive)
        {
            // No timer here: a bubble that was not chosen goes at once, unless keepActive holds
            // it.
            if (tapCollider != nullptr)
                tapCollider->set_enabled(false);
            gameObject()->SetActive(false);
        }
        SetColliderSize(collapsedColliderSize);
    }
}

ScriptRuntime::IEnumerator OffscreenBubble::DeactivateLater()
{
    co_yield ScriptRuntime::New<NuvroEngine::WaitForSeconds>(kDeactivateSeconds);
    gameObject()->SetActive(false);
    // Deactivating the object ends its coroutines at their next wait, but the current step runs to
    // its end, so the collider is still switched off.
    if (tapCollider != nullptr)
        tapCollider->set_enabled(false);
}

ScriptRuntime::IEnumerator OffscreenBubble::EnableColliderLater()
{
    co_yield ScriptRuntime::New<NuvroEngine::WaitForSeconds>(kColliderPauseSeconds);
    if (tapCollider != nullptr)
        tapCollider->set_enabled(true);
}

ScriptRuntime::IEnumerator OffscreenBubble::UnblockMapInputLater()
{
    // The block outlasts the frame of the release and the next one ends it, so the map does not
    // take up the touch that the bubble has just handled.
    co_yield ScriptRuntime::New<NuvroEngine::WaitForEndOfFrame>();
    co_yield ScriptRuntime::New<NuvroEngine::WaitForEndOfFrame>();
    // Looked up again after the waits, since the context may have been removed in the meantime.
    if (IBubbleContext* context = IBubbleContext::Installed(); context != nullptr)
        context->SetMapInputBlocked(false);
}

void OffscreenBubble::OnDown()
{
    IBubbleContext* context = IBubbleContext::Installed();
    if (context == nullptr)
        return;
    if (context->Mode() == 0)
        context->MarkTouchConsumed(Ref<ScriptRuntime::Object>(this));
    // The map is blocked in every mode, while the touch is marked as consumed in mode 0 alone;
    // OnRelease mirrors both.
    context->SetMapInputBlocked(true);
}

void OffscreenBubble::OnClick()
{
    IBubbleContext* context = IBubbleContext::Installed();
    if (context == nullptr || !context->HasCameraController() || !context->AlternateView())
        return;
    if (context->Mode() == 0)
        context->SelectBubble(Ref<OffscreenBubble>(this), true, false);
    // Must follow SelectBubble, because the expand branch of SetSelected can switch the collider
    // on. The pause keeps a second tap out for 0.02 s.
    if (tapCollider != nullptr)
        tapCollider->set_enabled(false);
    // In mode 1 nothing here switches the collider back on.
    if (context->Mode() != 1)
        StartCoroutine(EnableColliderLater());
}

void OffscreenBubble::OnRelease()
{
    IBubbleContext* context = IBubbleContext::Installed();
    if (context == nullptr)
        return;
    if (context->Mode() == 0)
        context->ClearTouchConsumed();
    StartCoroutine(UnblockMapInputLater());
}
} // namespace Game::FrontEnd

namespace
{
// Reports the references inside the vector, which has no Field entry of its own. The visitor
// receives the address of each element, so the cast relies on a Ref being laid out as a single
// object pointer.
void TraverseOffscreenBubble(ScriptRuntime::Object* object, ScriptRuntime::ReferenceVisitor& visitor)
{
    auto* bubble = static_cast<Game::FrontEnd::OffscreenBubble*>(object);
    for (auto& renderer : bubble->extraRenderers)
        visitor.Visit(reinterpret_cast<ScriptRuntime::Object**>(&renderer));
}
} // namespace

// Has no members to register; Place finds the component by type on the parent.
NUVRO_SCRIPT_CLASS(Game::FrontEnd::BubbleContainer, NuvroEngine::NovaBehaviour, "Game.FrontEnd.dll", "Game.FrontEnd", "BubbleContainer")
{
}

NUVRO_SCRIPT_CLASS(Game::FrontEnd::OffscreenBubble, NuvroEngine::NovaBehaviour, "Game.FrontEnd.dll", "Game.FrontEnd", "OffscreenBubble")
{
    using Game::FrontEnd::OffscreenBubble;
    c.Field("sprite", &OffscreenBubble::sprite);
    c.Field("tailSprite", &OffscreenBubble::tailSprite);
    c.Field("worldCamera", &OffscreenBubble::worldCamera);
    c.Field("uiCamera", &OffscreenBubble::uiCamera);
    c.Field("target", &OffscreenBubble::target);
    c.Field("targetOffset", &OffscreenBubble::targetOffset);
    c.Field("distanceScaleFactor", &OffscreenBubble::distanceScaleFactor);
    c.Field("minScale", &OffscreenBubble::minScale);
    c.Field("maxScale", &OffscreenBubble::maxScale);
    c.Field("clampToScreen", &OffscreenBubble::clampToScreen);
    c.Field("followCentreLine", &OffscreenBubble::followCentreLine);
    c.Field("hideWhenOnScreen", &OffscreenBubble::hideWhenOnScreen);
    c.Field("hideAtMinScale", &OffscreenBubble::hideAtMinScale);
    c.Field("rotateTail", &OffscreenBubble::rotateTail);
    c.Field("visible", &OffscreenBubble::visible);
    c.Field("tailRenderer", &OffscreenBubble::tailRenderer);
    c.Field("hidden", &OffscreenBubble::hidden);
    c.Field("tailTipOffset", &OffscreenBubble::tailTipOffset);
    c.Field("frozen", &OffscreenBubble::frozen);
    c.Field("iconSprite", &OffscreenBubble::iconSprite);
    c.Field("uiItem", &OffscreenBubble::uiItem);
    c.Field("tapCollider", &OffscreenBubble::tapCollider);
    c.Field("expandedColliderSize", &OffscreenBubble::expandedColliderSize);
    c.Field("collapsedColliderSize", &OffscreenBubble::collapsedColliderSize);
    c.Field("moveParent", &OffscreenBubble::moveParent);
    c.Field("moverResolved", &OffscreenBubble::moverResolved);
    c.Field("cachedScreenWidth", &OffscreenBubble::cachedScreenWidth);
    c.Field("cachedScreenHeight", &OffscreenBubble::cachedScreenHeight);
    c.Field("hideWhenCollapsed", &OffscreenBubble::hideWhenCollapsed);
    c.Field("expanded", &OffscreenBubble::expanded);
    c.Field("animator", &OffscreenBubble::animator);
    c.Traverse(&TraverseOffscreenBubble);
    c.Method("ctor", &OffscreenBubble::ctor);
    c.Method("Awake", &OffscreenBubble::Awake);
    c.Method("Start", &OffscreenBubble::Start);
    c.Method("OnEnable", &OffscreenBubble::OnEnable);
    c.Method("OnDisable", &OffscreenBubble::OnDisable);
    c.Method("OnDestroy", &OffscreenBubble::OnDestroy);
    c.Method("OnApplicationPause", &OffscreenBubble::OnApplicationPause);
    c.Method("LateUpdate", &OffscreenBubble::LateUpdate);
    c.Method("Show", &OffscreenBubble::Show);
    c.Method("Hide", &OffscreenBubble::Hide);
    c.Method("Freeze", &OffscreenBubble::Freeze);
    c.Method("SetSelected", &OffscreenBubble::SetSelected);
    c.Method("OnDown", &OffscreenBubble::OnDown);
    c.Method("OnClick", &OffscreenBubble::OnClick);
    c.Method("OnRelease", &OffscreenBubble::OnRelease);
    c.Method("get_ScreenWidth", &OffscreenBubble::ScreenWidth);
    c.Method("get_ScreenHeight", &OffscreenBubble::ScreenHeight);
    c.Method("get_Animator", &OffscreenBubble::Animator);
    // The name must equal kDeactivateRoutine, since SetSelected starts and stops this routine by
    // that string.
    c.Method("DeactivateLater", &OffscreenBubble::DeactivateLater);
    c.Method("EnableColliderLater", &OffscreenBubble::EnableColliderLater);
}
