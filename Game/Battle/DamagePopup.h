#pragma once
// Two small pooled battle components. DamagePopup shows a hit's numbers (the base amount,
// or base plus bonus, and an extra amount with its class's phrase and sound), a plain
// text or an amount notice over a figure, and returns itself to the pool after its show
// time of scaled seconds. PooledEffectAnimator is an animated effect with an intro state
// and two follow-up states whose model's cues call back its spawner and release it.

#include <cstdint>
#include <map>
#include <string>

#include "Game/Battle/BattleNotices.h"
#include "Game/Battle/HitResult.h"
#include "Game/Core/Helpers/AnimatorHelper.h"
#include "Game/Core/Localization/LocalizedText.h"
#include "ScriptApi/AnimationModule/Animator.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/Material.h"
#include "ScriptApi/CoreModule/NovaBehaviour.h"
#include "ScriptApi/CoreModule/YieldInstructions.h"
#include "ScriptApi/RichText/RichTextBase.h"

namespace Game::Battle
{
class DamagePopup : public NuvroEngine::NovaBehaviour
{
public:
    using MaterialRef = ScriptRuntime::Ref<NuvroEngine::Material>;

    static constexpr int32_t kClassCount = 7;

    void ctor();
    void Awake();
    void OnEnable();
    void Update();

    void ShowText(ScriptRuntime::Ref<System::String> text);
    void ShowAmount(ScriptRuntime::Ref<AmountNotice> notice);
    void ShowHit(ScriptRuntime::Ref<HitResult> hit, ScriptRuntime::Ref<System::String> state);

    // The materials, loaded once from the resources and kept (a missing one as null)
    // until UnloadMaterials.
    static MaterialRef TextMaterial();
    static MaterialRef ExtraMaterial(int32_t extraClass);
    static MaterialRef PhraseMaterial(int32_t extraClass);
    static void UnloadMaterials();
    // The resource names by class; classes 3 and 6 share one name in each table.
    static const char* ExtraMaterialName(int32_t extraClass);
    static const char* PhraseMaterialName(int32_t extraClass);
    // Forgets the captured default material and the cache (the script runtime's restart).
    static void ResetStatics();
    static MaterialRef DefaultMaterial();
    static size_t CachedMaterialCount();

    ScriptRuntime::Ref<NuvroEngine::GameObject> m_BaseGroup;
    ScriptRuntime::Ref<NuvroEngine::GameObject> m_TotalGroup;
    ScriptRuntime::Ref<NuvroEngine::GameObject> m_ExtraGroup;
    ScriptRuntime::Ref<NuvroEngine::Component> m_ExtraMark;
    ScriptRuntime::Ref<NuvroEngine::Animator> m_BaseAnimator;
    ScriptRuntime::Ref<NuvroEngine::Animator> m_TotalAnimator;
    ScriptRuntime::Ref<NuvroEngine::Animator> m_ExtraAnimator;
    ScriptRuntime::Ref<RichText::RichTextBase> m_MainText;
    ScriptRuntime::Ref<RichText::RichTextBase> m_TotalText;
    ScriptRuntime::Ref<RichText::RichTextBase> m_ExtraText;
    ScriptRuntime::Ref<RichText::RichTextBase> m_PhraseText;
    ScriptRuntime::Ref<Core::LocalizedText> m_LabelA;
    ScriptRuntime::Ref<Core::LocalizedText> m_LabelB;
    float m_ShowTime;
    float m_Timer;
    ScriptRuntime::Ref<System::String> m_PendingState;

private:
    void ShowPlainGroup();
    void RefreshLabels();
    static MaterialRef CachedLoad(const std::string& key, const std::string& path);
};

class PooledEffectAnimator : public NuvroEngine::NovaBehaviour
{
public:
    using IntroCallback = ScriptRuntime::Delegate<void()>;

    void OnEnable();
    void OnDisable();

    void SetStates(ScriptRuntime::Ref<System::String> intro, ScriptRuntime::Ref<System::String> first, ScriptRuntime::Ref<System::String> second);
    void PlayIntro(const IntroCallback& callback);
    void PlayFirst();
    void PlaySecond();
    ScriptRuntime::Ref<NuvroEngine::CustomYieldInstruction> WaitIntro();
    void OnAnimationEvent(ScriptRuntime::Ref<NuvroEngine::AnimationEvent> animationEvent);

    ScriptRuntime::Ref<NuvroEngine::Animator> m_Animator;
    ScriptRuntime::Ref<Core::AnimatorHelper> m_AnimatorHelper;
    ScriptRuntime::Event<> m_OnIntroCue;
    ScriptRuntime::Ref<System::String> m_IntroState;
    ScriptRuntime::Ref<System::String> m_FirstState;
    ScriptRuntime::Ref<System::String> m_SecondState;
};
} // namespace Game::Battle
