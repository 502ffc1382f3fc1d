/*
 * Checks the order in which a behaviour manager calls its behaviours, and what happens when they
 * are added, disabled or destroyed between passes and in the middle of one. A test behaviour
 * writes its label to a shared log on every call and can then run an action, which is how a test
 * changes the lists from inside a pass. The fixture attaches such behaviours to game objects, runs
 * one pass and hands back the log for comparison with the expected labels. The later tests replace
 * the virtual call with entry runs and start a second pass from within the first.
 */
#include "Runtime/BaseClasses/Behaviour.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/GameObjectTestFixture.h"

namespace
{
// Shared by the behaviours, the entry run and the fixture. Calls append to it; SetUp and Frame
// clear it, and a test that runs a manager directly has to clear it first.
std::vector<std::string> s_Calls;

// Registers its update node with the update manager at its own execution order.
class OrderedBehaviour : public Behaviour
{
public:
    // Each node keeps `this`, which is how a manager gets from a listing back to the behaviour. A
    // node remembers one list and one index, so being listed in two managers takes two nodes.
    OrderedBehaviour(MemLabelId label, int creationMode) : Behaviour(label, creationMode), m_UpdateNode(this), m_FixedNode(this) {}
    const TypeRecord* GetTypeInfo() const override { return GetTypeStatic(); }
    static inline TypeRecord s_Type;
    static const TypeRecord* GetTypeStatic() { return &s_Type; }

    void Update() override
    {
        // Logged before the action, so a behaviour that destroys or disables itself still shows up
        // in the pass that called it.
        s_Calls.push_back(label);
        // The action runs from a local copy because it may set `onUpdate` to null or destroy this
        // behaviour. Either would otherwise destroy the function object while it is executing.
        if (std::function<void()> action = onUpdate)
            action();
    }
    void FixedUpdate() override { s_Calls.push_back("fixed " + label); }
    void RegisterWithManager() override
    {
        // The execution order is read here and nowhere else, so a changed `executionOrder` takes
        // effect only when the behaviour registers again.
        GetBehaviourManager().AddBehaviour(m_UpdateNode, executionOrder);
        GetFixedBehaviourManager().AddBehaviour(m_FixedNode, executionOrder);
    }
    void UnregisterFromManager() override
    {
        // Needs no manager, since the node knows its own list, and does nothing for a node that is
        // not listed.
        m_UpdateNode.RemoveFromList();
        m_FixedNode.RemoveFromList();
    }

