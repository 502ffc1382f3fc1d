/*
 * Fills a panel's labels with one ability's texts as they read for one figure, and places the
 * subtitle to suit. Show turns the record into figure stats and hands over to Set, which keeps the
 * pair and calls Refresh when either has changed. Refresh needs both and does nothing until they
 * are there. Texts with numbers come from AbilityInfoBuilder; the name and subtitle come from the
 * localisation service or, without a key, from the definition's plain text.
 */
#include "Game/Collection/InfoPopup/AbilityInfoPanel.h"

#include <string>
#include <utility>

#include "Game/Battle/Tuning/BattleTuning.h"
#include "Game/Collection/InfoPopup/AbilityInfoBuilder.h"
#include "Game/Core/Localization/LocalizationService.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/Transform.h"

namespace Game::Abilities
{
using ScriptRuntime::Ref;

namespace
{
// The localised key's text, or the plain text when there is no key.
std::string KeyedOrPlain(const Ref<System::String>& key, const std::string& plain)
{
    const std::string keyText = System::String::Utf8Of(key);
    return keyText.empty() ? plain : Game::Core::LocalizationService::GetText(keyText);
}

void Write(const Ref<RichText::RichTextBase>& label, const std::string& text)
{
    // A panel may lack any of its labels; the others are still filled.
    if (label != nullptr)
        label->set_text(System::String::New(text));
}
} // namespace

void AbilityInfoPanel::ctor()
{
    SubtitleY = 37.0f;
    SubtitleYWithUpgrade = 31.0f;
}

void AbilityInfoPanel::Set(Ref<AbilityDefinition> definition, Ref<Game::Figures::FigureStats> figure)
{
    // The comparison is by object, not content: a figure whose numbers changed in place counts as
    // the same, and only a direct Refresh shows its new numbers.
    if (definition.Get() == m_Definition.Get() && figure.Get() == m_Figure.Get())
        return;
    m_Definition = std::move(definition);
    m_Figure = std::move(figure);
    Refresh();
}

void AbilityInfoPanel::Show(Ref<AbilityDefinition> ability, Ref<ScriptRuntime::Object> record)
{
    // A record of another type is kept as a null figure, so a later call with the right stats
    // counts as a change and refreshes.
    Set(std::move(ability), NuvroEngine::CastTo<Game::Figures::FigureStats>(record.Get()));
}

std::string AbilityInfoPanel::ShownPlainName(const std::string& name)
{
    if (name.find(kNameCutMarker) == std::string::npos)
        return name;
    // The marker itself holds a parenthesis, so the search always finds one. "Guard (alt)" becomes
    // "Guard " with its trailing space, and "Guard (b) (alt)" is cut at the first parenthesis too.
    return name.substr(0, name.find('('));
}

void AbilityInfoPanel::Refresh()
{
    if (m_Definition == nullptr || m_Figure == nullptr)
        return;
    const AbilityDefinition& ability = *m_Definition.Get();
    float y = SubtitleY;
    // Only the plain name is cut at the marker; a localised name is shown whole, which is why
    // KeyedOrPlain is not used here.
    Write(NameText, ability.m_NameKey == nullptr || ability.m_NameKey->Length() == 0 ? ShownPlainName(System::String::Utf8Of(ability.m_DisplayName))
                                                                                    : Game::Core::LocalizationService::GetText(ability.m_NameKey->ToUtf8()));
    Write(DescriptionText, AbilityInfoBuilder::Describe(m_Definition, m_Figure, -1)->ToUtf8());
    Write(SubtitleText, KeyedOrPlain(ability.m_SubtitleKey, System::String::Utf8Of(ability.m_Subtitle)));
    if (UpgradeText != nullptr)
    {
        if (Game::Figures::FigureInstance::AddAbilityCheck(m_Figure, m_Definition, Game::Battle::BattleTuning::Current().AbilityCatalog()))
        {
            Write(UpgradeText, AbilityInfoBuilder::DescribeExtra(m_Definition, m_Figure)->ToUtf8());
            y = SubtitleYWithUpgrade;
        }
        else
        {
            // The label is emptied because it may still hold the upgrade text of the ability shown
            // before.
            Write(UpgradeText, std::string());
        }
    }
    if (SubtitleText != nullptr)
    {
        const Ref<NuvroEngine::Transform> place = SubtitleText->transform();
        NuvroEngine::Vector3 at = place->localPosition();
        // The height is set outright rather than shifted, so repeated refreshes do not move the
        // label further; x and z stay as they were.
        at.y = y;
        place->set_localPosition(at);
    }
}
} // namespace Game::Abilities

NUVRO_SCRIPT_CLASS(Game::Abilities::AbilityInfoPanel, NuvroEngine::NovaBehaviour, "Game.Abilities.dll", "Game.Abilities", "AbilityInfoPanel")
{
    using Game::Abilities::AbilityInfoPanel;
    c.Field("NameText", &AbilityInfoPanel::NameText);
    c.Field("DescriptionText", &AbilityInfoPanel::DescriptionText);
    c.Field("SubtitleText", &AbilityInfoPanel::SubtitleText);
    c.Field("UpgradeText", &AbilityInfoPanel::UpgradeText);
    c.Field("SubtitleY", &AbilityInfoPanel::SubtitleY);
    c.Field("SubtitleYWithUpgrade", &AbilityInfoPanel::SubtitleYWithUpgrade);
    c.Field("Definition", &AbilityInfoPanel::m_Definition);
    c.Field("Figure", &AbilityInfoPanel::m_Figure);
    c.Method("ctor", &AbilityInfoPanel::ctor);
    c.Method("Set", &AbilityInfoPanel::Set);
    c.Method("Show", &AbilityInfoPanel::Show);
    c.Method("Refresh", &AbilityInfoPanel::Refresh).Virtual();
    c.Method("OnEnable", &AbilityInfoPanel::OnEnable);
    c.Method("get_Definition", &AbilityInfoPanel::Definition);
    c.Method("get_Figure", &AbilityInfoPanel::Figure);
}
