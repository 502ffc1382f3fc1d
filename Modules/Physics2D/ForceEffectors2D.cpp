/*
 * Turns the contacts recorded by an effector into forces, drag and torque on the bodies that touch
 * it. Each ApplyEffect takes at most one random draw to vary its strength and then walks the
 * contact list. The area and point effectors first sort that list by other body and go group by
 * group, so a body is pushed once however many of its fixtures touch. The buoyancy effector
 * handles each record alone, asks the submerged-shape functions for the area and centroid under
 * the surface, and lets the forces add up. CheckConsistency brings the serialized settings into
 * the ranges used here.
 */
#include "Modules/Physics2D/Public/ForceEffectors2D.h"

#include <cmath>

#include <box2d/b2_body.h>
#include <box2d/b2_circle_shape.h>
#include <box2d/b2_collision.h>
#include <box2d/b2_fixture.h>
#include <box2d/b2_polygon_shape.h>

#include "Modules/Physics2D/Box2D/Box2DAdapter.h"
#include "Modules/Physics2D/Physics2DHelpers.h"
#include "Modules/Physics2D/Public/Collider2D.h"
#include "Modules/Physics2D/Public/Physics2DSettings.h"
#include "Modules/Physics2D/Public/PhysicsMaterial2D.h"
#include "Modules/Physics2D/Public/PrimitiveColliders2D.h"
#include "Modules/Physics2D/Public/Rigidbody2D.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Serialization/FieldTransfer.h"
#include "Runtime/Transform/Transform.h"

TypeRecord AreaEffector2D::s_Type;
TypeRecord PointEffector2D::s_Type;
TypeRecord BuoyancyEffector2D::s_Type;

namespace
{
constexpr float kEffectorLimit = 1000000.0f;
// Just short of a full turn either way, so a stored 360 becomes 359.9999 and does not wrap to 0.
constexpr float kEffectorAngleLimit = 359.9999f;
// Lengths below this count as zero, submerged areas below it are ignored, and a polygon vertex
// must lie deeper than it to count as under the surface.
constexpr float kEffectorEpsilon = 1.1920929e-7f;
constexpr float kEffectorPi = 3.14159265f;

// Clamps with NaN left as it is.
float ClampEffectorValue(float value, float low, float high)
{
    // NaN compares false here and in the next test, which is how it reaches the last return.
    if (value < low)
        return low;
    if (value > high)
        return high;
    return value;
}

// The force for the step at a point: a sleeping body wakes first.
void ApplyEffectorForce(b2Body& body, const b2Vec2& force, const b2Vec2& point) { body.ApplyForce(force, point, true); }

// Velocities scaled by 1 / (1 + drag · dt); a body left moving is woken.
void ApplyEffectorDrag(b2Body& body, float drag, float angularDrag, float stepTime)
{
    // The divisor is at least 1, so drag slows a body but cannot turn it round: drag 5 over a step
    // of 0.02 gives 1 / 1.1, about 0.91 of the velocity. With zero drag the velocity is not
    // written at all.
    if (drag > 0)
        body.SetLinearVelocity((1.0f / (1.0f + drag * stepTime)) * body.GetLinearVelocity());
    if (angularDrag > 0 && !body.IsFixedRotation())
        body.SetAngularVelocity(body.GetAngularVelocity() * (1.0f / (1.0f + angularDrag * stepTime)));
}

b2AABB FixtureBounds(const b2Fixture& fixture, uint32_t childIndex)
{
    b2AABB bounds;
    // The box is computed afresh from the body's current transform. The boxes kept by Box2D's
    // broad phase are enlarged by a margin. The child index picks the segment of a chain; other
    // shapes have a single child.
    fixture.GetShape()->ComputeAABB(&bounds, fixture.GetBody()->GetTransform(), int32(childIndex));
    return bounds;
}

// Angle about Z of a Transform's world rotation, in radians.
float EffectorWorldAngle(const Effector2D& effector)
{
    GameObject* gameObject = effector.GetGameObject();
    Transform* transform = gameObject != nullptr ? gameObject->QueryComponent<Transform>() : nullptr;
    // With no Transform the angle is zero, so a local force angle is then used as a world angle.
    if (transform == nullptr)
        return 0;
    const Quaternionf rotation = transform->GetRotation();
    return AngleOfRotation2D(rotation.z, rotation.w);
}

Vector2f ToVector(const b2Vec2& v) { return Vector2f(v.x, v.y); }
b2Vec2 FromVector(const Vector2f& v) { return b2Vec2(v.x, v.y); }
} // namespace

