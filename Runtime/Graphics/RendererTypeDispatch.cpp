/*
 * Keeps one entry of callbacks and one transform change system for each renderer type, and turns
 * moved transforms into renderer updates. UpdateAll and UpdateType go through begin, update and
 * end for the changed transforms, while UpdateRenderer does the same at once for a single renderer
 * and takes its pending change bits. The job data comes from a type's begin, receives the frame
 * index and system bit here, and goes to its end. A type has to be registered before its renderers
 * can declare interest, because that needs the type's system handle.
 */
#include "Runtime/Graphics/RendererTypeDispatch.h"

#include <new>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Graphics/RenderScene/RendererScene.h"
#include "Runtime/Graphics/Renderer.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/StaticInit.h"

namespace
{
RendererTypeDispatch* s_RendererTypeDispatch = nullptr;

// The label the dispatch hands to begin and end: the job data lives for one update.
constexpr MemLabelId kRendererJobDataLabel = kMemTempAlloc;

// Interest of every renderer system: position, rotation, scale and user changes.
constexpr uint32_t kRendererSystemInterest = 15;

// Does nothing when the dispatch exists already, since GetRendererTypeDispatch may have created it
// ahead of the static initialization.
void CreateRendererTypeDispatch(void*)
{
    if (s_RendererTypeDispatch == nullptr)
        s_RendererTypeDispatch =
            new (AllocateLabeled(sizeof(RendererTypeDispatch), kMemRenderer, alignof(RendererTypeDispatch), __FILE__, __LINE__)) RendererTypeDispatch();
}

void DestroyRendererTypeDispatch(void*)
{
    if (s_RendererTypeDispatch == nullptr)
        return;
    // The change systems are given back while the entries still hold their handles. The object was
    // built by placement new in labeled memory, so its destructor is called by hand and the memory
    // freed under the same label.
    s_RendererTypeDispatch->UnregisterAll();
    s_RendererTypeDispatch->~RendererTypeDispatch();
    FreeLabeled(s_RendererTypeDispatch, kMemRenderer);
    s_RendererTypeDispatch = nullptr;
}

StaticInitRegistration s_RendererTypeDispatchInit(&CreateRendererTypeDispatch, &DestroyRendererTypeDispatch, 0);

// A negative handle means no system and gives an empty mask; handle 3 gives 8. The 64-bit one
// keeps the shift valid for handles of 31 and above, up to 63.
uint64_t SystemBit(TransformChangeSystemHandle system)
{
    return system >= 0 ? uint64_t(1) << system : 0;
}

Transform* GetRendererOwnTransform(Renderer& renderer)
{
    GameObject* gameObject = renderer.GetGameObject();
    return gameObject != nullptr ? static_cast<Transform*>(gameObject->GetTransformComponent()) : nullptr;
}

// Carries the type's update function and job data through the change dispatch's untyped pointer.
// RunUpdates keeps it on the stack for one loop step, so it must not be used after DispatchChanges
// returns.
struct UpdateBatchContext
{
    RendererJobUpdate update;
    RendererJobData* jobData;
};

void RunUpdateBatch(void* userData, uint32_t jobIndex, const TransformAccess* accesses, const uint64_t* masks, uint32_t count)
{
    const UpdateBatchContext& context = *static_cast<const UpdateBatchContext*>(userData);
    context.update(context.jobData, jobIndex, accesses, masks, count);
}
} // namespace

RendererTypeDispatch& GetRendererTypeDispatch()
{
    if (s_RendererTypeDispatch == nullptr)
        CreateRendererTypeDispatch(nullptr);
    return *s_RendererTypeDispatch;
}

// Registering a type again replaces it: the old entry is unregistered first, which gives back its
// system and also drops its frame callback. A frame callback set before the first registration is
// kept.
void RendererTypeDispatch::RegisterType(uint32_t type, uint64_t extraInterestBits, RendererJobUpdate update, RendererJobBegin begin,
                                        RendererJobBeginSingle beginSingle, RendererJobEnd end)
{
    AssertMsg(type < kRendererTypeCount, "Renderer type out of range");
    if (type >= kRendererTypeCount)
        return;
    Entry& entry = m_Entries[type];
    if (entry.registered)
        UnregisterType(type);
    entry.update = update;
    entry.begin = begin;
    entry.beginSingle = beginSingle;
    entry.end = end;
    if (TransformChangeDispatch* changes = GetTransformChangeDispatch())
        entry.system = changes->RegisterSystem(GetRendererTypeName(type), kRendererSystemInterest);
    // With system handle 3 and extra bits 0x20 the mask is 0x28. Without a change dispatch there
    // is no new system, and the extra bits may be all there is.
    entry.interestMask = extraInterestBits | SystemBit(entry.system);
    entry.registered = true;
    RecomputeTransformChangeMask();
}

