#pragma once
// What a sprite renderer needs of the sprite subsystem beyond a sprite's values: the
// sprite's list of users (renderers it tells of its changes and of its destruction), its
// own drawable mesh, the 9-slice/tiling generator that fills a renderer's own mesh for the
// sliced and tiled modes, and the routines that upload that mesh and batch sprite nodes.
// The sprite class implements RenderableSprite; the subsystem installs the services when
// it starts. Until then nothing is generated (sliced and tiled renderers draw the sprite's
// own mesh) and sprite nodes have no draw routine. Tests use TestSprite.

#include <cstdint>

#include "Runtime/2D/SpriteAccess.h"
#include "Runtime/Concurrency/JobQueue.h"
#include "Runtime/Graphics/RenderScene/RenderNode.h"

struct SharedMeshData;

// A renderer that shows a sprite: told when the sprite's data changes and when the sprite
// is destroyed (after which it must not touch the sprite again).
class SpriteUser
{
public:
    virtual void OnSpriteDestroyed() = 0;
    virtual void OnSpriteChanged() = 0;

protected:
    ~SpriteUser() = default;
};

// Bits of SpriteRenderData::settings the renderers read.
inline constexpr uint32_t kSpriteSettingsTightMesh = 1u << 6;      // not a full-rect mesh
inline constexpr uint32_t kSpriteSettingsRendersUntextured = 1u << 8; // draws without a texture

class RenderableSprite : public SpriteAccess
{
public:
    virtual void AddSpriteUser(SpriteUser& user) = 0;
    virtual void RemoveSpriteUser(SpriteUser& user) = 0;
    // Whether the sprite's own mesh is built and up to date for drawing now.
    virtual bool IsMeshCurrent() const = 0;
    // Builds the sprite's render data and its GPU mesh; false when it cannot.
    virtual bool PrepareMesh() = 0;
    // The mesh the simple mode draws (the sprite holds it), or null.
    virtual SharedMeshData* GetMeshData() const = 0;
    // The sprite's GPU mesh (the subsystem's own object), or null.
    virtual void* GetGpuMesh() const = 0;
    // Equal for nodes that may be batched together.
    virtual uint32_t GetRuntimeID() const = 0;

protected:
    ~RenderableSprite() = default;
};

// A sprite renderer's own geometry for the sliced and tiled modes.
struct SpriteRendererRenderData
{
    int32_t textureInstanceID = 0;
    int32_t alphaTextureInstanceID = 0;
    SharedMeshData* meshData = nullptr; // one reference, or null
    void* gpuMesh = nullptr;            // the subsystem's, or null
    bool gpuMeshStale = true;
};

// What the generator prepares for the job that fills the mesh: one reference on the mesh
// it fills (taken over by the job once started) and the subsystem's own record.
struct SpriteTilingJobData
{
    SharedMeshData* meshData = nullptr;
    void* record = nullptr;
    bool started = false;
};

struct SpriteRenderingServices
{
    // Reserves the geometry of `size` in `meshData` and prepares `job`; true when a job
    // must still fill it.
    bool (*generateTiledGeometry)(SharedMeshData& meshData, const Vector2f& size, int drawMode, bool adaptive, RenderableSprite& sprite,
                                  SpriteTilingJobData& job, float adaptiveThreshold) = nullptr;
    // Schedules the prepared job on `fence`; the job releases its reference when done.
    void (*startTilingJob)(SpriteTilingJobData& job, JobFence& fence) = nullptr;
    // Lets go of a prepared job that will never be started (its record and reference).
    void (*discardTilingJob)(SpriteTilingJobData& job) = nullptr;
    // Brings the GPU mesh of the render data up to date with its mesh data, and lets it go.
    void (*updateGpuMesh)(SpriteRendererRenderData& renderData) = nullptr;
    void (*releaseGpuMesh)(SpriteRendererRenderData& renderData) = nullptr;
    // The batch draw of sprite nodes (their draw routine is SpriteRendererDrawRoutine).
    void* batchDraw = nullptr;
    // One more and one less reference on a GPU mesh a render node holds for its frame.
    void (*holdGpuMesh)(void* gpuMesh) = nullptr;
    void (*dropGpuMesh)(void* gpuMesh) = nullptr;
};

inline SpriteRenderingServices& GetSpriteRenderingServices()
{
    static SpriteRenderingServices services;
    return services;
}

