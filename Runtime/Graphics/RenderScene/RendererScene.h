#pragma once
// The registry culling walks: one node per registered renderer with a parallel array of
// world bounds. While culling reads it the scene is locked; additions are then queued
// and answered with -1, and the scene refreshes each queued renderer when it unlocks,
// which adds it again. Removing a node moves the last node into the hole.

#include <cstdint>

#include "Runtime/Math/AABB.h"

// The scene handle of a node whose renderer has no owning game object.
inline constexpr uint64_t kNoOwnerSceneHandle = 0x8000000000000000ull;

// What the scene needs of a renderer it holds.
class SceneRenderer
{
public:
    virtual ~SceneRenderer() = default;
    // Re-evaluates the registration (called for queued renderers when the scene unlocks).
    virtual void RefreshSceneState() = 0;
    // The node index moved (another node was removed) or was assigned.
    virtual void SetSceneHandle(int32_t handle) = 0;
    virtual int32_t GetSceneHandle() const { return -1; }
    // Sent once when the node first shows in a frame's culling, and once when it stops.
    virtual void BecameVisible() {}
    virtual void BecameInvisible() {}
    virtual uint32_t GetLayer() const { return 0; }
    // The game object's scene handle stored in the node; the "no owner" value by default.
    virtual uint64_t GetOwnerSceneHandle() const { return kNoOwnerSceneHandle; }
    // The drawable side of the renderer, for render node preparation; null for renderers
    // that only take part in culling.
    virtual class BaseRenderer* GetBaseRenderer() { return nullptr; }
};

// Scene node flags: bits 0-27 the LOD entry (0 = none), 28 the game object handles
// "OnWillRenderObject", 29 removal pending, 30-31 the shadow casting mode.
inline constexpr uint32_t kSceneNodeLODGroupMask = 0x0FFFFFFFu;
inline constexpr uint32_t kSceneNodeWillRenderObject = 1u << 28;
inline constexpr uint32_t kSceneNodePendingRemoval = 1u << 29;
inline constexpr int kSceneNodeShadowModeShift = 30;

inline constexpr uint8_t kSceneNodeTypeUnknown = 0xFF;

struct SceneNode
{
    SceneRenderer* renderer = nullptr;
    uint64_t sceneHandle = 0;
    uint16_t layer = 0; // 0-31
    // The drawable renderer's type (fixed for the renderer's life), so that render node
    // preparation groups runs of one type without reading the renderer; kSceneNodeTypeUnknown
    // for nodes made without it, whose renderer is then asked.
    uint8_t rendererType = kSceneNodeTypeUnknown;
    uint8_t reserved = 0;
    int32_t occlusionIndex = -1; // index in the loaded occlusion data; -1 for dynamic nodes
    uint16_t lodClear = 0;
    uint8_t lodMask = 0;
    uint8_t dynamicOccludee = 0;
    // Bits 0-27 LOD group index, 28 has "OnWillRenderObject", 29 pending removal, 30-31 shadow casting mode.
    uint32_t flags = 0;
};

class RendererScene
{
public:
    virtual ~RendererScene() = default;
    // The new node's index, or -1 while locked (the renderer is queued).
    virtual int32_t AddRenderer(SceneRenderer& renderer) = 0;
    // The renderer the node named; null, with "Invalid SceneHandle", for a handle out of range.
    virtual SceneRenderer* RemoveRenderer(int32_t handle) = 0;
    virtual void RemoveFromPendingAdd(SceneRenderer& renderer) = 0;
    virtual SceneNode& GetNode(int32_t handle) = 0;
    virtual AABB& GetWorldBounds(int32_t handle) = 0;
    // The world bounds of every node, indexed by scene handle; renderer update jobs write
    // their own entries through it while nothing adds or removes nodes.
    virtual AABB* GetWorldBoundsArray() = 0;
    virtual int32_t GetNodeCount() const = 0;
};

// The type a node made for the renderer keeps: the drawable renderer's type, or
// kSceneNodeTypeUnknown for a renderer that only takes part in culling (or none).
uint8_t SceneNodeRendererType(SceneRenderer* renderer);

RendererScene* GetRendererScene();
void SetRendererScene(RendererScene* scene);
