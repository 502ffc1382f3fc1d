#pragma once
// The header above the district HUD's mission list as the HUD drives it: it is told the
// district the list shows (SetDistrict: 0, 1 and 2 choose the header's look, 3 stands for
// the district of the map scene) and keeps it; its sprite is the part the HUD hides while
// the list is empty. This base keeps the district only; the header's looks derive from it.

#include <cstdint>

#include "ScriptApi/CoreModule/EngineObjects.h"
#include "ScriptApi/CoreModule/NovaBehaviour.h"

namespace Game::Missions
{
class MissionDistrictHeader : public NuvroEngine::NovaBehaviour
{
public:
    static constexpr int32_t kSceneDistrict = 3;

    void ctor() { District = kSceneDistrict; }

    virtual void SetDistrict(int32_t district) { District = district; }
    int32_t get_District() const { return District; }

    ScriptRuntime::Ref<NuvroEngine::Component> HeaderSprite;
    int32_t District;
};
} // namespace Game::Missions
