/*
 * Connects the point ring to the engine: transform changes record points and update bounds, and a
 * prepare callback expires points and schedules the jobs that write the strips.
 * UpdateTrailRenderers passes each changed transform to its trail's OnTransformChanged, which
 * stores what PrepareGeometryJobs later reads for the head and view. Parameters are shared with
 * pending jobs by reference count, so code that changes them goes through an unshared record.
 * Class initialization sets up the transform system and callbacks, and cleanup takes them down
 * again.
 */
#include "Runtime/Graphics/TrailRenderer.h"

#include <new>

#include "Runtime/BaseClasses/CoreTypeRegistration.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Graphics/LineParametersTransfer.h"
#include "Runtime/Graphics/LineWidthAnimationBinding.h"
#include "Runtime/Graphics/RenderScene/RenderNodePreparation.h"
#include "Runtime/Graphics/RendererTypeDispatch.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/DelayedCallManager.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Misc/GlobalCallbacks.h"
#include "Runtime/Serialization/FieldTransfer.h"
#include "Runtime/SerializedValues/ValueTypeTransfers.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Transform/TransformPose.h"

TypeRecord TrailRenderer::s_Type;

namespace
{
constexpr int kTrailRendererVersion = 2;
// Scheduled in the past, the destruction runs at the delayed-call manager's next pass.
constexpr float kTrailDestroyDelay = -100.0f;
// Position, rotation and scale changes.
constexpr uint32_t kTrailAddPointInterest = 7;

// Stays at -1 until the system is registered; the code that uses the handle tests for that.
TransformChangeSystemHandle s_TrailAddPointSystem = -1;

uint64_t TrailAddPointBit()
{
    // Without a registered system the bit is 0, so a mask test against it fails and no points are
    // recorded, while bounds updates still work.
    return s_TrailAddPointSystem >= 0 ? uint64_t(1) << s_TrailAddPointSystem : 0;
}

float CurrentTrailTime()
{
    TimeManager* time = GetTimeManagerPtr();
    return time != nullptr ? static_cast<float>(time->GetCurTime()) : 0.0f;
}

void UpdateTrailRenderers(RendererJobData* jobData, uint32_t, const TransformAccess* accesses, const uint64_t* masks, uint32_t count)
{
    const uint64_t addPoint = TrailAddPointBit();
    for (uint32_t i = 0; i < count; ++i)
    {
        TransformHierarchy& hierarchy = *accesses[i].hierarchy;
        const int32_t slot = static_cast<int32_t>(accesses[i].index);
        // Accesses name a hierarchy slot, not a renderer, so the trail is reached through the
        // slot's transform and game object; a slot that leads to no trail is skipped.
        const Transform* moved = hierarchy.transforms[accesses[i].index];
        const GameObject* gameObject = moved != nullptr ? moved->GetGameObject() : nullptr;
        TrailRenderer* trail = gameObject != nullptr ? gameObject->QueryComponent<TrailRenderer>() : nullptr;
        if (trail == nullptr)
            continue;
        // Two systems report through one mask: the add-point bit asks for a recorded point, the
        // job's own bit for new bounds. A change can carry either or both.
        trail->OnTransformChanged(TransformPose::CalculateLocalToWorld(hierarchy, slot), TransformHierarchy::GetAccumulatedTransformType(hierarchy, slot),
                                  jobData->frameIndex, jobData->bounds, (masks[i] & addPoint) != 0, (masks[i] & jobData->systemBit) != 0);
    }
}

void RunTrailJobRecord(void* record, uint8_t* vertices)
{
    // Gives the typed job the untyped signature that LineStripJobBatch is handed.
    RunTrailGeometryJob(*static_cast<TrailGeometryJobData*>(record), vertices);
}

int DestroyTrailGameObject(Object* object, void*)
{
    // The call is scheduled by instance ID rather than by pointer, and the destruction is skipped
    // when it arrives without an object.
    if (object != nullptr)
        DestroyObjectImmediate(object);
    return 0;
}

void InitializeTrailRendererClass()
{
    // Must come before RegisterType below, which is passed the bit made from this handle; in the
    // other order the bit would be 0.
    if (TransformChangeDispatch* changes = GetTransformChangeDispatch())
        s_TrailAddPointSystem = changes->RegisterSystem("gTrailRendererAddPointSystem", kTrailAddPointInterest);
    RegisterRenderNodeCallbacks(kRendererTrail, &RenderNodeDefaultMainThreadStep, &RenderNodeFillJobStep, nullptr, nullptr);
    GetRendererTypeDispatch().RegisterType(kRendererTrail, TrailAddPointBit(), &UpdateTrailRenderers, &DefaultRendererJobBegin,
                                           &DefaultRendererJobBeginSingle, &DefaultRendererJobEnd);
    GetGlobalCallbacks().rendererTypeCallbacks[kRendererTrail].Register(&TrailRenderer::PrepareGeometryJobs);
    RegisterTrailWidthAnimationBinding();
}

void CleanupTrailRendererClass()
{
    CleanupTrailWidthAnimationBinding();
    GetGlobalCallbacks().rendererTypeCallbacks[kRendererTrail].Unregister(&TrailRenderer::PrepareGeometryJobs);
    GetRendererTypeDispatch().UnregisterType(kRendererTrail);
    RegisterRenderNodeCallbacks(kRendererTrail, nullptr, nullptr, nullptr, nullptr);
    if (s_TrailAddPointSystem != -1)
        if (TransformChangeDispatch* changes = GetTransformChangeDispatch())
            changes->UnregisterSystem(s_TrailAddPointSystem);
    // Resetting the handle turns the add-point bit back to 0 and makes SetAddPointInterest return
    // early.
    s_TrailAddPointSystem = -1;
}

template<typename Fields>
void ReadOldTrailWidthsAndColors(Fields& fields, LineParameters& parameters)
{
    // Widths of 1 and the white colours below are what remains when the old data lacks a field.
    float startWidth = 1.0f;
    float endWidth = 1.0f;
    fields.Basic("m_StartWidth", startWidth);
    fields.Basic("m_EndWidth", endWidth);
    ConvertLineStartEndWidths(parameters, startWidth, endWidth);
    ColorRGBA32 colors[5];
    for (ColorRGBA32& color : colors)
        color = ColorRGBA32(255, 255, 255, 255);
    fields.Record("m_Colors", "DeprecatedColors", nullptr, [&] {
        char name[] = "m_Color[0]";
        for (int i = 0; i < 5; ++i)
        {
            // Index 8 is the digit between the brackets, so the loop reads m_Color[0] to
            // m_Color[4].
            name[8] = static_cast<char>('0' + i);
            CheckedReadPackedColor(fields.GetTransfer(), name, colors[i]);
        }
    });
    GradientColorKey colorKeys[5];
    GradientAlphaKey alphaKeys[5];
    for (int i = 0; i < 5; ++i)
    {
        const ColorRGBAf color(colors[i].r / 255.0f, colors[i].g / 255.0f, colors[i].b / 255.0f, colors[i].a / 255.0f);
        // Five colours at steps of 0.25 spread the keys evenly from 0 to 1; the third one sits at
        // 0.5.
        colorKeys[i] = GradientColorKey{color, i * 0.25f};
        alphaKeys[i] = GradientAlphaKey{color.a, i * 0.25f};
    }
    parameters.colorGradient.SetColorKeys(colorKeys, 5);
    parameters.colorGradient.SetAlphaKeys(alphaKeys, 5);
}
} // namespace

