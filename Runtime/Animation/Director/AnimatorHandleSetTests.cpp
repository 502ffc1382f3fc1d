#include <gtest/gtest.h>

#include <iterator>

#include "Runtime/Animation/Clip/AnimationClip.h"
#include "Runtime/Animation/Director/AnimatorHandleSet.h"
#include "Runtime/BaseClasses/GameObjectTestFixture.h"
#include "Runtime/Logging/LogCapture.h"

namespace
{
// Shared by the tests and reset in SetUp. It outlives the game objects, so a write made after a
// target is destroyed would still show here.
int32_t s_SceneInteger = 0;

// Binds every description to the scene integer, owned by the root object.
void BindSceneInteger(const AnimatorBindingDescription&, Object& root, AnimatorBoundProperty& property)
{
    property.valueLocation = &s_SceneInteger;
    property.boundType = kBoundTypeInteger;
    // Root and bound object are the same, so destroying one game object ends both roles of the
    // handle.
    property.boundObject = &root;
}

class AnimatorHandleSetTest : public GameObjectTest
{
protected:
    void SetUp() override
    {
        GameObjectTest::SetUp();
        // The binder is global state, which is why TearDown sets it back to null for whatever test
        // runs next.
        SetAnimatorPropertyBinder(&BindSceneInteger);
        s_SceneInteger = 0;
        // The constant only points at the fixture's arrays, so a test can swap or null a pointer
        // between two resolutions.
        m_Constant.skeletonPathHashes = m_Paths;
        m_Constant.skeletonNodeValueIndices = m_Indices;
        m_Constant.skeletonNodeCount = 2;
    }
    void TearDown() override
    {
        // Goes before the base TearDown so that the set has removed its object callbacks by the
        // time the base fixture cleans up.
        m_Set.Destroy();
        SetAnimatorPropertyBinder(nullptr);
        GameObjectTest::TearDown();
    }
    void RegisterMoreTestClasses() override { RegisterAnimationClipClasses(); }

    // The property name is the same whatever the attribute. It matters here only for the text of
    // the log message, so a handle with attribute 9 is still reported as m_LocalRotation.
    AnimatorStreamHandle TransformHandle(uint32_t pathHash, uint32_t attribute, const char* path)
    {
        AnimatorStreamHandle handle;
        handle.pathHash = pathHash;
        handle.attribute = attribute;
        handle.classType = Transform::GetTypeStatic();
        handle.path = path;
        handle.propertyName = "m_LocalRotation";
        return handle;
    }
    // Counts whole-message matches; a message that merely contains the text adds nothing.
    static size_t Count(const LogCapture& log, const std::string& message)
    {
        size_t count = 0;
        for (const CapturedLog& record : log.Records())
            count += record.message == message ? 1 : 0;
        return count;
    }

    // Node 0 "Hips" (values 0, 1, 2), node 1 "Hips/Spine" (position 3, nothing else bound).
    uint32_t m_Paths[2] = {100, 200};
    // Three entries per node in the order position, rotation, scale, so a value sits at 3 * node +
    // kind. The rotation of node 0 is entry 1, the position of node 1 is entry 3.
    int32_t m_Indices[6] = {0, 1, 2, 3, -1, -1};
    kolvex::PlayableEvalConstant m_Constant;
    AnimatorHandleSet m_Set;
};
} // namespace

