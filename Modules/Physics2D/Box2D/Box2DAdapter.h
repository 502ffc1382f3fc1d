#pragma once
// The one place that calls the 2D rigid-body library. Everything handed to it is checked
// here first, so that degenerate input never reaches one of the library's assertions:
// polygons are tested for convexity and size before they are set, chain vertices are
// kept apart, and nothing changes fixtures or transforms while a world is stepping.
//
// Where the library lacks a feature the engine needs, the adapter builds the nearest form
// from what it has: a capsule is two circles and the box between them; an edge chain is
// two one-sided chains of opposite winding; a body's mass follows the engine's rule and
// is set with SetMassData.

#include <cstdint>

#include <box2d/b2_block_allocator.h>
#include <box2d/b2_body.h>
#include <box2d/b2_chain_shape.h>
#include <box2d/b2_circle_shape.h>
#include <box2d/b2_contact.h>
#include <box2d/b2_fixture.h>
#include <box2d/b2_polygon_shape.h>
#include <box2d/b2_world.h>

// The process-wide solver values the 2D settings write. Of these the library reads the
// contact offset (the skin radius of polygon and chain shapes) and the velocity threshold
// (the restitution threshold of every fixture); its per-step translation and rotation
// caps are compiled into it.
struct Physics2DSolverTuning
{
    float defaultContactOffset = 0.01f;
    float velocityThreshold = 1.0f;
    float maxLinearCorrection = 0.2f;
    float maxAngularCorrection = 0.13962634f;
    float maxTranslationSpeed = 100.0f;
    float maxTranslationSpeedSquared = 10000.0f;
    float maxRotationSpeed = 6.2831855f;
    float maxRotationSpeedSquared = 39.47842f;
    float baumgarteScale = 0.2f;
    float baumgarteTimeOfImpactScale = 0.75f;
    float timeToSleep = 0.5f;
    float linearSleepTolerance = 0.01f;
    float angularSleepTolerance = 0.034906585f;
};

Physics2DSolverTuning& GetPhysics2DSolverTuning();
// The skin radius of the polygon and chain shapes the colliders make.
inline float GetPhysics2DSkinRadius() { return GetPhysics2DSolverTuning().defaultContactOffset; }

// A world and its static ground body at the origin; the world owns the body.
struct Box2DWorldPair
{
    b2World* world = nullptr;
    b2Body* ground = nullptr;
};
Box2DWorldPair CreateBox2DWorld(float gravityX, float gravityY);
void DestroyBox2DWorld(Box2DWorldPair& pair);
// No world, or only the ground body and it has neither fixtures nor joints.
bool IsBox2DWorldEmpty(const Box2DWorldPair& pair);

// Angle about Z of a rotation quaternion, in radians, taken with w made non-negative.
float AngleOfRotation2D(float z, float w);

// Convexity and size test that mirrors the library's polygon preconditions: 3 to 8
// points, welded by the squared distance weldTolerance, a hull of at least 3 points with
// edges longer than the library's epsilon, and an area, summed in float over a fan from
// the first hull point as the library sums it, finite and clear of the library's epsilon.
bool IsValidConvexPolygon(const b2Vec2* points, int count, float weldTolerance);
// Sets the polygon from the points when IsValidConvexPolygon holds with the library's own
// weld distance; false (the shape untouched) otherwise.
bool SetPolygonShapeChecked(b2PolygonShape& shape, const b2Vec2* points, int count);

// Squared distance two neighbouring chain vertices must exceed.
inline constexpr float kChainVertexSeparationSquared = b2_linearSlop * b2_linearSlop;
// An open chain or closed loop, two-sided: the library's chain edges collide on one side
// only, so the pair carries the vertices in both windings. False when fewer than 2 points
// (3 for a loop) or two neighbours lie too close; the shapes are then left empty.
struct ChainShapePair
{
    b2ChainShape forward;
    b2ChainShape backward;
};
bool BuildChainShapes(ChainShapePair& chains, const b2Vec2* points, int count, bool loop, float radius);

// A capsule of two centres and a radius: the two end circles and, when the centres are far
// enough apart to make one, the box between them.
struct CapsuleShapeSet
{
    b2CircleShape ends[2];
    b2PolygonShape middle;
    bool hasMiddle = false;
};
bool BuildCapsuleShapes(CapsuleShapeSet& shapes, const b2Vec2& centre0, const b2Vec2& centre1, float radius);

