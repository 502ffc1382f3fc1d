#include "Game/Online/RoomCountdown.h"

#include <cmath>

#include "Game/Online/OnlineProperties.h"

namespace Game::Online
{
ScriptRuntime::InterlockedEvent<> RoomCountdown::Expired;
ScriptRuntime::InterlockedEvent<> RoomCountdown::Stopped;
RoomCountdown* RoomCountdown::s_Instance = nullptr;

RoomCountdown::RoomCountdown(Realtime::Client& client) : m_Client(client)
{
    m_Client.AddListener(this);
}

RoomCountdown::~RoomCountdown()
{
    m_Client.RemoveListener(this);
    if (s_Instance == this)
        s_Instance = nullptr;
}

void RoomCountdown::OnRoomPropertiesChanged(const Realtime::PropertyTable& changes)
{
    // Another player wrote the value: one that is no number starts nothing.
    if (std::optional<float> start = changes.GetFloat(RoomProperties::kCountdownStartTime); start && std::isfinite(*start))
    {
        StartTime = *start;
        IsRunning = true;
    }
}

void RoomCountdown::ResetStatics()
{
    Expired.Clear();
    Stopped.Clear();
}

void RoomCountdown::Update()
{
    if (!IsRunning)
        return;
    // The start is a float of server seconds, good to half a second late in the clock's
    // cycle; it is taken back to milliseconds so that the time gone by is the difference of
    // two 32-bit clock readings, which stays right when the clock wraps between them.
    constexpr double kClockCycle = 4294967296.0;
    double start = std::fmod(std::nearbyint(static_cast<double>(StartTime) * 1000.0), kClockCycle);
    if (start < 0.0)
        start += kClockCycle;
    const uint32_t startMs = static_cast<uint32_t>(start);
    const uint32_t nowMs = static_cast<uint32_t>(m_Client.ServerTimestamp());
    const float elapsed = static_cast<float>(static_cast<int32_t>(nowMs - startMs)) / 1000.0f;
    SecondsLeft = Duration - elapsed;
    if (SecondsLeft > 0.0f)
        return;
    IsRunning = false;
    Expired.Invoke();
}

void RoomCountdown::Stop()
{
    if (!IsRunning)
        return;
    IsRunning = false;
    Stopped.Invoke();
}
} // namespace Game::Online
