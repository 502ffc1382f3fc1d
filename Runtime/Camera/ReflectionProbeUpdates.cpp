/*
 * Keeps the list of enabled probes, publishes their boxes and textures as culling data, and runs
 * their refreshes as queued tasks. A request puts tasks in the immediate or the sliced queue, and
 * ProcessTasks later takes them out and executes them. A refresh renders faces into a pooled
 * texture, convolves its mips, copies the cube to the target or the probe's own texture and then
 * rewrites the probe's culling entry. The culling data is guarded by its mutex, and scheduling is
 * shut off while tasks run. Queues and list hold plain probe pointers, so a probe must be removed
 * before it is destroyed.
 */
#include "Runtime/Camera/ReflectionProbeUpdates.h"

#include <algorithm>
#include <cstring>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/EngineReflectionProbeCapture.h"
#include "Runtime/Camera/ReflectionProbe.h"
#include "Runtime/Camera/ReflectionProbes/ReflectionProbeAnchorManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Graphics/Builtin/BuiltinTextures.h"
#include "Runtime/Graphics/Cubemap.h"
#include "Runtime/Graphics/Lighting/SceneLighting.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Misc/GlobalCallbacks.h"
#include "Runtime/Misc/QualitySettings.h"
#include "Runtime/SerializedValues/ActiveColorSpace.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/SpookyHash.h"
#include "Runtime/Utilities/Word.h"

namespace
{
// Created and deleted by the install and uninstall functions below. The capture pointer after it
// is only borrowed and is not deleted here.
ReflectionProbeUpdates* s_ReflectionProbeUpdates = nullptr;
ReflectionProbeCapture* s_ReflectionProbeCapture = nullptr;
RealtimeGIUpToDateQuery s_RealtimeGIUpToDate = nullptr;
constexpr uint32_t kCaptureCameraHideFlags = 61;
constexpr int32_t kCaptureCameraType = 16;
constexpr uint32_t kAllMips = 0xFFFFFFFFu;
constexpr int kUpdatesLinearColorSpace = 1;

// The frame count stamps requests and finished refreshes. Without a time manager it is 0.
int32_t CurrentFrame()
{
    const TimeManager* time = GetTimeManagerPtr();
    return time != nullptr ? time->GetFrameCount() : 0;
}

// Without a lighting function the answer is one bounce, which makes RenderProbeFaces black out
// probe reflections during a capture.
int ReflectionBounces()
{
    int (*bounces)() = GetSceneLightingFunctions().getReflectionBounces;
    return bounces != nullptr ? bounces() : 1;
}

// Gives null for ID 0, for an ID whose object is gone and for an object that is not a texture, so
// callers can fall back to the black cube in all three cases.
Texture* ResolveTexture(int32_t instanceID)
{
    Object* object = instanceID != 0 ? Object::IDToPointer(instanceID) : nullptr;
    return object != nullptr && object->Is<Texture>() ? static_cast<Texture*>(object) : nullptr;
}

// "NuvroBlackCube": what a probe without a texture reflects (0 before the built-in
// textures exist).
uint32_t BlackCubeID()
{
    const Cubemap* cube = GetBlackCubeTexture();
    return cube != nullptr ? cube->GetTextureID().m_ID : 0;
}

Vector4f DecodeValues(const Texture* texture, float intensity)
{
    // Without a texture the values are built for the active colour space instead, and the
    // intensity still goes in.
    const TextureDecodeValues values = texture != nullptr ? GetTextureDecodeValuesForTexture(texture, intensity)
                                                          : GetTextureDecodeValues(0, false, GetActiveColorSpace() == kUpdatesLinearColorSpace, intensity);
    return Vector4f(values.x, values.y, values.z, values.w);
}

Transform* TransformOf(const ReflectionProbe& probe)
{
    GameObject* gameObject = probe.GetGameObject();
    return gameObject != nullptr ? static_cast<Transform*>(gameObject->GetTransformComponent()) : nullptr;
}

// Writes the box and record of one probe from its present state. The callers hold the culling
// data's mutex, since both references point into the shared arrays.
void FillCullingEntry(ReflectionProbe& probe, AABB& box, ReflectionProbeRecord& record)
{
    box = probe.GetWorldBounds();
    const int32_t textureID = probe.GetTexture();
    Texture* texture = ResolveTexture(textureID);
    // The record may be in use already, so it is reset first. Otherwise a field set only under a
    // condition, such as isAnchor, would keep its old value when the probe has no transform.
    record = ReflectionProbeRecord();
    record.texture = texture != nullptr ? texture->GetTextureID().m_ID : BlackCubeID();
    record.hdrDecodeValues = DecodeValues(texture, probe.GetIntensityMultiplier());
    record.boxOffset = probe.GetBoxOffset();
    record.blendDistance = probe.GetBlendDistance();
    record.probeMatrix = Matrix4x4f::identity;
    if (Transform* transform = TransformOf(probe))
    {
        QuaternionToMatrix(transform->GetRotation(), record.probeMatrix);
        const Vector3f position = transform->GetPosition();
        // The translation fills the fourth column, beside the rotation written just before. A
        // probe without a transform keeps the identity.
        record.probeMatrix.Get(0, 3) = position.x;
        record.probeMatrix.Get(1, 3) = position.y;
        record.probeMatrix.Get(2, 3) = position.z;
        const ReflectionProbeAnchorManager* anchors = ReflectionProbeAnchorManager::Get();
        record.isAnchor = anchors != nullptr && anchors->Contains(*transform);
    }
    record.importance = probe.GetImportance();
    // The ID is stored only when it resolved to a texture, so 0 here goes together with the black
    // cube above.
    record.textureInstanceID = texture != nullptr ? textureID : 0;
    record.boxProjection = probe.GetBoxProjection();
    record.probeInstanceID = probe.GetInstanceID();
    record.sceneMask = ~uint64_t(0);
    record.cullingMask = probe.GetCullingMask();
}

template<class Tasks>
void RemoveTasksOf(Tasks& tasks, const ReflectionProbe& probe)
{
    // remove_if keeps the order of the remaining tasks, which the sliced queue needs: another
    // probe's faces must still come before its convolution and finish. It is a template because
    // the two queues need not share a container type.
    tasks.erase(std::remove_if(tasks.begin(), tasks.end(), [&probe](const ReflectionProbeTask& task) { return task.probe == &probe; }), tasks.end());
}
} // namespace

