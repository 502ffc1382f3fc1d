/*
 * Holds the project-wide physics settings and carries them to the kit. Values start from
 * SetDefaults, are read or written by TransferFields, and OnLoaded then pushes gravity, bounce
 * threshold, cloth values and the default material to the running scenes and modules. Many setters
 * refuse to act while the kit is down. The layer matrix and the colliders' own ignore lists answer
 * which pairs collide, and changes to the matrix make the kit filter existing pairs again. Jobs
 * still using physics data are waited for through a list of fences, and collider messages are
 * queued and logged later.
 */
#include "Runtime/Dynamics/PhysicsManager.h"

#include <algorithm>

#include "Runtime/Dynamics/Collider.h"
#include "Runtime/Dynamics/MeshCooking.h"
#include "Runtime/Dynamics/PhysicMaterial.h"
#include "Runtime/Dynamics/PhysicsKitGlue.h"
#include "Runtime/Dynamics/PhysicsScene.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/Logging/DebugAssert.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/SerializedValues/ValueTypeTransfers.h"
#include "Runtime/Serialization/FieldTransfer.h"
#include "Runtime/Utilities/StringUtilities.h"
#include "Runtime/Utilities/Word.h"

TypeRecord PhysicsManager::s_Type;

namespace
{
// One bit for each layer: a matrix word with all bits set collides with every layer.
constexpr uint32_t kAllLayers = 0xFFFFFFFFu;
constexpr uint32_t kHiddenInEditorFlag = 0x800000u;

// Solver iteration counts are held to 1 to 255: 0 becomes 1 and 300 becomes 255.
int32_t ClampIterations(int32_t count)
{
    return std::clamp(count, int32_t(1), int32_t(255));
}

void LogLayerError()
{
    ErrorString(FormatString("layer numbers must be between 0 and %d", PhysicsManager::kLayerCount - 1).c_str());
}
} // namespace

// Defaults come first, so that the material update finds an empty reference and gives the kit's
// first material the built-in values. The manager can also be made without the kit; it then has
// its settings but no fast cooker.
PhysicsManager::PhysicsManager(MemLabelId label, int creationMode)
    : GlobalGameManager(label, creationMode), m_LayerCollisionMatrix(kMemPhysics), m_OutstandingJobs(kMemPhysics)
{
    SetDefaults();
    if (GetKitPhysics() != nullptr)
    {
        UpdateDefaultMaterial();
        // Interpolation is switched on only if the Rigidbody type is registered and not excluded.
        const TypeRecord* rigidbody = FindTypeByName("Rigidbody");
        m_InterpolationActive = rigidbody != nullptr && !rigidbody->isExcluded;
    }
    if (PhysicsKit::Foundation* foundation = GetPhysicsKitBlock().foundation)
        m_FastCooker = PhysicsKit::CreateCooking(PhysicsKit::kPhysicsVersion, *foundation, FastCookerParams());
    else
        DebugStringToFile("Could not initialize FastCooker because PxFoundation is null.", __FILE__, __LINE__, kLogModeAssert);
}

// The fast cooker belongs to the manager, which must therefore be destroyed while the kit's
// foundation still exists.
PhysicsManager::~PhysicsManager()
{
    if (m_FastCooker != nullptr)
        m_FastCooker->release();
    m_FastCooker = nullptr;
}

