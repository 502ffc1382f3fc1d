#pragma once
// Three flags the battle lobby keeps across scenes for the battles it starts. A won battle
// reads them as it leaves: with the first set and the second clear it sets the third and
// goes back to the lobby. They belong to one run of the scripts: after a restart of the
// script runtime they read clear.

namespace Game::Missions
{
struct LobbySceneFlags
{
    bool first = false;
    bool second = false;
    bool third = false;

    // The run's flags.
    static LobbySceneFlags& Current();
};
} // namespace Game::Missions
