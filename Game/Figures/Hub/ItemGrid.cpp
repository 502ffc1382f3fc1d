/*
 * Registers the item grid, its pages and its cells with the script runtime, and lets the runtime
 * find the references held by the grid's chosen-item event.
 */
#include "Game/Figures/Hub/ItemGrid.h"

#include "Platform/ScriptRuntime/ScriptRegistration.h"

namespace Game::Collection
{
namespace
{
// The unchecked cast relies on this function being registered for ItemGrid alone.
void TraverseItemGrid(ScriptRuntime::Object* object, ScriptRuntime::ReferenceVisitor& visitor)
{
    static_cast<ItemGrid*>(object)->m_ItemChosen.VisitReferences(visitor);
}
} // namespace
} // namespace Game::Collection

NUVRO_SCRIPT_CLASS(Game::Collection::ItemCell, NuvroEngine::NovaBehaviour, "Game.Collection.dll", "Game.Collection", "ItemCell")
{
    c.Field("Sprite", &Game::Collection::ItemCell::Sprite);
}
NUVRO_SCRIPT_CLASS(Game::Collection::ItemPage, NuvroEngine::NovaBehaviour, "Game.Collection.dll", "Game.Collection", "ItemPage")
{
    c.Field("Cells", &Game::Collection::ItemPage::Cells);
}
NUVRO_SCRIPT_CLASS(Game::Collection::ItemGrid, NuvroEngine::NovaBehaviour, "Game.Collection.dll", "Game.Collection", "ItemGrid")
{
    using Game::Collection::ItemGrid;
    c.Field("Pages", &ItemGrid::Pages);
    c.Field("AllowScroll", &ItemGrid::AllowScroll);
    // Needed beside the Field entries because m_ItemChosen is not one of them, and its handlers
    // would otherwise go unreported to the visitor.
    c.Traverse(&Game::Collection::TraverseItemGrid);
    c.Method("get_Pages", &ItemGrid::get_Pages);
    c.Method("add_ItemChosen", &ItemGrid::add_ItemChosen);
    c.Method("remove_ItemChosen", &ItemGrid::remove_ItemChosen);
}
