/*
 * Builds cloths on small skinned figures and checks the kit cloth behind them: when it exists,
 * which settings it holds, which collision spheres it gets, what a frame update does to it, and
 * how the component is stored and read back. Adding the component already builds it, and
 * MakeClothFigure builds it a second time when it is given distances. Writing a public member
 * changes the component alone, so the tests call ApplySettings, Create or LateUpdate before they
 * look at the kit cloth. A null GetKitCloth is the sign that no cloth was made.
 */
#include "Runtime/Cloth/Cloth.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "Runtime/Cloth/ClothModule.h"
#include "Runtime/Cloth/ClothTestSupport.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Math/Random.h"
#include "Runtime/Serialization/CheckedReadTestSupport.h"
#include "Runtime/Serialization/ObjectSerialization.h"
#include "Runtime/Serialization/StreamTransfer.h"
#include "Runtime/Serialization/TypeTree.h"

namespace
{
// The literal rounds to the largest finite float, so comparisons against it can be exact.
constexpr float kBig = 3.4028235e38f;

// Compares the whole mode value, so a record counts for exactly one mode.
int CountOfMode(const LogCapture& log, int mode)
{
    int count = 0;
    for (const CapturedLog& record : log.Records())
        count += record.mode == mode ? 1 : 0;
    return count;
}
} // namespace

// Each block opens its own LogCapture before it makes anything, because adding the component is
// already an attempt to build and may log.
TEST_F(ClothTest, ACreationThatCannotBeMadeSaysWhyAndLeavesNoKitCloth)
{
    // Every particle held.
    {
        LogCapture log;
        // A negative distance holds a particle just as 0 does, so all six count as fixed. The
        // build on adding the component comes before these distances are set, so the single
        // message belongs to the second one.
        ClothFigure held = MakeClothFigure({0, 0, 0, -1, 0, 0});
        EXPECT_EQ(nullptr, held.cloth->GetKitCloth());
        EXPECT_EQ(1, log.Count("All cloth particles are fixed so the Cloth component is not initialized"));
        EXPECT_EQ(0, CountOfMode(log, kLogModeError)) << "a plain message, not an error";
    }
    // No renderer at all.
    {
        LogCapture log;
        GameObject* bare = MakeGameObject("bare");
        bare->Activate();
        // The object is active before the component is added, so the add itself makes the failing
        // attempt and no call to Create is needed.
        Nuvro::Cloth* cloth = Add<Nuvro::Cloth>(bare);
        EXPECT_EQ(nullptr, cloth->GetKitCloth());
        EXPECT_EQ(1, log.Count("Cannot initialize Cloth: Missing SkinnedMeshRenderer component"));
    }
    // A renderer without a mesh: nothing, and nothing said.
    {
        LogCapture log;
        // The null mesh argument selects the default rig, so the figure starts with a mesh. It is
        // taken away on the next line, and the explicit Create then has to drop whatever was built
        // before.
        ClothFigure empty = MakeClothFigure({}, nullptr);
        empty.figure.renderer->SetMesh(nullptr);
        EXPECT_FALSE(empty.cloth->Create());
        EXPECT_EQ(nullptr, empty.cloth->GetKitCloth());
        EXPECT_EQ(empty.cloth, empty.figure.renderer->GetCloth()) << "it stays attached to its renderer";
        EXPECT_EQ(0, CountOfMode(log, kLogModeError));
        EXPECT_EQ(0, CountOfMode(log, kLogModeWarning));
    }
    // A root bone scaled to nothing.
    {
        LogCapture log;
        ClothFigure flat = MakeClothFigure({});
        // The scale is flattened after the figure is made, so the one message expected comes from
        // the explicit Create below.
        TransformOf(flat.figure.root)->SetLocalScale(Vector3f(0, 0, 0));
        EXPECT_FALSE(flat.cloth->Create());
        EXPECT_EQ(1, log.Count("Cannot initialise Cloth: scale is zero!"));
    }
}

