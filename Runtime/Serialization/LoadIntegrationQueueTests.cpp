/*
 * Tests how classes are assigned to integration groups and in which order queued objects are
 * notified. Small component classes are registered under the names the queue looks up, and each
 * appends its class name, mode and ID to shared lists when notified. The tests queue objects in a
 * mixed order, integrate them and compare those lists with the expected sequence. The fixture
 * builds the class table and installs hooks that stand in for the script host.
 */
#include "Runtime/Serialization/LoadIntegrationQueue.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/BaseClasses/GameObjectTestFixture.h"

namespace
{
// Shared by all recorder classes, so one list shows the order across classes. SetUp empties both
// lists for each test.
std::vector<std::string> s_Notified;
std::vector<int32_t> s_NotifiedIDs;

// One class per kind the queue tells apart; each records its notifications.
template<int Tag>
class Recorder : public Nuvro::Component
{
public:
    Recorder(MemLabelId label, int creationMode) : Nuvro::Component(label, creationMode) {}
    const TypeRecord* GetTypeInfo() const override { return GetTypeStatic(); }
    // Each tag makes a separate class with its own record, so the aliases below are distinct types
    // although they share their code.
    static inline TypeRecord s_Type;
    static const TypeRecord* GetTypeStatic() { return &s_Type; }
    void OnLoaded(int mode) override
    {
        s_Notified.push_back(std::string(GetType()->className) + ":" + std::to_string(mode));
        s_NotifiedIDs.push_back(GetInstanceID());
    }
    // Read through the ScriptOrder hook and only for QueueTestScript.
    int32_t m_Order = 0;
};
using TestTexture = Recorder<0>;
using TestShader = Recorder<1>;
using TestCollider2D = Recorder<2>;
using TestScriptCollider2D = Recorder<3>;
using TestRigidbody2D = Recorder<4>;
using QueueTestScript = Recorder<5>;
using TestManager = Recorder<6>;

// Compares exact types. The script collider is both a host and a Collider2D, which makes it the
// case that shows which test comes first.
bool IsHost(const TypeRecord* type)
{
    return type == TestScriptCollider2D::GetTypeStatic() || type == QueueTestScript::GetTypeStatic();
}

bool ScriptOrder(Object* object, int32_t& order)
{
    // False makes the queue fall back to the execution order in the class table.
    if (object->GetType() != QueueTestScript::GetTypeStatic())
        return false;
    order = static_cast<QueueTestScript*>(object)->m_Order;
    return true;
}

class LoadIntegrationQueueTest : public GameObjectTest
{
protected:
    // The names matter: "Shader" and "Rigidbody2D" have rows in the class table, while "Texture"
    // and "Collider2D" are looked up as base classes. "TestScript" and "TestManager" are in
    // neither set and are placed by the hook and by their base.
    void RegisterMoreTestClasses() override
    {
        auto add = [](TypeRecord* record, const TypeRecord* base, const char* name, int32_t id, ObjectFactory factory, int32_t size) {
            RegisterObjectClass({record, base, name, "", "Core", id, size, factory});
        };
        const TypeRecord* component = Nuvro::Component::GetTypeStatic();
        // Registered as an asset, not a component, as textures are.
        add(&TestTexture::s_Type, EditorExtension::GetTypeStatic(), "Texture", 90001, &ProduceObjectOfType<TestTexture>, sizeof(TestTexture));
        add(&TestShader::s_Type, component, "Shader", 90002, &ProduceObjectOfType<TestShader>, sizeof(TestShader));
        add(&TestCollider2D::s_Type, component, "Collider2D", 90003, &ProduceObjectOfType<TestCollider2D>, sizeof(TestCollider2D));
        add(&TestScriptCollider2D::s_Type, &TestCollider2D::s_Type, "ScriptCollider2D", 90004, &ProduceObjectOfType<TestScriptCollider2D>, sizeof(TestScriptCollider2D));
        add(&TestRigidbody2D::s_Type, component, "Rigidbody2D", 90005, &ProduceObjectOfType<TestRigidbody2D>, sizeof(TestRigidbody2D));
        add(&QueueTestScript::s_Type, component, "TestScript", 90006, &ProduceObjectOfType<QueueTestScript>, sizeof(QueueTestScript));
        add(&TestManager::s_Type, GameManager::GetTypeStatic(), "TestManager", 90007, &ProduceObjectOfType<TestManager>, sizeof(TestManager));
    }
    void SetUp() override
    {
        // The base fixture goes first, because the table is sized by the number of registered
        // types and its rows are found by name.
        GameObjectTest::SetUp();
        CreateIntegrationGroupTable();
        RegisterIntegrationGroups();
        LoadIntegrationHooks hooks;
        hooks.isManagedObjectHostClass = &IsHost;
        hooks.scriptExecutionOrder = &ScriptOrder;
        SetLoadIntegrationHooks(hooks);
        s_Notified.clear();
        s_NotifiedIDs.clear();
    }
    void TearDown() override
    {
        // Objects are destroyed while their classes are still registered. Entries a test has set
        // to null were destroyed there and are skipped.
        for (Object* object : m_Objects)
            if (object != nullptr)
                Object::DestroyNoLock(object);
        ResetLoadIntegrationHooks();
        DestroyIntegrationGroupTable();
        GameObjectTest::TearDown();
    }
    // Keeps every object for TearDown to destroy. A test that destroys one itself must null its
    // entry, found by the order of creation.
    template<typename T>
    T* Make()
    {
        T* object = NewObject<T>();
        m_Objects.push_back(object);
        return object;
    }
    std::vector<Object*> m_Objects;
};
}

