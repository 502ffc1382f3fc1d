#include "Runtime/Scripting/ScriptingRunOnLoadMethods.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Platform/ScriptRuntime/ScriptCorlib.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Scripting/ScriptHostTestFixture.h"

namespace RunOnLoadTestClasses
{
std::vector<std::string> s_Called;

class Startup : public ScriptRuntime::Object
{
public:
    static void Boot() { s_Called.push_back("Boot"); }
    static void Fails()
    {
        s_Called.push_back("Fails");
        ScriptRuntime::RaiseCorlibException("System", "InvalidOperationException", "start-up refused");
    }
    static void Configure(int32_t) { s_Called.push_back("Configure"); }
    void Reset() { s_Called.push_back("Reset"); }
};
} // namespace RunOnLoadTestClasses

using namespace RunOnLoadTestClasses;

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

TEST_F(RunOnLoadMethodsTest, CallsParameterlessStaticMethodsAndLogsWhatTheyThrow)
{
    LogCapture log;
    const struct { const char* assembly; const char* nameSpace; const char* klass; const char* method; } calls[] = {
        {"RunOnLoad.Tests.dll", "Game.Boot", "Startup", "Fails"},
        {"RunOnLoad.Tests.dll", "Game.Boot", "Startup", "Boot"},
        {"RunOnLoad.Tests.dll", "Game.Boot", "Gone", "Boot"},     // no such class
        {"Other.dll", "Game.Boot", "Startup", "Boot"},            // no such assembly
        {"RunOnLoad.Tests.dll", "Game.Boot", "Startup", "Missing"},
        {"RunOnLoad.Tests.dll", "Game.Boot", "Startup", "Configure"}, // needs an argument
        {"RunOnLoad.Tests.dll", "Game.Boot", "Startup", "Reset"},     // needs an instance
        {"RunOnLoad.Tests.dll", "Game.Boot", "Startup", "Boot"},
    };
    for (const auto& call : calls)
        Scripting::InvokeRunOnLoadMethod(call.assembly, call.nameSpace, call.klass, call.method);
    EXPECT_EQ(s_Called, (std::vector<std::string>{"Fails", "Boot", "Boot"}));
    ASSERT_EQ(log.Records().size(), 1u);
    EXPECT_NE(log.Records()[0].message.find("start-up refused"), std::string::npos);
}
} // namespace
