/*
 * Answers geometric questions about vectors, rotations, lines, planes and the pointer, for the
 * most part from the arguments alone. Intersection functions write through pointers and return
 * false when there is no usable meeting point. The segment and rectangle tests build on
 * NearestPointsOfLines, NearestPointOnLine and SideOfSegment. Two kinds of state live between
 * calls: a pair of helper transforms made on demand by EnsureRig, and the sample histories behind
 * the acceleration estimates. Several functions expect directions and normals of unit length,
 * because they do not divide by it.
 */
#include "Game/Core/Helpers/MathUtil.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "Platform/ScriptRuntime/InternalCalls.h"
#include "Platform/ScriptRuntime/RunObject.h"
#include "ScriptApi/CoreModule/Camera.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/Input.h"
#include "ScriptApi/CoreModule/Mathf.h"
#include "ScriptApi/CoreModule/TimeAndSystemInfo.h"
#include "ScriptApi/CoreModule/Transform.h"

namespace Game::Core
{
using NuvroEngine::Quaternion;
using NuvroEngine::Vector3;
using ScriptRuntime::Ref;

namespace
{
ScriptRuntime::RunObject<NuvroEngine::Transform> s_HelperParent;
ScriptRuntime::RunObject<NuvroEngine::Transform> s_HelperChild;

// One history per estimate, kept for one run of the runtime.
template<typename Sample>
struct SampleHistory
{
    std::vector<Sample> samples;
    std::vector<float> times;
    // Counts pushes since the last reset and not the window's length, which is how the estimate
    // knows when enough real samples have come in.
    int32_t count = 0;
    uint64_t generation = 0;