// The four handles cover a second rotation attribute, a plain position, a path outside the
// skeleton and an attribute that no transform has. The last two fail with different messages.
TEST_F(AnimatorHandleSetTest, TransformHandlesResolveThroughTheSkeleton)
{
    m_Set.AddStreamHandle(TransformHandle(100, 4, "Hips"));
    m_Set.AddStreamHandle(TransformHandle(200, 1, "Hips/Spine"));
    m_Set.AddStreamHandle(TransformHandle(300, 2, "Hips/Tail"));
    m_Set.AddStreamHandle(TransformHandle(100, 9, "Hips"));
    LogCapture log;
    m_Set.ResolveAll(m_Constant);
    m_Set.ResolveAll(m_Constant);
    const dynamic_array<AnimatorStreamHandle>& handles = m_Set.GetStreamHandles();
    EXPECT_EQ(1, handles[0].valueIndex) << "attribute 4 is the rotation";
    EXPECT_EQ(3, handles[1].valueIndex);
    EXPECT_EQ(-1, handles[2].skeletonNode);
    EXPECT_EQ(-1, handles[2].valueIndex);
    // Path 100 is found in the skeleton, but 9 is not a transform attribute, so only the value
    // index fails.
    EXPECT_EQ(-1, handles[3].valueIndex);
    EXPECT_EQ(2u, Count(log, "Could not resolve 'Hips/Tail' because it is not a child Transform in the Animator hierarchy.")) << "one per resolution";
    EXPECT_EQ(2u, Count(log, "Could not resolve 'Hips' for property m_LocalRotation"));

    // Without path hashes the avatar counts as invalid, and the handles are reported for that
    // reason instead of their own.
    m_Constant.skeletonPathHashes = nullptr;
    m_Set.ResolveAll(m_Constant);
    // One resolution of four handles: 'Hips' is named twice, the other two paths once each, which
    // adds up to 4.
    EXPECT_EQ(4u, Count(log, "Could not resolve 'Hips' because the avatar is invalid. Please assign a valid Avatar or create one with AvatarBuilder.") +
                      Count(log, "Could not resolve 'Hips/Spine' because the avatar is invalid. Please assign a valid Avatar or create one with AvatarBuilder.") +
                      Count(log, "Could not resolve 'Hips/Tail' because the avatar is invalid. Please assign a valid Avatar or create one with AvatarBuilder."));
}

// One handle of each sort goes in: attribute 4, attribute 3 (scale) and a float property. Only the
// last two leave a curve in the clip.
TEST_F(AnimatorHandleSetTest, TheBindingClipCarriesCurvesOnlyForAttributesItKnows)
{
    EXPECT_EQ(nullptr, m_Set.GetBindingClip()) << "no stream handles, no clip";
    m_Set.AddStreamHandle(TransformHandle(100, 4, "Hips"));
    m_Set.AddStreamHandle(TransformHandle(100, 3, "Hips"));
    AnimatorStreamHandle property;
    property.path = "Light";
    property.propertyName = "m_Intensity";
    property.boundType = kBoundTypeFloat;
    property.classType = GameObject::GetTypeStatic();
    m_Set.AddStreamHandle(property);
    AnimationClip* clip = m_Set.GetBindingClip();
    ASSERT_NE(nullptr, clip);
    EXPECT_EQ(61u, clip->GetHideFlags());
    EXPECT_TRUE(clip->m_RotationCurves.empty()) << "attribute 4 adds no curve";
    EXPECT_EQ(1u, clip->m_ScaleCurves.size());
    EXPECT_EQ(1u, clip->m_FloatCurves.size());
    // No handle was added between the two calls, so the clip is not rebuilt and the pointer stays
    // the same.
    EXPECT_EQ(clip, m_Set.GetBindingClip()) << "kept until handles change";
}

