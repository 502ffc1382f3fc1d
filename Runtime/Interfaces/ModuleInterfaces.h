#pragma once
// Slots through which the engine core reaches optional engine modules. A module
// stores its implementation when it initialises and null when it cleans up; callers
// test for null, which means the module is absent or not running. The operations of
// each interface belong to its module.

#include <cstddef>
#include <cstdint>

#include <rapidjson/fwd.h>

#include "Runtime/BaseClasses/ScriptingTypes.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Utilities/CoreString.h"
#include "Runtime/Utilities/dynamic_array.h"
#include "Runtime/Interfaces/VRDeviceOperations.h"

struct AABB;
struct CullingParameters;
struct SceneNode;
struct TypeRecord;
class CullResults;
class LODManager;
class TerrainCullRecords;
class Material;
class Mesh;
class ShaderPropertySheet;
struct RenderNodeQueue;

#define NUVRO_MODULE_INTERFACE(Name) \
    class Name                       \
    {                                \
    public:                          \
        virtual ~Name() = default;   \
    }

namespace PhysicsKit
{
class Base;
class ClothScene;
class Vehicle;
struct WheelQueryResult;
}
class Collider;
// The vehicles module: the vehicles the wheel colliders build, per physics scene, stepped
// before each simulation of their scene.
class IVehicles
{
public:
    virtual ~IVehicles() = default;
    // Appends the vehicle to the scene's list; returns its index there.
    virtual int32_t AddVehicle(int32_t sceneHandle, PhysicsKit::Vehicle* vehicle, int32_t wheelCount, PhysicsKit::WheelQueryResult* results) = 0;
    virtual void RemoveVehicle(int32_t sceneHandle, PhysicsKit::Vehicle* vehicle, int32_t vehicleIndex) = 0;
    virtual bool HasVehicles(int32_t sceneHandle) = 0;
    virtual void QueueFilterRefresh(int32_t sceneHandle, int32_t vehicleIndex) = 0;
    virtual void UpdateVehicles(int32_t sceneHandle, float timeStep) = 0;
    virtual void ForgetShape(Collider& collider) = 0;
    virtual void UpdateSprungMasses(PhysicsKit::Vehicle& vehicle, float totalMass) = 0;
    // The wheel collider of the wheel given (its user data); null for none.
    virtual Collider* GetWheelCollider(PhysicsKit::Vehicle& vehicle, int32_t wheelIndex) = 0;
    virtual void InitializeVehicleSDK() = 0;
    virtual void CleanupVehicleSDK() = 0;
};
namespace Nuvro
{
class Cloth;
}
class SkinnedMeshRenderer;
// The cloth module: the cloth scene all cloths live in, the frame's cloth job, and what
// the skinned mesh renderers and the physics manager hand the cloths.
class ICloth
{
public:
    virtual ~ICloth() = default;
    // Made when missing, with the physics manager's gravity.
    virtual PhysicsKit::ClothScene* GetClothScene() = 0;
    virtual void SetClothSceneGravity(const Vector3f& gravity) = 0;
    // The renderer's skinned vertices (tangents unused); with `copyBack` the results are
    // written into them at once.
    virtual void SetSkinnedInput(Nuvro::Cloth& cloth, const void* positions, const void* normals, const void* tangents, int32_t stride, bool copyBack) = 0;
    virtual bool CheckMeshChanged(Nuvro::Cloth& cloth, SkinnedMeshRenderer& renderer) = 0;
    // Waits for the frame's cloth job.
    virtual void FinishUpdate() = 0;
    virtual void UpdateCollisionSpheres(Nuvro::Cloth& cloth) = 0;
    virtual void Initialize() = 0;
    virtual void Cleanup() = 0;
    // 0 without a cloth scene; the setters do nothing then.
    virtual float GetInterCollisionDistance() = 0;
    virtual void SetInterCollisionDistance(float distance) = 0;
    virtual float GetInterCollisionStiffness() = 0;
    virtual void SetInterCollisionStiffness(float stiffness) = 0;
};
NUVRO_MODULE_INTERFACE(IAnimation);
class Object;
// The playback state of a legacy animation component's states for network
// synchronisation: 12 bytes per state (enabled byte, 3 bytes left as they are, weight,
// time). Read is given the buffer's size and applies no record beyond it.
class IAnimationStateNetworkProvider
{
public:
    virtual ~IAnimationStateNetworkProvider() = default;
    virtual int32_t GetStateCount(Object* animation) = 0;
    virtual void Write(Object* animation, uint8_t* buffer, int32_t count) = 0;
    virtual void Read(Object* animation, const uint8_t* buffer, int32_t count, size_t bufferSize) = 0;
};
// The particle module's service: a camera completes every pending particle update
// before it renders, so that no update job still writes particles being drawn.
class IParticleSystem
{
public:
    virtual ~IParticleSystem() = default;
    virtual void CompleteAllPendingUpdates() = 0;
};
// The screen-capture module's service, asked by the presentation code before a frame is
// presented.
class ICaptureScreenshot
{
public:
    ICaptureScreenshot() = default;
    ICaptureScreenshot(const ICaptureScreenshot&) = delete;
    ICaptureScreenshot& operator=(const ICaptureScreenshot&) = delete;
    virtual ~ICaptureScreenshot() = default;
    virtual bool IsCapturePending() = 0;
    // Reads the frame and has it written; nothing when no capture is pending.
    virtual void CaptureNow() = 0;
};
NUVRO_MODULE_INTERFACE(INetwork);
NUVRO_MODULE_INTERFACE(IUISystem);
// The video module's service: the frame's render-texture pass of every video player.
class IVideo
{
public:
    virtual ~IVideo() = default;
    virtual void RenderToTargetTextures() = 0;
};
#undef NUVRO_MODULE_INTERFACE