void RendererTypeDispatch::UnregisterType(uint32_t type)
{
    if (type >= kRendererTypeCount)
        return;
    Entry& entry = m_Entries[type];
    if (entry.system != -1)
        if (TransformChangeDispatch* changes = GetTransformChangeDispatch())
            changes->UnregisterSystem(entry.system);
    // Clears the callbacks, the mask and the frame callback along with the system handle. The
    // handle therefore has to be given back before this line.
    entry = Entry();
    RecomputeTransformChangeMask();
}

void RendererTypeDispatch::UnregisterAll()
{
    for (uint32_t type = 0; type < kRendererTypeCount; ++type)
        if (m_Entries[type].registered)
            UnregisterType(type);
}

// Collects the systems that react to user changes, the kind MarkChanged raises. It has to run
// after each change to the set of systems, or MarkChanged would work with outdated bits. Without a
// change dispatch the mask is 0 and nothing gets marked.
void RendererTypeDispatch::RecomputeTransformChangeMask()
{
    TransformChangeDispatch* changes = GetTransformChangeDispatch();
    m_TransformChangeMask = changes != nullptr ? changes->SystemsInterestedInKinds(1u << kTransformChangeUser) : 0;
}

void RendererTypeDispatch::SetFrameCallback(uint32_t type, RendererFrameCallback callback)
{
    if (type < kRendererTypeCount)
        m_Entries[type].frameCallback = callback;
}

// Goes by the callback alone, in the order of the types; a type need not be registered to have
// one.
void RendererTypeDispatch::RunFrameCallbacks(RendererScene* context)
{
    for (const Entry& entry : m_Entries)
        if (entry.frameCallback != nullptr)
            entry.frameCallback(context, m_FrameIndex);
}

void RendererTypeDispatch::UpdateAll(RendererScene* context)
{
    RunUpdates(context, 0, kRendererTypeCount);
}

void RendererTypeDispatch::UpdateType(RendererScene* context, uint32_t type)
{
    if (type < kRendererTypeCount && m_Entries[type].registered)
        RunUpdates(context, type, type + 1);
}

void RendererTypeDispatch::RunUpdates(RendererScene* context, uint32_t firstType, uint32_t endType)
{
    // Every begin before any update and every update before any end: a type's end may
    // read what the updates of all types wrote.
    RendererJobData* jobData[kRendererTypeCount] = {};
    // A type without a begin, or whose begin returns null, keeps a null slot here and is passed
    // over by the two later loops.
    for (uint32_t type = firstType; type < endType; ++type)
    {
        const Entry& entry = m_Entries[type];
        if (!entry.registered || entry.begin == nullptr)
            continue;
        jobData[type] = entry.begin(context, kRendererJobDataLabel);
        if (jobData[type] == nullptr)
            continue;
        // Filled in after begin, because InitRendererJobData leaves -1 and 0 in these members.
        jobData[type]->frameIndex = m_FrameIndex;
        jobData[type]->systemBit = SystemBit(entry.system);
    }
    if (TransformChangeDispatch* changes = GetTransformChangeDispatch())
    {
        for (uint32_t type = firstType; type < endType; ++type)
        {
            const Entry& entry = m_Entries[type];
            if (jobData[type] == nullptr || entry.update == nullptr || entry.system == -1)
                continue;
            UpdateBatchContext batch{entry.update, jobData[type]};
            changes->DispatchChanges(entry.interestMask, &RunUpdateBatch, &batch, nullptr);
        }
    }
    // Runs even when there is no change dispatch or no update function, so job data that was begun
    // still reaches its end.
    for (uint32_t type = firstType; type < endType; ++type)
        if (jobData[type] != nullptr && m_Entries[type].end != nullptr)
            m_Entries[type].end(jobData[type], kRendererJobDataLabel);
}

