/*
 * Gives an object a bubble that points at it, taken from the object pool and hung under the game
 * camera. Enabling the anchor starts a routine that waits for the end of the frame and then runs
 * Init, which spawns the bubble, sets its sprites and applies a style. The style follows the
 * camera's view, and a mode that is not allowed hides the bubble. The installed bubble context
 * supplies view, mode and events. Two flags keep its handlers from being added twice, and the
 * initialised flag keeps Init from spawning a second bubble.
 */
#include "Game/FrontEnd/Bubbles/BubbleAnchor.h"

#include <algorithm>

#include "Game/Core/Helpers/AnimatorHelper.h"
#include "Game/Core/Services/ObjectPool.h"
#include "Game/Core/Ui/GameCamera.h"
#include "Game/FrontEnd/Bubbles/BubbleContext.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/Coroutines.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/Transform.h"

namespace Game::FrontEnd
{
using ScriptRuntime::Ref;

namespace
{
// A null string counts as empty, so callers need no null check before they convert the text.
bool IsEmpty(const Ref<System::String>& text)
{
    return text == nullptr || text->ToUtf8().empty();
}

// Gives an empty name both without a sprite and when the sprite has no current definition.
std::string CurrentSpriteName(const Ref<Sprite2DToolkit::SpriteComponent>& sprite)
{
    if (sprite == nullptr)
        return {};
    const Sprite2D::SpriteDefinition* definition = sprite->Sprite().CurrentDefinition();
    return definition != nullptr ? definition->name : std::string();
}
} // namespace

// The lower scale limit of 0.4 is also the base for expanded bubbles in the normal view, where it
// is doubled to 0.8 and so stays below the upper limit of 1.
void BubbleStyle::ctor()
{
    visible = true;
    clampToScreen = true;
    hideAtMinScale = true;
    distanceScaleFactor = 0.17f;
    minScale = 0.4f;
    maxScale = 1.0f;
}

// Each view gets a style object of its own, so a change to one does not show in the other.
void BubbleAnchor::ctor()
{
    spriteName = System::String::New("");
    tailSpriteName = System::String::New("");
    normalStyle = ScriptRuntime::New<BubbleStyle>();
    altViewStyle = ScriptRuntime::New<BubbleStyle>();
}

// On a repeated enable the bubble already exists and is shown again at once, except in the
// alternate view. The routine starts on every enable, because OnDisable has removed the clear
// handler; Init then returns early if the set-up is already done.
void BubbleAnchor::OnEnable()
{
    if (bubble != nullptr)
        bubble->visible = !(CameraController() != nullptr && cameraController->AlternateView());
    StartCoroutine(System::String::New(kDelayedInitRoutine));
}

ScriptRuntime::IEnumerator BubbleAnchor::DelayedInit()
{
    co_yield ScriptRuntime::New<NuvroEngine::WaitForEndOfFrame>();
    if (IBubbleContext* context = IBubbleContext::Installed(); context != nullptr && !m_ClearSubscribed)
    {
        // ReleaseBubble is added at most once per enable, and the flag lets OnDisable remove
        // exactly what was added.
        context->AddClearBubbles(IBubbleContext::Handler(this, &BubbleAnchor::ReleaseBubble));
        m_ClearSubscribed = true;
    }
    Init();
}

// Only hides the bubble, so that the next enable can show it again. The view handlers stay
// subscribed; they are removed in OnDestroy.
void BubbleAnchor::OnDisable()
{
    if (IBubbleContext* context = IBubbleContext::Installed(); context != nullptr && m_ClearSubscribed)
        context->RemoveClearBubbles(IBubbleContext::Handler(this, &BubbleAnchor::ReleaseBubble));
    m_ClearSubscribed = false;
    if (bubble != nullptr)
        bubble->visible = false;
}

// Read the controller through this method before using the field. The stored pointer is only
// compared with the installed context, not followed, so a controller that is gone is dropped
// without being touched.
IBubbleContext* BubbleAnchor::CameraController()
{
    // A controller that has gone with its scene since set-up is none.
    if (cameraController != nullptr && cameraController != IBubbleContext::Installed())
    {
        cameraController = nullptr;
        // The handlers went with the old controller. Clearing the flag lets a later Subscribe add
        // them to a new one.
        m_ViewSubscribed = false;
    }
    return cameraController;
}

// Does nothing without a live controller or when the wanted state is already reached, so repeated
// calls cannot add a handler twice. Both branches must name the same pairs: leaving the alternate
// view hides the sprites and entering it shows them.
void BubbleAnchor::Subscribe(bool subscribe)
{
    if (CameraController() == nullptr || subscribe == m_ViewSubscribed)
        return;
    if (subscribe)
    {
        cameraController->AddLeaveAlternateView(IBubbleContext::Handler(this, &BubbleAnchor::HideSprites));
        cameraController->AddEnterAlternateView(IBubbleContext::Handler(this, &BubbleAnchor::ShowSprites));
    }
    else
    {
        cameraController->RemoveLeaveAlternateView(IBubbleContext::Handler(this, &BubbleAnchor::HideSprites));
        cameraController->RemoveEnterAlternateView(IBubbleContext::Handler(this, &BubbleAnchor::ShowSprites));
    }
    m_ViewSubscribed = subscribe;
}

void BubbleAnchor::OnDestroy()
{
    // Comes before the initialised check, because Init subscribes before it spawns and may stop
    // there without setting the flag. It also needs the controller that is cleared below.
    Subscribe(false);
    if (!initialised)
        return;
    initialised = false;
    cameraController = nullptr;
    DestroyBubble();
}

void BubbleAnchor::DestroyBubble()
{
    if (bubble == nullptr)
        return;
    // The context must forget the bubble while the reference is still set, before the object is
    // destroyed.
    if (IBubbleContext* context = IBubbleContext::Installed(); context != nullptr)
        context->RemoveBubble(bubble);
    Ref<NuvroEngine::Transform> parent = bubble->transform()->parent();
    Ref<NuvroEngine::GameObject> holder = parent != nullptr ? parent->gameObject() : bubble->gameObject();
    NuvroEngine::Object::Destroy(holder.Get());
    bubble = nullptr;
}

// The flag is set only at the very end. If the prefab cannot be spawned or holds no bubble, it
// stays false, and the next call that shows, hides or changes the sprites tries again.
void BubbleAnchor::Init()
{
    if (initialised)
        return;
    IBubbleContext* context = IBubbleContext::Installed();
    if (context != nullptr && context->HasCameraController())
    {
        cameraController = context;
        // Subscribe ignores a repeat, so another attempt or a respawn does not add the handlers
        // twice.
        Subscribe(true);
    }
    Ref<NuvroEngine::GameObject> spawned = Core::ObjectPool::Spawn(System::String::New(kBubblePrefabPath), NuvroEngine::Vector3{0.0f, 0.0f, 0.0f});
    if (spawned == nullptr)
        return;
    // The argument includes inactive children, so a bubble that is switched off in the prefab is
    // found too.
    bubble = spawned->GetComponentInChildren<OffscreenBubble>(true);
    if (bubble == nullptr)
        return;
    bubble->target = transform();
    if (Ref<Core::GameCamera> gameCamera = Core::GameCamera::Instance(); gameCamera != nullptr)
    {
        Ref<NuvroEngine::Transform> parent = bubble->transform()->parent();
        // When the bubble has a parent, that parent is moved, so the bubble keeps its place within
        // it. The world position is kept through the move.
        Ref<NuvroEngine::Transform> moved = parent != nullptr ? parent : bubble->transform();
        moved->SetParent(gameCamera->transform(), true);
    }
    // An empty name keeps the body sprite the prefab came with, but the tail is still set to match
    // it.
    SetBodyAndTail(IsEmpty(spriteName) ? std::string() : spriteName->ToUtf8());
    bubble->targetOffset = targetOffset;
    if (context != nullptr && !context->ContainsBubble(bubble))
        context->AddBubble(bubble);
    if (untappable)
        SetColliderEnabled(false);
    // Must follow the sprite change, because the alternate style reads the body's current sprite
    // name to leave blank bubbles alone.
    ApplyStyle();
    initialised = true;
}

void BubbleAnchor::SetBodyAndTail(const std::string& name)
{
    if (bubble == nullptr || bubble->sprite == nullptr)
        return;
    // The body is set before the tail, since the tail's name may be derived from the body's
    // current sprite. The body is looked up in the anchor's collection, the tail in the collection
    // its sprite already has.
    Sprite2D::Sprite& body = bubble->sprite->Sprite();
    if (!name.empty())
        body.SetSprite(spriteCollection, name);
    if (bubble->tailSprite != nullptr)
    {
        const std::string tail = TailSpriteName();
        if (!tail.empty())
            bubble->tailSprite->Sprite().SetSprite(tail);
    }
}

// A tail name set on the anchor wins. Otherwise it is the body's current sprite name with the tail
// suffix added, or the suffix alone when there is no body sprite.
std::string BubbleAnchor::TailSpriteName()
{
    if (!IsEmpty(tailSpriteName))
        return tailSpriteName->ToUtf8();
    const std::string body = bubble != nullptr ? CurrentSpriteName(bubble->sprite) : std::string();
    return body + kTailSuffix;
}

// Also the handler for entering the alternate view. It switches the objects of body and tail and
// leaves the bubble's visible flag as it is.
void BubbleAnchor::ShowSprites()
{
    if (!initialised)
        Init();
    if (bubble == nullptr)
        return;
    if (bubble->sprite != nullptr)
        bubble->sprite->gameObject()->SetActive(true);
    if (bubble->tailSprite != nullptr)
        bubble->tailSprite->gameObject()->SetActive(true);
}

// Also the handler for leaving the alternate view. It may spawn the bubble first, so that the
// sprites are already hidden when it appears.
void BubbleAnchor::HideSprites()
{
    if (!initialised)
        Init();
    if (bubble == nullptr)
        return;
    if (bubble->sprite != nullptr)
        bubble->sprite->gameObject()->SetActive(false);
    if (bubble->tailSprite != nullptr)
        bubble->tailSprite->gameObject()->SetActive(false);
}

// An empty name keeps the body but still refreshes the tail. The anchor's spriteName is not
// changed, so RefreshSprites later brings back the configured sprite.
void BubbleAnchor::SetSprite(Ref<System::String> name)
{
    if (!initialised)
        Init();
    if (bubble == nullptr || bubble->sprite == nullptr)
        return;
    // The name is taken from the sprite's own collection, as a change by map code is.
    if (!IsEmpty(name))
        bubble->sprite->Sprite().SetSprite(name->ToUtf8());
    if (bubble->tailSprite != nullptr)
        bubble->tailSprite->Sprite().SetSprite(TailSpriteName());
}

void BubbleAnchor::SetSpriteAndShow(Ref<System::String> name)
{
    SetSprite(std::move(name));
    ShowSprites();
}

// Puts the configured sprite back after SetSprite. Unlike the set-up in Init, it looks the name up
// in the collection the sprite already has.
void BubbleAnchor::RefreshSprites()
{
    if (!initialised)
        Init();
    if (bubble == nullptr || bubble->sprite == nullptr)
        return;
    if (!IsEmpty(spriteName))
        bubble->sprite->Sprite().SetSprite(spriteName->ToUtf8());
    if (bubble->tailSprite != nullptr)
        bubble->tailSprite->Sprite().SetSprite(TailSpriteName());
}

void BubbleAnchor::Respawn()
{
    // Without clearing the flag Init would return at once and leave the anchor without a bubble.
    initialised = false;
    DestroyBubble();
    Init();
}

// The handler for the context's clear event. The initialised flag stays set, so the show and set
// methods do not spawn a new bubble afterwards; Respawn does.
void BubbleAnchor::ReleaseBubble()
{
    DestroyBubble();
}

void BubbleAnchor::SetColliderEnabled(bool enabled)
{
    if (bubble != nullptr && bubble->tapCollider != nullptr)
        bubble->tapCollider->set_enabled(enabled);
}

void BubbleAnchor::ApplyStyle()
{
    if (CameraController() != nullptr && cameraController->AlternateView())
        ApplyAltViewStyle();
    else
        ApplyNormalStyle();
}

// Needs a bubble, which both callers check first. Modes 0 and 1 always pass, as does every mode
// without a context; any other must be in allowedModes, so with an empty list mode 2 hides the
// bubble. A refusal has this side effect, and the caller then leaves the style alone.
bool BubbleAnchor::ModeAllows()
{
    IBubbleContext* context = IBubbleContext::Installed();
    if (context == nullptr)
        return true;
    const int32_t mode = context->Mode();
    if (mode == 0 || mode == 1 || std::find(allowedModes.begin(), allowedModes.end(), mode) != allowedModes.end())
        return true;
    bubble->visible = false;
    return false;
}

// Overwrites the bubble's settings, including visible, so adjustments for a single bubble have to
// come after it.
void BubbleAnchor::CopyStyle(const BubbleStyle& style)
{
    bubble->visible = style.visible;
    bubble->clampToScreen = style.clampToScreen;
    bubble->rotateTail = style.rotateTail;
    bubble->hideWhenOnScreen = style.hideWhenOnScreen;
    bubble->hideAtMinScale = style.hideAtMinScale;
    bubble->distanceScaleFactor = style.distanceScaleFactor;
    bubble->minScale = style.minScale;
    bubble->maxScale = style.maxScale;
}

// A bubble with the blank sprite keeps its present look, as does one whose anchor is inactive in
// the hierarchy.
void BubbleAnchor::ApplyAltViewStyle()
{
    if (bubble == nullptr || !gameObject()->activeInHierarchy() || CurrentSpriteName(bubble->sprite) == kBlankSpriteName)
        return;
    if (!ModeAllows())
        return;
    if (altViewStyle != nullptr)
        CopyStyle(*altViewStyle.Get());
    // An untappable anchor keeps the collider that Init switched off.
    if (!untappable)
        SetColliderEnabled(true);
    if (bubble->hideWhenCollapsed)
    {
        if (bubble->iconSprite != nullptr)
            bubble->iconSprite->Sprite().SetScale(Sprite2D::Vector3{kAltViewIconScale, kAltViewIconScale, 1.0f});
        // Turns the tail back to its unrotated position, undoing any angle it was left with.
        if (bubble->tailSprite != nullptr)
            bubble->tailSprite->transform()->set_localEulerAngles(NuvroEngine::Vector3{0.0f, 0.0f, 0.0f});
    }
    if (bubble->expanded)
        if (Ref<NuvroEngine::Animator> animator = bubble->Animator(); animator != nullptr)
            animator->Play(System::String::New(OffscreenBubble::kExpandState));
}

// Applied outside the alternate view or without a controller. It always switches the collider off,
// so a bubble takes taps only after the alternate style has enabled it.
void BubbleAnchor::ApplyNormalStyle()
{
    if (bubble == nullptr || !gameObject()->activeInHierarchy())
        return;
    if (!ModeAllows())
        return;
    if (normalStyle != nullptr)
    {
        CopyStyle(*normalStyle.Get());
        if (bubble->expanded)
        {
            // An expanded bubble shrinks less and does not vanish at its smallest: with the
            // default style the limit goes from 0.4 to 0.8. This has to follow CopyStyle, which
            // would overwrite both values.
            bubble->minScale = normalStyle->minScale * 2.0f;
            bubble->hideAtMinScale = false;
        }
    }
    SetColliderEnabled(false);
    if (bubble->hideWhenCollapsed && bubble->iconSprite != nullptr)
        bubble->iconSprite->Sprite().SetScale(Sprite2D::Vector3{1.0f, 1.0f, 1.0f});
    Ref<NuvroEngine::Animator> animator = bubble->Animator();
    if (animator == nullptr)
        return;
    auto inState = [&](const char* state) { return Core::AnimatorHelper::IsInState(animator, System::String::New(state)); };
    // A bubble that is appearing, expanding or expanded is sent into its collapse. If it is marked
    // expanded, the block below then plays the normal view's expanded state instead, so the order
    // of the two matters.
    if (inState(kAppearState) || inState(OffscreenBubble::kExpandedState) || inState(OffscreenBubble::kExpandState))
        animator->Play(System::String::New(OffscreenBubble::kTapCollapseState));
    if (bubble->expanded)
    {
        // The animator may have been switched off, and it has to be enabled for the state to play.
        animator->set_enabled(true);
        animator->Play(System::String::New(kNormalExpandedState));
    }
}
} // namespace Game::FrontEnd

