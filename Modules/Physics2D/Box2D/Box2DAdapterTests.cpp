/*
 * Checks the Box2D adapter by building real shapes, bodies and worlds and reading the library's
 * own fields back. Geometry tests feed tables of point sets to the validity, chain, capsule and
 * fit functions, often on both sides of a limit. Mass tests share a fixture that gives each test a
 * fresh world with one dynamic body; there ApplyBodyMass has to run again after a change of
 * fixtures, type or fixed rotation, because the library then recomputes the mass by itself. A
 * seeded test mixes these changes at random, where an abort in the library would count as the
 * failure.
 */
#include "Modules/Physics2D/Box2D/Box2DAdapter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

namespace
{
struct ConvexCase
{
    const char* name;
    std::vector<b2Vec2> points;
    // A squared distance: 6.25e-6 is 0.0025 squared, half the linear slop. With 0 nothing but
    // coincident points could weld, which leaves the area test to decide.
    float weld;
    bool valid;
};

TEST(Box2DAdapter, ConvexPolygonValidityFollowsTheLibraryPreconditions)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Each refusal has its own cause. In "welds to two points" the short sides are 0.0001, squared
    // 1e-8, so the corners weld in pairs; "thin but wide enough" has 0.01, squared 1e-4, and keeps
    // four. The "tiny area" triangle covers 5e-9, below the float epsilon of about 1.19e-7. In the
    // concave row the point (1, 0.2) lies inside the square of the others and simply drops out of
    // the hull.
    const ConvexCase cases[] = {
        {"square", {{0, 0}, {1, 0}, {1, 1}, {0, 1}}, 6.25e-6f, true},
        {"collinear", {{0, 0}, {1, 0}, {2, 0}}, 6.25e-6f, false},
        {"nine points", {{0, 0}, {1, 0}, {2, 0.5f}, {2, 1}, {1.5f, 2}, {1, 2.5f}, {0, 2}, {-1, 1.5f}, {-1, 0.5f}}, 6.25e-6f, false},
        {"two points", {{0, 0}, {1, 0}}, 6.25e-6f, false},
        {"welds to two points", {{0, 0}, {0.0001f, 0}, {0.0001f, 5}, {0, 5}}, 6.25e-6f, false},
        {"thin but wide enough", {{0, 0}, {0.01f, 0}, {0.01f, 5}, {0, 5}}, 6.25e-6f, true},
        {"not finite", {{0, 0}, {1, 0}, {nan, 1}}, 6.25e-6f, false},
        {"concave points make their hull", {{0, 0}, {2, 0}, {1, 0.2f}, {2, 2}, {0, 2}}, 6.25e-6f, true},
        {"tiny area", {{0, 0}, {0.0001f, 0}, {0, 0.0001f}}, 0, false},
        // Slivers with one point about 381 away: fine about the mean of the points, 0 over
        // the library's fan from the first hull point.
        {"sliver starting at its far point", {{3.01142836f, 4.39284229f}, {371.642151f, 100.658989f}, {3.00479054f, 4.39111376f}}, 6.25e-6f, false},
        {"sliver of four points", {{197.757431f, -331.419769f}, {2.84947062f, -4.03677273f}, {2.85017204f, -4.0381403f}, {2.85466743f, -4.04550171f}}, 6.25e-6f, false},
        {"long but thick enough", {{0, 0}, {381, 0}, {381, 0.01f}, {0, 0.01f}}, 6.25e-6f, true},
    };
    for (const ConvexCase& c : cases)
        EXPECT_EQ(IsValidConvexPolygon(c.points.data(), int(c.points.size()), c.weld), c.valid) << c.name;
}

