#include "Runtime/Misc/GameObjectUtility.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "Runtime/BaseClasses/Behaviour.h"
#include "Runtime/BaseClasses/GameObjectTestSupport.h"
#include "Runtime/BaseClasses/TagManager/TagManager.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Serialization/TestPersistentManager.h"
#include "Runtime/Transform/RectTransformTestFixture.h"
#include "Runtime/Transform/TransformTreeExpectations.h"

namespace
{
std::vector<std::string> s_Events;
// Run by a stand-in's deactivation (then cleared), to act in the middle of a pass.
std::function<void()> s_OnDeactivate;
// Run by every stand-in's cleanup before destruction, with the stand-in.
std::function<void(Object&)> s_OnCleanup;

// Stand-ins for classes of modules this test does not link: each is a plain component
// or behaviour registered under the engine class's name and place in the class tree.
template<int Id, typename Base>
class StandIn : public Base
{
public:
    StandIn(MemLabelId label, int creationMode) : Base(label, creationMode) {}
    const TypeRecord* GetTypeInfo() const override { return GetTypeStatic(); }
    static inline TypeRecord s_Type;
    static const TypeRecord* GetTypeStatic() { return &s_Type; }
    void WillDestroyComponent() override
    {
        // The base runs first, so a logged line means that the base part of the call has already
        // returned.
        Base::WillDestroyComponent();
        s_Events.push_back(std::string(this->GetType()->GetName()) + ":willDestroy");
    }
    void OnDeactivate(int operation) override
    {
        Base::OnDeactivate(operation);
        // The operation number is part of the logged text. The tests below expect 1 when a
        // component is destroyed alone and 2 when it goes together with its game object.
        s_Events.push_back(std::string(this->GetType()->GetName()) + ":deactivate" + std::to_string(operation));
        // The exchange empties the callback before running it, so it fires once. Without that, an
        // action that causes another deactivation would enter itself again.
        if (std::function<void()> action = std::exchange(s_OnDeactivate, nullptr))
            action();
    }
    void CleanupBeforeDestroy() override
    {
        if (s_OnCleanup)
            s_OnCleanup(*this);
        Base::CleanupBeforeDestroy();
    }
};

// One row of the fixture's class table, turned into a class registration by RegisterTestClasses.
struct StandInClass
{
    TypeRecord* destination;
    const char* name;
    const char* baseName;
    int persistentTypeID;
    // Null for an abstract class: adding such a class by name is then refused with the "because it
    // is abstract" message.
    ObjectFactory factory;
};

// Base is the C++ base and baseName the registered one, and the two may differ. BoxCollider2D
// derives from Behaviour in C++ but is registered under Collider2D, so the rules see it as a
// Collider2D while the object has the enabled state of a behaviour.
template<int Id, typename Base = Nuvro::Component>
StandInClass Concrete(const char* name, const char* baseName, int id)
{
    return {&StandIn<Id, Base>::s_Type, name, baseName, id, &ProduceObjectOfType<StandIn<Id, Base>>};
}
template<int Id>
StandInClass Abstract(const char* name, const char* baseName, int id)
{
    return {&StandIn<Id, Nuvro::Component>::s_Type, name, baseName, id, nullptr};
}

std::vector<std::string>& Events()
{
    return s_Events;
}

// Base of the tests here. It supplies the class tree, creates game objects that are cleaned up
// afterwards, and gives each test fresh requirement tables and an empty event log.
class GameObjectUtilityTest : public RectTransformTest
{
protected:
    void RegisterTestClasses() override
    {
        RectTransformTest::RegisterTestClasses();
        // Registered here when no class holds its ID yet, because the table below looks
        // "Behaviour" up by name as a base. The null factory makes it abstract.
        if (FindTypeByPersistentID(8) == nullptr)
            RegisterObjectClass({&Behaviour::s_Type, Nuvro::Component::GetTypeStatic(), "Behaviour", "", "Core", 8, sizeof(Behaviour), nullptr});
        // In base-first order so that every base is registered before its classes.
        const StandInClass classes[] = {
            Concrete<1>("Rigidbody", "Nuvro::Component", 54),
            Abstract<2>("Collider", "Nuvro::Component", 56),
            Concrete<3>("BoxCollider", "Collider", 65),
            Concrete<4>("SphereCollider", "Collider", 135),
            Abstract<5>("Joint", "Nuvro::Component", 57),
            Concrete<6>("HingeJoint", "Joint", 59),
            Concrete<7>("Rigidbody2D", "Nuvro::Component", 50),
            Abstract<8>("Collider2D", "Behaviour", 53),
            Concrete<9, Behaviour>("BoxCollider2D", "Collider2D", 61),
            Abstract<10>("AudioBehaviour", "Behaviour", 180),
            Concrete<11, Behaviour>("AudioSource", "AudioBehaviour", 82),
            Concrete<12, Behaviour>("AudioListener", "AudioBehaviour", 81),
            Concrete<13, Behaviour>("AudioLowPassFilter", "Behaviour", 169),
            Concrete<14>("MeshRenderer", "Nuvro::Component", 23),
            Concrete<15>("TextMesh", "Nuvro::Component", 102),
            Concrete<16>("MeshFilter", "Nuvro::Component", 33),
            Concrete<17>("CapsuleCollider", "Collider", 136),
            Concrete<18>("MeshCollider", "Collider", 64),
            Concrete<19, Behaviour>("Camera", "Behaviour", 20),
        };
        // "Nuvro::Component" in the table is a marker that is compared as text and replaced by the
        // static record. Other base names go through FindTypeByName and so have to belong to a
        // class that is registered already.
        for (const StandInClass& entry : classes)
            RegisterObjectClass({entry.destination,
                                 std::string(entry.baseName) == "Nuvro::Component" ? Nuvro::Component::GetTypeStatic() : FindTypeByName(entry.baseName),
                                 entry.name, "", "Core", entry.persistentTypeID, 64,
                                 entry.factory});
    }
    void SetUp() override
    {
        RectTransformTest::SetUp();
        CleanupComponentRequirements();
        Events().clear();
    }
    void TearDown() override
    {
        LogCapture quiet; // objects a test left being destroyed refuse a second destruction
        // A childless one left being destroyed is freed directly, so that no later test
        // starts with a game object counted as being destroyed.
        for (int32_t id : m_Created)
            if (Object* object = Object::IDToPointer(id); object != nullptr && object->Is<GameObject>())
            {
                GameObject* gameObject = static_cast<GameObject*>(object);
                Transform* transform = gameObject->QueryComponent<Transform>();
                // The flag stays set on a game object that was told of its destruction but not
                // freed, as in the test that calls WillDestroyGameObject itself. One without a
                // transform counts as childless.
                if ((gameObject->GetActivationState() & GameObject::kBeingDestroyed) != 0 && (transform == nullptr || transform->GetChildCount() == 0))
                    DestroyGameObjectWithComponents(gameObject);
            }
        // IDs are looked up again at each step because destroying a parent frees its children,
        // whose IDs may come later in the list; those then answer null and are skipped. Force
        // leaves out the dependency check between components.
        for (int32_t id : m_Created)
            if (Object* object = Object::IDToPointer(id))
                if (object->Is<GameObject>())
                    DestroyObjectImmediate(object, true);
        CleanupComponentRequirements();
        RectTransformTest::TearDown();
    }

    // The name list ends at its first null. Create("go") therefore makes a lone Transform, and a
    // null first would also drop the second. Transform is named first so that it sits at index 0,
    // where TransformOf expects it. Required components come in as well: "HingeJoint" gives
    // Transform, Rigidbody, HingeJoint.
    GameObject* Create(const char* name, const char* first = nullptr, const char* second = nullptr)
    {
        GameObject* go = CreateGameObjectWithComponents(name, "Transform", first, second, nullptr);
        m_Created.push_back(go->GetInstanceID());
        return go;
    }
    static const TypeRecord* Type(const char* name) { return FindTypeByName(name); }
    // Class names in list order, so a comparison checks both which components exist and the order
    // in which they were added.
    static std::vector<std::string> ClassNames(const GameObject& go)
    {
        std::vector<std::string> names;
        for (size_t i = 0; i < go.GetComponentCount(); ++i)
            names.push_back(go.GetComponentAt(i)->GetType()->GetName());
        return names;
    }

    // IDs and not pointers, because tests destroy many of these objects themselves. They stand in
    // creation order, so index 0 is the first game object a test made through Create.
    std::vector<int32_t> m_Created;
};

// Relies on the transform being component 0, as it is for game objects made with "Transform" named
// first. The cast is unchecked, so it must not be used on one built in another way.
Transform* TransformOf(GameObject* go) { return static_cast<Transform*>(go->GetComponentAt(0)); }

} // namespace

