// Delivery of UI events to handler components: component order, skipped components,
// bubbling, errors of handlers and of event data.

#include "ScriptApi/UI/EventSystem/EventExecution.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "Platform/ScriptRuntime/ScriptExceptionTestSupport.h"
#include "ScriptApi/UI/EventSystem/PointerEventData.h"
#include "ScriptApi/UI/EventSystem/UIEventTestSupport.h"

namespace
{
using namespace NuvroEngine::UI;
using NuvroEngine::GameObject;
using ScriptRuntime::Ref;

// Events are sent through EventExecution to test handler components, and the outcome is read from
// three places: the returned value, the handlers' log taken with TakeLog, and the host's own log
// of errors. TakeLog also empties the handlers' log, so an expectation covers what was delivered
// since the previous take, and a forgotten take spills into the next check. Later tests change the
// structure between deliveries or from inside a handler, which makes the handler cache drop what
// it remembered. Many of them deliver once before the change, so that remembered entries exist to
// go stale.
class UIEventExecutionTest : public UIEventTestFixture
{
protected:
    Ref<BaseEventData> BaseData() { return ScriptRuntime::New<BaseEventData>(Ref<EventSystem>()); }
    // The temporary from New lives until the end of the full expression, so the object still
    // exists when the base-typed Ref is built from its raw pointer.
    Ref<BaseEventData> PointerData() { return Ref<BaseEventData>(ScriptRuntime::New<PointerEventData>(Ref<EventSystem>()).Get()); }
};

TEST_F(UIEventExecutionTest, EveryKindCallsItsOwnMethod)
{
    Ref<TestEventHandler> handler = NewHandler("H");
    Ref<GameObject> target = handler->gameObject();
    // A move event takes axis data, so neither of the fixture's two helpers fits here.
    Ref<BaseEventData> axis(ScriptRuntime::New<AxisEventData>(Ref<EventSystem>()).Get());
    // The return value tells that a handler was found. Which method ran shows in the log compared
    // below, so a kind wired to the wrong method would still pass these lines and fail there.
    EXPECT_TRUE(EventExecution::Execute<IPointerEnterHandler>(target, PointerData(), EventExecution::pointerEnterHandler()));
    EXPECT_TRUE(EventExecution::Execute<IPointerExitHandler>(target, PointerData(), EventExecution::pointerExitHandler()));
    EXPECT_TRUE(EventExecution::Execute<IPointerClickHandler>(target, PointerData(), EventExecution::pointerClickHandler()));
    EXPECT_TRUE(EventExecution::Execute<ISelectHandler>(target, BaseData(), EventExecution::selectHandler()));
    EXPECT_TRUE(EventExecution::Execute<IDeselectHandler>(target, BaseData(), EventExecution::deselectHandler()));
    EXPECT_TRUE(EventExecution::Execute<IMoveHandler>(target, axis, EventExecution::moveHandler()));
    // Kinds the component does not implement find no handler.
    EXPECT_FALSE(EventExecution::Execute<IDragHandler>(target, PointerData(), EventExecution::dragHandler()));
    // The log below has six lines for eight calls, so the drag and the submit must add nothing to
    // it.
    EXPECT_FALSE(EventExecution::Execute<ISubmitHandler>(target, BaseData(), EventExecution::submitHandler()));
    EXPECT_EQ((std::vector<std::string>{"H: PointerEnter", "H: PointerExit", "H: PointerClick", "H: Select", "H: Deselect", "H: Move"}), TakeLog());

    // A select sent with base event data reaches the handler with that very object.
    Ref<BaseEventData> data = BaseData();
    EventExecution::Execute<ISelectHandler>(target, data, EventExecution::selectHandler());
    // Pointers are compared, not contents: a copy of the data made on the way to the handler would
    // fail here.
    EXPECT_EQ(data.Get(), handler->lastEventData);

    // The seventeen functions are distinct.
    const void* functions[] = {
        reinterpret_cast<const void*>(EventExecution::pointerEnterHandler()),   reinterpret_cast<const void*>(EventExecution::pointerExitHandler()),
        reinterpret_cast<const void*>(EventExecution::pointerDownHandler()),    reinterpret_cast<const void*>(EventExecution::pointerUpHandler()),
        reinterpret_cast<const void*>(EventExecution::pointerClickHandler()),   reinterpret_cast<const void*>(EventExecution::potentialDragHandler()),
        reinterpret_cast<const void*>(EventExecution::beginDragHandler()),      reinterpret_cast<const void*>(EventExecution::dragHandler()),
        reinterpret_cast<const void*>(EventExecution::endDragHandler()),        reinterpret_cast<const void*>(EventExecution::dropHandler()),
        reinterpret_cast<const void*>(EventExecution::scrollHandler()),         reinterpret_cast<const void*>(EventExecution::updateSelectedHandler()),
        reinterpret_cast<const void*>(EventExecution::selectHandler()),         reinterpret_cast<const void*>(EventExecution::deselectHandler()),
        reinterpret_cast<const void*>(EventExecution::moveHandler()),           reinterpret_cast<const void*>(EventExecution::submitHandler()),
        reinterpret_cast<const void*>(EventExecution::cancelHandler()),
    };
    // Each unordered pair is compared once, 17 * 16 / 2 = 136 comparisons. This also covers kinds
    // that no call above delivers, such as drop or scroll, where a function returned under two
    // names would otherwise go unseen.
    for (size_t i = 0; i < std::size(functions); ++i)
        for (size_t j = i + 1; j < std::size(functions); ++j)
            EXPECT_NE(functions[i], functions[j]) << i << " " << j;
}

TEST_F(UIEventExecutionTest, HandlersRunInComponentOrderAndOnlyActiveBehavioursCount)
{
    Ref<GameObject> target = host->NewGameObject();
    // Order of adding is the expected order of delivery, so moving one of these AddComponent calls
    // changes the expected log.
    Ref<TestEventHandler> first = host->AddComponent<TestEventHandler>(target.Get());
    first->label = "first";
    Ref<TestPlainClickHandler> plain = host->AddComponent<TestPlainClickHandler>(target.Get());
    plain->label = "plain";
    // The disabled component sits between two enabled ones, so the test tells skipping it from
    // ending the walk at it: "last" must still be called.
    Ref<TestEventHandler> disabled = host->AddComponent<TestEventHandler>(target.Get());
    disabled->label = "disabled";
    host->SetEnabled(disabled.Get(), false);
    Ref<TestEventHandler> last = host->AddComponent<TestEventHandler>(target.Get());
    last->label = "last";

    EXPECT_TRUE(EventExecution::Execute<IPointerClickHandler>(target, PointerData(), EventExecution::pointerClickHandler()));
    EXPECT_EQ((std::vector<std::string>{"first: PointerClick", "plain: PointerClick", "last: PointerClick"}), TakeLog());
    EXPECT_TRUE(EventExecution::CanHandleEvent<IPointerClickHandler>(target.Get()));

    // An inactive object, a destroyed one and none have no handlers.
    host->SetActive(target.Get(), false);
    EXPECT_FALSE(EventExecution::Execute<IPointerClickHandler>(target, PointerData(), EventExecution::pointerClickHandler()));
    EXPECT_FALSE(EventExecution::CanHandleEvent<IPointerClickHandler>(target.Get()));
    // Activated again so that the remaining refusals come from the empty Ref and the destroyed
    // object, not from the object still being inactive.
    host->SetActive(target.Get(), true);
    EXPECT_FALSE(EventExecution::Execute<IPointerClickHandler>(Ref<GameObject>(), PointerData(), EventExecution::pointerClickHandler()));
    host->Destroy(target.Get());
    // The Ref is still set and names the destroyed object, which makes this a different case from
    // the empty Ref two lines up.
    EXPECT_FALSE(EventExecution::Execute<IPointerClickHandler>(target, PointerData(), EventExecution::pointerClickHandler()));
    EXPECT_TRUE(TakeLog().empty());
    // The target is already destroyed here, yet the missing list must still raise: an object
    // without handlers does not excuse a null list.
    EXPECT_EQ("System.ArgumentException", ScriptRuntime::ScriptExceptionRaisedBy([&] { EventExecution::GetEventList<IPointerClickHandler>(target.Get(), nullptr); }));
}

TEST_F(UIEventExecutionTest, ErrorsOfHandlersAndOfEventDataAreLoggedPerHandler)
{
    Ref<GameObject> target = host->NewGameObject();
    Ref<TestEventHandler> throwing = host->AddComponent<TestEventHandler>(target.Get());
    throwing->label = "throwing";
    // The reaction runs after the handler has written its log line, which is why "throwing:
    // PointerClick" is expected although the call ends in an exception.
    throwing->reaction = [](const std::string&) { ScriptRuntime::RaiseCorlibException("System", "InvalidOperationException", "handler failed"); };
    Ref<TestEventHandler> next = host->AddComponent<TestEventHandler>(target.Get());
    next->label = "next";

    // Still true with a throwing handler. The exception must neither reach this caller nor keep
    // "next" from its call.
    EXPECT_TRUE(EventExecution::Execute<IPointerClickHandler>(target, PointerData(), EventExecution::pointerClickHandler()));
    EXPECT_EQ((std::vector<std::string>{"throwing: PointerClick", "next: PointerClick"}), TakeLog());
    // The host's log is separate from the one TakeLog returns: errors go here, handler calls go
    // there.
    EXPECT_EQ((std::vector<std::string>{"exception: System.InvalidOperationException handler failed"}), host->log);

    // A click with plain base data reaches no handler method and logs one error per handler.
    host->log.clear();
    // True although no handler method runs, because the result tells whether handlers were found,
    // not whether they succeeded.
    EXPECT_TRUE(EventExecution::Execute<IPointerClickHandler>(target, BaseData(), EventExecution::pointerClickHandler()));
    EXPECT_TRUE(TakeLog().empty());
    // Asserted before the loop, since with an empty log the loop would check nothing and pass.
    ASSERT_EQ(2u, host->log.size());
    for (const std::string& line : host->log)
        EXPECT_EQ("exception: System.ArgumentException Invalid type: NuvroEngine.UI.BaseEventData passed to event expecting NuvroEngine.UI.PointerEventData", line);
}

TEST_F(UIEventExecutionTest, BubblingStopsAtTheFirstHandlingObject)
{
    Ref<TestEventHandler> grandparent = NewHandler("grandparent");
    // The second argument is the parent object, giving the chain grandparent, parent, child,
    // grandchild. The two lowest have no handlers.
    Ref<TestEventHandler> parent = NewHandler("parent", grandparent->gameObject().Get());
    Ref<GameObject> child = host->NewGameObject(parent->gameObject().Get());
    Ref<GameObject> grandchild = host->NewGameObject(child.Get());

    // The walk passes grandchild and child, finds parent and ends there. Grandparent handles
    // clicks too, so its absence from the log proves the stop.
    EXPECT_EQ(parent->gameObject().Get(), EventExecution::ExecuteHierarchy<IPointerClickHandler>(grandchild, PointerData(), EventExecution::pointerClickHandler()).Get());
    EXPECT_EQ((std::vector<std::string>{"parent: PointerClick"}), TakeLog());
    // Finds the same object as the delivery above but calls no handler, as the empty log on the
    // next line shows.
    EXPECT_EQ(parent->gameObject().Get(), EventExecution::GetEventHandler<IPointerClickHandler>(grandchild).Get());
    EXPECT_TRUE(TakeLog().empty());

    Ref<EventExecution::TransformList> chain = ScriptRuntime::New<EventExecution::TransformList>();
    EventExecution::GetEventChain(grandchild, chain.Get());
    // The chain runs from the object itself up to the top: grandchild, child, parent, grandparent.
    // The assertion keeps the indexing below within the list.
    ASSERT_EQ(4, chain->Count());
    EXPECT_EQ(grandchild->transform().Get(), (*chain.Get())[0].Get());
    EXPECT_EQ(grandparent->transform().Get(), (*chain.Get())[3].Get());
    // The list still holds four entries from the previous call, so a count of 0 shows that it is
    // emptied even when there is no object to start from.
    EventExecution::GetEventChain(Ref<GameObject>(), chain.Get());
    EXPECT_EQ(0, chain->Count());

    EXPECT_EQ(nullptr, EventExecution::ExecuteHierarchy<IPointerClickHandler>(Ref<GameObject>(), PointerData(), EventExecution::pointerClickHandler()).Get());
    // No object in the chain handles a drop, so the walk runs past the top and yields none instead
    // of the last object visited.
    EXPECT_EQ(nullptr, EventExecution::ExecuteHierarchy<IDropHandler>(grandchild, PointerData(), EventExecution::dropHandler()).Get());
    EXPECT_EQ(nullptr, EventExecution::GetEventHandler<IDropHandler>(grandchild).Get());
    EXPECT_TRUE(TakeLog().empty());
}

TEST_F(UIEventExecutionTest, AHierarchyDispatchInsideAHandlerDoesNotDisturbTheOuterOne)
{
    // The outer dispatch walks child, then parent; the child's handler of another kind
    // is not hit, the parent's exit handler dispatches up another hierarchy.
    Ref<TestEventHandler> other = NewHandler("other");
    // This leaf has no handler of its own, so the inner dispatch has to walk upwards as well while
    // the outer one is still under way.
    Ref<GameObject> otherLeaf = host->NewGameObject(other->gameObject().Get());
    Ref<TestEventHandler> parent = NewHandler("parent");
    Ref<GameObject> child = host->NewGameObject(parent->gameObject().Get());
    Ref<TestPlainClickHandler> childClick = host->AddComponent<TestPlainClickHandler>(child.Get());
    childClick->label = "child";
    host->SetEnabled(parent.Get(), true);
    // The reaction is called with the name of the event kind, and the check limits the inner
    // dispatch to the exit event.
    parent->reaction = [&](const std::string& kind) {
        if (kind == "PointerExit")
            EventExecution::ExecuteHierarchy<IPointerClickHandler>(otherLeaf, PointerData(), EventExecution::pointerClickHandler());
    };
    // The outer result must be parent, not other: state shared by the two walks would let the
    // inner one overwrite it.
    EXPECT_EQ(parent->gameObject().Get(), EventExecution::ExecuteHierarchy<IPointerExitHandler>(child, PointerData(), EventExecution::pointerExitHandler()).Get());
    EXPECT_EQ((std::vector<std::string>{"parent: PointerExit", "other: PointerClick"}), TakeLog());
}
TEST_F(UIEventExecutionTest, ADeliveryAfterAStructureChangeSeesItAtOnce)
{
    // One hierarchy per case: top, middle and leaf in a line, and elsewhere as a separate root to
    // move the leaf to. The Refs let a case still name an object after destroying it.
    struct Scene
    {
        Ref<TestEventHandler> top;
        Ref<TestEventHandler> middle;
        Ref<GameObject> middleObject;
        Ref<GameObject> leaf;
        Ref<TestEventHandler> elsewhere;
    };
    // A change to the scene, and the label of the handler that a click sent up from the leaf must
    // reach afterwards.
    struct Case
    {
        const char* change;
        std::function<void(FakeUIHost&, Scene&)> make;
        const char* reached;
    };
    // "none" is the control, where the remembered entries stay valid. For "deactivated" and
    // "destroyed" the expected handler is top, so the walk from the leaf must go on through the
    // middle object although that object no longer handles anything.
    const Case cases[] = {
        {"none", [](FakeUIHost&, Scene&) {}, "middle"},
        {"a handler added", [](FakeUIHost& host, Scene& s) { host.AddComponent<TestEventHandler>(s.leaf.Get())->label = "leaf"; }, "leaf"},
        {"a handler removed", [](FakeUIHost& host, Scene& s) { host.Destroy(s.middle.Get()); }, "top"},
        {"a handler disabled", [](FakeUIHost& host, Scene& s) { host.SetEnabled(s.middle.Get(), false); }, "top"},
        {"re-parented", [](FakeUIHost& host, Scene& s) { host.SetParent(s.leaf.Get(), s.elsewhere->gameObject().Get()); }, "elsewhere"},
        {"deactivated", [](FakeUIHost& host, Scene& s) { host.SetActive(s.middleObject.Get(), false); }, "top"},
        {"destroyed", [](FakeUIHost& host, Scene& s) { host.Destroy(s.middleObject.Get()); }, "top"},
    };
    for (const Case& each : cases)
    {
        SCOPED_TRACE(each.change);
        Scene scene;
        scene.top = NewHandler("top");
        scene.middle = NewHandler("middle", scene.top->gameObject().Get());
        scene.middleObject = scene.middle->gameObject();
        scene.leaf = host->NewGameObject(scene.middleObject.Get());
        scene.elsewhere = NewHandler("elsewhere");
        // This delivery and the next one go out before the change, so that handlers are already
        // remembered for the old structure. Without them the first lookup would come after the
        // change and could not be stale.
        EventExecution::ExecuteHierarchy<IPointerClickHandler>(scene.leaf, PointerData(), EventExecution::pointerClickHandler());
        EXPECT_TRUE(EventExecution::Execute<IPointerClickHandler>(scene.middleObject, PointerData(), EventExecution::pointerClickHandler()));
        ASSERT_EQ((std::vector<std::string>{"middle: PointerClick", "middle: PointerClick"}), TakeLog());

        each.make(*host, scene);
        Ref<GameObject> reached = EventExecution::ExecuteHierarchy<IPointerClickHandler>(scene.leaf, PointerData(), EventExecution::pointerClickHandler());
        EXPECT_EQ((std::vector<std::string>{std::string(each.reached) + ": PointerClick"}), TakeLog());
        // Both sides are flags: the leaf must be returned in the one case that adds a handler to
        // it, and must not be returned in the others.
        EXPECT_EQ(std::string(each.reached) == "leaf", reached.Get() == scene.leaf.Get());
        // The middle object itself answers as the change left it.
        const bool middleHandles = std::string(each.change) == "none" || std::string(each.change) == "a handler added" || std::string(each.change) == "re-parented";
        // Re-parenting moves just the leaf, so the middle object keeps its handler and still
        // answers. Removing, disabling, deactivating or destroying leaves it with none.
        EXPECT_EQ(middleHandles, EventExecution::Execute<IPointerClickHandler>(scene.middleObject, PointerData(), EventExecution::pointerClickHandler()));
        // Where middle still handles clicks, the call above logged a line. Dropping it keeps the
        // next case's first assertion from seeing it.
        TakeLog();
    }
}

TEST_F(UIEventExecutionTest, AHandlerThatChangesTheStructureLeavesTheDeliveryUnderWayWhole)
{
    Ref<GameObject> target = host->NewGameObject();
    Ref<TestEventHandler> first = host->AddComponent<TestEventHandler>(target.Get());
    first->label = "first";
    Ref<TestEventHandler> second = host->AddComponent<TestEventHandler>(target.Get());
    second->label = "second";
    Ref<GameObject> leaf = host->NewGameObject(target.Get());
    // Makes the handlers known before the reaction is set, so the delivery under test starts from
    // a remembered entry.
    EventExecution::ExecuteHierarchy<IPointerClickHandler>(leaf, PointerData(), EventExecution::pointerClickHandler());
    TakeLog();

    // The first handler disables the second and sends a click again: the inner delivery
    // finds the handlers again, the outer one still calls the handlers it found.
    bool sent = false;
    first->reaction = [&](const std::string&) {
        // exchange returns the old value, so the body runs on the first call alone. The click sent
        // from inside reaches this same handler again, and without the guard it would recurse
        // without end.
        if (std::exchange(sent, true))
            return;
        // Disabling moves the engine's structure count, so the inner delivery renews the table.
        // With more than one delivery under way, Renew moves the entries to the retired list
        // instead of freeing them, which keeps the outer delivery's list of handlers alive.
        host->SetEnabled(second.Get(), false);
        EventExecution::ExecuteHierarchy<IPointerClickHandler>(leaf, PointerData(), EventExecution::pointerClickHandler());
    };
    EXPECT_EQ(target.Get(), EventExecution::ExecuteHierarchy<IPointerClickHandler>(leaf, PointerData(), EventExecution::pointerClickHandler()).Get());
    // The outer delivery calls first, the inner one calls first again and skips the disabled
    // second, then the outer one goes on to second because it had found it before the change.
    EXPECT_EQ((std::vector<std::string>{"first: PointerClick", "first: PointerClick", "second: PointerClick"}), TakeLog());

    // Once the outer delivery has ended, a new one sees the change and leaves second out. The
    // guard is still set, so first sends no further click.
    EXPECT_TRUE(EventExecution::Execute<IPointerClickHandler>(target, PointerData(), EventExecution::pointerClickHandler()));
    EXPECT_EQ((std::vector<std::string>{"first: PointerClick"}), TakeLog());
}
} // namespace