// The library itself asserts on such a sliver, which is why the check must refuse it.
TEST(Box2DAdapterDeathTest, TheLibraryAssertsOnASliverItsFanSumsToZero)
{
    const b2Vec2 sliver[3] = {{3.01142836f, 4.39284229f}, {371.642151f, 100.658989f}, {3.00479054f, 4.39111376f}};
    b2PolygonShape shape;
    // The checked call comes first and leaves the shape as it was, so the death below is due to
    // the library's Set alone.
    EXPECT_FALSE(SetPolygonShapeChecked(shape, sliver, 3));
    // The statement runs in a child process, so its abort does not end the test run. It dies only
    // in a build where the library's assertions are compiled in.
    EXPECT_DEATH(shape.Set(sliver, 3), "");
}

TEST(Box2DAdapter, InvalidPolygonLeavesTheShapeUntouched)
{
    b2PolygonShape shape;
    const b2Vec2 line[3] = {{0, 0}, {1, 0}, {2, 0}};
    EXPECT_FALSE(SetPolygonShapeChecked(shape, line, 3));
    // A default-constructed polygon has no vertices, so a count of 0 shows that the refused line
    // wrote nothing.
    EXPECT_EQ(shape.m_count, 0);
    const b2Vec2 square[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    EXPECT_TRUE(SetPolygonShapeChecked(shape, square, 4));
    EXPECT_EQ(shape.m_count, 4);
}

TEST(Box2DAdapter, ChainsKeepNeighboursApartAndCarryBothWindings)
{
    ChainShapePair chains;
    // The first two points are 0.001 apart: squared 1e-6, under the required 0.005 squared =
    // 2.5e-5.
    const b2Vec2 close[3] = {{0, 0}, {0.001f, 0}, {1, 0}};
    EXPECT_FALSE(BuildChainShapes(chains, close, 3, false, 0.01f));
    EXPECT_EQ(chains.forward.m_count, 0);

    const b2Vec2 open[3] = {{0, 0}, {1, 0}, {2, 1}};
    ASSERT_TRUE(BuildChainShapes(chains, open, 3, false, 0.02f));
    EXPECT_EQ(chains.forward.m_count, 3);
    // The backward chain starts at the last point given, (2, 1).
    EXPECT_EQ(chains.backward.m_vertices[0].x, 2.0f);
    EXPECT_FLOAT_EQ(chains.forward.m_radius, 0.02f);

    // Neighbours in list order are far enough apart here; only the closing edge, from the last
    // point back to the first, is too short (squared 2e-6). The same points would pass as an open
    // chain.
    const b2Vec2 closing[3] = {{0, 0}, {1, 0}, {0.001f, 0.001f}};
    EXPECT_FALSE(BuildChainShapes(chains, closing, 3, true, 0.01f));
    const b2Vec2 triangle[3] = {{0, 0}, {1, 0}, {0, 1}};
    // The pair is reused across builds, while the library's create calls require an empty chain,
    // so the builder must not leave old vertices in place.
    ASSERT_TRUE(BuildChainShapes(chains, triangle, 3, true, 0.01f));
    EXPECT_EQ(chains.forward.m_count, 4); // the library repeats the first vertex
}

TEST(Box2DAdapter, ChainFixturesKeepTheirRadius)
{
    Box2DWorldPair pair = CreateBox2DWorld(0, 0);
    ChainShapePair chains;
    const b2Vec2 points[2] = {{0, 0}, {1, 0}};
    ASSERT_TRUE(BuildChainShapes(chains, points, 2, false, 0.5f));
    b2FixtureDef definition;
    definition.shape = &chains.forward;
    b2Fixture* fixture = CreateFixtureChecked(*pair.ground, definition);
    ASSERT_NE(fixture, nullptr);
    // The fixture holds its own clone of the shape, and this reads the clone. A radius lost in
    // cloning would show here while the local chain still looked right.
    EXPECT_EQ(fixture->GetShape()->m_radius, 0.5f);
    // The segment lies on y = 0, so the bound must reach 0 - 0.5 = -0.5. A smaller box would let
    // the broad phase miss pairs that touch only within the radius.
    EXPECT_LE(fixture->GetAABB(0).lowerBound.y, -0.5f) << "the broad phase sees the radius";
    DestroyBox2DWorld(pair);
}

TEST(Box2DAdapter, CapsuleIsTwoCirclesAndTheBoxBetweenThem)
{
    CapsuleShapeSet shapes;
    ASSERT_TRUE(BuildCapsuleShapes(shapes, b2Vec2(0, -1), b2Vec2(0, 1), 0.5f));
    EXPECT_TRUE(shapes.hasMiddle);
    EXPECT_FLOAT_EQ(shapes.ends[1].m_p.y, 1.0f);
    EXPECT_FLOAT_EQ(shapes.ends[0].m_radius, 0.5f);

    // Centres 0.0001 apart make no box: a circle-like capsule.
    ASSERT_TRUE(BuildCapsuleShapes(shapes, b2Vec2(0, -0.00005f), b2Vec2(0, 0.00005f), 1.0f));
    // A box between these centres would be 2 by 0.0001, and corners that close weld together. The
    // build still succeeds, since the two circles cover the shape.
    EXPECT_FALSE(shapes.hasMiddle);
    EXPECT_FALSE(BuildCapsuleShapes(shapes, b2Vec2(0, 0), b2Vec2(0, 1), 0.0f));
}

// Polygons and closed chains narrower than the linear slop (0.005) are refused, and
// polygon vertices closer than it to the one before are merged into it.
TEST(Box2DAdapter, ShapesThinnerThanTheSlopAreRefusedAndCloseVerticesMerged)
{
    struct PolygonCase
    {
        const char* name;
        std::vector<b2Vec2> points;
        ShapeFit fit;
        // Vertices expected after the fit; compared only for rows whose shape stays usable.
        int count;
    };
    // The boxes of 0.0051 and 0.0049 straddle the slop of 0.005. The turned box has a short side
    // of about 0.00396, so width has to be measured across the shape and not along the axes. In
    // the last row the close corners are about 0.00304 apart: more than the 0.0025 weld, so Set
    // keeps both, but less than the slop, so the fit merges them and five vertices become four.
    const PolygonCase polygons[] = {
        {"square", {{0, 0}, {1, 0}, {1, 1}, {0, 1}}, ShapeFit::kUnchanged, 4},
        {"long box just wide enough", {{0, 0}, {100, 0}, {100, 0.0051f}, {0, 0.0051f}}, ShapeFit::kUnchanged, 4},
        {"long box too thin", {{0, 0}, {100, 0}, {100, 0.0049f}, {0, 0.0049f}}, ShapeFit::kTooThin, 4},
        {"turned box too thin", {{0, 0}, {70.7f, 70.7f}, {70.6972f, 70.7028f}, {-0.0028f, 0.0028f}}, ShapeFit::kTooThin, 4},
        {"sliver triangle", {{0, 0}, {100, 0}, {50, 0.004f}}, ShapeFit::kTooThin, 3},
        {"a corner 0.003 from its neighbour", {{0, 0}, {1, 0}, {1.003f, 0.0005f}, {1, 1}, {0, 1}}, ShapeFit::kMerged, 4},
    };
    for (const PolygonCase& c : polygons)
    {
        b2PolygonShape polygon;
        // Even the rows meant to be too thin must pass here: the library's weld distance is half
        // the slop, so shapes between the two get this far and are left to the fit.
        ASSERT_TRUE(SetPolygonShapeChecked(polygon, c.points.data(), int(c.points.size()))) << c.name;
        polygon.m_radius = 0.02f;
        EXPECT_EQ(FitShapeToLibrary(polygon), c.fit) << c.name;
        if (c.fit == ShapeFit::kTooThin)
            continue;
        EXPECT_EQ(polygon.m_count, c.count) << c.name;
        // Merging changes the vertices but must not put the skin radius back to a default.
        EXPECT_EQ(polygon.m_radius, 0.02f) << c.name;
    }

    struct ChainCase
    {
        const char* name;
        std::vector<b2Vec2> points;
        bool loop;
        ShapeFit fit;
        int edges;
    };
    // The loops are 0.0052 and 0.0048 across at their middle, either side of the slop. The open
    // chain along a line has no width at all and still passes, because the width rule covers
    // closed chains only.
    const ChainCase chains[] = {
        {"open chain", {{0, 0}, {1, 0}, {2, 1}}, false, ShapeFit::kUnchanged, 2},
        {"open chain along a line", {{0, 0}, {1, 0}, {2, 0}}, false, ShapeFit::kUnchanged, 2},
        {"square loop", {{0, 0}, {1, 0}, {1, 1}, {0, 1}}, true, ShapeFit::kUnchanged, 4},
        {"loop just wide enough", {{0, 0}, {50, 0.0026f}, {100, 0}, {50, -0.0026f}}, true, ShapeFit::kUnchanged, 4},
        {"thin diamond loop", {{0, 0}, {50, 0.0024f}, {100, 0}, {50, -0.0024f}}, true, ShapeFit::kTooThin, 0},
    };
    for (const ChainCase& c : chains)
    {
        b2ChainShape chain;
        if (c.loop)
            chain.CreateLoop(c.points.data(), int(c.points.size()));
        else
            chain.CreateChain(c.points.data(), int(c.points.size()), b2Vec2(-1, 0), b2Vec2(3, 2));
        chain.m_radius = 0.01f;
        EXPECT_EQ(FitShapeToLibrary(chain), c.fit) << c.name;
        if (c.fit == ShapeFit::kTooThin)
            continue;
        EXPECT_EQ(chain.GetChildCount(), c.edges) << c.name;
        EXPECT_EQ(chain.m_radius, 0.01f) << c.name;
        if (c.loop)
        {
            // A loop stores its first vertex again at the end, so a change to one of the two
            // without the other would open it.
            EXPECT_EQ(chain.m_vertices[0], chain.m_vertices[chain.m_count - 1]) << c.name << ": still closed";
        }
        else
        {
            // The two outer vertices of an open chain are not among its points, but the library
            // uses them to smooth collisions at the ends, so they must survive the fit.
            EXPECT_EQ(chain.m_prevVertex, b2Vec2(-1, 0)) << c.name;
            EXPECT_EQ(chain.m_nextVertex, b2Vec2(3, 2)) << c.name;
        }
    }

    b2CircleShape circle;
    circle.m_radius = 0.0001f;
    EXPECT_EQ(FitShapeToLibrary(circle), ShapeFit::kUnchanged) << "circles are left as they are";
}

// Gives each test a world with gravity and one dynamic body at the origin. The body belongs to the
// world, so destroying the world in TearDown frees it too.
class Box2DMassTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_Pair = CreateBox2DWorld(0, -10);
        b2BodyDef definition;
        definition.type = b2_dynamicBody;
        m_Body = m_Pair.world->CreateBody(&definition);
    }
    void TearDown() override { DestroyBox2DWorld(m_Pair); }
    // The density given ends up as 0 on the fixture; a rule without densityOf then weighs each
    // fixture with 1. SetAsBox writes the corners directly, without the weld of Set, so boxes as
    // small as 0.001 can be made. The local shape may go out of scope, as the fixture clones it.
    void AddBox(float halfWidth, float halfHeight, b2Vec2 centre, float density)
    {
        b2PolygonShape box;
        box.SetAsBox(halfWidth, halfHeight, centre, 0);
        b2FixtureDef fixture;
        fixture.shape = &box;
        fixture.density = density;
        CreateFixtureChecked(*m_Body, fixture);
    }
    Box2DWorldPair m_Pair;
    b2Body* m_Body = nullptr;
};

