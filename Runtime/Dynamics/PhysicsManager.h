#pragma once
// PhysicsManager: the project-wide 3D physics settings in manager slot 9. It applies them
// to the kit, answers the layer-collision questions of the pair filter and owns the list
// of collider messages logged at the next step.
//
// Stored form (version 10), after the GlobalGameManager part: m_Gravity (Vector3f),
// m_DefaultMaterial (PPtr), m_BounceThreshold, m_SleepThreshold, m_DefaultContactOffset
// (float), m_DefaultSolverIterations, m_DefaultSolverVelocityIterations (int32), three
// bools, align, two floats, m_ContactsGeneration (int32), align, m_LayerCollisionMatrix
// (count, then that many uint32 words), align, three bools, m_ClothInterCollisionSettingsToggle,
// align, m_ContactPairsMode, m_BroadphaseType (int32), m_WorldBounds (six floats),
// m_WorldSubdivisions, m_FrictionType (int32), two bools.

#include <cstdint>

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/ListNode.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Concurrency/JobQueue.h"
#include "Runtime/Dynamics/PhysicsQuery.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Utilities/CoreString.h"
#include "Runtime/Utilities/dynamic_array.h"

class PhysicMaterial;
namespace PhysicsKit
{
class Cooking;
struct FilterData;
class Material;
} // namespace PhysicsKit

// A message about a collider, logged once at the next simulation step.
struct DeferredColliderMessage
{
    core::string text;
    int32_t colliderInstanceID = 0;
    // Hierarchy path and, for a mesh collider, the mesh's name, as the message shows them.
    core::string hierarchyPath;
    core::string meshName;
    bool isMeshCollider = false;
    bool warning = false;
    ListNode<DeferredColliderMessage> node{this};
};

class PhysicsManager : public GlobalGameManager
{
public:
    typedef GlobalGameManager Super;
    static constexpr int kVersion = 10;
    static constexpr int kLayerCount = 32;

    PhysicsManager(MemLabelId label, int creationMode);
    ~PhysicsManager() override;
    const TypeRecord* GetTypeInfo() const override { return GetTypeStatic(); }
    static TypeRecord s_Type;
    static const TypeRecord* GetTypeStatic() { return &s_Type; }

    NUVRO_DECLARE_FIELD_TRANSFERS;
    void CleanupBeforeDestroy() override;
    void OnLoaded(int loadMode) override;
    void ResetToDefaults() override;

    // The physics scenes, by handle.
    virtual int32_t CreatePhysicsScene();
    virtual void DestroyPhysicsScene(int32_t handle);
    virtual bool IsDefaultPhysicsScene(int32_t handle) const;
    virtual int32_t GetDefaultPhysicsScene() const;

    void SetDefaultContactOffset(float value);
    float GetDefaultContactOffset() const { return m_DefaultContactOffset; }
    void SetSleepThreshold(float value);
    void SetDefaultSolverIterations(int32_t count);
    void SetDefaultSolverVelocityIterations(int32_t count);
    void SetClothInterCollisionDistance(float value);
    void SetClothInterCollisionStiffness(float value);

    void IgnoreLayerCollision(int layer1, int layer2, bool ignore);
    bool GetIgnoreLayerCollision(int layer1, int layer2) const;
    // Whether the colliders named by two simulation filter records ignore each other.
    bool GetIgnoreCollision(const PhysicsKit::FilterData& first, const PhysicsKit::FilterData& second) const;
    void UpdateDefaultMaterial();
    PhysicMaterial* GetDefaultMaterial() const { return m_DefaultMaterialObject; }
    // The kit material of shapes without a PhysicMaterial: the kit's first material.
    static PhysicsKit::Material* GetDefaultKitMaterial();

    void CompleteOutstandingJobs();
    dynamic_array<JobFence>& GetOutstandingJobs() { return m_OutstandingJobs; }
    void SyncTransformsIfAuto();

    void AddDeferredMessage(DeferredColliderMessage& message) { m_DeferredMessages.push_back(message.node); }
    // Logs every deferred message once and empties the list.
    void FlushDeferredMessages();

    bool GetReportKitErrors() const { return m_ReportKitErrors; }
    void SetReportKitErrors(bool report) { m_ReportKitErrors = report; }
    bool IsInterpolationActive() const { return m_InterpolationActive; }
    // The scene queries of every physics scene.
    PhysicsQuery& GetPhysicsQuery() { return m_PhysicsQuery; }

    Vector3f m_Gravity{0.0f, -9.81f, 0.0f};
    PPtr<PhysicMaterial> m_DefaultMaterial;
    float m_BounceThreshold = 2.0f;
    float m_SleepThreshold = 0.005f;
    float m_DefaultContactOffset = 0.01f;
    int32_t m_DefaultSolverIterations = 6;
    int32_t m_DefaultSolverVelocityIterations = 1;
    bool m_QueriesHitBackfaces = false;
    bool m_QueriesHitTriggers = true;
    bool m_EnableAdaptiveForce = false;
    float m_ClothInterCollisionDistance = 0.0f;
    float m_ClothInterCollisionStiffness = 0.0f;
    int32_t m_ContactsGeneration = 1;
    dynamic_array<uint32_t> m_LayerCollisionMatrix;
    bool m_AutoSimulation = true;
    bool m_AutoSyncTransforms = false;
    bool m_ReuseCollisionCallbacks = false;
    bool m_ClothInterCollisionSettingsToggle = false;
    int32_t m_ContactPairsMode = 0;
    int32_t m_BroadphaseType = 0;
    Vector3f m_WorldBoundsCenter{0.0f, 0.0f, 0.0f};
    Vector3f m_WorldBoundsExtent{250.0f, 250.0f, 250.0f};
    int32_t m_WorldSubdivisions = 8;
    int32_t m_FrictionType = 0;
    bool m_EnableEnhancedDeterminism = false;
    bool m_EnableUnifiedHeightmaps = true;

private:
    void SetDefaults();

    PhysicMaterial* m_DefaultMaterialObject = nullptr;
    List<DeferredColliderMessage> m_DeferredMessages;
    dynamic_array<JobFence> m_OutstandingJobs;
    // A cooking object of the manager's own, at the fast cooker's parameters.
    PhysicsKit::Cooking* m_FastCooker = nullptr;
    bool m_ReportKitErrors = true;
    bool m_InterpolationActive = false;
    PhysicsQuery m_PhysicsQuery;
};

// The object in manager slot 9; null before the global managers are loaded.
PhysicsManager* GetPhysicsManagerPtr();
// The same, where the managers are known to be loaded.
PhysicsManager& GetPhysicsManager();
// The details that messages about a mesh add after the hierarchy path's: the mesh's asset
// path and name, joined to what is there.
core::string AppendMeshDetails(const core::string& details, const char* meshName);

// Waits for a running simulation step, so that the kit scene may change.
inline void CompletePhysicsJobs()
{
    if (PhysicsManager* manager = GetPhysicsManagerPtr())
        manager->CompleteOutstandingJobs();
}

inline void SyncIfAuto()
{
    if (PhysicsManager* manager = GetPhysicsManagerPtr())
        manager->SyncTransformsIfAuto();
}
