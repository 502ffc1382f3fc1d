#pragma once
// The one wind manager: the list of listed wind zones, and the two questions asked of
// them for an axis-aligned box: the pulsing wind force on it (summed over every zone) and
// the plain sum of the wind directions of one kind of zone. Made by the engine's static
// initialisers and published as the engine's wind manager (GetWindManager).

#include "Runtime/BaseClasses/ListNode.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"

class WindManager final : public IWind
{
public:
    WindManager();
    ~WindManager() override;
    WindManager(const WindManager&) = delete;
    WindManager& operator=(const WindManager&) = delete;

    Vector4f ComputeWindForce(const AABB& bounds) override;
    Vector3f ComputeWindDirection(const AABB& bounds, int32_t mode) override;
    List<IWindZone>& GetWindZoneList() override { return m_Zones; }
    IWindZone* GetWindZone(GameObject& gameObject) override;

    // The force at an explicit time (seconds since the last scene load).
    Vector4f ComputeWindForceAt(const AABB& bounds, float time) const;

private:
    List<IWindZone> m_Zones;
};

// Creation and destruction as the static initialisers run them; tests call them too.
// Destruction unlinks every listed zone.
void CreateWindManager();
void DestroyWindManager();
