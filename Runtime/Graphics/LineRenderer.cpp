/*
 * Keeps a line's points and parameters in two reference counted records and turns them into scene
 * bounds and per-camera strip jobs. The setters here take sole ownership of a record before
 * writing it, then mark the transform dirty; the transform dispatch later calls
 * UpdateLineRenderers, which recomputes the bounds from the records. PrepareGeometryJobs reads the
 * same records for one camera, leaves a vertex range in each line's geometry handle and schedules
 * the jobs that fill it. Class registration connects both paths when the class is initialized and
 * disconnects them at cleanup.
 */
#include "Runtime/Graphics/LineRenderer.h"

#include <new>

#include "Runtime/BaseClasses/CoreTypeRegistration.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Graphics/LineParametersTransfer.h"
#include "Runtime/Graphics/LineWidthAnimationBinding.h"
#include "Runtime/Graphics/RenderScene/RenderNodePreparation.h"
#include "Runtime/Graphics/RendererTypeDispatch.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Misc/GlobalCallbacks.h"
#include "Runtime/Serialization/FieldTransfer.h"
#include "Runtime/SerializedValues/ValueTypeTransfers.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Transform/TransformPose.h"

TypeRecord LineRenderer::s_Type;

namespace
{
constexpr int kLineRendererVersion = 1;

// The dispatch hands over changed transforms, not renderers, so each renderer is looked up through
// the transform's game object. An entry without a transform, game object or LineRenderer is
// skipped, and the rest of the batch still runs.
void UpdateLineRenderers(RendererJobData* jobData, uint32_t, const TransformAccess* accesses, const uint64_t*, uint32_t count)
{
    for (uint32_t i = 0; i < count; ++i)
    {
        TransformHierarchy& hierarchy = *accesses[i].hierarchy;
        const int32_t slot = static_cast<int32_t>(accesses[i].index);
        const Transform* moved = hierarchy.transforms[accesses[i].index];
        const GameObject* gameObject = moved != nullptr ? moved->GetGameObject() : nullptr;
        LineRenderer* renderer = gameObject != nullptr ? gameObject->QueryComponent<LineRenderer>() : nullptr;
        if (renderer == nullptr)
            continue;
        renderer->UpdateBounds(TransformPose::CalculateLocalToWorld(hierarchy, slot), TransformHierarchy::GetAccumulatedTransformType(hierarchy, slot),
                               jobData->frameIndex, jobData->bounds);
    }
}

void RunLineJobRecord(void* record, uint8_t* vertices)
{
    RunLineGeometryJob(*static_cast<LineGeometryJobData*>(record), vertices);
}

void InitializeLineRendererClass()
{
    RegisterRenamedSerializedField("LineRenderer", "m_WorldSpace", "m_UseWorldSpace");
    RegisterRenderNodeCallbacks(kRendererLine, &RenderNodeDefaultMainThreadStep, &RenderNodeFillJobStep, nullptr, nullptr);
    GetRendererTypeDispatch().RegisterType(kRendererLine, 0, &UpdateLineRenderers, &DefaultRendererJobBegin, &DefaultRendererJobBeginSingle,
                                           &DefaultRendererJobEnd);
    GetGlobalCallbacks().rendererTypeCallbacks[kRendererLine].Register(&LineRenderer::PrepareGeometryJobs);
    RegisterLineWidthAnimationBinding();
}

// Undoes the registrations in the reverse of the order in which InitializeLineRendererClass made
// them.
void CleanupLineRendererClass()
{
    CleanupLineWidthAnimationBinding();
    GetGlobalCallbacks().rendererTypeCallbacks[kRendererLine].Unregister(&LineRenderer::PrepareGeometryJobs);
    GetRendererTypeDispatch().UnregisterType(kRendererLine);
    RegisterRenderNodeCallbacks(kRendererLine, nullptr, nullptr, nullptr, nullptr);
}
} // namespace

LineRenderer::LineRenderer(MemLabelId label, int creationMode)
    : LineStripRenderer(kRendererLine, label, creationMode, kLineNodeBatchKey), m_Parameters(SharedLineParameters::Create(kMemRenderer)),
      m_Positions(SharedLinePositions::Create(kMemRenderer))
{
    // The masks cover bits 10 to 11, 13 to 14 and 15 to 17; the other flags keep what the base
    // constructor set.
    m_RendererData.flags &= ~((3u << 10) | (3u << 13) | (7u << 15)); // no motion vectors, reflection or light probes
    ResetLineParameters(m_Parameters->parameters);
}

LineRenderer::~LineRenderer()
{
    // Gives up only this renderer's references. A geometry job that still holds a record keeps it
    // alive until the job ends.
    SharedLineParameters::Release(m_Parameters);
    SharedLinePositions::Release(m_Positions);
}

template<typename Fields>
void LineRenderer::TransferFields(Fields& fields)
{
    fields.Version(kLineRendererVersion);
    // Reading overwrites the records in place, so they must first belong to this renderer alone,
    // or a load would change another holder's line. Writing leaves them shared.
    if constexpr (Fields::kReading)
    {
        m_Positions = UnshareLinePositions(m_Positions);
        m_Parameters = UnshareLineParameters(m_Parameters);
    }
    fields.Array("m_Positions", m_Positions->positions, [&](Vector3f& position) { fields.Value("data", position); });
    fields.Align();
    TransferLineParameters(fields, "m_Parameters", m_Parameters->parameters);
    fields.Basic("m_UseWorldSpace", m_UseWorldSpace);
    fields.Basic("m_Loop", m_Loop);
    fields.Align();
}

NUVRO_DEFINE_FIELD_TRANSFERS(LineRenderer)

