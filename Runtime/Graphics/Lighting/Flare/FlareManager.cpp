/*
 * Keeps a table of flare sources, fades each one per camera according to whether it can be seen,
 * and draws the visible ones as textured quads. Handles are indices into the table, and a camera's
 * visibility list uses the same indices, so the two must grow together. A camera's render hook
 * leads to RenderFlares, which first updates visibility, then picks the drawable flares and copies
 * their data into one job block. Geometry jobs fill transient buffers from those copies while the
 * draws wait on a fence. Transform replacement events keep the table's transform pointers current.
 */
#include "Runtime/Graphics/Lighting/Flare/FlareManager.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraRenderHooks.h"
#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Geometry/Ray.h"
#include "Runtime/GfxDevice/DynamicVBO.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GfxGeometryJobs.h"
#include "Runtime/GfxDevice/VertexFormat.h"
#include "Runtime/Graphics/Lighting/Light/Light.h"
#include "Runtime/Graphics/Lighting/RenderSettings/RenderSettings.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Graphics/TextureShaderSource.h"
#include "Runtime/Graphics/TransientBuffers.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/SerializedValues/ActiveColorSpace.h"
#include "Runtime/Shaders/CameraMaterialQueries.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/Word.h"

namespace
{
EngineFlareManager* s_FlareManager = nullptr;
// Both stay -1 until the manager's constructor registers the systems; SetFlareTransform then
// stores transforms without marking any interest.
TransformHierarchyChangeSystemHandle s_FlareReplacementSystems[2] = {-1, -1};
// The lens-flare material's instance ID, made from the graphics settings' shader on the
// first draw and switched to another shader when the settings change; 0 while none.
int32_t s_FlareMaterial = 0;

// A directional source has no position, so its occlusion ray is given this fixed length.
constexpr float kDirectionalFlareDistance = 10000.0f;
// The indices are 16 bits wide and address the vertices of the whole draw. Quads use four
// vertices, so at most 16383 elements fit, with 65531 as the highest index.
constexpr uint32_t kMaxFlareVertices = 65535;
constexpr int kFlareLinearColorSpace = 1;

// Position takes bytes 0 to 11, the packed colour 12 to 15 and the texture coordinates 16 to 23.
// This has to agree with FlareVertex, which the jobs write, and with the stride given to the draw.
const VertexChannelsInfo& FlareVertexChannels()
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

// An owner kind of kFlareOwnerLight selects index 1 and any other value index 0.
TransformHierarchyChangeSystemHandle FlareReplacementSystem(int32_t ownerKind) { return s_FlareReplacementSystems[ownerKind == kFlareOwnerLight ? 1 : 0]; }

// Entries hold an instance ID rather than a pointer, so a destroyed or not yet loaded asset comes
// back as null here and the flare is simply skipped.
const Flare* ResolveFlare(int32_t id)
{
    const Object* object = id != 0 ? Object::IDToPointer(id) : nullptr;
    return object != nullptr && object->Is<Flare>() ? static_cast<const Flare*>(object) : nullptr;
}

const Texture* ResolveFlareTexture(const Flare& flare)
{
    const Object* object = flare.GetTextureID() != 0 ? Object::IDToPointer(flare.GetTextureID()) : nullptr;
    return object != nullptr && object->Is<Texture>() ? static_cast<const Texture*>(object) : nullptr;
}

// Checked on every render, so a disabled layer stops the drawing even if the camera still has a
// visibility list.
bool CameraHasEnabledFlareLayer(const Camera& camera)
{
    const GameObject* gameObject = camera.GetGameObject();
    const FlareLayer* layer = gameObject != nullptr ? gameObject->QueryComponent<FlareLayer>() : nullptr;
    return layer != nullptr && layer->GetEnabled();
}

// The function Create installs as the camera hook. The manager is fetched anew on each call
// because it may have been destroyed.
void RenderLensFlaresForCamera(Camera& camera, const Matrix4x4f& view)
{
    EngineFlareManager* manager = GetFlareManager();
    if (manager != nullptr && CameraHasEnabledFlareLayer(camera))
        manager->RenderFlares(camera, view, GetCameraPassContext());
}

// True when nothing but the ignored layers lies on the ray (also without physics).
bool FlareRayIsClear(const GameObject& sceneOf, const Ray& ray, float distance, uint32_t layerMask)
{
    if (IRaycast* physics = GetRaycastInterface(); physics != nullptr && physics->RaycastClosest(sceneOf, ray, distance, layerMask) != nullptr)
        return false;
    if (IPhysics2D* physics = GetPhysicsManager2D(); physics != nullptr && physics->RaycastClosest(sceneOf, ray, distance, layerMask) != nullptr)
        return false;
    return true;
}

// The value travels through the red channel only, so it is packed back into a byte by the same
// conversion that packed the colour.
uint8_t GammaByteToLinear(uint8_t value) { return ColorRGBA32::FromColorRGBAf(ColorRGBAf(GammaToLinearSpace(value / 255.0f), 0, 0, 0)).r; }

// The geometry jobs of one draw and their copies, in one block the last job frees.
struct FlareJobs
{
    FlareDrawRecord* records;
    DynamicGeometryJobRecord* ranges;
    uint32_t* firstVertices;
    uint32_t count;

