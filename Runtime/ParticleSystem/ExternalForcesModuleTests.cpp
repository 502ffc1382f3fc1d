/*
 * Exercises the external-forces module in three ways. Force tests fill a ForceInfluenceList by
 * hand and pass it to ApplyForceFields, so the expected velocities follow from a few numbers.
 * Gather tests use live components and a test wind interface, and check which records
 * GatherInfluences produces and who holds their settings. Storage tests write a module to bytes
 * and read them back, once with a damaged count. A list drops the settings references of its
 * records when it is destroyed.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "Runtime/BaseClasses/GameObjectTestFixture.h"
#include "Runtime/Interfaces/TestWind.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/ParticleSystem/ExternalForcesModule.h"
#include "Runtime/ParticleSystem/ForceInfluence.h"
#include "Runtime/ParticleSystem/ParticleSystemForceField.h"
#include "Runtime/ParticleSystem/ParticleSystemParticles.h"
#include "Runtime/ParticleSystem/ParticlesAtPointsTestSupport.h"
#include "Runtime/ParticleSystem/kernels/ForceFieldKernels.h"
#include "Runtime/Serialization/FieldTransfer.h"
#include "Runtime/Transform/Transform.h"

namespace
{
// Both matrices are the identity, so velocities read the same in system and world axes. The wide
// default bounds keep the bounds check out of tests that aren't about it.
ExternalForcesModule::Space WorldSpace(const Vector3f& center = Vector3f(0, 0, 0), const Vector3f& extents = Vector3f(100, 100, 100))
{
    return {Matrix4x4f(Matrix4x4f::IdentityTag{}), Matrix4x4f(Matrix4x4f::IdentityTag{}), center, extents};
}

// The null parameters make IsWind true; kind alone doesn't decide it. The tests use mode 0 as
// directional wind and mode 1 as a spherical zone.
ForceInfluence WindRecord(int mode, float strength, float radius, const Matrix4x4f& world = Matrix4x4f(Matrix4x4f::IdentityTag{}))
{
    ForceInfluence record{};
    record.worldMatrix = world;
    record.kind = ForceInfluence::kWindKind;
    record.windMode = static_cast<uint16_t>(mode);
    record.windStrength = strength;
    record.windRadius = radius;
    record.parameters = nullptr;
    return record;
}

// TransferFields serves both directions, so it needs a mutable module: write fields emit the
// settings, read fields overwrite them.
dynamic_array<uint8_t> WriteModule(ExternalForcesModule& module)
{
    StreamWriteTransfer writer;
    StreamWriteFields fields(writer);
    module.TransferFields(fields);
    return dynamic_array<uint8_t>(writer.GetData().begin(), writer.GetData().end());
}
} // namespace

TEST(ExternalForcesModule, DefaultsAndStoredFilterClamp)
{
    ExternalForcesModule module;
    EXPECT_FALSE(module.enabled);
    EXPECT_EQ(module.multiplier, 1.0f);
    EXPECT_EQ(module.influenceFilter, ExternalForcesModule::kByLayer);
    EXPECT_EQ(module.influenceMask, 0xFFFFFFFFu);
    EXPECT_TRUE(module.influenceList.empty());
    // The filter comes back from a round trip within 0 to 2: 7 becomes 2, -1 becomes 0 and 1
    // stays. The mask and even the negative multiplier return as stored.
    for (const auto& [stored, expected] : {std::pair{7, 2}, std::pair{-1, 0}, std::pair{1, 1}})
    {
        ExternalForcesModule source;
        source.influenceFilter = stored;
        source.influenceMask = 0x00F0u;
        source.multiplier = -3.0f;
        source.influenceList.push_back(12);
        source.influenceList.push_back(0);
        const dynamic_array<uint8_t> bytes = WriteModule(source);
        // enabled + 3 padding, multiplier, filter, mask, count, two references of 12 bytes.
        EXPECT_EQ(bytes.size(), 4u + 4u + 4u + 4u + 4u + 2u * 12u);
        ExternalForcesModule read;
        StreamReadTransfer reader(bytes.data(), bytes.size());
        StreamReadFields fields(reader);
        read.TransferFields(fields);
        EXPECT_FALSE(reader.HasFailed());
        EXPECT_EQ(read.influenceFilter, expected) << stored;
        EXPECT_EQ(read.influenceMask, 0x00F0u);
        EXPECT_EQ(read.multiplier, -3.0f);
        EXPECT_EQ(read.influenceList.size(), 2u);
    }
}

TEST(ExternalForcesModule, WindPulse)
{
    // With a second argument of 0 there is no pulse, and the base strength comes back exactly,
    // whatever the last two arguments are.
    EXPECT_EQ(PulsedWindStrength(2.5f, 0.0f, 3.0f, 17.0f), 2.5f);
    // At time 0 all three cosines are 1: 1 + m * 0.333 * 3.
    EXPECT_FLOAT_EQ(PulsedWindStrength(1.0f, 1.0f, 2.0f, 0.0f), 1.0f + 0.333f * 3.0f);
}

// The box has half sizes of 1, and the radius is compared with the distance from the sphere's
// centre to the nearest point of the box. From (3, 0, 0) that point is (1, 0, 0), 2 away, so a
// radius of 2 misses and 2.01 hits.
TEST(ExternalForcesModule, SphereBoxOverlapIsStrict)
{
    struct Case
    {
        Vector3f center;
        float radius;
        bool overlaps;
    };
    const Case cases[] = {
        {{0, 0, 0}, 0.0f, false},  // a radius of 0 never overlaps
        {{3, 0, 0}, 2.0f, false},  // touching the face
        {{3, 0, 0}, 2.01f, true},
        {{2, 2, 0}, 1.5f, true},   // corner distance sqrt 2
        {{2, 2, 0}, 1.4f, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SphereOverlapsBox(c.center, c.radius, Vector3f(0, 0, 0), Vector3f(1, 1, 1)), c.overlaps) << c.center.x << " " << c.radius;
}

TEST(ExternalForcesModule, MultipliersOfZeroOrBelowDoNothing)
{
    ForceInfluenceList influences;
    influences.records.push_back(WindRecord(0, 5.0f, 0.0f));
    // A multiplier of 1 gives strength 5 times step 0.5, so 2.5 along z, the forward axis of the
    // identity. A multiplier of -1 doesn't reverse the wind but gives 0.
    for (const float multiplier : {0.0f, -1.0f, 1.0f})
    {
        ExternalForcesModule module;
        module.multiplier = multiplier;
        ParticlesAtPoints particles({{1, 2, 3}});
        module.ApplyForceFields(influences, WorldSpace(), *particles, 0, 1, 0.5f);
        EXPECT_EQ(particles.Velocity(0).z, multiplier > 0.0f ? 2.5f : 0.0f) << multiplier;
    }
}

TEST(ExternalForcesModule, DirectionalWindFollowsTheUnnormalizedForwardAxis)
{
    // Scaled by 2 and turned so that forward is world +x.
    Matrix4x4f world;
    // The quarter turn takes +z to +x and the scale stretches it to (2, 0, 0), so strength 1 over
    // a step of 1 pushes by 2. The particle 50 units away gets the same, as directional wind has
    // no falloff.
    world.SetTRS(Vector3f(4, 0, 0), AxisAngleToQuaternion(Vector3f(0, 1, 0), 1.5707964f), Vector3f(2, 2, 2));
    ForceInfluenceList influences;
    influences.records.push_back(WindRecord(0, 1.0f, 0.0f, world));
    ExternalForcesModule module;
    ParticlesAtPoints particles({{0, 0, 0}, {50, 0, 0}});
    module.ApplyForceFields(influences, WorldSpace(), *particles, 0, 2, 1.0f);
    for (size_t i = 0; i < 2; ++i)
    {
        EXPECT_NEAR(particles.Velocity(i).x, 2.0f, 1e-5f);
        EXPECT_NEAR(particles.Velocity(i).z, 0.0f, 1e-5f);
    }
    // A local system turned a quarter about y sees the same world push in its own axes.
    Matrix4x4f localToWorld, worldToLocal;
    localToWorld.SetTRS(Vector3f(0, 0, 0), AxisAngleToQuaternion(Vector3f(0, 1, 0), 1.5707964f), Vector3f(1, 1, 1));
    Matrix4x4f::InvertAffine(localToWorld, worldToLocal);
    const ExternalForcesModule::Space local{localToWorld, worldToLocal, Vector3f(0, 0, 0), Vector3f(100, 100, 100)};
    ParticlesAtPoints localParticles({{0, 0, 0}});
    // Velocities are kept in the system's own axes, so the world push (2, 0, 0) arrives as about
    // (0, 0, 2) and is turned back before comparing.
    module.ApplyForceFields(influences, local, *localParticles, 0, 1, 1.0f);
    const Vector3f pushed = localToWorld.MultiplyVector3(localParticles.Velocity(0));
    EXPECT_NEAR(pushed.x, 2.0f, 1e-5f);
    EXPECT_NEAR(pushed.z, 0.0f, 1e-5f);
}

// Strength 2 times step 0.5 is a full push of 1. At (3, 1, 1) the distance is 2 of a radius of 4,
// and 0.75 fits a fade of 1 - (2 / 4)^2, which reaches 0 on the rim. A particle exactly at the
// centre has no direction to be pushed in and must get 0, not NaN.
TEST(ExternalForcesModule, SphericalWindFadesFromTheCentreToTheRadius)
{
    ForceInfluenceList influences;
    Matrix4x4f world;
    world.SetTranslate(Vector3f(1, 1, 1));
    influences.records.push_back(WindRecord(1, 2.0f, 4.0f, world));
    ExternalForcesModule module;
    ParticlesAtPoints particles({{1, 1, 1}, {3, 1, 1}, {1, 5, 1}, {1, 1, -9}});
    module.ApplyForceFields(influences, WorldSpace(), *particles, 0, 4, 0.5f);
    const Vector3f expected[4] = {{0, 0, 0}, {0.75f, 0, 0}, {0, 0, 0}, {0, 0, 0}}; // v = 1
    for (size_t i = 0; i < 4; ++i)
        for (int axis = 0; axis < 3; ++axis)
            EXPECT_NEAR(particles.Velocity(i)[axis], expected[i][axis], 1e-6f) << i;
    // A zone whose sphere misses the system's bounds does nothing.
    ParticlesAtPoints far({{3, 1, 1}});
    // The zone ends at x = 5 and these bounds start at x = 49. The particle itself is inside the
    // zone, so the 0 shows that the bounds passed in decide, not the particle's position.
    module.ApplyForceFields(influences, WorldSpace(Vector3f(50, 0, 0), Vector3f(1, 1, 1)), *far, 0, 1, 0.5f);
    EXPECT_EQ(far.Velocity(0).x, 0.0f);
    // Unknown modes do nothing.
    influences.records[0].windMode = 2;
    ParticlesAtPoints unknown({{3, 1, 1}});
    module.ApplyForceFields(influences, WorldSpace(), *unknown, 0, 1, 0.5f);
    EXPECT_EQ(unknown.Velocity(0).x, 0.0f);
}

TEST(ExternalForcesModule, AFieldWhoseSphereMissesTheBoundsDoesNothing)
{
    // The reference that Create returns is handed to the record below, so the list releases the
    // block and the test must not.
    ParticleSystemForceFieldParameters* block = ParticleSystemForceFieldParameters::Create(kMemParticles);
    block->m_Shape = kForceFieldBox;
    block->m_EndRange = 1.0f;
    block->m_GravityCurve.Reset(kMMCScalar, 0.0f);
    block->m_DirectionCurveY.Reset(kMMCScalar, 1.0f);
    ForceInfluenceList influences;
    ForceInfluence record{};
    record.worldMatrix.SetTranslate(Vector3f(0, 0, 0));
    record.kind = kForceFieldBox;
    record.parameters = block; // the list's reference
    influences.records.push_back(record);
    ExternalForcesModule module;
    // The box corner (0.9, 0.9, 0.9) is inside the field's box; bounds far away skip it.
    ParticlesAtPoints particles({{0.9f, 0.9f, 0.9f}});
    // These bounds cover x from 9 to 11, while the field's box ends at x = 1. The same particle is
    // used again with wide bounds, so its final velocity of exactly 1 confirms that this call
    // added nothing.
    module.ApplyForceFields(influences, WorldSpace(Vector3f(10, 0, 0), Vector3f(1, 1, 1)), *particles, 0, 1, 1.0f);
    EXPECT_EQ(particles.Velocity(0).y, 0.0f);
    module.ApplyForceFields(influences, WorldSpace(), *particles, 0, 1, 1.0f);
    EXPECT_EQ(particles.Velocity(0).y, 1.0f);
    // A field scaled to 0 on all axes is never applied.
    influences.records[0].worldMatrix.SetScale(Vector3f(0, 0, 0));
    // The particle is at the field's centre. A matrix scaled to 0 has no inverse, so positions
    // can't be taken into the field's space.
    ParticlesAtPoints flat({{0, 0, 0}});
    module.ApplyForceFields(influences, WorldSpace(), *flat, 0, 1, 1.0f);
    EXPECT_EQ(flat.Velocity(0).y, 0.0f);
}

namespace
{
class ExternalForcesGatherTest : public GameObjectTest
{
protected:
    void RegisterMoreTestClasses() override { RegisterParticleSystemForceFieldClass(); }
    void SetUp() override
    {
        // The manager exists before any test calls MakeField. The wind keeps the zone by
        // reference, so a test can clear its active flag later and the next gathering sees it.
        GameObjectTest::SetUp();
        InitializeParticleSystemForceFieldManager();
        SetIWind(&m_Wind);
        m_Wind.AddZone(m_Zone);
        m_Zone.layer = 3;
    }
    void TearDown() override
    {
        // The global wind pointer refers to a member of this fixture, so it is cleared before the
        // fixture goes. The manager is cleaned up last, mirroring SetUp.
        SetIWind(nullptr);
        GameObjectTest::TearDown();
        CleanupParticleSystemForceFieldManager();
    }
    ParticleSystemForceField* MakeField(const char* name, uint32_t layer)
    {
        GameObject* gameObject = MakeGameObject(name);
        gameObject->SetLayer(layer);
        ParticleSystemForceField* field = Add<ParticleSystemForceField>(gameObject);
        gameObject->Activate();
        return field;
    }
    struct Gathered
    {
        int wind = 0;
        std::vector<const ParticleSystemForceFieldParameters*> fields;
    };
    // The list drops its references on return, so the returned pointers rely on the components
    // still holding their blocks. The tests only compare them as addresses.
    Gathered Gather(const ExternalForcesModule& module)
    {
        ForceInfluenceList list;
        module.GatherInfluences(list, 1.0f);
        Gathered out;
        for (const ForceInfluence& record : list.records)
        {
            if (record.IsWind())
                ++out.wind;
            else
                out.fields.push_back(record.parameters);
        }
        return out;
    }

    TestWind m_Wind;
    TestWindZone m_Zone;
};
} // namespace

TEST_F(ExternalForcesGatherTest, FiltersMasksAndLists)
{
    ParticleSystemForceField* onLayer1 = MakeField("a", 1);
    ParticleSystemForceField* onLayer2 = MakeField("b", 2);
    const ParticleSystemForceFieldParameters* a = &onLayer1->GetParameters();
    const ParticleSystemForceFieldParameters* b = &onLayer2->GetParameters();

    // This one module goes through all the steps below, so each step inherits the filter, mask and
    // list that the previous ones left.
    ExternalForcesModule module;
    // By layer, every layer: the zone and both fields.
    Gathered all = Gather(module);
    EXPECT_EQ(all.wind, 1);
    EXPECT_EQ(all.fields.size(), 2u);
    // Mask 0 by layer: nothing.
    module.influenceMask = 0;
    all = Gather(module);
    EXPECT_EQ(all.wind, 0);
    EXPECT_TRUE(all.fields.empty());
    // Mask 0 with list and layer: only the listed fields, no wind, a field listed twice once.
    module.influenceFilter = ExternalForcesModule::kByListAndLayer;
    module.influenceList.push_back(onLayer2->GetInstanceID());
    module.influenceList.push_back(onLayer2->GetInstanceID());
    module.influenceList.push_back(0);
    module.influenceList.push_back(987654);
    all = Gather(module);
    EXPECT_EQ(all.wind, 0);
    ASSERT_EQ(all.fields.size(), 1u);
    EXPECT_EQ(all.fields[0], b);
    // Listed and on a masked layer: once.
    module.influenceMask = 1u << 2;
    all = Gather(module);
    ASSERT_EQ(all.fields.size(), 1u);
    EXPECT_EQ(all.fields[0], b);
    // By list: no wind even with the zone's layer in the mask.
    module.influenceFilter = ExternalForcesModule::kByList;
    // The full mask would admit the zone and the field on layer 1 as well, but under this filter
    // the list alone counts.
    module.influenceMask = 0xFFFFFFFFu;
    all = Gather(module);
    EXPECT_EQ(all.wind, 0);
    ASSERT_EQ(all.fields.size(), 1u);
    // A disabled or inactive field is skipped; an inactive zone too.
    module.influenceFilter = ExternalForcesModule::kByLayer;
    // The mask is still full here, so it is the enabled switch and the zone's flag that keep these
    // two out.
    onLayer2->SetEnabled(false);
    m_Zone.active = false;
    all = Gather(module);
    EXPECT_EQ(all.wind, 0);
    ASSERT_EQ(all.fields.size(), 1u);
    EXPECT_EQ(all.fields[0], a);
}

TEST_F(ExternalForcesGatherTest, GatheredRecordsHoldAReferenceUntilReleased)
{
    ParticleSystemForceField* field = MakeField("a", 0);
    ExternalForcesModule module;
    {
        ForceInfluenceList list;
        module.GatherInfluences(list, 0.0f);
        // The wind record comes first, so the field's is at index 1. The reference count of 2 is
        // the component's own plus the record's.
        ASSERT_EQ(list.records.size(), 2u);
        EXPECT_EQ(field->GetParameters().GetReferenceCount(), 2);
        // A later change copies the block; the update keeps the values it gathered.
        const ParticleSystemForceFieldParameters* gathered = list.records[1].parameters;
        // Asking for writable settings while the block is shared moves the component to a copy of
        // its own, and the list keeps the old block alive.
        field->GetWritableParameters().m_EndRange = 9.0f;
        EXPECT_NE(&field->GetParameters(), gathered);
        EXPECT_EQ(gathered->m_EndRange, 1.0f);
    }
    EXPECT_EQ(field->GetParameters().GetReferenceCount(), 1);
}

TEST_F(ExternalForcesGatherTest, AMissingVectorFieldTextureLeavesNoGrid)
{
    ParticleSystemForceField* field = MakeField("a", 0);
    // No texture is found under this id. Gathering still notes it as the cached id, but the grid
    // stays empty with width 0.
    field->GetWritableParameters().m_VectorField = PPtr<Object>(424242);
    ExternalForcesModule module;
    ForceInfluenceList list;
    module.GatherInfluences(list, 0.0f);
    const ParticleSystemForceFieldParameters& block = field->GetParameters();
    EXPECT_EQ(block.cachedVectorField, 424242);
    EXPECT_TRUE(block.vectorFieldTexels.empty());
    EXPECT_EQ(block.vectorFieldWidth, 0);
}

TEST(ExternalForcesModule, AStoredListReplacesTheOneInPlaceAndACorruptCountFailsTheRead)
{
    ExternalForcesModule source;
    for (int k = 0; k < 3; ++k)
        source.influenceList.push_back(0);
    const dynamic_array<uint8_t> bytes = WriteModule(source);
    ExternalForcesModule read;
    // Five entries of 77 are present before the read, so leftovers would show as a length above 3
    // or as a value other than 0.
    for (int k = 0; k < 5; ++k)
        read.influenceList.push_back(77);
    {
        StreamReadTransfer reader(bytes.data(), bytes.size());
        StreamReadFields fields(reader);
        read.TransferFields(fields);
        EXPECT_FALSE(reader.HasFailed());
    }
    ASSERT_EQ(3u, read.influenceList.size()) << "three stored elements into a list of five leave three";
    for (int32_t id : read.influenceList)
        EXPECT_EQ(0, id);

    // The count sits after the switch, multiplier, filter and mask.
    dynamic_array<uint8_t> corrupt = bytes;
    const int32_t huge = 0x7FFFFFFF;
    // Four fields of 4 bytes come first, the switch counting with its padding, hence offset 16. At
    // 12 bytes a reference, this count asks for over 25 billion bytes where 36 remain, so the read
    // has to fail without sizing the list by it.
    std::memcpy(corrupt.data() + 16, &huge, sizeof(huge));
    ExternalForcesModule damaged;
    StreamReadTransfer reader(corrupt.data(), corrupt.size());
    StreamReadFields fields(reader);
    damaged.TransferFields(fields);
    EXPECT_TRUE(reader.HasFailed());
    EXPECT_LE(damaged.influenceList.size(), 3u) << "no list sized by a count the bytes cannot hold";
}
