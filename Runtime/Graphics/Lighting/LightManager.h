#pragma once
// The scene's lights as a camera's culling reaches them: the light manager's list in its
// order, one data record per light. Lighting installs its manager; without one a camera
// culls no lights.

#include <cstddef>

#include "Runtime/Graphics/Lighting/SharedLightData.h"

class LightManager
{
public:
    virtual ~LightManager() = default;
    // The lights in list order; the records stay alive while a cull reads them.
    virtual SharedLightData* const* GetLights(size_t& count) const = 0;
    // Brings the lights' world data (position, direction, world-to-light) up to date.
    virtual void UpdateChangedLightTransforms() {}
    // The sun of the active scene's render settings, or null when it names none.
    virtual SharedLightData* GetRenderSettingsSun() const { return nullptr; }
};

inline LightManager*& LightManagerSlot()
{
    static LightManager* s_Manager = nullptr;
    return s_Manager;
}
// Null while lighting has installed no manager.
inline LightManager* GetLightManager() { return LightManagerSlot(); }
inline void SetLightManager(LightManager* manager) { LightManagerSlot() = manager; }
