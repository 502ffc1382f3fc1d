/*
 * Holds the project-wide 2D physics settings: it serializes them, forces them into usable ranges
 * and passes them on to the simulation. Loading clamps the values first, then gives gravity to the
 * physics manager and copies the solver values into one shared tuning structure, with angles
 * converted from degrees to radians. Resetting to defaults refreshes that structure too. The layer
 * matrix stays in the settings object, where each layer has a word whose set bits name the layers
 * it collides with.
 */
#include "Modules/Physics2D/Public/Physics2DSettings.h"

#include <algorithm>

#include "Modules/Physics2D/Box2D/Box2DAdapter.h"
#include "Modules/Physics2D/Physics2DHelpers.h"
#include "Modules/Physics2D/Public/PhysicsManager2D.h"
#include "Modules/Physics2D/Public/PhysicsMaterial2D.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/SerializedValues/ValueTypeTransfers.h"
#include "Runtime/Serialization/FieldTransfer.h"
#include "Runtime/Utilities/Word.h"

TypeRecord Physics2DSettings::s_Type;

namespace
{
constexpr uint32_t kAllLayers = 0xFFFFFFFFu;

// Brings a stored count into 1 to 1000000, so 0 and negative numbers become 1.
int32_t ClampJobCount(int32_t count)
{
    return std::clamp(count, int32_t(1), int32_t(1000000));
}

} // namespace

// Writes and reads through the same list, so the order here is the layout of the data. The record
// name is fixed inside, which is why the caller passes only the fields object.
template<typename Fields>
void PhysicsJobOptions2D::TransferFields(Fields& fields)
{
    fields.Record("m_JobOptions", "PhysicsJobOptions2D", this, [&] {
        fields.Version(kVersion);
        fields.Basic("useMultithreading", useMultithreading);
        fields.Basic("useConsistencySorting", useConsistencySorting);
        // Pads after the two flags so that the integers that follow start aligned; moving or
        // removing it shifts the layout of everything after it.
        fields.Align();
        fields.Basic("m_InterpolationPosesPerJob", m_InterpolationPosesPerJob);
        fields.Basic("m_NewContactsPerJob", m_NewContactsPerJob);
        fields.Basic("m_CollideContactsPerJob", m_CollideContactsPerJob);
        fields.Basic("m_ClearFlagsPerJob", m_ClearFlagsPerJob);
        fields.Basic("m_ClearBodyForcesPerJob", m_ClearBodyForcesPerJob);
        fields.Basic("m_SyncDiscreteFixturesPerJob", m_SyncDiscreteFixturesPerJob);
        fields.Basic("m_SyncContinuousFixturesPerJob", m_SyncContinuousFixturesPerJob);
        fields.Basic("m_FindNearestContactsPerJob", m_FindNearestContactsPerJob);
        fields.Basic("m_UpdateTriggerContactsPerJob", m_UpdateTriggerContactsPerJob);
        fields.Basic("m_IslandSolverCostThreshold", m_IslandSolverCostThreshold);
        fields.Basic("m_IslandSolverBodyCostScale", m_IslandSolverBodyCostScale);
        fields.Basic("m_IslandSolverContactCostScale", m_IslandSolverContactCostScale);
        fields.Basic("m_IslandSolverJointCostScale", m_IslandSolverJointCostScale);
        fields.Basic("m_IslandSolverBodiesPerJob", m_IslandSolverBodiesPerJob);
        fields.Basic("m_IslandSolverContactsPerJob", m_IslandSolverContactsPerJob);
    });
}

// Works on a table of pointers so that one loop covers every count. A new count has to be added
// here and in TransferFields, and kCountFields has to match: a size larger than the list would
// leave null pointers for the loop to dereference.
void PhysicsJobOptions2D::Clamp()
{
    int32_t* counts[kCountFields] = {
        &m_InterpolationPosesPerJob,     &m_NewContactsPerJob,         &m_CollideContactsPerJob,        &m_ClearFlagsPerJob,
        &m_ClearBodyForcesPerJob,        &m_SyncDiscreteFixturesPerJob, &m_SyncContinuousFixturesPerJob, &m_FindNearestContactsPerJob,
        &m_UpdateTriggerContactsPerJob,  &m_IslandSolverCostThreshold, &m_IslandSolverBodyCostScale,     &m_IslandSolverContactCostScale,
        &m_IslandSolverJointCostScale,   &m_IslandSolverBodiesPerJob,  &m_IslandSolverContactsPerJob,
    };
    for (int32_t* count : counts)
        *count = ClampJobCount(*count);
}

