// The discovery component over a recording transport: defaults, the text limits, the
// start and stop rules of both sides, what a listener keeps of what it hears, the
// manager mode's text and click, and the panel's controls.

#include "ScriptApi/Networking/NetworkDiscovery.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Platform/ScriptRuntime/ScriptExceptionTestSupport.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/Networking/LogFilter.h"
#include "ScriptApi/Networking/NetworkClient.h"
#include "ScriptApi/Networking/NetworkManager.h"
#include "ScriptApi/Networking/NetworkingTestSupport.h"
#include "ScriptApi/Networking/RecordingTransportLayer.h"
#include "ScriptApi/NetworkingModule/MatchmakerClient.h"

namespace NetworkDiscoveryTests
{
using namespace NuvroEngine::Networking;

// A listener that keeps what it is handed, and draws its panel into a list.
class TestDiscovery : public NetworkDiscovery
{
public:
    // The data is kept as a UTF-16 string with its length, not as a C string, so the zero
    // characters after a short text survive and the tests can check how much of the buffer was
    // handed over.
    void OnReceivedBroadcast(Ref<System::String> fromAddress, Ref<System::String> data) override
    {
        m_Heard.push_back({System::String::Utf8Of(fromAddress), std::u16string(data->View())});
    }
    void DrawLabel(NuvroEngine::Rect position, Ref<System::String> text) override
    {
        m_Drawn.push_back("label " + Place(position) + " " + System::String::Utf8Of(text));
    }
    // Answers true for the button whose caption equals m_Click, so one OnGUI pass with m_Click set
    // acts as one click. The caption is recorded before the answer, so a clicked button still
    // shows up in m_Drawn.
    bool DrawButton(NuvroEngine::Rect position, Ref<System::String> text) override
    {
        m_Drawn.push_back("button " + Place(position) + " " + System::String::Utf8Of(text));
        return System::String::Utf8Of(text) == m_Click;
    }
    // Cuts the rectangle's numbers to whole ones, so a place reads as "15,140 200x20" and the
    // expected lists need no float formatting.
    static std::string Place(NuvroEngine::Rect position)
    {
        return std::to_string(int(position.x)) + "," + std::to_string(int(position.y)) + " " + std::to_string(int(position.width)) + "x" +
               std::to_string(int(position.height));
    }

    std::vector<std::pair<std::string, std::u16string>> m_Heard;
    std::vector<std::string> m_Drawn;
    std::string m_Click;
};

class TestManager : public NetworkManager
{
public:
    // Counts the request and makes no client. m_Client stays as the test set it, so a second click
    // is not blocked by the first one unless the test puts a client there itself.
    Ref<NetworkClient> StartClient() override
    {
        ++m_Starts;
        return nullptr;
    }
    int m_Starts = 0;
};
} // namespace NetworkDiscoveryTests

NUVRO_SCRIPT_CLASS(NetworkDiscoveryTests::TestDiscovery, NuvroEngine::Networking::NetworkDiscovery, "Tests.dll", "Tests", "TestDiscovery")
{
}
NUVRO_SCRIPT_CLASS(NetworkDiscoveryTests::TestManager, NuvroEngine::Networking::NetworkManager, "Tests.dll", "Tests", "TestNetworkManager")
{
}

