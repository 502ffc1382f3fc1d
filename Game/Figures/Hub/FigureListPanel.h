#pragma once
// A hub panel that lists the player's figures and can go back from an opened stack to
// its full list; the figure grids' back button asks the active one.

#include "ScriptApi/CoreModule/NovaBehaviour.h"

namespace Game::Collection
{
class FigureListPanel : public NuvroEngine::NovaBehaviour
{
public:
    virtual void ShowFullList() {}
};
} // namespace Game::Collection