// ---------------------------------------------------------------------------------------
// AreaEffector2D

template<typename Fields>
void AreaEffector2D::TransferFields(Fields& fields)
{
    fields.Version(kVersion);
    fields.Basic("m_UseGlobalAngle", m_UseGlobalAngle);
    // Pads after the bool, so that the floats that follow start on an aligned offset.
    fields.Align();
    fields.Basic("m_ForceAngle", m_ForceAngle);
    fields.Basic("m_ForceMagnitude", m_ForceMagnitude);
    fields.Basic("m_ForceVariation", m_ForceVariation);
    fields.Basic("m_ForceTarget", m_ForceTarget);
    fields.Basic("m_Drag", m_Drag);
    fields.Basic("m_AngularDrag", m_AngularDrag);
    // Data stored at version 1 or older gets a global angle whatever was read above. This has to
    // follow the transfer of m_UseGlobalAngle, which would otherwise overwrite it. Transfers
    // without kChecked compile without the version test.
    if constexpr (Fields::kChecked)
        if (fields.GetTransfer().IsStoredVersionAtMost(1))
            m_UseGlobalAngle = true;
}

NUVRO_DEFINE_FIELD_TRANSFERS(AreaEffector2D)

void AreaEffector2D::CheckConsistency()
{
    Super::CheckConsistency();
    // Angle, magnitude and variation may be negative, which turns or reverses the force. The drags
    // have zero as their floor, which keeps the divisor in ApplyEffectorDrag at 1 or more.
    m_ForceAngle = ClampEffectorValue(m_ForceAngle, -kEffectorAngleLimit, kEffectorAngleLimit);
    m_ForceMagnitude = ClampEffectorValue(m_ForceMagnitude, -kEffectorLimit, kEffectorLimit);
    m_ForceVariation = ClampEffectorValue(m_ForceVariation, -kEffectorLimit, kEffectorLimit);
    // Just two targets exist, so any other stored value falls back to the rigidbody.
    if (m_ForceTarget >= 2)
        m_ForceTarget = kEffectorSelectRigidbody;
    m_Drag = ClampEffectorValue(m_Drag, 0, kEffectorLimit);
    m_AngularDrag = ClampEffectorValue(m_AngularDrag, 0, kEffectorLimit);
}

void AreaEffector2D::ResetToDefaults()
{
    Super::ResetToDefaults();
    // New effectors start with a local angle, unlike data of version 1, which TransferFields sets
    // to global.
    m_UseGlobalAngle = false;
    m_ForceAngle = 0;
    m_ForceMagnitude = 10.0f;
    m_ForceVariation = 0;
    m_ForceTarget = kEffectorSelectRigidbody;
    m_Drag = 0;
    m_AngularDrag = 0;
}