ReflectionProbeCapture* GetReflectionProbeCapture() { return s_ReflectionProbeCapture; }
void SetReflectionProbeCapture(ReflectionProbeCapture* capture) { s_ReflectionProbeCapture = capture; }
ReflectionProbeUpdates* GetReflectionProbeUpdates() { return s_ReflectionProbeUpdates; }
void SetRealtimeGIUpToDateQuery(RealtimeGIUpToDateQuery query) { s_RealtimeGIUpToDate = query; }
RealtimeGIUpToDateQuery GetRealtimeGIUpToDateQuery() { return s_RealtimeGIUpToDate; }

namespace
{
// Runs when the active scene changes. Entries of refreshes still under way are kept by the purge;
// idle ones go together with the textures they own.
void PurgeProbeRenderDataOnSceneChange(int, int)
{
    if (s_ReflectionProbeUpdates != nullptr)
        s_ReflectionProbeUpdates->PurgeRenderData(true);
}
} // namespace

void InstallReflectionProbeUpdates()
{
    // A second install does nothing, so the callback is not registered twice.
    if (s_ReflectionProbeUpdates != nullptr)
        return;
    s_ReflectionProbeUpdates = new ReflectionProbeUpdates();
    SetReflectionProbes(s_ReflectionProbeUpdates);
    GetGlobalCallbacks().activeSceneChanged.Register(&PurgeProbeRenderDataOnSceneChange);
    // A capture set before the install is kept; the engine's own is only the default.
    if (s_ReflectionProbeCapture == nullptr)
        s_ReflectionProbeCapture = &GetEngineReflectionProbeCapture();
}