void RendererTypeDispatch::UpdateRenderer(Renderer& renderer, RendererScene* context)
{
    const uint32_t type = renderer.GetRendererType();
    if (type >= kRendererTypeCount)
        return;
    const Entry& entry = m_Entries[type];
    Transform* transform = GetRendererOwnTransform(renderer);
    if (transform == nullptr)
        return;
    const TransformAccess access = transform->GetTransformAccess();
    if (access.hierarchy == nullptr)
        return;
    TransformHierarchy& hierarchy = *access.hierarchy;
    const uint64_t changed = hierarchy.changed[access.index];
    const bool watched = entry.system != -1 && (hierarchy.interested[access.index] & SystemBit(entry.system)) != 0;
    // A watched transform with no pending bit of interest is up to date and needs no work. For an
    // unwatched one missing bits prove nothing, so it is updated regardless.
    if (entry.registered && watched && (changed & entry.interestMask) == 0)
        return;
    if (!entry.registered || entry.beginSingle == nullptr)
        return;
    RendererJobData* jobData = entry.beginSingle(context, renderer, kRendererJobDataLabel);
    if (jobData == nullptr)
        return;
    jobData->frameIndex = m_FrameIndex;
    jobData->systemBit = SystemBit(entry.system);
    // A renderer outside the scene has no element in the bounds array, and its handle of -1 must
    // not be used as an index.
    if (renderer.GetSceneHandle() == -1)
        jobData->bounds = nullptr;
    const uint64_t setBits = changed & entry.interestMask;
    // This update takes care of the pending bits, so they are taken off the transform; setBits has
    // kept them for the mask below.
    hierarchy.changed[access.index] &= ~entry.interestMask;
    // The system's own bit is always added, so the update of an unwatched transform still carries
    // it: with handle 3 and nothing pending the mask is 8.
    const uint64_t mask = jobData->systemBit | setBits;
    if (entry.update != nullptr)
        entry.update(jobData, 0, &access, &mask, 1);
    if (entry.end != nullptr)
        entry.end(jobData, kRendererJobDataLabel);
}

// Raises a user change on the renderer's transform for every watching system in the mask, not just
// that of the renderer's own type.
void RendererTypeDispatch::MarkChanged(Renderer& renderer)
{
    TransformChangeDispatch* changes = GetTransformChangeDispatch();
    Transform* transform = GetRendererOwnTransform(renderer);
    if (changes == nullptr || transform == nullptr)
        return;
    const TransformAccess access = transform->GetTransformAccess();
    if (access.hierarchy == nullptr)
        return;
    TransformHierarchy& hierarchy = *access.hierarchy;
    // Only systems that watch this transform are marked: a mask of binary 1100 against an interest
    // of 0110 leaves 0100.
    const uint64_t bits = m_TransformChangeMask & hierarchy.interested[access.index];
    if (bits == 0)
        return;
    hierarchy.changed[access.index] |= bits;
    // The hierarchy's union has to include each bit set on one of its transforms, and queueing
    // hands the hierarchy to the change dispatch.
    hierarchy.changedUnion |= bits;
    changes->QueueHierarchy(hierarchy);
}

// False without touching anything when the type is out of range or has no system, or when the
// change dispatch or the transform is missing. Otherwise the result is that of the change
// dispatch.
bool RendererTypeDispatch::SetSystemInterest(Renderer& renderer, bool interested)
{
    const uint32_t type = renderer.GetRendererType();
    TransformChangeDispatch* changes = GetTransformChangeDispatch();
    Transform* transform = GetRendererOwnTransform(renderer);
    if (type >= kRendererTypeCount || m_Entries[type].system == -1 || changes == nullptr || transform == nullptr)
        return false;
    return changes->SetSystemInterested(*transform, m_Entries[type].system, interested);
}

void RendererTypeDispatch::SetInterested(Renderer& renderer)
{
    // Interest comes first, because MarkChanged drops bits of systems that do not watch the
    // transform. In the other order a new renderer's own system would not be marked.
    if (SetSystemInterest(renderer, true))
        MarkChanged(renderer);
}

void RendererTypeDispatch::ClearInterested(Renderer& renderer)
{
    SetSystemInterest(renderer, false);
}

// The frame index and system bit are placeholders until the dispatch sets them after begin.
// Without a scene the bounds are null.
void InitRendererJobData(RendererJobData& jobData, RendererScene* context)
{
    jobData.bounds = context != nullptr ? context->GetWorldBoundsArray() : nullptr;
    jobData.frameIndex = -1;
    jobData.systemBit = 0;
}

// A type with larger job data needs its own begin, which can call InitRendererJobData for the
// common part.
RendererJobData* DefaultRendererJobBegin(RendererScene* context, MemLabelId label)
{
    RendererJobData* jobData = static_cast<RendererJobData*>(AllocateLabeled(sizeof(RendererJobData), label, 8, __FILE__, __LINE__));
    InitRendererJobData(*jobData, context);
    return jobData;
}

RendererJobData* DefaultRendererJobBeginSingle(RendererScene* context, Renderer&, MemLabelId label)
{
    return DefaultRendererJobBegin(context, label);
}

// Frees the block without running a destructor, and under the label that begin was given. Job data
// that owns anything more needs an end of its own.
void DefaultRendererJobEnd(RendererJobData* jobData, MemLabelId label)
{
    FreeLabeled(jobData, label);
}