template<typename T>
class RectT;
typedef RectT<float> Rectf;
namespace TextRendering
{
class Font;
struct TextGenerationCacheEntry;
struct TextGenerationRequest;
// What other modules ask of the text module: laid-out texts of the text generation
// cache, cursor queries on them, and how many characters fit into a width.
class ITextRendering
{
public:
    ITextRendering() = default;
    ITextRendering(const ITextRendering&) = delete;
    ITextRendering& operator=(const ITextRendering&) = delete;
    virtual ~ITextRendering() = default;
    virtual TextGenerationCacheEntry* GetGenerator(const TextGenerationRequest& request) = 0;
    virtual Vector2f GetCursorPosition(const TextGenerationCacheEntry& entry, const Rectf& rect, int32_t index) = 0;
    virtual int32_t GetCursorIndex(const TextGenerationCacheEntry& entry, const Rectf& rect, const Vector2f& point) = 0;
    virtual void ClearCache() = 0;
    // -1 when a character has no advance.
    virtual int32_t GetFittingCharacterCount(Font& font, const uint16_t* characters, int32_t count, int32_t size, int32_t style, float width) = 0;
};
} // namespace TextRendering

class GameObject;
class Matrix4x4f;
struct Vector3f;
struct Vector4f;
template<typename T>
class List;

// Kinds of wind zone: along the zone's forward axis everywhere, or outwards from its
// position within its radius.
enum WindZoneMode : int32_t
{
    kWindZoneDirectional = 0,
    kWindZoneSpherical = 1,
};

// What users of wind (the wind manager, the particle system's external forces) read and
// set on a wind zone.
class IWindZone
{
public:
    virtual bool IsActive() const = 0;
    virtual uint32_t GetLayerMask() const = 0;
    virtual Matrix4x4f GetLocalToWorldMatrix() const = 0;
    virtual void SetMode(int32_t mode) = 0;
    virtual void SetRadius(float radius) = 0;
    virtual void SetWindMain(float value) = 0;
    virtual void SetWindTurbulence(float value) = 0;
    virtual void SetWindPulseMagnitude(float value) = 0;
    virtual void SetWindPulseFrequency(float value) = 0;
    virtual int32_t GetMode() const = 0;
    virtual float GetRadius() const = 0;
    virtual float GetWindMain() const = 0;
    virtual float GetWindTurbulence() const = 0;
    virtual float GetWindPulseMagnitude() const = 0;
    virtual float GetWindPulseFrequency() const = 0;

protected:
    ~IWindZone() = default;
};

// The wind manager: for a box, the pulsing wind force of every listed zone (x, y, z and
// turbulence) and the plain sum of the directions of one kind of zone; the list itself;
// the zone of a game object.
class IWind
{
public:
    virtual ~IWind() = default;
    virtual Vector4f ComputeWindForce(const AABB& bounds) = 0;
    virtual Vector3f ComputeWindDirection(const AABB& bounds, int32_t mode) = 0;
    virtual List<IWindZone>& GetWindZoneList() = 0;
    virtual IWindZone* GetWindZone(GameObject& gameObject) = 0;
};

// The occlusion kit's glue (Runtime/Camera/OcclusionKitGlue.h).
class IUmbra;

class Camera;
class Mesh;
struct RenderSurfaceBase;
class Matrix4x4f;
class Renderer;
struct ColorRGBAf;

// The physics height field made from a terrain heightmap; released through its own
// Release, which also frees it.
class PhysicsHeightField
{
public:
    virtual void Release() = 0;

protected:
    virtual ~PhysicsHeightField() = default;
};

// A height field to make: rows × columns samples of 32 bits at `samples` (stride bytes
// apart), each the 16-bit height in bits 0-15 and flags in bits 16-23.
struct HeightFieldDescription
{
    int32_t rows = 0;
    int32_t columns = 0;
    int32_t sampleFormat = 1;
    uint32_t sampleStride = 0;
    uint32_t* samples = nullptr;
    float thickness = -1.0f;
    float convexEdgeThreshold = 0.0f;
    uint32_t flags = 0;
};

class Collider;
class CapsuleCollider;
class MeshCollider;
class Rigidbody;
class GameObject;

// Receives each collider a physics overlap query finds.
class PhysicsOverlapReceiver
{
public:
    virtual ~PhysicsOverlapReceiver() = default;
    virtual void OnOverlap(Collider& collider) = 0;
};

// A collider's shape in the world: kind 0 mesh, 1 box, 2 sphere, 3 capsule (its size's y
// runs along the capsule's axis); the mesh only for the mesh kind.
struct ColliderShapeDescription
{
    Collider* collider = nullptr;
    int32_t kind = 0;
    Vector3f position{0, 0, 0};
    Quaternionf rotation{0, 0, 0, 1};
    Vector3f size{0, 0, 0};
    Mesh* mesh = nullptr;
};

struct RigidbodyState
{
    Vector3f position{0, 0, 0};
    Quaternionf rotation{0, 0, 0, 1};
    Vector3f velocity{0, 0, 0};
    Vector3f angularVelocity{0, 0, 0};
};