    std::string label;
    int executionOrder = kEngineBehaviourExecutionOrder;
    std::function<void()> onUpdate;
    // Destroying the behaviour destroys its nodes, and each node's destructor empties its entry.
    BehaviourListNode m_UpdateNode;
    BehaviourListNode m_FixedNode;
};

class BehaviourTest : public GameObjectTest
{
protected:
    void RegisterMoreTestClasses() override
    {
        // Registered with Behaviour's type as its base and the factory that produces the
        // instances.
        RegisterObjectClass({&OrderedBehaviour::s_Type, Behaviour::GetTypeStatic(), "OrderedBehaviour", "", "Core", 100910, sizeof(OrderedBehaviour),
                             &ProduceObjectOfType<OrderedBehaviour>});
    }
    void SetUp() override
    {
        GameObjectTest::SetUp();
        s_Calls.clear();
        m_Owner = MakeGameObject("owner");
        // A behaviour registers only while its game object is active in hierarchy, so without this
        // the behaviours added to the default owner would never be called.
        m_Owner->SetActive(true);
    }
    // Adds a behaviour to `owner`, or to the shared owner when none is given. On an active owner
    // it comes back registered and pending; on an inactive one it stays unregistered until the
    // owner is activated.
    OrderedBehaviour* AddBehaviour(const char* label, int order, GameObject* owner = nullptr)
    {
        OrderedBehaviour* behaviour = NewObject<OrderedBehaviour>();
        behaviour->label = label;
        // Label and order are set before the component is attached, because attaching to an active
        // owner registers at once and registration reads the order.
        behaviour->executionOrder = order;
        (owner != nullptr ? owner : m_Owner)->AppendComponent(behaviour);
        return behaviour;
    }
    // Runs one pass of the update manager alone and returns a copy of the log, so the result holds
    // the calls of exactly this pass. Fixed updates do not appear in it.
    static std::vector<std::string> Frame()
    {
        s_Calls.clear();
        GetBehaviourManager().Update();
        return s_Calls;
    }
    GameObject* m_Owner = nullptr;
};

// The orders are added as -1, 5, -10, -1 and must run as -10, -1, -1, 5, with the two at -1 in the
// order they were added. The second frame shows that the order holds once nothing is pending any
// more.
TEST_F(BehaviourTest, UpdatesRunInAscendingExecutionOrderThenRegistrationOrder)
{
    AddBehaviour("engine", -1);
    AddBehaviour("late script", 5);
    AddBehaviour("early script", -10);
    AddBehaviour("engine 2", -1);
    EXPECT_EQ(Frame(), (std::vector<std::string>{"early script", "engine", "engine 2", "late script"}));
    EXPECT_EQ(Frame(), (std::vector<std::string>{"early script", "engine", "engine 2", "late script"}));

    s_Calls.clear();
    // The fixed manager keeps lists of its own, filled by the same registrations, so it must
    // arrive at the same order independently of the update passes before it.
    GetFixedBehaviourManager().Update();
    EXPECT_EQ(s_Calls, (std::vector<std::string>{"fixed early script", "fixed engine", "fixed engine 2", "fixed late script"}));
}

TEST_F(BehaviourTest, ChangesDuringAPassTakeEffectAsTheListsPromise)
{
    OrderedBehaviour* first = AddBehaviour("first", -1);
    OrderedBehaviour* later = AddBehaviour("later", 5);
    OrderedBehaviour* sameOrder = AddBehaviour("same order", -1);
    OrderedBehaviour* added = nullptr;
    // Three changes from one call: a removal from an order not yet reached (5), a removal from the
    // order being walked (-1), and an addition at an order (10) that still lies ahead. The
    // removals count at once; the addition waits for the next pass.
    first->onUpdate = [&] {
        later->SetEnabled(false);
        sameOrder->SetEnabled(false);
        added = AddBehaviour("added", 10);
    };
    EXPECT_EQ(Frame(), (std::vector<std::string>{"first"}));

    // Without this the next frame would disable `later` again and add yet another behaviour.
    first->onUpdate = nullptr;
    later->SetEnabled(true);
    EXPECT_EQ(Frame(), (std::vector<std::string>{"first", "later", "added"}));
    ASSERT_NE(added, nullptr);
}

// The pass reads no node after its behaviour is gone: each case destroys behaviours of
// the same order from the first one's update, around the one the pass would call next.
TEST_F(BehaviourTest, BehavioursDestroyedDuringAPassAreNotCalled)
{
    struct Case
    {
        const char* name;
        std::vector<int> destroyed; // indices into a, b, c, d
        // Holds "a" in every case, even where a destroys itself, because the label is logged
        // before the action runs.
        std::vector<std::string> firstFrame;
        std::vector<std::string> nextFrame;
    };
    const Case cases[] = {
        {"the next one", {1}, {"a", "c", "d"}, {"a", "c", "d"}},
        {"the next two", {1, 2}, {"a", "d"}, {"a", "d"}},
        {"itself and the next", {0, 1}, {"a", "c", "d"}, {"c", "d"}},
        {"the last one", {3}, {"a", "b", "c"}, {"a", "b", "c"}},
        {"all of them", {0, 1, 2, 3}, {"a"}, {}},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        std::vector<GameObject*> owners;
        std::vector<OrderedBehaviour*> behaviours;
        // Each behaviour gets a game object of its own, so destroying one owner takes out exactly
        // one behaviour.
        for (const char* label : {"a", "b", "c", "d"})
        {
            owners.push_back(MakeGameObject(label));
            owners.back()->SetActive(true);
            behaviours.push_back(AddBehaviour(label, 0, owners.back()));
        }
        behaviours[0]->onUpdate = [&] {
            for (int index : test.destroyed)
                DestroyGameObject(owners[index]);
        };
        EXPECT_EQ(Frame(), test.firstFrame);
        // If a survived, its action has to go, or the next frame would destroy the same owners a
        // second time. If a was destroyed, the pointer dangles and must not be touched.
        if (std::find(test.destroyed.begin(), test.destroyed.end(), 0) == test.destroyed.end())
            behaviours[0]->onUpdate = nullptr;
        EXPECT_EQ(Frame(), test.nextFrame);
        // Destroys only the owners that are left, so that the next case starts with an empty
        // manager.
        for (size_t i = 0; i < owners.size(); ++i)
            if (std::find(test.destroyed.begin(), test.destroyed.end(), static_cast<int>(i)) == test.destroyed.end())
                DestroyGameObject(owners[i]);
        EXPECT_TRUE(GetBehaviourManager().IsEmpty());
    }
}

// A list longer than the distances the pass loads ahead by: behaviours it has loaded ahead
// of their call, and one past them, still leave the pass when an earlier one takes them out.
TEST_F(BehaviourTest, ALongPassSkipsBehavioursTakenOutAfterItLoadedThemAhead)
{
    struct Case
    {
        const char* name;
        bool destroy;
    };
    const Case cases[] = {
        {"destroyed", true},
        {"disabled", false},
    };
    // Index 3 directly follows the behaviour that acts, 39 is the last of the 40, and the others
    // are spread between them.
    const std::vector<size_t> leaving = {3, 10, 18, 30, 39};
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        std::vector<GameObject*> owners;
        std::vector<OrderedBehaviour*> behaviours;
        std::vector<std::string> expected;
        std::vector<std::string> labels;
        for (size_t i = 0; i < 40; ++i)
            labels.push_back(std::to_string(i));
        for (size_t i = 0; i < labels.size(); ++i)
        {
            owners.push_back(MakeGameObject(labels[i].c_str()));
            owners.back()->SetActive(true);
            behaviours.push_back(AddBehaviour(labels[i].c_str(), 0, owners.back()));
            if (std::find(leaving.begin(), leaving.end(), i) == leaving.end())
                expected.push_back(labels[i]);
        }
        // Behaviour 2 acts after 0 and 1 were called, so all five leaving ones are still ahead of
        // the walk and none of them may appear in the log.
        behaviours[2]->onUpdate = [&] {
            for (size_t index : leaving)
            {
                if (test.destroy)
                    DestroyGameObject(owners[index]);
                else
                    behaviours[index]->SetEnabled(false);
            }
        };
        // Both frames expect the same 35 labels, by different ways: the first steps over emptied
        // entries, the second walks an array whose gaps were closed beforehand.
        EXPECT_EQ(Frame(), expected);
        behaviours[2]->onUpdate = nullptr;
        EXPECT_EQ(Frame(), expected);
        // Disabled behaviours still have their owners, so that case destroys all 40; the other
        // destroys the 35 that remain.
        for (size_t i = 0; i < owners.size(); ++i)
            if (!test.destroy || std::find(leaving.begin(), leaving.end(), i) == leaving.end())
                DestroyGameObject(owners[i]);
        EXPECT_TRUE(GetBehaviourManager().IsEmpty());
    }
}

