#pragma once
// The battle's heal-item button: armed by a tap, it lets the player drag an item onto
// the active figure's card. While it is armed and pauses the battle, the battle may not
// go on. It also keeps the battle's ability stack ledger: a count per figure definition
// and ability.

#include <cstdint>
#include <map>
#include <string>

#include "Game/Abilities/AbilityBar.h"
#include "Game/Abilities/AbilityDefinition.h"
#include "Game/Abilities/Status/StatusEffect.h"
#include "Game/Battle/BattleEvent.h"
#include "Game/Figures/FigureInstance.h"
#include "Game/Toolkits/Sprite2D/ToolkitComponents.h"
#include "ScriptApi/CoreModule/NovaBehaviour.h"

namespace Game::Battle
{
class ActionManager;

class HealItemButton : public NuvroEngine::NovaBehaviour
{
public:
    // Local x of the slid-out (hidden) and slid-in (shown) button, and the slide's time.
    static constexpr float kHiddenX = 350.0f;
    static constexpr float kShownX = -45.0f;
    static constexpr float kSlideSeconds = 0.33f;
    // A press that moves less than this far (world units) is a tap.
    static constexpr float kDragThreshold = 15.0f;
    static constexpr NuvroEngine::Color kNormalTint{1.0f, 1.0f, 1.0f, 1.0f};
    static constexpr NuvroEngine::Color kDisabledTint{131.0f / 255.0f, 131.0f / 255.0f, 131.0f / 255.0f, 1.0f};
    static constexpr NuvroEngine::Color kDisabledFaceColour{71.0f / 255.0f, 76.0f / 255.0f, 82.0f / 255.0f, 1.0f};
    static constexpr NuvroEngine::Color kDisabledOutlineColour{55.0f / 255.0f, 37.0f / 255.0f, 37.0f / 255.0f, 1.0f};
    static constexpr const char* kArmText = "Heal item armed";
    static constexpr const char* kDisarmText = "Heal item disarmed";
    // The ledger's levels the stack looks tell apart: below 2, 2 and above 2.
    static constexpr int32_t kMaxStackLevel = 3;

    virtual ~HealItemButton() = default;

    void ctor() { m_NormalTint = kNormalTint; }

    // Slides in (out-back) or out (in-back); nothing when already there.
    void Show();
    void Hide();
    void ShowForCount(int32_t count);
    bool IsShown() const { return m_Shown; }
    // Puts the button at its hidden place (the start of a battle).
    void Awake();

    // The press on the button: a press that moved under the threshold is a tap, which
    // arms (or disarms an armed button); a tap on an empty stock disarms and raises
    // nothing. A longer move drops the item where it is released, and nothing stays armed.
    void OnPress(NuvroEngine::Vector3 worldPoint);
    void OnRelease(NuvroEngine::Vector3 worldPoint);
    // While pressed, the item's icon follows the finger once it has moved past the
    // threshold; the release puts it back under its parent, hidden.
    void Update();
    void DragTo(NuvroEngine::Vector3 worldPoint);
    // The drop at a world point: on the first figure's roster card it heals that figure,
    // on the second drop target it uses an item up.
    void DropAt(NuvroEngine::Vector3 worldPoint);
    // A tap: arms the button, or disarms an armed one.
    void Tap();

    // Nothing unless armed; clears the armed state, lets the battle and the first side go
    // on again when it paused them, and raises Disarmed.
    virtual void Disarm();
    // The drop on the first figure's card: heals it and uses an item, or only disarms when
    // the fight is over or the figure is gone or defeated.
    void UseOnFigure();
    void UseOnSecondTarget();
    static constexpr const char* kHealSound = "HealItemUsed";
    static constexpr const char* kSecondTargetSound = "HealItemSecondTarget";
    // What the heal item heals a figure of this maximum health.
    static int32_t HealAmount(int32_t maximumHealth, int32_t minimumAmount, float healFraction);