TEST_F(ClothTest, ANewClothFreesEveryWeldedParticleAndOneHeldParticleSwitchesTethersOn)
{
    // An empty list skips the second build, which leaves the coefficients that the component
    // filled in for itself.
    ClothFigure free = MakeClothFigure({});
    ASSERT_NE(nullptr, free.cloth->GetKitCloth());
    // The rig's six vertices lie at six different places, so welding merges none of them and
    // particles and source vertices are equal in number.
    EXPECT_EQ(6, free.cloth->GetParticleCount());
    EXPECT_EQ(6, free.cloth->GetSourceVertexCount());
    ASSERT_EQ(6u, free.cloth->m_Coefficients.size()) << "one per particle";
    for (const ClothConstrainCoefficients& coefficients : free.cloth->m_Coefficients)
    {
        EXPECT_EQ(kBig, coefficients.maxDistance);
        EXPECT_EQ(kBig, coefficients.collisionSphereDistance);
    }
    EXPECT_FALSE(free.cloth->HasFixedParticles());
    EXPECT_EQ(0.0f, free.cloth->GetKitCloth()->getTetherConfig().stiffness) << "nothing to tie to";
    EXPECT_EQ(free.cloth, free.figure.renderer->GetCloth());
    // The back pointer leads from a kit cloth to its component. The cast names the same type that
    // was stored, as a void pointer carries no type to check.
    EXPECT_EQ(free.cloth, static_cast<Nuvro::Cloth*>(free.cloth->GetKitCloth()->userData));
    EXPECT_EQ(PeekClothScene(), free.cloth->GetKitCloth()->getScene());

    // Two distances of 0 are enough to count as having fixed particles, which gives the tethers
    // something to hang from.
    ClothFigure hanging = MakeClothFigure({0, 0, 1, 1, 1, 1});
    ASSERT_NE(nullptr, hanging.cloth->GetKitCloth());
    EXPECT_TRUE(hanging.cloth->HasFixedParticles());
    EXPECT_EQ(1.0f, hanging.cloth->GetKitCloth()->getTetherConfig().stiffness);
    // The held particles remain, so the stiffness falls to 0 because of the switch alone.
    hanging.cloth->m_UseTethers = false;
    hanging.cloth->ApplySettings();
    EXPECT_EQ(0.0f, hanging.cloth->GetKitCloth()->getTetherConfig().stiffness);
}

TEST_F(ClothTest, DegenerateTrianglesAreReplacedByTheLastOne)
{
    // The last triangle is copied over a degenerate one, the array shrinks by three indices, and
    // the same slot is examined again. In the third case 3,4,3 replaces 1,1,2, proves degenerate
    // too and is replaced by 0,1,2, leaving one triangle. Moving past the slot after the first
    // copy would keep 3,4,3.
    const struct
    {
        const char* what;
        std::vector<uint32_t> triangles;
        std::vector<uint32_t> kept;
    } cases[] = {
        {"one in the middle", {0, 1, 2, 3, 3, 4, 5, 6, 7}, {0, 1, 2, 5, 6, 7}},
        {"the last one", {0, 1, 2, 4, 5, 4}, {0, 1, 2}},
        {"two in a row, the last replacing the first is looked at again", {1, 1, 2, 0, 1, 2, 3, 4, 3}, {0, 1, 2}},
        {"all of them", {0, 0, 0, 1, 2, 1}, {}},
        {"a stray index past the last triangle is dropped", {0, 1, 2, 7}, {0, 1, 2}},
    };
    for (const auto& c : cases)
    {
        // The function edits its argument in place, so each case works on a copy and the table
        // stays intact for the messages.
        dynamic_array<uint32_t> triangles(c.triangles.begin(), c.triangles.end(), kMemTempAlloc);
        Nuvro::Cloth::RemoveDegenerateTriangles(triangles);
        EXPECT_EQ(c.kept, std::vector<uint32_t>(triangles.begin(), triangles.end())) << c.what;
    }
}