    // Runs once per selected flare. The device supplies the vertex and index pointers in the range
    // record, and the job touches only its own range, so jobs need no locking among themselves.
    // With flares of 3 and 2 elements the second one has first vertex 12, and its first quad
    // 0,1,2,0,2,3 becomes 12,13,14,12,14,15.
    static void RunOne(void* userData, uint32_t job)
    {
        const FlareJobs& jobs = *static_cast<const FlareJobs*>(userData);
        FlareVertex* vertices = static_cast<FlareVertex*>(jobs.ranges[job].vertices);
        uint16_t* indices = static_cast<uint16_t*>(jobs.ranges[job].indices);
        FillFlareGeometry(jobs.records[job], vertices, indices);
        // The indices address the shared vertex range of the whole draw.
        for (uint32_t i = 0; i < jobs.ranges[job].indexCount; ++i)
            indices[i] = uint16_t(indices[i] + jobs.firstVertices[job]);
    }
    // FlareJobs sits at the start of the block, so freeing its address releases the records,
    // ranges and element copies too.
    static void Free(void* userData) { FreeLabeled(userData, kMemTempJobAlloc); }
};

// Rounds up to a multiple of 16, for example 40 to 48 and 48 to 48, so the next part of the block
// starts aligned.
size_t AlignFlareBlock(size_t bytes) { return (bytes + 15u) & ~size_t(15u); }
} // namespace

EngineFlareManager* GetFlareManager() { return s_FlareManager; }

// Returns the part of the texture an image covers, with v counted from the first row;
// FillFlareGeometry flips v afterwards. hu and hv pull edges inwards so that filtering does not
// pick up the neighbouring image.
FlareImageRect GetFlareImageRect(int32_t layout, uint32_t image, float hu, float hv)
{
    if (layout == 0)
    {
        if (image == 0)
            return {hu, 1.0f - hu, hv, 0.5f - hv};
        // The small images fill the second half in two columns. With no inset, image 3 gives c = 0
        // and r = 1, so u runs from 0 to 0.5 and v from 0.75 to 1.
        const float c = float((image - 1) % 2), r = float((image - 1) / 2);
        return {0.5f * c + hu, 0.5f * (c + 1.0f) - hu, 0.5f + 0.25f * r + hv, 0.5f + 0.25f * (r + 1.0f) - hv};
    }
    if (layout == 1)
    {
        if (image == 0)
            return {0.0f, 1.0f - hu, 0.0f, 0.5f - hv};
        if (image == 1)
            return {0.0f, 0.5f - hu, 0.5f, 0.75f - hv};
        if (image == 2)
            return {0.0f, 0.5f - hu, 0.75f, 1.0f - hv};
        // From image 3 on, the cells are a quarter wide and an eighth high, in the right half of
        // the second half. Image 6 gives c = 1 and r = 1: u from 0.75 to 1 and v from 0.625 to
        // 0.75.
        const float c = float((image - 3) % 2), r = float((image - 3) / 2);
        return {0.5f + 0.25f * c + hu, 0.5f + 0.25f * (c + 1.0f) - hu, 0.5f + 0.125f * r + hv, 0.5f + 0.125f * (r + 1.0f) - hv};
    }
    // A grid of n x n images; layouts below 2 are the two above, so n is at least 1.
    const int32_t n = std::max(layout - 1, 1);
    // Images are numbered row by row. Layout 5 means a 4 x 4 grid, where image 6 lies in column 2,
    // row 1: u from 0.5 to 0.75 and v from 0.25 to 0.5.
    const float c = float(image % uint32_t(n)), r = float(image / uint32_t(n)), size = float(n);
    return {c / size + hu, (c + 1.0f) / size - hu, r / size + hv, (r + 1.0f) / size - hv};
}

