// The skill search of the connection manager: a random join in the match lobby with the
// tier's filter steps one after another, an own room waited in when every step failed,
// then the fallback filter and the steps again from the first; and the rooms of friend
// battles. The waits are in the game's scaled time, moved on by Update.

#include "Game/Online/MatchmakingSettings.h"
#include "Game/Online/OnlineProperties.h"
#include "Game/Online/OnlineSession.h"
#include "Game/Online/RoomCountdown.h"
#include "Platform/Realtime/RealtimeClient.h"

namespace Game::Online
{
namespace
{
// Both the random joins and the own room name this lobby, so one player's search can find the room
// another player waits in.
const Realtime::Lobby kMatchLobbyKind{OnlineConnectionManager::kMatchLobby, Realtime::kSqlLobbyType};
} // namespace

void OnlineConnectionManager::StartMatchmaking()
{
    // Without a client the tier is chosen as for zero rooms. When no tier has steps, the search
    // ends here with its flags untouched.
    const int32_t roomCount = m_Client != nullptr ? m_Client->RoomCount() : 0;
    ActiveTier = Settings != nullptr ? Settings->GetTier(roomCount) : nullptr;
    if (ActiveTier == nullptr || ActiveTier->StepCount() == 0)
    {
        Log("No matchmaking tier with steps for " + std::to_string(roomCount) + " rooms");
        return;
    }
    // CancelMatchmaking does nothing while this is set, and a finished cancel leaves it set, so a
    // new search has to clear it.
    IsCancelling = false;
    IsSearching = true;
    FilterStepIndex = 0;
    SearchRoom(0);
}

// Needs an active tier and an index within its steps. It only sends the join; the outcome arrives
// later.
void OnlineConnectionManager::SearchRoom(int32_t stepIndex)
{
    const MatchmakingFilterStep& step = *(*ActiveTier->Steps)[stepIndex];
    const std::string filter = Settings->StepFilter(step, Level(), Rating());
    // A step may give no filter; the join then accepts rooms of any level and rating, and nothing
    // is logged.
    if (!filter.empty())
        Log("Searching with filter " + filter);
    JoinRandom(filter);
}

void OnlineConnectionManager::JoinRandom(const std::string& filter)
{
    if (m_Client == nullptr || !m_Client->JoinRandomRoom(kMatchLobbyKind, static_cast<uint8_t>(PlayersPerRoom), 0, filter))
        Log("The random join was not sent");
}

// Moves on to the next step after a failed join. With two steps, a failure at 0 waits RetryDelay
// and tries 1; a failure at 1 reaches 2, the step count, and makes the own room without a delay.
// After the fallback the index is -1, so its failure leads back to step 0.
void OnlineConnectionManager::StartRetryRoutine()
{
    if (ActiveTier == nullptr)
        return;
    ++FilterStepIndex;
    if (FilterStepIndex == ActiveTier->StepCount())
    {
        m_Routine = Routine::None;
        CreateMatchRoom();
        return;
    }
    m_Routine = Routine::Retry;
    m_RoutineTimeLeft = Settings->RetryDelay;
}

void OnlineConnectionManager::CreateMatchRoom()
{
    Realtime::RoomOptions options;
    options.maxPlayers = static_cast<uint8_t>(PlayersPerRoom);
    options.properties.Set(RoomProperties::kLocationId, DrawLocationId());
    options.properties.Set(RoomProperties::kTopFigureLevel, Level());
    options.properties.Set(RoomProperties::kSkillRating, Rating());
    // The level and rating are what the search filters compare, so they are shown to the lobby;
    // the location is not among these keys.
    options.lobbyKeys = {RoomProperties::kTopFigureLevel, RoomProperties::kSkillRating};
    if (m_Client == nullptr || !m_Client->CreateRoom(std::string(), options, &kMatchLobbyKind, {}))
        Log("The room was not created");
    Log("Own room: location " + std::to_string(options.properties.GetInt(RoomProperties::kLocationId).value_or(0)) + ", level " +
        std::to_string(options.properties.GetInt(RoomProperties::kTopFigureLevel).value_or(0)) + ", rating " +
        std::to_string(options.properties.GetInt(RoomProperties::kSkillRating).value_or(0)));
    StartRoomWaitRoutine();
}

void OnlineConnectionManager::StartRoomWaitRoutine()
{
    m_Routine = Routine::RoomWait;
    m_RoutineTimeLeft = Settings->RoomWaitSeconds;
    m_RoomWaitLeaving = false;
    // A wait of zero or less ends in this call instead of a frame later.
    if (m_RoutineTimeLeft <= 0.0f)
        Update(0.0f);
}

// Stops the routine only if it is the one named, so ending a room wait cannot cut off a retry.
void OnlineConnectionManager::StopRoutine(Routine routine)
{
    if (m_Routine == routine)
        m_Routine = Routine::None;
}

void OnlineConnectionManager::CancelMatchmaking()
{
    if (!IsSearching || IsCancelling)
        return;
    IsCancelling = true;
    m_CancelRunning = true;
    // With no join under way the cancel finishes inside this call; otherwise later frames complete
    // it.
    Update(0.0f);
}

void OnlineConnectionManager::Update(float scaledDeltaSeconds)
{
    // Comes before the cancel's early returns, so a countdown keeps running while a cancel waits.
    if (m_Countdown != nullptr)
        m_Countdown->Update();
    if (m_CancelRunning)
    {
        // The cancel waits while a join is under way, so it never leaves a room half-joined.
        if (m_Client != nullptr && m_Client->State() == Realtime::ClientState::Joining)
            return;
        m_CancelRunning = false;
        m_Routine = Routine::None;
        if (m_Client != nullptr)
            m_Client->LeaveRoom(true);
        // The state is settled before the event, so a listener may start a new search at once
        // without this cancel undoing it.
        IsSearching = false;
        MatchmakingCancelled.Invoke();
        return;
    }
    switch (m_Routine)
    {
    case Routine::None:
        break;
    case Routine::Retry:
        m_RoutineTimeLeft -= scaledDeltaSeconds;
        if (m_RoutineTimeLeft <= 0.0f)
        {
            m_Routine = Routine::None;
            SearchRoom(FilterStepIndex);
        }
        break;
    case Routine::RoomWait:
        // Runs in two phases over several frames: first the time in the room runs out and the room
        // is left, then the fallback waits until the client is out and ready, as a join cannot be
        // sent before that.
        if (!m_RoomWaitLeaving)
        {
            m_RoutineTimeLeft -= scaledDeltaSeconds;
            if (m_RoutineTimeLeft > 0.0f)
                break;
            m_RoomWaitLeaving = true;
            if (m_Client != nullptr)
                m_Client->LeaveRoom(true);
        }
        if (m_Client == nullptr || !m_Client->IsConnectedAndReady() || m_Client->InRoom())
            break;
        m_Routine = Routine::None;
        // Marks the fallback, so that the next increment in StartRetryRoutine gives step 0.
        FilterStepIndex = -1;
        {
            const std::string filter = MatchmakingSettings::LevelFilter(Level(), Settings->LevelRange);
            Log("Searching with the fallback filter " + filter);
            JoinRandom(filter);
        }
        break;
    }
}

// The room is hidden and named to no lobby, and the invited user is passed along so that a seat is
// held for them. It carries only the location, since no search filters it, and starts no wait
// routine.
void OnlineConnectionManager::CreatePrivateRoom(const std::string& userId, const std::string& roomName)
{
    Realtime::RoomOptions options;
    options.visible = false;
    options.playerTtl = 0;
    options.emptyRoomTtl = 0;
    options.maxPlayers = static_cast<uint8_t>(PlayersPerRoom);
    options.properties.Set(RoomProperties::kLocationId, DrawLocationId());
    if (m_Client == nullptr || !m_Client->CreateRoom(roomName, options, nullptr, {userId}))
        Log("The private room was not created");
}

// Falls back to location 0 when no source of locations is set, so a room can still be made.
int32_t OnlineConnectionManager::DrawLocationId() const
{
    if (!RandomLocationId)
    {
        Log("No battle location for the room");
        return 0;
    }
    return RandomLocationId();
}

void OnlineConnectionManager::JoinRoom(const std::string& roomName)
{
    Log("Joining room " + roomName);
    if (m_Client == nullptr || !m_Client->JoinRoom(roomName))
        Log("The join was not sent");
}
} // namespace Game::Online
