// The Bluetooth LE link on the radio stand-in: the link is one device of the air, test
// peers are the others. The air is stepped after every frame, so each callback comes a
// frame after its cause, as the plug-in delivers them.

#include "Game/LocalMultiplayer/BleBattleLink.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Game/Online/OnlineSession.h"
#include "Modules/JSONSerialize/JsonUtility.h"
#include "Modules/JSONSerialize/ScriptJsonTransfer.h"
#include "Platform/BluetoothLE/TestBlePeer.h"
#include "Platform/ScriptRuntime/InternalCalls.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Nova/ScriptFieldSerialization.h"
#include "Runtime/ScriptBindings/ScriptLoopTestFixture.h"
#include "ScriptApi/CoreModule/GameObject.h"

// Named, not anonymous: the tests of this folder are built as one unit.
namespace BleBattleLinkTests
{
using BluetoothLE::Bytes;
using BluetoothLE::PeerRef;
using BluetoothLE::TestBlePeer;
using Game::LocalMultiplayer::BleBattleLink;
using Game::LocalMultiplayer::BleRoleComponent;
using ScriptRuntime::Ref;

constexpr char kPrefix[] = "NUV";

Bytes Payload(const std::string& id, const std::string& name = "Ann", const std::string& version = "1.0")
{
    const std::string text = R"({"info":{"id":")" + id + R"(","displayName":")" + name + R"(","avatar":"fox","rank":7,"rating":3100},"version":")" + version + R"("})";
    return Bytes(text.begin(), text.end());
}

std::string TextOf(const Bytes& bytes)
{
    return std::string(bytes.begin(), bytes.end());
}

Ref<System::String> DeviceName()
{
    return System::String::New("Test Phone");
}

int s_Changes = 0;
std::vector<PeerRef> s_Disconnected;
void CountChange()
{
    ++s_Changes;
}
void RecordDisconnect(PeerRef peer)
{
    s_Disconnected.push_back(std::move(peer));
}

class BleBattleLinkTest : public ScriptLoopTest
{
protected:
    void SetUp() override
    {
        m_MoreImages.push_back("Game.LocalMultiplayer.dll");
        ScriptLoopTest::SetUp();
        RegisterJsonTransferHandlers();
        RegisterJsonUtilityInternalCalls();
        ScriptRuntime::AddInternalCall("NuvroEngine.SystemInfo::GetDeviceName", &DeviceName);
        m_Session = std::make_unique<Game::Online::MatchSession>(System::String::New("ME"), System::String::New("Me"));
        Game::Online::MatchSession::Install(m_Session.get());
        BleRoleComponent::InstallAir(&m_Air);
        s_Changes = 0;
        s_Disconnected.clear();
    }
    void TearDown() override
    {
        m_Peers.clear();
        if (m_Link.Get() != nullptr && m_Link->gameObject().Get() != nullptr)
            NuvroEngine::Object::DestroyImmediate(m_Link->gameObject().Get());
        m_Link = nullptr;
        DestroyCreatedGameObjects();
        BleRoleComponent::ResetStatics();
        BleBattleLink::ResetStatics();
        Game::Online::MatchSession::Install(nullptr);
        ReleaseScriptTransferHandlerTables();
        ScriptLoopTest::TearDown();
    }

