#pragma once
// The daily reward calendar: a pop-up of slots that fill one per completed day's set of
// daily missions, the newest one granting the reward its slot's configuration entry
// names; after the fifth day the calendar starts again from the first. Shown by another
// screen it leaves the map's HUD alone; shown by itself it hides the HUD until it closes.
//
// The reveal routine waits, frame by frame, until nothing else holds the screen (a
// transition, a dialogue, the map hub's busy screen, the HUD's panel, the map's pop-up
// bars), opens the panel with its glow, sets every slot's state and labels, and on a
// granting run plays the newest slot's fill, waits half a second and grants its reward.

#include <cstdint>

#include "Game/Core/Helpers/AnimatorHelper.h"
#include "Game/Map/MapEvent.h"
#include "Game/Toolkits/Sprite2D/ToolkitComponents.h"
#include "Game/Toolkits/Sprite2D/ToolkitPartComponents.h"
#include "Platform/ScriptRuntime/ScriptCoroutine.h"
#include "ScriptApi/AnimationModule/Animator.h"
#include "ScriptApi/AudioModule/AudioClip.h"
#include "ScriptApi/CoreModule/NovaBehaviour.h"

namespace Game::Map
{
class DailyRewardSlot : public ScriptRuntime::Object
{
public:
    ScriptRuntime::Ref<NuvroEngine::Animator> Animator;
    ScriptRuntime::Ref<Sprite2DToolkit::TextMeshComponent> AmountLabel;
    ScriptRuntime::Ref<Sprite2DToolkit::TextMeshComponent> DayLabel;
    ScriptRuntime::Ref<System::String> IdleState;
    ScriptRuntime::Ref<System::String> FilledState;
    ScriptRuntime::Ref<System::String> FillState;
};

class DailyRewardPopup : public NuvroEngine::NovaBehaviour
{
public:
    static constexpr const char* kClosedState = "CalendarClosed";
    static constexpr const char* kOpenState = "CalendarOpen";
    static constexpr const char* kCompletionMarker = "CalendarFinished";
    static constexpr const char* kRevealLogText = "DailyRewardPopup: reveal";
    static constexpr const char* kOpenLogText = "DailyRewardPopup: open";
    static constexpr const char* kCloseLogText = "DailyRewardPopup: close";
    static constexpr const char* kReopenLogText = "DailyRewardPopup: reopen";
    static constexpr const char* kAmountPlaceholder = "?";
    static constexpr const char* kDayLabelKey = "daily_reward_day";
    static constexpr const char* kAchievementId = "daily_reward_calendar";
    static constexpr int32_t kDaysPerCycle = 5;
    static constexpr int32_t kSoundPriority = 128;
    static constexpr float kGlowSeconds = 0.1625f;
    static constexpr float kGlowCloseDelay = 0.55f;
    static constexpr float kRewardDelay = 0.5f;
    static constexpr int kLinearEase = 1;

    static ScriptRuntime::Ref<DailyRewardPopup> Instance();
    static void ResetStatics();

    void add_Finished(const MapEvent<>::Handler& handler) { m_Finished.Add(handler); }
    void remove_Finished(const MapEvent<>::Handler& handler) { m_Finished.Remove(handler); }

    void Show(bool keepHud, bool grantNewDay);
    void Close();
    void SnapClosed();
    void Reopen();
    void StartGrantRoutine();
    void OnAnimationEvent(ScriptRuntime::Ref<NuvroEngine::AnimationEvent> animationEvent);
    // The slots shown filled for a run: the test override, else the completed sets of the
    // current cycle (a full cycle shows five when granting, or when the last completed set
    // was made the same day as the current one).
    int32_t FilledCount(bool grantNewDay) const;
    bool GetTestDayOverride() const { return TestDayOverride; }
    void SetTestDayOverride(bool value) { TestDayOverride = value; }
    int32_t GetTestDayCount() const { return TestDayCount; }
    void SetTestDayCount(int32_t value) { TestDayCount = value; }
#if NUVRO_DEVELOPMENT_TOOLS
    // Development operations on the override: the next day (wrapping after the
    // configuration's entries) shown with a grant, or back to the real count.
    void DebugNextDay();
    void DebugResetDay();
#endif

    void Awake();
    void Start();
    void Update();
    void OnDestroy();

    MapEvent<> m_Finished;
    ScriptRuntime::Ref<NuvroEngine::Animator> PanelAnimator;
    ScriptRuntime::Ref<NuvroEngine::Component> GlowRoot;
    ScriptRuntime::Ref<Game::Core::AnimatorHelper> AnimatorHelper;
    ScriptRuntime::Ref<Sprite2DToolkit::UIItemComponent> ShowButton;
    ScriptRuntime::Ref<ScriptRuntime::Array<ScriptRuntime::Ref<DailyRewardSlot>>> Slots;
    ScriptRuntime::Ref<NuvroEngine::AudioClip> OpenClip;
    ScriptRuntime::Ref<NuvroEngine::AudioClip> CloseClip;
    ScriptRuntime::Ref<NuvroEngine::AudioClip> FillClip;
    ScriptRuntime::Ref<NuvroEngine::AudioClip> RewardClip;
    ScriptRuntime::Ref<Sprite2DToolkit::UIItemComponent> CloseButtonA;
    ScriptRuntime::Ref<Sprite2DToolkit::UIItemComponent> CloseButtonB;
    ScriptRuntime::Ref<ScriptRuntime::Array<ScriptRuntime::Ref<Sprite2DToolkit::SpriteComponent>>> GlowSprites;
    ScriptRuntime::Ref<Sprite2DToolkit::SpriteComponent> ShowButtonSprite;
    bool KeepHud;
    bool TestDayOverride;
    int32_t TestDayCount;
    // The slot filling in a granting run, none otherwise.
    ScriptRuntime::Ref<DailyRewardSlot> FillingSlot;

private:
    ScriptRuntime::IEnumerator RevealRoutine(bool grantNewDay);
    ScriptRuntime::IEnumerator WaitAndGrantRoutine();
    bool ScreenIsFree() const;
    void SetMapHudShown(bool shown);
    void SetShowButtonEnabled(bool enabled);
    void OnPlayerDataChanged() { Reopen(); }
    void OnDailySetCompleted() { StartGrantRoutine(); }
    static void PlaySound(const ScriptRuntime::Ref<NuvroEngine::AudioClip>& clip);

    int m_ShowHandler;
    int m_CloseHandlerA;
    int m_CloseHandlerB;
};
} // namespace Game::Map
