// The event system: which system and module run, the selection, and the order of hits.

#include "ScriptApi/UI/EventSystem/EventSystem.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "Platform/ScriptRuntime/ScriptMetadata.h"
#include "ScriptApi/CoreModule/Camera.h"
#include "ScriptApi/CoreModule/SerializationAttributes.h"
#include "ScriptApi/UI/EventSystem/PointerEventData.h"
#include "ScriptApi/UI/EventSystem/UIEventTestSupport.h"

namespace
{
using namespace NuvroEngine::UI;
using NuvroEngine::GameObject;
using ScriptRuntime::Ref;

// Modules and handlers write lines such as "A: Process" to one shared log. TakeLog hands the lines
// over and empties the log, so each expectation covers only what happened since the previous
// TakeLog.
class UIEventSystemTest : public UIEventTestFixture
{
protected:
    // An enabled event system with the given modules on its game object, in that order.
    Ref<EventSystem> NewEventSystem(const std::vector<std::string>& modules, std::vector<Ref<TestInputModule>>* made = nullptr)
    {
        Ref<GameObject> gameObject = host->NewGameObject();
        // OnEnable is called by hand here and for the modules below. The system is enabled while
        // its game object still has no module, so modules must be picked up later; no test calls
        // RefreshModules itself.
        Ref<EventSystem> system = host->AddComponent<EventSystem>(gameObject.Get());
        system->OnEnable();
        for (const std::string& label : modules)
        {
            Ref<TestInputModule> module = host->AddComponent<TestInputModule>(gameObject.Get());
            module->label = label;
            module->OnEnable();
            // The modules come back in label order, so modules[0] is "A". Tests use this to change
            // supported and wantsToActivate between frames.
            if (made != nullptr)
                made->push_back(module);
        }
        return system;
    }
};

// Enabling order decides who is current. The log is taken only after both Update calls, so a
// single line starting with "B" would show that the second system had worked while it was not
// current.
TEST_F(UIEventSystemTest, OnlyTheFirstEnabledSystemUpdates)
{
    Ref<EventSystem> first = NewEventSystem({"A"});
    Ref<EventSystem> second = NewEventSystem({"B"});
    EXPECT_EQ(first.Get(), EventSystem::current().Get());
    first->Update();
    second->Update();
    EXPECT_EQ((std::vector<std::string>{"A: UpdateModule", "A: ActivateModule"}), TakeLog());

    // Disabling the current system deactivates its running module at once, without waiting for an
    // Update, and the next enabled system becomes current.
    first->OnDisable();
    EXPECT_EQ((std::vector<std::string>{"A: DeactivateModule"}), TakeLog());
    EXPECT_EQ(second.Get(), EventSystem::current().Get());
    // The earlier Update of this system did nothing, so this is its first working frame: B is
    // activated but not yet processed.
    second->Update();
    EXPECT_EQ((std::vector<std::string>{"B: UpdateModule", "B: ActivateModule"}), TakeLog());

    // Setting current to a system that is not enabled does nothing; to an enabled one moves it first.
    EventSystem::set_current(first);
    EXPECT_EQ(second.Get(), EventSystem::current().Get());
    // Enabling again puts the system at the back: the order is now second, first, and second stays
    // current. Only the set_current call below turns it into first, second.
    first->OnEnable();
    EXPECT_EQ(second.Get(), EventSystem::current().Get());
    EventSystem::set_current(first);
    EXPECT_EQ(first.Get(), EventSystem::current().Get());
}

// An Update ticks the modules first, then either switches module or lets the current one process,
// never both in the same frame. The logs below alternate between the two outcomes.
TEST_F(UIEventSystemTest, TheSwitchingFrameProcessesNothing)
{
    std::vector<Ref<TestInputModule>> modules;
    Ref<EventSystem> system = NewEventSystem({"A", "B"}, &modules);
    system->Update();
    // Both modules are willing, and A wins by coming first in component order. B is still ticked,
    // since UpdateModule goes to the listed modules whether or not they are current.
    EXPECT_EQ((std::vector<std::string>{"A: UpdateModule", "B: UpdateModule", "A: ActivateModule"}), TakeLog());
    system->Update();
    EXPECT_EQ((std::vector<std::string>{"A: UpdateModule", "B: UpdateModule", "A: Process"}), TakeLog());

    // The earlier module yields only on frames it does not want to run.
    modules[0]->wantsToActivate = false;
    // The outgoing module is deactivated before the incoming one is activated, so the two are not
    // active together. B has to wait for the next Update to process.
    system->Update();
    EXPECT_EQ((std::vector<std::string>{"A: UpdateModule", "B: UpdateModule", "A: DeactivateModule", "B: ActivateModule"}), TakeLog());
    system->Update();
    EXPECT_EQ((std::vector<std::string>{"A: UpdateModule", "B: UpdateModule", "B: Process"}), TakeLog());
    // B is still willing here, yet A takes over again. Position in the list counts for more than
    // being the current module.
    modules[0]->wantsToActivate = true;
    system->Update();
    EXPECT_EQ((std::vector<std::string>{"A: UpdateModule", "B: UpdateModule", "B: DeactivateModule", "A: ActivateModule"}), TakeLog());
}

TEST_F(UIEventSystemTest, WithoutAWillingModuleTheFirstSupportedOneRuns)
{
    std::vector<Ref<TestInputModule>> modules;
    Ref<EventSystem> system = NewEventSystem({"A", "B"}, &modules);
    // A is both unsupported and unwilling, while B is only unwilling. With no willing module the
    // choice falls back to support alone, so A is passed over although it comes first.
    modules[0]->supported = false;
    modules[0]->wantsToActivate = false;
    modules[1]->wantsToActivate = false;
    system->Update();
    EXPECT_EQ((std::vector<std::string>{"A: UpdateModule", "B: UpdateModule", "B: ActivateModule"}), TakeLog());
    EXPECT_EQ(modules[1].Get(), system->currentInputModule().Get());
    // The fallback choice lasts: B still does not ask to run, but it is current now, so this frame
    // processes instead of choosing again.
    system->Update();
    EXPECT_EQ((std::vector<std::string>{"A: UpdateModule", "B: UpdateModule", "B: Process"}), TakeLog());

    // A disabled module leaves the list at the refresh but stays current until the next choice.
    host->SetEnabled(modules[1].Get(), false);
    modules[1]->OnDisable();
    EXPECT_EQ(1, system->m_SystemInputModules->Count());
    EXPECT_EQ(modules[1].Get(), system->currentInputModule().Get());
}

TEST_F(UIEventSystemTest, SelectionSendsDeselectThenSelectAndRefusesReentry)
{
    Ref<EventSystem> system = NewEventSystem({});
    Ref<TestEventHandler> a = NewHandler("A");
    Ref<TestEventHandler> b = NewHandler("B");
    Ref<TestEventHandler> c = NewHandler("C");
    std::vector<std::string> seen;
    // The shared log shows the order of the events but not the selection at that moment, so each
    // handler also records whom it sees selected. The handler pointer is captured by value because
    // it is a parameter that ends with the call to watch; the rest is captured by reference and
    // lives as long as the test.
    auto watch = [&](TestEventHandler* handler) {
        handler->reaction = [&, handler](const std::string& kind) {
            Ref<GameObject> selected = system->currentSelectedGameObject();
            seen.push_back(handler->label + " " + kind + " sees " + (selected.Get() == a->gameObject().Get() ? "A" : selected.Get() == b->gameObject().Get() ? "B" : "other"));
        };
    };
    watch(a.Get());
    watch(b.Get());

    // This first selection only sets the scene. Its events are dropped from both records so that
    // the change from A to B is checked alone.
    system->SetSelectedGameObject(a->gameObject());
    TakeLog();
    seen.clear();
    system->SetSelectedGameObject(b->gameObject());
    EXPECT_EQ((std::vector<std::string>{"A: Deselect", "B: Select"}), TakeLog());
    // The selection changes between the two events: the deselect handler still finds the old
    // object selected, and the select handler already finds the new one.
    EXPECT_EQ((std::vector<std::string>{"A Deselect sees A", "B Select sees B"}), seen);
    // The select event carries the cached event data.
    EXPECT_EQ(system->cachedEventData().Get(), b->lastEventData);

    // Selecting what is selected sends nothing.
    system->SetSelectedGameObject(b->gameObject());
    EXPECT_TRUE(TakeLog().empty());

    // B selecting C from its select handler is refused with an error, and B stays selected.
    b->reaction = [&](const std::string& kind) {
        if (kind == "Select")
            system->SetSelectedGameObject(c->gameObject());
    };
    // B must be deselected first, because selecting it while it is selected would send nothing and
    // its handler would not run. The deselect event reaches the new reaction too, which ignores it
    // by testing the kind.
    system->SetSelectedGameObject(nullptr);
    TakeLog();
    host->log.clear();
    // The object gets a name so that the message can be checked for the target that was refused,
    // C, and not for B.
    host->names[c->gameObject().Get()] = "C";
    system->SetSelectedGameObject(b->gameObject());
    EXPECT_EQ((std::vector<std::string>{"B: Select"}), TakeLog());
    EXPECT_EQ(b->gameObject().Get(), system->currentSelectedGameObject().Get());
    ASSERT_EQ(1u, host->log.size());
    EXPECT_EQ(0u, host->log[0].rfind("0: ", 0)) << host->log[0];
    EXPECT_NE(std::string::npos, host->log[0].find("C")) << host->log[0];
    // The guard must be released once the outer call ends; if it stayed set, later selections
    // would be refused as well.
    EXPECT_FALSE(system->isSelecting());
}

TEST_F(UIEventSystemTest, DefaultsFormerKeysAndWithdrawnMembers)
{
    Ref<EventSystem> system = NewEventSystem({});
    EXPECT_EQ(10, system->pixelDragThreshold());
    EXPECT_TRUE(system->sendNavigationEvents());
    EXPECT_TRUE(system->isFocused());
    system->OnApplicationFocus(false);
    EXPECT_FALSE(system->isFocused());
    EXPECT_FALSE(system->IsPointerOverGameObject());
    // Both references are alive while they are compared, so equal addresses mean one object is
    // kept and handed out again, not a new one made per call.
    EXPECT_EQ(system->cachedEventData().Get(), system->cachedEventData().Get());

    // Data saved under the old key "m_Selected" can only reach the renamed field while this
    // attribute is registered, so the test looks it up in the field's metadata.
    const ScriptRuntime::Field* field = ScriptRuntime::FindField(ScriptRuntime::ClassOf<EventSystem>(), "m_FirstSelected");
    ASSERT_NE(nullptr, field);
    auto formerNames = ScriptRuntime::GetFieldCustomAttributes(field, ScriptRuntime::ClassOf<NuvroEngine::Serialization::FormerlySerializedAsAttribute>());
    ASSERT_EQ(1u, formerNames.size());
    EXPECT_EQ("m_Selected", static_cast<NuvroEngine::Serialization::FormerlySerializedAsAttribute*>(formerNames[0].Get())->oldName()->ToUtf8());

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    system->SetSelectedGameObject(host->NewGameObject());
    EXPECT_EQ(nullptr, system->lastSelectedGameObject().Get());
#pragma GCC diagnostic pop
}

// Hits of two raycasters; the table names each hit's raycaster (0 or 1) and values.
struct HitCase
{
    const char* what;
    float depth0;
    float depth1;
    int32_t sortOrder0;
    int32_t sortOrder1;
    // The module number picks the raycaster that reports the hit, and with it the camera depth and
    // sort order that apply. The other values are copied into the RaycastResult.
    struct Hit
    {
        int module;
        int32_t sortingLayer;
        int32_t sortingOrder;
        int32_t depth;
        float distance;
        float index;
    } first, second;
    // Which of the two comes first.
    const char* expectedFirst;
};

// Each row tests one key while the keys before it tie. In the first six rows the winner is also
// the farther hit with the greater index, so it can only win if the tested key is compared before
// distance and index. In the first row, camera depth 1 beats 0 although the distances are 100 and
// 1.
TEST_F(UIEventSystemTest, HitsAreOrderedByCameraPrioritiesLayerOrderDepthDistanceAndIndex)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const int32_t none = INT32_MIN;
    // The map goes from layer id to layer value, and the value decides: id 7 has value 5 and goes
    // before id 8 with value 0, although 8 is the greater id.
    host->sortingLayerValues = {{7, 5}, {8, 0}};
    const HitCase cases[] = {
        {"greater camera depth first, whatever the distance", 0, 1, none, none, {0, 0, 0, 0, 1, 0}, {1, 0, 0, 0, 100, 1}, "second"},
        {"greater sort order priority", 0, 0, 3, 2, {1, 0, 0, 0, 1, 0}, {0, 0, 0, 0, 2, 1}, "second"},
        {"the default priority is the lowest", 0, 0, none, 0, {0, 0, 0, 0, 1, 0}, {1, 0, 0, 0, 2, 1}, "second"},
        {"layer value 5 before 0", 0, 0, none, none, {0, 8, 0, 0, 1, 0}, {0, 7, 0, 0, 2, 1}, "second"},
        {"greater sorting order", 0, 0, none, none, {0, 0, 1, 0, 1, 0}, {0, 0, 2, 0, 2, 1}, "second"},
        {"greater depth", 0, 0, none, none, {0, 0, 0, 1, 1, 0}, {0, 0, 0, 2, 2, 1}, "second"},
        {"nearer", 0, 0, none, none, {0, 0, 0, 0, 2, 0}, {0, 0, 0, 0, 1, 1}, "second"},
        {"NaN distance first", 0, 0, none, none, {0, 0, 0, 0, 1, 0}, {0, 0, 0, 0, nan, 1}, "second"},
        {"earlier index", 0, 0, none, none, {0, 0, 0, 0, 1, 1}, {0, 0, 0, 0, 1, 0}, "second"},
    };
    for (const HitCase& c : cases)
    {
        // Raycasters of earlier rows are not disabled and still hold their hits. Without this
        // reset they would be asked again and the count of 2 would fail.
        RaycasterRegistry::ResetForTests();
        Ref<TestRaycaster> raycasters[2];
        for (int i = 0; i < 2; ++i)
        {
            raycasters[i] = host->AddComponent<TestRaycaster>(host->NewGameObject().Get());
            // Depths are stored by camera, so each raycaster needs its own; with a shared camera
            // the second depth would overwrite the first.
            raycasters[i]->camera = NuvroEngine::NewFakeEngineObject<NuvroEngine::Camera>();
            host->cameraDepths[raycasters[i]->camera.Get()] = i == 0 ? c.depth0 : c.depth1;
            raycasters[i]->sortOrder = i == 0 ? c.sortOrder0 : c.sortOrder1;
            raycasters[i]->OnEnable();
        }
        // The objects serve as the identity of the hits: after sorting, the object in the first
        // result tells which hit won.
        Ref<GameObject> objects[2] = {host->NewGameObject(), host->NewGameObject()};
        const HitCase::Hit hits[2] = {c.first, c.second};
        for (int i = 0; i < 2; ++i)
        {
            RaycastResult result{};
            result.m_GameObject = objects[i];
            result.sortingLayer = hits[i].sortingLayer;
            result.sortingOrder = hits[i].sortingOrder;
            result.depth = hits[i].depth;
            result.distance = hits[i].distance;
            result.index = hits[i].index;
            raycasters[hits[i].module]->hits.push_back(result);
        }
        Ref<EventSystem> system = NewEventSystem({});
        Ref<EventSystem::ResultList> results = ScriptRuntime::New<EventSystem::ResultList>();
        system->RaycastAll(ScriptRuntime::New<PointerEventData>(system), results);
        ASSERT_EQ(2, results->Count()) << c.what;
        const GameObject* expected = std::string(c.expectedFirst) == "first" ? objects[0].Get() : objects[1].Get();
        EXPECT_EQ(expected, (*results.Get())[0].m_GameObject.Get()) << c.what;
        // The comparison is antisymmetric in every case of the table.
        EXPECT_EQ(-EventSystem::RaycastComparer((*results.Get())[0], (*results.Get())[1]), EventSystem::RaycastComparer((*results.Get())[1], (*results.Get())[0]))
            << c.what;
    }
}

