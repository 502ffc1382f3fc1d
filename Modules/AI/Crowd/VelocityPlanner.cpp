/*
 * Describes an agent's surroundings as 2D shapes and picks the sampled velocity with the lowest
 * penalty. Reset comes first, because the Add methods convert with its frame and widen shapes by
 * its radius. They fill three fixed lists, which stay valid only for that frame, so an agent that
 * has moved needs a new Reset and new shapes. ChooseVelocity then completes the strips, stores the
 * weights and the horizon in members, and calls ScoreCandidate, which reads them, for each
 * candidate within the speed limit.
 */
#include "Modules/AI/Crowd/VelocityPlanner.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "Modules/AI/Obstacles/ObstacleShapeGeometry.h"

namespace
{
float PlannerDot(const Vector2f& a, const Vector2f& b) { return a.x * b.x + a.y * b.y; }
float PlannerCross(const Vector2f& a, const Vector2f& b) { return a.x * b.y - a.y * b.x; }
float PlannerLength(const Vector2f& v) { return std::sqrt(PlannerDot(v, v)); }
// w is the share of a, not of b: w = 1 gives a and w = 0 gives b.
Vector2f PlannerLerp(const Vector2f& a, const Vector2f& b, float w) { return a * w + b * (1.0f - w); }

// A hit of a sweep that starts inside a shape counts the sooner the deeper it starts.
float OverlapAdjustedTime(float t0, float t1)
{
    // The result is small while most of the passage still lies ahead and large when the point is
    // almost out: (-0.1, 1.9) gives about 0.1, (-1, 1) gives 2 and (-1, 0.1) gives 20. Candidates
    // that leave an overlap quickly thus score better. A shape left in the past keeps its negative
    // time, which the callers discard.
    if (t0 < 0.0f && t1 > 0.0f)
        return -2.0f * t0 / t1;
    return t0;
}

// The time interval in which offset + rel * t stays within +-limit along one axis; false
// when the motion along that axis is too small to set a limit.
bool SlabInterval(float offset, float rate, float limit, float& enter, float& leave)
{
    if (std::fabs(rate) <= 0.000001f)
        return false;
    // The sign of the rate decides which border is met first, so the two times are ordered
    // afterwards. Offset -3, rate 2 and limit 1 give the interval 1 to 2.
    const float a = (-limit - offset) / rate, b = (limit - offset) / rate;
    enter = std::min(a, b);
    leave = std::max(a, b);
    return true;
}
}

VelocityPlanner::VelocityPlanner()
    : m_Params(kDefaultAvoidanceParams), m_WorldToLocal(Matrix4x4f::IdentityTag()), m_OwnRadius(0), m_OwnHeight(0), m_Horizon(0),
      m_InvHorizon(0), m_InvMaxSpeed(0), m_DiscCount(0), m_SegmentCount(0), m_StripCount(0)
{
}

void VelocityPlanner::Reset(const Vector3f& position, const Quaternionf& surfaceRotation, float radius, float height)
{
    m_WorldToLocal.SetTRInverse(position, surfaceRotation);
    m_OwnRadius = radius;
    m_OwnHeight = height;
    // Resetting the counts is enough, since entries at or past a count are not read before an Add
    // overwrites them.
    m_DiscCount = m_SegmentCount = m_StripCount = 0;
}

Vector2f VelocityPlanner::ToLocalPoint(const Vector3f& p) const
{
    const Vector3f local = m_WorldToLocal.MultiplyPoint3(p);
    return Vector2f(local.x, local.z);
}

Vector2f VelocityPlanner::ToLocalVector(const Vector3f& v) const
{
    // A velocity is only rotated; the position of the frame must not shift it as it does a point.
    const Vector3f local = m_WorldToLocal.MultiplyVector3(v);
    return Vector2f(local.x, local.z);
}

Vector3f VelocityPlanner::ToWorldVector(const Vector2f& v) const
{
    // The transpose of the frame's rotation takes local vectors back to world space.
    const Matrix4x4f& m = m_WorldToLocal;
    // The vector has no local y part, so the matrix's middle row drops out and the result lies in
    // the surface's plane. Using the transpose as the inverse holds only because the frame has no
    // scale.
    return Vector3f(m.Get(0, 0) * v.x + m.Get(2, 0) * v.y, m.Get(0, 1) * v.x + m.Get(2, 1) * v.y, m.Get(0, 2) * v.x + m.Get(2, 2) * v.y);
}

