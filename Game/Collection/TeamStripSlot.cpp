/*
 * Draws one figure of a team into a set of sprites, texts and a bar. SetFigure moves the change
 * subscription from the old figure to the new one and shows or hides the parts; Refresh then
 * redraws everything from the figure, also when the figure or the language changes. OnEnable and
 * OnDisable frame this: disabling drops the figure, so the slot has to be given one again
 * afterwards.
 */
#include "Game/Collection/TeamStripSlot.h"

#include <algorithm>
#include <string>

#include "Game/App/AssetRegistry.h"
#include "Game/Collection/MaxLevelColour.h"
#include "Game/Core/Localization/LocalizationService.h"
#include "Game/Core/SceneState/TitleTransitionManager.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"

namespace Game::Collection
{
using Game::Figures::FigureInstance;
using ScriptRuntime::Ref;

namespace
{
// Both helpers skip a part that is not assigned, which makes the parts passed through them
// optional.
void SetActive(const Ref<NuvroEngine::GameObject>& part, bool active)
{
    if (part != nullptr)
        part->SetActive(active);
}

template<typename T>
void SetObjectActive(const Ref<T>& part, bool active)
{
    if (part != nullptr)
        part->gameObject()->SetActive(active);
}
} // namespace

NuvroEngine::Color HealthColour(float ratio)
{
    // There is no blend into green: just below 1 the colour is almost yellow, and at 1 it jumps. A
    // ratio of 0.5 gives the midpoint of red and yellow, and anything below 0 stays red.
    if (ratio >= 1.0f)
        return NuvroEngine::Color::green();
    const NuvroEngine::Color red = NuvroEngine::Color::red();
    const NuvroEngine::Color yellow = NuvroEngine::Color::yellow();
    const float t = std::clamp(ratio, 0.0f, 1.0f);
    return NuvroEngine::Color{red.r + (yellow.r - red.r) * t, red.g + (yellow.g - red.g) * t, red.b + (yellow.b - red.b) * t, red.a + (yellow.a - red.a) * t};
}

// Covers the parts a slot shows with any figure; the health parts and the paint badge depend on
// more and are switched elsewhere.
void TeamStripSlot::ShowParts(bool shown)
{
    if (m_TapTarget != nullptr)
        m_TapTarget->set_enabled(shown);
    SetObjectActive(m_Portrait, shown);
    SetObjectActive(m_LevelText, shown);
    SetActive(m_LevelBadge, shown);
    SetObjectActive(m_XpBar, shown);
}

void TeamStripSlot::SetFigure(Ref<FigureInstance> figure)
{
    // Null is let through even when the slot is already empty, so that a slot that never had a
    // figure still hides its parts.
    if (figure != nullptr && figure.Get() == m_Figure.Get())
        return;
    // Without this the slot would go on redrawing for changes of a figure it no longer shows.
    if (m_Figure != nullptr)
        m_Figure->remove_Changed(FigureInstance::ChangedHandler(this, &TeamStripSlot::Refresh));
    m_Figure = figure;
    if (figure != nullptr)
    {
        ShowParts(true);
        figure->add_Changed(FigureInstance::ChangedHandler(this, &TeamStripSlot::Refresh));
        Refresh();
        return;
    }
    ShowParts(false);
    // Refresh returns early without a figure and so never reaches the badge, which is why it is
    // hidden here. Badge and frame are used untested and must be assigned.
    m_PaintBadge->gameObject()->SetActive(false);
    m_PaintBadgeFrame->SetActive(false);
}

void TeamStripSlot::SetShowHealth(bool value)
{
    if (value == m_ShowHealth)
        return;
    m_ShowHealth = value;
    Refresh();
}

void TeamStripSlot::Refresh()
{
    // The change and language handlers lead here too, and the latter can fire while the slot is
    // empty.
    if (m_Figure == nullptr || m_Portrait == nullptr)
        return;
    m_Portrait->Sprite().SetSprite(m_Figure->Definition->IconSpriteId);
    if (m_LevelText != nullptr)
    {
        // The word is looked up anew on each call, which is how a language change reaches the
        // text. Level 7 gives the word, a space and 7.
        const std::string text = Game::Core::LocalizationService::GetText(kLevelWordKey) + kLevelSeparator + std::to_string(m_Figure->Level);
        m_LevelText->set_text(System::String::New(text));
        // The progression's count is the top level: with 20 entries, level 19 is white and level
        // 20 takes the maximum colour. A figure without a progression counts as being at its
        // maximum.
        const bool belowMax = m_Figure->Progression != nullptr && m_Figure->Level < m_Figure->Progression->Count();
        m_LevelText->set_color(belowMax ? NuvroEngine::Color::white() : MaxLevelColour);
    }
    if (m_XpBar != nullptr)
        m_XpBar->Bar().SetLength(m_Figure->IsMaxLevel() ? m_XpBarLength : m_XpBarLength * m_Figure->XpProgress());
    RefreshHealth();
    RefreshPaintBadge();
}

// Ends in one of three ways: nothing shown outside the health mode, the marker alone for a
// defeated figure, or the number alone. Each path also switches off what an earlier one may have
// left on.
void TeamStripSlot::RefreshHealth()
{
    if (!m_ShowHealth)
    {
        SetObjectActive(m_HealthText, false);
        SetActive(m_DefeatedMarker, false);
        return;
    }
    if (m_Figure->IsDefeated())
    {
        SetActive(m_DefeatedMarker, true);
        SetObjectActive(m_HealthText, false);
        return;
    }
    SetActive(m_DefeatedMarker, false);
    if (m_HealthText == nullptr)
        return;
    m_HealthText->gameObject()->SetActive(true);
    m_HealthText->set_text(System::String::New(std::to_string(m_Figure->Health())));
    NuvroEngine::Color colour = HealthColour(m_Figure->HealthRatio());
    // The text keeps its present alpha, so recolouring does not undo a transparency set elsewhere.
    colour.a = m_HealthText->color().a;
    m_HealthText->set_color(colour);
}

void TeamStripSlot::RefreshPaintBadge()
{
    // Stays null if the catalogue, the definition or the paint is not found, and then badge and
    // frame are both hidden. The definition is looked up by id in the catalogue; the figure's own
    // is used only for that id.
    Ref<Game::Figures::FigurePaint> paint;
    if (const Ref<Game::Core::FigureCatalog> catalog = Game::Core::AssetRegistry::Instance()->FigureCatalog(); catalog != nullptr)
        if (const Ref<Game::Figures::FigureDefinition> definition = catalog->GetFigure(m_Figure->Definition->Id); definition != nullptr)
            paint = definition->FindPaint(m_Figure->ValueB());
    m_PaintBadge->gameObject()->SetActive(paint != nullptr);
    m_PaintBadgeFrame->SetActive(paint != nullptr);
    if (paint != nullptr)
        m_PaintBadge->Sprite().SetSprite(paint->IconSpriteId);
}

Ref<NuvroEngine::Renderer> TeamStripSlot::GetRenderer()
{
    // The portrait's renderer is searched for once and kept. A search that finds none is repeated
    // on the next call, and callers have to expect null.
    if (m_CachedRenderer == nullptr)
        m_CachedRenderer = m_Portrait->gameObject()->GetComponent<NuvroEngine::Renderer>();
    return m_CachedRenderer;
}

void TeamStripSlot::OnEnable()
{
    if (m_TapTarget == nullptr)
        m_TapTarget = gameObject()->GetComponent<Sprite2DToolkit::UIItemComponent>();
    // The flag keeps the handler from being added twice. Without a manager it stays false, so the
    // next enabling tries again.
    if (Game::FrontEnd::ITitleTransitionManager* manager = Game::FrontEnd::ITitleTransitionManager::Instance(); manager != nullptr && !m_FollowsLanguage)
    {
        manager->AddLanguageChanged(Game::FrontEnd::LanguageChangedHandler(this, &TeamStripSlot::Refresh));
        m_FollowsLanguage = true;
    }
}

void TeamStripSlot::OnDisable()
{
    if (m_Figure != nullptr)
        m_Figure->remove_Changed(FigureInstance::ChangedHandler(this, &TeamStripSlot::Refresh));
    if (Game::FrontEnd::ITitleTransitionManager* manager = Game::FrontEnd::ITitleTransitionManager::Instance(); manager != nullptr && m_FollowsLanguage)
        manager->RemoveLanguageChanged(Game::FrontEnd::LanguageChangedHandler(this, &TeamStripSlot::Refresh));
    // Reset even when the manager is already gone, so that a later enabling subscribes afresh.
    m_FollowsLanguage = false;
    // With the figure forgotten, SetFigure accepts the same one again after enabling and renews
    // its subscription instead of returning early.
    m_Figure = nullptr;
}
} // namespace Game::Collection

