/*
 * Takes pictures of the tree prototypes' meshes from the current view angles, side by side in one
 * render texture, for use on billboards. The constructor gives each prototype a rectangle and
 * makes two textures of equal size, one plain and one mipmapped, with a disabled camera to fill
 * them. UpdateImposters compares the given angles with those of the last retake and, when the
 * pictures no longer serve, turns the camera and calls RenderImposters. The plain texture is used
 * while the view turns, the mipmapped one once it has rested. GetBillboardParameters reads the
 * same stored angles, so its results match the pictures.
 */
#include "Modules/Terrain/Public/ImposterRenderTexture.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "Modules/Terrain/Public/TreeDatabase.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/MeshDrawing.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/Shaders/Material/Material.h"
#include "Runtime/SceneManager/RuntimeSceneManager.h"
#include "Runtime/Shaders/Material/PassSelection.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Transform/Transform.h"

namespace
{
constexpr uint32_t kImposterHideFlags = 61;
constexpr uint32_t kImposterClearSolidColor = 2;
constexpr uint32_t kImposterClearDontClear = 4;
constexpr int kImposterEulerOrder = 4;
constexpr float kTwoPi = 6.28318530717958647692f;

// How far each slot reaches, in texels, before the one-texel gap.
float SlotTexels(const TreePrototypeRecord& record)
{
    // The aspect is capped at 1, so a tree wider than it is tall still gets a square slot;
    // RenderImposters caps the camera's aspect the same way.
    return float(kImposterSlotHeight) * std::min(record.treeAspectRatio, 1.0f);
}

// new − stored wrapped into (−π, π].
float AngleDifference(float now, float stored)
{
    float d = now - stored;
    // Rounding down, not toward zero, brings negative differences into [0, 2π) too: −0.1 gives
    // floor −1 and so 6.183, which the step below turns back into −0.1.
    d -= kTwoPi * std::floor(d / kTwoPi);
    if (d > kTwoPi * 0.5f)
        d -= kTwoPi;
    return d;
}

bool IsClose(float now, float stored)
{
    // The stored angles start at infinity, meaning that no picture was taken yet; nothing is close
    // to that, so the first call goes on to render.
    if (!std::isfinite(stored))
        return false;
    return std::fabs(AngleDifference(now, stored)) < kImposterAngleTolerance;
}
} // namespace

int32_t ComputeImposterTextureWidth(float slots)
{
    const float rounded = std::trunc(slots + 0.5f);
    // Written as a negated comparison so that NaN also ends here and gives 0.
    if (!(rounded >= 1.0f))
        return 0;
    // Capped while still a float, since converting a float too large for the integer type is
    // undefined; the cap lies far enough above the maximum not to change the result.
    const int64_t c = int64_t(std::min(rounded, float(kImposterMaxTextureWidth) * 4.0f));
    int64_t p = 1;
    while (p < c)
        p *= 2;
    // p is the smallest power of two not below c, and p / 2 the one before it. For c = 129 the
    // distances are 1 and 127, so 128 wins; for c = 384 both are 128 and the strict comparison
    // keeps 512.
    const int64_t width = c - p / 2 < p - c ? p / 2 : p;
    return int32_t(std::min<int64_t>(std::max<int64_t>(width, 1), kImposterMaxTextureWidth));
}