// Writes four vertices and six indices per element, so the buffers must hold elementCount times
// that. It reads nothing but the record and the elements it points to, which lets it run on a job
// thread. Indices start at 0 for each flare; RunOne moves them to the flare's place in the shared
// buffer.
void FillFlareGeometry(const FlareDrawRecord& record, FlareVertex* vertices, uint16_t* indices)
{
    for (uint32_t k = 0; k < record.elementCount; ++k)
    {
        const uint16_t base = uint16_t(4 * k);
        const uint16_t quad[6] = {base, uint16_t(base + 1), uint16_t(base + 2), base, uint16_t(base + 2), uint16_t(base + 3)};
        std::copy(quad, quad + 6, indices + 6 * k);
    }

    Vector3f v;
    // For a directional flare, position holds a direction. It is turned round and scaled to twice
    // the near distance, which puts the quads close behind the near plane; other flares use the
    // real point in view space.
    if (record.directional)
        v = -record.view.MultiplyVector3(record.position) * record.twiceNear;
    else
        v = record.view.MultiplyPoint3(record.position);
    const float ex = v.x, ey = v.y, d = v.z;
    const float length = std::sqrt(ex * ex + ey * ey);
    // The unit direction from the view axis to the source steers rotated elements. When the source
    // is almost on the axis the direction is undefined, so the x axis stands in and a division by
    // zero is avoided.
    const float dirX = length > 1e-5f ? ex / length : 1.0f;
    const float dirY = length > 1e-5f ? ey / length : 0.0f;

    float b = record.brightness;
    if (record.useFog)
    {
        // Exponential squared fog. With density 0.01 and a depth of 100 the exponent is -1, so
        // about 37 percent of the brightness is left. The squaring makes the sign of d irrelevant,
        // and density 0 leaves b unchanged.
        const float fog = 1.0f - std::exp(-(record.fogDensity * d) * (record.fogDensity * d));
        b *= 1.0f - fog;
    }
    // The colours multiplied below are gamma values, so the brightness is converted to the same
    // space first.
    const float gammaB = LinearToGammaSpace(b);

    for (uint32_t k = 0; k < record.elementCount; ++k)
    {
        const FlareElement& element = record.elements[k];
        const FlareImageRect rect = GetFlareImageRect(record.textureLayout, element.m_ImageIndex, record.halfTexel[0], record.halfTexel[1]);
        const float ua = rect.u0, ub = rect.u1, va = 1.0f - rect.v0, vb = 1.0f - rect.v1;
        // Size grows with depth, which cancels perspective and keeps the flare's size on screen
        // constant. With d = -10, size 0.5 and no zoom, s is -0.05; with zoom and b = 2 it is
        // -0.1. s takes the sign of d, and the order of the uv lists below depends on that.
        const float s = d * element.m_Size * (element.m_Zoom ? b * 0.01f : 0.01f);
        // The factor 1.4, close to the square root of 2, keeps a rotated quad about as large as an
        // upright one, since sx and sy then describe a half-diagonal instead of half-sides.
        const float sx = element.m_Rotate ? 1.4f * s * dirX : s;
        const float sy = element.m_Rotate ? 1.4f * s * dirY : s;

        ColorRGBAf color = element.m_Color;
        if (element.m_UseLightColor)
        {
            color = ColorRGBAf(color.r * record.color.r, color.g * record.color.g, color.b * record.color.b, color.a * record.color.a);
            // Only elements that use the light colour can opt out of fading through m_Fade; the
            // others are scaled by brightness in every case.
            if (element.m_Fade)
                color = ColorRGBAf(color.r * gammaB, color.g * gammaB, color.b * gammaB, color.a * gammaB);
        }
        else
            color = ColorRGBAf(color.r * gammaB, color.g * gammaB, color.b * gammaB, color.a * gammaB);
        ColorRGBA32 bytes = ColorRGBA32::FromColorRGBAf(color);
        // The conversion comes after all multiplications, so both colour spaces share the same
        // maths. Alpha is not a colour value and stays as it is.
        if (record.linearColorSpace)
            bytes = ColorRGBA32(GammaByteToLinear(bytes.r), GammaByteToLinear(bytes.g), GammaByteToLinear(bytes.b), bytes.a);

        // Places the element on the line through the screen centre: m_Position 0 is the source
        // itself, 1 the centre and 2 the mirrored point on the far side. The depth stays that of
        // the source.
        const Vector3f centre(ex * (1.0f - element.m_Position), ey * (1.0f - element.m_Position), d);
        Vector3f corners[4];
        float uvs[4][2];
        if (!record.stereo)
        {
            // Each offset is the previous one turned by 90 degrees. With sx = sy this is an
            // upright square; with sx = 1.4s and sy = 0 it is a square standing on its corner.
            corners[0] = centre + Vector3f(-sx, -sy, 0);
            corners[1] = centre + Vector3f(sy, -sx, 0);
            corners[2] = centre + Vector3f(sx, sy, 0);
            corners[3] = centre + Vector3f(-sy, sx, 0);
            const float list[4][2] = {{ub, va}, {ua, va}, {ua, vb}, {ub, vb}};
            std::copy(&list[0][0], &list[0][0] + 8, &uvs[0][0]);
        }
        else
        {
            // In stereo the quads are built in world space, because the view matrix stays set for
            // the draw and is applied there. The basis faces the camera position from the
            // element's own centre.
            const Vector3f world = record.inverseView.MultiplyPoint3(centre);
            Matrix3x3f basis;
            const Vector3f towardsCamera = record.cameraPosition - world;
            const Vector3f up = element.m_Rotate ? Vector3f(0, 1, 0) : record.cameraUp;
            // A rotated element uses the world's up axis, which gives no valid basis when the
            // camera is seen from straight above or below; the x axis replaces it then.
            if (!LookRotationToMatrix(towardsCamera, up, &basis))
                LookRotationToMatrix(towardsCamera, element.m_Rotate ? Vector3f(1, 0, 0) : record.cameraUp, &basis);
            const Vector3f right = basis.GetColumn(0), axisUp = basis.GetColumn(1);
            corners[0] = world - right * sx - axisUp * sy;
            corners[1] = world + right * sy - axisUp * sx;
            corners[2] = world + right * sx + axisUp * sy;
            corners[3] = world - right * sy + axisUp * sx;
            // u is swapped compared with the other branch because this basis looks towards the
            // camera, which reverses its right axis on screen.
            const float list[4][2] = {{ua, va}, {ub, va}, {ub, vb}, {ua, vb}};
            std::copy(&list[0][0], &list[0][0] + 8, &uvs[0][0]);
        }
        for (int i = 0; i < 4; ++i)
        {
            FlareVertex& vertex = vertices[4 * k + i];
            vertex.position[0] = corners[i].x;
            vertex.position[1] = corners[i].y;
            vertex.position[2] = corners[i].z;
            vertex.color = bytes;
            vertex.uv[0] = uvs[i][0];
            vertex.uv[1] = uvs[i][1];
        }
    }
}

