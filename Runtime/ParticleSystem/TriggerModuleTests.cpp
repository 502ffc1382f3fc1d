/*
 * Runs the trigger module over particles laid out along the x axis and checks which ones it kills,
 * lists or reports to the sub-emitters. The fixture installs a 3D and a 2D test physics world, and
 * each test gives the module references to colliders whose volumes live in those worlds. Place
 * lays out the particles and Run performs one update over all of them with a fixed step. Inside
 * bits and event lists stay in the shared particle store between runs, so several tests depend on
 * what an earlier Run left there.
 */
#include <gtest/gtest.h>

#include <vector>

#include "Runtime/BaseClasses/GameObjectTestFixture.h"
#include "Runtime/Geometry/TestRaycast.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/ParticleSystem/ParticleSystemParticles.h"
#include "Runtime/ParticleSystem/TriggerModule.h"
#include "Runtime/Serialization/FieldTransfer.h"
#include "Runtime/Transform/Transform.h"

namespace
{
// Stands for the physics module's collider class, which the trigger module knows by name.
class TestTriggerCollider : public Nuvro::Component
{
public:
    TestTriggerCollider(MemLabelId label, int creationMode) : Nuvro::Component(label, creationMode) {}
    const TypeRecord* GetTypeInfo() const override { return GetTypeStatic(); }
    static inline TypeRecord s_Type;
    static const TypeRecord* GetTypeStatic() { return &s_Type; }
};

// The same for the 2D physics module's collider class.
class TestTriggerCollider2D : public Nuvro::Component
{
public:
    TestTriggerCollider2D(MemLabelId label, int creationMode) : Nuvro::Component(label, creationMode) {}
    const TypeRecord* GetTypeInfo() const override { return GetTypeStatic(); }
    static inline TypeRecord s_Type;
    static const TypeRecord* GetTypeStatic() { return &s_Type; }
};

// Collects the indices of the particles whose sub-emitters the module fired, in call order.
struct Recorded
{
    std::vector<size_t> fired;
    // The context must be the Recorded that Run passed beside this function, since the cast is
    // unchecked.
    static void Fire(void* context, size_t particle) { static_cast<Recorded*>(context)->fired.push_back(particle); }
};

class TriggerModuleTest : public GameObjectTest
{
protected:
    void RegisterMoreTestClasses() override
    {
        // The registered name is "Collider", not the C++ class name, so the module's lookup by
        // name finds this class.
        RegisterObjectClass({&TestTriggerCollider::s_Type, Nuvro::Component::GetTypeStatic(), "Collider", "", "Physics", 100147,
                             sizeof(TestTriggerCollider), &ProduceObjectOfType<TestTriggerCollider>});
        RegisterObjectClass({&TestTriggerCollider2D::s_Type, Nuvro::Component::GetTypeStatic(), "Collider2D", "", "Physics2D", 100148,
                             sizeof(TestTriggerCollider2D), &ProduceObjectOfType<TestTriggerCollider2D>});
    }
    void SetUp() override
    {
        // The base fixture comes up first and goes down last, so game objects can exist for as
        // long as the worlds are installed.
        GameObjectTest::SetUp();
        SetIRaycast(&m_Physics);
        SetIPhysics2D(&m_Physics2D);
        m_Particles = ParticleSystemParticles::Create();
    }
    void TearDown() override
    {
        m_Particles->Release();
        // The installed pointers refer to members of this fixture, so both are cleared before it
        // is destroyed.
        SetIPhysics2D(nullptr);
        SetIRaycast(nullptr);
        GameObjectTest::TearDown();
    }
    // A collider whose volume is a sphere of the test physics; the reference names the
    // game object's transform, as a stored reference may.
    PPtr<Nuvro::Component> MakeTrigger(const Vector3f& center, float radius, GameObject** made = nullptr)
    {
        GameObject* gameObject = MakeGameObject("trigger");
        Add<TestTriggerCollider>(gameObject);
        gameObject->Activate();
        // The sphere is kept in the test world apart from the game object, and destroying the
        // object does not take it out of this list.
        m_Physics.triggerSpheres.push_back({center, radius});
        if (made != nullptr)
            *made = gameObject;
        return PPtr<Nuvro::Component>(gameObject->QueryComponent<Transform>());
    }
    // A 2D collider whose shape is a circle of the 2D test physics, named by the collider itself.
    PPtr<Nuvro::Component> MakeTrigger2D(const Vector2f& center, float radius)
    {
        GameObject* gameObject = MakeGameObject("trigger2D");
        TestTriggerCollider2D* collider = Add<TestTriggerCollider2D>(gameObject);
        gameObject->Activate();
        m_Physics2D.triggerCircles.push_back({center, radius});
        return PPtr<Nuvro::Component>(collider);
    }
    // Resting particles of size 1 at x = 0, 1, 2 ...
    void Place(size_t count)
    {
        m_Particles->Resize(count);
        for (size_t i = 0; i < count; ++i)
        {
            // Every value a test may have changed is written again, so a second Place revives
            // killed particles; the inside bits are left alone.
            for (int axis = 0; axis < 3; ++axis)
                m_Particles->position[axis][i] = m_Particles->velocity[axis][i] = m_Particles->animatedVelocity[axis][i] = 0.0f;
            m_Particles->position[0][i] = static_cast<float>(i);
            // Size 1 gives a radius of 0.5 in the 3D tests.
            m_Particles->startSize[0][i] = 1.0f;
            // An age of 10 is easy to tell from the 100 that a kill writes.
            m_Particles->lifetimePercentage[i] = 10.0f;
        }
    }
    void Run(const TriggerModule& module, Recorded* recorded = nullptr)
    {
        // The step of 0.1 turns a velocity of -10 into a move of one unit. World space with an
        // identity matrix lets positions be compared with the colliders directly. Without a
        // recorder the callback is null.
        const TriggerModule::UpdateContext context{0.1f, true, Matrix4x4f(Matrix4x4f::IdentityTag{}), recorded != nullptr ? &Recorded::Fire : nullptr,
                                                   recorded};
        module.Update(*m_Particles, 0, m_Particles->GetCount(), context);
    }

