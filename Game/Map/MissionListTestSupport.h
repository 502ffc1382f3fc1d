#pragma once
// Test support: the district map's scene with a mission list that the missions' services
// answer from. A test adds its missions to the list; they are destroyed at the end.

#include <cstdint>
#include <memory>
#include <vector>

#include "Game/Map/MapTestSupport.h"
#include "Game/Missions/Model/MissionList.h"
#include "Game/Missions/Model/MissionListServices.h"
#include "Runtime/Nova/ScriptableObjectCreation.h"

namespace Game::Map
{
class MissionListSceneTest : public MapSceneTest
{
protected:
    void SetUp() override
    {
        MapSceneTest::SetUp();
        RegisterScriptableObjectInternalCalls();
        m_List = Game::Core::TestResourceTable::Add<Game::Missions::MissionList>("Test/MissionList");
        m_Services = std::make_unique<Game::Missions::MissionListServices>(m_List);
        Game::Missions::MissionServices::Install(m_Services.get());
    }
    void TearDown() override
    {
        for (const ScriptRuntime::Ref<Game::Missions::MissionDefinition>& mission : m_Missions)
            NuvroEngine::Object::DestroyImmediate(mission.Get());
        m_Missions.clear();
        Game::Missions::MissionServices::Install(nullptr);
        m_Services.reset();
        m_List = nullptr;
        MapSceneTest::TearDown();
    }

    // A mission of the id and category, added to the list.
    ScriptRuntime::Ref<Game::Missions::MissionDefinition> AddListedMission(int32_t id, int32_t category)
    {
        ScriptRuntime::Ref<Game::Missions::MissionDefinition> mission =
            NuvroEngine::ScriptableObject::CreateInstance<Game::Missions::MissionDefinition>();
        mission->id = id;
        mission->category = category;
        m_List->missions->Add(mission);
        m_Missions.push_back(mission);
        return mission;
    }

    ScriptRuntime::Ref<Game::Missions::MissionList> m_List;
    std::unique_ptr<Game::Missions::MissionListServices> m_Services;
    std::vector<ScriptRuntime::Ref<Game::Missions::MissionDefinition>> m_Missions;
};
} // namespace Game::Map
