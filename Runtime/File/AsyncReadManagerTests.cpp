/*
 * Checks queued and synchronous reads, the eviction order of the open file cache and the
 * application data paths against real files in a temporary folder. The fixture creates the global
 * file system before each test and destroys it afterwards. A queued read fills a command, passes
 * it to Request and spins until the status leaves kAsyncReadQueued, because the command and its
 * buffer must outlive the read. SyncRequest needs no wait, as its status is final on return.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "Platform/TestSupport/TestEnvironment.h"
#include "Runtime/Concurrency/ConcurrencyTestSupport.h"
#include "Runtime/File/ApplicationDataPaths.h"
#include "Runtime/File/AsyncReadManager.h"
#include "Runtime/File/LocalFileSystem.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Utilities/SystemInformation.h"

namespace
{
class AsyncReadTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        CreateGlobalFileSystem();
        m_Folder = TestEnvironment::MakeTempFolder("reads");
    }
    void TearDown() override { DestroyGlobalFileSystem(); }

    core::string Write(const char* name, const std::string& content) const
    {
        std::string path = m_Folder + "/" + name;
        // The temporary stream closes at the end of this statement, so the bytes are written out
        // before the path is handed to a test.
        std::ofstream(path, std::ios::binary) << content;
        return core::string(path.c_str(), kMemFile);
    }
    core::string Missing() const { return core::string((m_Folder + "/missing.bin").c_str(), kMemFile); }

    std::string m_Folder;
};

// A command with a callback leaves this wait only if the callback stores a status, since the
// manager then does not.
void WaitDone(AsyncReadCommand& command)
{
    ASSERT_TRUE(SpinUntil([&] { return command.status.load() != kAsyncReadQueued; }));
}

TEST_F(AsyncReadTest, ReadsARangeOnItsOwnThread)
{
    core::string path = Write("data.bin", "0123456789");
    AsyncReadManager manager;
    manager.Start();
    EXPECT_STREQ(manager.GetThread().GetName().c_str(), "AsyncReadManager");
    char buffer[4] = {};
    AsyncReadCommand command;
    command.fileName = path;
    command.buffer = buffer;
    // Four bytes from offset 3 of the ten are "3456", so both offset and size have to be honoured.
    command.offset = 3;
    command.size = 4;
    manager.Request(&command);
    WaitDone(command);
    EXPECT_EQ(command.status.load(), kAsyncReadCompleted);
    EXPECT_EQ(std::string(buffer, 4), "3456");
}

TEST_F(AsyncReadTest, AMissingFileFailsAndLogsOncePerAttempt)
{
    AsyncReadManager manager;
    manager.Start();
    LogCapture capture;
    char buffer[4];
    // Two rounds show that a failed open is not remembered: each request tries the file again and
    // logs again.
    for (int attempt = 0; attempt < 2; ++attempt)
    {
        AsyncReadCommand command;
        command.fileName = Missing();
        command.buffer = buffer;
        command.size = 4;
        manager.Request(&command);
        WaitDone(command);
        EXPECT_EQ(command.status.load(), kAsyncReadFailed);
    }
    std::string expected = "Could not open file " + std::string(Missing().c_str()) + " for read";
    EXPECT_EQ(capture.Count(expected), 2);

    AsyncReadCommand sync;
    sync.fileName = Missing();
    sync.buffer = buffer;
    sync.size = 4;
    manager.SyncRequest(&sync);
    EXPECT_EQ(sync.status.load(), kAsyncReadFailed);
    EXPECT_EQ(capture.Count(expected), 3);
}

TEST_F(AsyncReadTest, ShortReadsAndCancelledCommandsFail)
{
    core::string path = Write("ten.bin", "0123456789");
    AsyncReadManager manager;
    manager.Start();

    char first[4] = {}, second[4] = {}, third[2] = {'x', 'x'};
    // The second chunk asks for bytes 8 to 11 of a ten-byte file and comes up 2 short. The first
    // has been delivered by then, and the third must keep its 'x' marks.
    AsyncReadChunk chunks[3] = {{first, 0, 4}, {second, 8, 4}, {third, 0, 2}};
    AsyncReadCommand chunked;
    chunked.fileName = path;
    chunked.chunks = chunks;
    chunked.chunkCount = 3;
    manager.Request(&chunked);
    WaitDone(chunked);
    EXPECT_EQ(chunked.status.load(), kAsyncReadFailed);
    EXPECT_EQ(std::string(first, 4), "0123");
    EXPECT_EQ(third[0], 'x');  // never read after the short chunk

    LogCapture capture;
    AsyncReadCommand cancelled;
    // A missing path makes an attempted open visible: it would add a log record, so zero records
    // show that the cancel flag was looked at first.
    cancelled.fileName = Missing();
    cancelled.cancel = true;
    manager.Request(&cancelled);
    WaitDone(cancelled);
    EXPECT_EQ(cancelled.status.load(), kAsyncReadFailed);
    EXPECT_EQ(capture.Records().size(), 0u);  // the file was not even opened

    char past[4];
    AsyncReadCommand sync;
    sync.fileName = path;
    sync.buffer = past;
    // Offset 8 plus size 4 passes the end at 10, so the synchronous read is short too.
    sync.offset = 8;
    sync.size = 4;
    manager.SyncRequest(&sync);
    EXPECT_EQ(sync.status.load(), kAsyncReadFailed);
}

// Shared by the callbacks through userData, as they capture nothing. order[i] holds the place in
// which command i was served, with next handing out 0 to 6; holding and release let the test park
// the read thread inside the first callback.
struct OrderLog
{
    Semaphore release;
    std::atomic<bool> holding{false};
    std::atomic<int> next{0};
    int order[7] = {};
};

TEST_F(AsyncReadTest, APrioritisedCommandIsServedBeforeWaitingNormalOnes)
{
    core::string path = Write("order.bin", "abcdefgh");
    AsyncReadManager manager;
    manager.Start();
    OrderLog log;
    char buffers[7][1];
    AsyncReadCommand commands[7];
    for (int i = 0; i < 7; ++i)
    {
        commands[i].fileName = path;
        commands[i].buffer = buffers[i];
        commands[i].size = 1;
        commands[i].userData = &log;
    }
    // The first command holds the read thread until everything else is queued.
    commands[0].callback = [](AsyncReadCommand* command, int32_t) {
        OrderLog* orderLog = static_cast<OrderLog*>(command->userData);
        // Tells the test that command 0 has been taken. If the others were queued any earlier, the
        // prioritised one could be served before it.
        orderLog->holding.store(true);
        orderLog->release.Wait();
        // No status is stored here, so command 0 stays queued and the waits below start at 1.
        orderLog->order[0] = orderLog->next.fetch_add(1);
    };
    for (int i = 1; i < 7; ++i)
    {
        // The offset doubles as the index into order, and 1 to 6 all lie inside the eight-byte
        // file.
        commands[i].offset = static_cast<uint64_t>(i);
        commands[i].callback = [](AsyncReadCommand* command, int32_t) {
            OrderLog* orderLog = static_cast<OrderLog*>(command->userData);
            orderLog->order[command->offset] = orderLog->next.fetch_add(1);
            // Stored last, because WaitDone lets the test read order as soon as the status
            // changes.
            command->status.store(kAsyncReadCompleted);
        };
    }
    commands[6].priority = true;
    // Request marks every command queued; the callbacks mark them done.
    manager.Request(&commands[0]);
    ASSERT_TRUE(SpinUntil([&] { return log.holding.load(); }));
    for (int i = 1; i < 7; ++i)
        manager.Request(&commands[i]);
    log.release.Signal();
    for (int i = 1; i < 7; ++i)
        WaitDone(commands[i]);
    EXPECT_EQ(log.order[0], 0);
    // Command 6 was queued last yet comes second; 1 to 5 keep their queue order and take places 2
    // to 6.
    EXPECT_EQ(log.order[6], 1);
    for (int i = 1; i < 6; ++i)
        EXPECT_EQ(log.order[i], i + 1) << i;
}

TEST_F(AsyncReadTest, TheOpenFileCacheClosesTheLeastRecentlyUsed)
{
    std::vector<core::string> paths;
    for (int i = 0; i < 11; ++i)
        paths.push_back(Write(("file" + std::to_string(i)).c_str(), "x"));
    OpenFileCache cache;
    for (int i = 0; i < 10; ++i)
        ASSERT_NE(cache.Open(paths[i]), nullptr);
    File* reused = cache.Open(paths[0]);  // 0 is now the most recent; 1 the least
    EXPECT_EQ(cache.Open(paths[0]), reused);
    EXPECT_EQ(cache.GetOpenCount(), 10);
    ASSERT_NE(cache.Open(paths[10]), nullptr);
    EXPECT_EQ(cache.GetOpenCount(), 10);
    EXPECT_FALSE(cache.IsOpen(paths[1]));
    EXPECT_TRUE(cache.IsOpen(paths[0]));
    EXPECT_TRUE(cache.IsOpen(paths[2]));
    cache.Close(paths[2]);
    EXPECT_FALSE(cache.IsOpen(paths[2]));
    EXPECT_EQ(cache.GetOpenCount(), 9);
}

TEST_F(AsyncReadTest, TheGlobalManagerStartsAndStops)
{
    EXPECT_EQ(GetAsyncReadManagerPointer(), nullptr);
    InitAsyncReadManager();
    ASSERT_NE(GetAsyncReadManagerPointer(), nullptr);
    EXPECT_TRUE(GetAsyncReadManager().GetThread().IsRunning());
    CleanupAsyncReadManager();
    EXPECT_EQ(GetAsyncReadManagerPointer(), nullptr);
}

class DataPathsTest : public AsyncReadTest
{
protected:
    // Undoes the replaced calls and folders before the base class destroys the file system, so
    // that later tests do not see them.
    void TearDown() override
    {
        ResetSystemInformationCalls();
        LocalFileSystemiPhone::ResetPlatformFolders();
        AsyncReadTest::TearDown();
    }
};

// At namespace scope because the getDocumentsDirectory replacement captures nothing and so cannot
// reach a fixture member.
std::string s_Documents;

TEST_F(DataPathsTest, DataAndStreamingAssetsFollowTheContentsPath)
{
    LocalFileSystemiPhone::PlatformFolders folders;
    folders.bundlePath = "/apps/Game.app";
    LocalFileSystemiPhone::SetPlatformFolders(folders);
    EXPECT_STREQ(GetDataPath().c_str(), "/apps/Game.app/Data");
    EXPECT_STREQ(GetStreamingAssetsPath().c_str(), "/apps/Game.app/Data/Raw");
}

TEST_F(DataPathsTest, DataPathsAreEmptyWithoutAFileSystem)
{
    DestroyGlobalFileSystem();
    EXPECT_STREQ(GetDataPath().c_str(), "");
    EXPECT_STREQ(GetStreamingAssetsPath().c_str(), "");
    CreateGlobalFileSystem();
}

TEST_F(DataPathsTest, PersistentDataPathIsCreatedOrEmpty)
{
    s_Documents = m_Folder + "/home/Documents";
    GetSystemInformationCalls().getDocumentsDirectory = [] { return core::string(s_Documents.c_str()); };
    EXPECT_EQ(std::string(GetPersistentDataPath().c_str()), s_Documents);
    EXPECT_TRUE(IsDirectoryCreated(s_Documents.c_str()));

    // A regular file stands where a parent folder is needed, so Documents cannot be created below
    // it and the path comes back empty.
    Write("blocker", "");
    s_Documents = m_Folder + "/blocker/Documents";
    EXPECT_STREQ(GetPersistentDataPath().c_str(), "");
    GetSystemInformationCalls().getCachesDirectory = [] { return core::string(); };
    EXPECT_STREQ(GetTemporaryCachePath().c_str(), "");
}
}
