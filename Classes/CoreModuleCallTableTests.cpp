// Every internal call that the script classes' lists declare is in the table once the
// player's registrations ran, before any domain exists, so a call added to a list without
// its native side fails here.

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "Platform/ScriptRuntime/InternalCalls.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "Application/Player/PlayerStartup.h"
#include "Runtime/Scripting/NovaManager.h"
#include "Runtime/Scripting/ScriptingInternalCalls.h"
#include "Runtime/Scripting/ScriptingRuntimeHooks.h"
#include "ScriptApi/Calls/EveryScriptCallList.h"

namespace
{
// Each call's text as scripts ask for it, and the name the engine registers it under.
std::map<std::string, std::string> ListedCallNames()
{
    std::map<std::string, std::string> names;
    for (const ScriptRuntime::ScriptCallList* list : kEveryScriptCallList)
        for (size_t i = 0; i < list->count; ++i)
            names[list->calls[i].scriptName] = list->calls[i].engineName;
    return names;
}

bool s_Noting = false;
std::set<std::string> s_RegisteredBeforeDomain;
void NoteRegistration(const char* name, const void*)
{
    if (s_Noting && !ScriptRuntime::IsInitialized())
        s_RegisteredBeforeDomain.insert(name);
}

TEST(CoreModuleCallTable, EveryCallTheCoreScriptClassesNameIsRegisteredBeforeTheDomain)
{
    ASSERT_FALSE(ScriptRuntime::IsInitialized());
    Scripting::InstallRuntimeHooks();
    PlayerAddScriptBindings();
    AddInternalCallObserver(&NoteRegistration);
    s_Noting = true;
    const char* arguments[] = {"player"};
    ASSERT_TRUE(InitializeScriptingRuntime("Data/Managed", "Data/Managed", 1, arguments));
    s_Noting = false;

    const std::map<std::string, std::string> names = ListedCallNames();
    ASSERT_GT(names.size(), 30u) << "the lists were found";
    for (const auto& [name, registered] : names)
    {
        EXPECT_EQ(1u, s_RegisteredBeforeDomain.count(registered)) << name;
        EXPECT_NE(nullptr, ScriptRuntime::FindInternalCall(name.c_str(), nullptr)) << name;
    }
    CleanupScriptingRuntime();
    Scripting::RemoveRuntimeHooks();
}
} // namespace
