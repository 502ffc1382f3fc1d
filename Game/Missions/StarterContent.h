#pragma once
// The starter content's grant as the story reads it: the flag it raises when it grants
// the starter content to a save that never finished the opening, so that the opening
// scene goes straight to its end.

namespace Game::Missions
{
class StarterContent
{
public:
    static bool SkipOpening();
    static void SetSkipOpening(bool skip);
    static void ResetStatics() { SetSkipOpening(false); }
};
} // namespace Game::Missions
