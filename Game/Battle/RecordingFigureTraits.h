#pragma once
// Test double: figure traits that note when their figure enters a battle (with the side it
// fights on, and the battle) and leaves it, as "enter 1 first", "enter 101 second", "leave 1", in one shared
// log. Install MakeFor as the maker before the figures are made.

#include <string>
#include <vector>

#include "Game/Battle/BattleManager.h"
#include "Game/Figures/FigureInstance.h"
#include "Game/Figures/FigureTraits.h"

namespace Game::Battle
{
class RecordingFigureTraits : public Game::Figures::FigureTraits
{
public:
    static std::vector<std::string>& Log()
    {
        static std::vector<std::string> log;
        return log;
    }
    static ScriptRuntime::Ref<Game::Figures::FigureTraits> MakeFor(Game::Figures::FigureInstance& owner)
    {
        ScriptRuntime::Ref<RecordingFigureTraits> traits = ScriptRuntime::New<RecordingFigureTraits>();
        traits->owner = &owner;
        return traits;
    }

    // The battle the last figure entered.
    static BattleManager*& LastBattle()
    {
        static BattleManager* battle = nullptr;
        return battle;
    }

    void EnterBattle(BattleManager& battle, ActionManager& battler) override
    {
        const char* side = " elsewhere";
        if (&battler == battle.FirstSideActions().Get())
            side = " first";
        else if (&battler == battle.SecondSideActions().Get())
            side = " second";
        Log().push_back("enter " + std::to_string(owner->Uid) + side);
        LastBattle() = &battle;
    }
    void LeaveBattle() override { Log().push_back("leave " + std::to_string(owner->Uid)); }

    // The record owns its traits, which keep no counted reference back.
    Game::Figures::FigureInstance* owner = nullptr;
};
} // namespace Game::Battle
