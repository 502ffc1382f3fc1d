#pragma once
// The button beside the district map's mission list that filters it by district: its icon
// shows the district filtered (0, 1 and 2 have an icon; 3 stands for every district), each
// press moves on to the next district and rebuilds the list through the map's hub, and
// each opening of the list shows the stored district again.

#include <cstdint>

#include "Game/Toolkits/Sprite2D/ToolkitComponents.h"
#include "ScriptApi/CoreModule/MathValueTypes.h"
#include "ScriptApi/CoreModule/NovaBehaviour.h"

namespace Game::Missions
{
class MissionDistrictFilter : public NuvroEngine::NovaBehaviour
{
public:
    // The districts' icons, the same the mission's detail view shows.
    static constexpr const char* kDistrictSprites[] = {"DistrictIcon_Town", "DistrictIcon_Harbour", "DistrictIcon_Tower"};
    static constexpr int32_t kAllDistricts = 3;

    void ctor();
    void OnEnable();
    void OnDisable();

    void Refresh() { SetDistrict(district); }
    // 0, 1 and 2 are stored with their icon; 3 stores the map's current district (0
    // without a map) and leaves the icon; any other value is stored as it is.
    void SetDistrict(int32_t value);
    void Cycle();
    void Select(int32_t value);

    ScriptRuntime::Ref<Sprite2DToolkit::SpriteComponent> icon;
    NuvroEngine::Color tint;
    int32_t district;

private:
    static int32_t CurrentMapDistrict();

    int m_ListOpenedHandler = 0;
};
} // namespace Game::Missions
