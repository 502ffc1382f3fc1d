// The nearby listener over the real transport on loopback: test peers are plain UDP
// sockets bound to 127.0.0.2 and 127.0.0.3 that send broadcast datagrams written straight
// from the transport's layout (connection id 0, request type 9, host port, a 36-byte key
// block, version, sub-version, all big-endian, then the text as UTF-16 low byte first) to
// the listener's port, a free one of this test's own.

#include "Game/LocalMultiplayer/LanBattleDiscovery.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "Modules/JSONSerialize/JsonUtility.h"
#include "Modules/JSONSerialize/ScriptJsonTransfer.h"
#include "Runtime/Networking/NNETManager.h"
#include "Runtime/Networking/NetworkTransportBindings.h"
#include "Runtime/Networking/Sockets/Sockets.h"
#include "Runtime/Nova/ScriptFieldSerialization.h"
#include "Runtime/ScriptBindings/ScriptLoopTestFixture.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/Networking/NetworkingTestSupport.h"
#include "ScriptApi/NetworkingModule/NetworkTransport.h"

// Named, not anonymous: the tests of this folder are built as one unit.
namespace LanBattleDiscoveryLoopbackTests
{
using Game::LocalMultiplayer::LanBattleDiscovery;
using ScriptRuntime::Ref;

// Each turn sleeps 200 microseconds and runs a 1 ms frame, so a failed wait takes at least 0.4 s
// of real time and moves the loop's clock by 2 s.
constexpr int kTurnBudget = 2000;

int LoopbackBroadcastOnly(uint32_t* addresses, int capacity)
{
    if (capacity < 1)
        return 0;
    addresses[0] = htonl(0x7FFFFFFFu);
    return 1;
}

// The address is bound with port 0, so the system picks a free port, and getsockname reads the
// number back. The socket is closed before returning because the listener has to bind that port
// itself.
int32_t FreeUdpPort()
{
    const int descriptor = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(descriptor, reinterpret_cast<sockaddr*>(&address), sizeof(address));
    // getsockname reads this as the room available and overwrites it with the size used, so it
    // must be set before the call.
    socklen_t length = sizeof(address);
    ::getsockname(descriptor, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(descriptor);
    return ntohs(address.sin_port);
}

// Writes the lowest `bytes` bytes of the value, highest first. 7777 is 0x1E61, so with two bytes
// the shifts 8 and 0 give 1E, then 61. `bytes` must stay within 1 to 4, since a shift of 32 or
// more is undefined for this type.
void PutBigEndian(std::vector<uint8_t>& out, uint32_t value, int bytes)
{
    for (int shift = (bytes - 1) * 8; shift >= 0; shift -= 8)
        out.push_back(static_cast<uint8_t>(value >> shift));
}

// The header comes to 49 bytes (2 + 1 + 2 + 36 + 4 + 4) and each UTF-16 unit adds two, so a text
// of 512 units makes a datagram of 1073 bytes.
std::vector<uint8_t> Datagram(uint32_t key, uint32_t version, uint32_t subVersion, const std::u16string& text)
{
    std::vector<uint8_t> out;
    PutBigEndian(out, 0, 2);
    out.push_back(9);
    PutBigEndian(out, 7777, 2);
    PutBigEndian(out, key, 4);
    // The key fills the first 4 bytes of its block; these 32 zeros bring the block to 36. Without
    // them the version would be read from the wrong offset.
    out.resize(out.size() + 32, 0);
    PutBigEndian(out, version, 4);
    PutBigEndian(out, subVersion, 4);
    // The text goes low byte first, unlike the numbers before it, so PutBigEndian cannot be used
    // here.
    for (char16_t unit : text)
    {
        out.push_back(static_cast<uint8_t>(unit & 0xFF));
        out.push_back(static_cast<uint8_t>(unit >> 8));
    }
    return out;
}

// Nothing is escaped, so a quote or backslash in the id or name would break the JSON. The text has
// two closing braces, one for the info and one for the whole, which is what CutPayload needs to
// keep all of it.
std::u16string Payload(const std::string& id, const std::string& name = "Ann")
{
    const std::string text = R"({"info":{"id":")" + id + R"(","displayName":")" + name + R"(","rank":3,"rating":2700},"version":"1.0"})";
    // Each byte becomes one UTF-16 unit, which is correct for ASCII ids and names only.
    return std::u16string(text.begin(), text.end());
}

// A raw UDP socket bound to one loopback address, standing for a nearby device.
class RawPeer
{
public:
    // The port stays 0, so the system chooses the sending port; only the source address matters to
    // these tests. A failure is kept in m_Bound for the test to assert, as gtest's ASSERT macros
    // cannot be used in a constructor.
    explicit RawPeer(const char* address)
    {
        m_Socket = ::socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in own = {};
        own.sin_family = AF_INET;
        ::inet_pton(AF_INET, address, &own.sin_addr);
        m_Bound = m_Socket >= 0 && ::bind(m_Socket, reinterpret_cast<sockaddr*>(&own), sizeof(own)) == 0;
    }
    ~RawPeer()
    {
        if (m_Socket >= 0)
            ::close(m_Socket);
    }
    // The object owns its descriptor; a copy would close the same one twice.
    RawPeer(const RawPeer&) = delete;
    RawPeer& operator=(const RawPeer&) = delete;
    bool Bound() const { return m_Bound; }
    bool Send(int32_t port, const std::vector<uint8_t>& bytes) const
    {
        sockaddr_in to = {};
        to.sin_family = AF_INET;
        to.sin_port = htons(static_cast<uint16_t>(port));
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        return ::sendto(m_Socket, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof(to)) == static_cast<ssize_t>(bytes.size());
    }

private:
    int m_Socket = -1;
    bool m_Bound = false;
};

// Runs a real LanBattleDiscovery on the real transport within one thread: datagrams wait in the
// socket until TurnUntil or TurnSome turns the reactor, and the frames then let the component work
// on what came in.
class LanBattleDiscoveryLoopbackTest : public ScriptLoopTest
{
protected:
    void SetUp() override
    {
        m_MoreImages.push_back("NuvroEngine.Networking.dll");
        m_MoreImages.push_back("Game.LocalMultiplayer.dll");
        ScriptLoopTest::SetUp();
        RegisterJsonTransferHandlers();
        RegisterJsonUtilityInternalCalls();
        RegisterNetworkTransportInternalCalls();
        RegisterTransportRecordInternalCalls();
        NuvroEngine::Networking::ResetNetworkingStatics();
        // No reactor thread: the test turns the reactor itself.
        Ref<NuvroEngine::Networking::GlobalConfig> config = ScriptRuntime::New<NuvroEngine::Networking::GlobalConfig>();
        config->m_ReactorModel = NuvroEngine::Networking::ReactorModel(2);
        NuvroEngine::Networking::NetworkTransport::InitializeClassWithConfig(config);
        SetBroadcastAddressSource(&LoopbackBroadcastOnly);

        // The port is set before Initialize and StartAsClient, so the listener opens on the port
        // the peers will send to.
        m_Port = FreeUdpPort();
        Ref<NuvroEngine::GameObject> host = ScriptRuntime::New<NuvroEngine::GameObject>(System::String::New("listener"));
        m_Discovery = host->AddComponent<LanBattleDiscovery>();
        m_Discovery->set_broadcastPort(m_Port);
        // If one of these fails, gtest skips the test body but still runs TearDown.
        ASSERT_TRUE(m_Discovery->Initialize());
        ASSERT_TRUE(m_Discovery->StartAsClient());
    }
    // Takes things down in reverse: the listener stops and is destroyed while the transport still
    // exists, then the transport goes, then the script loop. The null check covers a SetUp that
    // ended before the component was added.
    void TearDown() override
    {
        if (m_Discovery.Get() != nullptr)
        {
            m_Discovery->StopBroadcast();
            NuvroEngine::Object::DestroyImmediate(m_Discovery->gameObject().Get());
        }
        m_Discovery = nullptr;
        NuvroEngine::Networking::ResetNetworkingStatics();
        SetBroadcastAddressSource(nullptr);
        NNETManager::Shutdown();
        ReleaseScriptTransferHandlerTables();
        ScriptLoopTest::TearDown();
    }
    // Takes key and versions from the listener itself, so the header matches and only the text
    // decides whether a player is listed.
    std::vector<uint8_t> Broadcast(const std::u16string& text) const
    {
        return Datagram(static_cast<uint32_t>(m_Discovery->broadcastKey()), static_cast<uint32_t>(m_Discovery->broadcastVersion()),
                        static_cast<uint32_t>(m_Discovery->broadcastSubVersion()), text);
    }
    // Turns the reactor and runs frames until `done`, within a budget of turns.
    bool TurnUntil(const std::function<bool()>& done)
    {
        // The order inside a turn carries a datagram from the socket to the table: reactor,
        // network update, script frame, and then the check. The sleep leaves the system time to
        // deliver.
        for (int turn = 0; turn < kTurnBudget; ++turn)
        {
            NNETManager::Get().RunReactorTurn();
            NNETManager::NNetUpdate();
            m_Loop.Frame(0.001);
            if (done())
                return true;
            ::usleep(200);
        }
        return false;
    }
    // A few more turns for datagrams that must not arrive.
    void TurnSome()
    {
        // These turns move the loop's clock by 50 ms, far below the 2 s time-out, so a player
        // already listed is not lost while waiting.
        for (int turn = 0; turn < 50; ++turn)
        {
            NNETManager::Get().RunReactorTurn();
            NNETManager::NNetUpdate();
            m_Loop.Frame(0.001);
            ::usleep(200);
        }
    }
    bool Listed(const char* id) const { return m_Discovery->FindPlayer(System::String::New(id)).Get() != nullptr; }
    // Asks the base class's record of senders, keyed by address, and not the player table, which
    // is keyed by id.
    bool HeardFrom(const char* address) const { return m_Discovery->broadcastsReceived()->ContainsKey(System::String::New(address)); }

    int32_t m_Port = 0;
    Ref<LanBattleDiscovery> m_Discovery;
};

TEST_F(LanBattleDiscoveryLoopbackTest, TwoPeersAreListedUnderTheirMappedAddresses)
{
    RawPeer second("127.0.0.2");
    RawPeer third("127.0.0.3");
    ASSERT_TRUE(second.Bound() && third.Bound());
    ASSERT_TRUE(second.Send(m_Port, Broadcast(Payload("P2"))));
    ASSERT_TRUE(third.Send(m_Port, Broadcast(Payload("P3"))));
    // Waits for both at once, so the order in which the two datagrams arrive does not matter.
    ASSERT_TRUE(TurnUntil([this] { return Listed("P2") && Listed("P3"); })) << "no broadcast within the turn budget";
    EXPECT_EQ(2, m_Discovery->get_Players()->Count());
    // The listener's socket takes both address families: an IPv4 sender arrives mapped.
    EXPECT_TRUE(HeardFrom("::ffff:127.0.0.2"));
    EXPECT_TRUE(HeardFrom("::ffff:127.0.0.3"));
    EXPECT_FALSE(HeardFrom("127.0.0.2"));
    // The payload's 2700 differs from the record's default of 2500, so a match shows that the
    // value came through the JSON.
    EXPECT_EQ(2700, m_Discovery->FindPlayer(System::String::New("P2"))->rating);
}

TEST_F(LanBattleDiscoveryLoopbackTest, ABroadcastOverTheBufferIsRefusedAndOneThatFillsItPasses)
{
    RawPeer peer("127.0.0.2");
    ASSERT_TRUE(peer.Bound());
    // Pads with spaces behind the JSON, which CutPayload later drops. A text longer than
    // `characters` would be cut short instead, so the count must exceed the payload's length.
    const auto padded = [](std::u16string text, size_t characters) {
        text.resize(characters, u' ');
        return text;
    };
    // 1024 characters are 2048 bytes of text, twice what the FULL broadcast below carries.
    ASSERT_TRUE(peer.Send(m_Port, Broadcast(padded(Payload("LONG"), 1024))));
    // A wrong key is dropped by the transport before the listener sees it.
    ASSERT_TRUE(peer.Send(m_Port, Datagram(static_cast<uint32_t>(m_Discovery->broadcastKey()) + 1, 1, 1, Payload("KEY"))));
    // Sent last, so that by the time FULL is listed the two refused datagrams have most likely
    // been handled as well; TurnSome gives them further turns.
    ASSERT_TRUE(peer.Send(m_Port, Broadcast(padded(Payload("FULL"), 512))));
    ASSERT_TRUE(TurnUntil([this] { return Listed("FULL"); }));
    TurnSome();
    EXPECT_FALSE(Listed("LONG"));
    EXPECT_FALSE(Listed("KEY"));
    EXPECT_EQ(1, m_Discovery->get_Players()->Count());
}

// The first text has 383 characters and the second 78. Were the old length used for the second,
// the rest of the long name would follow the short payload.
TEST_F(LanBattleDiscoveryLoopbackTest, AShortBroadcastAfterALongOneReadsOnlyWhatItBrought)
{
    RawPeer peer("127.0.0.2");
    RawPeer other("127.0.0.3");
    ASSERT_TRUE(peer.Bound() && other.Bound());
    ASSERT_TRUE(peer.Send(m_Port, Broadcast(Payload("LONGER-ID", std::string(300, 'n')))));
    ASSERT_TRUE(TurnUntil([this] { return Listed("LONGER-ID"); }));
    ASSERT_TRUE(other.Send(m_Port, Broadcast(Payload("S"))));
    ASSERT_TRUE(TurnUntil([this] { return Listed("S"); }));
    EXPECT_EQ("Ann", System::String::Utf8Of(m_Discovery->FindPlayer(System::String::New("S"))->displayName));
    EXPECT_EQ(2, m_Discovery->get_Players()->Count());
}
} // namespace LanBattleDiscoveryLoopbackTests
