#pragma once
// The district map's ticket hunt: while a hunt runs, the map's nodes leave their music,
// their conversations and their stops to it. Current is the scene's hunt controller
// (none without one); IsHuntRunning answers whether there is one and it runs. Once the
// countdown starts the controller counts the time left down each frame: tickets add to
// it, the last seconds are shown from 13 s left (and taken away again when a ticket lifts
// the time above that), the whole seconds from 10 down to 1, an ambient sound every 5 s,
// and the hunt ends when the time is up, its tickets and pickups back in the pool.

#include <cstdint>

#include "Game/Map/MapEvent.h"
#include "Platform/ScriptRuntime/ScriptCollections.h"
#include "ScriptApi/AnimationModule/Animator.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/NovaBehaviour.h"

namespace RichText
{
class RichTextBase;
}

namespace Game::Map
{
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
    static constexpr const char* kStartedLog = "TicketHuntController: the hunt starts";

    static ScriptRuntime::Ref<TicketHuntController> Current();
    static bool IsHuntRunning();
    static void ResetStatics();

    using Handler = MapEvent<>::Handler;

    void ctor();
    bool get_IsRunning() const { return IsRunning; }
    bool get_IsPreparing() const { return IsPreparing; }
    // Whether the hunt runs and started less than 5 s of game time ago.
    bool get_JustStarted() const;

    void add_HuntStarted(const Handler& handler) { m_HuntStarted.Add(handler); }
    void remove_HuntStarted(const Handler& handler) { m_HuntStarted.Remove(handler); }
    void add_HuntEnded(const Handler& handler) { m_HuntEnded.Add(handler); }
    void remove_HuntEnded(const Handler& handler) { m_HuntEnded.Remove(handler); }

    void Awake();
    void OnDestroy();
    void Update();
    // The countdown starts once the camera has settled on the close shot: the avatar walks
    // at the hunt's normal speed (its own speed kept for the end) and takes taps again.
    void OnCameraSettled();
    // A collected ticket adds the settings' seconds per ticket.
    void AddTicketTime();
    void EndHunt();

    bool IsRunning = false;
    MapEvent<> m_HuntStarted;
    MapEvent<> m_HuntEnded;
    float TimeLeft;
    float SavedMoveSpeed;
    ScriptRuntime::Ref<ObjectList> Tickets;
    ScriptRuntime::Ref<ObjectList> Pickups;
    ScriptRuntime::Ref<NuvroEngine::GameObject> LastSecondsObject;
    ScriptRuntime::Ref<RichText::RichTextBase> LastSecondsText;
    ScriptRuntime::Ref<NuvroEngine::Animator> LastSecondsAnimator;
    bool LastSecondsShown;
    bool LastSecondsAnimationStarted;
    ScriptRuntime::Ref<ScriptRuntime::Array<ScriptRuntime::Ref<System::String>>> AmbientSounds;
    float SecondAccumulator;
    // Kept across hunts: each hunt goes on with the rhythm of the last.
    float AmbientTimer;
    bool IsPreparing;
    float StartTime;

private:
    void ShowLastSeconds();
    void PlayAmbientSound();
    static void ReleaseAll(ScriptRuntime::Ref<ObjectList>& objects);
};
} // namespace Game::Map
