/*
 * Spreads the cost of per-object work over time by testing at intervals whether an object is in
 * view of the camera. Each throttled component takes a slot in Awake, and the slot scales its wait
 * between checks, so objects do not all test in the same frame. A check stores its time, projects
 * the object's position into the viewport and sets the rate for the next wait. One component uses
 * the result to skip writing a texture offset, another to switch its animator off and on, while a
 * third writes its offset on every update with no check.
 */
#include "Game/Map/Throttling/VisibilityThrottling.h"

#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/Application.h"
#include "ScriptApi/CoreModule/Coroutines.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/Material.h"
#include "ScriptApi/CoreModule/TimeAndSystemInfo.h"
#include "ScriptApi/CoreModule/Transform.h"

namespace Game::Map
{
using ScriptRuntime::Ref;

namespace
{
// Each class's slot counter, with the run of the script runtime it belongs to.
int32_t s_OffsetSlotCounter = 0;
uint64_t s_OffsetSlotGeneration = 0;
// Counted apart from the offset slots, so creating objects of one class does not shift the slots
// handed out to the other.
int32_t s_AnimatorSlotCounter = 0;
uint64_t s_AnimatorSlotGeneration = 0;

// Viewport coordinates run from 0 to 1 across the screen, so this range adds a margin of half a
// screen on every side.
constexpr NuvroEngine::Vector2 kDefaultViewportRange{-0.5f, 1.5f};

void SetOffset(const Ref<NuvroEngine::Material>& material, float x, float y)
{
    material->SetTextureOffset(System::String::New(VisibleTextureOffset::kTextureProperty), NuvroEngine::Vector2{x, y});
}
} // namespace

// Hands out the current count and then advances it. After kLastSlot has been given out, counting
// resumes at kFirstCycledSlot rather than at 0, so slots repeat once enough objects exist.
int32_t VisibilityCheck::TakeSlot(int32_t& counter, uint64_t& generation)
{
    // The counters are native statics and outlive a restart of the script runtime within one
    // process. A changed generation marks such a restart, and counting begins again at 0.
    if (generation != ScriptRuntime::RuntimeGeneration())
    {
        counter = 0;
        generation = ScriptRuntime::RuntimeGeneration();
    }
    const int32_t slot = counter;
    if (++counter > kLastSlot)
        counter = kFirstCycledSlot;
    return slot;
}

// The wait is the product of rate, slot and kSlotSeconds: slot 3 at rate 1 waits more than 3 *
// kSlotSeconds. Slot 0 gives a wait of zero, so it is due as soon as time has moved past the last
// check.
bool VisibilityCheck::IsDue(float lastCheckTime, float checkRate, int32_t slot)
{
    return NuvroEngine::Time::time() - lastCheckTime > checkRate * static_cast<float>(slot) * kSlotSeconds;
}

// Returns whether the point lies inside the range, bounds included, and always overwrites
// checkRate. With a range of -0.5 to 1.5, a point at (1.2, 0.4) is visible and one at (1.6, 0.4)
// is not.
bool VisibilityCheck::IsVisible(NuvroEngine::Camera& camera, NuvroEngine::Vector3 position, NuvroEngine::Vector2 range, float slowRate, float& checkRate)
{
    const NuvroEngine::Vector3 v = camera.WorldToViewportPoint(position);
    // The wider band is the range multiplied about zero. A point outside the range but within this
    // band keeps the rate of 1, so an object near the edge is noticed sooner than a distant one.
    const float farLower = kFarFactor * range.x;
    const float farUpper = kFarFactor * range.y;
    checkRate = 1.0f;
    if (v.x < farLower || v.x > farUpper || v.y < farLower || v.y > farUpper)
        checkRate = slowRate;
    return range.x <= v.x && v.x <= range.y && range.x <= v.y && v.y <= range.y;
}

void VisibleTextureOffset::ResetStatics()
{
    s_OffsetSlotCounter = 0;
    // Storing the current generation with the zeroed counter keeps the next TakeSlot from seeing a
    // restart and clearing it again.
    s_OffsetSlotGeneration = ScriptRuntime::RuntimeGeneration();
}

void VisibleTextureOffset::ctor()
{
    viewportRange = kDefaultViewportRange;
    checkRate = 1.0f;
}

void VisibleTextureOffset::Awake()
{
    if (targetRenderer == nullptr)
        targetRenderer = GetComponent<NuvroEngine::Renderer>();
    updateSlot = VisibilityCheck::TakeSlot(s_OffsetSlotCounter, s_OffsetSlotGeneration);
}

// Looks the context up on first need and keeps it; while none exists, each call tries again and
// may return null.
Ref<GameContext> VisibleTextureOffset::FindContext()
{
    if (context == nullptr)
        context = GameContext::Instance();
    return context;
}

void VisibleTextureOffset::OnEnable()
{
    if (Ref<GameContext> found = FindContext(); found != nullptr && found->TouchCamera != nullptr)
        found->TouchCamera->add_Changed(TouchCameraController::ChangeHandler(this, &VisibleTextureOffset::OnCameraChanged));
}

void VisibleTextureOffset::OnDisable()
{
    // The handler is built anew here, so removal depends on it matching the one added in OnEnable
    // by object and method.
    if (Ref<GameContext> found = FindContext(); found != nullptr && found->TouchCamera != nullptr)
        found->TouchCamera->remove_Changed(TouchCameraController::ChangeHandler(this, &VisibleTextureOffset::OnCameraChanged));
}

void VisibleTextureOffset::OnCameraChanged()
{
    // Stopping the running routine first restarts the full kForceSeconds. Otherwise an older
    // routine would clear forceUpdate while a later camera change still needs it.
    StopCoroutine(System::String::New(kForceUpdateRoutine));
    StartCoroutine(System::String::New(kForceUpdateRoutine));
}

ScriptRuntime::IEnumerator VisibleTextureOffset::ForceUpdateRoutine()
{
    forceUpdate = true;
    co_yield ScriptRuntime::New<NuvroEngine::WaitForSeconds>(kForceSeconds);
    forceUpdate = false;
}

void VisibleTextureOffset::Apply()
{
    if (targetRenderer != nullptr)
        SetOffset(targetRenderer->material(), offsetX, offsetY);
}

// Without a context, or with alwaysUpdate set, the offset is written every frame and no check is
// made. Otherwise the result of the last check stands in hidden until the next one is due.
void VisibleTextureOffset::LateUpdate()
{
    Ref<GameContext> found = FindContext();
    if (found == nullptr || alwaysUpdate)
    {
        Apply();
        return;
    }
    if (viewCamera == nullptr && found->TouchCamera != nullptr)
        viewCamera = found->TouchCamera->ViewCamera();
    if (VisibilityCheck::IsDue(lastCheckTime, checkRate, updateSlot))
    {
        // Set before the camera test, so a missing camera raises the exception once per interval
        // and not on every frame.
        lastCheckTime = NuvroEngine::Time::time();
        if (viewCamera == nullptr)
            ScriptRuntime::ThrowNullReferenceException();
        hidden = !VisibilityCheck::IsVisible(*viewCamera, transform()->position(), viewportRange, kSlowCheckRate, checkRate);
    }
    // forceUpdate overrides a hidden result that may be out of date after the camera has changed.
    if (!hidden || forceUpdate)
        Apply();
}

void TextureOffsetApplier::Awake()
{
    if (targetRenderer == nullptr)
        targetRenderer = GetComponent<NuvroEngine::Renderer>();
}

void TextureOffsetApplier::Update()
{
    if (targetRenderer == nullptr)
        return;
    // Outside play mode the shared material is written, in play mode the one from material().
    SetOffset(NuvroEngine::Application::isPlaying() ? targetRenderer->material() : targetRenderer->sharedMaterial(), offsetX, offsetY);
}

void OffscreenAnimatorDisabler::ResetStatics()
{
    s_AnimatorSlotCounter = 0;
    s_AnimatorSlotGeneration = ScriptRuntime::RuntimeGeneration();
}

void OffscreenAnimatorDisabler::ctor()
{
    viewportRange = kDefaultViewportRange;
    checkRate = 1.0f;
}

void OffscreenAnimatorDisabler::Awake()
{
    updateSlot = VisibilityCheck::TakeSlot(s_AnimatorSlotCounter, s_AnimatorSlotGeneration);
}

void OffscreenAnimatorDisabler::Update()
{
    if (!VisibilityCheck::IsDue(lastCheckTime, checkRate, updateSlot))
        return;
    lastCheckTime = NuvroEngine::Time::time();
    if (viewCamera == nullptr)
    {
        Ref<GameContext> found = GameContext::Instance();
        // The main camera serves only when there is no context. A context without a TouchCamera
        // yields null, which leads to the exception below.
        viewCamera = found != nullptr ? (found->TouchCamera != nullptr ? found->TouchCamera->ViewCamera() : nullptr) : NuvroEngine::Camera::main();
    }
    if (viewCamera == nullptr)
        ScriptRuntime::ThrowNullReferenceException();
    if (animator == nullptr)
        animator = GetComponent<NuvroEngine::Animator>();
    const bool visible = VisibilityCheck::IsVisible(*viewCamera, transform()->position(), viewportRange, kSlowCheckRate, checkRate);
    // The animator is touched only when visibility and culled disagree, not on each check.
    if (visible && culled)
    {
        culled = false;
        if (animator != nullptr)
            animator->set_enabled(true);
    }
    else if (!visible && !culled)
    {
        culled = true;
        if (animator != nullptr)
            animator->set_enabled(false);
    }
    if (animator == nullptr)
        ScriptRuntime::ThrowNullReferenceException();
    const bool enabled = animator->enabled();
    // Something else switched the animator on while it was culled. Clearing the flag lets the next
    // check that finds the object out of view switch it off again; left set, the branch above
    // would be skipped.
    if (culled && enabled)
        culled = false;
    // An animator switched off by anything counts as culled, so that the next check that
    // finds the object visible switches it on again.
    if (!enabled)
        culled = true;
}
} // namespace Game::Map

