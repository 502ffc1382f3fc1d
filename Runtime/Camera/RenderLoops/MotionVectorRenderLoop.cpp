/*
 * Renders a camera's motion vectors into a temporary texture: first a full-screen quad for the
 * camera's own movement, then the opaque objects that need motion of their own.
 * RenderCameraMotionVectors drives it all: it checks support, gets the built-in material, binds
 * the texture, builds one item per object to draw, has the items sorted and hands them to render
 * jobs. The jobs share the loop object, which is read-only once the sort is done, and each writes
 * only to its own copy of the shader state. The loop object owns the material reference and is
 * reference counted. At the end the camera's target is bound again and the texture is published to
 * later passes.
 */
#include "Runtime/Camera/RenderLoops/MotionVectorRenderLoop.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraRenderHooks.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Camera/RenderLoops/DeferredLightVolumes.h"
#include "Runtime/Camera/RenderLoops/DepthAndReplacementPasses.h"
#include "Runtime/Camera/RenderLoops/RenderSortKeys.h"
#include "Runtime/Camera/RenderLoops/RenderNodeBatcher.h"
#include "Runtime/Concurrency/JobSystem.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Graphics/RenderScene/RenderNode.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/TextureShaderSource.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Shaders/CameraMaterialQueries.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Shaders/SharedMaterialData.h"
#include "Runtime/Utilities/TolerantSort.h"

