#include <gtest/gtest.h>

#include "Runtime/Logging/LogCapture.h"
#include "Runtime/ParticleSystem/ParticleSystemForceField.h"

namespace
{
struct ManagerScope
{
    ManagerScope() { InitializeParticleSystemForceFieldManager(); }
    ~ManagerScope() { CleanupParticleSystemForceFieldManager(); }
};
}

TEST(ParticleSystemForceField, NewFieldsHoldTheDefaults)
{
    ParticleSystemForceField field;
    const ParticleSystemForceFieldParameters& p = field.GetParameters();
    EXPECT_EQ(p.m_EndRange, 1.0f);
    EXPECT_EQ(p.m_Length, 1.0f);
    EXPECT_EQ(p.m_StartRange, 0.0f);
    EXPECT_EQ(p.m_GravityCurve.GetScalar(), 1.0f);
    EXPECT_EQ(p.m_VectorFieldSpeedCurve.GetScalar(), 1.0f);
    EXPECT_TRUE(p.m_MultiplyDragByParticleSize);
    EXPECT_TRUE(p.m_MultiplyDragByParticleVelocity);
    EXPECT_EQ(p.m_GravityCurve.label, kMemParticles);
    EXPECT_EQ(p.GetReferenceCount(), 1);
}

TEST(ParticleSystemForceField, ConsistencyClampsTable)
{
    struct Case
    {
        float start, end, expectedStart, expectedEnd;
    };
    const Case cases[] = {{5, 3, 3, 3}, {0.5f, -1, 0, 0}, {-2, 4, 0, 4}};
    for (const Case& c : cases)
    {
        ParticleSystemForceField field;
        ParticleSystemForceFieldParameters& p = field.GetWritableParameters();
        p.m_StartRange = c.start;
        p.m_EndRange = c.end;
        field.CheckConsistency();
        EXPECT_EQ(field.GetParameters().m_StartRange, c.expectedStart);
        EXPECT_EQ(field.GetParameters().m_EndRange, c.expectedEnd);
    }
    ParticleSystemForceField field;
    ParticleSystemForceFieldParameters& p = field.GetWritableParameters();
    p.m_RotationAttractionCurve.Reset(kMMCTwoConstants, 2.0f);
    p.m_RotationAttractionCurve.SetMinScalar(-0.5f);
    p.m_DragCurve.Reset(kMMCScalar, -3.0f);
    p.m_GravityFocus = 4.0f;
    p.m_RotationRandomness = Vector2f(-1, 0.5f);
    p.m_Length = -2.0f;
    field.CheckConsistency();
    const ParticleSystemForceFieldParameters& q = field.GetParameters();
    EXPECT_EQ(q.m_RotationAttractionCurve.GetMinScalar(), 0.0f);
    EXPECT_EQ(q.m_RotationAttractionCurve.GetScalar(), 1.0f);
    EXPECT_EQ(q.m_DragCurve.GetScalar(), 0.0f);
    EXPECT_EQ(q.m_DragCurve.GetMinScalar(), 0.0f);
    EXPECT_EQ(q.m_GravityFocus, 1.0f);
    EXPECT_EQ(q.m_RotationRandomness.x, 0.0f);
    EXPECT_EQ(q.m_Length, 0.0f);
}

TEST(ParticleSystemForceField, WritesCopyABlockAJobHolds)
{
    ParticleSystemForceField field;
    const ParticleSystemForceFieldParameters* unshared = &field.GetParameters();
    field.GetWritableParameters().m_EndRange = 2.0f;
    EXPECT_EQ(&field.GetParameters(), unshared); // not shared: changed in place

    ParticleSystemForceFieldParameters* held = field.AcquireForJob();
    field.GetWritableParameters().m_EndRange = 5.0f;
    EXPECT_NE(&field.GetParameters(), held);
    EXPECT_EQ(held->m_EndRange, 2.0f); // the job keeps its values
    EXPECT_EQ(held->GetReferenceCount(), 1);
    EXPECT_EQ(field.GetParameters().m_EndRange, 5.0f);
    EXPECT_EQ(field.GetParameters().m_GravityCurve.GetScalar(), 1.0f);
    held->Release();
}

TEST(ParticleSystemForceFieldManager, AddRemoveAndDuplicates)
{
    ManagerScope scope;
    ParticleSystemForceFieldManager& manager = *GetParticleSystemForceFieldManager();
    ParticleSystemForceField first, second, third;
    first.RegisterWithManager();
    second.RegisterWithManager();
    third.RegisterWithManager();
    {
        LogCapture log;
        second.RegisterWithManager();
        EXPECT_EQ(log.Count("ForceField already added to ParticleSystemForceFieldManager"), 1);
        EXPECT_EQ(log.CountOfType(kLogTypeError), 1);
    }
    ASSERT_EQ(manager.GetCount(), 3u);
    first.UnregisterFromManager();
    ASSERT_EQ(manager.GetCount(), 2u);
    EXPECT_EQ(manager.GetFields()[0], &third);
    EXPECT_EQ(manager.GetFields()[1], &second);
    first.UnregisterFromManager(); // absent: nothing happens
    EXPECT_EQ(manager.GetCount(), 2u);
}

TEST(ParticleSystemForceFieldManager, FieldsLeaveTheListWhenDestroyed)
{
    ManagerScope scope;
    {
        ParticleSystemForceField field;
        field.RegisterWithManager();
        EXPECT_EQ(GetParticleSystemForceFieldManager()->GetCount(), 1u);
    }
    EXPECT_EQ(GetParticleSystemForceFieldManager()->GetCount(), 0u);
}
