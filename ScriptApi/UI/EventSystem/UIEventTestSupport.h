#pragma once
// Test support: a script domain with the fake UI host, the shared event log cleared and
// the UI package's class-wide lists reset after each test.

#include <gtest/gtest.h>

#include <memory>

#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "ScriptApi/UI/EventSystem/BaseRaycaster.h"
#include "ScriptApi/UI/EventSystem/EventExecution.h"
#include "ScriptApi/UI/EventSystem/EventSystem.h"
#include "ScriptApi/UI/EventSystem/TestEventHandlers.h"
#include "ScriptApi/UI/FakeUIHost.h"

namespace NuvroEngine::UI
{
class UIEventTestFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ScriptRuntime::InitializeDomain("UI event tests");
        host = std::make_unique<FakeUIHost>();
        TestEventLog().clear();
    }
    void TearDown() override
    {
        EventSystem::ResetForTests();
        RaycasterRegistry::ResetForTests();
        EventExecution::ResetForTests();
        ListPool<Ref<NuvroEngine::GameObject>>::ResetForTests();
        ListPool<Ref<BaseInput>>::ResetForTests();
        host.reset();
        ScriptRuntime::Shutdown();
    }

    // A handler labelled on a new game object under the parent.
    Ref<TestEventHandler> NewHandler(const std::string& label, NuvroEngine::GameObject* parent = nullptr)
    {
        Ref<NuvroEngine::GameObject> gameObject = host->NewGameObject(parent);
        Ref<TestEventHandler> handler = host->AddComponent<TestEventHandler>(gameObject.Get());
        handler->label = label;
        return handler;
    }
    static std::vector<std::string> TakeLog()
    {
        std::vector<std::string> log = TestEventLog();
        TestEventLog().clear();
        return log;
    }

    std::unique_ptr<FakeUIHost> host;
};
} // namespace NuvroEngine::UI
