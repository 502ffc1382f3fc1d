/*
 * Exercises the runtime's delegates, events, lists, dictionaries and stacks through real script
 * objects, and checks both their results and what they keep alive. Listener is the script class
 * made for the delegate and event tests: its handlers change a total, so the total shows how often
 * and through which method it was called. Wrong use is checked by the name of the script exception
 * it raises. Tests about ownership drop their own references first, run the collector, and then
 * expect the count of live objects to be zero.
 */
#include "Platform/ScriptRuntime/ScriptCollections.h"
#include "Platform/ScriptRuntime/ScriptDelegate.h"
#include "Platform/ScriptRuntime/ScriptExceptionTestSupport.h"
#include "Platform/ScriptRuntime/ScriptRuntimeTestClasses.h"

using namespace ScriptRuntime;
using namespace TestScripts;
using System::Collections::Generic::Dictionary;
using System::Collections::Generic::List;

namespace TestScripts
{
// OnHit adds and OnOther subtracts, so a call that reaches the wrong method moves the total the
// wrong way instead of passing unnoticed.
class Listener : public Object
{
public:
    void OnHit(int32_t damage) { m_Total += damage; }
    void OnOther(int32_t damage) { m_Total -= damage; }

    // The totals expected in the tests count from zero, so a new Listener has to start with this
    // at zero.
    int32_t m_Total;
    Ref<Listener> m_Peer;
    Event<int32_t> m_Hit;
};
}

namespace TestScripts
{
// Listed only by the test of item arrays made by element class.
class ListedItem : public Object
{
};
}

NUVRO_SCRIPT_CLASS(ListedItem, Object, "Tests.dll", "Tests", "ListedItem") {}

// m_Hit is not registered as a field, so this function is what shows the event's targets to the
// collector. Without it a cycle that runs through the event would not be seen as one.
static void TraverseListener(Object* object, ReferenceVisitor& visitor)
{
    static_cast<Listener*>(object)->m_Hit.VisitReferences(visitor);
}

NUVRO_SCRIPT_CLASS(Listener, Object, "Tests.dll", "Tests", "Listener")
{
    c.Field("m_Total", &Listener::m_Total);
    c.Field("m_Peer", &Listener::m_Peer);
    c.Traverse(&TraverseListener);
}

namespace
{
// Shared by the whole process, so a test that reads it must reset it first, as the event test
// does.
int32_t s_StaticTotal = 0;
void StaticHit(int32_t damage)
{
    s_StaticTotal += damage;
}
}

TEST_F(ScriptRuntimeTest, DelegatesCompareByTargetAndMethod)
{
    using Handler = Delegate<void(int32_t)>;
    Ref<Listener> first = New<Listener>();
    Ref<Listener> second = New<Listener>();
    EXPECT_TRUE(Handler(first, &Listener::OnHit) == Handler(first, &Listener::OnHit));
    EXPECT_FALSE(Handler(first, &Listener::OnHit) == Handler(second, &Listener::OnHit));
    EXPECT_FALSE(Handler(first, &Listener::OnHit) == Handler(first, &Listener::OnOther));
    EXPECT_TRUE(Handler(&StaticHit) == Handler(&StaticHit));
    EXPECT_FALSE(Handler(&StaticHit) == Handler(first, &Listener::OnHit));
    EXPECT_FALSE(static_cast<bool>(Handler()));
    EXPECT_EQ("System.NullReferenceException", ScriptExceptionRaisedBy([] { Handler()(1); }));
    // A null target for an instance method is refused when the delegate is made; the lambda never
    // calls it.
    EXPECT_EQ("System.NullReferenceException", ScriptExceptionRaisedBy([] { Handler(Ref<Listener>(), &Listener::OnHit); }));
    Handler(first, &Listener::OnHit)(5);
    EXPECT_EQ(5, first->m_Total);
}