    // Shifts one place towards the front and appends; the first call fixes the length.
    void Push(Sample sample, float time, int32_t length)
    {
        // A new run drops the samples of the run before. The test for empty covers a run whose
        // generation equals the initial 0, where begin() + 1 on an empty vector would be
        // undefined.
        if (generation != ScriptRuntime::RuntimeGeneration() || samples.empty())
        {
            samples.assign(static_cast<size_t>(length), Sample{});
            times.assign(static_cast<size_t>(length), 0.0f);
            count = 0;
            generation = ScriptRuntime::RuntimeGeneration();
        }
        // Rotating left by one brings the oldest entry to the back, where the new one overwrites
        // it. Both vectors turn together, so samples[i] and times[i] stay a pair.
        std::rotate(samples.begin(), samples.begin() + 1, samples.end());
        std::rotate(times.begin(), times.begin() + 1, times.end());
        samples.back() = sample;
        times.back() = time;
        ++count;
    }
};

// Shared by all callers of the estimate, so consecutive calls have to follow one and the same
// object.
SampleHistory<Vector3> s_PositionHistory;
SampleHistory<Quaternion> s_RotationHistory;

Vector3 Normalize(Vector3 v)
{
    return Vector3::Normalize(v);
}

Ref<NuvroEngine::Transform> MakeHelper(const char* name)
{
    Ref<NuvroEngine::GameObject> holder = ScriptRuntime::New<NuvroEngine::GameObject>(System::String::New(name));
    holder->set_hideFlags(MathUtil::kHelperHideFlags);
    NuvroEngine::Object::DontDestroyOnLoad(holder.Get());
    return holder->transform();
}

// If either helper is gone both are made again, so that the child hangs under the parent made with
// it. The fields are set only once the pair is complete.
void EnsureRig()
{
    if (!ScriptRuntime::IsNullOrDestroyed(s_HelperParent.Get()) && !ScriptRuntime::IsNullOrDestroyed(s_HelperChild.Get()))
        return;
    Ref<NuvroEngine::Transform> parent = MakeHelper(MathUtil::kHelperParentName);
    Ref<NuvroEngine::Transform> child = MakeHelper(MathUtil::kHelperChildName);
    child->set_parent(parent);
    s_HelperParent.Set(parent);
    s_HelperChild.Set(child);
}

// Shared by the linear and angular estimates, which differ in the sample type and in the velocity
// function that turns two samples and a time step into a speed. Until enough samples are in, it
// returns false with a zero acceleration.
template<typename Sample, typename Velocity>
bool EstimateAcceleration(SampleHistory<Sample>& history, Vector3* acceleration, Sample sample, int32_t samples, Velocity velocity)
{
    *acceleration = Vector3::zero();
    // A change of speed needs two steps and so three samples. The window keeps the length of the
    // run's first call, whatever later calls ask for.
    samples = std::max(samples, 3);
    history.Push(sample, NuvroEngine::Time::time(), samples);
    if (history.count < samples)
        return false;
    const std::vector<Sample>& s = history.samples;
    const std::vector<float>& t = history.times;
    const size_t length = s.size();
    Vector3 sum = Vector3::zero();
    for (size_t i = 0; i + 2 < length; ++i)
    {
        const float stepA = t[i + 1] - t[i];
        const float stepB = t[i + 2] - t[i + 1];
        // Two samples with the same time, such as two calls in one frame, would divide by zero in
        // the velocity, so no estimate is given.
        if (stepA == 0.0f || stepB == 0.0f)
            return false;
        const Vector3 speedA = velocity(s[i], s[i + 1], stepA);
        const Vector3 speedB = velocity(s[i + 1], s[i + 2], stepB);
        sum = sum + (speedB - speedA);
    }
    *acceleration = (sum / static_cast<float>(length - 2)) / (t[length - 1] - t[0]);
    return true;
}

Vector3 ScreenPointOnPlane(Vector3 world)
{
    Vector3 screen = NuvroEngine::Camera::main()->WorldToScreenPoint(world);
    screen.z = 0.0f;
    return screen;
}
} // namespace

// Scales by the ratio of new to old length, which keeps the direction: (0, 3, 4) lengthened by 5
// has the ratio 10 / 5 and becomes (0, 6, 8). An amount below minus the length turns the vector
// round. The vector must not be zero, as its length is the divisor.
Vector3 MathUtil::LengthenVector(Vector3 vector, float amount)
{
    const float length = vector.magnitude();
    return vector * ((length + amount) / length);
}

// A negative length gives the opposite direction, which NearestPointOnPlane and
// IntersectLineAndPlane make use of.
Vector3 MathUtil::VectorWithLength(Vector3 vector, float length)
{
    return Normalize(vector) * length;
}

Quaternion MathUtil::CombineRotations(Quaternion a, Quaternion b)
{
    return Quaternion::op_Multiply(a, b);
}

// The turn that leads from a to b in a's own frame: a multiplied by the result gives b. Note the
// order of the parameters, target first.
Quaternion MathUtil::RotationBetween(Quaternion b, Quaternion a)
{
    return Quaternion::op_Multiply(Quaternion::Inverse(a), b);
}

Vector3 MathUtil::RotateVector(Quaternion rotation, Vector3 vector)
{
    return Quaternion::op_Multiply(rotation, vector);
}

Vector3 MathUtil::InverseRotateVector(Quaternion rotation, Vector3 vector)
{
    return Quaternion::op_Multiply(Quaternion::Inverse(rotation), vector);
}

// Takes the vector into from's frame, applies the change there and goes back. The product reduces
// to to * inverse(from) * vector, so a vector fixed to an object at from ends up where the object
// at to carries it.
Vector3 MathUtil::RotateVectorFromTo(Quaternion from, Quaternion to, Vector3 vector)
{
    const Quaternion inverse = Quaternion::Inverse(from);
    const Quaternion change = Quaternion::op_Multiply(inverse, to);
    const Vector3 local = Quaternion::op_Multiply(inverse, vector);
    return Quaternion::op_Multiply(from, Quaternion::op_Multiply(change, local));
}

bool MathUtil::IntersectPlanes(Vector3* point, Vector3* direction, Vector3 normal1, Vector3 planePoint1, Vector3 normal2, Vector3 planePoint2)
{
    *point = Vector3::zero();
    *direction = Vector3::Cross(normal1, normal2);
    // Lies in the second plane and at right angles to the common line, so moving along it from
    // planePoint2 stays on plane 2 until plane 1 is met.
    const Vector3 side = Vector3::Cross(normal2, *direction);
    // Equals the squared length of the cross product of the normals. With unit normals that is the
    // squared sine of the angle between the planes, so the limit below turns away planes within
    // about 4.4 degrees of parallel. The direction is written even then.
    const float d = Vector3::Dot(normal1, side);
    if (std::fabs(d) <= 0.006f)
        return false;
    *point = planePoint2 + side * (Vector3::Dot(normal1, planePoint1 - planePoint2) / d);
    return true;
}

// n / d is the distance along the line for a unit lineDirection; the normal's length cancels out.
// From the origin along (0, 1, 0) to a plane at y = 5, n is 5 and d is 1, so the point is (0, 5,
// 0). A negative quotient finds a plane behind linePoint.
bool MathUtil::IntersectLineAndPlane(Vector3* point, Vector3 linePoint, Vector3 lineDirection, Vector3 planeNormal, Vector3 planePoint)
{
    *point = Vector3::zero();
    const float n = Vector3::Dot(planePoint - linePoint, planeNormal);
    const float d = Vector3::Dot(lineDirection, planeNormal);
    if (d == 0.0f)
        return false;
    *point = linePoint + VectorWithLength(lineDirection, n / d);
    return true;
}

// The first line counts only from point1 to point1 + direction1, the second without limit. For (0,
// 0, 0) with direction (2, 0, 0) and (1, -1, 0) with direction (0, 1, 0), s is 2 / 4 and the point
// is (1, 0, 0).
bool MathUtil::IntersectLines(Vector3* point, Vector3 point1, Vector3 direction1, Vector3 point2, Vector3 direction2)
{
    *point = Vector3::zero();
    const Vector3 w = point2 - point1;
    const Vector3 c12 = Vector3::Cross(direction1, direction2);
    const Vector3 c32 = Vector3::Cross(w, direction2);
    // This triple product is zero when both lines lie in one plane; otherwise they pass each other
    // without meeting.
    const float planar = Vector3::Dot(w, c12);
    if (planar >= 0.00001f || planar <= -0.00001f)
        return false;
    // Parallel lines divide 0 by 0 here, and the comparisons below fail on the non-number.
    const float s = Vector3::Dot(c32, c12) / c12.sqrMagnitude();
    if (!(s >= 0.0f && s <= 1.0f))
        return false;
    *point = point1 + direction1 * s;
    return true;
}

bool MathUtil::NearestPointsOfLines(Vector3* closest1, Vector3* closest2, Vector3 point1, Vector3 direction1, Vector3 point2, Vector3 direction2)
{
    *closest1 = Vector3::zero();
    *closest2 = Vector3::zero();
    const float a = Vector3::Dot(direction1, direction1);
    const float b = Vector3::Dot(direction1, direction2);
    const float e = Vector3::Dot(direction2, direction2);
    // Zero for parallel lines, and also when a direction is zero. The directions need not be unit
    // vectors, since a and e carry their lengths.
    const float d = a * e - b * b;
    if (d == 0.0f)
        return false;
    const Vector3 r = point1 - point2;
    const float c = Vector3::Dot(direction1, r);
    const float f = Vector3::Dot(direction2, r);
    const float s = (b * f - c * e) / d;
    const float t = (a * f - c * b) / d;
    *closest1 = point1 + direction1 * s;
    *closest2 = point2 + direction2 * t;
    return true;
}

// The dot product is used directly as the distance along the line, so direction must have unit
// length.
Vector3 MathUtil::NearestPointOnLine(Vector3 linePoint, Vector3 direction, Vector3 point)
{
    return linePoint + direction * Vector3::Dot(point - linePoint, direction);
}

// Tells where a point on the line through a and b lies: 0 between them, 1 before a, 2 past b. On
// an axis with a at 0 and b at 4, 3 gives 0 and 5 gives 2. A point exactly at a gives 1, one
// exactly at b gives 0.
int32_t MathUtil::SideOfSegment(Vector3 a, Vector3 b, Vector3 point)
{
    const Vector3 ab = b - a;
    const Vector3 ap = point - a;
    if (Vector3::Dot(ap, ab) > 0.0f)
        return ap.magnitude() <= ab.magnitude() ? 0 : 2;
    return 1;
}

Vector3 MathUtil::ProjectPointOnSegment(Vector3 a, Vector3 b, Vector3 point)
{
    const Vector3 projected = NearestPointOnLine(a, Normalize(b - a), point);
    switch (SideOfSegment(a, b, projected))
    {
        case 0:
            return projected;
        case 1:
            return a;
        default:
            return b;
    }
}

float MathUtil::SignedDistanceToPlane(Vector3 normal, Vector3 planePoint, Vector3 point)
{
    return Vector3::Dot(normal, point - planePoint);
}

// The signed distance is positive on the normal's side, so its negative leads back to the plane
// from either side. The normal must have unit length for the distance to be right.
Vector3 MathUtil::NearestPointOnPlane(Vector3 normal, Vector3 planePoint, Vector3 point)
{
    return point + VectorWithLength(normal, -SignedDistanceToPlane(normal, planePoint, point));
}

Vector3 MathUtil::FlattenVectorOnPlane(Vector3 normal, Vector3 vector)
{
    return vector - normal * Vector3::Dot(vector, normal);
}

float MathUtil::SignedDot(Vector3 a, Vector3 b, Vector3 normal)
{
    return Vector3::Dot(Vector3::Cross(normal, a), b);
}

// Angle supplies the size and the triple product the sign: positive when other lies on the side
// that normal x reference points to.
float MathUtil::SignedAngle(Vector3 reference, Vector3 other, Vector3 normal)
{
    return Vector3::Angle(reference, other) * NuvroEngine::Mathf::Sign(Vector3::Dot(Vector3::Cross(normal, reference), other));
}

// In radians, for unit vectors. A vector in the plane has a dot product of 0 and gives 0; one
// along the normal gives 1.5707964, one against it the negative of that.
float MathUtil::AngleToPlane(Vector3 vector, Vector3 normal)
{
    return 1.5707964f - std::acos(Vector3::Dot(vector, normal));
}

float MathUtil::AngleBetween(Vector3 a, Vector3 b)
{
    // Rounding can carry the dot product of two unit vectors slightly past 1, where acos gives no
    // number; the clamp prevents that.
    return std::acos(std::clamp(Vector3::Dot(a, b), -1.0f, 1.0f));
}

// The plane's point is where two medians of the triangle meet, its centroid: for (0, 0, 0), (6, 0,
// 0) and (0, 3, 0) it is (2, 1, 0). Swapping b and c flips the normal. Points on one line have
// parallel medians and no such point.
bool MathUtil::PlaneFromPoints(Vector3* normal, Vector3* planePoint, Vector3 a, Vector3 b, Vector3 c)
{
    *normal = Normalize(Vector3::Cross(b - a, c - a));
    const Vector3 middleAB = a + (b - a) / 2.0f;
    const Vector3 middleAC = a + (c - a) / 2.0f;
    Vector3 second;
    return NearestPointsOfLines(planePoint, &second, middleAB, c - middleAB, middleAC, b - middleAC);
}

Vector3 MathUtil::ForwardOf(Quaternion rotation)
{
    return Quaternion::op_Multiply(rotation, Vector3::forward());
}

Vector3 MathUtil::UpOf(Quaternion rotation)
{
    return Quaternion::op_Multiply(rotation, Vector3::up());
}

Vector3 MathUtil::RightOf(Quaternion rotation)
{
    return Quaternion::op_Multiply(rotation, Vector3::right());
}

Quaternion MathUtil::RotationFromMatrix(const NuvroEngine::Matrix4x4& matrix)
{
    return Quaternion::LookRotation(matrix.GetColumn(2).ToVector3(), matrix.GetColumn(1).ToVector3());
}

Vector3 MathUtil::MatrixTranslation(const NuvroEngine::Matrix4x4& matrix)
{
    return matrix.GetColumn(3).ToVector3();
}

void MathUtil::AlignLookRotation(Ref<NuvroEngine::GameObject> object, Vector3 alignForward, Vector3 alignUp, Vector3 customForward, Vector3 customUp)
{
    const Quaternion aligned = Quaternion::LookRotation(alignForward, alignUp);
    const Quaternion custom = Quaternion::LookRotation(customForward, customUp);
    // The inverse takes customForward and customUp back to the standard axes, and aligned then
    // carries those to alignForward and alignUp.
    object->transform()->set_rotation(Quaternion::op_Multiply(aligned, Quaternion::Inverse(custom)));
}

// Lets the transform hierarchy do the arithmetic: the pair takes the start pose, the parent alone
// moves, and the child's world pose is read back. Without rotation, a parent going from (0, 0, 0)
// to (0, 0, 5) takes a child at (1, 0, 0) to (1, 0, 5).
void MathUtil::PlaceWithParent(Quaternion* childRotation, Vector3* childPosition, Quaternion parentRotation, Vector3 parentPosition,
                               Quaternion startParentRotation, Vector3 startParentPosition, Quaternion startChildRotation, Vector3 startChildPosition)
{
    *childRotation = Quaternion::identity();
    *childPosition = Vector3::zero();
    EnsureRig();
    Ref<NuvroEngine::Transform> parent(s_HelperParent.Get());
    Ref<NuvroEngine::Transform> child(s_HelperChild.Get());
    // The parent takes its start pose before the child, because moving it afterwards would drag
    // the child away from its own. The scales are set to one since the helpers are also handed out
    // by HelperParent and HelperChild.
    parent->set_rotation(startParentRotation);
    parent->set_position(startParentPosition);
    parent->set_localScale(Vector3::one());
    child->set_rotation(startChildRotation);
    child->set_position(startChildPosition);
    child->set_localScale(Vector3::one());
    parent->set_rotation(parentRotation);
    parent->set_position(parentPosition);
    *childRotation = child->rotation();
    *childPosition = child->position();
}

void MathUtil::AlignByPoints(Ref<NuvroEngine::GameObject> object, Vector3 alignForward, Vector3 alignUp, Vector3 alignPosition,
                             Vector3 localForward, Vector3 localUp, Vector3 localPosition)
{
    AlignLookRotation(object, alignForward, alignUp, localForward, localUp);
    Ref<NuvroEngine::Transform> transform = object->transform();
    // Computed after the rotation, which moves the local point in the world; the translation then
    // closes the remaining gap without disturbing the alignment.
    const Vector3 world = transform->TransformPoint(localPosition);
    transform->Translate(alignPosition - world, NuvroEngine::Space::World);
}

void MathUtil::PlaceTransform(Ref<NuvroEngine::GameObject> object, Vector3 position, Vector3 forward, Vector3 up)
{
    Ref<NuvroEngine::Transform> transform = object->transform();
    transform->set_position(position);
    transform->set_rotation(Quaternion::LookRotation(forward, up));
}

float MathUtil::PointerDistanceToSegment(Vector3 a, Vector3 b)
{
    Ref<NuvroEngine::Camera> camera = NuvroEngine::Camera::main();
    const Vector3 screenA = camera->WorldToScreenPoint(a);
    const Vector3 screenB = camera->WorldToScreenPoint(b);
    const Vector3 pointer = NuvroEngine::Input::mousePosition();
    Vector3 projected = ProjectPointOnSegment(screenA, screenB, pointer);
    projected.z = 0.0f;
    return (projected - pointer).magnitude();
}

// Negative inside the circle, with the radius in screen units: a centre at (100, 100), a pointer
// at (103, 104) and a radius of 10 give 5 - 10 = -5.
float MathUtil::PointerDistanceToCircle(Vector3 center, float radius)
{
    const Vector3 screen = ScreenPointOnPlane(center);
    return (screen - NuvroEngine::Input::mousePosition()).magnitude() - radius;
}

// corner and opposite are the ends of a diagonal, side1 and side2 the corners next to corner. The
// point is inside when it is within half a side of each centre line: in a 4 by 2 rectangle, at
// most 1 from the long one and 2 from the short one.
bool MathUtil::PointInRectangle(Vector3 point, Vector3 corner, Vector3 opposite, Vector3 side1, Vector3 side2)
{
    const Vector3 diagonal = opposite - corner;
    const Vector3 center = corner + LengthenVector(diagonal, -diagonal.magnitude() * 0.5f);
    const Vector3 u = side1 - corner;
    const Vector3 v = side2 - corner;
    const float distanceFromU = (NearestPointOnLine(center, Normalize(u), point) - point).magnitude();
    const float distanceFromV = (NearestPointOnLine(center, Normalize(v), point) - point).magnitude();
    return distanceFromU <= v.magnitude() * 0.5f && distanceFromV <= u.magnitude() * 0.5f;
}

// The corners go round in order, so c is opposite a. The edge tests are needed for a segment that
// passes right through with both ends outside.
bool MathUtil::IsSegmentInRectangle(Vector3 p1, Vector3 p2, Vector3 a, Vector3 b, Vector3 c, Vector3 d)
{
    if (PointInRectangle(p1, a, c, b, d) || PointInRectangle(p2, a, c, b, d))
        return true;
    const bool crossAB = SegmentsCross(p1, p2, a, b);
    const bool crossBC = SegmentsCross(p1, p2, b, c);
    const bool crossCD = SegmentsCross(p1, p2, c, d);
    const bool crossDA = SegmentsCross(p1, p2, d, a);
    return crossAB || crossBC || crossCD || crossDA;
}

// Finds the closest points of the two endless lines and accepts them when each lies on its
// segment. Their gap is not measured, so the segments are expected in one plane. Parallel segments
// give false, even when they overlap.
bool MathUtil::SegmentsCross(Vector3 a1, Vector3 a2, Vector3 b1, Vector3 b2)
{
    Vector3 closest1;
    Vector3 closest2;
    if (!NearestPointsOfLines(&closest1, &closest2, a1, Normalize(a2 - a1), b1, Normalize(b2 - b1)))
        return false;
    return SideOfSegment(a1, a2, closest1) == 0 && SideOfSegment(b1, b2, closest2) == 0;
}

bool MathUtil::EstimateLinearAcceleration(Vector3* acceleration, Vector3 position, int32_t samples)
{
    return EstimateAcceleration(s_PositionHistory, acceleration, position, samples,
                                [](Vector3 from, Vector3 to, float seconds) { return (to - from) / seconds; });
}

bool MathUtil::EstimateAngularAcceleration(Vector3* acceleration, Quaternion rotation, int32_t samples)
{
    return EstimateAcceleration(s_RotationHistory, acceleration, rotation, samples,
                                [](Quaternion from, Quaternion to, float seconds) { return AngularVelocity(RotationBetween(to, from), seconds); });
}

// Angles above 180 degrees are read as the short way back: a turn of 350 in 0.5 seconds counts as
// -10 and gives -20 per second.
Vector3 MathUtil::AngularVelocity(Quaternion delta, float seconds)
{
    const Vector3 euler = delta.eulerAngles();
    const auto signedAngle = [](float angle) { return angle <= 180.0f ? angle : angle - 360.0f; };
    return Vector3{signedAngle(euler.x), signedAngle(euler.y), signedAngle(euler.z)} / seconds;
}

float MathUtil::ScaleValue(float a, float b, float c)
{
    return (c / b) * a;
}

// Each source limit is followed by its target: Remap(5, 0, 100, 10, 200) is 5 * (100 / 10) + 100 =
// 150. Values outside the source range are carried on, not clamped, and fromLow and fromHigh must
// differ.
float MathUtil::Remap(float value, float fromLow, float toLow, float fromHigh, float toHigh)
{
    return (value - fromLow) * ((toHigh - toLow) / (fromHigh - fromLow)) + toLow;
}

Ref<NuvroEngine::Transform> MathUtil::HelperParent()
{
    EnsureRig();
    return Ref<NuvroEngine::Transform>(s_HelperParent.Get());
}

Ref<NuvroEngine::Transform> MathUtil::HelperChild()
{
    EnsureRig();
    return Ref<NuvroEngine::Transform>(s_HelperChild.Get());
}
} // namespace Game::Core
