#pragma once
// The animated model of a running accessory, beside the figure that carries it. The gauge
// spawns it inactive from the pool at set-up and activates and binds it when the accessory
// starts. It keeps its animator in step with the battle's pause, turns towards the camera
// that shows it (the opponent's while the opponent's basic ability plays) and hands itself
// back to the pool at its release animation event.
//
// The cut-in visuals add a model or a particle effect at one animation event, drawn on a
// layer of its own by an extra camera that copies the side's battle camera and sits on top
// of the battle view, until the cut-in's animation or particles have played out.

#include <cstdint>

#include "Game/Battle/AccessoryDefinition.h"
#include "Game/Battle/ActionManager.h"
#include "Game/Battle/BattleCamera.h"
#include "Game/Battle/BattleFigure.h"
#include "Game/Core/Helpers/AnimatorHelper.h"
#include "Platform/ScriptRuntime/ScriptCoroutine.h"
#include "ScriptApi/AnimationModule/Animation.h"
#include "ScriptApi/AnimationModule/Animator.h"
#include "ScriptApi/CoreModule/Camera.h"
#include "ScriptApi/CoreModule/Coroutines.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/NovaBehaviour.h"
#include "ScriptApi/CoreModule/Transform.h"
#include "ScriptApi/ParticleSystemModule/ParticleSystemScripts.h"

namespace Game::Battle
{
class AccessoryVisual : public NuvroEngine::NovaBehaviour
{
public:
    using AnimationEventRef = ScriptRuntime::Ref<NuvroEngine::AnimationEvent>;

    // The animation event texts: the release, the cut-ins' shows and hides.
    static constexpr const char* kReleaseText = "Release";
    static constexpr const char* kShowTextA = "CutInA";
    static constexpr const char* kShowTextB = "CutInB";
    static constexpr const char* kShowTextC = "CutInC";
    static constexpr const char* kShowTextD = "CutInParticles";
    static constexpr const char* kHideTextA = "CutInEnd";
    static constexpr const char* kHideTextB = "CutInEndB";

    virtual ~AccessoryVisual() = default;

    void ctor();
    void Awake();
    virtual void OnEnable();
    virtual void OnDisable();

    // Binds the visual to the side of the figure (the battle manager's first or second
    // figure): the opponent's abilities and camera are followed from now on.
    void Bind(ScriptRuntime::Ref<BattleFigure> figure);
    void OnOpponentAbility(ScriptRuntime::Ref<ActionManager> manager, ScriptRuntime::Ref<Game::Figures::FigureStats> record,
                           ScriptRuntime::Ref<Game::Abilities::AbilityDefinition> ability);
    void OnOpponentCameraReturned();
    // The routine that turns the model towards faceCamera every frame of the fight.
    ScriptRuntime::IEnumerator StartFaceRoutine();
    virtual void OnAnimationEvent(AnimationEventRef animationEvent);
    void ResetModelPosition();

    // The accessory's states: a state it is in already is not played again unless forced.
    // The cue's state is its second side's on the battle's second figure (when it has one).
    void PlayState(ScriptRuntime::Ref<System::String> state, bool restartRoutine, bool force);
    void ShowCue(ScriptRuntime::Ref<AccessoryVisualCue> cue, int32_t layer);
    // The accessory ends: the hide effect at the hide anchor (or the fallback), its sound,
    // the closing state when the model has one, and the visual switched off.
    void Hide();
    static constexpr const char* kHideEffectPath = "Effects/AccessoryHide";
    static constexpr const char* kHideSound = "AccessoryHide";
    static constexpr const char* kClosingState = "Close";
    static constexpr const char* kLayerPathPrefix = "Base Layer.";

    bool BindEnabled() const { return m_BindEnabled; }
    void set_BindEnabled(bool value) { m_BindEnabled = value; }
    const ScriptRuntime::Ref<BattleFigure>& Figure() const { return m_Figure; }
    const ScriptRuntime::Ref<BattleCamera>& FaceCamera() const { return m_FaceCamera; }

