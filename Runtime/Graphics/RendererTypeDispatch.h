#pragma once
// Keeps the derived data of renderers (world matrix, world bounds, per-type caches) in
// step with their transforms. Each renderer type registers one transform change system
// and its callbacks here; before culling, UpdateAll asks the transform change dispatch
// for the transforms moved since the last time, per type, and runs the type's update
// callback on them in jobs. One renderer can also be brought up to date on demand
// (UpdateRenderer), for instance when its world bounds are read.
//
// Registration, change marking and the one-renderer update run on the main thread; the
// update callbacks of a full update run on job threads, after every begin and before
// every end.

#include <cstdint>

#include "Runtime/Math/AABB.h"
#include "Runtime/Memory/MemoryLabels.h"
#include "Runtime/Transform/TransformChangeDispatch.h"

class Renderer;
class RendererScene;

inline constexpr int kRendererTypeCount = 14;

// The fields every job data record starts with; a type's own callbacks may add fields
// behind them.
struct RendererJobData
{
    // The scene's world bounds indexed by scene handle; an update writes a renderer's new
    // bounds at its handle unless the handle is -1. Null when there is nothing to write.
    AABB* bounds;
    int32_t frameIndex;
    uint64_t systemBit;
};

typedef void (*RendererFrameCallback)(RendererScene* context, int32_t frameIndex);
typedef RendererJobData* (*RendererJobBegin)(RendererScene* context, MemLabelId label);
typedef RendererJobData* (*RendererJobBeginSingle)(RendererScene* context, Renderer& renderer, MemLabelId label);
typedef void (*RendererJobEnd)(RendererJobData* jobData, MemLabelId label);
// May run on several job threads at once, each with its own batch of 1 to 32 transforms.
typedef void (*RendererJobUpdate)(RendererJobData* jobData, uint32_t batchIndex, const TransformAccess* accesses, const uint64_t* changeMasks,
                                  uint32_t count);

class RendererTypeDispatch
{
public:
    struct Entry
    {
        bool registered = false;
        RendererFrameCallback frameCallback = nullptr;
        TransformChangeSystemHandle system = -1;
        uint64_t interestMask = 0;
        RendererJobBegin begin = nullptr;
        RendererJobBeginSingle beginSingle = nullptr;
        RendererJobEnd end = nullptr;
        RendererJobUpdate update = nullptr;
    };

    RendererTypeDispatch() = default;
    RendererTypeDispatch(const RendererTypeDispatch&) = delete;
    RendererTypeDispatch& operator=(const RendererTypeDispatch&) = delete;

    // Registers the type's change system under the type's name with interest in position,
    // rotation, scale and user changes. Without a transform change dispatch the callbacks
    // are kept but the type has no system, so nothing ever reaches its update.
    void RegisterType(uint32_t type, uint64_t extraInterestBits, RendererJobUpdate update, RendererJobBegin begin, RendererJobBeginSingle beginSingle,
                      RendererJobEnd end);
    // Unregisters the type's system and forgets its callbacks (class clean-up).
    void UnregisterType(uint32_t type);
    void UnregisterAll();
    void SetFrameCallback(uint32_t type, RendererFrameCallback callback);
    void RunFrameCallbacks(RendererScene* context);

    void UpdateAll(RendererScene* context);
    void UpdateType(RendererScene* context, uint32_t type);
    void UpdateRenderer(Renderer& renderer, RendererScene* context);
    // Flags the renderer's transform for every renderer system it is interesting to.
    void MarkChanged(Renderer& renderer);
    void SetInterested(Renderer& renderer);
    void ClearInterested(Renderer& renderer);

    // Counts the frames in which a camera asked for it; only grows.
    void AdvanceFrame() { ++m_FrameIndex; }
    int32_t GetFrameIndex() const { return m_FrameIndex; }
    uint64_t GetTransformChangeMask() const { return m_TransformChangeMask; }
    const Entry& GetEntry(uint32_t type) const { return m_Entries[type]; }

private:
    void RecomputeTransformChangeMask();
    // Sets or clears the renderer's interest in its type's transform change system;
    // false where the type has no system or the renderer no transform hierarchy.
    bool SetSystemInterest(Renderer& renderer, bool interested);
    void RunUpdates(RendererScene* context, uint32_t firstType, uint32_t endType);

    Entry m_Entries[kRendererTypeCount];
    uint64_t m_TransformChangeMask = 0;
    int32_t m_FrameIndex = 0;
};

// The process-wide dispatch, made on first use and freed by the engine's static clean-up.
RendererTypeDispatch& GetRendererTypeDispatch();

// The defaults for types whose job data is the three leading fields alone.
RendererJobData* DefaultRendererJobBegin(RendererScene* context, MemLabelId label);
RendererJobData* DefaultRendererJobBeginSingle(RendererScene* context, Renderer& renderer, MemLabelId label);
void DefaultRendererJobEnd(RendererJobData* jobData, MemLabelId label);
// Bounds from the context, frame index -1, system bit 0.
void InitRendererJobData(RendererJobData& jobData, RendererScene* context);
