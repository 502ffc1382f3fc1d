#include "Runtime/Graphics/AsyncUpload/AsyncUploadManager.h"

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <thread>
#include <string>
#include <vector>

#include "Platform/TestSupport/TestEnvironment.h"
#include "Runtime/BaseClasses/ObjectModelTestFixture.h"
#include "Runtime/File/AsyncReadManager.h"
#include "Runtime/File/LocalFileSystem.h"
#include "Runtime/Concurrency/Thread.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceServices.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Graphics/AsyncUpload/UploadRingBuffer.h"
#include "Runtime/GfxDevice/RecordingGfxDevice.h"
#include "Runtime/GfxDevice/RecordingGfxThreadableDevice.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Memory/AllocationCounters.h"
#include "Runtime/Misc/PlayerLoopCallbackSlots.h"
#include "Runtime/Misc/QualitySettings.h"

namespace
{
// Advances a millisecond on every reading, so a slice of n milliseconds runs at most n
// callbacks.
double s_FakeSeconds = 0;
double FakeClock()
{
    s_FakeSeconds += 0.001;
    return s_FakeSeconds;
}

// What the callbacks saw, per request.
struct Owner
{
    std::vector<int> readModes;
    std::string bytesRead;
    bool secondBufferFollows = false;
    std::vector<int> steps;  // the answers the upload callback gives, in order; then 0
    int uploads = 0;
};

void OnReadDone(int mode, const AsyncUploadArguments& arguments)
{
    Owner& owner = *static_cast<Owner*>(arguments.userData);
    owner.readModes.push_back(mode);
    if (mode == kAsyncUploadReadDone)
        owner.bytesRead.assign(reinterpret_cast<const char*>(arguments.buffer), arguments.size);
    owner.secondBufferFollows = arguments.buffer != nullptr && arguments.extraSize != 0 && arguments.secondBuffer == arguments.buffer + arguments.size;
}

int OnUpload(GfxDevice&, const AsyncUploadArguments& arguments)
{
    Owner& owner = *static_cast<Owner*>(arguments.userData);
    const int step = size_t(owner.uploads) < owner.steps.size() ? owner.steps[size_t(owner.uploads)] : kAsyncUploadFinished;
    ++owner.uploads;
    return step;
}

AsyncUploadCallbacks CallbacksFor(Owner& owner)
{
    AsyncUploadCallbacks callbacks;
    callbacks.readDone = &OnReadDone;
    callbacks.upload = &OnUpload;
    callbacks.userData = &owner;
    return callbacks;
}

class AsyncUploadTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        CreateGlobalFileSystem();
        const std::string folder = TestEnvironment::MakeTempFolder("uploads");
        m_Path = folder + "/data.bin";
        std::ofstream(m_Path, std::ios::binary) << "0123456789abcdefghijklmnopqrstuvwxyz";
        m_Missing = folder + "/missing.bin";
        s_FakeSeconds = 0;
    }
    void TearDown() override { DestroyGlobalFileSystem(); }

    // A time slice of no time: the manager learns the ring's size, so reads start.
    void Prime(AsyncUploadManager& manager) { manager.TimeSlicedUpdate(m_Device, 0, m_Settings); }

    std::string m_Path;
    std::string m_Missing;
    RecordingGfxDevice m_Device;
    AsyncUploadBufferSettings m_Settings;
};
} // namespace

TEST_F(AsyncUploadTest, ReadsTheRangeThenUploadsInASlice)
{
    InlineAsyncUploadManager manager(&FakeClock);
    Prime(manager);
    Owner owner;
    const AsyncUploadTicket ticket = manager.QueueUpload(m_Path.c_str(), 4, 8, 4, CallbacksFor(owner));
    ASSERT_FALSE(ticket.IsNull());
    EXPECT_EQ(std::vector<int>{kAsyncUploadReadDone}, owner.readModes);
    EXPECT_EQ("456789ab", owner.bytesRead);
    EXPECT_TRUE(owner.secondBufferFollows);
    EXPECT_FALSE(manager.IsUploadDone(ticket));
    EXPECT_EQ(0, manager.GetPendingCount());
    EXPECT_EQ(1, manager.GetReadyCount());

    manager.TimeSlicedUpdate(m_Device, 5, m_Settings);
    EXPECT_EQ(1, owner.uploads);
    EXPECT_TRUE(manager.IsUploadDone(ticket));
    EXPECT_TRUE(manager.IsUploadDone(AsyncUploadTicket()));
}

