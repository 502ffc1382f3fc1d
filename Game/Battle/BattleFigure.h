#pragma once
// The behaviour on a figure's model in battle, with the figure's battle record. It gives
// the model's renderers private material instances (so that flashes and skins never
// touch shared assets), plays states on up to four animators in step, flashes the model
// on hits, slows time on a knock-out, hides the model on its vanish cue, hands the shot
// cues of its clips to the battle manager, swaps skins and drives four named layer
// weights. A figure facing the other way has a negative local z scale, and the effects it
// spawns are turned half a turn about the vertical axis.

#include <cstdint>

#include "Game/Battle/BattleEvent.h"
#include "Game/Battle/BattleNotices.h"
#include "Game/Battle/HitResult.h"
#include "Game/Core/Helpers/AnimatorHelper.h"
#include "Game/Figures/FigureInstance.h"
#include "ScriptApi/AnimationModule/Animator.h"
#include "ScriptApi/CoreModule/Material.h"
#include "ScriptApi/CoreModule/NovaBehaviour.h"
#include "ScriptApi/CoreModule/Texture.h"
#include "ScriptApi/CoreModule/Transform.h"

namespace Game::Battle
{
using Game::Figures::FigureStats;

// A private material instance with the main texture it started with.
class MaterialEntry : public ScriptRuntime::Object
{
public:
    ScriptRuntime::Ref<NuvroEngine::Material> material;
    ScriptRuntime::Ref<NuvroEngine::Texture> initialTexture;
};

// Set on the extra part's object at set-up: the figure the part belongs to.
class FigurePart : public NuvroEngine::NovaBehaviour
{
public:
    ScriptRuntime::Ref<NuvroEngine::NovaBehaviour> figure;
};

class BattleFigure : public NuvroEngine::NovaBehaviour
{
public:
    using AnimatorRef = ScriptRuntime::Ref<NuvroEngine::Animator>;
    using MaterialRef = ScriptRuntime::Ref<NuvroEngine::Material>;
    using EntryArray = ScriptRuntime::Ref<ScriptRuntime::Array<ScriptRuntime::Ref<MaterialEntry>>>;
    using StateEvent = BattleEvent<ScriptRuntime::Ref<System::String>>;
    using SkinEvent = BattleEvent<ScriptRuntime::Ref<Figures::FigurePaint>>;

    static constexpr float kFlashSeconds = 0.4f;
    static constexpr float kSlowMotionScale = 0.25f;
    static constexpr float kSlowMotionDelay = 1.0f;
    static constexpr float kSlowMotionRecovery = 0.5f;
    // The material properties of the frozen and hasted looks, and the animators' speed.
    static constexpr const char* kFreezeIntensityProperty = "_FreezeIntensity";
    static constexpr const char* kHasteIntensityProperty = "_HasteIntensity";
    static constexpr const char* kAnimatorSpeedParameter = "SpeedMultiplier";

    virtual ~BattleFigure() = default;

    void Awake();
    void OnEnable();
    void OnDisable();
    void OnDestroy();

    const ScriptRuntime::Ref<FigureStats>& Stats() const { return m_Stats; }
    void set_Stats(ScriptRuntime::Ref<FigureStats> value) { SetStats(std::move(value)); }
    // Binds the figure's four handlers to the record, after taking them off the old one.
    void SetStats(ScriptRuntime::Ref<FigureStats> record);
    ScriptRuntime::Ref<Figures::FigureDefinition> Definition() const;

    bool PlayState(ScriptRuntime::Ref<System::String> state, bool announce, float normalizedTime);
    bool PlayStateNow(ScriptRuntime::Ref<System::String> state, bool announce) { return PlayState(std::move(state), announce, 0.0f); }
    void SetLayerWeightByName(ScriptRuntime::Ref<System::String> layer, float weight);

    float LayerWeightA() const { return m_LayerWeightA; }
    float LayerWeightB() const { return m_LayerWeightB; }
    float LayerWeightC() const { return m_LayerWeightC; }
    float LayerWeightD() const { return m_LayerWeightD; }
    void set_LayerWeightA(float value);
    void set_LayerWeightB(float value);
    void set_LayerWeightC(float value);
    void set_LayerWeightD(float value);
    // The layer that shows the lasting effects guarding the figure is the second one.
    float StatusLayerWeight() const { return m_LayerWeightB; }
    void set_StatusLayerWeight(float value) { set_LayerWeightB(value); }

    // How frozen and how hasted the figure looks, 0 normal to 1 fully: a new value is
    // written to its materials; the same value again writes nothing.
    float FreezeIntensity() const { return m_FreezeIntensity; }
    void set_FreezeIntensity(float value);
    float HasteIntensity() const { return m_HasteIntensity; }
    void set_HasteIntensity(float value);
    // Sets the float on the main animator and on each extra animator there is.
    void SetAnimatorFloat(ScriptRuntime::Ref<System::String> name, float value);

