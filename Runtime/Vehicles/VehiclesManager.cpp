/*
 * Keeps one record per physics scene, in which a vehicle's index selects its entry in the vehicle
 * list, the result sets and the refresh bits. Adding, moving or explicitly queuing a vehicle marks
 * its index for a refresh, and the next update writes index + 1 into the upper half of word2 on
 * its shapes and wheel rays. The pre-filter compares these marks to keep a wheel from hitting its
 * own vehicle, so the refresh has to run before the raycasts. The manager borrows vehicles and
 * result arrays and deletes neither.
 */
#include "Runtime/Vehicles/VehiclesManager.h"

#include "Runtime/BaseClasses/CoreTypeRegistration.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageDispatchTable.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Dynamics/PhysicsMessages.h"
#include "Runtime/Dynamics/PhysicsScene.h"
#include "Runtime/Dynamics/Rigidbody.h"
#include "Runtime/Modules/ModuleRegistration.h"
#include "Runtime/Vehicles/WheelCollider.h"

namespace
{
VehiclesManager* s_VehiclesManager = nullptr;

// Rounds towards minus infinity: 11 gives 8, and -1 gives -4. Masking the negated value plus 3
// gives negative input the same direction as positive input.
int32_t RoundDownToFour(int32_t value)
{
    return value >= 0 ? value & ~3 : -((-value + 3) & ~3);
}

// Joins the collider address from its low half in word1 and its high half in word3. The high half
// is widened to 64 bits before the shift, since shifting a 32-bit value by 32 is undefined.
const Collider* ColliderOfWords(const PhysicsKit::FilterData& data)
{
    const uintptr_t address = static_cast<uintptr_t>(data.word1) | (static_cast<uintptr_t>(static_cast<uint64_t>(data.word3) << 32));
    return reinterpret_cast<const Collider*>(address);
}
} // namespace

bool WheelRaycastPreFilterShader(const PhysicsKit::FilterData& ray, const PhysicsKit::FilterData& shape, const PhysicsKit::Shape& candidate)
{
    (void)candidate;
    const uint32_t mark = ray.word2 & 0xFFFF0000u;
    // A mark of 0 means no vehicle, so two unmarked sides must not count as the same one. Index 0
    // carries 0x10000.
    if (mark != 0 && mark == (shape.word2 & 0xFFFF0000u))
        return false;
    if (ray.word1 == 0 && ray.word3 == 0)
        return false;
    const Collider* collider = ColliderOfWords(shape);
    if (collider != nullptr && collider->SupportsTrigger() && collider->GetIsTrigger())
        return false;
    const PhysicsManager* manager = GetPhysicsManagerPtr();
    bool ignored = false;
    if (manager != nullptr)
    {
        // The low byte of word0 is the layer. The pair lookup is skipped for a shape without a
        // collider, which can therefore still be hit.
        ignored = manager->GetIgnoreLayerCollision(static_cast<int>(ray.word0 & 0xFFu), static_cast<int>(shape.word0 & 0xFFu));
        if (!ignored && collider != nullptr)
            ignored = manager->GetIgnoreCollision(ray, shape);
    }
    if (ignored || (ray.word2 & Collider::kCollisionsDisabledBit) != 0 || (shape.word2 & Collider::kCollisionsDisabledBit) != 0)
        return false;
    return true;
}

VehicleSceneData::VehicleSceneData()
{
    vehicles.reserve(256);
    resultSets.reserve(256);
    refreshQueue.reserve(256);
    refreshBits.assign(256, false);
}

VehiclesManager::VehiclesManager() = default;
VehiclesManager::~VehiclesManager() = default;

VehicleSceneData* VehiclesManager::FindSceneData(int32_t sceneHandle)
{
    auto found = m_Scenes.find(sceneHandle);
    return found != m_Scenes.end() ? &found->second : nullptr;
}