TEST_F(ScriptRuntimeTest, EventsAddRemoveAndInvokeInOrder)
{
    Ref<Listener> source = New<Listener>();
    Ref<Listener> a = New<Listener>();
    Ref<Listener> b = New<Listener>();
    s_StaticTotal = 0;
    Event<int32_t>& hit = source->m_Hit;
    hit.Add({a, &Listener::OnHit});
    hit.Add({b, &Listener::OnHit});
    hit.Add({a, &Listener::OnHit});
    hit.Add(&StaticHit);
    // a is subscribed twice and so gets 2 + 2 = 4, while b and the static function get 2 once.
    hit.Invoke(2);
    EXPECT_EQ(4, a->m_Total);
    EXPECT_EQ(2, b->m_Total);
    EXPECT_EQ(2, s_StaticTotal);

    hit.Remove({a, &Listener::OnHit});       // one of the two
    hit.Remove({b, &Listener::OnOther});     // not subscribed: nothing
    hit.Remove(&StaticHit);
    // Left are one entry for a and one for b. The next Invoke(1) takes a from 4 to 5 and b from 2
    // to 3, and the static total stays at 2.
    EXPECT_EQ(2u, hit.Count());
    hit.Invoke(1);
    EXPECT_EQ(5, a->m_Total);
    EXPECT_EQ(3, b->m_Total);
    EXPECT_EQ(2, s_StaticTotal);
}

TEST_F(ScriptRuntimeTest, EventTargetsShownToTheCollectorAreReclaimedInCycles)
{
    {
        Ref<Listener> a = New<Listener>();
        Ref<Listener> b = New<Listener>();
        a->m_Peer = b;                            // a holds b
        b->m_Hit.Add({a, &Listener::OnHit});      // b's event holds a
    }
    // The local references are gone, yet each object is still held by the other, so both live
    // until the collector finds the cycle.
    EXPECT_EQ(2u, Live());
    CollectGarbage();
    EXPECT_EQ(0u, Live());
}

TEST_F(ScriptRuntimeTest, ListsGrowKeepOrderAndCheckIndices)
{
    Ref<List<Ref<Node>>> nodes = New<List<Ref<Node>>>();
    Class* listClass = GetObjectClass(nodes.Get());
    EXPECT_EQ("List`1", listClass->name);
    EXPECT_EQ(FindCorlibClass("System.Collections.Generic", "List`1"), listClass->genericDefinition);
    EXPECT_EQ(ClassOf<Node>(), listClass->genericArguments.at(0));
    // The offset must agree with the one BuildCorlibExtras gives _items in the generic definition.
    EXPECT_EQ(16, FindField(listClass, "_items")->offset);

    std::vector<Ref<Node>> made;
    for (int32_t i = 0; i < 10; ++i)
    {
        made.push_back(New<Node>());
        made.back()->m_Value = i;
        nodes->Add(made.back());
    }
    EXPECT_EQ(10, nodes->Count());
    // Room grows in steps ahead of the count: four items fill a capacity of 4, as the next list
    // test asserts, and ten items leave it at 16.
    EXPECT_EQ(16, nodes->Capacity());
    // Inserting node 9 at the front gives 11 entries with node 9 at both ends. RemoveAt(10) drops
    // the one at the back, and removing node 3 leaves nine.
    nodes->Insert(0, made[9]);
    nodes->RemoveAt(10);
    EXPECT_TRUE(nodes->Remove(made[3]));
    EXPECT_FALSE(nodes->Remove(Ref<Node>(New<Node>())));
    std::vector<int32_t> order;
    for (Ref<Node>& node : *nodes)
        order.push_back(node->m_Value);
    EXPECT_EQ((std::vector<int32_t>{9, 0, 1, 2, 4, 5, 6, 7, 8}), order);
    // Nine items remain, so 8 is the last valid index and 9, equal to the count, is already out of
    // range.
    EXPECT_EQ("System.ArgumentOutOfRangeException", ScriptExceptionRaisedBy([&] { (*nodes)[9]; }));
    EXPECT_EQ("System.ArgumentOutOfRangeException", ScriptExceptionRaisedBy([&] { nodes->Insert(-1, nullptr); }));

    // The vector holds the nodes too, so it must let go first or clearing the list would destroy
    // none of them. The 11 destroyed are the ten listed nodes and the temporary one that Remove
    // did not find.
    made.clear();
    nodes->Clear();
    EXPECT_EQ(0, nodes->Count());
    EXPECT_EQ(11, Node::s_Destroyed) << "a cleared list releases its elements";

    Ref<List<int32_t>> numbers = New<List<int32_t>>();
    numbers->Add(3);
    EXPECT_NE(listClass, GetObjectClass(numbers.Get())) << "one constructed class per argument";
    EXPECT_EQ(0, numbers->IndexOf(3));
}

