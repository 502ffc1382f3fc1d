#pragma once
// One stat of a figure as a number and a bar whose visible width follows the value
// against the stat's maximum. For an owned figure the number is coloured by comparison
// with the figure's rolled base: yellow above, red below, white equal. Showing again
// while the bar still moves replaces its tween, so one tween at most runs per bar.

#include <cstdint>
#include <memory>

#include "Game/Figures/FigureInstance.h"
#include "Platform/Sprite2D/Sprite.h"
#include "Platform/Sprite2D/TextMesh.h"
#include "Platform/Sprite2D/UIItem.h"
#include "Platform/Tween/Tween.h"
#include "ScriptApi/CoreModule/NovaBehaviour.h"

namespace Game::Collection
{
class StatBar : public NuvroEngine::NovaBehaviour
{
public:
    static constexpr float kTweenSeconds = 0.25f;
    static constexpr int kTweenEase = 3;
    static constexpr Sprite2D::Color kAboveBaseColor{1.0f, 0.92156863f, 0.015686275f, 1.0f};
    static constexpr Sprite2D::Color kBelowBaseColor{1.0f, 0.0f, 0.0f, 1.0f};
    static constexpr Sprite2D::Color kEqualColor{1.0f, 1.0f, 1.0f, 1.0f};
    // The localisation keys of the five stat names, by stat type.
    static constexpr const char* kStatNameKeys[] = {"StatName_Health", "StatName_Strength", "StatName_Speed", "StatName_Critical", "StatName_Dodge"};

    void ctor();

    // The toolkit parts; they belong to the bar's game object and outlive the component.
    void SetParts(Sprite2D::ClippedSprite* bar, Sprite2D::TextMesh* valueLabel, Sprite2D::UIItem* button)
    {
        m_Bar = bar;
        m_ValueLabel = valueLabel;
        m_Button = button;
    }

    void ShowFigure(ScriptRuntime::Ref<Game::Figures::FigureInstance> figure);
    void ShowDefinition(ScriptRuntime::Ref<Game::Figures::FigureDefinition> definition);
    // The localised name of the bar's stat; a type outside 0-4 names the empty key.
    ScriptRuntime::Ref<System::String> GetStatName() const;
    int32_t StatType() const { return m_StatType; }
    Sprite2D::UIItem* Button() const { return m_Button; }
    // The clip width of a value against the maximum; a maximum of 0 gives the minimum.
    float WidthFor(int32_t value, int32_t maximum) const;
    bool IsTweening() const { return m_Tween != nullptr; }

    void OnDestroy();

    Sprite2D::ClippedSprite* m_Bar = nullptr;
    Sprite2D::TextMesh* m_ValueLabel = nullptr;
    Sprite2D::UIItem* m_Button = nullptr;
    bool m_Animate;
    float m_MinimumWidth;
    float m_MaximumWidth;
    std::shared_ptr<Tween::Tween> m_Tween;
    int32_t m_StatType;

private:
    void ApplyTarget(Sprite2D::Rect target);
};
} // namespace Game::Collection
