/*
 * Drives the culling of one camera: it schedules the renderer culling, turns the visible lists
 * into lists of renderers that want a callback, starts light and reflection probe culling, and
 * then notifies listeners and scripts. The work is chained by fences held in the results:
 * occlusion query, renderer culling, post-cull jobs. The jobs keep a pointer to the results, which
 * therefore must stay in place until postCullFence is synced. Messages to game objects are sent by
 * the calling thread after that wait, not from the jobs.
 */
#include "Runtime/Graphics/RenderScene/Culling/SceneCullingDriver.h"

#include <algorithm>

#include "Runtime/BaseClasses/Component.h"
#include "Runtime/BaseClasses/EngineMessage.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/LightCulling.h"
#include "Runtime/Concurrency/JobSystem.h"
#include "Runtime/Graphics/RenderScene/BaseRenderer.h"
#include "Runtime/Graphics/RenderScene/Culling/RendererCullingJobs.h"
#include "Runtime/Graphics/RenderScene/EngineRendererScene.h"
#include "Runtime/Graphics/Renderer.h"
#include "Runtime/Graphics/RendererTypeDispatch.h"
#include "Runtime/Memory/MemoryManager.h"

namespace
{
// Also the stride of the flat iteration number in RunPostCullJob, so scheduling and decoding must
// use the same value.
constexpr int kMaxPostCullJobsPerList = 16;

// The post-cull work of one cull: per visible list the blocks it is cut into and, per
// block, the positions of the entries that need a callback list.
struct PostCullJobData
{
    // Borrowed, unlike this struct itself, which CompletePostCullJob deletes.
    CullResults* results = nullptr;
    uint8_t typeHasCallbacks[kVisibleRendererTypeCount] = {};
    struct List
    {
        JobRange blocks[kMaxPostCullJobsPerList] = {};
        int32_t blockCount = 0;
        // One array per block, so that blocks running side by side never append to the same one.
        dynamic_array<int32_t> positions[kMaxPostCullJobsPerList];
    } lists[kRendererListCount];
};

BaseRenderer* GetNodeBaseRenderer(const SceneNode& node)
{
    return node.renderer != nullptr ? node.renderer->GetBaseRenderer() : nullptr;
}

bool TypeHasCallbacks(const PostCullJobData& data, const BaseRenderer* renderer)
{
    // A null renderer gets the first type past the end, so the range check below answers false for
    // it without indexing the table.
    const uint32_t type = renderer != nullptr ? renderer->GetRendererType() : uint32_t(kVisibleRendererTypeCount);
    return type < uint32_t(kVisibleRendererTypeCount) && data.typeHasCallbacks[type] != 0;
}

// Cuts every visible list, final by now, into its blocks.
void SetUpPostCullJob(void* userData)
{
    PostCullJobData& data = *static_cast<PostCullJobData*>(userData);
    for (int l = 0; l < kRendererListCount; ++l)
    {
        PostCullJobData::List& list = data.lists[l];
        const int32_t count = data.results->visible[l].list.count;
        // An empty list gets zero blocks, which makes all of its iterations return early.
        list.blockCount = count > 0 ? ConfigureBlockRangesWithMinIndicesPerJob(list.blocks, count, kMinEntriesPerPostCullJob) : 0;
    }
}

void RunPostCullJob(void* userData, uint32_t iteration)
{
    PostCullJobData& data = *static_cast<PostCullJobData*>(userData);
    // The iteration count is fixed before the list lengths are known, so each list owns 16 slots,
    // used or not. Iteration 37 is list 37 / 16 = 2, block 37 % 16 = 5, and returns at once if
    // list 2 has five blocks or fewer.
    const int l = int(iteration) / kMaxPostCullJobsPerList;
    const int b = int(iteration) % kMaxPostCullJobsPerList;
    PostCullJobData::List& list = data.lists[l];
    if (b >= list.blockCount)
        return;
    const IndexList& visible = data.results->visible[l].list;
    const SceneNode* nodes = data.results->parameters.renderers[l].nodes;
    const JobRange& block = list.blocks[b];
    dynamic_array<int32_t>& positions = list.positions[b];
    // The label is set before the reserve so that the allocation is made under it. The reserve
    // covers the worst case of every entry in the block matching.
    positions.set_memory_label(kMemTempJobAlloc);
    positions.reserve(size_t(block.count));
    for (int64_t i = block.start; i < block.start + block.count; ++i)
    {
        const SceneNode& node = nodes[visible.indices[i]];
        // Either reason is enough. The position in the visible list is stored, not the node index,
        // so the completion step has to go through visible.indices again.
        if ((node.flags & kSceneNodeWillRenderObject) != 0 || TypeHasCallbacks(data, GetNodeBaseRenderer(node)))
            positions.push_back(int32_t(i));
    }
}

void CompletePostCullJob(void* userData)
{
    PostCullJobData* data = static_cast<PostCullJobData*>(userData);
    CullResults& results = *data->results;
    // Walks lists, blocks and positions in ascending order, so the output order does not depend on
    // which block finished first. Appending from this one step also spares the shared result lists
    // a lock.
    for (int l = 0; l < kRendererListCount; ++l)
    {
        const IndexList& visible = results.visible[l].list;
        const SceneNode* nodes = results.parameters.renderers[l].nodes;
        for (int32_t b = 0; b < data->lists[l].blockCount; ++b)
            for (int32_t position : data->lists[l].positions[b])
            {
                const SceneNode& node = nodes[visible.indices[position]];
                BaseRenderer* renderer = GetNodeBaseRenderer(node);
                // A position does not say why it was recorded, so both conditions are tested
                // again. One renderer may enter both lists, and a flagged node without a base
                // renderer is skipped.
                if ((node.flags & kSceneNodeWillRenderObject) != 0 && renderer != nullptr)
                    results.willRenderObjectRenderers.push_back(renderer);
                // True only for a non-null renderer whose type is in range, which the dereference
                // and the array index below rely on.
                if (TypeHasCallbacks(*data, renderer))
                    results.visibleRenderers[renderer->GetRendererType()].push_back(node.renderer);
            }
    }
    NuvroDelete(data, kMemTempJobAlloc);
}

// The renderer scene learns which of its nodes this camera sees.
void MarkRendererSceneVisibility(const CullIndexList* visible, const RendererCullList*)
{
    // Does nothing unless the scene found is also the current renderer scene. Only the static and
    // dynamic lists are handed over, since the other sources are not part of that scene.
    EngineRendererScene* scene = FindEngineRendererScene();
    if (scene == nullptr || GetRendererScene() != scene)
        return;
    const IndexList& staticList = visible[kStaticRendererList].list;
    const IndexList& dynamicList = visible[kDynamicRendererList].list;
    scene->OnCullingCompleted(staticList.indices, size_t(staticList.count), dynamicList.indices, size_t(dynamicList.count));
}

struct SceneCullingCallbacksRegistration
{
    SceneCullingCallbacks callbacks;
    SceneCullingCallbacksRegistration() { callbacks.cullingCompleted.Register(&MarkRendererSceneVisibility); }
};
} // namespace

