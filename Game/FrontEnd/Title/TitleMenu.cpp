/*
 * Keeps the current title menu in an unowned static pointer; callers of Current must handle null.
 */
#include "Game/FrontEnd/Title/TitleMenu.h"

namespace Game::FrontEnd
{
namespace
{
ITitleMenu* s_CurrentTitleMenu = nullptr;
}

ITitleMenu* ITitleMenu::Current()
{
    return s_CurrentTitleMenu;
}

void ITitleMenu::SetCurrent(ITitleMenu* menu)
{
    s_CurrentTitleMenu = menu;
}
} // namespace Game::FrontEnd