void UninstallReflectionProbeUpdates()
{
    // Undoes only what the install chose: a capture or a probe interface set by someone else stays
    // in place.
    if (s_ReflectionProbeCapture == &GetEngineReflectionProbeCapture())
        s_ReflectionProbeCapture = nullptr;
    if (GetReflectionProbes() == s_ReflectionProbeUpdates)
        SetReflectionProbes(nullptr);
    // The callback is taken off before the manager is deleted, so a scene change can't reach a
    // deleted manager through the global pointer.
    if (s_ReflectionProbeUpdates != nullptr)
        GetGlobalCallbacks().activeSceneChanged.Unregister(&PurgeProbeRenderDataOnSceneChange);
    delete s_ReflectionProbeUpdates;
    s_ReflectionProbeUpdates = nullptr;
}

ReflectionProbeUpdates::ReflectionProbeUpdates() = default;

ReflectionProbeUpdates::~ReflectionProbeUpdates()
{
    // Every entry goes with the manager (those of refreshes still running too, which the
    // probes forget); the textures stay, as objects the engine cleans up.
    for (ReflectionProbe* probe : m_EnabledProbes)
        probe->SetRenderData(nullptr);
    for (ReflectionProbeRenderData* entry : m_RenderDataPool)
        delete entry;
    m_RenderDataPool.clear();
    // The camera is held by ID, so one that has already been destroyed elsewhere comes back as
    // null and is skipped.
    Object* camera = m_CaptureCamera != 0 ? Object::IDToPointer(m_CaptureCamera) : nullptr;
    if (camera != nullptr && camera->Is<Camera>())
        if (GameObject* gameObject = static_cast<Camera*>(camera)->GetGameObject())
        {
            // The game object is told and deactivated while its components still exist, then the
            // transform is detached, and the object itself goes last.
            gameObject->WillDestroyGameObject();
            gameObject->Deactivate(kWillDestroyGameObjectDeactivate);
            if (Transform* transform = gameObject->QueryComponent<Transform>())
                transform->DetachForDestroy();
            // Counts down so that removing a component does not shift those still to come. With
            // two components, i takes the values 1 and 0; the test before the decrement ends the
            // loop without the unsigned index wrapping.
            for (size_t i = gameObject->GetComponentCount(); i-- > 0;)
                Object::DestroyPersistentAware(gameObject->GetComponentAt(i));
            Object::DestroyPersistentAware(gameObject);
        }
}

// ---- Probes ----

void ReflectionProbeUpdates::AddProbe(ReflectionProbe& probe)
{
    // A probe is listed at most once. This keeps it from getting two culling entries and sends the
    // added event once.
    if (IsEnabled(probe))
        return;
    m_EnabledProbes.push_back(&probe);
    SendReflectionProbeEvent(probe.GetInstanceID(), kReflectionProbeAdded);
}

// A linear search by address, which reads nothing from the probe.
bool ReflectionProbeUpdates::IsEnabled(const ReflectionProbe& probe) const
{
    return std::find(m_EnabledProbes.begin(), m_EnabledProbes.end(), &probe) != m_EnabledProbes.end();
}

void ReflectionProbeUpdates::RemoveProbe(ReflectionProbe& probe)
{
    SendReflectionProbeEvent(probe.GetInstanceID(), kReflectionProbeRemoved);
    // With index -1, UpdateProbeTexture leaves the probe alone. Its old entry remains in the
    // arrays until the next UpdateCullingData.
    probe.SetCullingIndex(-1);
    auto found = std::find(m_EnabledProbes.begin(), m_EnabledProbes.end(), &probe);
    if (found != m_EnabledProbes.end())
    {
        *found = m_EnabledProbes.back();
        // The last probe takes the freed place, which is quick but changes the order of the list.
        // Culling indices follow that order, so they can differ after the next rebuild.
        m_EnabledProbes.pop_back();
    }
    // Queued tasks point at the probe and would be executed after it is gone if they stayed.
    RemoveTasksOf(m_ImmediateTasks, probe);
    RemoveTasksOf(m_SlicedTasks, probe);
    // A removed probe is no longer waiting for a refresh: enabled again, it asks anew.
    probe.SetRefreshPending(false);
    // A refresh cut off halfway gives its textures back to the pool for others to use.
    ReleaseRenderData(probe);
}

