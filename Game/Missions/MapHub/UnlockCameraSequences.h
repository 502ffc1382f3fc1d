#pragma once
// Two map sequences the mission tracker's unlock texts start. The camera pan knows seven
// texts, each with a target: it saves the day under the text, takes control, flies the
// camera to the target in the cinema frame, plays its sound, raises the text with a suffix
// for the unlock markers and gives control back. The tour knows one text: it visits five
// stops raising a text at each, shows and animates its focus, moves the camera rig and is
// remembered, so that a later map start shows its end at once.

#include <cstdint>

#include "Platform/ScriptRuntime/ScriptCoroutine.h"
#include "ScriptApi/AnimationModule/Animator.h"
#include "ScriptApi/CoreModule/NovaBehaviour.h"

namespace Game::Missions
{
class UnlockCameraPan : public NuvroEngine::NovaBehaviour
{
public:
    using ObjectArray = ScriptRuntime::Array<ScriptRuntime::Ref<NuvroEngine::GameObject>>;

    static constexpr const char* kTexts[] = {"PanHarbour", "PanMarket", "PanPark", "PanTower", "PanBridge", "PanStation", "PanCastle"};
    static constexpr const char* kSuffix = "Shown";
    static constexpr const char* kSound = "map_unlock_pan";
    static constexpr float kFlySeconds = 0.9f;
    static constexpr float kSoundSeconds = 0.1f;
    static constexpr float kHoldSeconds = 2.0f;
    static constexpr const char* kMissingTargetLog = "UnlockCameraPan: no target for text ";

    ScriptRuntime::IEnumerator Start() { return StartUp(); }
    void OnDestroy() { Unsubscribe(); }
    ScriptRuntime::IEnumerator StartUp();
    void Unsubscribe();
    void OnText(ScriptRuntime::Ref<System::String> text);
    ScriptRuntime::IEnumerator Pan(int32_t index, ScriptRuntime::Ref<System::String> text);

    ScriptRuntime::Ref<ObjectArray> targets;
};

class MapTour : public NuvroEngine::NovaBehaviour
{
public:
    using ObjectArray = ScriptRuntime::Array<ScriptRuntime::Ref<NuvroEngine::GameObject>>;

    static constexpr int32_t kStops = 5;
    // The tour's text, its save key and the name of its coroutine.
    static constexpr const char* kTourText = "Tour";
    static constexpr const char* kFirstText = "TourBegins";
    static constexpr const char* kStopTexts[kStops] = {"TourStop0", "TourStop1", "TourStop2", "TourStop3", "TourStop4"};
    static constexpr const char* kClosingText = "TourEnds";
    static constexpr const char* kSound = "map_tour";
    static constexpr const char* kStopState = "StopShown";
    static constexpr const char* kFocusState = "FocusShown";
    static constexpr const char* kFocusEntryState = "FocusEnter";
    static constexpr const char* kSettleRoutine = "SettleFocus";
    // The finished mission that counts the tour as seen.
    static constexpr int32_t kSeenWithMission = 16;
    static constexpr NuvroEngine::Vector3 kRigOffset{0.0f, 0.4f, -4.0f};

    ScriptRuntime::IEnumerator Start() { return StartUp(); }
    void OnDestroy() { Unsubscribe(); }
    ScriptRuntime::IEnumerator StartUp();
    void Unsubscribe();
    void OnText(ScriptRuntime::Ref<System::String> text);
    void Restore();
    ScriptRuntime::IEnumerator SettleFocus();
    ScriptRuntime::IEnumerator Tour();
    static NuvroEngine::Vector3 GetCameraOffset();
    static void SetCameraOffset(NuvroEngine::Vector3 offset);

    ScriptRuntime::Ref<ObjectArray> stops;
    ScriptRuntime::Ref<NuvroEngine::GameObject> focus;
    ScriptRuntime::Ref<NuvroEngine::GameObject> revealed;
    ScriptRuntime::Ref<NuvroEngine::Animator> focusAnimator;
};
} // namespace Game::Missions