namespace NetworkDiscoveryTests
{
using ScriptRuntime::New;
using ScriptRuntime::Ref;
using Octets = std::vector<uint8_t>;

// Gives each test a new recording transport and a new component. Tests read the transport's
// m_Calls for what went through the active layer, m_DirectRemovals for hosts removed past it, and
// the log for refusals.
class NetworkDiscoveryTest : public NetworkingScriptTest
{
protected:
    void SetUp() override
    {
        NetworkingScriptTest::SetUp();
        m_Fakes->Add<Ref<ScriptRuntime::Object>(ScriptRuntime::Object*)>("NuvroEngine.Component::get_gameObject()",
                                                                          [](ScriptRuntime::Object*) { return Ref<ScriptRuntime::Object>(); });
        m_Fakes->Add<void(ScriptRuntime::Object*)>("NuvroEngine.Object::DontDestroyOnLoad(NuvroEngine.Object)", [this](ScriptRuntime::Object*) { ++m_Kept; })
            .Static();
        // This binding is faked apart from the transport layer, so a test can tell a host removed
        // directly from one removed through the layer, which appears as "RemoveHost 0" in m_Calls.
        m_Fakes->Add<bool(int32_t)>("NuvroEngine.Networking.NetworkTransport::RemoveHost", [this](int32_t host) {
            m_DirectRemovals.push_back(host);
            return true;
        });
        m_Transport = New<RecordingTransportLayer>();
        NetworkManager::set_ActiveTransport(m_Transport);
        m_Discovery = New<TestDiscovery>();
        // Gives the component a native pointer that is not null. The address is all that is used
        // here; the value of m_Native means nothing to the tests.
        m_Discovery->m_CachedPtr = &m_Native;
    }
    void TearDown() override
    {
        m_Discovery = nullptr;
        m_Transport = nullptr;
        NetworkingScriptTest::TearDown();
    }
    static Ref<System::String> Text(const std::string& text) { return System::String::New(text); }
    // The bytes of an ASCII text as the component sends it.
    static Octets Wire(const std::string& text)
    {
        // Low byte first, then a zero high byte: "ok" becomes 6F 00 6B 00. The result has two
        // bytes per character, which is where the sizes in the expected calls come from.
        // Characters outside ASCII would come out wrong.
        Octets bytes;
        for (char c : text)
        {
            bytes.push_back(uint8_t(c));
            bytes.push_back(0);
        }
        return bytes;
    }
    // Initialize has to come before StartAsClient. The recorded calls are cleared at the end, so a
    // test that starts here counts just the calls it causes itself.
    Ref<TestDiscovery> Listening()
    {
        EXPECT_TRUE(m_Discovery->Initialize());
        EXPECT_TRUE(m_Discovery->StartAsClient());
        m_Transport->m_Calls.clear();
        return m_Discovery;
    }

