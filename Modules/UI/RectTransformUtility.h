#pragma once
// Pixel snapping of elements on pixel-perfect canvases and the hit test of a screen
// point against an element's rectangle. Absent arguments are answered, never reported:
// an unchanged point or rectangle, a zero rectangle, false.

#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"

class Camera;
class Transform;

namespace UI
{
class Canvas;
class RectTransform;

// A point in the element's local space snapped to whole device pixels.
Vector2f PixelAdjustPoint(const Vector2f& point, Transform* elementTransform, Canvas* canvas);
Rectf PixelAdjustRect(RectTransform* rectTransform, Canvas* canvas);
// Without a camera the corners' world x and y are taken as screen pixels (overlay).
bool PointInRectangle(const Vector2f& screenPoint, RectTransform* rectTransform, Camera* camera);

// 0 inside the quad (even-odd test), else the distance to its nearest edge.
float DistanceToQuad(const Vector3f corners[4], const Vector2f& point);
float DistancePointSegment(const Vector3f& point, const Vector3f& a, const Vector3f& b);
} // namespace UI