// Follows one integer property through its life: bound, read, left alone while clean, written when
// dirty, then cut off when its object is destroyed.
TEST_F(AnimatorHandleSetTest, ScenePropertiesAreReadAndWrittenUntilTheirObjectGoes)
{
    GameObject* light = MakeGameObject("Light");
    AnimatorBindingDescription description;
    description.isInteger = true;
    m_Set.AddScenePropertyHandle(description, light);
    m_Set.ResolveAll(m_Constant);
    s_SceneInteger = 4;
    m_Set.ReadSceneValues();
    // The handle stores its value as a float, so the integer 4 is read back as 4.0.
    EXPECT_EQ(4.0f, m_Set.GetScenePropertyHandles()[0].value);

    // The handle still caches 4. If the dirty flag were ignored, the write would put 4 over this
    // 9.
    s_SceneInteger = 9;
    m_Set.WriteSceneValues();
    EXPECT_EQ(9, s_SceneInteger) << "a value that is not dirty is not written";
    // Setting a value marks the handle dirty. A fraction below zero tells truncation from rounding
    // down: -1.7 becomes -1, not -2.
    m_Set.SetScenePropertyValue(0, -1.7f);
    m_Set.WriteSceneValues();
    EXPECT_EQ(-1, s_SceneInteger) << "integers are written truncated toward zero";
    EXPECT_FALSE(m_Set.GetScenePropertyHandles()[0].dirty);

    DestroyGameObject(light);
    EXPECT_EQ(kBoundTypeNone, m_Set.GetScenePropertyHandles()[0].property.boundType);
    EXPECT_EQ(nullptr, m_Set.GetScenePropertyHandles()[0].rootObject);
    s_SceneInteger = 5;
    // The handle still accepts a value after its target is gone. The read must not replace 8 with
    // 5, and the write must not replace 5 with 8.
    m_Set.SetScenePropertyValue(0, 8);
    m_Set.ReadSceneValues();
    m_Set.WriteSceneValues();
    EXPECT_EQ(5, s_SceneInteger) << "a destroyed target is neither read nor written";
    EXPECT_EQ(8.0f, m_Set.GetScenePropertyHandles()[0].value);
    // The installed binder would accept any root, so the type stays none only because the root was
    // cleared.
    m_Set.ResolveAll(m_Constant);
    EXPECT_EQ(kBoundTypeNone, m_Set.GetScenePropertyHandles()[0].property.boundType) << "not bound again without a root";
}

TEST_F(AnimatorHandleSetTest, SceneTransformsDropOutWhenDestroyed)
{
    GameObject* prop = MakeGameObject("Prop");
    Transform* transform = TransformOf(prop);
    m_Set.AddSceneTransformHandle(*transform);
    m_Set.ResolveAll(m_Constant);
    EXPECT_EQ(transform->GetTransformAccessUnsynced(), m_Set.GetSceneTransformHandles()[0].access);
    m_Set.WriteSceneValues();
    DestroyGameObject(prop);
    EXPECT_EQ(nullptr, m_Set.GetSceneTransformHandles()[0].transform);
    // Nothing is compared afterwards; both calls just have to get through a handle whose transform
    // is null.
    m_Set.RefreshTransformAccess();
    m_Set.WriteSceneValues();
}

TEST_F(AnimatorHandleSetTest, PropertyHandlesResolveInTheBindingListOfTheirKind)
{
    // The pair {7, 3} sits at a different index in each list: 2 among floats, 0 among integers, 1
    // among objects. The index found therefore tells which list was searched. {7, 2} shares only
    // the path and must not match.
    const kolvex::BoundAttribute floats[] = {{5, 1}, {7, 2}, {7, 3}};
    const kolvex::BoundAttribute integers[] = {{7, 3}};
    const kolvex::BoundAttribute objects[] = {{9, 9}, {7, 3}};
    m_Constant.floatBindings = floats;
    m_Constant.floatBindingCount = 3;
    m_Constant.integerBindings = integers;
    m_Constant.integerBindingCount = 1;
    m_Constant.objectBindings = objects;
    m_Constant.objectBindingCount = 2;
    // kBoundTypeInteger is looked up among the floats and gives 2; only kBoundTypeInteger2 uses
    // the integer list. Type 8 and none have no list and give -1.
    const struct
    {
        int32_t boundType;
        int32_t expected;
    } cases[] = {
        {kBoundTypeFloat, 2}, {kBoundTypeBool, 2}, {kBoundTypeGameObjectActive, 2}, {kBoundTypeInteger, 2},
        {kBoundTypeInteger2, 0}, {kBoundTypeObjectReference, 1}, {8, -1}, {kBoundTypeNone, -1},
    };
    for (const auto& c : cases)
    {
        AnimatorStreamHandle handle;
        handle.pathHash = 7;
        handle.attribute = 3;
        handle.boundType = c.boundType;
        m_Set.AddStreamHandle(handle);
    }
    m_Set.ResolveAll(m_Constant);
    // Handles keep the order in which they were added, so handle i belongs to case i.
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(cases[i].expected, m_Set.GetStreamHandles()[i].valueIndex) << cases[i].boundType;
}