TEST_F(ScriptRuntimeTest, ListsAddAndInsertTheirOwnItems)
{
    // The value passed is a reference into the list's own items: an add that grows the
    // items, and an insert that shifts them, still store the value the caller named.
    struct Case
    {
        const char* name;
        std::function<void(List<Ref<Node>>&)> act;
        std::vector<int32_t> expected;
    };
    // Each list starts as 0, 1, 2, 3 with no room left. In Insert(0, list[1]) the shift moves item
    // 0 into the slot the argument refers to, so reading the argument after the shift would store
    // 0 where 1 is expected.
    const Case cases[] = {
        {"add of the first item while growing", [](List<Ref<Node>>& list) { list.Add(list[0]); }, {0, 1, 2, 3, 0}},
        {"add of the last item while growing", [](List<Ref<Node>>& list) { list.Add(list[3]); }, {0, 1, 2, 3, 3}},
        {"add with room left", [](List<Ref<Node>>& list) { list.RemoveAt(3); list.Add(list[1]); }, {0, 1, 2, 1}},
        {"insert of an item behind the place", [](List<Ref<Node>>& list) { list.Insert(0, list[1]); }, {1, 0, 1, 2, 3}},
        {"insert of the item at the place", [](List<Ref<Node>>& list) { list.Insert(2, list[2]); }, {0, 1, 2, 2, 3}},
        {"insert at the end of the last item", [](List<Ref<Node>>& list) { list.Insert(4, list[3]); }, {0, 1, 2, 3, 3}},
    };
    for (const Case& testCase : cases)
    {
        Ref<List<Ref<Node>>> nodes = New<List<Ref<Node>>>();
        for (int32_t i = 0; i < 4; ++i)
        {
            Ref<Node> node = New<Node>();
            node->m_Value = i;
            nodes->Add(node);
        }
        // The growing cases prove something only if the list is full at this point, so a different
        // capacity stops the test.
        ASSERT_EQ(4, nodes->Capacity());
        testCase.act(*nodes);
        std::vector<int32_t> values;
        // A null item is recorded as -1, so a lost value shows up as a mismatch in the comparison
        // rather than as a null access.
        for (Ref<Node>& node : *nodes)
            values.push_back(node != nullptr ? node->m_Value : -1);
        EXPECT_EQ(testCase.expected, values) << testCase.name;
    }
}

TEST_F(ScriptRuntimeTest, ItemArraysMadeByElementClassAreOfTheListsArrayType)
{
    // As a reader of stored data fills a list: the list first, then an array made from the
    // element class alone, which the list then indexes as its own array type.
    Ref<List<Ref<ListedItem>>> items = New<List<Ref<ListedItem>>>();
    Ref<ArrayObject> made(AllocateArray(ClassOf<ListedItem>(), 2));
    ASSERT_NE(nullptr, made.Get());
    // dynamic_cast looks at the C++ type the array was built as, so an array that merely has the
    // right element class would not pass.
    EXPECT_NE(nullptr, dynamic_cast<Array<Ref<ListedItem>>*>(made.Get()));
    EXPECT_EQ(0, items->Count());
}