// SetFigure is published twice, as a method and as the setter set_Figure, so both ways in move the
// subscription alike.
NUVRO_SCRIPT_CLASS(Game::Collection::TeamStripSlot, NuvroEngine::NovaBehaviour, "Game.Collection.dll", "Game.Collection", "TeamStripSlot")
{
    using Game::Collection::TeamStripSlot;
    c.Field("Portrait", &TeamStripSlot::m_Portrait);
    c.Field("LevelText", &TeamStripSlot::m_LevelText);
    c.Field("LevelBadge", &TeamStripSlot::m_LevelBadge);
    c.Field("XpBar", &TeamStripSlot::m_XpBar);
    c.Field("HealthText", &TeamStripSlot::m_HealthText);
    c.Field("DefeatedMarker", &TeamStripSlot::m_DefeatedMarker);
    c.Field("Button", &TeamStripSlot::m_Button);
    c.Field("TapTarget", &TeamStripSlot::m_TapTarget);
    c.Field("PaintBadge", &TeamStripSlot::m_PaintBadge);
    c.Field("PaintBadgeFrame", &TeamStripSlot::m_PaintBadgeFrame);
    c.Field("XpBarLength", &TeamStripSlot::m_XpBarLength);
    c.Field("ShowHealth", &TeamStripSlot::m_ShowHealth);
    c.Field("Figure", &TeamStripSlot::m_Figure);
    c.Field("CachedRenderer", &TeamStripSlot::m_CachedRenderer);
    c.Method("SetFigure", &TeamStripSlot::SetFigure);
    c.Method("get_Figure", &TeamStripSlot::Figure);
    c.Method("set_Figure", &TeamStripSlot::SetFigure);
    c.Method("SetShowHealth", &TeamStripSlot::SetShowHealth);
    c.Method("get_ShowHealth", &TeamStripSlot::ShowHealth);
    c.Method("Refresh", &TeamStripSlot::Refresh);
    c.Method("GetRenderer", &TeamStripSlot::GetRenderer);
    c.Method("OnEnable", &TeamStripSlot::OnEnable);
    c.Method("OnDisable", &TeamStripSlot::OnDisable);
}