EngineFlareManager::EngineFlareManager()
{
    TransformHierarchyChangeDispatch::RegisterNumberedSystems("s_HierarchySystemFlareTransformReplacement%d", 2, kHierarchyChangeReplaced,
                                                              &EngineFlareManager::OnTransformReplaced, s_FlareReplacementSystems);
}

// The transforms are released while the systems are still registered, so their interest bits are
// cleared before the handles become invalid.
EngineFlareManager::~EngineFlareManager()
{
    for (FlareEntry& entry : m_Entries)
        SetFlareTransform(entry, nullptr);
    TransformHierarchyChangeDispatch::UnregisterSystems(s_FlareReplacementSystems, 2);
}

// A second call does nothing. The manager must exist before it is published, since lights and
// cameras reach it through these two slots.
void EngineFlareManager::Create()
{
    if (s_FlareManager != nullptr)
        return;
    s_FlareManager = new EngineFlareManager();
    GetLightPresentation().flares = s_FlareManager;
    GetCameraRenderHooks().renderLensFlares = &RenderLensFlaresForCamera;
}

// Each slot is cleared only if it still holds this module's value, so a replacement installed by
// someone else survives. The material ID goes back to 0 so that a later manager prepares its own.
void EngineFlareManager::Destroy()
{
    if (GetLightPresentation().flares == s_FlareManager)
        GetLightPresentation().flares = nullptr;
    if (GetCameraRenderHooks().renderLensFlares == &RenderLensFlaresForCamera)
        GetCameraRenderHooks().renderLensFlares = nullptr;
    delete s_FlareManager;
    s_FlareManager = nullptr;
    s_FlareMaterial = 0;
}

// Returns the lowest free slot, or a new one at the end. Slots are not removed while the manager
// lives, so existing handles keep pointing at the same entries.
int32_t EngineFlareManager::AddFlare(int32_t ownerKind)
{
    for (size_t i = 0; i < m_Entries.size(); ++i)
    {
        if (m_Entries[i].inUse)
            continue;
        m_Entries[i].inUse = true;
        // A reused slot still carries its former owner's visibility; zeroing it makes the new
        // flare fade in from nothing.
        for (auto& camera : m_Cameras)
            camera.second[i] = 0.0f;
        return int32_t(i);
    }
    FlareEntry entry;
    entry.ownerKind = ownerKind == kFlareOwnerLight ? kFlareOwnerLight : kFlareOwnerLensFlare;
    m_Entries.push_back(entry);
    for (auto& camera : m_Cameras)
        camera.second.push_back(0.0f);
    return int32_t(m_Entries.size() - 1);
}