Physics2DSettings::Physics2DSettings(MemLabelId label, int creationMode)
    : GlobalGameManager(label, creationMode), m_LayerCollisionMatrix(kMemPhysics2D)
{
    // A definite starting value matters here, because TransferFields changes the field by itself
    // only for old data.
    m_AutoSyncTransforms = false;
}

template<typename Fields>
void Physics2DSettings::TransferFields(Fields& fields)
{
    fields.Version(kVersion);
    fields.Value("m_Gravity", m_Gravity);
    fields.Reference("m_DefaultMaterial", m_DefaultMaterial, "PhysicsMaterial2D");
    fields.Basic("m_VelocityIterations", m_VelocityIterations);
    fields.Basic("m_PositionIterations", m_PositionIterations);
    fields.Basic("m_VelocityThreshold", m_VelocityThreshold);
    fields.Basic("m_MaxLinearCorrection", m_MaxLinearCorrection);
    fields.Basic("m_MaxAngularCorrection", m_MaxAngularCorrection);
    fields.Basic("m_MaxTranslationSpeed", m_MaxTranslationSpeed);
    fields.Basic("m_MaxRotationSpeed", m_MaxRotationSpeed);
    fields.Basic("m_BaumgarteScale", m_BaumgarteScale);
    fields.Basic("m_BaumgarteTimeOfImpactScale", m_BaumgarteTimeOfImpactScale);
    fields.Basic("m_TimeToSleep", m_TimeToSleep);
    fields.Basic("m_LinearSleepTolerance", m_LinearSleepTolerance);
    fields.Basic("m_AngularSleepTolerance", m_AngularSleepTolerance);
    fields.Basic("m_DefaultContactOffset", m_DefaultContactOffset);
    // Nested as a record of its own in the middle of the settings; the Align after it is part of
    // the layout too.
    m_JobOptions.TransferFields(fields);
    fields.Align();
    fields.Basic("m_AutoSimulation", m_AutoSimulation);
    fields.Basic("m_QueriesHitTriggers", m_QueriesHitTriggers);
    fields.Basic("m_QueriesStartInColliders", m_QueriesStartInColliders);
    fields.Basic("m_CallbacksOnDisable", m_CallbacksOnDisable);
    fields.Basic("m_ReuseCollisionCallbacks", m_ReuseCollisionCallbacks);
    // Compiled only for transfers that check the stored layout, the ones that can ask for the
    // stored version. Data of version 3 or lower starts with true, and the assignment has to stand
    // before the field's own transfer so that a stored value still wins.
    if constexpr (Fields::kChecked)
    {
        // Data from before the field synchronised automatically.
        if (fields.GetTransfer().IsStoredVersionAtMost(3))
            m_AutoSyncTransforms = true;
    }
    fields.Basic("m_AutoSyncTransforms", m_AutoSyncTransforms);
    fields.Align();
    TransferBasicArray(fields, "m_LayerCollisionMatrix", m_LayerCollisionMatrix);
    fields.Align();
}

NUVRO_DEFINE_FIELD_TRANSFERS(Physics2DSettings)

void Physics2DSettings::OnLoaded(int loadMode)
{
    Super::OnLoaded(loadMode);
    // Must come before the values are handed out: the solver tuning below is copied from the
    // fields as they are, so unclamped data would reach the solver.
    CheckConsistency();
    // The settings can load while no manager exists. Gravity is the one value given to the manager
    // directly; the solver values go through the shared tuning.
    if (PhysicsManager2D* manager = PhysicsManager2D::Get())
        manager->SetGravity(m_Gravity);
    ApplySolverTuning();
}

void Physics2DSettings::CheckConsistency()
{
    Super::CheckConsistency();
    m_JobOptions.Clamp();
    // At least one iteration of each kind; there is no upper limit.
    m_VelocityIterations = std::max(m_VelocityIterations, int32_t(1));
    m_PositionIterations = std::max(m_PositionIterations, int32_t(1));
    // Ten values share one range, and its lower end is above zero: a stored 0 becomes 0.0001.
    // Gravity is not among them and may take any value.
    float* limits[] = {&m_VelocityThreshold,          &m_MaxLinearCorrection, &m_MaxAngularCorrection,  &m_MaxTranslationSpeed,
                       &m_MaxRotationSpeed,           &m_BaumgarteScale,      &m_BaumgarteTimeOfImpactScale, &m_TimeToSleep,
                       &m_LinearSleepTolerance,       &m_AngularSleepTolerance};
    for (float* limit : limits)
        *limit = ClampNotNaN(*limit, 0.0001f, 1000000.0f);
    // Kept apart from the list above because its upper limit is 1 instead of 1000000.
    m_DefaultContactOffset = ClampNotNaN(m_DefaultContactOffset, 0.0001f, 1.0f);
    // The contact filter reads any word up to 31: a short stored matrix lets every layer
    // pair collide in the words it lacks.
    while (m_LayerCollisionMatrix.size() < size_t(kLayerCount))
        m_LayerCollisionMatrix.push_back(kAllLayers);
}

