#pragma once
// The end screen of a won battle as the battle reaches it: the battle hands it the
// player's data, the battle's set-up (none for a battle without one) and a mode, then
// shows the screen's object. Mode 1 is a scripted battle's: the prompts stay hidden and
// no cards, tap or coins follow. The screen keeps what it was shown with; the rest of its
// presentation and the scene that follows are the screen's own.

#include <cstdint>

#include "Platform/ScriptRuntime/ScriptObject.h"
#include "ScriptApi/CoreModule/NovaBehaviour.h"

namespace Game::Missions
{
class VictoryScreen : public NuvroEngine::NovaBehaviour
{
public:
    static constexpr int32_t kNormalMode = 0;
    static constexpr int32_t kScriptedMode = 1;

    // Called once per victory, before the screen's object is shown.
    virtual void Show(ScriptRuntime::Ref<ScriptRuntime::Object> playerData, ScriptRuntime::Ref<ScriptRuntime::Object> setup, int32_t mode);

    const ScriptRuntime::Ref<ScriptRuntime::Object>& ShownPlayerData() const { return m_PlayerData; }
    const ScriptRuntime::Ref<ScriptRuntime::Object>& ShownSetup() const { return m_Setup; }
    int32_t Mode() const { return m_Mode; }

    ScriptRuntime::Ref<ScriptRuntime::Object> m_PlayerData;
    ScriptRuntime::Ref<ScriptRuntime::Object> m_Setup;
    int32_t m_Mode = kNormalMode;
};
} // namespace Game::Missions