// Order 5 comes after -5 within the same pass, yet `later` must not run in it: enabling puts it on
// the pending list, which is integrated only when a pass starts.
TEST_F(BehaviourTest, ABehaviourEnabledDuringAnUpdateRunsFromTheNextFrame)
{
    OrderedBehaviour* early = AddBehaviour("early", -5);
    OrderedBehaviour* later = AddBehaviour("later", 5);
    later->SetEnabled(false);
    early->onUpdate = [later] { later->SetEnabled(true); };
    EXPECT_EQ(Frame(), (std::vector<std::string>{"early"}));
    early->onUpdate = nullptr;
    EXPECT_EQ(Frame(), (std::vector<std::string>{"early", "later"}));
}

// Disabling empties a's entry and enabling appends a new one to the pending list. The first frame
// therefore calls a once, and the next closes the gap and places a behind b.
TEST_F(BehaviourTest, ABehaviourThatReaddsItselfMovesToTheEndOfItsOrder)
{
    OrderedBehaviour* a = AddBehaviour("a", 0);
    AddBehaviour("b", 0);
    a->onUpdate = [a] {
        a->SetEnabled(false);
        a->SetEnabled(true);
    };
    EXPECT_EQ(Frame(), (std::vector<std::string>{"a", "b"}));
    a->onUpdate = nullptr;
    EXPECT_EQ(Frame(), (std::vector<std::string>{"b", "a"}));
}

