#pragma once
// The rest spot's pop-up: a paged panel that shows the cost of a rest with the look of the
// half of the day the map's clock is in. Each opening (also with a text) refreshes it: the
// title's and the body's font materials and the half's sprite follow the clock's half, the
// value text shows the rest cost, and the two texts take the special font in English or
// the language's own font otherwise.

#include "Game/Core/Localization/LocalizedText.h"
#include "Game/Map/Hud/PagedPanel.h"
#include "Game/Toolkits/Sprite2D/ToolkitComponents.h"
#include "ScriptApi/CoreModule/Material.h"
#include "ScriptApi/RichText/Fonts/RichFontAsset.h"

namespace Game::Map
{
class RestInfoPanel : public PagedPanel
{
public:
    // The half's sprite in the first and in the second half of the day.
    static constexpr const char* kFirstHalfSprite = "rest_day";
    static constexpr const char* kSecondHalfSprite = "rest_night";

    void Open(const Handler& onFinished, const Handler& onStarted, bool pagedPanel, const Handler& onConfirmed) override;
    void Refresh();

    ScriptRuntime::Ref<RichText::RichFontAsset> SpecialFont;
    ScriptRuntime::Ref<RichText::RichTextBase> TitleText;
    ScriptRuntime::Ref<Sprite2DToolkit::SpriteComponent> HalfSprite;
    ScriptRuntime::Ref<Game::Core::LocalizedText> LocalizedTitle;
    ScriptRuntime::Ref<Game::Core::LocalizedText> LocalizedBody;
    ScriptRuntime::Ref<NuvroEngine::Material> FirstHalfTitleMaterial;
    ScriptRuntime::Ref<NuvroEngine::Material> SecondHalfTitleMaterial;
    ScriptRuntime::Ref<NuvroEngine::Material> FirstHalfBodyMaterial;
    ScriptRuntime::Ref<NuvroEngine::Material> SecondHalfBodyMaterial;
};
} // namespace Game::Map
