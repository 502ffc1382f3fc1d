#pragma once
// A figure card for grid tests: it keeps what the grid and its owner give it. The
// populate callbacks of a test set the figure, or the definition with IsStack.

#include <cstdint>
#include <utility>

#include "Game/Figures/Hub/CollectionCard.h"

namespace Game::Collection
{
class TestCollectionCard : public CollectionCard
{
public:
    ScriptRuntime::Ref<Game::Figures::FigureInstance> Figure() const override { return ShownFigure; }
    ScriptRuntime::Ref<Game::Figures::FigureDefinition> StackDefinition() const override { return ShownDefinition; }
    bool IsStack() const override { return ShownAsStack; }
    int32_t CardState() const override { return State; }
    void SetFigure(ScriptRuntime::Ref<Game::Figures::FigureInstance> figure) override
    {
        ShownFigure = std::move(figure);
        ShownDefinition = ShownFigure != nullptr ? ShownFigure->Definition : nullptr;
        ShownAsStack = false;
    }
    void SetStack(ScriptRuntime::Ref<Game::Figures::FigureDefinition> definition, int32_t count)
    {
        ShownFigure = nullptr;
        ShownDefinition = std::move(definition);
        ShownAsStack = true;
        Count = count;
    }

    ScriptRuntime::Ref<Game::Figures::FigureInstance> ShownFigure;
    ScriptRuntime::Ref<Game::Figures::FigureDefinition> ShownDefinition;
    bool ShownAsStack;
    int32_t Count;
    int32_t State;
};
} // namespace Game::Collection
