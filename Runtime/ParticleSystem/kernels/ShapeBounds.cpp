// The box the shape module's new particles start in, grown by how far their start
// directions carry them over the travel range (S0, S1).

#include <algorithm>
#include <cmath>

#include "Runtime/Math/Quaternion.h"
#include "Runtime/ParticleSystem/OrbitalVelocity.h"
#include "Runtime/ParticleSystem/ShapeModule.h"
#include "Runtime/ParticleSystem/kernels/ShapeKernels.h"

namespace
{
// An axis-aligned box that serves both for points and for direction vectors. A box with min above
// max holds nothing.
struct ShapeBox
{
    Vector3f min;
    Vector3f max;
};

// The box of the eight corners mapped by f.
template<typename Map>
ShapeBox MapCorners(const ShapeBox& box, Map&& map)
{
    // Begins inside out, so the first corner replaces both limits whatever its sign.
    ShapeBox out{Vector3f(INFINITY, INFINITY, INFINITY), Vector3f(-INFINITY, -INFINITY, -INFINITY)};
    for (int corner = 0; corner < 8; ++corner)
    {
        // Bits 0, 1 and 2 of the corner number choose max over min for x, y and z: corner 5
        // (binary 101) is (max x, min y, max z).
        const Vector3f p((corner & 1) ? box.max.x : box.min.x, (corner & 2) ? box.max.y : box.min.y, (corner & 4) ? box.max.z : box.min.z);
        const Vector3f q = map(p);
        for (int axis = 0; axis < 3; ++axis)
        {
            out.min[axis] = std::min(out.min[axis], q[axis]);
            out.max[axis] = std::max(out.max[axis], q[axis]);
        }
    }
    return out;
}
} // namespace

