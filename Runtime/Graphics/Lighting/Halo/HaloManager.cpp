/*
 * Keeps a list of halos that callers feed through handles and turns the visible ones into one
 * triangle-strip draw per view. Create installs the manager and its draw callback in the light
 * presentation; the callback then builds a HaloView from a camera and calls RenderHalos. That
 * copies the accepted entries into batches, hands the batches to geometry jobs that write the
 * vertices, and issues the draw behind the jobs' fence. When a transform is replaced, a hierarchy
 * callback points the affected entries at the new one. The manager pointer, system handles and
 * material ID are shared by the whole file.
 */
#include "Runtime/Graphics/Lighting/Halo/HaloManager.h"

#include <cmath>
#include <new>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraRenderHooks.h"
#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/GfxDevice/DynamicVBO.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GfxGeometryJobs.h"
#include "Runtime/GfxDevice/VertexFormat.h"
#include "Runtime/Graphics/Lighting/Halo/Halo.h"
#include "Runtime/Graphics/Lighting/Light/Light.h"
#include "Runtime/Graphics/TransientBuffers.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/SerializedValues/ActiveColorSpace.h"
#include "Runtime/Shaders/CameraMaterialQueries.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/Word.h"

namespace
{
EngineHaloManager* s_HaloManager = nullptr;
// Index 0 serves entries owned by Halo components and index 1 those owned by lights; -1 means not
// registered. One object can carry both kinds on the same transform, so each kind needs its own
// interest bit: with a shared bit, releasing one entry would also silence the other.
TransformHierarchyChangeSystemHandle s_HaloReplacementSystems[2] = {-1, -1};
// The halo material's instance ID, made from the graphics settings' halo shader on the
// first draw; 0 while there is none.
int32_t s_HaloMaterial = 0;

constexpr int kLinearColorSpace = 1;

// The offsets must mirror HaloVertex: position takes bytes 0 to 11, colour 12 to 15 and the
// texture coordinate 16 to 23, which gives the 24 bytes of kHaloVertexSize. A field moved in the
// struct has to be moved here too.
const VertexChannelsInfo& HaloVertexChannels()
{
    static const VertexChannelsInfo channels = [] {
        VertexChannelsInfo info;
        info.channels[kShaderChannelVertex] = ChannelInfo{0, 0, kVertexFormatFloat, 3};
        info.channels[kShaderChannelColor] = ChannelInfo{0, 12, kVertexFormatUNorm8, 4};
        info.channels[kShaderChannelTexCoord0] = ChannelInfo{0, 16, kVertexFormatFloat, 2};
        return info;
    }();
    return channels;
}

// The entry point for a camera. With single-pass stereo it draws twice, otherwise once; a null
// device takes the single-draw path, where RenderHalos returns without drawing.
void RenderHalosForCamera(Camera& camera)
{
    EngineHaloManager* manager = GetHaloManager();
    if (manager == nullptr || !manager->HasHalosToDraw())
        return;
    HaloView view;
    view.worldToView = camera.GetWorldToCameraMatrix();
    view.cameraPosition = camera.GetPosition();
    view.cullingMask = camera.GetCullingMask();
    view.worldSpace = camera.GetStereoEnabled();
    GfxDevice* device = GetUncheckedGfxDevice();
    if (device == nullptr || device->GetSinglePassStereo() == kSinglePassStereoNone)
    {
        manager->RenderHalos(view, GetCameraPassContext());
        return;
    }
    // One draw per eye, each from that eye's view with only that eye selected, so the halos
    // each eye sees are the ones it draws.
    const int previousEye = device->GetStereoActiveEye();
    for (int eye = kStereoscopicEyeLeft; eye <= kStereoscopicEyeRight; ++eye)
    {
        // Only the matrix changes per eye. The camera position stays the same, so both eyes get
        // halos turned to the same point, while the depth test and the fade follow the eye.
        view.worldToView = camera.GetStereoViewMatrix(eye);
        // The device takes a mask with one bit per eye, not an eye index, hence the shift.
        device->SetStereoActiveEye(1 << eye);
        manager->RenderHalos(view, GetCameraPassContext());
    }
    device->SetStereoActiveEye(previousEye);
}

// The geometry jobs of one draw: the batches and one record per batch, in one block that
// the last job's completion frees.
struct HaloJobs
{
    HaloBatch* batches;
    DynamicGeometryJobRecord* records;
    uint32_t count;

