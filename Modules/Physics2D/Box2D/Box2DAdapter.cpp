#include "Modules/Physics2D/Box2D/Box2DAdapter.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <vector>


namespace
{
Physics2DSolverTuning s_SolverTuning;

constexpr float kLibraryEpsilon = FLT_EPSILON;
// How far above the library's epsilon a polygon's area must lie.
constexpr float kPolygonAreaMargin = 4.0f;
// The library welds polygon points closer than half its linear slop.
constexpr float kLibraryPolygonWeldSquared = (0.5f * b2_linearSlop) * (0.5f * b2_linearSlop);

bool IsFinitePoint(const b2Vec2& point)
{
    return std::isfinite(point.x) && std::isfinite(point.y);
}
} // namespace

namespace
{
// The contact's update is protected; a pointer to it taken through a derived class is the
// one way to reach it without changing the library.
struct ContactUpdateAccess : b2Contact
{
    using UpdateFunction = void (b2Contact::*)(b2ContactListener*);
    static constexpr UpdateFunction kUpdate = &ContactUpdateAccess::Update;
    static b2Contact* Make(b2Fixture* fixtureA, int32 childA, b2Fixture* fixtureB, int32 childB, b2BlockAllocator* allocator)
    {
        return Create(fixtureA, childA, fixtureB, childB, allocator);
    }
    static void Free(b2Contact* contact, b2BlockAllocator* allocator) { Destroy(contact, allocator); }
};

// The destruction observer of each world that has one; few worlds exist at a time.
struct FixtureObserverEntry
{
    const b2World* world;
    b2DestructionListener* observer;
};
std::vector<FixtureObserverEntry> s_FixtureObservers;

b2DestructionListener* FixtureObserverOf(const b2World* world)
{
    for (const FixtureObserverEntry& entry : s_FixtureObservers)
        if (entry.world == world)
            return entry.observer;
    return nullptr;
}

// The worlds in which a sensor fixture was made since they were created. A world that
// never had one has no sensor contact, so the refresh after solving skips its contact list.
std::vector<const b2World*> s_WorldsWithSensors;

bool HadSensorFixture(const b2World* world)
{
    return std::find(s_WorldsWithSensors.begin(), s_WorldsWithSensors.end(), world) != s_WorldsWithSensors.end();
}

bool IsAwakeMovingBody(const b2Body& body)
{
    return body.GetType() != b2_staticBody && body.IsAwake();
}

// The bounds of a fixture's child as the broad-phase holds them. Outside a step they hold
// the shape at its body's transform (the library keeps them so for its pair search), so
// they are sound bounds of it.
const b2AABB& ChildBounds(const b2Fixture& fixture, int32 childIndex)
{
    return fixture.GetAABB(childIndex);
}

bool BoundsApart(const b2AABB& a, const b2AABB& b, float margin)
{
    return a.lowerBound.x - b.upperBound.x > margin || b.lowerBound.x - a.upperBound.x > margin || a.lowerBound.y - b.upperBound.y > margin ||
           b.lowerBound.y - a.upperBound.y > margin;
}

// Whether the box lies inside the polygon, at least `margin` from each of its sides: along
// each side's normal the box reaches no further than its centre plus its extents
// projected on that normal.
bool PolygonHoldsBounds(const b2PolygonShape& polygon, const b2Transform& transform, const b2AABB& bounds, float margin)
{
    const b2Vec2 localCenter = b2MulT(transform, 0.5f * (bounds.lowerBound + bounds.upperBound));
    const b2Vec2 extents = 0.5f * (bounds.upperBound - bounds.lowerBound);
    for (int32 i = 0; i < polygon.m_count; ++i)
    {
        const b2Vec2& normal = polygon.m_normals[i];
        const b2Vec2 worldNormal = b2Mul(transform.q, normal);
        const float reach = b2Dot(normal, localCenter - polygon.m_vertices[i]) + b2Abs(worldNormal.x) * extents.x + b2Abs(worldNormal.y) * extents.y;
        if (reach > -margin)
            return false;
    }
    return true;
}

// Whether a sensor contact's overlap test would give the touching state it already has, told
// without the test: a shape whose bounds (radius included) lie well inside a polygon sensor
// overlaps it, and bounds lying apart by more than the slop cannot touch. Such a contact's
// update would change nothing.
bool SensorContactStaysAsItIs(const b2Contact& contact)
{
    const b2Fixture& fixtureA = *contact.GetFixtureA();
    const b2Fixture& fixtureB = *contact.GetFixtureB();
    if (contact.IsTouching())
    {
        const bool sensorIsA = fixtureA.IsSensor();
        const b2Fixture& sensor = sensorIsA ? fixtureA : fixtureB;
        if (sensor.GetShape()->GetType() != b2Shape::e_polygon)
            return false;
        const b2AABB& otherBounds = sensorIsA ? ChildBounds(fixtureB, contact.GetChildIndexB()) : ChildBounds(fixtureA, contact.GetChildIndexA());
        return PolygonHoldsBounds(*static_cast<const b2PolygonShape*>(sensor.GetShape()), sensor.GetBody()->GetTransform(), otherBounds, b2_linearSlop);
    }
    return BoundsApart(ChildBounds(fixtureA, contact.GetChildIndexA()), ChildBounds(fixtureB, contact.GetChildIndexB()), b2_linearSlop);
}
} // namespace

