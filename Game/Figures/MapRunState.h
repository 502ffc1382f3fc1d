#pragma once
// What the player data's displays read of the district map's timed run: whether its
// opening plays and whether its countdown runs. The map's run controller installs itself
// while it lives; without one no run is under way.

namespace Game::Figures
{
class MapRunState
{
public:
    virtual ~MapRunState() = default;
    virtual bool IsRunStarting() const = 0;
    virtual bool IsRunActive() const = 0;

    // The installed run, or none.
    static const MapRunState* Current() { return s_Current; }
    static void Install(const MapRunState* run) { s_Current = run; }

private:
    inline static const MapRunState* s_Current = nullptr;
};

} // namespace Game::Figures