void VelocityPlanner::AddLocalDisc(const Vector2f& center, const Vector2f& velocity, float radius, float weight)
{
    if (m_DiscCount >= kMaxPlannerShapes)
        return;
    m_Discs[m_DiscCount++] = PlannerDisc{center, velocity, radius, weight};
}

void VelocityPlanner::AddLocalStrip(const Vector2f& start, const Vector2f& end, const Vector2f& velocity, float halfWidth)
{
    if (m_StripCount >= kMaxPlannerShapes)
        return;
    PlannerStrip& strip = m_Strips[m_StripCount++];
    // The middle, direction and half length stay zero until PrepareStrips derives them from the
    // end points.
    strip = PlannerStrip{};
    strip.start = start;
    strip.end = end;
    strip.velocity = velocity;
    strip.halfWidth = halfWidth;
    strip.weight = 1.0f;
}

void VelocityPlanner::AddDisc(const Vector3f& center, const Vector3f& velocity, float radius, float weight)
{
    // Adding the agent's radius lets the agent be swept as a point: two radii of 0.5 become a disc
    // of 1.0. The height difference is dropped here, so a disc counts at whatever height its
    // centre lies.
    AddLocalDisc(ToLocalPoint(center), ToLocalVector(velocity), radius + m_OwnRadius, weight);
}

void VelocityPlanner::AddWallSegment(const Vector3f& start, const Vector3f& end)
{
    if (m_SegmentCount >= kMaxPlannerShapes)
        return;
    Vector2f p0 = ToLocalPoint(start), p1 = ToLocalPoint(end);
    const Vector2f u = p1 - p0;
    const float lengthSquared = PlannerDot(u, u);
    float distanceSquared = PlannerDot(p0, p0);
    if (lengthSquared != 0.0f)
    {
        // The nearest point of the wall to the agent, which sits at the origin. Clamping keeps it
        // between the ends; a wall without length is measured by its start alone.
        const float t = std::clamp(PlannerDot(p0 * -1.0f, u) / lengthSquared, 0.0f, 1.0f);
        const Vector2f closest = u * t + p0;
        distanceSquared = PlannerDot(closest, closest);
    }
    if (distanceSquared < 0.0025f)
    {
        // The agent touches the wall: keep the wall's line at least 0.025 beside the
        // centre, so that the candidates still see which side is free.
        const float length = std::sqrt(lengthSquared);
        const Vector2f n = length > 0.00001f ? u * (1.0f / length) : Vector2f(0, 0);
        // The cross product is the line's signed distance from the centre. For a wall from (-1,
        // 0.01) to (1, 0.01) it is 0.01, so the wall moves by 0.015. Run the other way it is
        // -0.01, and the wall moves by 0.035 through the centre to the other side. A wall without
        // length has a zero normal and does not move.
        const float push = std::max(0.025f - PlannerCross(n, p1), 0.0f);
        const Vector2f shift(-n.y * push, n.x * push);
        p0 = p0 + shift;
        p1 = p1 + shift;
    }
    else if (PlannerCross(p0 * -1.0f, u) < 0.0f)
    {
        // Walls are one-sided and their direction tells the side: from (1, 1) to (1, -1) the
        // product is 2 and the wall is kept, reversed it is -2. Touching walls were handled before
        // this test, so they are kept from either side.
        return;  // the agent is behind the wall
    }
    m_Segments[m_SegmentCount++] = PlannerSegment{p0, p1, 0.5f};
}

int VelocityPlanner::AddCapsuleObstacle(const Vector3f& center, const Vector3f& size, const Vector3f& axis, const Vector3f& velocity)
{
    const Vector3f localCenter = m_WorldToLocal.MultiplyPoint3(center);
    const Vector3f localAxis = m_WorldToLocal.MultiplyVector3(axis);
    const Vector2f v = ToLocalVector(velocity);
    Vector2f points[2];
    float radius = 0.0f;
    // Only the part of the capsule between the feet and the top of the agent matters, hence the
    // band from 0 to the agent's height.
    const int count = CapsuleSlabSection(points, radius, localCenter, size, localAxis, 0.0f, m_OwnHeight);
    for (int i = 0; i < count; ++i)
        AddLocalDisc(points[i], v, radius + m_OwnRadius, 1.0f);
    // ScoreCandidate treats a strip as a rectangle without round ends; the two discs added above
    // supply those.
    if (count == 2)
        AddLocalStrip(points[0], points[1], v, radius + m_OwnRadius);
    return count;
}

