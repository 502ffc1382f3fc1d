// Every call that a script class's list declares resolves, with the list's signature, once
// the modules the player registers have registered theirs.

#include <gtest/gtest.h>

#include <string>

#include "Platform/ScriptRuntime/InternalCalls.h"
#include "Application/Player/PlayerStartup.h"
#include "Runtime/Scripting/ScriptingInternalCalls.h"
#include "Runtime/Scripting/TextAsset.h"
#include "ScriptApi/Calls/EveryScriptCallList.h"

TEST(ScriptCallListsTest, ThePlayersModulesRegisterEveryDeclaredCallWithItsSignature)
{
    // As the player's start-up and the script runtime's start register them.
    PlayerAddScriptBindings();
    RegisterTextAssetInternalCalls();
    RunInternalCallRegistrars();

    std::string faults;
    size_t calls = 0;
    for (const ScriptRuntime::ScriptCallList* list : kEveryScriptCallList)
        for (size_t i = 0; i < list->count; ++i)
        {
            const ScriptRuntime::ScriptCallDeclaration& call = list->calls[i];
            ++calls;
            if (ScriptRuntime::FindInternalCall(call.scriptName, call.signature()) != nullptr)
                continue;
            bool registered = ScriptRuntime::FindInternalCall(call.scriptName, nullptr) != nullptr;
            faults += std::string(list->className) + "::" + call.method +
                      (registered ? " is registered with another signature\n" : " is not registered\n");
        }
    EXPECT_EQ(faults, "");
    EXPECT_GT(calls, 0u);
}
