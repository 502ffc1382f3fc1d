#pragma once
// Frustums and light volumes as point sets. Frustum corners come in a fixed order:
// the near face (clip z = -1) first, then the far face, each face as (x, y) =
// (-1, -1), (+1, -1), (+1, +1), (-1, +1). A spot pyramid is its apex, then the base
// corners (-, -), (+, -), (+, +), (-, +) along the light's x and y axes.

#include <cstdint>

#include "Runtime/Geometry/Plane.h"
#include "Runtime/Math/MinMaxAABB.h"
#include "Runtime/Utilities/dynamic_array.h"

class Matrix4x4f;
struct Vector4f;

// A corner whose w is (near) zero comes back as the origin.
void GetFrustumPoints(const Matrix4x4f& clipToWorld, Vector3f corners[8]);
// The slice between two depth fractions (0 the near face, 1 the far face).
void GetFrustumPortion(const Vector3f in[8], Vector3f out[8], float nearFraction, float farFraction);
void CalculateFrustumBoundingSphere(const Vector3f corners[8], Vector3f& center, float& radius);
// The sphere through four points.
void CalculateCircumsphere(const Vector3f points[4], Vector3f& center, float& radius);
// Appends the points of the frustum slice inside the box and, for each, the point
// where it leaves the box when moved against the light direction.
void ClipFrustumToBoxAndExtrude(const Vector3f corners[8], const Vector3f& lightDirection, const MinMaxAABB& box, dynamic_array<Vector3f>& out);
// One Sutherland-Hodgman pass; the crossing points are also appended to newPoints.
void ClipPolygonByPlane(const dynamic_array<Vector3f>& polygon, const Plane& plane, dynamic_array<Vector3f>& out, dynamic_array<Vector3f>& newPoints);
// cotHalfAngle: the cotangent of half the spot angle.
void CalculateSpotLightCorners(const Matrix4x4f& lightToWorld, float range, float cotHalfAngle, Vector3f corners[5]);

// The most polygons and vertices the projected-bounds clipper keeps at any stage.
constexpr int kProjectedBoundsMaxPolygons = 8;
constexpr int kProjectedBoundsMaxVertices = 64;
// Normalised-device bounds of polygons (vertices one polygon after another), clamped to
// [-1, 1]; empty when nothing is in front of the camera. Input beyond the limits above
// is cut off at the limits.
void CalculateProjectedBounds(const Vector3f* vertices, const int* polygonVertexCounts, int polygonCount, const Matrix4x4f& worldToClip, MinMaxAABB& result);
// The same for polygons already in clip space (x, y, z, w), always clipped: the bits
// CalculateProjectedBounds gives for the points these came from. Polygon vertex k is
// clipPoints[polygonPointIndices[k]], so that points shared by several polygons are given
// (and measured) once: at most kProjectedBoundsMaxVertices points; counts not negative.
// polygonPointMasks may be null; else it holds each polygon's points as a mask (bit i for
// clipPoints[i]), as a fixed table of faces can hold them, so that the indices need not be
// read to tell which polygons lie wholly on one side of a plane.
void CalculateClippedProjectedBounds(const Vector4f* clipPoints, int clipPointCount, const int* polygonPointIndices, const uint64_t* polygonPointMasks,
                                     const int* polygonVertexCounts, int polygonCount, MinMaxAABB& result);
// The same bounds for polygons made of these points (each distinct vertex once, in the
// order it first appears in the polygons) when every point lies in front of the eye and
// of the near plane, so that no clipping is needed: fewer points to project. False, with
// result untouched, when a point is not in front; the polygons must then be clipped.
bool CalculateProjectedPointBounds(const Vector3f* points, int count, const Matrix4x4f& worldToClip, MinMaxAABB& result);
