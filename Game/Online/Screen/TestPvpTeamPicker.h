#pragma once
// Test support: a figure picker whose line-up is a list the test reads (or a list of its
// own, such as the player's battle team, that the test hands it).

#include <vector>

#include "Game/Online/Screen/PvpTeamPicker.h"

namespace Game::Online
{
class TestPvpTeamPicker : public PvpTeamPicker
{
public:
    using FigureList = System::Collections::Generic::List<ScriptRuntime::Ref<ScriptRuntime::Object>>;
    using AddHook = void (*)(ScriptRuntime::Ref<ScriptRuntime::Object> figure);

    // Every figure the add handler put into the line-up, in order.
    std::vector<ScriptRuntime::Ref<ScriptRuntime::Object>> added;
    // Called for each figure added, when set.
    AddHook onAdd = nullptr;

protected:
    void AddToLineUp(ScriptRuntime::Ref<ScriptRuntime::Object> figure) override
    {
        added.push_back(figure);
        if (onAdd != nullptr)
            onAdd(figure);
    }
};
} // namespace Game::Online
