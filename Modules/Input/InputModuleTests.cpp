/*
 * Drives the input module through its public functions and checks what lands in its event buffer
 * and what the script side is told. The queue tests read the buffer through
 * GetInputEventBufferView. The update tests run ProcessInputUpdate and look at the recorded Calls
 * and Updates, replacing UpdateBehaviour where the script side must leave events or hand back
 * other memory. The thread tests queue from a second thread, whose events wait in a separate queue
 * until the next update. Exact ids and offsets rely on the fresh module record around each test.
 */
#include "Modules/Input/InputModule.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>

#include "Modules/Input/InputModuleTestSupport.h"
#include "Runtime/Logging/LogCapture.h"

using namespace InputModuleTesting;

namespace
{
class InputQueueTest : public InputModuleTest
{
};

// Ids count up from 1, so the loop takes 1 to 65534 and the next call takes the last valid one,
// 65535. Later calls answer 0 and log the descriptor text they were given.
TEST_F(InputQueueTest, TheLastIdIs65535AndEveryLaterRegistrationFailsWithTheLimitMessage)
{
    for (int32_t expected = 1; expected < kMaxInputDeviceId; ++expected)
        ASSERT_EQ(expected, RegisterInputDevice("{}", nullptr));
    EXPECT_EQ(kMaxInputDeviceId, RegisterInputDevice("{\"last\":1}", nullptr));

    LogCapture log;
    EXPECT_EQ(0, RegisterInputDevice("{\"type\":\"Gamepad\"}", nullptr));
    EXPECT_EQ(0, RegisterInputDevice("{}", nullptr));
    EXPECT_EQ("Couldn't register input device ({\"type\":\"Gamepad\"}); exceeded maximum number of device registrations (65535)\n"
              "Couldn't register input device ({}); exceeded maximum number of device registrations (65535)\n",
              log.ConsoleText());
    // Both refused calls still advance the counter, 65535 + 2 = 65537, so this value can exceed
    // the largest valid id and is no count of registered devices.
    EXPECT_EQ(kMaxInputDeviceId + 2, GetInputLastDeviceId()) << "the last id keeps counting";
}

// A state event holds a 20-byte header, a 4-byte format and then the state, here 2048 - 24 = 2024
// bytes. A delta part adds a 4-byte offset after the format, so 28 of its 1024 bytes are overhead
// and 996 carry state. That gives 996 + 996 + 32 state bytes, and the last part is 32 + 28 = 60
// bytes long.
TEST_F(InputQueueTest, AStateEventAbove1024BytesTravelsAsDeltaPartsOfAtMost1024)
{
    std::vector<uint8_t> state = MakeEvent(kInputEventState, 2048, 3, 4.25);
    const uint32_t format = MakeInputFourCC('T', 'O', 'U', 'C');
    std::memcpy(state.data() + 20, &format, 4);
    ASSERT_TRUE(Queue(state));

    const InputEventBufferView view = GetInputEventBufferView();
    const std::vector<SeenEvent> events = ParseEvents(view.data, view.eventCount);
    ASSERT_EQ(3u, events.size());
    const uint16_t sizes[] = {1024, 1024, 60};
    const uint32_t offsets[] = {0, 996, 1992};
    for (size_t i = 0; i < 3; ++i)
    {
        const uint8_t* part = view.data + events[i].offset;
        uint32_t partFormat = 0, partOffset = 0;
        std::memcpy(&partFormat, part + 20, 4);
        std::memcpy(&partOffset, part + 24, 4);
        EXPECT_EQ(kInputEventDeltaState, events[i].type) << i;
        EXPECT_EQ(sizes[i], events[i].size) << i;
        EXPECT_EQ(offsets[i], partOffset) << i;
        EXPECT_EQ(format, partFormat) << i;
        EXPECT_EQ(3, events[i].deviceId) << i;
        EXPECT_EQ(4.25, events[i].time) << i;
        EXPECT_EQ(i + 1, events[i].eventId) << "the parts take the ids, the state event none";
        // The part's state starts at byte 28, the source's at byte 24. For the last part this
        // compares 60 - 28 = 32 bytes from source byte 24 + 1992 = 2016, up to the end at 2048.
        EXPECT_EQ(0, std::memcmp(part + 28, state.data() + 24 + partOffset, sizes[i] - 28u)) << "the state bytes of part " << i;
    }
}

// The limits hold for the whole event, header included. A refused event must leave the count as it
// was. A state event of 1025 bytes is not in the table because larger state events are split, not
// refused.
TEST_F(InputQueueTest, EventsOf8To1024BytesAreAcceptedAndOthersRefused)
{
    struct Case
    {
        uint32_t type;
        int32_t size;
        bool accepted;
    };
    const Case cases[] = {
        {kInputEventText, 1025, false},
        {kInputEventDeltaState, 1025, false},
        {kInputEventState, 7, false},
        {kInputEventText, 7, false},
        {kInputEventText, 8, true},
        {kInputEventText, 1024, true},
        {kInputEventState, 1024, true},  // a state event up to 1024 bytes stays whole
    };
    for (const Case& c : cases)
    {
        std::vector<uint8_t> event = MakeEvent(c.type, c.size);
        const int32_t countBefore = GetInputEventBufferView().eventCount;
        EXPECT_EQ(c.accepted, Queue(event)) << c.size;
        EXPECT_EQ(countBefore + (c.accepted ? 1 : 0), GetInputEventBufferView().eventCount) << c.size;
    }
    const InputEventBufferView view = GetInputEventBufferView();
    const std::vector<SeenEvent> events = ParseEvents(view.data, view.eventCount);
    ASSERT_EQ(3u, events.size());
    EXPECT_EQ(kInputEventState, events[2].type);
    EXPECT_EQ(1024, events[2].size);
}

// Filler goes in front of the next event, not behind the last one. After 21 bytes the next event
// starts at 24, and its 20 bytes bring the used size to 44.
TEST_F(InputQueueTest, EventsStartOnMultiplesOfFourAndTheBufferGrowsByAtLeast1024)
{
    std::vector<uint8_t> odd = MakeEvent(kInputEventText, 21);
    std::vector<uint8_t> small = MakeEvent(kInputEventText, 20);
    ASSERT_TRUE(Queue(odd));
    ASSERT_TRUE(Queue(small));
    InputEventBufferView view = GetInputEventBufferView();
    EXPECT_EQ(24, ParseEvents(view.data, 2)[1].offset);
    EXPECT_EQ(44, view.sizeInBytes) << "the used size ends with the last event, without filler";

    // Fill to 8190 bytes of the first 8192: the next event starts at 8192 and the buffer grows.
    DestroyInputModuleState();
    // The new record starts with an empty buffer. Seven events of 1024 bytes make 7168, and the
    // 1022 of the last one bring that to 8190, two bytes short of the capacity.
    CreateInputModuleState();
    for (int i = 0; i < 7; ++i)
    {
        std::vector<uint8_t> full = MakeEvent(kInputEventText, 1024);
        ASSERT_TRUE(Queue(full));
    }
    std::vector<uint8_t> rest = MakeEvent(kInputEventText, 1022);
    ASSERT_TRUE(Queue(rest));
    view = GetInputEventBufferView();
    ASSERT_EQ(8190, view.sizeInBytes);
    ASSERT_EQ(8192, view.capacityInBytes);
    // Rounding 8190 up to a multiple of four gives 8192, so the event ends at 8192 + 20 = 8212.
    // That is only 20 bytes past the capacity, yet the buffer grows by a full 1024 to 9216.
    ASSERT_TRUE(Queue(small));
    view = GetInputEventBufferView();
    EXPECT_EQ(8192, ParseEvents(view.data, view.eventCount).back().offset);
    EXPECT_EQ(9216, view.capacityInBytes);
    EXPECT_EQ(8212, view.sizeInBytes);
}

// With one device registered the last id is 1, so 0 and 2 are both out of range. For header-only
// events a negative time is replaced by the input clock, while QueueInputEventWithPayload passes
// it on unchanged.
TEST_F(InputQueueTest, HeaderOnlyEventsNeedAKnownDeviceAndANegativeTimeIsNow)
{
    ASSERT_EQ(1, RegisterInputDevice("{}", nullptr));
    QueueDeviceEvent(kInputEventDeviceConfigurationChanged, 0, 1.0);
    QueueDeviceEvent(kInputEventDeviceConfigurationChanged, 2, 1.0);
    EXPECT_EQ(0, GetInputEventBufferView().eventCount) << "ids outside 1..last are dropped";

    QueueDeviceEvent(kInputEventDeviceConfigurationChanged, 1, -1.0);
    QueueDeviceEvent(kInputEventDeviceRemoved, 1, 3.0);
    ASSERT_TRUE(QueueInputEventWithPayload(kInputEventText, 1, 'a', -1.0));
    const InputEventBufferView view = GetInputEventBufferView();
    const std::vector<SeenEvent> events = ParseEvents(view.data, view.eventCount);
    ASSERT_EQ(3u, events.size());
    EXPECT_EQ(kInputEventDeviceConfigurationChanged, events[0].type);
    EXPECT_EQ(20, events[0].size);
    EXPECT_EQ(kNow, events[0].time);
    EXPECT_EQ(3.0, events[1].time);
    EXPECT_EQ(24, events[2].size);
    EXPECT_EQ(-1.0, events[2].time) << "an event with a payload keeps its time";
    uint32_t character = 0;
    std::memcpy(&character, view.data + events[2].offset + 20, 4);
    EXPECT_EQ(97u, character);
}

// Keys are written even when their fields are empty, except for the capabilities, which the first
// text lacks. In the second they go in as an escaped string, not as a nested object.
TEST_F(InputQueueTest, TheDescriptorIsACompactObjectOfItsFieldsInOrder)
{
    InputDeviceDescriptor touchscreen;
    touchscreen.interfaceName = "iOS";
    touchscreen.type = "Touchscreen";
    EXPECT_EQ("{\"interface\":\"iOS\",\"type\":\"Touchscreen\",\"product\":\"\",\"manufacturer\":\"\",\"serial\":\"\",\"version\":\"\"}",
              WriteInputDeviceDescriptorJson(touchscreen, false));

    InputDeviceDescriptor pad;
    pad.interfaceName = "iOS";
    pad.type = "Gamepad";
    pad.product = "Pad \"X\"";
    pad.capabilities = "{\"extended\":true}";
    EXPECT_EQ("{\"interface\":\"iOS\",\"type\":\"Gamepad\",\"product\":\"Pad \\\"X\\\"\",\"manufacturer\":\"\",\"serial\":\"\",\"version\":\"\","
              "\"capabilities\":\"{\\\"extended\\\":true}\"}",
              WriteInputDeviceDescriptorJson(pad, true));
}

class InputUpdateTest : public InputModuleTest
{
};

TEST_F(InputUpdateTest, AnUpdateHandsTheEventsOverAndTheScriptSideEmptiesTheBuffer)
{
    ProcessInputUpdate(kInputUpdateDynamic);
    ASSERT_EQ(1u, Updates().size());
    EXPECT_EQ(nullptr, Updates()[0].record.eventBuffer) << "no events: a null pointer";
    EXPECT_EQ(0, Updates()[0].record.eventCount);
    EXPECT_EQ(8192, Updates()[0].record.capacityInBytes);
    EXPECT_EQ((std::vector<std::string>{"before 1", "update 1"}), Calls());

    std::vector<uint8_t> first = MakeEvent(kInputEventText, 24);
    std::vector<uint8_t> second = MakeEvent(kInputEventText, 24);
    ASSERT_TRUE(Queue(first));
    ASSERT_TRUE(Queue(second));
    ProcessInputUpdate(kInputUpdateFixed);
    ASSERT_EQ(2u, Updates().size());
    // Emptying the buffer keeps its storage, so the pointer seen during the update is still the
    // buffer's address afterwards.
    EXPECT_EQ(GetInputEventBufferView().data, Updates()[1].record.eventBuffer);
    EXPECT_EQ(2, Updates()[1].record.eventCount);
    EXPECT_EQ(48, Updates()[1].record.sizeInBytes);
    EXPECT_EQ(2, Updates()[1].updateType);
    EXPECT_EQ(0, GetInputEventBufferView().eventCount);

    // Events the script side leaves are handed over again at the next update.
    UpdateBehaviour() = [](NativeInputEventBuffer&) {};
    ASSERT_TRUE(Queue(first));
    ProcessInputUpdate(kInputUpdateDynamic);
    ProcessInputUpdate(kInputUpdateDynamic);
    // Index 3 is the second update after the event was queued. Its id is 3 because the first two
    // events took 1 and 2, and handing it over again assigns no new one.
    EXPECT_EQ(1, Updates()[3].record.eventCount);
    EXPECT_EQ(3u, ParseEvents(Updates()[3].bytes.data(), 1)[0].eventId);
}

// Discoveries and events travel separately: the removal is an event and reaches the first update,
// while both discoveries are held until the flag is set. They then go out ahead of the update's
// own calls.
TEST_F(InputUpdateTest, DevicesAreAnnouncedInOrderOnceTheScriptSideAsksForThem)
{
    InputDeviceDescriptor touchscreen;
    touchscreen.interfaceName = "iOS";
    touchscreen.type = "Touchscreen";
    ASSERT_EQ(1, RegisterInputDeviceFromDescriptor(touchscreen, nullptr));
    ASSERT_EQ(2, RegisterInputDevice("{\"type\":\"Keyboard\"}", nullptr));
    RemoveInputDevice(2, 2.0);
    ProcessInputUpdate(kInputUpdateDynamic);
    EXPECT_EQ((std::vector<std::string>{"before 1", "update 1"}), Calls()) << "without the flag the discoveries wait";

    SetInputDeviceDiscoveredCallbackFlag(true);
    // Updates is not cleared, so index 0 below is still the update that carried the removal event.
    Calls().clear();
    ProcessInputUpdate(kInputUpdateDynamic);
    ProcessInputUpdate(kInputUpdateDynamic);
    EXPECT_EQ((std::vector<std::string>{
                  "discovered 1 {\"interface\":\"iOS\",\"type\":\"Touchscreen\",\"product\":\"\",\"manufacturer\":\"\",\"serial\":\"\",\"version\":\"\"}",
                  "discovered 2 {\"type\":\"Keyboard\"}", "before 1", "update 1", "before 1", "update 1"}),
              Calls())
        << "a device removed before its discovery is still announced, and each only once";
    const std::vector<SeenEvent> removal = ParseEvents(Updates()[0].bytes.data(), Updates()[0].record.eventCount);
    ASSERT_EQ(1u, removal.size());
    EXPECT_EQ(kInputEventDeviceRemoved, removal[0].type);
    EXPECT_EQ(2, removal[0].deviceId);
}

// Eight events fill the first 8192 bytes, and growth to the bound of 10240 makes room for two
// more. The eleventh does not fit and is refused.
TEST_F(InputUpdateTest, WithoutNotifyUpdateEventsStayInTheBufferUpToItsBound)
{
    SetInputDeviceDiscoveredCallbackFlag(true);
    ASSERT_EQ(1, RegisterInputDevice("{}", nullptr));
    SetInputEventBufferMaxCapacity(10240);
    std::vector<uint8_t> event = MakeEvent(kInputEventText, 1024);
    int accepted = 0;
    while (Queue(event) && accepted < 100)
        ++accepted;
    EXPECT_EQ(10, accepted) << "ten events fill a buffer of 10240 bytes";
    // With the update method missing, the before-update call is left out as well.
    ProcessInputUpdateWithMethods(MethodsWithoutUpdate(), kInputUpdateDynamic);
    EXPECT_EQ((std::vector<std::string>{"discovered 1 {}"}), Calls()) << "discoveries go out, the update stops there";
    EXPECT_EQ(10, GetInputEventBufferView().eventCount);
    EXPECT_EQ(10240, GetInputEventBufferView().capacityInBytes);
}

// The script side may put its own memory into the record, and the module then writes events there
// without owning it. Once that memory is full, growth moves the events to storage of the module's
// own, 4096 + 1024 = 5120 bytes. Memory that cannot be used is logged and the present storage
// stays.
TEST_F(InputUpdateTest, MemoryHandedBackByTheScriptSideIsAdoptedWhenItIsUsable)
{
    // Static, so that the lambdas can use it without a capture and it stays valid while the
    // module's buffer points at it.
    alignas(8) static uint8_t scriptMemory[4096];
    UpdateBehaviour() = [](NativeInputEventBuffer& record) {
        record.eventBuffer = scriptMemory;
        record.capacityInBytes = sizeof(scriptMemory);
        record.eventCount = 0;
        record.sizeInBytes = 0;
    };
    ProcessInputUpdate(kInputUpdateDynamic);
    InputEventBufferView view = GetInputEventBufferView();
    EXPECT_EQ(scriptMemory, view.data);
    EXPECT_EQ(4096, view.capacityInBytes);
    EXPECT_FALSE(view.ownsStorage);

    std::vector<uint8_t> event = MakeEvent(kInputEventText, 1024);
    for (int i = 0; i < 4; ++i)
        ASSERT_TRUE(Queue(event));
    EXPECT_EQ(scriptMemory, GetInputEventBufferView().data) << "four events fit the adopted memory";
    ASSERT_TRUE(Queue(event));
    view = GetInputEventBufferView();
    EXPECT_TRUE(view.ownsStorage) << "growth copies into owned storage";
    EXPECT_EQ(5120, view.capacityInBytes);
    EXPECT_EQ(0, std::memcmp(scriptMemory, view.data, 4096));

    struct Case
    {
        const char* name;
        bool nullPointer;
        int32_t capacity;
        int32_t count;
        int32_t used;
    };
    // Count and size are 0 throughout, so only the pointer or the capacity can be the reason for a
    // refusal.
    const Case refused[] = {
        {"null memory", true, 4096, 0, 0},
        {"negative capacity", false, -1, 0, 0},
        {"capacity past the bound", false, kInputEventBufferDefaultMaxCapacity + 1, 0, 0},
    };
    for (const Case& c : refused)
    {
        static Case current;
        current = c;
        UpdateBehaviour() = [](NativeInputEventBuffer& record) {
            record.eventBuffer = current.nullPointer ? nullptr : scriptMemory + 64;
            record.capacityInBytes = current.capacity;
            record.eventCount = current.count;
            record.sizeInBytes = current.used;
        };
        ASSERT_TRUE(Queue(event));
        // Read after queueing, because Queue may grow the buffer and move it.
        const uint8_t* before = GetInputEventBufferView().data;
        LogCapture log;
        ProcessInputUpdate(kInputUpdateDynamic);
        EXPECT_TRUE(log.Contains("cannot be used")) << c.name;
        EXPECT_EQ(before, GetInputEventBufferView().data) << c.name;
        EXPECT_TRUE(GetInputEventBufferView().ownsStorage) << c.name;
    }

    // A count or size the buffer cannot hold empties it instead of being taken.
    UpdateBehaviour() = [](NativeInputEventBuffer& record) {
        record.eventCount = 1;
        record.sizeInBytes = record.capacityInBytes + 4;
    };
    ASSERT_TRUE(Queue(event));
    LogCapture log;
    ProcessInputUpdate(kInputUpdateDynamic);
    EXPECT_TRUE(log.Contains("outside its buffer"));
    EXPECT_EQ(0, GetInputEventBufferView().eventCount);
    EXPECT_EQ(0, GetInputEventBufferView().sizeInBytes);
}

// The mask of 3 is dynamic (1) plus fixed (2). Of the three calls only the fixed one gets through:
// the first is not in the mask, and the last finds the focus query answering false.
TEST_F(InputUpdateTest, UpdatesRunForTheMaskedTypesAndOnlyWithFocus)
{
    static bool focused = true;
    SetInputFocusQuery([] { return focused; });
    EXPECT_EQ(3u, GetInputUpdateMask());
    RunInputUpdateIfEnabled(kInputUpdateBeforeRender);
    EXPECT_TRUE(Calls().empty()) << "the before-render update is not in the mask";
    RunInputUpdateIfEnabled(kInputUpdateFixed);
    focused = false;
    RunInputUpdateIfEnabled(kInputUpdateDynamic);
    EXPECT_EQ((std::vector<std::string>{"before 2", "update 2"}), Calls());
    // The static outlives the test, so it is set back for a repeated run in the same process.
    focused = true;
}

class InputThreadTest : public InputModuleTest
{
};

// Background events are appended when the update runs, behind what the main thread has put into
// the buffer by then. The devices therefore arrive as 1, 3, 2. Event ids follow the time of
// queueing instead, so the last event carries id 2.
TEST_F(InputThreadTest, ABackgroundEventArrivesBehindTheMainThreadsEventsOfThatUpdate)
{
    std::vector<uint8_t> main1 = MakeEvent(kInputEventText, 24, 1);
    std::vector<uint8_t> background = MakeEvent(kInputEventText, 24, 2);
    std::vector<uint8_t> main2 = MakeEvent(kInputEventText, 24, 3);
    ASSERT_TRUE(Queue(main1));
    bool queued = false;
    std::thread worker([&] { queued = Queue(background); });
    // Joining here fixes the order of the three Queue calls and makes the plain bool safe to read.
    worker.join();
    ASSERT_TRUE(queued);
    EXPECT_EQ(1, GetInputWaitingEventCount());
    ASSERT_TRUE(Queue(main2));

    ProcessInputUpdate(kInputUpdateDynamic);
    ASSERT_EQ(1u, Updates().size());
    const std::vector<SeenEvent> events = ParseEvents(Updates()[0].bytes.data(), Updates()[0].record.eventCount);
    ASSERT_EQ(3u, events.size());
    EXPECT_EQ(1, events[0].deviceId);
    EXPECT_EQ(3, events[1].deviceId);
    EXPECT_EQ(2, events[2].deviceId);
    EXPECT_EQ(2u, events[2].eventId) << "ids are taken as events are queued";
    EXPECT_EQ(0, GetInputWaitingEventCount());
}

// Eight events of 1024 bytes would take all 8192 bytes, yet the eighth is refused, so the queue
// needs some room beyond the events themselves. No part of the split state gets in afterwards: the
// waiting count stays at 7.
TEST_F(InputThreadTest, AFullCrossThreadQueueRefusesAndASplitStateThatLostPartsAnswersFalse)
{
    int accepted = 0;
    bool stateAnswer = true;
    std::thread worker([&] {
        std::vector<uint8_t> event = MakeEvent(kInputEventText, 1024);
        while (Queue(event) && accepted < 100)
            ++accepted;
        std::vector<uint8_t> state = MakeEvent(kInputEventState, 2048);
        stateAnswer = Queue(state);
    });
    worker.join();
    EXPECT_EQ(7, accepted) << "an 8192-byte queue holds seven events of 1024 bytes";
    EXPECT_FALSE(stateAnswer);
    EXPECT_EQ(7, GetInputWaitingEventCount());

    ProcessInputUpdate(kInputUpdateDynamic);
    EXPECT_EQ(7, Updates()[0].record.eventCount);
    const std::vector<SeenEvent> events = ParseEvents(Updates()[0].bytes.data(), 7);
    EXPECT_EQ(7u, events.back().eventId);
}

// A device that asks to be polled and queues a state event from the polling thread.
class PolledDevice : public InputDeviceCallbacks
{
public:
    int64_t DeviceCommand(uint32_t, void*, int32_t) override { return -1; }
    bool ShouldPoll() override { return m_ShouldPoll; }
    // Runs on the polling thread. It queues before it counts, so once WaitForPolls(2) returns, two
    // events have already been offered to the cross-thread queue.
    void Poll() override
    {
        std::vector<uint8_t> event = MakeInputEvent(kInputEventText, 24, static_cast<uint16_t>(m_DeviceId.load()));
        QueueInputEvent(reinterpret_cast<NativeInputEvent*>(event.data()));
        std::lock_guard<std::mutex> lock(m_Mutex);
        ++m_Polls;
        m_Polled.notify_all();
    }
    // Answers false if the count is not reached within 20 seconds. The condition is checked under
    // the mutex before waiting, so polls made before this call count too.
    bool WaitForPolls(int count)
    {
        std::unique_lock<std::mutex> lock(m_Mutex);
        return m_Polled.wait_for(lock, std::chrono::seconds(20), [&] { return m_Polls >= count; });
    }

