#include <gtest/gtest.h>

#include <vector>

#include "Runtime/BaseClasses/GameObjectTestFixture.h"
#include "Runtime/Interfaces/TestRaycast.h"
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

struct Recorded
{
    std::vector<size_t> fired;
    static void Fire(void* context, size_t particle) { static_cast<Recorded*>(context)->fired.push_back(particle); }
};

class TriggerModuleTest : public GameObjectTest
{
protected:
    void RegisterMoreTestClasses() override
    {
        RegisterObjectClass({&TestTriggerCollider::s_Type, Nuvro::Component::GetTypeStatic(), "Collider", "", "Physics", 100147,
                             sizeof(TestTriggerCollider), &ProduceObjectOfType<TestTriggerCollider>});
    }
    void SetUp() override
    {
        GameObjectTest::SetUp();
        SetIRaycast(&m_Physics);
        m_Particles = ParticleSystemParticles::Create();
    }
    void TearDown() override
    {
        m_Particles->Release();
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
        m_Physics.triggerSpheres.push_back({center, radius});
        if (made != nullptr)
            *made = gameObject;
        return PPtr<Nuvro::Component>(gameObject->QueryComponent<Transform>());
    }
    // Resting particles of size 1 at x = 0, 1, 2 ...
    void Place(size_t count)
    {
        m_Particles->Resize(count);
        for (size_t i = 0; i < count; ++i)
        {
            for (int axis = 0; axis < 3; ++axis)
                m_Particles->position[axis][i] = m_Particles->velocity[axis][i] = m_Particles->animatedVelocity[axis][i] = 0.0f;
            m_Particles->position[0][i] = static_cast<float>(i);
            m_Particles->startSize[0][i] = 1.0f;
            m_Particles->lifetimePercentage[i] = 10.0f;
        }
    }
    void Run(const TriggerModule& module, Recorded* recorded = nullptr)
    {
        const TriggerModule::UpdateContext context{0.1f, true, Matrix4x4f(Matrix4x4f::IdentityTag{}), recorded != nullptr ? &Recorded::Fire : nullptr,
                                                   recorded};
        module.Update(*m_Particles, 0, m_Particles->GetCount(), context);
    }

    TestRaycast3D m_Physics;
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
    module.collisionShapes[2] = MakeTrigger(Vector3f(0, 0, 0), 0.2f);
    Place(3);
    Recorded recorded;
    Run(module, &recorded);
    EXPECT_EQ(m_Particles->triggerEnter, (dynamic_array<uint32_t>{0u}));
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
    Run(module, &recorded);
    EXPECT_TRUE(recorded.fired.empty());
    EXPECT_TRUE(m_Particles->GetBit(m_Particles->triggerInsideBits, 0));
    DestroyObjectImmediateUnchecked(trigger);
    Run(module, &recorded);
    EXPECT_EQ(m_Particles->lifetimePercentage[0], 100.0f);
    EXPECT_EQ(m_Particles->lifetimePercentage[1], 100.0f);
    EXPECT_EQ(m_Particles->lifetimePercentage[2], 10.0f);
    EXPECT_TRUE(recorded.fired.empty());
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
    EXPECT_EQ(m_Particles->triggerOutside, (dynamic_array<uint32_t>{1u, 2u, 3u, 4u, 5u}));
    EXPECT_FALSE(m_Particles->Has(ParticleSystemParticles::kTriggerInsideBits));
    // A second range adds to the list until the update's message empties it.
    Run(module);
    EXPECT_EQ(m_Particles->triggerOutside.size(), 10u);
}

TEST_F(TriggerModuleTest, TheRecordClampsTheActions)
{
    TriggerModule source;
    source.inside = 7;
    source.exit = -1;
    source.radiusScale = 0.0f;
    StreamWriteTransfer writer;
    StreamWriteFields out(writer);
    source.TransferFields(out);
    const dynamic_array<uint8_t> bytes(writer.GetData().begin(), writer.GetData().end());
    EXPECT_EQ(bytes.size(), 4u + 6u * 12u + 4u * 4u + 4u);
    TriggerModule read;
    StreamReadTransfer reader(bytes.data(), bytes.size());
    StreamReadFields in(reader);
    read.TransferFields(in);
    EXPECT_FALSE(reader.HasFailed());
    EXPECT_EQ(read.inside, 2);
    EXPECT_EQ(read.exit, 0);
    EXPECT_EQ(read.radiusScale, 0.0001f);
}