namespace
{
constexpr int kMotionVectorGraphicsFormat = 46;
constexpr RenderTextureFormat kMotionVectorTextureFormat = 13;
// The camera passes below use indices 1 and 2, so the shader needs at least three passes for both
// to exist.
constexpr int kMotionVectorMinimumPasses = 3;
constexpr int kCameraMotionPassSharedDepth = 1;
constexpr int kCameraMotionPassOwnDepth = 2;
constexpr uint32_t kMotionVectorMinimumChunk = 128;
constexpr int32_t kMotionTransformOddNegativeScale = 4;
// Instance ID of the material made from the built-in shader, kept between calls; 0 means there is
// none yet. It is an ID and not a pointer, so a destroyed material can be noticed before use.
int32_t s_MotionVectorMaterial = 0;

struct MotionVectorPropertyNames
{
    int32_t previousVP = GetPropertyNameID("_PreviousVP");
    int32_t nonJitteredVP = GetPropertyNameID("_NonJitteredVP");
    int32_t stereoPreviousVP = GetPropertyNameID("_StereoPreviousVP");
    int32_t stereoNonJitteredVP = GetPropertyNameID("_StereoNonJitteredVP");
    int32_t previousM = GetPropertyNameID("_PreviousM");
    int32_t hasLastPositionData = GetPropertyNameID("_HasLastPositionData");
    int32_t forceNoMotion = GetPropertyNameID("_ForceNoMotion");
    int32_t depthBias = GetPropertyNameID("_MotionVectorDepthBias");
};
// Interned on the main thread by the loop's set-up, before any job reads them.
const MotionVectorPropertyNames& MotionNames()
{
    static const MotionVectorPropertyNames s_Names;
    return s_Names;
}

bool MatricesNearlyEqual(const Matrix4x4f& a, const Matrix4x4f& b)
{
    for (int i = 0; i < 16; ++i)
        if (std::fabs(a.GetPtr()[i] - b.GetPtr()[i]) > 1e-5f)
            return false;
    return true;
}

// The first MotionVectors pass of a shader's active subshader; -1 without one.
int FindMotionVectorPass(CameraMaterialQueries& queries, const Shader* shader, int subShader)
{
    const int count = queries.GetSubShaderPassCount(shader, subShader);
    for (int p = 0; p < count; ++p)
    {
        ShaderPassDescription description;
        if (queries.GetPassDescription(shader, subShader, p, description) && description.lightMode == kLightModeMotionVectors)
            return p;
    }
    return -1;
}

// Packs two matrices back to back, the first in floats 0 to 15 and the second in 16 to 31. The
// count given to SetArray is in matrices, so it is 2 and not 32.
void SetMatrixArray(ShaderPropertySheet& sheet, int32_t name, const Matrix4x4f matrices[2])
{
    float values[32];
    std::memcpy(values, matrices[0].GetPtr(), sizeof(float) * 16);
    std::memcpy(values + 16, matrices[1].GetPtr(), sizeof(float) * 16);
    sheet.SetArray(name, kShaderPropMatrix, values, 2);
}

// Writes only the pair that SetupMotionVectorMatrices filled for the current stereo mode; the
// other pair holds nothing useful.
void WriteMatrices(ShaderPropertySheet& sheet, const MotionVectorMatrices& matrices)
{
    const MotionVectorPropertyNames& names = MotionNames();
    if (matrices.singlePassStereo)
    {
        SetMatrixArray(sheet, names.stereoPreviousVP, matrices.stereoPreviousVP);
        SetMatrixArray(sheet, names.stereoNonJitteredVP, matrices.stereoNonJitteredVP);
    }
    else
    {
        sheet.SetMatrix(names.previousVP, matrices.previousVP.GetPtr());
        sheet.SetMatrix(names.nonJitteredVP, matrices.nonJitteredVP.GetPtr());
    }
}

struct MotionSortJobData
{
    MotionVectorRenderLoop* loop;
};

// Only the items are reordered. The objects array must stay as it is, because each item finds its
// object through objectIndex, and neither array may be resized while the sort runs since the
// context holds raw pointers into both.
void SortMotionVectorItems(MotionVectorRenderLoop& loop)
{
    const MotionVectorSortContext context{loop.items.data(), loop.objects.data(), loop.context->nodes};
    TolerantSort(loop.items.begin(), loop.items.end(),
                 [&context](const MotionVectorItem& a, const MotionVectorItem& b) { return CompareMotionVectorItems(context, a, b); });
}

void MotionSortJob(void* userData) { SortMotionVectorItems(*static_cast<MotionVectorRenderLoop*>(userData)); }

// Draws one range of the sorted items. All shader state goes through the job's own pass context,
// so jobs running side by side do not overwrite each other's per-object values.
void MotionVectorRenderLoopJob(GfxRenderJob& job, void* userData)
{
    MotionVectorRenderLoop& loop = *static_cast<MotionVectorRenderLoop*>(userData);
    MotionVectorRenderLoopScratch& scratch = *static_cast<MotionVectorRenderLoopScratch*>(job.data);
    GfxDevice& device = *job.device;
    ShaderPassContext& passContext = *scratch.passContext;
    const RenderNodeQueue& queue = loop.context->sharedRenderData->mainQueue;
    const MotionVectorPropertyNames& names = MotionNames();
    RenderNodeBatcher batcher(device, passContext, queue, false, false, true);
    LODFadeState lodFade;
    lodFade.Reset(batcher);
    ShaderPropertySheet& sheet = passContext.properties;
    // The second bound keeps the range inside the item array even if the end lies past it. An
    // empty range, start 0 and end 0, draws nothing.
    for (uint32_t i = scratch.start; i < scratch.end && i < loop.items.size(); ++i)
    {
        const MotionVectorItem& item = loop.items[i];
        const RenderObjectData& object = loop.objects[size_t(item.objectIndex)];
        const RenderNode& node = queue.nodes[object.nodeIndex];
        // The values set below belong to one object. Anything the batcher still holds has to be
        // drawn before they change, or it would pick up the next object's matrices and flags.
        batcher.Flush();
        lodFade.Set(node.lodFade);
        SetWorldTransformParamsW(device.GetBuiltinParams(), (node.transformType & kMotionTransformOddNegativeScale) != 0);
        // Each of these is written for every item, even when the value is 0, because the sheet
        // still carries what the previous object left in it.
        sheet.SetFloat(names.hasLastPositionData, node.hasLastPositionData ? 1.0f : 0.0f);
        sheet.SetFloat(names.forceNoMotion, GetNodeMotionVectorMode(node) == kMotionVectorForceNoMotion ? 1.0f : 0.0f);
        sheet.SetFloat(names.depthBias, loop.depthBias);
        if (loop.singlePassStereo)
        {
            SetMatrixArray(sheet, names.stereoPreviousVP, item.stereoPreviousVP);
            SetMatrixArray(sheet, names.stereoNonJitteredVP, item.stereoNonJitteredVP);
        }
        else
        {
            sheet.SetMatrix(names.nonJitteredVP, item.nonJitteredVP.GetPtr());
            sheet.SetMatrix(names.previousVP, item.previousVP.GetPtr());
        }
        // Only the previous world matrix is set here; it comes from the item and pairs with the
        // previous view-projection above to place the object where it was.
        sheet.SetMatrix(names.previousM, item.previousM.GetPtr());
        batcher.RenderSingle(*item.material, item.shader, item.subShader, item.pass, object.nodeIndex, object.subMeshIndex);
    }
    batcher.Flush();
}

void RunMotionVectorJob(GfxRenderJob& job, void* userData)
{
    MotionVectorRenderLoopJob(job, userData);
    // End of the job: it drops its reference on the context.
    static_cast<MotionVectorRenderLoopScratch*>(job.data)->context->Release();
}

// Waits for the sort, splits the items into ranges and runs one render job per range. The sort has
// to be finished first, as the ranges are positions in the sorted order.
void ExecuteMotionVectorJobs(MotionVectorRenderLoop& loop, const JobFence& sortFence, const ShaderPassContext& globalState)
{
    // The fence is empty when the items were sorted directly or when there were fewer than two,
    // and then there is nothing to wait for.
    if (!sortFence.IsEmpty())
        SyncFences(&sortFence, 1);
    GfxDevice& device = GetGfxDevice();
    const dynamic_array<MotionVectorJobRange> ranges = SplitMotionVectorJobs(uint32_t(loop.items.size()), int(GetJobQueueConcurrentWorkerCount()));
    dynamic_array<MotionVectorRenderLoopScratch*> scratches(kMemTempJobAlloc);
    dynamic_array<GfxRenderJob> jobs(kMemTempJobAlloc);
    for (const MotionVectorJobRange& range : ranges)
    {
        MotionVectorRenderLoopScratch* scratch = NuvroNew<MotionVectorRenderLoopScratch>(kMemTempJobAlloc);
        scratch->passContext = NuvroNew<ShaderPassContext>(kMemTempJobAlloc);
        // Each job starts from the camera's current shader state, so properties set before the
        // loop, such as those for the camera quad, are seen by the objects too.
        scratch->passContext->CopyFrom(globalState);
        scratch->start = range.start;
        scratch->end = range.end;
        scratch->context = loop.context;
        // One reference per job, taken before the job can start; RunMotionVectorJob gives it back.
        // Adding a path that skips either side would leak the context or free it early.
        loop.context->AddRef();
        scratches.push_back(scratch);
        GfxRenderJob job;
        job.data = scratch;
        jobs.push_back(job);
    }
    // The job array is complete by now, so the pointer into it stays valid. The scratch data is
    // freed straight after this call, which therefore has to return only when the jobs are done
    // with it.
    device.RunRenderJobs(int(jobs.size()), &RunMotionVectorJob, jobs.data(), &loop, 0);
    for (MotionVectorRenderLoopScratch* scratch : scratches)
    {
        NuvroDelete(scratch->passContext, kMemTempJobAlloc);
        NuvroDelete(scratch, kMemTempJobAlloc);
    }
}

// Returns null for a null texture as well as for one that is not a render texture, so callers need
// a single check for "no render texture target".
RenderTexture* AsMotionRenderTexture(Texture* texture)
{
    return texture != nullptr && texture->Is<RenderTexture>() ? static_cast<RenderTexture*>(texture) : nullptr;
}
} // namespace