// Writes the fields directly rather than through the setters, which would change nothing while the
// kit is down. Nothing is pushed to scenes or the cloth module here.
void PhysicsManager::SetDefaults()
{
    m_Gravity = Vector3f(0.0f, -9.81f, 0.0f);
    m_DefaultMaterial = PPtr<PhysicMaterial>();
    m_BounceThreshold = 2.0f;
    m_SleepThreshold = 0.005f;
    m_DefaultContactOffset = 0.01f;
    m_DefaultSolverIterations = 6;
    m_DefaultSolverVelocityIterations = 1;
    m_QueriesHitBackfaces = false;
    m_QueriesHitTriggers = true;
    m_EnableAdaptiveForce = false;
    m_ClothInterCollisionDistance = 0.0f;
    m_ClothInterCollisionStiffness = 0.0f;
    m_ContactsGeneration = 1;
    m_LayerCollisionMatrix.assign(size_t(kLayerCount), kAllLayers);
    m_AutoSimulation = true;
    m_AutoSyncTransforms = false;
    m_ReuseCollisionCallbacks = false;
    m_ClothInterCollisionSettingsToggle = false;
    m_ContactPairsMode = 0;
    m_BroadphaseType = 0;
    m_WorldBoundsCenter = Vector3f(0.0f, 0.0f, 0.0f);
    m_WorldBoundsExtent = Vector3f(250.0f, 250.0f, 250.0f);
    m_WorldSubdivisions = 8;
    m_FrictionType = 0;
    m_EnableEnhancedDeterminism = false;
    m_EnableUnifiedHeightmaps = true;
}

// One body serves reading and writing, so the order of the calls is the stored order, and the
// Align calls after runs of bools are part of the layout. A new field or a moved line changes the
// format and needs a version step with a branch for older data.
template<typename Fields>
void PhysicsManager::TransferFields(Fields& fields)
{
    fields.Version(kVersion);
    fields.Value("m_Gravity", m_Gravity);
    fields.Reference("m_DefaultMaterial", m_DefaultMaterial, "PhysicMaterial");
    fields.Basic("m_BounceThreshold", m_BounceThreshold);
    if constexpr (Fields::kReading)
    {
        // Values that go through their setters: refused or clamped ones keep the default.
        float sleepThreshold = m_SleepThreshold;
        float contactOffset = m_DefaultContactOffset;
        int32_t iterations = m_DefaultSolverIterations;
        int32_t velocityIterations = m_DefaultSolverVelocityIterations;
        fields.Basic("m_SleepThreshold", sleepThreshold);
        fields.Basic("m_DefaultContactOffset", contactOffset);
        fields.Basic("m_DefaultSolverIterations", iterations);
        fields.Basic("m_DefaultSolverVelocityIterations", velocityIterations);
        // A contact offset of 0 is refused with an error and the former value stays, while 300
        // iterations are kept as 255. With the kit down all four setters leave the fields alone.
        SetSleepThreshold(sleepThreshold);
        SetDefaultContactOffset(contactOffset);
        SetDefaultSolverIterations(iterations);
        SetDefaultSolverVelocityIterations(velocityIterations);
    }
    else
    {
        fields.Basic("m_SleepThreshold", m_SleepThreshold);
        fields.Basic("m_DefaultContactOffset", m_DefaultContactOffset);
        fields.Basic("m_DefaultSolverIterations", m_DefaultSolverIterations);
        fields.Basic("m_DefaultSolverVelocityIterations", m_DefaultSolverVelocityIterations);
    }
    fields.Basic("m_QueriesHitBackfaces", m_QueriesHitBackfaces);
    // Only checked transfers know the version of the stored data; for the others the current names
    // and layout apply. Here version 1 differs in the field's name alone.
    bool storedAsRaycasts = false;
    if constexpr (Fields::kChecked)
        storedAsRaycasts = fields.GetTransfer().IsStoredVersion(1);
    fields.Basic(storedAsRaycasts ? "m_RaycastsHitTriggers" : "m_QueriesHitTriggers", m_QueriesHitTriggers);
    fields.Basic("m_EnableAdaptiveForce", m_EnableAdaptiveForce);
    fields.Align();
    if constexpr (Fields::kReading)
    {
        float distance = m_ClothInterCollisionDistance;
        float stiffness = m_ClothInterCollisionStiffness;
        fields.Basic("m_ClothInterCollisionDistance", distance);
        fields.Basic("m_ClothInterCollisionStiffness", stiffness);
        // The setters also hand a changed value to the cloth module if it exists.
        SetClothInterCollisionDistance(distance);
        SetClothInterCollisionStiffness(stiffness);
    }
    else
    {
        fields.Basic("m_ClothInterCollisionDistance", m_ClothInterCollisionDistance);
        fields.Basic("m_ClothInterCollisionStiffness", m_ClothInterCollisionStiffness);
    }
    bool contactsFromPersistentManifoldFlag = false;
    if constexpr (Fields::kChecked)
        contactsFromPersistentManifoldFlag = fields.GetTransfer().IsStoredVersion(3);
    if (contactsFromPersistentManifoldFlag)
    {
        // Data that held a persistent-manifold switch instead of the generation.
        bool enablePersistentManifold = false;
        fields.Basic("m_EnablePCM", enablePersistentManifold);
        // The old switch maps onto the generation: on gives 1, off gives 0.
        m_ContactsGeneration = enablePersistentManifold ? 1 : 0;
    }
    else
        fields.Basic("m_ContactsGeneration", m_ContactsGeneration);
    fields.Align();
    TransferBasicArray(fields, "m_LayerCollisionMatrix", m_LayerCollisionMatrix);
    fields.Align();
    fields.Basic("m_AutoSimulation", m_AutoSimulation);
    if constexpr (Fields::kChecked)
    {
        // Data from before the setting kept transforms synchronised.
        if (fields.GetTransfer().IsStoredVersionAtMost(7))
            m_AutoSyncTransforms = true;
    }
    fields.Basic("m_AutoSyncTransforms", m_AutoSyncTransforms);
    fields.Basic("m_ReuseCollisionCallbacks", m_ReuseCollisionCallbacks);
    fields.Basic("m_ClothInterCollisionSettingsToggle", m_ClothInterCollisionSettingsToggle, kHiddenInEditorFlag);
    fields.Align();
    fields.Basic("m_ContactPairsMode", m_ContactPairsMode);
    fields.Basic("m_BroadphaseType", m_BroadphaseType);
    // Centre and extent are separate members but are stored together as one nested bounds record.
    fields.Record("m_WorldBounds", "AABB", this, [&] {
        fields.Value("m_Center", m_WorldBoundsCenter);
        fields.Value("m_Extent", m_WorldBoundsExtent);
    });
    fields.Basic("m_WorldSubdivisions", m_WorldSubdivisions);
    fields.Basic("m_FrictionType", m_FrictionType);
    fields.Basic("m_EnableEnhancedDeterminism", m_EnableEnhancedDeterminism);
    fields.Basic("m_EnableUnifiedHeightmaps", m_EnableUnifiedHeightmaps);
}