void VelocityPlanner::AddBoxObstacle(const Vector3f& center, const Vector3f& halfExtents, const Vector3f& axisX, const Vector3f& axisY,
                                     const Vector3f& axisZ, const Vector3f& velocity)
{
    Vector3f corners[8];
    CalcBoxCorners(corners, m_WorldToLocal.MultiplyPoint3(center), halfExtents, m_WorldToLocal.MultiplyVector3(axisX),
                   m_WorldToLocal.MultiplyVector3(axisY), m_WorldToLocal.MultiplyVector3(axisZ));
    const Vector2f v = ToLocalVector(velocity);
    float pushed[4 * kMaxBoxSlabPoints];
    Vector2f outline[kMaxBoxSlabPoints];
    const int count = BuildBoxSlabSegments(pushed, outline, corners, 0.0f, m_OwnHeight, m_OwnRadius);
    // Fewer than three points enclose no area, so the box adds nothing.
    if (count < 3)
        return;

    // An edge faces the agent when the agent is on or outside its line, or lies right at
    // its pushed-out copy.
    bool active[kMaxBoxSlabPoints];
    for (int k = 0; k < count; ++k)
    {
        const Vector2f& a = outline[k];
        const Vector2f& b = outline[(k + 1) % count];
        // The sign relies on the winding of the outline. An edge from (2, -1) to (2, 1) gives -4
        // and faces the agent; the far edge from (4, 1) to (4, -1) gives 8 and does not.
        bool faces = PlannerCross(a * -1.0f, b - a) <= 0.0f;
        if (!faces)
        {
            const Vector2f s(pushed[4 * k], pushed[4 * k + 1]), e(pushed[4 * k + 2], pushed[4 * k + 3]);
            const Vector2f closest = ClosestPointOnSegment2D(Vector2f(0, 0), s, e);
            faces = PlannerDot(closest, closest) < 0.0025f;
        }
        active[k] = faces;
    }
    // Corner j joins the edges previous and j, so it gets one disc if either is active. One facing
    // side yields two discs, two adjacent sides yield three.
    for (int j = 0; j < count; ++j)
    {
        const int previous = (j + count - 1) % count;
        if (active[previous])
            AddLocalStrip(outline[previous], outline[j], v, m_OwnRadius);
        if (active[previous] || active[j])
            AddLocalDisc(outline[j], v, m_OwnRadius, 1.0f);
    }
}

bool VelocityPlanner::SweepDisc(const Vector2f& origin, const Vector2f& relVelocity, const Vector2f& center, float radius, float& t0,
                                float& t1)
{
    // Solves |relVelocity * t - c| = radius for t. With c = (5, 0), velocity (2, 0) and radius 1,
    // s is 4, a is 10 and d is 4, which gives the times 2 and 3. Both times are negative for a
    // disc already passed, and neither is written when the function returns false.
    const Vector2f c = center - origin;
    const float s = PlannerDot(relVelocity, relVelocity);
    if (s < 0.0001f)
        return false;
    const float a = PlannerDot(c, relVelocity);
    const float d = a * a - s * (PlannerDot(c, c) - radius * radius);
    if (d < 0.0f)
        return false;
    const float root = std::sqrt(d);
    t0 = (a - root) / s;
    t1 = (a + root) / s;
    return true;
}

void VelocityPlanner::PrepareStrips()
{
    // Done once per choice, so that the candidates need not repeat the square root. A strip too
    // short for a direction gets a half length of zero, which makes ScoreCandidate sweep it as a
    // disc.
    for (int i = 0; i < m_StripCount; ++i)
    {
        PlannerStrip& strip = m_Strips[i];
        const Vector2f span = strip.end - strip.start;
        const float length = PlannerLength(span);
        strip.mid = (strip.start + strip.end) * 0.5f;
        if (length < 0.000001f)
        {
            strip.direction = Vector2f(0, 0);
            strip.halfLength = 0.0f;
        }
        else
        {
            strip.direction = span * (1.0f / length);
            strip.halfLength = 0.5f * length;
        }
    }
}

