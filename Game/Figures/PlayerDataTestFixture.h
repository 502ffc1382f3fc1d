#pragma once
// Test support: a script loop with a fresh player data over the test save store, the test
// item and figure sources and the test mission services; the player data and the save
// system are reset around every test.

#include "Game/Figures/PlayerData.h"
#include "Game/Figures/SaveSystem.h"
#include "Game/Figures/TestPlayerDataSources.h"
#include "Game/Figures/TestSaveSystem.h"
#include "Game/Missions/TestMissionServices.h"
#include "Platform/Foundation/FoundationTestSupport.h"
#include "Runtime/Nova/ScriptableObjectCreation.h"
#include "Runtime/ScriptBindings/ScriptLoopTestFixture.h"

namespace Game::Figures
{
class PlayerDataTestFixture : public ScriptLoopTest
{
protected:
    void SetUp() override
    {
        ScriptLoopTest::SetUp();
        RegisterScriptableObjectInternalCalls();
        PlayerData::ResetStatics();
        SaveSystem::ResetStatics();
        m_Data = PlayerData::Instance();
    }
    void TearDown() override
    {
        m_Data = nullptr;
        PlayerData::ResetStatics();
        SaveSystem::ResetStatics();
        ScriptLoopTest::TearDown();
    }

    FoundationTestFolders m_Folders;
    TestSaveSystem m_Store;
    TestPlayerDataSources m_Sources;
    Game::Missions::TestMissionServices m_Missions;
    ScriptRuntime::Ref<PlayerData> m_Data;
};
} // namespace Game::Figures
