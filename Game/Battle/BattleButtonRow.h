#pragma once
// The battle's row of buttons beside the field. The tutorial hides the row's first button
// while it walks the player through a first battle.

#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/NovaBehaviour.h"

namespace Game::Battle
{
class BattleButtonRow : public NuvroEngine::NovaBehaviour
{
public:
    virtual ~BattleButtonRow() = default;
    // Shows or hides the row's first button; nothing without one.
    virtual void SetFirstShown(bool shown);
    bool FirstShown();

    ScriptRuntime::Ref<NuvroEngine::GameObject> m_FirstButton;
};
} // namespace Game::Battle