TrailRenderer::TrailRenderer(MemLabelId label, int creationMode)
    : LineStripRenderer(kRendererTrail, label, creationMode, kTrailNodeBatchKey), m_Points(kMemRenderer),
      m_Parameters(SharedLineParameters::Create(kMemRenderer))
{
    m_RendererData.flags &= ~((3u << 13) | (7u << 15)); // no reflection or light probes
    // The record was created just above and no job has it yet, so it is written without unsharing.
    ResetLineParameters(m_Parameters->parameters);
}

TrailRenderer::~TrailRenderer()
{
    // Drops the renderer's own reference only; a pending job holds another and keeps the
    // parameters until it has run.
    SharedLineParameters::Release(m_Parameters);
}

template<typename Fields>
void TrailRenderer::TransferFields(Fields& fields)
{
    fields.Version(kTrailRendererVersion);
    // Reading overwrites the parameters in place, so a record that a pending job may be using is
    // replaced first. Writing changes nothing and skips this.
    if constexpr (Fields::kReading)
        m_Parameters = UnshareLineParameters(m_Parameters);
    fields.Basic("m_Time", m_Time);
    TransferLineParameters(fields, "m_Parameters", m_Parameters->parameters);
    fields.Basic("m_MinVertexDistance", m_MinVertexDistance);
    fields.Basic("m_Autodestruct", m_Autodestruct);
    fields.Basic("m_Emitting", m_Emitting);
    fields.Align();
    // Data up to version 1 kept widths and colours in separate fields. They are converted after
    // the current parameters are read, so the converted values are the ones that stay.
    if constexpr (Fields::kChecked)
        if (fields.GetTransfer().IsStoredVersionAtMost(1))
            ReadOldTrailWidthsAndColors(fields, m_Parameters->parameters);
    if constexpr (Fields::kReading)
        if (!m_Autodestruct)
            m_Points.Disarm();
}