    // A link that has started and whose stack is ready; scanning and advertising are the
    // lobby's to start.
    void MakeLink(bool heartbeat = false)
    {
        Ref<NuvroEngine::GameObject> host = ScriptRuntime::New<NuvroEngine::GameObject>(System::String::New("link"));
        m_Link = host->AddComponent<BleBattleLink>();
        m_Link->namePrefix = System::String::New(kPrefix);
        m_Link->heartbeatEnabled = heartbeat;
        m_Link->add_NearbyPlayersChanged(BleBattleLink::PlainHandler(&CountChange));
        m_Link->add_PeerDisconnected(BleBattleLink::PeerHandler(&RecordDisconnect));
        Step();
        Step();
        ASSERT_TRUE(m_Link->get_IsInitialised());
    }
    TestBlePeer& AddPeer(const std::string& address)
    {
        m_Peers.push_back(std::make_unique<TestBlePeer>(m_Air, address));
        m_Air.Step();
        return *m_Peers.back();
    }
    // A peripheral advertising under the prefix and answering every write with its payload.
    TestBlePeer& AddPeripheral(const std::string& address, const std::string& id)
    {
        TestBlePeer& peer = AddPeer(address);
        peer.answer = Payload(id);
        peer.StartAsPeripheral(kPrefix, address);
        return peer;
    }
    void Step(double seconds = 0.25)
    {
        m_Loop.Frame(seconds);
        m_Air.Step();
    }
    void Steps(int count, double seconds = 0.25)
    {
        for (int i = 0; i < count; ++i)
            Step(seconds);
    }
    int32_t NearbyCount() { return m_Link->get_NearbyPlayers()->Count(); }
    bool Nearby(const char* id) { return m_Link->FindNearbyPlayer(System::String::New(id)).Get() != nullptr; }
    TestBlePeer& LinkPeripheral() { return static_cast<TestBlePeer&>(*m_Link->PeripheralRole()->Device()); }
    PeerRef LinkAdvertisement()
    {
        BluetoothLE::Device* own = m_Link->PeripheralRole()->Device();
        return std::make_shared<const BluetoothLE::Peer>(BluetoothLE::Peer{own->advertisedName(), own->address()});
    }

