/*
 * Exercises script caches from class to record: how a class is classified, which of its methods
 * reach the message table, which are refused and with what log text, and how long the record
 * lives. The fixture makes a script manager and builds behaviour classes on the fly; Build passes
 * them to NovaScriptCache::Create and keeps the result for release at tear-down. Tests of sharing
 * go through AcquireScriptCache instead and balance their own references. Log checks depend on
 * opening a LogCapture before the cache is built, because refusals are logged during Create.
 */
#include "Runtime/Nova/NovaScriptCache.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Platform/ScriptRuntime/ScriptCoroutine.h"
#include "Platform/ScriptRuntime/ScriptMetadata.h"
#include "Runtime/BaseClasses/EngineMessage.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Nova/NovaTestGameClasses.h"
#include "Runtime/Nova/NovaTestSupport.h"
#include "Runtime/Scripting/CoreScriptingClasses.h"
#include "Runtime/Scripting/Scripting.h"

namespace
{
using ScriptRuntime::ClassBuilder;
using ScriptRuntime::ClassOf;
using ScriptRuntime::Type;
using ScriptRuntime::TypeOfClass;

// A message scripts receive with a game-object parameter.
EngineMessage s_CacheTestMessage("OnCacheTestTouch", EngineMessage::kSendToScripts, &GameObject::s_Type);

// A default-constructed Type, passed to AddMethod as the return type of a method that returns
// nothing.
Type Void()
{
    return Type{};
}
Type Int()
{
    return TypeOfClass(ClassOf<int32_t>());
}
// The return type that makes a method a coroutine: a Start with it goes to kSlotCoroutineStart,
// while an Awake with it is refused.
Type Enumerator()
{
    return TypeOfClass(ClassOf<System::Collections::IEnumerator>());
}

// Holds the caches that Build makes and gives each one's creation reference back in TearDown, so a
// test must not release them itself.
class NovaScriptCacheTest : public NovaTest
{
protected:
    void SetUp() override
    {
        NovaTest::SetUp();
        MakeManager();
    }
    // A behaviour class made for one test, derived from the given base.
    ClassBuilder Behaviour(const char* name, ScriptingClassPtr base = nullptr)
    {
        ClassBuilder builder(NovaTestClasses::kGameImage, "Built", name);
        // Without an explicit base the class derives from the registered behaviour base, so it
        // gets status 0 unless the test marks it abstract or generic.
        builder.Parent(base != nullptr ? base : ClassOf<NovaTestClasses::NovaBehaviourScript>());
        return builder;
    }
    // Calls Create directly rather than AcquireScriptCache, so the one reference it brings belongs
    // to the fixture.
    NovaScriptCache* Build(ScriptingClassPtr klass, int32_t order = 0)
    {
        NovaScriptCache* cache = NovaScriptCache::Create(klass, nullptr, order);
        m_Caches.push_back(cache);
        return cache;
    }
    void TearDown() override
    {
        // Caches go before the base tear-down, while what the base fixture set up still stands,
        // since Release may have to reach the script manager.
        for (NovaScriptCache* cache : m_Caches)
            cache->Release();
        m_Caches.clear();
        NovaTest::TearDown();
    }
    // One entry per Build call, each standing for one reference still to be released. Caches from
    // AcquireScriptCache are not listed here.
    std::vector<NovaScriptCache*> m_Caches;
};

TEST_F(NovaScriptCacheTest, ClassesAreClassifiedAndReportedByStatus)
{
    ClassBuilder abstractClass = Behaviour("AbstractBehaviour");
    abstractClass.Abstract();
    ClassBuilder generic = Behaviour("GenericBehaviour`1");
    generic.GenericDefinition();
    // One class with the status it must get and the host text for that status; an empty text goes
    // with the classes that can make instances.
    struct Case
    {
        ScriptingClassPtr klass;
        int32_t status;
        const char* message;
    };
    // Null is the missing class. Both builder classes derive from the behaviour base and would be
    // 0 but for their abstract or generic mark, so these rows also show that the marks outweigh
    // the base class.
    const Case cases[] = {
        {nullptr, -7, "The referenced script (%s) on this Behaviour is missing!"},
        {generic, -6, "The class named '%s' is generic. Generic NovaBehaviours are not supported!"},
        {abstractClass, -4, "The class named '%s' is abstract. The script class can't be abstract!"},
        {ClassOf<NovaTestClasses::LooseThing>(), -2, "The class named '%s' is not derived from NovaBehaviour or ScriptableObject!"},
        {ClassOf<NovaTestClasses::Player>(), 0, ""},
        {ClassOf<NovaTestClasses::Settings>(), 1, ""},
    };
    for (const Case& test : cases)
    {
        NovaScriptCache* cache = Build(test.klass);
        EXPECT_EQ(test.status, cache->status);
        EXPECT_STREQ(test.message, GetScriptCacheStatusMessage(cache->status));
        // The key is the bitwise complement of the class pointer: a class at 0x1000 has the key
        // 0xFFFFFFFFFFFFEFFF, and the null class has all 64 bits set.
        EXPECT_EQ(~static_cast<uint64_t>(reinterpret_cast<uintptr_t>(test.klass)), cache->key);
        // For a negative status the table stays empty, and GetMethod then answers null for
        // whatever slot is asked, through its size check.
        EXPECT_EQ(test.status < 0, cache->methods.empty()) << "a class that makes no instances has no methods";
    }
    // None of the classes above ends in these three statuses, so just their texts are checked.
    EXPECT_STREQ("The class named '%s' is an interface. The script can't be an interface!", GetScriptCacheStatusMessage(-5));
    EXPECT_STREQ("The class named '%s' does not exist!", GetScriptCacheStatusMessage(-3));
    EXPECT_STREQ("The class named '%s' is not yet initialized!", GetScriptCacheStatusMessage(-1));
}

TEST_F(NovaScriptCacheTest, LifecycleMethodsFillTheirSlotsOrAreRefused)
{
    ClassBuilder base = Behaviour("BaseBehaviour");
    ScriptingMethodPtr baseUpdate = &base.AddMethod("Update", Void(), {});
    // The parent is the class built above, so Update exists at two levels and the lookup has to
    // prefer the derived one.
    ClassBuilder derived = Behaviour("DerivedBehaviour", base);
    ScriptingMethodPtr update = &derived.AddMethod("Update", Void(), {});
    // The order of these two calls matters: the overload without parameters is added first, and
    // the slot is expected to hold the first one.
    ScriptingMethodPtr firstLate = &derived.AddMethod("LateUpdate", Void(), {});
    derived.AddMethod("LateUpdate", Void(), {Int()});
    ScriptingMethodPtr start = &derived.AddMethod("Start", Enumerator(), {});
    ScriptingMethodPtr main = &derived.AddMethod("Main", Void(), {});
    derived.AddMethod("Awake", Enumerator(), {});
    derived.AddMethod("FixedUpdate", Void(), {Int()});
    // The static flag alone keeps this method out of its slot. It is passed over without a log
    // entry, as the error count of 2 below shows.
    derived.AddMethod("OnEnable", Void(), {}, ScriptRuntime::kMethodPublic | ScriptRuntime::kMethodStatic);

    // Must be open before Build, because the refusals are logged while Create looks for the
    // methods.
    LogCapture log;
    NovaScriptCache* cache = Build(derived);
    // With 3 registered engine messages, for example, the table would have 28 + 3 = 31 slots. The
    // test stops here on a wrong size because GetMethod answers null past the end, which would let
    // the null rows below pass on a table that is too short.
    ASSERT_EQ(size_t(kFixedMessageSlotCount) + GetEngineMessageList().size(), cache->methods.size());
    struct Case
    {
        int slot;
        ScriptingMethodPtr expected;
    };
    const Case cases[] = {
        {kSlotUpdate, update},           // the override, not the base's
        {kSlotLateUpdate, firstLate},    // the first of two overloads
        {kSlotFixedUpdate, nullptr},     // takes a parameter
        {kSlotAwake, nullptr},           // a coroutine where none may be
        {kSlotStart, nullptr},           // a coroutine Start is only a coroutine
        {kSlotCoroutineStart, start},
        {kSlotMain, main},               // a plain Main is in both of its slots
        {kSlotCoroutineMain, main},
        {kSlotOnEnable, nullptr},        // static methods are no messages
    };
    for (const Case& test : cases)
        EXPECT_EQ(test.expected, cache->GetMethod(test.slot)) << GetScriptMessageName(test.slot) << " in slot " << test.slot;
    EXPECT_NE(baseUpdate, cache->GetMethod(kSlotUpdate));

    EXPECT_EQ(1, log.Count("Script error (DerivedBehaviour): FixedUpdate() can not take parameters."));
    EXPECT_EQ(1, log.Count("Script error (DerivedBehaviour): Awake() can not be a coroutine."));
    // The two errors are FixedUpdate and Awake, so the second LateUpdate and the static OnEnable
    // are also shown to be silent.
    EXPECT_EQ(2, log.CountOfType(kLogTypeError)) << "a coroutine Start is no error";
    for (const CapturedLog& record : log.Records())
        EXPECT_EQ("Runtime/Nova/NovaScriptCache", record.file);
}

TEST_F(NovaScriptCacheTest, OnRenderImageNeedsTwoRenderTextureParameters)
{
    const Type renderTexture = TypeOfClass(ClassOf<NovaTestClasses::RenderTexture>());
    const Type object = TypeOfClass(ClassOf<ScriptRuntime::Object>());
    const Type player = TypeOfClass(ClassOf<NovaTestClasses::Player>());
    struct Case
    {
        std::vector<Type> parameters;
        bool accepted;
        const char* message;
    };
    // One parameter fails the count check. Player fails the type check because RenderTexture does
    // not derive from it, while the core Object passes because it can take any instance.
    const Case cases[] = {
        {{renderTexture, renderTexture}, true, nullptr},
        {{object, renderTexture}, true, nullptr},
        {{renderTexture}, false, "Script error (Effect): OnRenderImage.\nThe function must have exactly 2 parameters.\nThe function will be ignored."},
        {{player, renderTexture}, false,
         "Script error(Effect): OnRenderImage.\nThe function parameters have to be of type: RenderTexture and RenderTexture.\nThe function will be ignored."},
    };
    for (const Case& test : cases)
    {
        // Each round builds a fresh class under the same name, so the class name in the expected
        // texts stays the same.
        ClassBuilder effect = Behaviour("Effect");
        ScriptingMethodPtr method = &effect.AddMethod("OnRenderImage", Void(), test.parameters);
        // Opened anew for each case, so the record count below belongs to this class alone.
        LogCapture log;
        NovaScriptCache* cache = Build(effect);
        EXPECT_EQ(test.accepted ? method : nullptr, cache->GetMethod(kSlotOnRenderImage));
        if (test.message != nullptr)
        {
            // Stops the test when nothing was logged, since the next line reads the first record.
            ASSERT_EQ(1u, log.Records().size());
            // The whole text is compared, spacing included: the count refusal has a space before
            // the bracket and the type refusal has none.
            EXPECT_EQ(test.message, log.Records()[0].message);
        }
        else
            EXPECT_TRUE(log.Records().empty());
    }
}

TEST_F(NovaScriptCacheTest, EngineMessageMethodsAreCheckedAgainstTheMessageParameter)
{
    // Engine messages follow the 28 fixed slots, so a message with index 5 would be found in slot
    // 33.
    const int slot = kFixedMessageSlotCount + s_CacheTestMessage.messageIndex;
    // The second argument makes the type by-reference, as a ref parameter is.
    Type byReference = TypeOfClass(ClassOf<NovaTestClasses::EngineObject>(), true);
    Type outParameter = byReference;
    // An out parameter is the same by-reference type plus this attribute, which decides whether
    // the refusal speaks of out or ref.
    outParameter.attributes = ScriptRuntime::kParamOut;
    struct Case
    {
        std::vector<Type> parameters;
        bool accepted;
        const char* refusal;
    };
    // A method may leave the message's parameter out, so an empty list is accepted. Each refused
    // row breaks one rule and expects the text of that rule.
    const Case cases[] = {
        {{}, true, nullptr},
        {{TypeOfClass(ClassOf<ScriptRuntime::Object>())}, true, nullptr},
        {{Int(), Int()}, false, "The message must have 0 or 1 parameters.\n"},
        {{byReference}, false, "ref keyword is not allowed in "},
        {{outParameter}, false, "out keyword is not allowed in "},
        {{Int()}, false, "This message parameter has to be of type: GameObject\n"},
    };
    for (const Case& test : cases)
    {
        ClassBuilder toucher = Behaviour("Toucher");
        ScriptingMethodPtr method = &toucher.AddMethod("OnCacheTestTouch", Void(), test.parameters);
        LogCapture log;
        NovaScriptCache* cache = Build(toucher);
        EXPECT_EQ(test.accepted ? method : nullptr, cache->GetMethod(slot));
        if (test.refusal == nullptr)
        {
            EXPECT_TRUE(log.Records().empty());
            continue;
        }
        ASSERT_EQ(1u, log.Records().size());
        const std::string& text = log.Records()[0].message;
        // Position 0 means the text starts with this heading; the two searches after it accept any
        // position.
        EXPECT_EQ(0u, text.find("Script error: OnCacheTestTouch\n")) << text;
        EXPECT_NE(std::string::npos, text.find(test.refusal)) << text;
        EXPECT_NE(std::string::npos, text.find("The message will be ignored.")) << text;
    }
}

TEST_F(NovaScriptCacheTest, TheExecutionOrderFallsBackToTheClassDefault)
{
    // The 7 comes from AttributeHelperEngine::GetDefaultExecutionOrderFor in the test classes,
    // which answers it for the class named Ordered.
    EXPECT_EQ(7, Build(ClassOf<NovaTestClasses::Ordered>())->executionOrder) << "order 0 takes the attribute's default";
    EXPECT_EQ(-3, Build(ClassOf<NovaTestClasses::Ordered>(), -3)->executionOrder);
    EXPECT_EQ(0, Build(ClassOf<NovaTestClasses::Player>())->executionOrder);

    // This brings one reference for the test. The GetOrCreateScriptCache calls below add none, so
    // a single Release balances it.
    NovaScriptCache* shared = AcquireScriptCache(ClassOf<NovaTestClasses::Player>(), nullptr, 0);
    EXPECT_EQ(shared, GetOrCreateScriptCache(ClassOf<NovaTestClasses::Player>(), nullptr, 0));
    EXPECT_EQ(0, shared->executionOrder) << "order 0 keeps the cache's order";
    // The record is shared, so the new order shows through the pointer obtained earlier.
    EXPECT_EQ(shared, GetOrCreateScriptCache(ClassOf<NovaTestClasses::Player>(), nullptr, 12));
    EXPECT_EQ(12, shared->executionOrder) << "a non-zero order replaces it";
    shared->Release();
}

TEST_F(NovaScriptCacheTest, TheMapDropsItsReferenceWithTheLastHolder)
{
    // Creation gives the map its reference and the acquire adds the holder's: 1 + 1 = 2. Retain
    // makes 3, the first Release 2, and the second leaves just the map's, which is then dropped
    // too.
    NovaScriptCache* cache = AcquireScriptCache(ClassOf<NovaTestClasses::Settings>(), nullptr, 0);
    EXPECT_EQ(2u, cache->referenceCount.load()) << "the map's and the holder's";
    EXPECT_EQ(1u, m_Manager->GetScriptCacheCount());
    cache->Retain();
    EXPECT_EQ(3u, cache->referenceCount.load());
    cache->Release();
    EXPECT_EQ(1u, m_Manager->GetScriptCacheCount());
    cache->Release();  // the last holder: the map lets go and the record is freed
    // The record is gone by now, so the checks ask the manager by count and key and no longer
    // touch the pointer.
    EXPECT_EQ(0u, m_Manager->GetScriptCacheCount());
    EXPECT_EQ(nullptr, m_Manager->FindScriptCache(~static_cast<uint64_t>(reinterpret_cast<uintptr_t>(ClassOf<NovaTestClasses::Settings>()))));

    // A manager destroyed first leaves each holder the last reference.
    NovaScriptCache* held = AcquireScriptCache(ClassOf<NovaTestClasses::Settings>(), nullptr, 0);
    // Destroying the manager gives up the map's reference, taking the count from 2 to 1, and the
    // record stays valid for its holder.
    DestroyManager();
    EXPECT_EQ(1u, held->referenceCount.load());
    held->Release();

    // Without a manager the creation reference is the caller's.
    NovaScriptCache* alone = AcquireScriptCache(ClassOf<NovaTestClasses::Player>(), nullptr, 0);
    // The count is 1 rather than 2 because there is no map to hold a reference of its own.
    EXPECT_EQ(1u, alone->referenceCount.load());
    alone->Release();
}

TEST_F(NovaScriptCacheTest, CreatedListenersSeeEveryInstantiableClass)
{
    // Static because the listener has to convert to a plain function pointer, which a lambda with
    // captures cannot do.
    static std::vector<ScriptingClassPtr> s_Seen;
    // Empties what an earlier run of this test in the same process may have left.
    s_Seen.clear();
    ScriptCacheCreatedCallback listener = [](NovaScriptCache& cache) {
        s_Seen.push_back(cache.klass);
        cache.isStateMachineBehaviour = true;
    };
    AddScriptCacheCreatedCallback(listener);
    // The second registration has no effect: Player is seen once, and one removal is enough to
    // silence the listener for Settings.
    AddScriptCacheCreatedCallback(listener);
    NovaScriptCache* player = Build(ClassOf<NovaTestClasses::Player>());
    // The null class and LooseThing get negative statuses, so the listener is not called for them.
    Build(nullptr);
    Build(ClassOf<NovaTestClasses::LooseThing>());
    RemoveScriptCacheCreatedCallback(listener);
    Build(ClassOf<NovaTestClasses::Settings>());
    EXPECT_EQ((std::vector<ScriptingClassPtr>{ClassOf<NovaTestClasses::Player>()}), s_Seen);
    // The listener gets the record by reference, so the mark it set is still there in the cache
    // that Create returned.
    EXPECT_TRUE(player->isStateMachineBehaviour);
}
} // namespace
