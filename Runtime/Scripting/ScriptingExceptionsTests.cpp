/*
 * Checks the script-exception helpers against a small fake script side: builders, raisers, stack
 * trace rewriting, extraction of an exception's text, and the log hook. TraceSource is registered
 * under the class name the hook looks for, and Entries hands its extraction method to the
 * exception path, so a test sets through s_StackTrace and s_ExtractorThrows what the script side
 * answers. Those globals and the current directory outlive a test, so the fixture's TearDown
 * resets them. Until a test calls MakeOpenManager or SetCoreModuleHostEntriesGetter, the fallbacks
 * apply.
 */
#include "Runtime/Scripting/ScriptingExceptions.h"

#include <gtest/gtest.h>

#include <string>

#include "Platform/ScriptRuntime/ScriptCorlib.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Runtime/File/FileUtilities.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Logging/LogStackTrace.h"
#include "Runtime/Scripting/ScriptHostTestFixture.h"
#include "Runtime/Scripting/ScriptMethodCall.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Scripting/ScriptingClassLookup.h"

using ScriptRuntime::Ref;

namespace ScriptingExceptionsTestClasses
{
bool s_ExtractorThrows = false;
std::string s_StackTrace;

// Stands for the script side's exception describer and stack-trace source.
class TraceSource : public ScriptRuntime::Object
{
public:
    // Puts "described: " before the message, so a test can tell text that came through here from
    // the exception's own text, such as "ArgumentException: bad input". The trace is fixed and
    // already has its location in the "(at file:line)" form.
    static void ExtractStringFromExceptionInternal(Ref<ScriptRuntime::Object> exception, Ref<System::String>* message, Ref<System::String>* stackTrace)
    {
        // Raises before either result is assigned, so the caller is left with no message and no
        // trace.
        if (s_ExtractorThrows)
            ScriptRuntime::RaiseCorlibException("System", "InvalidCastException", "bad trace");
        const System::Exception* thrown = static_cast<const System::Exception*>(exception.Get());
        *message = System::String::New("described: " + thrown->m_Message->ToUtf8());
        *stackTrace = System::String::New("Game.Player:Jump () (at Assets/Player.cs:3)\nNuvroEngine.Internal:Call ()\n");
    }
    static Ref<System::String> ExtractStackTrace() { return System::String::New(s_StackTrace); }
};

class NuvroExceptionStandIn : public System::Exception
{
};
}

using namespace ScriptingExceptionsTestClasses;

NUVRO_SCRIPT_CLASS(TraceSource, ScriptRuntime::Object, "NuvroEngine.dll", "NuvroEngine", "StackTraceUtility")
{
    c.Method("ExtractStringFromExceptionInternal", &TraceSource::ExtractStringFromExceptionInternal);
    c.Method("ExtractStackTrace", &TraceSource::ExtractStackTrace);
}
NUVRO_SCRIPT_CLASS(NuvroExceptionStandIn, System::Exception, "NuvroEngine.CoreModule.dll", "NuvroEngine", "NuvroException") {}

