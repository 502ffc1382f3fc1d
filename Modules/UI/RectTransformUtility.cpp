/*
 * Rounds points and rectangles to whole device pixels and tests screen points against an element's
 * rectangle. Both adjust functions ask SnapsToPixels and then MakeSnapper, and hand back the
 * unsnapped geometry if either refuses; otherwise PixelSnapper does the rounding in the space of
 * one reference canvas. PointInRectangle moves the corners to world space, then either casts a
 * camera ray at two triangles or looks for a DistanceToQuad of zero.
 */
#include "Modules/UI/RectTransformUtility.h"

#include <algorithm>
#include <cmath>

#include "Modules/UI/Canvas.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Geometry/Intersection.h"
#include "Runtime/Geometry/Ray.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/ProjectivePoint.h"
#include "Runtime/Transform/RectTransform.h"

namespace UI
{
namespace
{
// The last canvas, from the given one up its parents, whose effective pixel perfect holds.
Canvas* FindPixelReferenceCanvas(Canvas* canvas)
{
    Canvas* reference = nullptr;
    // A parent without pixel perfect ends the walk, even if a canvas further up has it. If the
    // given canvas is null or has it off, the result is null.
    for (Canvas* current = canvas; current != nullptr && current->GetPixelPerfect(); current = current->GetParentCanvas())
        reference = current;
    return reference;
}

bool SnapsToPixels(Canvas* canvas)
{
    // Snap divides by the scale factor, so a scale of zero has to be turned away here.
    return canvas != nullptr && canvas->GetRenderMode() != kWorldSpace && canvas->GetScaleFactor() != 0.0f && canvas->GetPixelPerfect();
}

float Snap(float value, float origin, float scale)
{
    // Counts device pixels from the origin, rounds and converts back: 10.3 from origin 0 at scale
    // 2 is 20.6 pixels, rounds to 21 and gives 10.5. Halves go up for negative values too, so
    // -0.25 becomes 0.
    return origin + std::floor(scale * (value - origin) + 0.5f) / scale;
}

// Maps through `toReference`, snaps in the reference rectangle's space and maps back.
struct PixelSnapper
{
    Matrix4x4f toReference;
    Matrix4x4f fromReference;
    Vector2f origin;
    float scale;

