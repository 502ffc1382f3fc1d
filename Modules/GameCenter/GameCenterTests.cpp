// The Game Center hooks: the player-loop step installed once however often the modules
// load, flags that follow load and unload, and completions reaching the scripts one per
// frame in the order they were posted.

#include "Modules/GameCenter/GameCenterCallbackQueue.h"
#include "Modules/GameCenter/GameCenterRegistration.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "Runtime/Misc/PlayerLoopCallbackSlots.h"

namespace
{
std::vector<std::string>& Delivered()
{
    static std::vector<std::string> delivered;
    return delivered;
}

PlayerLoopCallback GameCenterSlot() { return GetPlayerLoopCallbackSlots().callbacks[kPlayerLoopPostLateUpdateExecuteGameCenterCallbacks]; }

TEST(GameCenterModule, LoadingTwiceInstallsTheStepOnceAndUnloadingLeavesItInItsSlot)
{
    ModuleCallbackRegistry registry;
    RegisterGameCenterModule(registry);
    RegisterSharedInternalsModule(registry);
    ASSERT_EQ(2u, registry.modules.size());
    EXPECT_STREQ("GameCenter", registry.modules[0]->name);

    SetPlayerLoopCallback(kPlayerLoopPostLateUpdateExecuteGameCenterCallbacks, nullptr);
    registry.moduleInitialize.Invoke();
    const PlayerLoopCallback installed = GameCenterSlot();
    EXPECT_NE(nullptr, installed);
    // A second load finds the flag set and leaves the slot alone.
    SetPlayerLoopCallback(kPlayerLoopPostLateUpdateExecuteGameCenterCallbacks, nullptr);
    registry.moduleInitialize.Invoke();
    EXPECT_EQ(nullptr, GameCenterSlot());
    EXPECT_TRUE(IsGameCenterModuleLoaded());
    EXPECT_TRUE(IsSharedInternalsModuleLoaded());

    SetPlayerLoopCallback(kPlayerLoopPostLateUpdateExecuteGameCenterCallbacks, installed);
    registry.moduleCleanup.Invoke();
    EXPECT_FALSE(IsGameCenterModuleLoaded());
    EXPECT_FALSE(IsSharedInternalsModuleLoaded());
    EXPECT_EQ(installed, GameCenterSlot());
    registry.moduleCleanup.Invoke();
    EXPECT_FALSE(IsGameCenterModuleLoaded());
    EXPECT_EQ(installed, GameCenterSlot());
    SetPlayerLoopCallback(kPlayerLoopPostLateUpdateExecuteGameCenterCallbacks, nullptr);
}

TEST(GameCenterModule, QueuedCompletionsReachTheScriptsOnePerFrameOldestFirst)
{
    ModuleCallbackRegistry registry;
    RegisterGameCenterModule(registry);
    registry.moduleInitialize.Invoke();
    GameCenterCallbackQueue& queue = GetGameCenterCallbackQueue();
    queue.Clear();
    Delivered().clear();
    queue.SetInvoker([](const GameCenterCompletion& completion) {
        Delivered().push_back(completion.method + (completion.arguments.empty() ? "" : "(" + completion.arguments[0] + ")"));
    });
    // Posted from another thread, as the platform layer does.
    std::thread poster([&queue] {
        queue.Post({"AuthenticateCallbackWrapper", {"1"}});
        queue.Post({"ReportProgressCallbackWrapper", {"0"}});
        queue.Post({"LoadFriendsCallbackWrapper", {}});
    });
    poster.join();

    const std::vector<std::vector<std::string>> expected = {
        {"AuthenticateCallbackWrapper(1)"},
        {"AuthenticateCallbackWrapper(1)", "ReportProgressCallbackWrapper(0)"},
        {"AuthenticateCallbackWrapper(1)", "ReportProgressCallbackWrapper(0)", "LoadFriendsCallbackWrapper"},
        {"AuthenticateCallbackWrapper(1)", "ReportProgressCallbackWrapper(0)", "LoadFriendsCallbackWrapper"},
    };
    for (const std::vector<std::string>& afterFrame : expected)
    {
        GameCenterSlot()();
        EXPECT_EQ(afterFrame, Delivered());
    }
    EXPECT_EQ(0u, queue.GetCount());
    queue.SetInvoker(nullptr);
    registry.moduleCleanup.Invoke();
    SetPlayerLoopCallback(kPlayerLoopPostLateUpdateExecuteGameCenterCallbacks, nullptr);
}
} // namespace
