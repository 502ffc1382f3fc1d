#pragma once
// Test support for the missions' screens: the player data fixture over the missions',
// toolkits' and core scripts with a common texts table, the test figures, and the parts of
// a screen made under its root object.

#include "Game/Core/Localization/TestLocalizationHost.h"
#include "Game/Figures/PlayerDataTestFixture.h"
#include "Game/Figures/TestFigures.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/Transform.h"

namespace Game::Missions
{
class MissionScreenTestFixture : public Game::Figures::PlayerDataTestFixture
{
protected:
    // Sets the player data up with the missions', toolkits' and core scripts loaded and
    // installs `commonTexts` as the common texts table.
    void SetUpScreenScripts(const char* commonTexts = "<texts></texts>")
    {
        m_MoreImages.push_back("Game.Missions.dll");
        m_MoreImages.push_back("Game.Toolkits.dll");
        m_MoreImages.push_back("Game.Core.dll");
        PlayerDataTestFixture::SetUp();
        m_Texts.AddTable("EN", "Common", commonTexts);
        m_Texts.Install();
    }
    // A new object named `name` under the screen's root.
    ScriptRuntime::Ref<NuvroEngine::GameObject> Part(const char* name)
    {
        ScriptRuntime::Ref<NuvroEngine::GameObject> made = ScriptRuntime::New<NuvroEngine::GameObject>(System::String::New(name));
        made->transform()->SetParent(m_Root->transform(), false);
        return made;
    }

    Game::Core::TestLocalizationHost m_Texts;
    Game::Figures::TestFigures m_Figures;
    ScriptRuntime::Ref<NuvroEngine::GameObject> m_Root;
};
} // namespace Game::Missions