TEST_F(GameObjectUtilityTest, AddComponentUncheckedAppendsAResetComponent)
{
    Transform* transform = Make<Transform>("holder");
    GameObject* go = transform->GetGameObject();
    Nuvro::Component* added = AddComponentUnchecked(*go, UI::RectTransform::GetTypeStatic());
    ASSERT_NE(nullptr, added);
    ASSERT_EQ(2u, go->GetComponentCount());
    EXPECT_EQ(added, go->GetComponentAt(1));
    // The list keeps a type index beside each component. It has to match the component's own, or
    // lookups by type that go by the index would miss it.
    EXPECT_EQ(int32_t(added->GetRuntimeTypeIndex()), go->GetComponentTypeIndexAt(1));
    EXPECT_EQ(go, added->GetGameObject());
    auto* rect = static_cast<UI::RectTransform*>(added);
    // The component was given no size by the test, so 100 by 100 shows that the reset ran as part
    // of the add.
    EXPECT_EQ(Vector2f(100, 100), rect->GetSizeDelta());
    // Loaded in mode 4: the rectangle is computed without messages.
    EXPECT_FALSE(rect->IsRectDirty());
    EXPECT_TRUE(Messages().empty());
    // The add skipped the rules, so the game object now holds two transform components. The second
    // is taken apart by hand, first off the list, then cleaned up, then destroyed, so that no
    // entry in the list points at a freed object.
    go->RemoveComponentAt(1);
    rect->CleanupBeforeDestroy();
    Object::DestroyPersistentAware(rect);

    // Classes that are not components, or cannot be produced, add nothing.
    EXPECT_EQ(nullptr, AddComponentUnchecked(*go, GameObject::GetTypeStatic()));
    // The base of Component lies above it in the class tree, so it is an object class but not a
    // component class.
    EXPECT_EQ(nullptr, AddComponentUnchecked(*go, Nuvro::Component::GetTypeStatic()->base));
    EXPECT_EQ(nullptr, AddComponentUnchecked(*go, nullptr));
    EXPECT_EQ(1u, go->GetComponentCount());
}

TEST_F(GameObjectUtilityTest, RequirementTablesReachDerivedClassesAndSkipMissingOnes)
{
    // Collider requires Transform, and so does every collider class through it.
    const dynamic_array<const TypeRecord*>& box = GetRequiredComponents(Type("BoxCollider"));
    ASSERT_EQ(1u, box.size());
    EXPECT_EQ(Transform::GetTypeStatic(), box[0]);
    // HingeJoint needs Rigidbody, both from its own pair and through Joint: once.
    ASSERT_EQ(1u, GetRequiredComponents(Type("HingeJoint")).size());
    // TextMesh requires Transform and MeshRenderer, kept sorted by record address.
    const dynamic_array<const TypeRecord*>& text = GetRequiredComponents(Type("TextMesh"));
    // Which of the two comes first depends on where their records lie in memory, so the test
    // checks the ordering and not the position of either class.
    ASSERT_EQ(2u, text.size());
    EXPECT_LT(text[0], text[1]);
    // Conflicts with classes that are not linked (Joint2D, WorldAnchor) are skipped.
    EXPECT_EQ(2u, GetConflictingComponents(Type("Rigidbody")).size());
    EXPECT_TRUE(GetRequiredComponents(Type("Rigidbody2D")).size() == 1);
    EXPECT_TRUE(GetConflictingComponents(Transform::GetTypeStatic()).empty());
    // More than once is by exact class.
    EXPECT_TRUE(IsComponentAllowedMoreThanOnce(Type("BoxCollider")));
    EXPECT_FALSE(IsComponentAllowedMoreThanOnce(Type("Collider")));
    EXPECT_FALSE(IsComponentAllowedMoreThanOnce(Type("Rigidbody")));
}

// Each row makes a fresh game object, adds one class by name and compares the error text and the
// resulting component list.
TEST_F(GameObjectUtilityTest, AddingFollowsTheRequirementAndConflictRules)
{
    struct Case
    {
        const char* existing; // added first, may be null
        const char* added;
        const char* expectedError; // empty when the add succeeds
        // The complete list after the add. For a refused add it equals the list before it, which
        // shows that a failure leaves no required component behind.
        std::vector<std::string> expectedClasses;
    };
    // Two rows show how requirements are met. HingeJoint on a bare game object brings its
    // Rigidbody along, placed before it. AudioLowPassFilter accepts either of two classes, so none
    // is picked for it: it fails on a bare game object and succeeds once an AudioSource is there.
    const Case cases[] = {
        {"Rigidbody", "BoxCollider2D",
         "Can't add component 'BoxCollider2D' to go because it conflicts with the existing 'Rigidbody' derived component!",
         {"Transform", "Rigidbody"}},
        {nullptr, "HingeJoint", "", {"Transform", "Rigidbody", "HingeJoint"}},
        {"Rigidbody", "Rigidbody", "Can't add component 'Rigidbody' to go because such a component is already added to the game object!",
         {"Transform", "Rigidbody"}},
        {"BoxCollider", "BoxCollider", "", {"Transform", "BoxCollider", "BoxCollider"}},
        {"BoxCollider", "SphereCollider", "", {"Transform", "BoxCollider", "SphereCollider"}},
        {nullptr, "Collider",
         "Cannot add component of type 'Collider' because it is abstract. Add component of type that is derived from 'Collider' instead.",
         {"Transform"}},
        {nullptr, "AudioLowPassFilter",
         "Adding component failed. Add required component of type 'AudioListener' or 'AudioSource' to the game object 'go' first.",
         {"Transform"}},
        {"AudioSource", "AudioLowPassFilter", "", {"Transform", "AudioSource", "AudioLowPassFilter"}},
        {nullptr, "TextMesh", "", {"Transform", "MeshRenderer", "TextMesh"}},
        {"MeshFilter", "TextMesh", "Can't add component 'TextMesh' to go because it conflicts with the existing 'MeshFilter' derived component!",
         {"Transform", "MeshFilter"}},
        {nullptr, "Transform", "Can't add component 'Transform' to go because such a component is already added to the game object!",
         {"Transform"}},
        {nullptr, "NuvroEngine.BoxCollider", "", {"Transform", "BoxCollider"}},
        {nullptr, "Wobble", "Can't add component because class 'Wobble' doesn't exist!", {"Transform"}},
        {nullptr, "GameObject", "Can't add component because 'GameObject' is not derived from Component.", {"Transform"}},
    };
    for (const Case& c : cases)
    {
        // All rows run through the same assertions, so the trace names the row in a failure, for
        // example "Rigidbody + BoxCollider2D".
        SCOPED_TRACE(std::string(c.existing ? c.existing : "-") + " + " + c.added);
        GameObject* go = Create("go", c.existing);
        core::string error;
        Nuvro::Component* added = AddComponentByName(*go, c.added, &error);
        EXPECT_STREQ(c.expectedError, error.c_str());
        // The result is null exactly when a message is expected: an add must not fail silently,
        // nor leave a message when it succeeds.
        EXPECT_EQ(added == nullptr, *c.expectedError != 0);
        if (added != nullptr)
        {
            // Required classes are created before the class that needs them, so the requested
            // component ends up last even when several were added.
            EXPECT_EQ(added, go->GetComponentAt(go->GetComponentCount() - 1)) << "the requested component comes last";
        }
        EXPECT_EQ(c.expectedClasses, ClassNames(*go));
    }
}

TEST_F(GameObjectUtilityTest, AddingSendsDidAddComponentAndLogsFailuresOfTheListForm)
{
    GameObject* go = Create("go");
    const size_t before = go->GetComponentCount();
    LogCapture log;
    // A name that fails does not stop the list. "Wobble" is logged and Rigidbody is still added,
    // so the count grows by one and the log holds one record.
    AddComponents(*go, "Wobble", "Rigidbody", nullptr);
    EXPECT_EQ(before + 1, go->GetComponentCount());
    ASSERT_EQ(1u, log.Records().size());
    EXPECT_TRUE(log.Contains("'Wobble' doesn't exist"));
    // Without the rules, a second exact Transform is still refused.
    core::string transformError;
    EXPECT_EQ(nullptr, AddComponentInternal(*go, Transform::GetTypeStatic(), nullptr, &transformError));
    EXPECT_STREQ("Can't add a Transform component because one is already added.", transformError.c_str());
    // A game object being destroyed takes no new component.
    go->WillDestroyGameObject();
    core::string error;
    EXPECT_EQ(nullptr, AddComponentByName(*go, "BoxCollider", &error));
    EXPECT_STREQ("Can't add component to object that is being destroyed.", error.c_str());
}

TEST_F(GameObjectUtilityTest, RemovingIsRefusedWhileAnotherComponentDependsOnIt)
{
    // Naming HingeJoint alone yields Transform, Rigidbody, HingeJoint, so the body queried next
    // exists without being asked for.
    GameObject* go = Create("go", "HingeJoint");
    Nuvro::Component* body = go->QueryComponentByType(Type("Rigidbody"));
    core::string error;
    EXPECT_FALSE(CanRemoveComponent(*body, nullptr, &error));
    EXPECT_STREQ("Can't remove Rigidbody because HingeJoint depends on it", error.c_str());
    // Passing the Transform record tells the check that the component is a transform, which has a
    // refusal message of its own.
    EXPECT_FALSE(CanRemoveComponent(*go->GetComponentAt(0), Transform::GetTypeStatic(), &error));
    // Finding the text at position 0 is a prefix test; the rest of the message is left open.
    EXPECT_EQ(0, std::string(error.c_str()).find("Can't destroy Transform component of 'go'."));

    // One of two colliders that another component needs may go.
    GameObject* two = Create("two", "BoxCollider", "BoxCollider");
    EXPECT_TRUE(CanRemoveComponent(*two->GetComponentAt(1), nullptr, &error));
    // The string still held the Transform message from the check above, so an empty one shows that
    // a successful check clears it.
    EXPECT_STREQ("", error.c_str());
    // Derived classes count: both BoxColliders are Colliders, which gives 2 for a class that has
    // no direct instance here.
    EXPECT_EQ(2u, CountComponentsOfClass(*two, Type("Collider")));
}

