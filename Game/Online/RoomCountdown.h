#pragma once
// The countdown both players of an online room see run in step: it starts when the room
// property CountdownStartTime (server seconds) is set or changed and measures the time left
// against the service's server clock, so no further messages are needed.

#include <cstdint>

#include "Platform/Realtime/RealtimeClient.h"
#include "Platform/ScriptRuntime/ScriptInterlockedEvent.h"

namespace Game::Online
{
class RoomCountdown : public Realtime::Listener
{
public:
    // Listens to the client's room; the client outlives the countdown.
    // The network object of the countdown, which each client of the room keeps one for.
    static constexpr const char* kPrefab = "CountdownTimer";

    explicit RoomCountdown(Realtime::Client& client);
    ~RoomCountdown() override;
    RoomCountdown(const RoomCountdown&) = delete;
    RoomCountdown& operator=(const RoomCountdown&) = delete;

    // The current countdown, or null.
    static RoomCountdown* get_Instance() { return s_Instance; }
    // Drops the handlers of both events, whose targets belong to a runtime that restarts.
    static void ResetStatics();
    // Becomes the current countdown.
    void Awake() { s_Instance = this; }
    // While running: the seconds left; at zero or below it stops and raises Expired once.
    void Update();
    // A running countdown stops and raises Stopped; otherwise nothing.
    void Stop();
    bool get_IsRunning() const { return IsRunning; }
    void set_IsRunning(bool value) { IsRunning = value; }
    float get_SecondsLeft() const { return SecondsLeft; }
    void set_SecondsLeft(float value) { SecondsLeft = value; }

    void OnRoomPropertiesChanged(const Realtime::PropertyTable& changes) override;

    static ScriptRuntime::InterlockedEvent<> Expired;
    static ScriptRuntime::InterlockedEvent<> Stopped;

    float Duration = 30.0f;
    float StartTime = 0.0f;
    bool IsRunning = false;
    float SecondsLeft = 0.0f;

private:
    Realtime::Client& m_Client;
    static RoomCountdown* s_Instance;
};
} // namespace Game::Online
