// The screen rectangles of many lights at once: four or eight lights of one type side by
// side, one per lane, with each lane computing what CalculateLightScreenRects computes for
// its light in the same order of operations, so the rectangles and masks are the same
// bits. The corners are projected once; where some corner lies behind the eye or before
// the near plane in an eye, that eye's rectangle comes from the volume's faces made of the
// same projected corners and clipped one polygon at a time as CalculateProjectedBounds
// clips them. A point light of no size is left to CalculateLightScreenRects.

#include "Runtime/Camera/LightCulling.h"

#include "Runtime/Geometry/FrustumGeometry.h"
#include "Runtime/Math/Vector4.h"

#include "Runtime/Camera/LightCullingLanes.h"

#if defined(__SSE2__)
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#endif
#if NUVRO_LIGHT_CULLING_AVX2
#include "Runtime/Math/EightLanes.h"
#endif

namespace
{
#if defined(__SSE2__)
// Lights side by side: four in the narrow form, eight in the wide one.
constexpr int kNarrowLanes = 4;
constexpr int kMaxLightLanes = 8;
static_assert(sizeof(Rectf) == 4 * sizeof(float), "a rectangle is its four floats");

bool s_WideLanesAllowed = true;

// The clip coordinates of each corner of a batch's volumes, one light per lane.
struct ProjectedCorners
{
    alignas(32) float x[8][kMaxLightLanes];
    alignas(32) float y[8][kMaxLightLanes];
    alignas(32) float z[8][kMaxLightLanes];
    alignas(32) float w[8][kMaxLightLanes];
};

using LightCullingLanes::kCubeCornerOrder;

// The clip coordinates of a point light's cube corners, in the order the single-light path
// lists them. Each coordinate is ((m0 a + m4 b) + m8 c) + m12, as for one point; a cube's
// corners take their products from two values per axis, so each product is made once.
void ProjectCubeCorners(const __m128 low[3], const __m128 high[3], const Matrix4x4f& m, ProjectedCorners& out)
{
    float(*rows[4])[kMaxLightLanes] = {out.x, out.y, out.z, out.w};
    for (int row = 0; row < 4; ++row)
    {
        const __m128 mx = _mm_set1_ps(m[row]), my = _mm_set1_ps(m[4 + row]), mz = _mm_set1_ps(m[8 + row]), mw = _mm_set1_ps(m[12 + row]);
        const __m128 px[2] = {_mm_mul_ps(mx, low[0]), _mm_mul_ps(mx, high[0])};
        const __m128 py[2] = {_mm_mul_ps(my, low[1]), _mm_mul_ps(my, high[1])};
        const __m128 pz[2] = {_mm_mul_ps(mz, low[2]), _mm_mul_ps(mz, high[2])};
        const __m128 pxy[2][2] = {{_mm_add_ps(px[0], py[0]), _mm_add_ps(px[0], py[1])}, {_mm_add_ps(px[1], py[0]), _mm_add_ps(px[1], py[1])}};
        for (int k = 0; k < 8; ++k)
            _mm_store_ps(rows[row][k], _mm_add_ps(_mm_add_ps(pxy[kCubeCornerOrder[k][0]][kCubeCornerOrder[k][1]], pz[kCubeCornerOrder[k][2]]), mw));
    }
}

void ProjectCorners(const __m128* x, const __m128* y, const __m128* z, int count, const Matrix4x4f& m, ProjectedCorners& out)
{
    float(*rows[4])[kMaxLightLanes] = {out.x, out.y, out.z, out.w};
    for (int row = 0; row < 4; ++row)
    {
        const __m128 mx = _mm_set1_ps(m[row]), my = _mm_set1_ps(m[4 + row]), mz = _mm_set1_ps(m[8 + row]), mw = _mm_set1_ps(m[12 + row]);
        for (int k = 0; k < count; ++k)
            _mm_store_ps(rows[row][k], _mm_add_ps(_mm_add_ps(_mm_add_ps(_mm_mul_ps(mx, x[k]), _mm_mul_ps(my, y[k])), _mm_mul_ps(mz, z[k])), mw));
    }
}

// The faces of a volume as lists of its corners (in the corner order above), as the
// single-light path builds them: a point light's cube by axis and side, a spot light's
// pyramid base first and then its sides from the apex.
struct VolumeFaces
{
    int cornerCount;
    int corners[24];
    int counts[6];
    int faceCount;
    // Each face's corners as a mask, bit k for corner k.
    uint64_t masks[6];
};

// Fills the faces' masks from their corners.
constexpr VolumeFaces WithFaceMasks(VolumeFaces faces)
{
    int next = 0;
    for (int f = 0; f < faces.faceCount; ++f)
    {
        faces.masks[f] = 0;
        for (int i = 0; i < faces.counts[f]; ++i)
            faces.masks[f] |= uint64_t(1) << faces.corners[next++];
    }
    return faces;
}

constexpr VolumeFaces MakeLightCubeFaces()
{
    // The corner of the given low (0) or high (1) values of x, y and z.
    constexpr int kCornerOfYZ[2][2] = {{0, 3}, {1, 2}};
    VolumeFaces faces{};
    faces.cornerCount = 8;
    int next = 0;
    for (int axis = 0; axis < 3; ++axis)
        for (int side = 0; side < 2; ++side)
        {
            // Around the face: (-u, -v), (+u, -v), (+u, +v), (-u, +v) on the next two axes.
            const int around[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
            for (const auto& uv : around)
            {
                int bits[3] = {0, 0, 0};
                bits[axis] = side;
                bits[(axis + 1) % 3] = uv[0];
                bits[(axis + 2) % 3] = uv[1];
                faces.corners[next++] = bits[0] * 4 + kCornerOfYZ[bits[1]][bits[2]];
            }
            faces.counts[faces.faceCount++] = 4;
        }
    return faces;
}

constexpr VolumeFaces MakeSpotPyramidFaces()
{
    VolumeFaces faces{};
    faces.cornerCount = 5;
    int next = 0;
    for (int i = 0; i < 4; ++i)
        faces.corners[next++] = i;
    faces.counts[faces.faceCount++] = 4;
    for (int i = 0; i < 4; ++i)
    {
        faces.corners[next++] = 4;
        faces.corners[next++] = i;
        faces.corners[next++] = (i + 1) % 4;
        faces.counts[faces.faceCount++] = 3;
    }
    return faces;
}

constexpr VolumeFaces kLightCubeFaces = WithFaceMasks(MakeLightCubeFaces());
constexpr VolumeFaces kSpotPyramidFaces = WithFaceMasks(MakeSpotPyramidFaces());

// One pass keeps k of a polygon's n vertices and adds one per edge whose ends lie strictly
// on opposite sides; each such edge has a kept end and a dropped one, and a vertex ends two
// edges, so a pass adds at most min(2k, 2(n - k)) and leaves at most 3n / 2 vertices,
// whatever the rounding of the distances makes of their signs.
constexpr int MaxVerticesAfterClip(int n)
{
    return n + n / 2;
}

// The most vertices a volume's faces can have after both passes.
constexpr int MaxClippedVerticesOf(const VolumeFaces& faces)
{
    int total = 0;
    for (int f = 0; f < faces.faceCount; ++f)
        total += MaxVerticesAfterClip(MaxVerticesAfterClip(faces.counts[f]));
    return total;
}

// The general clipper's caps never cut a light's volume short.
static_assert(MaxClippedVerticesOf(kLightCubeFaces) <= kProjectedBoundsMaxVertices && MaxClippedVerticesOf(kSpotPyramidFaces) <= kProjectedBoundsMaxVertices,
              "the clipper holds every volume's worst case");
static_assert(kProjectedBoundsMaxPolygons >= 6, "the clipper holds every face of a volume");

// Whether every point lies beyond one side plane of the clip cube (x > w, -x > w, y > w or
// -y > w) by more than 2^-12 of the largest point's coordinates' magnitude. Faces made of
// such points are clipped to points beyond that plane too, since clipping only
// interpolates between them, and so project wholly off the screen. An interpolated point
// rounds by a few 2^-24 of the points it comes from, the largest of them included (a
// spot's far base corners against an apex near the eye), so the margin is taken from the
// largest point: it stands far above that rounding, and points that come only near the
// plane are left to the clipper, whose empty rectangle this is. A NaN or infinite point is
// left to the clipper too.
bool AllBeyondOneSidePlane(const Vector4f* points, int count)
{
    // Taken once some side has every point beyond it at all.
    float margin = -1.0f;
    for (int side = 0; side < 4; ++side)
    {
        const int axis = side / 2;
        const float sign = side % 2 == 0 ? 1.0f : -1.0f;
        const auto beyondBy = [&](float least) {
            bool allBeyond = true;
            for (int k = 0; k < count && allBeyond; ++k)
                allBeyond = sign * (axis == 0 ? points[k].x : points[k].y) - points[k].w > least;
            return allBeyond;
        };
        if (!beyondBy(0.0f))
            continue;
        if (margin < 0.0f)
        {
            float largest = 0.0f;
            for (int k = 0; k < count; ++k)
            {
                const Vector4f& p = points[k];
                const float magnitude = std::fabs(p.x) + std::fabs(p.y) + std::fabs(p.z) + std::fabs(p.w);
                if (!(magnitude < std::numeric_limits<float>::infinity()))
                    return false;
                largest = std::max(largest, magnitude);
            }
            margin = largest * (1.0f / 4096.0f);
        }
        if (beyondBy(margin))
            return true;
    }
    return false;
}

// The rectangle of lane's volume in one eye whose corners do not all lie in front of it:
// its faces made of the projected corners, clipped and bounded by the general clipper.
bool ClippedRect(const ProjectedCorners& corners, int lane, const VolumeFaces& faces, Rectf& rect)
{
    Vector4f points[8];
    for (int k = 0; k < faces.cornerCount; ++k)
        points[k] = Vector4f(corners.x[k][lane], corners.y[k][lane], corners.z[k][lane], corners.w[k][lane]);
    // Most volumes that reach the clipper lie beside the view, across the eye's plane.
    if (AllBeyondOneSidePlane(points, faces.cornerCount))
    {
        rect = Rectf();
        return false;
    }
    MinMaxAABB bounds;
    CalculateClippedProjectedBounds(points, faces.cornerCount, faces.corners, faces.masks, faces.counts, faces.faceCount, bounds);
    const bool valid = bounds.IsValid();
    rect = valid ? Rectf((bounds.m_Min.x + 1.0f) * 0.5f, (bounds.m_Min.y + 1.0f) * 0.5f, (bounds.m_Max.x - bounds.m_Min.x) * 0.5f,
                         (bounds.m_Max.y - bounds.m_Min.y) * 0.5f)
                 : Rectf();
    return valid;
}

__m128 SelectLanes(__m128 mask, __m128 whenSet, __m128 otherwise)
{
    return _mm_or_ps(_mm_and_ps(mask, whenSet), _mm_andnot_ps(mask, otherwise));
}

// A batch's rectangles (x, y, width, height) by eye and lane, and by eye the lanes whose
// rectangle is not empty and those whose corners all lie in front of the eye.
struct BatchRects
{
    alignas(16) float rects[2][kMaxLightLanes][4];
    int valid[2] = {0, 0};
    int inFront[2] = {0, 0};
};

// The rectangles of projected corners that all lie in front of the eye (lanes of inFront).
// The bounds fold the corners in order with the comparisons of the single-light path (a
// NaN never replaces a bound, a tie keeps the earlier value), then are emptied or cut to
// the clip cube as there.
void CornerRects(const ProjectedCorners& corners, int count, int eye, BatchRects& out)
{
    const __m128 zero = _mm_setzero_ps(), one = _mm_set1_ps(1.0f), minusOne = _mm_set1_ps(-1.0f), half = _mm_set1_ps(0.5f);
    const __m128 infinity = _mm_set1_ps(std::numeric_limits<float>::infinity());
    const __m128 minusInfinity = _mm_set1_ps(-std::numeric_limits<float>::infinity());
    __m128 smallest[3] = {infinity, infinity, infinity}, largest[3] = {minusInfinity, minusInfinity, minusInfinity};
    __m128 inFront = _mm_cmpeq_ps(zero, zero);
    for (int k = 0; k < count; ++k)
    {
        const __m128 x = _mm_load_ps(corners.x[k]), y = _mm_load_ps(corners.y[k]), z = _mm_load_ps(corners.z[k]), w = _mm_load_ps(corners.w[k]);
        inFront = _mm_and_ps(inFront, _mm_and_ps(_mm_cmpge_ps(w, zero), _mm_cmpge_ps(_mm_add_ps(z, w), zero)));
        const __m128 inverse = _mm_div_ps(one, w);
        const __m128 normalized[3] = {_mm_mul_ps(x, inverse), _mm_mul_ps(y, inverse), _mm_mul_ps(z, inverse)};
        for (int axis = 0; axis < 3; ++axis)
        {
            smallest[axis] = _mm_min_ps(normalized[axis], smallest[axis]);
            largest[axis] = _mm_max_ps(normalized[axis], largest[axis]);
        }
    }
    __m128 empty = _mm_setzero_ps();
    for (int axis = 0; axis < 3; ++axis)
        empty = _mm_or_ps(empty, _mm_or_ps(_mm_cmpgt_ps(smallest[axis], one), _mm_cmplt_ps(largest[axis], minusOne)));
    __m128 valid = _mm_cmpeq_ps(zero, zero);
    for (int axis = 0; axis < 3; ++axis)
    {
        // max(-1, v) is v unless v < -1 and min(1, v) is v unless 1 < v, as the clamp's
        // std::max(v, -1) and std::min(v, 1) are.
        smallest[axis] = _mm_max_ps(minusOne, SelectLanes(empty, infinity, smallest[axis]));
        largest[axis] = _mm_min_ps(one, SelectLanes(empty, minusInfinity, largest[axis]));
        valid = _mm_and_ps(valid, _mm_cmple_ps(smallest[axis], largest[axis]));
    }
    __m128 rect[4] = {_mm_and_ps(valid, _mm_mul_ps(_mm_add_ps(smallest[0], one), half)), _mm_and_ps(valid, _mm_mul_ps(_mm_add_ps(smallest[1], one), half)),
                      _mm_and_ps(valid, _mm_mul_ps(_mm_sub_ps(largest[0], smallest[0]), half)),
                      _mm_and_ps(valid, _mm_mul_ps(_mm_sub_ps(largest[1], smallest[1]), half))};
    _MM_TRANSPOSE4_PS(rect[0], rect[1], rect[2], rect[3]);
    for (int lane = 0; lane < kNarrowLanes; ++lane)
        _mm_store_ps(out.rects[eye][lane], rect[lane]);
    out.valid[eye] = _mm_movemask_ps(valid);
    out.inFront[eye] = _mm_movemask_ps(inFront);
}

// Up to eight lights of one type (lanes past count repeat the first light and are not
// written).
struct LightBatch
{
    const SharedLightData* lights[kMaxLightLanes];
    int32_t indices[kMaxLightLanes];
    int count = 0;

    const SharedLightData& Light(int lane) const { return *lights[lane < count ? lane : 0]; }
};

// Writes each light's rectangles and mask: the corners' rectangle in an eye where they all
// lie in front of it, else the clipped faces' one; a lane of noVolume goes to the
// single-light path.
void WriteBatchRects(const ShadowCullData& data, const LightBatch& batch, const ProjectedCorners* eyes, const VolumeFaces& faces,
                     const BatchRects& computed, int noVolumeLanes, Rectf* rects, int32_t* masks)
{
    const int eyeCount = data.isStereo != 0 ? 2 : 1;
    // The lanes whose corners all lie in front of every eye, most of them: their rectangles
    // and masks are the ones computed.
    int fromCorners = ~noVolumeLanes;
    for (int eye = 0; eye < eyeCount; ++eye)
        fromCorners &= computed.inFront[eye];
    for (int lane = 0; lane < batch.count; ++lane)
    {
        const int32_t j = batch.indices[lane];
        if ((fromCorners >> lane) & 1)
        {
            std::memcpy(&rects[j * 2], computed.rects[0][lane], sizeof(Rectf));
            int32_t mask = (computed.valid[0] >> lane) & 1;
            if (eyeCount == 2)
            {
                std::memcpy(&rects[j * 2 + 1], computed.rects[1][lane], sizeof(Rectf));
                mask |= ((computed.valid[1] >> lane) & 1) << 1;
            }
            masks[j] = mask;
            continue;
        }
        if ((noVolumeLanes >> lane) & 1)
        {
            CalculateLightScreenRects(data, *batch.lights[lane], &rects[j * 2], masks[j]);
            continue;
        }
        int32_t mask = 0;
        for (int eye = 0; eye < eyeCount; ++eye)
        {
            if ((computed.inFront[eye] >> lane) & 1)
            {
                std::memcpy(&rects[j * 2 + eye], computed.rects[eye][lane], sizeof(Rectf));
                mask |= ((computed.valid[eye] >> lane) & 1) << eye;
            }
            else if (ClippedRect(eyes[eye], lane, faces, rects[j * 2 + eye]))
                mask |= 1 << eye;
        }
        masks[j] = mask;
    }
}

const Matrix4x4f& EyeMatrix(const ShadowCullData& data, int eye)
{
    return data.isStereo != 0 ? data.stereoWorldToClip[eye] : data.worldToClip;
}

void PointLightBatchRects(const ShadowCullData& data, const LightBatch& batch, Rectf* rects, int32_t* masks)
{
    // The centres from the lights' matrices (their fourth columns) and the ranges.
    __m128 center[4];
    for (int lane = 0; lane < kNarrowLanes; ++lane)
        center[lane] = _mm_loadu_ps(batch.Light(lane).lightToWorld.GetPtr() + 12);
    _MM_TRANSPOSE4_PS(center[0], center[1], center[2], center[3]);
    const __m128 range = _mm_setr_ps(batch.Light(0).range, batch.Light(1).range, batch.Light(2).range, batch.Light(3).range);
    __m128 low[3], high[3];
    for (int axis = 0; axis < 3; ++axis)
    {
        low[axis] = _mm_sub_ps(center[axis], range);
        high[axis] = _mm_add_ps(center[axis], range);
    }
    ProjectedCorners eyes[2];
    BatchRects computed;
    for (int eye = 0; eye < (data.isStereo != 0 ? 2 : 1); ++eye)
    {
        ProjectCubeCorners(low, high, EyeMatrix(data, eye), eyes[eye]);
        CornerRects(eyes[eye], 8, eye, computed);
    }
    // A cube of no size is measured through its faces (cmpeq is false for NaN, as the
    // single-light path's test is).
    WriteBatchRects(data, batch, eyes, kLightCubeFaces, computed, _mm_movemask_ps(_mm_cmpeq_ps(range, _mm_setzero_ps())), rects, masks);
}

void SpotLightBatchRects(const ShadowCullData& data, const LightBatch& batch, Rectf* rects, int32_t* masks)
{
    // The lights' matrices column by column: axes x, y, z and the apex, one light per lane.
    __m128 columns[4][4];
    alignas(16) float range[kNarrowLanes], cotangent[kNarrowLanes];
    for (int lane = 0; lane < kNarrowLanes; ++lane)
    {
        const SharedLightData& light = batch.Light(lane);
        for (int c = 0; c < 4; ++c)
            columns[c][lane] = _mm_loadu_ps(light.lightToWorld.GetPtr() + c * 4);
        range[lane] = light.range;
        cotangent[lane] = light.cotanHalfSpotAngle;
    }
    for (int c = 0; c < 4; ++c)
        _MM_TRANSPOSE4_PS(columns[c][0], columns[c][1], columns[c][2], columns[c][3]);
    const __m128* axisX = columns[0];
    const __m128* axisY = columns[1];
    const __m128* axisZ = columns[2];
    const __m128* apex = columns[3];
    const __m128 reach = _mm_load_ps(range);
    // As CalculateSpotLightCorners: the base centre apex + z range, its corners the base
    // centre -/+ x s -/+ y s with s = range / cotangent; the base corners first, then the apex.
    const __m128 s = _mm_div_ps(reach, _mm_load_ps(cotangent));
    __m128 x[5], y[5], z[5];
    __m128* corner[3] = {x, y, z};
    for (int axis = 0; axis < 3; ++axis)
    {
        const __m128 base = _mm_add_ps(apex[axis], _mm_mul_ps(axisZ[axis], reach));
        const __m128 xs = _mm_mul_ps(axisX[axis], s), ys = _mm_mul_ps(axisY[axis], s);
        corner[axis][0] = _mm_sub_ps(_mm_sub_ps(base, xs), ys);
        corner[axis][1] = _mm_sub_ps(_mm_add_ps(base, xs), ys);
        corner[axis][2] = _mm_add_ps(_mm_add_ps(base, xs), ys);
        corner[axis][3] = _mm_add_ps(_mm_sub_ps(base, xs), ys);
        corner[axis][4] = apex[axis];
    }
    ProjectedCorners eyes[2];
    BatchRects computed;
    for (int eye = 0; eye < (data.isStereo != 0 ? 2 : 1); ++eye)
    {
        ProjectCorners(x, y, z, 5, EyeMatrix(data, eye), eyes[eye]);
        CornerRects(eyes[eye], 5, eye, computed);
    }
    WriteBatchRects(data, batch, eyes, kSpotPyramidFaces, computed, 0, rects, masks);
}

#if NUVRO_LIGHT_CULLING_AVX2
// The eight-lane forms of the above: the same operations, lights j and j + 4 in the two
// halves of each vector during the transposes.

using LightCullingLanes::TransposeEight;
using LightCullingLanes::UntransposeEight;

NUVRO_LIGHT_CULLING_WIDE __m256 SelectWideLanes(__m256 mask, __m256 whenSet, __m256 otherwise)
{
    return _mm256_blendv_ps(otherwise, whenSet, mask);
}

NUVRO_LIGHT_CULLING_WIDE void CornerRectsWide(const ProjectedCorners& corners, int count, int eye, BatchRects& out)
{
    const __m256 zero = _mm256_setzero_ps(), one = _mm256_set1_ps(1.0f), minusOne = _mm256_set1_ps(-1.0f), half = _mm256_set1_ps(0.5f);
    const __m256 infinity = _mm256_set1_ps(std::numeric_limits<float>::infinity());
    const __m256 minusInfinity = _mm256_set1_ps(-std::numeric_limits<float>::infinity());
    const __m256 allSet = _mm256_cmp_ps(zero, zero, _CMP_EQ_OQ);
    __m256 smallest[3] = {infinity, infinity, infinity}, largest[3] = {minusInfinity, minusInfinity, minusInfinity};
    __m256 inFront = allSet;
    for (int k = 0; k < count; ++k)
    {
        const __m256 x = _mm256_load_ps(corners.x[k]), y = _mm256_load_ps(corners.y[k]), z = _mm256_load_ps(corners.z[k]), w = _mm256_load_ps(corners.w[k]);
        inFront = _mm256_and_ps(inFront, _mm256_and_ps(_mm256_cmp_ps(w, zero, _CMP_GE_OS), _mm256_cmp_ps(_mm256_add_ps(z, w), zero, _CMP_GE_OS)));
        const __m256 inverse = _mm256_div_ps(one, w);
        const __m256 normalized[3] = {_mm256_mul_ps(x, inverse), _mm256_mul_ps(y, inverse), _mm256_mul_ps(z, inverse)};
        for (int axis = 0; axis < 3; ++axis)
        {
            smallest[axis] = _mm256_min_ps(normalized[axis], smallest[axis]);
            largest[axis] = _mm256_max_ps(normalized[axis], largest[axis]);
        }
    }
    __m256 empty = zero;
    for (int axis = 0; axis < 3; ++axis)
        empty = _mm256_or_ps(empty, _mm256_or_ps(_mm256_cmp_ps(smallest[axis], one, _CMP_GT_OS), _mm256_cmp_ps(largest[axis], minusOne, _CMP_LT_OS)));
    __m256 valid = allSet;
    for (int axis = 0; axis < 3; ++axis)
    {
        smallest[axis] = _mm256_max_ps(minusOne, SelectWideLanes(empty, infinity, smallest[axis]));
        largest[axis] = _mm256_min_ps(one, SelectWideLanes(empty, minusInfinity, largest[axis]));
        valid = _mm256_and_ps(valid, _mm256_cmp_ps(smallest[axis], largest[axis], _CMP_LE_OS));
    }
    const __m256 rect[4] = {_mm256_and_ps(valid, _mm256_mul_ps(_mm256_add_ps(smallest[0], one), half)),
                            _mm256_and_ps(valid, _mm256_mul_ps(_mm256_add_ps(smallest[1], one), half)),
                            _mm256_and_ps(valid, _mm256_mul_ps(_mm256_sub_ps(largest[0], smallest[0]), half)),
                            _mm256_and_ps(valid, _mm256_mul_ps(_mm256_sub_ps(largest[1], smallest[1]), half))};
    // Each lane's rectangle stored whole, so that reading it back is one load the store
    // forwards.
    __m128 rows[kMaxLightLanes];
    UntransposeEight(rect, rows);
    for (int lane = 0; lane < kMaxLightLanes; ++lane)
        _mm_store_ps(out.rects[eye][lane], rows[lane]);
    out.valid[eye] = _mm256_movemask_ps(valid);
    out.inFront[eye] = _mm256_movemask_ps(inFront);
}

NUVRO_LIGHT_CULLING_WIDE void PointLightBatchRectsWide(const ShadowCullData& data, const LightBatch& batch, Rectf* rects, int32_t* masks)
{
    __m128 rows[kMaxLightLanes];
    alignas(32) float range[kMaxLightLanes];
    for (int lane = 0; lane < kMaxLightLanes; ++lane)
    {
        rows[lane] = _mm_loadu_ps(batch.Light(lane).lightToWorld.GetPtr() + 12);
        range[lane] = batch.Light(lane).range;
    }
    __m256 center[4];
    TransposeEight(rows, center);
    const __m256 reach = _mm256_load_ps(range);
    __m256 low[3], high[3];
    for (int axis = 0; axis < 3; ++axis)
    {
        low[axis] = _mm256_sub_ps(center[axis], reach);
        high[axis] = _mm256_add_ps(center[axis], reach);
    }
    ProjectedCorners eyes[2];
    BatchRects computed;
    for (int eye = 0; eye < (data.isStereo != 0 ? 2 : 1); ++eye)
    {
        const Matrix4x4f& m = EyeMatrix(data, eye);
        float(*outRows[4])[kMaxLightLanes] = {eyes[eye].x, eyes[eye].y, eyes[eye].z, eyes[eye].w};
        for (int row = 0; row < 4; ++row)
        {
            const __m256 mx = _mm256_set1_ps(m[row]), my = _mm256_set1_ps(m[4 + row]), mz = _mm256_set1_ps(m[8 + row]), mw = _mm256_set1_ps(m[12 + row]);
            const __m256 px[2] = {_mm256_mul_ps(mx, low[0]), _mm256_mul_ps(mx, high[0])};
            const __m256 py[2] = {_mm256_mul_ps(my, low[1]), _mm256_mul_ps(my, high[1])};
            const __m256 pz[2] = {_mm256_mul_ps(mz, low[2]), _mm256_mul_ps(mz, high[2])};
            const __m256 pxy[2][2] = {{_mm256_add_ps(px[0], py[0]), _mm256_add_ps(px[0], py[1])}, {_mm256_add_ps(px[1], py[0]), _mm256_add_ps(px[1], py[1])}};
            for (int k = 0; k < 8; ++k)
                _mm256_store_ps(outRows[row][k], _mm256_add_ps(_mm256_add_ps(pxy[kCubeCornerOrder[k][0]][kCubeCornerOrder[k][1]], pz[kCubeCornerOrder[k][2]]), mw));
        }
        CornerRectsWide(eyes[eye], 8, eye, computed);
    }
    WriteBatchRects(data, batch, eyes, kLightCubeFaces, computed, _mm256_movemask_ps(_mm256_cmp_ps(reach, _mm256_setzero_ps(), _CMP_EQ_OQ)), rects, masks);
}

NUVRO_LIGHT_CULLING_WIDE void SpotLightBatchRectsWide(const ShadowCullData& data, const LightBatch& batch, Rectf* rects, int32_t* masks)
{
    __m256 columns[4][4];
    alignas(32) float range[kMaxLightLanes], cotangent[kMaxLightLanes];
    for (int c = 0; c < 4; ++c)
    {
        __m128 rows[kMaxLightLanes];
        for (int lane = 0; lane < kMaxLightLanes; ++lane)
            rows[lane] = _mm_loadu_ps(batch.Light(lane).lightToWorld.GetPtr() + c * 4);
        TransposeEight(rows, columns[c]);
    }
    for (int lane = 0; lane < kMaxLightLanes; ++lane)
    {
        range[lane] = batch.Light(lane).range;
        cotangent[lane] = batch.Light(lane).cotanHalfSpotAngle;
    }
    const __m256* axisX = columns[0];
    const __m256* axisY = columns[1];
    const __m256* axisZ = columns[2];
    const __m256* apex = columns[3];
    const __m256 reach = _mm256_load_ps(range);
    const __m256 s = _mm256_div_ps(reach, _mm256_load_ps(cotangent));
    __m256 corner[3][5];
    for (int axis = 0; axis < 3; ++axis)
    {
        const __m256 base = _mm256_add_ps(apex[axis], _mm256_mul_ps(axisZ[axis], reach));
        const __m256 xs = _mm256_mul_ps(axisX[axis], s), ys = _mm256_mul_ps(axisY[axis], s);
        corner[axis][0] = _mm256_sub_ps(_mm256_sub_ps(base, xs), ys);
        corner[axis][1] = _mm256_sub_ps(_mm256_add_ps(base, xs), ys);
        corner[axis][2] = _mm256_add_ps(_mm256_add_ps(base, xs), ys);
        corner[axis][3] = _mm256_add_ps(_mm256_sub_ps(base, xs), ys);
        corner[axis][4] = apex[axis];
    }
    ProjectedCorners eyes[2];
    BatchRects computed;
    for (int eye = 0; eye < (data.isStereo != 0 ? 2 : 1); ++eye)
    {
        const Matrix4x4f& m = EyeMatrix(data, eye);
        float(*outRows[4])[kMaxLightLanes] = {eyes[eye].x, eyes[eye].y, eyes[eye].z, eyes[eye].w};
        for (int row = 0; row < 4; ++row)
        {
            const __m256 mx = _mm256_set1_ps(m[row]), my = _mm256_set1_ps(m[4 + row]), mz = _mm256_set1_ps(m[8 + row]), mw = _mm256_set1_ps(m[12 + row]);
            for (int k = 0; k < 5; ++k)
                _mm256_store_ps(outRows[row][k], _mm256_add_ps(_mm256_add_ps(_mm256_add_ps(_mm256_mul_ps(mx, corner[0][k]), _mm256_mul_ps(my, corner[1][k])),
                                                                             _mm256_mul_ps(mz, corner[2][k])),
                                                               mw));
        }
        CornerRectsWide(eyes[eye], 5, eye, computed);
    }
    WriteBatchRects(data, batch, eyes, kSpotPyramidFaces, computed, 0, rects, masks);
}
#endif

// Brings the parts of a light's record the rectangles read towards the cache.
void FetchLightRecord(const SharedLightData* light)
{
    if (light == nullptr)
        return;
    _mm_prefetch(reinterpret_cast<const char*>(&light->type), _MM_HINT_T0);
    _mm_prefetch(reinterpret_cast<const char*>(light->lightToWorld.GetPtr()), _MM_HINT_T0);
    _mm_prefetch(reinterpret_cast<const char*>(light->lightToWorld.GetPtr() + 15), _MM_HINT_T0);
}

// 1 when type is the given one, else 0, in arithmetic: the compiler turns a comparison of
// two types into branches, which the lights' random types mispredict.
int32_t OneWhenEqual(int32_t type, int32_t given)
{
    return int32_t((uint64_t(uint32_t(type ^ given)) - 1) >> 63);
}
#endif
} // namespace

void AllowLightCullingWideLanes(bool allowed)
{
#if defined(__SSE2__)
    s_WideLanesAllowed = allowed;
#else
    (void)allowed;
#endif
}

bool LightCullingUsesWideLanes()
{
#if NUVRO_LIGHT_CULLING_AVX2
    return ProcessorHasEightLanes() && s_WideLanesAllowed;
#else
    return false;
#endif
}

void CalculateLightScreenRectsOfLights(const ShadowCullData& data, SharedLightData* const* lights, const int32_t* indices, int32_t count, Rectf* rects, int32_t* masks)
{
#if defined(__SSE2__)
    using BatchRectsFunction = void (*)(const ShadowCullData&, const LightBatch&, Rectf*, int32_t*);
    BatchRectsFunction pointRects = PointLightBatchRects, spotRects = SpotLightBatchRects;
    int32_t lanes = kNarrowLanes;
#if NUVRO_LIGHT_CULLING_AVX2
    if (LightCullingUsesWideLanes())
    {
        pointRects = PointLightBatchRectsWide;
        spotRects = SpotLightBatchRectsWide;
        lanes = kMaxLightLanes;
    }
#endif
    // The indices split by type a chunk at a time without a branch per light (the types
    // come in no order), then each type's lights in batches.
    // The records come in no order either: each is fetched some lights ahead, its matrix
    // too, so that neither the split nor the batches wait for it.
    constexpr int32_t kChunk = 256;
    constexpr int32_t kFetchAhead = 8;
    for (int32_t i = 0; i < std::min(kFetchAhead, count); ++i)
        FetchLightRecord(lights[indices[i]]);
    int32_t pointIndices[kChunk], spotIndices[kChunk];
    for (int32_t first = 0; first < count; first += kChunk)
    {
        const int32_t chunk = std::min(kChunk, count - first);
        int32_t pointCount = 0, spotCount = 0;
        for (int32_t i = first; i < first + chunk; ++i)
        {
            if (i + kFetchAhead < count)
                FetchLightRecord(lights[indices[i + kFetchAhead]]);
            const int32_t j = indices[i];
            const int32_t type = lights[j] != nullptr ? lights[j]->type : -1;
            pointIndices[pointCount] = j;
            pointCount += OneWhenEqual(type, kLightPoint);
            spotIndices[spotCount] = j;
            spotCount += OneWhenEqual(type, kLightSpot);
        }
        for (int type = 0; type < 2; ++type)
        {
            const int32_t* typeIndices = type == 0 ? pointIndices : spotIndices;
            const int32_t typeCount = type == 0 ? pointCount : spotCount;
            for (int32_t k = 0; k < typeCount; k += lanes)
            {
                LightBatch batch;
                batch.count = std::min(lanes, typeCount - k);
                for (int lane = 0; lane < batch.count; ++lane)
                {
                    batch.indices[lane] = typeIndices[k + lane];
                    batch.lights[lane] = lights[typeIndices[k + lane]];
                    // The light's rectangles are written once the batch is measured: their
                    // line is fetched meanwhile.
                    __builtin_prefetch(&rects[typeIndices[k + lane] * 2], 1);
                }
                (type == 0 ? pointRects : spotRects)(data, batch, rects, masks);
            }
        }
    }
#else
    for (int32_t i = 0; i < count; ++i)
    {
        const int32_t j = indices[i];
        const SharedLightData* light = lights[j];
        if (light != nullptr && (light->type == kLightPoint || light->type == kLightSpot))
            CalculateLightScreenRects(data, *light, &rects[j * 2], masks[j]);
    }
#endif
}