TEST_F(Box2DMassTest, BodyMassIsTheComponentsAndInertiaScalesWithIt)
{
    AddBox(1, 1, b2Vec2(0, 0), 1); // summed mass 4
    const float shapesInertia = 8.0f / 3.0f;
    EXPECT_EQ(ApplyBodyMass(*m_Body, BodyMassRule{2.0f, false}), 2.0f);
    EXPECT_FLOAT_EQ(m_Body->GetMass(), 2.0f);
    // The summed mass is 4 and the body's is 2, so the inertia is halved from 8/3 to about 1.333.
    EXPECT_NEAR(m_Body->GetInertia(), shapesInertia * 0.5f, 1e-4f);

    EXPECT_FLOAT_EQ(ApplyBodyMass(*m_Body, BodyMassRule{1.0f, true}), 4.0f);
    EXPECT_FLOAT_EQ(m_Body->GetMass(), 4.0f);
}

TEST_F(Box2DMassTest, NonFiniteAndTinyMassesAreRaisedToTheFloor)
{
    AddBox(1, 1, b2Vec2(3, 0), 1);
    // NaN compares false with everything, so whether a clamp turns it into the floor depends on
    // the order of its operands.
    for (float mass : {0.0f, -5.0f, std::numeric_limits<float>::quiet_NaN()})
    {
        ApplyBodyMass(*m_Body, BodyMassRule{mass, false});
        EXPECT_FLOAT_EQ(m_Body->GetMass(), 0.0001f) << mass;
        // GetInertia reports about the body origin: 8/3 scaled by 0.0001 / 4 is about 6.7e-5 about
        // the centre, and the offset adds 0.0001 * 9.
        EXPECT_GT(m_Body->GetInertia(), 0.0f);
        EXPECT_FLOAT_EQ(m_Body->GetLocalCenter().x, 3.0f);
    }
}