TEST_F(ClothTest, SettingsAreClampedAndReachTheKitCloth)
{
    ClothFigure made = MakeClothFigure({0, 0, 1, 1, 1, 1});
    Nuvro::Cloth& cloth = *made.cloth;
    // Apart from the damping, the numbers from here on lie outside their accepted range. Damping
    // is 0.25, which has to arrive unchanged.
    cloth.m_SolverFrequency = 0.0f;
    cloth.m_Friction = 2.0f;
    cloth.m_SleepThreshold = -1.0f;
    cloth.m_BendingStiffness = -0.5f;
    cloth.m_StretchingStiffness = 1.5f;
    cloth.m_Damping = 0.25f;
    cloth.m_CollisionMassScale = -3.0f;
    cloth.m_SelfCollisionDistance = -1.0f;
    cloth.m_SelfCollisionStiffness = -1.0f;
    cloth.m_UseGravity = false;
    cloth.m_UseContinuousCollision = false;
    cloth.SetStiffnessFrequency(0.5f);
    cloth.ApplySettings();
    const PhysicsKit::Cloth& kit = *cloth.GetKitCloth();
    // The table copies the values when it is initialised, so it has to come after ApplySettings.
    // Holding the stored and the kit value against one expected number shows that a clamped
    // setting is also written back to the component.
    const struct
    {
        const char* what;
        float stored;
        float kitValue;
        float expected;
    } cases[] = {
        {"solver frequency 0", cloth.m_SolverFrequency, kit.getSolverFrequency(), 1.0f},
        {"friction 2", cloth.m_Friction, kit.getFrictionCoefficient(), 1.0f},
        {"sleep threshold -1", cloth.m_SleepThreshold, kit.getSleepLinearVelocity(), 0.0f},
        {"bending -0.5", cloth.m_BendingStiffness, kit.getStretchConfig(PhysicsKit::kClothPhaseBending).stiffness, 0.0f},
        {"stretching 1.5", cloth.m_StretchingStiffness, kit.getStretchConfig(PhysicsKit::kClothPhaseHorizontal).stiffness, 1.0f},
        {"damping", cloth.m_Damping, kit.getDampingCoefficient().z, 0.25f},
        {"collision mass scale -3", cloth.m_CollisionMassScale, kit.getCollisionMassScale(), 0.0f},
        {"self-collision distance -1", cloth.m_SelfCollisionDistance, kit.getSelfCollisionDistance(), 0.0f},
        {"self-collision stiffness -1", cloth.m_SelfCollisionStiffness, kit.getSelfCollisionStiffness(), 0.0f},
        {"stiffness frequency 0.5", cloth.GetStiffnessFrequency(), kit.getStiffnessFrequency(), 1.0f},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(c.expected, c.stored) << c.what;
        EXPECT_EQ(c.expected, c.kitValue) << c.what;
    }
    EXPECT_EQ(1.0f, kit.getStretchConfig(PhysicsKit::kClothPhaseVertical).stiffness);
    EXPECT_TRUE(kit.isGravityDisabled());
    EXPECT_EQ(0u, kit.getClothFlags() & PhysicsKit::kClothFlagSweptContact);
    // GetTriangles is a flat index list with three entries a triangle, so 12 indices would call
    // for 4 virtual particles.
    EXPECT_EQ(kit.getNbVirtualParticles(), cloth.GetTriangles().size() / 3) << "one per triangle";
    // Particles were set by the call above, so switching them off has to clear them from a live
    // cloth as well as skip adding them.
    cloth.m_UseVirtualParticles = false;
    cloth.ApplySettings();
    EXPECT_EQ(0u, kit.getNbVirtualParticles());
}