TEST_F(BehaviourTest, RegistrationFollowsEnabledAndActiveInHierarchy)
{
    GameObject* inactive = MakeGameObject("inactive");
    OrderedBehaviour* behaviour = AddBehaviour("b", 0, inactive);
    EXPECT_FALSE(behaviour->IsRegistered());

    // Switching off and on under an inactive owner changes the enabled state but must not
    // register; activating the owner does that.
    behaviour->SetEnabled(false);
    behaviour->SetEnabled(true);
    EXPECT_TRUE(behaviour->GetEnabled());
    EXPECT_FALSE(behaviour->IsRegistered());

    inactive->SetActive(true);
    EXPECT_TRUE(behaviour->IsRegistered());
    EXPECT_EQ(Frame(), (std::vector<std::string>{"b"}));

    // Enabling again changes nothing: still listed once.
    behaviour->SetEnabled(true);
    EXPECT_EQ(Frame(), (std::vector<std::string>{"b"}));

    inactive->SetActive(false);
    EXPECT_FALSE(behaviour->IsRegistered());
    EXPECT_TRUE(Frame().empty());
}

TEST_F(BehaviourTest, LoadingRegistersOnlyEnabledBehaviours)
{
    for (bool enabled : {true, false})
    {
        SCOPED_TRACE(enabled);
        OrderedBehaviour* behaviour = NewObject<OrderedBehaviour>();
        behaviour->label = "loaded";
        // Sets the state without registering, as loading does, so the registration checked below
        // can only come from OnLoaded.
        behaviour->SetEnabledInternal(enabled);
        m_Owner->AttachComponentNoNotify(behaviour);
        behaviour->OnLoaded(kDefaultAwakeFromLoad);
        EXPECT_EQ(behaviour->IsRegistered(), enabled);
        EXPECT_EQ(Frame().size(), enabled ? 1u : 0u);
        // Deactivation takes the first round's behaviour out of the lists; otherwise it would be
        // called in the second round, which expects an empty frame.
        behaviour->OnDeactivate(kWillDestroySingleComponentDeactivate);
        EXPECT_FALSE(behaviour->IsRegistered());
    }
}

TEST_F(BehaviourTest, ADestroyedBehaviourLeavesNoListEntry)
{
    OrderedBehaviour* doomed = AddBehaviour("doomed", 0);
    AddBehaviour("kept", 0);
    // Takes both behaviours with it, and `m_Owner` is dangling afterwards, so nothing more may be
    // added to it in this test.
    DestroyGameObject(m_Owner);
    EXPECT_TRUE(GetBehaviourManager().IsEmpty());
    EXPECT_TRUE(Frame().empty());
    (void)doomed;
}
} // namespace