SceneCullingCallbacks& GetSceneCullingCallbacks()
{
    // Built on the first call, so the scene's own listener is registered before a caller can add
    // another through the returned reference.
    static SceneCullingCallbacksRegistration s_Callbacks;
    return s_Callbacks.callbacks;
}

void ScheduleRendererCallbackLists(CullResults& results)
{
    // Cleared before anything is scheduled, because the completion step only appends and entries
    // of an earlier cull would otherwise remain.
    results.willRenderObjectRenderers.clear();
    for (dynamic_array<SceneRenderer*>& list : results.visibleRenderers)
        list.clear();
    PostCullJobData* data = NuvroNew<PostCullJobData>(kMemTempJobAlloc);
    data->results = &results;
    // The callback registry belongs to the main thread: read here, not in the jobs.
    for (int type = 0; type < kVisibleRendererTypeCount; ++type)
        data->typeHasCallbacks[type] = HasVisibleRendererCallbacks(type) ? 1 : 0;
    if (!JobSystemExists())
    {
        // Without a job system ScheduleRendererCulling has already finished its work, so the lists
        // are final and the three steps can run here in the same order as the jobs.
        SetUpPostCullJob(data);
        for (uint32_t i = 0; i < uint32_t(kRendererListCount * kMaxPostCullJobsPerList); ++i)
            RunPostCullJob(data, i);
        CompletePostCullJob(data);
        return;
    }
    // Cutting the lists needs their final counts, so it is a job of its own behind
    // sceneCullingFence. The block jobs wait for it through setUp, and callers wait on
    // postCullFence.
    JobFence setUp;
    ScheduleJobDepends(setUp, &SetUpPostCullJob, data, results.sceneCullingFence);
    ScheduleJobForEachDepends(results.postCullFence, &RunPostCullJob, data, uint32_t(kRendererListCount * kMaxPostCullJobsPerList), &CompletePostCullJob, setUp);
}

