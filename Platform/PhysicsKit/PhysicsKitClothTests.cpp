/*
 * Checks cloth cooking, stepping, constraints and refusals against small flat sheets whose
 * expected numbers can be worked out by hand. The fixture opens a foundation with its own
 * allocator and error sink, so a test can count the reports a refused call makes. A test fills the
 * shared particle and triangle arrays with MakeSheet, turns them into a fabric with Cook and makes
 * cloths from that fabric. Particle data is read only between lock and unlock, and the fabric is
 * released after the cloths made from it.
 */
#include "Platform/PhysicsKit/PhysicsKitCloth.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "Platform/PhysicsKit/KitTestCallbacks.h"

using namespace PhysicsKit;

namespace
{
class KitClothTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_Foundation = CreateFoundation(kFoundationVersion, m_Allocator, m_Errors);
        ASSERT_NE(m_Foundation, nullptr);
    }
    void TearDown() override { m_Foundation->release(); }

    // A square of n × n particles one unit apart in the x-y plane (y up), two triangles per
    // cell; the top row is held when `holdTop`.
    void MakeSheet(uint32_t n, bool holdTop)
    {
        // Particles are stored row by row, so the particle at row r, column c has index r * n + c
        // and starts at (c, -r, 0). The tests below name particles by that index.
        m_Particles.clear();
        m_Triangles.clear();
        for (uint32_t row = 0; row < n; ++row)
            for (uint32_t column = 0; column < n; ++column)
                m_Particles.push_back(ClothParticle{float(column), -float(row), 0.0f, holdTop && row == 0 ? 0.0f : 1.0f});
        // Writing row + 1 < n keeps n = 0 from wrapping round, as the unsigned n - 1 would.
        for (uint32_t row = 0; row + 1 < n; ++row)
            for (uint32_t column = 0; column + 1 < n; ++column)
            {
                // The cell's upper left corner. For n = 2 it is 0 and the triangles are 0 1 2 and
                // 1 3 2, which share the diagonal 1-2.
                const uint32_t a = row * n + column;
                m_Triangles.insert(m_Triangles.end(), {a, a + 1, a + n, a + 1, a + n + 1, a + n});
            }
    }
    ClothFabric* Cook()
    {
        return CookClothFabric(m_Particles.data(), uint32_t(m_Particles.size()), m_Triangles.data(), uint32_t(m_Triangles.size() / 3), Vec3{0, -10, 0});
    }
    static float Distance(const ClothParticle& a, const ClothParticle& b)
    {
        return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z));
    }

    KitTestAllocator m_Allocator;
    KitTestErrors m_Errors;
    Foundation* m_Foundation = nullptr;
    std::vector<ClothParticle> m_Particles;
    std::vector<uint32_t> m_Triangles;
};
} // namespace

TEST_F(KitClothTest, CookingRefusesWhatIsNoFabricAndSortsTheLinksOfASquare)
{
    MakeSheet(2, true);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    std::vector<ClothParticle> notFinite = m_Particles;
    notFinite[3].y = nan;
    const uint32_t pastTheEnd[] = {0, 1, 4};
    const struct
    {
        const char* what;
        const ClothParticle* particles;
        uint32_t particleCount;
        const uint32_t* triangles;
        uint32_t triangleCount;
    } refused[] = {
        {"no particle", m_Particles.data(), 0, m_Triangles.data(), 2},
        {"an index past the particles", m_Particles.data(), 4, pastTheEnd, 1},
        {"a position that is not finite", notFinite.data(), 4, m_Triangles.data(), 2},
        {"triangles without indices", m_Particles.data(), 4, nullptr, 2},
    };
    for (const auto& c : refused)
    {
        // Cleared for each case, so the count below is that case's own. The first case also has
        // indices past its zero particles, yet only one report is expected.
        m_Errors.messages.clear();
        EXPECT_EQ(nullptr, CookClothFabric(c.particles, c.particleCount, c.triangles, c.triangleCount, Vec3{0, -1, 0})) << c.what;
        EXPECT_EQ(1u, m_Errors.messages.size()) << c.what;
    }

    // Two triangles over the square 0 1 / 2 3: four sides, one diagonal, one bending link
    // across the diagonal.
    ClothFabric* fabric = Cook();
    ASSERT_NE(nullptr, fabric);
    int counts[kClothPhaseTypeCount] = {};
    for (const ClothFabric::Link& link : fabric->getLinks())
        ++counts[link.type];
    // The sides 0-2 and 1-3 run along gravity. The diagonal 1-2 lies at exactly 45 degrees, which
    // is not closer than 45, so it counts as horizontal. The bending link joins 0 and 3.
    EXPECT_EQ(2, counts[kClothPhaseVertical]) << "the two sides along gravity";
    EXPECT_EQ(3, counts[kClothPhaseHorizontal]) << "the other two sides and the diagonal";
    EXPECT_EQ(1, counts[kClothPhaseBending]);
    // The free bottom row is tied to the held particle straight above it.
    ASSERT_EQ(4u, fabric->getTethers().size());
    EXPECT_EQ(0u, fabric->getTethers()[0].anchor) << "a held particle has no tether";
    // Particle 2 is 1 away from particle 0 and about 1.41 from particle 1, so the nearer one is
    // its anchor.
    EXPECT_EQ(0u, fabric->getTethers()[2].anchor);
    EXPECT_FLOAT_EQ(1.0f, fabric->getTethers()[2].length);
    EXPECT_EQ(1u, fabric->getTethers()[3].anchor);
    fabric->release();
}