    // Job n reads batch n and writes through record n, so jobs share no output and can run in any
    // order. NewHaloJobs sets only the count and stride of a record; its vertices pointer has to
    // be filled in by the time this runs.
    static void RunOne(void* userData, uint32_t job)
    {
        const HaloJobs& jobs = *static_cast<const HaloJobs*>(userData);
        FillHaloVertices(jobs.batches[job], static_cast<HaloVertex*>(jobs.records[job].vertices));
    }
    static void Free(void* userData) { FreeLabeled(userData, kMemTempJobAlloc); }
};

// Lays out header, batches and records in one allocation so that a single free releases them all.
// Free runs no destructors, so the types placed here must not depend on theirs. The batches are
// copied because the caller's array is gone once RenderHalos returns.
HaloJobs* NewHaloJobs(const dynamic_array<HaloBatch>& batches)
{
    const uint32_t count = uint32_t(batches.size());
    // Rounds up to the next multiple of 16 so that the batches start aligned; a 24-byte header,
    // for instance, takes (24 + 15) & ~15 = 32 bytes. The batch bytes are rounded the same way for
    // the records behind them.
    const size_t head = (sizeof(HaloJobs) + 15u) & ~size_t(15u);
    const size_t batchBytes = (sizeof(HaloBatch) * count + 15u) & ~size_t(15u);
    uint8_t* memory = static_cast<uint8_t*>(AllocateLabeled(head + batchBytes + sizeof(DynamicGeometryJobRecord) * count, kMemTempJobAlloc, 16, __FILE__, __LINE__));
    HaloJobs* jobs = new (memory) HaloJobs();
    jobs->batches = reinterpret_cast<HaloBatch*>(memory + head);
    jobs->records = reinterpret_cast<DynamicGeometryJobRecord*>(memory + head + batchBytes);
    jobs->count = count;
    for (uint32_t i = 0; i < count; ++i)
    {
        new (&jobs->batches[i]) HaloBatch(batches[i]);
        DynamicGeometryJobRecord& record = *new (&jobs->records[i]) DynamicGeometryJobRecord();
        record.vertexCount = batches[i].count * kHaloVerticesPerHalo;
        record.vertexStride = kHaloVertexSize;
    }
    return jobs;
}

// Returns null while the settings, the queries or the material are missing, and RenderHalos then
// draws nothing. As long as the ID is 0 the creation is tried again on each call, so a shader
// assigned later is still picked up.
Material* HaloMaterial()
{
    GraphicsSettings* settings = GetGraphicsSettings();
    CameraMaterialQueries* queries = GetCameraMaterialQueries();
    if (settings == nullptr || queries == nullptr)
        return nullptr;
    if (s_HaloMaterial == 0)
        settings->PrepareBuiltinShaderMaterial(settings->GetBuiltinShaderSettings(kBuiltinShaderLightHalo), s_HaloMaterial, 1);
    return s_HaloMaterial != 0 ? queries->AsMaterial(Object::IDToPointer(s_HaloMaterial)) : nullptr;
}

// The factor is in 256ths: 256 leaves the channel as it is, 129 turns 200 into 25800 >> 8 = 100,
// and 1 turns even 255 into 0.
uint8_t ScaleChannel(uint8_t channel, int factor) { return uint8_t((int(channel) * factor) >> 8); }

// Goes through floats in the range 0 to 1 and back to a byte. The value travels in the red channel
// only; the other channels are filler.
uint8_t GammaChannelToLinear(uint8_t channel)
{
    return ColorRGBA32::FromColorRGBAf(ColorRGBAf(GammaToLinearSpace(channel / 255.0f), 0, 0, 0)).r;
}
} // namespace