// Computes one force for the whole call and gives it to each dynamic body in the contact list. The
// single draw means that all bodies feel the same variation in a step: magnitude 10 and variation
// 5 with a draw of 0.584 give 12.92. The draw is taken even when the variation is zero, so the
// sequence advances with each call.
void AreaEffector2D::ApplyEffect(float stepTime)
{
    const float magnitude = m_ForceMagnitude + m_ForceVariation * m_Random.Draw();
    float angle = m_ForceAngle * kPhysics2DDegreesToRadians;
    if (!m_UseGlobalAngle)
        angle += EffectorWorldAngle(*this);
    const b2Vec2 force(magnitude * std::cos(angle), magnitude * std::sin(angle));

    // FindGroupEnd relies on the records of one body lying next to each other, so the sort comes
    // before the walk.
    SortContactsByOtherBody();
    const dynamic_array<EffectorContact2D>& contacts = GetContacts();
    for (size_t first = 0; first < contacts.size();)
    {
        const size_t last = FindGroupEnd(first);
        b2Body* body = contacts[first].otherBody;
        // Box2D ignores forces on static and kinematic bodies, but the velocity write for drag
        // would still slow a kinematic one.
        if (body != nullptr && body->GetType() == b2_dynamicBody)
        {
            // A force at the centre of mass moves the body without turning it. The collider target
            // below can lie off that centre and so add a torque.
            b2Vec2 point = body->GetWorldCenter();
            if (m_ForceTarget == kEffectorSelectCollider)
            {
                b2AABB bounds = FixtureBounds(*contacts[first].otherFixture, contacts[first].otherChildIndex);
                // The target is the centre of one box around all touching fixtures, not the mean
                // of their centres: spans of 0 to 1 and 3 to 5 give 2.5, where the mean would be
                // 2.25.
                for (size_t i = first + 1; i <= last; ++i)
                    bounds.Combine(FixtureBounds(*contacts[i].otherFixture, contacts[i].otherChildIndex));
                point = bounds.GetCenter();
            }
            ApplyEffectorForce(*body, force, point);
            // The force is only accumulated until the world integrates it, whereas this rescales
            // the velocity at once. The drag therefore does not include the push just applied.
            ApplyEffectorDrag(*body, m_Drag, m_AngularDrag, stepTime);
        }
        first = last + 1;
    }
}

// ---------------------------------------------------------------------------------------
// PointEffector2D

template<typename Fields>
void PointEffector2D::TransferFields(Fields& fields)
{
    fields.Version(kVersion);
    fields.Basic("m_ForceMagnitude", m_ForceMagnitude);
    fields.Basic("m_ForceVariation", m_ForceVariation);
    fields.Basic("m_DistanceScale", m_DistanceScale);
    fields.Basic("m_ForceSource", m_ForceSource);
    fields.Basic("m_ForceTarget", m_ForceTarget);
    fields.Basic("m_ForceMode", m_ForceMode);
    fields.Basic("m_Drag", m_Drag);
    fields.Basic("m_AngularDrag", m_AngularDrag);
}

NUVRO_DEFINE_FIELD_TRANSFERS(PointEffector2D)

void PointEffector2D::CheckConsistency()
{
    Super::CheckConsistency();
    m_ForceMagnitude = ClampEffectorValue(m_ForceMagnitude, -kEffectorLimit, kEffectorLimit);
    m_ForceVariation = ClampEffectorValue(m_ForceVariation, -kEffectorLimit, kEffectorLimit);
    // The scale stays above zero, so a greater distance never counts as a smaller one.
    m_DistanceScale = ClampEffectorValue(m_DistanceScale, 0.0001f, kEffectorLimit);
    if (m_ForceSource >= 2)
        m_ForceSource = kEffectorSelectRigidbody;
    if (m_ForceTarget >= 2)
        m_ForceTarget = kEffectorSelectRigidbody;
    // An unknown mode becomes the highest known one, not the constant mode that ResetToDefaults
    // chooses.
    if (m_ForceMode > kEffectorForceInverseSquared)
        m_ForceMode = kEffectorForceInverseSquared;
    m_Drag = ClampEffectorValue(m_Drag, 0, kEffectorLimit);
    m_AngularDrag = ClampEffectorValue(m_AngularDrag, 0, kEffectorLimit);
}

