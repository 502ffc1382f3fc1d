/*
 * Checks both ways of creating a scriptable object by looking at the native host behind the script
 * instance. The fixture needs a manager on top of the base set-up, and its helpers go from an
 * instance to its host and count the hosts in existence. The cases cover a successful creation,
 * refusals that must leave no host behind, and the adoption of an object made without a host.
 */
#include "Runtime/Nova/ScriptableObjectCreation.h"

#include <gtest/gtest.h>

#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Nova/NovaTestGameClasses.h"
#include "Runtime/Nova/NovaTestSupport.h"
#include "Runtime/Scripting/Scripting.h"

namespace
{
using NovaTestClasses::ScriptHost;
using ScriptRuntime::ClassOf;

class ScriptableObjectCreationTest : public NovaTest
{
protected:
    void SetUp() override
    {
        NovaTest::SetUp();
        MakeManager();
    }
    static size_t HostCount()
    {
        dynamic_array<Object*> hosts(kMemTempAlloc);
        Object::FindAllDerivedObjects(ScriptHost::GetTypeStatic(), hosts, false);
        return hosts.size();
    }
    // Goes through Object before casting down to ScriptHost; an instance without a native object
    // gives null.
    static ScriptHost* HostOf(ScriptingObjectPtr instance) { return static_cast<ScriptHost*>(static_cast<Object*>(Scripting::GetCachedPtr(instance))); }
};

TEST_F(ScriptableObjectCreationTest, CreatingFromATypeMakesAHostedInstance)
{
    ScriptRuntime::Ref<ScriptRuntime::Object> instance(
        Scripting::CreateScriptableObjectWithType(Scripting::GetClassTypeObject(ClassOf<NovaTestClasses::Settings>()), true));
    ASSERT_NE(nullptr, instance.Get());
    EXPECT_EQ(ClassOf<NovaTestClasses::Settings>(), Scripting::GetObjectClass(instance.Get()));
    ScriptHost* host = HostOf(instance.Get());
    ASSERT_NE(nullptr, host);
    EXPECT_NE(0, host->GetInstanceID());
    // The host has to be findable by its ID, not merely reachable from the instance.
    EXPECT_EQ(host, Object::IDToPointer(host->GetInstanceID()));
    EXPECT_EQ(instance.Get(), host->m_Reference.GetInstance(*host));
    // Status 1 is one of the two values, 1 and 2, that CanAssignScript treats as scriptable.
    EXPECT_EQ(1, host->m_Reference.GetStatus());
    EXPECT_EQ(nullptr, host->GetGameObject());
}

TEST_F(ScriptableObjectCreationTest, AClassThatIsNoScriptableObjectIsRefusedWithoutAnOrphanHost)
{
    // Compared with the count at the end, so hosts that existed before don't matter.
    const size_t before = HostCount();
    LogCapture log;
    EXPECT_EQ(nullptr, Scripting::CreateScriptableObjectWithType(Scripting::GetClassTypeObject(ClassOf<NovaTestClasses::Player>()), true));
    EXPECT_EQ(nullptr, Scripting::CreateScriptableObjectWithType(Scripting::GetClassTypeObject(ClassOf<NovaTestClasses::LooseThing>()), false));
    EXPECT_EQ(nullptr, Scripting::CreateScriptableObjectWithType(nullptr, true));
    EXPECT_EQ(1, log.Count("Instance of Player couldn't be created. The the script class needs to derive from ScriptableObject."));
    // This text is the beginning of the message that the Player line spells out in full.
    EXPECT_EQ(1, log.Count("Instance of LooseThing couldn't be created."));
    EXPECT_EQ(before, HostCount());
}

TEST_F(ScriptableObjectCreationTest, NewOfAScriptableObjectWarnsOnceAndStillWorks)
{
    struct Case
    {
        ScriptingClassPtr klass;
        const char* warning;
    };
    // One class with a namespace and one without, to cover both forms of the name in the warning.
    const Case cases[] = {
        {ClassOf<NovaTestClasses::Settings>(), "Game.Settings must be instantiated using the ScriptableObject.CreateInstance method instead of new Settings."},
        {ClassOf<NovaTestClasses::Config>(), "Config must be instantiated using the ScriptableObject.CreateInstance method instead of new Config."},
    };
    for (const Case& test : cases)
    {
        ScriptRuntime::Ref<ScriptRuntime::Object> instance(Scripting::NewObject(test.klass));
        // Capturing starts once the object exists, so the single expected record comes from the
        // two calls below.
        LogCapture log;
        Scripting::CreateScriptableObject(instance.Get());
        // The first call gave the object its native pointer, so this one must return early without
        // a second warning.
        Scripting::CreateScriptableObject(instance.Get());
        ASSERT_EQ(1u, log.Records().size());
        EXPECT_EQ(test.warning, log.Records()[0].message);
        EXPECT_EQ(kLogTypeWarning, log.Records()[0].type);
        ScriptHost* host = HostOf(instance.Get());
        ASSERT_NE(nullptr, host) << "the object still gets its native side";
        EXPECT_EQ(instance.Get(), host->m_Reference.GetInstance(*host));
        EXPECT_EQ(test.klass, host->m_Reference.GetScriptClass());
    }
}
} // namespace