    Vector3f operator()(const Vector3f& point) const
    {
        Vector3f p = MultiplyPointProjective(toReference, point);
        // Only x and y are rounded; z keeps its depth in the reference space for the way back.
        p.x = Snap(p.x, origin.x, scale);
        p.y = Snap(p.y, origin.y, scale);
        return MultiplyPointProjective(fromReference, p);
    }
};

// On false the snapper is left unset and must not be used.
bool MakeSnapper(Transform& element, Canvas& canvas, PixelSnapper& snapper)
{
    Canvas* reference = FindPixelReferenceCanvas(&canvas);
    RectTransform* referenceRect = reference != nullptr ? reference->GetRectTransform() : nullptr;
    if (referenceRect == nullptr)
        return false;
    // Element space goes to world space and from there into the reference rectangle's space.
    MultiplyMatrices4x4(referenceRect->GetWorldToLocalMatrix(), element.GetLocalToWorldMatrix(), snapper.toReference);
    Matrix4x4f::InvertGeneral(snapper.toReference, snapper.fromReference);
    const Rectf rect = referenceRect->GetRect();
    snapper.origin = Vector2f(rect.x, rect.y);
    // The scale is the given canvas's own, while the grid's origin and axes come from the
    // reference canvas.
    snapper.scale = canvas.GetScaleFactor();
    return true;
}
} // namespace

Vector2f PixelAdjustPoint(const Vector2f& point, Transform* elementTransform, Canvas* canvas)
{
    if (elementTransform == nullptr || !SnapsToPixels(canvas))
        return point;
    PixelSnapper snapper;
    if (!MakeSnapper(*elementTransform, *canvas, snapper))
        return point;
    const Vector3f snapped = snapper(Vector3f(point.x, point.y, 0.0f));
    return Vector2f(snapped.x, snapped.y);
}

Rectf PixelAdjustRect(RectTransform* rectTransform, Canvas* canvas)
{
    if (rectTransform == nullptr)
        return Rectf(0, 0, 0, 0);
    const Rectf r = rectTransform->GetRect();
    if (!SnapsToPixels(canvas))
        return r;
    PixelSnapper snapper;
    if (!MakeSnapper(*rectTransform, *canvas, snapper))
        return r;
    // Each edge is snapped through its midpoint, and the size follows from the snapped edges
    // rather than being rounded itself. On a grid of step 1 from 0, x 0.4 with width 1.2 has edges
    // 0.4 and 1.6, which become 0 and 2, a width of 2.
    const Vector3f left = snapper(Vector3f(r.x, r.y + r.height * 0.5f, 0.0f));
    const Vector3f bottom = snapper(Vector3f(r.x + r.width * 0.5f, r.y, 0.0f));
    const Vector3f right = snapper(Vector3f(r.x + r.width, r.y + r.height * 0.5f, 0.0f));
    const Vector3f top = snapper(Vector3f(r.x + r.width * 0.5f, r.y + r.height, 0.0f));
    return Rectf(left.x, bottom.y, right.x - left.x, top.y - bottom.y);
}

bool PointInRectangle(const Vector2f& screenPoint, RectTransform* rectTransform, Camera* camera)
{
    if (rectTransform == nullptr)
        return false;
    const Rectf r = rectTransform->GetRect();
    // The corners must run round the outline, since the two triangles and the edges in
    // DistanceToQuad rely on neighbours being adjacent.
    Vector3f corners[4] = {Vector3f(r.x, r.y, 0), Vector3f(r.x, r.y + r.height, 0), Vector3f(r.x + r.width, r.y + r.height, 0),
                           Vector3f(r.x + r.width, r.y, 0)};
    for (Vector3f& corner : corners)
        corner = rectTransform->TransformPoint(corner);
    if (camera != nullptr)
    {
        const Ray ray = camera->ScreenPointToRay(screenPoint);
        return IntersectRayTriangle(ray, corners[0], corners[1], corners[2]) || IntersectRayTriangle(ray, corners[0], corners[2], corners[3]);
    }
    return DistanceToQuad(corners, screenPoint) == 0.0f;
}

float DistancePointSegment(const Vector3f& point, const Vector3f& a, const Vector3f& b)
{
    const Vector3f d = b - a;
    const float lengthSquared = d.x * d.x + d.y * d.y + d.z * d.z;
    const Vector3f toA = point - a;
    // t is the projection in segment lengths; -1 makes a zero-length segment answer with its point
    // a. For a (0,0), b (10,0) and point (13,4), t is 1.3, so b is nearest, at distance 5.
    const float t = lengthSquared != 0.0f ? (toA.x * d.x + toA.y * d.y + toA.z * d.z) / lengthSquared : -1.0f;
    Vector3f nearest = a;
    if (t > 1.0f)
        nearest = b;
    else if (t >= 0.0f)
        nearest = a + d * t;
    const Vector3f offset = point - nearest;
    return std::sqrt(offset.x * offset.x + offset.y * offset.y + offset.z * offset.z);
}

float DistanceToQuad(const Vector3f corners[4], const Vector2f& point)
{
    static const int kCrossingEdges[4][2] = {{1, 0}, {2, 1}, {3, 2}, {0, 3}};
    bool inside = false;
    for (const auto& edge : kCrossingEdges)
    {
        const Vector3f& p = corners[edge[0]];
        const Vector3f& q = corners[edge[1]];
        // The half-open comparison counts a corner shared by a rising and a following edge once,
        // and it skips horizontal edges, so the division below never meets a zero height.
        if ((point.y < p.y) != (point.y < q.y))
        {
            const float crossX = p.x + (point.y - p.y) * (q.x - p.x) / (q.y - p.y);
            // Only crossings to the right of the point count: in a square from 0 to 10, (4,5) has
            // one and is inside, (-3,5) has two and is outside.
            if (point.x < crossX)
                inside = !inside;
        }
    }
    if (inside)
        return 0.0f;
    const Vector3f p(point.x, point.y, 0.0f);
    float best = DistancePointSegment(p, corners[0], corners[1]);
    best = std::min(best, DistancePointSegment(p, corners[1], corners[2]));
    best = std::min(best, DistancePointSegment(p, corners[2], corners[3]));
    best = std::min(best, DistancePointSegment(p, corners[3], corners[0]));
    return best;
}
} // namespace UI
