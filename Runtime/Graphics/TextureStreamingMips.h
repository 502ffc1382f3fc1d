#pragma once
// The mip choice of texture streaming, over plain records so that it can run as one job
// on a snapshot: for every streamed texture the mip its views need (from the distance of
// the renderers that use it and their texel density), then the mips that fit the memory
// budget, best textures first (higher priority, then nearer), and the loads and drops to
// ask for next. Mip m leaves out the top m mips; sizes[m] is the memory of mips m to 8.

#include <cstdint>
#include <vector>

#include "Runtime/Math/Vector3.h"
#include "Runtime/Shaders/TextureStreamingData.h"

inline constexpr float kStreamingFarDistance = 3.4028235e38f;
inline constexpr int kStreamingSizeLevels = 9;

struct StreamingTextureEntry
{
    float texelCount = -1.0f; // width x height; negative for a free entry
    int8_t priority = 0;
    int8_t requestedMip = 0;
    int8_t loadedMip = 0;
    uint32_t sizes[kStreamingSizeLevels] = {};
    bool IsValid() const { return texelCount >= 0.0f; }
    // Any level past 8 takes no memory.
    uint64_t SizeAt(int mip) const { return mip >= 0 && mip < kStreamingSizeLevels ? sizes[mip] : (mip < 0 ? sizes[0] : 0); }
};

struct StreamingTextureRef
{
    int32_t entry = 0;
    float metric = 1.0f; // the mesh's UV density of the texture
};

struct StreamingRendererRecord
{
    Vector3f centre = Vector3f(0, 0, 0);
    Vector3f extents = Vector3f(0, 0, 0);
    int32_t firstRef = -1;
    uint32_t refCount = 0;
};

struct StreamingMipResult
{
    float squaredDistance = kStreamingFarDistance;
    uint8_t desiredMip = 0;
    uint8_t budgetMip = 0;
    uint32_t key = 0;
};

// The batch count of a renderer list refreshed a number of renderers per frame (at least
// 1; 1 when the count per frame is not positive).
int32_t GetStreamingBatchCount(int32_t rendererCount, int32_t renderersPerFrame);

// floor(0.5 log2(d2 texels / (screen metric)) + bias), 0 inside the bounds, held to
// [minMip, maxMip].
int32_t CalculateStreamingMipLevel(float squaredDistance, float texels, float screen, float metric, float bias, int32_t minMip, int32_t maxMip);

struct StreamingMipChoice
{
    std::vector<StreamingTextureEntry> entries;
    std::vector<StreamingRendererRecord> renderers;
    std::vector<StreamingTextureRef> refs;
    std::vector<StreamingView> views;
    int32_t renderersPerFrame = 512;
    int32_t minMip = 0;
    int32_t maxMip = 0;
    uint64_t budget = 0;
    uint64_t nonStreamedMemory = 0;
    uint32_t maxRequests = 0;

    // One array of (distance, mip) per renderer batch, one element per entry.
    std::vector<std::vector<std::pair<float, uint8_t>>> batches;
    std::vector<StreamingMipResult> results;
    std::vector<int32_t> order;
    std::vector<int32_t> requests;
    uint64_t desiredTotal = 0;
    uint64_t currentTotal = 0;

    // The job: recompute batch `batch` from the views, merge every batch, fit the budget
    // and list the requests.
    void Compute(int32_t batch);
    void ComputeBatch(int32_t batch);
    void MergeBatchResults();
    void FitBudget();
    void ScheduleMipRequests();

private:
    void DropMipsToFitBudget(uint64_t total);
    // growing: no marked entry's finer mip takes less than its coarser one; allTaken: the
    // total with every marked entry at its requested mip.
    void KeepLoadedMipsWithinBudget(uint64_t total, bool growing, uint64_t allTaken);
    void ResizeBatches();

    // The (key, index) words of the budget order and the sort's second buffer, kept from
    // one call to the next.
    std::vector<uint64_t> m_SortKeys;
    std::vector<uint64_t> m_SortScratch;
    // One byte per entry for the walks in budget order: the entries that may keep a finer
    // requested mip (marked by FitBudget), then each entry's request kind.
    std::vector<uint8_t> m_EntryFlags;
};
