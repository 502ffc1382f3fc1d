/*
 * Runs ApplyForceField directly over a few particles and checks the velocity it leaves. Each test
 * starts from a settings block with gravity off, turns on the term it is about and places
 * particles where the result can be worked out by hand. Field space and particle space coincide,
 * so a position is also the offset from the field's centre. Velocities add up from call to call,
 * so a changed setting is tried on new particles.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/ParticleSystem/ParticleSystemForceField.h"
#include "Runtime/ParticleSystem/ParticleSystemParticles.h"
#include "Runtime/ParticleSystem/ParticlesAtPointsTestSupport.h"
#include "Runtime/ParticleSystem/kernels/ForceFieldKernels.h"

namespace
{
const Matrix4x4f kIdentity(Matrix4x4f::IdentityTag{});

// A field block with every term off, released after the test.
struct Field
{
    // Gravity has to be switched off by hand; the tests rely on the other terms having no effect
    // until they are set.
    Field() : block(ParticleSystemForceFieldParameters::Create(kMemParticles)) { block->m_GravityCurve.Reset(kMMCScalar, 0.0f); }
    ~Field() { block->Release(); }
    ParticleSystemForceFieldParameters* operator->() { return block; }
    void Apply(ParticlesAtPoints& particles, float dt = 0.1f, float multiplier = 1.0f)
    {
        ApplyForceField(*block, kIdentity, kIdentity, *particles, 0, particles->GetCount(), dt, multiplier);
    }
    ParticleSystemForceFieldParameters* block;
};
} // namespace

TEST(ForceFieldKernels, InsideTestsPerShape)
{
    // Sphere ranges include both ends and the box includes its faces, but the cylinder excludes
    // its caps: with length 2, height 0.99 is inside and 1 is not. The cylinder measures its range
    // from the y axis. The box applies it per axis, so (4, 4, -4) is inside although it is about
    // 6.9 from the centre.
    struct Case
    {
        int shape;
        float start, end, length;
        Vector3f point;
        bool inside;
    };
    const Case cases[] = {
        {kForceFieldSphere, 2.0f, 4.0f, 1.0f, {2.0f, 0.0f, 0.0f}, true},    // start range inclusive
        {kForceFieldSphere, 2.0f, 4.0f, 1.0f, {0.0f, 4.0f, 0.0f}, true},    // end range inclusive
        {kForceFieldSphere, 2.0f, 4.0f, 1.0f, {0.0f, 0.0f, 4.01f}, false},
        {kForceFieldSphere, 2.0f, 4.0f, 1.0f, {1.99f, 0.0f, 0.0f}, false},
        {kForceFieldHemisphere, 0.0f, 4.0f, 1.0f, {1.0f, 0.0f, 0.0f}, true}, // y = 0 is inside
        {kForceFieldHemisphere, 0.0f, 4.0f, 1.0f, {1.0f, -0.01f, 0.0f}, false},
        {kForceFieldCylinder, 0.0f, 4.0f, 2.0f, {3.0f, 0.99f, 0.0f}, true},
        {kForceFieldCylinder, 0.0f, 4.0f, 2.0f, {3.0f, 1.0f, 0.0f}, false}, // half the length is outside
        {kForceFieldCylinder, 0.0f, 4.0f, 2.0f, {0.0f, 0.5f, 4.5f}, false},
        {kForceFieldBox, 0.0f, 4.0f, 1.0f, {4.0f, 4.0f, -4.0f}, true},
        {kForceFieldBox, 0.0f, 4.0f, 1.0f, {4.0f, 4.1f, 0.0f}, false},
        {kForceFieldSphere, 3.0f, 3.0f, 1.0f, {3.0f, 0.0f, 0.0f}, true},   // an empty span still holds its shell
        {kForceFieldSphere, 0.0f, 0.0f, 1.0f, {0.0f, 0.0f, 0.0f}, false},  // end range 0: no field
        {7, 0.0f, 4.0f, 1.0f, {0.0f, 0.0f, 0.0f}, false},                  // unknown shape
    };
    for (const Case& c : cases)
    {
        Field field;
        field->m_Shape = c.shape;
        field->m_StartRange = c.start;
        field->m_EndRange = c.end;
        field->m_Length = c.length;
        field->m_DirectionCurveX.Reset(kMMCScalar, 1.0f);
        ParticlesAtPoints particles({c.point});
        // Direction 1 times step 0.5 times multiplier 2 is exactly 1, which allows an exact
        // comparison.
        field.Apply(particles, 0.5f, 2.0f);
        const Vector3f v = particles.Velocity(0);
        EXPECT_EQ(v.x, c.inside ? 1.0f : 0.0f) << c.shape << " (" << c.point.x << ", " << c.point.y << ", " << c.point.z << ")";
        // In the shell case start and end are both 3, so the span for normalizing the distance is
        // 0, and the velocity must still be finite.
        EXPECT_TRUE(std::isfinite(v.x));
        EXPECT_EQ(v.y, 0.0f);
    }
}

TEST(ForceFieldKernels, CurvesAreEvaluatedAtTheNormalizedDistance)
{
    Field field;
    field->m_EndRange = 10.0f;
    field->m_DirectionCurveY.Reset(kMMCCurve, 1.0f); // the ramp 0 -> 1
    // Over a range of 10 the distances 5, 2.5 and 10 become 0.5, 0.25 and 1, and the ramp returns
    // the same numbers. The axis a particle lies on makes no difference.
    ParticlesAtPoints particles({{5.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 2.5f}, {0.0f, 10.0f, 0.0f}});
    field.Apply(particles, 1.0f);
    EXPECT_NEAR(particles.Velocity(0).y, 0.5f, 1e-6f);
    EXPECT_NEAR(particles.Velocity(1).y, 0.25f, 1e-6f);
    EXPECT_NEAR(particles.Velocity(2).y, 1.0f, 1e-6f);
    // Only inside particles of a group change.
    EXPECT_EQ(particles.Velocity(0).x, 0.0f);
}

TEST(ForceFieldKernels, GravityFocus)
{
    struct Case
    {
        float focus, distance, expectedX; // particles on +x, gravity 1
    };
    // The focus puts a shell at that fraction of the end range, and gravity drives particles
    // towards it from both sides. Focus 0.5 of range 10 gives 5, so a particle at 4 moves outwards
    // and one at 6 inwards.
    const Case cases[] = {
        {0.0f, 2.0f, -1.0f}, {0.0f, 9.0f, -1.0f}, // all pulled in
        {1.0f, 2.0f, 1.0f},  {1.0f, 9.0f, 1.0f},  // all nearer than the end pushed out
        {0.5f, 4.0f, 1.0f},  {0.5f, 6.0f, -1.0f}, // split at 5
    };
    for (const Case& c : cases)
    {
        Field field;
        field->m_EndRange = 10.0f;
        field->m_GravityFocus = c.focus;
        field->m_GravityCurve.Reset(kMMCScalar, 1.0f);
        ParticlesAtPoints particles({{c.distance, 0.0f, 0.0f}});
        field.Apply(particles);
        // The step is 0.1, yet the change is a full 1, because gravity isn't multiplied by the
        // step.
        EXPECT_NEAR(particles.Velocity(0).x, c.expectedX, 1e-5f) << c.focus << " " << c.distance;
    }
}

TEST(ForceFieldKernels, DirectionAndDragScaleWithTheStepAndTheBlendsDoNot)
{
    struct Term
    {
        const char* name;
        void (*set)(ParticleSystemForceFieldParameters&);
        bool scalesWithStep;
    };
    const Term terms[] = {
        {"direction", [](ParticleSystemForceFieldParameters& p) { p.m_DirectionCurveZ.Reset(kMMCScalar, 1.0f); }, true},
        {"drag", [](ParticleSystemForceFieldParameters& p) {
             // The value is small so that drag doesn't stop the particle, which would spoil the
             // ratio: 0.1 over a step of 0.2 takes only 0.02 from a speed of 1.
             p.m_DragCurve.Reset(kMMCScalar, 0.1f);
             p.m_MultiplyDragByParticleSize = false;
             p.m_MultiplyDragByParticleVelocity = false;
         }, true},
        {"gravity", [](ParticleSystemForceFieldParameters& p) { p.m_GravityCurve.Reset(kMMCScalar, 1.0f); }, false},
        {"swirl", [](ParticleSystemForceFieldParameters& p) {
             p.m_RotationSpeedCurve.Reset(kMMCScalar, 2.0f);
             p.m_RotationAttractionCurve.Reset(kMMCScalar, 0.5f);
         }, false},
    };
    for (const Term& term : terms)
    {
        float change[2];
        for (int k = 0; k < 2; ++k)
        {
            Field field;
            field->m_EndRange = 10.0f;
            term.set(*field.block);
            ParticlesAtPoints particles({{3.0f, 0.0f, 0.0f}});
            particles.SetVelocity(0, Vector3f(1.0f, 0.0f, 0.0f));
            field.Apply(particles, k == 0 ? 0.1f : 0.2f);
            const Vector3f d = particles.Velocity(0) - Vector3f(1.0f, 0.0f, 0.0f);
            change[k] = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
        }
        // A term without effect would make the ratio below 0 / 0, so it has to fail here first.
        ASSERT_GT(change[0], 0.0f) << term.name;
        EXPECT_NEAR(change[1] / change[0], term.scalesWithStep ? 2.0f : 1.0f, 1e-4f) << term.name;
    }
}

TEST(ForceFieldKernels, DragNeverReversesAndScalesWithTheSquaredSpeed)
{
    Field field;
    field->m_EndRange = 10.0f;
    field->m_DragCurve.Reset(kMMCScalar, 1000.0f);
    field->m_MultiplyDragByParticleSize = false;
    field->m_MultiplyDragByParticleVelocity = false;
    ParticlesAtPoints particles({{1.0f, 0.0f, 0.0f}});
    particles.SetVelocity(0, Vector3f(3.0f, -1.0f, 0.0f));
    // The first index is the axis, the second the particle. Drag acts on the total, (3, -1, 0)
    // plus (0, 0.5, 0), which is (3, -0.5, 0). Drag 1000 over a step of 0.1 exceeds that speed by
    // far, so the total stops at 0 instead of turning round.
    particles->animatedVelocity[1][0] = 0.5f;
    field.Apply(particles);
    // Total velocity 0: the velocity cancels the animated part.
    EXPECT_NEAR(particles.Velocity(0).x, 0.0f, 1e-6f);
    EXPECT_NEAR(particles.Velocity(0).y, -0.5f, 1e-6f);

    // By velocity: speed 2 feels four times the drag of speed 1.
    Field squared;
    squared->m_EndRange = 10.0f;
    squared->m_DragCurve.Reset(kMMCScalar, 0.01f);
    squared->m_MultiplyDragByParticleSize = false;
    squared->m_MultiplyDragByParticleVelocity = true;
    ParticlesAtPoints two({{1.0f, 0.0f, 0.0f}, {2.0f, 0.0f, 0.0f}});
    two.SetVelocity(0, Vector3f(1.0f, 0.0f, 0.0f));
    two.SetVelocity(1, Vector3f(2.0f, 0.0f, 0.0f));
    // Drag 0.01 times the squared speed takes 0.01 from speed 1 and 0.04 from speed 2; a linear
    // law would take only 0.02 from the second.
    squared.Apply(two, 1.0f);
    EXPECT_NEAR(1.0f - two.Velocity(0).x, 0.01f, 1e-5f);
    EXPECT_NEAR(2.0f - two.Velocity(1).x, 0.04f, 1e-5f);
}

TEST(ForceFieldKernels, TheVectorFieldPullsTowardsItsCellsSample)
{
    Field field;
    field->m_EndRange = 2.0f;
    field->m_VectorFieldAttractionCurve.Reset(kMMCScalar, 1.0f);
    field->m_VectorFieldSpeedCurve.Reset(kMMCScalar, 3.0f);
    // Four cells of size 1 cover -2 to 2 on each axis, so 0.1 falls in cell 2. Texels run along x
    // first, then y, then z, which puts the two set below at indices 40 and 43.
    field->vectorFieldWidth = field->vectorFieldHeight = field->vectorFieldDepth = 4;
    field->vectorFieldTexels.resize_initialized(64, Vector4f(0.0f, 0.0f, 0.0f, 0.0f));
    // Cell x = 0 of the middle row points up, cell x = 3 points along z.
    field->vectorFieldTexels[0 + 4 * (2 + 4 * 2)] = Vector4f(0.0f, 1.0f, 0.0f, 9.0f);
    field->vectorFieldTexels[3 + 4 * (2 + 4 * 2)] = Vector4f(0.0f, 0.0f, 1.0f, 9.0f);
    field->m_Shape = kForceFieldBox;
    // x = -2 sits on the cube's edge (cell 0); x = 1.9 in cell 3.
    ParticlesAtPoints particles({{-2.0f, 0.1f, 0.1f}, {1.9f, 0.1f, 0.1f}});
    // Full attraction takes the velocity from 0 to sample 1 times speed 3, whatever the step. The
    // 9 in the fourth component plays no part.
    field.Apply(particles);
    EXPECT_NEAR(particles.Velocity(0).y, 3.0f, 1e-6f);
    EXPECT_NEAR(particles.Velocity(1).z, 3.0f, 1e-6f);
    // No attraction: nothing.
    field->m_VectorFieldAttractionCurve.Reset(kMMCScalar, 0.0f);
    ParticlesAtPoints still({{-2.0f, 0.1f, 0.1f}});
    field.Apply(still);
    EXPECT_EQ(still.Velocity(0).y, 0.0f);
}

TEST(ForceFieldKernels, ADirectionWithZeroScalarsIsSkippedWhateverItsMinimum)
{
    Field field;
    field->m_EndRange = 10.0f;
    field->m_DirectionCurveX.Reset(kMMCTwoConstants, 0.0f);
    // The scalar of 0 alone decides that the axis is skipped. Evaluated between the two constants,
    // it could give up to 5.
    field->m_DirectionCurveX.SetMinScalar(5.0f);
    ParticlesAtPoints particles({{1.0f, 0.0f, 0.0f}});
    field.Apply(particles);
    EXPECT_EQ(particles.Velocity(0).x, 0.0f);
}

TEST(ForceFieldKernels, TiltTurnsTheFieldPerParticle)
{
    Field field;
    field->m_EndRange = 10.0f;
    field->m_Shape = kForceFieldHemisphere;
    field->m_DirectionCurveX.Reset(kMMCScalar, 1.0f);
    // Points just above the hemisphere's base: some tilts take them out, none without tilt.
    std::vector<Vector3f> points(64, Vector3f(3.0f, 0.05f, 0.0f));
    // All 64 particles share one point, so only the tilt can make them differ. The point is less
    // than one degree above the base, so a small tilt can take it out.
    ParticlesAtPoints straight(points);
    field.Apply(straight, 1.0f);
    field->m_RotationRandomness = Vector2f(1.0f, 1.0f);
    ParticlesAtPoints tilted(points);
    field.Apply(tilted, 1.0f);
    int inside = 0;
    for (size_t i = 0; i < points.size(); ++i)
    {
        EXPECT_EQ(straight.Velocity(i).x, 1.0f);
        // An inside particle still gets exactly 1 along x. Which ones stay inside depends on their
        // own tilt, so the test asks only for a mix.
        inside += tilted.Velocity(i).x == 1.0f ? 1 : 0;
    }
    EXPECT_GT(inside, 0);
    EXPECT_LT(inside, 64);
}
