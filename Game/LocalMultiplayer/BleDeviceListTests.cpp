// The shared-rotation panel on the radio stand-in: the panel's role component is one device
// of the air, test peers are the others; the air is stepped after every frame.

#include "Game/LocalMultiplayer/BleDeviceList.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "Game/Core/Ui/InputAxisRotator.h"
#include "Platform/BluetoothLE/TestBlePeer.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/ScriptBindings/ScriptLoopTestFixture.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/Transform.h"
#include "ScriptApi/UI/Text.h"

// Named, not anonymous: the tests of this folder are built as one unit.
namespace BleDeviceListTests
{
using BluetoothLE::Bytes;
using BluetoothLE::PeerRef;
using BluetoothLE::TestBlePeer;
using Game::LocalMultiplayer::BleDeviceList;
using Game::LocalMultiplayer::BleRoleComponent;
using Game::LocalMultiplayer::DecodeRotation;
using Game::LocalMultiplayer::EncodeRotation;
using NuvroEngine::Quaternion;
using ScriptRuntime::Ref;

constexpr char kName[] = "ROT";

Bytes Message(Quaternion rotation)
{
    const auto encoded = EncodeRotation(rotation);
    return Bytes(encoded.begin(), encoded.end());
}

// A turn about the up axis.
Quaternion Turned(float degrees)
{
    // The quaternion needs half the angle in radians, hence pi / 360 and not pi / 180. For 60
    // degrees half is about 0.5236, which gives y = 0.5 and w = 0.8660.
    const float half = degrees * 3.14159265f / 360.0f;
    return Quaternion{0.0f, std::sin(half), 0.0f, std::cos(half)};
}

// Goes through the engine's own equality operator, so a match here means what the script API calls
// equal. Where exact bytes matter the tests compare encoded messages instead.
bool Same(Quaternion a, Quaternion b)
{
    return Quaternion::op_Equality(a, b);
}

TEST(BleRotationMessageTest, SixteenNativeSinglesAtFixedOffsetsAndShortOrBrokenOnesRefused)
{
    const auto encoded = EncodeRotation(Quaternion{1.0f, -2.0f, 0.5f, 0.0f});
    // Four bytes per component in the order x, y, z, w, lowest byte first. The table pins the wire
    // layout itself; a round trip alone would still pass if writer and reader changed together.
    const std::array<uint8_t, 16> expected = {0x00, 0x00, 0x80, 0x3F, 0x00, 0x00, 0x00, 0xC0, 0x00, 0x00, 0x00, 0x3F, 0x00, 0x00, 0x00, 0x00};
    EXPECT_EQ(expected, encoded);

    struct Case
    {
        const char* what;
        Bytes bytes;
        bool read;
    };
    Bytes longer(encoded.begin(), encoded.end());
    longer.push_back(0x7F);
    Bytes notANumber(encoded.begin(), encoded.end());
    // Bytes 12 to 15 hold w, which was encoded as zero. Setting its two highest bytes turns it
    // into the single 0x7FC00000, a quiet NaN, while x, y and z stay valid, so one bad component
    // is enough to refuse the whole message.
    notANumber[14] = 0xC0;
    notANumber[15] = 0x7F;
    const Case cases[] = {
        {"empty", Bytes(), false},
        {"fifteen bytes", Bytes(encoded.begin(), encoded.begin() + 15), false},
        {"exactly sixteen", Bytes(encoded.begin(), encoded.end()), true},
        {"seventeen: the first sixteen count", longer, true},
        {"a NaN component", notANumber, false},
    };
    for (const Case& each : cases)
    {
        std::string error;
        const std::optional<Quaternion> rotation = DecodeRotation(each.bytes, &error);
        EXPECT_EQ(each.read, rotation.has_value()) << each.what;
        // The error text and the result must agree: a refusal leaves a reason, and a successful
        // read leaves the string empty.
        EXPECT_EQ(each.read, error.empty()) << each.what;
        if (rotation)
        {
            // Exact comparison is right here, because 1, -2, 0.5 and 0 are all represented exactly
            // in a single and the message carries their bits unchanged.
            EXPECT_TRUE(rotation->x == 1.0f && rotation->y == -2.0f && rotation->z == 0.5f && rotation->w == 0.0f) << each.what;
        }
    }
}

// Puts the panel and its role component on one game object, joined to an air the fixture owns, and
// plays the remote devices with test peers. Tests drive it through button presses, typed texts and
// peer messages, then advance time with Step or Steps. Nothing moves between devices unless the
// air is stepped, so expectations about traffic follow a number of frames.
class BleDeviceListTest : public ScriptLoopTest
{
protected:
    void SetUp() override
    {
        // The image names are added before the base SetUp runs, so that it already finds them in
        // the list.
        m_MoreImages.push_back("NuvroEngine.UI.dll");
        m_MoreImages.push_back("Game.LocalMultiplayer.dll");
        m_MoreImages.push_back("Game.Core.dll");
        ScriptLoopTest::SetUp();
        // The air has to be installed before the role component wakes: its Awake creates a device
        // only when an air is present, and without one a start could reach no radio.
        BleRoleComponent::InstallAir(&m_Air);
        Ref<NuvroEngine::GameObject> host = ScriptRuntime::New<NuvroEngine::GameObject>(System::String::New("panel"));
        host->AddComponent<BleRoleComponent>();
        m_Panel = host->AddComponent<BleDeviceList>();
        m_Panel->statusText = MakeText("status");
        m_Panel->nameText = MakeText("name");
        m_Panel->deviceNameText = MakeText("device");
        m_Panel->setupPanelA = MakeObject("setupA");
        m_Panel->setupPanelB = MakeObject("setupB");
        m_Panel->runningPanel = MakeObject("running");
        m_Panel->target = MakeObject("target");
        // A start rotation other than the identity lets the tests tell an untouched target, or a
        // greeting sent with the target's rotation, from a default value.
        m_Panel->target->transform()->set_rotation(Turned(10.0f));
        // The rotator stays switched off: only the callback the panel gives it is used.
        m_Rotator = m_Panel->target->AddComponent<Game::Core::InputAxisRotator>();
        m_Rotator->set_enabled(false);
        // Lets the panel's start run before a test acts; among other things it gives the rotator
        // its callback.
        Step();
        Step();
    }
    void TearDown() override
    {
        // The peers and the component references go first, then the game objects, whose role
        // component leaves the air in OnDestroy. Only then are the statics reset, so no later
        // component can join an air that ends with this fixture. All of this happens while m_Air
        // is still alive.
        m_Peers.clear();
        m_Rotator = nullptr;
        m_Panel = nullptr;
        DestroyCreatedGameObjects();
        BleRoleComponent::ResetStatics();
        ScriptLoopTest::TearDown();
    }
    Ref<NuvroEngine::GameObject> MakeObject(const char* name) { return ScriptRuntime::New<NuvroEngine::GameObject>(System::String::New(name)); }
    // The texts live on inactive objects: the panel only reads and writes their strings, and
    // nothing here draws them.
    Ref<NuvroEngine::UI::Text> MakeText(const char* name)
    {
        Ref<NuvroEngine::GameObject> holder = MakeObject(name);
        holder->SetActive(false);
        return holder->AddComponent<NuvroEngine::UI::Text>();
    }
    // The panel recognises a button by the name of the object passed in, so a fresh object with
    // that name is enough for a press.
    void Press(const char* button) { m_Panel->OnButton(MakeObject(button)); }
    void Type(const char* name, const char* deviceName = "")
    {
        m_Panel->nameText->set_text(System::String::New(name));
        m_Panel->deviceNameText->set_text(System::String::New(deviceName));
    }
    std::string Status() { return System::String::Utf8Of(m_Panel->statusText->text()); }
    TestBlePeer& AddPeripheral(const std::string& address)
    {
        // Peers are held by unique_ptr, so the reference returned below stays valid when a later
        // call makes the vector grow. Tests keep several such references at once.
        m_Peers.push_back(std::make_unique<TestBlePeer>(m_Air, address));
        m_Air.Step();
        m_Peers.back()->StartAsPeripheral(kName, address);
        return *m_Peers.back();
    }
    // Starts the central role and connects every peripheral added so far.
    void StartCentral()
    {
        Type(kName);
        Press(BleDeviceList::kStartCentralButton);
        // Three frames for each peer and three spare: 3 frames with no peer, 6 with one, 12 with
        // three.
        Steps(static_cast<int>(m_Peers.size()) * 3 + 3);
    }
    void Step()
    {
        // The frame runs before the air. What the panel queues in a frame can travel in the same
        // step, while what the air delivers is first seen by the panel's next frame.
        m_Loop.Frame(0.1);
        m_Air.Step();
    }
    void Steps(int count)
    {
        for (int i = 0; i < count; ++i)
            Step();
    }
    Quaternion TargetRotation() { return m_Panel->target->transform()->rotation(); }
    // What a peripheral received, read back as rotations.
    static std::vector<Quaternion> Rotations(const TestBlePeer& peer)
    {
        std::vector<Quaternion> rotations;
        // Each written value must decode, since the result is dereferenced without a check. Use it
        // only for messages the panel itself has encoded.
        for (const Bytes& bytes : peer.written)
            rotations.push_back(*DecodeRotation(bytes, nullptr));
        return rotations;
    }

