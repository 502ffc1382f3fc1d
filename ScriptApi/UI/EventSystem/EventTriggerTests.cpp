// The event trigger: entries run by type and in list order, the walk's bounds, and its
// place as the handler of every kind.

#include "ScriptApi/UI/EventSystem/EventTrigger.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/UI/EventSystem/PointerEventData.h"
#include "ScriptApi/UI/EventSystem/UIEventTestSupport.h"

namespace UIEventTriggerTests
{
// Stands in for a scene callback: it records its label when invoked and can then run a reaction,
// which lets a test change the entry list in the middle of a walk.
class Listener : public ScriptRuntime::Object
{
public:
    void Take(ScriptRuntime::Ref<NuvroEngine::UI::BaseEventData>)
    {
        NuvroEngine::UI::TestEventLog().push_back(label);
        // Most listeners have no reaction, and calling an empty std::function throws, hence the
        // test.
        if (reaction)
            reaction();
    }
    std::string label;
    std::function<void()> reaction;
};
} // namespace UIEventTriggerTests

NUVRO_SCRIPT_CLASS(UIEventTriggerTests::Listener, ScriptRuntime::Object, "Tests.dll", "Tests", "UITriggerListener")
{
    c.Method("Take", &UIEventTriggerTests::Listener::Take);
}

namespace
{
using namespace NuvroEngine::UI;
using NuvroEngine::GameObject;
using ScriptRuntime::Ref;
using UIEventTriggerTests::Listener;

class UIEventTriggerTest : public UIEventTestFixture
{
protected:
    // The callback already exists because the entry's ctor makes it, so a listener can be added
    // directly. Reading the list through triggers() also creates it for the first entry of a
    // trigger.
    Ref<EventTrigger::Entry> AddEntry(EventTrigger& trigger, EventTriggerType type, const std::string& label)
    {
        Ref<EventTrigger::Entry> entry = ScriptRuntime::New<EventTrigger::Entry>();
        entry->eventType = type;
        Ref<Listener> listener = ScriptRuntime::New<Listener>();
        listener->label = label;
        // Listeners are kept in the order of the AddEntry calls, so m_Listeners[0] belongs to the
        // first entry a test adds.
        m_Listeners.push_back(listener);
        entry->callback->AddListener(NuvroEngine::Events::NuvroAction<Ref<BaseEventData>>(listener, &Listener::Take));
        trigger.triggers()->Add(entry);
        return entry;
    }
    // Returned as the base type to suit both kinds of handler, but the object really is pointer
    // data, which makes the downcasts in the method table below valid. It has no event system.
    Ref<BaseEventData> PointerData() { return Ref<BaseEventData>(ScriptRuntime::New<PointerEventData>(Ref<EventSystem>()).Get()); }
    void TearDown() override
    {
        // Fixture members are destroyed only after TearDown, so the references are dropped here,
        // before the base fixture takes its own state down.
        m_Listeners.clear();
        UIEventTestFixture::TearDown();
    }

