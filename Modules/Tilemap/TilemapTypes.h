#pragma once
// The records a tilemap keeps: one Tile per painted cell, one TileAnimationData per
// animated cell, and the reference-counted elements of the value arrays that cells share
// through their indices.

#include <cstdint>
#include <vector>

#include "Modules/Grid/Vector3Int.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Matrix4x4.h"

class GameObject;

inline constexpr uint32_t kTileIndexNone = 0xFFFFFFFFu;

enum TileFlags : int32_t
{
    kTileFlagColorFromAsset = 1,
    kTileFlagTransformFromAsset = 2,
    // Run-time only: the cell shows the sprite at its frame index in the tilemap's
    // run-time sprite list. Never stored.
    kTileFlagAnimationFrame = 8,
};

struct Tile
{
    uint32_t m_TileIndex = kTileIndexNone;
    uint32_t m_TileSpriteIndex = kTileIndexNone;
    uint32_t m_TileMatrixIndex = kTileIndexNone;
    uint32_t m_TileColorIndex = kTileIndexNone;
    PPtr<GameObject> m_ObjectToInstantiate;
    int32_t m_TileFlags = 0;
    int32_t m_ColliderType = 0;
    // Run-time, not stored.
    uint32_t m_RuntimeFrameIndex = kTileIndexNone;
    int32_t m_RuntimeInstanceID = 0;
};

struct TileAnimationData
{
    // Sprites, in playing order.
    std::vector<PPtr<Object>> m_AnimatedSprites;
    float m_AnimationSpeed = 0.0f;
    float m_AnimationTimeOffset = 0.0f;
    bool m_IsLooping = true;
    // Run-time, not stored.
    double m_LastUpdateTime = 0.0;
    float m_AnimationTime = 0.0f;
    int32_t m_CurrentFrame = -1;
};

template<typename T>
struct TilemapRefCountedData
{
    uint32_t m_RefCount = 0;
    T m_Data{};
};

// What a tile asset gives a cell: sprite and object to instantiate as instance IDs
// (0 for none), colour, matrix, flag bits and collider type.
struct TileData
{
    int32_t sprite = 0;
    ColorRGBAf color{1.0f, 1.0f, 1.0f, 1.0f};
    Matrix4x4f transform = Matrix4x4f::identity;
    int32_t gameObject = 0;
    int32_t flags = 0;
    int32_t colliderType = 0;
};

// The game clock as the animation step reads it.
struct TilemapAnimationClock
{
    bool playing = false;
    double now = 0.0;
    float deltaTime = 0.0f;
    float unscaledDeltaTime = 0.0f;
    float timeScale = 1.0f;
};

// Cells in row order: y, then x, then z, as signed integers.
struct TileCellOrder
{
    bool operator()(const Vector3Int& a, const Vector3Int& b) const
    {
        if (a.y != b.y)
            return a.y < b.y;
        if (a.x != b.x)
            return a.x < b.x;
        return a.z < b.z;
    }
};

// The payload of the per-cell change messages.
struct TilemapTileChangeInfo
{
    Vector3Int position;
    uint32_t mask = 0;
};

inline constexpr uint32_t kTileChangeTileData = 0x10000;
inline constexpr uint32_t kTileChangeAnimation = 0x40000;

// The masks of "OnTilemapChanged".
inline constexpr int32_t kTilemapChangedLoaded = 2;
inline constexpr int32_t kTilemapChangedGrid = 4;
inline constexpr int32_t kTilemapChangedAll = 7;