ImposterRenderTexture::ImposterRenderTexture(TreeDatabase& database)
    : m_TreeDatabase(database), m_PrototypeRects(kMemTerrain),
      m_LastAngles(std::numeric_limits<float>::infinity(), std::numeric_limits<float>::infinity())
{
    const dynamic_array<TreePrototypeRecord>& records = database.GetPrototypeRecords();
    float total = 0.0f;
    for (const TreePrototypeRecord& record : records)
        total += SlotTexels(record) + 1.0f;
    // Without prototypes there is nothing to picture: no texture of width 0 is made.
    if (records.empty() || !(total > 0.0f))
        return;
    m_TextureWidth = ComputeImposterTextureWidth(total);
    const float texel = 1.0f / float(m_TextureWidth);
    float start = 0.0f;
    for (const TreePrototypeRecord& record : records)
    {
        // Shares are fractions of the texels asked for, not of the rounded texture width, so they
        // add up to 1 and fill the texture however the width was rounded. The margins are real
        // texels of the texture, one on each side of the slot.
        const float share = SlotTexels(record) / total;
        m_PrototypeRects.push_back(Rectf(start + texel, 0.0f, share - 2.0f * texel, 1.0f));
        start += share;
    }
    // The textures must exist before the camera is set up, because it takes its target from
    // GetTexture below.
    CreateTextures(m_TextureWidth, m_SlotHeight);

    GameObject* gameObject = NewObject<GameObject>();
    gameObject->ResetToDefaults();
    gameObject->SetName("Imposter Camera");
    gameObject->SetHideFlags(kImposterHideFlags);
    gameObject->OnLoaded(kInstantiateOrCreateFromCodeAwakeFromLoad);
    Transform* transform = NewObject<Transform>();
    transform->ResetToDefaults();
    transform->SetHideFlags(kImposterHideFlags);
    gameObject->InsertComponentFirst(transform);
    m_Camera = NewObject<Camera>();
    m_Camera->ResetToDefaults();
    m_Camera->SetHideFlags(kImposterHideFlags);
    // Disabled: it renders only when the pictures are retaken, and nothing by itself.
    m_Camera->SetEnabled(false);
    gameObject->AppendComponent(m_Camera);
    // The ID is kept beside the pointer so that the destructor can find out whether the camera
    // still exists.
    m_CameraID = m_Camera->GetInstanceID();
    gameObject->SetActive(true);
    m_Camera->SetTargetTexture(GetTexture());
    m_Camera->SetClearFlags(kImposterClearSolidColor);
    m_Camera->SetBackgroundColor(ColorRGBAf(0.2f, 0.2f, 0.2f, 0.0f));
    m_Camera->SetOrthographic(true);
    // With an empty mask the camera draws no scene objects by itself; RenderImposters issues the
    // tree draws directly.
    m_Camera->SetCullingMask(0);
    // The pictures outlive a scene load: the camera that takes them goes with them.
    if (RuntimeSceneManager* scenes = GetRuntimeSceneManager(); scenes != nullptr && IsPlayModeActive())
        scenes->DontDestroyOnLoad(*gameObject);
}

ImposterRenderTexture::~ImposterRenderTexture()
{
    // Looked up by ID because the camera may already have been destroyed elsewhere, which would
    // leave m_Camera dangling. The type check covers an ID that now names another object.
    Object* camera = m_CameraID != 0 ? Object::IDToPointer(m_CameraID) : nullptr;
    if (camera != nullptr && camera->Is<Camera>())
        if (GameObject* gameObject = static_cast<Camera*>(camera)->GetGameObject())
        {
            gameObject->WillDestroyGameObject();
            gameObject->Deactivate(kWillDestroyGameObjectDeactivate);
            if (Transform* transform = gameObject->QueryComponent<Transform>())
                transform->DetachForDestroy();
            // Counting down keeps the indices still to be visited valid even if a destroyed
            // component leaves the list. The game object goes last, after its components.
            for (size_t i = gameObject->GetComponentCount(); i-- > 0;)
                Object::DestroyPersistentAware(gameObject->GetComponentAt(i));
            Object::DestroyPersistentAware(gameObject);
        }
    m_Camera = nullptr;
    if (m_Texture != nullptr)
        Object::DestroyPersistentAware(m_Texture);
    if (m_MipTexture != nullptr)
        Object::DestroyPersistentAware(m_MipTexture);
    m_Texture = m_MipTexture = nullptr;
}

void ImposterRenderTexture::CreateTextures(int width, int height)
{
    // Both textures have the same size, so the prototype rectangles hold for either one.
    m_Texture = CreateImposterTexture(width, height, false, 0);
    m_MipTexture = CreateImposterTexture(width, height, true, 0);
}

