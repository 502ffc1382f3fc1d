#pragma once
// The page dots under a paged grid: one toggle button per page in a centred row, handed
// to a toggle group so that the selected dot marks the current page. Dots are pooled:
// a few are made at awake, more only when the pool is empty, and surplus dots are
// deactivated and kept.

#include <cstdint>

#include "Game/Toolkits/Sprite2D/ToggleButtonComponent.h"
#include "Game/Toolkits/Sprite2D/ToggleGroupComponent.h"
#include "Platform/ScriptRuntime/ScriptCollections.h"
#include "ScriptApi/CoreModule/NovaBehaviour.h"

namespace Game::Collection
{
class PageIndicator : public NuvroEngine::NovaBehaviour
{
public:
    using DotRef = ScriptRuntime::Ref<Sprite2DToolkit::ToggleButtonComponent>;
    using DotList = System::Collections::Generic::List<DotRef>;

    void ctor();
    void Awake();

    int32_t get_PageCount() const { return PageCount; }
    // A different count is kept and the row rebuilt; the same count does nothing.
    void set_PageCount(int32_t count);
    void Rebuild();

    ScriptRuntime::Ref<Sprite2DToolkit::ToggleGroupComponent> ToggleGroup;
    DotRef DotPrefab;
    float DotSpacing;
    int32_t PrewarmCount;
    ScriptRuntime::Ref<DotList> DotPool;
    ScriptRuntime::Ref<DotList> ActiveDots;
    int32_t PageCount;

private:
    DotRef CreateDot();
    void GiveDotsToGroup();
};
} // namespace Game::Collection
