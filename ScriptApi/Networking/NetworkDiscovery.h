#pragma once
// Local network discovery: one side broadcasts a short text on a UDP port at an interval,
// the other listens on that port and keeps the last broadcast of every sender address.
// The payload is the text's UTF-16 code units, low byte first, with no terminator. What
// arrives is untrusted: a listener takes at most 1024 bytes of a broadcast, keeps at most
// kMaxSenders entries and reads at most kMaxEventsPerFrame events a frame.

#include <cstdint>

#include "Platform/ScriptRuntime/ScriptCollections.h"
#include "ScriptApi/CoreModule/MathValueTypes.h"
#include "ScriptApi/CoreModule/NovaBehaviour.h"
#include "ScriptApi/Networking/NetworkByteBuffer.h"
#include "ScriptApi/NetworkingModule/TransportConfig.h"

namespace NuvroEngine::Networking
{
class NetworkTransportLayer;

// The last broadcast heard from one sender: its address and exactly its bytes.
class ReceivedBroadcast : public ScriptRuntime::Object
{
public:
    Ref<System::String> senderAddress;
    Ref<ByteArray> data;
};

class NetworkDiscovery : public NuvroEngine::NovaBehaviour
{
public:
    using BroadcastTable = System::Collections::Generic::Dictionary<Ref<System::String>, Ref<ReceivedBroadcast>>;

    static constexpr int32_t kDefaultPort = 47777;
    static constexpr int32_t kDefaultKey = 2107;
    static constexpr int32_t kDefaultInterval = 1000;
    // A broadcast text must be shorter than this to initialise.
    static constexpr int32_t kMaxInitializeCharacters = 1024;
    // The longest text a listener's buffer can hold, and so the longest that is sent.
    static constexpr int32_t kMaxBroadcastCharacters = 512;
    static constexpr int32_t kReceiveBufferSize = 1024;
    static constexpr int32_t kMaxSenders = 64;
    static constexpr int32_t kMaxEventsPerFrame = 256;
    // The first part of a manager-mode text: tag, address and port joined by colons.
    static constexpr char kManagerTag[] = "NuvroHost";

    void ctor();

    int32_t broadcastPort() const { return m_BroadcastPort; }
    void set_broadcastPort(int32_t value) { m_BroadcastPort = value; }
    int32_t broadcastKey() const { return m_BroadcastKey; }
    void set_broadcastKey(int32_t value) { m_BroadcastKey = value; }
    int32_t broadcastVersion() const { return m_BroadcastVersion; }
    void set_broadcastVersion(int32_t value) { m_BroadcastVersion = value; }
    int32_t broadcastSubVersion() const { return m_BroadcastSubVersion; }
    void set_broadcastSubVersion(int32_t value) { m_BroadcastSubVersion = value; }
    int32_t broadcastInterval() const { return m_BroadcastInterval; }
    void set_broadcastInterval(int32_t value) { m_BroadcastInterval = value; }
    bool useNetworkManager() const { return m_UseNetworkManager; }
    void set_useNetworkManager(bool value) { m_UseNetworkManager = value; }
    Ref<System::String> broadcastData() const { return m_BroadcastData; }
    // Also the byte form; warns in manager mode, whose text Initialize replaces.
    void set_broadcastData(Ref<System::String> value);
    bool showGUI() const { return m_ShowGUI; }
    void set_showGUI(bool value) { m_ShowGUI = value; }
    int32_t offsetX() const { return m_OffsetX; }
    void set_offsetX(int32_t value) { m_OffsetX = value; }
    int32_t offsetY() const { return m_OffsetY; }
    void set_offsetY(int32_t value) { m_OffsetY = value; }
    int32_t hostId() const { return m_HostId; }
    void set_hostId(int32_t value) { m_HostId = value; }
    bool running() const { return m_Running; }
    void set_running(bool value) { m_Running = value; }
    bool isServer() const { return m_IsServer; }
    void set_isServer(bool value) { m_IsServer = value; }
    bool isClient() const { return m_IsClient; }
    void set_isClient(bool value) { m_IsClient = value; }
    Ref<BroadcastTable> broadcastsReceived() const { return m_BroadcastsReceived; }

    bool Initialize();
    bool StartAsServer();
    bool StartAsClient();
    void StopBroadcast();
    virtual void OnReceivedBroadcast(Ref<System::String> fromAddress, Ref<System::String> data);

    static Ref<ByteArray> StringToBytes(Ref<System::String> text);
    // An odd count raises ArgumentException.
    static Ref<System::String> BytesToString(Ref<ByteArray> bytes);

    void Update();
    void OnGUI();
    void OnDestroy();

    // What a click on a discovered entry does: in manager mode a text of tag, address and
    // port points the manager's client at the sender and starts it.
    void OnEntryClicked(Ref<ReceivedBroadcast> entry);

    Ref<ByteArray> receiveBuffer() const { return m_ReceiveBuffer; }
    Ref<HostTopology> topology() const { return m_Topology; }

    int32_t m_BroadcastPort;
    int32_t m_BroadcastKey;
    int32_t m_BroadcastVersion;
    int32_t m_BroadcastSubVersion;
    int32_t m_BroadcastInterval;
    bool m_UseNetworkManager;
    Ref<System::String> m_BroadcastData;
    bool m_ShowGUI;
    int32_t m_OffsetX;
    int32_t m_OffsetY;
    int32_t m_HostId;
    bool m_Running;
    bool m_IsServer;
    bool m_IsClient;
    Ref<ByteArray> m_OutgoingBytes;
    Ref<ByteArray> m_ReceiveBuffer;
    Ref<HostTopology> m_Topology;
    Ref<BroadcastTable> m_BroadcastsReceived;

protected:
    // The panel's controls; the immediate-mode GUI's label and button.
    virtual void DrawLabel(Rect position, Ref<System::String> text);
    virtual bool DrawButton(Rect position, Ref<System::String> text);

private:
    void ReceiveBroadcast(NetworkTransportLayer& transport);
};
} // namespace NuvroEngine::Networking
