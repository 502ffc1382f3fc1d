#pragma once
// A test fixture that starts the engine over the default bundle the build writes, the way
// the player does: the file system, the script runtime over the bundle's assemblies, the
// engine without graphics, and the script manager and resource index of the bundle's
// global managers, with no player preferences stored. Subclasses reset the game statics
// their tests touch, before and after.

#include <gtest/gtest.h>

#include <string>

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/File/FileSystem.h"
#include "Application/Player/PlayerStartup.h"
#include "Runtime/Scripting/NovaManager.h"
#include "Runtime/Scripting/ScriptingRuntimeHooks.h"
#include "ScriptApi/CoreModule/PlayerPrefs.h"

class DefaultBundleTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const std::string bundle = NUVRO_DEFAULT_BUNDLE_DIR;
        const std::string data = bundle + "/Data";
        const std::string managed = data + "/Managed";
        CreateGlobalFileSystem();
        Scripting::InstallRuntimeHooks();
        PlayerAddScriptBindings();
        const char* arguments[] = {"default-bundle-tests"};
        ASSERT_TRUE(InitializeScriptingRuntime(managed.c_str(), managed.c_str(), 1, arguments));
        ASSERT_TRUE(PlayerInitEngineNoGraphics(data.c_str(), bundle.c_str()));
        const core::string error = LoadGlobalManagers("globalgamemanagers", "globalgamemanagers.assets", 1u << kNovaManager | 1u << kResourceManager);
        ASSERT_STREQ(error.c_str(), "");
        // Each test starts as a new player: a preference an earlier test stored (the chosen
        // language among them) would otherwise carry over into the next one.
        NuvroEngine::PlayerPrefs::DeleteAll();
        ResetGameStatics();
    }

    void TearDown() override
    {
        ResetGameStatics();
        NuvroEngine::PlayerPrefs::DeleteAll();
        PlayerCleanupEngine();
        CleanupScriptingRuntime();
        Scripting::RemoveRuntimeHooks();
        FileSystem::SetCurrentDirectory("");
        DestroyGlobalFileSystem();
    }

    virtual void ResetGameStatics() {}
};