// The manager starts with records and queue room for as many requests as it reads at
// once: queueing that many, reading and uploading them takes none of its memory.
TEST_F(AsyncUploadTest, TheFirstPooledRequestsTakeNoMemoryOfTheManagers)
{
    InlineAsyncUploadManager manager(&FakeClock);
    Prime(manager);
    // The ring, kept between requests, is made by the first read.
    Owner first;
    manager.QueueUpload(m_Path.c_str(), 0, 4, 0, CallbacksFor(first));
    manager.TimeSlicedUpdate(m_Device, 5, m_Settings);
    ASSERT_NE(0u, manager.GetRingCapacity());

    std::vector<Owner> owners(AsyncUploadManager::kPooledRecords);
    std::vector<AsyncUploadTicket> tickets;
    AllocationCountScope counts;
    for (Owner& owner : owners)
        tickets.push_back(manager.QueueUpload(m_Path.c_str(), 2, 6, 2, CallbacksFor(owner)));
    EXPECT_EQ(AsyncUploadManager::kPooledRecords, manager.GetReadyCount());
    manager.TimeSlicedUpdate(m_Device, 1000, m_Settings);
    EXPECT_EQ(0u, counts.Count(kMemGfxDevice));
    for (size_t i = 0; i < owners.size(); ++i)
    {
        EXPECT_EQ("234567", owners[i].bytesRead) << i;
        EXPECT_TRUE(manager.IsUploadDone(tickets[i])) << i;
    }
}

TEST_F(AsyncUploadTest, RefusedAndFailedRequestsFinishWithoutAnUpload)
{
    InlineAsyncUploadManager manager(&FakeClock);
    Prime(manager);
    Owner missing;
    const AsyncUploadTicket failed = manager.QueueUpload(m_Missing.c_str(), 0, 8, 0, CallbacksFor(missing));
    EXPECT_EQ(std::vector<int>{kAsyncUploadReadFailed}, missing.readModes);
    EXPECT_TRUE(manager.IsUploadDone(failed));

    Owner past;  // the range runs past the file's end
    const AsyncUploadTicket shortRead = manager.QueueUpload(m_Path.c_str(), 30, 20, 0, CallbacksFor(past));
    EXPECT_EQ(std::vector<int>{kAsyncUploadReadFailed}, past.readModes);
    EXPECT_TRUE(manager.IsUploadDone(shortRead));

    Owner noUpload;
    AsyncUploadCallbacks callbacks = CallbacksFor(noUpload);
    callbacks.upload = nullptr;
    EXPECT_TRUE(manager.QueueUpload(m_Path.c_str(), 0, 4, 0, callbacks).IsNull());
    EXPECT_TRUE(noUpload.readModes.empty());

    manager.TimeSlicedUpdate(m_Device, 5, m_Settings);
    EXPECT_EQ(0, missing.uploads + past.uploads);
    EXPECT_EQ(0, manager.GetPendingCount());
}

namespace
{
// Reads on the calling thread and counts the reads it started.
class CountingUploadManager : public InlineAsyncUploadManager
{
public:
    CountingUploadManager() : InlineAsyncUploadManager(&FakeClock) {}
    int startedReads = 0;

protected:
    void StartRead(AsyncUploadRecord* record) override
    {
        ++startedReads;
        InlineAsyncUploadManager::StartRead(record);
    }
};
} // namespace