void PointEffector2D::ResetToDefaults()
{
    Super::ResetToDefaults();
    // The direction runs from the source to the target, so a negative magnitude pulls bodies in.
    m_ForceMagnitude = -10.0f;
    m_ForceVariation = 0;
    m_DistanceScale = 1.0f;
    m_ForceSource = kEffectorSelectRigidbody;
    m_ForceTarget = kEffectorSelectRigidbody;
    m_ForceMode = kEffectorForceConstant;
    m_Drag = 0;
    m_AngularDrag = 0;
}

// Finds a source point, then gives each dynamic body the average of the forces worked out for its
// records, at the average of their target points. The draw comes before the test for an empty
// list, so an empty call also advances the random sequence.
void PointEffector2D::ApplyEffect(float stepTime)
{
    const float magnitude = m_ForceMagnitude + m_ForceVariation * m_Random.Draw();
    SortContactsByOtherBody();
    const dynamic_array<EffectorContact2D>& contacts = GetContacts();
    // The source below is taken from contacts[0], which needs at least one record.
    if (contacts.empty())
        return;
    b2Vec2 source(0, 0);
    if (m_ForceSource == kEffectorSelectRigidbody)
    {
        const b2Body* own = contacts[0].ownBody;
        // A user pointer of zero means that the body belongs to no Rigidbody2D. Its position then
        // says nothing about this object, so the Transform of the collider's object is used, or
        // the world origin if there is none.
        if (own != nullptr && BodyUserPointer(*own) != 0)
            source = own->GetPosition();
        else if (contacts[0].ownCollider != nullptr && contacts[0].ownCollider->GetGameObject() != nullptr)
        {
            if (Transform* transform = contacts[0].ownCollider->GetGameObject()->QueryComponent<Transform>())
            {
                const Vector3f position = transform->GetPosition();
                source.Set(position.x, position.y);
            }
        }
    }
    for (size_t first = 0; first < contacts.size();)
    {
        const size_t last = FindGroupEnd(first);
        b2Body* body = contacts[first].otherBody;
        if (body != nullptr && body->GetType() == b2_dynamicBody)
        {
            b2Vec2 forceSum(0, 0);
            b2Vec2 targetSum(0, 0);
            int count = 0;
            for (size_t i = first; i <= last; ++i)
            {
                const EffectorContact2D& record = contacts[i];
                // With a collider source each record has its own source point, so the value is
                // replaced on every pass. With a rigidbody source the point found above serves all
                // groups.
                if (m_ForceSource == kEffectorSelectCollider)
                    source = FixtureBounds(*record.ownFixture, record.ownChildIndex).GetCenter();
                const b2Vec2 target =
                    m_ForceTarget == kEffectorSelectCollider ? FixtureBounds(*record.otherFixture, record.otherChildIndex).GetCenter() : body->GetWorldCenter();
                b2Vec2 direction = target - source;
                float length = direction.Length();
                // When the target lies on the source there is no direction to normalise. The tiny
                // difference is kept as it is, which avoids a division by zero and leaves almost
                // no force.
                if (length < kEffectorEpsilon)
                    length = 0;
                else
                    direction *= 1.0f / length;
                // The floor of 1 keeps both inverse modes from exceeding the magnitude near the
                // source. With magnitude -10 and scale 0.5, a length of 4 gives 2, so -5 linear or
                // -2.5 squared; a length of 1 gives 0.5, raised to 1, so -10 in both.
                const float scaled = std::max(length * m_DistanceScale, 1.0f);
                float strength = magnitude;
                if (m_ForceMode == kEffectorForceInverseLinear)
                    strength = magnitude / scaled;
                else if (m_ForceMode == kEffectorForceInverseSquared)
                    strength = magnitude / (scaled * scaled);
                forceSum += strength * direction;
                targetSum += target;
                ++count;
            }
            // Averaging keeps a body that touches with three fixtures from being pushed three
            // times as hard as with one. The count is at least 1, since a group holds its first
            // record.
            const float share = 1.0f / float(count);
            ApplyEffectorForce(*body, share * forceSum, share * targetSum);
            ApplyEffectorDrag(*body, m_Drag, m_AngularDrag, stepTime);
        }
        first = last + 1;
    }
}

