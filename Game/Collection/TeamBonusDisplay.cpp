/*
 * Turns the player's current team into lit glows, bonus labels and the player bonus of the battle
 * set-up. A team change or a call to Refresh restarts the UpdateBonus coroutine, which waits for
 * the end of the frame and then asks the catalog for a bonus. Without one it hides the display and
 * empties the set-up's bonus; with one it matches the bonus's member ids to the slots and fills in
 * the rest. OnEnable has to come first, since the coroutine reads m_Player. The set-up is
 * optional: without it the display is still drawn.
 */
#include "Game/Collection/TeamBonusDisplay.h"

#include <array>
#include <string>

#include "Game/App/AssetRegistry.h"
#include "Game/Battle/BattleHub.h"
#include "Game/Battle/BattleManager.h"
#include "Game/Core/Localization/LocalizationService.h"
#include "Game/Core/Services/SoundPlayerInterface.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/Coroutines.h"

namespace Game::Collection
{
using Game::Figures::FigureInstance;
using Game::Figures::PlayerData;
using Game::Figures::TeamBonus;
using ScriptRuntime::Ref;

namespace
{
// The figure a slot shows; none for an empty slot or one showing something else.
FigureInstance* SlotFigure(const Ref<Game::Online::VersusTeamSlot>& slot)
{
    // A dynamic_cast of a null pointer gives null, so an empty slot needs no check of its own.
    return slot != nullptr ? dynamic_cast<FigureInstance*>(slot->Figure().Get()) : nullptr;
}

// No bonus for the player: the set-up's player bonus emptied, when there is a set-up.
void ClearPlayerBonus(const Ref<Game::Battle::BattleSetup>& setup)
{
    if (setup == nullptr)
        return;
    // No figures and an amount of 0 stand for no bonus; the stat kind in m_BonusBlockedA keeps its
    // last value.
    setup->m_BonusRecordsA->Clear();
    setup->m_BonusAmountA = 0;
}

// Compares by identity, so two owned figures of the same definition count as different.
bool ListsFigure(const Game::Battle::BattleSetup::TeamList& list, const FigureInstance* figure)
{
    for (const Ref<FigureInstance>& listed : *list.Get())
        if (listed.Get() == figure)
            return true;
    return false;
}
} // namespace

void TeamBonusDisplay::OnEnable()
{
    // The instance is kept so that OnDisable unsubscribes from the same player data, even if
    // another instance has been set by then.
    m_Player = PlayerData::Instance();
    if (m_Player != nullptr)
        m_Player->add_TeamChanged(PlayerData::TeamChangedHandler(this, &TeamBonusDisplay::Refresh));
}

void TeamBonusDisplay::OnDisable()
{
    // The handler is built anew here, so the removal relies on handlers with the same object and
    // method comparing equal.
    if (m_Player != nullptr)
        m_Player->remove_TeamChanged(PlayerData::TeamChangedHandler(this, &TeamBonusDisplay::Refresh));
}

void TeamBonusDisplay::Refresh()
{
    // Stops a run still waiting for the end of the frame, so several calls in one frame lead to
    // one evaluation. Both calls go by name, so kUpdateRoutine must match the name registered
    // below.
    StopCoroutine(System::String::New(kUpdateRoutine));
    StartCoroutine(System::String::New(kUpdateRoutine));
}

void TeamBonusDisplay::HideAll()
{
    m_BonusPanel->SetActive(false);
    for (const Ref<NuvroEngine::GameObject>& glow : {m_FirstGlow, m_SecondGlow, m_ThirdGlow})
        glow->SetActive(false);
}

const Ref<Game::Figures::TeamBonusCatalog>& TeamBonusDisplay::Catalog()
{
    // A lookup that finds no catalog is tried again on the next call.
    if (m_Catalog == nullptr)
        m_Catalog = Game::Core::AssetRegistry::Instance()->TeamBonusCatalog();
    return m_Catalog;
}

Ref<System::String> TeamBonusDisplay::GetStatKindText(int32_t kind)
{
    if (kind < 0 || kind >= int32_t(std::size(kStatKindKeys)))
        return System::String::New("");
    return System::String::New(Game::Core::LocalizationService::GetText(kStatKindKeys[kind]));
}

ScriptRuntime::IEnumerator TeamBonusDisplay::UpdateBonus()
{
    // By the end of the frame, all changes made to the team and the slots earlier in it are in
    // place.
    co_yield ScriptRuntime::New<NuvroEngine::WaitForEndOfFrame>();
    const Ref<Game::Battle::BattleSetup> setup = Game::Battle::BattleManager::CurrentSetup();
    // Leaves before ClearPlayerBonus, so whatever bonus the set-up already holds stays untouched.
    if (setup != nullptr && Game::Battle::BattleHub::IsStageBattleRunning() && Game::Battle::BattleHub::CurrentStageKind() == kNoBonusStageKind)
    {
        HideAll();
        co_return;
    }
    PlayerData::FigureList& team = *m_Player->Team.Get();
    // A team of fewer than two figures cannot form a bonus, so the catalog is not asked and the
    // default choice, with an id below 0, leads to the hiding below.
    const Game::Figures::TeamBonusCatalog::Choice choice = team.Count() < 2 ? Game::Figures::TeamBonusCatalog::Choice{} : Catalog()->Choose(team);
    if (choice.id < 0)
    {
        ClearPlayerBonus(setup);
        HideAll();
        co_return;
    }

    const std::array<Ref<NuvroEngine::GameObject>, kSlotCount> glows = {m_FirstGlow, m_SecondGlow, m_ThirdGlow};
    const std::array<const Ref<Game::Online::VersusTeamSlot>*, kSlotCount> slots = {&m_FirstSlot, &m_SecondSlot, &m_ThirdSlot};
    // Read before the loop lights any slot; afterwards a newly complete trio would look as if it
    // had been glowing already.
    const bool allGlowing = glows[0]->activeSelf() && glows[1]->activeSelf() && glows[2]->activeSelf();
    const Ref<TeamBonus> bonus = Catalog()->GetById(choice.id);
    if (setup != nullptr)
        setup->m_BonusRecordsA->Clear();

    // Each member id lights the first slot showing a figure of it.
    std::array<bool, kSlotCount> matched = {};
    // The ids form the outer loop, so the figures are recorded in the bonus's order and not the
    // slots': slots showing 7, 5, 6 for the ids 5, 6, 7 give 5, 6, 7. The break leaves a second
    // slot with the same definition unlit.
    for (int32_t id : *bonus->FigureIds.Get())
        for (int32_t i = 0; i < kSlotCount; ++i)
        {
            FigureInstance* figure = SlotFigure(*slots[size_t(i)]);
            if (figure == nullptr || figure->Definition == nullptr || figure->Definition->Id != id)
                continue;
            glows[size_t(i)]->SetActive(true);
            matched[size_t(i)] = true;
            // An id listed twice in the bonus would find the same slot again; the check keeps its
            // figure from being recorded twice.
            if (setup != nullptr && !ListsFigure(setup->m_BonusRecordsA, figure))
                setup->m_BonusRecordsA->Add(Ref<FigureInstance>(figure));
            break;
        }

    if (!allGlowing && choice.count == 3)
    {
        // Switching the glows off and on again restarts their animations.
        for (const Ref<NuvroEngine::GameObject>& glow : glows)
            glow->SetActive(false);
        for (const Ref<NuvroEngine::GameObject>& glow : glows)
            glow->SetActive(true);
        Game::Core::PlayOneShotEffect(kBonusSound);
    }
    // Tested before the panel is switched on further down, so the sound marks its appearance,
    // while a change from one shown pair to another stays silent.
    if (!m_BonusPanel->activeSelf())
        Game::Core::PlayOneShotEffect(kBonusSound);
    // Darkens slots that took part in the bonus shown before but not in this one.
    for (int32_t i = 0; i < kSlotCount; ++i)
        if (!matched[size_t(i)])
            glows[size_t(i)]->SetActive(false);

    if (setup != nullptr)
        setup->m_BonusBlockedA = bonus->StatKind;
    m_BonusPanel->SetActive(true);
    m_NameLabel->set_text(System::String::New(Game::Core::LocalizationService::GetText(bonus->NameKey()->ToUtf8())));
    m_NameLabel->set_faceColor(NuvroEngine::Color32::op_Implicit(bonus->FaceColor));
    m_NameLabel->set_outlineColor(NuvroEngine::Color32::op_Implicit(bonus->OutlineColor));
    m_Banner->SetSprite(bonus->SpriteName()->ToUtf8());
    // The range is checked before the index is used, and a kind without an icon leaves the three
    // sprites alone.
    if (bonus->StatKind >= 0 && bonus->StatKind < int32_t(std::size(kStatIcons)) && kStatIcons[bonus->StatKind] != nullptr)
        for (Sprite2D::Sprite* icon : {m_FirstIcon, m_SecondIcon, m_ThirdIcon})
            icon->SetSprite(kStatIcons[bonus->StatKind]);

    // Two members present give the pair value and otherwise the trio value counts; with values of
    // 2 and 5 the labels read +2 or +5.
    const int32_t value = choice.count == 2 ? bonus->PairValue : bonus->TrioValue;
    if (setup != nullptr)
        setup->m_BonusAmountA = value;
    const Ref<System::String> text = System::String::New(kValuePrefix + std::to_string(value) + kValueSuffix);
    for (const Ref<RichText::RichTextBase>& label : {m_FirstValueLabel, m_SecondValueLabel, m_ThirdValueLabel})
        label->set_text(text);
}
} // namespace Game::Collection