NUVRO_DEFINE_FIELD_TRANSFERS(PhysicsManager)

void PhysicsManager::CleanupBeforeDestroy()
{
    // Messages still waiting at this point are dropped without being logged.
    m_DeferredMessages.clear();
    Super::CleanupBeforeDestroy();
}

// Completes a short matrix even without the kit, then pushes the loaded values out. It can run
// again after any change to the fields, since each push simply overwrites the former value.
void PhysicsManager::OnLoaded(int loadMode)
{
    Super::OnLoaded(loadMode);
    // The filter reads any word up to 31: a short stored matrix lets the missing layers collide.
    while (m_LayerCollisionMatrix.size() < size_t(kLayerCount))
        m_LayerCollisionMatrix.push_back(kAllLayers);
    if (GetKitPhysics() == nullptr)
        return;
    dynamic_array<PhysicsScene*> scenes(kMemTempAlloc);
    GetPhysicsScenes(scenes);
    for (PhysicsScene* scene : scenes)
    {
        if (scene->kitScene == nullptr)
            continue;
        scene->kitScene->setGravity(PhysicsKit::Vec3{m_Gravity.x, m_Gravity.y, m_Gravity.z});
        scene->kitScene->setBounceThresholdVelocity(m_BounceThreshold);
    }
    // The cloth values are sent without a comparison, because the setters skip values equal to the
    // kept ones and a cloth module made later would not hear of them.
    if (ICloth* cloth = GetICloth())
    {
        cloth->SetInterCollisionDistance(m_ClothInterCollisionDistance);
        cloth->SetInterCollisionStiffness(m_ClothInterCollisionStiffness);
    }
    if (GetManagerFromContext(kPhysicsManager) != nullptr)
        UpdateDefaultMaterial();
}

