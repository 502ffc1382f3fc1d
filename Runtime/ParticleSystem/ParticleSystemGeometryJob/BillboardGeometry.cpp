/*
 * Turns particles into quads that face the camera, follow the velocity, stretch or lie flat, and
 * writes their vertices into the caller's buffer. SelectBillboardKind picks the shape,
 * BillboardNeedsGeneralForm says whether the pivot path is needed, and GenerateBillboardGeometry
 * takes both answers. It works out the per-system values once in a BillboardSetup, then runs the
 * matching WriteBlocks instantiation. For a particle, WriteBlocks limits the size, gets four
 * corners from ComputeCorners and adds normals, UVs and colour. With custom streams it also
 * patches a per-particle record and copies it into the vertices.
 */
#include "Runtime/ParticleSystem/ParticleSystemGeometryJob/BillboardGeometry.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Runtime/Math/FloatEstimates.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/ParticleSystem/ParticleSystemGeometryJob/ParticleCustomStreamRecords.h"
#include "Runtime/ParticleSystem/ParticleSystemGeometryJob/ParticleGeometryParameters.h"
#include "Runtime/ParticleSystem/ParticleSystemModuleSet.h"
#include "Runtime/ParticleSystem/ParticleSystemParticles.h"
#include "Runtime/ParticleSystem/ParticleSystemRenderer.h"

namespace
{
constexpr float kTurnsPerRadian = 0.15915494f;

// Columns 0 to 2 hold the matrix's axes and column 3 its translation.
Vector3f BillboardColumn(const Matrix4x4f& m, int column) { return Vector3f(m.Get(0, column), m.Get(1, column), m.Get(2, column)); }

// Applies the linear part alone, which suits directions and velocities. A position also needs
// column 3 added, as WriteBlocks does for the centre.
Vector3f Apply3x3(const Matrix4x4f& m, const Vector3f& v)
{
    return BillboardColumn(m, 0) * v.x + BillboardColumn(m, 1) * v.y + BillboardColumn(m, 2) * v.z;
}


// Normalised with the refined inverse square-root estimate; the fallback below the
// squared-length threshold.
Vector3f NormalizeOr(const Vector3f& v, const Vector3f& fallback)
{
    // The comparison is false for a NaN length too, so such a vector also gives the fallback.
    const float length2 = SqrMagnitude(v);
    return length2 > 1e-30f ? v * InvSqrtRefined(length2) : fallback;
}

// Adds 2^23 with the sign of x. Floats of that size are 1 apart, so the sum itself is rounded to
// an integer, and taking 2^23 away leaves the rounded x: 0.3 gives 0 and -0.7 gives -1. This holds
// for magnitudes below 2^23. The volatile store keeps the compiler from simplifying x + s - s back
// to x.
float RoundToNearest(float x)
{
    const float s = std::copysign(8388608.0f, x);
    volatile float shifted = x + s;
    return shifted - s;
}

// sin(2 pi x) on [-0.25, 0.25].
float TurnPolynomial(float x)
{
    // The polynomial drifts away from the sine outside a quarter turn, which is why SinCosTurns
    // folds its argument first.
    const float z = x * x;
    return x * (6.283185f + z * (-41.34166f + z * (81.60182f + z * (-76.56862f + z * 39.657032f))));
}

// The distance from turns to the nearest whole turn lies between 0 and 0.5, so 0.25 minus that
// distance stays within TurnPolynomial's range and yields the cosine. The sine is the cosine of
// the angle less a quarter turn. For turns = 0.25 the cosine's argument is 0, giving 0, and the
// sine's is 0.25, giving about 1.
void SinCosTurns(float turns, float& sine, float& cosine)
{
    cosine = TurnPolynomial(0.25f - std::fabs(turns - RoundToNearest(turns)));
    const float shifted = turns - 0.25f;
    sine = TurnPolynomial(0.25f - std::fabs(shifted - RoundToNearest(shifted)));
}

// The arctangent polynomial of the camera roll angle.
float AngleFromCosine(float d)
{
    // Rounding can leave the dot product of two unit vectors just outside -1 to 1, which would
    // make the square root below NaN.
    d = std::clamp(d, -1.0f, 1.0f);
    // This is the tangent of the angle. At d = 0 the division gives infinity, whose reciprocal
    // below is 0, and the result is half pi.
    const float g = std::sqrt(1.0f - d * d) / d;
    const float magnitude = std::fabs(g);
    // Tangents above 1 go into the polynomial as reciprocals, and the result is then taken from
    // half pi. For d = 0.5 the tangent is 1.732, z is 0.577, a is about 0.524 and the final angle
    // about 1.047.
    const bool inverted = magnitude > 1.0f;
    const float z = inverted ? 1.0f / magnitude : magnitude;
    const float z2 = z * z;
    float a = z * (0.99999946f + z2 * (-0.3332646f + z2 * (0.19881524f + z2 * (-0.13487266f + z2 * (0.08387136f + z2 * (-0.037013143f + z2 * 0.007862508f))))));
    if (inverted)
        a = 1.5707964f - a;
    // A negative cosine means an angle past a quarter turn, so the angle is mirrored: d = -1 gives
    // 0 first and pi here.
    if (std::signbit(d))
        a = 3.1415927f - a;
    return a;
}

} // namespace

// Returns the signed angle in radians between the world up, flattened across the view direction,
// and the camera's own up. The double cross product is the same for forward and its negation, so
// the sign rests on front, which comes from q.
float ComputeCameraRollAngle(const Quaternionf& q, const Vector3f& forward)
{
    const Vector3f g = Cross(forward, Cross(Vector3f(0.0f, 1.0f, 0.0f), forward));
    const float length2 = SqrMagnitude(g);
    // Looking straight along the world up: no roll.
    if (!(length2 > 1e-30f))
        return 0.0f;
    const Vector3f n = g / std::sqrt(length2);
    const Vector3f up = RotateVectorByQuat(q, Vector3f(0.0f, 1.0f, 0.0f));
    const Vector3f front = RotateVectorByQuat(q, Vector3f(0.0f, 0.0f, 1.0f));
    float angle = AngleFromCosine(Dot(n, up));
    if (Dot(front, Cross(n, up)) < 0.0f)
        angle = -angle;
    return angle;
}