// What other modules ask of the 3D physics module, in the interface's slot order: box
// overlaps, collider shapes and lists, body state, gravity, the capsule primitive's
// height, script collisions, material and mesh IDs, collision meshes baked from a mesh
// (kind 0 a triangle mesh, 1 a convex mesh) or made from baked bytes as opaque handles
// (0 = none) and their release, height fields, transform syncing, and physics scenes by
// handle. The defaults do nothing and find nothing.
class IPhysics
{
public:
    // 1. Hands every collider whose shape overlaps the box (centre, half extents,
    // rotation) in the scene of the handle to the receiver, on the masked layers, triggers
    // as the trigger interaction says (0 the manager's setting, 1 never, 2 always); false
    // for an unknown handle or when nothing overlaps.
    virtual bool OverlapBoxCallback(int32_t sceneHandle, const Vector3f& center, const Vector3f& halfExtents, const Quaternionf& rotation,
                                    int32_t layerMask, int32_t triggerInteraction, PhysicsOverlapReceiver& receiver)
    {
        (void)sceneHandle, (void)center, (void)halfExtents, (void)rotation, (void)layerMask, (void)triggerInteraction, (void)receiver;
        return false;
    }
    // 2. False for null or a collider of no handled kind.
    virtual bool GetColliderShapeDescription(Collider* collider, ColliderShapeDescription& description)
    {
        (void)collider, (void)description;
        return false;
    }
    // 3. The colliders of the game object and its children (inactive ones when asked);
    // without bit 0 of the flags the disabled ones are left out.
    virtual void GetCollidersInChildren(GameObject& gameObject, bool includeInactive, uint32_t flags, dynamic_array<Collider*>& colliders)
    {
        (void)gameObject, (void)includeInactive, (void)flags, (void)colliders;
    }
    // 4-8.
    virtual void SetRigidbodyState(Rigidbody& body, const RigidbodyState& state) { (void)body, (void)state; }
    virtual void GetRigidbodyState(Rigidbody& body, RigidbodyState& state) { (void)body, (void)state; }
    virtual Vector3f GetRigidbodyVelocity(Rigidbody& body)
    {
        (void)body;
        return Vector3f(0, 0, 0);
    }
    virtual Vector3f GetGravity() { return Vector3f(0, 0, 0); }
    virtual bool IsRigidbodyKinematic(Rigidbody& body)
    {
        (void)body;
        return false;
    }
    // 9.
    virtual void SetCapsuleColliderHeight(CapsuleCollider& capsule, float height) { (void)capsule, (void)height; }
    // 10. The script object of the collision record a collision message carries, as the
    // side the record names sees it; null without the module's script side.
    virtual ScriptingObjectPtr MakeScriptCollision(const void* record)
    {
        (void)record;
        return nullptr;
    }
    // 11-12. Instance IDs; 0 for none.
    virtual int32_t GetColliderMaterialID(Collider& collider)
    {
        (void)collider;
        return 0;
    }
    virtual int32_t GetMeshColliderMeshID(MeshCollider& collider)
    {
        (void)collider;
        return 0;
    }
    // 13. A kit collision mesh cooked from the mesh with the options, untransformed.
    virtual uintptr_t BakeCollisionMesh(Mesh& mesh, int kind, int cookingOptions) { (void)mesh; (void)kind; (void)cookingOptions; return 0; }
    // 14. The cooked bytes of the mesh's collision mesh, freed with FreeBakedData (21); null when it cannot be baked.
    virtual dynamic_array<uint8_t>* BakeCollisionMeshData(Mesh& mesh, int kind)
    {
        (void)mesh, (void)kind;
        return nullptr;
    }
    // 15. Does nothing.
    virtual void NoOperation() {}
    // 16. Gives a kit object back through its release; null is ignored.
    virtual void ReleaseKitObject(PhysicsKit::Base* object) { (void)object; }
    // 17-20.
    // What terrain heightmaps ask of it: a height field, or null.
    virtual PhysicsHeightField* CreateHeightField(const HeightFieldDescription& description) { (void)description; return nullptr; }
    virtual void ReleaseTriangleMesh(uintptr_t handle) { (void)handle; }
    virtual void ReleaseConvexMesh(uintptr_t handle) { (void)handle; }
    virtual uintptr_t CreateCollisionMesh(int kind, const void* bakedData, size_t size) { (void)kind; (void)bakedData; (void)size; return 0; }
    // 21. Takes null.
    virtual void FreeBakedData(dynamic_array<uint8_t>* data) { (void)data; }
    // 22-24.
    virtual void SyncTransformsIfAuto() {}
    virtual bool GetAutoSyncTransforms() { return false; }
    virtual void SetAutoSyncTransforms(bool sync) { (void)sync; }
    // 25-29. Scenes that ask for a physics world of their own get one; handles name them,
    // and the default world's handle is never released.
    virtual int32_t CreatePhysicsScene() { return 0; }
    virtual void ReleasePhysicsScene(int32_t handle) { (void)handle; }
    virtual bool IsDefaultPhysicsScene(int32_t handle) { return handle == GetDefaultPhysicsSceneHandle(); }
    virtual int32_t GetDefaultPhysicsSceneHandle() const { return 0; }
    // The scene of the game object's runtime scene, else the default one.
    virtual int32_t GetPhysicsSceneHandle(const GameObject& gameObject)
    {
        (void)gameObject;
        return GetDefaultPhysicsSceneHandle();
    }
    virtual ~IPhysics() = default;
};

struct Ray;
class GameObject;
struct AABB;
class Rigidbody2D;
class Collider2D;
class PhysicsManager2D;

// A force a particle gives the 2D body it hits, at the point it acts at.
struct ParticleForceRecord2D
{
    Vector3f force;
    Vector3f point;
    Rigidbody2D* body;
};

// Four particles' motion over one step, one slot per particle (the particle system's
// layout); slots whose index is not below the particle count are padding.
struct ParticleSweepBatch2D
{
    int32_t index[4];
    float startX[4], startY[4], startZ[4];
    float endX[4], endY[4], endZ[4];
    float radius[4];
};
static_assert(sizeof(ParticleSweepBatch2D) == 128, "the particle system's batch layout");

struct ParticleCollisionSettings2D
{
    int32_t layerMask;
    int32_t maxCandidateShapes;
    float colliderForce;
    bool collidesWithDynamic;
    bool multiplyForceBySize;
    bool multiplyForceBySpeed;
    bool multiplyForceByAngle;
};
static_assert(sizeof(ParticleCollisionSettings2D) == 16, "the particle system's settings layout");