EngineHaloManager* GetHaloManager() { return s_HaloManager; }

EngineHaloManager::EngineHaloManager() : m_Halos(kMemRenderer)
{
    TransformHierarchyChangeDispatch::RegisterNumberedSystems("s_HierarchySystemHaloTransformReplacement%d", 2, kHierarchyChangeReplaced,
                                                              &EngineHaloManager::OnTransformReplaced, s_HaloReplacementSystems);
}

// The interest bits are cleared while the systems are still registered, because SetTransform needs
// their handles to find the bits. Transforms still held by entries must be alive here, since they
// are asked for their hierarchy slot.
EngineHaloManager::~EngineHaloManager()
{
    for (HaloEntry& entry : m_Halos)
        SetTransform(entry, nullptr);
    TransformHierarchyChangeDispatch::UnregisterSystems(s_HaloReplacementSystems, 2);
}

// A second call changes nothing while a manager exists. The pointer is set before the callback is
// installed, so the callback finds the manager through GetHaloManager.
void EngineHaloManager::Create()
{
    if (s_HaloManager != nullptr)
        return;
    s_HaloManager = new EngineHaloManager();
    LightPresentation& presentation = GetLightPresentation();
    presentation.halos = s_HaloManager;
    presentation.renderHalos = &RenderHalosForCamera;
}

// Takes the hooks out of the presentation before deleting what they lead to, and only if they are
// still this file's own, so hooks installed by someone else survive. Clearing the material ID
// makes the next manager's first draw prepare a material again.
void EngineHaloManager::Destroy()
{
    LightPresentation& presentation = GetLightPresentation();
    if (presentation.halos == s_HaloManager)
        presentation.halos = nullptr;
    if (presentation.renderHalos == &RenderHalosForCamera)
        presentation.renderHalos = nullptr;
    delete s_HaloManager;
    s_HaloManager = nullptr;
    s_HaloMaterial = 0;
}

TransformHierarchyChangeSystemHandle EngineHaloManager::GetReplacementSystem(int ownerKind)
{
    return ownerKind == kHaloOwnerLight ? s_HaloReplacementSystems[1] : s_HaloReplacementSystems[0];
}

// Entries are appended and erased in place, so handles ascend through the array and the last one
// is the largest; adding 1 cannot collide with a live entry. Handles start at 1, which leaves 0 to
// mean no halo. The new entry has no transform and is not drawn until UpdateHalo gives it one.
int32_t EngineHaloManager::AddHalo(int32_t ownerKind)
{
    HaloEntry entry;
    entry.ownerKind = ownerKind == kHaloOwnerLight ? kHaloOwnerLight : kHaloOwnerHalo;
    entry.handle = m_Halos.empty() ? 1 : m_Halos.back().handle + 1;
    m_Halos.push_back(entry);
    return entry.handle;
}

// A linear search that returns null for an unknown handle. The pointer refers into m_Halos, so it
// must not be kept across AddHalo or DeleteHalo, which can move the entries.
HaloEntry* EngineHaloManager::Find(int32_t handle)
{
    for (HaloEntry& entry : m_Halos)
        if (entry.handle == handle)
            return &entry;
    return nullptr;
}

// The light record is ignored: a light's halo takes only the values passed beside it, exactly like
// a Halo component's.
void EngineHaloManager::UpdateHalo(int32_t handle, Transform* transform, ColorRGBA32 color, uint32_t layerMask, const SharedLightData&, float size)
{
    UpdateHalo(handle, transform, color, layerMask, size);
}

void EngineHaloManager::UpdateHalo(int32_t handle, Transform* transform, ColorRGBA32 color, uint32_t layerMask, float size)
{
    HaloEntry* entry = Find(handle);
    if (entry == nullptr)
        return;
    // The transform goes through SetTransform rather than plain assignment so that the interest
    // bits move along with it. A null transform keeps the entry and its handle but takes it out of
    // drawing.
    SetTransform(*entry, transform);
    entry->color = color;
    entry->size = size;
    entry->layerMask = layerMask;
}

