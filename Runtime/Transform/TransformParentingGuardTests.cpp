// Reparenting from inside the activation pass or the before-parent-changed broadcast,
// absolute lookups through a doubled slash, and child lookups out of range.

#include <gtest/gtest.h>

#include <functional>

#include "Runtime/BaseClasses/CoreTypeRegistration.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Transform/RectTransformTestFixture.h"

namespace
{
// The probe and the message handler are handed nothing that belongs to a test, so the two hooks
// sit at file scope. The lambdas stored in them capture test locals by reference and are valid
// only while the test body runs.
std::function<void()> s_OnDeactivate;
std::function<void(Transform*)> s_OnBeforeParentChanged;

// A component that runs the test's action when its game object is deactivated.
class DeactivationProbe : public Nuvro::Component
{
public:
    DeactivationProbe(MemLabelId label, int creationMode) : Nuvro::Component(label, creationMode) {}
    static inline TypeRecord s_Type;
    static const TypeRecord* GetTypeStatic() { return &s_Type; }
    const TypeRecord* GetTypeInfo() const override { return GetTypeStatic(); }
    void OnDeactivate(int) override
    {
        if (s_OnDeactivate)
            s_OnDeactivate();
    }
};

void OnBeforeParentChanged(Object* receiver, int32_t, const void*)
{
    if (!s_OnBeforeParentChanged)
        return;
    // The action is copied out and the hook emptied before the call, so it runs once: a broadcast
    // set off from inside the action finds no hook and returns. The copy also keeps the callable
    // alive while it runs.
    std::function<void(Transform*)> action = s_OnBeforeParentChanged;
    s_OnBeforeParentChanged = nullptr;
    action(static_cast<Transform*>(receiver));
}

class TransformParentingGuardTest : public RectTransformTest
{
protected:
    void RegisterTestClasses() override
    {
        RectTransformTest::RegisterTestClasses();
        RegisterObjectClass({&DeactivationProbe::s_Type, Nuvro::Component::GetTypeStatic(), "DeactivationProbe", "", "Core", 100960,
                             sizeof(DeactivationProbe), &ProduceObjectOfType<DeactivationProbe>});
    }
    void RegisterTestHandlers(MessageDispatchTable& table) override
    {
        table.RegisterHandler(Transform::GetTypeStatic(), GetBeforeTransformParentChangedMessage(), &OnBeforeParentChanged, nullptr);
    }
    void TearDown() override
    {
        // Emptied ahead of the base teardown, because the locals the actions refer to are gone by
        // now and a deactivation or broadcast set off from there would still reach them.
        s_OnDeactivate = nullptr;
        s_OnBeforeParentChanged = nullptr;
        RectTransformTest::TearDown();
    }
    static void Activate(Transform* transform) { transform->GetGameObject()->SetActive(true); }
};
} // namespace

TEST_F(TransformParentingGuardTest, ReparentingDuringADeactivationIsRefusedNamingTheFather)
{
    Transform* father = Make<Transform>("father");
    Transform* x = Make<Transform>("x", father);
    Transform* loner = Make<Transform>("loner");
    Transform* target = Make<Transform>("target");
    // The probe lives on the stack, so the game object has to give it up before the test returns;
    // the last statement does that.
    DeactivationProbe probe(kMemBaseObject, 0);
    probe.SetTypeIndexFromTypeInfo();
    target->GetGameObject()->AttachComponentNoNotify(&probe);
    target->GetGameObject()->UpdateSupportedMessages();
    father->RebuildHierarchy();
    loner->RebuildHierarchy();
    target->RebuildHierarchy();
    Activate(target);

    // Both flags start as true, so the checks below also fail when the action never runs.
    bool movedX = true;
    bool movedLoner = true;
    LogCapture capture;
    s_OnDeactivate = [&] {
        // x has a father, so its refusal names 'father', although it is target that is being
        // deactivated. loner is a root, so its refusal names the new parent, 'target'.
        movedX = x->SetParent(target);
        movedLoner = loner->SetParent(target);
    };
    target->GetGameObject()->SetActive(false);
    EXPECT_FALSE(movedX);
    EXPECT_FALSE(movedLoner);
    EXPECT_EQ(1, capture.Count("Cannot set the parent of the GameObject 'x' while activating or deactivating the parent GameObject 'father'."));
    EXPECT_EQ(1, capture.Count("Cannot set the parent of the GameObject 'loner' while activating or deactivating the parent GameObject 'target'."));
    EXPECT_EQ(father, x->GetParent());
    EXPECT_EQ(nullptr, loner->GetParent());
    EXPECT_EQ(0u, target->GetChildCount());
    target->GetGameObject()->RemoveComponentAt(1);
}

