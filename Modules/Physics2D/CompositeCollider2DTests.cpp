/*
 * Tests a composite collider that takes over the geometry of box and polygon colliders below its
 * body and makes the Box2D fixtures in their place. SetUp gives each test a new body with a
 * composite on it, contributors are loaded as children of that body, and the results are read from
 * the composite's paths and fixtures. Most checks compare areas, because how a region is cut into
 * convex pieces is left open. The last test drives many random scenes through both geometry types
 * and the solver.
 */
#include "Modules/Physics2D/Public/CompositeCollider2D.h"

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include <box2d/b2_chain_shape.h>
#include <box2d/b2_polygon_shape.h>

#include "Modules/Physics2D/Physics2DTestFixture.h"
#include "Modules/Physics2D/Public/PolygonCollider2D.h"
#include "Modules/Physics2D/Public/PrimitiveColliders2D.h"
#include "Runtime/Logging/LogCapture.h"

namespace
{
class CompositeCollider2DTest : public Physics2DTest
{
protected:
    void SetUp() override
    {
        Physics2DTest::SetUp();
        m_Body = MakeBody("Body");
        m_Composite = AddCollider<CompositeCollider2D>(m_Body->GetGameObject());
    }
    BoxCollider2D* AddFeedingBox(const Vector2f& offset) { return AddFeedingBox(*m_Body, offset); }
    // The order matters: defaults first, then the two fields, then OnLoaded. The box is thus
    // already marked for the composite and already offset when it loads, and does not first appear
    // as a collider of its own.
    BoxCollider2D* AddFeedingBox(Rigidbody2D& body, const Vector2f& offset)
    {
        GameObject* child = MakeGameObject("Box", TransformOf(body.GetGameObject()));
        child->Activate();
        BoxCollider2D* box = Add<BoxCollider2D>(child);
        box->ResetToDefaults();
        box->m_UsedByComposite = true;
        box->m_Offset = offset;
        box->OnLoaded(kDidLoadFromActivation);
        return box;
    }
    // Sums half the cross product of each side's end points, the modulo joining the last vertex to
    // the first. Box2D winds polygons counter-clockwise, so the terms add up to a positive area: a
    // unit square about the origin gives four times 0.25, which is 1. The cast is unchecked, so
    // the composite has to be set to kPolygons before its shapes are made. Pieces that overlapped
    // would be counted twice.
    float PolygonArea() const
    {
        float area = 0;
        for (const b2Fixture* fixture : m_Composite->GetFixtures())
        {
            const b2PolygonShape& polygon = *static_cast<const b2PolygonShape*>(fixture->GetShape());
            for (int v = 0; v < polygon.m_count; ++v)
                area += 0.5f * b2Cross(polygon.m_vertices[v], polygon.m_vertices[(v + 1) % polygon.m_count]);
        }
        return area;
    }

