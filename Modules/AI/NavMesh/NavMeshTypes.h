#pragma once
// Status words and salted references shared by the navigation mesh, its queries and
// the crowd.

#include <bit>
#include <cstdint>

#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"

typedef uint32_t NavMeshStatus;
typedef uint64_t NavMeshPolyRef;

enum : uint32_t
{
    kNavMeshFailure = 0x80000000u,
    kNavMeshSuccess = 0x40000000u,
    kNavMeshInProgress = 0x20000000u,
    kNavMeshStatusDetailMask = 0x00ffffffu,
    kNavMeshWrongMagic = 0x00000001u,
    kNavMeshWrongVersion = 0x00000002u,
    kNavMeshOutOfMemory = 0x00000004u,
    kNavMeshInvalidParam = 0x00000008u,
    kNavMeshBufferTooSmall = 0x00000010u,
    kNavMeshOutOfNodes = 0x00000020u,
    kNavMeshPartialResult = 0x00000040u,
};

inline bool NavMeshStatusFailed(NavMeshStatus status) { return (status & kNavMeshFailure) != 0; }
inline bool NavMeshStatusSucceed(NavMeshStatus status) { return (status & kNavMeshSuccess) != 0; }
inline bool NavMeshStatusInProgress(NavMeshStatus status) { return (status & kNavMeshInProgress) != 0; }
inline bool NavMeshStatusDetail(NavMeshStatus status, uint32_t detail) { return (status & detail) != 0; }

// Reference layout: polygon or connection index in bits 0-15, kind in 16-19, tile
// index in 20-47 (all ones for a connection), salt in 48-63. Salts start at one so
// that no live reference is zero.
enum NavMeshPolyKind : uint32_t
{
    kPolyKindGround = 0,
    kPolyKindOffMeshConnection = 1,
};

inline constexpr uint32_t kNavMeshTileIndexMask = 0xfffffffu;
inline constexpr uint32_t kNavMeshNullLink = 0xffffffffu;
inline constexpr uint32_t kNavMeshMaxOffMeshConnections = 65535;

inline NavMeshPolyRef EncodePolyRef(uint32_t salt, uint32_t tileIndex, uint32_t polyIndex, uint32_t kind = kPolyKindGround)
{
    return (uint64_t(salt & 0xffff) << 48) | (uint64_t(tileIndex & kNavMeshTileIndexMask) << 20) | (uint64_t(kind & 0xf) << 16) |
           uint64_t(polyIndex & 0xffff);
}
inline NavMeshPolyRef EncodeOffMeshRef(uint32_t salt, uint32_t index)
{
    return EncodePolyRef(salt, kNavMeshTileIndexMask, index, kPolyKindOffMeshConnection);
}
inline uint32_t DecodePolyIndex(NavMeshPolyRef ref) { return uint32_t(ref & 0xffff); }
inline uint32_t DecodePolyKind(NavMeshPolyRef ref) { return uint32_t((ref >> 16) & 0xf); }
inline uint32_t DecodeTileIndex(NavMeshPolyRef ref) { return uint32_t((ref >> 20) & kNavMeshTileIndexMask); }
inline uint32_t DecodeSalt(NavMeshPolyRef ref) { return uint32_t(ref >> 48); }
inline bool IsOffMeshRef(NavMeshPolyRef ref) { return DecodePolyKind(ref) == kPolyKindOffMeshConnection; }

// The next salt of a slot after a removal: wraps within 16 bits and skips zero.
inline uint32_t NextSalt(uint32_t salt)
{
    uint32_t next = (salt + 1) & 0xffff;
    return next == 0 ? 1 : next;
}

// Rotation and translation from a surface's local frame to the world. A zero quaternion
// leaves vectors unchanged, as the identity does.
struct NavMeshTransform
{
    Quaternionf rotation{0.0f, 0.0f, 0.0f, 1.0f};
    Vector3f position{0.0f, 0.0f, 0.0f};

    Vector3f ToWorld(const Vector3f& p) const { return Rotate(rotation, p) + position; }
    Vector3f ToLocal(const Vector3f& p) const { return Rotate(Conjugate(rotation), p - position); }
    Vector3f DirectionToWorld(const Vector3f& v) const { return Rotate(rotation, v); }

private:
    // Most tiles have no rotation. The identity's matrix (and its conjugate's) holds ones
    // and +0, so it is applied as those products directly: the same bits, signed zeros and
    // non-finite values included, without building the matrix.
    static Vector3f Rotate(const Quaternionf& q, const Vector3f& v)
    {
        // x, y and z all +0 (the identity) or all -0 (its conjugate), w exactly 1.
        const uint32_t x = std::bit_cast<uint32_t>(q.x);
        const bool identity = (x == 0u || x == 0x80000000u) && std::bit_cast<uint32_t>(q.y) == x && std::bit_cast<uint32_t>(q.z) == x &&
                              std::bit_cast<uint32_t>(q.w) == 0x3f800000u;
        if (!identity)
            return RotateVectorByQuat(q, v);
        return Vector3f(v.x + 0.0f * v.y + 0.0f * v.z, 0.0f * v.x + v.y + 0.0f * v.z, 0.0f * v.x + 0.0f * v.y + v.z);
    }
};

// v divided by its length; the zero vector when the length is at most 1e-5.
inline Vector3f NormalizeOrZero(const Vector3f& v)
{
    const float length = Magnitude(v);
    return length > 1e-5f ? v / length : Vector3f(0.0f, 0.0f, 0.0f);
}

// Half-extents of a box rotated by q: the absolute rotation matrix applied to them.
Vector3f RotateExtents(const Quaternionf& q, const Vector3f& extents);

struct NavMeshBuildDebugSettings
{
    uint8_t m_Flags = 0;
};

// An agent type's size and bake parameters.
struct NavMeshBuildSettings
{
    int32_t agentTypeID = 0;
    float agentRadius = 0.5f;
    float agentHeight = 2.0f;
    float agentSlope = 45.0f;
    float agentClimb = 0.4f;
    float ledgeDropHeight = 0.0f;
    float maxJumpAcrossDistance = 0.0f;
    float minRegionArea = 2.0f;
    int32_t manualCellSize = 0;
    float cellSize = 1.0f / 6.0f;
    int32_t manualTileSize = 0;
    int32_t tileSize = 256;
    int32_t accuratePlacement = 0;
    NavMeshBuildDebugSettings debug;
};