TEST_F(Box2DMassTest, BodyWithoutShapesWeighsItsMassWithUnitInertiaAndFixedRotationHasNone)
{
    ApplyBodyMass(*m_Body, BodyMassRule{5.0f, false});
    EXPECT_FLOAT_EQ(m_Body->GetMass(), 5.0f);
    EXPECT_FLOAT_EQ(m_Body->GetInertia(), 1.0f);
    m_Body->SetFixedRotation(true);
    // Changing the fixed rotation flag makes the library reset the mass data, so the rule has to
    // be applied again.
    ApplyBodyMass(*m_Body, BodyMassRule{5.0f, false});
    EXPECT_EQ(m_Body->GetInertia(), 0.0f);
}

TEST_F(Box2DMassTest, FixturesCarryNoDensityAndTheRuleWeighsThemInDouble)
{
    AddBox(1, 1, b2Vec2(0, 0), 1);
    EXPECT_EQ(m_Body->GetFixtureList()->GetDensity(), 0.0f);
    EXPECT_FLOAT_EQ(ApplyBodyMass(*m_Body, BodyMassRule{1.0f, true}), 4.0f);
    // A 2 x 2 box of mass 4 about its centre: 4 (4 + 4) / 12.
    EXPECT_FLOAT_EQ(m_Body->GetInertia(), 8.0f / 3.0f);

    // The density comes from the function given.
    ApplyBodyMass(*m_Body, BodyMassRule{1.0f, true, [](const b2Fixture&) { return 2.5f; }});
    // Area 4 times density 2.5; the mass of 1 in the rule is ignored with auto mass.
    EXPECT_FLOAT_EQ(m_Body->GetMass(), 10.0f);
    ApplyBodyMass(*m_Body, BodyMassRule{5.0f, false, [](const b2Fixture&) { return 0.0f; }});
    EXPECT_FLOAT_EQ(m_Body->GetMass(), 5.0f);
    EXPECT_FLOAT_EQ(m_Body->GetInertia(), 1.0f) << "no fixture with density gives unit inertia";
}