NUVRO_DEFINE_FIELD_TRANSFERS(TrailRenderer)

void TrailRenderer::CheckConsistency()
{
    // The renderer base has no check of its own to run first.
    CheckLineParametersConsistency(EditLineParameters());
}

void TrailRenderer::ResetToDefaults()
{
    m_Time = 5.0f;
    m_MinVertexDistance = 0.1f;
    ResetLineParameters(EditLineParameters());
    m_Points.Clear();
}

TransformChangeSystemHandle TrailRenderer::GetAddPointSystem()
{
    return s_TrailAddPointSystem;
}

void TrailRenderer::SetAddPointInterest(bool interested)
{
    TransformChangeDispatch* changes = GetTransformChangeDispatch();
    GameObject* gameObject = GetGameObject();
    Transform* transform = gameObject != nullptr ? static_cast<Transform*>(gameObject->GetTransformComponent()) : nullptr;
    // Interest is kept per transform, so without a dispatcher, a registered system or a transform
    // there is nothing to set.
    if (changes == nullptr || s_TrailAddPointSystem == -1 || transform == nullptr)
        return;
    changes->SetSystemInterested(*transform, s_TrailAddPointSystem, interested);
}

void TrailRenderer::RegisterProbeAnchor()
{
    Super::RegisterProbeAnchor();
    // Paired with the call in UnregisterProbeAnchor: between the two, changes of this transform
    // record points.
    SetAddPointInterest(true);
}

void TrailRenderer::UnregisterProbeAnchor()
{
    Super::UnregisterProbeAnchor();
    SetAddPointInterest(false);
}

void TrailRenderer::OnTransformChanged(const Matrix4x4f& worldMatrix, int32_t transformType, int32_t frameIndex, AABB* sceneBounds, bool recordPoint,
                                       bool updateBounds)
{
    const Vector3f position = worldMatrix.GetPosition();
    if (recordPoint)
    {
        // A trail that starts moving starts where its transform was last seen.
        const Vector3f previous = m_WorldMatrix.GetPosition();
        // A frame of -1 means that no transform was stored yet, so m_WorldMatrix holds no earlier
        // position and null is passed; the trail then starts at the new position.
        m_Points.RecordMove(m_TransformInfoFrame != -1 ? &previous : nullptr, position, CurrentTrailTime(), m_Emitting, m_MinVertexDistance, m_Time);
    }
    if (updateBounds)
    {
        // Comes after the recording above so that the box takes in the new point and leaves out
        // the expired ones.
        const LineBounds bounds =
            ComputeTrailBounds(m_Points.GetBoundsMin(), m_Points.GetBoundsMax(), position, m_Parameters->parameters.widthMultiplier, worldMatrix);
        StoreStripTransformInfo(worldMatrix, transformType, frameIndex, bounds, sceneBounds);
    }
}