void SendWillRenderObject(const dynamic_array<BaseRenderer*>& renderers)
{
    // The scene is looked up once so that both PreventAddRemove calls, which bracket the messages,
    // go to the same object.
    EngineRendererScene* scene = FindEngineRendererScene();
    if (scene != nullptr)
        scene->PreventAddRemove(true);
    for (BaseRenderer* renderer : renderers)
    {
        // A BaseRenderer need not be a component. The cast then gives null and the renderer is
        // passed over, as is a component without a game object.
        Nuvro::Component* component = dynamic_cast<Nuvro::Component*>(renderer);
        if (GameObject* gameObject = component != nullptr ? component->GetGameObject() : nullptr)
            gameObject->SendMessageToComponents(GetWillRenderObjectMessage(), nullptr);
    }
    if (scene != nullptr)
        scene->PreventAddRemove(false);
}

void CullScene(CullResults& results)
{
    // Must come first: it sets sceneCullingFence, on which the post-cull jobs scheduled next
    // depend.
    ScheduleRendererCulling(results.sceneCullingFence, results.occlusionFence, results);
    ScheduleRendererCallbackLists(results);
    // Lights added by providers may read the post-cull lists.
    if (HasExtraLightProviders())
        results.postCullFence.Sync();
    // Light culling decides by the query's outcome whether it tests lights against the
    // occlusion buffer.
    results.occlusionFence.Sync();
    ScheduleLightCulling(results);
    ScheduleCameraReflectionProbeCulling(results);

    // Listeners read the visible lists directly, so the culling has to be complete before they are
    // invoked.
    results.sceneCullingFence.Sync();
    GetSceneCullingCallbacks().cullingCompleted.Invoke(results.visible, results.parameters.renderers);
    // The renderer list used next is filled by the completion step of the post-cull jobs, which
    // sceneCullingFence does not cover.
    results.postCullFence.Sync();
    SendWillRenderObject(results.willRenderObjectRenderers);
    // Scripts run from the message may have moved renderers.
    GetRendererTypeDispatch().UpdateAll(GetRendererScene());
}

// Does more than schedule: on return the visible lists are final and the messages have been sent.
// CullScene does not itself wait for the light and probe culling it starts.
void LightingCullingDriver::ScheduleCulling(CullResults& results) { CullScene(results); }

void LightingCullingDriver::PrepareRenderNodeQueue(CullResults& results, RenderNodeQueue& queue)
{
    // Queue preparation is passed on unchanged to the scene-only driver.
    GetSceneOnlyCullingDriver().PrepareRenderNodeQueue(results, queue);
}

LightingCullingDriver& GetLightingCullingDriver()
{
    static LightingCullingDriver s_Driver;
    return s_Driver;
}
