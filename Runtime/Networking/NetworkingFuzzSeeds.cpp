#include "Runtime/Networking/NetworkingFuzzSeeds.h"

#include <cstdint>
#include <filesystem>
#include <vector>

#include "Platform/TestSupport/FuzzSeedFolder.h"
#include "Runtime/Networking/PacketFormat.h"

namespace
{
// Transport datagrams behind the target's selector byte (acknowledgement block size in
// bits 0-2, highest channel in bits 3-7): a user packet with plain, combined and reliable
// messages, the system requests, an announcement and the relay's answers.
void WritePacketFormatSeeds(const std::filesystem::path& root)
{
    const FuzzSeedFolder seeds(root, "Runtime/Networking", "PacketFormatFuzz");
    const uint8_t selector = uint8_t(1 | (3 << 3));
    uint8_t buffer[64] = {};
    FuzzSeedBytes user = {selector};
    NNET::WriteUserPacketHeader(buffer, {2, 0x1234, 0x5678});
    user.insert(user.end(), buffer, buffer + NNET::kUserPacketHeaderSize);
    const FuzzSeedBytes acknowledgements = {0x00, 0x20, 0xff, 0xff, 0xff, 0x7f};
    user.insert(user.end(), acknowledgements.begin(), acknowledgements.end());
    const FuzzSeedBytes messages = {0, 2, 'h', 'i', NNET::kCombinedMessageMarker, 2, 7, 9, 2, 'a', 'b', 2, 'c', 'd',
                            NNET::kReliableUnitMarker, 7, 0, 1, 3, 3, 'r', 'e', 'l'};
    user.insert(user.end(), messages.begin(), messages.end());
    seeds.Add("user-packet", user);

    const auto add = [&](const char* name, size_t length) {
        FuzzSeedBytes bytes = {selector};
        bytes.insert(bytes.end(), buffer, buffer + length);
        seeds.Add(name, bytes);
    };
    NNET::ConnectRequest connect;
    connect.header = {NNET::kRequestConnect, 7, 0x1357, 3, 0};
    connect.version = NNET::kLibraryVersion;
    connect.checksum = 0xdeadbeef;
    add("connect", NNET::WriteConnectRequest(buffer, connect));
    connect.header.type = NNET::kRequestConnectViaRelay;
    connect.relayNetwork = 42;
    add("connect-via-relay", NNET::WriteConnectRequest(buffer, connect));
    NNET::DisconnectRequest disconnect;
    disconnect.header = {NNET::kRequestDisconnect, 0, 0, 3, 2};
    disconnect.reason = 4;
    add("disconnect", NNET::WriteDisconnectRequest(buffer, disconnect));
    NNET::PingRequest ping;
    ping.header = {NNET::kRequestPing, 8, 0x1357, 3, 2};
    ping.sendTime = 1000;
    ping.peerSession = 0x2468;
    add("ping", NNET::WritePingRequest(buffer, ping));
    add("relay-connect", NNET::WriteRelayConnectRequest(buffer, 42, 43, 5, 2));

    // An announcement (acknowledgement bits 0: the listener takes its credentials), the
    // relay's answers to a host's registration and to connection 1's, and its disconnect of
    // the host's network.
    FuzzSeedBytes broadcast = {uint8_t(3 << 3), 0, 0, NNET::kRequestBroadcast, 0x9c, 0x40, 0, 0, 0x30, 0x39};
    broadcast.resize(1 + 41 + 3, 0);
    broadcast.push_back(1);
    broadcast.insert(broadcast.end(), {0, 0, 0, 2, 'h', 'e', 'l', 'l', 'o'});
    seeds.Add("broadcast", broadcast);
    seeds.Add("relay-answer", FuzzSeedBytes{selector, 0, 0, NNET::kRequestRelayConnect, 0, 0, 0, 0, 9, 0, 9});
    seeds.Add("relay-answer-for-connection", FuzzSeedBytes{selector, 0, 0, NNET::kRequestRelayConnect, 0, 0, 1, 0, 7, 0, 9});
    seeds.Add("relay-disconnect", FuzzSeedBytes{selector, 0, 0, NNET::kRequestRelayDisconnect, 8, 7, 6, 5, 4, 3, 2, 1});
}
}  // namespace

void WriteNetworkingFuzzSeeds(const std::filesystem::path& root)
{
    WritePacketFormatSeeds(root);
}