// ---------------------------------------------------------------------------------------
// BuoyancyEffector2D

bool SubmergedCircle2D(const Vector2f& centre, float radius, float surface, float& area, Vector2f& centroid)
{
    // Signed height of the surface above the centre: -radius means that the circle just touches
    // the surface from above, +radius that it is just covered.
    const float depth = surface - centre.y;
    if (depth < -radius + 1.1754944e-38f)
        return false;
    if (depth > radius)
    {
        area = kEffectorPi * radius * radius;
        centroid = centre;
        return true;
    }
    const double r2 = double(radius) * radius;
    // Area of a circular segment, the sector term here plus the triangle term below. The two
    // returns above keep depth / radius within the range of asin. Radius 1 and depth 0 give
    // 1.5708, half the disc.
    const double segment = r2 * (std::asin(double(depth) / radius) + 1.5707963267948966);
    const float chord = depth * std::sqrt(float(r2 - double(depth) * depth));
    area = float(segment) + chord;
    // Written this way round so that NaN is refused along with zero and negative areas.
    if (!(area > 0))
        return false;
    const float rest = float(r2 - double(depth) * depth);
    // The surface is level, so the centroid moves straight down only. For radius 1 and depth 0 the
    // drop is 0.6667 / 1.5708, about 0.424.
    centroid = Vector2f(centre.x, centre.y - (2.0f / 3.0f) * std::pow(rest, 1.5f) / area);
    return true;
}

bool SubmergedPolygon2D(const Vector2f* vertices, int count, const b2Transform& transform, float surface, float wholeArea, const Vector2f& wholeCentre,
                        float& area, Vector2f& centroid)
{
    // Expects body-space vertices of a convex polygon in counterclockwise order, at most
    // b2_maxPolygonVertices of them. It finds the two edges that cross the surface, cuts the
    // polygon there and sums the part below as a fan of triangles.
    if (count < 3)
        return false;
    // The surface line in body space.
    const float angle = transform.q.GetAngle();
    // World up, rotated into body space. Working there saves transforming each vertex, and only
    // the final centroid goes back to world space.
    const b2Vec2 normal(std::sin(angle), std::cos(angle));
    const float offset = surface - transform.p.y;
    float depths[b2_maxPolygonVertices + 4];
    for (int i = 0; i < count; ++i)
        depths[i] = b2Dot(normal, FromVector(vertices[i])) - offset;
    auto under = [&](int i) { return depths[i] < -kEffectorEpsilon; };
    int into = -1, out = -1, changes = 0;
    for (int i = 1; i < count; ++i)
    {
        // Here into is the last vertex above the surface before the outline dips, and out is the
        // last vertex under it. The closing edge from the last vertex to the first is not visited.
        if (under(i) != under(i - 1))
        {
            ++changes;
            if (under(i))
                into = i - 1;
            else
                out = i - 1;
        }
    }
    if (changes == 0)
    {
        // With no change all vertices are on the same side, so testing one of them settles it.
        if (!under(count - 1))
            return false;
        area = wholeArea;
        centroid = ToVector(b2Mul(transform, FromVector(wholeCentre)));
        return area > 0;
    }
    // A single change means that the other crossing is on the closing edge. Heights 1, 1, -1, -1
    // change only between vertices 1 and 2, so into is 1 and out becomes 3.
    if (changes == 1)
    {
        if (into == -1)
            into = count - 1;
        else
            out = count - 1;
    }
    auto crossing = [&](int a) {
        const int b = (a + 1) % count;
        // The ends lie on different sides of the threshold, so the divisor is not zero. Heights 1
        // and -3 give -1 / -4, a quarter of the way along the edge.
        const float lambda = -depths[a] / (depths[b] - depths[a]);
        return FromVector(vertices[a]) + lambda * (FromVector(vertices[b]) - FromVector(vertices[a]));
    };
    const b2Vec2 entry = crossing(into);
    const b2Vec2 exit = crossing(out);
    b2Vec2 outline[b2_maxPolygonVertices + 4];
    int outlineCount = 0;
    outline[outlineCount++] = entry;
    // Collects the vertices under the surface in order, wrapping past the end of the array. With
    // into 1 and out 3 the outline is entry, vertex 2, vertex 3, exit. The bound leaves room for
    // the exit point.
    for (int i = (into + 1) % count; outlineCount < b2_maxPolygonVertices + 2; i = (i + 1) % count)
    {
        outline[outlineCount++] = FromVector(vertices[i]);
        if (i == out)
            break;
    }
    outline[outlineCount++] = exit;
    float total = 0;
    b2Vec2 weighted(0, 0);
    for (int i = 1; i + 1 < outlineCount; ++i)
    {
        // Signed area of one triangle of the fan about the entry point, positive for a
        // counterclockwise outline. It weights the triangle's centroid in the sum.
        const float triangle = 0.5f * b2Cross(outline[i] - outline[0], outline[i + 1] - outline[0]);
        total += triangle;
        weighted += (triangle / 3.0f) * (outline[0] + outline[i] + outline[i + 1]);
    }
    if (!(total > 0))
        return false;
    area = total;
    centroid = ToVector(b2Mul(transform, (1.0f / total) * weighted));
    return true;
}