// Behaviours leave the pass's array in any order between passes and during them; every
// later removal must still take out its own behaviour, whatever the gaps closed before.
TEST_F(BehaviourTest, BehavioursLeavingBetweenPassesTakeOutOnlyThemselves)
{
    struct Case
    {
        const char* name;
        // Element i is disabled right before pass i, and `passes[i]` is what that pass must call.
        std::vector<std::vector<int>> disabledBeforeEachPass; // indices into a..f
        std::vector<std::vector<std::string>> passes;
    };
    // In "two apart, then the one between", disabling b and e and closing their gaps moves c from
    // index 2 to 1 and d from 3 to 2. Disabling c must then empty index 1: a node still holding
    // index 2 would take out d instead.
    const Case cases[] = {
        {"one in the middle, then one behind it", {{1}, {3}}, {{"a", "c", "d", "e", "f"}, {"a", "c", "e", "f"}}},
        {"the first, then the last", {{0}, {5}}, {{"b", "c", "d", "e", "f"}, {"b", "c", "d", "e"}}},
        {"two apart, then the one between", {{1, 4}, {2}, {3}}, {{"a", "c", "d", "f"}, {"a", "d", "f"}, {"a", "f"}}},
        {"all but one, one by one", {{0}, {1}, {2}, {3}, {4}}, {{"b", "c", "d", "e", "f"}, {"c", "d", "e", "f"}, {"d", "e", "f"}, {"e", "f"}, {"f"}}},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        std::vector<OrderedBehaviour*> behaviours;
        for (const char* label : {"a", "b", "c", "d", "e", "f"})
            behaviours.push_back(AddBehaviour(label, 0));
        // This pass moves the six from the pending list to the active one, so the removals that
        // follow hit the active array.
        EXPECT_EQ(Frame().size(), 6u);
        for (size_t pass = 0; pass < test.passes.size(); ++pass)
        {
            for (int index : test.disabledBeforeEachPass[pass])
                behaviours[index]->SetEnabled(false);
            EXPECT_EQ(Frame(), test.passes[pass]) << "pass " << pass;
        }
        // Some of these are disabled already, for which this changes nothing. The rest must go so
        // that the next case starts empty.
        for (OrderedBehaviour* behaviour : behaviours)
            behaviour->SetEnabled(false);
        EXPECT_TRUE(GetBehaviourManager().IsEmpty());
        EXPECT_TRUE(Frame().empty());
    }
}

TEST_F(BehaviourTest, ABehaviourAddedAndRemovedBeforeItsFirstPassIsNeverCalled)
{
    OrderedBehaviour* kept = AddBehaviour("kept", 0);
    OrderedBehaviour* brief = AddBehaviour("brief", 0);
    // Here the node leaves the pending list, before any pass has seen it.
    brief->SetEnabled(false);
    EXPECT_EQ(Frame(), (std::vector<std::string>{"kept"}));
    kept->SetEnabled(false);
    // No pass has run since `kept` left, so its emptied entry has not been closed by one; the
    // manager must count as empty all the same.
    EXPECT_TRUE(GetBehaviourManager().IsEmpty());
    brief->SetEnabled(true);
    // A behaviour that is only pending already makes the manager non-empty.
    EXPECT_FALSE(GetBehaviourManager().IsEmpty());
    EXPECT_EQ(Frame(), (std::vector<std::string>{"brief"}));
}

// A behaviour that leaves and comes back while the pass still has behaviours to call
// after it keeps each of them once, and comes back at the end of its order.
TEST_F(BehaviourTest, ABehaviourRemovedAndReaddedByAnotherDuringThePassRunsOnceFromTheNextPass)
{
    OrderedBehaviour* a = AddBehaviour("a", 0);
    OrderedBehaviour* b = AddBehaviour("b", 0);
    AddBehaviour("c", 0);
    a->onUpdate = [b] {
        b->SetEnabled(false);
        b->SetEnabled(true);
    };
    EXPECT_EQ(Frame(), (std::vector<std::string>{"a", "c"}));
    a->onUpdate = nullptr;
    EXPECT_EQ(Frame(), (std::vector<std::string>{"a", "c", "b"}));
    // A further pass with nothing pending shows that b is listed once and keeps its new place.
    EXPECT_EQ(Frame(), (std::vector<std::string>{"a", "c", "b"}));
}

