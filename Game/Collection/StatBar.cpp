/*
 * Shows a stat as a number on a label and as the clip width of a bar sprite. Both Show methods
 * work out a value and its maximum, write the label and hand a target rectangle to ApplyTarget,
 * which sets it at once or starts a tween towards it. SetParts has to supply the bar and the label
 * before either is called. A running tween calls back into the bar, so it is killed before a new
 * one starts and when the component is destroyed.
 */
#include "Game/Collection/StatBar.h"

#include <algorithm>
#include <string>

#include "Game/Core/Localization/LocalizationService.h"
#include "Game/Toolkits/Tween/TweenHost.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"

namespace Game::Collection
{
using Game::Figures::FigureDefinition;
using Game::Figures::FigureInstance;
using ScriptRuntime::Ref;

void StatBar::ctor()
{
    m_Animate = true;
    m_MinimumWidth = 0.21f;
    m_MaximumWidth = 0.73f;
}

float StatBar::WidthFor(int32_t value, int32_t maximum) const
{
    // The casts avoid integer division. With the default widths, 30 of 60 gives 0.21 + 0.52 * 0.5
    // = 0.47; a value above the maximum stops at 0.73 and a negative one at 0.21.
    const float ratio = maximum != 0 ? static_cast<float>(value) / static_cast<float>(maximum) : 0.0f;
    return m_MinimumWidth + (m_MaximumWidth - m_MinimumWidth) * std::clamp(ratio, 0.0f, 1.0f);
}

void StatBar::ShowFigure(Ref<FigureInstance> figure)
{
    // The bonus goes into both base and value, so it counts in the number and the width but
    // cancels out in the colour comparison.
    const int32_t bonus = figure->GetDefinitionStatBonus(m_StatType);
    const int32_t base = figure->GetRolledStat(m_StatType) + bonus;
    const int32_t value = figure->GetStatAtLevel(m_StatType) + bonus;
    const int32_t maximum = figure->Definition->GetStatMax(m_StatType);
    m_ValueLabel->SetText(std::to_string(value));
    m_ValueLabel->SetColor(base < value ? kAboveBaseColor : value < base ? kBelowBaseColor : kEqualColor);
    ApplyTarget(Sprite2D::Rect{0.0f, 0.0f, WidthFor(value, maximum), 1.0f});
}

void StatBar::ShowDefinition(Ref<FigureDefinition> definition)
{
    // There is no rolled base to compare with here, so the label's colour is left alone.
    const int32_t value = definition->GetStatBonus(m_StatType) + definition->GetBaseStat(m_StatType);
    m_ValueLabel->SetText(std::to_string(value));
    ApplyTarget(Sprite2D::Rect{0.0f, 0.0f, WidthFor(value, definition->GetStatMax(m_StatType)), 1.0f});
}

void StatBar::ApplyTarget(Sprite2D::Rect target)
{
    if (m_Bar == nullptr)
        ScriptRuntime::ThrowNullReferenceException();
    if (!m_Animate)
    {
        m_Bar->SetClipRect(target);
        return;
    }
    // The new tween reads its start from the clip rectangle as it stands, so the bar moves on from
    // where the old one stopped.
    if (m_Tween != nullptr)
        m_Tween->Kill(false);
    // The clip rectangle's four numbers ride in a colour's four channels.
    Sprite2D::ClippedSprite* bar = m_Bar;
    std::shared_ptr<Tween::Tweener<Tween::Color>> tween = Tweening::TweenHost::Manager().To<Tween::Color>(
        [bar] {
            const Sprite2D::Rect clip = bar->ClipRect();
            return Tween::Color{clip.x, clip.y, clip.width, clip.height};
        },
        [bar](Tween::Color value) { bar->SetClipRect(Sprite2D::Rect{value.r, value.g, value.b, value.a}); },
        Tween::Color{target.x, target.y, target.width, target.height}, kTweenSeconds);
    tween->SetEase(kTweenEase).SetTarget(this);
    Tween::Tween* started = tween.get();
    // Clears the field only if it still holds the tween that finished, so a replaced tween cannot
    // drop its successor. The plain pointer keeps the tween from owning itself through its own
    // callback.
    tween->OnComplete([this, started] {
        if (m_Tween.get() == started)
            m_Tween = nullptr;
    });
    m_Tween = std::move(tween);
}

Ref<System::String> StatBar::GetStatName() const
{
    const std::string key = m_StatType >= 0 && m_StatType < Game::Figures::kStatTypeCount ? kStatNameKeys[m_StatType] : "";
    return System::String::New(Game::Core::LocalizationService::GetText(key));
}

void StatBar::OnDestroy()
{
    // The tween writes into the bar's sprite, which goes with the component.
    if (m_Tween != nullptr)
        m_Tween->Kill(false);
    m_Tween = nullptr;
}
} // namespace Game::Collection

NUVRO_SCRIPT_CLASS(Game::Collection::StatBar, NuvroEngine::NovaBehaviour, "Game.Collection.dll", "Game.Collection", "StatBar")
{
    using Game::Collection::StatBar;
    // Only the settings are registered; the toolkit parts arrive through SetParts.
    c.Field("animate", &StatBar::m_Animate);
    c.Field("minimumWidth", &StatBar::m_MinimumWidth);
    c.Field("maximumWidth", &StatBar::m_MaximumWidth);
    c.Field("statType", &StatBar::m_StatType);
    c.Method("ctor", &StatBar::ctor);
    c.Method("ShowFigure", &StatBar::ShowFigure);
    c.Method("ShowDefinition", &StatBar::ShowDefinition);
    c.Method("GetStatName", &StatBar::GetStatName);
    c.Method("get_StatType", &StatBar::StatType);
    c.Method("OnDestroy", &StatBar::OnDestroy);
}