    int m_Native = 0;
    int m_Kept = 0;
    std::vector<int32_t> m_DirectRemovals;
    Ref<RecordingTransportLayer> m_Transport;
    Ref<TestDiscovery> m_Discovery;
};

TEST_F(NetworkDiscoveryTest, AFreshComponentHoldsTheDefaults)
{
    EXPECT_EQ(47777, m_Discovery->broadcastPort());
    EXPECT_EQ(NetworkDiscovery::kDefaultKey, m_Discovery->broadcastKey());
    EXPECT_GE(m_Discovery->broadcastKey(), 0);
    EXPECT_EQ(1, m_Discovery->broadcastVersion());
    EXPECT_EQ(1, m_Discovery->broadcastSubVersion());
    EXPECT_EQ(1000, m_Discovery->broadcastInterval());
    EXPECT_TRUE(m_Discovery->showGUI());
    EXPECT_FALSE(m_Discovery->useNetworkManager());
    EXPECT_EQ(-1, m_Discovery->hostId());
    EXPECT_FALSE(m_Discovery->running());
    // The default text is not empty, so a component nobody configured still has something to send.
    EXPECT_GT(m_Discovery->broadcastData()->Length(), 0);
    // The table of senders does not exist until Initialize makes it, so a reader of
    // broadcastsReceived must expect null.
    EXPECT_EQ(nullptr, m_Discovery->broadcastsReceived().Get());
}

TEST_F(NetworkDiscoveryTest, TextsConvertAsLittleEndianUtf16)
{
    // The euro sign is the 16-bit unit 20AC and goes out as AC 20. A conversion that swapped the
    // bytes would still work against itself, so the exact bytes are spelled out.
    EXPECT_EQ((Octets{'h', 0, 0xAC, 0x20}), Contents(NetworkDiscovery::StringToBytes(System::String::NewUtf16(u"h\u20AC")).Get()));
    EXPECT_TRUE(NetworkDiscovery::BytesToString(Bytes({'h', 0, 0xAC, 0x20}))->View() == u"h\u20AC");
    EXPECT_EQ(0, NetworkDiscovery::BytesToString(Bytes({}))->Length());
    // Three bytes are one and a half 16-bit units, so an odd length raises instead of dropping the
    // last byte.
    EXPECT_EQ("System.ArgumentException", ScriptRuntime::ScriptExceptionRaisedBy([] { NetworkDiscovery::BytesToString(Bytes({1, 2, 3})); }));
}

TEST_F(NetworkDiscoveryTest, InitializeTakesTextsShorterThanTheLimitAndPreparesTheListener)
{
    // The limit is strict: 1024 characters are refused and 1023 pass. The refusal comes before the
    // buffer is made or the transport is started, so a failed Initialize leaves nothing half
    // prepared.
    m_Discovery->set_broadcastData(Text(std::string(1024, 'x')));
    EXPECT_FALSE(m_Discovery->Initialize());
    EXPECT_TRUE(LogHas(0, "1024")) << LogText();
    EXPECT_EQ(nullptr, m_Discovery->receiveBuffer().Get()) << "nothing prepared";
    EXPECT_EQ(0, m_Transport->CountCalls("Init"));

    m_Discovery->set_broadcastData(Text(std::string(1023, 'x')));
    EXPECT_TRUE(m_Discovery->Initialize());
    EXPECT_EQ(1, m_Transport->CountCalls("Init")) << "the transport started once";
    ASSERT_NE(nullptr, m_Discovery->receiveBuffer().Get());
    // The size is in bytes, so the buffer holds 512 characters, half of what Initialize lets
    // through.
    EXPECT_EQ(1024, m_Discovery->receiveBuffer()->Length());
    EXPECT_EQ(0, m_Discovery->broadcastsReceived()->Count());
    EXPECT_EQ(1, m_Discovery->topology()->DefaultConfig()->ChannelCount());
    EXPECT_EQ(QosKind::Unreliable, m_Discovery->topology()->DefaultConfig()->GetChannel(0));
    EXPECT_EQ(1, m_Discovery->topology()->MaxDefaultConnections());
    EXPECT_TRUE(m_Discovery->Initialize());
    EXPECT_EQ(1, m_Transport->CountCalls("Init")) << "a started transport is not started again";
}

TEST_F(NetworkDiscoveryTest, AListenerNeedsInitializeBeforeEachStart)
{
    EXPECT_FALSE(m_Discovery->StartAsClient());
    EXPECT_TRUE(LogHas(0, "Initialize")) << LogText();
    EXPECT_EQ(0, m_Transport->CountCalls("AddHost"));

    Listening();
    EXPECT_TRUE(m_Discovery->running());
    EXPECT_TRUE(m_Discovery->isClient());
    // The recorder numbers its hosts from 0. The restart further down therefore gets host 1, which
    // its SetBroadcastCredentials call names.
    EXPECT_EQ(0, m_Discovery->hostId());
    m_Discovery->StopBroadcast();
    EXPECT_EQ((std::vector<std::string>{"RemoveHost 0"}), m_Transport->m_Calls) << "a listener has no broadcast to stop";
    EXPECT_EQ(-1, m_Discovery->hostId());
    EXPECT_FALSE(m_Discovery->isClient());
    EXPECT_EQ(nullptr, m_Discovery->broadcastsReceived().Get());
    // Stopping takes the buffer and the table away along with the host, so a restart needs a new
    // Initialize and not just StartAsClient.
    EXPECT_FALSE(m_Discovery->StartAsClient()) << "stopping dropped what Initialize made";

    m_Transport->m_Calls.clear();
    EXPECT_TRUE(m_Discovery->Initialize());
    EXPECT_TRUE(m_Discovery->StartAsClient());
    EXPECT_EQ(1, m_Transport->CountCalls("AddHost port 47777 ip none"));
    EXPECT_EQ(1, m_Transport->CountCalls("SetBroadcastCredentials host 1 key " + std::to_string(NetworkDiscovery::kDefaultKey) + " version 1 subversion 1"));
}

TEST_F(NetworkDiscoveryTest, ABroadcasterStartsOnceAndStopsItsBroadcast)
{
    m_Discovery->set_broadcastData(Text("offer"));
    EXPECT_TRUE(m_Discovery->Initialize());
    EXPECT_TRUE(m_Discovery->StartAsServer());
    // The broadcaster opens its own host on port 0 and sends to port 47777. A listener opens 47777
    // itself, because that is where the broadcasts arrive.
    EXPECT_EQ(1, m_Transport->CountCalls("AddHost port 0 ip none"));
    // Size 10 is the five characters of "offer" at two bytes each.
    EXPECT_EQ(1, m_Transport->CountCalls("StartBroadcastDiscovery host 0 port 47777 key " + std::to_string(NetworkDiscovery::kDefaultKey) +
                                         " version 1 subversion 1 size 10 interval 1000"));
    EXPECT_EQ(1, m_Kept) << "the object survives scene loads";
    EXPECT_TRUE(m_Discovery->isServer());

    // A second start is refused with a warning and must not touch the running host. The same holds
    // for StartAsClient on a component that is broadcasting.
    EXPECT_FALSE(m_Discovery->StartAsServer());
    EXPECT_EQ(1, CountLog("2: ")) << LogText();
    EXPECT_EQ(1, m_Transport->CountCalls("AddHost")) << "the first host keeps running";
    EXPECT_FALSE(m_Discovery->StartAsClient());

    m_Discovery->Update();
    EXPECT_EQ(0, m_Transport->CountCalls("ReceiveFromHost")) << "the broadcaster never reads";

    m_Transport->m_Calls.clear();
    m_Discovery->StopBroadcast();
    // The order matters: the broadcast is stopped while its host still exists, and the host is
    // removed after that.
    EXPECT_EQ((std::vector<std::string>{"StopBroadcastDiscovery", "RemoveHost 0"}), m_Transport->m_Calls);
    EXPECT_FALSE(m_Discovery->running());
}

TEST_F(NetworkDiscoveryTest, FailedStartsLeaveNoHost)
{
    EXPECT_TRUE(m_Discovery->Initialize());
    // The host is already added when the broadcast fails, so StartAsServer has to take it away
    // again, or a host would stay open that hostId no longer names.
    m_Transport->m_BroadcastFails = true;
    EXPECT_FALSE(m_Discovery->StartAsServer());
    EXPECT_EQ((std::vector<int32_t>{0}), m_DirectRemovals) << "removed through the transport binding itself";
    EXPECT_EQ(-1, m_Discovery->hostId());
    EXPECT_TRUE(LogHas(0, "error 3")) << LogText();

    // Here no host comes into being at all. Both sides must answer false and leave hostId at -1,
    // since running would otherwise report a component that has nothing open.
    m_Transport->m_AddHostFails = true;
    EXPECT_FALSE(m_Discovery->StartAsServer());
    EXPECT_FALSE(m_Discovery->StartAsClient());
    EXPECT_EQ(-1, m_Discovery->hostId());
    EXPECT_FALSE(m_Discovery->running());
}

TEST_F(NetworkDiscoveryTest, ABroadcasterRefusesATextNoListenerCouldRead)
{
    // 600 characters are 1200 bytes. That passes Initialize, which counts characters up to 1023,
    // but does not fit a listener's buffer of 1024 bytes, so StartAsServer refuses it before it
    // adds a host.
    m_Discovery->set_broadcastData(Text(std::string(600, 'x')));
    EXPECT_TRUE(m_Discovery->Initialize()) << "shorter than 1024 characters";
    EXPECT_FALSE(m_Discovery->StartAsServer());
    EXPECT_TRUE(LogHas(0, "512")) << LogText();
    EXPECT_EQ(0, m_Transport->CountCalls("AddHost"));
    EXPECT_EQ(-1, m_Discovery->hostId());

    // 512 characters are exactly 1024 bytes, the longest text that can be sent. The component is
    // still prepared after the refusal, so no second Initialize is needed.
    m_Discovery->set_broadcastData(Text(std::string(512, 'x')));
    EXPECT_TRUE(m_Discovery->StartAsServer());
    EXPECT_EQ(1, m_Transport->CountCalls("StartBroadcastDiscovery host 0 port 47777 key " + std::to_string(NetworkDiscovery::kDefaultKey) +
                                         " version 1 subversion 1 size 1024 interval 1000"));
}

TEST_F(NetworkDiscoveryTest, AListenerKeepsTheLastBroadcastOfEachSender)
{
    Listening();
    const std::string first = "::ffff:127.0.0.1";
    const std::string second = "::ffff:127.0.0.2";
    m_Transport->QueueEvent(TransportEventKind::ConnectEvent, 1);
    // The 20 characters fill the first 40 bytes of the shared receive buffer. The next broadcast
    // of this sender, "short", overwrites the first 10 of them, and the buffer is not cleared in
    // between.
    m_Transport->QueueBroadcast(first, Wire(std::string(20, 'L')));
    m_Transport->QueueEvent(TransportEventKind::DataEvent, 1, {1, 2, 3});
    m_Transport->QueueBroadcast(first, Wire("short"));
    m_Transport->QueueEvent(TransportEventKind::DisconnectEvent, 1);
    m_Transport->QueueBroadcast(second, Wire("other"));
    m_Discovery->Update();
    EXPECT_TRUE(m_Transport->m_Events.empty()) << "read until nothing is left";
    // Six reads return the queued events, and the seventh finds nothing and ends the loop.
    EXPECT_EQ(7, m_Transport->CountCalls("ReceiveFromHost"));

    ASSERT_EQ(3u, m_Discovery->m_Heard.size()) << "connect, data and disconnect are ignored";
    for (const auto& heard : m_Discovery->m_Heard)
        EXPECT_EQ(512u, heard.second.size()) << "always the whole buffer";
    EXPECT_EQ(first, m_Discovery->m_Heard[1].first);
    const std::u16string& text = m_Discovery->m_Heard[1].second;
    EXPECT_TRUE(text.substr(0, 5) == u"short");
    EXPECT_TRUE(text.substr(5, 15) == std::u16string(15, u'L')) << "characters 6 to 20 are the longer broadcast's";
    // No broadcast reached index 20, so the zero the buffer started with is still there.
    EXPECT_EQ(u'\0', text[20]);

    Ref<NetworkDiscovery::BroadcastTable> table = m_Discovery->broadcastsReceived();
    // Three broadcasts were heard from two senders; the later one of the first sender replaced the
    // entry made by the earlier one.
    ASSERT_EQ(2, table->Count());
    Ref<ReceivedBroadcast> entry;
    ASSERT_TRUE(table->TryGetValue(Text(first), &entry));
    EXPECT_EQ(first, System::String::Utf8Of(entry->senderAddress));
    // The table keeps just the 10 bytes that arrived, while OnReceivedBroadcast was handed all 512
    // characters. Code that needs the exact text must take it from the table.
    EXPECT_EQ(Wire("short"), Contents(entry->data.Get())) << "exactly the later bytes";
}

TEST_F(NetworkDiscoveryTest, WhatAListenerTakesFromTheNetworkIsBounded)
{
    Listening();
    // A broadcast too long for the buffer is dropped; the events after it are still read.
    m_Transport->QueueOversizeBroadcast("::ffff:10.0.0.9", 1200);
    m_Transport->QueueBroadcast("::ffff:10.0.0.1", Wire("ok"));
    // 1200 bytes do not fit the 1024-byte buffer. That ends in a warning and not in an exception,
    // which would leave the events queued behind it unread for this frame.
    EXPECT_EQ("", ScriptRuntime::ScriptExceptionRaisedBy([&] { m_Discovery->Update(); }));
    EXPECT_EQ(1u, m_Discovery->m_Heard.size());
    EXPECT_EQ(1, m_Discovery->broadcastsReceived()->Count());
    EXPECT_TRUE(LogHas(2, "1200")) << LogText();

    // At most 64 senders are kept, and at most 256 events are read in a frame.
    for (int i = 0; i < 300; ++i)
        m_Transport->QueueBroadcast("::ffff:10.1." + std::to_string(i / 256) + "." + std::to_string(i % 256), Wire("x"));
    // Of the 300 queued broadcasts this call reads 256 and leaves 44 for the next Update.
    m_Discovery->Update();
    // The sender kept from the first Update takes one of the 64 places, so 63 of the new ones are
    // stored and the others find the table full.
    EXPECT_EQ(NetworkDiscovery::kMaxSenders, m_Discovery->broadcastsReceived()->Count());
    // A full table does not silence the callback: one earlier broadcast and the 256 of this frame
    // were all handed over.
    EXPECT_EQ(1u + 256u, m_Discovery->m_Heard.size());
    EXPECT_EQ(44u, m_Transport->m_Events.size()) << "the rest waits for the next frame";
    m_Discovery->Update();
    EXPECT_TRUE(m_Transport->m_Events.empty());
}

TEST_F(NetworkDiscoveryTest, StopAndStartRulesOfTheSetFlags)
{
    m_Discovery->StopBroadcast();
    EXPECT_EQ(1, CountLog("0: ")) << "nothing to stop: " << LogText();
    EXPECT_TRUE(m_Transport->m_Calls.empty());

    // The host is set by hand while isClient and isServer are both false, so there is a host but
    // no role. StopBroadcast then warns and leaves the host alone. Level 5 shows that this warning
    // does not depend on the log level.
    m_Discovery->set_hostId(4);
    LogFilter::set_currentLogLevel(5);
    m_Discovery->StopBroadcast();
    EXPECT_EQ(1, CountLog("2: ")) << "the not-running warning is written at any level: " << LogText();
    EXPECT_EQ(4, m_Discovery->hostId());
    LogFilter::set_currentLogLevel(2);
    // Back to a component without a host, so the next case starts from a clean state.
    m_Discovery->set_hostId(-1);

    // A flag set beforehand acts as a request: Initialize sees it and goes on to start the
    // broadcast, so no StartAsServer call follows here.
    m_Discovery->set_isServer(true);
    EXPECT_TRUE(m_Discovery->Initialize());
    EXPECT_TRUE(m_Discovery->running()) << "isServer set before Initialize starts broadcasting";
    EXPECT_EQ(1, m_Transport->CountCalls("StartBroadcastDiscovery"));

    m_Transport->m_Calls.clear();
    // OnDestroy makes the same two transport calls as StopBroadcast but resets no fields, so
    // hostId still holds the removed host and running still answers true.
    m_Discovery->OnDestroy();
    EXPECT_EQ((std::vector<std::string>{"StopBroadcastDiscovery", "RemoveHost 0"}), m_Transport->m_Calls);
    EXPECT_TRUE(m_Discovery->running()) << "the fields stay";
}

TEST_F(NetworkDiscoveryTest, ManagerModeBroadcastsTheManagersAddressAndJoinsOnAClick)
{
    Ref<TestManager> manager = New<TestManager>();
    manager->m_CachedPtr = &m_Native;
    manager->set_networkAddress(Text("10.0.0.5"));
    manager->set_networkPort(7777);
    NetworkManager::set_singleton(manager);
    m_Discovery->set_useNetworkManager(true);
    // The setter warns because the text will not last: Initialize overwrites it with the tag, the
    // manager's address and its port, joined by colons.
    m_Discovery->set_broadcastData(Text("ignored"));
    EXPECT_EQ(1, CountLog("2: ")) << "setting the text in manager mode warns";
    EXPECT_TRUE(m_Discovery->Initialize());
    EXPECT_EQ(std::string(NetworkDiscovery::kManagerTag) + ":10.0.0.5:7777", System::String::Utf8Of(m_Discovery->broadcastData()));

    // Builds an entry like the ones a listener stores and clicks it. The sender address differs
    // from the addresses in the texts, so the checks below prove that the manager joins the
    // address from the text.
    auto click = [&](const std::string& text) {
        Ref<ReceivedBroadcast> entry = New<ReceivedBroadcast>();
        entry->senderAddress = Text("::ffff:10.0.0.7");
        entry->data = Bytes(Wire(text));
        m_Discovery->OnEntryClicked(entry);
    };
    const std::string tag = NetworkDiscovery::kManagerTag;
    // The colons inside the IPv6 address give this text more than its three parts, so it is
    // ignored. The next text has the right shape but a foreign tag.
    click(tag + ":fe80::1:7777");
    click("other:10.0.0.8:7777");
    // The address in this text is good and the port is not. The manager keeps its old address too,
    // so a bad text never leaves it half changed.
    click(tag + ":10.0.0.8:77x7");
    EXPECT_EQ(0, manager->m_Starts);
    EXPECT_EQ("10.0.0.5", System::String::Utf8Of(manager->networkAddress())) << "a port that is no number changes nothing";
    click(tag + ":10.0.0.8:7778");
    EXPECT_EQ(1, manager->m_Starts);
    EXPECT_EQ("10.0.0.8", System::String::Utf8Of(manager->networkAddress()));
    EXPECT_EQ(7778, manager->networkPort());

    manager->m_Client = New<NetworkClient>();
    click(tag + ":10.0.0.9:7779");
    EXPECT_EQ(1, manager->m_Starts) << "a manager with a client is left alone";
    m_Discovery->set_useNetworkManager(false);
    // Without a client again, the manager would be free to join, so the mode flag alone is what
    // stops this click.
    manager->m_Client = nullptr;
    click(tag + ":10.0.0.9:7779");
    EXPECT_EQ(1, manager->m_Starts) << "only in manager mode";
}

TEST_F(NetworkDiscoveryTest, ThePanelShowsTheStateAndTheSenders)
{
    m_Discovery->set_offsetX(5);
    m_Discovery->set_offsetY(100);
    m_Discovery->OnGUI();
    // The first row lies 10 right of and 40 below the offsets: 5 + 10 = 15 and 100 + 40 = 140.
    // Before Initialize this button is all there is.
    EXPECT_EQ((std::vector<std::string>{"button 15,140 200x20 Prepare discovery"}), m_Discovery->m_Drawn);

    m_Discovery->m_Click = "Prepare discovery";
    m_Discovery->m_Drawn.clear();
    m_Discovery->OnGUI();
    ASSERT_NE(nullptr, m_Discovery->receiveBuffer().Get()) << "the click initialised";
    m_Discovery->m_Drawn.clear();
    m_Discovery->m_Click = "Listen";
    m_Discovery->OnGUI();
    // Rows are 24 apart, 20 of height and a gap of 4. The label still says idle although "Listen"
    // was clicked in this pass, because it was drawn before the button answered.
    EXPECT_EQ((std::vector<std::string>{"label 15,140 200x20 Discovery: idle", "button 15,164 200x20 Broadcast", "button 15,188 200x20 Listen"}),
              m_Discovery->m_Drawn);
    EXPECT_TRUE(m_Discovery->isClient());

    m_Transport->QueueBroadcast("::ffff:127.0.0.1", Wire("a"));
    m_Transport->QueueBroadcast("::ffff:127.0.0.2", Wire("b"));
    m_Discovery->Update();
    m_Discovery->m_Drawn.clear();
    // With no caption to match, this pass just draws; a leftover click could change the state
    // under test.
    m_Discovery->m_Click.clear();
    m_Discovery->OnGUI();
    // The sender list starts at 208, which is 44 below the Stop button instead of the usual 24, so
    // an extra 20 separates the two groups. After that the rows are 24 apart again.
    EXPECT_EQ((std::vector<std::string>{"label 15,140 200x20 Discovery: listening", "button 15,164 200x20 Stop", "button 15,208 200x20 Join ::ffff:127.0.0.1",
                                        "button 15,232 200x20 Join ::ffff:127.0.0.2"}),
              m_Discovery->m_Drawn);

    m_Discovery->set_showGUI(false);
    m_Discovery->m_Drawn.clear();
    m_Discovery->OnGUI();
    EXPECT_TRUE(m_Discovery->m_Drawn.empty());
}
} // namespace NetworkDiscoveryTests
