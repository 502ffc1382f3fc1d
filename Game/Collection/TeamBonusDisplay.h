#pragma once
// The team screen's panel of the combination bonus the three team slots form: it lights
// the glow of each slot taking part, shows the bonus's name, banner, stat icons and value,
// plays the bonus sound when the panel appears or a trio is newly complete, and records
// the player's bonus (its figures, stat kind and value) on the battle being prepared. In a
// stage battle of the kind that grants no bonus it hides and records nothing.

#include <cstdint>

#include "Game/Figures/PlayerData.h"
#include "Game/Figures/TeamBonusCatalog.h"
#include "Game/Online/VersusTeamWidgets.h"
#include "Platform/ScriptRuntime/ScriptCoroutine.h"
#include "Platform/Sprite2D/Sprite.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/NovaBehaviour.h"
#include "ScriptApi/RichText/RichTextBase.h"

namespace Game::Collection
{
class TeamBonusDisplay : public NuvroEngine::NovaBehaviour
{
public:
    static constexpr const char* kUpdateRoutine = "UpdateBonus";
    // The stage kind whose battles take no team bonus.
    static constexpr int32_t kNoBonusStageKind = 8;
    static constexpr const char* kStatKindKeys[] = {"TeamBonus_Stat_Health", "TeamBonus_Stat_Strength", "TeamBonus_Stat_Speed", "TeamBonus_Stat_Critical",
                                                    "TeamBonus_Stat_Dodge"};
    // Per stat kind; speed has no icon and keeps the icons shown before.
    static constexpr const char* kStatIcons[] = {"bonus_icon_health", "bonus_icon_strength", nullptr, "bonus_icon_critical", "bonus_icon_dodge"};
    static constexpr const char* kBonusSound = "Sfx/TeamBonus";
    static constexpr const char* kValuePrefix = "+";
    static constexpr const char* kValueSuffix = "";
    static constexpr int32_t kSlotCount = 3;

    void OnEnable();
    void OnDisable();
    // Restarts the evaluation, so that one runs at a time.
    void Refresh();
    void HideAll();
    ScriptRuntime::IEnumerator UpdateBonus();
    // The localised name of a stat kind; empty outside 0 to 4.
    static ScriptRuntime::Ref<System::String> GetStatKindText(int32_t kind);

    const ScriptRuntime::Ref<Game::Online::VersusTeamSlot>& FirstSlot() const { return m_FirstSlot; }
    void set_FirstSlot(ScriptRuntime::Ref<Game::Online::VersusTeamSlot> value) { m_FirstSlot = std::move(value); }
    const ScriptRuntime::Ref<Game::Online::VersusTeamSlot>& SecondSlot() const { return m_SecondSlot; }
    void set_SecondSlot(ScriptRuntime::Ref<Game::Online::VersusTeamSlot> value) { m_SecondSlot = std::move(value); }
    const ScriptRuntime::Ref<Game::Online::VersusTeamSlot>& ThirdSlot() const { return m_ThirdSlot; }
    void set_ThirdSlot(ScriptRuntime::Ref<Game::Online::VersusTeamSlot> value) { m_ThirdSlot = std::move(value); }
    // The asset registry's catalog, looked up once.
    const ScriptRuntime::Ref<Game::Figures::TeamBonusCatalog>& Catalog();

    ScriptRuntime::Ref<NuvroEngine::GameObject> m_FirstGlow;
    ScriptRuntime::Ref<NuvroEngine::GameObject> m_SecondGlow;
    ScriptRuntime::Ref<NuvroEngine::GameObject> m_ThirdGlow;
    ScriptRuntime::Ref<NuvroEngine::GameObject> m_BonusPanel;
    ScriptRuntime::Ref<RichText::RichTextBase> m_NameLabel;
    ScriptRuntime::Ref<RichText::RichTextBase> m_FirstValueLabel;
    ScriptRuntime::Ref<RichText::RichTextBase> m_SecondValueLabel;
    ScriptRuntime::Ref<RichText::RichTextBase> m_ThirdValueLabel;
    // Toolkit sprites; they belong to the panel's game objects and outlive the component.
    Sprite2D::Sprite* m_Banner = nullptr;
    Sprite2D::Sprite* m_FirstIcon = nullptr;
    Sprite2D::Sprite* m_SecondIcon = nullptr;
    Sprite2D::Sprite* m_ThirdIcon = nullptr;
    ScriptRuntime::Ref<Game::Figures::PlayerData> m_Player;
    ScriptRuntime::Ref<Game::Online::VersusTeamSlot> m_FirstSlot;
    ScriptRuntime::Ref<Game::Online::VersusTeamSlot> m_SecondSlot;
    ScriptRuntime::Ref<Game::Online::VersusTeamSlot> m_ThirdSlot;
    ScriptRuntime::Ref<Game::Figures::TeamBonusCatalog> m_Catalog;
};
} // namespace Game::Collection