// Sets the members directly, with angles in degrees as they are stored.
void Physics2DSettings::ResetToDefaults()
{
    Super::ResetToDefaults();
    m_DefaultMaterial = PPtr<PhysicsMaterial2D>();
    m_Gravity = Vector2f(0, -9.81f);
    m_VelocityIterations = 8;
    m_PositionIterations = 3;
    m_VelocityThreshold = 1.0f;
    m_MaxLinearCorrection = 0.2f;
    m_MaxAngularCorrection = 8.0f;
    m_MaxTranslationSpeed = 100.0f;
    m_MaxRotationSpeed = 360.0f;
    m_DefaultContactOffset = 0.01f;
    m_BaumgarteScale = 0.2f;
    m_BaumgarteTimeOfImpactScale = 0.75f;
    m_TimeToSleep = 0.5f;
    m_LinearSleepTolerance = 0.01f;
    m_AngularSleepTolerance = 2.0f;
    m_QueriesHitTriggers = true;
    m_QueriesStartInColliders = true;
    m_CallbacksOnDisable = true;
    m_ReuseCollisionCallbacks = false;
    m_AutoSyncTransforms = false;
    m_AutoSimulation = true;
    m_JobOptions = PhysicsJobOptions2D();
    // Needs the solver fields above to be set already. The layer matrix may follow, since the
    // tuning does not include it.
    ApplySolverTuning();
    m_LayerCollisionMatrix.assign(size_t(kLayerCount), kAllLayers);
}

// The matrix stores which layers collide, so the answer is the inverted bit. If the word of layer
// 3 is 0xFFFFFFDF, layer 5 tests 1 << 5 = 0x20, finds it clear, and the pair is ignored. Only the
// word of layer1 is read, so both argument orders agree only while the matrix is symmetric.
bool Physics2DSettings::GetIgnoreLayerCollision(int layer1, int layer2) const
{
    // Guards the array index and the shift, which is undefined for 32 or more. A bad layer logs an
    // error and counts as not ignored.
    if (layer1 < 0 || layer1 >= kLayerCount || layer2 < 0 || layer2 >= kLayerCount)
    {
        ErrorString(FormatString("Failed GetIgnoreLayerCollision : layer numbers must be between 0 and %d", kLayerCount - 1).c_str());
        return false;
    }
    // A matrix can be short until CheckConsistency has filled it; an absent word then means that
    // everything collides.
    const uint32_t word = size_t(layer1) < m_LayerCollisionMatrix.size() ? m_LayerCollisionMatrix[layer1] : kAllLayers;
    return (word & (1u << layer2)) == 0;
}

// Overwrites the shared tuning, so it has to run again after any of these fields changes. The
// settings keep degrees and the solver gets radians: 8 degrees become about 0.1396.
void Physics2DSettings::ApplySolverTuning() const
{
    Physics2DSolverTuning& tuning = GetPhysics2DSolverTuning();
    tuning.defaultContactOffset = m_DefaultContactOffset;
    tuning.velocityThreshold = m_VelocityThreshold;
    tuning.maxLinearCorrection = m_MaxLinearCorrection;
    tuning.maxAngularCorrection = m_MaxAngularCorrection * kPhysics2DDegreesToRadians;
    tuning.maxTranslationSpeed = m_MaxTranslationSpeed;
    tuning.maxTranslationSpeedSquared = m_MaxTranslationSpeed * m_MaxTranslationSpeed;
    tuning.maxRotationSpeed = m_MaxRotationSpeed * kPhysics2DDegreesToRadians;
    // Squares the converted value, not the field: 360 degrees give about 6.283 radians, and 39.48
    // is stored.
    tuning.maxRotationSpeedSquared = tuning.maxRotationSpeed * tuning.maxRotationSpeed;
    tuning.baumgarteScale = m_BaumgarteScale;
    tuning.baumgarteTimeOfImpactScale = m_BaumgarteTimeOfImpactScale;
    tuning.timeToSleep = m_TimeToSleep;
    tuning.linearSleepTolerance = m_LinearSleepTolerance;
    tuning.angularSleepTolerance = m_AngularSleepTolerance * kPhysics2DDegreesToRadians;
}

// Returns null when the context has no such manager or holds an object of another type there, so
// callers have to test the result.
Physics2DSettings* GetPhysics2DSettings()
{
    Object* manager = GetManagerFromContext(kPhysics2DSettings);
    return manager != nullptr && manager->Is<Physics2DSettings>() ? static_cast<Physics2DSettings*>(manager) : nullptr;
}
