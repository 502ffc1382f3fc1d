#pragma once
// What holds the map's pop-ups back besides the map's HUD: a dialogue on screen (the
// story's dialogue manager reports it) and the map controller's own bar; and whether one
// of the map's paged pop-up panels is open, which holds the HUD's clock. Their owners
// set them; all are clear at the start of a run of the script runtime.

namespace Game::Map
{
class MapPopupGate
{
public:
    static bool DialogueShown();
    static void SetDialogueShown(bool shown);
    static bool ControllerBarsPopups();
    static void SetControllerBarsPopups(bool bars);
    static bool PagedPanelOpen();
    static void SetPagedPanelOpen(bool open);
    static void ResetStatics();
};
} // namespace Game::Map