TEST_F(ScriptRuntimeTest, DictionariesKeepInsertionOrderAndCompareStringKeysByText)
{
    Ref<Dictionary<Ref<System::String>, int32_t>> scores = New<Dictionary<Ref<System::String>, int32_t>>();
    const char* names[] = {"zed", "amy", "kim"};
    for (int32_t i = 0; i < 3; ++i)
        scores->Add(System::String::New(names[i]), i);
    EXPECT_TRUE(scores->ContainsKey(System::String::New("amy"))) << "another string with the same text";
    EXPECT_EQ(2, (*scores)[System::String::New("kim")]);
    // Add refuses a key that is present, whereas Set below replaces its value.
    EXPECT_EQ("System.ArgumentException", ScriptExceptionRaisedBy([&] { scores->Add(System::String::New("zed"), 9); }));
    EXPECT_EQ("System.Collections.Generic.KeyNotFoundException", ScriptExceptionRaisedBy([&] { (*scores)[System::String::New("bob")]; }));
    // Replacing the value keeps the key's place: zed stays first, and with amy removed the entries
    // read zed=7, kim=2.
    scores->Set(System::String::New("zed"), 7);
    EXPECT_TRUE(scores->Remove(System::String::New("amy")));
    int32_t value = 0;
    EXPECT_FALSE(scores->TryGetValue(System::String::New("amy"), &value));
    std::vector<std::string> keys;
    for (const auto& entry : scores->Entries())
        keys.push_back(entry.key->ToUtf8() + "=" + std::to_string(entry.value));
    EXPECT_EQ((std::vector<std::string>{"zed=7", "kim=2"}), keys);

    // Values that reference their dictionary form a cycle the collector sees.
    {
        Ref<Dictionary<int32_t, Ref<Node>>> byId = New<Dictionary<int32_t, Ref<Node>>>();
        Ref<Node> node = New<Node>();
        node->m_Other = byId;
        byId->Add(1, node);
    }
    // The dictionary and its string keys count as live objects, so they must be released before
    // zero can be expected.
    scores = nullptr;
    CollectGarbage();
    EXPECT_EQ(0u, Live());
}

TEST_F(ScriptRuntimeTest, StacksAreLastInFirstOutGrowAndRefuseAnEmptyPop)
{
    Ref<System::Collections::Stack> stack = New<System::Collections::Stack>();
    EXPECT_EQ(FindCorlibClass("System.Collections", "Stack"), GetObjectClass(stack.Get()));
    EXPECT_EQ(16, FindField(GetObjectClass(stack.Get()), "_array")->offset);
    EXPECT_EQ("System.InvalidOperationException", ScriptExceptionRaisedBy([&] { stack->Pop(); }));
    EXPECT_EQ("System.InvalidOperationException", ScriptExceptionRaisedBy([&] { stack->Peek(); }));

    std::vector<Ref<Node>> made;
    for (int32_t i = 0; i < 12; ++i)
    {
        made.push_back(New<Node>());
        made.back()->m_Value = i;
        stack->Push(made.back());
    }
    stack->Push(nullptr);
    EXPECT_EQ(13, stack->Count());
    EXPECT_EQ(nullptr, stack->Pop().Get()) << "null is an item like any other";
    EXPECT_TRUE(stack->Contains(made[3]));
    std::vector<int32_t> popped;
    // Peek leaves the item in place, so 11 is recorded here and again by the first Pop.
    popped.push_back(static_cast<Node*>(stack->Peek().Get())->m_Value);
    while (stack->Count() > 0)
        popped.push_back(static_cast<Node*>(stack->Pop().Get())->m_Value);
    EXPECT_EQ((std::vector<int32_t>{11, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0}), popped);
    EXPECT_FALSE(stack->Contains(made[3]));

    // The items are the collector's slots: a stack holding itself is reclaimed.
    made.clear();
    stack->Push(stack);
    // After this the only reference to the stack is the one in its own items.
    stack = nullptr;
    CollectGarbage();
    EXPECT_EQ(0u, Live());
}
