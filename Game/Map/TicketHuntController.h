#pragma once
// The district map's ticket hunt: while a hunt runs, the map's nodes leave their music,
// their conversations and their stops to it. Current is the scene's hunt controller
// (none without one); IsHuntRunning answers whether there is one and it runs. BeginHunt
// plays the intro (the display and map buttons away, the overview, the tickets and
// pickups placed and revealed, 3-2-1) and the hunt starts once the camera has settled on
// the close shot again. Then the controller counts the time left down each frame: tickets
// add to it, the last seconds are shown from 13 s left (and taken away again when a
// ticket lifts the time above that), the whole seconds from 10 down to 1, an ambient
// sound every 5 s, and the hunt ends when the time is up, its tickets and pickups back in
// the pool, with an outro back to the close view.

#include <cstdint>

#include "Game/Map/MapEvent.h"
#include "Platform/ScriptRuntime/ScriptCoroutine.h"
#include "Platform/ScriptRuntime/ScriptCollections.h"
#include "ScriptApi/AnimationModule/Animator.h"
#include "ScriptApi/AudioModule/AudioClip.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/NovaBehaviour.h"

namespace RichText
{
class RichTextBase;
}

namespace Game::Map
{
class HuntCountdownDisplay;

// Places the hunt's tickets and pickups as the hunt's settings say (at random nodes or by
// one of the scene's hand-made layouts); the hunt's own library, above this one, installs
// it. Without one nothing is placed.
class TicketHuntPlacement
{
public:
    using ObjectList = System::Collections::Generic::List<ScriptRuntime::Ref<NuvroEngine::GameObject>>;

    virtual ~TicketHuntPlacement() = default;
    // Makes both lists anew and fills them.
    virtual void Place(ScriptRuntime::Ref<ObjectList>& tickets, ScriptRuntime::Ref<ObjectList>& pickups) = 0;

    static TicketHuntPlacement* Installed();
    // Installs the placement (null removes it); the caller keeps ownership.
    static void Install(TicketHuntPlacement* placement);
};

class TicketHuntController : public NuvroEngine::NovaBehaviour
{
public:
    using ObjectList = System::Collections::Generic::List<ScriptRuntime::Ref<NuvroEngine::GameObject>>;

    static constexpr float kLastSecondsFrom = 13.0f;
    static constexpr float kSecondsCountedBelow = 12.0f;
    static constexpr float kSecondsShownBelow = 11.0f;
    static constexpr float kJustStartedSeconds = 5.0f;
    static constexpr float kAmbientInterval = 5.0f;
    static constexpr const char* kLastSecondsPath = "Map/HuntLastSeconds";
    static constexpr const char* kLastSecondsTextName = "Seconds";
    static constexpr const char* kLastSecondsSound = "hunt_last_seconds";
    static constexpr const char* kSecondSound = "hunt_second";
    static constexpr const char* kLastSecondsOpenState = "LastSecondsOpen";
    static constexpr const char* kSecondState = "LastSecondsTick";
    static constexpr const char* kAmbientPrefix = "Hunt/Ambient/";
    static constexpr int32_t kAmbientCount = 7;
    static constexpr const char* kAmbientNames[kAmbientCount] = {"birds", "crowd", "bells", "wind", "gulls", "market", "fountain"};
    static constexpr const char* kStartedLog = "TicketHuntController: the hunt starts";
    static constexpr const char* kCountdownPath = "Map/HuntCountdown";
    static constexpr const char* kIntroSound = "hunt_intro";
    static constexpr const char* kTickSound = "hunt_countdown_tick";
    static constexpr const char* kStartSound = "hunt_start";
    static constexpr const char* kTimeUpSound = "hunt_time_up";
    static constexpr const char* kRevealSound = "hunt_reveal";
    static constexpr int32_t kHiddenCameraSlotA = 6;
    static constexpr int32_t kHiddenCameraSlotB = 8;
    static constexpr int32_t kHuntMode = 2;
    static constexpr float kIntroLerpSpeed = 3.0f;
    static constexpr float kOverviewDistance = 225.0f;
    static constexpr float kCloseViewDistance = 20.0f;
    static constexpr float kIntroPause = 0.5f;
    static constexpr float kAnimationEnd = 0.99f;
    static constexpr int32_t kCountdownFrom = 3;
    static constexpr float kCountdownStep = 1.05f;
    static constexpr float kZoneMusicDelay = 3.192f;
    static constexpr float kOutroHold = 2.0f;
    static constexpr float kRigSlideSeconds = 0.5f;
    static constexpr float kRevealDelay = 0.65f;
    static constexpr float kRevealHold = 2.0f;
    static constexpr float kHintDelay = 0.5f;
    static constexpr float kHintDuration = 1.5f;
    static constexpr NuvroEngine::Vector3 kRigSlideEnd{3.6f, 0.0f, -11.5f};

