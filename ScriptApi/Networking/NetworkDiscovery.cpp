#include "ScriptApi/Networking/NetworkDiscovery.h"

#include <algorithm>
#include <charconv>
#include <string>
#include <vector>

#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/IMGUIModule/GUI.h"
#include "ScriptApi/Networking/LogFilter.h"
#include "ScriptApi/Networking/NetworkClient.h"
#include "ScriptApi/Networking/NetworkConnection.h"
#include "ScriptApi/Networking/NetworkManager.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/Networking/NetworkTransportLayer.h"

namespace NuvroEngine::Networking
{
namespace
{
constexpr float kControlWidth = 200.0f;
constexpr float kControlHeight = 20.0f;

Ref<NetworkTransportLayer> Transport()
{
    return NetworkManager::ActiveTransport();
}

Ref<System::String> Text(std::string_view text)
{
    return System::String::New(text);
}
} // namespace

void NetworkDiscovery::ctor()
{
    m_BroadcastPort = kDefaultPort;
    m_BroadcastKey = kDefaultKey;
    m_BroadcastVersion = 1;
    m_BroadcastSubVersion = 1;
    m_BroadcastInterval = kDefaultInterval;
    m_UseNetworkManager = false;
    m_BroadcastData = Text("Nuvro");
    m_ShowGUI = true;
    m_OffsetX = 0;
    m_OffsetY = 0;
    m_HostId = -1;
    m_Running = false;
    m_IsServer = false;
    m_IsClient = false;
}

void NetworkDiscovery::set_broadcastData(Ref<System::String> value)
{
    m_BroadcastData = std::move(value);
    m_OutgoingBytes = StringToBytes(m_BroadcastData);
    if (m_UseNetworkManager && LogFilter::isWarningEnabled())
        NetworkLog::Warning("NetworkDiscovery: the broadcast text is set while the network manager's address is broadcast");
}

Ref<ByteArray> NetworkDiscovery::StringToBytes(Ref<System::String> text)
{
    const int32_t length = text.Get() != nullptr ? text->Length() : 0;
    Ref<ByteArray> bytes = ScriptRuntime::NewArray<uint8_t>(length * 2);
    for (int32_t i = 0; i < length; ++i)
    {
        const char16_t unit = text->Chars()[i];
        bytes->begin()[i * 2] = static_cast<uint8_t>(unit & 0xFF);
        bytes->begin()[i * 2 + 1] = static_cast<uint8_t>(unit >> 8);
    }
    return bytes;
}

Ref<System::String> NetworkDiscovery::BytesToString(Ref<ByteArray> bytes)
{
    if (bytes.Get() == nullptr)
        ScriptRuntime::Raise(ScriptRuntime::CreateArgumentNullException("bytes").Get());
    if (bytes->Length() % 2 != 0)
        ScriptRuntime::RaiseCorlibException("System", "ArgumentException", "an odd number of bytes holds no UTF-16 text");
    std::u16string text(static_cast<size_t>(bytes->Length() / 2), u'\0');
    for (size_t i = 0; i < text.size(); ++i)
        text[i] = static_cast<char16_t>(bytes->begin()[i * 2] | (bytes->begin()[i * 2 + 1] << 8));
    return System::String::NewUtf16(text);
}

bool NetworkDiscovery::Initialize()
{
    const int32_t length = m_BroadcastData.Get() != nullptr ? m_BroadcastData->Length() : 0;
    if (length >= kMaxInitializeCharacters)
    {
        if (LogFilter::isErrorEnabled())
            NetworkLog::Error("NetworkDiscovery: the broadcast text must be shorter than " + std::to_string(kMaxInitializeCharacters) + " characters");
        return false;
    }
    Ref<NetworkTransportLayer> transport = Transport();
    if (!transport->IsStarted())
        transport->Init();
    Ref<NetworkManager> manager = NetworkManager::singleton();
    if (m_UseNetworkManager && manager)
    {
        m_BroadcastData = Text(std::string(kManagerTag) + ":" + System::String::Utf8Of(manager->networkAddress()) + ":" + std::to_string(manager->networkPort()));
        if (LogFilter::isInfoEnabled())
            NetworkLog::Log("NetworkDiscovery broadcasts the network manager: " + System::String::Utf8Of(m_BroadcastData));
    }
    m_OutgoingBytes = StringToBytes(m_BroadcastData);
    m_ReceiveBuffer = ScriptRuntime::NewArray<uint8_t>(kReceiveBufferSize);
    m_BroadcastsReceived = ScriptRuntime::New<BroadcastTable>();
    Ref<ConnectionConfig> config = ScriptRuntime::New<ConnectionConfig>();
    config->AddChannel(QosKind::Unreliable);
    m_Topology = ScriptRuntime::New<HostTopology>(config, 1);
    if (m_IsServer)
        StartAsServer();
    if (m_IsClient)
        StartAsClient();
    return true;
}

bool NetworkDiscovery::StartAsServer()
{
    if (m_HostId != -1 || m_Running)
    {
        if (LogFilter::isWarningEnabled())
            NetworkLog::Warning("NetworkDiscovery is already running");
        return false;
    }
    // A listener reads at most its buffer's bytes of a broadcast: a longer text would go
    // out every interval and never be heard.
    const int32_t length = m_BroadcastData.Get() != nullptr ? m_BroadcastData->Length() : 0;
    if (length > kMaxBroadcastCharacters)
    {
        if (LogFilter::isErrorEnabled())
            NetworkLog::Error("NetworkDiscovery: a broadcast text holds at most " + std::to_string(kMaxBroadcastCharacters) + " characters, this one " +
                              std::to_string(length));
        return false;
    }
    Ref<NetworkTransportLayer> transport = Transport();
    m_HostId = transport->AddHost(m_Topology, 0, nullptr);
    if (m_HostId == -1)
    {
        if (LogFilter::isErrorEnabled())
            NetworkLog::Error("NetworkDiscovery StartAsServer: the host could not be added");
        return false;
    }
    if (m_OutgoingBytes.Get() == nullptr)
        m_OutgoingBytes = StringToBytes(m_BroadcastData);
    uint8_t error = 0;
    if (!transport->StartBroadcastDiscovery(m_HostId, m_BroadcastPort, m_BroadcastKey, m_BroadcastVersion, m_BroadcastSubVersion, m_OutgoingBytes,
                                            m_OutgoingBytes->Length(), m_BroadcastInterval, &error))
    {
        NetworkTransport::RemoveHost(m_HostId);
        m_HostId = -1;
        if (LogFilter::isErrorEnabled())
            NetworkLog::Error("NetworkDiscovery StartBroadcast failed with error " + std::to_string(error));
        return false;
    }
    m_Running = true;
    m_IsServer = true;
    if (LogFilter::isDebugEnabled())
        NetworkLog::Log("NetworkDiscovery started as a server");
    NuvroEngine::Object::DontDestroyOnLoad(gameObject().Get());
    return true;
}

bool NetworkDiscovery::StartAsClient()
{
    if (m_HostId != -1 || m_Running)
    {
        if (LogFilter::isWarningEnabled())
            NetworkLog::Warning("NetworkDiscovery is already running");
        return false;
    }
    if (m_ReceiveBuffer.Get() == nullptr)
    {
        if (LogFilter::isErrorEnabled())
            NetworkLog::Error("NetworkDiscovery StartAsClient: call Initialize first");
        return false;
    }
    Ref<NetworkTransportLayer> transport = Transport();
    m_HostId = transport->AddHost(m_Topology, m_BroadcastPort, nullptr);
    if (m_HostId == -1)
    {
        if (LogFilter::isErrorEnabled())
            NetworkLog::Error("NetworkDiscovery StartAsClient: the host could not be added");
        return false;
    }
    uint8_t error = 0;
    transport->SetBroadcastCredentials(m_HostId, m_BroadcastKey, m_BroadcastVersion, m_BroadcastSubVersion, &error);
    m_Running = true;
    m_IsClient = true;
    if (LogFilter::isDebugEnabled())
        NetworkLog::Log("NetworkDiscovery started as a client");
    return true;
}

void NetworkDiscovery::StopBroadcast()
{
    if (m_HostId == -1)
    {
        if (LogFilter::isErrorEnabled())
            NetworkLog::Error("NetworkDiscovery StopBroadcast: not initialised");
        return;
    }
    if (!m_Running)
    {
        NetworkLog::Warning("NetworkDiscovery StopBroadcast: not started");
        return;
    }
    Ref<NetworkTransportLayer> transport = Transport();
    if (m_IsServer)
        transport->StopBroadcastDiscovery();
    transport->RemoveHost(m_HostId);
    m_HostId = -1;
    m_Running = false;
    m_IsServer = false;
    m_IsClient = false;
    m_ReceiveBuffer = nullptr;
    m_BroadcastsReceived = nullptr;
    if (LogFilter::isDebugEnabled())
        NetworkLog::Log("NetworkDiscovery stopped");
}

void NetworkDiscovery::OnReceivedBroadcast(Ref<System::String> fromAddress, Ref<System::String> data)
{
    (void)fromAddress;
    (void)data;
}

void NetworkDiscovery::Update()
{
    if (m_HostId == -1 || m_IsServer || m_ReceiveBuffer.Get() == nullptr)
        return;
    Ref<NetworkTransportLayer> transport = Transport();
    for (int32_t events = 0; events < kMaxEventsPerFrame; ++events)
    {
        int32_t connectionId = 0;
        int32_t channelId = 0;
        int32_t receivedSize = 0;
        uint8_t error = 0;
        const TransportEventKind kind =
            transport->ReceiveFromHost(m_HostId, &connectionId, &channelId, m_ReceiveBuffer, kReceiveBufferSize, &receivedSize, &error);
        if (kind == TransportEventKind::Nothing)
            return;
        if (kind == TransportEventKind::BroadcastEvent)
            ReceiveBroadcast(*transport.Get());
        // The handler may have stopped this component.
        if (m_HostId == -1 || m_ReceiveBuffer.Get() == nullptr)
            return;
    }
}

void NetworkDiscovery::ReceiveBroadcast(NetworkTransportLayer& transport)
{
    int32_t receivedSize = 0;
    uint8_t error = 0;
    transport.GetBroadcastConnectionMessage(m_HostId, m_ReceiveBuffer, kReceiveBufferSize, &receivedSize, &error);
    Ref<System::String> senderAddress;
    int32_t senderPort = 0;
    transport.GetBroadcastConnectionInfo(m_HostId, &senderAddress, &senderPort, &error);
    // A broadcast the buffer cannot hold was not copied: it is dropped, and the next one read.
    if (receivedSize < 0 || receivedSize > kReceiveBufferSize)
    {
        if (LogFilter::isWarningEnabled())
            NetworkLog::Warning("NetworkDiscovery drops a broadcast of " + std::to_string(receivedSize) + " bytes from " + System::String::Utf8Of(senderAddress));
        return;
    }
    if (senderAddress.Get() == nullptr)
        senderAddress = System::String::Empty();
    Ref<ByteArray> data = ScriptRuntime::NewArray<uint8_t>(receivedSize);
    if (receivedSize > 0)
        std::copy(m_ReceiveBuffer->begin(), m_ReceiveBuffer->begin() + receivedSize, data->begin());
    if (m_BroadcastsReceived.Get() == nullptr)
        m_BroadcastsReceived = ScriptRuntime::New<BroadcastTable>();
    if (m_BroadcastsReceived->ContainsKey(senderAddress) || m_BroadcastsReceived->Count() < kMaxSenders)
    {
        Ref<ReceivedBroadcast> entry = ScriptRuntime::New<ReceivedBroadcast>();
        entry->senderAddress = senderAddress;
        entry->data = data;
        m_BroadcastsReceived->Set(senderAddress, entry);
    }
    OnReceivedBroadcast(senderAddress, BytesToString(m_ReceiveBuffer));
}

void NetworkDiscovery::OnDestroy()
{
    if (m_HostId == -1 || !m_Running)
        return;
    Ref<NetworkTransportLayer> transport = Transport();
    if (m_IsServer)
        transport->StopBroadcastDiscovery();
    transport->RemoveHost(m_HostId);
}

void NetworkDiscovery::DrawLabel(Rect position, Ref<System::String> text)
{
    NuvroEngine::GUI::Label(position, std::move(text));
}

bool NetworkDiscovery::DrawButton(Rect position, Ref<System::String> text)
{
    return NuvroEngine::GUI::Button(position, std::move(text));
}

void NetworkDiscovery::OnGUI()
{
    if (!m_ShowGUI)
        return;
    const float x = static_cast<float>(m_OffsetX) + 10.0f;
    const float top = static_cast<float>(m_OffsetY);
    auto at = [&](float y) { return Rect{x, top + y, kControlWidth, kControlHeight}; };
    if (m_ReceiveBuffer.Get() == nullptr)
    {
        if (DrawButton(at(40), Text("Prepare discovery")))
            Initialize();
        return;
    }
    const char* mode = m_IsClient ? "listening" : (m_IsServer ? "broadcasting" : "idle");
    DrawLabel(at(40), Text(std::string("Discovery: ") + mode));
    if (!m_Running)
    {
        if (DrawButton(at(64), Text("Broadcast")))
            StartAsServer();
        if (DrawButton(at(88), Text("Listen")))
            StartAsClient();
        return;
    }
    if (DrawButton(at(64), Text("Stop")))
    {
        StopBroadcast();
        return;
    }
    if (m_BroadcastsReceived.Get() == nullptr)
        return;
    // A copy of the entries: a click may stop the component and drop the table.
    std::vector<Ref<ReceivedBroadcast>> entries;
    for (const auto& entry : m_BroadcastsReceived->Entries())
        entries.push_back(entry.value);
    float y = 108;
    for (const Ref<ReceivedBroadcast>& entry : entries)
    {
        if (DrawButton(at(y), Text("Join " + System::String::Utf8Of(entry->senderAddress))))
            OnEntryClicked(entry);
        y += 24;
    }
}

void NetworkDiscovery::OnEntryClicked(Ref<ReceivedBroadcast> entry)
{
    if (!m_UseNetworkManager || entry.Get() == nullptr || entry->data.Get() == nullptr)
        return;
    // The bytes came from the network: a text that is no tag, address and port is ignored.
    if (entry->data->Length() % 2 != 0)
        return;
    const std::string text = BytesToString(entry->data)->ToUtf8();
    std::vector<std::string> parts;
    size_t start = 0;
    while (true)
    {
        const size_t colon = text.find(':', start);
        parts.push_back(text.substr(start, colon == std::string::npos ? std::string::npos : colon - start));
        if (colon == std::string::npos)
            break;
        start = colon + 1;
    }
    if (parts.size() != 3 || parts[0] != kManagerTag)
        return;
    Ref<NetworkManager> manager = NetworkManager::singleton();
    if (!manager || manager->client().Get() != nullptr)
        return;
    int32_t port = 0;
    const std::string& portText = parts[2];
    const auto parsed = std::from_chars(portText.data(), portText.data() + portText.size(), port);
    if (portText.empty() || parsed.ec != std::errc() || parsed.ptr != portText.data() + portText.size())
    {
        if (LogFilter::isWarningEnabled())
            NetworkLog::Warning("NetworkDiscovery: the port of " + System::String::Utf8Of(entry->senderAddress) + " is no number");
        return;
    }
    manager->set_networkAddress(Text(parts[1]));
    manager->set_networkPort(port);
    manager->StartClient();
}
} // namespace NuvroEngine::Networking