// A request no ring block can hold, or one that would need a ring above the configured
// size while it runs past its file's end, fails through its read-done callback without a
// read; its ticket finishes and the requests queued behind it go on.
TEST_F(AsyncUploadTest, RequestsTheRingCannotHoldFailAndTheQueueGoesOn)
{
    constexpr uint32_t kMB = 1u << 20;
    const struct
    {
        const char* name;
        uint64_t offset;
        uint32_t size;
        uint32_t extraSize;
    } cases[] = {
        {"an extra area above a ring block's limit", 0, 4, 0xF0000000u},
        {"a stored size of 3.75 GiB, past its file's end", 0, 0xF0000000u, 0},
        {"a read larger than the configured ring and than its file", 0, 32 * kMB, 0},
        {"an offset whose end wraps past 2^64 into the file", ~uint64_t(0) - 32 * kMB + 9, 32 * kMB, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        CountingUploadManager manager;
        Prime(manager);
        Owner huge, after;
        const AsyncUploadTicket hugeTicket = manager.QueueUpload(m_Path.c_str(), c.offset, c.size, c.extraSize, CallbacksFor(huge));
        const AsyncUploadTicket afterTicket = manager.QueueUpload(m_Path.c_str(), 4, 4, 0, CallbacksFor(after));
        ASSERT_FALSE(hugeTicket.IsNull());
        EXPECT_EQ(std::vector<int>{kAsyncUploadReadFailed}, huge.readModes);
        EXPECT_TRUE(manager.IsUploadDone(hugeTicket));
        EXPECT_EQ(1, manager.startedReads) << "only the request behind it was read";
        EXPECT_EQ("4567", after.bytesRead);
        manager.TimeSlicedUpdate(m_Device, 5, m_Settings);
        EXPECT_TRUE(manager.IsUploadDone(afterTicket));
        EXPECT_EQ(0, huge.uploads);
        EXPECT_EQ(0, manager.GetPendingCount());
        EXPECT_LE(manager.GetRingCapacity(), uint64_t(m_Settings.bufferSizeMB) * kMB);
    }
}

TEST_F(AsyncUploadTest, AnEmptyRangeNeedsNoRead)
{
    InlineAsyncUploadManager manager(&FakeClock);
    Prime(manager);
    Owner owner;
    const AsyncUploadTicket ticket = manager.QueueUpload(m_Missing.c_str(), 0, 0, 0, CallbacksFor(owner));
    EXPECT_EQ(std::vector<int>{kAsyncUploadReadDone}, owner.readModes);
    manager.WaitForUpload(m_Device, ticket, m_Settings);
    EXPECT_EQ(1, owner.uploads);
}

TEST_F(AsyncUploadTest, ARecycledRecordDoesNotFinishTheNewTicketWithTheOld)
{
    InlineAsyncUploadManager manager(&FakeClock);
    Prime(manager);
    Owner first;
    const AsyncUploadTicket earlier = manager.QueueUpload(m_Path.c_str(), 0, 4, 0, CallbacksFor(first));
    manager.TimeSlicedUpdate(m_Device, 5, m_Settings);
    ASSERT_TRUE(manager.IsUploadDone(earlier));

    Owner second;
    const AsyncUploadTicket later = manager.QueueUpload(m_Path.c_str(), 0, 4, 0, CallbacksFor(second));
    ASSERT_EQ(earlier.record, later.record);  // the record was reused
    EXPECT_TRUE(manager.IsUploadDone(earlier));
    EXPECT_FALSE(manager.IsUploadDone(later));
    manager.TimeSlicedUpdate(m_Device, 5, m_Settings);
    EXPECT_TRUE(manager.IsUploadDone(later));
}

TEST_F(AsyncUploadTest, UploadAnswersDecideWhenTheyRunAgain)
{
    const struct { const char* name; std::vector<int> steps; int slices; std::vector<int> uploadsAfterEachSlice; } cases[] = {
        // "next slice" twice: once per slice, done in the third.
        {"next slice", {kAsyncUploadNextSlice, kAsyncUploadNextSlice}, 3, {1, 2, 3}},
        // "call again" runs on inside the slice while it has time (4 clock readings a slice).
        {"call again", {kAsyncUploadCallAgain, kAsyncUploadCallAgain, kAsyncUploadCallAgain, kAsyncUploadCallAgain, kAsyncUploadCallAgain}, 3,
         {3, 6, 6}},
    };
    for (const auto& c : cases)
    {
        InlineAsyncUploadManager manager(&FakeClock);
        Prime(manager);
        Owner owner;
        owner.steps = c.steps;
        const AsyncUploadTicket ticket = manager.QueueUpload(m_Path.c_str(), 0, 4, 0, CallbacksFor(owner));
        for (int slice = 0; slice < c.slices; ++slice)
        {
            manager.TimeSlicedUpdate(m_Device, 4, m_Settings);
            EXPECT_EQ(c.uploadsAfterEachSlice[size_t(slice)], owner.uploads) << c.name << " slice " << slice;
        }
        EXPECT_TRUE(manager.IsUploadDone(ticket)) << c.name;
    }
}

TEST_F(AsyncUploadTest, ThreadedReadsMoreRequestsThanReadSlotsAndKeepsTheirOrder)
{
    AsyncReadManager reader;
    reader.Start();
    ThreadedAsyncUploadManager manager(reader);
    constexpr int kRequests = ThreadedAsyncUploadManager::kMaxReads + 8;
    std::vector<Owner> owners(kRequests);
    std::vector<AsyncUploadTicket> tickets;
    for (int i = 0; i < kRequests; ++i)
        tickets.push_back(manager.QueueUpload(m_Path.c_str(), uint64_t(i % 30), 6, 2, CallbacksFor(owners[size_t(i)])));
    Owner missing;
    LogCapture log;
    const AsyncUploadTicket failed = manager.QueueUpload(m_Missing.c_str(), 0, 4, 0, CallbacksFor(missing));

    for (const AsyncUploadTicket& ticket : tickets)
        manager.WaitForUpload(m_Device, ticket, m_Settings);
    manager.WaitForUpload(m_Device, failed, m_Settings);
    const std::string content = "0123456789abcdefghijklmnopqrstuvwxyz";
    for (int i = 0; i < kRequests; ++i)
    {
        EXPECT_EQ(content.substr(size_t(i % 30), 6), owners[size_t(i)].bytesRead) << i;
        EXPECT_EQ(1, owners[size_t(i)].uploads) << i;
    }
    EXPECT_EQ(std::vector<int>{kAsyncUploadReadFailed}, missing.readModes);
    EXPECT_EQ(0, missing.uploads);
    manager.WaitForReads();
    EXPECT_EQ(0, manager.GetPendingCount());
}

// The player's manager: threaded over a running file reader, inline without one; starting
// twice keeps the first and stopping leaves no manager behind.
TEST_F(AsyncUploadTest, StartUpMakesOneManagerAndShutDownRemovesIt)
{
    for (bool withReader : {false, true})
    {
        if (withReader)
            InitAsyncReadManager();
        StartAsyncUploadManager();
        AsyncUploadManager* started = GetAsyncUploadManager();
        ASSERT_NE(nullptr, started);
        EXPECT_EQ(withReader, dynamic_cast<ThreadedAsyncUploadManager*>(started) != nullptr);
        StartAsyncUploadManager();
        EXPECT_EQ(started, GetAsyncUploadManager());

        Owner owner;
        const AsyncUploadTicket ticket = started->QueueUpload(m_Path.c_str(), 10, 4, 0, CallbacksFor(owner));
        started->WaitForUpload(m_Device, ticket, m_Settings);
        EXPECT_EQ("abcd", owner.bytesRead);

        StopAsyncUploadManager();
        EXPECT_EQ(nullptr, GetAsyncUploadManager());
        StopAsyncUploadManager();
        if (withReader)
            CleanupAsyncReadManager();
    }
}

namespace
{
// Where the upload callback ran, and with which device.
struct UploadPlace
{
    std::thread::id thread;
    GfxDevice* device = nullptr;
};

int RecordUploadPlace(GfxDevice& device, const AsyncUploadArguments& arguments)
{
    UploadPlace& place = *static_cast<UploadPlace*>(arguments.userData);
    place.thread = std::this_thread::get_id();
    place.device = &device;
    return kAsyncUploadFinished;
}

AsyncUploadCallbacks PlaceCallbacks(UploadPlace& place)
{
    AsyncUploadCallbacks callbacks;
    callbacks.upload = &RecordUploadPlace;
    callbacks.userData = &place;
    return callbacks;
}

// A device whose commands run on a thread of its own, as a threaded device's do: finishing
// an upload is handed to that thread, which runs it only once the device's call has
// returned, so the caller has to wait for it.
class ElsewhereDevice : public RecordingGfxDevice
{
public:
    ~ElsewhereDevice() override
    {
        if (m_Thread.joinable())
            m_Thread.join();
    }
    void UploadTextureDataAsync(TextureUploadRequest* request, const AsyncUploadTicket* ticket, const AsyncUploadBufferSettings& settings) override
    {
        m_BufferSize = settings.bufferSizeMB;
        m_Thread = std::thread([this, request, ticket, settings] {
            m_CallReturned.wait(false, std::memory_order_acquire);
            RecordingGfxDevice::UploadTextureDataAsync(request, ticket, settings);
        });
        m_CallReturned.store(true, std::memory_order_release);
        m_CallReturned.notify_one();
    }
    std::thread::id GetThreadID() const { return m_Thread.get_id(); }
    int m_BufferSize = 0;

private:
    std::thread m_Thread;
    std::atomic<bool> m_CallReturned{false};
};
} // namespace

// Finishing a ticket through the device runs the uploads where the device runs its
// commands and returns only once the ticket is finished; a manager other than the
// process's runs them on the calling thread without asking the device.
TEST_F(AsyncUploadTest, FinishingThroughTheDeviceRunsUploadsWhereTheDeviceRuns)
{
    InlineAsyncUploadManager manager;
    AsyncUploadManager* previous = GetAsyncUploadManager();
    AsyncUploadBufferSettings settings;
    settings.bufferSizeMB = 8;

    for (bool installed : {true, false})
    {
        SetAsyncUploadManager(installed ? &manager : nullptr);
        UploadPlace place;
        const AsyncUploadTicket ticket = manager.QueueUpload(m_Path.c_str(), 0, 4, 0, PlaceCallbacks(place));
        RecordingGfxDevice direct;
        FinishUploadThroughDevice(manager, direct, ticket, settings);
        EXPECT_TRUE(manager.IsUploadDone(ticket));
        EXPECT_EQ(&direct, place.device);
        EXPECT_EQ(std::this_thread::get_id(), place.thread);
        EXPECT_EQ(installed ? 1 : 0, direct.CountCalls("UploadTextureDataAsync")) << installed;
    }

    SetAsyncUploadManager(&manager);
    UploadPlace place;
    const AsyncUploadTicket ticket = manager.QueueUpload(m_Path.c_str(), 0, 4, 0, PlaceCallbacks(place));
    {
        ElsewhereDevice elsewhere;
        FinishUploadThroughDevice(manager, elsewhere, ticket, settings);
        EXPECT_TRUE(manager.IsUploadDone(ticket));
        EXPECT_EQ(&elsewhere, place.device);
        EXPECT_EQ(elsewhere.GetThreadID(), place.thread);
        EXPECT_EQ(8, elsewhere.m_BufferSize);
        // A finished ticket asks the device for nothing more.
        FinishUploadThroughDevice(manager, elsewhere, ticket, settings);
        EXPECT_EQ(1, elsewhere.CountCalls("UploadTextureDataAsync"));
    }
    SetAsyncUploadManager(previous);
}

// Nothing is read before a time slice has given the ring its size; then the ring is the
// quality level's megabytes, requests start strictly in order, a request larger than the
// ring waits for it to empty and gets one of its own size, and an empty ring is kept only
// while it is persistent and of the configured size.
TEST_F(AsyncUploadTest, TheRingTakesItsSizeFromTheSettingsAndRequestsStartInOrder)
{
    constexpr uint32_t kMB = 1u << 20;
    InlineAsyncUploadManager manager(&FakeClock);
    AsyncUploadBufferSettings settings;
    settings.bufferSizeMB = 1;
    settings.persistentBuffer = true;

    Owner first, second, third;
    const AsyncUploadTicket firstTicket = manager.QueueUpload(m_Path.c_str(), 0, 4, 700000, CallbacksFor(first));
    EXPECT_TRUE(first.readModes.empty());
    EXPECT_EQ(-1, manager.GetBufferSizeMB());
    EXPECT_EQ(0u, manager.GetRingCapacity());
    // A slice with nothing ready takes the settings and starts the read.
    manager.TimeSlicedUpdate(m_Device, 0, settings);
    EXPECT_EQ(std::vector<int>{kAsyncUploadReadDone}, first.readModes);
    EXPECT_TRUE(first.secondBufferFollows);
    EXPECT_EQ(uint64_t(kMB), manager.GetRingCapacity());

    // The second does not fit beside the first; the third would, but waits behind it.
    const AsyncUploadTicket secondTicket = manager.QueueUpload(m_Path.c_str(), 4, 4, 500000, CallbacksFor(second));
    const AsyncUploadTicket thirdTicket = manager.QueueUpload(m_Path.c_str(), 8, 4, 0, CallbacksFor(third));
    EXPECT_TRUE(second.readModes.empty());
    EXPECT_TRUE(third.readModes.empty());
    EXPECT_EQ(2, manager.GetPendingCount());

    manager.TimeSlicedUpdate(m_Device, 5, settings); // the first is uploaded, its room freed
    EXPECT_TRUE(manager.IsUploadDone(firstTicket));
    EXPECT_EQ("4567", second.bytesRead);
    EXPECT_EQ("89ab", third.bytesRead);

    // Larger than the ring: waits until the ring is empty, then has a ring of its size.
    Owner large;
    const AsyncUploadTicket largeTicket = manager.QueueUpload(m_Path.c_str(), 0, 4, 2 * kMB, CallbacksFor(large));
    EXPECT_TRUE(large.readModes.empty());
    manager.TimeSlicedUpdate(m_Device, 5, settings);
    EXPECT_TRUE(manager.IsUploadDone(secondTicket));
    EXPECT_TRUE(manager.IsUploadDone(thirdTicket));
    EXPECT_EQ("0123", large.bytesRead);
    EXPECT_EQ(UploadRingBuffer::BlockSize(4 + 2 * kMB), manager.GetRingCapacity());
    // Emptied, a ring of another size than the configured one goes.
    manager.TimeSlicedUpdate(m_Device, 5, settings);
    EXPECT_TRUE(manager.IsUploadDone(largeTicket));
    EXPECT_EQ(0u, manager.GetRingCapacity());

    // A persistent ring of the configured size stays; without persistence it goes as soon
    // as it is empty.
    for (bool persistent : {true, false})
    {
        settings.persistentBuffer = persistent;
        Owner owner;
        const AsyncUploadTicket ticket = manager.QueueUpload(m_Path.c_str(), 0, 4, 0, CallbacksFor(owner));
        manager.WaitForUpload(m_Device, ticket, settings);
        EXPECT_EQ(persistent ? uint64_t(kMB) : 0u, manager.GetRingCapacity()) << persistent;
    }

    // A size below zero counts as none: every request gets a ring of its own size.
    settings.bufferSizeMB = -3;
    manager.TimeSlicedUpdate(m_Device, 0, settings);
    EXPECT_EQ(0, manager.GetBufferSizeMB());
    Owner own;
    const AsyncUploadTicket ownTicket = manager.QueueUpload(m_Path.c_str(), 0, 6, 0, CallbacksFor(own));
    EXPECT_EQ("012345", own.bytesRead);
    EXPECT_EQ(UploadRingBuffer::BlockSize(6), manager.GetRingCapacity());
    manager.WaitForUpload(m_Device, ownTicket, settings);
}

namespace
{
// Reads end only when the test says so.
class HeldReadManager : public AsyncUploadManager
{
public:
    HeldReadManager() : AsyncUploadManager(nullptr) {}
    void EndHeldRead()
    {
        AsyncUploadRecord* record = m_Held.exchange(nullptr);
        if (record != nullptr)
            CompleteRead(record, true);
    }

protected:
    bool CanStartRead() override { return m_Held.load() == nullptr; }
    void StartRead(AsyncUploadRecord* record) override { m_Held.store(record); }

private:
    std::atomic<AsyncUploadRecord*> m_Held{nullptr};
};

struct WaitCallbackSeen
{
    HeldReadManager* manager = nullptr;
    int calls = 0;
};
void EndTheHeldRead(const void* data)
{
    WaitCallbackSeen& seen = *static_cast<WaitCallbackSeen*>(const_cast<void*>(data));
    ++seen.calls;
    seen.manager->EndHeldRead();
}
} // namespace

// While a wait finds nothing ready, the render thread calls the wait callbacks before it
// sleeps; another thread waiting is woken by the read's end without calling them.
TEST_F(AsyncUploadTest, WaitsOnTheRenderThreadCallTheWaitCallbacksBeforeSleeping)
{
    for (bool onRenderThread : {true, false})
    {
        HeldReadManager manager;
        WaitCallbackSeen seen;
        seen.manager = &manager;
        RegisterAsyncUploadWaitCallback(&EndTheHeldRead, &seen);
        SetGfxDeviceRenderThread(Thread::GetCurrentThreadID());
        std::thread other;
        Owner owner;
        const AsyncUploadTicket ticket = manager.QueueUpload(m_Path.c_str(), 0, 4, 0, CallbacksFor(owner));
        if (!onRenderThread)
        {
            // The waiting thread is not the render thread; the read ends on another one.
            std::thread waiter([&] { manager.WaitForUpload(m_Device, ticket, m_Settings); });
            other = std::thread([&] {
                while (!manager.IsUploadDone(ticket))
                {
                    manager.EndHeldRead();
                    manager.Wake();
                    std::this_thread::yield();
                }
            });
            waiter.join();
        }
        else
            manager.WaitForUpload(m_Device, ticket, m_Settings);
        if (other.joinable())
            other.join();
        EXPECT_TRUE(manager.IsUploadDone(ticket));
        EXPECT_EQ(1, owner.uploads);
        EXPECT_EQ(onRenderThread ? 1 : 0, seen.calls) << onRenderThread;
        UnregisterAsyncUploadWaitCallback(&EndTheHeldRead, &seen);
    }
}

namespace
{
// The started manager of the player with the main device in place, as graphics start-up
// leaves them, and a file to read.
class AsyncUploadFrameTest : public ObjectModelTest
{
protected:
    void RegisterTestClasses() override { RegisterQualitySettingsClass(); }
    void SetUp() override
    {
        ObjectModelTest::SetUp();
        CreateGlobalFileSystem();
        m_Path = TestEnvironment::MakeTempFolder("frameuploads") + "/data.bin";
        std::ofstream(m_Path, std::ios::binary) << "0123456789";
        m_PreviousDevice = GetUncheckedGfxDevice();
        m_PreviousManager = GetAsyncUploadManager();
        SetGfxDevice(&m_Device);
        StartAsyncUploadManager();
    }
    void TearDown() override
    {
        StopAsyncUploadManager();
        SetAsyncUploadManager(m_PreviousManager);
        SetGfxDevice(m_PreviousDevice);
        SetManagerInContext(kQualitySettings, nullptr);
        if (m_Quality != nullptr)
            Object::DestroyPersistentAware(m_Quality);
        DestroyGlobalFileSystem();
        ObjectModelTest::TearDown();
    }
    // Frames of the loop's slot until the ticket is finished, within a frame budget.
    int RunFramesUntilDone(const AsyncUploadTicket& ticket)
    {
        const PlayerLoopCallback frame = GetPlayerLoopCallbackSlots().callbacks[kPlayerLoopInitializationAsyncUploadTimeSlicedUpdate];
        int frames = 0;
        for (; frames < 100000 && !GetAsyncUploadManager()->IsUploadDone(ticket); ++frames)
        {
            frame();
            std::this_thread::yield();
        }
        EXPECT_TRUE(GetAsyncUploadManager()->IsUploadDone(ticket)) << "frame budget used up";
        return frames;
    }

    std::string m_Path;
    RecordingGfxDevice m_Device;
    QualitySettings* m_Quality = nullptr;
    GfxDevice* m_PreviousDevice = nullptr;
    AsyncUploadManager* m_PreviousManager = nullptr;
};
} // namespace

// Nobody waits for the upload: the frames of the player loop alone read and upload it,
// through the main device. A frame hands the manager the current quality level's upload
// buffer (the level's record default before the quality settings are loaded): the ring is
// that size and stays once empty only when the level keeps it. Stopping the manager takes
// its slice out of the loop.
TEST_F(AsyncUploadFrameTest, FramesOfThePlayerLoopReadAndUploadWithTheQualityLevelsBuffer)
{
    ASSERT_EQ(GetPlayerLoopCallbackSlots().callbacks[kPlayerLoopInitializationAsyncUploadTimeSlicedUpdate], &RunAsyncUploadFrameTimeSlice);
    struct Case
    {
        bool qualityLoaded;
        int32_t bufferSizeMB;
        bool persistent;
        int expectedBufferSizeMB;
        uint64_t expectedRingAfterwards;
    };
    const Case cases[] = {
        {false, 0, false, 16, uint64_t(16) << 20},
        {true, 3, true, 3, uint64_t(3) << 20},
        {true, 2, false, 2, 0},
    };
    for (const Case& test : cases)
    {
        if (test.qualityLoaded && m_Quality == nullptr)
        {
            m_Quality = NewObject<QualitySettings>();
            m_Quality->ResetToDefaults();
            SetManagerInContext(kQualitySettings, m_Quality);
        }
        if (m_Quality != nullptr)
        {
            QualitySetting& level = m_Quality->GetLevels()[size_t(m_Quality->GetCurrentIndex())];
            level.asyncUploadBufferSize = test.bufferSizeMB;
            level.asyncUploadPersistentBuffer = test.persistent;
        }
        AsyncUploadManager& manager = *GetAsyncUploadManager();
        m_Device.ClearCalls();
        GetPlayerLoopCallbackSlots().callbacks[kPlayerLoopInitializationAsyncUploadTimeSlicedUpdate]();
        EXPECT_EQ(test.expectedBufferSizeMB, manager.GetBufferSizeMB()) << test.bufferSizeMB;
        Owner owner;
        const AsyncUploadTicket ticket = manager.QueueUpload(m_Path.c_str(), 2, 4, 0, CallbacksFor(owner));
        const int frames = RunFramesUntilDone(ticket);
        EXPECT_EQ("2345", owner.bytesRead) << test.bufferSizeMB;
        EXPECT_EQ(1, owner.uploads) << test.bufferSizeMB;
        EXPECT_EQ(frames + 1, m_Device.CountCalls("AsyncUploadTimeSlicedUpdate")) << test.bufferSizeMB;
        EXPECT_EQ(test.expectedRingAfterwards, manager.GetRingCapacity()) << test.bufferSizeMB;
    }
    StopAsyncUploadManager();
    EXPECT_EQ(GetPlayerLoopCallbackSlots().callbacks[kPlayerLoopInitializationAsyncUploadTimeSlicedUpdate], nullptr);
}

// With a render thread the frame's slice runs after the frame, in order with the commands
// before it: stopping the manager lets the slices already handed over run first, so that
// none runs after the manager has gone.
TEST_F(AsyncUploadFrameTest, StoppingWaitsForTheSlicesHandedToTheRenderThread)
{
    // The client's worker deletes the real device with itself.
    RecordingGfxThreadableDevice* real = new RecordingGfxThreadableDevice();
    GfxDevice* const previousReal = GetUncheckedRealGfxDevice();
    SetRealGfxDevice(real);
    {
        GfxDeviceClient client(true, GfxDeviceClient::kMainRingSize);
        client.SetRealDevice(real);
        real->ReleaseThreadOwnership();
        client.StartWorkerThread();
        AsyncUploadManager& manager = *GetAsyncUploadManager();
        AsyncUploadBufferSettings settings;
        // The ring is made on this thread, so that the request is read when queued.
        manager.TimeSlicedUpdate(m_Device, 0, settings);
        Owner owner;
        manager.QueueUpload(m_Path.c_str(), 2, 4, 0, CallbacksFor(owner));
        ASSERT_EQ(1, manager.GetReadyCount());
        SetGfxDevice(&client);
        RunAsyncUploadFrameTimeSlice();
        StopAsyncUploadManager();
        EXPECT_EQ(1, owner.uploads);
        EXPECT_EQ("2345", owner.bytesRead);
        SetGfxDevice(&m_Device);
    }
    SetRealGfxDevice(previousReal);
}
