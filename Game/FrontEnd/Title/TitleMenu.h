#pragma once
// What the title's sequences reach of the title menu's component on the main panel: its
// outro, the parts its videos switch off and the part a new player does not see yet. The
// component puts itself here while it is awake; with none awake there is no menu.

namespace Game::FrontEnd
{
class ITitleMenu
{
public:
    virtual ~ITitleMenu() = default;

    virtual void PlayOutro() = 0;
    // The outro's progress, 0 to 1.
    virtual float OutroTime() const = 0;
    virtual void SetVisualsEnabled(bool enabled) = 0;
    virtual void HideFirstRunPart() = 0;

    // The awake menu, or null.
    static ITitleMenu* Current();
    static void SetCurrent(ITitleMenu* menu);
};
} // namespace Game::FrontEnd
