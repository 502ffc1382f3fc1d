/*
 * Keeps one process-wide pointer to the installed sources and answers with that object, or with a
 * constant fallback whose virtuals return the defaults.
 */
#include "Game/Figures/PlayerDataSources.h"

namespace Game::Figures
{
namespace
{
const PlayerDataSources* s_InstalledPlayerDataSources = nullptr;
const PlayerDataSources s_DefaultPlayerDataSources;
} // namespace

const PlayerDataSources& PlayerDataSources::Current()
{
    return s_InstalledPlayerDataSources != nullptr ? *s_InstalledPlayerDataSources : s_DefaultPlayerDataSources;
}

void PlayerDataSources::Install(const PlayerDataSources* sources)
{
    // The pointer is kept as given, so the object must outlive its installation.
    s_InstalledPlayerDataSources = sources;
}
} // namespace Game::Figures