VehicleSceneData& VehiclesManager::SceneData(int32_t sceneHandle)
{
    // Creates the record when the scene has none; lookups that must not do so go through
    // FindSceneData.
    return m_Scenes[sceneHandle];
}

// The bit keeps an index from being queued twice before the next refresh.
void VehiclesManager::Queue(VehicleSceneData& data, uint32_t index)
{
    if (data.refreshBits.size() <= index)
        data.refreshBits.resize(index + 1, false);
    if (data.refreshBits[index])
        return;
    data.refreshQueue.push_back(index);
    data.refreshBits[index] = true;
}

// Returns the vehicle's slot, which stays valid until a removal moves the last vehicle into a
// freed slot. The results array must outlive the entry, because updates write to it and
// ForgetShape reads it.
int32_t VehiclesManager::AddVehicle(int32_t sceneHandle, PhysicsKit::Vehicle* vehicle, int32_t wheelCount, PhysicsKit::WheelQueryResult* results)
{
    VehicleSceneData& data = SceneData(sceneHandle);
    data.scene = GetPhysicsScene(sceneHandle);
    if (data.wheelCapacity == 0)
    {
        data.rayCapacity = kInitialRayCapacity;
        ++data.rayBufferAllocations;
    }
    // Adds the wheel count rounded up to a multiple of four: 5 wheels on an empty scene give (0 +
    // 5 + 3) rounded down, 8. Removal subtracts the same amount, so the wheel count must not
    // change in between.
    data.wheelCapacity = RoundDownToFour(data.wheelCapacity + static_cast<int32_t>(vehicle->getNbWheels()) + 3);
    const uint32_t index = static_cast<uint32_t>(data.vehicles.size());
    data.vehicles.push_back(vehicle);
    data.resultSets.push_back(VehicleSceneData::ResultSet{results, wheelCount});
    Queue(data, index);
    return static_cast<int32_t>(index);
}

// Takes the vehicle out in constant time by moving the last one into its slot. An index out of
// range or a scene without a record is ignored.
void VehiclesManager::RemoveVehicle(int32_t sceneHandle, PhysicsKit::Vehicle* vehicle, int32_t vehicleIndex)
{
    VehicleSceneData* data = FindSceneData(sceneHandle);
    if (data == nullptr || vehicleIndex < 0 || static_cast<size_t>(vehicleIndex) >= data->vehicles.size())
        return;
    // Undoes the rounding of AddVehicle: 8 - 5 = 3 goes down to 0.
    data->wheelCapacity = RoundDownToFour(data->wheelCapacity - static_cast<int32_t>(vehicle->getNbWheels()));
    const uint32_t index = static_cast<uint32_t>(vehicleIndex);
    const uint32_t last = static_cast<uint32_t>(data->vehicles.size() - 1);
    if (index < last)
    {
        data->vehicles[index] = data->vehicles[last];
        data->resultSets[index] = data->resultSets[last];
        // The moved vehicle still carries the mark of its old slot, so it needs a refresh. Its
        // body also has to learn the new index, or its later removal would hit the wrong entry.
        Queue(*data, index);
        PhysicsKit::RigidDynamic* actor = data->vehicles[index]->getActor();
        if (actor != nullptr && actor->userData != nullptr)
            static_cast<Rigidbody*>(actor->userData)->m_VehicleIndex = static_cast<int32_t>(index);
        data->vehicles[last] = nullptr;
    }
    // The queue may still name the vanished slot; with its bit cleared, RefreshFilters skips that
    // entry.
    if (data->refreshBits.size() > last)
        data->refreshBits[last] = false;
    data->vehicles.pop_back();
    data->resultSets.pop_back();
    // Erasing the record invalidates each pointer FindSceneData gave out for this scene, including
    // data here.
    if (data->wheelCapacity <= 0)
        m_Scenes.erase(sceneHandle);
}