// Where a particle hit a 2D collider; the body ID is the collider's own when it has none.
struct ParticleCollision2D
{
    int32_t particleIndex;
    Vector3f start;
    Vector3f direction;
    Vector3f normal;
    Vector3f impact;
    int32_t colliderID;
    int32_t rigidbodyID;
};
static_assert(sizeof(ParticleCollision2D) == 60, "the particle system's collision layout");

// Four particle segments for the trigger test, and the result word of each slot.
struct ParticleTriggerBatch2D
{
    int32_t index[4];
    float startX[4], startY[4], startZ[4];
    float endX[4], endY[4], endZ[4];
    float radius[4];
    int32_t touches[4];
};
static_assert(sizeof(ParticleTriggerBatch2D) == 144, "the particle system's trigger layout");

// What other modules ask of the 2D physics module: the steps of the player loop, particle
// forces and the bodies particles hit, transform synchronisation, physics worlds by
// handle (scenes with worlds of their own, the world a game object's scene uses), and the
// closest hit of a ray in a game object's world for camera events.
class IPhysics2D
{
public:
    virtual ~IPhysics2D() = default;
    virtual void FixedUpdate() {}
    virtual void Update() {}
    virtual void ApplyParticleForces(const ParticleForceRecord2D* forces, size_t count) { (void)forces, (void)count; }
    // Where the particles of the batches hit the colliders of the scene (its first step
    // datum is the step length), and the forces they give dynamic bodies.
    virtual void FindParticleCollisions(int32_t sceneHandle, const float* stepData, const ParticleSweepBatch2D* batches, size_t batchCount,
                                        int32_t particleCount, const ParticleCollisionSettings2D& settings,
                                        dynamic_array<ParticleCollision2D>& collisions, dynamic_array<ParticleForceRecord2D>& forces)
    {
        (void)sceneHandle, (void)stepData, (void)batches, (void)batchCount, (void)particleCount, (void)settings, (void)collisions, (void)forces;
    }
    // Marks the slots whose segment touches one of the colliders that are not triggers.
    virtual void TestParticleTriggers(ParticleTriggerBatch2D* batches, size_t batchCount, Collider2D* const* colliders, size_t colliderCount)
    {
        (void)batches, (void)batchCount, (void)colliders, (void)colliderCount;
    }
    virtual Vector2f GetRigidbodyVelocity(const Rigidbody2D& body) const
    {
        (void)body;
        return Vector2f(0, 0);
    }
    virtual bool IsRigidbodyKinematic(const Rigidbody2D& body) const
    {
        (void)body;
        return false;
    }
    virtual void SyncTransformsIfAuto() {}
    virtual void SetAutoSyncTransforms(bool sync) { (void)sync; }
    virtual bool GetAutoSyncTransforms() const { return false; }
    virtual int32_t CreatePhysicsScene() { return 0; }
    virtual void DestroyPhysicsScene(int32_t handle) { (void)handle; }
    virtual bool IsDefaultPhysicsScene(int32_t handle) const { return handle == GetDefaultPhysicsSceneHandle(); }
    virtual int32_t GetDefaultPhysicsSceneHandle() const { return 0; }
    virtual int32_t GetPhysicsSceneHandle(const GameObject& gameObject) const
    {
        (void)gameObject;
        return 0;
    }
    virtual PhysicsManager2D* GetManager2D() { return nullptr; }
    virtual GameObject* RaycastClosest(const GameObject& sceneOf, const Ray& ray, float distance, uint32_t layerMask)
    {
        (void)sceneOf, (void)ray, (void)distance, (void)layerMask;
        return nullptr;
    }
};

class Object;
class Behaviour;
template<typename T>
class ListNode;
class AudioCustomFilter;
namespace FMOD
{
class DSP;
}
namespace ScriptRuntime
{
class Class;
struct Method;
}

// What a scene load tells the audio module: the world is about to be destroyed. What
// script behaviours with OnAudioFilterRead ask of it: a custom filter per behaviour,
// the filter's DSP (made on the first request, or only looked up) and its bypass flag.
// What the player tells it: the application paused or resumed, and the quit (the video
// textures stop).
class AudioClip;
class IWWWStream;

class IAudio
{
public:
    virtual ~IAudio() = default;
    virtual void SetApplicationPause(bool paused) { (void)paused; }
    virtual void StopVideoTextures() {}
    virtual void BeforeWorldDestroyed() {}
    virtual AudioCustomFilter* CreateAudioCustomFilter(Behaviour& behaviour) { (void)behaviour; return nullptr; }
    // Takes null too.
    virtual void DestroyAudioCustomFilter(AudioCustomFilter* filter) { (void)filter; }
    virtual FMOD::DSP* GetOrCreateFilterDSP(AudioCustomFilter& filter) { (void)filter; return nullptr; }
    virtual FMOD::DSP* GetFilterDSP(AudioCustomFilter& filter) { (void)filter; return nullptr; }
    virtual void SetDSPBypass(FMOD::DSP& dsp, bool bypass) { (void)dsp, (void)bypass; }

    // A listener pause, the per-frame and fixed-step work, the
    // output's DSP clock in sample frames with its rate and block length (0 without
    // audio), the video textures' per-frame calls, the project settings re-applied, and
    // the output drivers by 16-byte identifier (null: the default driver).
    virtual void SetPause(bool pause) { (void)pause; }
    virtual void FixedUpdate() {}
    virtual void Update() {}
    virtual uint64_t GetDSPClock() { return 0; }
    virtual int GetOutputSampleRate() { return 0; }
    virtual int GetDSPBufferSize() { return 0; }
    virtual void UpdateVideoTextures() {}
    virtual void PauseVideoTextures() {}
    virtual void VideoTexturesSpareHook1() {}
    virtual void VideoTexturesSpareHook2() {}
    // A new clip that plays the download (streamed while it downloads, or kept
    // compressed), of the given audio type or the URL's; null when it cannot be set up.
    virtual AudioClip* CreateStreamedAudioClip(IWWWStream* stream, const char* url, bool streamed, bool compressed, int audioType)
    {
        (void)stream, (void)url, (void)streamed, (void)compressed, (void)audioType;
        return nullptr;
    }
    // Whether the file's extension names an audio type the engine plays.
    virtual bool IsAudioFormatSupported(const char* path) { (void)path; return false; }
    virtual void ApplySettings(int loadMode) { (void)loadMode; }
    virtual bool SetActiveOutputDriver(const uint8_t* driverGUID) { (void)driverGUID; return false; }
    virtual void SetSecondaryOutputDriver(const uint8_t* driverGUID) { (void)driverGUID; }
    virtual int GetNumOutputDrivers() { return 0; }
    virtual bool IsAudioDisabled() { return true; }
};