// Builds the shape's own box, places it with the module's scale, rotation and offset and then the
// system's scale, and last grows it by the turned start directions. On false the bounds and the
// range are left as the caller passed them. On true s0 and s1 may have been changed as well, so
// read them again after the call.
bool ShapeModule::CalculateBounds(Vector3f& boundsMin, Vector3f& boundsMax, const Vector3f& shapeScale, float& s0, float& s1) const
{
    const float r = radius.value;
    const float d = donutRadius;
    // Degrees to radians: 30 becomes about 0.5236, whose sine of 0.5 widens both the cone volume
    // and the cone's directions below.
    const float a = angle * 0.017453292f;
    struct
    {
        float sine, cosine;
    } trig = {};
    {
        four::float4 sine, cosine;
        SinCos4(four::Splat(a), sine, cosine);
        trig.sine = four::Lane(sine, 0);
        trig.cosine = four::Lane(cosine, 0);
    }
    ShapeBox box;
    switch (type)
    {
        case kShapeSphere:
            box = {Vector3f(-r, -r, -r), Vector3f(r, r, r)};
            break;
        case kShapeHemisphere:
            box = {Vector3f(-r, -r, 0.0f), Vector3f(r, r, r)};
            break;
        case kShapeCone:
            box = {Vector3f(-r, -r, -0.0f), Vector3f(r, r, 0.0f)};
            break;
        case kShapeConeVolume:
        {
            // The side leans out by the angle over the slant length. With r = 1, length = 5 and 30
            // degrees the far end has radius 1 + 2.5 = 3.5 and lies at z = 4.33.
            const float b = r + length * trig.sine;
            box = {Vector3f(-b, -b, -0.0f), Vector3f(b, b, length * trig.cosine)};
            break;
        }
        case kShapeCircle:
            // The flat circle gets 0.1 of depth to either side.
            box = {Vector3f(-r, -r, -0.1f), Vector3f(r, r, 0.1f)};
            break;
        case kShapeSingleSidedEdge:
            box = {Vector3f(-r, -0.1f, -0.1f), Vector3f(r, 0.1f, 0.1f)};
            break;
        case kShapeDonut:
            // The tube of radius d runs round a ring of radius r: r = 1 and d = 0.2 reach 1.2 in x
            // and y but 0.2 in z.
            box = {Vector3f(-(r + d), -(r + d), -d), Vector3f(r + d, r + d, d)};
            break;
        case kShapeBox:
        case kShapeBoxSurface:
        case kShapeBoxEdge:
            // A unit cube about the origin; m_Scale gives it its real size when the corners are
            // placed.
            box = {Vector3f(-0.5f, -0.5f, -0.5f), Vector3f(0.5f, 0.5f, 0.5f)};
            break;
        case kShapeRectangle:
            box = {Vector3f(-0.5f, -0.5f, -0.0f), Vector3f(0.5f, 0.5f, 0.0f)};
            break;
        default:
            // Mesh sources span the extent cached when they were resolved (zero before);
            // obsolete types keep the caller's box.
            if (!IsMeshSource(type))
                return false;
            box = {m_CachedBoundsCenter - m_CachedBoundsExtent, m_CachedBoundsCenter + m_CachedBoundsExtent};
            break;
    }

    const four::float4 q4 = shape_emission::ComputeShapeRotation(*this);
    Quaternionf q(four::Lane(q4, 0), four::Lane(q4, 1), four::Lane(q4, 2), four::Lane(q4, 3));
    const float squared = q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w;
    // Dividing by the length takes out the error of the approximate sine and cosine. A squared
    // length too small to divide by, or NaN, falls to the identity rotation.
    if (squared > 1e-30f)
    {
        // Hides the length used for the cone volume's box above.
        const float length = std::sqrt(squared);
        q = Quaternionf(q.x / length, q.y / length, q.z / length, q.w / length);
    }
    else
        q = Quaternionf(0.0f, 0.0f, 0.0f, 1.0f);

    // Scale, then rotation, then offset, in the order ComputeShapeMatrix applies them. Since box
    // corners are turned and not the shape itself, the result encloses the shape but can be loose:
    // a sphere of radius 1 turned by 45 degrees about z gets about 1.41 in x and y.
    ShapeBox placed = MapCorners(box, [&](const Vector3f& p) {
        return RotateVectorByQuat(q, Vector3f(p.x * m_Scale.x, p.y * m_Scale.y, p.z * m_Scale.z)) + m_Position;
    });
    for (int axis = 0; axis < 3; ++axis)
    {
        // The system's scale acts along the axes after the rotation and also on the offset, so it
        // can't be folded into m_Scale above.
        placed.min[axis] *= shapeScale[axis];
        placed.max[axis] *= shapeScale[axis];
    }

    const ShapeBox all{Vector3f(-1, -1, -1), Vector3f(1, 1, 1)};
    // The box round the directions of a cone about +z: at 30 degrees x and y stay within 0.5 and z
    // runs from 0 to 1.
    const ShapeBox cone{Vector3f(-trig.sine, -trig.sine, 0.0f), Vector3f(trig.sine, trig.sine, 1.0f)};
    const ShapeBox forward{Vector3f(0, 0, 0), Vector3f(0, 0, 1)};
    const ShapeBox empty{Vector3f(INFINITY, INFINITY, INFINITY), Vector3f(-INFINITY, -INFINITY, -INFINITY)};
    ShapeBox directions = all;
    if (randomDirectionAmount > 0.0f)
    {
        // With random directions mixed in, a type other than the two cones named here may send
        // particles anywhere, so its whole direction cube is taken.
        directions = type == kShapeCone ? cone : (type == kShapeConeRim ? empty : all);
        if (type != kShapeCone && type != kShapeConeRim)
        {
            // The direction cube is symmetric, so the sign of the travel no longer matters. The
            // caller sees the changed values.
            s0 = std::fabs(s0);
            s1 = std::fabs(s1);
        }
    }
    else
    {
        switch (type)
        {
            case kShapeHemisphere:
                directions = {Vector3f(-1, -1, 0), Vector3f(1, 1, 1)};
                break;
            case kShapeCone:
            case kShapeConeVolume:
                directions = cone;
                break;
            case kShapeBox:
            case kShapeBoxSurface:
            case kShapeBoxEdge:
            case kShapeRectangle:
            case kShapeSprite:
            case kShapeSpriteRenderer:
                directions = forward;
                break;
            case kShapeSingleSidedEdge:
                directions = {Vector3f(0, 0, 0), Vector3f(0, 1, 0)};
                break;
            case kShapeSphere:
            case kShapeMesh:
            case kShapeCircle:
            case kShapeMeshRenderer:
            case kShapeSkinnedMeshRenderer:
            case kShapeDonut:
                directions = all;
                break;
            default:
                directions = empty;
                break;
        }
    }
    // Directions are turned but neither moved nor scaled, since an offset has no meaning for them.
    const ShapeBox turned = MapCorners(directions, [&](const Vector3f& p) { return RotateVectorByQuat(q, p); });
    for (int axis = 0; axis < 3; ++axis)
    {
        // Each side moves outwards or stays, so the start box is always kept. A side at -1 with s1
        // = 5 goes to -6 where the directions reach -1, and stays at -1 where they reach 0.
        float low = std::min(placed.min[axis], placed.min[axis] + s1 * turned.min[axis]);
        float high = std::max(placed.max[axis], placed.max[axis] + s1 * turned.max[axis]);
        // Also takes in the directions times s0, measured from the origin and not from the start
        // box. Both ends are tried because a negative s0 swaps them: s0 = -2 on the range 0 to 1
        // gives -2 to 0.
        low = std::min(low, std::min(s0 * turned.min[axis], s0 * turned.max[axis]));
        high = std::max(high, std::max(s0 * turned.min[axis], s0 * turned.max[axis]));
        boundsMin[axis] = low;
        boundsMax[axis] = high;
    }
    return true;
}