void UpdateContactOutsideStep(b2Contact& contact, b2ContactListener* listener)
{
    (contact.*ContactUpdateAccess::kUpdate)(listener);
}

b2Contact* CreateContactOutsideWorld(b2Fixture& fixtureA, int32 childA, b2Fixture& fixtureB, int32 childB, b2BlockAllocator& allocator)
{
    return ContactUpdateAccess::Make(&fixtureA, childA, &fixtureB, childB, &allocator);
}

void DestroyContactOutsideWorld(b2Contact& contact, b2BlockAllocator& allocator)
{
    ContactUpdateAccess::Free(&contact, &allocator);
}

void SetFixtureDestructionObserver(b2World& world, b2DestructionListener* observer)
{
    s_FixtureObservers.erase(std::remove_if(s_FixtureObservers.begin(), s_FixtureObservers.end(),
                                            [&](const FixtureObserverEntry& entry) { return entry.world == &world; }),
                             s_FixtureObservers.end());
    if (observer != nullptr)
        s_FixtureObservers.push_back({&world, observer});
    world.SetDestructionListener(observer);
}

void RefreshSensorContacts(b2World& world, b2ContactListener* listener)
{
    if (world.IsLocked() || !HadSensorFixture(&world))
        return;
    for (b2Contact* contact = world.GetContactList(); contact != nullptr;)
    {
        b2Contact* next = contact->GetNext();
        b2Fixture* fixtureA = contact->GetFixtureA();
        b2Fixture* fixtureB = contact->GetFixtureB();
        if (contact->IsEnabled() && (fixtureA->IsSensor() || fixtureB->IsSensor()) &&
            (IsAwakeMovingBody(*fixtureA->GetBody()) || IsAwakeMovingBody(*fixtureB->GetBody())) && !SensorContactStaysAsItIs(*contact))
            UpdateContactOutsideStep(*contact, listener);
        contact = next;
    }
}

Physics2DSolverTuning& GetPhysics2DSolverTuning()
{
    return s_SolverTuning;
}

Box2DWorldPair CreateBox2DWorld(float gravityX, float gravityY)
{
    Box2DWorldPair pair;
    pair.world = new b2World(b2Vec2(gravityX, gravityY));
    b2BodyDef ground;
    ground.type = b2_staticBody;
    ground.position.Set(0, 0);
    ground.angle = 0;
    ground.allowSleep = true;
    ground.awake = false;
    ground.fixedRotation = false;
    ground.bullet = false;
    ground.enabled = true;
    ground.gravityScale = 1.0f;
    pair.ground = pair.world->CreateBody(&ground);
    return pair;
}

