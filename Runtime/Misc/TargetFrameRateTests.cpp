/*
 * Tests the frame rate setter, the cached data folder and the three application messages. The
 * first two work on static state, so each test puts back what it changed before it ends.
 */
#include "Runtime/Misc/TargetFrameRate.h"

#include <gtest/gtest.h>

#include <vector>

#include "Runtime/BaseClasses/CoreTypeRegistration.h"
#include "Runtime/BaseClasses/EngineMessage.h"
#include "Runtime/File/FileSystem.h"
#include "Runtime/File/LocalFileSystem.h"
#include "Runtime/Misc/PlayerLoop.h"

namespace
{
std::vector<int32_t> s_Notified;
void RecordFramerate(int32_t value)
{
    s_Notified.push_back(value);
}
} // namespace

TEST(TargetFrameRateTest, EveryValueIsKeptAndReachesTheShell)
{
    s_Notified.clear();
    SetFramerateChangeCallback(&RecordFramerate);
    // Zero and a negative value are included because they must be stored and passed on unchanged
    // too.
    for (int32_t value : {60, 0, -1, 30})
    {
        SetTargetFrameRate(value);
        EXPECT_EQ(GetTargetFrameRate(), value);
    }
    EXPECT_EQ(s_Notified, (std::vector<int32_t>{60, 0, -1, 30}));

    SetFramerateChangeCallback(nullptr);
    SetTargetFrameRate(0);  // the default hook does nothing
    EXPECT_EQ(GetTargetFrameRate(), 0);
    // Still the four earlier notifications: passing null removed the recorder, while the new value
    // was stored all the same.
    EXPECT_EQ(s_Notified.size(), 4u);
    // The frame rate outlives the test, so it is put back for later ones.
    ResetPlayerLoopFrameValues();
}

TEST(DataFolderTest, TheBundleFolderJoinedWithDataKeptUntilCleanUp)
{
    CreateGlobalFileSystem();
    // Drops a path that earlier code may have cached, which would otherwise hide the folder set
    // below.
    ResetDataFolder();
    LocalFileSystemiPhone::PlatformFolders folders;
    folders.bundlePath = "/var/app/Game.app";
    LocalFileSystemiPhone::SetPlatformFolders(folders);
    EXPECT_EQ(GetDataFolder(), "/var/app/Game.app/Data");

    // Kept: a moved bundle is seen only after the clean-up.
    folders.bundlePath = "/var/other/Game.app";
    LocalFileSystemiPhone::SetPlatformFolders(folders);
    EXPECT_EQ(GetDataFolder(), "/var/app/Game.app/Data");
    ResetDataFolder();
    EXPECT_EQ(GetDataFolder(), "/var/other/Game.app/Data");

    ResetDataFolder();
    LocalFileSystemiPhone::ResetPlatformFolders();
    DestroyGlobalFileSystem();
}

TEST(ApplicationMessagesTest, PauseAndFocusTakeABoolQuitNothing)
{
    struct Case
    {
        // A reference, so that the address compared below is that of the real message and not of a
        // copy.
        const EngineMessage& message;
        const char* name;
        const TypeRecord* parameter;
    };
    const Case cases[] = {
        {GetOnApplicationPauseMessage(), "OnApplicationPause", GetCoreValueType("bool")},
        {GetOnApplicationFocusMessage(), "OnApplicationFocus", GetCoreValueType("bool")},
        {GetOnApplicationQuitMessage(), "OnApplicationQuit", nullptr},
    };
    for (const Case& c : cases)
    {
        EXPECT_STREQ(c.message.name, c.name);
        EXPECT_EQ(c.message.parameterType, c.parameter) << c.name;
        EXPECT_EQ(c.message.options, 1) << c.name;
        bool listed = false;
        // Compared by address: another message with the same name would not count as listed.
        for (const EngineMessage* message : GetEngineMessageList())
            listed |= message == &c.message;
        EXPECT_TRUE(listed) << c.name;
    }
}
