#pragma once
// What the figure preview panel's show operation searches the player's collection with:
// a closure over the definition shown, matching owned figures of that definition by id
// (two definition objects of one id match), and the search itself, the index of the first
// match or -1 when none is owned.

#include <cstdint>

#include "Game/Figures/FigureInstance.h"
#include "Platform/ScriptRuntime/ScriptCollections.h"

namespace Game::Collection
{
class FigurePreviewClosure : public ScriptRuntime::Object
{
public:
    bool IsOfShownDefinition(const ScriptRuntime::Ref<Game::Figures::FigureInstance>& figure) const
    {
        return figure->Definition->Id == shown->Id;
    }

    ScriptRuntime::Ref<Game::Figures::FigureDefinition> shown;
};

class FigurePreviewPanel
{
public:
    using FigureList = System::Collections::Generic::List<ScriptRuntime::Ref<Game::Figures::FigureInstance>>;

    static int32_t FindShownIndex(FigureList& collection, const FigurePreviewClosure& closure)
    {
        for (int32_t index = 0; index < collection.Count(); ++index)
            if (closure.IsOfShownDefinition(collection[index]))
                return index;
        return -1;
    }
};
} // namespace Game::Collection