TEST_F(UIEventSystemTest, RaycastAllSkipsInactiveRaycastersAndSurvivesInconsistentKeys)
{
    Ref<TestRaycaster> raycaster = host->AddComponent<TestRaycaster>(host->NewGameObject().Get());
    raycaster->OnEnable();
    Ref<TestRaycaster> disabled = host->AddComponent<TestRaycaster>(host->NewGameObject().Get());
    disabled->OnEnable();
    // The raycaster was registered by OnEnable and OnDisable is not called, so it stays in the
    // registry. RaycastAll itself has to leave it out.
    host->SetEnabled(disabled.Get(), false);
    // Ids 1 and 2 share a layer value, so the comparison is no order; NaN distances too.
    host->sortingLayerValues = {{1, 0}, {2, 0}};
    // Layer ids run 0, 1, 2 and every fourth distance is NaN, with repeated distances between: hit
    // 5 has layer 2 and distance 35 % 13 = 9. A sort that relies on a consistent comparison could
    // lose or repeat entries here, so only the content of the list is checked, not its order.
    for (int i = 0; i < 300; ++i)
    {
        RaycastResult hit{};
        hit.m_GameObject = host->NewGameObject();
        hit.sortingLayer = i % 3;
        hit.distance = i % 4 == 0 ? std::numeric_limits<float>::quiet_NaN() : static_cast<float>((i * 7) % 13);
        hit.index = static_cast<float>(i);
        raycaster->hits.push_back(hit);
    }
    RaycastResult ignored{};
    ignored.m_GameObject = host->NewGameObject();
    disabled->hits.push_back(ignored);

    Ref<EventSystem> system = NewEventSystem({});
    Ref<EventSystem::ResultList> results = ScriptRuntime::New<EventSystem::ResultList>();
    // The list starts with an old entry. The count of 300 instead of 301 shows that RaycastAll
    // empties the list before it gathers hits.
    results->Add(ignored);
    system->RaycastAll(ScriptRuntime::New<PointerEventData>(system), results);
    ASSERT_EQ(300, results->Count());
    for (int32_t i = 0; i < results->Count(); ++i)
        EXPECT_NE(ignored.m_GameObject.Get(), (*results.Get())[i].m_GameObject.Get());
}