RenderTexture* ImposterRenderTexture::CreateImposterTexture(int width, int height, bool mipMaps, int format)
{
    RenderTexture* texture = NewObject<RenderTexture>(kMemTerrain);
    texture->ResetToDefaults();
    texture->SetHideFlags(kImposterHideFlags);
    texture->SetName("Tree Imposter Texture");
    texture->SetWidth(width);
    texture->SetHeight(height);
    texture->SetFormat(RenderTextureFormat(format));
    texture->SetDepthFormat(DepthBufferFormat(1));
    texture->SetMipMap(mipMaps);
    texture->SetSRGBReadWrite(false);
    texture->OnLoaded(kInstantiateOrCreateFromCodeAwakeFromLoad);
    texture->Create();
    texture->SetMipBias(-1.0f);
    return texture;
}

void ImposterRenderTexture::SwitchTexture(bool mip)
{
    // The flag is changed before GetTexture is asked for the new target, so the camera renders
    // into the texture that callers are given.
    m_UsingMipTexture = mip ? 1 : 0;
    if (m_Camera != nullptr)
        m_Camera->SetTargetTexture(GetTexture());
}

// Returns true when the texture in use was switched, not whenever the pictures were retaken: a
// view that keeps turning renders into the plain texture and returns false. Angles are in radians,
// pitch in x and yaw in y.
bool ImposterRenderTexture::UpdateImposters(const Vector2f& angles)
{
    if (m_Camera == nullptr)
        return false;
    bool changed = false;
    // The other branch is reached once the view has been still for kImposterStillFrames calls with
    // the plain texture in use; it takes the pictures one more time, into the mipmapped texture.
    if (m_StillFrames < kImposterStillFrames || m_UsingMipTexture == 1)
    {
        RenderTexture* inUse = m_StillFrames < kImposterStillFrames && m_UsingMipTexture == 0 ? m_Texture : m_MipTexture;
        // A texture that is not created holds no pictures to keep, so the angles are not compared
        // and the rendering below goes ahead.
        if (inUse != nullptr && inUse->IsCreated())
        {
            if (IsClose(angles.x, m_LastAngles.x) && IsClose(angles.y, m_LastAngles.y))
            {
                ++m_StillFrames;
                return false;
            }
            // Any real turn restarts the count, so the mipmapped pictures wait for a full new run
            // of still calls.
            m_StillFrames = 0;
            if (inUse == m_MipTexture)
            {
                SwitchTexture(false);
                changed = true;
            }
        }
    }
    else
    {
        SwitchTexture(true);
        changed = true;
    }
    // Stored only when rendering, so a slow turn adds up against the last pictures until it passes
    // the tolerance, instead of being lost in small steps.
    m_LastAngles = angles;
    if (Transform* transform = m_Camera->GetGameObject()->QueryComponent<Transform>())
    {
        const float toDegrees = 0.5f / 3.14159265358979323846f * 360.0f;
        transform->SetLocalEulerAngles(Vector3f(angles.x * toDegrees, angles.y * toDegrees, 0.0f), kImposterEulerOrder);
    }
    // Read after the new rotation is set and before RenderImposters moves the camera from
    // prototype to prototype.
    m_CameraToWorld = m_Camera->GetCameraToWorldMatrix();
    RenderImposters();
    return changed;
}

