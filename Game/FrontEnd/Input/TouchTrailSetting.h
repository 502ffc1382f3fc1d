#pragma once
// Whether the game draws trails along the player's touches: the game's settings say, and
// the application layer installs the source that reads them. Without one, no trails show.

namespace Game::FrontEnd
{
class TouchTrailSetting
{
public:
    virtual ~TouchTrailSetting() = default;
    virtual bool ShowTouchTrails() = 0;

    // Installs the source (none uninstalls it); it must outlive its use.
    static void Install(TouchTrailSetting* source);
    static TouchTrailSetting* Installed();
    static bool TrailsShown()
    {
        TouchTrailSetting* source = Installed();
        return source != nullptr && source->ShowTouchTrails();
    }
};
} // namespace Game::FrontEnd
