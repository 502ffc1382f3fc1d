#pragma once
// What the district map's hub offers the sequences that run over it: the refresh of its
// item displays, the rebuild of its item objects, the refresh of the whole hub, whether its
// display is animating and the reset of its district widget. The base form stands for a
// scene without a hub: refreshes do nothing and the display is never busy. The map installs
// its hub's form; Current() answers the installed one, else the base form.

namespace Game::Core
{
class IMapHubDisplay
{
public:
    virtual ~IMapHubDisplay() = default;
    virtual void RefreshItems(bool full) { (void)full; }
    virtual void RebuildItemObjects(bool full) { (void)full; }
    virtual void RefreshHub(bool full) { (void)full; }
    virtual bool IsDisplayBusy() { return false; }
    virtual void ResetDistrictWidget() {}

    static IMapHubDisplay& Current();
    // Installs the display (null goes back to the base form); the caller keeps ownership.
    static void Install(IMapHubDisplay* display);
};
} // namespace Game::Core
