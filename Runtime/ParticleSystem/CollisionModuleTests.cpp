/*
 * Checks plane collision with numbers small enough to work out by hand, plus the hit rules, the
 * record format and the building of planes. HitParticles builds a particle set from position and
 * velocity pairs, ContextFor supplies the update context, and Fired records the sub-emitter calls.
 * Some tests run FindPlaneHits and ApplyHits separately or pass hits made by hand; others go
 * through UpdatePlanes, which joins both steps. The record tests feed TransferFields from a byte
 * stream, and the last test uses real transforms.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Runtime/BaseClasses/GameObjectTestFixture.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/ParticleSystem/CollisionModule.h"
#include "Runtime/ParticleSystem/ParticleSystemParticles.h"
#include "Runtime/Serialization/FieldTransfer.h"
#include "Runtime/Serialization/MemoryCacheReader.h"
#include "Runtime/Serialization/TypeTree.h"
#include "Runtime/Transform/Transform.h"

namespace
{
// The plane y = 0 facing up. Its nonzero instance ID lets hits on it produce events.
const CollisionPlane kGround = {Vector3f(0, 1, 0), 0.0f, 77};

// One particle of size 1 per entry, at its position with its velocity.
class HitParticles
{
public:
    // Size 1 with the default radiusScale of 1 gives a collision radius of 0.5, which the expected
    // numbers below rest on. An age of 10 percent keeps the particles alive unless a test changes
    // it. Only startSize[0] is filled, as the size is not 3D.
    HitParticles(const std::vector<std::pair<Vector3f, Vector3f>>& entries) : m_Particles(ParticleSystemParticles::Create())
    {
        m_Particles->Resize(entries.size());
        for (size_t i = 0; i < entries.size(); ++i)
        {
            for (int axis = 0; axis < 3; ++axis)
            {
                m_Particles->position[axis][i] = entries[i].first[axis];
                m_Particles->velocity[axis][i] = entries[i].second[axis];
                m_Particles->animatedVelocity[axis][i] = 0.0f;
            }
            m_Particles->startSize[0][i] = 1.0f;
            m_Particles->lifetimePercentage[i] = 10.0f;
            m_Particles->inverseStartLifetime[i] = 1.0f;
            m_Particles->randomSeed[i] = 5u + static_cast<uint32_t>(i);
        }
    }
    ~HitParticles() { m_Particles->Release(); }
    ParticleSystemParticles& operator*() { return *m_Particles; }
    ParticleSystemParticles* operator->() { return m_Particles; }
    Vector3f Position(size_t i) const { return Vector3f(m_Particles->position[0][i], m_Particles->position[1][i], m_Particles->position[2][i]); }
    Vector3f Velocity(size_t i) const { return Vector3f(m_Particles->velocity[0][i], m_Particles->velocity[1][i], m_Particles->velocity[2][i]); }

private:
    ParticleSystemParticles* m_Particles;
};

// Stands in for the sub-emitters: the context pointer carries the object through the plain
// function pointer, so it must outlive the update.
struct Fired
{
    std::vector<std::pair<size_t, float>> calls;
    static void Record(void* context, size_t particle, float age) { static_cast<Fired*>(context)->calls.push_back({particle, age}); }
};

// World space with an identity matrix, so events come out in the same coordinates as the
// particles. A null argument leaves the callback null, which ApplyHits checks before calling.
CollisionModule::HitContext ContextFor(Fired* fired, float dt = 0.1f)
{
    return {dt, true, Matrix4x4f(Matrix4x4f::IdentityTag{}), fired != nullptr ? &Fired::Record : nullptr, fired};
}

void ExpectVector(const Vector3f& actual, const Vector3f& expected, const char* what)
{
    for (int axis = 0; axis < 3; ++axis)
        EXPECT_NEAR(actual[axis], expected[axis], 1e-5f) << what << " axis " << axis;
}
} // namespace

TEST(CollisionModule, APlaneMirrorsTheParticleAboutTheContact)
{
    CollisionModule module;
    HitParticles particles({{{0, -0.1f, 0}, {0, -1, 0}}});
    dynamic_array<CollisionHit> hits(kMemTempAlloc);
    module.FindPlaneHits(&kGround, 1, *particles, 0, 1, hits);
    ASSERT_EQ(hits.size(), 1u);
    // The centre is 0.1 below the plane and the radius 0.5, so the contact lies 0.6 back along the
    // motion, at y = 0.5.
    ExpectVector(hits[0].point, Vector3f(0, 0.5f, 0), "hit point");
    EXPECT_EQ(hits[0].colliderInstanceID, 77);
    EXPECT_EQ(hits[0].bodyInstanceID, 77);
    module.ApplyHits(hits.data(), hits.size(), false, *particles, ContextFor(nullptr));
    // The offset from the contact, -0.6, is mirrored to +0.6, which puts the centre at 0.5 + 0.6 =
    // 1.1.
    ExpectVector(particles.Position(0), Vector3f(0, 1.1f, 0), "position");
    ExpectVector(particles.Velocity(0), Vector3f(0, 1, 0), "velocity");
}

TEST(CollisionModule, BounceAndDampenTable)
{
    struct Case
    {
        float bounce, dampen;
        Vector3f position, velocity;
    };
    // Start (1, -0.1, 0) moving (2, -1, 0): the contact lies 0.6 back along the motion, at
    // (-0.2, 0.5, 0).
    const Case cases[] = {
        {1.0f, 0.0f, {1.0f, 1.1f, 0.0f}, {2.0f, 1.0f, 0.0f}}, // mirror
        {0.0f, 0.0f, {1.0f, 0.5f, 0.0f}, {2.0f, 0.0f, 0.0f}}, // slides: no normal part
        {1.0f, 1.0f, {-0.2f, 0.5f, 0.0f}, {0.0f, 0.0f, 0.0f}}, // rests on the hit point
        {0.5f, 1.0f, {-0.2f, 0.5f, 0.0f}, {0.0f, 0.0f, 0.0f}},
        {0.5f, 0.5f, {0.4f, 0.65f, 0.0f}, {1.0f, 0.25f, 0.0f}},
    };
    // For the last row the offset from the contact is (1.2, -0.6, 0). Mirrored and halved by
    // dampen it is (0.6, 0.3, 0), and bounce halves the normal part to 0.15, so the position is
    // (-0.2 + 0.6, 0.5 + 0.15, 0). The velocity goes through the same steps: (2, -1, 0) to (1,
    // 0.5, 0) to (1, 0.25, 0).
    for (const Case& c : cases)
    {
        CollisionModule module;
        module.m_Bounce.Reset(kMMCScalar, c.bounce);
        module.m_Dampen.Reset(kMMCScalar, c.dampen);
        HitParticles particles({{{1, -0.1f, 0}, {2, -1, 0}}});
        module.UpdatePlanes(&kGround, 1, *particles, 0, 1, ContextFor(nullptr));
        ExpectVector(particles.Position(0), c.position, "position");
        ExpectVector(particles.Velocity(0), c.velocity, "velocity");
    }
}

TEST(CollisionModule, ContactNeedsMotionAlongTheNormalAndTheFirstPlaneWins)
{
    CollisionModule module;
    // The plane facing +x comes first in the list, so it takes a particle that touches both.
    const CollisionPlane planes[2] = {{Vector3f(1, 0, 0), 0.0f, 1}, kGround};
    // Above both, resting on the ground, moving away from the ground, and far away.
    HitParticles particles({{{5, 0.2f, 0}, {0, 0, 1}}, {{5, 0.2f, 0}, {0, 2, 0}}, {{-1, -1, 0}, {1, 1, 0}}, {{5, 5, 5}, {0, -1, 0}}});
    dynamic_array<CollisionHit> hits(kMemTempAlloc);
    module.FindPlaneHits(planes, 2, *particles, 0, 4, hits);
    // Tangential motion is no contact; moving away still is (any distance behind counts).
    ASSERT_EQ(hits.size(), 2u);
    // Particle 0 is within the radius of the ground but moves along z only. Particle 1 is just as
    // close and moves up, which is enough.
    EXPECT_EQ(hits[0].particleIndex, 1u);
    EXPECT_EQ(hits[1].particleIndex, 2u);
    // Particle 2 is behind both planes and has one hit, from the plane with ID 1, because the
    // search stops at the first contact.
    EXPECT_EQ(hits[1].colliderInstanceID, 1);
}

TEST(CollisionModule, LifetimeLossAndKillSpeeds)
{
    struct Case
    {
        float startAge, loss, minKill, speed;
        float expectedAge;
    };
    // Each row starts on the plane and moves straight down, so it is hit once. The speeds are
    // compared as squares: in the fourth row 1 is below 2 * 2 and kills, in the fifth 1 is above
    // 0.5 * 0.5 and does not.
    const Case cases[] = {
        {0.0f, 0.5f, 0.0f, 1.0f, 50.0f},
        {50.0f, 0.5f, 0.0f, 1.0f, 100.0f},                  // exactly 100 survives
        {50.01f, 0.5f, 0.0f, 1.0f, kParticleDeadPercentage}, // above dies
        {10.0f, 0.0f, 2.0f, 1.0f, kParticleDeadPercentage},  // too slow
        {10.0f, 0.0f, 0.5f, 1.0f, 10.0f},
    };
    for (const Case& c : cases)
    {
        CollisionModule module;
        module.m_EnergyLossOnCollision.Reset(kMMCScalar, c.loss);
        module.minKillSpeed = c.minKill;
        HitParticles particles({{{0, 0, 0}, {0, -c.speed, 0}}});
        particles->lifetimePercentage[0] = c.startAge;
        Fired fired;
        module.UpdatePlanes(&kGround, 1, *particles, 0, 1, ContextFor(&fired));
        EXPECT_FLOAT_EQ(particles->lifetimePercentage[0], c.expectedAge) << c.startAge << " " << c.minKill;
        // The hit that kills still fires the sub-emitters, at the clamped age.
        ASSERT_EQ(fired.calls.size(), 1u);
        // The callback takes the age as a fraction clamped to 1, so a killed particle reports 1
        // and not the dead percentage.
        EXPECT_FLOAT_EQ(fired.calls[0].second, std::fmin(c.expectedAge * 0.01f, 1.0f));
    }
    // Too fast.
    CollisionModule fast;
    // The squared speed 16 exceeds 3 * 3, and the particle dies although the hit costs no
    // lifetime.
    fast.maxKillSpeed = 3.0f;
    HitParticles quick({{{0, 0, 0}, {0, -4, 0}}});
    fast.UpdatePlanes(&kGround, 1, *quick, 0, 1, ContextFor(nullptr));
    EXPECT_EQ(quick->lifetimePercentage[0], kParticleDeadPercentage);
}

TEST(CollisionModule, EventsAndSubEmittersOfLiveParticlesOnly)
{
    CollisionModule module;
    module.collisionMessages = true;
    HitParticles particles({{{0, 0, 0}, {0, -1, 0}}, {{0, 0, 0}, {0, -1, 0}}});
    // An age above 100 before the hit suppresses both the callback and the event for this
    // particle.
    particles->lifetimePercentage[1] = 101.0f; // already dead
    Fired fired;
    module.UpdatePlanes(&kGround, 1, *particles, 0, 2, ContextFor(&fired));
    ASSERT_EQ(fired.calls.size(), 1u);
    EXPECT_EQ(fired.calls[0].first, 0u);
    ASSERT_EQ(particles->collisionEvents.size(), 1u);
    const ParticleCollisionEvent& event = particles->collisionEvents[0];
    EXPECT_EQ(event.particleIndex, 0);
    EXPECT_EQ(event.colliderInstanceID, 77);
    EXPECT_EQ(event.bodyInstanceID, 77);
    // The event carries the velocity from before the bounce; the particle itself now moves up.
    ExpectVector(event.velocity, Vector3f(0, -1, 0), "event velocity");
    // The dead particle was still mirrored.
    EXPECT_NEAR(particles.Velocity(1).y, 1.0f, 1e-6f);

    // Without an instance no event; with messages off the collected events are dropped.
    const CollisionPlane anonymous = {Vector3f(0, 1, 0), 0.0f, 0};
    HitParticles more({{{0, 0, 0}, {0, -1, 0}}});
    // An event placed beforehand makes both outcomes visible: a count of 1 means that nothing was
    // added and nothing was cleared.
    more->collisionEvents.push_back(ParticleCollisionEvent{});
    module.UpdatePlanes(&anonymous, 1, *more, 0, 1, ContextFor(nullptr));
    EXPECT_EQ(more->collisionEvents.size(), 1u);
    module.collisionMessages = false;
    // The first update left the particle at y = 1, outside the radius, so this one finds no hit.
    // The list is emptied all the same, because the clearing comes before the search.
    module.UpdatePlanes(&kGround, 1, *more, 0, 1, ContextFor(nullptr));
    EXPECT_TRUE(more->collisionEvents.empty());
}

TEST(CollisionModule, LocalSystemsReportEventsInWorldSpace)
{
    CollisionModule module;
    module.collisionMessages = true;
    HitParticles particles({{{0, 0, 0}, {0, -1, 0}}});
    CollisionModule::HitContext context = ContextFor(nullptr);
    context.worldSpace = false;
    context.localToWorld.SetTranslate(Vector3f(10, 0, 0));
    module.UpdatePlanes(&kGround, 1, *particles, 0, 1, context);
    ASSERT_EQ(particles->collisionEvents.size(), 1u);
    // The contact (0, 0.5, 0) in local space is moved by 10 along x. The normal is transformed as
    // a direction, so the translation leaves it alone.
    ExpectVector(particles->collisionEvents[0].intersection, Vector3f(10, 0.5f, 0), "intersection");
    ExpectVector(particles->collisionEvents[0].normal, Vector3f(0, 1, 0), "normal");
}

TEST(CollisionModule, ASpeedMultiplierOfZeroIsNeverDividedBy)
{
    CollisionModule module;
    HitParticles particles({{{0, 0, 0}, {0, -1, 0}}});
    particles->AddSpeedMultiplier();
    particles->speedMultiplier[0] = 0.0f;
    // With the multiplier 0 there is no motion, so no contact along the normal.
    module.UpdatePlanes(&kGround, 1, *particles, 0, 1, ContextFor(nullptr));
    EXPECT_TRUE(std::isfinite(particles.Velocity(0).y));
    // A hit made by hand gets past the search, which would find no contact, and takes ApplyHits to
    // the division itself. The total velocity is 0 here, and 0 / 0 would store a NaN.
    CollisionHit hit = {0, Vector3f(0, 0, 0), Vector3f(0, -1, 0), Vector3f(0, 1, 0), Vector3f(0, 0, 0), 3, 3};
    particles->velocity[1][0] = -1.0f;
    module.ApplyHits(&hit, 1, false, *particles, ContextFor(nullptr));
    EXPECT_TRUE(std::isfinite(particles.Velocity(0).y));
}

TEST(CollisionModule, CachedHitsCountOnlyWhereTheStepCrossesTheSurface)
{
    CollisionModule module;
    // dt 0.5, velocity (0, -1, 0): the step went from y 0.6 to 0.1 through the surface y 0.5.
    HitParticles particles({{{0, 0.1f, 0}, {0, -1, 0}}, {{0, 2, 0}, {0, -1, 0}}, {{0, 0.1f, 0}, {0, 1, 0}}});
    CollisionHit hits[3];
    for (uint32_t i = 0; i < 3; ++i)
        hits[i] = {i, Vector3f(0, 0, 0), Vector3f(0, -1, 0), Vector3f(0, 1, 0), Vector3f(7, 0.5f, 7), 4, 4};
    module.ApplyHits(hits, 3, true, *particles, ContextFor(nullptr, 0.5f));
    // The point is moved onto the travel: mirrored about y 0.5 at x 0.
    ExpectVector(particles.Position(0), Vector3f(0, 0.9f, 0), "crossed");
    // From y 2.5 to 2 the surface would be met only at fraction 4, beyond the end of the step.
    ExpectVector(particles.Position(1), Vector3f(0, 2, 0), "not reached");
    ExpectVector(particles.Position(2), Vector3f(0, 0.1f, 0), "moving away");
}

namespace
{
// Writes a short record by hand, along with a type tree that describes it, and reads it through
// the checked transfer. The writer calls and the tree's fields must agree in order, size and
// alignment. The other settings are left out of the record, so they keep the module's defaults
// unless a conversion sets them.
void ReadCollision(CollisionModule& module, int version, bool oldConstants, int32_t type, int32_t mode)
{
    StreamWriteTransfer writer;
    writer.Write<uint8_t>(1);
    writer.Align();
    writer.Write<int32_t>(type);
    writer.Write<int32_t>(mode);
    if (oldConstants)
    {
        writer.Write<float>(0.25f); // dampen
        writer.Write<float>(0.3f);  // bounce
        writer.Write<float>(0.5f);  // energy loss
    }
    dynamic_array<uint8_t> bytes(writer.GetData().begin(), writer.GetData().end());
    TypeTree tree;
    {
        TypeTreeTransfer build(tree, 0);
        build.BeginField("Base", "Holder", nullptr, 0);
        build.BeginField("m_Value", "CollisionModule", nullptr, 0);
        // This is the number that the version checks at the end of TransferFields see.
        build.SetVersion(version);
        build.TransferBasic("enabled", "bool", nullptr, 1);
        build.Align();
        build.TransferBasic("type", "int", nullptr, 4);
        build.TransferBasic("collisionMode", "int", nullptr, 4);
        if (oldConstants)
        {
            build.TransferBasic("dampen", "float", nullptr, 4);
            build.TransferBasic("bounce", "float", nullptr, 4);
            build.TransferBasic("energyLossOnCollision", "float", nullptr, 4);
        }
        build.EndField();
        build.EndField();
    }
    MemoryCacheReader provider(bytes);
    CheckedReadTransfer transfer;
    transfer.Init(provider, tree.Root(), 0, bytes.size(), 0);
    transfer.BeginField("Base", "Holder", nullptr, false);
    CheckedReadFields fields(transfer);
    // TransferFields has to run inside the record, whose version and fields it looks up.
    fields.Record("m_Value", "CollisionModule", nullptr, [&] { module.TransferFields(fields); });
    transfer.EndField();
    transfer.GetCachedReader().End();
}
} // namespace

TEST(CollisionModule, OlderRecordsAreConverted)
{
    CollisionModule v1;
    ReadCollision(v1, 1, true, 0, 0);
    EXPECT_TRUE(v1.enabled);
    EXPECT_EQ(v1.m_Bounce.GetState(), kMMCScalar);
    EXPECT_FLOAT_EQ(v1.m_Bounce.GetScalar(), 0.3f);
    EXPECT_FLOAT_EQ(v1.m_Dampen.GetScalar(), 0.25f);
    EXPECT_FLOAT_EQ(v1.m_EnergyLossOnCollision.GetScalar(), 0.5f);
    // The radius conversion covers version 1 as well, but only for world collision in 3D, and this
    // record has type 0.
    EXPECT_EQ(v1.radiusScale, 1.0f);

    struct Case
    {
        int version;
        int32_t type, mode;
        float radiusScale;
    };
    // One row meets all three conditions for the small radius; each of the others breaks exactly
    // one: 2D mode, planes, and version 3.
    for (const Case& c : {Case{2, 1, 0, 0.01f}, Case{2, 1, 1, 1.0f}, Case{2, 0, 0, 1.0f}, Case{3, 1, 0, 1.0f}})
    {
        CollisionModule module;
        ReadCollision(module, c.version, false, c.type, c.mode);
        EXPECT_EQ(module.radiusScale, c.radiusScale) << c.version << " " << c.type << " " << c.mode;
    }
}

// Sends out-of-range settings through a write and a read. Each expected value is the nearest
// allowed one, for example 3 to 2 for the bounce and 0 to 0.0001 for radiusScale.
TEST(CollisionModule, TheRecordClampsItsFields)
{
    CollisionModule source;
    source.type = 5;
    source.collisionMode = -2;
    source.colliderForce = -1.0f;
    source.m_Bounce.Reset(kMMCScalar, 3.0f);
    source.m_Dampen.Reset(kMMCScalar, -1.0f);
    source.radiusScale = 0.0f;
    source.quality = 9;
    source.maxCollisionShapes = -4;
    StreamWriteTransfer writer;
    StreamWriteFields out(writer);
    source.TransferFields(out);
    const dynamic_array<uint8_t> bytes(writer.GetData().begin(), writer.GetData().end());
    CollisionModule read;
    StreamReadTransfer reader(bytes.data(), bytes.size());
    StreamReadFields in(reader);
    read.TransferFields(in);
    EXPECT_FALSE(reader.HasFailed());
    // Reading must end exactly at the last byte, which shows that both directions go through the
    // same fields with the same padding.
    EXPECT_EQ(reader.GetPosition(), bytes.size());
    EXPECT_EQ(read.type, 1);
    EXPECT_EQ(read.collisionMode, 0);
    EXPECT_EQ(read.colliderForce, 0.0f);
    EXPECT_EQ(read.m_Bounce.GetScalar(), 2.0f);
    EXPECT_EQ(read.m_Dampen.GetScalar(), 0.0f);
    EXPECT_EQ(read.radiusScale, 0.0001f);
    EXPECT_EQ(read.quality, 2);
    EXPECT_EQ(read.maxCollisionShapes, 0);
}

namespace
{
class CollisionPlanesTest : public GameObjectTest
{
};
} // namespace

TEST_F(CollisionPlanesTest, LivePlanesInOrderInSimulationSpace)
{
    GameObject* floor = MakeGameObject("floor");
    Transform* floorTransform = floor->QueryComponent<Transform>();
    ASSERT_NE(floorTransform, nullptr);
    floorTransform->SetPosition(Vector3f(0, 2, 0));
    GameObject* wall = MakeGameObject("wall");
    Transform* wallTransform = wall->QueryComponent<Transform>();
    wallTransform->SetRotation(AxisAngleToQuaternion(Vector3f(0, 0, 1), -1.5707964f)); // up turns to +x
    wallTransform->SetPosition(Vector3f(3, 0, 0));

    CollisionModule module;
    // Slots with gaps between them show that empty references are skipped and the slot order is
    // kept.
    module.planes[1] = PPtr<Transform>(floorTransform);
    module.planes[4] = PPtr<Transform>(wallTransform);
    // An ID that no object has resolves to null and is skipped like an empty slot.
    module.planes[5] = PPtr<Transform>(123456); // gone
    dynamic_array<CollisionPlane> planes(kMemTempAlloc);
    module.PreparePlanes(planes, true, Matrix4x4f(Matrix4x4f::IdentityTag{}));
    ASSERT_EQ(planes.size(), 2u);
    ExpectVector(planes[0].normal, Vector3f(0, 1, 0), "floor");
    EXPECT_NEAR(planes[0].distance, -2.0f, 1e-5f);
    EXPECT_EQ(planes[0].instanceID, floorTransform->GetInstanceID());
    ExpectVector(planes[1].normal, Vector3f(1, 0, 0), "wall");
    // The distance is the negated dot product of the normal (1, 0, 0) and the position (3, 0, 0).
    EXPECT_NEAR(planes[1].distance, -3.0f, 1e-5f);

    // A local system moved up by 1 sees the floor at its own y = 1.
    Matrix4x4f worldToLocal;
    worldToLocal.SetTranslate(Vector3f(0, -1, 0));
    module.PreparePlanes(planes, false, worldToLocal);
    ASSERT_EQ(planes.size(), 2u);
    // The floor's point (0, 2, 0) lands at (0, 1, 0) in local space, so the distance changes from
    // -2 to -1.
    EXPECT_NEAR(planes[0].distance, -1.0f, 1e-5f);
    // World collision takes no planes.
    module.type = CollisionModule::kTypeWorld;
    // The array still holds two planes from the call before, so this also checks that the output
    // is cleared ahead of the type test.
    module.PreparePlanes(planes, true, Matrix4x4f(Matrix4x4f::IdentityTag{}));
    EXPECT_TRUE(planes.empty());
}
