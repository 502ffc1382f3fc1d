#pragma once
// Decorations of the district map that work only while they are on screen, testing their
// visibility at a staggered, reduced rate. Each of the two testing classes hands out
// update slots from a counter of its own: the first two components get slots 0 and 1
// (checked every frame), later ones cycle through 2 to 18. A component checks when more
// than checkRate x slot x 0.016 seconds of game time have passed since its last check;
// an object far outside the view (six times the band) slows its own checks down.
//
// The visible band is viewportRange in viewport coordinates on both axes, bounds
// included; the depth is not tested, so an object behind the camera counts as visible.

#include <cstdint>

#include "Game/Map/GameContext.h"
#include "Platform/ScriptRuntime/ScriptCoroutine.h"
#include "ScriptApi/AnimationModule/Animator.h"
#include "ScriptApi/CoreModule/Camera.h"
#include "ScriptApi/CoreModule/NovaBehaviour.h"
#include "ScriptApi/CoreModule/Renderer.h"

namespace Game::Map
{
// The slot counter and the check shared by the two visibility-testing classes.
struct VisibilityCheck
{
    static constexpr int32_t kLastSlot = 18;
    static constexpr int32_t kFirstCycledSlot = 2;
    static constexpr float kSlotSeconds = 0.016f;
    static constexpr float kFarFactor = 6.0f;

    // The next slot of the counter (0 at the start of a run of the script runtime).
    static int32_t TakeSlot(int32_t& counter, uint64_t& generation);
    static bool IsDue(float lastCheckTime, float checkRate, int32_t slot);
    // Checks the position's viewport point against the band; sets checkRate to the slow
    // rate when the point lies far outside it, else to 1.
    static bool IsVisible(NuvroEngine::Camera& camera, NuvroEngine::Vector3 position, NuvroEngine::Vector2 range, float slowRate, float& checkRate);
};

// Pushes a texture offset that the object's animation drives into its renderer's material
// while the object is visible, and for one second after the touch camera moves.
class VisibleTextureOffset : public NuvroEngine::NovaBehaviour
{
public:
    static constexpr const char* kTextureProperty = "_MainTex";
    static constexpr const char* kForceUpdateRoutine = "ForceUpdateRoutine";
    static constexpr float kSlowCheckRate = 3.0f;
    static constexpr float kForceSeconds = 1.0f;

    static void ResetStatics();

    void ctor();
    void Awake();
    void OnEnable();
    void OnDisable();
    void LateUpdate();
    void OnCameraChanged();
    ScriptRuntime::IEnumerator ForceUpdateRoutine();

    float offsetX;
    float offsetY;
    // Taken from the own game object at set-up when not set.
    ScriptRuntime::Ref<NuvroEngine::Renderer> targetRenderer;
    NuvroEngine::Vector2 viewportRange;
    int32_t updateSlot;
    bool hidden;
    bool forceUpdate;
    float lastCheckTime;
    float checkRate;
    bool alwaysUpdate;
    ScriptRuntime::Ref<GameContext> context;
    ScriptRuntime::Ref<NuvroEngine::Camera> viewCamera;

private:
    void Apply();
    ScriptRuntime::Ref<GameContext> FindContext();
};

// Pushes the offset every frame without a visibility test: the renderer's own material
// while the application plays, its shared one otherwise (the component also runs in the
// editor).
class TextureOffsetApplier : public NuvroEngine::NovaBehaviour
{
public:
    void Awake();
    void Update();

    float offsetX;
    float offsetY;
    ScriptRuntime::Ref<NuvroEngine::Renderer> targetRenderer;
};

// Switches its object's animator off while the object is outside the view and on again
// when it comes back; a visible object whose animator something else switched off is
// switched on at the next check.
class OffscreenAnimatorDisabler : public NuvroEngine::NovaBehaviour
{
public:
    static constexpr float kSlowCheckRate = 5.0f;

    static void ResetStatics();

    void ctor();
    void Awake();
    void Update();

    NuvroEngine::Vector2 viewportRange;
    int32_t updateSlot;
    bool culled;
    float lastCheckTime;
    float checkRate;
    ScriptRuntime::Ref<NuvroEngine::Animator> animator;
    ScriptRuntime::Ref<NuvroEngine::Camera> viewCamera;
};
} // namespace Game::Map