namespace
{
// An entry run that notes its word and each behaviour it takes, then runs the behaviour's
// update action, over the entries after the first that carry it as well.
size_t NoteOwnCalls(const BehaviourCallList& list, size_t index, size_t end)
{
    // The run is compared again before each call, since an earlier action may have emptied the
    // entry, which leaves its run null. `end` stays as the walk gave it, so entries appended
    // meanwhile are not taken.
    for (; index < end && list.entries[index].run == &NoteOwnCalls; ++index)
    {
        // Copied, because the action below may grow the array and leave a reference into it
        // dangling.
        const BehaviourCallEntry entry = list.entries[index];
        // The cast relies on the tests setting this run only on nodes of OrderedBehaviour.
        OrderedBehaviour& behaviour = static_cast<OrderedBehaviour&>(*list.listings[index].behaviour);
        s_Calls.push_back(std::string(static_cast<const char*>(entry.word)) + " " + behaviour.label);
        if (std::function<void()> action = behaviour.onUpdate)
            action();
    }
    // The first entry carries this run, so the answer is at least one past the index passed in and
    // the walk moves on.
    return index;
}
} // namespace

// A node's own run replaces the manager's virtual call for as long as the node stays
// listed: through the integration of the pending list and the closing of gaps, not into
// a new listing. A run takes the entries after its first that carry it, and the walk goes
// on where it stopped.
TEST_F(BehaviourTest, AnEntryRunReplacesTheVirtualCallWhileItsNodeStaysListed)
{
    typedef std::vector<OrderedBehaviour*> Abc;
    typedef std::vector<std::string> Calls;
    struct Case
    {
        const char* name;
        // Runs while the three are still pending, so a run set here also has to survive the move
        // to the active list. Null means nothing to do.
        std::function<void(Abc&)> beforeFirstPass;
        std::function<void(Abc&)> beforeSecondPass;
        Calls firstPass;
        Calls secondPass;
    };
    // The word is a string literal and so outlives every listing that keeps it. This run does not
    // use the target, which stays null.
    auto setOwn = [](OrderedBehaviour* behaviour) { behaviour->m_UpdateNode.SetEntryRun(&NoteOwnCalls, "own", nullptr); };
    const Case cases[] = {
        {"set while listed", nullptr, [&](Abc& abc) { setOwn(abc[1]); }, {"a", "b", "c"}, {"a", "own b", "c"}},
        {"set before the first pass", [&](Abc& abc) { setOwn(abc[0]); }, nullptr, {"own a", "b", "c"}, {"own a", "b", "c"}},
        {"kept when a gap before it closes", [&](Abc& abc) { setOwn(abc[2]); }, [](Abc& abc) { abc[0]->SetEnabled(false); }, {"a", "b", "own c"}, {"b", "own c"}},
        {"cleared", [&](Abc& abc) { setOwn(abc[0]); }, [](Abc& abc) { abc[0]->m_UpdateNode.SetEntryRun(nullptr, nullptr, nullptr); }, {"own a", "b", "c"}, {"a", "b", "c"}},
        {"not carried into a new listing", [&](Abc& abc) { setOwn(abc[0]); },
         [](Abc& abc) {
             // The new listing differs in two ways: a is called by the manager again, and it comes
             // last.
             abc[0]->SetEnabled(false);
             abc[0]->SetEnabled(true);
         },
         {"own a", "b", "c"}, {"b", "c", "a"}},
        {"ignored while not listed",
         [&](Abc& abc) {
             // Disabled first, so SetEntryRun finds no list and returns. Once enabled again, b
             // runs at the end through the virtual call.
             abc[1]->SetEnabled(false);
             setOwn(abc[1]);
         },
         [](Abc& abc) { abc[1]->SetEnabled(true); }, {"a", "c"}, {"a", "c", "b"}},
        {"set by its behaviour during the pass", [&](Abc& abc) { abc[0]->onUpdate = [&setOwn, a = abc[0]] { setOwn(a); }; }, nullptr, {"a", "b", "c"}, {"own a", "b", "c"}},
        {"set for a later behaviour during the pass", [&](Abc& abc) { abc[0]->onUpdate = [&setOwn, c = abc[2]] { setOwn(c); }; }, nullptr, {"a", "b", "own c"}, {"a", "b", "own c"}},
        {"one run over neighbours, then the virtual call",
         [&](Abc& abc) {
             // The run starts at 0, takes 0 and 1, and answers 2 because c's entry carries no run;
             // the walk then calls c itself.
             setOwn(abc[0]);
             setOwn(abc[1]);
         },
         nullptr, {"own a", "own b", "c"}, {"own a", "own b", "c"}},
        {"a run on both sides of a virtual call",
         [&](Abc& abc) {
             setOwn(abc[0]);
             setOwn(abc[2]);
         },
         nullptr, {"own a", "b", "own c"}, {"own a", "b", "own c"}},
        {"an entry emptied by an earlier call of its run is skipped",
         [&](Abc& abc) {
             // a's action empties entry 1, so the run stops there and answers 1. The walk passes
             // over the empty entry and starts the run anew at 2, which logs "own c".
             for (OrderedBehaviour* behaviour : abc)
                 setOwn(behaviour);
             abc[0]->onUpdate = [b = abc[1]] { b->SetEnabled(false); };
         },
         [](Abc& abc) {
             // Otherwise a would disable b again during the second pass.
             abc[0]->onUpdate = nullptr;
             abc[1]->SetEnabled(true);
         },
         {"own a", "own c"}, {"own a", "own c", "b"}},
        {"forgotten by every manager",
         [&](Abc& abc) {
             setOwn(abc[0]);
             setOwn(abc[2]);
         },
         [](Abc&) { ForgetBehaviourEntryRuns(); }, {"own a", "b", "own c"}, {"a", "b", "c"}},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        // Braces evaluate their elements from left to right, so a, b and c register in that order.
        Abc abc{AddBehaviour("a", 0), AddBehaviour("b", 0), AddBehaviour("c", 0)};
        if (test.beforeFirstPass)
            test.beforeFirstPass(abc);
        EXPECT_EQ(Frame(), test.firstPass);
        if (test.beforeSecondPass)
            test.beforeSecondPass(abc);
        EXPECT_EQ(Frame(), test.secondPass);
        for (OrderedBehaviour* behaviour : abc)
            behaviour->SetEnabled(false);
        EXPECT_TRUE(GetBehaviourManager().IsEmpty());
    }
}

