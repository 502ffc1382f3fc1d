// Every internal call that the core module's script classes name is in the table once
// the player's registrations ran, before any domain exists: the names are read from the
// script classes' sources, so a call added there without its native side fails here.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <set>
#include <string>

#include "Platform/ScriptRuntime/InternalCalls.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "Runtime/Misc/Player/PlayerStartup.h"
#include "Runtime/Scripting/NovaManager.h"
#include "Runtime/Scripting/ScriptingInternalCalls.h"
#include "Runtime/Scripting/ScriptingRuntimeHooks.h"

namespace
{
std::set<std::string> CoreModuleCallNames()
{
    const std::filesystem::path folder = std::filesystem::path(__FILE__).parent_path() / ".." / "ScriptApi" / "CoreModule";
    const std::regex callName("\"(NuvroEngine[A-Za-z0-9_.]*(/[A-Za-z0-9_]+)?::[A-Za-z0-9_]+(\\([^\")]*\\))?)\"");
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
    {
        const std::string file = entry.path().filename().string();
        if (entry.path().extension() != ".cpp" || file.find("Tests") != std::string::npos)
            continue;
        std::ifstream in(entry.path());
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        for (std::sregex_iterator it(text.begin(), text.end(), callName), end; it != end; ++it)
            names.insert((*it)[1].str());
    }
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

    const std::set<std::string> names = CoreModuleCallNames();
    ASSERT_GT(names.size(), 30u) << "the script classes' sources were found";
    for (const std::string& name : names)
    {
        const std::string bare = name.substr(0, name.find('('));
        EXPECT_EQ(1u, s_RegisteredBeforeDomain.count(bare)) << name;
        EXPECT_NE(nullptr, ScriptRuntime::FindInternalCall(name.c_str(), nullptr)) << name;
    }
    CleanupScriptingRuntime();
    Scripting::RemoveRuntimeHooks();
}
} // namespace
