#pragma once
// Test support: a victory screen that counts the times it was shown, besides keeping what
// it was shown with.

#include <cstdint>

#include "Game/Missions/VictoryScreen.h"

namespace Game::Missions
{
class TestVictoryScreen : public VictoryScreen
{
public:
    void Show(ScriptRuntime::Ref<ScriptRuntime::Object> playerData, ScriptRuntime::Ref<ScriptRuntime::Object> setup, int32_t mode) override;

    int32_t m_ShowCount = 0;
};
} // namespace Game::Missions
