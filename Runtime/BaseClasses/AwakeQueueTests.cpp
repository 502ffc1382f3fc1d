/*
 * Checks the wake order and the skipping of destroyed objects with two recorder components that
 * append their label and load mode to one shared list. The fixture registers both classes, builds
 * the integration group table and installs hooks that make the scripted recorder count as carrying
 * a script. Three tests fill a queue by hand; the last one activates game objects and compares the
 * wakes that result.
 */
#include "Runtime/BaseClasses/AwakeQueue.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/BaseClasses/GameObjectTestFixture.h"
#include "Runtime/Serialization/LoadIntegrationQueue.h"

namespace
{
// One list for all recorders, so its order is the wake order across objects and buckets.
std::vector<std::string> s_Woken;

class WakeRecorder : public Nuvro::Component
{
public:
    WakeRecorder(MemLabelId label, int creationMode) : Nuvro::Component(label, creationMode) {}
    const TypeRecord* GetTypeInfo() const override { return GetTypeStatic(); }
    static inline TypeRecord s_Type;
    static const TypeRecord* GetTypeStatic() { return &s_Type; }

    // The wake is recorded first, then the chosen object is destroyed while the queue is still
    // walking: label "plain" with mode 4 gives "plain:4".
    void OnLoaded(int loadMode) override
    {
        s_Woken.push_back(label + ":" + std::to_string(loadMode));
        if (destroyOnWake != nullptr)
            Object::DestroyPersistentAware(destroyOnWake);
    }
    std::string label;
    Object* destroyOnWake = nullptr;
};

// Stands for a script behaviour: the script host's hooks say it carries a script.
class ScriptedRecorder : public WakeRecorder
{
public:
    ScriptedRecorder(MemLabelId label, int creationMode) : WakeRecorder(label, creationMode) {}
    const TypeRecord* GetTypeInfo() const override { return GetTypeStatic(); }
    // Hides the base's record. Without its own record and GetTypeInfo a scripted recorder would
    // report the plain type, and the hooks below could not tell the two apart.
    static inline TypeRecord s_Type;
    static const TypeRecord* GetTypeStatic() { return &s_Type; }
    int32_t executionOrder = 0;
};

class AwakeQueueTest : public GameObjectTest
{
protected:
    void RegisterMoreTestClasses() override
    {
        RegisterObjectClass({&WakeRecorder::s_Type, Nuvro::Component::GetTypeStatic(), "WakeRecorder", "", "Core", 100910, sizeof(WakeRecorder),
                             &ProduceObjectOfType<WakeRecorder>});
        // Names WakeRecorder's record as its base class, so that class is registered first.
        RegisterObjectClass({&ScriptedRecorder::s_Type, &WakeRecorder::s_Type, "ScriptedRecorder", "", "Core", 100911, sizeof(ScriptedRecorder),
                             &ProduceObjectOfType<ScriptedRecorder>});
    }
    void SetUp() override
    {
        GameObjectTest::SetUp();
        CreateIntegrationGroupTable();
        RegisterIntegrationGroups();
        LoadIntegrationHooks hooks;
        // This hook and the next test the same derivation, so a class that counts as a script host
        // also yields an execution order.
        hooks.isManagedObjectHostClass = [](const TypeRecord* type) { return type->IsDerivedFrom(ScriptedRecorder::GetTypeStatic()); };
        hooks.scriptExecutionOrder = [](Object* object, int32_t& order) {
            // False means that the object has no script order; the output is left untouched.
            if (!object->GetType()->IsDerivedFrom(ScriptedRecorder::GetTypeStatic()))
                return false;
            order = static_cast<ScriptedRecorder*>(object)->executionOrder;
            return true;
        };
        SetLoadIntegrationHooks(hooks);
        s_Woken.clear();
    }
    void TearDown() override
    {
        ResetLoadIntegrationHooks();
        DestroyIntegrationGroupTable();
        // Destroying an object takes the registry's lock, so the loose objects go before the base
        // teardown.
        for (Object* object : m_Loose)
            Object::DestroyPersistentAware(object);
        GameObjectTest::TearDown();
    }
    // The teardown destroys what is made here, so a test must not destroy such an object itself.
    // Objects meant to die during a test come from NewObject directly and stay out of m_Loose.
    template<typename T>
    T* Make(const char* label)
    {
        T* object = NewObject<T>();
        object->label = label;
        m_Loose.push_back(object);
        return object;
    }
    std::vector<Object*> m_Loose;
};

TEST_F(AwakeQueueTest, BucketsRunInOrderAndScriptsByExecutionOrderThenHigherIDFirst)
{
    ScriptedRecorder* early = Make<ScriptedRecorder>("script 5 first");
    WakeRecorder* plain = Make<WakeRecorder>("plain");
    ScriptedRecorder* first = Make<ScriptedRecorder>("script -10");
    ScriptedRecorder* late = Make<ScriptedRecorder>("script 5 second");
    early->executionOrder = 5;
    first->executionOrder = -10;
    late->executionOrder = 5;
    GameObject* gameObject = MakeGameObject("holder");

    AwakeQueue queue;
    // Queued neither in creation order nor in the expected wake order, so the result has to come
    // from the buckets and the sort.
    queue.Add(*late);
    queue.Add(*early);
    queue.Add(*plain);
    queue.Add(*first);
    queue.Add(*gameObject);
    // The game object only shows up in this count: it is no recorder and adds nothing to the list.
    EXPECT_EQ(queue.GetBucket(kGameObjectIntegrationGroup).size(), 1u);
    EXPECT_EQ(queue.GetBucket(AwakeQueue::kBucketCount - 1).size(), 3u);

    queue.AwakeFromLoad(4);
    // Run-time IDs count downwards, so the earlier of two equal orders has the higher ID.
    EXPECT_EQ(s_Woken, (std::vector<std::string>{"plain:4", "script -10:4", "script 5 first:4", "script 5 second:4"}));
    EXPECT_TRUE(queue.IsEmpty());
}

TEST_F(AwakeQueueTest, AnObjectDestroyedByAnEarlierCallbackIsSkipped)
{
    WakeRecorder* destroyer = Make<WakeRecorder>("destroyer");
    WakeRecorder* victim = NewObject<WakeRecorder>();
    victim->label = "victim";
    destroyer->destroyOnWake = victim;

    AwakeQueue queue;
    // Both objects have the same class and so share a bucket that is not sorted: the order of
    // these two calls decides that the destroyer wakes first.
    queue.Add(*destroyer);
    queue.Add(*victim);
    queue.AwakeFromLoad(0);
    // The destruction raised the removal count, so the victim's entry is looked up by its ID,
    // which is no longer registered.
    EXPECT_EQ(s_Woken, (std::vector<std::string>{"destroyer:0"}));
}

TEST_F(AwakeQueueTest, ObjectsDestroyedBeforeTheRunAreSkippedAndTheOthersStillWake)
{
    WakeRecorder* kept = Make<WakeRecorder>("kept");
    WakeRecorder* destroyed = NewObject<WakeRecorder>();
    AwakeQueue queue;
    queue.Add(*kept);
    queue.Add(*destroyed);
    Object::DestroyPersistentAware(destroyed);
    // Most likely in the destroyed object's memory: the queue must not take it for that one.
    Make<WakeRecorder>("created after the destruction");
    WakeRecorder* late = Make<WakeRecorder>("queued after the destruction");
    // This entry carries the count from after the removal and resolves by its pointer, while the
    // older entry of "kept" goes through the ID lookup. The run thus takes both ways.
    queue.Add(*late);

    queue.AwakeFromLoad(4);
    EXPECT_EQ(s_Woken, (std::vector<std::string>{"kept:4", "queued after the destruction:4"}));
}

TEST_F(AwakeQueueTest, ActivationWakesPlainComponentsOfParentsBeforeScriptsOfChildren)
{
    GameObject* parent = MakeGameObject("parent");
    GameObject* child = MakeGameObject("child", TransformOf(parent));
    child->SetActive(true);
    // The script is added before the plain component, so the expected order is not the order of
    // adding.
    Add<ScriptedRecorder>(child)->label = "child script";
    Add<WakeRecorder>(parent)->label = "parent plain";
    // Drops anything recorded while the hierarchy was built, so only the wakes of the parent's
    // activation are compared.
    s_Woken.clear();

    parent->SetActive(true);
    EXPECT_EQ(s_Woken, (std::vector<std::string>{"parent plain:8", "child script:8"}));
}
} // namespace