// A handle outside the table is ignored. The position is not part of the update: UpdateVisibility
// derives it from the transform for each camera.
void EngineFlareManager::UpdateFlare(int32_t handle, const FlareEntryUpdate& update)
{
    if (handle < 0 || size_t(handle) >= m_Entries.size())
        return;
    FlareEntry& entry = m_Entries[size_t(handle)];
    entry.inUse = true;
    SetFlareTransform(entry, update.transform);
    entry.flareID = update.flareID;
    entry.directional = update.directional;
    entry.color = update.color;
    entry.layerMask = update.layerMask;
    entry.ignoreLayers = update.ignoreLayers;
    entry.brightness = update.brightness;
    entry.fadeSpeed = update.fadeSpeed;
}

// The entry stays in the table as a free slot. Its transform is let go at once, so no pointer to
// an object that may soon be destroyed remains.
void EngineFlareManager::ReleaseFlare(int32_t handle)
{
    if (handle < 0 || size_t(handle) >= m_Entries.size())
        return;
    SetFlareTransform(m_Entries[size_t(handle)], nullptr);
    m_Entries[size_t(handle)].inUse = false;
}

void EngineFlareManager::SetFlareTransform(FlareEntry& entry, Transform* transform)
{
    if (entry.transform == transform)
        return;
    TransformHierarchyChangeDispatch* dispatch = GetTransformHierarchyChangeDispatch();
    const TransformHierarchyChangeSystemHandle system = FlareReplacementSystem(entry.ownerKind);
    if (dispatch != nullptr && system != -1)
    {
        // Handles old and new in one pass: the comparison is false for the old transform, which
        // loses its interest bit, and true for the new one, which gains it. When releasing, only
        // the old one is left to visit.
        for (Transform* changed : {entry.transform, transform})
        {
            if (changed == nullptr)
                continue;
            const TransformAccess access = changed->GetTransformAccess();
            if (access.hierarchy != nullptr)
                dispatch->SetSystemInterested(*access.hierarchy, access.index, system, changed == transform);
        }
    }
    entry.transform = transform;
}

// Finds the entries through the components on the new transform's game object, as the table has no
// lookup by transform. A handle of -1 means the component is missing or not registered, and is
// passed over. The pointer is written directly because SetFlareTransform would call into the old
// transform.
void EngineFlareManager::OnTransformReplaced(const TransformAccess* accesses, uint32_t count)
{
    EngineFlareManager* manager = GetFlareManager();
    if (manager == nullptr)
        return;
    for (uint32_t i = 0; i < count; ++i)
    {
        Transform* replacement = accesses[i].hierarchy->transforms[accesses[i].index];
        GameObject* gameObject = replacement != nullptr ? replacement->GetGameObject() : nullptr;
        if (gameObject == nullptr)
            continue;
        int32_t handles[2] = {-1, -1};
        if (const LensFlare* flare = gameObject->QueryComponent<LensFlare>())
            handles[0] = flare->GetHandle();
        if (const Light* light = gameObject->QueryComponent<Light>())
            handles[1] = light->GetFlareHandle();
        // The replaced transform is gone: the entry takes the new one, which holds the
        // same hierarchy slot and so keeps the interest bit.
        for (int32_t handle : handles)
            if (handle >= 0 && size_t(handle) < manager->m_Entries.size())
                manager->m_Entries[size_t(handle)].transform = replacement;
    }
}

void EngineFlareManager::AddCamera(Camera* camera)
{
    std::vector<float>& visibility = m_Cameras[camera];
    // Swapping with an empty vector also frees the old storage. A camera added again therefore
    // starts with all flares at 0 and fades them in anew.
    std::vector<float>().swap(visibility);
    visibility.assign(m_Entries.size(), 0.0f);
}

void EngineFlareManager::RemoveCamera(Camera* camera) { m_Cameras.erase(camera); }

// A result of -1 means the camera or handle is unknown, while 0 means a known flare that is
// completely hidden.
float EngineFlareManager::GetVisibility(Camera* camera, int32_t handle) const
{
    auto found = m_Cameras.find(camera);
    if (found == m_Cameras.end() || handle < 0 || size_t(handle) >= found->second.size())
        return -1.0f;
    return found->second[size_t(handle)];
}