void EngineHaloManager::DeleteHalo(int32_t handle)
{
    for (size_t i = 0; i < m_Halos.size(); ++i)
    {
        if (m_Halos[i].handle != handle)
            continue;
        // The bit has to be cleared before the erase, as afterwards nothing remembers which
        // transform carried it. The erase shifts later entries down and keeps their order, on
        // which AddHalo's choice of handle relies.
        SetTransform(m_Halos[i], nullptr);
        m_Halos.erase(m_Halos.begin() + i);
        return;
    }
}

// Moves the owner kind's interest bit from the old transform to the new one, either of which may
// be null. The old transform is read here, so it must still be alive; a replaced one is handled in
// OnTransformReplaced instead. Without a dispatcher or a registered system only the pointer
// changes.
void EngineHaloManager::SetTransform(HaloEntry& entry, Transform* transform)
{
    if (entry.transform == transform)
        return;
    TransformHierarchyChangeDispatch* dispatch = GetTransformHierarchyChangeDispatch();
    const TransformHierarchyChangeSystemHandle system = GetReplacementSystem(entry.ownerKind);
    if (dispatch != nullptr && system != -1)
    {
        if (entry.transform != nullptr)
        {
            const TransformAccess access = entry.transform->GetTransformAccess();
            if (access.hierarchy != nullptr)
                dispatch->SetSystemInterested(*access.hierarchy, access.index, system, false);
        }
        if (transform != nullptr)
        {
            const TransformAccess access = transform->GetTransformAccess();
            if (access.hierarchy != nullptr)
                dispatch->SetSystemInterested(*access.hierarchy, access.index, system, true);
        }
    }
    entry.transform = transform;
}

// Finds the affected entries through the handles held by the object's Halo and Light components,
// because the old pointer cannot be used. One replacement can therefore move two entries. Slots
// without a transform or game object are skipped.
void EngineHaloManager::OnTransformReplaced(const TransformAccess* accesses, uint32_t count)
{
    EngineHaloManager* manager = GetHaloManager();
    if (manager == nullptr)
        return;
    for (uint32_t i = 0; i < count; ++i)
    {
        Transform* replacement = accesses[i].hierarchy->transforms[accesses[i].index];
        GameObject* gameObject = replacement != nullptr ? replacement->GetGameObject() : nullptr;
        if (gameObject == nullptr)
            continue;
        int32_t handles[2] = {0, 0};
        if (const Halo* halo = gameObject->QueryComponent<Halo>())
            handles[0] = halo->GetHandle();
        if (const Light* light = gameObject->QueryComponent<Light>())
            handles[1] = light->GetHaloHandle();
        // The replaced transform is destroyed by now: the entry takes the new one without
        // the old one being read. The new transform holds the same hierarchy slot, whose
        // interest bit therefore stays.
        for (int32_t handle : handles)
            if (handle != 0)
                if (HaloEntry* entry = manager->Find(handle))
                    entry->transform = replacement;
    }
}

uint32_t EngineHaloManager::CollectBatches(const HaloView& view, dynamic_array<HaloBatch>& batches)
{
    batches.clear();
    uint32_t accepted = 0;
    for (HaloEntry& entry : m_Halos)
    {
        if (entry.transform == nullptr)
            continue;
        // Positions are refreshed before the tests, so rejected entries get them too; only entries
        // without a transform keep their old values.
        entry.worldPosition = entry.transform->GetPosition();
        entry.viewPosition = view.worldToView.MultiplyPoint3(entry.worldPosition);
        // The view looks down -z, so a halo of size 2 passes at z = -2 and fails at -1.9. Written
        // as a negated comparison, the test also rejects a NaN depth or size. The fade divides by
        // the size, and with z at or beyond it that division is reached only for positive sizes.
        if (!(entry.viewPosition.z <= -entry.size) || (view.cullingMask & entry.layerMask) == 0)
            continue;
        if (batches.empty() || batches.back().count == kHalosPerBatch)
        {
            batches.emplace_back();
            batches.back().cameraPosition = view.cameraPosition;
            batches.back().worldSpace = view.worldSpace;
        }
        HaloBatch& batch = batches.back();
        // The whole entry is copied, so the jobs never touch m_Halos, which may change while they
        // run.
        batch.halos[batch.count++] = entry;
        ++accepted;
    }
    return accepted;
}

