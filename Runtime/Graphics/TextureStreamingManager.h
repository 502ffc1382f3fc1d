#pragma once
// The mip streaming of 2D textures. Streamed textures (m_StreamingMipmaps, more than one
// mip, CPU image data) take an entry with their cumulative mip sizes; other textures are
// counted with their complete image size. Renderers in the scene keep a record with their
// world bounds and the streamed textures their materials and lightmaps use. Each frame's
// update applies what the last mip choice decided (loads and drops, a few per frame),
// refreshes one batch of renderers and runs the mip choice (TextureStreamingMips.h) as
// one job on a copy of the entries, records and views; the job's results are read only
// after it was waited for. With the budget set to 0 (or streaming switched off) every
// reduced texture is asked again, a few per frame, for the master-limit mip.
//
// One manager exists while the Texture2D class is initialised; it runs as
// "EarlyUpdate/UpdateTextureStreamingManager". Main thread only, but for its job.

#include <cstdint>
#include <unordered_map>
#include <utility>
#include <vector>

#include "Runtime/Concurrency/JobQueue.h"
#include "Runtime/Graphics/TextureStreamingMips.h"
#include "Runtime/Utilities/dynamic_array.h"

class Renderer;
class Texture2D;

// What the mip choice needs of the mesh a renderer draws: which UV sets it has and the
// mesh's UV density per set.
struct StreamingRendererMesh
{
    bool hasUV0 = false;
    bool hasUV1 = false;
    float metric[2] = {1.0f, 1.0f};
};
// The mesh of the renderer's mesh filter, else of its skinned mesh renderer; false when
// it draws none. The mesh module installs it; without it renderers reference nothing.
typedef bool (*StreamingRendererMeshQuery)(Renderer& renderer, StreamingRendererMesh& out);
void SetStreamingRendererMeshQuery(StreamingRendererMeshQuery query);

class TextureStreamingManager
{
public:
    TextureStreamingManager();
    ~TextureStreamingManager();
    TextureStreamingManager(const TextureStreamingManager&) = delete;
    TextureStreamingManager& operator=(const TextureStreamingManager&) = delete;

    // Nothing when unchanged. The first activation on a device that streams mips
    // registers every live Texture2D, each one every renderer in the scene; switching off
    // puts every texture's target back to the master-limit mip and restores them.
    void SetActive(bool active);
    bool IsActive() const;
    // Bytes; 0 turns streaming off and restores full resolution.
    void SetMemoryBudget(uint64_t bytes);
    uint64_t GetMemoryBudget() const { return m_MemoryBudget; }
    // Kept only while the device supports mip streaming and the manager is active, and
    // only when positive.
    void SetRenderersPerFrame(int count);
    int GetRenderersPerFrame() const { return m_RenderersPerFrame; }
    // The device supports mip streaming, the manager is active and it has a budget.
    bool IsStreamingRunning() const;
    // The per-frame step; the views handed this frame are dropped with their memory.
    void Update();
    // Waits for a running mip choice.
    void SyncJob();

    // Does nothing until the manager was activated once, or for a registered texture.
    void AddTexture(Texture2D& texture);
    void RemoveTexture(Texture2D& texture);
    int GetStreamedTextureCount() const { return m_StreamedCount; }
    int GetNonStreamedTextureCount() const { return int(m_NonStreamed.size()); }
    // The memory of the non-streamed textures (their complete image sizes).
    uint64_t GetNonStreamedMemory() const { return m_NonStreamedMemory; }
    // The loaded mip of a streamed, registered texture; 0 for any other.
    int GetLoadedMipLevel(const Texture2D& texture) const;
    int GetRequestedMipLevel(const Texture2D& texture) const;
    // The (desired, budget) mips the last finished choice gave the texture; (-1, -1)
    // when it has none.
    std::pair<int, int> GetTargetMips(const Texture2D& texture) const;