// The mode is a two-bit field inside the renderer flags, so the result ranges from 0 to 3.
uint32_t GetNodeMotionVectorMode(const RenderNode& node) { return (node.data.flags >> kRendererMotionVectorShift) & 3u; }

void MotionVectorRenderLoop::Release()
{
    // fetch_sub returns the count before the subtraction, so 1 means that this call dropped the
    // last reference; any other caller leaves without touching the object again.
    if (refCount.fetch_sub(1, std::memory_order_acq_rel) != 1)
        return;
    std::atomic_thread_fence(std::memory_order_seq_cst);
    ReleaseSharedMaterialData(motionMaterial);
    // The label is a member, so it is copied out before the object that holds it is destroyed.
    const MemLabelId memoryLabel = label;
    NuvroDelete(this, memoryLabel);
}

// Drops the cached ID without destroying the material. The next RenderCameraMotionVectors call
// then passes 0 to the material set-up.
void ForgetMotionVectorMaterial()
{
    s_MotionVectorMaterial = 0;
}

// Both parts are needed: the built-in shader must be enabled and the device must be able to render
// to the motion texture's format.
bool IsMotionVectorRenderingSupported()
{
    return GetEnabledBuiltinShader(kBuiltinShaderMotionVectors) != nullptr && GetGraphicsCaps().IsFormatSupported(kMotionVectorGraphicsFormat, kUsageRender, 0);
}

