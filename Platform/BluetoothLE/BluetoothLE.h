#pragma once
// An in-process stand-in of the low-energy radio: role components are devices on one air,
// and everything one device does reaches the others when the air is stepped (a frame later).

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace BluetoothLE
{
using Bytes = std::vector<uint8_t>;

inline constexpr char kNameSeparator[] = "|";
inline constexpr char kBattleCharacteristic[] = "7d1c0002-5a4e-4f1b-9c3e-2b8d6a1e4c10";
inline constexpr char kPeripheralUnsupportedError[] = "Peripheral role not supported";
inline constexpr char kCentralOnlyStatus[] = "Retrying with the central role only";
inline constexpr char kNotInitialisedError[] = "Not initialised";
inline constexpr char kNotConnectedError[] = "Write to a peer that is not connected";

class Air;
class Device;

// The record of one discovered peripheral; the same peripheral always has the same record.
struct Peer
{
    std::string name;
    std::string address;
};
using PeerRef = std::shared_ptr<const Peer>;

using TextCallback = std::function<void(const std::string&)>;
using DoneCallback = std::function<void()>;
using PeerCallback = std::function<void(const PeerRef&)>;
using DataCallback = std::function<void(const PeerRef&, const std::string& characteristic, const Bytes&)>;
using WrittenCallback = std::function<void(const std::string& deviceName, const std::string& characteristic, const Bytes&)>;

// One role component of the plug-in. It registers itself on the air for its lifetime.
class Device
{
public:
    Device(Air& air, std::string address);
    virtual ~Device();
    Device(const Device&) = delete;
    Device& operator=(const Device&) = delete;

    void Initialise(TextCallback error, TextCallback status, DoneCallback ready);
    void StartCentral(std::string namePrefix, PeerCallback connected, PeerCallback disconnected, DataCallback data);
    void StopCentral(DoneCallback stopped);
    void Write(const PeerRef& peer, Bytes bytes, DoneCallback done);
    void StartPeripheral(std::string namePrefix, std::string deviceName, DoneCallback advertising, WrittenCallback written);
    void Notify(Bytes bytes);
    void StopPeripheral(DoneCallback stopped);
    void Deinitialise(DoneCallback done);

    const std::string& address() const { return m_Address; }
    bool initialised() const { return m_Initialised; }
    bool scanning() const { return m_Scanning; }
    bool advertising() const { return m_Advertising; }
    const std::string& advertisedName() const { return m_AdvertisedName; }
    // The peripherals this central is connected and subscribed to, in connection order.
    std::vector<PeerRef> connectedPeers() const;
    int32_t writesInFlight() const { return m_WritesInFlight; }

private:
    friend class Air;

    struct Link
    {
        Device* peripheral;
        PeerRef peer;
    };

    void ReportError(const std::string& text);
    Link* FindLink(const Peer* peer);

    Air& m_Air;
    std::string m_Address;
    bool m_Initialised = false;
    bool m_CentralOnly = false;
    bool m_Scanning = false;
    bool m_Advertising = false;
    std::string m_NamePrefix;
    std::string m_DeviceName;
    std::string m_AdvertisedName;
    // The peer record this device shows to centrals; a new advertisement gets a new one.
    PeerRef m_OwnPeer;
    uint64_t m_AdvertisingOrder = 0;
    TextCallback m_Error;
    TextCallback m_Status;
    PeerCallback m_Connected;
    PeerCallback m_Disconnected;
    DataCallback m_Data;
    WrittenCallback m_Written;
    std::vector<Link> m_Links;
    // Centrals subscribed to this peripheral's characteristic.
    std::vector<Device*> m_Subscribers;
    int32_t m_WritesInFlight = 0;
};

// The shared medium. Step runs what was posted before the step began; what those callbacks
// post runs in the next step.
class Air
{
public:
    Air() = default;
    Air(const Air&) = delete;
    Air& operator=(const Air&) = delete;
    ~Air();

    void Step();
    // The device at this address reports the peripheral-unsupported error when initialised.
    void SetPeripheralUnsupported(const std::string& address, bool value = true);
    // The peripheral at this address takes writes but never answers them: the writer's done
    // callback does not come.
    void SetResponsesLost(const std::string& address, bool value = true);
    Device* FindDevice(const std::string& address) const;
    size_t pendingCount() const { return m_Queue.size(); }

private:
    friend class Device;

    struct Posted
    {
        Device* owner; // null once the owner has left the air
        std::function<void()> action;
    };

    void Post(Device* owner, std::function<void()> action);
    void Register(Device* device);
    void Unregister(Device* device);
    bool PeripheralUnsupported(const std::string& address) const;
    bool ResponsesLost(const std::string& address) const;
    // Connects every scanning central to one matching peripheral it is not yet linked with.
    void ConnectNext();
    void Disconnect(Device& central, Device& peripheral);

    std::vector<Device*> m_Devices;
    std::vector<std::string> m_PeripheralUnsupported;
    std::vector<std::string> m_ResponsesLost;
    std::deque<Posted> m_Queue;
    uint64_t m_NextAdvertisingOrder = 1;
};
} // namespace BluetoothLE
