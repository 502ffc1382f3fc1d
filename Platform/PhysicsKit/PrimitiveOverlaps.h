#pragma once
// Exact overlap tests between spheres, capsules and boxes, in double precision. The
// simulation's shapes keep a collision margin that rounds a box's edges and corners;
// queries decide on the shapes as given: the closest point on a box, the distance between
// a capsule's segment and the other shape.

namespace PhysicsKit
{
// A sphere, capsule or box placed in the world. A sphere is a capsule of no length.
struct PlacedPrimitive
{
    enum Kind
    {
        kRounded, // the points within `radius` of the segment centre ± halfLength · axes[0]
        kBox,     // centre + Σ t_i · axes[i], |t_i| ≤ halfExtents[i]
    };
    Kind kind = kRounded;
    double centre[3] = {0, 0, 0};
    // The shape's own axes in the world, unit and at right angles.
    double axes[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    double halfExtents[3] = {0, 0, 0};
    double radius = 0;
    double halfLength = 0;
};

// Whether the two shapes share a point (touching counts).
bool PrimitivesOverlap(const PlacedPrimitive& a, const PlacedPrimitive& b);
} // namespace PhysicsKit