void EngineHaloManager::RenderHalos(const HaloView& view, ShaderPassContext& passContext)
{
    if (m_Halos.empty())
        return;
    GfxDevice* device = GetUncheckedGfxDevice();
    CameraMaterialQueries* queries = GetCameraMaterialQueries();
    Material* material = HaloMaterial();
    if (device == nullptr || queries == nullptr || material == nullptr)
        return;
    dynamic_array<HaloBatch> batches(kMemTempAlloc);
    const uint32_t accepted = CollectBatches(view, batches);
    if (accepted == 0)
        return;
    if (!device->HasDynamicVBO() && GetDynamicVBOFactory() != nullptr)
        device->GetDynamicVBO(); // it hands the frame's transient buffers back
    const uint32_t vertexCount = accepted * kHaloVerticesPerHalo;
    // Room for all batches together: 65 halos need 65 * 21 = 1365 vertices, or 32760 bytes.
    const TransientBufferDesc vertices = AcquireTransientBuffer(*device, kTransientVertexKind, uint64_t(vertexCount) * kHaloVertexSize);
    if (vertices.buffer == nullptr)
        return;
    HaloJobs* jobs = NewHaloJobs(batches);
    const GeometryJobFence fence = GfxGeometryJobs::Get().CreateFence();
    // From here the block belongs to the jobs and is freed through HaloJobs::Free, so it must not
    // be read after this call. The returns above all come before the allocation and leave nothing
    // to release.
    device->ScheduleDynamicGeometryJobs(fence, &HaloJobs::RunOne, &HaloJobs::Free, nullptr, jobs, jobs->records, jobs->count, vertices.buffer, nullptr);

    const Matrix4x4f savedView = device->GetViewMatrix();
    const Matrix4x4f savedWorld = device->GetWorldMatrix();
    const Matrix4x4f identity(Matrix4x4f::IdentityTag{});
    // Without world space the vertices are already in view space, and the camera's view matrix
    // would transform them a second time. World-space halos keep the device's view. Both matrices
    // are put back after the draw.
    if (!view.worldSpace)
        device->SetViewMatrix(identity);
    device->SetWorldMatrix(identity);
    queries->ApplyPass(*material, 0, passContext);
    GeometryJobDrawArgs args;
    args.vertexBuffer = vertices.buffer;
    args.vertexStride = kHaloVertexSize;
    args.declaration = device->GetVertexDeclaration(HaloVertexChannels());
    DrawBuffersRange range;
    range.topology = kPrimitiveTriangleStrip;
    range.vertexCount = vertexCount;
    // One range covers the vertices of all batches. The fence ties the draw to the jobs that write
    // the buffer.
    device->DrawBuffersAfterGeometryJobs(fence, args, &range, 1);
    if (!view.worldSpace)
        device->SetViewMatrix(savedView);
    device->SetWorldMatrix(savedWorld);
}