namespace
{

// o1 and o2 are two directions in the quad's plane. WriteBlocks takes the face normal from their
// cross product and bends the corner normals towards o1, o2, -o1 and -o2 in corner order, so each
// branch of ComputeCorners has to fill them.
struct Corners
{
    Vector3f c[4];
    Vector3f o1, o2;
};

// Corner offsets (+-hx + px, +-hy + py, pz) of the corner table.
constexpr float kCornerSignX[4] = {-1.0f, 1.0f, 1.0f, -1.0f};
// The order runs top left, top right, bottom right, bottom left. BaseUVs and the two frame
// functions list their UVs the same way, so one index serves both corner and UV.
constexpr float kCornerSignY[4] = {1.0f, 1.0f, -1.0f, -1.0f};

struct SheetUVs
{
    float uv[4][2];
    float next[4][4]; // u, v, blend, frame
};

// Has to run before ComputeSheetUVs, which overwrites a UV set only when its channel bit is on. A
// set it skips keeps these full-quad values.
void BaseUVs(SheetUVs& uvs)
{
    static const float kBase[4][2] = {{0.0f, 1.0f}, {1.0f, 1.0f}, {1.0f, 0.0f}, {0.0f, 0.0f}};
    for (int c = 0; c < 4; ++c)
    {
        uvs.uv[c][0] = kBase[c][0];
        uvs.uv[c][1] = kBase[c][1];
        uvs.next[c][0] = kBase[c][0];
        uvs.next[c][1] = kBase[c][1];
        uvs.next[c][2] = 0.0f;
        uvs.next[c][3] = 0.0f;
    }
}

// Rows count from the top of the texture while v grows upwards. Frame 5 of a 4 by 2 grid is row 1,
// column 1, so u runs from 0.25 to 0.5 and v from 0 to 0.5. The frame is not wrapped here: frame 8
// of that grid gives row 2 and v from -0.5 to 0, which a repeating texture reads as the top row.
void GridFrameUVs(float frame, int tilesX, int tilesY, float out[4][2])
{
    const float tx = float(tilesX), ty = float(tilesY);
    const float invX = ReciprocalRefined(tx), invY = ReciprocalRefined(ty);
    const float row = std::floor(frame / tx);
    const float ul = (frame - tx * row) * invX;
    const float vb = 1.0f - (row + 1.0f) * invY;
    out[0][0] = ul, out[0][1] = vb + invY;
    out[1][0] = ul + invX, out[1][1] = vb + invY;
    out[2][0] = ul + invX, out[2][1] = vb;
    out[3][0] = ul, out[3][1] = vb;
}

// A sprite rectangle's corner UVs in corner order: (umin, vmax), (umax, vmax), (umax, vmin), (umin, vmin).
void SpriteFrameUVs(const SpriteFrame& frame, float out[4][2])
{
    out[0][0] = frame.uvMin.x, out[0][1] = frame.uvMax.y;
    out[1][0] = frame.uvMax.x, out[1][1] = frame.uvMax.y;
    out[2][0] = frame.uvMax.x, out[2][1] = frame.uvMin.y;
    out[3][0] = frame.uvMin.x, out[3][1] = frame.uvMin.y;
}

// frames is a fractional sheet position. For 2.75 the first UV set shows frame 2, and the second
// shows frame 3 with a blend of 0.75 and the raw 2.75 beside it. sprites is either null, which
// selects the grid, or a table with at least one entry.
void ComputeSheetUVs(const ParticleGeometryParameters& parameters, const SpriteFrame* sprites, size_t spriteCount, float frames,
                     bool customStreams, SheetUVs& uvs)
{
    const uint32_t mask = parameters.GetUVChannelMask();
    const float n = std::floor(frames);
    // Sprite frames past the table's end read its last entry; the next frame wraps to the first.
    auto sprite = [&](float index) -> const SpriteFrame& {
        const size_t last = spriteCount - 1;
        // The comparisons are made in float before the cast, so a negative or NaN index takes the
        // first entry and is not converted to size_t, which would be undefined.
        return index > 0.0f ? sprites[index < float(last) ? size_t(index) : last] : sprites[0];
    };
    if ((mask & 1u) != 0)
    {
        if (sprites != nullptr)
            SpriteFrameUVs(sprite(n), uvs.uv);
        else
            GridFrameUVs(n, parameters.GetTilesX(), parameters.GetTilesY(), uvs.uv);
    }
    // The fixed vertex layout has room for one UV pair, so the second set is worked out for custom
    // streams alone.
    if (customStreams && (mask & 2u) != 0)
    {
        float next[4][2];
        if (sprites != nullptr)
            SpriteFrameUVs(sprite(n + 1.0f >= float(spriteCount) ? 0.0f : n + 1.0f), next);
        else
            GridFrameUVs(n + 1.0f, parameters.GetTilesX(), parameters.GetTilesY(), next);
        for (int c = 0; c < 4; ++c)
        {
            uvs.next[c][0] = next[c][0];
            uvs.next[c][1] = next[c][1];
            uvs.next[c][2] = frames - n;
            uvs.next[c][3] = frames;
        }
    }
}

// Moves the caller's pointer past the bytes it wrote. A caller that must keep its pointer passes a
// copy, as the record slots do with their local at. Copying with memcpy lets the destination be
// unaligned.
void StoreFloats(uint8_t*& out, const float* values, int count)
{
    std::memcpy(out, values, size_t(count) * 4);
    out += size_t(count) * 4;
}

void StoreVector(uint8_t*& out, const Vector3f& v)
{
    const float values[3] = {v.x, v.y, v.z};
    StoreFloats(out, values, 3);
}

// What the writer needs once per system.
struct BillboardSetup
{
    // These pointers are borrowed from the arguments of GenerateBillboardGeometry and hold for
    // that call.
    const ParticleGeometryParameters* parameters;
    const ParticleRendererSettings* settings;
    const ParticleSystemParticles* particles;
    const ParticleGeometryScratch* scratch;
    Vector3f scale;
    Vector3f viewRight, viewUp, viewForward, cameraPosition;
    Vector3f basisX, basisY, basisZ; // scaled
    Vector3f viewX, viewY, viewZ;    // the view axes scaled
    // Radians added to the z rotation of the particles; stays 0 unless the camera's roll has to be
    // cancelled.
    float roll = 0.0f;
    float shadowBias = 0.0f;
    // Stretched quads.
    Vector3f toCamera[3];
    Vector3f toCameraOffset;
    // Takes a velocity straight from the system's space to camera space, unlike toCamera, which
    // starts from world space.
    Vector3f velocityToCamera[3];
    float length = 0.0f;
    Vector3f cameraVelocity;
    float pivotShiftY = 0.0f, pivotShiftX = 0.0f;
    // Custom streams.
    bool custom = false;
    uint32_t stride = 0;
    // Holds stride bytes per particle, placed by particle index and not by draw order, so a sorted
    // particle still finds its own record.
    uint8_t* records = nullptr;
    ParticleStreamTable table;
    bool writePosition = true, writeNormal = false, writeTangent = false, writeColor = false;
    // The texture sheet's sprite frames in sprite-list mode, else none.
    const SpriteFrame* sprites = nullptr;
    size_t spriteCount = 0;
};

// The sprite frame of a sheet position: floor(frame x count) kept within the table.
const SpriteFrame& SpriteFrameAt(const BillboardSetup& s, float frames)
{
    const float n = std::floor(frames);
    // Relies on spriteCount being at least 1, which holds because the setup leaves sprites null
    // for an empty list and the caller checks that pointer.
    const size_t last = s.spriteCount - 1;
    return n > 0.0f ? s.sprites[n < float(last) ? size_t(n) : last] : s.sprites[0];
}

// Kind and General are template arguments, so the particle loop carries no run-time branch on
// them. hx and hy are half sizes after the limits, rotation is in radians, and pivot is already
// scaled by the particle's size. The stretched branch ignores the pivot argument and uses the
// setup's pivot shifts.
template<int Kind, bool General>
void ComputeCorners(const BillboardSetup& s, const Vector3f& centre, const Vector3f& velocity, const float rotation[3], float hx, float hy,
                    const Vector3f& pivot, Corners& out)
{
    if constexpr (Kind == kBillboardStretched)
    {
        // This is the quad's head in camera space, where the camera is the origin. The cross
        // product below depends on that.
        Vector3f h = s.toCamera[0] * centre.x + s.toCamera[1] * centre.y + s.toCamera[2] * centre.z + s.toCameraOffset;
        const Vector3f vc = s.velocityToCamera[0] * velocity.x + s.velocityToCamera[1] * velocity.y + s.velocityToCamera[2] * velocity.z - s.cameraVelocity;
        const float speed2 = SqrMagnitude(vc);
        float k = s.settings->velocityScale;
        if (speed2 > 1e-30f)
        {
            const float r = InvSqrtEstimate(speed2) * 1.0019569f;
            // vc times r is close to a unit vector, so the second term adds a length that does not
            // depend on speed. With velocityScale 0.1, length 2, hy 0.5 and speed 10, the tail
            // trails the head by 0.1 * 10 + 2 * 1 = 3 units. A particle at rest relative to the
            // camera skips this, as its direction is undefined.
            k = s.settings->velocityScale + s.length * (hy * 2.0f) * r;
            // Moving the head before the tail is derived from it shifts both ends along the
            // velocity together.
            if constexpr (General)
                h = h + vc * (s.pivotShiftY * (hy * 2.0f) * r);
        }
        Vector3f tail = h - vc * k;
        // The product is perpendicular to the plane through the eye, the head and the tail.
        // Dropping its z leaves the sideways direction within the view plane. When the ends
        // coincide or line up with the eye it is zero, and the quad collapses to zero width.
        const Vector3f across = Cross(h, tail);
        Vector3f w = NormalizeOr(Vector3f(across.x, across.y, 0.0f), Vector3f(0.0f, 0.0f, 0.0f)) * hx;
        if constexpr (General)
        {
            h = h + w * s.pivotShiftX;
            tail = tail + w * s.pivotShiftX;
        }
        // The compact form keeps the head at the centre itself.
        Vector3f head = centre;
        if constexpr (General)
            head = s.viewRight * h.x + s.viewUp * h.y + s.viewForward * h.z + s.cameraPosition;
        const Vector3f tailWorld = s.viewRight * tail.x + s.viewUp * tail.y + s.viewForward * tail.z + s.cameraPosition;
        const Vector3f width = s.viewX * w.x + s.viewY * w.y;
        // Corners 0 and 3 sit at the head and 1 and 2 at the tail, so without a flip u runs from 0
        // at the head to 1 at the tail.
        out.c[0] = head + width;
        out.c[1] = tailWorld + width;
        out.c[2] = tailWorld - width;
        out.c[3] = head - width;
        out.o1 = width;
        out.o2 = tailWorld - head;
    }
    else if constexpr (Kind == kBillboardHorizontal || Kind == kBillboardVertical)
    {
        const float theta = rotation[2];
        float sinPhi, cosPhi;
        // The quad is built from its two diagonals, hence the eighth of a turn added to the
        // rotation. Corners 0 and 2 are the two ends of one diagonal, 1 and 3 of the other. At
        // rotation 0 both factors are about 0.7071, so the lengths of firstAxis and secondAxis
        // also decide the quad's size.
        SinCosTurns((theta + 0.7853982f) * kTurnsPerRadian, sinPhi, cosPhi);
        const Vector3f& a = s.parameters->firstAxis;
        const Vector3f& b = s.parameters->secondAxis;
        const Vector3f o1 = a * (hx * cosPhi) + b * (hy * sinPhi);
        const Vector3f o2 = b * (hy * cosPhi) - a * (hx * sinPhi);
        const Vector3f w1 = s.viewX * o1.x + s.viewY * o1.y + s.viewZ * o1.z;
        const Vector3f w2 = s.viewX * o2.x + s.viewY * o2.y + s.viewZ * o2.z;
        Vector3f shift(0.0f, 0.0f, 0.0f);
        if constexpr (General)
        {
            float sinT, cosT;
            SinCosTurns(theta * kTurnsPerRadian, sinT, cosT);
            // The pivot turns with the quad. The horizontal kind turns it about the view's x axis,
            // mixing y and z, and the vertical kind about the view's z axis, mixing x and y.
            if constexpr (Kind == kBillboardHorizontal)
                shift = s.viewX * pivot.x + s.viewY * (pivot.z * cosT - pivot.y * sinT) + s.viewZ * (pivot.y * cosT + pivot.z * sinT);
            else
                shift = s.viewX * (pivot.x * cosT + pivot.y * sinT) + s.viewY * (pivot.y * cosT - pivot.x * sinT) + s.viewZ * pivot.z;
        }
        const Vector3f c = centre + shift;
        out.c[0] = c + w1;
        out.c[1] = c + w2;
        out.c[2] = c - w1;
        out.c[3] = c - w2;
        out.o1 = w1;
        out.o2 = w2;
    }
    else
    {
        Vector3f bx = s.basisX, by = s.basisY, bz = s.basisZ;
        if constexpr (Kind == kBillboardFacingRoll || Kind == kBillboardFacing3D)
        {
            // n points from the camera to this particle, so the quad faces the eye itself instead
            // of lying parallel to the view plane. The fallbacks keep the axes usable when the
            // particle sits at the camera or in line with viewUp.
            const Vector3f n = NormalizeOr(centre - s.cameraPosition, Vector3f(0.0f, 0.0f, 1.0f));
            const Vector3f x0 = NormalizeOr(Cross(s.viewUp, n), Vector3f(1.0f, 0.0f, 0.0f));
            const Vector3f y0 = Cross(n, x0);
            bx = x0 * s.scale.x;
            by = y0 * s.scale.y;
            bz = n * s.scale.z;
        }
        else if constexpr (Kind == kBillboardVelocityRoll || Kind == kBillboardVelocity3D)
        {
            const Vector3f d = NormalizeOr(velocity, Vector3f(0.0f, 0.0f, 1.0f));
            // (-d.y, d.x, 0) is the local z axis crossed with d, so it is perpendicular to the
            // motion. For movement along local z it is zero, and the world x axis takes over.
            const Vector3f x0 = NormalizeOr(Apply3x3(s.parameters->systemMatrix, Vector3f(-d.y, d.x, 0.0f)), Vector3f(1.0f, 0.0f, 0.0f));
            const Vector3f n = NormalizeOr(Apply3x3(s.parameters->systemMatrix, d), Vector3f(0.0f, 0.0f, 1.0f));
            const Vector3f y0 = Cross(n, x0);
            bx = x0 * s.scale.x;
            by = y0 * s.scale.y;
            bz = n * s.scale.z;
        }
        constexpr bool rotation3D = Kind == kBillboardBasis3D || Kind == kBillboardFacing3D || Kind == kBillboardVelocity3D;
        if constexpr (rotation3D)
        {
            // R = Ry(-ry) Rx(-rx) Rz(-rz) applied to each local corner offset.
            float sx, cx, sy, cy, sz, cz;
            SinCosTurns(-rotation[0] * kTurnsPerRadian, sx, cx);
            SinCosTurns(-rotation[1] * kTurnsPerRadian, sy, cy);
            SinCosTurns(-rotation[2] * kTurnsPerRadian, sz, cz);
            for (int c = 0; c < 4; ++c)
            {
                // The pivot is added before the turns, so the quad swings round the particle's
                // position instead of spinning about its own middle.
                const Vector3f l(kCornerSignX[c] * hx + pivot.x, kCornerSignY[c] * hy + pivot.y, pivot.z);
                const Vector3f rz(l.x * cz - l.y * sz, l.x * sz + l.y * cz, l.z);
                const Vector3f rx(rz.x, rz.y * cx - rz.z * sx, rz.y * sx + rz.z * cx);
                const Vector3f ry(rx.x * cy + rx.z * sy, rx.y, rx.z * cy - rx.x * sy);
                out.c[c] = centre + bx * ry.x + by * ry.y + bz * ry.z;
            }
        }
        else
        {
            float sine, cosine;
            SinCosTurns(rotation[2] * kTurnsPerRadian, sine, cosine);
            // With bx to the right and by up, a positive rotation turns the quad clockwise: after
            // a quarter turn x is -by and y is bx. The 3D branch gets the same sense by negating
            // its angles.
            const Vector3f x = bx * cosine - by * sine;
            const Vector3f y = bx * sine + by * cosine;
            const Vector3f shift = x * pivot.x + y * pivot.y + bz * pivot.z;
            for (int c = 0; c < 4; ++c)
                out.c[c] = centre + x * (kCornerSignX[c] * hx) + y * (kCornerSignY[c] * hy) + shift;
        }
        out.o1 = out.c[0] - centre;
        out.o2 = out.c[1] - centre;
    }
}

// Writes four vertices for each slot up to the count rounded up to a multiple of four, and returns
// the end of the output. Five particles produce eight quads, so the particle arrays, the scratch
// arrays and the vertex buffer must all reach that far.
template<int Kind, bool General, bool Custom>
uint8_t* WriteBlocks(const BillboardSetup& s, uint8_t* out)
{
    const ParticleSystemParticles& particles = *s.particles;
    const ParticleGeometryParameters& parameters = *s.parameters;
    const ParticleRendererSettings& settings = *s.settings;
    const ParticleGeometryScratch& scratch = *s.scratch;
    const size_t count = particles.GetCount();
    const bool currentSize = particles.Has(ParticleSystemParticles::kCurrentSize);
    const ParticleFloatArray* sizes = currentSize ? particles.size : particles.startSize;
    const bool size3D = particles.Uses3DSize();
    const bool rotation3D = particles.Uses3DRotation();
    const bool speedModifier = particles.Has(ParticleSystemParticles::kSpeedMultiplier);
    const bool sheet = (parameters.flags & kParticleSheetActive) != 0 && scratch.frames != nullptr;
    const bool flip = (parameters.flags & kParticleFlipActive) != 0;
    const float t = parameters.normalBend;
    const float* clamp = parameters.sizeClamp;
    const uint32_t words = s.stride / 4;

    for (size_t start = 0; start < count; start += 4)
    {
        for (size_t k = 0; k < 4; ++k)
        {
            // Sorting changes the order in which quads are written, while i still selects the same
            // particle's data, colour, frame and record.
            const size_t i = scratch.sortEntries != nullptr ? scratch.sortEntries[start + k].index : start + k;
            const Vector3f p(particles.position[0][i], particles.position[1][i], particles.position[2][i]);
            float rotation[3] = {0.0f, 0.0f, particles.rotation[2][i]};
            if (rotation3D)
            {
                rotation[0] = particles.rotation[0][i];
                rotation[1] = particles.rotation[1][i];
            }
            rotation[2] += s.roll;
            Vector3f v(particles.velocity[0][i] + particles.animatedVelocity[0][i], particles.velocity[1][i] + particles.animatedVelocity[1][i],
                       particles.velocity[2][i] + particles.animatedVelocity[2][i]);
            if (speedModifier)
                v = v * particles.speedMultiplier[i];
            float sizeX = sizes[0][i];
            float sizeY = size3D ? sizes[1][i] : sizeX;
            // The bias pushes the quad along the view direction in proportion to its width; it is
            // 0 outside the shadow caster pass.
            const Vector3f centre = Apply3x3(parameters.systemMatrix, p) + BillboardColumn(parameters.systemMatrix, 3) + s.viewForward * (s.shadowBias * sizeX);
            // e is linear in the particle's position, and both size limits are linear in e, so the
            // limits can vary with where the particle is.
            const float e = parameters.depthRow[0] * p.x + parameters.depthRow[1] * p.y + parameters.depthRow[2] * p.z + parameters.depthRow[3];
            const float minimum = e * clamp[0] + clamp[2];
            const float maximum = e * clamp[1] + clamp[3];
            Vector3f pivot(0.0f, 0.0f, 0.0f);
            if constexpr (General)
                pivot = Vector3f(settings.pivot.x * sizeX, settings.pivot.y * sizeY, settings.pivot.z * sizeX);
            // A sprite frame scales the quad by its size against the first sprite's and
            // moves it by its own pivot.
            if (sheet && s.sprites != nullptr)
            {
                // The order matters here: the renderer's pivot above was scaled by the particle's
                // own size, while the sprite's pivot offset uses the size after the sprite has
                // scaled it.
                const SpriteFrame& frame = SpriteFrameAt(s, scratch.frames[i] * parameters.frameCount);
                sizeX *= frame.sizeScale.x;
                sizeY *= frame.sizeScale.y;
                if constexpr (General)
                {
                    pivot.x += frame.pivotOffset.x * sizeX;
                    pivot.y += frame.pivotOffset.y * sizeY;
                }
            }
            // One factor serves both axes, so the limits keep the aspect ratio. A 2 by 1 particle
            // with minimum 0 and maximum 1 has m = 2, a = 1, b = 0.5 and f = 0.25, so hx is 0.5
            // and hy 0.25, a 1 by 0.5 quad. The floor of 1e-6 keeps the division finite for a size
            // of 0.
            const float m = std::max(std::max(sizeX, sizeY), 1e-6f);
            // A negative minimum collapses the quad to nothing, while a negative maximum means
            // there is no upper limit.
            const float a = minimum >= 0.0f ? std::max(m, minimum) * 0.5f : 0.0f;
            const float b = maximum >= 0.0f ? std::min(a, maximum * 0.5f) : a;
            const float f = b / m;
            // A finished particle still gets its four vertices, because the output size depends on
            // the count alone. Zero half sizes leave the quad without area.
            const bool alive = 100.0f > particles.lifetimePercentage[i];
            const float hx = alive ? sizeX * f : 0.0f;
            const float hy = alive ? sizeY * f : 0.0f;

            Corners corners;
            ComputeCorners<Kind, General>(s, centre, v, rotation, hx, hy, pivot, corners);

            // Maps a corner to the UV corner it shows. A flip in x gives {1, 0, 3, 2}, a flip in y
            // {3, 2, 1, 0} and both together {2, 3, 0, 1}. The corner positions stay as they are.
            int uvTable[4] = {0, 1, 2, 3};
            Vector3f tangent(0.0f, 0.0f, 0.0f);
            float tangentSign = -1.0f;
            if (flip)
            {
                float rx, ry;
                // The draws depend on the particle's seed alone, so a particle keeps its flip from
                // one build to the next. They are not below 0, so a flip setting of 0 never
                // mirrors.
                ParticleFlipRandoms(particles.randomSeed[i], rx, ry);
                const bool flipX = settings.flip.x > rx;
                const bool flipY = settings.flip.y > ry;
                if (flipX)
                {
                    uvTable[0] = 1, uvTable[1] = 0, uvTable[2] = 3, uvTable[3] = 2;
                }
                if (flipY)
                {
                    std::swap(uvTable[0], uvTable[3]);
                    std::swap(uvTable[1], uvTable[2]);
                }
                const Vector3f c0 = flipX ? corners.c[1] : corners.c[0];
                const Vector3f c1 = flipX ? corners.c[0] : corners.c[1];
                tangent = NormalizeOr(c1 - c0, Vector3f(0.0f, 0.0f, 0.0f));
                // Mirroring one axis reverses the handedness of the UV frame, and mirroring both
                // restores it.
                tangentSign = flipX != flipY ? 1.0f : -1.0f;
            }
            else if constexpr (Custom)
                tangent = NormalizeOr(corners.c[1] - corners.c[0], Vector3f(0.0f, 0.0f, 0.0f));

            SheetUVs uvs;
            BaseUVs(uvs);
            if (sheet)
                ComputeSheetUVs(parameters, s.sprites, s.spriteCount, scratch.frames[i] * parameters.frameCount, Custom, uvs);

            const Vector3f o1n = NormalizeOr(corners.o1, Vector3f(0.0f, 0.0f, 0.0f));
            const Vector3f o2n = NormalizeOr(corners.o2, Vector3f(0.0f, 0.0f, 0.0f));
            // At t = 0 the four corners share the face normal, and at t = 1 each takes its own
            // direction in the quad's plane. The blend is not normalised again. The zero fallbacks
            // above give a collapsed quad zero normals instead of NaN.
            const Vector3f base = Cross(o1n, o2n) * (1.0f - t);
            const Vector3f normals[4] = {base + o1n * t, base + o2n * t, base - o1n * t, base - o2n * t};
            const uint32_t color = scratch.colors[i];

            uint8_t* record = nullptr;
            if constexpr (Custom)
            {
                record = s.records + size_t(s.stride) * i;
                // A slot points at its field in the first record, so adding this offset reaches
                // the same field for particle i. Null slots are skipped.
                const size_t offset = size_t(s.stride) * i;
                if (uint8_t* slot = s.table.slots[kParticleStreamCenter])
                {
                    uint8_t* at = slot + offset;
                    StoreVector(at, centre);
                }
                if (s.table.slots[kParticleStreamVelocity] != nullptr || s.table.slots[kParticleStreamSpeed] != nullptr)
                {
                    // Velocity and speed are in world space, after the speed modifier and the
                    // system matrix's scale.
                    const Vector3f world = Apply3x3(parameters.systemMatrix, v);
                    if (uint8_t* slot = s.table.slots[kParticleStreamVelocity])
                    {
                        uint8_t* at = slot + offset;
                        StoreVector(at, world);
                    }
                    if (uint8_t* slot = s.table.slots[kParticleStreamSpeed])
                    {
                        uint8_t* at = slot + offset;
                        const float speed = Magnitude(world);
                        StoreFloats(at, &speed, 1);
                    }
                }
            }

            for (int c = 0; c < 4; ++c)
            {
                const int j = uvTable[c];
                if constexpr (!Custom)
                {
                    // The fixed vertex is position, normal, colour and one UV pair: 12 + 12 + 4 +
                    // 8 = 36 bytes.
                    StoreVector(out, corners.c[c]);
                    StoreVector(out, normals[c]);
                    std::memcpy(out, &color, 4);
                    out += 4;
                    StoreFloats(out, uvs.uv[j], 2);
                }
                else
                {
                    // These four streams come first and in this order, whatever their order in the
                    // stream list; the record follows them.
                    if (s.writePosition)
                        StoreVector(out, corners.c[c]);
                    if (s.writeNormal)
                        StoreVector(out, normals[c]);
                    if (s.writeTangent)
                    {
                        const float values[4] = {tangent.x, tangent.y, tangent.z, tangentSign};
                        StoreFloats(out, values, 4);
                    }
                    if (s.writeColor)
                    {
                        std::memcpy(out, &color, 4);
                        out += 4;
                    }
                    const size_t offset = size_t(s.stride) * i;
                    // The four corners share one record. The fields that depend on the corner are
                    // overwritten here just before the copy, so these stores have to stay ahead of
                    // the memcpy below.
                    if (uint8_t* slot = s.table.slots[kParticleStreamUV])
                    {
                        uint8_t* at = slot + offset;
                        StoreFloats(at, uvs.uv[j], 2);
                    }
                    if (uint8_t* slot = s.table.slots[kParticleStreamUV2])
                    {
                        uint8_t* at = slot + offset;
                        StoreFloats(at, uvs.next[j], 2);
                    }
                    if (uint8_t* slot = s.table.slots[kParticleStreamVertexID])
                    {
                        uint8_t* at = slot + offset;
                        const float id = float(c);
                        StoreFloats(at, &id, 1);
                    }
                    // Whole 32-bit words are copied, so the custom stride is expected to be a
                    // multiple of four.
                    std::memcpy(out, record, size_t(words) * 4);
                    out += size_t(words) * 4;
                }
            }
        }
    }
    return out;
}

typedef uint8_t* (*BlockWriter)(const BillboardSetup& setup, uint8_t* out);

// Turns the two run-time flags into template arguments once per call, outside the particle loop.
template<int Kind>
BlockWriter PickWriter(bool general, bool custom)
{
    if (general)
        return custom ? &WriteBlocks<Kind, true, true> : &WriteBlocks<Kind, true, false>;
    return custom ? &WriteBlocks<Kind, false, true> : &WriteBlocks<Kind, false, false>;
}

// A kind without a case gives null, which GenerateBillboardGeometry treats as nothing to write.
BlockWriter SelectWriter(ParticleBillboardKind kind, bool general, bool custom)
{
    switch (kind)
    {
        case kBillboardBasisRoll: return PickWriter<kBillboardBasisRoll>(general, custom);
        case kBillboardFacingRoll: return PickWriter<kBillboardFacingRoll>(general, custom);
        case kBillboardVelocityRoll: return PickWriter<kBillboardVelocityRoll>(general, custom);
        case kBillboardBasis3D: return PickWriter<kBillboardBasis3D>(general, custom);
        case kBillboardFacing3D: return PickWriter<kBillboardFacing3D>(general, custom);
        case kBillboardVelocity3D: return PickWriter<kBillboardVelocity3D>(general, custom);
        case kBillboardStretched: return PickWriter<kBillboardStretched>(general, custom);
        case kBillboardHorizontal: return PickWriter<kBillboardHorizontal>(general, custom);
        case kBillboardVertical: return PickWriter<kBillboardVertical>(general, custom);
        default: return nullptr;
    }
}

// Stops at the end marker or after kParticleStreamCount entries, so a completely full list needs
// no marker.
bool ListsStream(const uint8_t* streams, uint8_t id)
{
    for (int i = 0; i < kParticleStreamCount && streams[i] != kParticleStreamEnd; ++i)
        if (streams[i] == id)
            return true;
    return false;
}
} // namespace