void DestroyBox2DWorld(Box2DWorldPair& pair)
{
    // A world made later at the same address starts without sensors.
    s_WorldsWithSensors.erase(std::remove(s_WorldsWithSensors.begin(), s_WorldsWithSensors.end(), pair.world), s_WorldsWithSensors.end());
    if (pair.world != nullptr && pair.ground != nullptr)
        pair.world->DestroyBody(pair.ground);
    delete pair.world;
    pair.world = nullptr;
    pair.ground = nullptr;
}

bool IsBox2DWorldEmpty(const Box2DWorldPair& pair)
{
    if (pair.world == nullptr)
        return true;
    if (pair.world->GetBodyCount() != 1 || pair.ground == nullptr)
        return false;
    return pair.ground->GetFixtureList() == nullptr && pair.ground->GetJointList() == nullptr;
}

float AngleOfRotation2D(float z, float w)
{
    if (w < 0)
    {
        z = -z;
        w = -w;
    }
    return 2.0f * std::atan2(z, w);
}

bool IsValidConvexPolygon(const b2Vec2* points, int count, float weldTolerance)
{
    if (count < 3 || count > b2_maxPolygonVertices)
        return false;
    b2Vec2 kept[b2_maxPolygonVertices];
    int keptCount = 0;
    for (int i = 0; i < count; ++i)
    {
        if (!IsFinitePoint(points[i]))
            return false;
        bool unique = true;
        for (int j = 0; j < keptCount && unique; ++j)
            unique = b2DistanceSquared(points[i], kept[j]) >= weldTolerance;
        if (unique)
            kept[keptCount++] = points[i];
    }
    if (keptCount < 3)
        return false;

    // Gift wrapping from the rightmost point (lowest on a tie), as the library does it.
    int start = 0;
    for (int i = 1; i < keptCount; ++i)
    {
        if (kept[i].x > kept[start].x || (kept[i].x == kept[start].x && kept[i].y < kept[start].y))
            start = i;
    }
    int hull[b2_maxPolygonVertices];
    int hullCount = 0;
    int current = start;
    for (;;)
    {
        // A hull can hold no more points than were kept; more means the wrap is cycling.
        if (hullCount == keptCount)
            return false;
        hull[hullCount] = current;
        int next = 0;
        for (int j = 1; j < keptCount; ++j)
        {
            if (next == current)
            {
                next = j;
                continue;
            }
            const b2Vec2 r = kept[next] - kept[hull[hullCount]];
            const b2Vec2 v = kept[j] - kept[hull[hullCount]];
            const float c = b2Cross(r, v);
            if (c < 0.0f)
                next = j;
            if (c == 0.0f && v.LengthSquared() > r.LengthSquared())
                next = j;
        }
        ++hullCount;
        current = next;
        if (next == start)
            break;
    }
    if (hullCount < 3)
        return false;

    for (int i = 0; i < hullCount; ++i)
    {
        const b2Vec2 edge = kept[hull[(i + 1) % hullCount]] - kept[hull[i]];
        if (!(edge.LengthSquared() > kLibraryEpsilon * kLibraryEpsilon))
            return false;
    }
    // The library's centroid sums the area in float over a fan from the first hull point
    // and asserts it is above its epsilon; a sliver whose far point dwarfs the others
    // sums to about 0 there even when its area about the mean is fine. The sum is redone
    // the same way and must clear the epsilon with a margin.
    const b2Vec2 origin = kept[hull[0]];
    float fanArea = 0;
    for (int i = 0; i < hullCount; ++i)
    {
        const b2Vec2 e1 = kept[hull[i]] - origin;
        const b2Vec2 e2 = (i + 1 < hullCount ? kept[hull[i + 1]] : origin) - origin;
        fanArea += 0.5f * b2Cross(e1, e2);
    }
    return std::isfinite(fanArea) && fanArea > kPolygonAreaMargin * kLibraryEpsilon;
}