    // The stock: n more (or fewer) items, shown at once; the stock never drops below 0.
    void ChangeStock(int32_t delta);
    int32_t Count() const { return m_Count; }

    // The grey and the normal look, following the first action manager.
    void ShowDisabledLook();
    void ShowNormalLook();

    // False exactly while the button is armed and pauses the battle.
    bool AllowsProgress() const { return !(m_Armed && m_PausesBattle); }
    bool IsArmed() const { return m_Armed; }
    void set_IsArmed(bool value) { m_Armed = value; }

    // The ability stack ledger, keyed by the figure definition's key text and the ability id.
    static std::string StackKey(const ScriptRuntime::Ref<Game::Figures::FigureStats>& record, const ScriptRuntime::Ref<Game::Abilities::AbilityDefinition>& ability);
    void AddStack(const ScriptRuntime::Ref<Game::Figures::FigureStats>& record, const ScriptRuntime::Ref<Game::Abilities::AbilityDefinition>& ability);
    // One more stack of the side's marker: the side's figure's pair counts one more, its
    // stack effect on the side is refreshed (or made and applied for a new pair), and the
    // stack sound plays.
    void AddStack(const ScriptRuntime::Ref<ActionManager>& manager, const ScriptRuntime::Ref<Game::Abilities::AbilityBar>& marker);
    static constexpr const char* kStackSound = "AbilityStack";
    // The stack effects belong to the ability effects, which install how one is made for a
    // side's marker and how it is told among the side's statuses; none is made before.
    struct StackEffectHooks
    {
        ScriptRuntime::Ref<Game::Abilities::StatusEffect> (*make)(ScriptRuntime::Ref<Game::Figures::FigureStats> record, ScriptRuntime::Ref<ActionManager> manager,
                                                                  ScriptRuntime::Ref<Game::Abilities::AbilityBar> marker);
        bool (*isFor)(const Game::Abilities::StatusEffect& effect, const Game::Abilities::AbilityDefinition& ability);
    };
    static void InstallStackEffectHooks(StackEffectHooks hooks);
    // The stored count held to [0, 3]; 0 for an unknown pair.
    int32_t GetStackLevel(const ScriptRuntime::Ref<Game::Figures::FigureStats>& record, const ScriptRuntime::Ref<Game::Abilities::AbilityDefinition>& ability) const;
    bool RemoveStack(const ScriptRuntime::Ref<Game::Figures::FigureStats>& record, const ScriptRuntime::Ref<Game::Abilities::AbilityDefinition>& ability);

    void add_Armed(const BattleEvent<>::Handler& handler) { m_ArmedEvent.Add(handler); }
    void remove_Armed(const BattleEvent<>::Handler& handler) { m_ArmedEvent.Remove(handler); }
    void add_Disarmed(const BattleEvent<>::Handler& handler) { m_Disarmed.Add(handler); }
    void remove_Disarmed(const BattleEvent<>::Handler& handler) { m_Disarmed.Remove(handler); }

    BattleEvent<> m_ArmedEvent;
    BattleEvent<> m_Disarmed;

    ScriptRuntime::Ref<NuvroEngine::Behaviour> m_InputBehaviour;
    ScriptRuntime::Ref<Sprite2DToolkit::SpriteComponent> m_IconSprite;
    ScriptRuntime::Ref<NuvroEngine::GameObject> m_DragIcon;
    ScriptRuntime::Ref<NuvroEngine::Transform> m_DragIconParent;
    NuvroEngine::Color m_NormalTint;
    NuvroEngine::Color m_IconTint;
    NuvroEngine::Color m_FaceColour;
    NuvroEngine::Color m_OutlineColour;
    NuvroEngine::Color m_NormalFaceColour;
    NuvroEngine::Color m_NormalOutlineColour;
    std::map<std::string, int32_t> m_StackCounts;
    NuvroEngine::Vector3 m_DragStart;
    int32_t m_Count;
    bool m_PausesBattle;
    bool m_Dragging;
    bool m_Shown;
    bool m_Armed;
};
} // namespace Game::Battle