float VelocityPlanner::ScoreCandidate(const Vector2f& candidate, const Vector2f& velocity, const Vector2f& desiredVelocity) const
{
    const Vector2f origin(0, 0);
    // Starting at the horizon makes any later hit count the same as no hit.
    float tmin = m_Horizon;

    for (int i = 0; i < m_DiscCount; ++i)
    {
        const PlannerDisc& disc = m_Discs[i];
        // With weight 0 the disc is taken to move exactly like the agent, so keeping the current
        // velocity gives no relative motion and no hit.
        const Vector2f rel = candidate - PlannerLerp(disc.velocity, velocity, disc.weight);
        float t0, t1;
        if (!SweepDisc(origin, rel, disc.center, disc.radius, t0, t1))
            continue;
        t0 = OverlapAdjustedTime(t0, t1);
        if (t0 >= 0.0f && t0 < tmin)
            tmin = t0;
    }

    for (int i = 0; i < m_StripCount; ++i)
    {
        const PlannerStrip& strip = m_Strips[i];
        const Vector2f rel = candidate - PlannerLerp(strip.velocity, velocity, strip.weight);
        float t0, t1;
        if (strip.halfLength < 0.000001f)
        {
            if (!SweepDisc(origin, rel, strip.mid, strip.halfWidth, t0, t1))
                continue;
        }
        else
        {
            // The strip is tested in its own axes, along and across its direction, with its middle
            // as the origin.
            const Vector2f offset = origin - strip.mid;
            float enterA, leaveA, enterB, leaveB;
            const bool alongLimits = SlabInterval(PlannerDot(strip.direction, offset), PlannerDot(strip.direction, rel), strip.halfLength,
                                                  enterA, leaveA);
            const bool acrossLimits = SlabInterval(PlannerCross(strip.direction, offset), PlannerCross(strip.direction, rel),
                                                   strip.halfWidth, enterB, leaveB);
            if (!alongLimits && !acrossLimits)
                continue;
            if (alongLimits && acrossLimits)
            {
                // The point is inside only while both axes are within their limits: from the later
                // entry to the earlier exit. An entry after the exit is a miss.
                t0 = std::max(enterA, enterB);
                t1 = std::min(leaveA, leaveB);
            }
            else if (alongLimits)
            {
                t0 = enterA;
                t1 = leaveA;
            }
            else
            {
                t0 = enterB;
                t1 = leaveB;
            }
            if (t0 > t1)
                continue;
        }
        t0 = OverlapAdjustedTime(t0, t1);
        // A hit near the middle of a side counts as sooner than one near its ends.
        const Vector2f span = strip.end - strip.start;
        const float spanSquared = PlannerDot(span, span);
        float s = 0.0f;
        if (spanSquared > 0.0f)
            s = std::clamp(PlannerDot(origin + rel * t0 - strip.start, span) / spanSquared, 0.0f, 1.0f);
        const float fromMiddle = 1.0f - 2.0f * s;
        // The factor is 0.5 at the middle, 0.625 at a quarter of the length and 1 at the ends. It
        // is positive, so a negative time stays negative and is discarded below.
        t0 *= 0.5f + 0.5f * fromMiddle * fromMiddle;
        if (t0 >= 0.0f && t0 < tmin)
            tmin = t0;
    }

    for (int i = 0; i < m_SegmentCount; ++i)
    {
        const PlannerSegment& segment = m_Segments[i];
        const Vector2f e = segment.end - segment.start;
        // Walls stand still, so the candidate itself is the relative motion. The product is near
        // zero when the agent moves along the wall, hardly moves, or the wall has no length; none
        // of these gives a crossing.
        const float denominator = PlannerCross(candidate, e);
        if (std::fabs(denominator) < 0.000001f)
            continue;
        const Vector2f toStart = segment.start - origin;
        // t is the time of the crossing and s its place along the wall. Candidate (1, 0) against a
        // wall from (0.6, 3) to (0.6, -3) gives t = 0.6 and s = 0.5, which the weight of 0.5 turns
        // into 1.2.
        const float t = PlannerCross(toStart, e) / denominator;
        const float s = PlannerCross(toStart, candidate) / denominator;
        if (t < 0.0f || s < 0.0f || s > 1.0f)
            continue;
        const float weighted = t / segment.weight;
        if (weighted < tmin)
            tmin = weighted;
    }

    const Vector2f toDesired = candidate - desiredVelocity, toCurrent = candidate - velocity;
    // Deviations count relative to the maximum speed and the impact time relative to the horizon.
    // The 0.1 keeps the last term finite: with an impact weight of 2 it runs from 20 for an
    // immediate hit down to about 1.8 for none within the horizon.
    return m_Params.desiredVelocityWeight * PlannerLength(toDesired) * m_InvMaxSpeed +
           m_Params.currentVelocityWeight * PlannerLength(toCurrent) * m_InvMaxSpeed +
           m_Params.impactTimeWeight / (tmin * m_InvHorizon + 0.1f);
}

