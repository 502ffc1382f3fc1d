#pragma once
// A scripted device for tests: initialised at once, it records every callback it gets and,
// as a peripheral, can answer each write with a notify of its own bytes.

#include <optional>
#include <string>
#include <vector>

#include "Platform/BluetoothLE/BluetoothLE.h"

namespace BluetoothLE
{
class TestBlePeer : public Device
{
public:
    TestBlePeer(Air& air, std::string address);

    void StartAsCentral(const std::string& namePrefix);
    void StartAsPeripheral(const std::string& namePrefix, const std::string& deviceName);

    std::vector<std::string> errors;
    std::vector<PeerRef> connected;
    std::vector<PeerRef> disconnected;
    std::vector<Bytes> received; // notifications as a central
    std::vector<Bytes> written;  // writes as a peripheral
    int32_t readyCount = 0;
    int32_t advertisingCount = 0;
    // Set: every write this peripheral gets is answered with a notify of these bytes.
    std::optional<Bytes> answer;
};
} // namespace BluetoothLE
