// A behaviour singleton found in the scene once, told once, looked up again after a
// clear, and a warning on every access while none is there.

#include "Game/Core/Helpers/BehaviourSingleton.h"

#include <gtest/gtest.h>

#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/ScriptBindings/ScriptLoopTestFixture.h"
#include "ScriptApi/CoreModule/GameObject.h"

namespace
{
class SingletonProbe : public Game::Core::BehaviourSingleton<SingletonProbe>
{
public:
    void OnInstanceFound() override { ++m_Found; }
    int32_t m_Found;
};

class BehaviourSingletonTest : public ScriptLoopTest
{
protected:
    void TearDown() override
    {
        SingletonProbe::ClearInstance();
        ScriptLoopTest::TearDown();
    }
};

TEST_F(BehaviourSingletonTest, WithoutAnObjectEveryAccessWarns)
{
    LogCapture log;
    EXPECT_EQ(nullptr, SingletonProbe::Instance().Get());
    EXPECT_EQ(nullptr, SingletonProbe::Instance().Get());
    EXPECT_EQ(2, log.CountOfType(kLogTypeWarning));
    EXPECT_FALSE(SingletonProbe::Exists());
    SingletonProbe::Validate();
    EXPECT_EQ(1, log.CountOfType(kLogTypeError));
}

TEST_F(BehaviourSingletonTest, TheFoundObjectIsKeptAndToldOnce)
{
    ScriptRuntime::Ref<NuvroEngine::GameObject> host = ScriptRuntime::New<NuvroEngine::GameObject>(System::String::New("single"));
    ScriptRuntime::Ref<SingletonProbe> probe = host->AddComponent<SingletonProbe>();
    ASSERT_NE(nullptr, probe.Get());
    LogCapture log;
    EXPECT_EQ(probe.Get(), SingletonProbe::Instance().Get());
    EXPECT_EQ(probe.Get(), SingletonProbe::Instance().Get());
    EXPECT_EQ(1, probe->m_Found);
    EXPECT_TRUE(SingletonProbe::Exists());
    EXPECT_EQ(probe.Get(), SingletonProbe::InstanceOrLookup().Get());

    SingletonProbe::ClearInstance();
    EXPECT_FALSE(SingletonProbe::Exists());
    EXPECT_EQ(probe.Get(), SingletonProbe::Instance().Get());
    EXPECT_EQ(2, probe->m_Found) << "found again after a clear";
    EXPECT_EQ(0, log.CountOfType(kLogTypeWarning));

    NuvroEngine::Object::DestroyImmediate(host.Get(), false);
    EXPECT_EQ(nullptr, SingletonProbe::Instance().Get()) << "a destroyed instance counts as none";
}
} // namespace

NUVRO_SCRIPT_CLASS(SingletonProbe, NuvroEngine::NovaBehaviour, "ScriptLoop.Tests.dll", "Game.Core.Tests", "SingletonProbe") {}
