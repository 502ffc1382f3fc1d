/*
 * Registers a test icon whose Redraw override only counts, so it can be bound to items without
 * renderers.
 */
#include "Game/Items/TestItemIcon.h"

#include "Platform/ScriptRuntime/ScriptRegistration.h"

NUVRO_SCRIPT_CLASS(Game::Items::TestItemIcon, Game::Items::ItemIcon, "ScriptLoop.Tests.dll", "Game.Items.Tests", "TestItemIcon")
{
    c.Field("redraws", &Game::Items::TestItemIcon::m_Redraws);
    c.Method("Redraw", &Game::Items::TestItemIcon::Redraw).Virtual();
}