TEST_F(TransformParentingGuardTest, ADoubledSlashStartsAnAbsoluteLookup)
{
    Transform* a = Make<Transform>("a");
    Transform* b = Make<Transform>("b", a);
    Transform* c = Make<Transform>("c");
    Transform* inner = Make<Transform>("inner", c);
    a->RebuildHierarchy();
    c->RebuildHierarchy();
    for (Transform* t : {inner, b, a, c})
        Activate(t);

    // An empty path element restarts the search at the roots. For "a/b//c" the lookup goes from a
    // to b, meets the empty element, then looks for a root named c and finds it, although c is no
    // relative of b.
    const struct
    {
        const char* path;
        Transform* expected;
    } absolute[] = {
        {"a//c", c},
        {"a/b//c", c},
        {"a//c/inner", inner},
        {"a//inner", nullptr}, // the rest names a root, and inner is none
        {"//c", nullptr},      // only one leading slash is skipped
        {"/a/b", b},
        {"/b", nullptr},
        {"ab", nullptr},       // a name matches whole path elements only
        {"/ab", nullptr},
    };
    for (const auto& c2 : absolute)
        EXPECT_EQ(c2.expected, Transform::FindWithAbsolutePath(c2.path)) << c2.path;
    // Relative lookups can leave the starting tree in the same way: "b//c" from a ends at the root
    // c, and a leading slash from b starts at the roots too.
    EXPECT_EQ(c, Transform::FindRelativeTransformWithPath(a, "b//c", false));
    EXPECT_EQ(inner, Transform::FindRelativeTransformWithPath(b, "/c/inner", false));
}

TEST_F(TransformParentingGuardTest, AHandlerThatDestroysTheTransformBeforeTheMoveStopsIt)
{
    // Registered objects, so that the destruction can be seen.
    GameObject* go = NewObject<GameObject>();
    go->SetName("doomed");
    Transform* doomed = NewObject<Transform>(kMemTransform);
    doomed->ResetToDefaults();
    go->AttachComponentNoNotify(doomed);
    go->UpdateSupportedMessages();
    Transform* father = Make<Transform>("father");
    Transform* target = Make<Transform>("target");
    Transform* kept = Make<Transform>("kept", target);
    // The link is made by hand in both directions, father pointer and child list, before
    // RebuildHierarchy lays out father's storage.
    doomed->SetParentInternal(father);
    father->GetChildrenInternal().push_back(doomed);
    father->RebuildHierarchy();
    target->RebuildHierarchy();

    s_OnBeforeParentChanged = [&](Transform* t) {
        ASSERT_EQ(doomed, t);
        // The transform leaves the component list before it is destroyed, so that go holds no dead
        // entry and can itself be destroyed at the end.
        go->RemoveComponentAt(0);
        Object::DestroyPersistentAware(t);
    };
    // doomed is gone once the broadcast returns, so SetParent has to answer false without linking
    // it to target. The pointer is not used after this call.
    EXPECT_FALSE(doomed->SetParent(target));
    EXPECT_EQ(0u, father->GetChildCount());
    ASSERT_EQ(1u, target->GetChildCount());
    EXPECT_EQ(kept, target->GetChild(0));
    // deepChildCount includes the node itself: 1 for father on its own, 2 for target with kept.
    EXPECT_EQ(1, father->GetHierarchyUnsynced()->deepChildCount[0]);
    EXPECT_EQ(2, target->GetHierarchyUnsynced()->deepChildCount[0]);
    Object::DestroyPersistentAware(go);
}

TEST_F(TransformParentingGuardTest, ANativeGetChildOutOfRangeLogsAndGivesNull)
{
    Transform* root = Make<Transform>("root");
    Transform* child = Make<Transform>("child", root);
    LogCapture capture;
    EXPECT_EQ(child, root->GetChild(0));
    EXPECT_EQ(nullptr, root->GetChild(1));
    EXPECT_EQ(nullptr, root->GetChild(-1));
    // One record for index 1 and one for -1; the valid index 0 logs nothing.
    EXPECT_EQ(2, capture.Count("Transform child out of bounds"));
}
