/*
 * Checks how string-named curves get their indices in a set and how that set binds to real
 * objects. The first test drives the set alone through duplicates and growth. The second inserts a
 * table of cases, binds them against a small hierarchy, and compares each bound curve with the
 * case at the same position. The last test skips the set and looks up material attributes
 * directly, unpacking the kind word by hand. The binding tests share the fixture's type-tree
 * cache, not the global one.
 */
#include <gtest/gtest.h>

#include "Runtime/Animation/Binding/CurveBinding.h"
#include "Runtime/Animation/Binding/CurveSetBinding.h"
#include "Runtime/BaseClasses/GameObjectTestFixture.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Material/Material.h"

using namespace kolvex;

namespace
{
class CurveSetBindingTest : public GameObjectTest
{
protected:
    void TearDown() override
    {
        // The cached trees are freed while the base fixture's objects still exist; the base
        // teardown comes second.
        m_Cache.Clear();
        GameObjectTest::TearDown();
    }
    TypeTreeCache m_Cache;
};
} // namespace

TEST_F(CurveSetBindingTest, TheSetGivesEachDistinctCurveTheIndexOfItsInsertion)
{
    CurveIDSet set;
    const TypeRecord* transform = Transform::GetTypeStatic();
    const TypeRecord* gameObject = GameObject::GetTypeStatic();
    EXPECT_EQ(0, set.Insert(MakeCurveID("a", transform, "m_LocalPosition", nullptr)));
    EXPECT_EQ(64u, set.BucketCount()) << "the first insert makes 64 buckets";
    EXPECT_EQ(1, set.Insert(MakeCurveID("a", gameObject, "m_LocalPosition", nullptr))) << "the class tells curves of one hash apart";
    EXPECT_EQ(0, set.Insert(MakeCurveID("a", transform, "m_LocalPosition", nullptr)));
    // Two entries are already in, so "Bone0" gets index 2 and "Bone148" gets 150, the value asked
    // for again once the table has grown.
    for (int i = 0; i < 300; ++i)
        EXPECT_EQ(2 + i, set.Insert(MakeCurveID(("Bone" + std::to_string(i)).c_str(), transform, "m_LocalRotation", nullptr)));
    EXPECT_EQ(302u, set.Size());
    // One bucket holds one entry, so 302 entries cannot fit in 256 buckets; doubling from 64
    // passes 128 and 256 and reaches 512 at the least.
    EXPECT_GE(set.BucketCount(), 512u) << "the table doubles when full";
    EXPECT_EQ(150, set.Insert(MakeCurveID("Bone148", transform, "m_LocalRotation", nullptr))) << "indices survive growth";
    size_t visited = 0;
    // Entries come in bucket order, not insertion order, so the test only counts the indices in
    // range.
    set.ForEach([&](const CurveID&, int32_t index) { visited += index >= 0 && index < 302 ? 1 : 0; });
    EXPECT_EQ(302u, visited);
}