bool VehiclesManager::HasVehicles(int32_t sceneHandle)
{
    const VehicleSceneData* data = FindSceneData(sceneHandle);
    // Pending refreshes count too, so a scene whose list is already empty can still answer true
    // until its next update.
    return data != nullptr && (!data->vehicles.empty() || !data->refreshQueue.empty());
}

void VehiclesManager::QueueFilterRefresh(int32_t sceneHandle, int32_t vehicleIndex)
{
    if (vehicleIndex < 0)
        return;
    Queue(SceneData(sceneHandle), static_cast<uint32_t>(vehicleIndex));
}

// Rewrites just the upper 16 bits of word2 and keeps the flags in the lower ones. Clearing the bit
// first makes a repeated queue entry do nothing, and an index past the list belongs to a vehicle
// since removed.
void VehiclesManager::RefreshFilters(VehicleSceneData& data)
{
    for (uint32_t index : data.refreshQueue)
    {
        if (index >= data.refreshBits.size() || !data.refreshBits[index])
            continue;
        data.refreshBits[index] = false;
        if (index >= data.vehicles.size())
            continue;
        const uint32_t mark = (index + 1) << 16;
        PhysicsKit::Vehicle& vehicle = *data.vehicles[index];
        if (PhysicsKit::RigidDynamic* actor = vehicle.getActor())
        {
            PhysicsKit::Shape* shapes[8];
            // Reads the shapes in batches of eight through a fixed array; 10 shapes take two
            // rounds, of 8 and 2.
            for (uint32_t start = 0; start < actor->getNbShapes(); start += 8)
            {
                const uint32_t count = actor->getShapes(shapes, 8, start);
                for (uint32_t i = 0; i < count; ++i)
                {
                    PhysicsKit::FilterData query = shapes[i]->getQueryFilterData();
                    query.word2 = (query.word2 & 0xFFFFu) | mark;
                    shapes[i]->setQueryFilterData(query);
                }
            }
        }
        for (uint32_t w = 0; w < vehicle.getNbWheels(); ++w)
        {
            PhysicsKit::FilterData& filter = vehicle.wheel(w).rayFilter;
            filter.word2 = (filter.word2 & 0xFFFFu) | mark;
        }
    }
    data.refreshQueue.clear();
    std::fill(data.refreshBits.begin(), data.refreshBits.end(), false);
}

void VehiclesManager::UpdateVehicles(int32_t sceneHandle, float timeStep)
{
    VehicleSceneData* data = FindSceneData(sceneHandle);
    if (data == nullptr)
        return;
    RefreshFilters(*data);
    // The buffer never shrinks here. A capacity of 148 wheels against 128 rays grows it to 148 +
    // 32 = 180, and the slack saves remaking it for the next few vehicles.
    if (data->rayCapacity < static_cast<uint32_t>(data->wheelCapacity))
    {
        data->rayCapacity = static_cast<uint32_t>(data->wheelCapacity) + kRaySlack;
        ++data->rayBufferAllocations;
    }
    if (data->vehicles.empty() || data->scene == nullptr || data->scene->kitScene == nullptr)
        return;
    PhysicsKit::VehicleSuspensionRaycasts(*data->scene->kitScene, data->vehicles.data(), static_cast<uint32_t>(data->vehicles.size()),
                                          &WheelRaycastPreFilterShader, data->rayCapacity);
    data->hasFrictionPairs = true;
    // The kit takes one result pointer per vehicle, in the order of the vehicle list.
    std::vector<PhysicsKit::WheelQueryResult*> results(data->resultSets.size());
    for (size_t i = 0; i < results.size(); ++i)
        results[i] = data->resultSets[i].results;
    PhysicsKit::VehicleUpdates(timeStep, data->scene->kitScene->getGravity(), data->vehicles.data(), static_cast<uint32_t>(data->vehicles.size()),
                               results.data());
}

