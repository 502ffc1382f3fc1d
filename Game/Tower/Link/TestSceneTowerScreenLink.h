#pragma once
// The game's tower link for flows that run the tower screen over the game's data: the scene
// loads are written down instead of made, the scene counts as ready and the tower's music
// and jingles are left alone. It replaces the installed link while it lives.

#include <string>
#include <vector>

#include "Game/Tower/Link/GameTowerScreenLink.h"

namespace Game::Tower
{
class TestSceneTowerScreenLink final : public GameTowerScreenLink
{
public:
    TestSceneTowerScreenLink() : m_Replaced(Installed()) { Install(this); }
    ~TestSceneTowerScreenLink() override { Install(m_Replaced); }
    TestSceneTowerScreenLink(const TestSceneTowerScreenLink&) = delete;
    TestSceneTowerScreenLink& operator=(const TestSceneTowerScreenLink&) = delete;

    bool IsSceneReady() override { return true; }
    void PlayMusic() override {}
    void StopMusic() override {}
    bool IsSoundPlaying(const std::string& name) override
    {
        (void)name;
        return false;
    }
    void StopSound(const std::string& name) override { (void)name; }

    std::vector<std::string> m_Loads;

protected:
    void LoadScene(const std::string& name, bool showTransition) override
    {
        (void)showTransition;
        m_Loads.push_back(name);
    }

private:
    TowerScreenLink* m_Replaced;
};
} // namespace Game::Tower
