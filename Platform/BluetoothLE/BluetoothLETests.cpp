/*
 * Drives the simulated radio step by step and checks in which step each effect shows. Most tests
 * step once to finish initialisation, start the roles, then step twice: the first step makes the
 * link and the second delivers the connected callback. Devices are declared after the air so that
 * they are destroyed before it, as its destructor asserts.
 */
#include "Platform/BluetoothLE/BluetoothLE.h"

#include <gtest/gtest.h>

#include <memory>

#include "Platform/BluetoothLE/TestBlePeer.h"

namespace BluetoothLE
{
namespace
{
const Bytes kPayload = {1, 2, 3};

void StepFrames(Air& air, int frames)
{
    for (int i = 0; i < frames; ++i)
        air.Step();
}

TEST(BluetoothLE, InitialisationIsReadyAFrameLaterAndRetriesCentralOnly)
{
    Air air;
    air.SetPeripheralUnsupported("central-only");
    Device device(air, "central-only");
    std::vector<std::string> errors;
    std::vector<std::string> statuses;
    int ready = 0;
    device.Initialise([&](const std::string& text) { errors.push_back(text); },
                      [&](const std::string& text) { statuses.push_back(text); }, [&] { ++ready; });
    // Initialise only posts its work, so nothing is reported before the step.
    EXPECT_EQ(ready, 0);
    air.Step();
    EXPECT_EQ(ready, 1);
    EXPECT_EQ(errors, std::vector<std::string>{kPeripheralUnsupportedError});
    EXPECT_EQ(statuses, std::vector<std::string>{kCentralOnlyStatus});

    // The central role works, the peripheral role reports the error and stays off.
    device.StartCentral("Nuv", nullptr, nullptr, nullptr);
    EXPECT_TRUE(device.scanning());
    device.StartPeripheral("Nuv", "phone", nullptr, nullptr);
    EXPECT_FALSE(device.advertising());
    // The refusal is reported inside StartPeripheral itself, so no further step is needed for the
    // second error.
    EXPECT_EQ(errors.size(), 2u);
}

TEST(BluetoothLE, RolesBeforeInitialisationReportAnError)
{
    Air air;
    Device device(air, "a");
    std::vector<std::string> errors;
    // No error callback is installed yet, so this refusal is not recorded. The two expected errors
    // come from the calls after Initialise, which are also refused because the air has not been
    // stepped.
    device.StartCentral("Nuv", nullptr, nullptr, nullptr);
    device.Initialise([&](const std::string& text) { errors.push_back(text); }, nullptr, nullptr);
    device.StartCentral("Nuv", nullptr, nullptr, nullptr);
    device.StartPeripheral("Nuv", "phone", nullptr, nullptr);
    EXPECT_EQ(errors, (std::vector<std::string>{kNotInitialisedError, kNotInitialisedError}));
    EXPECT_FALSE(device.scanning());
    EXPECT_FALSE(device.advertising());
}

TEST(BluetoothLE, CentralConnectsToPrefixedPeripheralsOneAfterAnother)
{
    Air air;
    TestBlePeer first(air, "p1");
    TestBlePeer other(air, "p2");
    TestBlePeer second(air, "p3");
    TestBlePeer central(air, "c");
    air.Step();
    // Advertising order, not address order, decides which is connected first.
    second.StartAsPeripheral("Nuv", "second");
    other.StartAsPeripheral("Other", "other");
    first.StartAsPeripheral("Nuv", "first");
    central.StartAsCentral("Nuv");
    // The central advertises a matching name as well, to show that it does not connect to itself.
    central.StartAsPeripheral("Nuv", "self");

    air.Step();
    // The link exists after one step, while the connected callback is still queued.
    ASSERT_EQ(central.connectedPeers().size(), 1u);
    air.Step();
    ASSERT_EQ(central.connected.size(), 1u);
    EXPECT_EQ(central.connected[0]->name, std::string("Nuv") + kNameSeparator + "second");
    EXPECT_EQ(central.connected[0]->address, "p3");
    // The link to the other matching peripheral was made at the end of the previous step, so the
    // first of these steps reports it. The further steps show that nothing else connects.
    StepFrames(air, 3);
    ASSERT_EQ(central.connected.size(), 2u);
    EXPECT_EQ(central.connected[1]->address, "p1");
    // The same peripheral always gives the same record; its own advertisement and other
    // prefixes are never connected.
    EXPECT_EQ(central.connectedPeers()[0], central.connected[0]);
    EXPECT_TRUE(central.errors.empty());
}

TEST(BluetoothLE, WriteReachesThePeripheralNextFrameAndCompletesTheFrameAfter)
{
    Air air;
    TestBlePeer peripheral(air, "p");
    TestBlePeer central(air, "c");
    air.Step();
    peripheral.StartAsPeripheral("Nuv", "phone");
    peripheral.answer = Bytes{9, 9};
    central.StartAsCentral("Nuv");
    StepFrames(air, 2);
    ASSERT_EQ(central.connected.size(), 1u);

    int done = 0;
    central.Write(central.connected[0], kPayload, [&] { ++done; });
    EXPECT_EQ(central.writesInFlight(), 1);
    air.Step();
    EXPECT_EQ(peripheral.written, std::vector<Bytes>{kPayload});
    EXPECT_EQ(done, 0);
    // The answer was posted while the write was being delivered, ahead of the write's response,
    // and both run in this step.
    air.Step();
    EXPECT_EQ(done, 1);
    EXPECT_EQ(central.writesInFlight(), 0);
    // The answer notified in the write's frame arrives a frame after it.
    EXPECT_EQ(central.received, (std::vector<Bytes>{Bytes{9, 9}}));
}

TEST(BluetoothLE, PeripheralLeavingDisconnectsAndDropsWhatWasInFlight)
{
    Air air;
    auto peripheral = std::make_unique<TestBlePeer>(air, "p");
    TestBlePeer central(air, "c");
    air.Step();
    peripheral->StartAsPeripheral("Nuv", "phone");
    central.StartAsCentral("Nuv");
    StepFrames(air, 2);
    ASSERT_EQ(central.connected.size(), 1u);
    PeerRef peer = central.connected[0];

    int done = 0;
    central.Write(peer, kPayload, [&] { ++done; });
    peripheral->Notify(kPayload);
    // Destroying the peripheral ends the link at once and queues the notice behind the write and
    // the notification. In the next step both of those find no link, so the notification is
    // dropped and the write only posts its completion.
    peripheral.reset();
    air.Step();
    EXPECT_EQ(central.disconnected, std::vector<PeerRef>{peer});
    EXPECT_TRUE(central.received.empty());
    EXPECT_TRUE(central.connectedPeers().empty());
    // A write whose peer is gone still completes, so the writer never waits for ever.
    air.Step();
    EXPECT_EQ(done, 1);
    central.Write(peer, kPayload, [&] { ++done; });
    // A write to an unconnected peer completes in one step, not two, because there is no delivery
    // before the response. It is also the only one here that reports an error; the write already
    // in flight did not.
    air.Step();
    EXPECT_EQ(done, 2);
    EXPECT_EQ(central.errors, std::vector<std::string>{kNotConnectedError});
}

TEST(BluetoothLE, StoppingEndsConnectionsOrAdvertising)
{
    Air air;
    TestBlePeer peripheral(air, "p");
    TestBlePeer central(air, "c");
    air.Step();
    peripheral.StartAsPeripheral("Nuv", "phone");
    central.StartAsCentral("Nuv");
    StepFrames(air, 2);
    ASSERT_EQ(central.connected.size(), 1u);

    // Stopping the advertising keeps the subscribed central.
    int stopped = 0;
    peripheral.StopPeripheral([&] { ++stopped; });
    peripheral.Notify(kPayload);
    air.Step();
    EXPECT_EQ(stopped, 1);
    EXPECT_EQ(central.received.size(), 1u);

    // Stopping the central disconnects every peripheral and scans no more.
    peripheral.StartAsPeripheral("Nuv", "phone");
    // Restarting the peripheral drops the subscribed central and creates a new record. The first
    // step reports the disconnection and links again, the second reports the second connection.
    StepFrames(air, 2);
    ASSERT_EQ(central.connected.size(), 2u);
    central.StopCentral([&] { ++stopped; });
    StepFrames(air, 3);
    EXPECT_EQ(stopped, 2);
    // One disconnection came from the restart and one from StopCentral.
    EXPECT_EQ(central.disconnected.size(), 2u);
    EXPECT_TRUE(central.connectedPeers().empty());
    EXPECT_EQ(central.connected.size(), 2u);
}
} // namespace
} // namespace BluetoothLE
