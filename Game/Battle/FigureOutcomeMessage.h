#pragma once
// The message a battle controller publishes when its figure's outcome is chosen: the
// figure and the kind chosen for it.

#include <cstdint>
#include <utility>

#include "Game/Core/Services/GameMessages.h"
#include "Game/Figures/FigureInstance.h"

namespace Game::Battle
{
class FigureOutcomeMessage : public Game::Core::GameMessage
{
public:
    void ctor(ScriptRuntime::Ref<Game::Figures::FigureInstance> figure, int32_t kind)
    {
        Figure = std::move(figure);
        Kind = kind;
    }
    ScriptRuntime::Ref<Game::Figures::FigureInstance> get_Figure() const { return Figure; }
    void set_Figure(ScriptRuntime::Ref<Game::Figures::FigureInstance> figure) { Figure = std::move(figure); }
    int32_t get_Kind() const { return Kind; }
    void set_Kind(int32_t kind) { Kind = kind; }

    ScriptRuntime::Ref<Game::Figures::FigureInstance> Figure;
    int32_t Kind;
};
} // namespace Game::Battle
