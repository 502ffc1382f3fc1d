#pragma once
// The test the battle's player code looks figures up by: a figure whose definition has
// the id. A missing figure or definition does not match.

#include <cstdint>

#include "Game/Figures/FigureInstance.h"

namespace Game::Figures
{
class FigureDefinitionMatch : public ScriptRuntime::Object
{
public:
    void ctor(int32_t definitionId) { DefinitionId = definitionId; }
    bool Matches(const ScriptRuntime::Ref<FigureInstance>& figure) const
    {
        return figure.Get() != nullptr && figure->Definition.Get() != nullptr && figure->Definition->Id == DefinitionId;
    }

    int32_t DefinitionId;
};
} // namespace Game::Figures