TEST_F(GameObjectUtilityTest, DestroyingComponentsKeepsTheRules)
{
    GameObject* go = Create("go", "HingeJoint");
    Nuvro::Component* body = go->QueryComponentByType(Type("Rigidbody"));
    const int32_t bodyID = body->GetInstanceID();
    {
        LogCapture log;
        EXPECT_FALSE(DestroyObjectImmediate(body));
        ASSERT_EQ(1u, log.Records().size());
        EXPECT_STREQ("Can't remove Rigidbody because HingeJoint depends on it", log.Records()[0].message.c_str());
        // Force is set and the transform is refused all the same. It lifts the dependency check
        // between components but does not make a transform removable on its own.
        EXPECT_FALSE(DestroyObjectImmediate(go->GetComponentAt(0), true));
        EXPECT_EQ(0, std::string(log.Records()[1].message.c_str()).find("Can't destroy Transform component of 'go'."));
    }
    Events().clear();
    // With force the body goes although the joint still needs it, and the joint stays on the game
    // object without its requirement.
    EXPECT_TRUE(DestroyObjectImmediate(body, true));
    EXPECT_EQ(nullptr, Object::IDToPointer(bodyID));
    // The component is deactivated before it is told of its destruction. Operation 1 marks the
    // removal of a single component.
    EXPECT_EQ((std::vector<std::string>{"Rigidbody:deactivate1", "Rigidbody:willDestroy"}), Events());
    EXPECT_EQ((std::vector<std::string>{"Transform", "HingeJoint"}), ClassNames(*go));

    // An inactive game object's component skips the deactivation.
    go->SetActive(false);
    Events().clear();
    // The joint was at index 2 and moved to 1 when the body left the list.
    EXPECT_TRUE(DestroyObjectImmediate(go->GetComponentAt(1)));
    EXPECT_EQ((std::vector<std::string>{"HingeJoint:willDestroy"}), Events());

    EXPECT_TRUE(DestroyObjectImmediate(nullptr));
}

TEST_F(GameObjectUtilityTest, DestroyingAGameObjectTakesItsHierarchyInBatches)
{
    // 1 root + 149 children, each with a transform: 300 objects.
    GameObject* root = Create("root");
    // IDs are gathered up front because the objects cannot be asked for them after the destroy.
    std::vector<int32_t> ids{root->GetInstanceID(), root->GetComponentAt(0)->GetInstanceID()};
    for (int i = 0; i < 149; ++i)
    {
        // Not made through Create, so the fixture does not know these children. They go with the
        // root, and the ID check at the end covers them.
        GameObject* child = CreateGameObjectWithComponents("child", "Transform", nullptr);
        static_cast<Transform*>(child->GetComponentAt(0))->SetParent(static_cast<Transform*>(root->GetComponentAt(0)));
        ids.push_back(child->GetInstanceID());
        ids.push_back(child->GetComponentAt(0)->GetInstanceID());
    }
    ASSERT_EQ(300u, ids.size());
    GameObject* outside = Create("outside");
    // Gives the root a father that survives, so that the test also sees the root leave its
    // father's child list.
    static_cast<Transform*>(root->GetComponentAt(0))->SetParent(static_cast<Transform*>(outside->GetComponentAt(0)));

    LogCapture log;
    EXPECT_TRUE(DestroyObjectImmediate(root));
    EXPECT_EQ(0u, log.Records().size());
    for (int32_t id : ids)
        EXPECT_EQ(nullptr, Object::IDToPointer(id));
    EXPECT_EQ(0u, static_cast<Transform*>(outside->GetComponentAt(0))->GetChildCount());
}

TEST_F(GameObjectUtilityTest, DestroyRefusals)
{
    GameObject* go = Create("go", "Rigidbody");
    LogCapture log;
    // The flag concerns destruction asked for by scripts. It is set back to 0 below so that the
    // later refusals come from the execution restrictions alone.
    go->SetHideFlags(64);
    EXPECT_FALSE(CheckDestroyAllowedFromScripts(go));
    EXPECT_STREQ("Destroying object \"go\" is not allowed at this time.", log.Records()[0].message.c_str());
    go->SetHideFlags(0);

    // The old value is restored right after the two attempts, since the destroys in TearDown would
    // otherwise be refused as well.
    const uint32_t previous = SetExecutionRestrictions(1);
    EXPECT_FALSE(DestroyObjectImmediate(go));
    // A component has a refusal text different from that of a game object. Record 0 came from the
    // hide flags, 1 is the game object and 2 this component.
    EXPECT_FALSE(DestroyObjectImmediate(go->GetComponentAt(1)));
    SetExecutionRestrictions(previous);
    EXPECT_EQ(0, std::string(log.Records()[1].message.c_str()).find("Destroying GameObjects immediately is not permitted"));
    EXPECT_EQ(0, std::string(log.Records()[2].message.c_str()).find("Destroying components immediately is not permitted"));
    EXPECT_NE(nullptr, Object::IDToPointer(go->GetInstanceID()));
}

TEST_F(GameObjectUtilityTest, AHierarchyWithADescendantMidActivationIsLeftWhole)
{
    // grand <- parent <- busy; busy's component destroys grand while busy deactivates.
    GameObject* grand = Create("grand");
    GameObject* parent = Create("parent");
    GameObject* busy = Create("busy", "Rigidbody");
    TransformOf(parent)->SetParent(TransformOf(grand));
    TransformOf(busy)->SetParent(TransformOf(parent));
    const int32_t grandID = grand->GetInstanceID();
    const int32_t busyID = busy->GetInstanceID();
    // Starts as true so that the test also fails when the deactivation callback never runs.
    bool destroyed = true;
    // Fires inside busy->SetActive(false), when busy is in the middle of its own deactivation.
    // Destroying grand would take busy with it, two levels down, so the check has to cover the
    // whole hierarchy and not just the object that was passed in.
    s_OnDeactivate = [&] { destroyed = DestroyObjectImmediate(grand); };
    LogCapture log;
    busy->SetActive(false);
    EXPECT_FALSE(destroyed);
    EXPECT_TRUE(log.Contains("Cannot destroy GameObject while it is being activated or deactivated."));
    // Nothing was freed: the chain of parents still holds.
    EXPECT_EQ(grand, Object::IDToPointer(grandID));
    EXPECT_EQ(TransformOf(grand), TransformOf(busy)->GetParent()->GetParent());
    // The same call succeeds once the deactivation pass has ended, so the refusal left no lasting
    // mark on the hierarchy.
    EXPECT_TRUE(DestroyObjectImmediate(grand));
    EXPECT_EQ(nullptr, Object::IDToPointer(busyID));
}

// The will-destroy hook of each game object of a hierarchy destroys again what is already
// being destroyed: itself, the root it belongs to, or the root's parent, which holds it.
// Each is refused, and the first destroy takes the hierarchy as a whole.
std::function<void(GameObject&)> s_WillDestroy;
// The engine hook is a plain function pointer, which cannot carry captures. This function is what
// gets installed, and it forwards to whatever callable the test has set.
void RunWillDestroy(GameObject& gameObject)
{
    if (s_WillDestroy)
        s_WillDestroy(gameObject);
}

TEST_F(GameObjectUtilityTest, ADestroyUnderWayIsNotStartedAgainFromAWillDestroyHook)
{
    GameObject* outside = Create("outside");
    GameObject* root = Create("root", "Rigidbody");
    GameObject* child = Create("child", "Rigidbody");
    TransformOf(root)->SetParent(TransformOf(outside));
    TransformOf(child)->SetParent(TransformOf(root));
    // Collected before the destroy: the two game objects and their bodies.
    const std::vector<int32_t> freed = {root->GetInstanceID(), child->GetInstanceID(), root->GetComponentAt(1)->GetInstanceID(),
                                        child->GetComponentAt(1)->GetInstanceID()};
    std::vector<std::string> refused;
    s_WillDestroy = [&](GameObject& gameObject) {
        // For the root's own hook the first two entries are the same object, so "root -> root" is
        // recorded twice. Two game objects with three attempts each give the six refusals counted
        // below.
        for (GameObject* again : {&gameObject, root, outside})
            if (!DestroyObjectImmediate(again))
                refused.push_back(std::string(gameObject.GetName()) + " -> " + again->GetName());
    };
    SetWillDestroyGameObjectHook(&RunWillDestroy);
    LogCapture log;
    const bool destroyed = DestroyObjectImmediate(root);
    // The lambda refers to locals of this test, so the hook is taken out before they end and
    // before TearDown destroys what is left.
    SetWillDestroyGameObjectHook(nullptr);
    s_WillDestroy = nullptr;

    EXPECT_TRUE(destroyed);
    EXPECT_EQ(refused, (std::vector<std::string>{"root -> root", "root -> root", "root -> outside", "child -> child", "child -> root", "child -> outside"}));
    EXPECT_EQ(log.Count("Destroying object multiple times. Don't use DestroyImmediate on the same object in OnDisable or OnDestroy."), 6);
    for (int32_t id : freed)
        EXPECT_EQ(nullptr, Object::IDToPointer(id));
    // outside was created first, so its ID is at index 0. It refused destruction while it held the
    // root but must outlive it.
    EXPECT_EQ(outside, Object::IDToPointer(m_Created[0]));
    EXPECT_EQ(0u, TransformOf(outside)->GetChildCount());
    // Each will-destroy message went out once.
    EXPECT_EQ(Events(), (std::vector<std::string>{"Rigidbody:deactivate2", "Rigidbody:deactivate2", "Rigidbody:willDestroy", "Rigidbody:willDestroy"}));
}