// The immediate-mode GUI's record of one behaviour, owned by the behaviour; its fields
// mean what the GUI module makes of them.
struct BehaviourGUIState;

// What script behaviours with OnGUI ask of the immediate-mode GUI module: the displays a
// script class draws on (a mask, display i being bit i), membership in the module's list
// of OnGUI behaviours (unlinking the node ends it), and the call of a behaviour's OnGUI
// for the current event; the three values are the module's own, passed back unchanged.
// The script host also asks it for the script style class whose fields it serializes
// (null while the GUI's scripts are absent).
class IIMGUI
{
public:
    virtual ~IIMGUI() = default;
    virtual ScriptRuntime::Class* GetGUIStyleClass() { return nullptr; }
    virtual int32_t GetGUITargetDisplays(ScriptRuntime::Class* klass) { (void)klass; return 1; }
    virtual void AddOnGUIBehaviour(ListNode<Behaviour>& node) { (void)node; }
    virtual bool CallOnGUI(int32_t c, BehaviourGUIState& state, int32_t a, int32_t b, const ScriptRuntime::Method* method, int32_t instanceID)
    {
        (void)c, (void)state, (void)a, (void)b, (void)method, (void)instanceID;
        return false;
    }
};

// What a scene load tells the realtime global-illumination manager: a load began, the
// scene's lighting settings (the level file's LightmapSettings) and their data key, and
// when realtime GI is on in the current lighting settings, a refresh of its systems; and
// what renderers tell it of their animated emission.
class EnlightenSceneMapping;
struct SharedLightData;

class IEnlighten
{
public:
    virtual ~IEnlighten() = default;
    virtual void BeginSceneLoad() {}
    virtual core::string GetSceneDataKey(int32_t sceneHandle, Object& lightmapSettings) { (void)sceneHandle, (void)lightmapSettings; return core::string(); }
    virtual void AddSceneData(int32_t sceneHandle, const core::string& key, Object& lightmapSettings) { (void)sceneHandle, (void)key, (void)lightmapSettings; }
    virtual bool IsRealtimeGIEnabled() const { return false; }
    virtual void RefreshSystems() {}
    virtual void RestartUpdateCycle() {}
    // A renderer's emissive colour changed (an animated "_EmissionColor").
    virtual void UpdateRendererEmissiveColor(Renderer& renderer, const ColorRGBAf& color) { (void)renderer, (void)color; }
    // A scene finished loading; a scene's real-time systems were cut out of the mapping.
    virtual void OnSceneLoaded(int32_t sceneHandle) { (void)sceneHandle; }
    virtual void OnSceneSystemsRemoved(int32_t sceneHandle, const char* name, const EnlightenSceneMapping& mapping)
    {
        (void)sceneHandle, (void)name, (void)mapping;
    }
    // The lights a camera's culling gathered; each call replaces the previous camera's.
    virtual void SetVisibleLights(SharedLightData* const* lights, size_t count) { (void)lights, (void)count; }
};

// Terrains keep lightmap indices of their own; scene loads re-index them with the
// renderers' remap words (threshold low, delta high). Both do nothing by default.
// One tree of a terrain as the terrain collider places it: position normalised to the
// terrain (0..1 per axis), width and height scale, and the index of its prototype.
struct TerrainTreePlacement
{
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float widthScale = 1.0f;
    float heightScale = 1.0f;
    int32_t prototypeIndex = 0;
};