// Small or far shapes, whose inertia the library would round to 0 or below in float.
TEST_F(Box2DMassTest, SmallAndFarShapesKeepAPositiveInertia)
{
    // The library subtracts mass times squared centre distance from the inertia it is handed. At
    // 5000 from the origin and mass 1 that term is about 2.5e7, where neighbouring floats are 2
    // apart, so the inertia of a unit box can vanish in the rounding.
    const struct
    {
        float halfSize;
        b2Vec2 offset;
    } cases[] = {
        {0.005f, b2Vec2(50, 0)},
        {0.5f, b2Vec2(5000, 0)},
        {0.5f, b2Vec2(-3000, 4000)},
        {0.0005f, b2Vec2(0, 900)},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.halfSize << " at " << c.offset.x << ", " << c.offset.y);
        while (b2Fixture* fixture = m_Body->GetFixtureList())
            m_Body->DestroyFixture(fixture);
        AddBox(c.halfSize, c.halfSize, c.offset, 1);
        // Equal boxes four half sizes apart put the common centre two half sizes from the first:
        // for the first case 50 + 0.01 = 50.01.
        AddBox(c.halfSize, c.halfSize, c.offset + b2Vec2(c.halfSize * 4, 0), 1);
        // The smallest boxes sum to 2e-6, so auto mass also takes the path where the sum is raised
        // to 0.0001.
        for (bool autoMass : {false, true})
        {
            ApplyBodyMass(*m_Body, BodyMassRule{1.0f, autoMass});
            EXPECT_GT(m_Body->GetInertia(), 0.0f);
            EXPECT_TRUE(std::isfinite(m_Body->GetInertia()));
            EXPECT_NEAR(m_Body->GetLocalCenter().x, c.offset.x + c.halfSize * 2, 1e-3f);
        }
        // The library's own mass passes (type and rotation changes, fixture removal) see no density.
        m_Body->SetFixedRotation(true);
        m_Body->SetFixedRotation(false);
        m_Body->SetType(b2_kinematicBody);
        m_Body->SetType(b2_dynamicBody);
        m_Body->DestroyFixture(m_Body->GetFixtureList());
        ApplyBodyMass(*m_Body, BodyMassRule{1.0f, true});
        EXPECT_GT(m_Body->GetInertia(), 0.0f);
    }
}

