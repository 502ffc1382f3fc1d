#pragma once
// A panel that joins devices over Bluetooth LE and keeps one object's rotation the same on
// all of them. As central it connects to every peripheral advertising under the typed name
// and relays each rotation it hears to the others, one write after the other and never
// back to the sender; as peripheral it advertises and notifies its centrals.
//
// Message: 16 bytes, the rotation's x, y, z and w as little-endian IEEE single-precision
// numbers at offsets 0, 4, 8 and 12, one characteristic value.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "Game/LocalMultiplayer/BleRoleComponent.h"
#include "ScriptApi/CoreModule/MathValueTypes.h"
#include "ScriptApi/CoreModule/NovaBehaviour.h"

namespace NuvroEngine
{
class GameObject;
namespace UI
{
class Text;
}
} // namespace NuvroEngine

namespace Game::LocalMultiplayer
{
inline constexpr size_t kRotationMessageSize = 16;

std::array<uint8_t, kRotationMessageSize> EncodeRotation(const NuvroEngine::Quaternion& rotation);
// The rotation of a message, or none with the reason: fewer than 16 bytes, or a component
// that is not a finite number.
std::optional<NuvroEngine::Quaternion> DecodeRotation(std::span<const uint8_t> bytes, std::string* error);

class BleDeviceList : public NuvroEngine::NovaBehaviour
{
public:
    static constexpr const char* kStartCentralButton = "StartCentral";
    static constexpr const char* kStartPeripheralButton = "StartPeripheral";
    static constexpr const char* kStopButton = "Stop";
    static constexpr const char* kMissingNameError = "Type the name to scan for";
    static constexpr const char* kMissingNamesError = "Type a name and a device name to advertise";
    static constexpr const char* kAdvertisingStatus = "Advertising";
    static constexpr const char* kLogPrefix = "BleDeviceList: ";
    // Frames a write may wait for its done callback before sending resumes without it.
    static constexpr int32_t kWriteDoneFrameBudget = 300;

    void ctor();
    void Start();
    void Update();
    void OnDestroy();

    void OnButton(ScriptRuntime::Ref<NuvroEngine::GameObject> button);
    void OnRotated(float x, float y, float z, float w);

    void OnConnected(const BluetoothLE::PeerRef& peer);
    void OnDisconnected(const BluetoothLE::PeerRef& peer);
    void OnDataAsCentral(const BluetoothLE::PeerRef& peer, const std::string& characteristic, const BluetoothLE::Bytes& bytes);
    void OnAdvertising();
    void OnDataAsPeripheral(const std::string& deviceName, const std::string& characteristic, const BluetoothLE::Bytes& bytes);
    void OnCentralStopped();
    void OnPeripheralStopped();
    void OnStatus(const std::string& text);

    // Reads a message into `receivedRotation` (a central relays it); a short or broken
    // message raises System.ArgumentException and changes nothing.
    void ApplyReceived(const BluetoothLE::Bytes& bytes);
    void SendRotation(const BluetoothLE::PeerRef& peer, NuvroEngine::Quaternion rotation);

    const std::optional<std::vector<BluetoothLE::PeerRef>>& Peers() const { return m_Peers; }
    bool Sending() const { return m_Sending; }

    ScriptRuntime::Ref<BleRoleComponent> roleComponent;
    bool isCentral;
    bool relayPending;
    int32_t relayIndex;
    NuvroEngine::Quaternion receivedRotation;
    ScriptRuntime::Ref<NuvroEngine::GameObject> target;
    ScriptRuntime::Ref<NuvroEngine::UI::Text> statusText;
    ScriptRuntime::Ref<NuvroEngine::UI::Text> nameText;
    ScriptRuntime::Ref<NuvroEngine::UI::Text> deviceNameText;
    ScriptRuntime::Ref<NuvroEngine::GameObject> setupPanelA;
    ScriptRuntime::Ref<NuvroEngine::GameObject> setupPanelB;
    ScriptRuntime::Ref<NuvroEngine::GameObject> runningPanel;

private:
    void ShowSetup(bool setup);
    void SetTargetShown(bool shown);
    void SetStatus(const std::string& text);
    std::string Typed(const ScriptRuntime::Ref<NuvroEngine::UI::Text>& text) const;
    // Writes to a peer and calls `done` when the write is confirmed, or when its budget of
    // frames runs out without a confirmation.
    void WriteTo(const BluetoothLE::PeerRef& peer, const BluetoothLE::Bytes& bytes, void (BleDeviceList::*done)());
    void OnWriteDone(uint64_t write, void (BleDeviceList::*done)());
    void EndSend();
    void RelayStep();

    std::optional<std::vector<BluetoothLE::PeerRef>> m_Peers;
    std::optional<BluetoothLE::Bytes> m_RelayData;
    bool m_Sending = false;
    BluetoothLE::PeerRef m_LastSender;
    // The write waiting for its done callback (0: none), and the frames it has waited.
    uint64_t m_OutstandingWrite = 0;
    uint64_t m_LastWrite = 0;
    int32_t m_OutstandingFrames = 0;
    void (BleDeviceList::*m_OutstandingDone)() = nullptr;
    std::shared_ptr<BleDeviceList*> m_Alive;
};
} // namespace Game::LocalMultiplayer
