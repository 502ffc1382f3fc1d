/*
 * Checks how 2D colliders turn their fields into Box2D fixtures, and when those fixtures are
 * rebuilt, moved to another body or dropped. A typical test places a game object, adds a collider,
 * then changes it through a setter, or through a direct field write followed by a consistency or
 * refresh call. Results are mostly read back from the Box2D side: the fixture count, the owning
 * body, the shape's coordinates and the friction. A collider with no body holds its shapes in
 * world coordinates and one under a body holds them in body coordinates, so the expected numbers
 * depend on that.
 */
#include "Modules/Physics2D/Public/Collider2D.h"

#include <cmath>
#include <limits>

#include <box2d/b2_chain_shape.h>
#include <box2d/b2_circle_shape.h>
#include <box2d/b2_polygon_shape.h>

#include "Modules/Physics2D/Physics2DTestFixture.h"
#include "Modules/Physics2D/Public/PhysicsMaterial2D.h"
#include "Modules/Physics2D/Public/PolygonCollider2D.h"
#include "Modules/Physics2D/Public/PrimitiveColliders2D.h"
#include "Runtime/2D/TestSpriteRenderers.h"
#include "Runtime/Graphics/TestRendererBounds.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Misc/GameObjectUtility.h"

namespace
{
// GoogleTest builds a new fixture object for each test, so nothing kept in its members carries
// over from one test to the next.
class Collider2DTest : public Physics2DTest
{
protected:
    // Activation comes before a collider is added, which lets the tests read fixtures straight
    // after the add.
    GameObject* MakeActive(const char* name, Transform* parent = nullptr)
    {
        GameObject* gameObject = MakeGameObject(name, parent);
        gameObject->Activate();
        return gameObject;
    }
    // The index is not checked, so a test has to know the fixture count first. The shape belongs
    // to its fixture: fetch it again after a change that may rebuild, and cast it only to the
    // Box2D type the collider really made.
    static const b2Shape* ShapeOf(const Collider2D& collider, size_t index = 0) { return collider.GetFixtures()[index]->GetShape(); }
};

TEST_F(Collider2DTest, ColliderWithoutABodyLiesOnTheGroundBodyInWorldSpace)
{
    GameObject* gameObject = MakeActive("Ground");
    TransformOf(gameObject)->SetPosition(Vector3f(3, 4, 5));
    CircleCollider2D* circle = AddCollider<CircleCollider2D>(gameObject);
    ASSERT_EQ(circle->GetFixtures().size(), 1u);
    EXPECT_EQ(circle->GetFixtures()[0]->GetBody(), DefaultScene().GetGroundBody());
    // Box2D's own density stays 0, so the density used for mass has to be read through
    // FixtureMassDensity, which gives 1 here.
    EXPECT_EQ(circle->GetFixtures()[0]->GetDensity(), 0.0f) << "the library weighs no fixture";
    EXPECT_EQ(Collider2D::FixtureMassDensity(*circle->GetFixtures()[0]), 1.0f);
    EXPECT_EQ(circle->GetAttachedRigidbody(true), nullptr);
    const b2CircleShape* shape = static_cast<const b2CircleShape*>(ShapeOf(*circle));
    // The transform's x and y end up in the shape itself, because the ground body does not follow
    // this object.
    EXPECT_FLOAT_EQ(shape->m_p.x, 3.0f);
    EXPECT_FLOAT_EQ(shape->m_p.y, 4.0f);
    EXPECT_FALSE(DefaultScene().IsWorldEmpty());
    EXPECT_EQ(Manager().GetRegisteredColliderCount(gameObject->GetInstanceID()), 1);
}

TEST_F(Collider2DTest, CircleRadiusFollowsTheLargerAbsoluteScale)
{
    GameObject* gameObject = MakeActive("Scaled");
    // A circle cannot be stretched, so one factor must win: max(|2|, |-3|) = 3, and radius 1
    // becomes 3. The negative sign must not leak into the radius.
    TransformOf(gameObject)->SetLocalScale(Vector3f(2, -3, 1));
    CircleCollider2D* circle = AddCollider<CircleCollider2D>(gameObject);
    circle->SetRadius(1);
    ASSERT_EQ(circle->GetFixtures().size(), 1u);
    EXPECT_FLOAT_EQ(ShapeOf(*circle)->m_radius, 3.0f);

    // Writing the field directly bypasses SetRadius, so it is CheckConsistency alone that raises
    // 0.00001 to the minimum of 0.0001.
    circle->m_Radius = 0.00001f;
    circle->CheckConsistency();
    EXPECT_EQ(circle->m_Radius, 0.0001f);
}

TEST_F(Collider2DTest, BoxShapesAreCheckedBeforeTheyAreMade)
{
    GameObject* gameObject = MakeActive("Box");
    BoxCollider2D* box = AddCollider<BoxCollider2D>(gameObject);
    box->SetEdgeRadius(0.1f);
    ASSERT_EQ(box->GetFixtures().size(), 1u);
    EXPECT_FLOAT_EQ(ShapeOf(*box)->m_radius, 0.11f) << "edge radius plus the contact offset";

    // Size (0, 5) becomes (0.0001, 5): its corners weld to two points, so no fixture.
    box->SetSize(Vector2f(0, 5));
    EXPECT_EQ(box->m_Size.x, 0.0001f);
    EXPECT_TRUE(box->GetFixtures().empty());

    box->SetSize(Vector2f(2, 2.000001f));
    ASSERT_EQ(box->GetFixtures().size(), 1u);
    // The fixture pointer serves as the rebuild detector: the sizes differ by about 0.000001,
    // under the tolerance, so the same fixture must still be there after the next SetSize.
    const b2Fixture* fixture = box->GetFixtures()[0];
    box->SetSize(Vector2f(2, 2));
    EXPECT_EQ(box->GetFixtures()[0], fixture) << "a change within 1e-5 does nothing";
}

// Shapes narrower than the solver's linear slop (0.005) stall its time of impact pass:
// they are left out, with a warning that names the collider.
TEST_F(Collider2DTest, ShapesThinnerThanTheSlopAreLeftOutWithAWarningNamingTheCollider)
{
    LogCapture log;
    Rigidbody2D* body = MakeBody("Rod");
    BoxCollider2D* box = AddCollider<BoxCollider2D>(body->GetGameObject());
    // The sizes straddle the 0.005 limit on each axis: 0.0049 is refused whether it is the width
    // or the height, while 0.0051 passes.
    const struct
    {
        Vector2f size;
        size_t fixtures;
    } boxes[] = {{{10, 0.0049f}, 0}, {{0.0049f, 10}, 0}, {{10, 0.0051f}, 1}, {{1, 1}, 1}};
    for (const auto& c : boxes)
    {
        // Clearing per size keeps a warning from an earlier row out of this row's count.
        log.Clear();
        box->SetSize(c.size);
        EXPECT_EQ(box->GetFixtures().size(), c.fixtures) << c.size.x << " x " << c.size.y;
        EXPECT_EQ(log.Count("the BoxCollider2D of 'Rod' has 1 shape(s) thinner than the solver's linear slop"), c.fixtures == 0 ? 1 : 0)
            << c.size.x << " x " << c.size.y;
        // The total is checked as well as the matching text, so a second, different message would
        // also fail.
        EXPECT_EQ(log.Records().size(), c.fixtures == 0 ? 1u : 0u);
        if (!log.Records().empty())
        {
            // The record must carry the collider's own ID, not that of the game object or the
            // body, so that the message leads to the right component.
            EXPECT_EQ(log.Records()[0].instanceID, box->GetInstanceID());
        }
    }

    // A polygon that is a triangle 0.004 high over a base of 100.
    GameObject* sliver = MakeActive("Sliver");
    PolygonCollider2D* polygon = Add<PolygonCollider2D>(sliver);
    polygon->ResetToDefaults();
    // Every edge is at least about 50 long, so a check on edge length would let this through; only
    // the height, 0.004 against 0.005, rules it out.
    const Vector2f triangle[3] = {{0, 0}, {100, 0}, {50, 0.004f}};
    log.Clear();
    polygon->SetPoints(triangle, 3);
    EXPECT_TRUE(polygon->GetFixtures().empty());
    EXPECT_TRUE(log.Contains("the PolygonCollider2D of 'Sliver' has 1 shape(s) thinner"));
}

TEST_F(Collider2DTest, CapsuleCentresAndThinCapsules)
{
    struct CapsuleCase
    {
        Vector2f size;
        int32_t direction;
        bool shaped;
        float radius;
        float centreGap;
    };
    // Direction 0 takes the width as the diameter, direction 1 the height. For {1, 4} that gives
    // radius 0.5 and a gap of 4 - 2 * 0.5 = 3, and {4, 1} is the same capsule on its side. For {2,
    // 1} the gap would be 1 - 2 = -1, so the small positive 0.0001 is expected instead.
    const CapsuleCase cases[] = {
        {{2, 1}, 0, true, 1.0f, 0.0001f},  // shorter than wide: a circle-like capsule
        {{1, 4}, 0, true, 0.5f, 3.0f},     // centres 0.5 inside the ends
        {{4, 1}, 1, true, 0.5f, 3.0f},
        {{0.004f, 3}, 0, false, 0, 0},     // radius 0.002: no shape
    };
    const Matrix4x4f identity{Matrix4x4f::IdentityTag{}};
    for (const CapsuleCase& c : cases)
    {
        Vector2f centre0;
        Vector2f centre1;
        float radius = 0;
        const bool shaped = ComputeCapsuleGeometry(Vector2f(0, 0), c.size, c.direction, identity, centre0, centre1, radius);
        ASSERT_EQ(shaped, c.shaped) << c.size.x << "x" << c.size.y;
        if (!shaped)
            continue;
        EXPECT_FLOAT_EQ(radius, c.radius);
        const Vector2f gap = centre1 - centre0;
        // Comparing the distance leaves the axis and the order of the centres open. The tolerance
        // is a tenth of the smallest expected gap, so 0.0001 is still told apart from 0.
        EXPECT_NEAR(std::sqrt(gap.x * gap.x + gap.y * gap.y), c.centreGap, 1e-5f);
    }

    GameObject* gameObject = MakeActive("Capsule");
    CapsuleCollider2D* capsule = AddCollider<CapsuleCollider2D>(gameObject);
    capsule->SetSize(Vector2f(1, 4));
    EXPECT_EQ(capsule->GetFixtures().size(), 3u) << "two circles and the box between them";
    // The centres are now only 0.0001 apart, which leaves no room for a box between the circles.
    capsule->SetSize(Vector2f(2, 1));
    EXPECT_EQ(capsule->GetFixtures().size(), 2u);
    capsule->SetSize(Vector2f(0.004f, 3));
    EXPECT_TRUE(capsule->GetFixtures().empty());
}

TEST_F(Collider2DTest, EdgePointsAreWeldedAndTooFewAreRefused)
{
    GameObject* gameObject = MakeActive("Edge");
    EdgeCollider2D* edge = AddCollider<EdgeCollider2D>(gameObject);
    ASSERT_EQ(edge->GetFixtures().size(), 2u) << "both windings of the default edge";
    // The first two points are 0.001 apart and weld into one, so each chain keeps 2 of the 3
    // vertices.
    const Vector2f points[3] = {{0, 0}, {0.001f, 0}, {1, 0}};
    EXPECT_TRUE(edge->SetPoints(points, 3));
    ASSERT_EQ(edge->GetFixtures().size(), 2u);
    EXPECT_EQ(static_cast<const b2ChainShape*>(ShapeOf(*edge))->m_count, 2);

    EXPECT_FALSE(edge->SetPoints(points, 1));
    // The refused call leaves the earlier points in place. They number 3, not 2, because welding
    // affects the shape and not the stored list.
    EXPECT_EQ(edge->m_Points.size(), 3u);
    // The refusal looks at the number of points passed in, not at how many are distinct: this pair
    // is accepted and stored, yet welds to one point and yields no fixture.
    const Vector2f together[2] = {{0, 0}, {0.001f, 0}};
    EXPECT_TRUE(edge->SetPoints(together, 2));
    EXPECT_TRUE(edge->GetFixtures().empty()) << "fewer than 2 distinct points";
}

TEST_F(Collider2DTest, FixturesGoOnTheNearestBodyWithItsDensityRule)
{
    Rigidbody2D* body = MakeBody("Body", Vector3f(1, 0, 0));
    GameObject* child = MakeActive("Child", TransformOf(body->GetGameObject()));
    // SetPosition is in world space: (1, 2) under a body at (1, 0) puts the box centre at (0, 2)
    // relative to the body.
    TransformOf(child)->SetPosition(Vector3f(1, 2, 0));
    BoxCollider2D* box = AddCollider<BoxCollider2D>(child);
    // A direct field write does not reach the fixture, so RecreateShapes has to follow, here and
    // again after the auto mass flag changes.
    box->m_Density = 5;
    box->RecreateShapes(nullptr);
    ASSERT_EQ(box->GetFixtures().size(), 1u);
    EXPECT_EQ(box->GetFixtures()[0]->GetBody(), body->GetBody());
    EXPECT_EQ(Collider2D::FixtureMassDensity(*box->GetFixtures()[0]), 1.0f) << "density counts only with auto mass";
    EXPECT_EQ(box->GetAttachedRigidbody(false), body);
    EXPECT_FLOAT_EQ(static_cast<const b2PolygonShape*>(ShapeOf(*box))->m_centroid.y, 2.0f) << "in body space";

    body->m_UseAutoMass = true;
    box->RecreateShapes(nullptr);
    EXPECT_EQ(Collider2D::FixtureMassDensity(*box->GetFixtures()[0]), 5.0f);
    EXPECT_EQ(box->GetFixtures()[0]->GetDensity(), 0.0f);
    // The default box is 1 by 1, so the mass is density times area: 5 * 1 * 1 = 5. It cannot come
    // from Box2D's fixture density, which is still 0.
    EXPECT_NEAR(body->GetMass(), 5.0f, 1e-4f);

    // The body goes away: the collider moves to the ground.
    body->GetGameObject()->QueryComponent<Rigidbody2D>()->DestroyBody(kDefaultDeactivate);
    // Nothing was called on the box: destroying the body is enough to rebuild its fixture
    // elsewhere.
    ASSERT_EQ(box->GetFixtures().size(), 1u);
    EXPECT_EQ(box->GetFixtures()[0]->GetBody(), DefaultScene().GetGroundBody());
}

TEST_F(Collider2DTest, ABodyAddedAtRunTimeTakesTheCollidersBelowIt)
{
    GameObject* root = MakeActive("Root");
    GameObject* child = MakeActive("Child", TransformOf(root));
    CircleCollider2D* own = AddCollider<CircleCollider2D>(root);
    CircleCollider2D* below = AddCollider<CircleCollider2D>(child);
    ASSERT_EQ(own->GetFixtures()[0]->GetBody(), DefaultScene().GetGroundBody());
    // The circles already have fixtures on the ground when the body is set up by hand, defaults
    // first and then the load call. Both must move without being touched, the one on the same
    // object and the one on the child.
    Rigidbody2D* body = Add<Rigidbody2D>(root);
    body->ResetToDefaults();
    body->OnLoaded(kInstantiateOrCreateFromCodeAwakeFromLoad);
    EXPECT_EQ(own->GetFixtures()[0]->GetBody(), body->GetBody());
    EXPECT_EQ(below->GetFixtures()[0]->GetBody(), body->GetBody());
    dynamic_array<Collider2D*> attached(kMemTempAlloc);
    EXPECT_EQ(body->GetAttachedColliders(attached), 2);
}

TEST_F(Collider2DTest, MaterialFallsBackFromColliderToBodyToSettingsToTheDefaults)
{
    Rigidbody2D* body = MakeBody("Body");
    CircleCollider2D* circle = AddCollider<CircleCollider2D>(body->GetGameObject());
    // The starting values differ from the expected 0.4 and 0, so an output that was never written
    // would fail.
    float friction = 0;
    float bounciness = 1;
    circle->GetFrictionAndBounciness(friction, bounciness);
    EXPECT_EQ(friction, 0.4f);
    EXPECT_EQ(bounciness, 0.0f);

    // Each level gets its own friction, 0.1 for the settings, 0.2 for the body and 0.3 for the
    // collider, so the value on the fixture tells which level won.
    PhysicsMaterial2D* settingsMaterial = NewObject<PhysicsMaterial2D>();
    settingsMaterial->friction = 0.1f;
    PhysicsMaterial2D* bodyMaterial = NewObject<PhysicsMaterial2D>();
    bodyMaterial->friction = 0.2f;
    PhysicsMaterial2D* ownMaterial = NewObject<PhysicsMaterial2D>();
    ownMaterial->friction = 0.3f;
    ownMaterial->bounciness = 0.5f;
    m_Settings->m_DefaultMaterial = PPtr<PhysicsMaterial2D>(settingsMaterial);
    // The settings field was written directly, so the circle has to be told to look again. The two
    // material setters below update the fixture themselves.
    circle->UpdateMaterial();
    EXPECT_EQ(circle->GetFixtures()[0]->GetFriction(), 0.1f);
    body->SetMaterial(PPtr<PhysicsMaterial2D>(bodyMaterial));
    EXPECT_EQ(circle->GetFixtures()[0]->GetFriction(), 0.2f);
    circle->SetSharedMaterial(PPtr<PhysicsMaterial2D>(ownMaterial));
    EXPECT_EQ(circle->GetFixtures()[0]->GetFriction(), 0.3f);
    EXPECT_EQ(circle->GetFixtures()[0]->GetRestitution(), 0.5f);
    // The settings must let go of their material before it is destroyed below.
    m_Settings->m_DefaultMaterial = PPtr<PhysicsMaterial2D>();
    for (PhysicsMaterial2D* material : {settingsMaterial, bodyMaterial, ownMaterial})
        Object::DestroyPersistentAware(material);
}

TEST_F(Collider2DTest, RemoveFixturesClosesTheGapInOrder)
{
    GameObject* gameObject = MakeActive("Pieces");
    CircleCollider2D* circle = AddCollider<CircleCollider2D>(gameObject);
    // Removes the default circle, so the indices below start from an empty list. The range
    // includes both ends: 0 to 0 is one fixture.
    circle->RemoveFixtures(0, 0, true);
    ColliderShapeList2D shapes;
    for (int i = 0; i < 6; ++i)
    {
        b2CircleShape& shape = shapes.Add<b2CircleShape>();
        // Each circle's x equals its index, which makes the survivors recognisable after the
        // removal.
        shape.m_p.Set(float(i), 0);
        shape.m_radius = 0.25f;
    }
    circle->AddFixtures(shapes, true);
    ASSERT_EQ(circle->GetFixtures().size(), 6u);
    // Indices 2, 3 and 4 go, three of six. The last circle, x = 5, slides down to index 2 and the
    // order is kept.
    circle->RemoveFixtures(2, 4, true);
    ASSERT_EQ(circle->GetFixtures().size(), 3u);
    const float expected[3] = {0, 1, 5};
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(static_cast<const b2CircleShape*>(ShapeOf(*circle, i))->m_p.x, expected[i]);
    circle->RemoveFixtures(5, 9, true);
    EXPECT_EQ(circle->GetFixtures().size(), 3u) << "a range past the end removes nothing";
}

TEST_F(Collider2DTest, OffsetChangesBelowTheToleranceAreIgnored)
{
    GameObject* gameObject = MakeActive("Offset");
    CircleCollider2D* circle = AddCollider<CircleCollider2D>(gameObject);
    const b2Fixture* fixture = circle->GetFixtures()[0];
    circle->SetOffset(Vector2f(0.000005f, 0));
    EXPECT_EQ(circle->GetFixtures()[0], fixture);
    // The stored offset is left alone too, so the field and the shape still agree.
    EXPECT_EQ(circle->m_Offset.x, 0.0f);
    circle->SetOffset(Vector2f(0.001f, 0));
    EXPECT_FLOAT_EQ(static_cast<const b2CircleShape*>(ShapeOf(*circle))->m_p.x, 0.001f);
}

TEST_F(Collider2DTest, BoundsAndPointsFollowTheFixtures)
{
    GameObject* gameObject = MakeActive("Bounds");
    TransformOf(gameObject)->SetPosition(Vector3f(3, 4, 5));
    BoxCollider2D* box = AddCollider<BoxCollider2D>(gameObject);
    box->SetEnabled(false);
    // With no fixtures to measure, the bounds shrink to a point at the transform's position.
    Bounds2D bounds = box->GetBounds();
    EXPECT_EQ(bounds.center.x, 3.0f);
    EXPECT_EQ(bounds.center.z, 5.0f);
    EXPECT_EQ(bounds.extents.x, 0.0f);
    EXPECT_FALSE(box->OverlapPoint(Vector2f(3, 4)));

    box->SetEnabled(true);
    bounds = box->GetBounds();
    EXPECT_NEAR(bounds.extents.x, 0.5f + 0.01f, 1e-5f) << "skin radius included";
    // Box2D has no depth, so z still comes from the transform when fixtures exist.
    EXPECT_EQ(bounds.center.z, 5.0f);
    // The box spans 2.5 to 3.5 in x and 3.5 to 4.5 in y. The first point lies inside, and x = 4 is
    // well beyond the 0.01 skin.
    EXPECT_TRUE(box->OverlapPoint(Vector2f(3.2f, 4.2f)));
    EXPECT_FALSE(box->OverlapPoint(Vector2f(4, 4)));
}

TEST_F(Collider2DTest, DisablingAndDeactivatingRemoveTheFixturesAndRegistration)
{
    GameObject* gameObject = MakeActive("Lifecycle");
    CircleCollider2D* first = AddCollider<CircleCollider2D>(gameObject);
    CircleCollider2D* second = AddCollider<CircleCollider2D>(gameObject);
    // Registration is counted per game object, so two colliders on one object give 2 under a
    // single ID.
    EXPECT_EQ(Manager().GetRegisteredColliderCount(gameObject->GetInstanceID()), 2);
    first->SetEnabled(false);
    EXPECT_TRUE(first->GetFixtures().empty());
    EXPECT_EQ(Manager().GetRegisteredColliderCount(gameObject->GetInstanceID()), 1);
    // Deactivating the object takes out the collider that is still enabled; with its fixture gone
    // the world counts as empty again.
    gameObject->Deactivate(kDefaultDeactivate);
    EXPECT_TRUE(second->GetFixtures().empty());
    EXPECT_EQ(Manager().GetRegisteredColliderCount(gameObject->GetInstanceID()), 0);
    EXPECT_TRUE(DefaultScene().IsWorldEmpty());
}

TEST_F(Collider2DTest, MovingTheTransformRebuildsTheShapesAtTheNextSync)
{
    GameObject* gameObject = MakeActive("Moved");
    CircleCollider2D* circle = AddCollider<CircleCollider2D>(gameObject);
    TransformOf(gameObject)->SetPosition(Vector3f(2, 0, 0));
    // The circle was built before the move, so its shape still holds the old position until this
    // call. Tests that set the position before adding the collider need no sync.
    Manager().SyncTransformChanges();
    EXPECT_FLOAT_EQ(static_cast<const b2CircleShape*>(ShapeOf(*circle))->m_p.x, 2.0f);
}

TEST_F(Collider2DTest, LoadCorrectsShapeFields)
{
    GameObject* gameObject = MakeActive("Fields");
    BoxCollider2D* box = AddCollider<BoxCollider2D>(gameObject);
    // The fields are written directly so that the bad values get past the setters and only
    // CheckConsistency can correct them.
    box->m_Size = Vector2f(std::numeric_limits<float>::infinity(), 2);
    box->m_EdgeRadius = -1;
    box->m_Offset = Vector2f(std::numeric_limits<float>::quiet_NaN(), 1);
    box->m_Density = -2;
    box->m_UsedByComposite = true;
    box->CheckConsistency();
    EXPECT_EQ(box->m_Size.x, 1.0f);
    // One bad component resets the whole vector: the valid height 2 becomes 1 along with the
    // infinite width, and the offset's valid y of 1 becomes 0 beside the NaN.
    EXPECT_EQ(box->m_Size.y, 1.0f);
    EXPECT_EQ(box->m_EdgeRadius, 0.0f);
    EXPECT_EQ(box->m_Offset.y, 0.0f);
    EXPECT_EQ(box->m_Density, 0.0f);
    EXPECT_TRUE(box->m_UsedByComposite) << "a box can feed a composite";

    CircleCollider2D* circle = AddCollider<CircleCollider2D>(gameObject);
    circle->m_UsedByComposite = true;
    circle->CheckConsistency();
    EXPECT_FALSE(circle->m_UsedByComposite);

    CapsuleCollider2D* capsule = AddCollider<CapsuleCollider2D>(gameObject);
    // An unknown direction falls back to 0 and is not clamped to the nearest valid value, which
    // would give 1.
    capsule->m_Direction = 5;
    capsule->CheckConsistency();
    EXPECT_EQ(capsule->m_Direction, 0);
}
TEST_F(Collider2DTest, AddedShapesFitThemselvesToTheRenderer)
{
    TestRendererBounds renderers;
    TestSpriteRenderers sprites;
    GameObject* rendered = MakeActive("Rendered");
    // Bounds are given as centre and half extents, and have to be set before the colliders are
    // added because the fit happens during the add. The z values 9 and 4 must play no part in the
    // results.
    renderers.Set(*rendered, AABB(Vector3f(1, 2, 9), Vector3f(3, 0.5f, 4)));
    GameObject* sprite = MakeActive("Sprite");
    renderers.Set(*sprite, AABB(Vector3f(1, 2, 0), Vector3f(3, 0.5f, 0)));
    SpriteRendererInfo spriteInfo;
    // These bounds differ from the renderer's for the same object, so the fitted box shows which
    // source was used.
    spriteInfo.boundsCenter = Vector3f(0, 0.25f, 0);
    spriteInfo.boundsExtent = Vector3f(0.5f, 0.75f, 0);
    sprites.Set(*sprite, spriteInfo);
    GameObject* narrow = MakeActive("Narrow");
    renderers.Set(*narrow, AABB(Vector3f(5, 5, 0), Vector3f(0.00001f, 2, 0)));
    GameObject* plain = MakeActive("Plain");

    // Returns the base type, so each caller must cast to the same class whose type record it
    // passed; static_cast does not check this.
    auto add = [](GameObject* gameObject, const TypeRecord* type) { return AddComponentInternal(*gameObject, type, nullptr, nullptr); };
    auto* circle = static_cast<CircleCollider2D*>(add(rendered, CircleCollider2D::GetTypeStatic()));
    // The radius is the larger half extent, max(3, 0.5) = 3, so the circle covers the longer side.
    EXPECT_EQ(circle->m_Radius, 3.0f);
    EXPECT_EQ(circle->m_Offset, Vector2f(1, 2));
    EXPECT_EQ(circle->GetFixtures().size(), 1u) << "the fitted shape is built when the add completes";
    auto* capsule = static_cast<CapsuleCollider2D*>(add(rendered, CapsuleCollider2D::GetTypeStatic()));
    EXPECT_EQ(capsule->m_Size, Vector2f(6, 1));
    EXPECT_EQ(capsule->m_Offset, Vector2f(1, 2));
    auto* box = static_cast<BoxCollider2D*>(add(rendered, BoxCollider2D::GetTypeStatic()));
    EXPECT_EQ(box->m_Size, Vector2f(6, 1));
    EXPECT_EQ(box->m_Offset, Vector2f(1, 2));
    auto* edge = static_cast<EdgeCollider2D*>(add(rendered, EdgeCollider2D::GetTypeStatic()));
    ASSERT_EQ(edge->m_Points.size(), 2u);
    // The edge runs along the middle of the bounds, from 1 - 3 = -2 to 1 + 3 = 4 at y = 2.
    EXPECT_EQ(edge->m_Points[0], Vector2f(-2, 2));
    EXPECT_EQ(edge->m_Points[1], Vector2f(4, 2));

    // A box takes its sprite's own bounds over the renderer's.
    auto* spriteBox = static_cast<BoxCollider2D*>(add(sprite, BoxCollider2D::GetTypeStatic()));
    // Twice the sprite's half extents, 0.5 and 0.75; the renderer's bounds would have given (6,
    // 1).
    EXPECT_EQ(spriteBox->m_Size, Vector2f(1, 1.5f));
    EXPECT_EQ(spriteBox->m_Offset, Vector2f(0, 0.25f));

    // Too narrow for an edge: the default edge. Without a renderer: the defaults.
    auto* narrowEdge = static_cast<EdgeCollider2D*>(add(narrow, EdgeCollider2D::GetTypeStatic()));
    ASSERT_EQ(narrowEdge->m_Points.size(), 2u);
    EXPECT_EQ(narrowEdge->m_Points[0], Vector2f(-0.5f, 0));
    auto* plainCircle = static_cast<CircleCollider2D*>(add(plain, CircleCollider2D::GetTypeStatic()));
    EXPECT_EQ(plainCircle->m_Radius, 0.5f);
    EXPECT_EQ(plainCircle->m_Offset, Vector2f(0, 0));
    auto* plainBox = static_cast<BoxCollider2D*>(add(plain, BoxCollider2D::GetTypeStatic()));
    EXPECT_EQ(plainBox->m_Size, Vector2f(1, 1));
}
} // namespace