void ImposterRenderTexture::RenderImposters()
{
    if (!HasGfxDevice())
        return;
    GfxDevice& device = GetGfxDevice();
    if (!device.IsInsideFrame())
        device.BeginFrame();
    ShaderPassContext* passContext = GetGlobalShaderPassContext();
    if (passContext == nullptr)
        return;
    RenderManager* renderManager = GetRenderManager();
    Camera* previous = renderManager != nullptr ? renderManager->GetCurrentCamera() : nullptr;
    if (renderManager != nullptr)
        renderManager->SetCurrentCamera(m_Camera);

    m_Camera->SetNormalizedViewportRect(Rectf(0, 0, 1, 1));
    // The whole texture is cleared once here, gaps and skipped slots included. The loop then
    // switches to kImposterClearDontClear for the single slots.
    m_Camera->SetClearFlags(kImposterClearSolidColor);
    m_Camera->MakeCurrentAndSetupRender(*passContext);
    m_Camera->Clear();

    Transform* transform = m_Camera->GetGameObject()->QueryComponent<Transform>();
    const dynamic_array<TreePrototypeRecord>& records = m_TreeDatabase.GetPrototypeRecords();
    // The rectangles were laid out in the constructor, so a record added since then has no slot
    // and is passed over.
    for (size_t i = 0; i < records.size() && i < m_PrototypeRects.size(); ++i)
    {
        const TreePrototypeRecord& record = records[i];
        Object* object = record.meshID != 0 ? Object::IDToPointer(record.meshID) : nullptr;
        Mesh* mesh = object != nullptr && object->Is<Mesh>() ? static_cast<Mesh*>(object) : nullptr;
        if (record.materials.empty() || mesh == nullptr)
            continue;
        if (mesh->HasFlag(Mesh::kVerticesDirty) || mesh->HasFlag(Mesh::kIndicesDirty))
            mesh->CreateMeshBuffers();
        const float height = record.treeHeight, width = record.treeWidth;
        if (transform != nullptr)
        {
            // Aims at the middle of the picture. With height 10, visible height 9 and width 10 the
            // centre is at 4 and the half size 5, so a level view spans −1 to 9. The camera then
            // backs off by 2 · (10 + 10) = 40 along its view; being orthographic, it shows the
            // tree no smaller for that.
            transform->SetPosition(Vector3f(0, record.treeVisibleHeight - height * 0.5f, 0));
            const Vector3f forward = transform->TransformDirection(Vector3f(0, 0, 1));
            transform->SetPosition(transform->GetPosition() - forward * (2.0f * (height + width)));
        }
        m_Camera->SetClearFlags(kImposterClearDontClear);
        m_Camera->SetNormalizedViewportRect(m_PrototypeRects[i]);
        m_Camera->SetAspect(std::min(record.treeAspectRatio, 1.0f));
        m_Camera->SetOrthographicSize(std::max(height, width) * 0.5f);
        // Repeated for each prototype, because the viewport, aspect, size and position just set
        // differ from slot to slot.
        m_Camera->MakeCurrentAndSetupRender(*passContext);
        m_Camera->Clear();
        const Matrix4x4f origin{Matrix4x4f::IdentityTag()};
        for (size_t j = 0; j < record.materials.size(); ++j)
        {
            Material* material = record.materials[j];
            // A null material is skipped without shifting the others: the draw below is still
            // given the material's own position j.
            if (material == nullptr)
                continue;
            for (int pass = 0; pass < material->GetPassCount(); ++pass)
            {
                if (!IsPassUsableWithSoftVegetation(pass, *material))
                    continue;
                const uint32_t channels = material->SetPass(pass, *passContext, 0);
                if (channels == 0xFFFFFFFFu)
                    continue;
                DrawMeshWithMatrix(channels, *mesh, int(j), origin, 0);
            }
        }
    }
    // The camera that was current before is put back, so the caller's rendering goes on with its
    // own.
    if (renderManager != nullptr)
        renderManager->SetCurrentCamera(previous);
}

// Needs an UpdateImposters call that has rendered: until then the stored pitch is infinite and its
// cosine is NaN. The returned value can be 0, while fade never falls below 0.1.
float ImposterRenderTexture::GetBillboardParameters(float& oneMinusCos, float& fade) const
{
    float pitch = m_LastAngles.x * 0.5f / 3.14159265358979323846f * 360.0f;
    // Brings a pitch stored as 350 degrees back to −10, so that looking up and looking down are
    // measured alike by the absolute value below.
    if (pitch > 90.0f)
        pitch -= 360.0f;
    oneMinusCos = 1.0f - std::cos(pitch * 3.14159265358979323846f / 180.0f);
    float result = 0.0f;
    if (std::fabs(pitch) >= 40.0f)
    {
        // A smooth step from 40 to 90 degrees: at 65, x = 0.5 and the result is 0.75 − 0.25 = 0.5.
        const float x = std::clamp((std::fabs(pitch) - 40.0f) / 50.0f, 0.0f, 1.0f);
        result = 3.0f * x * x - 2.0f * x * x * x;
    }
    fade = std::max(result, 0.1f);
    return result;
}