template<typename Fields>
void BuoyancyEffector2D::TransferFields(Fields& fields)
{
    fields.Version(kVersion);
    fields.Basic("m_SurfaceLevel", m_SurfaceLevel);
    fields.Basic("m_Density", m_Density);
    fields.Basic("m_LinearDrag", m_LinearDrag);
    fields.Basic("m_AngularDrag", m_AngularDrag);
    fields.Basic("m_FlowAngle", m_FlowAngle);
    fields.Basic("m_FlowMagnitude", m_FlowMagnitude);
    fields.Basic("m_FlowVariation", m_FlowVariation);
}

NUVRO_DEFINE_FIELD_TRANSFERS(BuoyancyEffector2D)

void BuoyancyEffector2D::CheckConsistency()
{
    Super::CheckConsistency();
    m_SurfaceLevel = ClampEffectorValue(m_SurfaceLevel, -kEffectorLimit, kEffectorLimit);
    // Density and drags cannot go below zero. Flow magnitude and variation can, which reverses the
    // flow.
    m_Density = ClampEffectorValue(m_Density, 0, kEffectorLimit);
    m_LinearDrag = ClampEffectorValue(m_LinearDrag, 0, kEffectorLimit);
    m_AngularDrag = ClampEffectorValue(m_AngularDrag, 0, kEffectorLimit);
    m_FlowAngle = ClampEffectorValue(m_FlowAngle, -kEffectorAngleLimit, kEffectorAngleLimit);
    m_FlowMagnitude = ClampEffectorValue(m_FlowMagnitude, -kEffectorLimit, kEffectorLimit);
    m_FlowVariation = ClampEffectorValue(m_FlowVariation, -kEffectorLimit, kEffectorLimit);
}

void BuoyancyEffector2D::ResetToDefaults()
{
    Super::ResetToDefaults();
    m_SurfaceLevel = 0;
    m_Density = 2.0f;
    m_LinearDrag = 5.0f;
    m_AngularDrag = 5.0f;
    m_FlowAngle = 0;
    // With no flow by default, a new effector exerts buoyancy and drag only.
    m_FlowMagnitude = 0;
    m_FlowVariation = 0;
}