// Clears each reference to the collider's shape in the scene's results and wheels. It needs the
// shape and the physics scene still set on the collider, so it must run before either is taken
// away.
void VehiclesManager::ForgetShape(Collider& collider)
{
    PhysicsKit::Shape* shape = collider.GetShape();
    if (shape == nullptr || collider.GetPhysicsScene() == nullptr)
        return;
    VehicleSceneData* data = FindSceneData(collider.GetPhysicsScene()->handle);
    if (data == nullptr)
        return;
    for (VehicleSceneData::ResultSet& set : data->resultSets)
        for (int32_t i = 0; i < set.wheelCount; ++i)
            if (set.results[i].tireContactShape == shape)
            {
                // Shape, actor and air flag change together, so no wheel reports ground contact
                // without a shape.
                set.results[i].tireContactShape = nullptr;
                set.results[i].tireContactActor = nullptr;
                set.results[i].isInAir = true;
            }
    // The kit's last cast may hold the shape too.
    for (PhysicsKit::Vehicle* vehicle : data->vehicles)
        for (uint32_t w = 0; w < vehicle->getNbWheels(); ++w)
            if (vehicle->wheel(w).rayHitShape == shape)
            {
                vehicle->wheel(w).rayHitShape = nullptr;
                vehicle->wheel(w).rayHit = false;
            }
}

void VehiclesManager::UpdateSprungMasses(PhysicsKit::Vehicle& vehicle, float totalMass)
{
    UpdateSprungMassesOfVehicle(vehicle, totalMass);
}

Collider* VehiclesManager::GetWheelCollider(PhysicsKit::Vehicle& vehicle, int32_t wheelIndex)
{
    if (wheelIndex < 0 || static_cast<uint32_t>(wheelIndex) >= vehicle.getNbWheels())
        return nullptr;
    // userData is a void pointer, so it must have been stored as a WheelCollider for this cast to
    // hold.
    return static_cast<WheelCollider*>(vehicle.wheel(static_cast<uint32_t>(wheelIndex)).userData);
}

void InitializeVehiclesModule()
{
    if (s_VehiclesManager != nullptr)
        return;
    s_VehiclesManager = new VehiclesManager();
    SetIVehicles(s_VehiclesManager);
}

void CleanupVehiclesModule()
{
    // Detaches the global pointer before the delete, and leaves it alone when another manager has
    // been installed.
    if (GetVehiclesManager() == s_VehiclesManager)
        SetIVehicles(nullptr);
    delete s_VehiclesManager;
    s_VehiclesManager = nullptr;
}

namespace
{
void WheelLayersChanged(Object* receiver, int32_t, const void*)
{
    static_cast<WheelCollider*>(receiver)->UpdateLayerFilterData();
}

void InitializeWheelColliderClass()
{
    // The manager is created along with the class; a repeated call keeps the existing one.
    InitializeVehiclesModule();
    GetMessageDispatchTable().RegisterHandler(WheelCollider::GetTypeStatic(), GetLayersChangedMessage(), &WheelLayersChanged, nullptr);
}
} // namespace

void RegisterVehiclesClasses()
{
    // Makes a second registration do nothing.
    if (FindTypeByPersistentID(146) == &WheelCollider::s_Type)
        return;
    RegisterObjectClass({&WheelCollider::s_Type, Collider::GetTypeStatic(), "WheelCollider", "", "Vehicles", 146, sizeof(WheelCollider),
                         &ProduceObjectOfType<WheelCollider>, &InitializeWheelColliderClass, nullptr, &CleanupVehiclesModule});
}

namespace
{
ModuleDescriptor s_VehiclesModule = {"Vehicles", false};

void RegisterVehiclesModule(ModuleCallbackRegistry& registry)
{
    RegisterModuleCallbacks(registry, s_VehiclesModule);
    RegisterVehiclesClasses();
}

// A static object, so the module is declared during static initialization, without an explicit
// call.
ModuleDeclaration s_VehiclesDeclaration("Vehicles", &RegisterVehiclesModule);
} // namespace
