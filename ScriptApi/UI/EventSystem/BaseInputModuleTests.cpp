// The input module and raycaster bases and the pointer record: move directions, the
// hover walk, the input source, the raycaster registry.

#include "ScriptApi/UI/EventSystem/BaseInputModule.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Platform/ScriptRuntime/ScriptExceptionTestSupport.h"
#include "Platform/ScriptRuntime/ScriptMetadata.h"
#include "ScriptApi/CoreModule/Camera.h"
#include "ScriptApi/UI/EventSystem/PointerEventData.h"
#include "ScriptApi/UI/EventSystem/UIEventTestSupport.h"

namespace
{
using namespace NuvroEngine::UI;
using NuvroEngine::GameObject;
using ScriptRuntime::Ref;

// The tests build small object trees through the fixture's host and call OnEnable themselves.
// TakeLog hands over the handler calls recorded so far and empties the log, so each check sees
// only the steps since the last one.
class UIInputModuleTest : public UIEventTestFixture
{
protected:
    // Copies the hovered list into raw pointers, so one comparison checks both which objects are
    // hovered and their order. The pointers hold no references.
    std::vector<GameObject*> Hovered(PointerEventData& data)
    {
        std::vector<GameObject*> hovered;
        for (int32_t i = 0; i < data.m_Hovered->Count(); ++i)
            hovered.push_back((*data.m_Hovered.Get())[i].Get());
        return hovered;
    }
};

TEST_F(UIInputModuleTest, AxisVectorsMapToMoveDirections)
{
    // The dead zone applies to the length of the vector, not to each axis: (0.5, 0.5) has length
    // 0.71 and counts although both parts are below 0.6, while (0.4, 0.4) has length 0.57 and
    // gives None. A length of exactly 0.6 counts too. When both axes are equally strong the
    // vertical one wins, hence Up and Down for the two diagonals.
    const struct
    {
        float x;
        float y;
        MoveDirection expected;
    } cases[] = {
        {0.5f, 0.5f, MoveDirection::Up},   {0.4f, 0.4f, MoveDirection::None}, {-1.0f, 0.2f, MoveDirection::Left}, {0.0f, -1.0f, MoveDirection::Down},
        {0.7f, 0.0f, MoveDirection::Right}, {-0.5f, -0.5f, MoveDirection::Down}, {0.0f, 0.0f, MoveDirection::None}, {0.6f, 0.0f, MoveDirection::Right},
    };
    // The streamed vector names the failing row, as every row shares this one check.
    for (const auto& c : cases)
        EXPECT_EQ(c.expected, BaseInputModule::DetermineMoveDirection(c.x, c.y)) << c.x << ", " << c.y;
    // With a dead zone of zero, even 0.1 is a move; the default of 0.6 would have swallowed it.
    EXPECT_EQ(MoveDirection::Right, BaseInputModule::DetermineMoveDirection(0.1f, 0.0f, 0.0f));
}

TEST_F(UIInputModuleTest, TheHoverWalkStopsAtTheCommonRoot)
{
    // The tree is A, with B below it, and C and D side by side below B. B is therefore the common
    // root of C and D.
    Ref<TestEventHandler> a = NewHandler("A");
    Ref<TestEventHandler> b = NewHandler("B", a->gameObject().Get());
    Ref<TestEventHandler> c = NewHandler("C", b->gameObject().Get());
    Ref<TestEventHandler> d = NewHandler("D", b->gameObject().Get());
    Ref<GameObject> eventSystemObject = host->NewGameObject();
    Ref<EventSystem> system = host->AddComponent<EventSystem>(eventSystemObject.Get());
    Ref<TestInputModule> module = host->AddComponent<TestInputModule>(eventSystemObject.Get());
    module->OnEnable();
    Ref<PointerEventData> data = ScriptRuntime::New<PointerEventData>(system);

    // There is no former target and so no common root: the whole chain enters, up to the top.
    module->UpdatePointerEnter(data, c->gameObject());
    EXPECT_EQ((std::vector<std::string>{"C: PointerEnter", "B: PointerEnter", "A: PointerEnter"}), TakeLog());
    EXPECT_EQ((std::vector<GameObject*>{c->gameObject().Get(), b->gameObject().Get(), a->gameObject().Get()}), Hovered(*data.Get()));

    // The same target again sends nothing, so a pointer resting on an object does not enter it
    // repeatedly.
    module->UpdatePointerEnter(data, c->gameObject());
    EXPECT_TRUE(TakeLog().empty());

    // B and A stay hovered and hear nothing. C leaves the front of the list and D is appended, so
    // the list now reads B, A, D and is no longer child first.
    module->UpdatePointerEnter(data, d->gameObject());
    EXPECT_EQ((std::vector<std::string>{"C: PointerExit", "D: PointerEnter"}), TakeLog());
    EXPECT_EQ((std::vector<GameObject*>{b->gameObject().Get(), a->gameObject().Get(), d->gameObject().Get()}), Hovered(*data.Get()));
    EXPECT_EQ(d->gameObject().Get(), data->pointerEnter().Get());

    // Moving to an ancestor exits only the objects below it.
    module->UpdatePointerEnter(data, b->gameObject());
    EXPECT_EQ((std::vector<std::string>{"D: PointerExit"}), TakeLog());

    // An empty target means the pointer left everything: the objects still in the hovered list
    // exit in list order, and the list ends up empty.
    module->UpdatePointerEnter(data, Ref<GameObject>());
    EXPECT_EQ((std::vector<std::string>{"B: PointerExit", "A: PointerExit"}), TakeLog());
    EXPECT_TRUE(Hovered(*data.Get()).empty());
    EXPECT_EQ(nullptr, data->pointerEnter().Get());

    // A destroyed former target: every hovered object exits, then the new chain enters whole.
    module->UpdatePointerEnter(data, c->gameObject());
    // Drops the three enter calls of the line before, so that the last check holds only what
    // follows the destruction.
    TakeLog();
    // C logs no exit because a destroyed object has no handlers. B and A exit and enter again
    // although they are ancestors of D as well, since the destroyed target offers no common root
    // to stop at.
    host->Destroy(c->gameObject().Get());
    module->UpdatePointerEnter(data, d->gameObject());
    EXPECT_EQ((std::vector<std::string>{"B: PointerExit", "A: PointerExit", "D: PointerEnter", "B: PointerEnter", "A: PointerEnter"}), TakeLog());
}

TEST_F(UIInputModuleTest, TheInputSourceIsTheOverrideOrAnExactBaseInput)
{
    Ref<GameObject> object = host->NewGameObject();
    host->AddComponent<EventSystem>(object.Get());
    Ref<TestInputModule> module = host->AddComponent<TestInputModule>(object.Get());
    module->OnEnable();
    Ref<TestDerivedInput> derived = host->AddComponent<TestDerivedInput>(object.Get());

    // Only a derived input on the object: a new BaseInput is added and kept.
    Ref<BaseInput> added = module->input();
    ASSERT_NE(nullptr, added.Get());
    EXPECT_NE(static_cast<BaseInput*>(derived.Get()), added.Get());
    // Compares the class itself, because a derived input would also pass as a BaseInput.
    EXPECT_EQ(ScriptRuntime::ClassOf<BaseInput>(), ScriptRuntime::GetObjectClass(added.Get()));
    // A second call must find the component added by the first and not add another.
    EXPECT_EQ(added.Get(), module->input().Get());

    module->set_inputOverride(Ref<BaseInput>(derived.Get()));
    EXPECT_EQ(static_cast<BaseInput*>(derived.Get()), module->input().Get());
    module->set_inputOverride(nullptr);

    // Of two exact inputs the first in component order becomes the default.
    Ref<GameObject> other = host->NewGameObject();
    host->AddComponent<EventSystem>(other.Get());
    Ref<TestInputModule> second = host->AddComponent<TestInputModule>(other.Get());
    second->OnEnable();
    // The derived input comes first in component order, so a lookup that accepted subclasses would
    // pick it and fail the check.
    host->AddComponent<TestDerivedInput>(other.Get());
    Ref<BaseInput> firstExact = host->AddComponent<BaseInput>(other.Get());
    host->AddComponent<BaseInput>(other.Get());
    EXPECT_EQ(firstExact.Get(), second->input().Get());
}

TEST_F(UIInputModuleTest, EventDataObjectsAreMadeOnceAndReset)
{
    Ref<GameObject> object = host->NewGameObject();
    Ref<EventSystem> system = host->AddComponent<EventSystem>(object.Get());
    Ref<TestInputModule> module = host->AddComponent<TestInputModule>(object.Get());
    module->OnEnable();
    EXPECT_EQ(system.Get(), module->eventSystem().Get());

    Ref<AxisEventData> axis = module->GetAxisEventData(-1.0f, 0.2f, 0.6f);
    // Marks the data as used, so the next request has a flag to clear.
    axis->Use();
    Ref<AxisEventData> again = module->GetAxisEventData(0.4f, 0.4f, 0.6f);
    // Both references name one object: whoever keeps the first result sees its values replaced by
    // the second call.
    EXPECT_EQ(axis.Get(), again.Get());
    EXPECT_FALSE(again->used());
    EXPECT_EQ(MoveDirection::None, again->moveDir());
    EXPECT_EQ(0.4f, again->moveVector().x);

    Ref<BaseEventData> base = module->GetBaseEventData();
    base->Use();
    // The call inside this check is also what clears the used flag that the next line reads.
    EXPECT_EQ(base.Get(), module->GetBaseEventData().Get());
    EXPECT_FALSE(base->used());
    // The system has chosen no module yet.
    EXPECT_EQ(nullptr, base->currentInputModule().Get());

    // Data made without an event system refuses to answer.
    Ref<BaseEventData> orphan = ScriptRuntime::New<BaseEventData>(Ref<EventSystem>());
    EXPECT_EQ("System.NullReferenceException", ScriptRuntime::ScriptExceptionRaisedBy([&] { orphan->selectedObject(); }));
}

TEST_F(UIInputModuleTest, ARaycasterIsRegisteredWhileEnabledAndReturnsLast)
{
    Ref<TestRaycaster> first = host->AddComponent<TestRaycaster>(host->NewGameObject().Get());
    Ref<TestRaycaster> second = host->AddComponent<TestRaycaster>(host->NewGameObject().Get());
    first->OnEnable();
    second->OnEnable();
    // Enabling twice must leave one entry, in its first place.
    first->OnEnable();
    // Removes a raycaster that was never enabled, which must leave the list as it is.
    RaycasterRegistry::RemoveRaycaster(Ref<BaseRaycaster>(host->AddComponent<TestRaycaster>(host->NewGameObject().Get()).Get()));
    // Fetches the registry's list anew at each call, so it shows the order at that moment.
    auto order = [] {
        std::vector<BaseRaycaster*> raycasters;
        Ref<RaycasterRegistry::RaycasterList> list = RaycasterRegistry::GetRaycasters();
        for (int32_t i = 0; i < list->Count(); ++i)
            raycasters.push_back((*list.Get())[i].Get());
        return raycasters;
    };
    EXPECT_EQ((std::vector<BaseRaycaster*>{first.Get(), second.Get()}), order());
    first->OnDisable();
    first->OnEnable();
    EXPECT_EQ((std::vector<BaseRaycaster*>{second.Get(), first.Get()}), order());
    // The qualified name bypasses virtual dispatch, so the base class's defaults are checked
    // whatever the test class overrides.
    EXPECT_EQ(INT32_MIN, Ref<BaseRaycaster>(first.Get())->BaseRaycaster::sortOrderPriority());
    EXPECT_EQ(INT32_MIN, Ref<BaseRaycaster>(first.Get())->BaseRaycaster::renderOrderPriority());
}

TEST_F(UIInputModuleTest, PointerPressKeepsTheFormerPressAndCamerasNeedARaycaster)
{
    // Nothing below asks for the selection or the current module, so the data can do without an
    // event system.
    Ref<PointerEventData> data = ScriptRuntime::New<PointerEventData>(Ref<EventSystem>());
    EXPECT_EQ(-1, data->pointerId());
    EXPECT_TRUE(data->useDragThreshold());
    EXPECT_EQ(PointerButton::Left, data->button());
    EXPECT_EQ(0, data->hovered()->Count());

    Ref<GameObject> a = host->NewGameObject();
    data->set_pointerPress(a);
    EXPECT_EQ(nullptr, data->lastPress().Get());
    // Setting the same object again is no new press; otherwise the object would become its own
    // former press here.
    data->set_pointerPress(a);
    EXPECT_EQ(nullptr, data->lastPress().Get());
    data->set_pointerPress(nullptr);
    EXPECT_EQ(a.Get(), data->lastPress().Get());
    EXPECT_EQ(nullptr, data->pointerPress().Get());

    EXPECT_EQ(nullptr, data->enterEventCamera().Get());
    Ref<TestRaycaster> raycaster = host->AddComponent<TestRaycaster>(host->NewGameObject().Get());
    raycaster->camera = NuvroEngine::NewFakeEngineObject<NuvroEngine::Camera>();
    data->m_PointerPressRaycast.module = raycaster;
    EXPECT_EQ(raycaster->camera.Get(), data->pressEventCamera().Get());
    // The raycast record still refers to the raycaster, so the camera getter has to notice that it
    // was destroyed, not merely that a reference is empty.
    host->Destroy(raycaster.Get());
    EXPECT_EQ(nullptr, data->pressEventCamera().Get());

    data->set_delta(NuvroEngine::Vector2{0, 0});
    EXPECT_FALSE(data->IsPointerMoving());
    // Movement on one axis is enough, in either direction. It must not count as scrolling.
    data->set_delta(NuvroEngine::Vector2{0, -1});
    EXPECT_TRUE(data->IsPointerMoving());
    EXPECT_FALSE(data->IsScrolling());
}
} // namespace