class ITerrainManager
{
public:
    virtual ~ITerrainManager() = default;
    // The terrains among a loaded scene's objects.
    virtual void RemapLightmapIndices(const int32_t* instanceIDs, size_t count, uint64_t lightmapRemap, uint64_t atlasRemap)
    {
        (void)instanceIDs, (void)count, (void)lightmapRemap, (void)atlasRemap;
    }
    virtual void RemapAllLightmapIndices(uint64_t lightmapRemap, uint64_t atlasRemap) { (void)lightmapRemap, (void)atlasRemap; }
    // The terrain's realtime lightmap scale-offset (scale x, y, offset x, y); false when the
    // instance ID names no terrain.
    virtual bool GetRealtimeLightmapScaleOffset(int32_t terrainInstanceID, float scaleOffset[4])
    {
        (void)terrainInstanceID, (void)scaleOffset;
        return false;
    }
    // The terrain's baked lightmap scale-offset; false when the instance ID names no
    // terrain.
    virtual bool GetBakedLightmapScaleOffset(int32_t terrainInstanceID, float scaleOffset[4])
    {
        (void)terrainInstanceID, (void)scaleOffset;
        return false;
    }
    // What the realtime GI's albedo and emission drawing draws a terrain with (by the
    // terrain's instance ID): the material (null when the ID names no terrain or it has no
    // material), a hidden mesh standing for the terrain whose lightmap UVs (texture
    // coordinates 1 and 2) span it over [0, 1] (made on first use and kept by the terrain;
    // null for none), and the custom property sheet applied to its draws (null for none).
    virtual Material* GetTerrainMaterial(int32_t terrainInstanceID)
    {
        (void)terrainInstanceID;
        return nullptr;
    }
    virtual Mesh* GetTerrainGIMesh(int32_t terrainInstanceID)
    {
        (void)terrainInstanceID;
        return nullptr;
    }
    virtual ShaderPropertySheet* GetTerrainCustomPropertySheet(int32_t terrainInstanceID)
    {
        (void)terrainInstanceID;
        return nullptr;
    }
    // The bounds of the terrain on the game object, relative to its position; false when
    // the game object carries no terrain.
    virtual bool GetTerrainBounds(int32_t gameObjectInstanceID, AABB& bounds)
    {
        (void)gameObjectInstanceID, (void)bounds;
        return false;
    }
    // A camera's cull: the terrains whose layer is in the culling mask and whose scene
    // mask matches are prepared for the camera (per-camera data kept by the manager) and
    // their record list returned, null for none. The tree renderers and the heightmap
    // patches of those records are then appended to a renderer list each (bounds and
    // nodes, index for index), which the camera culls with its own renderers.
    virtual TerrainCullRecords* ConnectNeighbors(int32_t cameraInstanceID, const CullingParameters& parameters)
    {
        (void)cameraInstanceID, (void)parameters;
        return nullptr;
    }
    virtual void AddTreeRenderers(TerrainCullRecords& records, dynamic_array<AABB>& bounds, dynamic_array<SceneNode>& nodes)
    {
        (void)records, (void)bounds, (void)nodes;
    }
    virtual void AddTerrainPatches(TerrainCullRecords& records, uint64_t sceneMask, dynamic_array<AABB>& bounds, dynamic_array<SceneNode>& nodes)
    {
        (void)records, (void)sceneMask, (void)bounds, (void)nodes;
    }
    // Puts the custom culler of each prepared terrain's trees, its tree LOD manager, into its slot of `slots`
    // (`slotCount` entries; slot 0 is the scene's LOD group manager).
    virtual void CollectTreeCustomCullers(TerrainCullRecords& records, LODManager** slots, int32_t slotCount)
    {
        (void)records, (void)slots, (void)slotCount;
    }
    // Once the camera's culling is done, before its render nodes are made: the visible
    // heightmap patches (the visible indices of renderer list 5) become the render nodes
    // the terrains add to the results.
    virtual void CollectVisiblePatches(TerrainCullRecords& records, CullResults& results) { (void)records, (void)results; }
    // The results that held the records are destroyed.
    virtual void ReleaseCullRecords(TerrainCullRecords* records) { (void)records; }
    // A light's shadow pass draws the heightmap patches named (visible indices of
    // renderer list 5): their render nodes are appended to the queue's node array; how
    // many were appended.
    virtual uint32_t AppendShadowCasterPatchNodes(TerrainCullRecords& records, const int32_t* patchIndices, int32_t count, RenderNodeQueue& queue)
    {
        (void)records, (void)patchIndices, (void)count, (void)queue;
        return 0;
    }

    // What the terrain collider reads of a terrain data asset (by instance ID). The
    // physics height field of its heightmap, made on first use and kept by the heightmap;
    // null when the asset is unknown or the field cannot be made.
    virtual PhysicsHeightField* GetPhysicsHeightField(int32_t terrainDataInstanceID)
    {
        (void)terrainDataInstanceID;
        return nullptr;
    }
    // The height of a loaded terrain data asset, placed at terrainPosition, below the point
    // (x and z of position; its y is where the caller stands), interpolated between the
    // heightmap samples. False when the asset is unknown or the point lies outside it.
    virtual bool GetInterpolatedHeight(int32_t terrainDataInstanceID, const Vector3f& terrainPosition, const Vector3f& position, float& height)
    {
        (void)terrainDataInstanceID, (void)terrainPosition, (void)position, (void)height;
        return false;
    }
    // The heightmap's scale (x, y, z) and its size in world units: scale x × (width − 1),
    // scale y, scale z × (height − 1). False when the asset is unknown.
    virtual bool GetHeightmapScaleAndSize(int32_t terrainDataInstanceID, Vector3f& scale, Vector3f& size)
    {
        (void)terrainDataInstanceID, (void)scale, (void)size;
        return false;
    }
    // Whether the terrain on the game object keeps its tree prototypes' own layers.
    virtual bool KeepsTreePrototypeLayers(int32_t gameObjectInstanceID)
    {
        (void)gameObjectInstanceID;
        return false;
    }
    // The prefab game object of every tree prototype, in order (0 for a missing prefab),
    // and every tree instance, in order.
    virtual void GetTreePrototypePrefabs(int32_t terrainDataInstanceID, dynamic_array<int32_t>& prefabInstanceIDs)
    {
        (void)terrainDataInstanceID, (void)prefabInstanceIDs;
    }
    virtual void GetTreeInstances(int32_t terrainDataInstanceID, dynamic_array<TerrainTreePlacement>& instances)
    {
        (void)terrainDataInstanceID, (void)instances;
    }
    // The terrain data's list of terrain colliders that use it: a collider joins when it
    // builds its shape and leaves when it drops it; the terrain sends its changes to them.
    virtual void AddTerrainColliderUser(int32_t terrainDataInstanceID, int32_t colliderInstanceID)
    {
        (void)terrainDataInstanceID, (void)colliderInstanceID;
    }
    virtual void RemoveTerrainColliderUser(int32_t terrainDataInstanceID, int32_t colliderInstanceID)
    {
        (void)terrainDataInstanceID, (void)colliderInstanceID;
    }
};

// What the terrain asks of the terrain collider module: give the game object's terrain
// collider a terrain data asset (by instance ID); nothing without a terrain collider.
class ITerrainPhysics
{
public:
    virtual ~ITerrainPhysics() = default;
    virtual void SetTerrainData(GameObject& gameObject, int32_t terrainDataInstanceID) { (void)gameObject, (void)terrainDataInstanceID; }
};