// Moves each flare's value towards 1 or 0 for this camera. It also refreshes entry.position, which
// RenderFlares copies afterwards, so it has to run first for every camera drawn.
void EngineFlareManager::UpdateVisibility(Camera& camera, float deltaTime)
{
    auto found = m_Cameras.find(&camera);
    if (found == m_Cameras.end())
        return;
    std::vector<float>& visibility = found->second;
    visibility.resize(m_Entries.size(), 0.0f);
    const GameObject* sceneOf = camera.GetGameObject();
    const Vector3f cameraPosition = camera.GetPosition();
    const float farPlane = camera.GetFar();
    // Both physics worlds are brought up to date once before the loop, so that the rays below meet
    // colliders at their current places.
    if (IPhysics* physics = GetPhysicsModuleInterface())
        physics->SyncTransformsIfAuto();
    if (IPhysics2D* physics = GetPhysicsManager2D())
        physics->SyncTransformsIfAuto();
    for (size_t i = 0; i < m_Entries.size(); ++i)
    {
        FlareEntry& entry = m_Entries[i];
        if (!entry.inUse || entry.transform == nullptr)
            continue;
        // For a directional entry this is the transform's forward direction and not a point;
        // FillFlareGeometry reads it the same way.
        entry.position = entry.directional ? entry.transform->TransformDirection(Vector3f(0, 0, 1)) : entry.transform->GetPosition();
        const Vector3f point = camera.WorldToViewportPoint(entry.directional ? cameraPosition + entry.position : entry.position);
        float target = 0.0f;
        // A source behind the camera projects through the centre into the view: its depth
        // (the clip w of a perspective camera) must be positive before the viewport test.
        const bool inFront = point.z > 0.0f;
        if (inFront && (entry.directional || point.z < farPlane) && point.x > 0.0f && point.x < 1.0f && point.y > 0.0f && point.y < 1.0f)
        {
            Vector3f direction;
            float distance;
            if (entry.directional)
            {
                direction = -entry.position;
                distance = kDirectionalFlareDistance;
            }
            else
            {
                direction = entry.position - cameraPosition;
                distance = Magnitude(direction);
            }
            const float length = Magnitude(direction);
            // A source exactly at the camera has length 0, and the check avoids dividing by it.
            if (length > 0.0f)
                direction = direction / length;
            // Layers set in ignoreLayers do not block the flare: the default 6 lets layers 1 and 2
            // through. A camera without a game object has no scene to search, so the view counts
            // as clear.
            target = sceneOf == nullptr || FlareRayIsClear(*sceneOf, Ray(cameraPosition, direction), distance, ~entry.ignoreLayers) ? 1.0f : 0.0f;
        }
        // Fading out takes twice as long as fading in. With speed 3 and a 0.02 second frame the
        // step is 0.06, so a flare needs 17 frames to appear and 34 to vanish. The clamps keep the
        // value between 0 and 1.
        const float step = entry.fadeSpeed * deltaTime;
        float& value = visibility[i];
        if (target > value)
            value = std::min(value + step, 1.0f);
        else if (target < value)
            value = std::max(value - step * 0.5f, 0.0f);
    }
}