NUVRO_SCRIPT_CLASS(Game::Map::VisibleTextureOffset, NuvroEngine::NovaBehaviour, "Game.Map.dll", "Game.Map", "VisibleTextureOffset")
{
    using Game::Map::VisibleTextureOffset;
    c.Field("offsetX", &VisibleTextureOffset::offsetX);
    c.Field("offsetY", &VisibleTextureOffset::offsetY);
    c.Field("targetRenderer", &VisibleTextureOffset::targetRenderer);
    c.Field("viewportRange", &VisibleTextureOffset::viewportRange);
    c.Field("updateSlot", &VisibleTextureOffset::updateSlot);
    c.Field("hidden", &VisibleTextureOffset::hidden);
    c.Field("forceUpdate", &VisibleTextureOffset::forceUpdate);
    c.Field("lastCheckTime", &VisibleTextureOffset::lastCheckTime);
    c.Field("checkRate", &VisibleTextureOffset::checkRate);
    c.Field("alwaysUpdate", &VisibleTextureOffset::alwaysUpdate);
    c.Field("context", &VisibleTextureOffset::context);
    c.Field("viewCamera", &VisibleTextureOffset::viewCamera);
    c.Method("Awake", &VisibleTextureOffset::Awake);
    c.Method("OnEnable", &VisibleTextureOffset::OnEnable);
    c.Method("OnDisable", &VisibleTextureOffset::OnDisable);
    c.Method("LateUpdate", &VisibleTextureOffset::LateUpdate);
    c.Method("OnCameraChanged", &VisibleTextureOffset::OnCameraChanged);
    // OnCameraChanged starts this routine by name, so the name registered here has to agree with
    // kForceUpdateRoutine.
    c.Method("ForceUpdateRoutine", &VisibleTextureOffset::ForceUpdateRoutine);
}