    TestRaycast3D m_Physics;
    TestRaycast2D m_Physics2D;
    ParticleSystemParticles* m_Particles = nullptr;
};
} // namespace

TEST_F(TriggerModuleTest, DefaultsKillTouchingParticlesAndFireOnceAtTheKill)
{
    TriggerModule module;
    EXPECT_EQ(module.inside, TriggerModule::kKill);
    EXPECT_EQ(module.outside, TriggerModule::kIgnore);
    module.collisionShapes[0] = MakeTrigger(Vector3f(0, 0, 0), 0.6f);
    Place(5); // particle 1 reaches within 0.5 + 0.6 of the centre, 2 does not
    Recorded recorded;
    Run(module, &recorded);
    EXPECT_EQ(m_Particles->lifetimePercentage[0], 100.0f);
    EXPECT_EQ(m_Particles->lifetimePercentage[1], 100.0f);
    EXPECT_EQ(m_Particles->lifetimePercentage[2], 10.0f);
    EXPECT_EQ(recorded.fired, (std::vector<size_t>{0, 1}));
    EXPECT_TRUE(m_Particles->triggerInside.empty());
    // Neither enter nor exit is in use, so KeepsInsideBits is false and the bits are not created.
    EXPECT_FALSE(m_Particles->Has(ParticleSystemParticles::kTriggerInsideBits));
    // One collider per reference.
    ASSERT_EQ(m_Physics.triggerColliderCounts.size(), 1u);
    EXPECT_EQ(m_Physics.triggerColliderCounts[0], 1);
}

TEST_F(TriggerModuleTest, EnterRecordsOnlyTheFirstUpdateInside)
{
    TriggerModule module;
    module.inside = TriggerModule::kIgnore;
    module.enter = TriggerModule::kCallback;
    // Slots 0 and 1 stay empty, so the module has to skip null references. The reach is 0.5 + 0.2
    // = 0.7, which leaves out particle 1 at distance 1.
    module.collisionShapes[2] = MakeTrigger(Vector3f(0, 0, 0), 0.2f);
    Place(3);
    Recorded recorded;
    Run(module, &recorded);
    EXPECT_EQ(m_Particles->triggerEnter, (dynamic_array<uint32_t>{0u}));
    // Update only appends, so the list is emptied by hand here. The inside bits survive this,
    // which is why the next two runs record no new enter.
    m_Particles->triggerEnter.clear();
    Run(module, &recorded);
    Run(module, &recorded);
    EXPECT_TRUE(m_Particles->triggerEnter.empty());
    EXPECT_EQ(recorded.fired.size(), 1u);
}

TEST_F(TriggerModuleTest, ExitKillsWhenTheColliderIsGoneWithoutSubEmitters)
{
    TriggerModule module;
    module.inside = TriggerModule::kIgnore;
    module.exit = TriggerModule::kKill;
    GameObject* trigger = nullptr;
    module.collisionShapes[0] = MakeTrigger(Vector3f(0, 0, 0), 0.6f, &trigger);
    Place(4);
    Recorded recorded;
    // The first run only marks particles 0 and 1 as inside, as nothing has left yet.
    Run(module, &recorded);
    EXPECT_TRUE(recorded.fired.empty());
    EXPECT_TRUE(m_Particles->GetBit(m_Particles->triggerInsideBits, 0));
    // With its only reference gone the module has no collider, and particles marked inside then
    // count as having left.
    DestroyObjectImmediateUnchecked(trigger);
    Run(module, &recorded);
    EXPECT_EQ(m_Particles->lifetimePercentage[0], 100.0f);
    EXPECT_EQ(m_Particles->lifetimePercentage[1], 100.0f);
    EXPECT_EQ(m_Particles->lifetimePercentage[2], 10.0f);
    // An exit kill sets the age but fires no sub-emitter, unlike the inside kill.
    EXPECT_TRUE(recorded.fired.empty());
    // The bit is cleared along with the exit, so a later run would not see the same exit again.
    EXPECT_FALSE(m_Particles->GetBit(m_Particles->triggerInsideBits, 0));
}

