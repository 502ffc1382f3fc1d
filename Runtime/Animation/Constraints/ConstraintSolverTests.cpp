/*
 * Calls SolveConstraint directly on hand-built records, without game objects, manager or jobs, and
 * compares the output with values worked out on paper. SolverScene owns the root hierarchies,
 * Record fills the lists that a solve reads, and the Expect helpers compare points and rotations.
 * The returned mask is checked in most tests too, because it tells the caller which output fields
 * hold a result. Solved rotations and scales pass through fast approximations, so they get wider
 * tolerances than positions.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Runtime/Animation/Constraints/ConstraintSolvers.h"
#include "Runtime/Math/RotationOrder.h"
#include "Runtime/Transform/TransformTestSupport.h"

using namespace constraint_math;

namespace
{
// Root transforms, each in a storage of its own.
class SolverScene
{
public:
    // A TransformAccess from Root points into a hierarchy that is freed here, so the scene has to
    // outlive the records made from it.
    ~SolverScene()
    {
        for (TransformHierarchy* h : m_Owned)
            TransformHierarchy::Destroy(h);
    }
    TransformAccess Root(const Vector3f& position, const Quaternionf& rotation = Quaternionf(0, 0, 0, 1), const Vector3f& scale = Vector3f(1, 1, 1))
    {
        // One node whose parent is -1, hence a root at index 0; the solvers take its local values
        // as world values.
        TransformHierarchy* h = CreateTestHierarchy({-1});
        m_Owned.push_back(h);
        Set(TransformAccess{h, 0}, position, rotation, scale);
        return TransformAccess{h, 0};
    }
    static void Set(const TransformAccess& a, const Vector3f& position, const Quaternionf& rotation, const Vector3f& scale)
    {
        const float p[3] = {position.x, position.y, position.z};
        const float r[4] = {rotation.x, rotation.y, rotation.z, rotation.w};
        const float s[3] = {scale.x, scale.y, scale.z};
        TransformHierarchy::SetLocalTRS(*a.hierarchy, int32_t(a.index), p, r, s);
    }

private:
    std::vector<TransformHierarchy*> m_Owned;
};

ConstraintJobData Record(int32_t kind, const TransformAccess& target, std::initializer_list<std::pair<TransformAccess, float>> sources)
{
    ConstraintJobData record;
    record.kind = kind;
    record.target = target;
    // 7 sets the bits of x, y and z, so by default the solve replaces all axes.
    record.translationMask = record.rotationMask = record.scaleMask = 7;
    for (const auto& [access, weight] : sources)
    {
        record.sources.push_back(access);
        record.sourceWeights.push_back(weight);
        record.sourceTranslationOffsets.push_back(Vector3f(0, 0, 0));
        record.sourceRotationOffsets.push_back(Vector3f(0, 0, 0));
    }
    return record;
}

Vector3f OutputPosition(const ConstraintOutput& o) { return Vector3f(o.position[0], o.position[1], o.position[2]); }
Vector3f OutputScale(const ConstraintOutput& o) { return Vector3f(o.scale[0], o.scale[1], o.scale[2]); }
Quaternionf OutputRotation(const ConstraintOutput& o) { return Quaternionf(o.rotation[0], o.rotation[1], o.rotation[2], o.rotation[3]); }

void ExpectNear(const Vector3f& expected, const Vector3f& actual, float tolerance, const char* what)
{
    EXPECT_NEAR(expected.x, actual.x, tolerance) << what;
    EXPECT_NEAR(expected.y, actual.y, tolerance) << what;
    EXPECT_NEAR(expected.z, actual.z, tolerance) << what;
}

// Two rotations agree when they turn the axes alike (q and -q are one rotation).
void ExpectSameRotation(const Quaternionf& expected, const Quaternionf& actual, float tolerance, const char* what)
{
    // Comparing the images of all three axes pins the whole rotation; one axis alone would leave
    // the turn about it unchecked.
    for (const Vector3f& axis : {Vector3f(1, 0, 0), Vector3f(0, 1, 0), Vector3f(0, 0, 1)})
        ExpectNear(RotateVectorByQuat(expected, axis), RotateVectorByQuat(actual, axis), tolerance, what);
}

Quaternionf Degrees(float x, float y, float z) { return EulerToQuaternion(Vector3f(x, y, z) * 0.017453292f, kOrderZXY); }
} // namespace

TEST(ConstraintSolverTest, PositionBlendsSourcesByWeightAndFallsBackToRest)
{
    SolverScene scene;
    const TransformAccess a = scene.Root(Vector3f(2, 0, 0));
    const TransformAccess b = scene.Root(Vector3f(0, 2, 0));
    // The first case keeps a lone weight as it is: 2 * 0.5 = 1. The third goes to the rest values
    // before any solve, so neither the weight 0.3 nor the mask is applied. The fourth is solved,
    // so weight 0 gives rest 5 on x while y and z keep 8 and 9. In the last, mask 6 selects y and
    // z and leaves x at 7.
    struct Case
    {
        const char* name;
        std::vector<std::pair<TransformAccess, float>> sources;
        Vector3f rest;
        float weight;
        int32_t mask;
        Vector3f expected;
    };
    // The target stands at (7,8,9).
    const Case cases[] = {
        {"one source at half weight moves half way", {{a, 0.5f}}, Vector3f(0, 0, 0), 1, 7, Vector3f(1, 0, 0)},
        {"two halves meet between", {{a, 0.5f}, {b, 0.5f}}, Vector3f(0, 0, 0), 1, 7, Vector3f(1, 1, 0)},
        {"all weights zero snap to rest on every axis", {{a, 0}, {b, 0}}, Vector3f(5, 5, 5), 0.3f, 1, Vector3f(5, 5, 5)},
        {"constraint weight zero gives rest on the affected axes", {{a, 1}}, Vector3f(5, 5, 5), 0, 1, Vector3f(5, 8, 9)},
        {"a masked axis keeps the current value", {{a, 1}}, Vector3f(5, 5, 5), 1, 6, Vector3f(7, 0, 0)},
    };
    for (const Case& c : cases)
    {
        const TransformAccess target = scene.Root(Vector3f(7, 8, 9));
        ConstraintJobData record = Record(kConstraintJobPosition, target, {});
        for (const auto& [access, weight] : c.sources)
        {
            // The per-source offset lists stay empty, since only the parent solve reads them.
            record.sources.push_back(access);
            record.sourceWeights.push_back(weight);
        }
        record.restTranslation = c.rest;
        record.weight = c.weight;
        record.translationMask = c.mask;
        ConstraintOutput output;
        EXPECT_EQ(kConstraintWrotePosition, SolveConstraint(record, output)) << c.name;
        ExpectNear(c.expected, OutputPosition(output), 1e-5f, c.name);
    }
}

TEST(ConstraintSolverTest, ATargetWithAParentGetsTheSolvedPointInItsParentsFrame)
{
    // Node 1 is a child of node 0. Its own local values are not set, because with all three axes
    // selected they do not reach the result.
    TransformHierarchy* h = CreateTestHierarchy({-1, 0});
    SolverScene::Set(TransformAccess{h, 0}, Vector3f(10, 0, 0), Degrees(0, 90, 0), Vector3f(2, 2, 2));
    SolverScene scene;
    const TransformAccess source = scene.Root(Vector3f(10, 0, -4));
    ConstraintJobData record = Record(kConstraintJobPosition, TransformAccess{h, 1}, {{source, 1}});
    ConstraintOutput output;
    SolveConstraint(record, output);
    // (0,0,-4) from the parent, turned back by 90 degrees about y and halved.
    ExpectNear(Vector3f(2, 0, 0), OutputPosition(output), 1e-4f, "parent space");
    // This hierarchy does not belong to the scene, so it is freed here, after the last use of the
    // record.
    TransformHierarchy::Destroy(h);
}

TEST(ConstraintSolverTest, RotationTakesTheFirstAcceptedSourceWholeAndSkipsNegligibleOnes)
{
    SolverScene scene;
    const TransformAccess turned = scene.Root(Vector3f(0, 0, 0), Degrees(0, 90, 0));
    const TransformAccess other = scene.Root(Vector3f(0, 0, 0), Degrees(90, 0, 0));
    const TransformAccess unturned = scene.Root(Vector3f(0, 0, 0));
    const TransformAccess target = scene.Root(Vector3f(0, 0, 0));
    struct Case
    {
        const char* name;
        std::vector<std::pair<TransformAccess, float>> sources;
        Quaternionf expected;
    };
    // The second case divides by a sum of about 2: the weights become 5e-9, 0.5 and 0.5. The first
    // falls below the limit, turned is taken whole, and unturned pulls it half way back, from 90
    // to 45 degrees about y.
    const Case cases[] = {
        {"a single source at 0.3 still rotates fully", {{turned, 0.3f}}, Degrees(0, 90, 0)},
        // Taken, the first would start the blend and the result would lean towards it.
        {"a source below 1e-6 after normalising is ignored", {{other, 1e-8f}, {turned, 1.0f}, {unturned, 1.0f}}, Degrees(0, 45, 0)},
    };
    for (const Case& c : cases)
    {
        ConstraintJobData record = Record(kConstraintJobRotation, target, {});
        for (const auto& [access, weight] : c.sources)
        {
            record.sources.push_back(access);
            record.sourceWeights.push_back(weight);
        }
        ConstraintOutput output;
        EXPECT_EQ(kConstraintWroteRotation, SolveConstraint(record, output)) << c.name;
        // The tolerance covers the trip through Euler angles that a solved rotation makes.
        ExpectSameRotation(c.expected, OutputRotation(output), 2e-3f, c.name);
    }
}

TEST(ConstraintSolverTest, ScaleIsTheWeightedGeometricMeanWithTheOffsetAppliedPerSource)
{
    SolverScene scene;
    const TransformAccess small = scene.Root(Vector3f(0, 0, 0), Quaternionf(0, 0, 0, 1), Vector3f(2, 2, 2));
    const TransformAccess large = scene.Root(Vector3f(0, 0, 0), Quaternionf(0, 0, 0, 1), Vector3f(8, 8, 8));
    ConstraintJobData record = Record(kConstraintJobScale, scene.Root(Vector3f(0, 0, 0)), {{small, 0.5f}, {large, 0.5f}});
    // The offset's exponent is the source count over the weight sum, 2 / 1, hence the square. The
    // fast power returns about 1.4206 for the square root of 2 and 2.8411 for that of 8, so the
    // result is about 16.14 and needs the wide tolerance.
    record.scaleOffset = Vector3f(2, 2, 2);
    ConstraintOutput output;
    EXPECT_EQ(kConstraintWroteScale, SolveConstraint(record, output));
    // The mean 4, times the offset squared: 16, within the fast logarithm's error.
    ExpectNear(Vector3f(16, 16, 16), OutputScale(output), 0.2f, "scale");
}

TEST(ConstraintSolverTest, FromToRotationOfOppositeDirectionsIsAHalfTurnAboutAPerpendicular)
{
    const struct
    {
        Vector3f from, to;
        Quaternionf expected;
    } cases[] = {
        {Vector3f(0, 0, 1), Vector3f(0, 0, -1), Quaternionf(0, -1, 0, 0)},  // about cross((1,0,0), a)
        {Vector3f(1, 0, 0), Vector3f(-1, 0, 0), Quaternionf(0, 0, -1, 0)}, // a on x: about cross((0,1,0), a)
        {Vector3f(0, 1, 0), Vector3f(0, 1, 0), Quaternionf(0, 0, 0, 1)},
    };
    // Compared component by component: any axis perpendicular to the input gives a correct half
    // turn, and the test pins the one that is picked.
    for (const auto& c : cases)
    {
        const Quaternionf q = FromToRotation(c.from, c.to);
        EXPECT_NEAR(c.expected.x, q.x, 1e-6f);
        EXPECT_NEAR(c.expected.y, q.y, 1e-6f);
        EXPECT_NEAR(c.expected.z, q.z, 1e-6f);
        EXPECT_NEAR(c.expected.w, q.w, 1e-6f);
    }
}

TEST(ConstraintSolverTest, AimTurnsTheAimVectorAtTheSourcesAndRollsToTheWorldUp)
{
    SolverScene scene;
    struct Case
    {
        const char* name;
        Vector3f targetPosition;
        Vector3f sourcePosition;
        int32_t upType;
        Vector3f aimAfter;
        Vector3f upAfter;
    };
    // In the second case the world up runs from the target to the origin, (0,0,0) - (3,0,0),
    // normalised to (-1,0,0). In the third, up and aim are parallel, which leaves no direction to
    // roll towards, so the expected up is what the aim turn alone makes of y.
    const Case cases[] = {
        {"scene up", Vector3f(3, 0, 0), Vector3f(8, 0, 0), kConstraintUpScene, Vector3f(1, 0, 0), Vector3f(0, 1, 0)},
        {"object up without an object points at the origin", Vector3f(3, 0, 0), Vector3f(3, 0, 5), kConstraintUpObject, Vector3f(0, 0, 1),
         Vector3f(-1, 0, 0)},
        {"a world up along the aim gets no roll", Vector3f(0, 0, 0), Vector3f(0, 5, 0), kConstraintUpScene, Vector3f(0, 1, 0),
         RotateVectorByQuat(FromToRotation(Vector3f(0, 0, 1), Vector3f(0, 1, 0)), Vector3f(0, 1, 0))},
    };
    for (const Case& c : cases)
    {
        // The aim and up vectors keep the record's defaults; the checks below take them as z and
        // y.
        ConstraintJobData record = Record(kConstraintJobAim, scene.Root(c.targetPosition), {{scene.Root(c.sourcePosition), 1}});
        record.upType = c.upType;
        ConstraintOutput output;
        EXPECT_EQ(kConstraintWroteRotation, SolveConstraint(record, output)) << c.name;
        const Quaternionf q = OutputRotation(output);
        ExpectNear(c.aimAfter, RotateVectorByQuat(q, Vector3f(0, 0, 1)), 2e-3f, c.name);
        ExpectNear(c.upAfter, RotateVectorByQuat(q, Vector3f(0, 1, 0)), 2e-3f, c.name);
    }
}

TEST(ConstraintSolverTest, RecordsWithoutUsableSourcesWriteTheirRestValues)
{
    SolverScene scene;
    const TransformAccess target = scene.Root(Vector3f(1, 1, 1));
    // The masks are written as numbers, so the test also fixes the bit values: 1 position, 2
    // rotation, 4 scale, and 3 for a parent, which writes two fields. Kind 5 matches none of the
    // kinds, so nothing is written and the mask is 0.
    const struct
    {
        int32_t kind;
        int32_t mask;
    } cases[] = {{kConstraintJobPosition, 1}, {kConstraintJobRotation, 2}, {kConstraintJobAim, 2}, {kConstraintJobScale, 4}, {kConstraintJobParent, 3}, {5, 0}};
    for (const auto& c : cases)
    {
        ConstraintJobData record = Record(c.kind, target, {});
        record.restTranslation = Vector3f(4, 5, 6);
        record.restRotation = Vector3f(0, 90, 0);
        record.restScale = Vector3f(3, 3, 3);
        ConstraintOutput output;
        EXPECT_EQ(c.mask, SolveConstraint(record, output)) << c.kind;
        // Fields whose bit is not set hold no result and are not looked at.
        if (c.mask & kConstraintWrotePosition)
            ExpectNear(Vector3f(4, 5, 6), OutputPosition(output), 1e-6f, "rest position");
        if (c.mask & kConstraintWroteRotation)
            ExpectSameRotation(Degrees(0, 90, 0), OutputRotation(output), 1e-3f, "rest rotation");
        if (c.mask & kConstraintWroteScale)
            ExpectNear(Vector3f(3, 3, 3), OutputScale(output), 1e-6f, "rest scale");
    }
}

TEST(ConstraintSolverTest, ThePolynomialEulerConversionMatchesTheExactOne)
{
    // The angles pass half a turn in both directions, so the folding of the angle is tested along
    // with the polynomial.
    for (const Vector3f& degrees : {Vector3f(0, 0, 0), Vector3f(30, -45, 60), Vector3f(179, 270, -359), Vector3f(90, 90, 90)})
        ExpectSameRotation(EulerToQuaternion(degrees * 0.017453292f, kOrderZXY), EulerDegreesToQuaternion(degrees), 2e-5f, "euler");
}