// Writes batch.count * 21 vertices, so the output must have room for that many. It works from the
// batch alone, apart from the active colour space, and is called from jobs.
void FillHaloVertices(const HaloBatch& batch, HaloVertex* out)
{
    // The ninth entry repeats the first to close the fan. Each pair follows from the rim offset as
    // (offset / size + 1) / 2, so the corner at (s, -s) gets (1, 0).
    static constexpr float kRimUV[9][2] = {{0, 0.5f}, {0, 0}, {0.5f, 0}, {1, 0}, {1, 0.5f}, {1, 1}, {0.5f, 1}, {0, 1}, {0, 0.5f}};
    const bool linear = GetActiveColorSpace() == kLinearColorSpace;
    for (uint32_t h = 0; h < batch.count; ++h)
    {
        const HaloEntry& halo = batch.halos[h];
        const float s = halo.size;
        const float z = halo.viewPosition.z;
        ColorRGBA32 color = halo.color;
        // Nearer than twice the size the halo fades out, to nothing at its size.
        if (z > -2.0f * s)
        {
            // For size 2 at z = -3 this is floor(382.5 - 255 + 0.5) + 1 = 129, about half. At z =
            // -2 it is 1, which scales every channel to 0, and towards z = -4 it reaches 256, so
            // the fade starts without a jump.
            const int factor = int(std::floor(z * -255.0f / s - 255.0f + 0.5f)) + 1;
            color = ColorRGBA32(ScaleChannel(color.r, factor), ScaleChannel(color.g, factor), ScaleChannel(color.b, factor), ScaleChannel(color.a, factor));
        }
        // The conversion comes after the fade, so the fade acts on the stored gamma values. Alpha
        // is not a colour and stays unconverted.
        if (linear)
            color = ColorRGBA32(GammaChannelToLinear(color.r), GammaChannelToLinear(color.g), GammaChannelToLinear(color.b), color.a);

        Vector3f centre;
        Vector3f rim[8];
        if (batch.worldSpace)
        {
            const Vector3f p = halo.worldPosition;
            Matrix3x3f basis;
            // No rotation can be built when the camera is straight above or below the halo, as the
            // direction is then parallel to the up vector; the x axis serves as up in that case.
            if (!LookRotationToMatrix(batch.cameraPosition - p, Vector3f(0, 1, 0), &basis))
                LookRotationToMatrix(batch.cameraPosition - p, Vector3f(1, 0, 0), &basis);
            const Vector3f r = basis.GetColumn(0) * s;
            const Vector3f u = basis.GetColumn(1) * s;
            centre = p - basis.GetColumn(2) * (0.333f * s);
            const Vector3f points[8] = {p - r, p - r - u, p - u, p + r - u, p + r, p + r + u, p + u, p - r + u};
            for (int i = 0; i < 8; ++i)
                rim[i] = points[i];
        }
        else
        {
            const Vector3f v = halo.viewPosition;
            centre = Vector3f(v.x, v.y, v.z + 0.333f * s);
            const float offsets[8][2] = {{-s, 0}, {-s, -s}, {0, -s}, {s, -s}, {s, 0}, {s, s}, {0, s}, {-s, s}};
            for (int i = 0; i < 8; ++i)
                rim[i] = Vector3f(v.x + offsets[i][0], v.y + offsets[i][1], v.z);
        }

        // Captures the output pointer by reference, so it keeps advancing from one halo to the
        // next across the batch.
        auto write = [&](const Vector3f& position, float u, float v) {
            HaloVertex& vertex = *out++;
            vertex.position[0] = position.x;
            vertex.position[1] = position.y;
            vertex.position[2] = position.z;
            vertex.color = color;
            vertex.uv[0] = u;
            vertex.uv[1] = v;
        };
        // C, C, then rim i and C for the eight rim points and rim 0 again, then C: the
        // doubled centres at both ends join consecutive halos with degenerate triangles.
        write(centre, 0.5f, 0.5f);
        // Nine steps over eight points: the last wraps to rim point 0 and closes the fan. With one
        // centre before the loop and two after it, that makes 1 + 18 + 2 = 21 vertices.
        for (int i = 0; i < 9; ++i)
        {
            write(centre, 0.5f, 0.5f);
            write(rim[i % 8], kRimUV[i][0], kRimUV[i][1]);
        }
        write(centre, 0.5f, 0.5f);
        write(centre, 0.5f, 0.5f);
    }
}
