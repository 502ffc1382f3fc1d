#pragma once
// One slot of the team strip: an owned figure's portrait, level text (gold at the maximum
// level), experience bar, its health or defeated marker in the health mode, and the badge of
// its paint. It follows the figure's change event and the language change while enabled;
// without a figure its parts are hidden and its tap target is off.

#include <cstdint>

#include "Game/Figures/FigureInstance.h"
#include "Game/Toolkits/Sprite2D/ToolkitComponents.h"
#include "Game/Toolkits/Sprite2D/ToolkitPartComponents.h"
#include "ScriptApi/CoreModule/EngineObjects.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/NovaBehaviour.h"
#include "ScriptApi/CoreModule/Renderer.h"
#include "ScriptApi/RichText/RichTextBase.h"

namespace Game::Collection
{
class TeamStripSlot : public NuvroEngine::NovaBehaviour
{
public:
    template<typename T>
    using Ref = ScriptRuntime::Ref<T>;

    static constexpr const char* kLevelWordKey = "Strip_Level";
    static constexpr const char* kLevelSeparator = " ";

    void SetFigure(Ref<Game::Figures::FigureInstance> figure);
    const Ref<Game::Figures::FigureInstance>& Figure() const { return m_Figure; }
    void SetShowHealth(bool value);
    bool ShowHealth() const { return m_ShowHealth; }
    void Refresh();
    Ref<NuvroEngine::Renderer> GetRenderer();

    void OnEnable();
    void OnDisable();

    Ref<Sprite2DToolkit::SpriteComponent> m_Portrait;
    Ref<RichText::RichTextBase> m_LevelText;
    Ref<NuvroEngine::GameObject> m_LevelBadge;
    Ref<Sprite2DToolkit::BarComponent> m_XpBar;
    Ref<RichText::RichTextBase> m_HealthText;
    Ref<NuvroEngine::GameObject> m_DefeatedMarker;
    Ref<Sprite2DToolkit::UIItemComponent> m_Button;
    Ref<NuvroEngine::Behaviour> m_TapTarget;
    Ref<Sprite2DToolkit::SpriteComponent> m_PaintBadge;
    Ref<NuvroEngine::GameObject> m_PaintBadgeFrame;
    float m_XpBarLength;
    bool m_ShowHealth;
    Ref<Game::Figures::FigureInstance> m_Figure;
    Ref<NuvroEngine::Renderer> m_CachedRenderer;

private:
    void ShowParts(bool shown);
    void RefreshHealth();
    void RefreshPaintBadge();
    bool m_FollowsLanguage = false;
};

// The health text's colour at the ratio: green when full, else red blended towards yellow.
NuvroEngine::Color HealthColour(float ratio);
} // namespace Game::Collection