void TrailRenderer::PrepareGeometryJobs(void** renderers, size_t count, void* camera)
{
    if (count == 0 || camera == nullptr || !HasGfxDevice())
        return;
    const LinePrepareView prepare = GetLinePrepareView(*static_cast<const RendererCallbackCameraData*>(camera));
    const LineViewMatrices cameraView = ComputeLineViewMatrices(prepare.worldToCamera, prepare.orthographic, prepare.nearClip);
    // Time and play mode are read once, so all trails of this call expire against the same moment.
    const float now = CurrentTrailTime();
    const bool playing = IsPlayModeActive();
    LineStripJobBatch batch(static_cast<uint32_t>(count), sizeof(TrailGeometryJobData), &RunTrailJobRecord);
    for (size_t i = 0; i < count; ++i)
    {
        // A void pointer must go back to the type it was made from, here BaseRenderer, before the
        // downcast; going straight to TrailRenderer would skip any pointer adjustment between the
        // two.
        TrailRenderer& trail = *static_cast<TrailRenderer*>(static_cast<BaseRenderer*>(renderers[i]));
        LineGeometryHandle& handle = trail.m_Geometry;
        // Cleared first, so a trail that one of the `continue` lines skips does not keep the
        // vertex count of an earlier call.
        handle.vertexCount = 0;
        // The only call that passes fromPrepare as true, so this is where autodestruction can come
        // from. It runs before the count is read, which keeps expired points out of the vertex
        // count.
        const TrailPointRing::Expiry expiry = trail.m_Points.RemoveExpiredPoints(now, trail.m_Time, true, trail.m_Autodestruct, playing);
        if (expiry == TrailPointRing::Expiry::kAutodestruct)
            if (DelayedCallManager* delayed = GetDelayedCallManagerPtr())
                if (GameObject* gameObject = trail.GetGameObject())
                    delayed->CallDelayed(&DestroyTrailGameObject, gameObject->GetInstanceID(), nullptr, nullptr, kRunDynamicFrameRate, kTrailDestroyDelay,
                                         0.0f);
        const LineParameters& parameters = trail.m_Parameters->parameters;
        // An empty trail yields 0 vertices and is skipped, also when its destruction has just been
        // scheduled. One stored point and the head are enough for a strip.
        const LineVertexCount vertexCount = CalculateTrailVertexCount(uint64_t(trail.m_Points.GetCount()), parameters);
        if (vertexCount.vertices == 0)
            continue;
        void* record = batch.Add(handle, vertexCount.vertices, GetLineVertexStride(parameters));
        if (record == nullptr)
            continue;
        // The camera's view is shared by all view-aligned trails, while other alignments need one
        // built from the trail's own matrix and point bounds.
        const LineViewMatrices view = parameters.alignment != kLineAlignView
                                          ? ComputeTransformAlignedTrailView(trail.m_WorldMatrix, trail.m_Points.GetBoundsMin(), trail.m_Points.GetBoundsMax())
                                          : cameraView;
        // The batch hands out raw memory, so the job is constructed in place before it is filled.
        // The references taken here are given back when RunTrailJobRecord runs.
        FillTrailGeometryJob(*new (record) TrailGeometryJobData(), trail.m_Parameters, trail.m_Points, view, trail.m_WorldMatrix.GetPosition(), now,
                             trail.m_Time, trail.m_Emitting, prepare.shadowPass);
    }
    // Scheduled once, after the loop has added and filled all the records.
    batch.Schedule(GetGfxDevice());
}

void RegisterTrailRendererClass()
{
    // The initialize and cleanup functions are handed over here as pointers; nothing else in the
    // class calls them.
    RegisterObjectClass({&TrailRenderer::s_Type, Renderer::GetTypeStatic(), "TrailRenderer", "", "Core", 96, sizeof(TrailRenderer),
                         &ProduceObjectOfType<TrailRenderer>, &InitializeTrailRendererClass, nullptr, &CleanupTrailRendererClass});
}