TEST_F(LoadIntegrationQueueTest, ClassesFallIntoTheirGroups)
{
    struct Case { const TypeRecord* type; int32_t group; };
    // Covers each way to get a group: a table row, a base class, the host hook, and 7 when nothing
    // matches.
    const Case cases[] = {
        {GameObject::GetTypeStatic(), 1},
        {Transform::GetTypeStatic(), 2},
        {TestTexture::GetTypeStatic(), 3},
        {TestShader::GetTypeStatic(), 4},
        {TestCollider2D::GetTypeStatic(), 13},
        {TestScriptCollider2D::GetTypeStatic(), 20}, // a script host before a collider
        {TestRigidbody2D::GetTypeStatic(), 11},      // its row before being a component
        {QueueTestScript::GetTypeStatic(), 20},
        {TestManager::GetTypeStatic(), 0},
        {Object::GetTypeStatic(), 7},
    };
    for (const Case& test : cases)
        EXPECT_EQ(GetIntegrationGroup(test.type), test.group) << test.type->className;
}

TEST_F(LoadIntegrationQueueTest, GroupsAreNotifiedInOrderAndDestroyedObjectsSkipped)
{
    LoadIntegrationQueue queue;
    QueueTestScript* script = Make<QueueTestScript>();
    TestShader* shader = Make<TestShader>();
    TestRigidbody2D* gone = Make<TestRigidbody2D>();
    TestManager* manager = Make<TestManager>();
    TestShader* secondShader = Make<TestShader>();
    TestTexture* texture = Make<TestTexture>();
    // Added with the script first and the manager among the last, so the expected sequence cannot
    // come from the order of adding.
    for (Object* object : std::vector<Object*>{script, shader, gone, manager, secondShader, texture})
        queue.Add(object);
    Object::DestroyNoLock(gone);
    // The rigidbody was the third object made, hence index 2. Without this TearDown would destroy
    // it a second time.
    m_Objects[2] = nullptr;
    queue.IntegrateAll(kDefaultAwakeFromLoad);
    // No Rigidbody2D entry appears, since its ID no longer leads to an object. The others follow
    // groups 0, 3, 4, 4 and 20.
    EXPECT_EQ(s_Notified, (std::vector<std::string>{"TestManager:0", "Texture:0", "Shader:0", "Shader:0", "TestScript:0"}));
    // Within a group by ascending instance ID (new objects count down from -12).
    EXPECT_EQ(s_NotifiedIDs[2], std::min(shader->GetInstanceID(), secondShader->GetInstanceID()));
}

TEST_F(LoadIntegrationQueueTest, ScriptOrderPutsLowerOrdersFirstAndTiesByDescendingID)
{
    LoadIntegrationQueue queue;
    QueueTestScript* a = Make<QueueTestScript>();
    QueueTestScript* b = Make<QueueTestScript>();
    QueueTestScript* c = Make<QueueTestScript>();
    QueueTestScript* d = Make<QueueTestScript>();
    // Two equal orders test the tie, while -100 and 5 must move to the front and the back whatever
    // their IDs.
    a->m_Order = 0;
    b->m_Order = -100;
    c->m_Order = 0;
    d->m_Order = 5;
    for (QueueTestScript* script : {a, b, c, d})
        queue.Add(script);
    queue.IntegrateAllInScriptOrder(kActivateAwakeFromLoad);
    const int32_t higher = std::max(a->GetInstanceID(), c->GetInstanceID());
    const int32_t lower = std::min(a->GetInstanceID(), c->GetInstanceID());
    // If the IDs are -12 to -15 in order of creation, the tie between a and c is won by -12,
    // giving b, a, c, d.
    EXPECT_EQ(s_NotifiedIDs, (std::vector<int32_t>{b->GetInstanceID(), higher, lower, d->GetInstanceID()}));
    // The mode passed to the queue reaches the notification unchanged; here it is 3.
    EXPECT_EQ(s_Notified[0], "TestScript:3");
}
