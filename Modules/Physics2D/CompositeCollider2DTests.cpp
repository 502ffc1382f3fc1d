#include "Modules/Physics2D/Public/CompositeCollider2D.h"

#include <box2d/b2_chain_shape.h>
#include <box2d/b2_polygon_shape.h>

#include "Modules/Physics2D/Physics2DTestFixture.h"
#include "Modules/Physics2D/Public/PolygonCollider2D.h"
#include "Modules/Physics2D/Public/PrimitiveColliders2D.h"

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
    BoxCollider2D* AddFeedingBox(const Vector2f& offset)
    {
        GameObject* child = MakeGameObject("Box", TransformOf(m_Body->GetGameObject()));
        child->Activate();
        BoxCollider2D* box = Add<BoxCollider2D>(child);
        box->ResetToDefaults();
        box->m_UsedByComposite = true;
        box->m_Offset = offset;
        box->OnLoaded(kDidLoadFromActivation);
        return box;
    }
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

TEST_F(CompositeCollider2DTest, TouchingBoxesUniteIntoPolygonsOfTheComposite)
{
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
    ASSERT_EQ(m_Composite->GetFixtures().size(), 2u) << "the loop in both windings";
    const b2Shape* shape = m_Composite->GetFixtures()[0]->GetShape();
    ASSERT_EQ(shape->GetType(), b2Shape::e_chain);
    EXPECT_EQ(static_cast<const b2ChainShape*>(shape)->m_count, 5) << "four corners, closed";
    EXPECT_FLOAT_EQ(shape->m_radius, 0.06f);
}

TEST_F(CompositeCollider2DTest, ContributorsLeavingAndManualGeneration)
{
    m_Composite->m_GeometryType = CompositeCollider2D::kPolygons;
    BoxCollider2D* left = AddFeedingBox(Vector2f(0, 0));
    BoxCollider2D* right = AddFeedingBox(Vector2f(3, 0));
    EXPECT_NEAR(PolygonArea(), 2.0f, 1e-3f);
    right->SetEnabled(false);
    EXPECT_EQ(m_Composite->m_ColliderPaths.size(), 1u);
    EXPECT_NEAR(PolygonArea(), 1.0f, 1e-3f);

    m_Composite->m_GenerationType = CompositeCollider2D::kManual;
    left->SetSize(Vector2f(2, 2));
    EXPECT_EQ(m_Composite->m_ColliderPaths.size(), 1u);
    EXPECT_NEAR(PolygonArea(), 1.0f, 1e-3f) << "manual: the fixtures wait for the next creation";
    m_Composite->m_GenerationType = CompositeCollider2D::kSynchronous;
    m_Composite->RecreateShapes(nullptr);
    EXPECT_NEAR(PolygonArea(), 4.0f, 1e-3f);
}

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
    polygon->OnLoaded(kDidLoadFromActivation);
    ASSERT_EQ(m_Composite->m_ColliderPaths.size(), 1u);
    EXPECT_EQ(m_Composite->m_ColliderPaths[0].m_ColliderPaths.size(), 2u) << "the overlap is a hole";
    EXPECT_TRUE(polygon->GetFixtures().empty());
    EXPECT_NEAR(PolygonArea(), 6.0f, 1e-3f);
}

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
} // namespace
