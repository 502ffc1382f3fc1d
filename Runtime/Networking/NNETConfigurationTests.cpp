/*
 * Exercises the connection configuration from its setters through to the runtime forms a host
 * keeps. The early tests drive the setters and check both the returned value and the stored state,
 * with a LogCapture opened before the calls whose messages they look for. The later ones build
 * RuntimeConnectionConfig and RuntimeHostTopology and compare the checksum, timeouts and totals
 * computed in their constructors with numbers worked out by hand. The last test covers the
 * library's copy of the global configuration.
 */
#include <gtest/gtest.h>

#include <string>

#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Networking/NNETConfiguration.h"

namespace NNET
{

TEST(NNETConfigurationTest, APacketSizeBelowTheSmallestMtuIsRefusedAndTheOldOneKept)
{
    ConnectionConfig config;
    LogCapture log;
    // 37 is one below kMinPacketSize, so the default of 1500 has to survive the refused call; 38
    // is the first size accepted.
    EXPECT_FALSE(config.SetPacketSize(37));
    EXPECT_TRUE(log.Contains("Packet size {37} is too small, min MTU {38}"));
    EXPECT_EQ(config.m_ProtocolRequired.PacketSize, 1500);
    EXPECT_TRUE(config.SetPacketSize(38));
    EXPECT_EQ(config.m_ProtocolRequired.PacketSize, 38);
}

TEST(NNETConfigurationTest, ChannelsUpTo254AndTheFailedOneHasNoRealNumber)
{
    ConnectionConfig config;
    // The numbers handed out equal the index in the channel list, 0 to 253, which keeps 255 free
    // to mean failure.
    for (int i = 0; i < 254; ++i)
        ASSERT_EQ(config.AddChannel(kQosUnreliable), i);
    LogCapture log;
    EXPECT_EQ(config.AddChannel(kQosUnreliable), kInvalidChannel);
    EXPECT_TRUE(log.Contains("exceeded channel limit, maximum allowed channels is 255"));
    // The refused call must not have appended an entry.
    EXPECT_EQ(config.channels.size(), 254u);
}

TEST(NNETConfigurationTest, AnUnknownKindIsKeptAndTreatedAsUnreliable)
{
    ConnectionConfig config;
    LogCapture log;
    // 11 equals kQosTypeCount, the first number past the known kinds. The raw number stays in the
    // entry, and only the descriptor lookup falls back to Unreliable, so acknowledgements stay
    // off.
    EXPECT_EQ(config.AddChannel(11), 0);
    EXPECT_TRUE(log.Contains("Error: wrong qos type: {11} Unreliable will use instead"));
    EXPECT_EQ(config.channels[0].qos, 11);
    EXPECT_EQ(config.m_ProtocolRequired.m_AcksType, 0);
    EXPECT_STREQ(GetQosDescriptor(-1).name, "Unreliable");
    // 0x0B is reliable 0x01, fragmented 0x02 and sequenced 0x08 together.
    EXPECT_EQ(GetQosDescriptor(kQosReliableFragmentedSequenced).flags, 0x0B);
    EXPECT_EQ(GetQosDescriptor(kQosReliableFragmentedSequenced).headerOverhead, 8);
}

TEST(NNETConfigurationTest, AReliableChannelTurnsAcknowledgementsOnUnlessAlreadyChosen)
{
    ConnectionConfig fresh;
    fresh.AddChannel(kQosReliable);
    EXPECT_EQ(fresh.m_ProtocolRequired.m_AcksType, 1);
    ConnectionConfig chosen;
    // Any nonzero type set beforehand counts as a choice; AddChannel fills in 1 only where the
    // type is still 0.
    chosen.m_ProtocolRequired.m_AcksType = 3;
    chosen.AddChannel(kQosReliable);
    EXPECT_EQ(chosen.m_ProtocolRequired.m_AcksType, 3);
    // The topology's copy notes the reliable channel.
    const ConnectionConfig copy = CopyConnectionConfig(fresh);
    EXPECT_EQ(copy.m_ProtocolRequired.HasReliableChannel, 1);
    EXPECT_EQ(CopyConnectionConfig(ConnectionConfig()).m_ProtocolRequired.HasReliableChannel, 0);
}

TEST(NNETConfigurationTest, OnlyPlainReliableAndUnreliableChannelsShareOrderOnce)
{
    ConnectionConfig config;
    config.AddChannel(kQosReliable);
    config.AddChannel(kQosUnreliable);
    config.AddChannel(kQosReliableSequenced);
    struct Case { std::vector<uint8_t> channels; bool accepted; const char* message; };
    // The cases run in order against one configuration. The last depends on the one before it:
    // channel 1 is refused only because {0, 1} was accepted just above. In {0, 7} channel 0 is
    // valid, yet the whole call is refused because the highest channel is 2.
    const Case cases[] = {
        {{}, false, "Empty channels list for order sharing channel"},
        {{0, 7}, false, "Channel num out of range max channel {2} requested channel {7}"},
        {{2}, false, "Only reliable and unreliable channels are allowed to share order; but for channel {2} qos is {5}"},
        {{0, 1}, true, nullptr},
        {{1}, false, "Channel {1} has been already added"},
    };
    for (const Case& c : cases)
    {
        LogCapture log;
        // Counted before the call, so that a refusal can be shown to leave no partial group
        // behind.
        const size_t groups = config.sharedOrderGroups.size();
        EXPECT_EQ(config.MakeChannelsSharedOrder(c.channels.data(), c.channels.size()), c.accepted);
        if (c.message != nullptr)
        {
            EXPECT_TRUE(log.Contains(c.message)) << c.message;
            EXPECT_EQ(config.sharedOrderGroups.size(), groups);
        }
    }
    ASSERT_EQ(config.sharedOrderGroups.size(), 1u);
    EXPECT_EQ(config.sharedOrderGroups[0], (std::vector<uint8_t>{0, 1}));
    EXPECT_EQ(config.channels[2].inSharedGroup, 0);
}

TEST(NNETConfigurationTest, PathsAreStoredWhenTheyFit)
{
    ConnectionConfig config;
    EXPECT_EQ(config.SetCertificatePath(""), 0);
    EXPECT_STREQ(config.certificatePath, "");
    // 1,023 characters and the terminator fill the 1,024-byte buffer exactly. One character more
    // is refused below, and the private key path stays empty.
    EXPECT_EQ(config.SetCertificatePath(std::string(1023, 'a').c_str()), 0);
    EXPECT_EQ(std::string(config.certificatePath).size(), 1023u);
    EXPECT_EQ(config.SetPrivateKeyPath(std::string(1024, 'b').c_str()), 1024);
    EXPECT_STREQ(config.privateKeyPath, "");
    EXPECT_EQ(config.SetCertificateAuthorityPath("ca.pem"), 0);
    EXPECT_STREQ(RuntimeConnectionConfig(config).certificateAuthorityPath, "ca.pem");
}

TEST(NNETConfigurationTest, TheChecksumCoversTheRequiredBlockOnly)
{
    ConnectionConfig base;
    base.AddChannel(kQosReliable);
    base.AddChannel(kQosStateUpdate);
    const uint32_t reference = RuntimeConnectionConfig(CopyConnectionConfig(base)).ChannelConfigChecksum;

    ConnectionConfig ackDelay = base;
    // The acknowledgement delay is in the optional block, so two peers may differ in it and still
    // have equal checksums.
    ackDelay.m_ProtocolOptional.m_AckDelay = 99;
    EXPECT_EQ(RuntimeConnectionConfig(CopyConnectionConfig(ackDelay)).ChannelConfigChecksum, reference);
    ConnectionConfig resend = base;
    resend.m_ProtocolRequired.m_ResendTimeout = 1201;
    EXPECT_NE(RuntimeConnectionConfig(CopyConnectionConfig(resend)).ChannelConfigChecksum, reference);
    ConnectionConfig kinds = base;
    // The kind is changed in place rather than through AddChannel, so the acknowledgement type
    // stays as it was and the channel kind alone accounts for the new checksum.
    kinds.channels[1].qos = kQosUnreliable;
    EXPECT_NE(RuntimeConnectionConfig(CopyConnectionConfig(kinds)).ChannelConfigChecksum, reference);
}

TEST(NNETConfigurationTest, TheChecksumIsTheCrcOfTheLaidOutBytesStoredSwapped)
{
    // No channel, acknowledgement type 2 without a reliable channel: bytes 0 and 1 in the
    // acknowledgement steps, and the runtime copy ends with type 0.
    ConnectionConfig config;
    config.m_ProtocolRequired.m_AcksType = 2;
    RuntimeConnectionConfig runtime(config);
    EXPECT_EQ(runtime.m_ProtocolRequired.m_AcksType, 0);
    // Values wider than a byte are laid out highest byte first: 1500 is 0x05DC and gives 05 DC,
    // 5000 is 0x1388 and gives 00 00 13 88. With no channels, no kind bytes come before the block.
    const uint8_t expected[] = {
        0x05, 0xDC, 0x01, 0xF4,                          // packet and fragment sizes
        0x00, 0x00, 0x04, 0xB0, 0x00, 0x00, 0x07, 0xD0,  // resend, disconnect
        0x00, 0x00, 0x07, 0xD0, 0x00, 0x00, 0x01, 0xF4,  // connect, ping
        0x00, 0x00, 0x00, 0x64, 0x00, 0x00, 0x13, 0x88,  // reduced ping, relay connect retry
        0x00, 0x00, 0x13, 0x88, 0x00, 0x00, 0x00, 0x14,  // relay ping, all-cost
        0x00, 0x01, 0x00,                                // acknowledgement steps, platform protocols
    };
    // CRC-32 of the bytes above, computed independently of the engine's table.
    uint32_t crc = 0xFFFFFFFFu;
    for (uint8_t byte : expected)
    {
        crc ^= byte;
        // The subtraction gives all ones when the low bit is set and zero otherwise, so the
        // polynomial is applied only for a set bit, without a branch.
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    crc = ~crc;
    // Reverses the four bytes: 0x11223344 becomes 0x44332211.
    const uint32_t swapped = (crc >> 24) | ((crc >> 8) & 0xFF00u) | ((crc << 8) & 0xFF0000u) | (crc << 24);
    EXPECT_EQ(runtime.ChannelConfigChecksum, swapped);
}

TEST(NNETConfigurationTest, RuntimeFormsDeriveBandwidthTimeoutsAndTopologyTotals)
{
    ConnectionConfig config;
    config.m_ProtocolOptional.m_InitialBandwidth = 0;
    config.AddChannel(kQosReliable);
    config.AddChannel(kQosUnreliable);
    const RuntimeConnectionConfig runtime(config);
    // 150000 equals one 1500-byte packet every 10 ms, counted over 1000 ms.
    EXPECT_EQ(runtime.m_ProtocolOptional.m_InitialBandwidth, 150000u);
    EXPECT_EQ(runtime.MaxTimeout, 5000u + 10u);  // the relay intervals are the longest
    ConnectionConfig noUpdate = config;
    // With a zero update timeout there is no rate to derive from, and the bandwidth stays 0.
    noUpdate.m_ProtocolOptional.m_MinUpdateTimeout = 0;
    EXPECT_EQ(RuntimeConnectionConfig(noUpdate).m_ProtocolOptional.m_InitialBandwidth, 0u);

    HostTopology topology(config, 4);
    ConnectionConfig special;
    special.AddChannel(kQosUnreliable);
    special.SetPacketSize(1800);
    special.m_ProtocolOptional.m_MinUpdateTimeout = 5;
    special.m_ProtocolRequired.m_DisconnectTimeout = 9000;
    EXPECT_EQ(topology.AddSpecialConnectionConfig(special), 1);
    EXPECT_EQ(topology.AddSpecialConnectionConfig(config), 2);
    const RuntimeHostTopology host(topology);
    EXPECT_EQ(host.slotCount, 4 + 2 + 1);
    // Four default connections plus one extra slot carry two channels each, and the special
    // configurations add 1 and 2: 10 + 3 = 13.
    EXPECT_EQ(host.totalChannelCount, (4u + 1u) * 2u + 1u + 2u);
    // The first special configuration wins with 9000 + 5, against 5000 + 10 for the default one.
    EXPECT_EQ(host.largestMaxTimeout, 9005u);
    EXPECT_EQ(host.largestPacketSize, 1800);
    EXPECT_EQ(host.smallestMinUpdateTimeout, 5);
    // The test never sets this flag on config itself; it comes from the copy the topology made.
    EXPECT_EQ(host.defaultConfig.m_ProtocolRequired.HasReliableChannel, 1);
}

TEST(NNETConfigurationTest, TheLibraryCopyLimitsWorkersAndHosts)
{
    GlobalConfig given;
    given.m_ThreadPoolSize = 4;
    given.m_MaxHosts = 300;
    LogCapture log;
    const GlobalConfig config = MakeLibraryGlobalConfig(given);
    EXPECT_EQ(config.m_ThreadPoolSize, 1);
    EXPECT_EQ(config.m_MaxHosts, 255);
    EXPECT_TRUE(log.Contains("Worker thread pool size can be > 1 only for server platforms: Win, OSX or Linux"));
    // Exactly one warning: the message about the host limit is logged as another type.
    EXPECT_EQ(log.CountOfType(kLogTypeWarning), 1);
    EXPECT_TRUE(log.Contains("maximum hosts should be <= 255"));
    ASSERT_NE(config.eventAvailable, nullptr);
    ASSERT_NE(config.readyForSend, nullptr);
    config.eventAvailable(0);
    config.readyForSend(0, 1);
    EXPECT_EQ(MakeLibraryGlobalConfig(GlobalConfig()).m_MaxHosts, 16);
}
} // namespace NNET