TEST_F(UIEventSystemTest, ClearKeepsTheDisplayAndTheFirstRaycastSkipsDestroyedHits)
{
    RaycastResult result{};
    result.m_GameObject = host->NewGameObject();
    result.module = host->AddComponent<TestRaycaster>(host->NewGameObject().Get());
    result.distance = 3;
    result.depth = 2;
    result.displayIndex = 1;
    EXPECT_TRUE(result.isValid());
    EXPECT_NE("", result.ToString()->ToUtf8());
    result.Clear();
    EXPECT_FALSE(result.isValid());
    EXPECT_EQ("", result.ToString()->ToUtf8());
    EXPECT_EQ(1, result.displayIndex);
    EXPECT_EQ(0.0f, result.distance);
    EXPECT_EQ(0, result.depth);
    // A cleared result has a normal with y = 1, while a value-initialised one has 0. The last
    // check of this test uses that difference to tell the two kinds of empty result apart.
    EXPECT_EQ(1.0f, result.worldNormal.y);

    Ref<BaseInputModule::ResultList> hits = ScriptRuntime::New<BaseInputModule::ResultList>();
    RaycastResult destroyed{};
    destroyed.m_GameObject = host->NewGameObject();
    // The reference in the result still points to the object after Destroy, so a plain pointer
    // test would accept this hit; the search has to ask whether the object still exists.
    host->Destroy(destroyed.m_GameObject.Get());
    RaycastResult present{};
    present.m_GameObject = host->NewGameObject();
    present.distance = 5;
    hits->Add(destroyed);
    hits->Add(present);
    EXPECT_EQ(present.m_GameObject.Get(), BaseInputModule::FindFirstRaycast(hits).m_GameObject.Get());
    // Only the destroyed hit is left, so the search finds nothing and returns a fresh result,
    // recognisable by the zero normal, not a cleared one.
    hits->RemoveAt(1);
    const RaycastResult empty = BaseInputModule::FindFirstRaycast(hits);
    EXPECT_EQ(nullptr, empty.m_GameObject.Get());
    EXPECT_EQ(0.0f, empty.worldNormal.y);
}
} // namespace
