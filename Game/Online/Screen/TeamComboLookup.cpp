/*
 * Keeps one look-up function for the whole program, replaced by each install, and returns an empty
 * combo while none is set.
 */
#include "Game/Online/Screen/TeamComboLookup.h"

namespace Game::Online
{
namespace
{
TeamComboLookup::Lookup& InstalledLookup()
{
    static TeamComboLookup::Lookup lookup;
    return lookup;
}
} // namespace

void TeamComboLookup::Install(Lookup lookup)
{
    InstalledLookup() = std::move(lookup);
}

TeamCombo TeamComboLookup::FindBestCombo(FigureList& team)
{
    return InstalledLookup() ? InstalledLookup()(team) : TeamCombo{};
}
} // namespace Game::Online
