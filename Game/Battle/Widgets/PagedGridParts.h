#pragma once
// The pieces a paged grid is made of and what it reaches beyond itself: a grid item (a
// sprite and a touch item of its own; the lobby's items redraw themselves on Refresh),
// a row holding one page's items, the page dots that show the number of pages, and the
// record of the entries the player has seen (the match session's, installed by the layer
// that owns it; without one, nothing is recorded).

#include <cstdint>
#include <string>
#include <vector>

#include "Game/Toolkits/Sprite2D/ToolkitComponents.h"
#include "ScriptApi/CoreModule/NovaBehaviour.h"

namespace Game::Battle
{
class PagedGridItem : public NuvroEngine::NovaBehaviour
{
public:
    virtual ~PagedGridItem() = default;
    // Redraws the item from its entry; the plain item has nothing to redraw.
    virtual void Refresh() {}

    ScriptRuntime::Ref<Sprite2DToolkit::SpriteComponent> sprite;
    ScriptRuntime::Ref<Sprite2DToolkit::UIItemComponent> touch;
};

class PagedGridRow : public NuvroEngine::NovaBehaviour
{
public:
    std::vector<ScriptRuntime::Ref<PagedGridItem>> items;
};

class IPageDots
{
public:
    virtual ~IPageDots() = default;
    virtual void SetPageCount(int32_t count) = 0;
};

class ISeenEntries
{
public:
    static constexpr int32_t kSeen = 1;

    virtual ~ISeenEntries() = default;
    virtual void MarkSeen(const std::string& name, int32_t state) = 0;

    static ISeenEntries* Installed();
    // Installs the record (null removes it); the caller keeps ownership.
    static void Install(ISeenEntries* seen);
};
} // namespace Game::Battle