// The engine's interface of the live head-mounted-display device. Its operations are
// listed once in VRDeviceOperations.h; each answers what a process without a device gets
// until a device overrides it. The operations below the list are what culling, cameras,
// the GLES surfaces and the shell's display link ask: for a camera rendering in stereo,
// the view and projection matrices that cover both eyes and the stereo value that goes
// with them (false, nothing written, when the device has none for the camera), and a
// frame rate when the engine requests none.
class IVRDevice
{
public:
    virtual ~IVRDevice() = default;
#define NUVRO_VR_DECLARE_OPERATION(entry, Return, Name, Qualifier, NoDevice, Parameters, Arguments) \
    virtual Return Name Parameters Qualifier { return NoDevice; }
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-parameter"
    NUVRO_VR_DEVICE_OPERATIONS(NUVRO_VR_DECLARE_OPERATION)
#pragma GCC diagnostic pop
#undef NUVRO_VR_DECLARE_OPERATION

    virtual bool GetCullingMatrices(const Camera& camera, Matrix4x4f& view, Matrix4x4f& projection, float& stereoValue)
    {
        (void)camera; (void)view; (void)projection; (void)stereoValue;
        return false;
    }
    // The camera's stereo geometry: whether the device runs, the cameras it renders
    // (target eye not 0), each eye's view and projection (eye 0 left, 1 right; false
    // leaves out as it was) and the eye separation when the device reports one.
    virtual void AddCamera(Camera& camera) { (void)camera; }
    virtual void RemoveCamera(Camera& camera) { (void)camera; }
    virtual bool GetEyeViewMatrix(const Camera& camera, int eye, Matrix4x4f& out)
    {
        (void)camera; (void)eye; (void)out;
        return false;
    }
    virtual bool GetEyeProjectionMatrix(const Camera& camera, int eye, Matrix4x4f& out)
    {
        (void)camera; (void)eye; (void)out;
        return false;
    }
    virtual bool GetStereoSeparation(float& separation) const
    {
        (void)separation;
        return false;
    }
    // The size of the textures the device renders each eye into; false when it has none.
    virtual bool GetEyeTextureSize(int& width, int& height) const
    {
        (void)width; (void)height;
        return false;
    }
    // True when the device wants shadow maps rendered with plain 16-bit depth.
    virtual bool WantsPlainShadowMapDepth() const { return false; }
    // True when the device paces frames itself; false lets the display link follow the
    // device's refresh rate.
    virtual bool HasOwnFrameRate() const { return false; }
    // Render surfaces whose texture the VR device owns (surface flag 0x400): it may make
    // the GL texture itself, handing back the GL name the surface then uses (another name
    // than the one given replaces it), and release it again; false leaves the texture to
    // the graphics device.
    virtual bool CreateSurfaceTexture(unsigned int& glTextureName, RenderSurfaceBase& surface)
    {
        (void)glTextureName; (void)surface;
        return false;
    }
    virtual bool ReleaseSurfaceTexture(RenderSurfaceBase& surface)
    {
        (void)surface;
        return false;
    }
};

// What the camera's event raycast asks of the 3D physics module: the game object of the
// closest hit along a ray with a normalised direction within the distance, against the
// layers of the mask, in the physics scene of the given game object; null for no hit.
// Four particles side by side (structure of arrays) for the world collision of a step:
// lanes whose index is not below the particle count are left out.
struct ParticleCollisionGroup
{
    int32_t index[4];
    float startX[4], startY[4], startZ[4];
    float endX[4], endY[4], endZ[4];
    float radius[4];
};
static_assert(sizeof(ParticleCollisionGroup) == 128, "four lanes of the collision group");

// The same for trigger tests, every lane tested, with a result per lane (1 touching).
struct ParticleTriggerGroup
{
    ParticleCollisionGroup lanes;
    int32_t result[4];
};
static_assert(sizeof(ParticleTriggerGroup) == 144, "four lanes of the trigger group");

struct ParticleCollisionParameters
{
    int32_t layerMask = -1;
    int32_t maxCandidates = 0;
    float colliderForce = 0.0f;
    bool includeDynamic = false;
    bool multiplyBySize = false;
    bool multiplyBySpeed = false;
    bool multiplyByAngle = false;
};

struct ParticleCollisionRecord
{
    int32_t particleIndex = 0;
    Vector3f origin{0, 0, 0};
    Vector3f direction{0, 0, 0};
    Vector3f normal{0, 0, 0};
    Vector3f point{0, 0, 0};
    int32_t colliderInstanceID = 0;
    // The collider's attached body, else the collider itself.
    int32_t bodyInstanceID = 0;
};
static_assert(sizeof(ParticleCollisionRecord) == 60, "the particle collision record");

// A force a particle gives the 3D body it hits, at the point it acts at.
struct ParticleForceRecord3D
{
    Vector3f force{0, 0, 0};
    Vector3f point{0, 0, 0};
    Rigidbody* body = nullptr;
};

class IRaycast
{
public:
    virtual ~IRaycast() = default;
    // The particles' sweeps of a step (the step record's first float is its length) against
    // the colliders of the scene: the nearest collision per particle, and the forces on the
    // bodies hit.
    virtual void CollideParticleBatch(int32_t sceneHandle, const float* stepRecord, const ParticleCollisionGroup* groups, int32_t particleCount,
                                      const ParticleCollisionParameters& parameters, dynamic_array<ParticleCollisionRecord>& collisions,
                                      dynamic_array<ParticleForceRecord3D>& forces)
    {
        (void)sceneHandle, (void)stepRecord, (void)groups, (void)particleCount, (void)parameters, (void)collisions, (void)forces;
    }
    virtual void ApplyCollisionForces(const dynamic_array<ParticleForceRecord3D>& forces) { (void)forces; }
    // Per lane of every group: 1 when its sweep touches one of the colliders, else 0.
    virtual void OverlapParticleBatch(ParticleTriggerGroup* groups, int32_t groupCount, Collider* const* colliders, int32_t colliderCount)
    {
        (void)groups, (void)groupCount, (void)colliders, (void)colliderCount;
    }
    virtual GameObject* RaycastClosest(const GameObject& sceneOf, const Ray& ray, float distance, uint32_t layerMask)
    {
        (void)sceneOf, (void)ray, (void)distance, (void)layerMask;
        return nullptr;
    }
};