// Destroys started from the will-destroy hook (of another hierarchy, of a part of the one
// under way, or of one already under way, which is refused) leave no game object counted as
// being destroyed once the outer destroy returns.
TEST_F(GameObjectUtilityTest, NestedDestroysLeaveNoGameObjectBeingDestroyed)
{
    // Each row names what the root's hook destroys while the root's own destroy is under way; an
    // empty target destroys nothing.
    const struct
    {
        const char* name;
        const char* destroyedFromRootHook; // "", "other", "child" or "root"
    } cases[] = {{"no nested destroy", ""}, {"another hierarchy", "other"}, {"a child not yet marked", "child"}, {"the root again", "root"}};
    for (const auto& c : cases)
    {
        GameObject* root = Create("root", "Rigidbody");
        GameObject* child = Create("child", "Rigidbody");
        GameObject* other = Create("other");
        GameObject* otherChild = Create("otherChild");
        TransformOf(child)->SetParent(TransformOf(root));
        TransformOf(otherChild)->SetParent(TransformOf(other));
        const std::string target = c.destroyedFromRootHook;
        bool countedInsideHook = false;
        s_WillDestroy = [&](GameObject& gameObject) {
            // The hook also runs for the child and for the objects of nested destroys. Acting for
            // the root alone keeps the nested destroy to one per row.
            if (&gameObject != root)
                return;
            // Shows that the count is raised while the hook runs. Without this, the checks for
            // false afterwards would also pass if nothing were ever counted.
            countedInsideHook = GameObject::IsAnyBeingDestroyed();
            if (target == "other")
                DestroyObjectImmediate(other);
            else if (target == "child")
                DestroyObjectImmediate(child);
            else if (target == "root")
                DestroyObjectImmediate(root);
        };
        SetWillDestroyGameObjectHook(&RunWillDestroy);
        LogCapture log;
        EXPECT_TRUE(DestroyObjectImmediate(root)) << c.name;
        SetWillDestroyGameObjectHook(nullptr);
        s_WillDestroy = nullptr;
        EXPECT_TRUE(countedInsideHook) << c.name;
        EXPECT_FALSE(GameObject::IsAnyBeingDestroyed()) << c.name;
        // In the other rows this hierarchy is still alive. Destroying it now also shows that a
        // later, ordinary destroy brings the count back to nothing.
        if (target != "other")
            DestroyObjectImmediate(other);
        EXPECT_FALSE(GameObject::IsAnyBeingDestroyed()) << c.name;
    }
}

// root > a > (a1, a2), then root > b, then root > c; outside stands apart. b's
// will-destroy hook runs after a's whole subtree was prepared, before c is, and changes
// what the delete is to take: the delete takes the hierarchy as it stands after the last
// hook, in its order. A game object being destroyed takes no new parent or child. One
// made persistent there is forgotten by the files before it goes.
TEST_F(GameObjectUtilityTest, WillDestroyHooksThatChangeTheHierarchyChangeWhatTheDeleteTakes)
{
    struct Nodes
    {
        GameObject* a;
        GameObject* a1;
        GameObject* a2;
        GameObject* c;
        GameObject* outside;
    };
    struct Case
    {
        const char* change;
        std::function<void(const Nodes&)> act;
        std::vector<std::string> cleanupOrder;
        // Whether outside is destroyed too, which happens in the row that moves it under c in
        // time.
        bool outsideTaken;
        // Number of log records expected. One row has an error: it tries to put outside under a,
        // which is already being destroyed by then.
        size_t errors;
        // Whether a, queued before the hook ran, is made unpersistent before it goes.
        bool aMadeUnpersistent;
    };
    const Case cases[] = {
        {"none", [](const Nodes&) {},
         {"a1:Rigidbody", "a2:Rigidbody", "a:Rigidbody", "b:Rigidbody", "c:Rigidbody", "root:Rigidbody"}, false, 0, false},
        {"a component added to a", [](const Nodes& n) { AddComponentUnchecked(*n.a, Type("MeshFilter")); },
         {"a1:Rigidbody", "a2:Rigidbody", "a:Rigidbody", "a:MeshFilter", "b:Rigidbody", "c:Rigidbody", "root:Rigidbody"}, false, 0, false},
        {"a2 moved before a1", [](const Nodes& n) { TransformOf(n.a2)->SetSiblingIndex(0); },
         {"a2:Rigidbody", "a1:Rigidbody", "a:Rigidbody", "b:Rigidbody", "c:Rigidbody", "root:Rigidbody"}, false, 0, false},
        {"a1's body destroyed",
         [](const Nodes& n) {
             // The body is taken off the list first, so its cleanup finds no owner and is recorded
             // as "-". That happens inside the hook, before the delete has cleaned anything, which
             // is why the entry stands first in its row.
             Object* body = n.a1->GetComponentAt(1);
             n.a1->RemoveComponentAt(1);
             Object::DestroyLocked(body);
         },
         {"-:Rigidbody", "a2:Rigidbody", "a:Rigidbody", "b:Rigidbody", "c:Rigidbody", "root:Rigidbody"}, false, 0, false},
        {"outside moved under c", [](const Nodes& n) { TransformOf(n.outside)->SetParent(TransformOf(n.c)); },
         {"a1:Rigidbody", "a2:Rigidbody", "a:Rigidbody", "b:Rigidbody", "outside:Rigidbody", "c:Rigidbody", "root:Rigidbody"}, true, 0, false},
        {"c moved under outside", [](const Nodes& n) { TransformOf(n.c)->SetParent(TransformOf(n.outside)); },
         {"a1:Rigidbody", "a2:Rigidbody", "a:Rigidbody", "b:Rigidbody", "root:Rigidbody"}, false, 0, false},
        {"outside moved under a, refused", [](const Nodes& n) { TransformOf(n.outside)->SetParent(TransformOf(n.a)); },
         {"a1:Rigidbody", "a2:Rigidbody", "a:Rigidbody", "b:Rigidbody", "c:Rigidbody", "root:Rigidbody"}, false, 1, false},
        {"a made persistent", [](const Nodes& n) { n.a->SetPersistent(true); },
         {"a1:Rigidbody", "a2:Rigidbody", "a:Rigidbody", "b:Rigidbody", "c:Rigidbody", "root:Rigidbody"}, false, 0, true},
    };
    for (const Case& row : cases)
    {
        SCOPED_TRACE(row.change);
        // Records which objects the persistence layer is told to forget. It is a local, so it is
        // uninstalled again before the row ends.
        TestPersistentManager files;
        SetPersistentManager(&files);
        GameObject* root = Create("root", "Rigidbody");
        GameObject* b = Create("b", "Rigidbody");
        const Nodes nodes{Create("a", "Rigidbody"), Create("a1", "Rigidbody"), Create("a2", "Rigidbody"), Create("c", "Rigidbody"),
                          Create("outside", "Rigidbody")};
        // The order of these calls sets the sibling order a, b, c. It decides that b's hook finds
        // a, a1 and a2 prepared and c not yet.
        TransformOf(nodes.a)->SetParent(TransformOf(root));
        TransformOf(nodes.a1)->SetParent(TransformOf(nodes.a));
        TransformOf(nodes.a2)->SetParent(TransformOf(nodes.a));
        TransformOf(b)->SetParent(TransformOf(root));
        TransformOf(nodes.c)->SetParent(TransformOf(root));
        const int32_t outsideID = nodes.outside->GetInstanceID();
        const int32_t aID = nodes.a->GetInstanceID();

        std::vector<std::string> cleaned;
        std::vector<int32_t> taken;
        s_OnCleanup = [&](Object& object) {
            // Null when the component was detached from its game object before its cleanup.
            const GameObject* owner = static_cast<Nuvro::Component&>(object).GetGameObject();
            cleaned.push_back(std::string(owner != nullptr ? owner->GetName() : "-") + ":" + object.GetType()->GetName());
        };
        s_WillDestroy = [&](GameObject& gameObject) {
            if (&gameObject != b)
                return;
            // The change comes first and the IDs are gathered after it. That way a component it
            // added is expected to be freed, while c, once moved under outside, has another root
            // and is not.
            row.act(nodes);
            // Whatever the hierarchy holds now goes with it.
            for (GameObject* go : {root, nodes.a, nodes.a1, nodes.a2, b, nodes.c, nodes.outside})
                if (TransformOf(go)->GetRoot() == TransformOf(root))
                    for (size_t i = 0; i < go->GetComponentCount(); ++i)
                        taken.push_back(go->GetComponentAt(i)->GetInstanceID());
        };
        SetWillDestroyGameObjectHook(&RunWillDestroy);
        LogCapture log;
        const bool destroyed = DestroyObjectImmediate(root);
        SetWillDestroyGameObjectHook(nullptr);
        s_WillDestroy = nullptr;
        s_OnCleanup = nullptr;
        SetPersistentManager(nullptr);

        EXPECT_TRUE(destroyed);
        EXPECT_EQ(row.errors, log.Records().size());
        EXPECT_EQ(cleaned, row.cleanupOrder);
        for (int32_t id : taken)
            EXPECT_EQ(nullptr, Object::IDToPointer(id)) << id;
        EXPECT_EQ(row.outsideTaken, Object::IDToPointer(outsideID) == nullptr);
        // When a is made persistent, exactly one entry is expected, for a itself; in the other
        // rows nothing may be forgotten.
        const std::vector<std::pair<int32_t, int>> forgotten = row.aMadeUnpersistent ? std::vector<std::pair<int32_t, int>>{{aID, 1}}
                                                                                      : std::vector<std::pair<int32_t, int>>{};
        EXPECT_EQ(forgotten, files.forgotten);
    }
}

