#pragma once
// The records of a crowd: agents, their off-mesh traversals and moving obstacles, kept in
// flat slot arrays and referred to from outside by 64-bit handles.
//
// Handle bits: 0-3 kind (1 agent, 2 obstacle), 4-35 slot index, 36-51 slot salt. A slot's
// salt changes whenever its agent or obstacle is removed, so a stale handle stops
// resolving when the slot is reused.

#include <cstdint>

#include "Modules/AI/Crowd/AgentCorridor.h"
#include "Modules/AI/Crowd/LocalWalls.h"
#include "Runtime/Math/Vector3.h"

typedef uint64_t CrowdHandle;

enum CrowdHandleKind : uint32_t
{
    kCrowdHandleAgent = 1,
    kCrowdHandleObstacle = 2,
};

constexpr CrowdHandle MakeCrowdHandle(uint32_t kind, uint32_t index, uint32_t salt)
{
    return CrowdHandle(kind & 15u) | (CrowdHandle(index) << 4) | (CrowdHandle(salt & 0xffffu) << 36);
}
constexpr uint32_t CrowdHandleKindOf(CrowdHandle handle) { return uint32_t(handle & 15u); }
constexpr uint32_t CrowdHandleIndex(CrowdHandle handle) { return uint32_t(handle >> 4); }
constexpr uint32_t CrowdHandleSalt(CrowdHandle handle) { return uint32_t(handle >> 36) & 0xffffu; }

// CrowdAgentParams::updateFlags
enum : uint8_t
{
    kCrowdUpdateAvoidance = 1,
    kCrowdUpdateTraverseOffMeshLinks = 2,
    kCrowdUpdateAutoBraking = 4,
    kCrowdUpdateAutoRepath = 8,
};

// CrowdAgent::moveState
enum : uint8_t
{
    kCrowdMoveIdle = 0,
    kCrowdMoveMoving = 1,
    kCrowdMoveOffMeshLink = 2,
    kCrowdMoveWaitingAtLink = 3,
};

// CrowdAgent::flags
enum : uint8_t
{
    kCrowdAgentActive = 1,
    kCrowdAgentBraking = 2,
    kCrowdAgentRequestPending = 4,
    kCrowdAgentHasDestination = 16,
    kCrowdAgentReplan = 32,
};

constexpr int kCrowdMaxNeighbours = 8;
constexpr int kCrowdMaxCorners = 4;

struct CrowdAgentParams
{
    float radius;
    float height;
    float acceleration;
    float speed;
    float stoppingDistance;
    uint8_t importance;  // 99 is the most important
    uint8_t updateFlags;
    uint8_t avoidanceQuality;
};

struct NeighbourEntry
{
    CrowdHandle handle;
    float time;
};

struct CrowdAgent
{
    AgentCorridor corridor;
    LocalWalls walls;
    CrowdAgentParams params;
    NeighbourEntry neighbours[kCrowdMaxNeighbours];
    int32_t neighbourCount;  // while the slot is free: the next free slot
    NavMeshPolyRef cornerPolys[kCrowdMaxCorners];
    Vector3f cornerVerts[kCrowdMaxCorners];
    uint8_t cornerFlags[kCrowdMaxCorners];
    int32_t cornerCount;
    Vector3f position;
    Vector3f displacement;
    Vector3f desiredVelocity;
    Vector3f velocity;
    Vector3f newVelocity;
    Vector3f realisedVelocity;  // during integration: the position before the move
    float remainingDistance;    // -1 not known yet
    float topologyTimer;
    float desiredSpeed;
    Vector3f requestedDestination;
    Vector3f targetPosition;
    NavMeshPolyRef targetRef;
    uint8_t requestState;
    uint8_t moveState;
    uint8_t flags;
    uint32_t salt;
};

struct OffMeshTraversal
{
    Vector3f startPosition;
    Vector3f linkStart;
    Vector3f linkEnd;
    NavMeshPolyRef linkRef;  // 0 when not traversing
    float progress;
    float linkLength;
};

enum CrowdObstacleShape : int32_t
{
    kCrowdObstacleNone = 0,
    kCrowdObstacleCapsule = 1,
    kCrowdObstacleBox = 2,
};

struct CrowdObstacle
{
    Vector3f position;
    Vector3f velocity;
    Vector3f size;  // a box's half extents; a capsule's (radius, half height, radius)
    Vector3f boundsExtents;
    Vector3f axisX;
    Vector3f axisY;
    Vector3f axisZ;
    int32_t shape;
    int32_t nextFree;
    uint32_t salt;
};
