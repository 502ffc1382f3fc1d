#pragma once
// The light manager: the engine-wide list of the lights enabled on active game objects,
// in registration order, as culling, the render settings and the real-time GI front end
// walk it. It registers the transform change system "LightManager::kSystemTRS"
// (position, rotation and scale), in which a listed light's transform is interesting,
// so that a light learns cheaply whether its matrices are stale.

#include <cstdint>
#include <vector>

#include "Runtime/BaseClasses/ListNode.h"
#include "Runtime/Graphics/Lighting/LightManager.h"

class Light;

// Told about every light added to, removed from or changed in the list.
class LightListener
{
public:
    virtual void OnLightAdded(Light& light) = 0;
    virtual void OnLightRemoved(Light& light) = 0;
    virtual void OnLightChanged(Light& light) = 0;

protected:
    ~LightListener() = default;
};

class LightListManager : public LightManager
{
public:
    LightListManager();
    ~LightListManager() override;
    LightListManager(const LightListManager&) = delete;
    LightListManager& operator=(const LightListManager&) = delete;

    // Links the light at the end (moving it there when it was listed) and marks its
    // transform interesting for the change system.
    void AddLight(Light& light);
    // Unlinks the light when listed; its transform's interest is cleared either way.
    void RemoveLight(Light& light);
    void DispatchLightChanged(Light& light);
    // False for a light that is not listed; else whether its transform has no pending
    // move for the change system.
    bool IsTransformUpToDate(Light& light) const;

    // The listed lights in order.
    std::vector<Light*> GetAllLights() const;
    // The listed lights of one type whose culling mask holds the layer (taken modulo 32).
    std::vector<Light*> GetLights(int32_t type, int32_t layer) const;

    void AddListener(LightListener& listener);
    void RemoveListener(LightListener& listener);

    // LightManager: the records in list order, and the moved lights brought up to date.
    SharedLightData* const* GetLights(size_t& count) const override;
    void UpdateChangedLightTransforms() override;
    // The record of the light the active render settings name as their sun, or null.
    SharedLightData* GetRenderSettingsSun() const override;

    int32_t GetTransformSystem() const { return m_TransformSystem; }

private:
    void SetInterest(Light& light, bool on) const;

    List<Light> m_Lights;
    std::vector<LightListener*> m_Listeners;
    int32_t m_TransformSystem = -1;
    mutable std::vector<SharedLightData*> m_Records;
};

// The engine's light manager, null before CreateLightListManager and after
// DestroyLightListManager; creating also installs it as the cameras' light manager.
LightListManager* GetLightListManager();
void CreateLightListManager();
void DestroyLightListManager();