    void OnHitResult(ScriptRuntime::Ref<HitResult> result);
    // The record's damage event, which carries the hit.
    void OnDamaged(ScriptRuntime::Ref<ScriptRuntime::Object> record);
    void OnAmountNotice(ScriptRuntime::Ref<AmountNotice> notice);
    void OnValueNotice(ScriptRuntime::Ref<ValueNotice> notice);
    void OnAnimatorEvent(ScriptRuntime::Ref<NuvroEngine::AnimationEvent> animationEvent);

    void HitReactionMinor();
    void HitReactionMajor();
    void Knockout();
    void Recover();
    // The record's switch to another variant: the figure recovers its normal look.
    void OnVariantChanged();
    void RaiseAnimationCue() { m_AnimationCue.Invoke(); }
    void RaiseAnimationDone() { m_AnimationDone.Invoke(); }
    void ApplySkin(int32_t skinIndex);
    void ResetVisuals();

    // The flash colour of the body and the extra material; a fade running on them stops.
    void SetFlashColor(NuvroEngine::Color color);
    const MaterialRef& BodyMaterial() const { return m_BodyMaterial; }
    const MaterialRef& ExtraMaterial() const { return m_ExtraMaterial; }
    const EntryArray& BodyMaterialEntries() const { return m_BodyMaterialEntries; }
    const EntryArray& ThirdMaterialEntries() const { return m_ThirdMaterialEntries; }

    void add_AnimationCue(const BattleEvent<>::Handler& handler) { m_AnimationCue.Add(handler); }
    void remove_AnimationCue(const BattleEvent<>::Handler& handler) { m_AnimationCue.Remove(handler); }
    void add_AnimationDone(const BattleEvent<>::Handler& handler) { m_AnimationDone.Add(handler); }
    void remove_AnimationDone(const BattleEvent<>::Handler& handler) { m_AnimationDone.Remove(handler); }
    void add_StatePlayed(const StateEvent::Handler& handler) { m_StatePlayed.Add(handler); }
    void remove_StatePlayed(const StateEvent::Handler& handler) { m_StatePlayed.Remove(handler); }
    void add_SkinChanged(const SkinEvent::Handler& handler) { m_SkinChanged.Add(handler); }
    void remove_SkinChanged(const SkinEvent::Handler& handler) { m_SkinChanged.Remove(handler); }

    BattleEvent<> m_AnimationCue;
    BattleEvent<> m_AnimationDone;
    StateEvent m_StatePlayed;
    SkinEvent m_SkinChanged;
    ScriptRuntime::Ref<NuvroEngine::Transform> m_ModelRoot;
    AnimatorRef m_Animator;
    ScriptRuntime::Ref<Core::AnimatorHelper> m_AnimatorHelper;
    AnimatorRef m_ExtraAnimator;
    ScriptRuntime::Ref<Core::AnimatorHelper> m_ExtraAnimatorHelper;
    AnimatorRef m_ThirdAnimator;
    ScriptRuntime::Ref<Core::AnimatorHelper> m_ThirdAnimatorHelper;
    AnimatorRef m_FourthAnimator;
    ScriptRuntime::Ref<NuvroEngine::Transform> m_EffectAnchor;
    ScriptRuntime::Ref<NuvroEngine::Transform> m_DropAnchor;
    ScriptRuntime::Ref<NuvroEngine::Transform> m_CameraAnchor;
    ScriptRuntime::Ref<NuvroEngine::Texture> m_BaseTexture;
    ScriptRuntime::Ref<FigureStats> m_Stats;
    MaterialRef m_BodyMaterial;
    MaterialRef m_ExtraMaterial;
    EntryArray m_BodyMaterialEntries;
    EntryArray m_ThirdMaterialEntries;
    ScriptRuntime::Ref<NuvroEngine::Object> m_CameraController;
    ScriptRuntime::Ref<NuvroEngine::Object> m_CameraAvatar;
    float m_LayerWeightA;
    float m_LayerWeightB;
    float m_LayerWeightC;
    float m_LayerWeightD;
    float m_FreezeIntensity;
    float m_HasteIntensity;

private:
    void SetUpMaterials();
    void BindRecord(bool bind);
    void Flash(bool fade);
    void WriteMaterialFloat(const char* property, float value);
    void ActivateParts(bool active);
    void HitReaction(const char* state, const char* effectPath);
    // Where hit and vanish effects appear: the effect anchor at half its height.
    NuvroEngine::Vector3 HalfHeightAnchorPoint();
    void SpawnEffect(const char* path, NuvroEngine::Vector3 position, bool faceFigure);
    void PlayVoice(bool defeat);
};
} // namespace Game::Battle
