#pragma once
// Static 3D-geometry helpers over the engine's vectors, quaternions and matrices: lengths,
// rotations, intersections of lines and planes, projections, signed angles, rectangle
// tests, alignment of objects, pointer distances on screen, and accelerations estimated
// from positions and rotations sampled once a frame. Output parameters are set to zero
// (or the identity) first, so a failed operation leaves them so.

#include <cstdint>

#include "ScriptApi/CoreModule/MathValueTypes.h"

namespace NuvroEngine
{
class GameObject;
class Transform;
} // namespace NuvroEngine

namespace Game::Core
{
class MathUtil
{
public:
    static constexpr const char* kHelperChildName = "MathUtil Helper Child";
    static constexpr const char* kHelperParentName = "MathUtil Helper Parent";
    // Hidden in the hierarchy, not saved, not editable and not unloaded with unused assets.
    static constexpr int32_t kHelperHideFlags = 61;

    using Vector3 = NuvroEngine::Vector3;
    using Quaternion = NuvroEngine::Quaternion;

    // A zero vector gives non-finite components.
    static Vector3 LengthenVector(Vector3 vector, float amount);
    static Vector3 VectorWithLength(Vector3 vector, float length);
    static Quaternion CombineRotations(Quaternion a, Quaternion b);
    static Quaternion RotationBetween(Quaternion b, Quaternion a);
    static Vector3 RotateVector(Quaternion rotation, Vector3 vector);
    static Vector3 InverseRotateVector(Quaternion rotation, Vector3 vector);
    static Vector3 RotateVectorFromTo(Quaternion from, Quaternion to, Vector3 vector);

    // The direction is always set; planes closer to parallel than abs(d) 0.006 fail.
    static bool IntersectPlanes(Vector3* point, Vector3* direction, Vector3 normal1, Vector3 planePoint1, Vector3 normal2, Vector3 planePoint2);
    static bool IntersectLineAndPlane(Vector3* point, Vector3 linePoint, Vector3 lineDirection, Vector3 planeNormal, Vector3 planePoint);
    // The first line is the segment point1 .. point1 + direction1, the second is unbounded.
    static bool IntersectLines(Vector3* point, Vector3 point1, Vector3 direction1, Vector3 point2, Vector3 direction2);
    static bool NearestPointsOfLines(Vector3* closest1, Vector3* closest2, Vector3 point1, Vector3 direction1, Vector3 point2, Vector3 direction2);
    // The direction is taken as a unit vector.
    static Vector3 NearestPointOnLine(Vector3 linePoint, Vector3 direction, Vector3 point);
    // 0 on the segment, 2 beyond b, 1 behind or level with a.
    static int32_t SideOfSegment(Vector3 a, Vector3 b, Vector3 point);
    static Vector3 ProjectPointOnSegment(Vector3 a, Vector3 b, Vector3 point);
    static float SignedDistanceToPlane(Vector3 normal, Vector3 planePoint, Vector3 point);
    static Vector3 NearestPointOnPlane(Vector3 normal, Vector3 planePoint, Vector3 point);
    static Vector3 FlattenVectorOnPlane(Vector3 normal, Vector3 vector);
    static float SignedDot(Vector3 a, Vector3 b, Vector3 normal);
    // Degrees; a zero dot product counts as positive.
    static float SignedAngle(Vector3 reference, Vector3 other, Vector3 normal);
    // Radians, unclamped: a dot product past 1 gives a non-number.
    static float AngleToPlane(Vector3 vector, Vector3 normal);
    // Radians, the dot product clamped to [-1, 1].
    static float AngleBetween(Vector3 a, Vector3 b);
    // The plane point is the triangle's centroid.
    static bool PlaneFromPoints(Vector3* normal, Vector3* planePoint, Vector3 a, Vector3 b, Vector3 c);
    static Vector3 ForwardOf(Quaternion rotation);
    static Vector3 UpOf(Quaternion rotation);
    static Vector3 RightOf(Quaternion rotation);
    static Quaternion RotationFromMatrix(const NuvroEngine::Matrix4x4& matrix);
    static Vector3 MatrixTranslation(const NuvroEngine::Matrix4x4& matrix);

    static void AlignLookRotation(ScriptRuntime::Ref<NuvroEngine::GameObject> object, Vector3 alignForward, Vector3 alignUp, Vector3 customForward, Vector3 customUp);
    // Where a rigidly attached child ends up when its parent moves from the start pose to
    // the new one.
    static void PlaceWithParent(Quaternion* childRotation, Vector3* childPosition, Quaternion parentRotation, Vector3 parentPosition,
                                Quaternion startParentRotation, Vector3 startParentPosition, Quaternion startChildRotation, Vector3 startChildPosition);
    static void AlignByPoints(ScriptRuntime::Ref<NuvroEngine::GameObject> object, Vector3 alignForward, Vector3 alignUp, Vector3 alignPosition,
                              Vector3 localForward, Vector3 localUp, Vector3 localPosition);
    static void PlaceTransform(ScriptRuntime::Ref<NuvroEngine::GameObject> object, Vector3 position, Vector3 forward, Vector3 up);

    // Screen pixels from the pointer, through the main camera.
    static float PointerDistanceToSegment(Vector3 a, Vector3 b);
    static float PointerDistanceToCircle(Vector3 center, float radius);

    // Corner and opposite are diagonal, side1 and side2 next to corner; edges are inside.
    static bool PointInRectangle(Vector3 point, Vector3 corner, Vector3 opposite, Vector3 side1, Vector3 side2);
    // a, b, c, d in order around the rectangle.
    static bool IsSegmentInRectangle(Vector3 p1, Vector3 p2, Vector3 a, Vector3 b, Vector3 c, Vector3 d);
    static bool SegmentsCross(Vector3 a1, Vector3 a2, Vector3 b1, Vector3 b2);

    // Called once a frame; each serves one moving thing per run, and the first call's
    // samples count (at least 3) fixes the history length.
    static bool EstimateLinearAcceleration(Vector3* acceleration, Vector3 position, int32_t samples);
    static bool EstimateAngularAcceleration(Vector3* acceleration, Quaternion rotation, int32_t samples);
    // Degrees per second, each Euler angle taken in (-180, 180].
    static Vector3 AngularVelocity(Quaternion delta, float seconds);

    static float ScaleValue(float a, float b, float c);
    // The two low ends come before the two high ends.
    static float Remap(float value, float fromLow, float toLow, float fromHigh, float toHigh);

    // The hidden rig's transforms, made on first use and kept for the run.
    static ScriptRuntime::Ref<NuvroEngine::Transform> HelperParent();
    static ScriptRuntime::Ref<NuvroEngine::Transform> HelperChild();
};
} // namespace Game::Core
