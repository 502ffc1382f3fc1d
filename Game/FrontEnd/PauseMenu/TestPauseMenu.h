#pragma once
// Test support: a pause menu whose quit request a test raises by hand.

#include "Game/FrontEnd/PauseMenu/PauseMenu.h"

namespace Game::FrontEnd
{
class TestPauseMenu : public PauseMenu
{
public:
    void RequestQuit() { m_QuitRequested.Invoke(); }
};
} // namespace Game::FrontEnd
