// The game's message hub: registration order and repeats, removal of the last equal
// registration, the entry that goes with the last handler, the lookup by the named type
// only, and the null message.

#include "Game/Core/Services/TypeKeyedRegistry.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Game/Core/Services/NamedEvents.h"
#include "Platform/ScriptRuntime/ScriptExceptionTestSupport.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Runtime/ScriptBindings/ScriptLoopTestFixture.h"

namespace
{
using Game::Core::GameAction;
using Game::Core::GameMessage;
using Game::Core::LanguageChangedMessage;
using Game::Core::TypeKeyedRegistry;
using ScriptRuntime::Ref;

class HubProbeMessage : public GameMessage
{
};
// Separate from its base so that one object can be published under two types, and the recorded
// calls tell which type's handlers were looked up.
class DerivedHubProbeMessage : public HubProbeMessage
{
};

// Each handler appends its listener's name and what arrived to one list shared by all listeners,
// so a single comparison checks who was called, in what order and how often. A listener named
// first that receives language 44 records first:44.
class HubListener : public ScriptRuntime::Object
{
public:
    void OnLanguage(Ref<LanguageChangedMessage> message) { m_Calls.push_back(m_Name + ":" + std::to_string(message->Language)); }
    void OnProbe(Ref<HubProbeMessage>) { m_Calls.push_back(m_Name + ":probe"); }
    void OnDerived(Ref<DerivedHubProbeMessage>) { m_Calls.push_back(m_Name + ":derived"); }
    void OnNamed() { m_Calls.push_back(m_Name + ":named"); }

    std::string m_Name;
    // Static, so it outlives each listener and each test; SetUp has to empty it, or an earlier
    // test's calls would appear in the next comparison.
    static inline std::vector<std::string> m_Calls;
};

class MessageHubTest : public ScriptLoopTest
{
protected:
    void SetUp() override
    {
        ScriptLoopTest::SetUp();
        TypeKeyedRegistry::ResetStatics();
        HubListener::m_Calls.clear();
        m_Hub = TypeKeyedRegistry::Instance();
        m_First = Listener("first");
        m_Second = Listener("second");
    }
    // Drops the test's references before the registry and then the base fixture are reset, the
    // reverse of SetUp, so no member still refers to a script object when the base goes down.
    void TearDown() override
    {
        m_First = nullptr;
        m_Second = nullptr;
        m_Hub = nullptr;
        TypeKeyedRegistry::ResetStatics();
        ScriptLoopTest::TearDown();
    }
    static Ref<HubListener> Listener(const char* name)
    {
        Ref<HubListener> listener = ScriptRuntime::New<HubListener>();
        listener->m_Name = name;
        return listener;
    }
    static Ref<LanguageChangedMessage> Language(int32_t language)
    {
        Ref<LanguageChangedMessage> message = ScriptRuntime::New<LanguageChangedMessage>();
        message->ctor(language);
        return message;
    }

