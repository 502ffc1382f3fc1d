#pragma once
// The opening's skip button as the rest of the game reads it: its skip request, raised when
// the player skips the opening on a save that never finished it. The opening sequence reads
// and clears it (and then runs only its hand-over); the title's start of play clears it.

namespace Game::Missions
{
class OpeningSkipButton
{
public:
    static bool get_skipRequested();
    static void set_skipRequested(bool requested);
    static void ResetStatics() { set_skipRequested(false); }
};
} // namespace Game::Missions