// Bodies of random slivers, circles and boxes, small and far out, in random order of
// changes: none may reach one of the library's assertions.
TEST_F(Box2DMassTest, SeededCompositesOfSliversNeverAbort)
{
    // The seed is in the trace, so a failing body can be built again alone. The body itself is
    // kept from seed to seed, which is why its fixtures go first and its motion is reset last.
    for (uint32_t seed = 1; seed <= 200; ++seed)
    {
        SCOPED_TRACE(seed);
        std::mt19937 random(seed);
        std::uniform_real_distribution<float> unit(0.0f, 1.0f);
        const auto between = [&](float low, float high) { return low + (high - low) * unit(random); };
        while (b2Fixture* fixture = m_Body->GetFixtureList())
            m_Body->DestroyFixture(fixture);
        // The exponent is what is uniform, so small scales come up as often as large ones: from
        // 0.01 to about 5000.
        const float reach = std::pow(10.0f, between(-2.0f, 3.7f));
        const b2Vec2 centre(between(-reach, reach), between(-reach, reach));
        const int shapes = 1 + int(random() % 5);
        for (int i = 0; i < shapes; ++i)
        {
            b2FixtureDef definition;
            // The density, in halves, rides in the user data for the rule to read back.
            definition.userData.pointer = random() % 20;
            definition.isSensor = random() % 6 == 0;
            b2PolygonShape polygon;
            b2CircleShape circle;
            if (random() % 4 == 0)
            {
                circle.m_p = centre + b2Vec2(between(-1, 1), between(-1, 1));
                circle.m_radius = std::pow(10.0f, between(-4.0f, 0.0f));
                definition.shape = &circle;
            }
            else
            {
                // A sliver: a cluster of points a few thousandths apart and one far point.
                b2Vec2 points[4];
                // Three or four points: the last one is the far point, the others form the
                // cluster.
                const int count = 3 + int(random() % 2);
                const float angle = between(0.0f, 6.2831855f);
                const b2Vec2 along(std::cos(angle), std::sin(angle));
                const b2Vec2 across(-along.y, along.x);
                const float length = std::pow(10.0f, between(-2.0f, 2.7f));
                for (int k = 0; k + 1 < count; ++k)
                    points[k] = centre + between(0.003f, 0.01f) * float(k) * along + between(-1e-4f, 1e-4f) * across;
                points[count - 1] = centre + length * along + between(-1e-3f, 1e-3f) * across;
                // A refusal is an expected outcome here. If every shape of a seed is refused, the
                // body has no fixtures and the unit inertia case is run.
                if (!SetPolygonShapeChecked(polygon, points, count))
                    continue;
                definition.shape = &polygon;
            }
            CreateFixtureChecked(*m_Body, definition);
        }
        // The rule takes a plain function pointer, so the lambda can capture nothing and the
        // density has to come from the fixture. A pointer value of 7 gives 3.5, and 0 gives a
        // fixture that weighs nothing.
        const BodyMassRule rule{between(0.0f, 10.0f), random() % 2 == 0, [](const b2Fixture& fixture) { return 0.5f * float(FixtureUserPointer(fixture)); }};
        m_Body->SetFixedRotation(random() % 5 == 0);
        ApplyBodyMass(*m_Body, rule);
        EXPECT_GT(m_Body->GetMass(), 0.0f);
        // Zero is allowed, since a body with fixed rotation has no inertia about its centre.
        EXPECT_GE(m_Body->GetInertia(), 0.0f);
        // Flipping the flag takes every seed through both rotation states.
        m_Body->SetFixedRotation(!m_Body->IsFixedRotation());
        ApplyBodyMass(*m_Body, rule);
        m_Pair.world->Step(0.02f, 8, 3);
        // The list can be empty, and removing a fixture triggers the library's own mass pass, so
        // the rule follows again.
        if (b2Fixture* fixture = m_Body->GetFixtureList())
            m_Body->DestroyFixture(fixture);
        ApplyBodyMass(*m_Body, rule);
        m_Body->SetFixedRotation(false);
        ApplyBodyMass(*m_Body, rule);
        EXPECT_TRUE(std::isfinite(m_Body->GetInertia()));
        m_Body->SetTransform(b2Vec2(0, 0), 0);
        m_Body->SetLinearVelocity(b2Vec2(0, 0));
        m_Body->SetAngularVelocity(0);
    }
}