TEST_F(ClothTest, StoredSelfCollisionIndicesPastTheParticlesAreRefused)
{
    ClothFigure made = MakeClothFigure({0, 0, 1, 1, 1, 1});
    Nuvro::Cloth& cloth = *made.cloth;
    // With six particles the valid indices are 0 to 5, so this list includes the highest one
    // accepted.
    cloth.m_SelfAndInterCollisionIndices = {1, 5, 2};
    cloth.ApplySettings();
    EXPECT_EQ(3u, cloth.GetKitCloth()->getSelfCollisionIndices().size());

    // Capturing starts after the valid list was applied, so the two errors counted below are one
    // for each bad index.
    LogCapture log;
    // 6 is the first index past the end. 0xFFFFFFFF would slip through a check that converts it to
    // a signed int, where it becomes -1, or that adds one to it first, where it wraps to 0.
    for (uint32_t bad : {6u, 0xFFFFFFFFu})
    {
        cloth.m_SelfAndInterCollisionIndices = {1, bad};
        cloth.ApplySettings();
        // One bad index empties the whole list in the kit cloth, including the valid 1 beside it
        // and the three indices applied earlier.
        EXPECT_TRUE(cloth.GetKitCloth()->getSelfCollisionIndices().empty()) << bad;
    }
    EXPECT_EQ(2, CountOfMode(log, kLogModeError));
    EXPECT_TRUE(log.Contains("is not a particle of the cloth"));
    EXPECT_EQ(2u, cloth.m_SelfAndInterCollisionIndices.size()) << "the stored list is kept as stored";
}

TEST_F(ClothTest, TheConsistencyCheckClampsAnAccelerationThatIsNotFinite)
{
    // The component is made without a game object, since the check touches its stored values and
    // needs no kit cloth.
    Nuvro::Cloth* cloth = NewObject<Nuvro::Cloth>();
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // A NaN fails every ordered comparison, so where it ends up depends on how the clamp is
    // written. The expected result is the upper bound, the same as for positive infinity.
    cloth->m_ExternalAcceleration = Vector3f(inf, -inf, nan);
    cloth->CheckConsistency();
    EXPECT_EQ(kBig, cloth->m_ExternalAcceleration.x);
    EXPECT_EQ(-kBig, cloth->m_ExternalAcceleration.y);
    EXPECT_EQ(kBig, cloth->m_ExternalAcceleration.z);
    cloth->m_ExternalAcceleration = Vector3f(1, 2, 3);
    cloth->CheckConsistency();
    EXPECT_EQ(Vector3f(1, 2, 3), cloth->m_ExternalAcceleration);
    // No game object owns this component, so the test destroys it itself.
    Object::DestroyPersistentAware(cloth);
}

TEST_F(ClothTest, TheRandomAccelerationDrawsRepeatablyFromTheModulesGenerator)
{
    ClothFigure made = MakeClothFigure({});
    Nuvro::Cloth& cloth = *made.cloth;
    cloth.m_RandomAcceleration = Vector3f(1, 0, 0);
    cloth.m_ExternalAcceleration = Vector3f(0, 0, 2);
    // The module's generator starts from seed 1; three draws a frame, x first.
    CleanupClothModule();
    // Starting the module again puts its generator back to the seed, whatever was drawn while the
    // figure was made.
    InitializeClothModule();
    // This twin has to draw exactly as many numbers a frame as the cloth does, or the two
    // sequences part from the second frame on.
    RandomGenerator expected(1);
    for (int frame = 0; frame < 20; ++frame)
    {
        cloth.LateUpdate();
        // The low 23 bits are scaled to the range 0 to 1. The expected x then runs from 1 at u 0
        // down to -1 at u 1, so u 0.25 gives 0.75 - 0.25 = 0.5. The comparison is exact, so
        // rearranging the sum may change its rounding and fail the test.
        const float u = float(expected.Get() & 0x7FFFFFu) * 1.192093e-7f;
        // The draws for y and z are thrown away. They are made even though both ranges are 0, and
        // leaving them out would shift the next frame's x.
        expected.Get();
        expected.Get();
        const PhysicsKit::Vec3 acceleration = cloth.GetKitCloth()->getExternalAcceleration();
        EXPECT_EQ(1.0f * (1.0f - u) - 1.0f * u, acceleration.x) << frame;
        EXPECT_GT(acceleration.x, -1.0f);
        EXPECT_LE(acceleration.x, 1.0f);
        EXPECT_EQ(0.0f, acceleration.y);
        // The random range along z is 0, so the constant external acceleration comes through
        // alone.
        EXPECT_EQ(2.0f, acceleration.z);
    }
}

