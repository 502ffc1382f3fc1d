#pragma once
// What makes the traits of the item a figure wears work. Every figure record owns one, made
// with the record by the maker the traits' library installs (without one, nothing is made
// and a worn item's traits do nothing). The record hands it the worn item when that changes,
// and the battle lets it take part in a battle with the figure's side from the battle's
// start to its end.

#include "Game/Items/TraitItem.h"
#include "Platform/ScriptRuntime/ScriptObject.h"

namespace Game::Battle
{
class BattleManager;
class ActionManager;
}

namespace Game::Figures
{
class FigureInstance;

class FigureTraits : public ScriptRuntime::Object
{
public:
    using Maker = ScriptRuntime::Ref<FigureTraits> (*)(FigureInstance& owner);

    // The worn item's traits come into effect; none, or an item without traits, clears them.
    virtual void SetSource(ScriptRuntime::Ref<Game::Items::TraitItem> item) { (void)item; }
    virtual void ClearSource() {}
    // The figure fights in the battle on the battler's side, until the battle leaves it.
    virtual void EnterBattle(Game::Battle::BattleManager& battle, Game::Battle::ActionManager& battler)
    {
        (void)battle;
        (void)battler;
    }
    virtual void LeaveBattle() {}

    // The figure's own, made once with it; none while no maker is installed.
    static ScriptRuntime::Ref<FigureTraits> MakeFor(FigureInstance& owner) { return s_Maker != nullptr ? s_Maker(owner) : nullptr; }
    static void InstallMaker(Maker maker) { s_Maker = maker; }

private:
    inline static Maker s_Maker = nullptr;
};
} // namespace Game::Figures
