/*
 * Looks the folder getters up by their full script names, calls them as native functions and
 * compares their texts with the engine's paths. The documents call and the global file system are
 * in place before any path is asked for, and the script runtime starts before the bindings
 * register. Teardown goes the other way, runtime first.
 */
#include "Runtime/Application/Bindings/ApplicationBindings.h"

#include <gtest/gtest.h>

#include <string>

#include "Platform/ScriptRuntime/InternalCalls.h"
#include "Platform/ScriptRuntime/ScriptCorlib.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "Platform/TestSupport/TestEnvironment.h"
#include "Runtime/File/ApplicationDataPaths.h"
#include "Runtime/File/FileSystem.h"
#include "Runtime/File/FileUtilities.h"
#include "Runtime/Utilities/SystemInformation.h"

namespace
{
using System::Ref;
typedef Ref<System::String> PathGetter();

// At namespace scope because the lambda that returns it captures nothing.
std::string s_Documents;

TEST(ApplicationBindings, TheDataPathCallsAnswerAsTheEnginesPathsUnderTheirFullNames)
{
    s_Documents = TestEnvironment::MakeTempFolder() + "/Documents/Nested";
    GetSystemInformationCalls().getDocumentsDirectory = [] { return core::string(s_Documents.c_str()); };
    CreateGlobalFileSystem();
    ScriptRuntime::InitializeDomain("Application Bindings Tests");
    RegisterApplicationBindings();

    struct Case
    {
        const char* name;
        core::string expected;
    };
    // The persistent path is expected as s_Documents, not asked from GetPersistentDataPath, so the
    // folder check at the end shows what the script call itself created.
    const Case cases[] = {
        {"NuvroEngine.Application::get_dataPath", GetDataPath()},
        {"NuvroEngine.Application::get_streamingAssetsPath", GetStreamingAssetsPath()},
        {"NuvroEngine.Application::get_persistentDataPath", core::string(s_Documents.c_str())},
        {"NuvroEngine.Application::get_temporaryCachePath", GetTemporaryCachePath()},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        // The signature given to the lookup and the type of the cast must agree, as a call through
        // another function type is undefined.
        auto* function = reinterpret_cast<PathGetter*>(
            const_cast<void*>(ScriptRuntime::FindInternalCall(test.name, ScriptRuntime::InternalCallSignature<PathGetter>())));
        ASSERT_NE(nullptr, function);
        Ref<System::String> text = function();
        ASSERT_TRUE(text.Get() != nullptr);
        EXPECT_EQ(text->ToUtf8(), std::string(test.expected.c_str()));
    }
    // The persistent data folder is created on first ask.
    EXPECT_TRUE(IsDirectoryCreated(core::string(s_Documents.c_str())));

    ScriptRuntime::Shutdown();
    DestroyGlobalFileSystem();
    ResetSystemInformationCalls();
}
} // namespace