TEST(Box2DAdapter, EmptyWorldIsTheGroundBodyAlone)
{
    Box2DWorldPair pair = CreateBox2DWorld(0, 0);
    EXPECT_TRUE(IsBox2DWorldEmpty(pair));
    b2CircleShape circle;
    circle.m_radius = 1;
    b2FixtureDef fixture;
    fixture.shape = &circle;
    b2Fixture* created = CreateFixtureChecked(*pair.ground, fixture);
    EXPECT_FALSE(IsBox2DWorldEmpty(pair));
    EXPECT_TRUE(DestroyFixtureChecked(*pair.ground, created));
    EXPECT_TRUE(IsBox2DWorldEmpty(pair));
    DestroyBox2DWorld(pair);
    // The pair must not keep the freed world, or this check would read it.
    EXPECT_TRUE(IsBox2DWorldEmpty(pair));
}

TEST(Box2DAdapter, AngleOfRotationTakesTheShortWay)
{
    const float half = 0.5f * 0.5f;
    EXPECT_NEAR(AngleOfRotation2D(std::sin(half), std::cos(half)), 0.5f, 1e-6f);
    // A quaternion and its negative are the same rotation. Without the sign change, twice the
    // arctangent would give 0.5 - 2 pi, about -5.78.
    EXPECT_NEAR(AngleOfRotation2D(-std::sin(half), -std::cos(half)), 0.5f, 1e-6f);
}
} // namespace