// Multiplies the projection by the view, in that order, after adapting the projection to the
// device's conventions. Without a device the projection is used unconverted. The eye only selects
// the view matrix; the projection is the camera's own for every eye.
Matrix4x4f CalculateNonJitteredViewProjection(Camera& camera, int eye)
{
    Matrix4x4f projection = camera.GetProjectionMatrix();
    const Matrix4x4f view = eye == kStereoscopicEyeMono ? camera.GetWorldToCameraMatrix() : camera.GetStereoViewMatrix(eye);
    if (GfxDevice* device = GetUncheckedGfxDevice())
        device->CalculateDeviceProjectionMatrix(projection, GetGraphicsCaps().usesOpenGLTextureCoords, device->GetInvertProjectionMatrix());
    Matrix4x4f result;
    MultiplyMatrices4x4(projection, view, result);
    return result;
}

// Fills either the two-element stereo arrays or the single pair, never both, and records which in
// singlePassStereo. Code that reads the matrices has to check that flag first.
void SetupMotionVectorMatrices(Camera& camera, MotionVectorMatrices& matrices)
{
    GfxDevice* device = GetUncheckedGfxDevice();
    matrices.singlePassStereo = device != nullptr && device->GetSinglePassStereo() != kSinglePassStereoNone;
    if (matrices.singlePassStereo)
    {
        // The camera keeps one previous view-projection; both eyes start from it.
        for (int eye = 0; eye < 2; ++eye)
        {
            matrices.stereoPreviousVP[eye] = camera.GetPreviousViewProjection();
            matrices.stereoNonJitteredVP[eye] = CalculateNonJitteredViewProjection(camera, eye);
        }
        return;
    }
    const bool stereo = camera.GetStereoEnabled();
    // Outside single-pass stereo one eye is drawn at a time. A stereo camera uses the right eye
    // when the device reports active eye 2 and the left eye otherwise, also when there is no
    // device; a camera without stereo uses the mono view.
    const int eye = stereo && device != nullptr && device->GetStereoActiveEye() == 2 ? kStereoscopicEyeRight : stereo ? kStereoscopicEyeLeft : kStereoscopicEyeMono;
    matrices.previousVP = camera.GetPreviousViewProjection();
    matrices.nonJitteredVP = CalculateNonJitteredViewProjection(camera, eye);
}

// The camera takes a single matrix here, so in single-pass stereo the one for eye 0 stands for
// both eyes.
void StoreMotionVectorMatrices(Camera& camera, const MotionVectorMatrices& matrices)
{
    camera.SetNonJitteredViewProjection(matrices.singlePassStereo ? matrices.stereoNonJitteredVP[0] : matrices.nonJitteredVP);
}

// Decides whether an object gets a draw of its own on top of the camera quad. Camera-only objects
// never do, since the quad already covers them.
bool IsMotionVectorObjectDrawn(const RenderNode& node, bool shaderHasMotionPass)
{
    const uint32_t mode = GetNodeMotionVectorMode(node);
    if (mode == kMotionVectorCameraOnly)
        return false;
    const bool moved = !MatricesNearlyEqual(node.localToWorld, node.previousLocalToWorld);
    // A still object without last-position data moves only with the camera, so it is skipped
    // unless its shader has its own motion pass or it must force zero motion. Last-position data
    // alone is enough to be drawn, because vertices can move while the world matrix stays the
    // same.
    if (!node.hasLastPositionData && !moved)
        return shaderHasMotionPass || mode == kMotionVectorForceNoMotion;
    return true;
}