    BluetoothLE::Air m_Air;
    std::unique_ptr<Game::Online::MatchSession> m_Session;
    std::vector<std::unique_ptr<TestBlePeer>> m_Peers;
    Ref<BleBattleLink> m_Link;
};

TEST_F(BleBattleLinkTest, RolesBeforeTheStackIsReadyLogAnErrorAndDoNothing)
{
    Ref<NuvroEngine::GameObject> host = ScriptRuntime::New<NuvroEngine::GameObject>(System::String::New("link"));
    m_Link = host->AddComponent<BleBattleLink>();
    m_Link->namePrefix = System::String::New(kPrefix);
    AddPeripheral("p1", "P1");
    LogCapture log;
    m_Link->StartScanning();
    m_Link->StartAdvertising();
    m_Link->StopAdvertising(nullptr);
    EXPECT_EQ(3, log.Count(BleBattleLink::kNotInitialisedError));
    EXPECT_FALSE(m_Link->CentralRole()->Device()->scanning());
    EXPECT_FALSE(m_Link->PeripheralRole()->Device()->advertising());
    Steps(2);
    EXPECT_TRUE(m_Link->get_IsInitialised());
    EXPECT_TRUE(m_Link->ConnectedPeers().empty());
    EXPECT_EQ(BleBattleLink::Instance(), m_Link.Get());
}

TEST_F(BleBattleLinkTest, APeripheralIsWrittenOnceAndListedFromItsAnswerUntilItsConnectionEnds)
{
    MakeLink();
    TestBlePeer& peripheral = AddPeripheral("p1", "P1");
    m_Link->StartScanning();
    Steps(4);
    ASSERT_EQ(1u, m_Link->ConnectedPeers().size());
    ASSERT_EQ(1u, peripheral.written.size());
    EXPECT_EQ(TextOf(m_Link->OwnPayloadBytes()), TextOf(peripheral.written[0]));
    EXPECT_NE(std::string::npos, TextOf(peripheral.written[0]).find("\"id\":\"ME\""));
    EXPECT_TRUE(Nearby("P1"));
    EXPECT_EQ(1, s_Changes);

    // Heartbeat off: no second write, and a second answer changes nothing.
    peripheral.Notify(Payload("P1", "Renamed"));
    Steps(40);
    EXPECT_EQ(1u, peripheral.written.size());
    EXPECT_EQ(1, NearbyCount());
    EXPECT_EQ(1, s_Changes);
    EXPECT_EQ("Ann", System::String::Utf8Of(m_Link->FindNearbyPlayer(System::String::New("P1"))->displayName));

    PeerRef record = m_Link->ConnectedPeers()[0];
    peripheral.Deinitialise(nullptr);
    Step();
    EXPECT_TRUE(m_Link->ConnectedPeers().empty());
    EXPECT_FALSE(Nearby("P1"));
    EXPECT_EQ(2, s_Changes);
    ASSERT_EQ(1u, s_Disconnected.size());
    EXPECT_EQ(record, s_Disconnected[0]);
}

TEST_F(BleBattleLinkTest, TheHeartbeatWritesEveryIntervalWhilePeersAreConnected)
{
    MakeLink(true);
    TestBlePeer& peripheral = AddPeripheral("p1", "P1");
    m_Link->StartScanning();
    Steps(3);
    ASSERT_EQ(1u, peripheral.written.size());
    // The timer runs only while a peer is connected: 3 s after the connection, then every 3 s.
    Steps(10);
    EXPECT_EQ(1u, peripheral.written.size());
    Step();
    EXPECT_EQ(2u, peripheral.written.size());
    Steps(24);
    EXPECT_EQ(4u, peripheral.written.size());
    EXPECT_EQ(1, s_Changes);
}

TEST_F(BleBattleLinkTest, ACentralSilentForTheTimeOutIsDroppedAndSeveralGoWithOneEvent)
{
    MakeLink();
    m_Link->StartAdvertising();
    Step();
    ASSERT_TRUE(m_Link->get_IsAdvertising());
    TestBlePeer& first = AddPeer("c1");
    TestBlePeer& second = AddPeer("c2");
    first.StartAsCentral(kPrefix);
    second.StartAsCentral(kPrefix);
    Steps(2);
    ASSERT_EQ(1u, first.connected.size());
    ASSERT_EQ(1u, second.connected.size());
    first.Write(first.connected[0], Payload("C1"), nullptr);
    second.Write(second.connected[0], Payload("C2"), nullptr);
    Step();
    EXPECT_EQ(2, NearbyCount());
    EXPECT_EQ(2, s_Changes);
    // Every write is answered with the link's own payload, which every subscriber gets.
    Step();
    ASSERT_EQ(2u, first.received.size());
    EXPECT_EQ(TextOf(m_Link->OwnPayloadBytes()), TextOf(first.received[0]));
    EXPECT_EQ(2u, second.received.size());

    // A known id only refreshes its time; its first info stays.
    first.Write(first.connected[0], Payload("C1", "Renamed"), nullptr);
    second.Write(second.connected[0], Payload("C2"), nullptr);
    Step();
    EXPECT_EQ(2, s_Changes);
    EXPECT_EQ("Ann", System::String::Utf8Of(m_Link->FindNearbyPlayer(System::String::New("C1"))->displayName));
    // 4.75 s after the last writes both are kept; at exactly 5 s both go, with one event.
    Steps(19);
    EXPECT_EQ(2, NearbyCount());
    Step();
    EXPECT_EQ(0, NearbyCount());
    EXPECT_EQ(3, s_Changes);
    EXPECT_FALSE(Nearby("C1"));
    // The central's connection is still there: it simply has to write again to be listed.
    first.Write(first.connected[0], Payload("C1", "Back"), nullptr);
    Step();
    EXPECT_EQ("Back", System::String::Utf8Of(m_Link->FindNearbyPlayer(System::String::New("C1"))->displayName));
}

TEST_F(BleBattleLinkTest, WritesWaitForTheOneInFlightOnePerPeerInCallOrder)
{
    MakeLink();
    TestBlePeer& p1 = AddPeripheral("p1", "P1");
    TestBlePeer& p2 = AddPeripheral("p2", "P2");
    TestBlePeer& p3 = AddPeripheral("p3", "P3");
    m_Link->StartScanning();
    Steps(12);
    ASSERT_EQ(3u, m_Link->ConnectedPeers().size());
    ASSERT_FALSE(m_Link->WriteInFlight());
    const PeerRef peer1 = m_Link->ConnectedPeers()[0];
    const PeerRef peer2 = m_Link->ConnectedPeers()[1];
    const PeerRef peer3 = m_Link->ConnectedPeers()[2];
    const auto bytes = [](const char* text) { return Bytes(text, text + std::char_traits<char>::length(text)); };

    m_Link->SendToPeer(bytes("a"), peer1);
    m_Link->SendToPeer(bytes("b"), peer1);
    m_Link->SendToPeer(bytes("c"), peer1);
    m_Link->SendToPeer(bytes("d"), peer1);
    m_Link->SendToPeer(bytes("x"), peer2);
    m_Link->SendToPeer(bytes("y"), peer3);
    ASSERT_EQ(3u, m_Link->PendingWrites().size());
    EXPECT_EQ(peer1, m_Link->PendingWrites()[0].peer);
    EXPECT_EQ("d", TextOf(m_Link->PendingWrites()[0].data));
    EXPECT_EQ(peer2, m_Link->PendingWrites()[1].peer);
    EXPECT_EQ(peer3, m_Link->PendingWrites()[2].peer);

    // The second peer goes before its turn: its write is dropped with a log line, and the
    // writes behind it still go.
    p2.Deinitialise(nullptr);
    LogCapture log;
    Steps(12);
    EXPECT_EQ(1, log.Count("Dropped a write to"));
    EXPECT_TRUE(m_Link->PendingWrites().empty());
    EXPECT_FALSE(m_Link->WriteInFlight());
    ASSERT_EQ(3u, p1.written.size());
    EXPECT_EQ("a", TextOf(p1.written[1]));
    EXPECT_EQ("d", TextOf(p1.written[2]));
    EXPECT_EQ(1u, p2.written.size());
    ASSERT_EQ(2u, p3.written.size());
    EXPECT_EQ("y", TextOf(p3.written[1]));
}

TEST_F(BleBattleLinkTest, APeerThatNeverConnectedStillRaisesPeerDisconnected)
{
    MakeLink();
    AddPeripheral("p1", "P1");
    m_Link->StartScanning();
    // The air links the pair in this step and posts the connected callback ...
    Step();
    ASSERT_EQ(1u, m_Link->CentralRole()->Device()->connectedPeers().size());
    // ... but the peripheral goes first: the link hears only the end of the connection.
    m_Peers.clear();
    Step();
    EXPECT_TRUE(m_Link->ConnectedPeers().empty());
    EXPECT_EQ(1u, s_Disconnected.size());
    EXPECT_EQ(0, s_Changes);
}

TEST_F(BleBattleLinkTest, OnePlayerHeardOverBothRolesIsListedOnceAndLeavesWithEitherRole)
{
    MakeLink();
    m_Link->StartAdvertising();
    m_Link->StartScanning();
    // The other device runs both roles too, as two role components of one player.
    TestBlePeer& otherPeripheral = AddPeripheral("other-p", "P1");
    TestBlePeer& otherCentral = AddPeer("other-c");
    otherCentral.StartAsCentral(kPrefix);
    Steps(6);
    ASSERT_FALSE(otherCentral.connected.empty());
    for (const PeerRef& peer : otherCentral.connected)
        otherCentral.Write(peer, Payload("P1"), nullptr);
    Steps(2);
    EXPECT_EQ(1, NearbyCount());
    EXPECT_EQ(2, m_Link->heardCentrals->Count() + m_Link->connectedPeripherals->Count());

    // The peripheral role's connection ends: the player leaves although the central
    // role's entry for the id stays, and refreshing that entry does not list it again.
    otherPeripheral.Deinitialise(nullptr);
    Step();
    EXPECT_EQ(0, NearbyCount());
    EXPECT_EQ(1, m_Link->heardCentrals->Count());
    for (const PeerRef& peer : otherCentral.connected)
        otherCentral.Write(peer, Payload("P1"), nullptr);
    Steps(2);
    EXPECT_EQ(0, NearbyCount());
    EXPECT_EQ(nullptr, m_Link->FindNearbyPlayer(System::String::New("P1")).Get());
}

TEST_F(BleBattleLinkTest, TheDeviceNeverListsItsOwnAdvertisement)
{
    MakeLink(true);
    m_Link->StartAdvertising();
    m_Link->StartScanning();
    Steps(30);
    // Its central found its own peripheral and the two traded the one payload.
    ASSERT_EQ(1u, m_Link->ConnectedPeers().size());
    EXPECT_EQ(0, NearbyCount());
    EXPECT_EQ(0, s_Changes);
    EXPECT_EQ(0, m_Link->heardCentrals->Count());
}

TEST_F(BleBattleLinkTest, WhatAPeerSendsIsCheckedBoundedAndEscaped)
{
    MakeLink();
    m_Link->StartAdvertising();
    Step();
    TestBlePeer& central = AddPeer("c1");
    central.StartAsCentral(kPrefix);
    Steps(2);
    ASSERT_EQ(1u, central.connected.size());
    const PeerRef link = central.connected[0];
    LogCapture log;

    struct Case
    {
        const char* what;
        Bytes bytes;
        int errors;
        bool answered;
    };
    const std::string longName(300, 'n');
    const Case cases[] = {
        {"not JSON", Bytes{'{', 'x'}, 1, false},
        {"too long a value", Bytes(BleBattleLink::kMaxPayloadBytes + 1, ' '), 1, false},
        {"another version", Payload("X2", "Ann", "0.9"), 0, true},
        {"the own id", Payload("ME"), 0, true},
        {"an id too long to keep", Payload(std::string(100, 'i')), 0, true},
    };
    for (const Case& each : cases)
    {
        log.Clear();
        const size_t answersBefore = central.received.size();
        central.Write(link, each.bytes, nullptr);
        Steps(2);
        EXPECT_EQ(each.errors, log.CountOfType(kLogTypeError)) << each.what;
        EXPECT_EQ(each.answered, central.received.size() > answersBefore) << each.what;
        EXPECT_EQ(0, NearbyCount()) << each.what;
    }

    // A player's texts are cut, its claims of itself cleared, and its line escaped.
    log.Clear();
    const std::string text = R"({"info":{"id":"F","displayName":")" + std::string(100, 'n') + R"(\nforged","isFriend":true,"isPlaying":true},"version":"1.0"})";
    central.Write(link, Bytes(text.begin(), text.end()), nullptr);
    Step();
    Ref<Game::LocalMultiplayer::LobbyPlayerInfo> info = m_Link->FindNearbyPlayer(System::String::New("F"));
    ASSERT_NE(nullptr, info.Get());
    EXPECT_EQ(static_cast<size_t>(Game::LocalMultiplayer::kMaxHintTextLength), System::String::Utf8Of(info->displayName).size());
    EXPECT_FALSE(info->isFriend);
    EXPECT_FALSE(info->isPlaying);
    for (const CapturedLog& record : log.Records())
        EXPECT_EQ(std::string::npos, record.message.find('\n')) << record.message;
}

TEST_F(BleBattleLinkTest, ASecondLinkRemovesItselfAndDestroyingTheLinkEndsItsRoles)
{
    MakeLink();
    m_Link->StartAdvertising();
    m_Link->StartScanning();
    TestBlePeer& central = AddPeer("c1");
    central.StartAsCentral(kPrefix);
    Steps(3);
    ASSERT_EQ(1u, central.connected.size());

    Ref<NuvroEngine::GameObject> second = ScriptRuntime::New<NuvroEngine::GameObject>(System::String::New("second"));
    Ref<BleBattleLink> duplicate = second->AddComponent<BleBattleLink>();
    Step();
    EXPECT_EQ(nullptr, second);
    EXPECT_EQ(BleBattleLink::Instance(), m_Link.Get());

    NuvroEngine::Object::DestroyImmediate(m_Link->gameObject().Get());
    m_Link = nullptr;
    EXPECT_EQ(nullptr, BleBattleLink::Instance());
    Steps(2);
    EXPECT_EQ(1u, central.disconnected.size());
}

TEST_F(BleBattleLinkTest, AReturnFromTheBackgroundInitialisesAStackThatIsNotReady)
{
    // The link's second role component is its peripheral role, which this device lacks.
    m_Air.SetPeripheralUnsupported("role-2");
    Ref<NuvroEngine::GameObject> host = ScriptRuntime::New<NuvroEngine::GameObject>(System::String::New("link"));
    m_Link = host->AddComponent<BleBattleLink>();
    LogCapture log;
    // Pausing and regaining focus before the stack is ready ask for it again; once ready,
    // they ask for nothing.
    m_Link->OnApplicationPause(false);
    Steps(2);
    EXPECT_TRUE(m_Link->get_IsInitialised());
    EXPECT_EQ(1, log.Count("Back from the background"));
    EXPECT_TRUE(log.Contains(BluetoothLE::kPeripheralUnsupportedError));
    EXPECT_TRUE(log.Contains(BluetoothLE::kCentralOnlyStatus));
    m_Link->OnApplicationFocus(true);
    m_Link->OnApplicationPause(false);
    EXPECT_EQ(0, log.Count("Focus regained"));
    EXPECT_EQ(0, m_Air.pendingCount());
}
} // namespace BleBattleLinkTests