TEST_F(GameObjectUtilityTest, CleanupsThatDestroyAndCreateObjectsMidDeleteLeaveTheRegistryExact)
{
    // root > first, fillers, second; other > otherChild, fillers. The bodies are
    // rigidbodies, the fillers bare game objects. The delete meets first's body before
    // second's: its cleanup destroys second's body (queued, not yet reached) and the
    // hierarchy under other, and creates rigidbodies that may take freed memory.
    //
    // The delete loads each object's lines 8 places ahead of the one it deletes. The
    // queue holds first's transform, body and game object, then two objects a filler,
    // then second's: second's body sits at 4 + 2 * fillers, so from 3 fillers on it is
    // loaded after first's cleanup (at 1) destroyed it, and the root's batch goes on past
    // the nested one. The nested batch holds 6 + 2 * fillers objects: from 2 fillers on
    // it is longer than 8 and loads ahead within it.
    struct Case
    {
        int fillersUnderRoot;
        int fillersUnderOther;
    };
    // By the formulas above, {0, 0} puts second's body at 4, which is within 8 places of the start
    // and so loaded before first's cleanup runs. {3, 0} puts it at 10, loaded when the delete is
    // at 2. {12, 6} puts it at 28 and gives a nested batch of 18 objects.
    const Case cases[] = {{0, 0}, {3, 0}, {0, 3}, {3, 3}, {12, 6}};
    const TypeRecord* rigidbody = Type("Rigidbody");
    for (const Case& row : cases)
    {
        SCOPED_TRACE(testing::Message() << row.fillersUnderRoot << " fillers under root, " << row.fillersUnderOther << " under other");
        GameObject* root = Create("root", "Rigidbody");
        GameObject* first = Create("first", "Rigidbody");
        GameObject* second = Create("second", "Rigidbody");
        GameObject* other = Create("other", "Rigidbody");
        GameObject* otherChild = Create("otherChild", "Rigidbody");
        std::vector<GameObject*> all = {root, first, second, other, otherChild};
        TransformOf(first)->SetParent(TransformOf(root));
        for (int i = 0; i < row.fillersUnderRoot; ++i)
        {
            all.push_back(Create("filler"));
            TransformOf(all.back())->SetParent(TransformOf(root));
        }
        TransformOf(second)->SetParent(TransformOf(root));
        TransformOf(otherChild)->SetParent(TransformOf(other));
        for (int i = 0; i < row.fillersUnderOther; ++i)
        {
            all.push_back(Create("filler"));
            TransformOf(all.back())->SetParent(TransformOf(other));
        }
        // Component and game object IDs of both hierarchies, taken while all of them are alive.
        std::vector<int32_t> freed;
        for (GameObject* go : all)
            for (size_t i = 0; i < go->GetComponentCount(); ++i)
                freed.push_back(go->GetComponentAt(i)->GetInstanceID());
        for (GameObject* go : all)
            freed.push_back(go->GetInstanceID());
        const int32_t firstBody = first->GetComponentAt(1)->GetInstanceID();
        // Kept as a pointer because the cleanup callback takes the body off second's list before
        // destroying it, after which second no longer leads to it.
        Object* secondBody = second->GetComponentAt(1);

        // first's cleanup is recorded before it acts. Inside it second's body goes, then the
        // hierarchy under other, child before parent. The root's body comes last, when the outer
        // delete reaches it.
        const std::vector<int32_t> bodiesInCleanupOrder = {firstBody, secondBody->GetInstanceID(), otherChild->GetComponentAt(1)->GetInstanceID(),
                                                           other->GetComponentAt(1)->GetInstanceID(), root->GetComponentAt(1)->GetInstanceID()};
        std::vector<int32_t> created;
        std::vector<int32_t> cleaned;
        s_OnCleanup = [&](Object& object) {
            cleaned.push_back(object.GetInstanceID());
            // The destroys below enter this callback again for other bodies. Those calls just
            // record and return, so the action runs once per row.
            if (object.GetInstanceID() != firstBody)
                return;
            second->RemoveComponentAt(1);
            Object::DestroyLocked(secondBody);
            // These rigidbodies belong to no game object, so no hierarchy delete takes them; the
            // row has to destroy them itself.
            for (int i = 0; i < 4; ++i)
                created.push_back(Object::Produce(rigidbody, rigidbody, 0, kMemBaseObject, kCreateObjectDefault)->GetInstanceID());
            EXPECT_TRUE(DestroyObjectImmediate(other));
        };
        LogCapture log;
        const bool destroyed = DestroyObjectImmediate(root);
        s_OnCleanup = nullptr;

        EXPECT_TRUE(destroyed);
        EXPECT_EQ(0u, log.Records().size());
        EXPECT_EQ(cleaned, bodiesInCleanupOrder);
        for (int32_t id : freed)
            EXPECT_EQ(nullptr, Object::IDToPointer(id)) << id;
        // The class set holds the new rigidbodies and nothing else.
        dynamic_array<int32_t> bodies(kMemTempAlloc);
        Object::FindAllDerivedObjectIDs(rigidbody, bodies, true);
        // The found IDs are compared as a sequence in ascending order, so the created ones are
        // sorted before the comparison.
        std::vector<int32_t> expected = created;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(std::vector<int32_t>(bodies.begin(), bodies.end()), expected);
        // Freed here so that the next row starts with no rigidbody alive; otherwise its check of
        // the class set would find these as well.
        for (int32_t id : created)
        {
            ASSERT_NE(nullptr, Object::IDToPointer(id));
            Object::DestroyLocked(Object::IDToPointer(id));
        }
    }
}

// Adds a tag manager to the fixture above, which the tag and main camera lookups need in order to
// turn names into numbers.
class GameObjectLookupTest : public GameObjectUtilityTest
{
protected:
    void SetUp() override
    {
        GameObjectUtilityTest::SetUp();
        m_Tags = NewObject<TagManager>();
        // The tests rely on the default tags: "Untagged" answers 0 and "MainCamera" 5, while
        // "Enemy" is unknown.
        m_Tags->ResetToDefaults();
        SetManagerInContext(kTagManager, m_Tags);
    }
    void TearDown() override
    {
        // Taken out of the context before it is destroyed, so that the game objects destroyed by
        // the base teardown cannot reach a freed manager.
        SetManagerInContext(kTagManager, nullptr);
        Object::DestroyPersistentAware(m_Tags);
        GameObjectUtilityTest::TearDown();
    }
    // Created inactive, then tagged, then activated, so that the game object already has its tag
    // when it joins the active ones. Calls made one after another therefore give an activation
    // order equal to the creation order.
    GameObject* CreateTagged(const char* name, uint16_t tag, const char* component)
    {
        GameObject* go = CreateGameObjectWithComponentsActivation(name, false, 0, "Transform", component, nullptr);
        m_Created.push_back(go->GetInstanceID());
        go->SetTagInternal(tag);
        go->Activate();
        return go;
    }
    TagManager* m_Tags = nullptr;
};

TEST_F(GameObjectLookupTest, TagNamesConvertInBothErrorStyles)
{
    core::string message;
    EXPECT_EQ(0, StringToTagOrException("Untagged", message));
    EXPECT_EQ(5, StringToTagOrException("MainCamera", message));
    // Lookups that succeed leave the message as it was, here still empty.
    EXPECT_STREQ("", message.c_str());
    EXPECT_EQ(-1, StringToTagOrException("", message));
    EXPECT_STREQ("Tag: tag name is null or empty.", message.c_str());
    EXPECT_EQ(-1, StringToTagOrException("Enemy", message));
    EXPECT_STREQ("Tag: Enemy is not defined.", message.c_str());

    GameObject* go = Create("go");
    LogCapture log;
    EXPECT_EQ(-1, StringToTagOrLog("Enemy", go));
    ASSERT_EQ(1u, log.Records().size());
    EXPECT_STREQ("Tag: Enemy is not defined.", log.Records()[0].message.c_str());
    // The game object passed as context is what ties the log entry to an object.
    EXPECT_EQ(go->GetInstanceID(), log.Records()[0].instanceID);
}

TEST_F(GameObjectLookupTest, TheMainCameraIsTheFirstEnabledOneTaggedSo)
{
    EXPECT_EQ(nullptr, FindMainCamera());
    GameObject* off = CreateTagged("off", 5, "Camera");
    GameObject* on = CreateTagged("on", 5, "Camera");
    CreateTagged("player", 6, "Camera");
    EXPECT_EQ(off, FindGameObjectWithTagValue(5));
    EXPECT_EQ(off->GetComponentAt(1), FindMainCamera());
    // Disabling the camera component leaves its game object active and tagged. The search must
    // therefore go on to the next tagged game object and not stop at the first one.
    off->GetComponentAt(1)->SetEnabled(false);
    EXPECT_EQ(on->GetComponentAt(1), FindMainCamera());
    // Nothing here carries tag 2, so the lookup has no match and answers null.
    EXPECT_EQ(nullptr, FindGameObjectWithTagValue(2));
}