// Gives callers elsewhere the same approximated values the corners are built with, from an angle
// in radians.
void ParticleSinCos(float radians, float& sine, float& cosine) { SinCosTurns(radians * kTurnsPerRadian, sine, cosine); }

// Each draw is one step of a xorshift generator with shifts 11, 8 and 19, fed by two words derived
// from the seed. The low 23 bits are scaled to run from 0 to about 1, and unsigned overflow simply
// wraps. Changing a constant here changes which particles are mirrored.
void ParticleFlipRandoms(uint32_t seed, float& rx, float& ry)
{
    auto draw = [](uint32_t x, uint32_t w) {
        const uint32_t t = x ^ (x << 11);
        return float(((w ^ (w >> 19)) ^ (t ^ (t >> 8))) & 0x7FFFFFu) * 1.1920930e-07f;
    };
    rx = draw(seed + 693089735u, seed * 1790253981u + 453788490u);
    ry = draw(seed + 13945730u, seed * 1790253981u + 472666105u);
}

// The limit applies to the squared length, so a pivot shorter than about 0.0032 counts as none:
// 0.003 on one axis gives 9e-6 and stays compact, 0.004 gives 1.6e-5 and does not. The compact
// form leaves out sprite pivots as well.
bool BillboardNeedsGeneralForm(const ParticleRendererSettings& settings, const ParticleSystemParticles& particles)
{
    return SqrMagnitude(settings.pivot) > 1e-5f || particles.Uses3DSize();
}