    // Set in the scene data.
    ScriptRuntime::Ref<NuvroEngine::Animator> m_ModelAnimator;
    ScriptRuntime::Ref<Game::Core::AnimatorHelper> m_AnimationEvents;
    bool m_BindEnabled;
    ScriptRuntime::Ref<NuvroEngine::Transform> m_HideAnchor;
    ScriptRuntime::Ref<NuvroEngine::Transform> m_FallbackAnchor;
    ScriptRuntime::Ref<NuvroEngine::Transform> m_DropAnchor;
    // Run-time state.
    ScriptRuntime::Ref<NuvroEngine::Transform> m_TurnTransform;
    ScriptRuntime::Ref<NuvroEngine::Coroutine> m_PauseFollowRoutine;
    ScriptRuntime::Ref<BattleFigure> m_Figure;
    ScriptRuntime::Ref<ActionManager> m_OpponentActions;
    ScriptRuntime::Ref<BattleCamera> m_OpponentCamera;
    ScriptRuntime::Ref<BattleCamera> m_FaceCamera;
    ScriptRuntime::Ref<NuvroEngine::Coroutine> m_FaceRoutine;

protected:
    // Whether the visual belongs to the battle's first figure.
    bool IsFirstFigure() const;
    // The battle camera of the visual's own side.
    ScriptRuntime::Ref<BattleCamera> OwnCamera() const;

private:
    ScriptRuntime::IEnumerator PauseFollow();
    void Unfollow();
};

// What the four cut-in visuals share: the camera made on the first show, the hide routine,
// the pause of the battle switching the camera off.
class CutInVisual : public AccessoryVisual
{
public:
    static constexpr const char* kNormalLayer = "Default";
    static constexpr const char* kCutInLayer = "CutIn";
    static constexpr const char* kCameraName = "AccessoryCutInCamera";
    static constexpr float kCameraDepth = 3.0f;

    void Start();
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy();
    void OnAnimationEvent(AnimationEventRef animationEvent) override;
    void OnBattlePaused();
    void OnBattleResumed();

    const ScriptRuntime::Ref<NuvroEngine::Camera>& CutInCamera() const { return m_CutInCamera; }
    bool IsHiding() const { return m_Hiding; }

    ScriptRuntime::Ref<NuvroEngine::Camera> m_CutInCamera;
    ScriptRuntime::Ref<NuvroEngine::Coroutine> m_HideRoutine;
    // The hide routine runs (it may end within the frame that starts it).
    bool m_Hiding;

protected:
    virtual bool IsShowTrigger(const std::string& text) const = 0;
    virtual bool IsHideTrigger(const std::string& text) const = 0;
    // The cut-in's own model or particles: shown on the cut-in layer, still playing, put
    // away, and put on the normal layer.
    virtual void ShowContent() = 0;
    virtual bool ContentPlaying() = 0;
    virtual void HideContent() = 0;
    virtual void ContentToNormalLayer() = 0;
    static int32_t LayerOf(const char* name);

private:
    void ShowCamera();
    ScriptRuntime::IEnumerator HideWhenPlayedOut();
};

// A cut-in of a model, moved to an anchor, played out by its animator.
class ModelCutInVisualBase : public CutInVisual
{
public:
    void Start();

    ScriptRuntime::Ref<NuvroEngine::GameObject> m_CutInModel;
    ScriptRuntime::Ref<NuvroEngine::Animator> m_CutInAnimator;
    ScriptRuntime::Ref<NuvroEngine::Transform> m_Anchor;

protected:
    void ShowContent() override;
    bool ContentPlaying() override;
    void HideContent() override;
    void ContentToNormalLayer() override;
};

class ModelCutInVisual : public ModelCutInVisualBase
{
protected:
    bool IsShowTrigger(const std::string& text) const override;
    bool IsHideTrigger(const std::string& text) const override;
};

// Reacts to a second pair of triggers only while secondTriggerEnabled.
class SwitchableModelCutInVisual : public ModelCutInVisualBase
{
public:
    void ctor();

    bool m_SecondTriggerEnabled;

protected:
    bool IsShowTrigger(const std::string& text) const override;
    bool IsHideTrigger(const std::string& text) const override;
};

class DualTriggerModelCutInVisual : public ModelCutInVisualBase
{
protected:
    bool IsShowTrigger(const std::string& text) const override;
    bool IsHideTrigger(const std::string& text) const override;
};

// A cut-in of a particle effect, played out when its last particle is gone.
class ParticleCutInVisual : public CutInVisual
{
public:
    ScriptRuntime::Ref<NuvroEngine::ParticleSystem> m_CutInParticles;

protected:
    bool IsShowTrigger(const std::string& text) const override;
    bool IsHideTrigger(const std::string& text) const override;
    void ShowContent() override;
    bool ContentPlaying() override;
    void HideContent() override;
    void ContentToNormalLayer() override;
};
} // namespace Game::Battle
