#include <gtest/gtest.h>

#include <vector>

#include "Platform/ScriptRuntime/ScriptCorlib.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Misc/GlobalCallbacks.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/Misc/PlayerLoopCallbackSlots.h"
#include "Runtime/Networking/NNETManager.h"
#include "Runtime/Scripting/ScriptHostTestFixture.h"
#include "Runtime/Scripting/ScriptingExceptions.h"

namespace
{
std::vector<int> s_RaisedHosts;

void RecordHost(int32_t host)
{
    s_RaisedHosts.push_back(host);
}

void ThrowFromCallback(int32_t)
{
    Scripting::RaiseNullReferenceException("callback failed");
}

class NNETManagerTest : public ScriptHostTest
{
protected:
    void SetUp() override
    {
        ScriptHostTest::SetUp();
        s_RaisedHosts.clear();
    }
    void TearDown() override
    {
        NNETManager::Shutdown();
        NNETManager::SetNetworkEventAvailableCallback(NNETManager::EventAvailableCallback());
        SetPlayModeActiveThisFrame(false);
        ScriptHostTest::TearDown();
    }
    static NNET::GlobalConfig HandTurned(uint16_t maxHosts = 16)
    {
        NNET::GlobalConfig config;
        config.m_ReactorModel = 2;
        config.m_MaxHosts = maxHosts;
        return config;
    }
};
} // namespace

TEST_F(NNETManagerTest, CallsBeforeTheStartRaiseAndASecondStartKeepsTheFirstConfiguration)
{
    EXPECT_FALSE(NNETManager::IsStarted());
    try
    {
        NNETManager::Get();
        ADD_FAILURE() << "no exception";
    }
    catch (const ScriptRuntime::ScriptException& raised)
    {
        const auto* exception = static_cast<const System::Exception*>(raised.GetException());
        EXPECT_EQ(ScriptRuntime::GetObjectClass(raised.GetException())->FullName(), "System.NullReferenceException");
        EXPECT_EQ(exception->m_Message->ToUtf8(), "Before using the library you should call Init() and do not forget to call Shutdown() afterwards");
    }

    NNET::GlobalConfig first = HandTurned(8);
    NNETManager& manager = NNETManager::InitializeClassWithConfig(&first);
    EXPECT_TRUE(NNETManager::IsStarted());
    EXPECT_EQ(&NNETManager::Get(), &manager);
    NNET::GlobalConfig second = HandTurned(4);
    EXPECT_EQ(&NNETManager::InitializeClassWithConfig(&second), &manager);
    EXPECT_EQ(&NNETManager::InitializeClass(), &manager);
    EXPECT_EQ(manager.Config().m_MaxHosts, 8);
    EXPECT_EQ(GetPlayerLoopCallbackSlots().callbacks[kPlayerLoopPreLateUpdateNNetUpdate], &NNETManager::NNetUpdate);

    NNETManager::Shutdown();
    EXPECT_FALSE(NNETManager::IsStarted());
    EXPECT_EQ(GetPlayerLoopCallbackSlots().callbacks[kPlayerLoopPreLateUpdateNNetUpdate], nullptr);
}

TEST_F(NNETManagerTest, ScriptCallbacksReachTheReactorOnlyWhenSetBeforeAConfiguredStart)
{
    NNETManager::SetNetworkEventAvailableCallback(NNETManager::EventAvailableCallback(&RecordHost));
    NNET::GlobalConfig config = HandTurned();
    NNETManager& manager = NNETManager::InitializeClassWithConfig(&config);
    manager.Config().eventAvailable(3);
    EXPECT_EQ(s_RaisedHosts, (std::vector<int>{3}));
    // The ready-for-send slot had no callback: it stays the library's no-op.
    manager.Config().readyForSend(1, 2);

    // A callback that throws is logged once per event and the transport goes on.
    NNETManager::SetNetworkEventAvailableCallback(NNETManager::EventAvailableCallback(&ThrowFromCallback));
    LogCapture log;
    manager.Config().eventAvailable(4);
    manager.Config().eventAvailable(5);
    EXPECT_EQ(log.Count("callback failed"), 2);
    EXPECT_EQ(log.CountOfType(kLogTypeException), 2);
}

TEST_F(NNETManagerTest, ACallbackSetBeforeADefaultStartIsNeverRaised)
{
    NNETManager::SetNetworkEventAvailableCallback(NNETManager::EventAvailableCallback(&RecordHost));
    NNETManager& manager = NNETManager::InitializeClass();
    manager.Config().eventAvailable(7);
    EXPECT_TRUE(s_RaisedHosts.empty());
    EXPECT_NE(manager.ReactorThread(), nullptr);
}

TEST_F(NNETManagerTest, SuspendingLogsOnceAndTheFrameStepIsSilentWithoutTheNetworkingScripts)
{
    NNET::GlobalConfig config = HandTurned();
    NNETManager::InitializeClassWithConfig(&config);
    LogCapture log;
    GetGlobalCallbacks().playerPauseChanged.Invoke(true);
    GetGlobalCallbacks().playerPauseChanged.Invoke(false);
    EXPECT_EQ(log.Count("Network layer will still work after application suspends"), 1);
    EXPECT_EQ(log.CountOfType(kLogTypeLog), 1);

    log.Clear();
    SetPlayModeActiveThisFrame(true);
    NNETManager::NNetUpdate();
    NNETManager::NNetUpdate();
    EXPECT_TRUE(log.Records().empty());
}

TEST(NNETModuleTest, TheTransportHasItsEntryInTheModuleRegistry)
{
    ModuleCallbackRegistry registry;
    RegisterNetworkingModule(registry);
    ASSERT_EQ(registry.modules.size(), 1u);
    EXPECT_STREQ(registry.modules[0]->name, "Networking");
    registry.moduleInitialize.Invoke();
    EXPECT_TRUE(registry.modules[0]->initialized);
    registry.moduleCleanup.Invoke();
    EXPECT_FALSE(registry.modules[0]->initialized);
}