    Ref<TypeKeyedRegistry> m_Hub;
    Ref<HubListener> m_First;
    Ref<HubListener> m_Second;
};

TEST_F(MessageHubTest, HandlersRunInRegistrationOrderAndOneRemovalTakesTheLastRepeat)
{
    EXPECT_EQ(m_Hub.Get(), TypeKeyedRegistry::Instance().Get());
    const GameAction<LanguageChangedMessage> first(m_First, &HubListener::OnLanguage);
    const GameAction<LanguageChangedMessage> second(m_Second, &HubListener::OnLanguage);
    // TryGet is what registers a handler here. Adding the first one again gives it two places,
    // around the second, so one message calls it twice.
    m_Hub->TryGet(first);
    m_Hub->TryGet(second);
    m_Hub->TryGet(first);
    m_Hub->TryInvoke(Language(44));
    EXPECT_EQ((std::vector<std::string>{"first:44", "second:44", "first:44"}), HubListener::m_Calls);

    HubListener::m_Calls.clear();
    // The list is first, second, first. Dropping the last repeat leaves first, second; dropping
    // the earliest would leave second, first, so the order checked below tells the two apart.
    m_Hub->TryRemove(first);
    m_Hub->TryInvoke(Language(51));
    EXPECT_EQ((std::vector<std::string>{"first:51", "second:51"}), HubListener::m_Calls) << "the last registration went";

    HubListener::m_Calls.clear();
    // This handler has the right type and method but another target object, so it equals no
    // registered one. The next line names a known listener under a type that has no entry.
    m_Hub->TryRemove(GameAction<LanguageChangedMessage>(Listener("never registered"), &HubListener::OnLanguage));
    m_Hub->TryRemove(GameAction<HubProbeMessage>(m_First, &HubListener::OnProbe));
    m_Hub->TryInvoke(Language(5));
    EXPECT_EQ((std::vector<std::string>{"first:5", "second:5"}), HubListener::m_Calls) << "unknown handlers and types change nothing";
}

TEST_F(MessageHubTest, TheEntryGoesWithTheLastHandlerAndComesBackWithANewOne)
{
    const GameAction<LanguageChangedMessage> first(m_First, &HubListener::OnLanguage);
    EXPECT_FALSE(m_Hub->HasEntry<LanguageChangedMessage>());
    m_Hub->TryGet(first);
    EXPECT_TRUE(m_Hub->HasEntry<LanguageChangedMessage>());
    m_Hub->TryRemove(first);
    EXPECT_FALSE(m_Hub->HasEntry<LanguageChangedMessage>());
    m_Hub->TryInvoke(Language(1));
    EXPECT_TRUE(HubListener::m_Calls.empty()) << "publishing without handlers is silent";

    m_Hub->TryGet(GameAction<LanguageChangedMessage>(m_Second, &HubListener::OnLanguage));
    EXPECT_TRUE(m_Hub->HasEntry<LanguageChangedMessage>());
    m_Hub->TryInvoke(Language(2));
    EXPECT_EQ((std::vector<std::string>{"second:2"}), HubListener::m_Calls);
}

TEST_F(MessageHubTest, OnlyTheNamedTypesHandlersReceiveAMessage)
{
    m_Hub->TryGet(GameAction<HubProbeMessage>(m_First, &HubListener::OnProbe));
    // The template argument picks the entry. Only HubProbeMessage has one at this point, so
    // nothing is called.
    m_Hub->TryInvoke<DerivedHubProbeMessage>(ScriptRuntime::New<DerivedHubProbeMessage>());
    EXPECT_TRUE(HubListener::m_Calls.empty()) << "a base type's handler misses a derived publication";

    m_Hub->TryGet(GameAction<DerivedHubProbeMessage>(m_Second, &HubListener::OnDerived));
    Ref<DerivedHubProbeMessage> derived = ScriptRuntime::New<DerivedHubProbeMessage>();
    // One object is published under both types. Each call reaches the handler of the type it
    // names, once, although the object itself is a DerivedHubProbeMessage both times.
    m_Hub->TryInvoke<HubProbeMessage>(derived);
    m_Hub->TryInvoke<DerivedHubProbeMessage>(derived);
    EXPECT_EQ((std::vector<std::string>{"first:probe", "second:derived"}), HubListener::m_Calls);
}

TEST_F(MessageHubTest, ANullMessageRaisesArgumentNull)
{
    m_Hub->TryGet(GameAction<LanguageChangedMessage>(m_First, &HubListener::OnLanguage));
    // Checked once with a handler registered and once for a type without an entry: null raises in
    // both, so the silence for messages nobody handles does not extend to null.
    EXPECT_EQ("System.ArgumentNullException", ScriptRuntime::ScriptExceptionRaisedBy([&] { m_Hub->TryInvoke(Ref<LanguageChangedMessage>()); }));
    EXPECT_EQ("System.ArgumentNullException", ScriptRuntime::ScriptExceptionRaisedBy([&] { m_Hub->TryInvoke(Ref<HubProbeMessage>()); }));
    EXPECT_TRUE(HubListener::m_Calls.empty());
}
TEST_F(MessageHubTest, NamedEventsReachTheirListenersAndUnknownNamesCreateNothing)
{
    using Game::Core::NamedEvents;
    // The fixture's SetUp resets TypeKeyedRegistry but not this bus, which is static too, so the
    // test clears it at both ends.
    NamedEvents::ResetStatics();
    const NamedEvents::Listener first(m_First, &HubListener::OnNamed);
    const NamedEvents::Listener second(m_Second, &HubListener::OnNamed);
    NamedEvents::Raise("nobody");
    NamedEvents::Unsubscribe("nobody", first);
    EXPECT_FALSE(NamedEvents::HasEvent("nobody"));

    NamedEvents::Subscribe("opened", first);
    NamedEvents::Subscribe("opened", second);
    NamedEvents::Raise("opened");
    NamedEvents::Unsubscribe("opened", first);
    NamedEvents::Raise("opened");
    EXPECT_EQ((std::vector<std::string>{"first:named", "second:named", "second:named"}), HubListener::m_Calls);
    EXPECT_TRUE(NamedEvents::HasEvent("opened"));
    NamedEvents::ResetStatics();
}
} // namespace

// The base given here repeats the C++ base. The bodies can stay empty, as none of the three
// classes adds a script reference to visit.
NUVRO_SCRIPT_CLASS(HubProbeMessage, Game::Core::GameMessage, "ScriptLoop.Tests.dll", "Game.Core.Tests", "HubProbeMessage") {}
NUVRO_SCRIPT_CLASS(DerivedHubProbeMessage, HubProbeMessage, "ScriptLoop.Tests.dll", "Game.Core.Tests", "DerivedHubProbeMessage") {}
NUVRO_SCRIPT_CLASS(HubListener, ScriptRuntime::Object, "ScriptLoop.Tests.dll", "Game.Core.Tests", "HubListener") {}
