#pragma once
// Switches an object off while its owner is outside the district map camera's view and
// on again when it comes back. Checks are spread over the frames: each culler takes a
// slot (0 to 18, then 2 to 18 again and again) and checks when slot x 0.016 s of game time
// have passed since its last check, four times less often while it is far outside (beyond
// six times the visible band). A target that other code activates while it is hidden stays
// active and counts as visible.

#include <cstdint>

#include "ScriptApi/CoreModule/Camera.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/MathValueTypes.h"
#include "ScriptApi/CoreModule/NovaBehaviour.h"

namespace Game::FrontEnd
{
class ViewportCuller : public NuvroEngine::NovaBehaviour
{
public:
    static constexpr int32_t kLastSlot = 18;
    static constexpr int32_t kWrapSlot = 2;
    static constexpr float kSlotSeconds = 0.016f;
    static constexpr float kFarBand = 6.0f;
    static constexpr float kFarFactor = 4.0f;

    // The slot the counter hands out next, moving it on (0 to 18, then 2 to 18 again).
    static int32_t TakeSlot(int32_t& nextSlot);
    // Whether a check is due: more than factor x slot x 0.016 s since the last one.
    static bool CheckDue(float now, float lastCheckTime, float intervalFactor, int32_t slot);
    static int32_t NextSlot();
    static void ResetStatics();
    // The factor of the check interval for a viewport point and band: 1 near, 4 far.
    static float IntervalFactorFor(NuvroEngine::Vector3 viewportPoint, NuvroEngine::Vector2 range);
    static bool IsInside(NuvroEngine::Vector3 viewportPoint, NuvroEngine::Vector2 range);

    void ctor();
    void Awake();
    void Update();
    // The map camera, looked up on first use.
    ScriptRuntime::Ref<NuvroEngine::Camera> ViewCamera();

    NuvroEngine::Vector2 viewportRange;
    int32_t slot;
    bool hidden;
    float lastCheckTime;
    float intervalFactor;
    ScriptRuntime::Ref<NuvroEngine::GameObject> target;
    ScriptRuntime::Ref<NuvroEngine::Camera> viewCamera;
};
} // namespace Game::FrontEnd