TEST_F(KitClothTest, AHangingSheetFallsOnlyAsFarAsItsLinksAndConstraintsLetIt)
{
    MakeSheet(4, true);
    ClothFabric* fabric = Cook();
    ASSERT_NE(nullptr, fabric);
    ClothScene* scene = CreateClothScene(Vec3{0, -10, 0});
    Cloth* cloth = CreateCloth(Pose{}, *fabric, m_Particles.data(), 0);
    ASSERT_NE(nullptr, cloth);
    scene->addCloth(*cloth);
    EXPECT_EQ(1u, scene->getNbCloths());
    // The bottom-left particle may not leave a sphere of radius 0.25 around where it started.
    std::vector<ClothSphere> motion(m_Particles.size(), ClothSphere{0, 0, 0, std::numeric_limits<float>::max()});
    // Index 12 is row 3, column 0 of the 4 × 4 sheet. The huge radius given to the others leaves
    // them free in practice, since the call wants a sphere for each particle.
    motion[12] = ClothSphere{0, -3, 0, 0.25f};
    ASSERT_TRUE(cloth->setMotionConstraints(motion.data(), uint32_t(motion.size())));
    EXPECT_FALSE(cloth->setMotionConstraints(motion.data(), 3)) << "one per particle";
    cloth->setTetherConfig(ClothTetherConfig{1.0f, 1.0f});
    for (int frame = 0; frame < 60; ++frame)
        scene->simulate(1.0f / 60.0f);
    // Sixty steps ran without a fetch between them; pending is a single state, so one fetch
    // settles them all.
    EXPECT_TRUE(scene->fetchResults(true));
    EXPECT_FALSE(scene->fetchResults(true)) << "nothing pending after the fetch";

    ASSERT_TRUE(cloth->lockParticleData());
    EXPECT_FALSE(cloth->lockParticleData()) << "locked already";
    const ClothParticle* particles = cloth->getParticles();
    ASSERT_NE(nullptr, particles);
    for (uint32_t column = 0; column < 4; ++column)
        EXPECT_FLOAT_EQ(float(column), particles[column].x) << "the held row stays";
    // Every free particle stays within its tether's length of its anchor and moved down.
    for (uint32_t i = 4; i < 16; ++i)
    {
        // Particle 13, for example, hangs from particle 1 with length 3, so it may be at most
        // 3.003 away; the extra 0.1 percent allows for rounding.
        const ClothFabric::Tether& tether = fabric->getTethers()[i];
        EXPECT_LE(Distance(particles[i], particles[tether.anchor]), tether.length * 1.001f) << i;
    }
    EXPECT_LE(Distance(particles[12], ClothParticle{0, -3, 0, 0}), 0.2501f) << "inside its motion sphere";
    EXPECT_LT(particles[15].y, -2.0f);
    cloth->unlockParticleData();
    EXPECT_EQ(nullptr, cloth->getParticles()) << "no particles outside a lock";

    Vec3 minimum, maximum;
    // The inflation has to be 0 here: it multiplies the largest constraint radius, which is the
    // largest float, and a factor of 1 would swamp the bounds.
    cloth->getWorldBounds(minimum, maximum, 0.0f);
    EXPECT_FLOAT_EQ(0.0f, maximum.y) << "the held row is the top";
    EXPECT_GE(maximum.x, 3.0f);
    EXPECT_NEAR(3.0f, maximum.x, 0.1f);

    cloth->release();
    EXPECT_EQ(0u, scene->getNbCloths()) << "a released cloth leaves its scene";
    scene->release();
    fabric->release();
}

