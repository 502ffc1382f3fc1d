/*
 * Turns one light's render nodes into shadow caster entries, then builds the shadow cameras for
 * that light's type. ShadowProjectionJob drives everything and keeps its results in the job
 * header: it copies the light's values there, collects the casters with their bounds, writes
 * default shadow matrices, and then branches to cascades, cube faces or one spot camera. The
 * helpers read the header fields set before them, so that order matters. Directional and point
 * lights then get a bit mask per caster telling which passes draw it, and extra casters are sorted
 * into one list per pass from such masks.
 */
#include "Runtime/Graphics/Shadows/ShadowProjection.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/ShadowCasterCulling.h"
#include "Runtime/Graphics/Lighting/SharedLightData.h"
#include "Runtime/Shaders/CameraMaterialQueries.h"

namespace
{
constexpr int kShadowCasterLightMode = 8;
constexpr float kDegenerateW = 1e-7f;

// Maps clip coordinates from -1..1 to 0..1 on x, y and z with 0.5 * v + 0.5, so -1 becomes 0 and 1
// becomes 1. The matrix is built once, on the first call.
const Matrix4x4f& TextureBias()
{
    static const Matrix4x4f s_Bias = [] {
        Matrix4x4f m(Matrix4x4f::identity);
        for (int i = 0; i < 3; ++i)
        {
            m.Get(i, i) = 0.5f;
            m.Get(i, 3) = 0.5f;
        }
        return m;
    }();
    return s_Bias;
}

// Does the full homogeneous transform, including the divide by w. When w is nearly zero the divide
// would blow up, so the origin is returned instead and callers get finite coordinates.
Vector3f ProjectPoint(const Matrix4x4f& m, float x, float y, float z)
{
    const float px = m.Get(0, 0) * x + m.Get(0, 1) * y + m.Get(0, 2) * z + m.Get(0, 3);
    const float py = m.Get(1, 0) * x + m.Get(1, 1) * y + m.Get(1, 2) * z + m.Get(1, 3);
    const float pz = m.Get(2, 0) * x + m.Get(2, 1) * y + m.Get(2, 2) * z + m.Get(2, 3);
    const float w = m.Get(3, 0) * x + m.Get(3, 1) * y + m.Get(3, 2) * z + m.Get(3, 3);
    if (std::fabs(w) <= kDegenerateW)
        return Vector3f(0, 0, 0);
    return Vector3f(px / w, py / w, pz / w);
}

// Corners 0-3 on the near plane, 4-7 on the far one, each (-1,-1), (1,-1), (1,1), (-1,1).
void FrustumCorners(const Matrix4x4f& clipToSpace, Vector3f corners[8])
{
    const float xy[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    for (int i = 0; i < 4; ++i)
    {
        // Corner i and corner i + 4 share the same x and y, so they are the two ends of one
        // frustum edge. FitCascade relies on this pairing when it interpolates between them.
        corners[i] = ProjectPoint(clipToSpace, xy[i][0], xy[i][1], -1.0f);
        corners[i + 4] = ProjectPoint(clipToSpace, xy[i][0], xy[i][1], 1.0f);
    }
}

AABB WorldBoundsOf(const RenderNode& node) { return node.worldAABB; }

// A polygon clipped by the half-space where axis `axis` is >= value (sign 1) or <= value
// (sign -1).
void ClipPolygon(std::vector<Vector3f>& polygon, int axis, float value, float sign)
{
    if (polygon.empty())
        return;
    std::vector<Vector3f> out;
    out.reserve(polygon.size() + 2);
    for (size_t i = 0; i < polygon.size(); ++i)
    {
        const Vector3f& a = polygon[i];
        const Vector3f& b = polygon[(i + 1) % polygon.size()];
        // The sign makes the kept side positive for both kinds of wall. For a maximum of 5 (sign
        // -1), x = 3 gives 2 and is kept, while x = 7 gives -2 and is dropped.
        const float da = (a[axis] - value) * sign;
        const float db = (b[axis] - value) * sign;
        if (da >= 0.0f)
            out.push_back(a);
        // The edge crosses the wall only when exactly one end is kept. One distance is then
        // negative and the other is not, so da - db can't be zero. With da = 2 and db = -2, t is
        // 0.5 and the new vertex lies halfway.
        if ((da >= 0.0f) != (db >= 0.0f))
        {
            const float t = da / (da - db);
            out.push_back(a + (b - a) * t);
        }
    }
    polygon.swap(out);
}

// Where a ray from inside the box along `direction` leaves it.
Vector3f ExitPoint(const MinMaxAABB& box, const Vector3f& from, const Vector3f& direction)
{
    // The smallest distance over the three axes is the first wall the ray meets. Axes along which
    // the ray barely moves are skipped to avoid dividing by zero. In a box from 0 to 10, a ray
    // from (2, 5, 5) along (1, 0, 0) gets t = 8 and leaves at (10, 5, 5).
    float t = std::numeric_limits<float>::infinity();
    for (int axis = 0; axis < 3; ++axis)
    {
        if (direction[axis] > 1e-12f)
            t = std::min(t, (box.m_Max[axis] - from[axis]) / direction[axis]);
        else if (direction[axis] < -1e-12f)
            t = std::min(t, (box.m_Min[axis] - from[axis]) / direction[axis]);
    }
    // A zero direction leaves t infinite, and a point already past a wall gives a negative t. In
    // both cases the starting point itself is returned.
    if (!std::isfinite(t) || t < 0.0f)
        t = 0.0f;
    return from + direction * t;
}

// The receivers of the split: the split frustum's faces clipped to the bounds box, and
// for each kept vertex where the way towards the light leaves the box.
void CollectReceiverPoints(const Vector3f corners[8], const MinMaxAABB& box, const Vector3f& towardsLight, std::vector<Vector3f>& points)
{
    static const int kFaces[6][4] = {{0, 1, 2, 3}, {7, 6, 5, 4}, {0, 4, 5, 1}, {1, 5, 6, 2}, {2, 6, 7, 3}, {3, 7, 4, 0}};
    for (const int* face : kFaces)
    {
        std::vector<Vector3f> polygon = {corners[face[0]], corners[face[1]], corners[face[2]], corners[face[3]]};
        // The polygon is cut by all six walls in turn, each cut working on the result of the one
        // before. A face wholly outside the box ends up empty and adds no points.
        for (int axis = 0; axis < 3; ++axis)
        {
            ClipPolygon(polygon, axis, box.m_Min[axis], 1.0f);
            ClipPolygon(polygon, axis, box.m_Max[axis], -1.0f);
        }
        for (const Vector3f& p : polygon)
        {
            points.push_back(p);
            points.push_back(ExitPoint(box, p, towardsLight));
        }
    }
}

// The centre is the average of the points, so the sphere holds them all but need not be the
// smallest one. The count must be above zero because the sum is divided by it.
void BoundingSphere(const Vector3f* points, int count, Vector3f& center, float& radius)
{
    Vector3f sum(0, 0, 0);
    for (int i = 0; i < count; ++i)
        sum += points[i];
    center = sum / float(count);
    radius = 0.0f;
    for (int i = 0; i < count; ++i)
        radius = std::max(radius, Magnitude(points[i] - center));
}

// Rejects a box only when it lies wholly behind one plane, so a box near a frustum corner can pass
// without touching the frustum. Reach is the box's half size along the normal: with normal (1, 0,
// 0), distance 0, centre x = -3 and extent 2, the sum is -1 and the box is rejected.
bool TouchesPlanes(const AABB& box, const Plane planes[6])
{
    for (int i = 0; i < 6; ++i)
    {
        const Vector3f& n = planes[i].normal;
        const float reach = std::fabs(n.x) * box.m_Extent.x + std::fabs(n.y) * box.m_Extent.y + std::fabs(n.z) * box.m_Extent.z;
        if (Dot(n, box.m_Center) + planes[i].distance + reach < 0.0f)
            return false;
    }
    return true;
}

void GrowBox(MinMaxAABB& box, const AABB& bounds)
{
    box.Encapsulate(bounds.GetMin());
    box.Encapsulate(bounds.GetMax());
}

// Gives the early exits of FitCascade a defined view and projection. It doesn't touch the valid
// flag, which is set to true only at the end of a complete fit.
void SetDummyCamera(ShadowSplit& split)
{
    split.lightView.SetIdentity();
    split.projection.SetOrtho(-1, 1, -1, 1, 0.1f, 10.0f);
}

// One cascade of the atlas; the split is left invalid when the cascade has nothing to
// cover. cullSphere gets the cascade's sphere for caster culling.
void FitCascade(ShadowMapJobHeader& header, const MinMaxAABB& casterBox, int s, Vector3f& cullCenter, float& cullRadius)
{
    ShadowSplit& split = header.splits[s];
    split = ShadowSplit();
    split.sphereCenter = Vector3f(0, 0, 0);
    // This value stays in place for the receiver fit too. RunCascades squares the radius, so the
    // stored sphere then has a w of about 1e18.
    split.sphereRadius = -1e9f;
    cullCenter = Vector3f(0, 0, 0);
    cullRadius = -1.0f;
    if (IsShadowBoundsEmpty(casterBox))
    {
        SetDummyCamera(split);
        return;
    }
    const ShadowCullData& camera = header.camera;
    const float d = header.camera.shadowDistance;
    const float n = camera.cameraNear;
    const float f = camera.cameraFar;
    float g = 1.0f;
    Matrix4x4f frustum = camera.clipToWorld;
    bool cameraSpace = false;
    if (header.projectionMode == 1)
    {
        Matrix4x4f m;
        Matrix4x4f::InvertGeneral(header.sphereFitProjection, m);
        // The row sums are the transform of clip point (1, 1, 1), a far corner of the frustum. Its
        // length divided by the far distance tells how much longer the corner ray is than the view
        // axis.
        const float w = m.Get(3, 0) + m.Get(3, 1) + m.Get(3, 2) + m.Get(3, 3);
        if (std::fabs(w) > kDegenerateW)
        {
            const float c = camera.isOrthographic != 0 ? 0.4f : 0.4f * std::clamp(1.0f - camera.fieldOfView / 180.0f, 0.0f, 1.0f);
            const Vector3f p = Vector3f(m.Get(0, 0) + m.Get(0, 1) + m.Get(0, 2) + m.Get(0, 3), m.Get(1, 0) + m.Get(1, 1) + m.Get(1, 2) + m.Get(1, 3),
                                        m.Get(2, 0) + m.Get(2, 1) + m.Get(2, 2) + m.Get(2, 3)) /
                               w;
            const float ratio = f > 0.0f ? Magnitude(p) / f : 1.0f;
            const float i = ratio * ratio;
            // Solves i*g*g - 2*c*g + c*c = (1-c)*(1-c), which finds where the corner ray leaves a
            // sphere of radius 1-c centred c along the view axis, in units of the shadow distance.
            // With a 60 degree square view, c is 0.267, i is 1.667 and g is about 0.71. Since c is
            // at most 0.4, the root's argument stays positive.
            if (i > 0.0f)
                g = (c + std::sqrt(c * c + i * ((1.0f - c) * (1.0f - c) - c * c))) / i;
            frustum = m;
            cameraSpace = true;
        }
    }
    // The part of the near-to-far depth that receives shadows. With near 1, far 101, shadow
    // distance 51 and g = 1 it is 0.5. A value near zero or below means shadows end before the
    // near plane, so there is nothing to fit.
    const float a = f > n ? (d * g - n) / (f - n) : 0.0f;
    if (a <= 1e-5f)
    {
        SetDummyCamera(split);
        return;
    }
    Vector3f corners[8];
    FrustumCorners(frustum, corners);
    // Split fractions are relative to the shadowed part, so they are scaled by a to become
    // fractions of the whole frustum. Split s also reads entry s + 1, so the array needs one more
    // entry than there are splits.
    const float t0 = a * header.splitFractions[s];
    const float t1 = a * header.splitFractions[s + 1];
    split.splitNear = n + (f - n) * t0;
    split.splitFar = n + (f - n) * t1;
    Vector3f splitCorners[8];
    for (int i = 0; i < 4; ++i)
    {
        // Depth changes linearly along a frustum edge, so the same fractions that gave splitNear
        // and splitFar also give the split's corners.
        splitCorners[i] = Lerp(corners[i], corners[i + 4], t0);
        splitCorners[i + 4] = Lerp(corners[i], corners[i + 4], t1);
    }

    std::vector<Vector3f> receivers;
    if (!cameraSpace)
    {
        CollectReceiverPoints(splitCorners, header.casterBounds, -header.lightForward, receivers);
        if (receivers.empty())
        {
            SetDummyCamera(split);
            return;
        }
        // The receiver fit has no sphere of its own, so caster culling gets one around the
        // unclipped split corners.
        BoundingSphere(splitCorners, 8, cullCenter, cullRadius);
    }

    const Matrix4x4f& lightToWorld = header.light->lightToWorld;
    const Vector3f x = lightToWorld.GetAxis(0);
    const Vector3f y = lightToWorld.GetAxis(1);
    const Vector3f z = lightToWorld.GetAxis(2);
    const Vector3f boxCenter = (casterBox.m_Min + casterBox.m_Max) * 0.5f;
    const float boxRadius = Magnitude(casterBox.m_Max - casterBox.m_Min) * 0.5f;
    // Only an origin for measuring in light space. It is subtracted from every point and added
    // back in worldCenter, so with orthonormal axes it cancels out and the caster box doesn't
    // change the size or place of the fit.
    const Vector3f eye = boxCenter - z * (boxRadius * 1.2f);

    Vector3f lo, hi;
    if (cameraSpace)
    {
        Vector3f center;
        float radius;
        BoundingSphere(splitCorners, 8, center, radius);
        // Replaces the split's far distance with the depth the sphere reaches, capped at the
        // shadow distance. A centre 30 deep with radius 12 gives 42.
        split.splitFar = std::min(d, radius + std::fabs(center.z));
        const Vector3f world = header.sphereFitCameraToWorld.MultiplyPoint3(center);
        split.sphereCenter = world;
        split.sphereRadius = radius;
        cullCenter = world;
        cullRadius = radius;
        const Vector3f local(Dot(world - eye, x), Dot(world - eye, y), Dot(world - eye, z));
        // The box is a cube around the sphere, and the radius comes from the camera's projection
        // and split range alone. Turning the camera therefore doesn't change the cascade's size or
        // its texel size, which the snapping below depends on.
        lo = local - Vector3f(radius, radius, radius);
        hi = local + Vector3f(radius, radius, radius);
    }
    else
    {
        constexpr float inf = std::numeric_limits<float>::infinity();
        lo = Vector3f(inf, inf, inf);
        hi = Vector3f(-inf, -inf, -inf);
        for (const Vector3f& p : receivers)
        {
            const Vector3f local(Dot(p - eye, x), Dot(p - eye, y), Dot(p - eye, z));
            lo = Vector3f(std::min(lo.x, local.x), std::min(lo.y, local.y), std::min(lo.z, local.z));
            hi = Vector3f(std::max(hi.x, local.x), std::max(hi.y, local.y), std::max(hi.z, local.z));
        }
    }
    float ex = hi.x - lo.x;
    float ey = hi.y - lo.y;
    const float ez = hi.z - lo.z;
    const float width = float(std::max(header.splitWidth, 1));
    const float height = float(std::max(header.splitHeight, 1));
    // With several cascades the box grows by ten texels' worth in each direction, about five per
    // side. A width of 50 over 1000 texels becomes 50.5. This must come before the texel sizes,
    // which have to describe the enlarged box.
    if (header.cascadeCount > 1)
    {
        ex += ex / width * 10.0f;
        ey += ey / height * 10.0f;
    }
    split.texelSizeX = ex / width;
    split.texelSizeY = ey / height;
    const Vector3f localCenter = (lo + hi) * 0.5f;
    const Vector3f worldCenter = eye + x * localCenter.x + y * localCenter.y + z * localCenter.z;
    // Snapping the centre to whole texels in double precision keeps the cascade still
    // while the camera moves.
    const double rx = split.texelSizeX > 0.0f ? std::fmod(double(Dot(worldCenter, x)), double(split.texelSizeX)) : 0.0;
    // The remainder is later subtracted from the centre: 10.37 with a texel of 0.25 leaves 0.12
    // and snaps to 10.25. std::fmod keeps the sign, so negative positions snap towards zero as
    // well. A zero texel size would give NaN, hence the test.
    const double ry = split.texelSizeY > 0.0f ? std::fmod(double(Dot(worldCenter, y)), double(split.texelSizeY)) : 0.0;
    const float h = ez * 0.5f;
    // The eye sits 1.2 h before the centre, so the box spans depths 0.2 h to 2.2 h and both planes
    // leave a margin of 0.1 h. With h = 10 the box runs from 2 to 22, the planes are at 1 and 23.
    // A positive offset pulls the near plane back and may make it negative, which an orthographic
    // projection allows.
    split.nearPlane = 0.1f * h - 10.0f * std::max(header.nearPlaneOffset, 0.0f);
    split.farPlane = 2.3f * h;
    const Vector3f viewEye = worldCenter - x * float(rx) - y * float(ry) - z * (h * 1.2f);
    split.lightView.SetPositionAndOrthoNormalBasis(viewEye, x, y, z);

    split.projection.SetOrtho(-ex * 0.5f, ex * 0.5f, -ey * 0.5f, ey * 0.5f, split.nearPlane, split.farPlane);
    Matrix4x4f inverse;
    Matrix4x4f::InvertGeneral(split.lightView, inverse);
    // The light's pose looks along +z. Negating z after the inverse gives a view space that looks
    // down -z, and the order of the product matters for that.
    Matrix4x4f flip;
    flip.SetScale(Vector3f(1, 1, -1));
    MultiplyMatrices4x4(flip, inverse, split.worldToView);
    Matrix4x4f projection;
    // Depth reversal is applied to a copy, so split.projection keeps the normal depth direction
    // while viewProjection and worldToTexture carry the reversed one.
    ApplyReversedDepth(header.reversedDepth, split.projection, projection);
    MultiplyMatrices4x4(projection, split.worldToView, split.viewProjection);
    MultiplyMatrices4x4(TextureBias(), split.viewProjection, split.worldToTexture);
    split.valid = true;
}

// Four cascades make a 2 by 2 atlas, two sit side by side, and any other count gives a single
// tile. The tile size must be set before FitCascade runs, because texel sizes are computed from
// it.
void RunCascades(ShadowMapJobHeader& header, const MinMaxAABB& casterBox, ShadowCascadeRecord records[kMaxShadowSplits])
{
    const int n = header.cascadeCount;
    header.splitColumns = n == 4 ? 2 : n == 2 ? 2 : 1;
    header.splitRows = n == 4 ? 2 : 1;
    header.splitWidth = int32_t(header.width) / header.splitColumns;
    header.splitHeight = int32_t(header.height) / header.splitRows;
    header.splitCount = 0;
    for (int row = 0; row < header.splitRows; ++row)
        for (int column = 0; column < header.splitColumns; ++column)
        {
            const int s = header.splitCount;
            Vector3f cullCenter;
            float cullRadius;
            FitCascade(header, casterBox, s, cullCenter, cullRadius);
            const ShadowSplit& split = header.splits[s];
            header.splitSpheres[s] = Vector4f(split.sphereCenter.x, split.sphereCenter.y, split.sphereCenter.z, split.sphereRadius * split.sphereRadius);
            // An invalid cascade still takes its index and record, so split numbers, atlas tiles
            // and mask bits stay in step.
            records[s].enabled = split.valid;
            records[s].sphereCenter = cullCenter;
            records[s].sphereRadius = std::max(cullRadius, 0.0f);
            records[s].nearDistance = split.splitNear;
            records[s].farDistance = split.splitFar;
            ++header.splitCount;
        }
    for (int row = 0, s = 0; row < header.splitRows; ++row)
        for (int column = 0; column < header.splitColumns; ++column, ++s)
        {
            // Skipping leaves the default matrix that ShadowProjectionJob wrote before the
            // cascades were run.
            if (!header.splits[s].valid)
                continue;
            // Shrinks the 0..1 texture square to one tile and moves it into place. In a 2 by 2
            // atlas, column 1 and row 0 map u to 0.5..1 and v to 0..0.5.
            Matrix4x4f atlas(Matrix4x4f::identity);
            atlas.Get(0, 0) = 1.0f / float(header.splitColumns);
            atlas.Get(1, 1) = 1.0f / float(header.splitRows);
            atlas.Get(0, 3) = float(column) / float(header.splitColumns);
            atlas.Get(1, 3) = float(row) / float(header.splitRows);
            MultiplyMatrices4x4(atlas, header.splits[s].worldToTexture, header.worldToShadow[s]);
        }
}

// Six views of 90 degrees with aspect 1 together cover every direction around the light. The far
// plane lies one percent beyond the range, so a surface exactly at the range isn't clipped. The
// views use only the light's position, so its own rotation has no effect.
void SetupCubeFaces(ShadowMapJobHeader& header)
{
    const float nearPlane = GetPointShadowNear(header.lightNearPlane, header.lightRange);
    const float farPlane = 1.01f * header.lightRange;
    Matrix4x4f translate;
    translate.SetTranslate(-header.lightPosition);
    for (int face = 0; face < kShadowCubeFaceCount; ++face)
    {
        Vector3f rows[3];
        GetShadowCubeFaceRotation(face, rows);
        Matrix4x4f rotation(Matrix4x4f::identity);
        for (int r = 0; r < 3; ++r)
        {
            rotation.Get(r, 0) = rows[r].x;
            rotation.Get(r, 1) = rows[r].y;
            rotation.Get(r, 2) = rows[r].z;
        }
        MultiplyMatrices4x4(rotation, translate, header.faceViews[face]);
        // The third row points backwards because the view looks down -z, so its negation is the
        // direction the face looks in.
        header.faceDirections[face] = -rows[2];
        header.faceProjections[face].SetPerspective(90.0f, 1.0f, nearPlane, farPlane);
    }
}

// The light's own inverse transform serves as the view once z is negated. The projection's opening
// comes from the cotangent of the half angle, and only shadow matrix 0 is written since there is
// one pass.
void SetupSpotCamera(ShadowMapJobHeader& header)
{
    Matrix4x4f flip;
    flip.SetScale(Vector3f(1, 1, -1));
    MultiplyMatrices4x4(flip, header.light->worldToLight, header.spotView);
    const float nearPlane = GetSpotShadowNear(header.lightNearPlane, header.lightRange);
    const float farPlane = header.lightRange;
    header.spotProjection.SetPerspectiveCotan(header.light->cotanHalfSpotAngle, nearPlane, farPlane);
    Matrix4x4f projection, viewProjection;
    ApplyReversedDepth(header.reversedDepth, header.spotProjection, projection);
    MultiplyMatrices4x4(projection, header.spotView, viewProjection);
    MultiplyMatrices4x4(TextureBias(), viewProjection, header.worldToShadow[0]);
}

// Fills the per-pass extra caster lists from one mask per extra caster.
void SplitExtraCasters(ShadowMapJobHeader& header, const uint8_t* masks, int passCount)
{
    header.passExtraCount = passCount;
    for (int pass = 0; pass < passCount; ++pass)
    {
        header.passExtraCasters[pass].clear();
        for (int32_t i = 0; i < header.extraCasterCount; ++i)
            if ((masks[i] & (1u << pass)) != 0)
                header.passExtraCasters[pass].push_back(header.extraCasterIndices[i]);
    }
}
} // namespace

// Negating the row turns clip depth -1..1 into 1..-1 and leaves w alone. After the texture bias
// the near plane then lies at 1 and the far plane at 0.
void ApplyReversedDepth(bool reversed, const Matrix4x4f& in, Matrix4x4f& out)
{
    out = in;
    if (!reversed)
        return;
    for (int column = 0; column < 4; ++column)
        out.Get(2, column) = -out.Get(2, column);
}

const SharedMaterialData* GetNodeSlotMaterial(const RenderNode& node, int slot)
{
    if (slot < 0 || slot >= node.materialCount)
        return nullptr;
    if (node.materialEntries != nullptr)
        return node.materialEntries[slot].data;
    // The materials pointer is untyped, and this flag decides whether it is read as an array of
    // slots or as a single material. A single material answers slot 0 only.
    if ((node.materialKeys[0] & kRenderNodeMaterialArray) != 0)
        return node.materials != nullptr ? static_cast<const RenderNodeMaterialSlot*>(node.materials)[slot].data : nullptr;
    return slot == 0 ? static_cast<const SharedMaterialData*>(node.materials) : nullptr;
}

// The first matching pass wins. A pass whose description can't be obtained is passed over, and a
// subshader without passes gives -1.
int FindShadowCasterPass(CameraMaterialQueries& queries, const Shader* shader, int subShader)
{
    const int count = queries.GetSubShaderPassCount(shader, subShader);
    for (int pass = 0; pass < count; ++pass)
    {
        ShaderPassDescription description;
        if (queries.GetPassDescription(shader, subShader, pass, description) && description.lightMode == kShadowCasterLightMode)
            return pass;
    }
    return -1;
}

bool CollectShadowCasterEntries(dynamic_array<ShadowCasterRange>& ranges, dynamic_array<ShadowCasterEntry>& entries, const RenderNode& node,
                                int32_t nodeIndex, const ShadowReplacement& replacement)
{
    CameraMaterialQueries* queries = GetCameraMaterialQueries();
    if (queries == nullptr)
        return false;
    const int32_t first = int32_t(entries.size());
    const int32_t subMeshCount = int32_t(node.data.staticBatchSubMeshCount);
    for (int slot = 0; slot < node.materialCount; ++slot)
    {
        const SharedMaterialData* material = GetNodeSlotMaterial(node, slot);
        if (material == nullptr)
            continue;
        const Shader* own = queries->GetShader(*material);
        if (own == nullptr)
            continue;
        const Shader* used = replacement.shader != nullptr ? replacement.shader : own;
        // A replacement shader takes the place of every material's own, with its subshader picked
        // by the material and the tag. The entry still keeps the original material.
        const int subShader = replacement.shader != nullptr ? queries->FindReplacementSubShader(replacement.shader, *material, replacement.tag)
                                                            : queries->GetActiveSubShader(own);
        if (subShader < 0 || FindShadowCasterPass(*queries, used, subShader) < 0)
            continue;
        ShadowCasterEntry entry;
        // Slots beyond the last submesh draw the last one again. With 3 submeshes starting at 4,
        // slots 0 to 4 give 4, 5, 6, 6, 6. A count of zero turns the clamp off and the slot number
        // is used directly.
        entry.subMesh = (slot >= subMeshCount && subMeshCount != 0 ? subMeshCount - 1 : slot) + int32_t(node.firstSubMesh);
        entry.subShader = subShader;
        entry.shader = used;
        entry.material = material;
        entries.push_back(entry);
    }
    if (int32_t(entries.size()) == first)
        return false;
    // The range is half open: it starts at first and ends just before the current entry count.
    ranges.push_back(ShadowCasterRange{nodeIndex, first, int32_t(entries.size())});
    return true;
}

// The faces go in the order +X, -X, +Y, -Y, +Z, -Z. The face index isn't checked, so callers must
// pass 0 to 5.
void GetShadowCubeFaceRotation(int face, Vector3f rows[3])
{
    static const float kRows[6][3][3] = {
        {{0, 0, -1}, {0, -1, 0}, {-1, 0, 0}}, {{0, 0, 1}, {0, -1, 0}, {1, 0, 0}},  {{1, 0, 0}, {0, 0, 1}, {0, -1, 0}},
        {{1, 0, 0}, {0, 0, -1}, {0, 1, 0}},   {{1, 0, 0}, {0, -1, 0}, {0, 0, -1}}, {{-1, 0, 0}, {0, -1, 0}, {0, 0, 1}},
    };
    for (int r = 0; r < 3; ++r)
        rows[r] = Vector3f(kRows[face][r][0], kRows[face][r][1], kRows[face][r][2]);
}

// One percent of the range, at most 0.1, but never less than the light's own near plane. Range 5
// gives 0.05 and range 50 gives 0.1; a light near plane of 0.2 wins over both.
float GetPointShadowNear(float lightNear, float range) { return std::max(lightNear, std::min(0.1f, 0.01f * range)); }
float GetSpotShadowNear(float lightNear, float range) { return std::max(lightNear, std::min(0.01f * range, 0.1f)); }

void ShadowProjectionJob(ShadowMapJobHeader& header)
{
    const SharedLightData& light = *header.light;
    // These copies come first because the fitting functions read position, direction, range and
    // near plane from the header.
    header.lightPosition = light.lightToWorld.GetAxis(3);
    header.lightForward = light.lightToWorld.GetAxis(2);
    header.lightRange = light.GetRange();
    header.shadowType = light.shadowType;
    header.bias = light.shadowBias;
    header.normalBias = light.shadowNormalBias;
    header.lightNearPlane = light.shadowNearPlane;
    header.lightType = light.type;

    ShadowReplacement replacement;
    if (header.cullResults != nullptr)
    {
        replacement.shader = header.cullResults->replacementShader;
        replacement.tag = header.cullResults->replacementTag;
    }
    const bool directional = header.lightType == kLightDirectional;
    dynamic_array<AABB> casterBounds(kMemTempJobAlloc);
    MinMaxAABB inView, others;
    const uint32_t nodeCount = header.queue.GetNodeCount();
    for (uint32_t i = 0; i < nodeCount && i < header.queue.nodes.size(); ++i)
    {
        const RenderNode& node = header.queue.nodes[i];
        // Nodes without entries must be skipped before their bounds are added. Bounds i then
        // belongs to caster range i, which the mask functions need, and this also requires
        // casterRanges to be empty on entry.
        if (!CollectShadowCasterEntries(header.casterRanges, header.casterEntries, node, int32_t(i), replacement))
            continue;
        const AABB bounds = WorldBoundsOf(node);
        casterBounds.push_back(bounds);
        if (directional && TouchesPlanes(bounds, header.camera.cullingPlanes))
            GrowBox(inView, bounds);
        else
            GrowBox(others, bounds);
    }
    // Casters in the camera's view decide the box, and the others count only when none is in view.
    // For lights that aren't directional inView stays empty, so all casters are in others.
    MinMaxAABB casterBox = IsShadowBoundsEmpty(inView) ? others : inView;
    dynamic_array<AABB> extraBounds(kMemTempJobAlloc);
    for (int32_t i = 0; i < header.extraCasterCount; ++i)
    {
        const int32_t index = header.extraCasterIndices[i];
        const AABB bounds = header.extraCasterBounds != nullptr && index >= 0 && index < header.extraCasterBoundsCount ? header.extraCasterBounds[index] : AABB();
        // An entry is added even for an index out of range, with default bounds, so that the list
        // keeps matching extraCasterIndices and extraMasks by position.
        extraBounds.push_back(bounds);
        GrowBox(casterBox, bounds);
    }

    // Until a cascade is fitted every point maps to the unshadowed end of the depth range.
    for (int s = 0; s < kMaxShadowSplits; ++s)
    {
        header.worldToShadow[s].SetZero();
        if (header.reversedDepth)
            header.worldToShadow[s].Get(2, 3) = 1.0f;
        header.worldToShadow[s].Get(3, 3) = 1.0f;
    }
    if (header.casterRanges.empty() && header.extraCasterCount == 0)
        return;
    // Mask 1 means pass 0 only. That is already the final answer for spot and area lights and for
    // a single receiver-fitted cascade; the other cases pass the masks on to be computed per
    // caster.
    header.rangePassMasks.assign(header.casterRanges.size(), uint8_t(1));

    dynamic_array<uint8_t> extraMasks(kMemTempJobAlloc);
    extraMasks.assign(size_t(header.extraCasterCount), uint8_t(1));
    if (directional)
    {
        ShadowCascadeRecord records[kMaxShadowSplits];
        RunCascades(header, casterBox, records);
        // With a single receiver-fitted split there is one pass and no mask computation, so every
        // collected caster is drawn in it.
        const bool singleReceiverFit = header.splitCount == 1 && header.projectionMode == 0;
        if (!singleReceiverFit)
        {
            const Vector3f axes[3] = {light.lightToWorld.GetAxis(0), light.lightToWorld.GetAxis(1), light.lightToWorld.GetAxis(2)};
            if (!casterBounds.empty())
                ComputeCascadeMasks(header.rangePassMasks.data(), casterBounds.data(), int32_t(casterBounds.size()), records, header.splitCount, axes,
                                    header.camera, kShadowLightDirectional);
            if (!extraBounds.empty())
                ComputeCascadeMasks(extraMasks.data(), extraBounds.data(), int32_t(extraBounds.size()), records, header.splitCount, axes, header.camera,
                                    kShadowLightDirectional);
        }
        if (header.extraCasterCount > 0 && header.splitCount != 0)
            SplitExtraCasters(header, extraMasks.data(), header.splitCount);
    }
    else if (header.lightType == kLightPoint)
    {
        SetupCubeFaces(header);
        if (!casterBounds.empty())
            ComputePointLightFaceMasks(header.rangePassMasks.data(), casterBounds.data(), int32_t(casterBounds.size()), header.faceViews, header.faceProjections);
        if (!extraBounds.empty())
        {
            ComputePointLightFaceMasks(extraMasks.data(), extraBounds.data(), int32_t(extraBounds.size()), header.faceViews, header.faceProjections);
            SplitExtraCasters(header, extraMasks.data(), kShadowCubeFaceCount);
        }
    }
    else
    {
        SetupSpotCamera(header);
        // Spot and area lights draw every extra caster in their one pass.
        if (header.extraCasterCount > 0)
            SplitExtraCasters(header, extraMasks.data(), 1);
    }
}