NUVRO_SCRIPT_CLASS(Game::Map::TextureOffsetApplier, NuvroEngine::NovaBehaviour, "Game.Map.dll", "Game.Map", "TextureOffsetApplier")
{
    using Game::Map::TextureOffsetApplier;
    c.Field("offsetX", &TextureOffsetApplier::offsetX);
    c.Field("offsetY", &TextureOffsetApplier::offsetY);
    c.Field("targetRenderer", &TextureOffsetApplier::targetRenderer);
    c.Method("Awake", &TextureOffsetApplier::Awake);
    c.Method("Update", &TextureOffsetApplier::Update);
}

NUVRO_SCRIPT_CLASS(Game::Map::OffscreenAnimatorDisabler, NuvroEngine::NovaBehaviour, "Game.Map.dll", "Game.Map", "OffscreenAnimatorDisabler")
{
    using Game::Map::OffscreenAnimatorDisabler;
    c.Field("viewportRange", &OffscreenAnimatorDisabler::viewportRange);
    c.Field("updateSlot", &OffscreenAnimatorDisabler::updateSlot);
    c.Field("culled", &OffscreenAnimatorDisabler::culled);
    c.Field("lastCheckTime", &OffscreenAnimatorDisabler::lastCheckTime);
    c.Field("checkRate", &OffscreenAnimatorDisabler::checkRate);
    c.Field("animator", &OffscreenAnimatorDisabler::animator);
    c.Field("viewCamera", &OffscreenAnimatorDisabler::viewCamera);
    c.Method("Awake", &OffscreenAnimatorDisabler::Awake);
    c.Method("Update", &OffscreenAnimatorDisabler::Update);
}
