/*
 * Checks the script log entry at two levels: first the mapping from type to mode bits by itself,
 * then whole records logged from the main thread and from a worker, read back through LogCapture.
 */
#include <gtest/gtest.h>

#include "Runtime/Concurrency/Thread.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Logging/ScriptLog.h"

TEST(ScriptLog, ScriptLogTypeMapsToScriptingModes)
{
    // The value 5 is kLogTypeDebug on the engine side, yet as a script type it falls into the
    // assertion default, just as -1 does.
    struct Case { int32_t scriptLogType; int32_t mode; LogType type; } cases[] = {
        {0, 0x100 | 0x4000, kLogTypeError},
        {1, 0x200000 | 0x4000, kLogTypeAssert},
        {2, 0x200 | 0x4000, kLogTypeWarning},
        {3, 0x400 | 0x4000, kLogTypeLog},
        {4, 0x20000 | 0x4000, kLogTypeException},
        {5, 0x200000 | 0x4000, kLogTypeAssert},
        {-1, 0x200000 | 0x4000, kLogTypeAssert},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(ScriptLogTypeToMode(c.scriptLogType), c.mode) << c.scriptLogType;
        // Sends the mode back through LogTypeFromMode, which must find the right type although bit
        // 0x4000 is set too.
        EXPECT_EQ(LogTypeFromMode(ScriptLogTypeToMode(c.scriptLogType)), c.type) << c.scriptLogType;
    }
}

TEST(ScriptLog, RecordNamesBindingAndContextOnlyOnMainThread)
{
    LogCapture capture;
    LogScriptMessage(2, "Low health", -1234);
    Thread thread;
    thread.Run([](void*) -> void* { LogScriptMessage(3, "From worker", -1234); return nullptr; }, nullptr);
    // Without this wait the second record might not exist yet when the checks below read it.
    thread.WaitForExit(false);

    ASSERT_EQ(capture.Records().size(), 2u);
    EXPECT_EQ(capture.Records()[0].message, "Low health");
    EXPECT_EQ(capture.Records()[0].file, "./Runtime/Export/Debug.bindings");
    EXPECT_EQ(capture.Records()[0].line, 45);
    EXPECT_EQ(capture.Records()[0].instanceID, -1234);
    EXPECT_EQ(capture.Records()[1].instanceID, 0);
    // A script warning prints its call site even when warnings have no stack traces.
    EXPECT_NE(capture.ConsoleText().find("Low health"), std::string::npos);
    EXPECT_NE(capture.ConsoleText().find("(Filename: ./Runtime/Export/Debug.bindings Line: 45)"), std::string::npos);
}