// The banner and icon sprites are raw pointers and have no field entry here.
NUVRO_SCRIPT_CLASS(Game::Collection::TeamBonusDisplay, NuvroEngine::NovaBehaviour, "Game.Collection.dll", "Game.Collection", "TeamBonusDisplay")
{
    using Game::Collection::TeamBonusDisplay;
    c.Field("firstGlow", &TeamBonusDisplay::m_FirstGlow);
    c.Field("secondGlow", &TeamBonusDisplay::m_SecondGlow);
    c.Field("thirdGlow", &TeamBonusDisplay::m_ThirdGlow);
    c.Field("bonusPanel", &TeamBonusDisplay::m_BonusPanel);
    c.Field("nameLabel", &TeamBonusDisplay::m_NameLabel);
    c.Field("firstValueLabel", &TeamBonusDisplay::m_FirstValueLabel);
    c.Field("secondValueLabel", &TeamBonusDisplay::m_SecondValueLabel);
    c.Field("thirdValueLabel", &TeamBonusDisplay::m_ThirdValueLabel);
    c.Field("player", &TeamBonusDisplay::m_Player);
    c.Field("firstSlot", &TeamBonusDisplay::m_FirstSlot);
    c.Field("secondSlot", &TeamBonusDisplay::m_SecondSlot);
    c.Field("thirdSlot", &TeamBonusDisplay::m_ThirdSlot);
    c.Field("catalog", &TeamBonusDisplay::m_Catalog);
    c.Method("OnEnable", &TeamBonusDisplay::OnEnable);
    c.Method("OnDisable", &TeamBonusDisplay::OnDisable);
    c.Method("Refresh", &TeamBonusDisplay::Refresh);
    c.Method("HideAll", &TeamBonusDisplay::HideAll);
    // Refresh starts the coroutine by this name, so renaming it here alone would stop the display
    // from updating.
    c.Method("UpdateBonus", &TeamBonusDisplay::UpdateBonus);
    c.Method("GetStatKindText", &TeamBonusDisplay::GetStatKindText);
    c.Method("get_FirstSlot", &TeamBonusDisplay::FirstSlot);
    c.Method("set_FirstSlot", &TeamBonusDisplay::set_FirstSlot);
    c.Method("get_SecondSlot", &TeamBonusDisplay::SecondSlot);
    c.Method("set_SecondSlot", &TeamBonusDisplay::set_SecondSlot);
    c.Method("get_ThirdSlot", &TeamBonusDisplay::ThirdSlot);
    c.Method("set_ThirdSlot", &TeamBonusDisplay::set_ThirdSlot);
    c.Method("get_Catalog", &TeamBonusDisplay::Catalog);
}