// Orders by sorting key, then render queue, then a coarse distance bucket, then instancing key,
// exact distance and the node's tie value. The directions differ on purpose of the order: key,
// queue and bucket ascend, while instancing key, exact distance and tie value descend.
bool CompareMotionVectorItems(const MotionVectorSortContext& context, const MotionVectorItem& a, const MotionVectorItem& b)
{
    const RenderObjectData& A = context.objects[a.objectIndex];
    const RenderObjectData& B = context.objects[b.objectIndex];
    if (A.sortingKey != B.sortingKey)
        return A.sortingKey < B.sortingKey;
    if (A.renderQueue != B.renderQueue)
        return A.renderQueue < B.renderQueue;
    // Only the top eight bits form the bucket, so objects at similar distances compare equal here
    // and can be grouped by instancing key before their exact distance matters.
    const uint32_t bucketA = SortFloatBits(A.distanceKey) >> 24, bucketB = SortFloatBits(B.distanceKey) >> 24;
    if (bucketA != bucketB)
        return bucketA < bucketB;
    if (A.instancingKey != B.instancingKey)
        return A.instancingKey > B.instancingKey;
    const uint32_t distanceA = SortOrderedFloatKey(A.distanceKey), distanceB = SortOrderedFloatKey(B.distanceKey);
    if (distanceA != distanceB)
        return distanceA > distanceB;
    const uint16_t tieA = context.nodes[A.nodeIndex].reservedHalf, tieB = context.nodes[B.nodeIndex].reservedHalf;
    if (tieA != tieB)
        return tieA > tieB;
    // Each object yields at most one item, so this index is unique and two different items never
    // compare equal. The result is then the same whether the sort runs in a job or directly.
    return a.objectIndex < b.objectIndex;
}

// Splits the items into consecutive ranges with an exclusive end. With 1000 items and 4 jobs the
// chunk is 1000 / 4 + 1 = 251, which gives 0-251, 251-502, 502-753 and 753-1000. With 300 items
// the minimum of 128 wins and three ranges result: 0-128, 128-256 and 256-300.
dynamic_array<MotionVectorJobRange> SplitMotionVectorJobs(uint32_t itemCount, int jobCount)
{
    dynamic_array<MotionVectorJobRange> ranges(kMemTempJobAlloc);
    jobCount = std::max(jobCount, 1);
    // The added 1 makes up for the integer division: without it a remainder would spill into one
    // range more than jobCount. The clamp above keeps the divisor from being zero.
    const uint32_t chunk = std::max(kMotionVectorMinimumChunk, itemCount / uint32_t(jobCount) + 1);
    for (uint32_t start = 0; start < itemCount; start += chunk)
        ranges.push_back(MotionVectorJobRange{start, std::min(itemCount, start + chunk)});
    // No items still give one empty range, so the caller always has at least one job to run.
    if (ranges.empty())
        ranges.push_back(MotionVectorJobRange{0, 0});
    return ranges;
}

