#pragma once
// A figure card as the figure grids use it: the owned figure it shows, the definition it
// shows as a stack of copies, its state (0 normal, other values set by the screen that
// fills it) and its button item on the same object. Screens give their own card; the
// base shows nothing.

#include <cstdint>

#include "Game/Figures/FigureInstance.h"
#include "ScriptApi/CoreModule/NovaBehaviour.h"

namespace Game::Collection
{
class CollectionCard : public NuvroEngine::NovaBehaviour
{
public:
    virtual ScriptRuntime::Ref<Game::Figures::FigureInstance> Figure() const { return nullptr; }
    virtual ScriptRuntime::Ref<Game::Figures::FigureDefinition> StackDefinition() const { return nullptr; }
    virtual bool IsStack() const { return false; }
    virtual int32_t CardState() const { return 0; }
    // Shows one owned figure.
    virtual void SetFigure(ScriptRuntime::Ref<Game::Figures::FigureInstance>) {}
};
} // namespace Game::Collection