bool SetPolygonShapeChecked(b2PolygonShape& shape, const b2Vec2* points, int count)
{
    if (!IsValidConvexPolygon(points, count, kLibraryPolygonWeldSquared))
        return false;
    shape.Set(points, count);
    return true;
}

namespace
{
bool VerticesApart(const b2Vec2* points, int count, bool loop)
{
    for (int i = 0; i < count; ++i)
    {
        if (!IsFinitePoint(points[i]))
            return false;
        if (i > 0 && !(b2DistanceSquared(points[i - 1], points[i]) > kChainVertexSeparationSquared))
            return false;
    }
    return !loop || b2DistanceSquared(points[count - 1], points[0]) > kChainVertexSeparationSquared;
}
} // namespace

bool BuildChainShapes(ChainShapePair& chains, const b2Vec2* points, int count, bool loop, float radius)
{
    chains.forward.Clear();
    chains.backward.Clear();
    if (count < (loop ? 3 : 2) || !VerticesApart(points, count, loop))
        return false;
    b2Vec2* reversed = static_cast<b2Vec2*>(b2Alloc(count * static_cast<int32>(sizeof(b2Vec2))));
    for (int i = 0; i < count; ++i)
        reversed[i] = points[count - 1 - i];
    if (loop)
    {
        chains.forward.CreateLoop(points, count);
        chains.backward.CreateLoop(reversed, count);
    }
    else
    {
        // Ghost vertices continue the end edges straight on, so the ends behave as
        // the ends of a lone chain.
        const b2Vec2 before = points[0] + (points[0] - points[1]);
        const b2Vec2 after = points[count - 1] + (points[count - 1] - points[count - 2]);
        chains.forward.CreateChain(points, count, before, after);
        chains.backward.CreateChain(reversed, count, after, before);
    }
    b2Free(reversed);
    chains.forward.m_radius = radius;
    chains.backward.m_radius = radius;
    return true;
}

bool BuildCapsuleShapes(CapsuleShapeSet& shapes, const b2Vec2& centre0, const b2Vec2& centre1, float radius)
{
    if (!IsFinitePoint(centre0) || !IsFinitePoint(centre1) || !(radius > 0.0f) || !std::isfinite(radius))
        return false;
    shapes.ends[0].m_p = centre0;
    shapes.ends[0].m_radius = radius;
    shapes.ends[1].m_p = centre1;
    shapes.ends[1].m_radius = radius;
    b2Vec2 axis = centre1 - centre0;
    const float length = axis.Normalize();
    shapes.hasMiddle = false;
    if (length > 0.0f)
    {
        const b2Vec2 side(-axis.y * radius, axis.x * radius);
        const b2Vec2 corners[4] = {centre0 - side, centre1 - side, centre1 + side, centre0 + side};
        shapes.hasMiddle = SetPolygonShapeChecked(shapes.middle, corners, 4);
        shapes.middle.m_radius = 0.0f;
    }
    return true;
}