// An update may run a pass of the same manager. The inner pass lists the pending
// behaviours, so the arrays the outer walk reads grow and move under it; the outer walk
// then goes on with the behaviours it started with, reading their entries afresh, with
// the manager's call and with an entry run alike.
TEST_F(BehaviourTest, APassRunFromAnUpdateGrowsTheListUnderTheOuterWalk)
{
    constexpr int kAdded = 40;
    struct Case
    {
        const char* name;
        bool ownRuns; // b and c carry an entry run
    };
    const Case cases[] = {{"manager's calls", false}, {"entry runs", true}};
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        std::vector<OrderedBehaviour*> abc{AddBehaviour("a", 0), AddBehaviour("b", 0), AddBehaviour("c", 0)};
        EXPECT_EQ(Frame(), (std::vector<std::string>{"a", "b", "c"}));
        // Only b and c get the run. a keeps the virtual call, so the inner pass starts from there
        // and the outer walk reaches the runs afterwards.
        if (test.ownRuns)
            for (OrderedBehaviour* behaviour : {abc[1], abc[2]})
                behaviour->m_UpdateNode.SetEntryRun(&NoteOwnCalls, "own", nullptr);
        std::vector<OrderedBehaviour*> added;
        abc[0]->onUpdate = [&] {
            // Cleared before the inner pass, which calls a again; with the action still set, that
            // call would start another pass, and so on without end.
            abc[0]->onUpdate = nullptr;
            for (int i = 0; i < kAdded; ++i)
                added.push_back(AddBehaviour("added", 0));
            GetBehaviourManager().Update();
        };
        const std::string b = test.ownRuns ? "own b" : "b";
        const std::string c = test.ownRuns ? "own c" : "c";
        // The outer pass logs a, and the inner one a, b, c and the 40 added. The outer walk then
        // resumes with b and c and stops at the three entries it started with, which makes 46
        // labels.
        std::vector<std::string> expected{"a", "a", b, c};
        expected.insert(expected.end(), kAdded, "added");
        expected.insert(expected.end(), {b, c});
        EXPECT_EQ(Frame(), expected);
        for (OrderedBehaviour* behaviour : added)
            behaviour->SetEnabled(false);
        for (OrderedBehaviour* behaviour : abc)
            behaviour->SetEnabled(false);
        EXPECT_TRUE(GetBehaviourManager().IsEmpty());
    }
}