Vector3f VelocityPlanner::ChooseVelocity(const Vector3f& velocity, const Vector3f& desiredVelocity, const ObstacleAvoidanceParams& params,
                                         float maxSpeed, float horizon, int* sampleCount)
{
    if (sampleCount)
        *sampleCount = 0;
    // Strips need no test of their own, since they are only added together with discs. This check
    // precedes the one for speed, so an agent with nothing to avoid keeps its desired velocity
    // even at a maximum speed of zero.
    if (horizon < 0.00001f || (m_DiscCount == 0 && m_SegmentCount == 0))
        return desiredVelocity;
    if (maxSpeed < 0.00001f)
        return Vector3f(0, 0, 0);

    PrepareStrips();
    m_Params = params;
    m_Horizon = horizon;
    m_InvHorizon = 1.0f / horizon;
    m_InvMaxSpeed = 1.0f / maxSpeed;

    const Vector2f v = ToLocalVector(velocity), d = ToLocalVector(desiredVelocity);
    const float angle = std::atan2(d.y, d.x);
    // The clamps keep the samples within the 1 + 3 * 7 entries of the pattern.
    const int rings = std::clamp(int(params.sampleRings), 1, 3);
    const int divisions = std::clamp(int(params.sampleDivisions), 1, 7);
    const float step = 6.2831855f / float(divisions);

    Vector2f pattern[1 + 3 * 7];
    int patternCount = 0;
    pattern[patternCount++] = Vector2f(0, 0);
    for (int i = 0; i < rings; ++i)
    {
        // Rings run from the outside in: three rings lie at 1, 2/3 and 1/3 of the radius. Every
        // second ring is turned by half a step, so its samples fall between those of its
        // neighbours.
        const float fraction = float(rings - i) / float(rings);
        float a = angle + ((i & 1) ? step * 0.5f : 0.0f);
        for (int k = 0; k < divisions; ++k, a += step)
            pattern[patternCount++] = Vector2f(fraction * std::cos(a), fraction * std::sin(a));
    }

    // The desired velocity scaled by the bias and turned a little to one side, so that
    // two agents meeting head on pick opposite sides.
    Vector2f center(params.velocityBias * d.x + 0.04f * d.y, params.velocityBias * d.y - 0.04f * d.x);
    // With a bias of 0.7 and a maximum speed of 1, the first ring reaches 0.3 around the centre,
    // just about far enough to touch full speed.
    float radius = (1.0f - params.velocityBias) * maxSpeed;
    // The small margin keeps rounding from rejecting a desired velocity of exactly the maximum
    // speed.
    const float maxSquared = (maxSpeed + 0.001f) * (maxSpeed + 0.001f);
    int scored = 0;
    for (int level = 0; level < int(params.refineDepth); ++level)
    {
        float bestPenalty = FLT_MAX;
        Vector2f best(0, 0);
        for (int j = 0; j < patternCount; ++j)
        {
            // The very first candidate is the desired velocity itself, and it wins ties because a
            // later one must be strictly better. On later levels entry 0 is the previous best, so
            // refining cannot end with a worse penalty. If every candidate of a level is too fast,
            // best stays zero and the next level samples around standing still.
            const Vector2f candidate = (level == 0 && j == 0) ? d : center + pattern[j] * radius;
            if (PlannerDot(candidate, candidate) > maxSquared)
                continue;
            const float penalty = ScoreCandidate(candidate, v, d);
            ++scored;
            if (penalty < bestPenalty)
            {
                bestPenalty = penalty;
                best = candidate;
            }
        }
        radius *= 0.5f;
        center = best;
    }
    if (sampleCount)
        *sampleCount = scored;
    return ToWorldVector(center);
}
