#pragma once
// The vehicles module's manager: for every physics scene the list of the vehicles the wheel
// colliders built, their result arrays, the vehicle indices whose filter marks must be
// rewritten, and the ray buffer of the scene's suspension casts. Each simulation step of a
// scene first casts all its wheels' rays and runs the kit's vehicle update.

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "Platform/PhysicsKit/PhysicsKitVehicle.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"

struct PhysicsScene;

// The suspension rays' pre-filter: no hit on a shape of the ray's own vehicle, for a ray
// without a wheel, on a trigger, across ignored layers or an ignored collider pair, or when
// either side has collisions disabled.
bool WheelRaycastPreFilterShader(const PhysicsKit::FilterData& ray, const PhysicsKit::FilterData& shape, const PhysicsKit::Shape& candidate);

struct VehicleSceneData
{
    struct ResultSet
    {
        PhysicsKit::WheelQueryResult* results = nullptr;
        int32_t wheelCount = 0;
    };

    VehicleSceneData();

    PhysicsScene* scene = nullptr;
    int32_t wheelCapacity = 0;
    std::vector<PhysicsKit::Vehicle*> vehicles;
    std::vector<ResultSet> resultSets;
    std::vector<uint32_t> refreshQueue;
    std::vector<bool> refreshBits;
    // The rays the scene's buffer holds; 0 without one.
    uint32_t rayCapacity = 0;
    // Times the buffer was (re)made, for whoever checks its reuse.
    uint32_t rayBufferAllocations = 0;
    bool hasFrictionPairs = false;
};

class VehiclesManager : public IVehicles
{
public:
    static constexpr uint32_t kInitialRayCapacity = 128;
    static constexpr uint32_t kRaySlack = 32;

    VehiclesManager();
    ~VehiclesManager() override;

    int32_t AddVehicle(int32_t sceneHandle, PhysicsKit::Vehicle* vehicle, int32_t wheelCount, PhysicsKit::WheelQueryResult* results) override;
    void RemoveVehicle(int32_t sceneHandle, PhysicsKit::Vehicle* vehicle, int32_t vehicleIndex) override;
    bool HasVehicles(int32_t sceneHandle) override;
    void QueueFilterRefresh(int32_t sceneHandle, int32_t vehicleIndex) override;
    void UpdateVehicles(int32_t sceneHandle, float timeStep) override;
    void ForgetShape(Collider& collider) override;
    void UpdateSprungMasses(PhysicsKit::Vehicle& vehicle, float totalMass) override;
    Collider* GetWheelCollider(PhysicsKit::Vehicle& vehicle, int32_t wheelIndex) override;
    void InitializeVehicleSDK() override {}
    void CleanupVehicleSDK() override {}

    // The scene's record; null when it has none.
    VehicleSceneData* FindSceneData(int32_t sceneHandle);

private:
    VehicleSceneData& SceneData(int32_t sceneHandle);
    static void Queue(VehicleSceneData& data, uint32_t index);
    static void RefreshFilters(VehicleSceneData& data);

    std::unordered_map<int32_t, VehicleSceneData> m_Scenes;
};

// The module's start and end: the single manager becomes the global vehicles manager.
void InitializeVehiclesModule();
void CleanupVehiclesModule();
// Registers WheelCollider and the module.
void RegisterVehiclesClasses();