TEST_F(UIEventExecutionTest, EachOfManyObjectsReachesItsOwnHandlersAcrossStructureChanges)
{
    // Enough objects that the cache's index grows several times over, each with a leaf
    // below it whose hierarchy delivery ends at it.
    constexpr int kObjects = 300;
    // Three parallel lists: the same index names an object, its handler and the leaf below it.
    std::vector<Ref<TestEventHandler>> handlers;
    std::vector<Ref<GameObject>> objects;
    std::vector<Ref<GameObject>> leaves;
    for (int i = 0; i < kObjects; ++i)
    {
        // With one entry per object, a new index starts at 64 slots and doubles when more than
        // half full, at the 33rd, 65th, 129th and 257th entry. The 300 objects alone thus take it
        // to 1024 slots, and each doubling places the earlier entries anew.
        handlers.push_back(NewHandler("h" + std::to_string(i)));
        objects.push_back(handlers.back()->gameObject());
        leaves.push_back(host->NewGameObject(objects.back().Get()));
    }
    const auto deliverToEach = [&](const std::vector<int>& order) {
        std::vector<std::string> expected;
        for (int i : order)
        {
            // The expectation is read from the handler's present state, so the same check serves
            // before and after the handlers are disabled or replaced.
            const bool handles = handlers[static_cast<size_t>(i)] != nullptr && handlers[static_cast<size_t>(i)]->isActiveAndEnabled();
            EXPECT_EQ(handles, EventExecution::Execute<IPointerClickHandler>(objects[static_cast<size_t>(i)], PointerData(), EventExecution::pointerClickHandler()))
                << i;
            Ref<GameObject> reached = EventExecution::ExecuteHierarchy<IPointerClickHandler>(leaves[static_cast<size_t>(i)], PointerData(),
                                                                                             EventExecution::pointerClickHandler());
            // The objects are roots, so when the one above a leaf does not handle the click there
            // is nothing further up and the result is none.
            EXPECT_EQ(handles ? objects[static_cast<size_t>(i)].Get() : nullptr, reached.Get()) << i;
            if (handles)
                expected.insert(expected.end(), 2, handlers[static_cast<size_t>(i)]->label + ": PointerClick");
        }
        // A handling object adds two equal lines, one from the direct delivery and one from its
        // leaf. Comparing the whole list also catches a click that went to another object's
        // handler.
        EXPECT_EQ(expected, TakeLog());
    };
    std::vector<int> forward(kObjects);
    for (int i = 0; i < kObjects; ++i)
        forward[static_cast<size_t>(i)] = i;
    const std::vector<int> backward(forward.rbegin(), forward.rend());
    deliverToEach(forward);
    // Nothing changed since the forward pass, so this one looks up entries that already exist, in
    // a different order from the one they were added in.
    deliverToEach(backward);

    // Every third handler disabled, then every fifth object destroyed and replaced by a
    // new one, whose address may be one the cache has seen before.
    for (int i = 0; i < kObjects; i += 3)
        host->SetEnabled(handlers[static_cast<size_t>(i)].Get(), false);
    // The 100 disabled handlers (0, 3, ... 297) must now refuse both ways, while the other 200
    // keep answering.
    deliverToEach(forward);
    for (int i = 0; i < kObjects; i += 5)
    {
        // Destroyed before the Refs are cleared, because the call needs the pointer they hold.
        host->Destroy(objects[static_cast<size_t>(i)].Get());
        handlers[static_cast<size_t>(i)] = nullptr;
        objects[static_cast<size_t>(i)] = nullptr;
        leaves[static_cast<size_t>(i)] = nullptr;
    }
    // A loop of its own, so that the 60 old objects are destroyed before the first new one is
    // made.
    for (int i = 0; i < kObjects; i += 5)
    {
        // The new handler starts enabled. Index 15, disabled above as a multiple of 3, therefore
        // handles clicks again, while index 3 stays disabled.
        handlers[static_cast<size_t>(i)] = NewHandler("new" + std::to_string(i));
        objects[static_cast<size_t>(i)] = handlers[static_cast<size_t>(i)]->gameObject();
        leaves[static_cast<size_t>(i)] = host->NewGameObject(objects[static_cast<size_t>(i)].Get());
    }
    // Backward first this time, so the entries are built anew in reverse order, and the forward
    // pass then finds them.
    deliverToEach(backward);
    deliverToEach(forward);
}