    std::vector<Ref<Listener>> m_Listeners;
};

TEST_F(UIEventTriggerTest, EntriesOfTheEventsTypeRunInListOrder)
{
    Ref<EventTrigger> trigger = host->AddComponent<EventTrigger>(host->NewGameObject().Get());
    Ref<EventTrigger::Entry> fresh = ScriptRuntime::New<EventTrigger::Entry>();
    // The type comes from the entry's ctor; the zero value would mean PointerEnter. The number is
    // checked too because it is what scene data holds.
    EXPECT_EQ(EventTriggerType::PointerClick, fresh->eventType);
    EXPECT_EQ(4, static_cast<int32_t>(fresh->eventType));
    ASSERT_NE(nullptr, fresh->callback.Get());

    // A list never read is made empty by the first event.
    trigger->Execute(EventTriggerType::Select, PointerData());
    ASSERT_NE(nullptr, trigger->m_Entries.Get());
    EXPECT_EQ(0, trigger->m_Entries->Count());

    AddEntry(*trigger.Get(), EventTriggerType::Select, "select 1");
    // The click entry sits between the two select entries, so the checks show that other types are
    // skipped without ending the walk or changing the order.
    AddEntry(*trigger.Get(), EventTriggerType::PointerClick, "click");
    AddEntry(*trigger.Get(), EventTriggerType::Select, "select 2");
    EventExecution::Execute<ISelectHandler>(trigger->gameObject(), PointerData(), EventExecution::selectHandler());
    EXPECT_EQ((std::vector<std::string>{"select 1", "select 2"}), TakeLog());
    EventExecution::Execute<IPointerClickHandler>(trigger->gameObject(), PointerData(), EventExecution::pointerClickHandler());
    EXPECT_EQ((std::vector<std::string>{"click"}), TakeLog());

    // Each handler method runs the entries of its own stored value.
    const struct
    {
        EventTriggerType type;
        void (*send)(EventTrigger&, Ref<BaseEventData>);
    } methods[] = {
        {EventTriggerType::Drag, [](EventTrigger& t, Ref<BaseEventData> d) { t.OnDrag(Ref<PointerEventData>(static_cast<PointerEventData*>(d.Get()))); }},
        {EventTriggerType::PotentialDrag, [](EventTrigger& t, Ref<BaseEventData> d) { t.OnPotentialDrag(Ref<PointerEventData>(static_cast<PointerEventData*>(d.Get()))); }},
        {EventTriggerType::Cancel, [](EventTrigger& t, Ref<BaseEventData> d) { t.OnCancel(d); }},
        {EventTriggerType::UpdateSelected, [](EventTrigger& t, Ref<BaseEventData> d) { t.OnUpdateSelected(d); }},
    };
    // Each row uses a new trigger with one entry labelled with its number, "5" for Drag or "12"
    // for PotentialDrag. A method that passed on another type would match nothing and leave the
    // log empty.
    for (const auto& m : methods)
    {
        Ref<EventTrigger> fresh = host->AddComponent<EventTrigger>(host->NewGameObject().Get());
        AddEntry(*fresh.Get(), m.type, std::to_string(static_cast<int32_t>(m.type)));
        m.send(*fresh.Get(), PointerData());
        EXPECT_EQ((std::vector<std::string>{std::to_string(static_cast<int32_t>(m.type))}), TakeLog());
    }
}

TEST_F(UIEventTriggerTest, ATriggerOnAChildCatchesKindsItHasNoEntryFor)
{
    Ref<TestEventHandler> parent = NewHandler("parent");
    Ref<GameObject> child = host->NewGameObject(parent->gameObject().Get());
    Ref<EventTrigger> trigger = host->AddComponent<EventTrigger>(child.Get());
    AddEntry(*trigger.Get(), EventTriggerType::PointerClick, "child click");

    // The child has an entry for the click but none for the enter event, and it is returned as the
    // handler for both. The parent handles these kinds too, yet the log holds no line from it:
    // having the component is enough to stop the search upwards.
    EXPECT_EQ(child.Get(), EventExecution::ExecuteHierarchy<IPointerClickHandler>(child, PointerData(), EventExecution::pointerClickHandler()).Get());
    EXPECT_EQ(child.Get(), EventExecution::ExecuteHierarchy<IPointerEnterHandler>(child, PointerData(), EventExecution::pointerEnterHandler()).Get());
    EXPECT_EQ(child.Get(), EventExecution::GetEventHandler<IDragHandler>(child).Get());
    EXPECT_EQ((std::vector<std::string>{"child click"}), TakeLog());

    // A disabled trigger is passed over.
    host->SetEnabled(trigger.Get(), false);
    EXPECT_EQ(parent->gameObject().Get(), EventExecution::ExecuteHierarchy<IPointerClickHandler>(child, PointerData(), EventExecution::pointerClickHandler()).Get());
    EXPECT_EQ((std::vector<std::string>{"parent: PointerClick"}), TakeLog());
}

TEST_F(UIEventTriggerTest, TheWalkEndsAtAShortenedListANullEntryAndSkipsAppendedOnes)
{
    Ref<EventTrigger> trigger = host->AddComponent<EventTrigger>(host->NewGameObject().Get());
    AddEntry(*trigger.Get(), EventTriggerType::Select, "first");
    AddEntry(*trigger.Get(), EventTriggerType::Select, "second");
    AddEntry(*trigger.Get(), EventTriggerType::Select, "third");

    // The first callback empties the list from its second entry on and appends one.
    m_Listeners[0]->reaction = [&] {
        Ref<EventTrigger::EntryList> entries = trigger->triggers();
        // The higher index goes first; removing index 1 first would move the last entry down and
        // leave nothing at index 2. The walk began with a count of 3, finds 1 entry at its second
        // step and stops.
        entries->RemoveAt(2);
        entries->RemoveAt(1);
    };
    EventExecution::Execute<ISelectHandler>(trigger->gameObject(), PointerData(), EventExecution::selectHandler());
    EXPECT_EQ((std::vector<std::string>{"first"}), TakeLog());
    // An empty host log shows that the walk ended by its own bounds test and not through an
    // exception from reading past the end.
    EXPECT_TRUE(host->log.empty());

    // One entry is left, so the walk is fixed at one step. The entry appended at index 1 has the
    // matching type but is not reached during this event.
    m_Listeners[0]->reaction = [&] { AddEntry(*trigger.Get(), EventTriggerType::Select, "appended"); };
    trigger->Execute(EventTriggerType::Select, PointerData());
    EXPECT_EQ((std::vector<std::string>{"first"}), TakeLog());
    m_Listeners[0]->reaction = nullptr;

    // A null entry is logged through the delivery and ends the walk.
    Ref<EventTrigger::EntryList> entries = trigger->triggers();
    // The list is now null, "first", "appended". The null entry is met before the two matching
    // ones, so neither of them runs.
    entries->Insert(0, Ref<EventTrigger::Entry>());
    // Sent through EventExecution on purpose: the trigger's own Execute does not catch the
    // exception, while the delivery turns it into the single log line checked below.
    EventExecution::Execute<ISelectHandler>(trigger->gameObject(), PointerData(), EventExecution::selectHandler());
    EXPECT_TRUE(TakeLog().empty());
    ASSERT_EQ(1u, host->log.size());
    EXPECT_EQ(0u, host->log[0].rfind("exception: System.NullReferenceException", 0)) << host->log[0];
}
} // namespace