// Rebuilds the culling data from scratch in list order. Boxes and records grow together, so one
// index serves both. It takes the lock itself, and RenderProbeFaces lets go of its own before
// calling it.
void ReflectionProbeUpdates::UpdateCullingData()
{
    Mutex::AutoLock lock(m_CullingData.mutex);
    m_CullingData.boxes.clear();
    m_CullingData.records.clear();
    m_CullingData.boxes.reserve(m_EnabledProbes.size());
    m_CullingData.records.reserve(m_EnabledProbes.size());
    Texture* defaultTexture = ResolveTexture(m_DefaultReflectionTexture);
    m_CullingData.defaultBlock = MakeDefaultReflectionBlock(defaultTexture != nullptr ? defaultTexture->GetTextureID().m_ID : BlackCubeID(),
                                                            DecodeValues(defaultTexture, m_DefaultReflectionIntensity));
    for (ReflectionProbe* probe : m_EnabledProbes)
    {
        // Flat probes take no slot. With a list of cube, flat, cube, the two cube probes get the
        // indices 0 and 1.
        if (probe->GetProbeType() != kReflectionProbeCube)
            continue;
        // The size before the new element is added is the index that element will have.
        probe->SetCullingIndex(int64_t(m_CullingData.boxes.size()));
        m_CullingData.boxes.emplace_back();
        m_CullingData.records.emplace_back();
        FillCullingEntry(*probe, m_CullingData.boxes.back(), m_CullingData.records.back());
    }
}

// Rewrites one entry in place, so a finished refresh shows up without a full rebuild. The index is
// checked against the array because the probe may not have been entered yet.
void ReflectionProbeUpdates::UpdateProbeTexture(ReflectionProbe& probe)
{
    Mutex::AutoLock lock(m_CullingData.mutex);
    const int64_t index = probe.GetCullingIndex();
    if (probe.GetProbeType() != kReflectionProbeCube || index < 0 || index >= int64_t(m_CullingData.records.size()))
        return;
    FillCullingEntry(probe, m_CullingData.boxes[size_t(index)], m_CullingData.records[size_t(index)]);
}

void ReflectionProbeUpdates::SetDefaultReflection(int32_t textureID, float intensity)
{
    m_DefaultReflectionTexture = textureID;
    m_DefaultReflectionIntensity = intensity;
    // The default block is made only in the rebuild, so the new texture and intensity need one to
    // take effect.
    UpdateCullingData();
}

// Gives the first enabled cube probe on the game object that already has a culling index. The
// three outputs are written only when it returns true.
bool ReflectionProbeUpdates::FindCubeProbeWithCullingIndex(int32_t gameObjectInstanceID, int32_t& probeInstanceID, int32_t& cullingIndex, int32_t& importance) const
{
    for (const ReflectionProbe* probe : m_EnabledProbes)
    {
        const GameObject* gameObject = probe->GetGameObject();
        if (gameObject == nullptr || gameObject->GetInstanceID() != gameObjectInstanceID || probe->GetProbeType() != kReflectionProbeCube || probe->GetCullingIndex() < 0)
            continue;
        probeInstanceID = probe->GetInstanceID();
        cullingIndex = int32_t(probe->GetCullingIndex());
        importance = probe->GetImportance();
        return true;
    }
    return false;
}

// ---- Refreshes ----