using namespace NuvroEngine::Networking;

NUVRO_SCRIPT_CLASS(ReceivedBroadcast, ScriptRuntime::Object, "NuvroEngine.Networking.dll", "NuvroEngine.Networking", "ReceivedBroadcast")
{
    c.Field("senderAddress", &ReceivedBroadcast::senderAddress);
    c.Field("data", &ReceivedBroadcast::data);
}

NUVRO_SCRIPT_CLASS(NetworkDiscovery, NuvroEngine::NovaBehaviour, "NuvroEngine.Networking.dll", "NuvroEngine.Networking", "NetworkDiscovery")
{
    constexpr uint32_t kept = ScriptRuntime::kFieldPrivate;
    c.Field("m_BroadcastPort", &NetworkDiscovery::m_BroadcastPort, kept);
    c.Field("m_BroadcastKey", &NetworkDiscovery::m_BroadcastKey, kept);
    c.Field("m_BroadcastVersion", &NetworkDiscovery::m_BroadcastVersion, kept);
    c.Field("m_BroadcastSubVersion", &NetworkDiscovery::m_BroadcastSubVersion, kept);
    c.Field("m_BroadcastInterval", &NetworkDiscovery::m_BroadcastInterval, kept);
    c.Field("m_UseNetworkManager", &NetworkDiscovery::m_UseNetworkManager, kept);
    c.Field("m_BroadcastData", &NetworkDiscovery::m_BroadcastData, kept);
    c.Field("m_ShowGUI", &NetworkDiscovery::m_ShowGUI, kept);
    c.Field("m_OffsetX", &NetworkDiscovery::m_OffsetX, kept);
    c.Field("m_OffsetY", &NetworkDiscovery::m_OffsetY, kept);
    c.Field("m_HostId", &NetworkDiscovery::m_HostId, kept);
    c.Field("m_Running", &NetworkDiscovery::m_Running, kept);
    c.Field("m_IsServer", &NetworkDiscovery::m_IsServer, kept);
    c.Field("m_IsClient", &NetworkDiscovery::m_IsClient, kept);
    c.Field("m_OutgoingBytes", &NetworkDiscovery::m_OutgoingBytes, kept);
    c.Field("m_ReceiveBuffer", &NetworkDiscovery::m_ReceiveBuffer, kept);
    c.Field("m_Topology", &NetworkDiscovery::m_Topology, kept);
    c.Field("m_BroadcastsReceived", &NetworkDiscovery::m_BroadcastsReceived, kept);
    c.Method(".ctor", &NetworkDiscovery::ctor);
    c.Method("get_broadcastPort", &NetworkDiscovery::broadcastPort);
    c.Method("set_broadcastPort", &NetworkDiscovery::set_broadcastPort);
    c.Method("get_broadcastKey", &NetworkDiscovery::broadcastKey);
    c.Method("set_broadcastKey", &NetworkDiscovery::set_broadcastKey);
    c.Method("get_broadcastVersion", &NetworkDiscovery::broadcastVersion);
    c.Method("set_broadcastVersion", &NetworkDiscovery::set_broadcastVersion);
    c.Method("get_broadcastSubVersion", &NetworkDiscovery::broadcastSubVersion);
    c.Method("set_broadcastSubVersion", &NetworkDiscovery::set_broadcastSubVersion);
    c.Method("get_broadcastInterval", &NetworkDiscovery::broadcastInterval);
    c.Method("set_broadcastInterval", &NetworkDiscovery::set_broadcastInterval);
    c.Method("get_useNetworkManager", &NetworkDiscovery::useNetworkManager);
    c.Method("set_useNetworkManager", &NetworkDiscovery::set_useNetworkManager);
    c.Method("get_broadcastData", &NetworkDiscovery::broadcastData);
    c.Method("set_broadcastData", &NetworkDiscovery::set_broadcastData);
    c.Method("get_showGUI", &NetworkDiscovery::showGUI);
    c.Method("set_showGUI", &NetworkDiscovery::set_showGUI);
    c.Method("get_offsetX", &NetworkDiscovery::offsetX);
    c.Method("set_offsetX", &NetworkDiscovery::set_offsetX);
    c.Method("get_offsetY", &NetworkDiscovery::offsetY);
    c.Method("set_offsetY", &NetworkDiscovery::set_offsetY);
    c.Method("get_hostId", &NetworkDiscovery::hostId);
    c.Method("set_hostId", &NetworkDiscovery::set_hostId);
    c.Method("get_running", &NetworkDiscovery::running);
    c.Method("set_running", &NetworkDiscovery::set_running);
    c.Method("get_isServer", &NetworkDiscovery::isServer);
    c.Method("set_isServer", &NetworkDiscovery::set_isServer);
    c.Method("get_isClient", &NetworkDiscovery::isClient);
    c.Method("set_isClient", &NetworkDiscovery::set_isClient);
    c.Method("get_broadcastsReceived", &NetworkDiscovery::broadcastsReceived);
    c.Method("Initialize", &NetworkDiscovery::Initialize);
    c.Method("StartAsServer", &NetworkDiscovery::StartAsServer);
    c.Method("StartAsClient", &NetworkDiscovery::StartAsClient);
    c.Method("StopBroadcast", &NetworkDiscovery::StopBroadcast);
    c.Method("OnReceivedBroadcast", &NetworkDiscovery::OnReceivedBroadcast).Virtual();
    c.Method("StringToBytes", &NetworkDiscovery::StringToBytes);
    c.Method("BytesToString", &NetworkDiscovery::BytesToString);
    c.Method("Update", &NetworkDiscovery::Update);
    c.Method("OnGUI", &NetworkDiscovery::OnGUI);
    c.Method("OnDestroy", &NetworkDiscovery::OnDestroy);
}
