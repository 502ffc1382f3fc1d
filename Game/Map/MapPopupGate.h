#pragma once
// What holds the map's pop-ups back besides the map's HUD: a dialogue on screen (the
// story's dialogue manager reports it) and the map controller's own bar. Their owners
// set them; both are clear at the start of a run of the script runtime.

namespace Game::Map
{
class MapPopupGate
{
public:
    static bool DialogueShown();
    static void SetDialogueShown(bool shown);
    static bool ControllerBarsPopups();
    static void SetControllerBarsPopups(bool bars);
    static void ResetStatics();
};
} // namespace Game::Map