int32_t ReflectionProbeUpdates::RequestRefresh(ReflectionProbe& probe, int32_t slicingMode, int32_t targetTextureID, bool force)
{
    // A disabled probe has no place in the culling data to show a result in, so the request ends
    // here and returns the ID of the last request.
    if (!IsEnabled(probe))
    {
        WarningStringObject("Attempting to update a disabled Reflection Probe. Action will be ignored.", probe.GetInstanceID());
        return probe.GetRenderID();
    }
    // While a refresh is pending, a new request joins it by returning the same ID. Only force
    // starts over.
    if (probe.IsRefreshPending() && !force)
        return probe.GetRenderID();
    probe.SetRefreshPending(false);
    // A forced request may come in the middle of a refresh. The entry in use goes back to the
    // pool, and the next task that needs one acquires it under the settings of that moment.
    ReleaseRenderData(probe);
    probe.SetTargetTextureID(targetTextureID);
    probe.SetNeedsUpdate(true);
    // Without slicing a single task does all the work. ScheduleTask marks the probe as pending in
    // this case, not this method.
    if (slicingMode == kReflectionProbeSliceNone)
    {
        ScheduleTask(kReflectionProbeTaskFullRefresh, probe, kReflectionProbeAllFaces);
        // The ID is the frame number, so requests made in the same frame get the same one.
        probe.SetRenderID(CurrentFrame());
        return probe.GetRenderID();
    }
    // Eight is the largest case: six faces, the first mip and the finish. With all faces together
    // only three slots are filled.
    ReflectionProbeTask tasks[8];
    int count = 0;
    // Each face becomes one bit of the mask: face 0 gives 1 and face 5 gives 32.
    if (slicingMode == kReflectionProbeSliceFaceByFace)
        for (int face = 0; face < 6; ++face)
            tasks[count++] = ReflectionProbeTask{&probe, 1u << face, kReflectionProbeTaskRenderFaces};
    else
        tasks[count++] = ReflectionProbeTask{&probe, kReflectionProbeAllFaces, kReflectionProbeTaskRenderFaces};
    // These two come after the faces because the queue runs in order, and the convolution reads
    // what the faces rendered.
    tasks[count++] = ReflectionProbeTask{&probe, kReflectionProbeAllFaces, kReflectionProbeTaskConvolveFirstMip};
    tasks[count++] = ReflectionProbeTask{&probe, kReflectionProbeAllFaces, kReflectionProbeTaskFinishRefresh};
    // Tasks are refused all together (while tasks run): one warning per request.
    bool scheduled = true;
    for (int i = 0; i < count && scheduled; ++i)
        scheduled = ScheduleTask(tasks[i].kind, probe, tasks[i].faceMask);
    // Dropped tasks never finish: the probe must not wait for them, or it would never ask
    // again.
    probe.SetRefreshPending(scheduled);
    probe.SetRenderID(CurrentFrame());
    return probe.GetRenderID();
}

// Returns true when the task is queued or when the same full refresh is already waiting, and false
// when the probe is disabled or tasks are running.
bool ReflectionProbeUpdates::ScheduleTask(int32_t kind, ReflectionProbe& probe, uint32_t faceMask)
{
    if (!IsEnabled(probe))
        return false;
    // Scheduling is off while ProcessTasks runs. A request made from inside a capture would
    // otherwise feed the very queue being worked off.
    if (!m_CanSchedule)
    {
        WarningStringObject(
            FormatString("Reflection Probe '%s' cannot schedule a refresh at this point. Recursive rendering has been detected.", probe.GetName()).c_str(),
            probe.GetInstanceID());
        return false;
    }
    const ReflectionProbeTask task{&probe, faceMask, kind};
    if (kind == kReflectionProbeTaskFullRefresh)
    {
        // A full refresh covers everything, so a second one for the same probe would only repeat
        // the work. Sliced tasks are not compared, as several of the same kind belong to one
        // refresh.
        for (const ReflectionProbeTask& queued : m_ImmediateTasks)
            if (queued.probe == &probe && queued.kind == kReflectionProbeTaskFullRefresh)
                return true;
        probe.SetRefreshPending(true);
        m_ImmediateTasks.push_back(task);
        return true;
    }
    m_SlicedTasks.push_back(task);
    return true;
}

bool ReflectionProbeUpdates::BuiltinUpdate()
{
    // Copied: a request may change the list only through the tasks, but stay safe.
    const dynamic_array<ReflectionProbe*> probes = m_EnabledProbes;
    // The request is not forced, so a sliced refresh still running is left to finish. A face by
    // face probe thus starts again only after its eight tasks are done.
    for (ReflectionProbe* probe : probes)
        if (probe->GetMode() == kReflectionProbeRealtime && probe->GetRefreshMode() == kReflectionProbeRefreshEveryFrame)
            RequestRefresh(*probe, probe->GetTimeSlicingMode(), 0, false);
    // The entries are brought up to date before the tasks run, so that captures see the probes
    // where they are now.
    UpdateCullingData();
    return ProcessTasks();
}