TEST_F(GameObjectLookupTest, TaggedGameObjectsAreCollectedActiveOnlyInActivationOrder)
{
    GameObject* first = CreateTagged("first", 6, "Camera");
    CreateTagged("camera", 5, "Camera");
    GameObject* second = CreateTagged("second", 6, "Camera");
    GameObject* inactive = CreateTagged("inactive", 6, "Camera");
    inactive->SetActive(false);
    first->SetActive(false);
    // Activating again moves first behind second, so the expected order is second, first although
    // first was created earlier.
    first->SetActive(true); // active again: now the latest

    dynamic_array<GameObject*> found(kMemTempAlloc);
    // A marker at the front, so that a collect which cleared or overwrote the array would be
    // noticed.
    found.push_back(nullptr);
    CollectTaggedGameObjects(6, found);
    ASSERT_EQ(3u, found.size()) << "appended after what the array held";
    EXPECT_EQ(nullptr, found[0]);
    EXPECT_EQ(second, found[1]);
    EXPECT_EQ(first, found[2]);

    found.clear();
    CollectTaggedGameObjects(2, found);
    EXPECT_TRUE(found.empty());
}

TEST_F(GameObjectLookupTest, PathsDescriptionsAndHierarchyLookups)
{
    GameObject* root = Create("root", "Camera");
    GameObject* child = Create("child", "Rigidbody");
    GameObject* leaf = Create("leaf", "Rigidbody");
    TransformOf(child)->SetParent(TransformOf(root));
    TransformOf(leaf)->SetParent(TransformOf(child));

    // A component is placed by its game object, so the path of leaf's body is the path of leaf.
    EXPECT_STREQ("root/child/leaf", GetHierarchyPath(leaf->GetComponentAt(1)).c_str());
    EXPECT_STREQ("root", GetHierarchyPath(root).c_str());
    EXPECT_STREQ("Scene hierarchy path \"root/child\"", GetHierarchyPathDescription(child).c_str());
    // The tag manager is an object without a place in any hierarchy, so its path is empty and the
    // surrounding text is dropped as well.
    EXPECT_STREQ("", GetHierarchyPathDescription(m_Tags).c_str());
    EXPECT_STREQ("null", GetObjectDescriptionForMessages(nullptr).c_str());
    EXPECT_STREQ("leaf (NuvroEngine.Rigidbody)", GetObjectDescriptionForMessages(leaf->GetComponentAt(1)).c_str());
    EXPECT_EQ(TransformOf(leaf), GetTransformOfObject(leaf->GetComponentAt(1)));
    EXPECT_EQ(nullptr, GetTransformOfObject(m_Tags));

    // leaf and child both hold a Rigidbody. The one on leaf is answered, because the search starts
    // with the game object itself.
    EXPECT_EQ(leaf->GetComponentAt(1), GetComponentInParentOfGameObject(*leaf, Type("Rigidbody")));
    EXPECT_EQ(root->GetComponentAt(1), GetComponentInParentOfGameObject(*leaf, Type("Camera")));
    // The search goes upwards only: the bodies on root's descendants do not count.
    EXPECT_EQ(nullptr, GetComponentInParentOfGameObject(*root, Type("Rigidbody")));
    dynamic_array<Nuvro::Component*> found;
    GetComponentsInChildrenOfGameObject(*root, Type("Rigidbody"), found);
    EXPECT_EQ((std::vector<Nuvro::Component*>{child->GetComponentAt(1), leaf->GetComponentAt(1)}),
              std::vector<Nuvro::Component*>(found.begin(), found.end()));
    // An inactive root hides the children whose own flag is set.
    root->SetActive(false);
    found.clear();
    GetComponentsInChildrenActive(*root, false, Type("Rigidbody"), found);
    EXPECT_TRUE(found.empty());
    // The array is still empty at this point, so the 2 below are the bodies of child and leaf, now
    // found despite the inactive root.
    GetComponentsInChildrenActive(*root, true, Type("Rigidbody"), found);
    EXPECT_EQ(2u, found.size());
}

TEST_F(GameObjectLookupTest, PrimitivesCarryTheirCollider)
{
    // Rows are in the order of the PrimitiveType values, so the loop index serves as the type.
    // Cylinder shares the capsule collider, and Plane and Quad both use the mesh collider.
    const char* const expected[][2] = {{"Sphere", "SphereCollider"}, {"Capsule", "CapsuleCollider"}, {"Cylinder", "CapsuleCollider"},
                                       {"Cube", "BoxCollider"},       {"Plane", "MeshCollider"},       {"Quad", "MeshCollider"}};
    for (int type = 0; type < 6; ++type)
    {
        LogCapture log;
        GameObject* go = CreatePrimitive(type);
        EXPECT_TRUE(log.Records().empty());
        ASSERT_NE(nullptr, go);
        m_Created.push_back(go->GetInstanceID());
        EXPECT_STREQ(expected[type][0], go->GetName());
        EXPECT_TRUE(go->IsActiveInHierarchy());
        EXPECT_EQ((std::vector<std::string>{"Transform", "MeshFilter", expected[type][1], "MeshRenderer"}), ClassNames(*go));
    }
    // 6 and -1 are the values just outside the enum at either end.
    EXPECT_EQ(nullptr, CreatePrimitive(6));
    EXPECT_EQ(nullptr, CreatePrimitive(-1));
}

namespace
{
std::vector<std::string> s_HeardDestroyed;
// Hears destroyed nodes and checks each one handed over still holds its live transform.
void RecordDestroyedNodes(const TransformAccess* accesses, uint32_t count)
{
    for (uint32_t i = 0; i < count; ++i)
    {
        // An access is a hierarchy and an index into it; the transform is read back through the
        // hierarchy's own array. If the node had been emptied before the system was called, this
        // would be null or belong to another hierarchy.
        const Transform* transform = accesses[i].hierarchy->transforms[accesses[i].index];
        s_HeardDestroyed.push_back(transform != nullptr && transform->GetHierarchyUnsynced() == accesses[i].hierarchy ? transform->GetGameObjectName() : "<emptied node>");
    }
}
// Runs the given action with the object when it is about to be destroyed.
void ReadStorageOnEvent(void* userData, Object* object, int eventCode)
{
    // The user data is the address of a std::function, which may be empty. It is called for the
    // will-destroy event; other event codes are ignored.
    if (eventCode == kWillDestroyEvent)
        if (const std::function<void(Object&)>& action = *static_cast<std::function<void(Object&)>*>(userData))
            action(*object);
}
} // namespace

TEST_F(GameObjectUtilityTest, DestroyingASubtreeLeavesTheRestOfItsTreeExactForWhatRunsBetweenAndAfterItsDeletions)
{
    // outer -> {keep -> {k1}, doomed -> {d1 -> {d11, d12}, d2 -> {d21}}, last}; doomed goes.
    // What runs between the deletions: a system hearing one node, a component of d1
    // whose cleanup reads its tree's storage, or an event callback of d1 that does.
    enum class Watcher
    {
        kNone,
        kSystemOnD11,
        kComponentOnD1,
        kEventOnD1,
    };
    const std::pair<const char*, Watcher> cases[] = {
        {"nothing watches", Watcher::kNone},
        {"a system hears d11", Watcher::kSystemOnD11},
        {"a component of d1 reads the storage in its cleanup", Watcher::kComponentOnD1},
        {"an event callback of d1's game object reads the storage", Watcher::kEventOnD1},
    };
    TransformHierarchyChangeDispatch& dispatch = m_Dispatches.Hierarchy();
    // The system is told about nodes it was marked as interested in. The rows without that mark
    // therefore expect it to hear nothing, although the same nodes are destroyed.
    TransformHierarchyChangeSystemHandle system = dispatch.RegisterSystem("destroyed", kHierarchyChangeDestroyed, &RecordDestroyedNodes);
    for (const auto& c : cases)
    {
        const char* label = c.first;
        const Watcher watcher = c.second;
        GameObject* outer = Create("outer");
        auto make = [&](const char* name, GameObject* father, const char* component = nullptr) {
            GameObject* go = Create(name, component);
            TransformOf(go)->SetParent(TransformOf(father));
            return go;
        };
        GameObject* keep = make("keep", outer);
        make("k1", keep);
        GameObject* doomed = make("doomed", outer);
        GameObject* d1 = make("d1", doomed, watcher == Watcher::kComponentOnD1 ? "Rigidbody" : nullptr);
        GameObject* d11 = make("d11", d1);
        make("d12", d1);
        GameObject* d2 = make("d2", doomed);
        make("d21", d2);
        make("last", outer);
        if (watcher == Watcher::kSystemOnD11)
        {
            // Asked for once the tree is complete, so that the access refers to d11's place in the
            // storage shared by the whole of outer's tree.
            const TransformAccess access = TransformOf(d11)->GetTransformAccess();
            dispatch.SetSystemInterested(*access.hierarchy, access.index, system, true);
        }
        int cleanupsSeen = 0;
        s_OnCleanup = [&](Object&) {
            ++cleanupsSeen;
            // Runs with part of the subtree already deleted. The storage and the child lists must
            // agree at that moment too, not just when the destroy has finished.
            ExpectStorageMatchesChildLists(TransformOf(outer), label);
        };
        // Hands over the address of the cleanup callback, so the event runs the same check as the
        // component would.
        if (watcher == Watcher::kEventOnD1)
            d1->AddEvent(&ReadStorageOnEvent, &s_OnCleanup);
        s_HeardDestroyed.clear();

        EXPECT_TRUE(DestroyObjectImmediate(doomed)) << label;

        s_OnCleanup = nullptr;
        // Exactly one call for the two watchers on d1, which proves that the check in the middle
        // of the delete really ran.
        EXPECT_EQ(watcher == Watcher::kComponentOnD1 || watcher == Watcher::kEventOnD1 ? 1 : 0, cleanupsSeen) << label;
        const std::vector<std::string> heard =
            watcher == Watcher::kSystemOnD11 ? std::vector<std::string>{"d11"} : std::vector<std::string>{};
        EXPECT_EQ(heard, s_HeardDestroyed) << label;
        // keep and last remain under outer.
        ASSERT_EQ(2u, TransformOf(outer)->GetChildCount()) << label;
        ExpectStorageMatchesChildLists(TransformOf(outer), label);
        // Slots freed by the destroy are taken again by new nodes.
        GameObject* added = make("added", keep);
        make("added1", added);
        ExpectStorageMatchesChildLists(TransformOf(outer), label);
        // The callbacks were cleared above, so this destroy is not checked against outer's tree
        // while that tree itself is being taken down.
        EXPECT_TRUE(DestroyObjectImmediate(outer)) << label;
    }
    dispatch.UnregisterSystem(system);
}