ParticleBillboardKind SelectBillboardKind(const ParticleRendererSettings& settings, const ParticleGeometryParameters& parameters,
                                          const ParticleSystemParticles& particles)
{
    switch (settings.renderMode)
    {
        case ParticleSystemRenderer::kRenderBillboard:
        {
            const bool rotation3D = particles.Uses3DRotation();
            // In the shadow caster pass the facing alignment falls back to the basis kind, so
            // quads follow shared axes instead of turning towards the camera's position.
            const bool shadow = (parameters.flags & kParticleShadowCasterPass) != 0;
            int alignment = 0; // basis
            if (settings.renderAlignment == ParticleSystemRenderer::kAlignVelocity)
                alignment = 2;
            else if (settings.renderAlignment == ParticleSystemRenderer::kAlignFacing && !shadow)
                alignment = 1;
            // The sum relies on the enum listing basis, facing and velocity in that order in both
            // the roll group and the 3D group.
            return ParticleBillboardKind((rotation3D ? kBillboardBasis3D : kBillboardBasisRoll) + alignment);
        }
        case ParticleSystemRenderer::kRenderStretch: return kBillboardStretched;
        case ParticleSystemRenderer::kRenderHorizontalBillboard: return kBillboardHorizontal;
        case ParticleSystemRenderer::kRenderVerticalBillboard: return kBillboardVertical;
        default: return kBillboardNone;
    }
}

