#pragma once
// One button of the skin option panel: the figure's default look (skin id -1) or one of
// its definition's skin options. The panel reads the id and listens to the button.

#include <cstdint>

#include "Game/Figures/FigureInstance.h"
#include "Platform/Sprite2D/UIItem.h"
#include "ScriptApi/CoreModule/NovaBehaviour.h"

namespace Game::Collection
{
class SkinOptionItem : public NuvroEngine::NovaBehaviour
{
public:
    static constexpr int32_t kDefaultSkinId = -1;

    void ctor() { m_SkinId = kDefaultSkinId; }
    // Shows one skin option of the figure; the flag says whether it may be chosen.
    void Setup(ScriptRuntime::Ref<Game::Figures::FigurePaint> option, ScriptRuntime::Ref<Game::Figures::FigureInstance> figure, bool selectable);
    // Shows the figure's default look.
    void SetDefault();
    int32_t SkinId() const { return m_SkinId; }
    // The item's button; it belongs to the item's game object and outlives the component.
    Sprite2D::UIItem* Button() const { return m_Button; }
    void SetButton(Sprite2D::UIItem* button) { m_Button = button; }

    Sprite2D::UIItem* m_Button = nullptr;
    int32_t m_SkinId;
    ScriptRuntime::Ref<Game::Figures::FigurePaint> m_Option;
    ScriptRuntime::Ref<Game::Figures::FigureInstance> m_Figure;
    bool m_Selectable;
};
} // namespace Game::Collection