void LineRenderer::OnLoaded(int loadMode)
{
    Super::OnLoaded(loadMode);
    if (IsInScene())
        MarkTransformDirty();
}

void LineRenderer::CheckConsistency()
{
    Super::CheckConsistency();
    // The check clamps values in place, so it works on the renderer's own copy of the parameters.
    CheckLineParametersConsistency(EditLineParameters());
}

void LineRenderer::ResetToDefaults()
{
    m_UseWorldSpace = true;
    m_Loop = false;
    m_Positions = UnshareLinePositions(m_Positions);
    dynamic_array<Vector3f>& positions = m_Positions->positions;
    positions.clear();
    positions.push_back(Vector3f(0.0f, 0.0f, 0.0f));
    positions.push_back(Vector3f(0.0f, 0.0f, 1.0f));
    ResetLineParameters(EditLineParameters());
}

void LineRenderer::SetPositions(const Vector3f* positions, size_t count)
{
    m_Positions = UnshareLinePositions(m_Positions);
    m_Positions->positions.assign(positions, positions + count);
    MarkTransformDirty();
}

void LineRenderer::SetPositionCount(size_t count)
{
    m_Positions = UnshareLinePositions(m_Positions);
    // Growing keeps the present points and appends to them; shrinking drops points from the end.
    m_Positions->positions.resize_initialized(count, Vector3f(0.0f, 0.0f, 0.0f));
    MarkTransformDirty();
}

bool LineRenderer::SetPosition(size_t index, const Vector3f& position)
{
    // Tested before the record is made private, so a refused index costs no copy and leaves the
    // transform clean.
    if (index >= m_Positions->positions.size())
        return false;
    m_Positions = UnshareLinePositions(m_Positions);
    m_Positions->positions[index] = position;
    MarkTransformDirty();
    return true;
}

void LineRenderer::SetUseWorldSpace(bool worldSpace)
{
    m_UseWorldSpace = worldSpace;
    MarkTransformDirty();
}

void LineRenderer::SetWidthMultiplier(float width)
{
    EditLineParameters().widthMultiplier = width;
    MarkTransformDirty();
}

void LineRenderer::UpdateBounds(const Matrix4x4f& worldMatrix, int32_t transformType, int32_t frameIndex, AABB* sceneBounds)
{
    const dynamic_array<Vector3f>& positions = m_Positions->positions;
    // The box of the points grows by half the width on each side: points (0, 0, 0) and (2, 0, 0)
    // with width 0.5 give centre (1, 0, 0) and extents (1.25, 0.25, 0.25).
    const LineBounds bounds =
        ComputeLineBounds(positions.data(), positions.size(), m_Parameters->parameters.widthMultiplier, m_UseWorldSpace, worldMatrix);
    StoreStripTransformInfo(worldMatrix, transformType, frameIndex, bounds, sceneBounds);
}

void LineRenderer::PrepareGeometryJobs(void** renderers, size_t count, void* camera)
{
    if (count == 0 || camera == nullptr || !HasGfxDevice())
        return;
    const LinePrepareView prepare = GetLinePrepareView(*static_cast<const RendererCallbackCameraData*>(camera));
    // Computed once, since all view-aligned lines of this call share the camera's matrices.
    const LineViewMatrices cameraView = ComputeLineViewMatrices(prepare.worldToCamera, prepare.orthographic, prepare.nearClip);
    LineStripJobBatch batch(static_cast<uint32_t>(count), sizeof(LineGeometryJobData), &RunLineJobRecord);
    for (size_t i = 0; i < count; ++i)
    {
        // The list stores BaseRenderer pointers as void, so the cast must go back through
        // BaseRenderer; with several base classes, a direct cast to LineRenderer could give a
        // wrong address.
        LineRenderer& line = *static_cast<LineRenderer*>(static_cast<BaseRenderer*>(renderers[i]));
        LineGeometryHandle& handle = line.m_Geometry;
        // Cleared before the checks below, so a line skipped by them has no vertices left over
        // from an earlier camera.
        handle.vertexCount = 0;
        const LineParameters& parameters = line.m_Parameters->parameters;
        const LineVertexCount vertexCount = CalculateLineVertexCount(line.m_Positions->positions.size(), line.m_Loop, parameters);
        if (vertexCount.points < 2)
            continue;
        // Reserves the line's vertex range and a job record. A null result means the strip is too
        // large; that line is reported and left empty while the others go on.
        void* record = batch.Add(handle, vertexCount.vertices, GetLineVertexStride(parameters));
        if (record == nullptr)
        {
            ErrorStringObject(kLineTooManyVerticesMessage, line.GetInstanceID());
            continue;
        }
        // A line that does not face the camera gets its view from its own world matrix and bounds.
        const LineViewMatrices view = parameters.alignment != kLineAlignView ? ComputeTransformAlignedLineView(line.m_WorldMatrix, line.m_WorldAABB) : cameraView;
        // The record is built in the batch's memory and is read after this function may have
        // returned. The job keeps the shared records referenced, so a setter called meanwhile
        // writes to a copy and not to the points being read.
        FillLineGeometryJob(*new (record) LineGeometryJobData(), line.m_Parameters, line.m_Positions, view, line.m_WorldMatrix, line.m_UseWorldSpace,
                            line.m_Loop, vertexCount.points, prepare.shadowPass);
    }
    batch.Schedule(GetGfxDevice());
}

void RegisterLineRendererClass()
{
    RegisterObjectClass({&LineRenderer::s_Type, Renderer::GetTypeStatic(), "LineRenderer", "", "Core", 120, sizeof(LineRenderer),
                         &ProduceObjectOfType<LineRenderer>, &InitializeLineRendererClass, nullptr, &CleanupLineRendererClass});
}
