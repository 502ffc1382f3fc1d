/*
 * Drives the script reference of a ScriptHost through its life: choosing a script by asset ID or
 * by class, being refused one, copying it to a second host, storing and reading it, and letting it
 * go. The tests make hosts and scripts with the fixture's helpers, act on m_Reference and then
 * compare the resulting instance, cache, status or log text. Host and script object refer to each
 * other, so both directions are checked: InstanceOf leads from the host to the script object,
 * Scripting::GetCachedPtr leads back.
 */
#include "Runtime/Nova/SerializableManagedRef.h"

#include <gtest/gtest.h>

#include <string>

#include "Platform/ScriptRuntime/ScriptMetadata.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Nova/NovaTestGameClasses.h"
#include "Runtime/Nova/NovaTestSupport.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Serialization/StreamTransfer.h"

namespace
{
using NovaTestClasses::ScriptHost;
using ScriptRuntime::ClassOf;

// Adds a manager and a known construction count to NovaTest, and shortens access to a host's
// instance.
class ScriptReferenceTest : public NovaTest
{
protected:
    void SetUp() override
    {
        NovaTest::SetUp();
        MakeManager();
        // The counter is static and outlives a test, so without this reset the check for exactly
        // one construction would depend on which tests ran before.
        NovaTestClasses::Player::s_Constructed = 0;
    }
    static ScriptingObjectPtr InstanceOf(const ScriptHost& host) { return host.m_Reference.GetInstance(host); }
};

TEST_F(ScriptReferenceTest, AScriptAssetMakesTheHostsInstance)
{
    GameObject* owner = MakeGameObject("Hero");
    ScriptHost* host = MakeHost(owner);
    NovaScript* script = MakeScript("Player");
    host->m_Reference.SetScriptByID(*host, script->GetInstanceID(), nullptr);
    ScriptingObjectPtr instance = InstanceOf(*host);
    // Stops the test on null, as the lines below hand the instance on to the runtime.
    ASSERT_NE(nullptr, instance);
    EXPECT_EQ(ClassOf<NovaTestClasses::Player>(), Scripting::GetObjectClass(instance));
    // The binding must also lead back: the script object's cached pointer is the host itself.
    EXPECT_EQ(host, Scripting::GetCachedPtr(instance));
    EXPECT_EQ(1, NovaTestClasses::Player::s_Constructed);
    // Pointer equality: the reference uses the script asset's own cache, not a copy of it.
    EXPECT_EQ(script->GetScriptCache(), host->m_Reference.GetCache());
    EXPECT_EQ(host->m_Reference.GetCache()->methods.data(), host->m_Reference.GetMethods());
    EXPECT_EQ(0, host->m_Reference.GetStatus());
    EXPECT_STREQ("Game.Player", host->m_Reference.GetScriptFullName().c_str());
    EXPECT_STREQ("Player", host->m_Reference.GetScriptClassName().c_str());
    EXPECT_NE(nullptr, host->m_Reference.FindMethodByName(*host, "Update"));
    EXPECT_STREQ("(null)", host->m_Reference.GetDescription(nullptr).c_str());

    // Setting the same script again changes nothing.
    host->m_Reference.SetScriptByID(*host, script->GetInstanceID(), nullptr);
    EXPECT_EQ(instance, InstanceOf(*host));

    // Releasing drops the instance, the methods and the cache together, so the lookup of "Update"
    // that succeeded above now finds nothing.
    host->m_Reference.ReleaseInstance(*host);
    EXPECT_EQ(nullptr, InstanceOf(*host));
    EXPECT_EQ(nullptr, host->m_Reference.GetMethods());
    EXPECT_EQ(nullptr, host->m_Reference.GetCache());
    EXPECT_EQ(nullptr, host->m_Reference.FindMethodByName(*host, "Update"));
}

TEST_F(ScriptReferenceTest, AMissingScriptIsReportedAndLeavesNoInstance)
{
    GameObject* owner = MakeGameObject("Hero");
    ScriptHost* missingClass = MakeHost(owner);
    // One capture serves the whole test and its counts add up; the messages differ in text, which
    // lets each be expected exactly once.
    LogCapture log;
    // The asset exists but its class does not: the status turns negative and no instance is made.
    missingClass->m_Reference.SetScriptByID(*missingClass, MakeScript("Vanished", "Game")->GetInstanceID(), nullptr);
    EXPECT_EQ(-7, missingClass->m_Reference.GetStatus());
    EXPECT_EQ(nullptr, InstanceOf(*missingClass));
    EXPECT_EQ(1, log.Count("The referenced script (Game.Vanished) on this Behaviour is missing!"));
    EXPECT_EQ(1, log.Count("The Behaviour whose script (Game.Vanished) is missing is on the game object 'Hero'."));

    // Data that names no script: the ID is unchanged, the game object is named.
    ScriptHost* removed = MakeHost(owner);
    removed->m_Reference.SetScriptByID(*removed, 0, nullptr);
    EXPECT_EQ(1, log.Count("The referenced script on this Behaviour (Game Object 'Hero') is missing!"));
    // With no game object to name, the message prints '<null>' in its place.
    ScriptHost* alone = MakeHost(nullptr);
    alone->m_Reference.SetScriptByID(*alone, 0, nullptr);
    EXPECT_EQ(1, log.Count("The referenced script on this Behaviour (Game Object '<null>') is missing!"));
    EXPECT_EQ(nullptr, InstanceOf(*removed));
}

TEST_F(ScriptReferenceTest, EachFailureHasItsMessage)
{
    // Shape derives from ScriptableObject so that being abstract is what stops it; a class without
    // that parent has a row of its own.
    ScriptingClassPtr abstractClass = ScriptRuntime::ClassBuilder(NovaTestClasses::kGameImage, "Game", "Shape").Parent(ClassOf<NovaTestClasses::ScriptableObject>()).Abstract();
    NovaScript* abstractScript = MakeScript("Shape");
    NovaScript* looseScript = MakeScript("LooseThing");
    NovaScript* refusingScript = MakeScript("Refusing");
    NovaScript* vanished = MakeScript("Vanished");
    // One row per failure. The lambdas capture nothing, as they must convert to plain function
    // pointers, so the class and ID a row needs travel through the parameters.
    struct Case
    {
        const char* name;
        void (*action)(ScriptHost& host, ScriptingClassPtr klass, int32_t scriptID);
        ScriptingClassPtr klass;
        int32_t scriptID;
        const char* message;
    };
    const Case cases[] = {
        {"null class", [](ScriptHost& host, ScriptingClassPtr, int32_t) { host.m_Reference.SetScriptByClass(host, nullptr, nullptr); }, nullptr, 0,
         "Instance couldn't be created because type was null."},
        {"abstract", [](ScriptHost& host, ScriptingClassPtr klass, int32_t) { host.m_Reference.SetScriptByClass(host, klass, nullptr); }, abstractClass, 0,
         "Can not create instance of abstract class 'Shape'."},
        {"no behaviour", [](ScriptHost& host, ScriptingClassPtr klass, int32_t) { host.m_Reference.SetScriptByClass(host, klass, nullptr); },
         ClassOf<NovaTestClasses::LooseThing>(), 0, "Instance of LooseThing couldn't be created. The the script class needs to derive from ScriptableObject."},
        {"constructor throws", [](ScriptHost& host, ScriptingClassPtr, int32_t id) { host.m_Reference.SetScriptByID(host, id, nullptr); }, nullptr,
         refusingScript->GetInstanceID(), "no instance today"},
        {"status", [](ScriptHost& host, ScriptingClassPtr, int32_t id) { host.m_Reference.SetScriptByID(host, id, nullptr); }, nullptr,
         looseScript->GetInstanceID(), "The class named 'Game.LooseThing' is not derived from NovaBehaviour or ScriptableObject!"},
        {"missing", [](ScriptHost& host, ScriptingClassPtr, int32_t id) { host.m_Reference.SetScriptByID(host, id, nullptr); }, nullptr,
         vanished->GetInstanceID(), "The referenced script (Game.Vanished) on this Behaviour is missing!"},
    };
    (void)abstractScript;
    // A fresh host and log for each row keep a message of one case from being counted in the next.
    for (const Case& test : cases)
    {
        ScriptHost* host = MakeHost(nullptr);
        LogCapture log;
        test.action(*host, test.klass, test.scriptID);
        EXPECT_EQ(1, log.Count(test.message)) << test.name;
        // A constructor that throws still leaves its object bound.
        EXPECT_EQ(test.scriptID == refusingScript->GetInstanceID(), InstanceOf(*host) != nullptr) << test.name;
    }
}

TEST_F(ScriptReferenceTest, HostsOnGameObjectsRefuseScriptableObjectScripts)
{
    NovaScript* settings = MakeScript("Settings");
    NovaScript* player = MakeScript("Player");
    ScriptHost* onObject = MakeHost(MakeGameObject("Hero"));
    LogCapture log;
    // Settings is a scriptable object's script and this host sits on a game object, so the
    // assignment is turned down and the ID reads 0 afterwards.
    onObject->m_Reference.SetScriptByID(*onObject, settings->GetInstanceID(), nullptr);
    EXPECT_EQ(0, onObject->m_Reference.GetScriptID());
    EXPECT_EQ(nullptr, InstanceOf(*onObject));
    // The refused script is reported as Unknown, not under its own name.
    EXPECT_EQ(1, log.Count("The referenced script (Unknown) on this Behaviour is missing!"));

    // A host without a game object may take a scriptable object's script, and that choice limits
    // later ones: Player is refused below.
    ScriptHost* loose = MakeHost(nullptr);
    EXPECT_TRUE(loose->m_Reference.CanAssignScript(*loose, settings->GetInstanceID())) << "no script yet";
    loose->m_Reference.SetScriptByID(*loose, settings->GetInstanceID(), nullptr);
    EXPECT_EQ(settings->GetInstanceID(), loose->m_Reference.GetScriptID());
    EXPECT_NE(nullptr, InstanceOf(*loose));
    EXPECT_FALSE(loose->m_Reference.CanAssignScript(*loose, player->GetInstanceID())) << "a scriptable object stays one";
    EXPECT_TRUE(loose->m_Reference.CanAssignScript(*loose, 12345)) << "an ID that names nothing";
}

TEST_F(ScriptReferenceTest, AClonedHostKeepsTheScriptWithANewInstance)
{
    NovaScript* script = MakeScript("Player");
    ScriptHost* original = MakeHost(nullptr);
    original->m_Reference.SetScriptByID(*original, script->GetInstanceID(), nullptr);
    ScriptHost* clone = MakeHost(nullptr);
    // The copy carries the asset ID over but makes a second instance; a script object has one
    // cached pointer and could not lead back to two hosts.
    clone->m_Reference.CopyScriptFrom(*clone, original->m_Reference);
    EXPECT_EQ(script->GetInstanceID(), clone->m_Reference.GetScriptID());
    ASSERT_NE(nullptr, InstanceOf(*clone));
    EXPECT_NE(InstanceOf(*original), InstanceOf(*clone));
    EXPECT_EQ(ClassOf<NovaTestClasses::Player>(), Scripting::GetObjectClass(InstanceOf(*clone)));

    // Without an asset the class is copied.
    ScriptHost* byClass = MakeHost(nullptr);
    byClass->m_Reference.SetScriptByClass(*byClass, ClassOf<NovaTestClasses::Ordered>(), nullptr);
    // A script set by class has no asset, hence ID 0, so CopyScriptFrom has to go by the class.
    EXPECT_EQ(0, byClass->m_Reference.GetScriptID());
    EXPECT_STREQ("Ordered", byClass->m_Reference.GetScriptFullName().c_str());
    ScriptHost* copy = MakeHost(nullptr);
    copy->m_Reference.CopyScriptFrom(*copy, byClass->m_Reference);
    EXPECT_EQ(ClassOf<NovaTestClasses::Ordered>(), copy->m_Reference.GetScriptClass());
    // The order is not set anywhere in this test; it comes with the class.
    EXPECT_EQ(7, copy->m_Reference.GetExecutionOrder());
}

TEST_F(ScriptReferenceTest, TheStoredScriptMakesTheInstanceWhenRead)
{
    NovaScript* script = MakeScript("Player");
    ScriptHost* source = MakeHost(nullptr);
    source->m_Reference.SetScriptByID(*source, script->GetInstanceID(), nullptr);
    StreamWriteTransfer writer;
    source->m_Reference.WriteScript(writer);
    const std::vector<unsigned char> bytes = writer.GetData();
    // 4 + 8 bytes, with no padding in front of the 64-bit part.
    EXPECT_EQ(12u, bytes.size()) << "int32 file ID, int64 path ID";

    ScriptHost* target = MakeHost(nullptr);
    // The reader is given a raw pointer, so bytes has to outlive it.
    StreamReadTransfer reader(bytes.data(), bytes.size());
    // Reading does more than restore the ID: it makes the instance at once, for the host passed
    // in.
    target->m_Reference.ReadScript(*target, reader);
    EXPECT_EQ(script->GetInstanceID(), target->m_Reference.GetScriptID());
    EXPECT_NE(nullptr, InstanceOf(*target));

    // The host's clean-up unbinds the instance and drops the cache.
    ScriptRuntime::Ref<ScriptRuntime::Object> kept(InstanceOf(*target));
    // kept still refers to the script object after its host is gone, which makes it possible to
    // see that the pointer back was cleared.
    Object::DestroyPersistentAware(target);
    EXPECT_EQ(nullptr, Scripting::GetCachedPtr(kept.Get()));
}
} // namespace
