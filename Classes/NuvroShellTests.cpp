#include "Classes/NuvroShell.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Platform/ScriptRuntime/ScriptCorlib.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "PlatformDependent/iPhonePlayer/DisplayList.h"
#include "PlatformDependent/iPhonePlayer/PlatformEvents.h"
#include "Runtime/Scripting/ScriptHostTestFixture.h"

namespace ShellDisplayListTestClasses
{
std::vector<std::string> s_DisplayCalls;

// Stands in for the core script module's Display class.
class DisplayStandIn : public ScriptRuntime::Object
{
public:
    static void RecreateDisplayList(ScriptRuntime::Ref<ScriptRuntime::Array<System::IntPtr>> handles)
    {
        std::string call = "list";
        for (const System::IntPtr& handle : *handles)
            call += " " + std::to_string(reinterpret_cast<uintptr_t>(handle.m_value));
        s_DisplayCalls.push_back(call);
    }
    static void FireDisplaysUpdated() { s_DisplayCalls.push_back("updated"); }
};
} // namespace ShellDisplayListTestClasses

using namespace ShellDisplayListTestClasses;

NUVRO_SCRIPT_CLASS(DisplayStandIn, ScriptRuntime::Object, "NuvroEngine.CoreModule.dll", "NuvroEngine", "Display")
{
    c.Method("RecreateDisplayList", &DisplayStandIn::RecreateDisplayList);
    c.Method("FireDisplaysUpdated", &DisplayStandIn::FireDisplaysUpdated);
}

namespace
{
class ShellDisplayListTest : public ScriptHostTest
{
protected:
    void SetUp() override
    {
        ScriptHostTest::SetUp();
        ResetDisplayListForTests();
        s_DisplayCalls.clear();
    }
    void TearDown() override
    {
        ResetDisplayListForTests();
        ScriptHostTest::TearDown();
    }
};

TEST_F(ShellDisplayListTest, TheScriptsGetTheCachedHandlesInSlotOrderAndHearOfChanges)
{
    // Without a script domain's core module nothing is called.
    NuvroSendDisplayListToScripts();
    EXPECT_TRUE(s_DisplayCalls.empty());

    MakeOpenManager({"NuvroEngine.CoreModule.dll"}).InitializeScriptClasses();
    int main = 0, second = 0, third = 0;
    void* three[] = {&main, &second, &third};
    NuvroUpdateDisplayList(three, 3);
    // The second screen goes: its slot stays, empty.
    void* two[] = {&main, &third};
    NuvroUpdateDisplayList(two, 2);
    NuvroDisplaysChanged();
    const std::string expected = "list " + std::to_string(reinterpret_cast<uintptr_t>(&main)) + " 0 " + std::to_string(reinterpret_cast<uintptr_t>(&third));
    EXPECT_EQ(s_DisplayCalls, (std::vector<std::string>{expected, "updated"}));
}
} // namespace