namespace
{
const Rigidbody2D* RigidbodyOfEffectorBody(const b2Body& body)
{
    const uintptr_t pointer = BodyUserPointer(body);
    return pointer != 0 ? reinterpret_cast<const Rigidbody2D*>(pointer) : nullptr;
}

// The submerged part of one record's other fixture; a capsule counts once, as the
// rectangle about its segment, on the record of its first fixture.
bool SubmergedPartOf(const EffectorContact2D& record, float surface, float& area, Vector2f& centroid)
{
    // Both pointers are read without a test here; ApplyEffect skips records where either is null
    // before calling.
    const b2Fixture& fixture = *record.otherFixture;
    const b2Body& body = *record.otherBody;
    const b2Transform transform = body.GetTransform();
    b2Vec2 centre;
    const float wholeArea = FixtureShapeArea(fixture, centre);
    const Collider2D* collider = record.otherCollider;
    if (collider != nullptr && collider->Is<CapsuleCollider2D>())
    {
        const dynamic_array<b2Fixture*>& fixtures = collider->GetFixtures();
        // The capsule's other fixtures have records of their own, which return here so that its
        // area is not counted again.
        if (fixtures.size() < 2 || fixtures[0] != &fixture || fixtures[1]->GetShape()->GetType() != b2Shape::e_circle)
            return false;
        const b2CircleShape& end0 = *static_cast<const b2CircleShape*>(fixtures[0]->GetShape());
        const b2CircleShape& end1 = *static_cast<const b2CircleShape*>(fixtures[1]->GetShape());
        const float radius = end0.m_radius;
        b2Vec2 axis = end1.m_p - end0.m_p;
        const float length = axis.Length();
        if (!(length < kEffectorEpsilon))
            axis *= 1.0f / length;
        const b2Vec2 p1 = end0.m_p - radius * axis;
        const b2Vec2 p2 = end1.m_p + radius * axis;
        const Vector2f corners[4] = {Vector2f(p1.x - radius * axis.y, p1.y + radius * axis.x), Vector2f(p1.x + radius * axis.y, p1.y - radius * axis.x),
                                     Vector2f(p2.x + radius * axis.y, p2.y - radius * axis.x), Vector2f(p2.x - radius * axis.y, p2.y + radius * axis.x)};
        // The area of the rounded capsule, which is reported when it is wholly submerged. Radius
        // 0.5 and length 1 give 0.785 + 1 = 1.785, where the rectangle about it has 2.
        const float capsuleArea = kEffectorPi * radius * radius + 2.0f * radius * length;
        const b2Vec2 middle = 0.5f * (end0.m_p + end1.m_p);
        // The corners run clockwise when the axis points along +x: reverse them for the fan.
        const Vector2f wound[4] = {corners[3], corners[2], corners[1], corners[0]};
        return SubmergedPolygon2D(wound, 4, transform, surface, capsuleArea, ToVector(middle), area, centroid);
    }
    // Comes after the capsule branch, which works out its own area and does not use wholeArea.
    if (!(wholeArea > 0))
        return false;
    const b2Shape& shape = *fixture.GetShape();
    if (shape.GetType() == b2Shape::e_circle)
    {
        const b2CircleShape& circle = static_cast<const b2CircleShape&>(shape);
        // The circle function works in world space, so the centre is transformed first. The
        // polygon function takes body-space vertices along with the transform.
        return SubmergedCircle2D(ToVector(b2Mul(transform, circle.m_p)), circle.m_radius, surface, area, centroid);
    }
    if (shape.GetType() == b2Shape::e_polygon)
    {
        const b2PolygonShape& polygon = static_cast<const b2PolygonShape&>(shape);
        Vector2f vertices[b2_maxPolygonVertices];
        for (int i = 0; i < polygon.m_count; ++i)
            vertices[i] = ToVector(polygon.m_vertices[i]);
        return SubmergedPolygon2D(vertices, polygon.m_count, transform, surface, wholeArea, ToVector(centre), area, centroid);
    }
    // Edges and chains enclose nothing.
    return false;
}
} // namespace