namespace
{
constexpr double kSlop = b2_linearSlop;

// Copies the outline's points, leaving out each one closer than the slop to the last one
// kept, and the last ones closer than it to the first.
int MergeCloseVertices(const b2Vec2* points, int count, std::vector<b2Vec2>& kept)
{
    kept.clear();
    for (int i = 0; i < count; ++i)
        if (kept.empty() || !(double(b2Distance(points[i], kept.back())) < kSlop))
            kept.push_back(points[i]);
    while (kept.size() > 1 && double(b2Distance(kept.front(), kept.back())) < kSlop)
        kept.pop_back();
    return int(kept.size());
}

double Cross(const b2Vec2& o, const b2Vec2& a, const b2Vec2& b)
{
    return (double(a.x) - o.x) * (double(b.y) - o.y) - (double(a.y) - o.y) * (double(b.x) - o.x);
}

// The counter-clockwise convex hull of the points (monotone chain), collinear points left out.
std::vector<b2Vec2> ConvexHull(std::vector<b2Vec2> points)
{
    if (points.size() < 3)
        return points;
    std::sort(points.begin(), points.end(), [](const b2Vec2& a, const b2Vec2& b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
    std::vector<b2Vec2> hull(2 * points.size());
    size_t k = 0;
    for (size_t i = 0; i < points.size(); ++i)
    {
        while (k >= 2 && Cross(hull[k - 2], hull[k - 1], points[i]) <= 0)
            --k;
        hull[k++] = points[i];
    }
    for (size_t i = points.size() - 1, lower = k + 1; i-- > 0;)
    {
        while (k >= lower && Cross(hull[k - 2], hull[k - 1], points[i]) <= 0)
            --k;
        hull[k++] = points[i];
    }
    hull.resize(k > 1 ? k - 1 : k);
    return hull;
}

// Whether a convex counter-clockwise outline is at least the slop wide: every side has a
// point of the outline at least the slop away from its line.
bool HullIsWideEnough(const std::vector<b2Vec2>& hull)
{
    const size_t count = hull.size();
    if (count < 3)
        return false;
    for (size_t i = 0; i < count; ++i)
    {
        const b2Vec2& a = hull[i];
        const b2Vec2& b = hull[(i + 1) % count];
        const double length = std::hypot(double(b.x) - a.x, double(b.y) - a.y);
        if (!(length > 0))
            return false;
        // The far side is most likely opposite; the search stops at the first point far enough.
        bool wide = false;
        for (size_t k = 0; k < count && !wide; ++k)
            wide = Cross(a, b, hull[(i + count / 2 + k) % count]) / length >= kSlop;
        if (!wide)
            return false;
    }
    return true;
}

ShapeFit FitPolygon(b2PolygonShape& polygon)
{
    std::vector<b2Vec2> kept;
    const int count = MergeCloseVertices(polygon.m_vertices, polygon.m_count, kept);
    const bool merged = count != polygon.m_count;
    if (!HullIsWideEnough(ConvexHull(kept)))
        return ShapeFit::kTooThin;
    if (merged)
    {
        const float radius = polygon.m_radius;
        if (!SetPolygonShapeChecked(polygon, kept.data(), count))
            return ShapeFit::kTooThin;
        polygon.m_radius = radius;
    }
    return merged ? ShapeFit::kMerged : ShapeFit::kUnchanged;
}

// The library keeps a chain's neighbouring vertices apart by the slop itself; a loop must
// also be wide enough.
ShapeFit FitChain(const b2ChainShape& chain)
{
    // A loop repeats its first vertex at the end, and its ghost vertices are its own.
    const int stored = chain.m_count;
    const bool loop = stored >= 4 && chain.m_vertices[0] == chain.m_vertices[stored - 1] && chain.m_prevVertex == chain.m_vertices[stored - 2] &&
                      chain.m_nextVertex == chain.m_vertices[1];
    if (!loop)
        return ShapeFit::kUnchanged;
    return HullIsWideEnough(ConvexHull(std::vector<b2Vec2>(chain.m_vertices, chain.m_vertices + stored - 1))) ? ShapeFit::kUnchanged
                                                                                                            : ShapeFit::kTooThin;
}
} // namespace

ShapeFit FitShapeToLibrary(b2Shape& shape)
{
    switch (shape.GetType())
    {
        case b2Shape::e_polygon: return FitPolygon(static_cast<b2PolygonShape&>(shape));
        case b2Shape::e_chain: return FitChain(static_cast<const b2ChainShape&>(shape));
        default: return ShapeFit::kUnchanged;
    }
}

b2Fixture* CreateFixtureChecked(b2Body& body, const b2FixtureDef& definition)
{
    if (body.GetWorld()->IsLocked() || definition.shape == nullptr)
        return nullptr;
    b2FixtureDef weightless = definition;
    weightless.density = 0.0f;
    b2Fixture* fixture = body.CreateFixture(&weightless);
    if (fixture != nullptr && definition.isSensor && !HadSensorFixture(body.GetWorld()))
        s_WorldsWithSensors.push_back(body.GetWorld());
    // The library's copy of a chain takes the default radius: the radius is put back and
    // the broad-phase boxes recomputed with it.
    if (fixture != nullptr && definition.shape->GetType() == b2Shape::e_chain && fixture->GetShape()->m_radius != definition.shape->m_radius)
    {
        fixture->GetShape()->m_radius = definition.shape->m_radius;
        body.SetTransform(body.GetPosition(), body.GetAngle());
    }
    return fixture;
}

bool DestroyFixtureChecked(b2Body& body, b2Fixture* fixture)
{
    if (body.GetWorld()->IsLocked() || fixture == nullptr)
        return false;
    if (b2DestructionListener* observer = FixtureObserverOf(body.GetWorld()))
        observer->SayGoodbye(fixture);
    body.DestroyFixture(fixture);
    return true;
}

bool SetBodyTransformChecked(b2Body& body, const b2Vec2& position, float angle)
{
    if (body.GetWorld()->IsLocked() || !IsFinitePoint(position) || !std::isfinite(angle))
        return false;
    body.SetTransform(position, angle);
    return true;
}

namespace
{
// A shape's mass, its centroid and its inertia about the centroid, in double.
struct ShapeMass
{
    double mass = 0;
    double centreX = 0;
    double centreY = 0;
    double inertia = 0;
};

// The polar moment of the triangle (0, a, b) about 0 per unit density.
double TriangleInertiaAboutOrigin(double ax, double ay, double bx, double by)
{
    const double cross = ax * by - ay * bx;
    return cross / 12.0 * (ax * ax + ax * bx + bx * bx + ay * ay + ay * by + by * by);
}

// As the library weighs shapes (circles without a skin, polygons without their radius,
// edges and chains not at all), with the centroid found first and the inertia summed
// about it, so that no large offset is subtracted from a small moment.
ShapeMass WeighShape(const b2Shape& shape, double density)
{
    ShapeMass result;
    if (shape.GetType() == b2Shape::e_circle)
    {
        const b2CircleShape& circle = static_cast<const b2CircleShape&>(shape);
        const double radius = circle.m_radius;
        result.mass = density * b2_pi * radius * radius;
        result.centreX = circle.m_p.x;
        result.centreY = circle.m_p.y;
        result.inertia = result.mass * 0.5 * radius * radius;
        return result;
    }
    if (shape.GetType() != b2Shape::e_polygon)
        return result;
    const b2PolygonShape& polygon = static_cast<const b2PolygonShape&>(shape);
    const int count = polygon.m_count;
    const double originX = polygon.m_vertices[0].x;
    const double originY = polygon.m_vertices[0].y;
    double area = 0;
    double sumX = 0;
    double sumY = 0;
    for (int i = 1; i + 1 < count; ++i)
    {
        const double ax = polygon.m_vertices[i].x - originX, ay = polygon.m_vertices[i].y - originY;
        const double bx = polygon.m_vertices[i + 1].x - originX, by = polygon.m_vertices[i + 1].y - originY;
        const double triangle = 0.5 * (ax * by - ay * bx);
        area += triangle;
        sumX += triangle * (ax + bx) / 3.0;
        sumY += triangle * (ay + by) / 3.0;
    }
    if (!(area > 0))
        return result;
    const double localX = sumX / area, localY = sumY / area;
    double inertia = 0;
    for (int i = 0; i < count; ++i)
    {
        const b2Vec2& a = polygon.m_vertices[i];
        const b2Vec2& b = polygon.m_vertices[i + 1 < count ? i + 1 : 0];
        inertia += TriangleInertiaAboutOrigin(a.x - originX - localX, a.y - originY - localY, b.x - originX - localX, b.y - originY - localY);
    }
    result.mass = density * area;
    result.centreX = originX + localX;
    result.centreY = originY + localY;
    result.inertia = density * std::max(inertia, 0.0);
    return result;
}
} // namespace

float FixtureShapeArea(const b2Fixture& fixture, b2Vec2& centre)
{
    const ShapeMass weighed = WeighShape(*fixture.GetShape(), 1.0);
    centre.Set(static_cast<float>(weighed.centreX), static_cast<float>(weighed.centreY));
    return static_cast<float>(weighed.mass);
}

float ApplyBodyMass(b2Body& body, const BodyMassRule& rule)
{
    if (body.GetType() != b2_dynamicBody || body.GetWorld()->IsLocked())
        return rule.mass;
    double summedMass = 0;
    double weightedX = 0;
    double weightedY = 0;
    // Each shape's mass with its centroid and inertia about it, for the second pass.
    std::vector<ShapeMass> shapes;
    for (b2Fixture* fixture = body.GetFixtureList(); fixture != nullptr; fixture = fixture->GetNext())
    {
        if (fixture->IsSensor())
            continue;
        const float density = rule.densityOf != nullptr ? rule.densityOf(*fixture) : 1.0f;
        if (!(density > 0.0f) || !std::isfinite(density))
            continue;
        const ShapeMass weighed = WeighShape(*fixture->GetShape(), density);
        if (!(weighed.mass > 0))
            continue;
        summedMass += weighed.mass;
        weightedX += weighed.mass * weighed.centreX;
        weightedY += weighed.mass * weighed.centreY;
        shapes.push_back(weighed);
    }
    double centreX = 0;
    double centreY = 0;
    double inertiaAboutCentre = 0;
    if (summedMass > 0)
    {
        centreX = weightedX / summedMass;
        centreY = weightedY / summedMass;
        for (const ShapeMass& shape : shapes)
        {
            const double dx = shape.centreX - centreX, dy = shape.centreY - centreY;
            inertiaAboutCentre += shape.inertia + shape.mass * (dx * dx + dy * dy);
        }
    }
    const bool shapesGiveMass = summedMass > 0 && std::isfinite(summedMass);
    const float shapesMass = shapesGiveMass ? static_cast<float>(summedMass) : 1.0f;

    float mass = rule.mass;
    if (rule.useAutoMass)
        mass = std::clamp(shapesMass, 0.0001f, 1000000.0f);
    // NaN and out-of-range values never reach the library.
    if (!(mass >= 0.0001f))
        mass = 0.0001f;
    mass = std::min(mass, 1000000.0f);

    double inertia = 0;
    if (!body.IsFixedRotation())
    {
        if (shapesGiveMass)
            inertia = std::max(inertiaAboutCentre, double(kLibraryEpsilon)) * (double(mass) / summedMass);
        else
            inertia = 1.0;
        if (!std::isfinite(inertia) || !(inertia > 0))
            inertia = 1.0;
    }

    b2MassData data;
    data.mass = mass;
    data.center = shapesGiveMass ? b2Vec2(static_cast<float>(centreX), static_cast<float>(centreY)) : b2Vec2(0, 0);
    if (!IsFinitePoint(data.center))
        data.center.SetZero();
    // The library takes the inertia about the body origin and subtracts, in float, the
    // mass times the squared centre again; what it keeps must stay above 0.
    const float offset = mass * b2Dot(data.center, data.center);
    data.I = inertia > 0 ? static_cast<float>(inertia + double(mass) * (double(data.center.x) * data.center.x + double(data.center.y) * data.center.y)) : 0.0f;
    for (int guard = 0; inertia > 0 && !(data.I - offset > 0.0f) && guard < 64; ++guard)
        data.I = std::nextafter(data.I, FLT_MAX);
    // A centre so far out that no float inertia survives the subtraction: the body does
    // not turn rather than reach the assertion.
    if (!(data.I - offset > 0.0f) || !std::isfinite(data.I))
        data.I = 0.0f;
    body.SetMassData(&data);
    return mass;
}
