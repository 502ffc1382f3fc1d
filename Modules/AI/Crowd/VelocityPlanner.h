#pragma once
// Local avoidance of one crowd agent. The agent's surroundings are described in a 2D frame
// lying in the plane of the surface under it (origin at the agent's feet, 2D point =
// local (x, z), local y = height above the feet): discs for other agents and the corners
// of obstacles, strips for the sides of obstacles and wall segments for the walls. Then
// candidate velocities are sampled in rings around the biased desired velocity, refined
// around the best, and each is scored by how far it strays from the desired and the
// current velocity and how soon it would hit something within the horizon.

#include <cstdint>

#include "Modules/AI/Crowd/ObstacleAvoidanceParams.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"

constexpr int kMaxPlannerShapes = 104;

// weight is the share of the avoidance this agent takes: the disc is predicted to move by
// weight * its velocity + (1 - weight) * the agent's own velocity.
struct PlannerDisc
{
    Vector2f center;
    Vector2f velocity;
    float radius;  // the disc's radius plus the agent's
    float weight;
};

// A wall; weight 0.5 doubles its impact times.
struct PlannerSegment
{
    Vector2f start;
    Vector2f end;
    float weight;
};

// A moving 2D capsule core: the points within halfWidth of the segment start..end.
struct PlannerStrip
{
    Vector2f start;
    Vector2f end;
    Vector2f velocity;
    Vector2f mid;
    Vector2f direction;  // unit, start to end; zero for a strip without length
    float halfLength;
    float halfWidth;
    float weight;
};

class VelocityPlanner
{
public:
    VelocityPlanner();

    // Places the frame at the agent (its surface's rotation, identity when it has none) and
    // empties every list.
    void Reset(const Vector3f& position, const Quaternionf& surfaceRotation, float radius, float height);

    // Every Add takes world values and ignores its input when its list is full.
    void AddDisc(const Vector3f& center, const Vector3f& velocity, float radius, float weight);
    void AddWallSegment(const Vector3f& start, const Vector3f& end);
    // size = (radius, half height, radius); returns how many section points it added (0-2).
    int AddCapsuleObstacle(const Vector3f& center, const Vector3f& size, const Vector3f& axis, const Vector3f& velocity);
    void AddBoxObstacle(const Vector3f& center, const Vector3f& halfExtents, const Vector3f& axisX, const Vector3f& axisY,
                        const Vector3f& axisZ, const Vector3f& velocity);

    // The velocity (world) to take instead of the desired one; sampleCount receives the
    // number of candidates scored.
    Vector3f ChooseVelocity(const Vector3f& velocity, const Vector3f& desiredVelocity, const ObstacleAvoidanceParams& params,
                            float maxSpeed, float horizon, int* sampleCount = nullptr);

    // The penalty of a local candidate; ChooseVelocity prepares the strips, the weights and
    // the horizon it reads.
    float ScoreCandidate(const Vector2f& candidate, const Vector2f& velocity, const Vector2f& desiredVelocity) const;
    // When a point moving from origin by relVelocity per second is inside the disc; false
    // when it does not move or never meets it.
    static bool SweepDisc(const Vector2f& origin, const Vector2f& relVelocity, const Vector2f& center, float radius, float& t0,
                          float& t1);

    Vector2f ToLocalPoint(const Vector3f& p) const;
    Vector2f ToLocalVector(const Vector3f& v) const;
    Vector3f ToWorldVector(const Vector2f& v) const;

    int GetDiscCount() const { return m_DiscCount; }
    int GetSegmentCount() const { return m_SegmentCount; }
    int GetStripCount() const { return m_StripCount; }
    const PlannerDisc& GetDisc(int i) const { return m_Discs[i]; }
    const PlannerSegment& GetSegment(int i) const { return m_Segments[i]; }
    const PlannerStrip& GetStrip(int i) const { return m_Strips[i]; }

private:
    void AddLocalDisc(const Vector2f& center, const Vector2f& velocity, float radius, float weight);
    void AddLocalStrip(const Vector2f& start, const Vector2f& end, const Vector2f& velocity, float halfWidth);
    void PrepareStrips();

    PlannerDisc m_Discs[kMaxPlannerShapes];
    PlannerSegment m_Segments[kMaxPlannerShapes];
    PlannerStrip m_Strips[kMaxPlannerShapes];
    ObstacleAvoidanceParams m_Params;
    Matrix4x4f m_WorldToLocal;
    float m_OwnRadius;
    float m_OwnHeight;
    float m_Horizon;
    float m_InvHorizon;
    float m_InvMaxSpeed;
    int32_t m_DiscCount;
    int32_t m_SegmentCount;
    int32_t m_StripCount;
};