    // The tests set this before registering the device and leave it alone afterwards, so it needs
    // no lock.
    bool m_ShouldPoll = true;
    // Read by the polling thread, which may poll before the registration returns.
    std::atomic<int32_t> m_DeviceId{0};

private:
    std::mutex m_Mutex;
    std::condition_variable m_Polled;
    int m_Polls = 0;
};

// The devices live on this stack while the polling thread calls them through pointers, so the
// thread must be stopped before the test ends.
TEST_F(InputThreadTest, APolledDeviceStartsThePollingThreadAndShutdownStopsIt)
{
    PolledDevice quiet;
    quiet.m_ShouldPoll = false;
    ASSERT_EQ(1, RegisterInputDevice("{}", &quiet));
    EXPECT_FALSE(IsInputPollingThreadRunning()) << "a device that does not ask is not polled";

    // The polling thread starts within the registration: the device knows its id first.
    PolledDevice polled;
    polled.m_DeviceId = 2;
    ASSERT_EQ(2, RegisterInputDevice("{}", &polled));
    EXPECT_TRUE(IsInputPollingThreadRunning());
    ASSERT_TRUE(polled.WaitForPolls(2)) << "polled within the budget";
    // Stopping first keeps further polls from adding events while the update is checked.
    StopInputPollingThread();
    EXPECT_FALSE(IsInputPollingThreadRunning());

    ProcessInputUpdate(kInputUpdateDynamic);
    const std::vector<SeenEvent> events = ParseEvents(Updates()[0].bytes.data(), Updates()[0].record.eventCount);
    ASSERT_GE(events.size(), 2u) << "the polls queued through the cross-thread queue";
    EXPECT_EQ(2, events[0].deviceId);

    // Removing the device stops its polls; registering a polled one again restarts the thread.
    RemoveInputDevice(2, 1.0);
    PolledDevice again;
    // Polls made before the assignment carry id 0, which does not matter here because only the
    // number of polls is checked.
    again.m_DeviceId = RegisterInputDevice("{}", &again);
    EXPECT_TRUE(IsInputPollingThreadRunning());
    ASSERT_TRUE(again.WaitForPolls(1));
    RemoveInputDevice(again.m_DeviceId, 1.0);
    StopInputPollingThread();
}
} // namespace