// What FitShapeToLibrary made of a shape.
enum class ShapeFit
{
    kUnchanged,
    kMerged,  // polygon vertices closer than the slop merged; the shape is usable
    kTooThin, // thinner than the slop, or too few vertices left: to be left out
};
// Brings a shape to geometry the library's solver settles in bounded time: its time of
// impact pass can stall on pieces thinner than its linear slop and on edges shorter than it.
// A polygon or a closed chain must be at least the slop wide; a polygon vertex closer than
// the slop to the one kept before it is merged into it (the library keeps chain vertices
// apart itself). Circles and open chains are left as they are.
ShapeFit FitShapeToLibrary(b2Shape& shape);

// Fixture creation and destruction refused while the world steps (returns null / false).
// Fixtures are made with density 0 whatever the definition says: the library's own mass
// pass works in float and asserts when a small or far shape rounds its inertia to 0, so
// it never weighs a fixture; ApplyBodyMass does.
b2Fixture* CreateFixtureChecked(b2Body& body, const b2FixtureDef& definition);
bool DestroyFixtureChecked(b2Body& body, b2Fixture* fixture);
bool SetBodyTransformChecked(b2Body& body, const b2Vec2& position, float angle);

// The engine's body mass rule. Static and kinematic bodies have no mass. A dynamic body
// sums the mass of its solid fixtures with density; the body's mass is `mass` (or, with
// auto mass, the sum clamped to [0.0001, 1000000]); its rotational inertia is the summed
// inertia about the centre scaled by mass / summed mass, at least 1.1920929e-7, or 1 when
// the shapes give none; with fixed rotation it is 0. Returns the summed mass (1 when
// there was none) for the auto-mass caller to store.
// The shapes are weighed in double and the inertia handed over is kept above 0 as the
// library computes it back, so no shape, however small or far from the body origin,
// reaches the library's assertion.
// The density of each fixture comes from `densityOf` (1 for every fixture without one).
using FixtureDensityFunction = float (*)(const b2Fixture& fixture);
struct BodyMassRule
{
    float mass = 1.0f;
    bool useAutoMass = false;
    FixtureDensityFunction densityOf = nullptr;
};
float ApplyBodyMass(b2Body& body, const BodyMassRule& rule);
// The area of a fixture's shape and its centre in body space, as the mass rule weighs it:
// edges and chains have none.
float FixtureShapeArea(const b2Fixture& fixture, b2Vec2& centre);

// Brings a contact up to date between steps, as the step's collide phase does (the library
// keeps that update to itself): touching is tested again and the listener hears begin and
// end. The world must not be stepping.
void UpdateContactOutsideStep(b2Contact& contact, b2ContactListener* listener);
// The refresh after solving that the library's step leaves out: every enabled contact with
// a sensor fixture and an awake non-static body, in the world's contact list order, so that
// a trigger entered in this step is reported in this step. A contact whose touching state
// the fixtures' bounds already settle (inside a polygon sensor, or apart) is left as it is.
// A world in which CreateFixtureChecked never made a sensor fixture is not walked.
void RefreshSensorContacts(b2World& world, b2ContactListener* listener);

// Contacts the library's own pair search refuses (no dynamic body), made and destroyed
// from the allocator given, outside the world's contact list; null when the two shapes
// have no contact type. Such a contact is updated with UpdateContactOutsideStep.
b2Contact* CreateContactOutsideWorld(b2Fixture& fixtureA, int32 childA, b2Fixture& fixtureB, int32 childB, b2BlockAllocator& allocator);
void DestroyContactOutsideWorld(b2Contact& contact, b2BlockAllocator& allocator);
// Told of every fixture of the world about to be destroyed, whether one at a time
// (DestroyFixtureChecked) or with its body; installed as the world's destruction listener.
void SetFixtureDestructionObserver(b2World& world, b2DestructionListener* observer);

inline uintptr_t BodyUserPointer(const b2Body& body) { return const_cast<b2Body&>(body).GetUserData().pointer; }
inline uintptr_t FixtureUserPointer(const b2Fixture& fixture) { return const_cast<b2Fixture&>(fixture).GetUserData().pointer; }