// Adds lift, flow and drag for each touching fixture that lies at least partly under the surface.
// The step time must be positive because the drag limits below divide by it.
void BuoyancyEffector2D::ApplyEffect(float stepTime)
{
    const Physics2DSettings* settings = GetPhysics2DSettings();
    if (settings == nullptr || !(stepTime > 0))
        return;
    const float flowSpeed = m_FlowMagnitude + m_FlowVariation * m_Random.Draw();
    // The flow angle is a world angle: unlike in AreaEffector2D, the object's rotation is not
    // added.
    const float flowAngle = m_FlowAngle * kPhysics2DDegreesToRadians;
    const b2Vec2 flow(flowSpeed * std::cos(flowAngle), flowSpeed * std::sin(flowAngle));
    float surface = m_SurfaceLevel;
    if (GameObject* gameObject = GetGameObject())
        if (Transform* transform = gameObject->QueryComponent<Transform>())
            surface = transform->GetPosition().y + transform->GetLossyScale().y * m_SurfaceLevel;
    const b2Vec2 gravity(settings->m_Gravity.x, settings->m_Gravity.y);
    const Physics2DSolverTuning& tuning = GetPhysics2DSolverTuning();
    // Squared, to be compared with a squared length without taking a root.
    const float linearTolerance = tuning.linearSleepTolerance * tuning.linearSleepTolerance;
    const float angularTolerance = tuning.angularSleepTolerance * tuning.angularSleepTolerance;

    for (const EffectorContact2D& record : GetContacts())
    {
        b2Body* body = record.otherBody;
        // Sensors are left out, so a trigger on a body adds no lift.
        if (body == nullptr || body->GetType() != b2_dynamicBody || record.otherFixture == nullptr || record.otherFixture->IsSensor())
            continue;
        const Rigidbody2D* rigidbody = RigidbodyOfEffectorBody(*body);
        if (!(Collider2D::FixtureMassDensity(*record.otherFixture) > 0))
            continue;
        float area = 0;
        Vector2f centroidValue;
        if (!SubmergedPartOf(record, surface, area, centroidValue) || area < kEffectorEpsilon)
            continue;
        const b2Vec2 centroid = FromVector(centroidValue);
        const float gravityScale = rigidbody != nullptr ? rigidbody->m_GravityScale : 1.0f;
        // The lift is the weight of the displaced area, opposite to gravity: density 2, area 0.5
        // and gravity -9.81 give 9.81 upwards. The body's own gravity scale applies, so a body
        // with scale 0 gets no lift. Flow adds a force in proportion to the area.
        const b2Vec2 buoyancy = area * flow - (m_Density * area * gravityScale) * gravity;

        const b2Vec2 otherArm = centroid - body->GetWorldCenter();
        // Velocity of the body at the submerged centroid, spin included. Taking off the effector
        // body's velocity at the same point makes a moving zone carry bodies along.
        b2Vec2 relative = body->GetLinearVelocity() + b2Cross(body->GetAngularVelocity(), otherArm);
        if (const b2Body* own = record.ownBody)
            relative -= own->GetLinearVelocity() + b2Cross(own->GetAngularVelocity(), centroid - own->GetWorldCenter());
        // Mass over step time is the drag that would cancel the relative velocity within one step,
        // so one record's drag cannot reverse it. Mass 1 and step 0.02 allow 50; area 0.5 with
        // drag 5 needs just 2.5.
        const float linearDrag = std::min(body->GetMass() / stepTime, area * m_LinearDrag);
        const b2Vec2 force = buoyancy - linearDrag * relative;
        // ApplyForce is told to wake the body, so a negligible force is dropped here to let a
        // resting body sleep. Acting at the centroid, the force can also turn the body.
        if (force.LengthSquared() > linearTolerance)
            body->ApplyForce(force, centroid, true);
        // This holds a torque, not a coefficient: the angular velocity times the limited drag. It
        // is negated below so that it opposes the spin.
        const float angularDrag = body->GetAngularVelocity() * std::min(body->GetInertia() / stepTime, area * m_AngularDrag);
        if (angularDrag * angularDrag > angularTolerance)
            body->ApplyTorque(-angularDrag, true);
    }
}