TEST_F(CurveSetBindingTest, CurvesBindByPathAndClassAndOnlyTopMostAnimatedTransformsAreListed)
{
    GameObject* player = MakeGameObject("Player");
    Transform* root = TransformOf(player);
    Transform* body = TransformOf(MakeGameObject("Body", root));
    Transform* arm = TransformOf(MakeGameObject("Arm", body));
    Transform* legs = TransformOf(MakeGameObject("Legs", root));
    // A local record is enough here: the registry recognises the animator by its persistent type
    // ID. It accepts such a key but leaves the bound curve cleared, so "Speed" is expected to be
    // unbound.
    TypeRecord animator;
    animator.className = "Animator";
    animator.persistentTypeID = 95;
    const TypeRecord* transformType = Transform::GetTypeStatic();
    const TypeRecord* gameObjectType = GameObject::GetTypeStatic();

    struct Case
    {
        const char* path;
        const TypeRecord* type;
        const char* attribute;
        int32_t kind;
        Object* target;
        const void* address;
    } cases[] = {
        {"Body", transformType, "m_LocalPosition", kBindTransformPosition, body, &body->GetSerializedLocalPosition()},
        {"Body/Arm", transformType, "m_LocalRotation", kBindTransformRotation, arm, &arm->GetSerializedLocalRotation()},
        {"Legs", transformType, "m_LocalEuler", kBindTransformEuler, legs, &legs->GetSerializedLocalRotation()},
        {"Legs", transformType, "m_LocalScale", kBindTransformScale, legs, &legs->GetSerializedLocalScale()},
        {"", gameObjectType, "m_IsActive", kBindGameObjectActive, player, player},
        {"Body", transformType, "m_LocalScale.z", kBindFloat, body, &body->GetSerializedLocalScale().z},
        {"Nowhere", transformType, "m_LocalPosition", kUnbound, nullptr, nullptr},
        {"Body", transformType, "m_IsActive", kUnbound, nullptr, nullptr},
        {"Body", gameObjectType, "m_Layer.x", kUnbound, nullptr, nullptr},
        {"Legs", &animator, "Speed", kUnbound, nullptr, nullptr},
        {"Body/..", transformType, "m_LocalScale", kBindTransformScale, root, &root->GetSerializedLocalScale()},
    };
    CurveIDSet set;
    for (const Case& c : cases)
        set.Insert(MakeCurveID(c.path, c.type, c.attribute, nullptr));
    dynamic_array<BoundCurve> bound;
    dynamic_array<Transform*> animated;
    // A leftover entry in the output list. The checks below expect the root alone, so binding has
    // to replace the list's old content, not append to it.
    animated.push_back(arm);
    BindCurveSet(m_Cache, set, *root, bound, animated);
    ASSERT_EQ(set.Size(), bound.size());
    // The cases are all distinct and were inserted in order, so each one's index in the set is its
    // position in the table and bound[i] belongs to cases[i].
    for (size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); ++i)
    {
        const Case& c = cases[i];
        EXPECT_EQ(c.kind, bound[i].kind) << c.path << " " << c.attribute;
        EXPECT_EQ(c.target, bound[i].target) << c.path << " " << c.attribute;
        EXPECT_EQ(c.address, bound[i].address) << c.path << " " << c.attribute;
        EXPECT_EQ(c.target != nullptr ? c.target->GetInstanceID() : 0, bound[i].targetInstanceID) << c.path << " " << c.attribute;
    }
    // The root's scale is animated through "Body/..": the whole tree is below it.
    ASSERT_EQ(1u, animated.size());
    EXPECT_EQ(root, animated[0]);

    // Leaves out the last case, "Body/..", which was the one that animated the root. The body and
    // the legs then become the top-most animated transforms.
    CurveIDSet withoutRoot;
    for (size_t i = 0; i + 1 < sizeof(cases) / sizeof(cases[0]); ++i)
        withoutRoot.Insert(MakeCurveID(cases[i].path, cases[i].type, cases[i].attribute, nullptr));
    BindCurveSet(m_Cache, withoutRoot, *root, bound, animated);
    ASSERT_EQ(2u, animated.size()) << "the arm lies below the animated body";
    EXPECT_EQ(body, animated[0]);
    EXPECT_EQ(legs, animated[1]);
}

TEST_F(CurveSetBindingTest, MaterialAttributesKeepTheMaterialIndexAndTheKindWord)
{
    GameObject* gameObject = MakeGameObject("Mesh");
    struct Case
    {
        const char* attribute;
        bool binds;
        int32_t index, kind, component;
        const char* property;
    } cases[] = {
        {"[2]._Color.g", true, 2, kBindMaterialVectorComponent, 1, "_Color"},
        {"_Glossiness", true, 0, kBindMaterialFloat, 0, "_Glossiness"},
        {"_MainTex.o.x", true, 0, kBindMaterialScaleOffsetComponent, 2, "_MainTex"},
        {"_Color.rg", false, 0, 0, 0, nullptr},
    };
    for (const Case& c : cases)
    {
        BuiltinProperty property;
        ASSERT_EQ(c.binds, FindBuiltinProperty(m_Cache, Material::GetTypeStatic(), *gameObject, c.attribute, property)) << c.attribute;
        if (!c.binds)
            continue;
        // The kind word holds the kind in its low 5 bits, the property name ID in the next 24 and
        // the component in the two bits from 29. For "[2]._Color.g" the component is 1, while the
        // material index 2 is kept outside the word.
        EXPECT_EQ(c.index, property.materialIndex) << c.attribute;
        EXPECT_EQ(c.kind, property.kindWord & 31) << c.attribute;
        EXPECT_EQ(c.component, (property.kindWord >> 29) & 3) << c.attribute;
        EXPECT_EQ(GetPropertyNameID(c.property), (property.kindWord >> 5) & 0xFFFFFF) << c.attribute;
    }
}