// A pass run from an update leaves the gaps of the walk it interrupts open: closing them
// would move the entries the outer walk has still to read to lower indices, so that it
// called some behaviours twice and read past the shortened arrays. The next pass, run on
// its own, closes them.
TEST_F(BehaviourTest, APassRunFromAnUpdateLeavesTheOuterWalksGapsOpen)
{
    typedef std::vector<std::string> Calls;
    struct Case
    {
        const char* name;
        // Either b, which the outer walk has not reached, or a itself, whose call is under way.
        int disabled; // index into a..d, disabled by a's update before the inner pass
        bool ownRuns; // b, c and d carry an entry run
        Calls frame;
        Calls nextFrame;
    };
    // With a disabled, its gap at index 0 stays open, so b, c and d remain at 1, 2 and 3. The
    // inner pass calls them there, and the outer walk, going on from 1, finds them at the same
    // places: a, then b, c, d twice.
    const Case cases[] = {
        {"a gap ahead of the walk", 1, false, {"a", "a", "c", "d", "c", "d"}, {"a", "c", "d"}},
        {"a gap where the walk stands", 0, false, {"a", "b", "c", "d", "b", "c", "d"}, {"b", "c", "d"}},
        {"a gap ahead of the walk, entry runs", 1, true, {"a", "a", "own c", "own d", "own c", "own d"}, {"a", "own c", "own d"}},
        {"a gap where the walk stands, entry runs", 0, true, {"a", "own b", "own c", "own d", "own b", "own c", "own d"}, {"own b", "own c", "own d"}},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        std::vector<OrderedBehaviour*> abcd{AddBehaviour("a", 0), AddBehaviour("b", 0), AddBehaviour("c", 0), AddBehaviour("d", 0)};
        EXPECT_EQ(Frame(), (Calls{"a", "b", "c", "d"}));
        if (test.ownRuns)
            for (size_t i = 1; i < abcd.size(); ++i)
                abcd[i]->m_UpdateNode.SetEntryRun(&NoteOwnCalls, "own", nullptr);
        abcd[0]->onUpdate = [&] {
            abcd[0]->onUpdate = nullptr;
            // Done before the inner pass, so that this pass meets the gap as it starts.
            abcd[test.disabled]->SetEnabled(false);
            GetBehaviourManager().Update();
        };
        EXPECT_EQ(Frame(), test.frame);
        EXPECT_EQ(Frame(), test.nextFrame);
        for (OrderedBehaviour* behaviour : abcd)
            behaviour->SetEnabled(false);
        EXPECT_TRUE(GetBehaviourManager().IsEmpty());
    }
}

// A node keeps a pointer to its list, so a manager that goes first has to clear it. Otherwise a
// later removal, or the node's destructor, would write into a list that no longer exists.
TEST_F(BehaviourTest, NodesForgetAManagerThatGoesBeforeThem)
{
    OrderedBehaviour* behaviour = AddBehaviour("b", 0);
    ASSERT_TRUE(behaviour->m_UpdateNode.IsInList());
    DestroyBehaviourManagers();
    EXPECT_FALSE(behaviour->m_UpdateNode.IsInList());
    EXPECT_FALSE(behaviour->m_FixedNode.IsInList());
    CreateBehaviourManagers();
    // Losing the managers does not switch the behaviour off, and enabling an enabled one changes
    // nothing. It is switched off first so that enabling it lists its nodes in the new managers.
    behaviour->SetEnabled(false);
    behaviour->SetEnabled(true);
    EXPECT_EQ(Frame(), (std::vector<std::string>{"b"}));
}
