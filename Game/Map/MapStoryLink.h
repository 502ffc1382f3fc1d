#pragma once
// What the district map asks of the story: marking every conversation as played (and
// saving that), before the map opens the tower by its special entrance. The story
// installs its source; tests install their own. With none installed the request raises
// the runtime's null-reference error, as the story's missing manager would.

namespace Game::Map
{
class MapStoryLink
{
public:
    virtual ~MapStoryLink() = default;
    virtual void MarkAllConversationsPlayed() = 0;

    static MapStoryLink* Installed();
    // Installs the source (null removes it); the caller keeps ownership.
    static void Install(MapStoryLink* link);
};
} // namespace Game::Map