// Returns the number of bytes written, padding quads included, or 0 when there is no writer,
// particle, buffer or colour array. The general flag should come from BillboardNeedsGeneralForm,
// since without it the pivots are not applied.
size_t GenerateBillboardGeometry(ParticleBillboardKind kind, bool general, uint8_t* vertices, const ParticleGeometryParameters& parameters,
                                 const ParticleRendererSettings& settings, const ParticleSystemModuleSet* modules, const ParticleSystemParticles& particles,
                                 const ParticleGeometryScratch& scratch)
{
    const size_t count = particles.GetCount();
    const bool custom = settings.useCustomVertexStreams;
    BlockWriter writer = SelectWriter(kind, general, custom);
    if (writer == nullptr || count == 0 || vertices == nullptr || scratch.colors == nullptr)
        return 0;

    BillboardSetup s;
    s.parameters = &parameters;
    s.settings = &settings;
    s.particles = &particles;
    s.scratch = &scratch;
    s.scale = parameters.systemScale;
    s.viewRight = BillboardColumn(parameters.cameraToWorld, 0);
    s.viewUp = BillboardColumn(parameters.cameraToWorld, 1);
    s.viewForward = BillboardColumn(parameters.cameraToWorld, 2);
    s.cameraPosition = BillboardColumn(parameters.cameraToWorld, 3);
    s.shadowBias = (parameters.flags & kParticleShadowCasterPass) != 0 ? settings.shadowBias : 0.0f;
    // With an empty sprite list sprites stays null, and a texture sheet then uses the grid.
    if (modules != nullptr && modules->uv.mode == UVModule::kModeSpriteList && !modules->uv.spriteFrames.empty())
    {
        s.sprites = modules->uv.spriteFrames.data();
        s.spriteCount = modules->uv.spriteFrames.size();
    }

    Vector3f x0 = s.viewRight, y0 = s.viewUp, z0 = s.viewForward;
    // Relies on the basis, facing and velocity kinds coming before the other shapes in the enum.
    const bool basisKind = kind <= kBillboardVelocity3D;
    if (basisKind && settings.renderAlignment == ParticleSystemRenderer::kAlignWorld)
    {
        x0 = Vector3f(1.0f, 0.0f, 0.0f);
        y0 = Vector3f(0.0f, 1.0f, 0.0f);
        z0 = Vector3f(0.0f, 0.0f, 1.0f);
    }
    else if (basisKind && settings.renderAlignment == ParticleSystemRenderer::kAlignLocal)
    {
        if ((parameters.flags & kParticleLocalMatrixScaled) != 0)
        {
            x0 = BillboardColumn(parameters.systemMatrix, 0);
            y0 = BillboardColumn(parameters.systemMatrix, 1);
            z0 = BillboardColumn(parameters.systemMatrix, 2);
            // The matrix columns already carry the scale, so leaving it in place would apply it
            // twice. This has to happen before the Scale calls below.
            s.scale = Vector3f(1.0f, 1.0f, 1.0f);
        }
        else
        {
            // These are the columns of the rotation matrix of a unit quaternion; the identity
            // gives the plain x, y and z axes.
            const Quaternionf& q = parameters.systemRotation;
            x0 = Vector3f(1.0f - 2.0f * (q.y * q.y + q.z * q.z), 2.0f * (q.x * q.y + q.w * q.z), 2.0f * (q.x * q.z - q.w * q.y));
            y0 = Vector3f(2.0f * (q.x * q.y - q.w * q.z), 1.0f - 2.0f * (q.x * q.x + q.z * q.z), 2.0f * (q.y * q.z + q.w * q.x));
            z0 = Vector3f(2.0f * (q.x * q.z + q.w * q.y), 2.0f * (q.y * q.z - q.w * q.x), 1.0f - 2.0f * (q.x * q.x + q.y * q.y));
        }
    }
    s.basisX = Scale(x0, s.scale);
    s.basisY = Scale(y0, s.scale);
    s.basisZ = Scale(z0, s.scale);
    s.viewX = Scale(s.viewRight, s.scale);
    s.viewY = Scale(s.viewUp, s.scale);
    s.viewZ = Scale(s.viewForward, s.scale);
    // Adding the camera's roll to the rotation turns the quads back upright against the world. If
    // the camera's up leans 30 degrees, the roll is about 0.524 in size, with its sign set by the
    // side it leans to.
    if (basisKind && !settings.allowRoll && kind != kBillboardVelocityRoll && kind != kBillboardVelocity3D &&
        (settings.renderAlignment == ParticleSystemRenderer::kAlignView || settings.renderAlignment == ParticleSystemRenderer::kAlignFacing))
        s.roll = ComputeCameraRollAngle(parameters.cameraRotation, s.viewForward);

    if (kind == kBillboardStretched)
    {
        const Vector3f axes[3] = {s.viewRight, s.viewUp, s.viewForward};
        InvertMatrix3x3Robust(axes, s.toCamera);
        // Together with the inverse above, this maps a world position p to the inverse applied to
        // p minus the camera's position.
        s.toCameraOffset = (s.toCamera[0] * s.cameraPosition.x + s.toCamera[1] * s.cameraPosition.y + s.toCamera[2] * s.cameraPosition.z) * -1.0f;
        for (int j = 0; j < 3; ++j)
            s.velocityToCamera[j] = Apply3x3(parameters.cameraMatrix, BillboardColumn(parameters.systemMatrix, j));
        s.length = settings.lengthScale * s.scale.x;
        s.cameraVelocity = parameters.cameraVelocity * (settings.cameraVelocityScale * s.scale.x);
        s.pivotShiftY = 2.0f * settings.pivot.y * s.scale.y;
        // The width vector is hx long, half the quad's width, so the factor 2 makes pivot.x a
        // fraction of the full width: 0.5 at scale 1 shifts by hx.
        s.pivotShiftX = 2.0f * settings.pivot.x * s.scale.x;
    }

    const size_t padded = (count + 3) & ~size_t(3);
    constexpr size_t kStackRecordBytes = 1999;
    alignas(16) uint8_t stackRecords[kStackRecordBytes + 1];
    uint8_t* heapRecords = nullptr;
    if (custom)
    {
        s.custom = true;
        s.stride = settings.customStride;
        const size_t recordBytes = size_t(s.stride) * padded;
        s.writePosition = ListsStream(settings.vertexStreams, kParticleStreamPosition);
        s.writeNormal = ListsStream(settings.vertexStreams, kParticleStreamNormal);
        s.writeTangent = ListsStream(settings.vertexStreams, kParticleStreamTangent);
        s.writeColor = ListsStream(settings.vertexStreams, kParticleStreamColor);
        if (recordBytes > 0)
        {
            // Small systems stay off the heap. The 15 spare bytes make the limit 1984: with a
            // stride of 32, 60 particles need 1920 bytes and fit, while 61 pad to 64, need 2048
            // and go to the heap.
            if (recordBytes + 15 <= kStackRecordBytes)
                s.records = stackRecords;
            else
                s.records = heapRecords = static_cast<uint8_t*>(AllocateLabeled(recordBytes, kMemTempAlloc, 16, __FILE__, __LINE__));
            // The records of the block padding are not built; they repeat nothing, so
            // they are cleared rather than left as they were.
            std::memset(s.records + size_t(s.stride) * count, 0, recordBytes - size_t(s.stride) * count);
            // Has to run before the writer, which looks up its slots in s.table and then fills in
            // the centre, velocity, speed and per-corner fields itself.
            BuildCustomStreamRecords(settings.vertexStreams, s.records, s.stride, kind == kBillboardBasis3D || kind == kBillboardFacing3D || kind == kBillboardVelocity3D,
                                     parameters, particles, scratch, s.table, false);
        }
    }
    uint8_t* end = nullptr;
    // If the writer throws, the heap records are freed and the exception carries on to the caller;
    // records on the stack need no such step.
    try
    {
        end = writer(s, vertices);
    }
    catch (...)
    {
        if (heapRecords != nullptr)
            FreeLabeled(heapRecords, kMemTempAlloc);
        throw;
    }
    if (heapRecords != nullptr)
        FreeLabeled(heapRecords, kMemTempAlloc);
    return size_t(end - vertices);
}