// Must run while the camera's target is the current one, as it reads that target's depth and binds
// it again at the end. An early return before the texture is bound leaves the render target
// untouched.
void RenderCameraMotionVectors(RenderLoopContext& context)
{
    if (context.camera == nullptr || context.sharedRenderData == nullptr)
        return;
    Camera& camera = *context.camera;
    const int wanted = kDepthTextureDepth | kDepthTextureMotionVectors;
    // Both mode bits have to be set; a camera that asks for motion vectors without the depth
    // texture gets none.
    if ((camera.GetDepthTextureMode() & wanted) != wanted || !IsMotionVectorRenderingSupported())
        return;
    CameraMaterialQueries* queries = GetCameraMaterialQueries();
    GraphicsSettings* settings = GetGraphicsSettings();
    const Shader* builtinShader = GetEnabledBuiltinShader(kBuiltinShaderMotionVectors);
    if (queries == nullptr || settings == nullptr ||
        queries->GetSubShaderPassCount(builtinShader, queries->GetActiveSubShader(builtinShader)) < kMotionVectorMinimumPasses)
        return;
    // A cached material that no longer exists is made again.
    if (s_MotionVectorMaterial != 0 && Object::IDToPointer(s_MotionVectorMaterial) == nullptr)
        s_MotionVectorMaterial = 0;
    settings->PrepareBuiltinShaderMaterial(settings->GetBuiltinShaderSettings(kBuiltinShaderMotionVectors), s_MotionVectorMaterial, kMotionVectorMinimumPasses);
    Material* material = s_MotionVectorMaterial != 0 ? queries->AsMaterial(Object::IDToPointer(s_MotionVectorMaterial)) : nullptr;
    // Acquires a reference that this function has to release on each failure path below, until the
    // loop object takes it over.
    SharedMaterialData* materialData = material != nullptr ? queries->AcquireMaterialData(*material) : nullptr;
    if (materialData == nullptr)
        return;
    const Shader* materialShader = queries->GetShader(*materialData);
    const int materialSubShader = materialShader != nullptr ? queries->GetActiveSubShader(materialShader) : -1;
    const int objectPass = materialShader != nullptr ? FindMotionVectorPass(*queries, materialShader, materialSubShader) : -1;
    RenderBufferManager* pool = GetRenderBufferManager();
    if (objectPass < 0 || pool == nullptr)
    {
        ReleaseSharedMaterialData(materialData);
        return;
    }

    // An anti-aliased target cannot share its depth: the texture gets its own.
    RenderTexture* target = AsMotionRenderTexture(camera.GetCurrentTargetTexture());
    // The depth can be shared only with a render texture that is not anti-aliased. Without such a
    // target, for example when the camera draws to no render texture, the motion texture is made
    // with its own depth.
    const bool ownDepth = target == nullptr || target->GetDesc().antiAliasing > 1;
    RenderTexture* motion = pool->GetTempBuffer(-1, -1, ownDepth ? 2 : 0, kMotionVectorTextureFormat, 1, 0, 1);
    if (motion == nullptr)
    {
        ReleaseSharedMaterialData(materialData);
        return;
    }
    motion->SetName("Camera MotionVectorsTexture");
    // The camera receives the pointer and the texture is not returned to the pool here, because
    // later passes still sample it.
    camera.SetMotionVectorTexture(motion);
    motion->CreateIfNeeded();
    // Buffers set from script take precedence over both other choices. The last branch may use
    // target without a check, since ownDepth is true whenever target is null.
    RenderSurfaceBase* depth = camera.GetTargetBuffersFromScript() ? camera.GetTargetDepthBuffer().object : ownDepth ? motion->GetDepthSurface() : target->GetDepthSurface();
    RenderSurfaceBase* color = motion->GetColorSurface();
    RenderTexture::SetActiveSetup(1, &color, depth, motion, 0, -1, 0, 0);

    MotionVectorMatrices matrices;
    SetupMotionVectorMatrices(camera, matrices);
    MotionNames();

    // The camera's own motion over the whole screen.
    GfxDevice& device = GetGfxDevice();
    ShaderPassContext& passContext = GetCameraPassContext();
    // The quad needs its own matrices, so the device's are saved here and restored right after it;
    // the objects that follow need the camera's view and projection again.
    const Matrix4x4f savedWorld = device.GetWorldMatrix(), savedView = device.GetViewMatrix(), savedProjection = device.GetProjectionMatrix();
    Matrix4x4f ortho;
    // Maps the unit square to the whole target, so the 0 to 1 quad below covers every pixel. The
    // depth range reaches to the far plane, which keeps a quad placed at the near distance inside
    // it.
    ortho.SetOrtho(0, 1, 0, 1, -1, camera.GetFar());
    device.SetProjectionMatrix(ortho);
    device.SetViewMatrix(Matrix4x4f(Matrix4x4f::IdentityTag()));
    device.SetWorldMatrix(Matrix4x4f(Matrix4x4f::IdentityTag()));
    WriteMatrices(passContext.properties, matrices);
    const uint32_t channels = queries->ApplyMaterialPass(*materialData, materialShader, materialSubShader, ownDepth ? kCameraMotionPassOwnDepth : kCameraMotionPassSharedDepth,
                                                         passContext, nullptr);
    // When the pass cannot be applied the quad is skipped, but the objects are still drawn and the
    // matrices are still restored.
    if (channels != kPassNotApplied)
        DrawLightQuad(device, camera, channels, Rectf(0, 0, 1, 1), camera.GetNear());
    device.SetWorldMatrix(savedWorld);
    device.SetViewMatrix(savedView);
    device.SetProjectionMatrix(savedProjection);

    // The objects that move on their own or force zero motion.
    MotionVectorRenderLoop* loop = NuvroNew<MotionVectorRenderLoop>(kMemTempJobAlloc);
    loop->context = &context;
    // From here the loop owns the material reference and its Release gives it back, so it must not
    // be released separately below.
    loop->motionMaterial = materialData;
    loop->singlePassStereo = matrices.singlePassStereo;
    const BuildSettings* build = GetBuildSettings();
    loop->depthBias = build != nullptr && build->GetEnableDynamicBatching() ? -0.001f : 0.0f;
    // The objects are copied, so item indices refer to this list and do not depend on the
    // caller's.
    loop->objects.assign(context.opaque.begin(), context.opaque.end());
    loop->items.reserve(loop->objects.size());
    const uint32_t nodeCount = context.sharedRenderData->mainQueue.GetNodeCount();
    for (uint32_t i = 0; i < uint32_t(loop->objects.size()); ++i)
    {
        const RenderObjectData& object = loop->objects[i];
        // Has to come before the node lookup, which would otherwise read past the node array.
        if (object.nodeIndex >= nodeCount)
            continue;
        const RenderNode& node = context.nodes[object.nodeIndex];
        // The low bit of materialSlot is not part of the slot index, so a value of 5 looks up slot
        // 2.
        const SharedMaterialData* own = GetDepthPassSlotMaterial(node, object.materialSlot >> 1);
        const Shader* ownShader = object.shader;
        const int ownSubShader = ownShader != nullptr ? queries->GetActiveSubShader(ownShader) : -1;
        const int ownPass = own != nullptr && ownShader != nullptr ? FindMotionVectorPass(*queries, ownShader, ownSubShader) : -1;
        if (!IsMotionVectorObjectDrawn(node, ownPass >= 0))
            continue;
        MotionVectorItem item;
        // Starts with the built-in material and its motion pass; an object whose own shader has
        // such a pass replaces all four fields further down. They belong together, as a pass index
        // only makes sense for its own shader and subshader.
        item.material = materialData;
        item.shader = materialShader;
        item.subShader = materialSubShader;
        item.pass = objectPass;
        item.objectIndex = int32_t(i);
        item.previousVP = matrices.previousVP;
        item.nonJitteredVP = matrices.nonJitteredVP;
        for (int eye = 0; eye < 2; ++eye)
        {
            item.stereoPreviousVP[eye] = matrices.stereoPreviousVP[eye];
            item.stereoNonJitteredVP[eye] = matrices.stereoNonJitteredVP[eye];
        }
        item.previousM = node.previousLocalToWorld;
        if (ownPass >= 0)
        {
            item.material = own;
            item.shader = ownShader;
            item.subShader = ownSubShader;
            item.pass = ownPass;
        }
        loop->items.push_back(item);
    }
    JobFence sortFence;
    // Zero or one item is already in order, so no job is scheduled and the fence stays empty.
    if (loop->items.size() > 1)
    {
        if (JobSystemExists())
            ScheduleJob(sortFence, &MotionSortJob, loop);
        else
            SortMotionVectorItems(*loop);
    }
    ExecuteMotionVectorJobs(*loop, sortFence, passContext);
    // Drops this function's reference, and with the last one the material reference goes too.
    loop->Release();

    // Back to the camera's target.
    if (camera.GetTargetBuffersFromScript())
    {
        RenderSurfaceBase* targetColor = camera.GetTargetColorBuffer().object;
        RenderTexture::SetActiveSetup(1, &targetColor, camera.GetTargetDepthBuffer().object, target, 0, -1, 0, 0);
    }
    else
        RenderTexture::SetActive(target);
    const TextureShaderSource source(*motion);
    // Published only after the camera's target is bound again, so the texture is no longer being
    // rendered to when a later pass samples it.
    passContext.properties.SetTexture(TexturePropertyName(GetPropertyNameID("_CameraMotionVectorsTexture")), &source);
    // Stored last, after the quad and the objects have used this frame's matrices.
    StoreMotionVectorMatrices(camera, matrices);
}