TEST_F(KitClothTest, ASphereKeepsTheClothOutAndSelfCollisionTakesOnlyItsOwnParticles)
{
    MakeSheet(3, true);
    ClothFabric* fabric = Cook();
    ASSERT_NE(nullptr, fabric);
    ClothScene* scene = CreateClothScene(Vec3{0, 0, -10});
    Cloth* cloth = CreateCloth(Pose{}, *fabric, m_Particles.data(), 0);
    scene->addCloth(*cloth);
    // Gravity pulls along -z into a sphere of radius 0.5 right behind the middle particle.
    const ClothSphere sphere{1, -1, -0.6f, 0.5f};
    // The sphere's near side is at z = -0.1. Particle 4, the middle one, starts 0.6 from its
    // centre and can fall 0.1 before it touches.
    cloth->setCollisionSpheres(&sphere, 1);
    for (int frame = 0; frame < 30; ++frame)
        scene->simulate(1.0f / 30.0f);
    ASSERT_TRUE(cloth->lockParticleData());
    EXPECT_GE(Distance(cloth->getParticles()[4], ClothParticle{1, -1, -0.6f, 0}), 0.499f);
    cloth->unlockParticleData();

    const uint32_t good[] = {0, 8};
    // Nine particles make 8 the last valid index and 9 the first invalid one. The valid 1 comes
    // first, so a list taken over in part would show in the checks below.
    const uint32_t bad[] = {1, 9};
    EXPECT_TRUE(cloth->setSelfCollisionIndices(good, 2));
    m_Errors.messages.clear();
    EXPECT_FALSE(cloth->setSelfCollisionIndices(bad, 2));
    EXPECT_EQ(1u, m_Errors.messages.size());
    EXPECT_EQ(2u, cloth->getSelfCollisionIndices().size()) << "the list before the refusal stays";
    EXPECT_EQ(8u, cloth->getSelfCollisionIndices()[1]);

    // The scene goes first this time: the cloth outlives it and still has to be released by the
    // test.
    scene->release();
    EXPECT_EQ(nullptr, cloth->getScene()) << "the scene's cloths are its no more";
    cloth->release();
    fabric->release();
}

TEST_F(KitClothTest, ASolverFrequencyThatIsNoNumberStillStepsTheCloth)
{
    // No row is held, so particle 0 can fall and show that a step took place.
    MakeSheet(2, false);
    ClothFabric* fabric = Cook();
    ASSERT_NE(nullptr, fabric);
    const float inf = std::numeric_limits<float>::infinity();
    for (float frequency : {std::numeric_limits<float>::quiet_NaN(), inf, -inf, 0.0f, 1e30f})
    {
        SCOPED_TRACE(frequency);
        Cloth* cloth = CreateCloth(Pose{}, *fabric, m_Particles.data(), 0);
        cloth->setSolverFrequency(frequency);
        // Stepped directly, without a scene. At 1e30 per second, 0.1 seconds would come to 1e29
        // iterations, far more than a 32-bit count can hold.
        cloth->simulate(0.1f, Vec3{0, -10, 0});
        ASSERT_TRUE(cloth->lockParticleData());
        EXPECT_LT(cloth->getParticles()[0].y, 0.0f) << "it fell";
        // Needed beside the check above, because minus infinity is also below zero.
        EXPECT_TRUE(std::isfinite(cloth->getParticles()[0].y));
        cloth->unlockParticleData();
        cloth->release();
    }
    fabric->release();
}