// Without the kit only the base class is reset and the settings stay as they are. With it, the
// default material reference is cleared too, so the kit's first material must be updated; gravity
// reaches the scenes at the next OnLoaded.
void PhysicsManager::ResetToDefaults()
{
    Super::ResetToDefaults();
    if (GetKitPhysics() == nullptr)
        return;
    SetDefaults();
    UpdateDefaultMaterial();
}

int32_t PhysicsManager::CreatePhysicsScene()
{
    return CreatePhysicsSceneInternal();
}

void PhysicsManager::DestroyPhysicsScene(int32_t handle)
{
    DestroyPhysicsSceneInternal(handle);
}

bool PhysicsManager::IsDefaultPhysicsScene(int32_t handle) const
{
    return handle == GetDefaultPhysicsSceneHandle();
}

int32_t PhysicsManager::GetDefaultPhysicsScene() const
{
    return GetDefaultPhysicsSceneHandle();
}

void PhysicsManager::SetDefaultContactOffset(float value)
{
    if (GetKitPhysics() == nullptr)
        return;
    // The test is written so that NaN is refused along with zero and negative values.
    if (value > 0.0f)
        m_DefaultContactOffset = value;
    else
        ErrorString("The default contact offset must be greater than zero");
}

void PhysicsManager::SetSleepThreshold(float value)
{
    if (GetKitPhysics() != nullptr)
        m_SleepThreshold = value;
}

void PhysicsManager::SetDefaultSolverIterations(int32_t count)
{
    if (GetKitPhysics() != nullptr)
        m_DefaultSolverIterations = ClampIterations(count);
}

void PhysicsManager::SetDefaultSolverVelocityIterations(int32_t count)
{
    if (GetKitPhysics() != nullptr)
        m_DefaultSolverVelocityIterations = ClampIterations(count);
}

// The cloth module takes these values once it exists; until then they are only kept.
void PhysicsManager::SetClothInterCollisionDistance(float value)
{
    // An equal value ends here, so the cloth module is called only for real changes.
    if (GetKitPhysics() == nullptr || value == m_ClothInterCollisionDistance)
        return;
    m_ClothInterCollisionDistance = value;
    if (ICloth* cloth = GetICloth())
        cloth->SetInterCollisionDistance(value);
}

void PhysicsManager::SetClothInterCollisionStiffness(float value)
{
    if (GetKitPhysics() == nullptr || value == m_ClothInterCollisionStiffness)
        return;
    m_ClothInterCollisionStiffness = value;
    if (ICloth* cloth = GetICloth())
        cloth->SetInterCollisionStiffness(value);
}

// A set bit means the layers collide, so the answer is true when the bit is clear. Layers out of
// range log an error and count as not ignored; the check must come before the shift, which is
// undefined for 32 and more.
bool PhysicsManager::GetIgnoreLayerCollision(int layer1, int layer2) const
{
    if (layer1 < 0 || layer1 >= kLayerCount || layer2 < 0 || layer2 >= kLayerCount)
    {
        LogLayerError();
        return false;
    }
    // A layer without a word in a short matrix collides with everything.
    const uint32_t word = size_t(layer1) < m_LayerCollisionMatrix.size() ? m_LayerCollisionMatrix[layer1] : kAllLayers;
    return (word & (1u << layer2)) == 0;
}