// outer -> {a -> {a1 -> {a11, a12}, a2}, b -> {b1}}; one node goes with its subtree. Every
// transform left lists only children that were not destroyed and name it as their father,
// in their order, and the tree's storage agrees. The destroyed transforms' addresses are
// only compared, never read through.
TEST_F(GameObjectUtilityTest, NoTransformLeftByADestroyListsADestroyedChild)
{
    // Names of what is left, parent before children. Destroying a1 also takes a11 and a12, leaving
    // outer, a, a2, b, b1.
    const std::pair<const char*, std::vector<std::string>> cases[] = {
        {"a", {"outer", "b", "b1"}},
        {"a1", {"outer", "a", "a2", "b", "b1"}},
        {"a11", {"outer", "a", "a1", "a12", "a2", "b", "b1"}},
        {"a2", {"outer", "a", "a1", "a11", "a12", "b", "b1"}},
        {"b", {"outer", "a", "a1", "a11", "a12", "a2"}},
    };
    for (const auto& [doomedName, left] : cases)
    {
        SCOPED_TRACE(doomedName);
        std::map<std::string, GameObject*> nodes;
        auto make = [&](const char* name, const char* father) {
            nodes[name] = Create(name);
            // at() throws for an unknown father, so parents have to be made before their children.
            if (father != nullptr)
                TransformOf(nodes[name])->SetParent(TransformOf(nodes.at(father)));
        };
        make("outer", nullptr);
        make("a", "outer");
        make("a1", "a");
        make("a11", "a1");
        make("a12", "a1");
        make("a2", "a");
        make("b", "outer");
        make("b1", "b");
        std::vector<const Transform*> destroyed;
        // Collects the addresses of the whole subtree while it is still alive. Afterwards they
        // serve as plain values to compare against.
        std::function<void(const Transform&)> collect = [&](const Transform& transform) {
            destroyed.push_back(&transform);
            for (const Transform* child : transform.GetChildrenInternal())
                collect(*child);
        };
        collect(*TransformOf(nodes.at(doomedName)));

        EXPECT_TRUE(DestroyObjectImmediate(nodes.at(doomedName)));

        std::vector<std::string> walked;
        std::function<void(const Transform&)> walk = [&](const Transform& transform) {
            walked.push_back(transform.GetGameObjectName());
            for (const Transform* child : transform.GetChildrenInternal())
            {
                // Stops before the child is read, because a listed but destroyed child would be
                // freed memory. A fatal assertion inside a lambda leaves just that call, so the
                // test itself goes on.
                ASSERT_EQ(destroyed.end(), std::find(destroyed.begin(), destroyed.end(), child)) << "a destroyed child of " << walked.back();
                EXPECT_EQ(&transform, child->GetParent());
                walk(*child);
            }
        };
        walk(*TransformOf(nodes.at("outer")));
        EXPECT_EQ(left, walked);
        // After a failed walk the child lists may hold freed transforms, and the storage check
        // would follow them, so it is skipped.
        if (!HasFailure())
            ExpectStorageMatchesChildLists(TransformOf(nodes.at("outer")), doomedName);
        EXPECT_TRUE(DestroyObjectImmediate(nodes.at("outer")));
    }
}

namespace
{
// Run by a handler of the children-changed message, with its receiver.
std::function<void(Object&)> s_OnChildrenChanged;
// A message handler has to be a plain function. It passes the receiver on and drops the message
// data.
void RunOnChildrenChanged(Object* receiver, int32_t, const void*)
{
    if (s_OnChildrenChanged)
        s_OnChildrenChanged(*receiver);
}
} // namespace

// The children-changed message is heard by the class named by the fixture, whose handler
// runs while a subtree's deletions are under way.
template<int HearingClass>
class DestroyWhileChildrenChangedIsHeardTest : public GameObjectUtilityTest
{
protected:
    void RegisterTestHandlers(MessageDispatchTable& table) override
    {
        table.RegisterHandler(HearingClass == 0 ? Transform::GetTypeStatic() : Type("Rigidbody"), GetTransformChildrenChangedMessage(), &RunOnChildrenChanged, nullptr);
    }
    void TearDown() override
    {
        // Cleared before the base teardown, whose destroys may send the message again when the
        // captured locals of the test are gone.
        s_OnChildrenChanged = nullptr;
        GameObjectUtilityTest::TearDown();
    }
    GameObject* Make(const char* name, GameObject* father, const char* component = nullptr)
    {
        GameObject* go = Create(name, component);
        if (father != nullptr)
            TransformOf(go)->SetParent(TransformOf(father));
        return go;
    }
};
using DestroyWhileTransformsHearChildrenChangedTest = DestroyWhileChildrenChangedIsHeardTest<0>;
using DestroyWhileAComponentHearsChildrenChangedTest = DestroyWhileChildrenChangedIsHeardTest<1>;

TEST_F(DestroyWhileTransformsHearChildrenChangedTest, EachFatherInTheSubtreeSeesItsTreeExact)
{
    GameObject* outer = Make("outer", nullptr);
    GameObject* doomed = Make("doomed", outer);
    GameObject* d1 = Make("d1", doomed);
    Make("d11", d1);
    Make("d12", d1);
    Make("d2", doomed);
    Make("last", outer);
    std::vector<std::string> heard;
    // Set once the tree is built, so that messages from the SetParent calls above are not
    // recorded.
    s_OnChildrenChanged = [&](Object& receiver) {
        heard.push_back(static_cast<Transform&>(receiver).GetGameObjectName());
        ExpectStorageMatchesChildLists(TransformOf(outer), "while heard");
    };

    EXPECT_TRUE(DestroyObjectImmediate(doomed));

    s_OnChildrenChanged = nullptr;
    // One entry per child that leaves, naming its father, with children going before fathers: d11
    // and d12 leave d1, then d1 and d2 leave doomed, then doomed leaves outer.
    EXPECT_EQ((std::vector<std::string>{"d1", "d1", "doomed", "doomed", "outer"}), heard);
    ExpectStorageMatchesChildLists(TransformOf(outer), "after");
}

TEST_F(DestroyWhileAComponentHearsChildrenChangedTest, WhatTheRootsFatherDestroysOnHearingLeavesTheTree)
{
    // outer, holding the hearing component, is told doomed left and destroys a child of
    // its own, plain or holding a component; the tree keeps only what is left.
    for (const char* component : {static_cast<const char*>(nullptr), "BoxCollider"})
    {
        const char* label = component != nullptr ? component : "plain";
        GameObject* outer = Make("outer", nullptr, "Rigidbody");
        GameObject* keep = Make("keep", outer);
        GameObject* doomed = Make("doomed", outer);
        // The inner call runs first, giving doomed > d0 > d1, a subtree two levels deep.
        Make("d1", Make("d0", doomed));
        GameObject* other = Make("other", outer, component);
        Make("o1", other);
        s_OnChildrenChanged = [&](Object&) {
            // The exchange clears other before the destroy. That destroy makes outer hear the
            // message again, and the second call then finds nothing to do.
            if (GameObject* target = std::exchange(other, nullptr))
            {
                EXPECT_TRUE(DestroyObjectImmediate(target)) << label;
            }
        };

        EXPECT_TRUE(DestroyObjectImmediate(doomed)) << label;

        s_OnChildrenChanged = nullptr;
        // Null here proves that the message was heard and the nested destroy was started.
        EXPECT_EQ(nullptr, other) << label;
        ASSERT_EQ(1u, TransformOf(outer)->GetChildCount()) << label;
        EXPECT_EQ(TransformOf(keep), TransformOf(outer)->GetChild(0)) << label;
        ExpectStorageMatchesChildLists(TransformOf(outer), label);
        EXPECT_TRUE(DestroyObjectImmediate(outer)) << label;
    }
}