// Works in stages: prepare the material, update visibility, select flares, copy their data,
// schedule the jobs and record the draws. The device's view and world matrices are restored at the
// end.
void EngineFlareManager::RenderFlares(Camera& camera, const Matrix4x4f& view, ShaderPassContext& passContext)
{
    GraphicsSettings* settings = GetGraphicsSettings();
    CameraMaterialQueries* queries = GetCameraMaterialQueries();
    GfxDevice* device = GetUncheckedGfxDevice();
    if (settings == nullptr || queries == nullptr || device == nullptr)
        return;
    // s_FlareMaterial is passed in to be filled or switched, and may still be 0 afterwards, in
    // which case nothing is drawn.
    settings->PrepareBuiltinShaderMaterial(settings->GetBuiltinShaderSettings(kBuiltinShaderLensFlare), s_FlareMaterial, 1);
    Material* material = s_FlareMaterial != 0 ? queries->AsMaterial(Object::IDToPointer(s_FlareMaterial)) : nullptr;
    if (material == nullptr || queries->GetPassCount(*material) < 1)
        return;

    Matrix4x4f inverseView;
    Matrix4x4f::InvertGeneral(view, inverseView);
    const RenderSettings* renderSettings = GetRenderSettings();
    // Without fog the density is 0, which turns the fog term in FillFlareGeometry into a factor of
    // 1.
    const float fogDensity = renderSettings != nullptr && renderSettings->m_Fog ? renderSettings->m_FogDensity : 0.0f;
    const TimeManager* time = GetTimeManagerPtr();
    // Outside play mode a whole second is passed, so at the default fade speed of 3 a flare
    // reaches its target in one update instead of depending on frames that may not come.
    UpdateVisibility(camera, IsPlayModeActive() && time != nullptr ? time->GetDeltaTime() : 1.0f);
    if (m_Entries.empty())
        return;
    const std::vector<float>& visibility = m_Cameras[&camera];

    struct Selected
    {
        size_t entry;
        const Flare* flare;
        const Texture* texture;
    };
    std::vector<Selected> selected;
    uint32_t vertexTotal = 0;
    uint32_t elementTotal = 0;
    for (size_t i = 0; i < m_Entries.size(); ++i)
    {
        // Written as a negated comparison so that a NaN is rejected as well. An index beyond the
        // list counts as hidden.
        if (!m_Entries[i].inUse || i >= visibility.size() || !(visibility[i] > 0.0f))
            continue;
        const Flare* flare = ResolveFlare(m_Entries[i].flareID);
        const Texture* texture = flare != nullptr ? ResolveFlareTexture(*flare) : nullptr;
        const uint32_t elements = flare != nullptr ? uint32_t(flare->GetElements().size()) : 0;
        // A flare that would push the total past the 16-bit limit is left out, but the loop goes
        // on, so a smaller one later can still fit.
        if (texture == nullptr || elements == 0 || vertexTotal + 4 * elements > kMaxFlareVertices)
            continue;
        selected.push_back({i, flare, texture});
        vertexTotal += 4 * elements;
        elementTotal += elements;
    }
    if (selected.empty())
        return;

    const uint32_t count = uint32_t(selected.size());
    const size_t head = AlignFlareBlock(sizeof(FlareJobs));
    const size_t recordBytes = AlignFlareBlock(sizeof(FlareDrawRecord) * count);
    const size_t rangeBytes = AlignFlareBlock(sizeof(DynamicGeometryJobRecord) * count);
    const size_t firstBytes = AlignFlareBlock(sizeof(uint32_t) * count);
    const size_t elementBytes = sizeof(FlareElement) * elementTotal;
    // One allocation holds, in order, the FlareJobs header, the draw records, the geometry ranges,
    // the first vertices and the element copies. A single free therefore ends the lives of all of
    // them, and the sizes here must match the offsets below.
    uint8_t* memory = static_cast<uint8_t*>(AllocateLabeled(head + recordBytes + rangeBytes + firstBytes + elementBytes, kMemTempJobAlloc, 16, __FILE__, __LINE__));
    FlareJobs* jobs = new (memory) FlareJobs();
    jobs->records = reinterpret_cast<FlareDrawRecord*>(memory + head);
    jobs->ranges = reinterpret_cast<DynamicGeometryJobRecord*>(memory + head + recordBytes);
    jobs->firstVertices = reinterpret_cast<uint32_t*>(memory + head + recordBytes + rangeBytes);
    FlareElement* elements = reinterpret_cast<FlareElement*>(memory + head + recordBytes + rangeBytes + firstBytes);
    jobs->count = count;

    const bool stereo = camera.GetStereoEnabled();
    const bool linear = GetActiveColorSpace() == kFlareLinearColorSpace;
    const Matrix4x4f cameraToWorld = camera.GetCameraToWorldMatrix();
    uint32_t firstVertex = 0;
    // The draw ranges, kept apart from the job block, which the last job frees.
    std::vector<DrawBuffersRange> ranges(count);
    for (uint32_t j = 0; j < count; ++j)
    {
        const FlareEntry& entry = m_Entries[selected[j].entry];
        const Flare& flare = *selected[j].flare;
        FlareDrawRecord& record = *new (&jobs->records[j]) FlareDrawRecord();
        record.view = view;
        record.inverseView = inverseView;
        // Fading works by scaling the brightness, which also shrinks elements with m_Zoom as they
        // fade.
        record.brightness = entry.brightness * visibility[selected[j].entry];
        record.color = entry.color;
        record.textureLayout = flare.GetTextureLayout();
        record.fogDensity = fogDensity;
        record.twiceNear = 2.0f * camera.GetNear();
        record.directional = entry.directional;
        record.useFog = flare.GetUseFog();
        record.position = entry.position;
        float texelX = 0.0f, texelY = 0.0f;
        selected[j].texture->GetTexelSize(texelX, texelY);
        record.halfTexel[0] = 0.5f * texelX;
        // The texel height may be negative; its absolute value is taken so that the inset always
        // points into the image.
        record.halfTexel[1] = 0.5f * std::fabs(texelY);
        record.elementCount = uint32_t(flare.GetElements().size());
        record.stereo = stereo;
        record.linearColorSpace = linear;
        record.cameraPosition = camera.GetPosition();
        record.cameraUp = cameraToWorld.MultiplyVector3(Vector3f(0, 1, 0));
        // The elements are copied because the jobs may run after this function has returned, when
        // the asset could have been changed or destroyed.
        std::copy(flare.GetElements().begin(), flare.GetElements().end(), elements);
        record.elements = elements;
        elements += record.elementCount;
        DynamicGeometryJobRecord& range = *new (&jobs->ranges[j]) DynamicGeometryJobRecord();
        range.vertexCount = 4 * record.elementCount;
        range.indexCount = 6 * record.elementCount;
        range.vertexStride = kFlareVertexSize;
        range.indexStride = 2;
        // A running total gives each flare its own vertex range. The job adds it to the indices
        // and the draw range reports it, so both must use the same value.
        jobs->firstVertices[j] = firstVertex;
        ranges[j].topology = kPrimitiveTriangles;
        ranges[j].indexCount = range.indexCount;
        ranges[j].firstVertex = firstVertex;
        ranges[j].vertexCount = range.vertexCount;
        firstVertex += range.vertexCount;
    }

    if (!device->HasDynamicVBO() && GetDynamicVBOFactory() != nullptr)
        device->GetDynamicVBO(); // it hands the frame's transient buffers back
    const TransientBufferDesc vertices = AcquireTransientBuffer(*device, kTransientVertexKind, uint64_t(vertexTotal) * kFlareVertexSize);
    const TransientBufferDesc indices = AcquireTransientBuffer(*device, kTransientIndexKind, uint64_t(elementTotal) * 6 * 2);
    if (vertices.buffer == nullptr || indices.buffer == nullptr)
    {
        // No job has been scheduled yet, so nothing else would free the block.
        FlareJobs::Free(jobs);
        return;
    }
    const GeometryJobFence fence = GfxGeometryJobs::Get().CreateFence();
    // From here on the block belongs to the jobs and may be freed at any moment. The rest of the
    // function must use only its own locals, such as ranges and selected, and not jobs.
    device->ScheduleDynamicGeometryJobs(fence, &FlareJobs::RunOne, &FlareJobs::Free, nullptr, jobs, jobs->ranges, count, vertices.buffer, indices.buffer);

    const Matrix4x4f savedView = device->GetViewMatrix();
    const Matrix4x4f savedWorld = device->GetWorldMatrix();
    const Matrix4x4f identity(Matrix4x4f::IdentityTag{});
    // Without stereo the vertices are already in view space, so the view matrix must be identity
    // or it would be applied twice. In stereo they are in world space and need it.
    if (!stereo)
        device->SetViewMatrix(identity);
    device->SetWorldMatrix(identity);
    GeometryJobDrawArgs args;
    args.indexBuffer = indices.buffer;
    args.indexSize = 2;
    args.vertexBuffer = vertices.buffer;
    args.vertexStride = kFlareVertexSize;
    args.declaration = device->GetVertexDeclaration(FlareVertexChannels());
    const TexturePropertyName flareTexture(GetPropertyNameID("_FlareTexture"));
    std::vector<DrawBuffersRange> pending;
    const Texture* currentTexture = nullptr;
    uint32_t firstIndex = 0;
    for (uint32_t j = 0; j < count; ++j)
    {
        // Neighbouring flares with the same texture share a draw call; textures A, A, B, A give
        // three calls. The collected ranges must be drawn before the new texture is applied, as
        // they would otherwise use the wrong one. currentTexture starts as null, so the first
        // flare applies the pass.
        if (selected[j].texture != currentTexture)
        {
            if (!pending.empty())
                device->DrawBuffersAfterGeometryJobs(fence, args, pending.data(), int(pending.size()));
            pending.clear();
            currentTexture = selected[j].texture;
            const TextureShaderSource source(*currentTexture);
            passContext.properties.SetTexture(flareTexture, &source);
            queries->ApplyPass(*material, 0, passContext);
        }
        // The offset is in bytes with two per index, and relies on the ranges lying one after
        // another in job order. After a flare of 3 elements, 18 indices, the next one starts at
        // byte 36.
        ranges[j].firstIndexByte = firstIndex * 2;
        pending.push_back(ranges[j]);
        firstIndex += ranges[j].indexCount;
    }
    // The loop draws only when the texture changes, so the last group is still waiting here.
    if (!pending.empty())
        device->DrawBuffersAfterGeometryJobs(fence, args, pending.data(), int(pending.size()));
    if (!stereo)
        device->SetViewMatrix(savedView);
    device->SetWorldMatrix(savedWorld);
}
