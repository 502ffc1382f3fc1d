/*
 * Checks that a run-on-load method is either called or reported, using a small script class whose
 * methods note their own names in a shared list. The fixture opens a script manager over the test
 * assembly, and each test then reads the list, the captured log and the missing count. That count
 * outlives a single test, so the tests that cause misses set it back to zero at their end. A last
 * test checks the name ordering that the error messages rely on.
 */
#include "Runtime/Scripting/ScriptingRunOnLoadMethods.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Platform/ScriptRuntime/ScriptCorlib.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Scripting/ScriptHostTestFixture.h"
#include "Runtime/Scripting/ScriptingLookupReport.h"

namespace RunOnLoadTestClasses
{
// Static methods have no object to record into, so the calls are gathered here. The list outlives
// each test and has to be cleared in SetUp.
std::vector<std::string> s_Called;

// One method for each outcome: Boot can be called, Fails is called and throws, Configure is ruled
// out by its parameter and Reset by needing an instance.
class Startup : public ScriptRuntime::Object
{
public:
    static void Boot() { s_Called.push_back("Boot"); }
    static void Fails()
    {
        // Noted before the throw, so the list shows that the method was entered.
        s_Called.push_back("Fails");
        ScriptRuntime::RaiseCorlibException("System", "InvalidOperationException", "start-up refused");
    }
    static void Configure(int32_t) { s_Called.push_back("Configure"); }
    void Reset() { s_Called.push_back("Reset"); }
};
} // namespace RunOnLoadTestClasses

using namespace RunOnLoadTestClasses;

// The lookup goes by the strings given here and below, so they must match those in the tests and
// in the expected messages.
NUVRO_SCRIPT_CLASS(Startup, ScriptRuntime::Object, "RunOnLoad.Tests.dll", "Game.Boot", "Startup")
{
    c.Method("Boot", &Startup::Boot);
    c.Method("Fails", &Startup::Fails);
    c.Method("Configure", &Startup::Configure);
    c.Method("Reset", &Startup::Reset);
}

namespace
{
class RunOnLoadMethodsTest : public ScriptHostTest
{
protected:
    void SetUp() override
    {
        ScriptHostTest::SetUp();
        s_Called.clear();
        MakeOpenManager({"RunOnLoad.Tests.dll"});
    }
};

// The throwing method goes first, to show that its exception does not keep the next one from
// running. The one log record is the exception, and a throw is not counted as a miss.
TEST_F(RunOnLoadMethodsTest, CallsParameterlessStaticMethodsAndLogsWhatTheyThrow)
{
    LogCapture log;
    Scripting::InvokeRunOnLoadMethod("RunOnLoad.Tests.dll", "Game.Boot", "Startup", "Fails");
    Scripting::InvokeRunOnLoadMethod("RunOnLoad.Tests.dll", "Game.Boot", "Startup", "Boot");
    EXPECT_EQ(s_Called, (std::vector<std::string>{"Fails", "Boot"}));
    ASSERT_EQ(log.Records().size(), 1u);
    EXPECT_NE(log.Records()[0].message.find("start-up refused"), std::string::npos);
    EXPECT_EQ(0, Scripting::GetMissingRunOnLoadMethodCount());
}

// A method that cannot be found is never silent: the error says what was asked for and
// what the program has, the nearest by spelling first, and the miss is counted.
TEST_F(RunOnLoadMethodsTest, AMethodThatCannotBeFoundIsAnErrorNamingWhatExists)
{
    // Each row spoils one thing: the class name, the assembly name, the method name, then the
    // parameter list and the static requirement.
    const struct
    {
        const char* assembly;
        const char* klass;
        const char* method;
        const char* reason;
    } cases[] = {
        {"RunOnLoad.Tests.dll", "Startp", "Boot",
         "the script assembly RunOnLoad.Tests.dll has no class Game.Boot.Startp (its classes, nearest first: Game.Boot.Startup)"},
        {"RunOnLoad.Test.dll", "Startup", "Boot", "no code in this program registers the script assembly RunOnLoad.Test.dll (registered assemblies, nearest first: RunOnLoad.Tests.dll, "},
        {"RunOnLoad.Tests.dll", "Startup", "Bot", "the class Game.Boot.Startup has no static method Bot without parameters (its static methods, nearest first: Boot, "},
        {"RunOnLoad.Tests.dll", "Startup", "Configure", "the class Game.Boot.Startup has a method Configure, but no static one without parameters"},
        {"RunOnLoad.Tests.dll", "Startup", "Reset", "the class Game.Boot.Startup has a method Reset, but no static one without parameters"},
    };
    // Starts from zero so that the total at the end is exactly the number of rows.
    Scripting::ResetMissingRunOnLoadMethodCount();
    for (const auto& test : cases)
    {
        LogCapture log;
        Scripting::InvokeRunOnLoadMethod(test.assembly, "Game.Boot", test.klass, test.method);
        ASSERT_EQ(log.Records().size(), 1u) << test.klass << "." << test.method;
        // Only the beginning of the message is compared, because some lists of names go on after
        // the part given in the row, as after "Boot, ".
        const std::string expected =
            std::string("The run-on-load method ") + test.assembly + " Game.Boot." + test.klass + "." + test.method + " cannot be called: " + test.reason;
        EXPECT_EQ(log.Records()[0].message.substr(0, expected.size()), expected);
        EXPECT_EQ(log.Records()[0].type, kLogTypeError);
    }
    EXPECT_TRUE(s_Called.empty());
    // Five rows, five misses; none of them may have reached a method.
    EXPECT_EQ(int(std::size(cases)), Scripting::GetMissingRunOnLoadMethodCount());
    Scripting::ResetMissingRunOnLoadMethodCount();
}

// The program registers the class, but the script manager does not open its assembly.
TEST_F(RunOnLoadMethodsTest, AnAssemblyTheManagerDoesNotListIsNamed)
{
    // The class stays registered in the program, so the lookup report finds nothing wrong and the
    // message falls back to the reason about the bundle.
    MakeOpenManager({"Other.dll"});
    LogCapture log;
    Scripting::InvokeRunOnLoadMethod("RunOnLoad.Tests.dll", "Game.Boot", "Startup", "Boot");
    ASSERT_EQ(log.Records().size(), 1u);
    EXPECT_NE(log.Records()[0].message.find("the bundle does not list the script assembly RunOnLoad.Tests.dll"), std::string::npos);
    EXPECT_TRUE(s_Called.empty());
    // The test of callable methods expects a count of 0 without resetting it first.
    Scripting::ResetMissingRunOnLoadMethodCount();
}

// MyScen differs from myscene only in case and one last letter, so that name leads although it was
// given third. An empty list gives an empty result.
TEST(ScriptingLookupReportTest, OrdersNamesBySpellingIgnoringCase)
{
    EXPECT_EQ(Scripting::OrderBySpelling("MyScen", {"Mover", "PlayProbe", "myscene", "FirstScene"}),
              (std::vector<std::string>{"myscene", "Mover", "FirstScene", "PlayProbe"}));
    EXPECT_EQ(Scripting::OrderBySpelling("Buidl", {"Build", "Update"}), (std::vector<std::string>{"Build", "Update"}));
    EXPECT_TRUE(Scripting::OrderBySpelling("A", {}).empty());
}
} // namespace