bool ReflectionProbeUpdates::ProcessTasks()
{
    QualitySettings* quality = GetQualitySettingsPtr();
    // Without quality settings run-time probes count as not allowed. The queues are then left as
    // they are and carry on once it is allowed again.
    m_RealtimeProbesAllowed = quality != nullptr && quality->GetCurrent().realtimeReflectionProbes ? 1 : 0;
    if (m_RealtimeProbesAllowed == 0)
        return false;
    m_CanSchedule = false;
    GfxDevice* device = GetUncheckedGfxDevice();
    // Without a query installed, the lighting counts as up to date and nothing is held back.
    const bool giConverging = s_RealtimeGIUpToDate != nullptr && !s_RealtimeGIUpToDate();
    // The index moves on only past a task that is held back. With A held back and B ready, A stays
    // at 0, B is erased at 1 and the loop ends.
    for (size_t i = 0; i < m_ImmediateTasks.size();)
    {
        const ReflectionProbeTask task = m_ImmediateTasks[i];
        // A probe refreshed on load would capture lighting that is still changing, so its task
        // waits in the queue for a later call.
        if (giConverging && task.probe->GetRefreshMode() == kReflectionProbeRefreshOnLoad)
        {
            ++i;
            continue;
        }
        // The task is copied and taken out before it runs, so the queue no longer holds it while
        // the capture is at work.
        m_ImmediateTasks.erase(m_ImmediateTasks.begin() + i);
        ExecuteTask(task);
        if (device != nullptr)
            device->Flush();
    }
    bool finished = false;
    // One sliced task per call is what spreads a refresh over frames: eight calls for face by
    // face, three for all faces together, and more when other probes have tasks ahead in the
    // queue.
    if (!m_SlicedTasks.empty())
    {
        const ReflectionProbeTask task = m_SlicedTasks.front();
        m_SlicedTasks.pop_front();
        ExecuteTask(task);
        // Only the last task of a sliced refresh reports a finish; full refreshes do not count in
        // the returned value.
        finished = task.kind == kReflectionProbeTaskFinishRefresh;
    }
    // Must be set again before returning, or every later request would be refused.
    m_CanSchedule = true;
    return finished;
}

void ReflectionProbeUpdates::ExecuteTask(const ReflectionProbeTask& task)
{
    ReflectionProbe& probe = *task.probe;
    switch (task.kind)
    {
    case kReflectionProbeTaskRenderFaces:
        RenderProbeFaces(probe, task.faceMask);
        break;
    case kReflectionProbeTaskConvolveFirstMip:
        ConvolveMips(probe, true);
        break;
    case kReflectionProbeTaskFinishRefresh:
        // The remaining mips are convolved before the copy, so that the published cube has all its
        // levels.
        ConvolveMips(probe, false);
        FinishRefresh(probe);
        break;
    case kReflectionProbeTaskFullRefresh:
    {
        const int bounces = ReflectionBounces();
        // Each pass publishes its result before the next one renders. With two bounces, the second
        // capture sees the reflections entered by the first. Finishing also frees the pool entry,
        // which the next pass acquires again.
        for (int bounce = 0; bounce < bounces; ++bounce)
        {
            RenderProbeFaces(probe, kReflectionProbeAllFaces);
            ConvolveMips(probe, true);
            ConvolveMips(probe, false);
            FinishRefresh(probe);
        }
        // Without a bounce nothing is captured, but the probe no longer waits.
        if (bounces <= 0)
            probe.SetRefreshPending(false);
        break;
    }
    default:
        break;
    }
}

void ReflectionProbeUpdates::RenderProbeFaces(ReflectionProbe& probe, uint32_t faceMask)
{
    const bool oneBounce = ReflectionBounces() == 1;
    if (oneBounce)
    {
        // The capture sees no probe reflections.
        Mutex::AutoLock lock(m_CullingData.mutex);
        // The probe being refreshed is among these too, so it does not reflect its own earlier
        // result.
        for (ReflectionProbe* other : m_EnabledProbes)
        {
            const int64_t index = other->GetCullingIndex();
            if (other->GetProbeType() != kReflectionProbeCube || index < 0 || index >= int64_t(m_CullingData.records.size()))
                continue;
            ReflectionProbeRecord& record = m_CullingData.records[size_t(index)];
            record.texture = BlackCubeID();
            // The decode values belong to the texture, so they are replaced along with it.
            record.hdrDecodeValues = DecodeValues(nullptr, other->GetIntensityMultiplier());
        }
    }
    ReflectionProbeRenderData& data = RenderDataOf(probe);
    Camera* camera = GetCaptureCamera();
    // Without a capture, a camera or a result texture, the rendering is skipped, but the culling
    // data below is still restored.
    if (ReflectionProbeCapture* capture = GetReflectionProbeCapture(); capture != nullptr && camera != nullptr && data.result != nullptr)
        capture->RenderFaces(probe, *camera, *data.result, faceMask, probe.GetUseOcclusionCulling());
    // The rebuild puts the real textures back. It runs after the block above has released the
    // lock, since it takes the lock itself.
    if (oneBounce)
        UpdateCullingData();
}

