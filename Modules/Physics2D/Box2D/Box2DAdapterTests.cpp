#include "Modules/Physics2D/Box2D/Box2DAdapter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace
{
struct ConvexCase
{
    const char* name;
    std::vector<b2Vec2> points;
    float weld;
    bool valid;
};

TEST(Box2DAdapter, ConvexPolygonValidityFollowsTheLibraryPreconditions)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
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
    };
    for (const ConvexCase& c : cases)
        EXPECT_EQ(IsValidConvexPolygon(c.points.data(), int(c.points.size()), c.weld), c.valid) << c.name;
}

TEST(Box2DAdapter, InvalidPolygonLeavesTheShapeUntouched)
{
    b2PolygonShape shape;
    const b2Vec2 line[3] = {{0, 0}, {1, 0}, {2, 0}};
    EXPECT_FALSE(SetPolygonShapeChecked(shape, line, 3));
    EXPECT_EQ(shape.m_count, 0);
    const b2Vec2 square[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    EXPECT_TRUE(SetPolygonShapeChecked(shape, square, 4));
    EXPECT_EQ(shape.m_count, 4);
}

TEST(Box2DAdapter, ChainsKeepNeighboursApartAndCarryBothWindings)
{
    ChainShapePair chains;
    const b2Vec2 close[3] = {{0, 0}, {0.001f, 0}, {1, 0}};
    EXPECT_FALSE(BuildChainShapes(chains, close, 3, false, 0.01f));
    EXPECT_EQ(chains.forward.m_count, 0);

    const b2Vec2 open[3] = {{0, 0}, {1, 0}, {2, 1}};
    ASSERT_TRUE(BuildChainShapes(chains, open, 3, false, 0.02f));
    EXPECT_EQ(chains.forward.m_count, 3);
    EXPECT_EQ(chains.backward.m_vertices[0].x, 2.0f);
    EXPECT_FLOAT_EQ(chains.forward.m_radius, 0.02f);

    const b2Vec2 closing[3] = {{0, 0}, {1, 0}, {0.001f, 0.001f}};
    EXPECT_FALSE(BuildChainShapes(chains, closing, 3, true, 0.01f));
    const b2Vec2 triangle[3] = {{0, 0}, {1, 0}, {0, 1}};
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
    EXPECT_EQ(fixture->GetShape()->m_radius, 0.5f);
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
    EXPECT_FALSE(shapes.hasMiddle);
    EXPECT_FALSE(BuildCapsuleShapes(shapes, b2Vec2(0, 0), b2Vec2(0, 1), 0.0f));
}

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
    const float shapesInertia = m_Body->GetInertia() * 1.0f;
    EXPECT_EQ(ApplyBodyMass(*m_Body, BodyMassRule{2.0f, false}), 2.0f);
    EXPECT_FLOAT_EQ(m_Body->GetMass(), 2.0f);
    EXPECT_NEAR(m_Body->GetInertia(), shapesInertia * 0.5f, 1e-4f);

    EXPECT_FLOAT_EQ(ApplyBodyMass(*m_Body, BodyMassRule{1.0f, true}), 4.0f);
    EXPECT_FLOAT_EQ(m_Body->GetMass(), 4.0f);
}

TEST_F(Box2DMassTest, NonFiniteAndTinyMassesAreRaisedToTheFloor)
{
    AddBox(1, 1, b2Vec2(3, 0), 1);
    for (float mass : {0.0f, -5.0f, std::numeric_limits<float>::quiet_NaN()})
    {
        ApplyBodyMass(*m_Body, BodyMassRule{mass, false});
        EXPECT_FLOAT_EQ(m_Body->GetMass(), 0.0001f) << mass;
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
    ApplyBodyMass(*m_Body, BodyMassRule{5.0f, false});
    EXPECT_EQ(m_Body->GetInertia(), 0.0f);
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
    EXPECT_TRUE(IsBox2DWorldEmpty(pair));
}

TEST(Box2DAdapter, AngleOfRotationTakesTheShortWay)
{
    const float half = 0.5f * 0.5f;
    EXPECT_NEAR(AngleOfRotation2D(std::sin(half), std::cos(half)), 0.5f, 1e-6f);
    EXPECT_NEAR(AngleOfRotation2D(-std::sin(half), -std::cos(half)), 0.5f, 1e-6f);
}
} // namespace