namespace
{
// Returns std::string, so EXPECT_EQ against a const char* compares characters rather than
// pointers.
std::string Postprocessed(const char* text)
{
    core::string out(kMemString);
    PostprocessStackTrace(text, out);
    return out.c_str();
}

// The cast is unchecked, so the object must be a System::Exception. A missing message comes back
// as "<null>" and so cannot pass for the empty message that CreateNullReferenceException gives.
std::string MessageOf(ScriptingExceptionPtr exception)
{
    const System::Exception* thrown = static_cast<const System::Exception*>(exception);
    return thrown->m_Message.Get() != nullptr ? thrown->m_Message->ToUtf8() : std::string("<null>");
}

std::string ClassOf(ScriptingObjectPtr object)
{
    return Scripting::GetClassName(Scripting::GetObjectClass(object));
}

class ScriptingExceptionsTest : public ScriptHostTest
{
protected:
    void TearDown() override
    {
        ResetCurrentDirectory();
        s_ExtractorThrows = false;
        s_StackTrace.clear();
        ScriptHostTest::TearDown();
    }
    static CoreModuleHostEntries Entries()
    {
        CoreModuleHostEntries entries;
        entries.extractStringFromExceptionInternal =
            Scripting::GetMethodByNameAnyParams(ScriptRuntime::ClassOf<TraceSource>(), "ExtractStringFromExceptionInternal");
        return entries;
    }
};

TEST(PostprocessStackTrace, RewritesEachLineByItsRules)
{
    struct Case
    {
        const char* input;
        const char* expected;
    };
    // Engine frames depend on what follows: of two NuvroEngine frames before a game frame only the
    // last, C:D, stays and loses its location, while a lone engine frame at the end keeps "(at
    // X.cs:1)". The RenderGameViewCameras frame ends the trace, so Game.C:D after it is gone. An
    // offset is cut only when its bracket closes, and only the last "  in " becomes a location.
    // Kept lines end in a newline even when the input's last line had none.
    const Case cases[] = {
        {"Game.Player:Jump ()\n", "Game.Player:Jump ()\n"},
        {"  \t Game.Player:Jump () \r\n\n   \n", "Game.Player:Jump ()\n"},
        {"in (unmanaged) 0x1234\nGame.A:B ()", "Game.A:B ()\n"},
        {"Game.A:B ()\n(wrapper managed-to-native) X:Y\n(wrapper delegate-invoke) Z\nat <0x00000> <unknown method>\n", "Game.A:B ()\n"},
        {"Game.A:B ()\nNuvroEditor.EditorGUIUtility:RenderGameViewCameras ()\nGame.C:D ()\n", "Game.A:B ()\n"},
        {"NuvroEngine.A:B () (at X.cs:1)\nNuvroEngine.C:D () (at Y.cs:2)\nGame.E:F ()\n", "NuvroEngine.C:D ()\nGame.E:F ()\n"},
        {"NuvroEngine.A:B () (at X.cs:1)\nGame.E:F ()", "NuvroEngine.A:B ()\nGame.E:F ()\n"},
        {"NuvroEngine.A:B () (at X.cs:1)", "NuvroEngine.A:B () (at X.cs:1)\n"},
        {"System.A:B ()\nBoo.Lang.C:D ()\nNuvroScript.Lang.E:F ()\nGame.G:H ()", "NuvroScript.Lang.E:F ()\nGame.G:H ()\n"},
        {"[0x00012] in <filename unknown>:0 ]\n[wrapper]\nGame.A:B ()", "Game.A:B ()\n"},
        {"at Game.A:B () [0x0001a] in <filename unknown>:0 ", "Game.A:B ()\n"},
        {"at Game.A:B () [0x0001a unclosed", "Game.A:B () [0x0001a unclosed\n"},
        {"Game.A:B ()  in C:\\Game\\A.cs:4", "Game.A:B () (at C:/Game/A.cs:4)\n"},
        {"Game.A:B ()  in x  in y", "Game.A:B ()  in x (at y)\n"},
        {"", ""},
        {"\n\n", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, Postprocessed(c.input)) << "input: " << c.input;
}

TEST(PostprocessStackTrace, RemovesTheProjectFolderAndLeavesNullAlone)
{
    // The folder mixes both separators while the trace uses only forward slashes, so the match
    // depends on separators being unified first. "/work/game/Assets/Player.cs:12" becomes
    // "Assets/Player.cs:12", without a leading slash.
    SetCurrentDirectory("/work\\game");
    EXPECT_EQ("Game.Player:Jump () (at Assets/Player.cs:12)\n", Postprocessed("at Game.Player:Jump () [0x00010] in /work/game/Assets/Player.cs:12 \n"));
    ResetCurrentDirectory();
    core::string untouched("kept", kMemString);
    PostprocessStackTrace(nullptr, untouched);
    EXPECT_STREQ("kept", untouched.c_str());
}

TEST_F(ScriptingExceptionsTest, BuildersMakeTheirClassesWithFormattedMessages)
{
    struct Case
    {
        ScriptingExceptionPtr exception;
        const char* className;
        const char* message;
    };
    const Case cases[] = {
        {Scripting::CreateArgumentException("bad %s %d", "value", 3), "ArgumentException", "bad value 3"},
        {Scripting::CreateNullReferenceExceptionWithMessage("gone %d", 1), "NullReferenceException", "gone 1"},
        {Scripting::CreateInvalidOperationException("not now"), "InvalidOperationException", "not now"},
        {Scripting::CreateIndexOutOfRangeException("index %d", 9), "IndexOutOfRangeException", "index 9"},
        {Scripting::CreateNullReferenceException(), "NullReferenceException", ""},
        {Scripting::CreateCorlibException("System", "NotSupportedException", "disk %s", "full"), "NotSupportedException", "disk full"},
    };
    for (const Case& c : cases)
    {
        ASSERT_NE(nullptr, c.exception) << c.className;
        EXPECT_EQ(c.className, ClassOf(c.exception));
        EXPECT_EQ(c.message, MessageOf(c.exception));
    }
    // Checked apart from the table because its argument is a parameter name, found in m_ParamName,
    // which the table does not compare.
    ScriptingExceptionPtr argumentNull = Scripting::CreateArgumentNullException("_nuvro_self");
    EXPECT_EQ("ArgumentNullException", ClassOf(argumentNull));
    EXPECT_EQ("_nuvro_self", static_cast<System::ArgumentException*>(argumentNull)->m_ParamName->ToUtf8());
}

TEST_F(ScriptingExceptionsTest, LongMessagesAreCutTo5119Bytes)
{
    // The buffer has 5,120 bytes and one goes to the terminating zero, so 6,000 characters shrink
    // to 5,119 and a text of exactly 5,119 comes through whole.
    std::string longText(6000, 'x');
    EXPECT_EQ(5119u, MessageOf(Scripting::CreateArgumentException("%s", longText.c_str())).size());
    std::string exact(5119, 'y');
    EXPECT_EQ(exact, MessageOf(Scripting::CreateArgumentException("%s", exact.c_str())));
}

TEST_F(ScriptingExceptionsTest, NuvroExceptionsComeFromTheOpenCoreModule)
{
    // Must run before MakeOpenManager, since the fallback class appears only while the core module
    // is not open.
    EXPECT_EQ("Exception", ClassOf(Scripting::CreateNuvroException("no manager"))) << "without the core module a plain exception";
    MakeOpenManager({"", "NuvroEngine.CoreModule.dll"});
    ScriptingExceptionPtr exception = Scripting::CreateNuvroException("broken %d", 5);
    EXPECT_EQ("NuvroException", ClassOf(exception));
    EXPECT_EQ("broken 5", MessageOf(exception));
}

// Raisers unwind into the calling script; an invocation boundary catches them.
void RaiseFromScript(int which)
{
    // Cases 0 to 4 need no break because the raisers never return. NullCheck can return, so case 5
    // has its own return; falling into the default would raise a different exception and hide that
    // NullCheck let null through.
    switch (which)
    {
        case 0: Scripting::RaiseArgumentException("arg %d", 1);
        case 1: Scripting::RaiseNullReferenceException("null %d", 2);
        case 2: Scripting::RaiseNullReference();
        case 3: Scripting::RaiseSystemException("OverflowException", "format %d", 3);
        case 4: Scripting::RaiseCorlibException("System.Collections.Generic", "KeyNotFoundException", "io");
        case 5: Scripting::NullCheck(nullptr); return;
        default: Scripting::RaiseException(Scripting::CreateInvalidOperationException("given"));
    }
}

TEST_F(ScriptingExceptionsTest, RaisersThrowIntoTheCallingScript)
{
    struct Case
    {
        const char* className;
        const char* message;
    };
    // Row i belongs to case i of RaiseFromScript, so both must keep the same order; row 6 is
    // reached through the default branch.
    const Case cases[] = {
        {"ArgumentException", "arg 1"}, {"NullReferenceException", "null 2"}, {"NullReferenceException", ""}, {"OverflowException", "format 3"},
        {"KeyNotFoundException", "io"},          {"NullReferenceException", "(null)"}, {"InvalidOperationException", "given"},
    };
    for (int i = 0; i < 7; ++i)
    {
        try
        {
            RaiseFromScript(i);
            ADD_FAILURE() << "case " << i << " returned";
        }
        catch (ScriptRuntime::ScriptException& thrown)
        {
            EXPECT_EQ(cases[i].className, ClassOf(thrown.GetException())) << i;
            EXPECT_EQ(cases[i].message, MessageOf(thrown.GetException())) << i;
        }
    }
    Ref<TraceSource> object = ScriptRuntime::New<TraceSource>();
    EXPECT_EQ(object.Get(), Scripting::NullCheck(object.Get()));
}

TEST_F(ScriptingExceptionsTest, ExceptionInfoComesFromTheScriptSideWhenItHasTheMethod)
{
    ScriptingExceptionPtr exception = Scripting::CreateArgumentException("bad input");
    ScriptingExceptionInfo direct;
    ExtractExceptionInfo(exception, direct);
    EXPECT_STREQ("ArgumentException: bad input", direct.message.c_str()) << "without the script side, the exception's own text";
    EXPECT_EQ(-1, direct.line);

    // From here TraceSource describes the same exception, so the class name in front of the
    // message gives way to "described: ".
    SetCoreModuleHostEntriesGetter(&Entries);
    ScriptingExceptionInfo info;
    ExtractExceptionInfo(exception, info);
    EXPECT_STREQ("described: bad input", info.message.c_str());
    EXPECT_STREQ("Game.Player:Jump () (at Assets/Player.cs:3)\nNuvroEngine.Internal:Call ()\n", info.rawStackTrace.c_str());
    // Equal to the raw trace because nothing in it needs rewriting: the location is already in its
    // final form and the engine frame comes last.
    EXPECT_STREQ("Game.Player:Jump () (at Assets/Player.cs:3)\nNuvroEngine.Internal:Call ()\n", info.stackTrace.c_str());
    EXPECT_EQ(0, info.errorNumber);
    EXPECT_EQ(-1, info.line);
    EXPECT_FALSE(info.file.empty());
}

TEST_F(ScriptingExceptionsTest, AnExtractionThatThrowsLogsOnceAndLeavesTheTextsEmpty)
{
    SetCoreModuleHostEntriesGetter(&Entries);
    s_ExtractorThrows = true;
    LogCapture log;
    Scripting::LogException(Scripting::CreateArgumentException("bad input"), 77, nullptr, true);
    // ASSERT rather than EXPECT, because the checks below index both records. The first is the
    // failure report; the second is the exception itself, still logged with its instance ID but
    // with no message.
    ASSERT_EQ(2u, log.Records().size());
    EXPECT_EQ("Couldn't extract exception string from exception (another exception of class 'InvalidCastException' was thrown while processing the stack trace)",
              log.Records()[0].message);
    EXPECT_EQ("", log.Records()[1].message);
    EXPECT_EQ(77, log.Records()[1].instanceID);
    EXPECT_EQ(0x420100, log.Records()[1].mode);
}

TEST_F(ScriptingExceptionsTest, APrefixStandsDirectlyBeforeTheMessage)
{
    SetCoreModuleHostEntriesGetter(&Entries);
    LogCapture log;
    Scripting::LogException(Scripting::CreateArgumentException("bad input"), 0, "While loading: ", false);
    ASSERT_EQ(1u, log.Records().size());
    EXPECT_EQ("While loading: described: bad input", log.Records()[0].message);
}

TEST_F(ScriptingExceptionsTest, ALoggedExceptionNamesItsClassWithItsNamespace)
{
    SetCoreModuleHostEntriesGetter(&Entries);
    LogCapture log;
    Scripting::LogException(Scripting::CreateArgumentException("bad input"), 0, nullptr, true);
    Scripting::LogException(Scripting::CreateCorlibException("System.Reflection", "TargetParameterCountException", "two"), 0, "Saving: ", true);
    // Logged after two exceptions, so a type left over from them would show up in this record.
    LogString("plain message");
    ASSERT_EQ(3u, log.Records().size());
    EXPECT_EQ("System.ArgumentException", log.Records()[0].exceptionType);
    EXPECT_EQ("System.Reflection.TargetParameterCountException", log.Records()[1].exceptionType);
    EXPECT_EQ("", log.Records()[2].exceptionType) << "only exceptions carry a type";
}

TEST_F(ScriptingExceptionsTest, TheLogHookAddsTheScriptStackTrace)
{
    MakeOpenManager({"NuvroEngine.dll"});
    // The location is in the raw "  in file:line" form, which tells the two results apart:
    // stackTrace keeps it, while strippedStackTrace has it rewritten with /proj removed.
    s_StackTrace = "NuvroEngine.Debug:Log (object)\nGame.Player:Jump ()  in /proj/Assets/Player.cs:8";
    SetCurrentDirectory("/proj");
    LogStackTraceResult result;
    result.file.assign("Native.cpp");
    result.line = 12;
    ScriptLogStackTraceHook("message", 0, kLogModeError, 0, result);
    EXPECT_STREQ("NuvroEngine.Debug:Log (object)\nGame.Player:Jump ()  in /proj/Assets/Player.cs:8\n[Native.cpp line 12]", result.stackTrace.c_str());
    EXPECT_STREQ("NuvroEngine.Debug:Log (object)\nGame.Player:Jump () (at Assets/Player.cs:8)\n", result.strippedStackTrace.c_str());

    LogStackTraceResult ignoringLine;
    ScriptLogStackTraceHook("message", 0, kLogModeError | kLogModeMayIgnoreLineNumber, 0, ignoringLine);
    EXPECT_STREQ(s_StackTrace.c_str(), ignoringLine.stackTrace.c_str());

    // s_StackTrace still holds a trace here, so the empty result comes from the flag alone.
    LogStackTraceResult notWanted;
    ScriptLogStackTraceHook("message", 0, kLogModeError | kLogModeDontExtractStacktrace, 0, notWanted);
    EXPECT_TRUE(notWanted.stackTrace.empty());

    s_StackTrace.clear();
    LogStackTraceResult empty;
    ScriptLogStackTraceHook("message", 0, kLogModeError, 0, empty);
    EXPECT_TRUE(empty.stackTrace.empty());
    EXPECT_TRUE(empty.strippedStackTrace.empty());
}

TEST_F(ScriptingExceptionsTest, TheLogHookDoesNothingWithoutTheScriptDomain)
{
    LogStackTraceResult result;
    // Set although nothing should come out, so that an empty result cannot be put down to an empty
    // source. The same result object serves both stages: first no manager, then a manager whose
    // assemblies lack the class.
    s_StackTrace = "Game.A:B ()";
    ScriptLogStackTraceHook("message", 0, kLogModeError, 0, result);
    EXPECT_TRUE(result.stackTrace.empty()) << "no script manager";
    MakeOpenManager({"Other.dll"});
    ScriptLogStackTraceHook("message", 0, kLogModeError, 0, result);
    EXPECT_TRUE(result.stackTrace.empty()) << "no StackTraceUtility";
}

TEST_F(ScriptingExceptionsTest, UnsupportedEnumFieldsAreNamedWithTheirClass)
{
    ScriptRuntime::ClassBuilder owner("Exceptions.Tests.dll", "Tests", "Holder");
    ScriptRuntime::ClassBuilder shade("Exceptions.Tests.dll", "Tests", "Shade");
    // Makes Shade an enum over int64_t. The message names the enum with its namespace,
    // Tests.Shade, but the owning class without one, Holder.
    shade.Enum(ScriptRuntime::ClassOf<int64_t>());
    ScriptRuntime::Field& field = owner.AddField("m_Shade", ScriptRuntime::TypeOfClass(shade));
    EXPECT_STREQ("Unsupported enum type 'Tests.Shade' used for field 'm_Shade' in class 'Holder'", Scripting::UnsupportedEnumFieldMessage(&field).c_str());
}
} // namespace