void ReflectionProbeUpdates::ConvolveMips(ReflectionProbe& probe, bool firstMipOnly)
{
    ReflectionProbeRenderData& data = RenderDataOf(probe);
    ReflectionProbeCapture* capture = GetReflectionProbeCapture();
    // A texture without mips has no levels to fill, so its rendered faces are used as they are.
    if (capture == nullptr || data.result == nullptr || data.scratch == nullptr || !data.result->GetMipMap())
        return;
    // The first call handles mip 1 alone and the second goes on from mip 2 to the end, so the two
    // halves can run as separate tasks without doing a level twice.
    if (firstMipOnly)
        capture->Convolve(*data.result, *data.scratch, 1, 1, false);
    else
        capture->Convolve(*data.result, *data.scratch, 2, kAllMips, true);
}

void ReflectionProbeUpdates::FinishRefresh(ReflectionProbe& probe)
{
    ReflectionProbeRenderData& data = RenderDataOf(probe);
    ReflectionProbeCapture* capture = GetReflectionProbeCapture();
    // The target is looked up now, not at the request. If it was destroyed in between, the result
    // goes to the probe's own texture.
    if (RenderTexture* target = probe.GetLiveTargetTexture())
    {
        if (capture != nullptr && data.result != nullptr)
            capture->CopyCube(*data.result, *target);
        // With a live target the probe answers with that one, so its own texture would only take
        // up memory.
        if (RenderTexture* own = probe.GetRealtimeTexture())
        {
            Object::DestroyPersistentAware(own);
            probe.SetRealtimeTexture(nullptr);
        }
    }
    else
    {
        // Created at the first finished refresh and used again by later ones.
        if (probe.GetRealtimeTexture() == nullptr)
            probe.SetRealtimeTexture(probe.CreateProbeTexture(ReflectionProbe::ProbeTexturesUseMipMaps()));
        if (capture != nullptr && data.result != nullptr)
            capture->CopyCube(*data.result, *probe.GetRealtimeTexture());
    }
    // Has to come before UpdateProbeTexture: without the flag GetTexture still gives the baked
    // texture, and that would be entered in the culling data.
    probe.SetHasRealtimeResult(true);
    probe.SetRefreshPending(false);
    probe.SetLastFinishedFrame(CurrentFrame());
    UpdateProbeTexture(probe);
    probe.SetNeedsUpdate(false);
    // Comes last, since the copy above reads from the entry, and once it is free another probe may
    // render into it.
    ReleaseRenderData(probe);
}

// ---- Capture ----

Camera* ReflectionProbeUpdates::GetCaptureCamera()
{
    // Only the ID is kept between calls, so a camera destroyed in the meantime is noticed and a
    // new one is made.
    Object* existing = m_CaptureCamera != 0 ? Object::IDToPointer(m_CaptureCamera) : nullptr;
    if (existing != nullptr && existing->Is<Camera>())
        return static_cast<Camera*>(existing);
    GameObject* gameObject = NewObject<GameObject>();
    gameObject->ResetToDefaults();
    gameObject->SetName("Reflection Probes Camera");
    gameObject->SetHideFlags(kCaptureCameraHideFlags);
    gameObject->OnLoaded(kInstantiateOrCreateFromCodeAwakeFromLoad);
    Transform* transform = NewObject<Transform>();
    transform->ResetToDefaults();
    transform->SetHideFlags(kCaptureCameraHideFlags);
    // The transform goes in before the camera, so it is the first component and already there when
    // the camera is added.
    gameObject->InsertComponentFirst(transform);
    Camera* camera = NewObject<Camera>();
    camera->ResetToDefaults();
    camera->SetHideFlags(kCaptureCameraHideFlags);
    // Disabled: the render manager never renders it by itself.
    camera->SetEnabled(false);
    camera->SetCameraType(kCaptureCameraType);
    gameObject->AppendComponent(camera);
    // The object becomes active only once both components are in place and the camera is disabled.
    gameObject->SetActive(true);
    m_CaptureCamera = camera->GetInstanceID();
    return camera;
}

