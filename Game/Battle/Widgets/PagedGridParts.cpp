/*
 * Holds the installed record of seen entries and registers the grid's item and row classes with
 * the script runtime.
 */
#include "Game/Battle/Widgets/PagedGridParts.h"

#include "Platform/ScriptRuntime/ScriptRegistration.h"

namespace Game::Battle
{
namespace
{
// Borrowed from whoever installed it, who must remove it before destroying it.
ISeenEntries* s_InstalledSeenEntries = nullptr;

// The items sit in a std::vector that is not registered as a field, so this reports them to the
// runtime. The loop goes by reference because the visitor takes the address of the stored
// reference, not of a copy.
void TraversePagedGridRow(ScriptRuntime::Object* object, ScriptRuntime::ReferenceVisitor& visitor)
{
    for (auto& item : static_cast<PagedGridRow*>(object)->items)
        visitor.Visit(reinterpret_cast<ScriptRuntime::Object**>(&item));
}
} // namespace

ISeenEntries* ISeenEntries::Installed()
{
    return s_InstalledSeenEntries;
}

void ISeenEntries::Install(ISeenEntries* seen)
{
    s_InstalledSeenEntries = seen;
}
} // namespace Game::Battle

NUVRO_SCRIPT_CLASS(Game::Battle::PagedGridItem, NuvroEngine::NovaBehaviour, "Game.Battle.dll", "Game.Battle", "PagedGridItem")
{
    using Game::Battle::PagedGridItem;
    c.Field("sprite", &PagedGridItem::sprite);
    c.Field("touch", &PagedGridItem::touch);
    c.Method("Refresh", &PagedGridItem::Refresh).Virtual();
}

NUVRO_SCRIPT_CLASS(Game::Battle::PagedGridRow, NuvroEngine::NovaBehaviour, "Game.Battle.dll", "Game.Battle", "PagedGridRow")
{
    c.Traverse(&Game::Battle::TraversePagedGridRow);
}
