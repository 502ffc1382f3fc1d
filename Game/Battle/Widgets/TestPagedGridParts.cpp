/*
 * Registers the test grid item with the script runtime, exposing its redraw counter as a field.
 */
#include "Game/Battle/Widgets/TestPagedGridParts.h"

#include "Platform/ScriptRuntime/ScriptRegistration.h"

NUVRO_SCRIPT_CLASS(Game::Battle::TestGridItem, Game::Battle::PagedGridItem, "Game.Battle.dll", "Game.Battle", "TestGridItem")
{
    c.Field("refreshes", &Game::Battle::TestGridItem::refreshes);
}
