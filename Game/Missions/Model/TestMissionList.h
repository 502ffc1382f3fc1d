#pragma once
// Test support: a mission list the missions' services answer from while it lives. Its end
// takes the services away first, then destroys the list.

#include <memory>

#include "Game/Missions/Model/MissionList.h"
#include "Game/Missions/Model/MissionListServices.h"
#include "ScriptApi/CoreModule/EngineObjects.h"

namespace Game::Missions
{
class TestMissionList
{
public:
    TestMissionList()
        : list(NuvroEngine::ScriptableObject::CreateInstance<MissionList>()), m_Services(std::make_unique<MissionListServices>(list))
    {
        MissionServices::Install(m_Services.get());
    }
    ~TestMissionList()
    {
        MissionServices::Install(nullptr);
        m_Services.reset();
        NuvroEngine::Object::DestroyImmediate(list.Get());
    }
    TestMissionList(const TestMissionList&) = delete;
    TestMissionList& operator=(const TestMissionList&) = delete;

    ScriptRuntime::Ref<MissionList> list;

private:
    std::unique_ptr<MissionListServices> m_Services;
};
} // namespace Game::Missions