    Rigidbody2D* m_Body = nullptr;
    CompositeCollider2D* m_Composite = nullptr;
};

// The unit boxes are centred at x = 0 and x = 1 and share the side at x = 0.5. Their union runs
// from -0.5 to 1.5 and is 1 high, hence one path and an area of 2. The contributors keep no
// fixtures; the composite holds one entry for each of them.
TEST_F(CompositeCollider2DTest, TouchingBoxesUniteIntoPolygonsOfTheComposite)
{
    // Chosen before the boxes are added, as their loading is what builds the shapes here. Left
    // alone, the composite makes chains, which the next test relies on.
    m_Composite->m_GeometryType = CompositeCollider2D::kPolygons;
    BoxCollider2D* left = AddFeedingBox(Vector2f(0, 0));
    BoxCollider2D* right = AddFeedingBox(Vector2f(1, 0));
    EXPECT_TRUE(left->GetFixtures().empty());
    EXPECT_TRUE(right->GetFixtures().empty());
    EXPECT_EQ(m_Composite->m_ColliderPaths.size(), 2u);
    ASSERT_EQ(m_Composite->m_CompositePaths.GetPathCount(), 1u) << "one rectangle";
    ASSERT_FALSE(m_Composite->GetFixtures().empty());
    EXPECT_NEAR(PolygonArea(), 2.0f, 1e-3f);
    EXPECT_EQ(m_Composite->GetFixtures()[0]->GetBody(), m_Body->GetBody());
}

TEST_F(CompositeCollider2DTest, OutlinesAreOneClosedLoopAroundBothBoxes)
{
    m_Composite->m_EdgeRadius = 0.05f;
    AddFeedingBox(Vector2f(0, 0));
    AddFeedingBox(Vector2f(1, 0));
    // A Box2D chain collides on one side only, so a single outline needs two fixtures, one per
    // winding.
    ASSERT_EQ(m_Composite->GetFixtures().size(), 2u) << "the loop in both windings";
    const b2Shape* shape = m_Composite->GetFixtures()[0]->GetShape();
    ASSERT_EQ(shape->GetType(), b2Shape::e_chain);
    // A closed chain repeats its first vertex at the end, which makes 4 + 1 = 5. A higher count
    // would mean that the shared side had left vertices in the outline.
    EXPECT_EQ(static_cast<const b2ChainShape*>(shape)->m_count, 5) << "four corners, closed";
    // The shape's radius comes out 0.01 larger than the edge radius of 0.05 set above.
    EXPECT_FLOAT_EQ(shape->m_radius, 0.06f);
}

TEST_F(CompositeCollider2DTest, ContributorsLeavingAndManualGeneration)
{
    m_Composite->m_GeometryType = CompositeCollider2D::kPolygons;
    BoxCollider2D* left = AddFeedingBox(Vector2f(0, 0));
    // This box begins at x = 2.5 while the left one ends at 0.5, so nothing merges and the areas
    // simply add up to 2.
    BoxCollider2D* right = AddFeedingBox(Vector2f(3, 0));
    EXPECT_NEAR(PolygonArea(), 2.0f, 1e-3f);
    right->SetEnabled(false);
    EXPECT_EQ(m_Composite->m_ColliderPaths.size(), 1u);
    EXPECT_NEAR(PolygonArea(), 1.0f, 1e-3f);

    m_Composite->m_GenerationType = CompositeCollider2D::kManual;
    // The left box grows from an area of 1 to 4. The old area below shows that the change has not
    // reached the fixtures; the new one appears after RecreateShapes.
    left->SetSize(Vector2f(2, 2));
    EXPECT_EQ(m_Composite->m_ColliderPaths.size(), 1u);
    EXPECT_NEAR(PolygonArea(), 1.0f, 1e-3f) << "manual: the fixtures wait for the next creation";
    m_Composite->m_GenerationType = CompositeCollider2D::kSynchronous;
    m_Composite->RecreateShapes(nullptr);
    EXPECT_NEAR(PolygonArea(), 4.0f, 1e-3f);
}

// Two 2 by 2 squares overlap in a 1 by 1 square. Under the even-odd rule the overlap lies inside
// two paths and drops out of both, leaving 4 + 4 - 2 = 6; a plain union would give 7.
TEST_F(CompositeCollider2DTest, PolygonPathsEnterWithTheEvenOddRule)
{
    GameObject* child = MakeGameObject("Polygon", TransformOf(m_Body->GetGameObject()));
    child->Activate();
    PolygonCollider2D* polygon = Add<PolygonCollider2D>(child);
    polygon->ResetToDefaults();
    polygon->m_UsedByComposite = true;
    polygon->m_Points.SetPathCount(2);
    const Vector2f a[4] = {{0, 0}, {2, 0}, {2, 2}, {0, 2}};
    const Vector2f b[4] = {{1, 1}, {3, 1}, {3, 3}, {1, 3}};
    polygon->m_Points.SetPath(0, Polygon2D::Path(a, a + 4, kMemTempAlloc));
    polygon->m_Points.SetPath(1, Polygon2D::Path(b, b + 4, kMemTempAlloc));
    m_Composite->m_GeometryType = CompositeCollider2D::kPolygons;
    // Loading comes last, so that the composite gathers the polygon with both paths and the flag
    // already in place.
    polygon->OnLoaded(kDidLoadFromActivation);
    ASSERT_EQ(m_Composite->m_ColliderPaths.size(), 1u);
    EXPECT_EQ(m_Composite->m_ColliderPaths[0].m_ColliderPaths.size(), 2u) << "the overlap is a hole";
    EXPECT_TRUE(polygon->GetFixtures().empty());
    EXPECT_NEAR(PolygonArea(), 6.0f, 1e-3f);
}

// Out-of-range stored values are corrected in different ways: the vertex distance is raised to a
// small positive minimum, unknown enumeration values become 0 and a negative radius becomes 0.
TEST_F(CompositeCollider2DTest, LoadCorrectsTheVertexDistanceAndEnumerations)
{
    m_Composite->m_VertexDistance = 0;
    m_Composite->m_GeometryType = 7;
    m_Composite->m_GenerationType = -1;
    m_Composite->m_EdgeRadius = -3;
    m_Composite->CheckConsistency();
    EXPECT_EQ(m_Composite->m_VertexDistance, 0.0005f);
    EXPECT_EQ(m_Composite->m_GeometryType, 0);
    EXPECT_EQ(m_Composite->m_GenerationType, 0);
    EXPECT_EQ(m_Composite->m_EdgeRadius, 0.0f);
    EXPECT_TRUE(m_Composite->GetEnabled());
    EXPECT_FALSE(m_Composite->HasEnabledProperty());
}

// The box sits under a body that has no composite, so it makes its own fixture despite its flag.
// Handing it the composite of the first body directly must change neither its composite nor its
// fixture.
TEST_F(CompositeCollider2DTest, ACompositeOfAnotherBodyIsIgnored)
{
    Rigidbody2D* other = MakeBody("Other", Vector3f(5, 0, 0));
    GameObject* child = MakeGameObject("Box", TransformOf(other->GetGameObject()));
    child->Activate();
    BoxCollider2D* box = Add<BoxCollider2D>(child);
    box->ResetToDefaults();
    box->m_UsedByComposite = true;
    box->OnLoaded(kDidLoadFromActivation);
    EXPECT_EQ(box->GetFixtures().size(), 1u) << "no composite on its body";
    box->CompositeAdded(*m_Composite);
    EXPECT_EQ(box->GetComposite(), nullptr);
    EXPECT_EQ(box->GetFixtures().size(), 1u);
}
// The narrowest a polygon is: over its sides, the depth of its farthest vertex behind each.
float PolygonWidth(const b2PolygonShape& polygon)
{
    // Starts above every possible depth, so the first side always replaces it. For a 2 by 0.5
    // rectangle the long sides give a depth of 0.5 and the short ones 2, and the result is 0.5.
    float width = INFINITY;
    for (int i = 0; i < polygon.m_count; ++i)
    {
        // The normals point outwards, so a vertex behind the side has a negative dot product, and
        // negating it gives the depth.
        float depth = 0;
        for (int j = 0; j < polygon.m_count; ++j)
            depth = std::max(depth, -b2Dot(polygon.m_normals[i], polygon.m_vertices[j] - polygon.m_vertices[i]));
        width = std::min(width, depth);
    }
    return width;
}

// Seeded scenes of two composites of six boxes each, from 0.1 to 100 long and from 1e-5 to
// 1 wide, some 300 from their body and some turned: one thrown spinning at the other, which
// is static. The solver gets no piece thinner than its linear slop and every step ends.
TEST_F(CompositeCollider2DTest, SeededCompositesOfSliversGiveTheSolverNoSliverAndStepInBoundedTime)
{
    LogCapture log;
    Rigidbody2D* floor = MakeBody("Floor", Vector3f(0, -3, 0), nullptr, kRigidbodyStatic);
    CompositeCollider2D* floorComposite = AddCollider<CompositeCollider2D>(floor->GetGameObject());
    int fixtures = 0;
    for (uint32_t seed = 1; seed <= 150; ++seed)
    {
        SCOPED_TRACE(seed);
        // Each seed gets its own generator, so a scene does not depend on the draws of the seeds
        // before it.
        std::mt19937 random(seed);
        std::uniform_real_distribution<float> unit(0.0f, 1.0f);
        // Spreads the draws evenly over the orders of magnitude, so that tiny widths come up as
        // often as large ones: between 1e-5 and 1, a draw of 0.4 gives 1e-5 * 100000^0.4 = 0.001.
        const auto logBetween = [&](float low, float high) { return low * std::pow(high / low, unit(random)); };
        m_Composite->m_GeometryType = random() % 2 == 0 ? CompositeCollider2D::kOutlines : CompositeCollider2D::kPolygons;
        floorComposite->m_GeometryType = random() % 2 == 0 ? CompositeCollider2D::kOutlines : CompositeCollider2D::kPolygons;
        std::vector<BoxCollider2D*> boxes;
        for (int i = 0; i < 12; ++i)
        {
            const Vector2f far = random() % 3 == 0 ? Vector2f(300, 0) : Vector2f(0, 0);
            BoxCollider2D* box = AddFeedingBox(i < 6 ? *m_Body : *floor, Vector2f(unit(random) * 2 - 1, unit(random) * 2 - 1) + far);
            if (random() % 2 == 0)
                TransformOf(box->GetGameObject())->SetLocalRotation(AxisAngleToQuaternion(Vector3f(0, 0, 1), unit(random) * 6.2831855f));
            const float length = logBetween(0.1f, 100.0f), width = logBetween(1e-5f, 1.0f);
            box->SetSize(random() % 2 == 0 ? Vector2f(length, width) : Vector2f(width, length));
            boxes.push_back(box);
        }
        m_Body->SetVelocity(Vector2f(unit(random) * 200 - 100, -200 * unit(random)));
        m_Body->SetAngularVelocity(unit(random) * 3600 - 1800);
        // The shapes are examined before the first step. Chains count towards the total but are
        // not measured, since the width is defined for polygons only.
        for (const CompositeCollider2D* composite : {m_Composite, floorComposite})
            for (const b2Fixture* fixture : composite->GetFixtures())
            {
                ++fixtures;
                const b2Shape* shape = fixture->GetShape();
                if (shape->GetType() == b2Shape::e_polygon)
                {
                    EXPECT_GE(PolygonWidth(*static_cast<const b2PolygonShape*>(shape)), b2_linearSlop);
                }
            }
        for (int step = 0; step < 3; ++step)
            EXPECT_TRUE(Step());
        // Removing the boxes takes the contributors from both composites, so the next seed starts
        // without them. The steps have also moved the body, hence the return to the origin below;
        // its velocities are set anew for each seed.
        for (BoxCollider2D* box : boxes)
            DestroyGameObject(box->GetGameObject());
        TransformOf(m_Body->GetGameObject())->SetPosition(Vector3f(0, 0, 0));
        TransformOf(m_Body->GetGameObject())->SetRotation(Quaternionf::identity());
    }
    // Without this the width check could pass merely because no fixtures were made.
    EXPECT_GT(fixtures, 1000) << "the scenes make shapes";
    // What was left out is told, naming the composite.
    EXPECT_GT(log.Count("thinner than the solver's linear slop"), 0);
    // The two counts by name must add up to the count of all such messages, so none may lack the
    // name of its composite.
    EXPECT_EQ(log.Count("the CompositeCollider2D of 'Body' has") + log.Count("the CompositeCollider2D of 'Floor' has"),
              log.Count("thinner than the solver's linear slop"));
}
} // namespace