    // A renderer entering the scene; nothing until the manager was activated once.
    void AddRenderer(Renderer& renderer);
    // False when the renderer has no record. The last record takes its place.
    bool RemoveRenderer(Renderer& renderer);
    // The renderer's record index, -1 without one.
    int GetRendererStreamingIndex(const Renderer& renderer) const;
    int GetRendererCount() const { return int(m_Renderers.size()); }
    // The (entry, metric) references of a record, as last collected.
    const std::vector<StreamingTextureRef>& GetRendererReferences(int index) const { return m_Renderers[size_t(index)].refs; }
    // A texture of one of the renderer's materials changed: its references are gathered
    // again at its next batch.
    void OnMaterialTextureChanged(int32_t rendererInstanceID);

    // The batch the last scheduled job computed, -1 before any.
    int GetLastJobBatch() const { return m_LastJobBatch; }
    int GetPendingLoadCount() const { return m_PendingLoads; }
    bool IsRestorePending() const { return m_RestorePending; }

private:
    struct RendererSlot
    {
        Renderer* renderer = nullptr;
        StreamingRendererRecord bounds;
        std::vector<StreamingTextureRef> refs;
        bool active = false;
        bool rebuild = false;
    };

    bool IsStreamedTexture(const Texture2D& texture) const;
    bool IsEntryValid(size_t entry) const { return entry < m_Valid.size() && m_Valid[entry] != 0 && m_Entries[entry].IsValid(); }
    const StreamingTextureEntry* FindEntry(const Texture2D& texture) const;
    void UpdateRendererState(RendererSlot& slot, bool force);
    void CollectRendererTextures(RendererSlot& slot);
    void AddTextureRef(int32_t textureID, int uvSet, float scaleX, float scaleY, const StreamingRendererMesh& mesh, const Vector3f axisLengths,
                       std::vector<StreamingTextureRef>& out) const;
    void TakeMaterialChanges();
    void UpdatePendingLoads();
    void CopyTargets();
    void IssueMipRequests();
    void UpdateRendererBatch(int batch);
    bool PrepareJob(int batch, int minMip, int maxMip);
    void RestoreFullResolution();
    void ResetTargets();
    int GetMaxFileIORequests() const;
    static void ComputeDesiredMipsJob(void* data);

    // Streamed textures, by entry index (null where free), and their entries.
    dynamic_array<Texture2D*> m_Streamed;
    std::vector<StreamingTextureEntry> m_Entries;
    std::vector<int32_t> m_FreeEntries;
    // 1 for an entry in use that a choice has seen: a new entry takes part from the next
    // choice on.
    std::vector<uint8_t> m_Valid;
    dynamic_array<Texture2D*> m_NonStreamed;
    uint64_t m_NonStreamedMemory = 0;
    uint64_t m_MemoryBudget = 0;
    int m_StreamedCount = 0;
    int m_RenderersPerFrame = 512;

    std::vector<RendererSlot> m_Renderers;
    std::unordered_map<const Renderer*, int32_t> m_RendererIndex;

    // The job's data and results: written by the job, touched here only after SyncJob.
    StreamingMipChoice m_Choice;
    JobFence m_Fence;
    bool m_JobScheduled = false;
    int32_t m_JobBatch = 0;
    int m_LastJobBatch = -1;
    int m_BatchCount = 0;
    // (desired, budget) per entry, from the last finished choice.
    std::vector<std::pair<uint8_t, uint8_t>> m_Targets;

    int m_BatchCounter = 0;
    int m_PendingLoads = 0;
    bool m_RestorePending = false;
    bool m_Registered = false;
};

// Null before the Texture2D class is initialised and after it is cleaned up.
TextureStreamingManager* GetTextureStreamingManager();
void CreateTextureStreamingManager();
void DestroyTextureStreamingManager();
// Whether textures stream their mips now: a manager exists and is active.
bool IsMipStreamingActive();
// The most top mips a streamed texture may leave out: the larger of the quality level's
// maximum level reduction and the master texture limit.
int GetStreamingMaxLevelReduction();