    static ScriptRuntime::Ref<TicketHuntController> Current();
    static bool IsHuntRunning();
    static void ResetStatics();

    using Handler = MapEvent<>::Handler;

    void ctor();
    bool get_IsRunning() const { return IsRunning; }
    bool get_IsPreparing() const { return IsPreparing; }
    bool get_ResultShown() const { return ResultShown; }
    // Whether the hunt runs and started less than 5 s of game time ago.
    bool get_JustStarted() const;

    void add_HuntStarted(const Handler& handler) { m_HuntStarted.Add(handler); }
    void remove_HuntStarted(const Handler& handler) { m_HuntStarted.Remove(handler); }
    void add_HuntEnded(const Handler& handler) { m_HuntEnded.Add(handler); }
    void remove_HuntEnded(const Handler& handler) { m_HuntEnded.Remove(handler); }
    void add_IntroStarted(const Handler& handler) { m_IntroStarted.Add(handler); }
    void remove_IntroStarted(const Handler& handler) { m_IntroStarted.Remove(handler); }

    void Awake();
    void OnDisable();
    void OnDestroy();
    void Update();
    // Raises IntroStarted and plays the intro, which ends with the camera on its way to the
    // close shot and OnCameraSettled waiting for it.
    void BeginHunt();
    ScriptRuntime::IEnumerator IntroRoutine();
    ScriptRuntime::IEnumerator TicketRevealRoutine();
    ScriptRuntime::IEnumerator RigSlideRoutine();
    ScriptRuntime::IEnumerator OutroRoutine();
    ScriptRuntime::IEnumerator ZoneMusicLaterRoutine();
    // The player switched the view during the outro's hold: the camera's own lerp speed
    // comes back at once.
    void OnViewSwitch();
    // The entry is charged on the map's ticket counter once and refunded at most once.
    void PayEntry();
    void RefundEntry();
    void ShowHint();
    // Takes the player's hunt tickets down to 0.
    static void ResetTickets();
    // The countdown starts once the camera has settled on the close shot: the avatar walks
    // at the hunt's normal speed (its own speed kept for the end) and takes taps again.
    void OnCameraSettled();
    // A collected ticket adds the settings' seconds per ticket.
    void AddTicketTime();
    void EndHunt();

    bool IsRunning = false;
    MapEvent<> m_HuntStarted;
    MapEvent<> m_IntroStarted;
    MapEvent<> m_HuntEnded;
    // Optional: shown while the intro and the outro play, each waited for to its end.
    ScriptRuntime::Ref<NuvroEngine::GameObject> IntroObject;
    ScriptRuntime::Ref<NuvroEngine::GameObject> ResultObject;
    ScriptRuntime::Ref<NuvroEngine::AudioClip> HuntMusic;
    float TimeLeft;
    float SavedMoveSpeed;
    ScriptRuntime::Ref<ObjectList> Tickets;
    ScriptRuntime::Ref<ObjectList> Pickups;
    ScriptRuntime::Ref<NuvroEngine::GameObject> CountdownObject;
    ScriptRuntime::Ref<HuntCountdownDisplay> CountdownDisplay;
    float SavedLerpSpeed;
    ScriptRuntime::Ref<NuvroEngine::GameObject> LastSecondsObject;
    ScriptRuntime::Ref<RichText::RichTextBase> LastSecondsText;
    ScriptRuntime::Ref<NuvroEngine::Animator> LastSecondsAnimator;
    bool LastSecondsShown;
    bool LastSecondsAnimationStarted;
    int32_t EntryCost;
    ScriptRuntime::Ref<ScriptRuntime::Array<ScriptRuntime::Ref<System::String>>> AmbientSounds;
    bool EntryPaid;
    float SecondAccumulator;
    // Kept across hunts: each hunt goes on with the rhythm of the last.
    float AmbientTimer;
    bool IsPreparing;
    bool ResultShown;
    float StartTime;

private:
    void SubscribeViewSwitch(bool subscribe);
    static void SetGameCameraSlotActive(int32_t slot, bool active);
    // The behaviour under the camera rig that must keep still during the countdown.
    ScriptRuntime::Ref<NuvroEngine::Behaviour> RigFollow();
    void ShowLastSeconds();
    void PlayAmbientSound();
    static void ReleaseAll(ScriptRuntime::Ref<ObjectList>& objects);
};
} // namespace Game::Map
