#pragma once
// Test implementation of the light manager: a list of light records the test fills and
// owns, an optional render-settings sun, and a count of transform updates.

#include <vector>

#include "Runtime/Graphics/Lighting/LightManager.h"

class TestLightManager : public LightManager
{
public:
    SharedLightData* const* GetLights(size_t& count) const override
    {
        count = lights.size();
        return lights.data();
    }
    void UpdateChangedLightTransforms() override { ++transformUpdates; }
    SharedLightData* GetRenderSettingsSun() const override { return sun; }

    std::vector<SharedLightData*> lights;
    SharedLightData* sun = nullptr;
    int transformUpdates = 0;
};