NUVRO_SCRIPT_CLASS(Game::FrontEnd::BubbleStyle, ScriptRuntime::Object, "Game.FrontEnd.dll", "Game.FrontEnd", "BubbleStyle")
{
    using Game::FrontEnd::BubbleStyle;
    c.Field("visible", &BubbleStyle::visible);
    c.Field("clampToScreen", &BubbleStyle::clampToScreen);
    c.Field("rotateTail", &BubbleStyle::rotateTail);
    c.Field("hideWhenOnScreen", &BubbleStyle::hideWhenOnScreen);
    c.Field("hideAtMinScale", &BubbleStyle::hideAtMinScale);
    c.Field("distanceScaleFactor", &BubbleStyle::distanceScaleFactor);
    c.Field("minScale", &BubbleStyle::minScale);
    c.Field("maxScale", &BubbleStyle::maxScale);
    c.Method("ctor", &BubbleStyle::ctor);
}

NUVRO_SCRIPT_CLASS(Game::FrontEnd::BubbleAnchor, NuvroEngine::NovaBehaviour, "Game.FrontEnd.dll", "Game.FrontEnd", "BubbleAnchor")
{
    using Game::FrontEnd::BubbleAnchor;
    c.Field("spriteName", &BubbleAnchor::spriteName);
    c.Field("tailSpriteName", &BubbleAnchor::tailSpriteName);
    c.Field("untappable", &BubbleAnchor::untappable);
    c.Field("targetOffset", &BubbleAnchor::targetOffset);
    c.Field("normalStyle", &BubbleAnchor::normalStyle);
    c.Field("altViewStyle", &BubbleAnchor::altViewStyle);
    c.Field("initialised", &BubbleAnchor::initialised);
    c.Field("bubble", &BubbleAnchor::bubble);
    c.Method("ctor", &BubbleAnchor::ctor);
    c.Method("OnEnable", &BubbleAnchor::OnEnable);
    c.Method("Start", &BubbleAnchor::Start);
    c.Method("OnDisable", &BubbleAnchor::OnDisable);
    c.Method("OnDestroy", &BubbleAnchor::OnDestroy);
    // OnEnable starts its routine by name and not by a direct call, so the routine has to be
    // registered here.
    c.Method("DelayedInit", &BubbleAnchor::DelayedInit);
    c.Method("Init", &BubbleAnchor::Init);
    // The two getters are registered in the get_ form of script properties, which differs from
    // their C++ names.
    c.Method("get_Bubble", &BubbleAnchor::Bubble);
    c.Method("get_Initialised", &BubbleAnchor::Initialised);
    c.Method("ShowSprites", &BubbleAnchor::ShowSprites);
    c.Method("HideSprites", &BubbleAnchor::HideSprites);
    c.Method("SetSprite", &BubbleAnchor::SetSprite);
    c.Method("SetSpriteAndShow", &BubbleAnchor::SetSpriteAndShow);
    c.Method("RefreshSprites", &BubbleAnchor::RefreshSprites);
    c.Method("Respawn", &BubbleAnchor::Respawn);
    c.Method("ReleaseBubble", &BubbleAnchor::ReleaseBubble);
    c.Method("ApplyStyle", &BubbleAnchor::ApplyStyle);
}