// Keeps the matrix symmetric by changing the bit in both layers' words, then has the kit filter
// the affected shapes again.
void PhysicsManager::IgnoreLayerCollision(int layer1, int layer2, bool ignore)
{
    if (layer1 < 0 || layer1 >= kLayerCount || layer2 < 0 || layer2 >= kLayerCount)
    {
        LogLayerError();
        return;
    }
    // Both words are indexed below, so the matrix must be complete first; the added words leave
    // the answers as they were.
    while (m_LayerCollisionMatrix.size() < size_t(kLayerCount))
        m_LayerCollisionMatrix.push_back(kAllLayers);
    // Nothing changes, so the wait for jobs and the walk over all scenes are saved.
    if (GetIgnoreLayerCollision(layer1, layer2) == ignore)
        return;
    if (ignore)
    {
        // Ignoring layers 3 and 4 on a full matrix clears bit 4 of word 3, giving 0xFFFFFFEF, and
        // bit 3 of word 4, giving 0xFFFFFFF7.
        m_LayerCollisionMatrix[layer1] &= ~(1u << layer2);
        m_LayerCollisionMatrix[layer2] &= ~(1u << layer1);
    }
    else
    {
        m_LayerCollisionMatrix[layer1] |= 1u << layer2;
        m_LayerCollisionMatrix[layer2] |= 1u << layer1;
    }
    // The kit filters existing pairs again when a shape's filter data is written: do so
    // for the dynamic shapes on either layer.
    CompleteOutstandingJobs();
    dynamic_array<PhysicsScene*> scenes(kMemTempAlloc);
    GetPhysicsScenes(scenes);
    dynamic_array<PhysicsKit::Actor*> actors(kMemTempAlloc);
    dynamic_array<PhysicsKit::Shape*> shapes(kMemTempAlloc);
    for (PhysicsScene* scene : scenes)
    {
        if (scene->kitScene == nullptr)
            continue;
        actors.resize_uninitialized(scene->kitScene->getNbActors(PhysicsKit::kActorRigidDynamic));
        // The second resize takes the count the kit really wrote, so no uninitialised pointer is
        // visited. The shapes below are gathered the same way.
        actors.resize_uninitialized(scene->kitScene->getActors(PhysicsKit::kActorRigidDynamic, actors.data(), uint32_t(actors.size())));
        for (PhysicsKit::Actor* actor : actors)
        {
            shapes.resize_uninitialized(actor->getNbShapes());
            shapes.resize_uninitialized(actor->getShapes(shapes.data(), uint32_t(shapes.size())));
            for (PhysicsKit::Shape* shape : shapes)
            {
                const PhysicsKit::FilterData data = shape->getSimulationFilterData();
                // The layer is the low byte of word 0; the bits above hold other data, so 0x21C01
                // is layer 1.
                const int layer = int(data.word0 & 0xFF);
                // The data goes back unchanged, as the write alone is what makes the kit filter
                // again.
                if (layer == layer1 || layer == layer2)
                    shape->setSimulationFilterData(data);
            }
        }
    }
}

bool PhysicsManager::GetIgnoreCollision(const PhysicsKit::FilterData& first, const PhysicsKit::FilterData& second) const
{
    // Words 1 and 3 hold the two halves of the Collider pointer; kit shapes without a
    // collider have neither.
    const auto colliderOf = [](const PhysicsKit::FilterData& data) {
        // Word 1 is the low half: 0x20 with 1 in word 3 gives 0x100000020. The widening to 64 bits
        // must come before the shift, since shifting a 32-bit value by 32 is undefined.
        return reinterpret_cast<const Collider*>(uintptr_t(uint64_t(data.word1) | (uint64_t(data.word3) << 32)));
    };
    const Collider* firstCollider = colliderOf(first);
    const Collider* secondCollider = colliderOf(second);
    // The pointers are followed here, so a shape's filter data must not outlive its collider. A
    // shape without one is never ignored by this test.
    return firstCollider != nullptr && secondCollider != nullptr && firstCollider->IsIgnoring(*secondCollider);
}