class Object;

// What other subsystems ask of the asset-bundle module (Modules/AssetBundle). A module
// that does not implement an operation answers nothing.
class IAssetBundle
{
public:
    virtual ~IAssetBundle() = default;
    // The path prefix of files inside archives.
    virtual const char* GetArchivePathPrefix() { return ""; }
    // The scene's path and the archive paths of its data and shared-assets files, when a
    // bundle holds a scene of that name or path.
    virtual bool GetSceneFilePaths(const char* sceneNameOrPath, core::string& scenePath, core::string& sceneFilePath, core::string& sharedAssetsFilePath)
    {
        (void)sceneNameOrPath, (void)scenePath, (void)sceneFilePath, (void)sharedAssetsFilePath;
        return false;
    }
    // Adds to the instance IDs the objects the named bundles load with them, in load order.
    virtual void CollectPreloadDependencies(const dynamic_array<core::string>& bundleNames, dynamic_array<int32_t>& instanceIDs, int option)
    {
        (void)bundleNames, (void)instanceIDs, (void)option;
    }
    // The objects bundles keep loaded, ascending and without duplicates; the unused-asset
    // collection keeps them.
    virtual void CollectRootedObjects(dynamic_array<int32_t>& instanceIDs) = 0;
    // True for the bundle type: the unused-asset collection leaves such objects alone.
    virtual bool IsAssetBundleType(const TypeRecord* type) = 0;
    // The preload slices of the bundle's assets of that name.
    virtual bool GetAssetPreloadData(Object* bundle, const char* assetName, dynamic_array<int32_t>& instanceIDs)
    {
        (void)bundle, (void)assetName, (void)instanceIDs;
        return false;
    }
};

// The engine-wide analytics service. Each call answers 0 when the event was taken, 2 when
// it is not registered or nothing is sent, 3 for too many items, 4 for a name or hourly
// count over its limit, 5 when the hourly limit is reached, 6 for unusable data.
class IAnalytics
{
public:
    virtual ~IAnalytics() = default;
    virtual int SendApiUsage(core::string_ref apiName) = 0;
    // A parameter event of the name whose parameters (a JSON object) are copied.
    virtual int SendEventWithParams(core::string_ref name, const rapidjson::Value& parameters, uint32_t version, core::string_ref prefix) = 0;
    // Version 1 without a prefix: the engine's own subsystems' events.
    virtual int SendEventWithParamsV1(core::string_ref name, const rapidjson::Value& parameters) = 0;
    virtual int RegisterEventLimits(core::string_ref name, uint32_t perHour, uint32_t items, core::string_ref vendorKey, uint32_t version,
                                    core::string_ref prefix) = 0;
    // An event handed with its module's own record (AnalyticsForward); the analytics module
    // turns the record into the event's parameters.
    virtual int ForwardEvent(const char* eventName, const void* parameters) = 0;
};

IPhysics* GetPhysicsModuleInterface();
void SetIPhysics(IPhysics* module);
IPhysics2D* GetPhysicsManager2D();
void SetIPhysics2D(IPhysics2D* module);
IRaycast* GetRaycastInterface();
void SetIRaycast(IRaycast* module);
IVehicles* GetVehiclesManager();
void SetIVehicles(IVehicles* module);
ICloth* GetICloth();
void SetICloth(ICloth* module);
ITerrainPhysics* GetITerrainPhysics();
void SetITerrainPhysics(ITerrainPhysics* module);
IAnimation* GetAnimationInterface();
void SetIAnimation(IAnimation* module);
IAnimationStateNetworkProvider* GetIAnimationStateNetworkProvider();
void SetIAnimationStateNetworkProvider(IAnimationStateNetworkProvider* module);
IParticleSystem* GetIParticleSystem();
void SetIParticleSystem(IParticleSystem* module);
ITerrainManager* GetITerrainManager();
void SetITerrainManager(ITerrainManager* module);
IWind* GetWindManager();
void SetIWind(IWind* module);
TextRendering::ITextRendering* GetITextRendering();
void SetITextRendering(TextRendering::ITextRendering* module);
IIMGUI* GetIIMGUI();
void SetIIMGUI(IIMGUI* module);
IUmbra* GetIUmbra();
void SetIUmbra(IUmbra* module);
ICaptureScreenshot* GetICaptureScreenshot();
void SetICaptureScreenshot(ICaptureScreenshot* module);
IAudio* GetIAudio();
void SetIAudio(IAudio* module);
class IInput;  // Runtime/Interfaces/InputModuleInterface.h
IInput* GetIInput();
void SetIInput(IInput* module);
IAssetBundle* GetIAssetBundle();
void SetIAssetBundle(IAssetBundle* module);
IEnlighten* GetIEnlighten();
void SetIEnlighten(IEnlighten* module);
IVRDevice* GetIVRDevice();
void SetIVRDevice(IVRDevice* module);
void SetIAnalytics(IAnalytics* module);
// The registered analytics implementation's answer, 0 when none is registered.
int AnalyticsForward(const char* eventName, const void* parameters);
// Written by their modules, read nowhere in the engine core.
void SetINetwork(INetwork* module);
void SetIUISystem(IUISystem* module);
void SetIVideo(IVideo* module);

// The render manager (cameras and render callbacks): null until the graphics start-up
// creates it.
class RenderManager;
RenderManager* GetRenderManager();
void SetRenderManager(RenderManager* manager);
