// A behaviour singleton found in the scene once, told once, looked up again after a
// clear, and a warning on every access while none is there; the look-up of a type's one
// live object, which the singleton's fallbacks use.

#include "Game/Core/Helpers/BehaviourSingleton.h"

#include <gtest/gtest.h>

#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/ScriptBindings/ScriptLoopTestFixture.h"
#include "Game/Core/Helpers/SingletonLookup.h"
#include "ScriptApi/CoreModule/GameObject.h"

namespace
{
// Counts in m_Found how often the singleton reports an instance as found, so the tests can tell a
// fresh look-up from a return of the kept reference.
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
        // The kept instance belongs to the type, not to the fixture, so without this clear a later
        // test could start with a reference from this one. It goes before the base tear-down ends
        // the loop.
        SingletonProbe::ClearInstance();
        ScriptLoopTest::TearDown();
    }
};

TEST_F(BehaviourSingletonTest, WithoutAnObjectEveryAccessWarns)
{
    LogCapture log;
    EXPECT_EQ(nullptr, SingletonProbe::Instance().Get());
    // A miss is not remembered: the second access searches again and warns again, hence two
    // warnings below.
    EXPECT_EQ(nullptr, SingletonProbe::Instance().Get());
    EXPECT_EQ(2, log.CountOfType(kLogTypeWarning));
    EXPECT_FALSE(SingletonProbe::Exists());
    // Validate reports a missing object as an error, so it leaves the count of warnings alone.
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

    // Clearing drops only the kept reference while the object lives on, so the next access finds
    // the same probe and tells it again: m_Found goes from 1 to 2.
    SingletonProbe::ClearInstance();
    EXPECT_FALSE(SingletonProbe::Exists());
    EXPECT_EQ(probe.Get(), SingletonProbe::Instance().Get());
    EXPECT_EQ(2, probe->m_Found) << "found again after a clear";
    EXPECT_EQ(0, log.CountOfType(kLogTypeWarning));

    // The local reference still holds the script object after this, so the null below comes from
    // the check for a destroyed object.
    NuvroEngine::Object::DestroyImmediate(host.Get(), false);
    EXPECT_EQ(nullptr, SingletonProbe::Instance().Get()) << "a destroyed instance counts as none";
}

TEST_F(BehaviourSingletonTest, TheFallbacksFindAnInactiveObject)
{
    ScriptRuntime::Ref<NuvroEngine::GameObject> host = ScriptRuntime::New<NuvroEngine::GameObject>(System::String::New("asleep"));
    host->SetActive(false);
    ScriptRuntime::Ref<SingletonProbe> probe = host->AddComponent<SingletonProbe>();
    LogCapture log;
    EXPECT_EQ(probe.Get(), SingletonProbe::InstanceOrLookup().Get());
    EXPECT_FALSE(SingletonProbe::Exists()) << "the fallback keeps nothing";
    SingletonProbe::Validate();
    EXPECT_EQ(0, log.CountOfType(kLogTypeError));
    // The look-up and Validate both reached the sleeping probe, yet neither goes through the step
    // that tells an instance it was found.
    EXPECT_EQ(0, probe->m_Found);
}

TEST_F(BehaviourSingletonTest, FindSingleTakesTheActiveOneElseTheFirstOfAllWithOneError)
{
    using Game::Core::SingletonLookup;
    EXPECT_EQ(nullptr, SingletonLookup::FindSingle<SingletonProbe>().Get());
    ScriptRuntime::Ref<NuvroEngine::GameObject> first = ScriptRuntime::New<NuvroEngine::GameObject>(System::String::New("first"));
    first->SetActive(false);
    ScriptRuntime::Ref<SingletonProbe> a = first->AddComponent<SingletonProbe>();
    ScriptRuntime::Ref<NuvroEngine::GameObject> second = ScriptRuntime::New<NuvroEngine::GameObject>(System::String::New("second"));
    second->SetActive(false);
    ScriptRuntime::Ref<SingletonProbe> b = second->AddComponent<SingletonProbe>();
    {
        // This capture ends with its block, so the error counted here stays out of the count for
        // the active object below.
        LogCapture log;
        ScriptRuntime::Ref<SingletonProbe> found = SingletonLookup::FindSingle<SingletonProbe>();
        // Either inactive probe is accepted, because the test does not depend on the order in
        // which the search lists them.
        EXPECT_TRUE(found.Get() == a.Get() || found.Get() == b.Get());
        EXPECT_EQ(1, log.Count(SingletonLookup::kMoreThanOneText));
    }
    // Three probes now exist, but a single active one settles the choice, so the error about
    // several is not logged.
    ScriptRuntime::Ref<NuvroEngine::GameObject> live = ScriptRuntime::New<NuvroEngine::GameObject>(System::String::New("live"));
    ScriptRuntime::Ref<SingletonProbe> active = live->AddComponent<SingletonProbe>();
    LogCapture log;
    EXPECT_EQ(active.Get(), SingletonLookup::FindSingle<SingletonProbe>().Get());
    EXPECT_EQ(0, log.Count(SingletonLookup::kMoreThanOneText));
}
} // namespace

NUVRO_SCRIPT_CLASS(SingletonProbe, NuvroEngine::NovaBehaviour, "ScriptLoop.Tests.dll", "Game.Core.Tests", "SingletonProbe") {}