// Acquires an entry at first use and keeps it until the release, so the separate tasks of a
// refresh work on the same textures.
ReflectionProbeRenderData& ReflectionProbeUpdates::RenderDataOf(ReflectionProbe& probe)
{
    if (probe.GetRenderData() == nullptr)
        probe.SetRenderData(AcquireRenderData(probe));
    return *probe.GetRenderData();
}

// Only marks the entry as free. It stays in the pool with its textures, and clearing the pointer
// keeps the probe from using it after someone else takes it.
void ReflectionProbeUpdates::ReleaseRenderData(ReflectionProbe& probe)
{
    if (ReflectionProbeRenderData* data = probe.GetRenderData())
        data->free = true;
    probe.SetRenderData(nullptr);
}

ReflectionProbeRenderData* ReflectionProbeUpdates::AcquireRenderData(ReflectionProbe& probe)
{
    // The key: the render context, probe type, size, HDR and colour space, each hashed
    // with the previous result as the seed.
    uint64_t h1 = 0, h2 = 0;
    auto feed = [&h1, &h2](const void* bytes, size_t length) { SpookyHash::Hash128(bytes, length, &h1, &h2); };
    const uint64_t context = 0;
    feed(&context, sizeof(context));
    const int32_t type = probe.GetProbeType();
    feed(&type, sizeof(type));
    RenderTexture* target = probe.GetLiveTargetTexture();
    // A live target sets the size in the key, as the result is copied into it in the end.
    const int32_t size = target != nullptr ? target->GetDesc().width : probe.GetResolution();
    feed(&size, sizeof(size));
    const uint8_t hdr = probe.UseHDR() ? 1 : 0;
    feed(&hdr, sizeof(hdr));
    const int32_t colorSpace = GetActiveColorSpace();
    feed(&colorSpace, sizeof(colorSpace));
    // Is 1 only for a probe without HDR in linear colour space, and 0 otherwise.
    const uint8_t linearLDR = colorSpace == kUpdatesLinearColorSpace ? uint8_t(!probe.UseHDR()) : 0;
    feed(&linearLDR, sizeof(linearLDR));
    // Only free entries are taken, so two probes with refreshes under way never share textures.
    // When one of them is done, the other can reuse its entry if the keys agree.
    for (ReflectionProbeRenderData* entry : m_RenderDataPool)
        if (entry->free && entry->key[0] == h1 && entry->key[1] == h2)
        {
            entry->free = false;
            return entry;
        }
    ReflectionProbeRenderData* entry = new ReflectionProbeRenderData();
    entry->key[0] = h1;
    entry->key[1] = h2;
    const bool mips = ReflectionProbe::ProbeTexturesUseMipMaps();
    // Result and scratch are made alike, as the convolution works with both.
    entry->result = probe.CreateProbeTexture(mips);
    entry->scratch = probe.CreateProbeTexture(mips);
    m_RenderDataPool.push_back(entry);
    return entry;
}

// Deletes the free entries. No probe points at them any more, because the release clears the
// pointer as it marks the entry.
void ReflectionProbeUpdates::PurgeRenderData(bool destroyTextures)
{
    dynamic_array<ReflectionProbeRenderData*> kept;
    for (ReflectionProbeRenderData* entry : m_RenderDataPool)
    {
        if (!entry->free)
        {
            kept.push_back(entry);
            continue;
        }
        // The textures go only when the caller asks for it and the entry owns them; the entry
        // itself is deleted either way.
        if (destroyTextures && entry->ownsTextures)
        {
            Object::DestroyPersistentAware(entry->result);
            Object::DestroyPersistentAware(entry->scratch);
        }
        delete entry;
    }
    // The pool now holds just the entries in use, in their former order, and no pointer to a
    // deleted one.
    m_RenderDataPool = kept;
}
