/*
 * Wires the device callbacks to public lists and counters that tests can read. Construction starts
 * initialisation, so the air must be stepped once before either role can be started.
 */
#include "Platform/BluetoothLE/TestBlePeer.h"

namespace BluetoothLE
{
TestBlePeer::TestBlePeer(Air& air, std::string address) : Device(air, std::move(address))
{
    Initialise([this](const std::string& text) { errors.push_back(text); }, nullptr, [this] { ++readyCount; });
}

void TestBlePeer::StartAsCentral(const std::string& namePrefix)
{
    StartCentral(
        namePrefix, [this](const PeerRef& peer) { connected.push_back(peer); },
        [this](const PeerRef& peer) { disconnected.push_back(peer); },
        [this](const PeerRef&, const std::string&, const Bytes& bytes) { received.push_back(bytes); });
}

void TestBlePeer::StartAsPeripheral(const std::string& namePrefix, const std::string& deviceName)
{
    StartPeripheral(namePrefix, deviceName, [this] { ++advertisingCount; },
                    [this](const std::string&, const std::string&, const Bytes& bytes) {
                        written.push_back(bytes);
                        // Notify goes to all subscribed centrals, not only the writer, and arrives
                        // in the step after the write.
                        if (answer)
                            Notify(*answer);
                    });
}
} // namespace BluetoothLE
