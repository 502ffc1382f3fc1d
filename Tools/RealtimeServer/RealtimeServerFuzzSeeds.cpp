/*
 * Builds four fuzz inputs, each a scripted run of client messages on one connection, and stores
 * them under the names rooms, in-room, friends and chat. SeedInput starts with the connection byte
 * and appends every message as a framed record, so a script reads as a chain of Add calls. The
 * messages within a script are ordered so that later ones refer to rooms, views, friends or
 * channels named by earlier ones.
 */
#include "Tools/RealtimeServer/RealtimeServerFuzzSeeds.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "Platform/Realtime/RealtimeWire.h"
#include "Platform/TestSupport/FuzzSeedFolder.h"

namespace
{
namespace Wire = Realtime::Wire;

// The target's input: the connection byte, then each frame behind its 16-bit length.
class SeedInput
{
public:
    explicit SeedInput(uint8_t connection) : m_Bytes{connection} {}
    template<typename M> SeedInput& Add(const M& message)
    {
        const Realtime::Bytes frame = Wire::ClientFrame(message);
        // The length goes low byte first: a frame of 300 bytes, 0x012C, is preceded by 2C 01. Two
        // bytes hold lengths up to 65535.
        m_Bytes.push_back(uint8_t(frame.size()));
        m_Bytes.push_back(uint8_t(frame.size() >> 8));
        m_Bytes.insert(m_Bytes.end(), frame.begin(), frame.end());
        return *this;
    }
    // Refers into this object. The seeds below are temporaries that last until the end of the full
    // expression, so the reference holds for the call to seeds.Add.
    const FuzzSeedBytes& Bytes() const { return m_Bytes; }

private:
    FuzzSeedBytes m_Bytes;
};

constexpr uint8_t kRoomConnection = 0;
constexpr uint8_t kInRoom = 2;
constexpr uint8_t kChatConnection = 1;
} // namespace

void WriteRealtimeServerFuzzSeeds(const std::filesystem::path& root)
{
    const FuzzSeedFolder seeds(root, "Tools/RealtimeServer", "RoomServerFuzz");

    // One property of each of five kinds: integer, float, bool, string and bytes. The room's
    // creation and both property messages of the in-room seed share it.
    Realtime::PropertyTable table;
    table.Set("TopFigureLevel", int32_t(12));
    table.Set("Speed", 1.5f);
    table.Set("Ready", true);
    table.Set("Portrait", std::string("Spark"));
    table.Set("Blob", Realtime::Bytes{1, 2, 3});

    Wire::CreateRoom create;
    create.name = "Lobby";
    create.maxPlayers = 2;
    create.properties = table;
    create.lobbyKeys = {"TopFigureLevel", "SkillRating"};
    create.lobby = "MatchLobby";
    create.lobbyType = 2;
    create.expectedUsers = {"FRIENDFRIEND"};
    // A leave stands before each join, so the script goes in and out of the room rather than
    // asking for a second one from inside. The random join names the lobby that the creation used,
    // and its filter has three conditions joined by AND.
    seeds.Add("rooms", SeedInput(kRoomConnection)
                           .Add(create)
                           .Add(Wire::LeaveRoom{false})
                           .Add(Wire::JoinRoom{"Lobby"})
                           .Add(Wire::LeaveRoom{false})
                           .Add(Wire::JoinRandom{"MatchLobby", 2, 2, 0, "TopFigureLevel >= 9 AND TopFigureLevel <= 15 AND SkillRating < 3000"})
                           .Bytes());

    // View 1001 is instantiated before the calls that name it and destroyed after them. One call
    // carries argument bytes and the other none. The clock value lies 16 below the 32-bit wrap, as
    // 0xFFFFFFF0 + 16 gives 0.
    seeds.Add("in-room", SeedInput(kInRoom)
                             .Add(Wire::SetRoomProperties{table})
                             .Add(Wire::SetPlayerProperties{table})
                             .Add(Wire::Instantiate{1001, "Figure", 0})
                             .Add(Wire::RemoteCall{1001, uint8_t(Wire::Target::AllViaServer), "Hit", 2, Realtime::Bytes{7, 0, 0, 0, 9}})
                             .Add(Wire::RemoteCall{1001, uint8_t(Wire::Target::Others), "Miss", 0, {}})
                             .Add(Wire::Destroy{1001})
                             .Add(Wire::SetClock{0xFFFFFFF0u})
                             .Bytes());

    // The second friends message flips the flag and names just one of the two users from the
    // first.
    seeds.Add("friends", SeedInput(kRoomConnection)
                             .Add(Wire::SetFriends{true, {"FRIENDFRIEND", "NOBODYNOBODY"}})
                             .Add(Wire::PrivateMessage{"FRIENDFRIEND", Realtime::Bytes{'h', 'i'}})
                             .Add(Wire::SetFriends{false, {"FRIENDFRIEND"}})
                             .Bytes());

    // Publishes to one of the two subscribed channels and unsubscribes from the other. The friends
    // and private messages recur here on the chat connection, and the status is sent both with a
    // text and with an empty one.
    seeds.Add("chat", SeedInput(kChatConnection)
                          .Add(Wire::Subscribe{{"general", "trade"}})
                          .Add(Wire::Publish{"general", Realtime::Bytes{'y', 'o'}})
                          .Add(Wire::SetStatus{Wire::kChatLookingForGroup, "duel?"})
                          .Add(Wire::SetFriends{true, {"FRIENDFRIEND"}})
                          .Add(Wire::PrivateMessage{"FRIENDFRIEND", Realtime::Bytes{'p'}})
                          .Add(Wire::Unsubscribe{{"trade"}})
                          .Add(Wire::SetStatus{Wire::kChatInvisible, ""})
                          .Bytes());
}