TEST_F(ClothTest, EnablingBlendsFromTheSkinnedToTheSimulatedPositionsOverATenthOfASecond)
{
    ClothFigure made = MakeClothFigure({0, 0, 1, 1, 1, 1});
    Nuvro::Cloth& cloth = *made.cloth;
    // Disabling releases the kit cloth and raises the pause count to 1. Enabling builds a new
    // cloth, brings the count back to 0 and starts the blend weight from 0.
    cloth.SetEnabled(false);
    EXPECT_EQ(nullptr, cloth.GetKitCloth());
    EXPECT_EQ(1, cloth.GetPauseCount());
    cloth.SetEnabled(true);
    ASSERT_NE(nullptr, cloth.GetKitCloth());
    EXPECT_EQ(0, cloth.GetPauseCount());
    EXPECT_EQ(0.0f, cloth.GetBlendWeight());
    // No time manager here: the late update reads a frame time of 0 and the weight stays.
    cloth.LateUpdate();
    EXPECT_EQ(0.0f, cloth.GetBlendWeight());
}

TEST_F(ClothTest, ReplacingTheRenderersMeshEmptiesTheCoefficientsAndBuildsTheClothAgain)
{
    ClothFigure made = MakeClothFigure({0, 0, 1, 1, 1, 1});
    Nuvro::Cloth& cloth = *made.cloth;
    EXPECT_FALSE(cloth.CheckMeshChanged(*made.figure.renderer)) << "the same mesh";
    // Its presence is all that is checked. The address would prove nothing after the rebuild, as a
    // new cloth may be given the same one.
    const PhysicsKit::Cloth* before = cloth.GetKitCloth();
    ASSERT_NE(nullptr, before);
    // Another rig has the same six vertices, so the change has to be noticed by which mesh it is
    // and not by its size.
    made.figure.renderer->SetMesh(MakeRig());
    // The check does the rebuild itself, which is why no Create follows.
    EXPECT_TRUE(cloth.CheckMeshChanged(*made.figure.renderer));
    ASSERT_NE(nullptr, cloth.GetKitCloth());
    ASSERT_EQ(6u, cloth.m_Coefficients.size());
    // This particle was held at 0 before. With the list emptied, the build fills in free
    // coefficients, so no fixed particle is left either.
    EXPECT_EQ(kBig, cloth.m_Coefficients[0].maxDistance) << "the old coefficients were emptied";
    EXPECT_FALSE(cloth.HasFixedParticles());
}

