#pragma once
// The flare manager: the engine-wide list of flare sources (lens flare components and
// lights with a flare asset) and of the cameras that draw flares (cameras with a flare
// layer), each camera with one visibility value per source. When such a camera renders,
// every source in use is tested for visibility (on screen, then a 3D and a 2D physics ray
// from the camera that must not hit anything but the ignored layers; no physics at all
// counts as clear), its value fades towards the result (fade speed a second up, half of
// it down), and the visible sources with a resolved asset and texture are built into
// quads by geometry jobs and drawn with the graphics settings' lens-flare shader, one draw
// per run of flares sharing a texture. Released entries keep their index for the next
// source. Main thread only; the jobs read copies.

#include <cstdint>
#include <map>
#include <vector>

#include "Runtime/Graphics/Lighting/Flare/Flare.h"
#include "Runtime/Graphics/Lighting/Presentation/LightPresentation.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Transform/TransformHierarchyChangeDispatch.h"

class Camera;
struct ShaderPassContext;

inline constexpr uint32_t kFlareVertexSize = 24;
inline constexpr uint32_t kFlareSourcesPerOcclusionBatch = 10;

struct FlareEntry
{
    ColorRGBAf color{1, 1, 1, 1};
    Vector3f position = Vector3f(0, 0, 0); // world position, or forward direction when directional
    int32_t flareID = 0;
    Transform* transform = nullptr;
    uint32_t layerMask = ~0u;
    uint32_t ignoreLayers = ~0u;
    float brightness = 0.0f;
    float fadeSpeed = 3.0f;
    int32_t ownerKind = kFlareOwnerLensFlare;
    bool directional = false;
    bool inUse = true;
};

struct FlareVertex
{
    float position[3];
    ColorRGBA32 color;
    float uv[2];
};
static_assert(sizeof(FlareVertex) == kFlareVertexSize);

// What the geometry of one flare is built from.
struct FlareDrawRecord
{
    Matrix4x4f view;
    Matrix4x4f inverseView;
    float brightness = 0.0f; // the entry's brightness times its visibility
    ColorRGBAf color{1, 1, 1, 1};
    int32_t textureLayout = 0;
    float fogDensity = 0.0f; // 0 without fog
    float twiceNear = 0.0f;
    bool directional = false;
    bool useFog = false;
    Vector3f position = Vector3f(0, 0, 0);
    float halfTexel[2] = {0, 0};
    uint32_t elementCount = 0;
    bool stereo = false;
    bool linearColorSpace = false;
    Vector3f cameraPosition = Vector3f(0, 0, 0);
    Vector3f cameraUp = Vector3f(0, 1, 0);
    const FlareElement* elements = nullptr;
};

// The image rectangle of a texture layout before the vertical flip.
struct FlareImageRect
{
    float u0, u1, v0, v1;
};
FlareImageRect GetFlareImageRect(int32_t layout, uint32_t image, float halfTexelU, float halfTexelV);

// Writes 4 vertices and 6 indices (relative to the flare's first vertex) per element.
void FillFlareGeometry(const FlareDrawRecord& record, FlareVertex* vertices, uint16_t* indices);

class EngineFlareManager : public FlareManager
{
public:
    static void Create();
    static void Destroy();

    int32_t AddFlare(int32_t ownerKind) override;
    void UpdateFlare(int32_t handle, const FlareEntryUpdate& update) override;
    void ReleaseFlare(int32_t handle) override;

    void AddCamera(Camera* camera);
    void RemoveCamera(Camera* camera);
    bool HasCamera(Camera* camera) const { return m_Cameras.find(camera) != m_Cameras.end(); }
    // The camera's visibility of an entry; -1 when the camera has no flare layer.
    float GetVisibility(Camera* camera, int32_t handle) const;

    // Occlusion and fading of every source in use for the camera over deltaTime seconds.
    void UpdateVisibility(Camera& camera, float deltaTime);
    // Draws the flares for a camera with a flare layer (the view of the mono camera or of
    // one eye).
    void RenderFlares(Camera& camera, const Matrix4x4f& view, ShaderPassContext& passContext);

    const std::vector<FlareEntry>& GetEntries() const { return m_Entries; }

private:
    EngineFlareManager();
    ~EngineFlareManager();
    void SetFlareTransform(FlareEntry& entry, Transform* transform);
    static void OnTransformReplaced(const TransformAccess* accesses, uint32_t count);

    std::map<Camera*, std::vector<float>> m_Cameras;
    std::vector<FlareEntry> m_Entries;
};

// The manager while the flare classes are registered, else null.
EngineFlareManager* GetFlareManager();