TEST_F(TriggerModuleTest, OutsideCallbacksListEveryParticleTouchingNone)
{
    TriggerModule module;
    module.inside = TriggerModule::kIgnore;
    module.outside = TriggerModule::kCallback;
    module.collisionShapes[5] = MakeTrigger(Vector3f(0, 0, 0), 0.2f);
    Place(6); // a partial last group of four
    Run(module);
    // Particles 4 and 5 come from the partial group; its two unused lanes must not add 6 and 7.
    EXPECT_EQ(m_Particles->triggerOutside, (dynamic_array<uint32_t>{1u, 2u, 3u, 4u, 5u}));
    EXPECT_FALSE(m_Particles->Has(ParticleSystemParticles::kTriggerInsideBits));
    // A second range adds to the list until the update's message empties it.
    Run(module);
    EXPECT_EQ(m_Particles->triggerOutside.size(), 10u);
}

TEST_F(TriggerModuleTest, TwoDimensionalCollidersTestSegmentsWithoutTheRadiusBesideThe3DOnes)
{
    // A 2D circle at the first particle, another crossed by the fourth particle's step from
    // x 4 to 3, and a 3D sphere the third particle's radius reaches; the second particle's
    // radius would reach the first circle, but 2D tests take none.
    TriggerModule module;
    module.collisionShapes[0] = MakeTrigger2D(Vector2f(0, 0), 0.2f);
    module.collisionShapes[1] = MakeTrigger(Vector3f(2, 0, 0), 0.1f);
    module.collisionShapes[2] = MakeTrigger2D(Vector2f(3.5f, 0), 0.1f);
    Place(5);
    // The particle stands at 3 after a step of -10 * 0.1 = -1, so its segment runs from 4 to 3 and
    // crosses the circle at 3.5, though neither end lies in it.
    m_Particles->velocity[0][3] = -10.0f;
    Recorded recorded;
    Run(module, &recorded);
    const float expected[] = {100.0f, 10.0f, 100.0f, 100.0f, 10.0f};
    for (size_t i = 0; i < 5; ++i)
        EXPECT_EQ(m_Particles->lifetimePercentage[i], expected[i]) << i;
    // The indices ascend across both worlds: 0 and 3 come from 2D hits and 2 from the 3D one, and
    // each fires once.
    EXPECT_EQ(recorded.fired, (std::vector<size_t>{0, 2, 3}));
    // The three references are split by world, two to the 2D query and one to the 3D query.
    EXPECT_EQ(m_Physics2D.triggerColliderCounts, (std::vector<size_t>{2u}));
    EXPECT_EQ(m_Physics.triggerColliderCounts, (std::vector<int32_t>{1}));

    // With callbacks the 2D results fill the lists and keep the inside bits alike.
    TriggerModule callbacks;
    callbacks.inside = TriggerModule::kCallback;
    callbacks.exit = TriggerModule::kCallback;
    callbacks.collisionShapes[0] = module.collisionShapes[0];
    Place(2);
    Run(callbacks);
    EXPECT_EQ(m_Particles->triggerInside, (dynamic_array<uint32_t>{0u}));
    // At x = 5 the particle is clear of the circle of radius 0.2; its exit is noticed because the
    // previous run set its inside bit.
    m_Particles->position[0][0] = 5.0f;
    Run(callbacks);
    EXPECT_EQ(m_Particles->triggerExit, (dynamic_array<uint32_t>{0u}));
}

TEST_F(TriggerModuleTest, TheRecordClampsTheActions)
{
    TriggerModule source;
    // One action lies above the range of 0 to 2 and one below it, so both ends of the clamp are
    // exercised.
    source.inside = 7;
    source.exit = -1;
    source.radiusScale = 0.0f;
    StreamWriteTransfer writer;
    StreamWriteFields out(writer);
    source.TransferFields(out);
    const dynamic_array<uint8_t> bytes(writer.GetData().begin(), writer.GetData().end());
    // This comes to 4 + 72 + 16 + 4 = 96 bytes, with six references of 12 bytes and four actions
    // of 4; a change here breaks stored data.
    EXPECT_EQ(bytes.size(), 4u + 6u * 12u + 4u * 4u + 4u);
    TriggerModule read;
    StreamReadTransfer reader(bytes.data(), bytes.size());
    StreamReadFields in(reader);
    read.TransferFields(in);
    // Values out of range are corrected without making the read fail.
    EXPECT_FALSE(reader.HasFailed());
    EXPECT_EQ(read.inside, 2);
    EXPECT_EQ(read.exit, 0);
    // A zero radius scale comes back as the small positive minimum.
    EXPECT_EQ(read.radiusScale, 0.0001f);
}