TEST_F(ClothTest, SpherePairsAndCapsulesBecomeCollisionSpheres)
{
    ClothFigure made = MakeClothFigure({0, 0, 1, 1, 1, 1});
    Nuvro::Cloth& cloth = *made.cloth;
    // Position and radius are set before the owner is activated, so the collider becomes active in
    // its final state.
    auto sphereAt = [&](const Vector3f& position, float radius) {
        GameObject* owner = MakeGameObject("sphere");
        TransformOf(owner)->SetPosition(position);
        SphereCollider* sphere = Add<SphereCollider>(owner);
        sphere->SetRadius(radius);
        owner->Activate();
        return sphere;
    };
    SphereCollider* a = sphereAt(Vector3f(0, 1, 1), 0.25f);
    SphereCollider* b = sphereAt(Vector3f(0, 2, 1), 0.5f);
    GameObject* capsuleOwner = MakeGameObject("capsule");
    TransformOf(capsuleOwner)->SetPosition(Vector3f(3, 0, 0));
    CapsuleCollider* capsule = Add<CapsuleCollider>(capsuleOwner);
    capsule->SetRadius(0.5f);
    capsule->SetHeight(3.0f);
    capsuleOwner->Activate();
    // a twice is one sphere; a and b a tapered capsule; the capsule collider two spheres.
    cloth.m_SphereColliders.push_back(ClothSpherePair{PPtr<SphereCollider>(a), PPtr<SphereCollider>(a)});
    cloth.m_SphereColliders.push_back(ClothSpherePair{PPtr<SphereCollider>(a), PPtr<SphereCollider>(b)});
    cloth.m_CapsuleColliders.push_back(PPtr<CapsuleCollider>(capsule));
    // The three collider entries were added to the stored lists after the figure was built, and
    // this build turns them into spheres.
    ASSERT_TRUE(cloth.Create());
    const dynamic_array<Vector4f>& spheres = cloth.GetCollisionSpheres();
    // Sphere a is named in both pairs but is stored once, so a, b and the two ends of the capsule
    // make 4. Without sharing there would be 5.
    ASSERT_EQ(4u, spheres.size());
    EXPECT_EQ(Vector4f(0, 1, 1, 0.25f), spheres[0]);
    EXPECT_EQ(Vector4f(0, 2, 1, 0.5f), spheres[1]);
    // The capsule stands along y: its cap centres one unit above and below its centre.
    EXPECT_NEAR(3.0f, spheres[2].x, 1e-5f);
    // Half the height less the radius is 1.5 - 0.5 = 1. The absolute value leaves open which cap
    // comes first, and the next check requires the other to lie opposite.
    EXPECT_NEAR(1.0f, std::fabs(spheres[2].y), 1e-5f);
    EXPECT_NEAR(-spheres[2].y, spheres[3].y, 1e-5f);
    EXPECT_EQ(0.5f, spheres[3].w);
    // The pair that names a twice adds a sphere but no capsule, so three entries give two
    // capsules.
    EXPECT_EQ(2u, cloth.GetKitCloth()->getNbCollisionCapsules()) << "a to b, and the capsule collider";
}

TEST_F(ClothTest, TheStoredFormRoundTripsAndACheckedReadOfItsTypeTreeAgrees)
{
    Nuvro::Cloth* written = NewObject<Nuvro::Cloth>();
    written->ResetToDefaults();
    written->m_Friction = 0.25f;
    written->m_RandomAcceleration = Vector3f(1, 2, 3);
    written->m_Coefficients.push_back(ClothConstrainCoefficients{0.5f, 0.75f});
    written->m_SelfAndInterCollisionIndices = {4, 2};
    written->m_UseGravity = false;
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    // One set of bytes serves both readers: the plain one takes the fields in the order they were
    // written, the checked one is guided by the type tree as well.
    WriteObjectToBytes(*written, bytes, 0);
    TypeTree tree;
    BuildTypeTreeForObject(*written, tree, 0);
    Nuvro::Cloth* streamed = NewObject<Nuvro::Cloth>();
    ReadObjectFromBytes(*streamed, bytes, 0);
    Nuvro::Cloth* checked = NewObject<Nuvro::Cloth>();
    ASSERT_TRUE(ReadObjectChecked(*checked, tree, bytes));
    // Both results face the same expectations, so a difference between the two ways of reading
    // shows up as a failure in one of them.
    for (Nuvro::Cloth* read : {streamed, checked})
    {
        EXPECT_EQ(0.25f, read->m_Friction);
        EXPECT_EQ(Vector3f(1, 2, 3), read->m_RandomAcceleration);
        ASSERT_EQ(1u, read->m_Coefficients.size());
        // The second value of the pair is the one compared, so swapped fields would give 0.5 here.
        EXPECT_EQ(0.75f, read->m_Coefficients[0].collisionSphereDistance);
        EXPECT_EQ((std::vector<uint32_t>{4, 2}), std::vector<uint32_t>(read->m_SelfAndInterCollisionIndices.begin(), read->m_SelfAndInterCollisionIndices.end()));
        EXPECT_FALSE(read->m_UseGravity);
        // The test never sets these weights, so this covers a list that was left at its defaults.
        EXPECT_EQ(3u, read->m_VirtualParticleWeights.size());
        Object::DestroyPersistentAware(read);
    }
    Object::DestroyPersistentAware(written);
}