    // Declared before the peers and therefore destroyed after them, because each peer was built on
    // this air.
    BluetoothLE::Air m_Air;
    std::vector<std::unique_ptr<TestBlePeer>> m_Peers;
    Ref<BleDeviceList> m_Panel;
    Ref<Game::Core::InputAxisRotator> m_Rotator;
};

TEST_F(BleDeviceListTest, EachRoleNeedsItsTypedTextsAndAStartSwitchesThePanels)
{
    ASSERT_TRUE(m_Panel->setupPanelA->activeSelf());
    EXPECT_FALSE(m_Panel->runningPanel->activeSelf());
    EXPECT_FALSE(m_Panel->target->activeSelf());

    struct Case
    {
        const char* button;
        const char* name;
        const char* deviceName;
        const char* status;
    };
    // The central role needs only the name, and a filled device name does not replace it. The
    // peripheral role needs both texts, so it is refused with either one empty.
    const Case refused[] = {
        {BleDeviceList::kStartCentralButton, "", "phone", BleDeviceList::kMissingNameError},
        {BleDeviceList::kStartPeripheralButton, "ROT", "", BleDeviceList::kMissingNamesError},
        {BleDeviceList::kStartPeripheralButton, "", "phone", BleDeviceList::kMissingNamesError},
    };
    for (const Case& each : refused)
    {
        Type(each.name, each.deviceName);
        Press(each.button);
        EXPECT_EQ(each.status, Status()) << each.button << " " << each.name;
        EXPECT_TRUE(m_Panel->setupPanelA->activeSelf());
        BluetoothLE::Device* device = m_Panel->roleComponent->Device();
        // A refused start must not have touched the radio in either role.
        EXPECT_FALSE(device->scanning() || device->advertising());
    }
    // An unknown button name is ignored and leaves the setup panels showing.
    Press("SomethingElse");
    EXPECT_TRUE(m_Panel->setupPanelA->activeSelf());

    Type("ROT", "");
    Press(BleDeviceList::kStartCentralButton);
    // The last refused case left an error in the status text; a valid start clears it.
    EXPECT_EQ("", Status());
    EXPECT_TRUE(m_Panel->roleComponent->Device()->scanning());
    EXPECT_FALSE(m_Panel->setupPanelB->activeSelf());
    EXPECT_TRUE(m_Panel->runningPanel->activeSelf());
    Press(BleDeviceList::kStopButton);
    Step();
    EXPECT_TRUE(m_Panel->setupPanelB->activeSelf());

    Type("ROT", "phone");
    Press(BleDeviceList::kStartPeripheralButton);
    Step();
    EXPECT_EQ(BleDeviceList::kAdvertisingStatus, Status());
    // The advertised name joins the typed name and the device name with a bar.
    EXPECT_EQ("ROT|phone", m_Panel->roleComponent->Device()->advertisedName());
}

TEST_F(BleDeviceListTest, WithOnePeripheralARotationIsAppliedAndNotSentBackAndTheIdentityNeverApplied)
{
    TestBlePeer& peripheral = AddPeripheral("p1");
    StartCentral();
    // The new peripheral got the target's rotation at once, and the target is shown.
    ASSERT_EQ(1u, peripheral.written.size());
    EXPECT_TRUE(Same(Turned(10.0f), Rotations(peripheral)[0]));
    EXPECT_TRUE(m_Panel->target->activeSelf());

    peripheral.Notify(Message(Turned(40.0f)));
    Steps(3);
    EXPECT_TRUE(Same(Turned(40.0f), TargetRotation()));
    // The count stays at the one greeting write: the only connected peer is the sender, so there
    // is nobody to relay to.
    EXPECT_EQ(1u, peripheral.written.size());
    EXPECT_FALSE(m_Panel->Sending());

    // Nearly the identity stands for an empty slot: the target keeps its rotation.
    peripheral.Notify(Message(Quaternion{0.0005f, 0.0f, 0.0f, 1.0f}));
    Steps(3);
    EXPECT_TRUE(Same(Turned(40.0f), TargetRotation()));
}

TEST_F(BleDeviceListTest, WithThreePeripheralsARotationIsRelayedToTheOthersOneAfterTheOther)
{
    TestBlePeer& p1 = AddPeripheral("p1");
    TestBlePeer& p2 = AddPeripheral("p2");
    TestBlePeer& p3 = AddPeripheral("p3");
    StartCentral();
    ASSERT_EQ(3u, m_Panel->Peers()->size());
    // Drops the greeting each peripheral got on connecting, so the counts below start from zero.
    for (TestBlePeer* each : {&p1, &p2, &p3})
        each->written.clear();

    p2.Notify(Message(Turned(70.0f)));
    Step();
    EXPECT_TRUE(m_Panel->Sending());
    // The first write goes in the next frame; the second only after the first is done.
    Step();
    EXPECT_EQ(1u, p1.written.size());
    EXPECT_EQ(0u, p3.written.size());
    Steps(6);
    ASSERT_EQ(1u, p1.written.size());
    ASSERT_EQ(1u, p3.written.size());
    // The sender is left out of its own relay.
    EXPECT_TRUE(p2.written.empty());
    EXPECT_TRUE(Same(Turned(70.0f), Rotations(p3)[0]));
    EXPECT_TRUE(Same(Turned(70.0f), TargetRotation()));
    EXPECT_FALSE(m_Panel->Sending());

    // A turn of the local target, reported by its rotator, goes to all three.
    ASSERT_TRUE(static_cast<bool>(m_Rotator->onRotated)) << "the panel's start hands the rotator its callback";
    // A local identity rotation is sent like any other; the identity is skipped only when it is
    // received.
    m_Rotator->onRotated(0.0f, 0.0f, 0.0f, 1.0f);
    Steps(10);
    // The relay gave p1 and p3 one write each and p2 none. The local turn adds one to all three,
    // hence 2, 1 and 2.
    EXPECT_EQ(2u, p1.written.size());
    EXPECT_EQ(1u, p2.written.size());
    EXPECT_EQ(2u, p3.written.size());
}

TEST_F(BleDeviceListTest, APeripheralLeavingMidRelayEndsItAndTheNextRotationGoesNormally)
{
    TestBlePeer& p1 = AddPeripheral("p1");
    AddPeripheral("p2");
    AddPeripheral("p3");
    StartCentral();
    p1.Notify(Message(Turned(30.0f)));
    Steps(2);
    ASSERT_TRUE(m_Panel->Sending());
    // The relay is at its second peer: the last two go.
    m_Peers[2].reset();
    m_Peers[1].reset();
    Steps(6);
    EXPECT_FALSE(m_Panel->Sending());
    EXPECT_EQ(1u, m_Panel->Peers()->size());
    // Only the increase matters here, so the count does not depend on what p1 received before the
    // others left.
    const size_t before = p1.written.size();
    m_Panel->OnRotated(0.0f, 0.0f, 0.0f, 1.0f);
    Steps(3);
    EXPECT_EQ(before + 1, p1.written.size());
}

TEST_F(BleDeviceListTest, NothingConnectedSendsNothingAndTheNextPeripheralGetsTheRotationAtOnce)
{
    StartCentral();
    // This is a turn of 60 degrees, different from the target's 10, so the check further down can
    // tell which of the two a late peripheral receives.
    m_Panel->OnRotated(0.0f, 0.5f, 0.0f, 0.8660254f);
    EXPECT_FALSE(m_Panel->Sending());
    EXPECT_EQ(0, m_Panel->roleComponent->Device()->writesInFlight());

    TestBlePeer& late = AddPeripheral("late");
    Steps(4);
    ASSERT_EQ(1u, late.written.size());
    // The newcomer gets the target's current rotation. The 60 degrees reported while nobody was
    // connected were not kept for it.
    EXPECT_TRUE(Same(Turned(10.0f), Rotations(late)[0]));

    // Stopping forgets every peer; the next start finds them again.
    Press(BleDeviceList::kStopButton);
    EXPECT_FALSE(m_Panel->Peers().has_value());
    Steps(2);
    StartCentral();
    ASSERT_TRUE(m_Panel->Peers().has_value());
    EXPECT_EQ(1u, m_Panel->Peers()->size());
    // One write for each of the two connections: the peripheral is greeted again after the
    // restart.
    EXPECT_EQ(2u, late.written.size());
}

TEST_F(BleDeviceListTest, AShortValueRaisesAnArgumentErrorThatIsLoggedAndChangesNothing)
{
    TestBlePeer& peripheral = AddPeripheral("p1");
    StartCentral();
    // Capturing starts only after the connection, so the count covers just the short message.
    LogCapture log;
    // One byte less than the sixteen a rotation needs.
    peripheral.Notify(Bytes(15, 0x3F));
    Steps(3);
    EXPECT_EQ(1, log.Count("ArgumentException")) << log.ConsoleText();
    EXPECT_TRUE(Same(Turned(10.0f), TargetRotation()));
    // The refused value must not reach the received slot either, which still holds its identity.
    EXPECT_TRUE(Same(Quaternion::identity(), m_Panel->receivedRotation));
    EXPECT_FALSE(m_Panel->Sending());
}

TEST_F(BleDeviceListTest, AsPeripheralItNotifiesItsCentralsAndAppliesWhatTheyWrite)
{
    Type(kName, "phone");
    Press(BleDeviceList::kStartPeripheralButton);
    m_Peers.push_back(std::make_unique<TestBlePeer>(m_Air, "c1"));
    TestBlePeer& central = *m_Peers.back();
    Step();
    central.StartAsCentral(kName);
    Steps(3);
    ASSERT_EQ(1u, central.connected.size());
    // Unlike in the central role, a connection alone does not show the target; the first rotation
    // a central writes does.
    EXPECT_FALSE(m_Panel->target->activeSelf());

    central.Write(central.connected[0], Message(Turned(55.0f)), nullptr);
    Steps(2);
    EXPECT_TRUE(m_Panel->target->activeSelf());
    EXPECT_TRUE(Same(Turned(55.0f), TargetRotation()));

    m_Panel->OnRotated(0.0f, 0.0f, 0.0f, 1.0f);
    // A notification does not go through the confirmed, one-by-one sending of the central role, so
    // the panel is not busy afterwards.
    EXPECT_FALSE(m_Panel->Sending());
    Step();
    ASSERT_EQ(1u, central.received.size());
    EXPECT_EQ(Message(Quaternion::identity()), central.received[0]);
}

TEST_F(BleDeviceListTest, AWriteWhoseConfirmationNeverComesGivesUpAfterItsFrameBudget)
{
    // Set by address, before the peer with that address exists. The write itself still arrives;
    // only its confirmation is lost.
    m_Air.SetResponsesLost("p1");
    TestBlePeer& peripheral = AddPeripheral("p1");
    StartCentral();
    ASSERT_EQ(1u, peripheral.written.size());
    ASSERT_TRUE(m_Panel->Sending());
    // Reported while the first write is still waiting. The final count of two leaves room for just
    // one write after the greeting, the one made after giving up.
    m_Panel->OnRotated(0.0f, 0.0f, 0.0f, 1.0f);
    // The greeting write began somewhere within StartCentral's six frames. Here it has therefore
    // waited at most the budget less four frames, and after the ten frames below at least the
    // whole budget.
    Steps(BleDeviceList::kWriteDoneFrameBudget - 10);
    EXPECT_TRUE(m_Panel->Sending());
    Steps(10);
    EXPECT_FALSE(m_Panel->Sending());
    m_Panel->OnRotated(0.0f, 0.0f, 0.0f, 1.0f);
    Step();
    EXPECT_EQ(2u, peripheral.written.size());
}
} // namespace BleDeviceListTests