// Resolves the reference into the cached object and copies its values to the kit's first material.
// It has to be called after m_DefaultMaterial changes.
void PhysicsManager::UpdateDefaultMaterial()
{
    m_DefaultMaterialObject = m_DefaultMaterial;
    PhysicsKit::Material* kitMaterial = GetDefaultKitMaterial();
    // The return also matters for the call below: a null target would send the values to the
    // asset's own kit material instead.
    if (kitMaterial == nullptr)
        return;
    if (m_DefaultMaterialObject != nullptr)
        m_DefaultMaterialObject->ApplyToKitMaterial(kitMaterial);
    else
    {
        kitMaterial->setDynamicFriction(0.6f);
        kitMaterial->setStaticFriction(0.6f);
        kitMaterial->setRestitution(0.0f);
    }
}

// Asks the kit for at most one material and takes the first in its list. Null while the kit is
// down or has no material.
PhysicsKit::Material* PhysicsManager::GetDefaultKitMaterial()
{
    PhysicsKit::Physics* physics = GetKitPhysics();
    PhysicsKit::Material* first = nullptr;
    if (physics == nullptr || physics->getMaterials(&first, 1) != 1)
        return nullptr;
    return first;
}

// Waits for each fence still set and then empties the list. Code that changes kit shapes calls
// this first, so that no job works on them meanwhile.
void PhysicsManager::CompleteOutstandingJobs()
{
    for (JobFence& fence : m_OutstandingJobs)
        if (!fence.IsEmpty())
            fence.Sync();
    m_OutstandingJobs.clear();
}

void PhysicsManager::SyncTransformsIfAuto()
{
    if (m_AutoSyncTransforms)
        SyncTransforms();
}

// Logs the queued collider messages from the front, joining each text with the hierarchy path, if
// known, and the mesh's details for mesh colliders.
void PhysicsManager::FlushDeferredMessages()
{
    while (!m_DeferredMessages.empty())
    {
        DeferredColliderMessage& message = *m_DeferredMessages.first()->GetData();
        core::string details;
        if (!message.hierarchyPath.empty())
            details = FormatString("Scene hierarchy path \"%s\"", message.hierarchyPath.c_str());
        if (message.isMeshCollider)
            details = AppendMeshDetails(details, message.meshName.c_str());
        const core::string text = JoinWithSeparator(message.text, " ", details);
        LogMessageOnce(text.c_str(), message.warning ? kLogModeScriptingWarning : kLogModeError, message.colliderInstanceID);
        // Unlinking the message is what moves the loop on. It comes last, after the message's
        // texts and instance ID have been used.
        message.node.RemoveFromList();
    }
}

// Adds the asset path part after a comma and then the mesh's name in quotes after a blank.
core::string AppendMeshDetails(const core::string& details, const char* meshName)
{
    // The asset path is not known at run time: it stays empty.
    return JoinWithSeparator(JoinWithSeparator(details, ", ", "Mesh asset path \"\""), " ", FormatString("Mesh name \"%s\"", meshName));
}

// Null when no manager is registered or the registered object is of another type, so code that may
// run early or during shutdown can test for it.
PhysicsManager* GetPhysicsManagerPtr()
{
    Object* manager = GetManagerFromContext(kPhysicsManager);
    return manager != nullptr && manager->Is<PhysicsManager>() ? static_cast<PhysicsManager*>(manager) : nullptr;
}

// For callers that need a loaded manager: the result is dereferenced, so null is not an allowed
// case here as it is with GetPhysicsManagerPtr.
PhysicsManager& GetPhysicsManager()
{
    PhysicsManager* manager = GetPhysicsManagerPtr();
    DebugAssertMsg(manager != nullptr, "the physics manager is loaded");
    return *manager;
}
