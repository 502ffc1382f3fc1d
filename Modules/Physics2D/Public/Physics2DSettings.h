#pragma once
// Physics2DSettings: the project-wide 2D physics settings in manager slot 14. Loading
// clamps the values, pushes the gravity into every 2D physics scene and copies the tuning
// values into the solver's process-wide block; everything else is read where it is used.
//
// Stored form (version 4), after the GlobalGameManager part: m_Gravity (Vector2f),
// m_DefaultMaterial (PPtr), m_VelocityIterations, m_PositionIterations (int32), ten
// solver floats, m_DefaultContactOffset (float), m_JobOptions (version 2: two bools,
// align, fifteen int32 counts), align, six bools, align, m_LayerCollisionMatrix (count,
// then that many uint32 words), align.

#include <cstdint>

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Utilities/dynamic_array.h"

class PhysicsMaterial2D;

struct PhysicsJobOptions2D
{
    static constexpr int kVersion = 2;
    static constexpr int kCountFields = 15;

    bool useMultithreading = false;
    bool useConsistencySorting = false;
    int32_t m_InterpolationPosesPerJob = 100;
    int32_t m_NewContactsPerJob = 30;
    int32_t m_CollideContactsPerJob = 100;
    int32_t m_ClearFlagsPerJob = 200;
    int32_t m_ClearBodyForcesPerJob = 200;
    int32_t m_SyncDiscreteFixturesPerJob = 50;
    int32_t m_SyncContinuousFixturesPerJob = 50;
    int32_t m_FindNearestContactsPerJob = 100;
    int32_t m_UpdateTriggerContactsPerJob = 100;
    int32_t m_IslandSolverCostThreshold = 100;
    int32_t m_IslandSolverBodyCostScale = 1;
    int32_t m_IslandSolverContactCostScale = 10;
    int32_t m_IslandSolverJointCostScale = 10;
    int32_t m_IslandSolverBodiesPerJob = 50;
    int32_t m_IslandSolverContactsPerJob = 50;

    template<typename Fields>
    void TransferFields(Fields& fields);
    void Clamp();
};

class Physics2DSettings : public GlobalGameManager
{
public:
    typedef GlobalGameManager Super;
    static constexpr int kVersion = 4;
    static constexpr int kLayerCount = 32;

    Physics2DSettings(MemLabelId label, int creationMode);
    const TypeRecord* GetTypeInfo() const override { return GetTypeStatic(); }
    static TypeRecord s_Type;
    static const TypeRecord* GetTypeStatic() { return &s_Type; }

    NUVRO_DECLARE_FIELD_TRANSFERS;
    void OnLoaded(int loadMode) override;
    void CheckConsistency() override;
    void ResetToDefaults() override;

    bool GetIgnoreLayerCollision(int layer1, int layer2) const;
    void SetAutoSyncTransforms(bool sync) { m_AutoSyncTransforms = sync; }
    void ApplySolverTuning() const;

    PPtr<PhysicsMaterial2D> m_DefaultMaterial;
    Vector2f m_Gravity{0, -9.81f};
    int32_t m_VelocityIterations = 8;
    int32_t m_PositionIterations = 3;
    float m_VelocityThreshold = 1.0f;
    float m_MaxLinearCorrection = 0.2f;
    float m_MaxAngularCorrection = 8.0f;
    float m_MaxTranslationSpeed = 100.0f;
    float m_MaxRotationSpeed = 360.0f;
    float m_DefaultContactOffset = 0.01f;
    float m_BaumgarteScale = 0.2f;
    float m_BaumgarteTimeOfImpactScale = 0.75f;
    float m_TimeToSleep = 0.5f;
    float m_LinearSleepTolerance = 0.01f;
    float m_AngularSleepTolerance = 2.0f;
    bool m_QueriesHitTriggers = true;
    bool m_QueriesStartInColliders = true;
    bool m_CallbacksOnDisable = true;
    bool m_ReuseCollisionCallbacks = false;
    bool m_AutoSyncTransforms = false;
    bool m_AutoSimulation = true;
    PhysicsJobOptions2D m_JobOptions;
    dynamic_array<uint32_t> m_LayerCollisionMatrix;
};

// The object in manager slot 14; null before the global managers are loaded.
Physics2DSettings* GetPhysics2DSettings();