TEST_F(DestroyWhileAComponentHearsChildrenChangedTest, TheLeavingRootListsNoChildWhenItsFatherHears)
{
    // outer, holding the hearing component, is told doomed left, and finds doomed's
    // transform through its game object, which is still registered then: the children
    // destroyed before it are gone from its list.
    GameObject* outer = Make("outer", nullptr, "Rigidbody");
    GameObject* doomed = Make("doomed", outer);
    Make("d11", Make("d1", doomed));
    Make("d2", doomed);
    // Looked up by ID when the message arrives, because a pointer kept from before could refer to
    // a freed game object.
    const int32_t doomedID = doomed->GetInstanceID();
    std::vector<size_t> childCounts;
    s_OnChildrenChanged = [&](Object&) {
        if (Object* object = Object::IDToPointer(doomedID))
            childCounts.push_back(TransformOf(static_cast<GameObject*>(object))->GetChildCount());
    };

    EXPECT_TRUE(DestroyObjectImmediate(doomed));

    s_OnChildrenChanged = nullptr;
    // One element of value 0: outer heard the message once while doomed could still be found, and
    // doomed listed no children by then.
    EXPECT_EQ(std::vector<size_t>{0}, childCounts);
    EXPECT_EQ(0u, TransformOf(outer)->GetChildCount());
    EXPECT_TRUE(DestroyObjectImmediate(outer));
}

namespace
{
int s_WillDestroyEvents = 0;
// Counts the will-destroy event alone, so other events sent to the same callback do not disturb
// the number.
void CountWillDestroyEvent(void*, Object*, int eventCode)
{
    if (eventCode == kWillDestroyEvent)
        ++s_WillDestroyEvents;
}
} // namespace

// outer -> {keep, doomed -> {d1 -> {d11, d12}, d2 -> {d21}}}; doomed goes. Every node holds
// only its transform; the rows differ in the state the hierarchy is in before the destroy.
TEST_F(GameObjectUtilityTest, DestroyingAHierarchyOfTransformsTakesItWholeFromEveryStateItCanBeIn)
{
    struct Nodes
    {
        GameObject* outer;
        GameObject* doomed;
        GameObject* d1;
        GameObject* d11;
        GameObject* d2;
    };
    struct Case
    {
        const char* state;
        // Brings the finished tree into the state the row is about, just before the destroy.
        std::function<void(const Nodes&)> prepare;
        // The transform whose object the files are to forget, or null.
        std::function<GameObject*(const Nodes&)> persistent;
        // Calls expected at the counting callback: 1 in the rows that add it to one object, 0
        // elsewhere.
        int willDestroyEvents;
    };
    const Case cases[] = {
        {"all active", [](const Nodes&) {}, nullptr, 0},
        {"an inner node inactive", [](const Nodes& n) { n.d1->SetActive(false); }, nullptr, 0},
        {"a leaf inactive", [](const Nodes& n) { n.d11->SetActive(false); }, nullptr, 0},
        {"the root inactive", [](const Nodes& n) { n.doomed->SetActive(false); }, nullptr, 0},
        {"the root's father inactive", [](const Nodes& n) { n.outer->SetActive(false); }, nullptr, 0},
        {"a transform persistent", [](const Nodes& n) { TransformOf(n.d2)->SetPersistent(true); }, [](const Nodes& n) { return n.d2; }, 0},
        {"a leaf's game object with an event callback", [](const Nodes& n) { n.d11->AddEvent(&CountWillDestroyEvent, nullptr); }, nullptr, 1},
        {"a transform with an event callback", [](const Nodes& n) { TransformOf(n.d2)->AddEvent(&CountWillDestroyEvent, nullptr); }, nullptr, 1},
    };
    for (const Case& row : cases)
    {
        SCOPED_TRACE(row.state);
        TestPersistentManager files;
        SetPersistentManager(&files);
        auto make = [&](const char* name, GameObject* father) {
            GameObject* go = Create(name);
            if (father != nullptr)
                TransformOf(go)->SetParent(TransformOf(father));
            return go;
        };
        GameObject* outer = make("outer", nullptr);
        make("keep", outer);
        GameObject* doomed = make("doomed", outer);
        GameObject* d1 = make("d1", doomed);
        // A braced list is evaluated from left to right, so d11 is made before d2 and the sibling
        // order does not depend on the compiler.
        const Nodes nodes{outer, doomed, d1, make("d11", d1), make("d2", doomed)};
        make("d12", d1);
        make("d21", nodes.d2);
        std::vector<int32_t> taken;
        for (GameObject* go : {doomed, d1, nodes.d11, nodes.d2})
            taken.insert(taken.end(), {go->GetInstanceID(), TransformOf(go)->GetInstanceID()});
        // d12 has no entry in Nodes, so it is reached through d1's child list. d11 turns up a
        // second time here, which does not matter for a check that IDs are gone.
        for (size_t i = 0; i < TransformOf(d1)->GetChildCount(); ++i)
            taken.push_back(TransformOf(d1)->GetChild(int(i))->GetInstanceID());
        taken.push_back(TransformOf(nodes.d2)->GetChild(0)->GetInstanceID());
        row.prepare(nodes);
        // Worked out before the destroy, since it needs the transform's ID. A row with a null
        // function expects nothing to be forgotten.
        const std::vector<std::pair<int32_t, int>> forgotten =
            row.persistent ? std::vector<std::pair<int32_t, int>>{{TransformOf(row.persistent(nodes))->GetInstanceID(), 1}}
                           : std::vector<std::pair<int32_t, int>>{};
        s_WillDestroyEvents = 0;

        LogCapture log;
        EXPECT_TRUE(DestroyObjectImmediate(doomed));
        SetPersistentManager(nullptr);

        EXPECT_EQ(0u, log.Records().size());
        for (int32_t id : taken)
            EXPECT_EQ(nullptr, Object::IDToPointer(id)) << id;
        EXPECT_EQ(forgotten, files.forgotten);
        EXPECT_EQ(row.willDestroyEvents, s_WillDestroyEvents);
        EXPECT_FALSE(GameObject::IsAnyBeingDestroyed());
        ASSERT_EQ(1u, TransformOf(outer)->GetChildCount());
        ExpectStorageMatchesChildLists(TransformOf(outer), row.state);
        // The rest of the tree goes through a pass and a destroy of its own as before.
        outer->SetActive(!outer->IsActive());
        EXPECT_TRUE(DestroyObjectImmediate(outer));
        EXPECT_EQ(0u, log.Records().size());
    }
}

// doomed -> {p1 -> {p11}, p2 -> {p21}}, every node with a transform and one of them with a
// body besides: the body's deactivation runs after the plain nodes before it in the walk
// left it, and sees none of them, nor anything else, being destroyed yet.
TEST_F(GameObjectUtilityTest, EveryDeactivationOfADestroyedHierarchyRunsBeforeAnyGameObjectIsMarked)
{
    const char* const bodyHolders[] = {"doomed", "p1", "p11", "p2", "p21"};
    for (const char* holder : bodyHolders)
    {
        SCOPED_TRACE(holder);
        std::map<std::string, GameObject*> nodes;
        auto make = [&](const char* name, const char* father) {
            // Exactly one node per row gets a body, so there is one deactivation to observe, at a
            // different place in the walk each time.
            GameObject* go = Create(name, std::string(name) == holder ? "Rigidbody" : nullptr);
            if (father != nullptr)
                TransformOf(go)->SetParent(TransformOf(nodes.at(father)));
            nodes[name] = go;
        };
        make("doomed", nullptr);
        make("p1", "doomed");
        make("p11", "p1");
        make("p2", "doomed");
        make("p21", "p2");
        std::vector<int32_t> taken;
        for (const auto& [name, go] : nodes)
            for (size_t i = 0; i < go->GetComponentCount(); ++i)
                taken.push_back(go->GetComponentAt(i)->GetInstanceID());
        for (const auto& [name, go] : nodes)
            taken.push_back(go->GetInstanceID());
        std::vector<std::string> markedWhenDeactivated;
        // Starts as true so that the row fails if the deactivation callback does not run.
        bool anyBeingDestroyed = true;
        s_OnDeactivate = [&] {
            anyBeingDestroyed = GameObject::IsAnyBeingDestroyed();
            // Looks at all nodes, including those that come after the body in the walk, and notes
            // any that already carry the mark.
            for (const auto& [name, go] : nodes)
                if (go->GetActivationState() & GameObject::kBeingDestroyed)
                    markedWhenDeactivated.push_back(name);
        };
        LogCapture log;
        EXPECT_TRUE(DestroyObjectImmediate(nodes.at("doomed")));
        s_OnDeactivate = nullptr;

        EXPECT_EQ(0u, log.Records().size());
        EXPECT_FALSE(anyBeingDestroyed);
        EXPECT_EQ(std::vector<std::string>{}, markedWhenDeactivated);
        // The whole log for the row: the body is deactivated with its game object, then told of
        // its destruction, once each.
        EXPECT_EQ((std::vector<std::string>{"Rigidbody:deactivate2", "Rigidbody:willDestroy"}), Events());
        EXPECT_FALSE(GameObject::IsAnyBeingDestroyed());
        // The plain nodes the walk left before it met the body go with the rest.
        for (int32_t id : taken)
            EXPECT_EQ(nullptr, Object::IDToPointer(id)) << id;
        // SetUp clears the log once per test, so without this the next row would also see this
        // row's two lines.
        Events().clear();
    }
}
