#pragma once
// The button of a team screen that goes on to the battle with the chosen team. It allows
// entry (behaviour on, sprites white) only while the owner's team meets every rule of the
// battle being prepared and holds at least the smallest team size, and pulses while
// allowed with a full team; otherwise it is blocked (behaviour off, sprites grey, no
// pulse). It re-evaluates when the team changes and when the battle's chosen item does,
// and places itself for ordinary or tall screens.

#include <cstdint>
#include <memory>

#include "Game/Battle/BattleSetup.h"
#include "Game/Collection/BattleItemChanged.h"
#include "Game/Figures/PlayerData.h"
#include "Game/Online/VersusTeamWidgets.h"
#include "Platform/Sprite2D/Sprite.h"
#include "Platform/Sprite2D/UIItem.h"
#include "Platform/Tween/Tween.h"
#include "ScriptApi/CoreModule/NovaBehaviour.h"
#include "ScriptApi/CoreModule/Transform.h"
#include "ScriptApi/Physics2DModule/Physics2D.h"

namespace Game::Collection
{
class TeamEntryButton : public NuvroEngine::NovaBehaviour
{
public:
    static constexpr int32_t kFullTeam = 3;
    static constexpr float kPulseScale = 1.25f;
    static constexpr float kPulseSeconds = 0.5f;
    // Screens taller than this (height over width) take the tall positions.
    static constexpr float kTallScreenRatio = 1.34f;
    static constexpr Sprite2D::Color kAllowedColour{1.0f, 1.0f, 1.0f, 1.0f};
    static constexpr Sprite2D::Color kBlockedColour{0.5f, 0.5f, 0.5f, 1.0f};
    static constexpr const char* kClickLog = "TeamEntryButton: entry pressed";

    void ctor();

    // Binds the owner and the battle being prepared; the same owner again changes nothing,
    // the set-up included.
    void Setup(ScriptRuntime::Ref<Game::Figures::PlayerData> owner, ScriptRuntime::Ref<Game::Battle::BattleSetup> setup);
    const ScriptRuntime::Ref<Game::Figures::PlayerData>& Owner() const { return m_Owner; }
    // Binds the owner with the current set-up.
    void set_Owner(ScriptRuntime::Ref<Game::Figures::PlayerData> value);

    void Refresh();
    void EnableEntry();
    void DisableEntry();
    // True without a battle or rule list; else whether every rule passes.
    bool MeetsRequirements() const;
    void OnItemChanged(ScriptRuntime::Ref<BattleItemChanged> message);
    bool IsPulsing() const { return m_Pulse != nullptr; }

    void Awake();
    void OnEnable();
    void OnDisable();
    void OnDestroy();

    // Toolkit parts; they belong to the screen's game objects and outlive the component.
    Sprite2D::UIItem* m_Button = nullptr;
    ScriptRuntime::Ref<NuvroEngine::Behaviour> m_ButtonBehaviour;
    Sprite2D::Sprite* m_FirstSprite = nullptr;
    Sprite2D::Sprite* m_SecondSprite = nullptr;
    ScriptRuntime::Ref<NuvroEngine::Transform> m_PulseTarget;
    ScriptRuntime::Ref<Game::Online::VersusTeamPanel> m_TeamPanel;
    int32_t m_MinTeamSize;
    NuvroEngine::Vector3 m_WidePosition;
    NuvroEngine::Vector3 m_TallPosition;
    ScriptRuntime::Ref<NuvroEngine::GameObject> m_ExtraObject;
    NuvroEngine::Vector3 m_ExtraWidePosition;
    NuvroEngine::Vector3 m_ExtraTallPosition;
    std::shared_ptr<Tween::Tween> m_Pulse;
    ScriptRuntime::Ref<NuvroEngine::Collider2D> m_HitArea;
    ScriptRuntime::Ref<Game::Figures::PlayerData> m_Owner;
    ScriptRuntime::Ref<Game::Battle::BattleSetup> m_PreparedBattle;

private:
    int32_t TeamCount() const;
    void StopPulse();
    void PlaceForScreen();

    int m_ClickHandler = 0;
};
} // namespace Game::Collection
