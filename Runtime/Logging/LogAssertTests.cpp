/*
 * Drives the log core through its public calls and compares what its hooks receive with exact
 * expected text. The fixture installs a print hook that stores each printed text in file-level
 * vectors, and its teardown puts the shared log state back, because hooks, settings, the handler
 * chain and the log-once set outlive a single test. Tests that need record fields instead of
 * console text create a LogCapture, which takes over the print hook while it lives, so the vectors
 * here receive no printed lines during that time.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "Platform/TestSupport/TestEnvironment.h"
#include "Runtime/Concurrency/Thread.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Logging/LogStackTrace.h"
#include "Runtime/Utilities/StaticInit.h"

namespace
{
// Walks args to its end, and a va_list can be walked only once, so each caller formats exactly
// once and keeps the string. Text beyond 4095 characters is cut; the longest text printed below is
// 1024.
std::string Format(const char* format, va_list args)
{
    char buffer[4096];
    std::vsnprintf(buffer, sizeof(buffer), format, args);
    return buffer;
}

// Console lines with the type of printer that printed them.
struct PrintedLine
{
    LogType type;
    std::string text;
};
// A plain global, like the vectors below, because the hook types are bare function pointers and
// can't carry an object. SetUp empties all three.
std::vector<PrintedLine> s_Printed;
// What RecordPrint returns to the log core: false keeps the text from the console file, true sends
// it there as well.
bool s_PrintHookPassesOn = false;
bool RecordPrint(LogType type, const char* format, va_list args)
{
    s_Printed.push_back({type, Format(format, args)});
    return s_PrintHookPassesOn;
}

std::vector<std::string> s_HandlerTexts;
// Kept apart from the finished texts so that a test can also check which format string the log
// core chose.
std::vector<std::string> s_HandlerFormats;
void RecordHandler(LogType, const char* format, va_list args)
{
    s_HandlerFormats.push_back(format);
    s_HandlerTexts.push_back(Format(format, args));
}

const char* s_ProviderTrace = "";
void ProvideTrace(const char*, int32_t, int32_t, int32_t, LogStackTraceResult& result)
{
    result.strippedStackTrace = s_ProviderTrace;
    result.stackTrace = s_ProviderTrace;
}
// Adds to the line it receives instead of setting a fixed one, so the result shows whether it
// arrived filled with the record's own call site: 12 becomes 112.
void ProvideCallSite(const char*, int32_t, int32_t, int32_t, LogStackTraceResult& result)
{
    result.file = "Assets/Game.script";
    result.line = result.line + 100;
}

class LogCoreTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Tests change the per-type settings freely, and the expected texts depend on them, so
        // each test starts from the start-up values.
        ResetStackTraceLogTypes();
        s_Printed.clear();
        s_HandlerTexts.clear();
        s_HandlerFormats.clear();
        s_PrintHookPassesOn = false;
        // Must be read before RecordPrint is installed; in the other order the teardown would
        // restore RecordPrint itself.
        m_PreviousPrintHook = GetConsolePrintHook();
        SetConsolePrintHook(RecordPrint);
    }
    // Runs even when an ASSERT ends the test body early, so whatever a test installed is removed
    // here and not at the end of each test.
    void TearDown() override
    {
        SetConsolePrintHook(m_PreviousPrintHook);
        SetStackTraceProvider(nullptr);
        SetLogListenersHook(nullptr);
        SetConsoleFile(nullptr);
        CleanupLogSystem();
        // Needed even for tests that never log once: a test that ended after a static cleanup run
        // would otherwise leave later tests with repeated messages.
        ClearLogMessageOnceSet();
        ResetStackTraceLogTypes();
    }

    // The fixed call site is what the expected strings show as "(Filename: Foo Line: 12)". The
    // record only points at the message, so the text must outlive it; the callers pass literals.
    static LogRecord Record(const char* message, int32_t mode, int32_t errorNumber = 0)
    {
        LogRecord record;
        record.message = message;
        record.file = "Foo";
        record.line = 12;
        record.mode = mode;
        record.errorNumber = errorNumber;
        return record;
    }

    ConsolePrintHook m_PreviousPrintHook = nullptr;
};
}

TEST(LogAssert, LogTypeFollowsModeBitsInOrder)
{
    // The first case sets the exception and error bits together and expects Exception, so the
    // exception bit has to be tested first. The fatal bit alone counts as Error, and a mode with
    // no bits ends up as Log.
    struct Case { int32_t mode; LogType type; } cases[] = {
        {0x20000 | 0x1, kLogTypeException},
        {0x1, kLogTypeError}, {0x10, kLogTypeError}, {0x40, kLogTypeError},
        {0x100, kLogTypeError}, {0x800, kLogTypeError}, {0x2000, kLogTypeError},
        {0x2, kLogTypeAssert}, {0x200000, kLogTypeAssert},
        {0x80, kLogTypeWarning}, {0x200, kLogTypeWarning}, {0x1000, kLogTypeWarning},
        {0x4, kLogTypeLog}, {0x400, kLogTypeLog}, {0, kLogTypeLog},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LogTypeFromMode(c.mode), c.type) << "mode " << std::hex << c.mode;
}

TEST(LogAssert, CaptureCollectsRecords)
{
    // A plain TEST is enough here because the capture installs its own hooks and restores the
    // former ones when it goes out of scope.
    LogCapture capture;
    ErrorString("Texture missing");
    WarningString("Careful");
    EXPECT_TRUE(capture.Contains("Texture missing"));
    EXPECT_EQ(capture.CountOfType(kLogTypeWarning), 1);
}

TEST_F(LogCoreTest, ConsoleTextBySettingAndMode)
{
    // The expected strings show three endings. The long trailer on its own line appears even when
    // the trace is empty. The short one on the message's line appears when the caller supplied the
    // traces. With setting None an engine error prints no trailer at all, while a script error
    // keeps the long one.
    struct Case
    {
        const char* name;
        int32_t mode;
        StackTraceLogType errorSetting;
        int32_t errorNumber;
        const char* providerTrace;   // null: no provider
        const char* expected;
    } cases[] = {
        {"error, script-only, no provider", 0x1, kStackTraceLogScriptOnly, 0, nullptr,
         "Texture missing\n \n(Filename: Foo Line: 12)\n\n"},
        {"error, script-only, provider", 0x1, kStackTraceLogScriptOnly, 0, "at A()",
         "Texture missing\nat A() \n(Filename: Foo Line: 12)\n\n"},
        {"error number", 0x1, kStackTraceLogScriptOnly, 7, nullptr,
         "Texture missing\n \n(Error: 7 Filename: Foo Line: 12)\n\n"},
        {"full", 0x1, kStackTraceLogFull, 0, nullptr,
         "Texture missing\nStacktrace is not supported on this platform. \n(Filename: Foo Line: 12)\n\n"},
        {"no-stack-trace bit beats full", 0x1 | 0x40000, kStackTraceLogFull, 0, nullptr,
         "Texture missing\n \n(Filename: Foo Line: 12)\n\n"},
        {"none", 0x1, kStackTraceLogNone, 0, nullptr, "Texture missing\n"},
        {"script error, none", 0x100, kStackTraceLogNone, 0, nullptr,
         "Texture missing\n \n(Filename: Foo Line: 12)\n\n"},
        {"traces supplied by caller", 0x1 | 0x400000, kStackTraceLogScriptOnly, 0, "ignored",
         "Texture missing (Filename: Foo Line: 12)\n"},
    };
    for (const Case& c : cases)
    {
        s_Printed.clear();
        // Setting only the Error type is enough, since each mode in the table maps to
        // kLogTypeError; the extra bits 0x40000 and 0x400000 don't change the type.
        SetStackTraceLogType(kLogTypeError, c.errorSetting);
        s_ProviderTrace = c.providerTrace != nullptr ? c.providerTrace : "";
        // The last case does install a provider, and its text "ignored" must not appear: bit
        // 0x400000 says that the record's traces are already final.
        SetStackTraceProvider(c.providerTrace != nullptr ? ProvideTrace : nullptr);
        LogMessage(Record("Texture missing", c.mode, c.errorNumber));
        // ASSERT and not EXPECT, because the next lines index the first element.
        ASSERT_EQ(s_Printed.size(), 1u) << c.name;
        EXPECT_EQ(s_Printed[0].text, c.expected) << c.name;
        EXPECT_EQ(s_Printed[0].type, kLogTypeError) << c.name;
    }
}

TEST_F(LogCoreTest, WarningsWithSettingNone)
{
    // One setting, two results: the script warning (0x200) still prints its call site with an
    // empty trace, the engine warning (0x80) prints the bare message.
    SetStackTraceLogType(kLogTypeWarning, kStackTraceLogNone);
    LogMessage(Record("Careful", kLogModeScriptingWarning));
    LogMessage(Record("Careful", kLogModeWarning));
    ASSERT_EQ(s_Printed.size(), 2u);
    EXPECT_EQ(s_Printed[0].text, "Careful\n \n(Filename: Foo Line: 12)\n\n");
    EXPECT_EQ(s_Printed[1].text, "Careful\n");
}

TEST_F(LogCoreTest, MultilineMessageWithoutTraceKeepsLongTrailer)
{
    // The line break inside the message matters here: with null traces, this text gets the long
    // trailer, while the single-line message with caller-supplied traces in the table above gets
    // the short one.
    LogRecord record = Record("two\nlines", kLogModeError);
    LogMessageFormatted(record);
    ASSERT_EQ(s_Printed.size(), 1u);
    EXPECT_EQ(s_Printed[0].text, "two\nlines \n(Filename: Foo Line: 12)\n\n");
}

TEST_F(LogCoreTest, PrinterFollowsModeBits)
{
    // The printer is chosen by different rules than LogTypeFromMode. Bit 0x20000 prints as Error
    // although its log type is Exception, and 0x1000 prints as Error although its log type is
    // Warning. The case 0x4 | 0x80 shows that the log bit wins over the warning bit.
    struct Case { int32_t mode; LogType printer; } cases[] = {
        {0x4, kLogTypeLog}, {0x400, kLogTypeLog}, {0x4 | 0x80, kLogTypeLog},
        {0x80, kLogTypeWarning}, {0x200, kLogTypeWarning},
        {0x2, kLogTypeAssert}, {0x200000, kLogTypeAssert},
        {0x1, kLogTypeError}, {0x20000, kLogTypeError}, {0x1000, kLogTypeError},
    };
    for (const Case& c : cases)
    {
        s_Printed.clear();
        LogMessage(Record("m", c.mode));
        ASSERT_EQ(s_Printed.size(), 1u);
        EXPECT_EQ(s_Printed[0].type, c.printer) << "mode " << std::hex << c.mode;
    }
}

TEST_F(LogCoreTest, HandlersReceiveFormatAndArguments)
{
    ASSERT_TRUE(AddLogEntryHandler(RecordHandler));
    // The non-zero error number selects the format with "(Error: %d)"; the two records after it
    // have number 0 and get formats without it.
    LogMessage(Record("Texture missing", kLogModeError, 7));
    // With setting Full the second record carries a trace. It must arrive inside the %s argument,
    // after the message and a line break, while the format itself stays "Assertion failed:
    // %s\n\n".
    SetStackTraceLogType(kLogTypeAssert, kStackTraceLogFull);
    LogMessage(Record("x > 0", kLogModeAssert));
    LogMessage(Record("Hello", kLogModeLog));
    ASSERT_EQ(s_HandlerTexts.size(), 3u);
    EXPECT_EQ(s_HandlerFormats[0], "%s (Error: %d)\n\n");
    EXPECT_EQ(s_HandlerTexts[0], "Texture missing (Error: 7)\n\n");
    EXPECT_EQ(s_HandlerFormats[1], "Assertion failed: %s\n\n");
    EXPECT_EQ(s_HandlerTexts[1], "Assertion failed: x > 0\nStacktrace is not supported on this platform.\n\n");
    EXPECT_EQ(s_HandlerTexts[2], "Hello\n\n");

    RemoveLogEntryHandler(RecordHandler);
    LogMessage(Record("Hello", kLogModeLog));
    // Still three texts, so the message logged after the removal did not reach the handler.
    EXPECT_EQ(s_HandlerTexts.size(), 3u);
}

TEST_F(LogCoreTest, HandlerChainIsBoundedAndClearedAtCleanup)
{
    int added = 0;
    // Ends only when the chain refuses an entry. The same function goes in again and again, so
    // duplicates are accepted and take a place each.
    while (AddLogEntryHandler(RecordHandler))
        ++added;
    EXPECT_EQ(added, kMaxLogEntryHandlers);
    LogMessage(Record("Hello", kLogModeLog));
    // One message calls the handler once per entry: 16 entries leave 16 texts.
    EXPECT_EQ(int(s_HandlerTexts.size()), kMaxLogEntryHandlers);
    CleanupLogSystem();
    LogMessage(Record("Hello", kLogModeLog));
    // The count stays at 16 because the cleanup emptied the chain before the second message.
    EXPECT_EQ(int(s_HandlerTexts.size()), kMaxLogEntryHandlers);
}

TEST_F(LogCoreTest, ProviderMayReplaceCallSite)
{
    LogCapture capture;
    SetStackTraceProvider(ProvideCallSite);
    LogMessage(Record("Texture missing", kLogModeError));
    ASSERT_EQ(capture.Records().size(), 1u);
    EXPECT_EQ(capture.Records()[0].file, "Assets/Game.script");
    EXPECT_EQ(capture.Records()[0].line, 112);
}

namespace
{
// SetUp doesn't reset this counter, so each test that counts listener calls sets it to zero first.
int s_ListenerCalls = 0;
bool s_ListenerSawMainThread = false;
// Logs again from inside the log, as a listener that reports its own trouble would.
void LoggingListener(const LogRecord&, LogType, bool isMainThread)
{
    ++s_ListenerCalls;
    s_ListenerSawMainThread = isMainThread;
    LogString("from listener");
}
}

TEST_F(LogCoreTest, LoggingFromListenerWorksOnceMoreThenIsDropped)
{
    TestEnvironment::ResetDebugBreakCount();
    s_ListenerCalls = 0;
    SetLogListenersHook(LoggingListener);
    LogMessage(Record("outer", kLogModeError | kLogModeFatal));
    // The outer message calls the listener, which logs at the second level; that message calls the
    // listener again, and its message at the third level is dropped. This gives two listener calls
    // and two printed texts. The inner text comes first because listeners run before the record is
    // printed.
    ASSERT_EQ(s_Printed.size(), 2u);
    EXPECT_EQ(s_Printed[0].text, "from listener\n");
    EXPECT_NE(s_Printed[1].text.find("outer"), std::string::npos);
    EXPECT_EQ(s_ListenerCalls, 2);
    EXPECT_TRUE(s_ListenerSawMainThread);
    // Only the outer record carries the fatal bit, so the nested message adds no break.
    EXPECT_EQ(TestEnvironment::DebugBreakCount(), 1);

    // The depth is per thread and goes back down: the next message prints again.
    SetLogListenersHook(nullptr);
    LogMessage(Record("after", kLogModeLog));
    EXPECT_EQ(s_Printed.size(), 3u);
}

TEST_F(LogCoreTest, ListenersOnlyForForwardedRecordsAndToldTheThread)
{
    s_ListenerCalls = 0;
    // The lambda captures nothing, which lets it convert to the plain function pointer that the
    // hook type asks for.
    SetLogListenersHook([](const LogRecord&, LogType, bool isMainThread) {
        ++s_ListenerCalls;
        s_ListenerSawMainThread = isMainThread;
    });
    LogRecord quiet = Record("quiet", kLogModeLog);
    quiet.forwardToListeners = false;
    LogMessage(quiet);
    EXPECT_EQ(s_ListenerCalls, 0);

    Thread thread;
    thread.Run([](void*) -> void* { LogString("from a worker"); return nullptr; }, nullptr);
    // The worker writes plain globals, so they are read only after this wait.
    thread.WaitForExit(false);
    // One call in all: it comes from the worker's message, and the quiet record added none.
    EXPECT_EQ(s_ListenerCalls, 1);
    EXPECT_FALSE(s_ListenerSawMainThread);
}

TEST_F(LogCoreTest, FatalModeBreaksIntoDebuggerHook)
{
    TestEnvironment::ResetDebugBreakCount();
    LogCapture capture;
    // False on purpose. This is the engine's macro and not a gtest one: it logs and carries on, so
    // the next line still runs. The # operator puts the condition into the message as it is
    // spelled, which is why the expected text contains '1 + 1 == 3'.
    Assert(1 + 1 == 3);
    LogString("fine");
    EXPECT_EQ(TestEnvironment::DebugBreakCount(), 1);
    ASSERT_EQ(capture.Records().size(), 2u);
    EXPECT_EQ(capture.Records()[0].mode, kLogModeError | kLogModeFatal);
    EXPECT_EQ(capture.Records()[0].message, "Assertion failed on expression: '1 + 1 == 3'");
    // Keeps the deliberate break out of the count that other tests share.
    TestEnvironment::ResetDebugBreakCount();
}

TEST_F(LogCoreTest, LogOnceIsPerTextModeAndInstanceWhileTheSetExists)
{
    LogCapture capture;
    // Before the static-initialisation run the first call makes the set, and the run
    // keeps what it holds.
    LogMessageOnce("Early", kLogModeWarning, 0);
    LogMessageOnce("Early", kLogModeWarning, 0);
    EXPECT_EQ(capture.Records().size(), 1u);
    RunStaticInitializers();
    LogMessageOnce("Early", kLogModeWarning, 0);
    EXPECT_EQ(capture.Records().size(), 1u);
    ClearLogMessageOnceSet();

    // The rows share one set, so their order matters. Row 2 repeats row 1 and row 6 repeats row 3,
    // so neither logs; the other rows differ from row 1 in one part of the key and do.
    struct Case { const char* text; int32_t mode; int32_t instanceID; bool logs; } cases[] = {
        {"Missing mesh", kLogModeWarning, 10, true},
        {"Missing mesh", kLogModeWarning, 10, false},
        {"Missing mesh", kLogModeWarning, 12, true},
        {"Missing mesh", kLogModeError, 10, true},
        {"Missing mesh!", kLogModeWarning, 10, true},
        {"Missing mesh", kLogModeWarning, 12, false},
    };
    for (const Case& c : cases)
    {
        // Empties only the captured records and not the log-once set, so each row counts its own
        // message while earlier rows stay remembered.
        capture.Clear();
        LogMessageOnce(c.text, c.mode, c.instanceID);
        EXPECT_EQ(capture.Records().size(), c.logs ? 1u : 0u) << c.text << " " << c.mode << " " << c.instanceID;
    }
    ClearLogMessageOnceSet();
    capture.Clear();
    LogMessageOnce("Missing mesh", kLogModeWarning, 10);
    ASSERT_EQ(capture.Records().size(), 1u);
    EXPECT_EQ(capture.Records()[0].file, "");
    EXPECT_EQ(capture.Records()[0].line, 0);
    EXPECT_EQ(capture.Records()[0].instanceID, 10);

    // The cleanup run destroys the set; logging goes back to every time and makes no
    // new set, until the next initialisation run makes one.
    RunStaticCleanups();
    capture.Clear();
    LogMessageOnce("Missing mesh", kLogModeWarning, 10);
    LogMessageOnce("Missing mesh", kLogModeWarning, 10);
    EXPECT_EQ(capture.Records().size(), 2u);
    RunStaticInitializers();
    capture.Clear();
    LogMessageOnce("Missing mesh", kLogModeWarning, 10);
    LogMessageOnce("Missing mesh", kLogModeWarning, 10);
    EXPECT_EQ(capture.Records().size(), 1u);
    // A clear after the cleanup run starts a set again (tests start from one).
    RunStaticCleanups();
    ClearLogMessageOnceSet();
    capture.Clear();
    LogMessageOnce("Missing mesh", kLogModeWarning, 10);
    LogMessageOnce("Missing mesh", kLogModeWarning, 10);
    EXPECT_EQ(capture.Records().size(), 1u);
}

TEST_F(LogCoreTest, StackTraceOverridesWinOverSettings)
{
    EXPECT_EQ(GetStackTraceLogType(kLogTypeLog), kStackTraceLogNone);
    EXPECT_EQ(GetStackTraceLogType(kLogTypeError), kStackTraceLogScriptOnly);
    EXPECT_EQ(GetStackTraceLogType(kLogTypeDebug), kStackTraceLogScriptOnly);

    SetStackTraceLogTypeOverride(kLogTypeWarning, kStackTraceLogFull);
    // Comes after the override on purpose: the effective value can stay Full only if this call
    // gives way to the override.
    SetStackTraceLogType(kLogTypeWarning, kStackTraceLogNone);
    EXPECT_EQ(GetStackTraceLogType(kLogTypeWarning), kStackTraceLogFull);

    // Removing the override keeps the effective value until the next setting.
    SetStackTraceLogTypeOverride(kLogTypeWarning, -1);
    EXPECT_EQ(GetStackTraceLogTypeOverride(kLogTypeWarning), -1);
    EXPECT_EQ(GetStackTraceLogType(kLogTypeWarning), kStackTraceLogFull);
    SetStackTraceLogType(kLogTypeWarning, kStackTraceLogNone);
    EXPECT_EQ(GetStackTraceLogType(kLogTypeWarning), kStackTraceLogNone);

    SetAllStackTraceLogTypeOverrides(kStackTraceLogNone);
    for (int type = 0; type < kLogTypeCount; ++type)
    {
        // Asks for the opposite of the override for each type in turn, so a type that the override
        // call had missed would show up as Full.
        SetStackTraceLogType(LogType(type), kStackTraceLogFull);
        EXPECT_EQ(GetStackTraceLogType(LogType(type)), kStackTraceLogNone) << type;
        EXPECT_EQ(GetStackTraceLogTypeOverride(LogType(type)), kStackTraceLogNone) << type;
    }

    // Types from outside the table are ignored.
    SetStackTraceLogType(LogType(6), kStackTraceLogFull);
    SetStackTraceLogTypeOverride(LogType(-1), kStackTraceLogFull);
    // Reading outside the table yields None. 6 equals kLogTypeCount, the first value past the end,
    // and -1 is the first before the start.
    EXPECT_EQ(GetStackTraceLogType(LogType(6)), kStackTraceLogNone);
}

TEST_F(LogCoreTest, PrintLongTextSplitsLinesAndCutsLongOnes)
{
    // A run of \r and \n counts as one break, so empty lines are never printed and a text of
    // breaks alone prints nothing. "abcdefgh" cut at 3 gives abc, def, gh, while "abcdef" divides
    // evenly and leaves no empty piece. A maximum of 0 prints this text whole.
    struct Case { const char* text; int maximum; std::vector<std::string> lines; } cases[] = {
        {"\r\n\nfirst\r\nsecond\n\n\nthird", -1, {"first\n", "second\n", "third\n"}},
        {"abcdefgh\nij", 3, {"abc\n", "def\n", "gh\n", "ij\n"}},
        {"abcdef", 3, {"abc\n", "def\n"}},
        {"\n\r\n", -1, {}},
        {"", -1, {}},
        {"no limit given", 0, {"no limit given\n"}},
    };
    for (const Case& c : cases)
    {
        s_Printed.clear();
        PrintLongText(c.text, c.maximum);
        std::vector<std::string> lines;
        for (const PrintedLine& line : s_Printed)
        {
            EXPECT_EQ(line.type, kLogTypeDebug);
            lines.push_back(line.text);
        }
        EXPECT_EQ(lines, c.lines) << c.text;
    }
    s_Printed.clear();
    std::string longLine(2500, 'x');
    PrintLongText(longLine.c_str(), -1);
    ASSERT_EQ(s_Printed.size(), 3u);
    // The 2500 characters split into 1023 + 1023 + 454, and each printed text carries a newline,
    // so the sizes are 1024, 1024 and 455.
    EXPECT_EQ(s_Printed[0].text.size(), 1024u);
    EXPECT_EQ(s_Printed[2].text.size(), 2500u - 2 * 1023 + 1);
}

TEST_F(LogCoreTest, ConsoleFileGetsTextWhenHookPassesItOn)
{
    std::string path = TestEnvironment::MakeTempFolder("console") + "/console.txt";
    // Opened with "w+" so that the text can be read back through the same handle.
    FILE* file = std::fopen(path.c_str(), "w+");
    ASSERT_NE(file, nullptr);
    SetConsoleFile(file);
    PrintConsole("kept %d\n", 1);
    s_PrintHookPassesOn = true;
    PrintConsole("passed %d\n", 2);
    // Covers the third route: the first line is held back by the hook, the second goes to hook and
    // file, and this one goes straight to the file.
    SetConsolePrintHook(nullptr);
    PrintConsole("direct %d\n", 3);
    // Detaches the file before it is closed, so that later output can't reach a closed stream.
    SetConsoleFile(nullptr);

    char buffer[256] = {};
    // C requires a reposition between writing and reading on one stream, and this also moves back
    // to the start.
    std::rewind(file);
    size_t read = std::fread(buffer, 1, sizeof(buffer) - 1, file);
    std::fclose(file);
    EXPECT_EQ(std::string(buffer, read), "passed 2\ndirect 3\n");
    // Two and not three, because the last line was printed with no hook installed.
    EXPECT_EQ(s_Printed.size(), 2u);
}
