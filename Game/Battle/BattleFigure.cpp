/*
 * Shows one battle figure and turns what happens to its stats record into animation, material
 * changes, effects and sound. Awake resolves the helpers and gives the figure its own material
 * copies, which the flash, skin and intensity methods then write to. SetStats binds a record, and
 * from then on its damage, notice and variant events drive the hit reactions, the knockout and the
 * recovery. Animation events come back through OnAnimatorEvent, which passes shot cues to the
 * battle manager and ends a defeat at the vanish cue. Up to four animators act as one figure: the
 * main one decides which states and layers exist, and the others follow it.
 */
#include "Game/Battle/BattleFigure.h"

#include <cmath>
#include <string>
#include <vector>

#include "Game/Battle/BattleHitPresenter.h"
#include "Game/Battle/BattleManager.h"
#include "Game/Battle/BattleVisualTexts.h"
#include "Game/Battle/FigurePresentation.h"
#include "Game/Core/Localization/LocalizationService.h"
#include "Game/Core/Services/ObjectPool.h"
#include "Game/Core/Services/SoundPlayerInterface.h"
#include "Game/Toolkits/Tween/TweenFades.h"
#include "Game/Toolkits/Tween/TweenHost.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/Renderer.h"
#include "ScriptApi/CoreModule/Resources.h"
#include "ScriptApi/CoreModule/TimeAndSystemInfo.h"

namespace Game::Battle
{
using ScriptRuntime::Ref;
using NuvroEngine::Color;
using NuvroEngine::Vector3;
namespace Texts = VisualTexts;

namespace
{
using RendererArray = Ref<ScriptRuntime::Array<Ref<NuvroEngine::Renderer>>>;

Ref<System::String> FigureText(const char* text)
{
    return System::String::New(text);
}

// The argument true includes inactive children, so parts that are hidden when the figure wakes
// still get their material copies.
RendererArray RenderersUnder(NuvroEngine::Component& component)
{
    return component.GetComponentsInChildren<NuvroEngine::Renderer>(true);
}

// An empty list gives an array of length zero, not null. A null entry array therefore means that
// SetUpMaterials left early or has not run.
BattleFigure::EntryArray ToEntryArray(const std::vector<Ref<MaterialEntry>>& entries)
{
    BattleFigure::EntryArray array = ScriptRuntime::NewArray<Ref<MaterialEntry>>(static_cast<int32_t>(entries.size()));
    for (size_t i = 0; i < entries.size(); ++i)
        (*array.Get())[static_cast<int32_t>(i)] = entries[i];
    return array;
}

// The texture is read before the material is moved into the entry, because the local reference no
// longer holds it afterwards. That first texture is what ApplySkin puts back when no skin applies.
Ref<MaterialEntry> NewMaterialEntry(Ref<NuvroEngine::Material> material)
{
    Ref<MaterialEntry> entry = ScriptRuntime::New<MaterialEntry>();
    entry->initialTexture = material->mainTexture();
    entry->material = std::move(material);
    return entry;
}

// Without a sound player the figure stays silent: a hit's sound must not stop the rest of
// its reaction (the knock-out that the battle's end waits for among it).
void PlayFigureSound(const Ref<System::String>& name, Core::SoundGroup group)
{
    Core::ISoundPlayer* player = Core::ISoundPlayer::Instance();
    if (player == nullptr)
        return;
    Core::SoundPlayRequest request;
    request.name = System::String::Utf8Of(name);
    request.group = group;
    player->Play(request);
}

// Switches the whole object of a part, not just its animator. A part that the figure does not have
// is skipped.
void SetPartActive(const BattleFigure::AnimatorRef& animator, bool active)
{
    if (animator != nullptr)
        animator->gameObject()->SetActive(active);
}

// Activates the object before playing, so a figure hidden by the vanish cue becomes visible again
// with its next state. The state starts on layer 0 at normalizedTime, where 0.5 means halfway
// through the clip.
void PlayPart(const BattleFigure::AnimatorRef& animator, const Ref<System::String>& state, float normalizedTime)
{
    if (animator == nullptr)
        return;
    animator->gameObject()->SetActive(true);
    animator->Play(state, 0, normalizedTime);
}

// A missing record counts as not defeated. Health of exactly 0 already counts as defeated.
bool IsDefeated(const Ref<FigureStats>& record)
{
    return record != nullptr && record->Health() <= 0;
}
} // namespace

// Helpers and the camera anchor are looked up only where the registered fields are still empty, so
// an assigned reference wins over the search. OnEnable needs the main helper found here for its
// subscription.
void BattleFigure::Awake()
{
    if (m_AnimatorHelper == nullptr && m_Animator != nullptr)
        m_AnimatorHelper = m_Animator->GetComponent<Core::AnimatorHelper>();
    if (m_ExtraAnimatorHelper == nullptr && m_ExtraAnimator != nullptr)
    {
        m_ExtraAnimatorHelper = m_ExtraAnimator->GetComponent<Core::AnimatorHelper>();
        // Gives the extra animator's object a link back to this figure. It is added only when the
        // extra helper was not assigned beforehand.
        m_ExtraAnimator->gameObject()->AddComponent<FigurePart>()->figure = Ref<NuvroEngine::NovaBehaviour>(this);
    }
    if (m_ThirdAnimatorHelper == nullptr && m_ThirdAnimator != nullptr)
        m_ThirdAnimatorHelper = m_ThirdAnimator->GetComponent<Core::AnimatorHelper>();
    if (m_CameraAnchor == nullptr && m_ModelRoot != nullptr)
        m_CameraAnchor = m_ModelRoot->Find(FigureText(Texts::kCameraAnchorName));
    SetUpMaterials();
}

// Replaces shared materials with copies owned by this figure, so that a flash or a skin does not
// change other figures using the same assets. Renderers that shared a material keep sharing one
// copy where possible, so a single write reaches them together.
void BattleFigure::SetUpMaterials()
{
    // The model's renderers sit under the main animator's object, the parts' under theirs.
    // A figure object without a model (a placeholder of a battle built in code) keeps no
    // materials; every use below tests for them.
    if (m_Animator == nullptr)
        return;
    RendererArray renderers = RenderersUnder(*m_Animator);
    if (renderers->Length() == 0)
        return;
    // The first renderer decides which material is the body material. Every other renderer under
    // the main animator with that same shared material joins it, and those with a different one go
    // to the entry list.
    Ref<NuvroEngine::Material> firstShared = (*renderers.Get())[0]->sharedMaterial();
    m_BodyMaterial = ScriptRuntime::New<NuvroEngine::Material>(firstShared.Get());
    std::vector<Ref<MaterialEntry>> entries;
    for (const Ref<NuvroEngine::Renderer>& renderer : *renderers.Get())
    {
        Ref<NuvroEngine::Material> shared = renderer->sharedMaterial();
        if (shared.Get() == firstShared.Get())
        {
            renderer->set_sharedMaterial(m_BodyMaterial.Get());
            continue;
        }
        // Further materials are grouped by main texture and shader. With renderers using A, B, B,
        // the first takes the body material, the second gets a copy of B and an entry, and the
        // third makes a copy, finds the same texture and shader, and uses the second's copy
        // instead. The result is one entry for two renderers.
        Ref<NuvroEngine::Material> copy = ScriptRuntime::New<NuvroEngine::Material>(shared.Get());
        Ref<NuvroEngine::Material> match;
        Ref<NuvroEngine::Texture> copyTexture = copy->mainTexture();
        Ref<NuvroEngine::Shader> copyShader = copy->shader();
        for (const Ref<MaterialEntry>& entry : entries)
            if (entry->material.Get() == copy.Get() ||
                (entry->material->mainTexture().Get() == copyTexture.Get() && entry->material->shader().Get() == copyShader.Get()))
            {
                match = entry->material;
                break;
            }
        if (match != nullptr)
        {
            renderer->set_sharedMaterial(match.Get());
            // The surplus copy was created just above and no renderer uses it, so it is destroyed
            // at once.
            NuvroEngine::Object::Destroy(copy.Get());
            continue;
        }
        renderer->set_sharedMaterial(copy.Get());
        entries.push_back(NewMaterialEntry(copy));
    }
    m_BodyMaterialEntries = ToEntryArray(entries);

    // All renderers of the extra part take a single copy made from the first one's material,
    // whatever they used before.
    if (m_ExtraAnimator != nullptr)
    {
        RendererArray extraRenderers = RenderersUnder(*m_ExtraAnimator);
        if (extraRenderers->Length() > 0)
        {
            m_ExtraMaterial = ScriptRuntime::New<NuvroEngine::Material>((*extraRenderers.Get())[0]->sharedMaterial().Get());
            for (const Ref<NuvroEngine::Renderer>& renderer : *extraRenderers.Get())
                renderer->set_sharedMaterial(m_ExtraMaterial.Get());
            // The fourth part borrows the extra part's material, so each write to m_ExtraMaterial
            // shows on both. It is reached only when the extra part has renderers.
            if (m_FourthAnimator != nullptr)
            {
                RendererArray fourthRenderers = RenderersUnder(*m_FourthAnimator);
                for (const Ref<NuvroEngine::Renderer>& renderer : *fourthRenderers.Get())
                    renderer->set_sharedMaterial(m_ExtraMaterial.Get());
            }
        }
    }

    // The third part is not grouped: each renderer with a material gets its own copy and entry,
    // and a renderer without one is left alone. Without a third animator the array is empty but
    // still created.
    std::vector<Ref<MaterialEntry>> thirdEntries;
    RendererArray thirdRenderers = m_ThirdAnimator != nullptr ? RenderersUnder(*m_ThirdAnimator) : nullptr;
    if (thirdRenderers != nullptr)
        for (const Ref<NuvroEngine::Renderer>& renderer : *thirdRenderers.Get())
        {
            Ref<NuvroEngine::Material> shared = renderer->sharedMaterial();
            if (shared == nullptr)
                continue;
            Ref<NuvroEngine::Material> copy = ScriptRuntime::New<NuvroEngine::Material>(shared.Get());
            renderer->set_sharedMaterial(copy.Get());
            thirdEntries.push_back(NewMaterialEntry(copy));
        }
    m_ThirdMaterialEntries = ToEntryArray(thirdEntries);
    // Remembers the unskinned body texture. ApplySkin compares entry textures with it and restores
    // it, so it has to be taken before any skin is applied.
    m_BaseTexture = m_BodyMaterial->mainTexture();
}

// Subscribes while the figure is enabled, and OnDisable takes the same handler off again. The
// pairing keeps repeated enabling from stacking up subscriptions, which would run each vanish cue
// several times.
void BattleFigure::OnEnable()
{
    if (m_AnimatorHelper != nullptr)
        m_AnimatorHelper->add_SoundEvent(Core::AnimatorHelper::SoundEventHandler(this, &BattleFigure::OnAnimatorEvent));
}

void BattleFigure::OnDisable()
{
    if (m_AnimatorHelper != nullptr)
        m_AnimatorHelper->remove_SoundEvent(Core::AnimatorHelper::SoundEventHandler(this, &BattleFigure::OnAnimatorEvent));
}

void BattleFigure::OnDestroy()
{
    if (m_BodyMaterial != nullptr)
        NuvroEngine::Object::Destroy(m_BodyMaterial.Get());
    if (m_ExtraMaterial != nullptr)
        NuvroEngine::Object::Destroy(m_ExtraMaterial.Get());
    // The record can outlive the figure, so its events must let go of the handlers here or they
    // would still call into a destroyed object.
    if (m_Stats != nullptr)
    {
        BindRecord(false);
        m_Stats = nullptr;
    }
}

// Works on the record currently in m_Stats, which must not be null. Callers therefore unbind
// before they replace or clear the field. Removal builds the handlers anew from the same object
// and methods, so both branches must list the same pairs.
void BattleFigure::BindRecord(bool bind)
{
    // The record's hits, its two notices and its switch of variant, after which the
    // figure recovers its normal look.
    const FigureStats::DamageHandler hits(this, &BattleFigure::OnDamaged);
    const FigureStats::AmountNoticeHandler amounts(this, &BattleFigure::OnAmountNotice);
    const FigureStats::ValueNoticeHandler values(this, &BattleFigure::OnValueNotice);
    const FigureStats::ChangedHandler variant(this, &BattleFigure::OnVariantChanged);
    if (bind)
    {
        m_Stats->add_DamageTaken(hits);
        m_Stats->add_AmountNotice(amounts);
        m_Stats->add_ValueNotice(values);
        m_Stats->add_VariantChanged(variant);
    }
    else
    {
        m_Stats->remove_DamageTaken(hits);
        m_Stats->remove_AmountNotice(amounts);
        m_Stats->remove_ValueNotice(values);
        m_Stats->remove_VariantChanged(variant);
    }
}

// Setting the same record again does nothing, which prevents double subscription and with it
// doubled hit reactions. Passing null just releases the old record.
void BattleFigure::SetStats(Ref<FigureStats> record)
{
    if (record.Get() == m_Stats.Get())
        return;
    if (m_Stats != nullptr)
        BindRecord(false);
    m_Stats = std::move(record);
    if (m_Stats != nullptr)
        BindRecord(true);
}

Ref<Figures::FigureDefinition> BattleFigure::Definition() const
{
    return m_Stats == nullptr ? nullptr : m_Stats->Definition;
}

// Plays a state on all parts, provided the main animator has it on layer 0. If it does not, the
// method returns false and no part is touched. The other parts are not asked, so their controllers
// are expected to know the same state names.
bool BattleFigure::PlayState(Ref<System::String> state, bool announce, float normalizedTime)
{
    // HasState is asked with the hash of the full path, the layer prefix plus the state name,
    // while Play below takes the bare name.
    const int32_t hash = NuvroEngine::Animator::StringToHash(System::String::New(std::string(Core::AnimatorHelper::kLayerPathPrefix) + state->ToUtf8()));
    if (!m_Animator->HasState(0, hash))
        return false;
    PlayPart(m_Animator, state, normalizedTime);
    PlayPart(m_ExtraAnimator, state, normalizedTime);
    PlayPart(m_FourthAnimator, state, normalizedTime);
    PlayPart(m_ThirdAnimator, state, normalizedTime);
    // Only announced plays raise m_StatePlayed. The hit reactions, Knockout and Recover pass
    // false, so listeners do not hear of them.
    if (announce)
        m_StatePlayed.Invoke(state);
    return true;
}

// Sets a layer on all parts using the index found by name in the main animator, so the parts need
// the same layer order. An inactive main object or an unknown layer name ends the call without a
// change.
void BattleFigure::SetLayerWeightByName(Ref<System::String> layer, float weight)
{
    // Clamping comes before the rounding below, so the extra and fourth parts get exactly 0 or 1.
    // A weight of 0.5 gives them 0 and 0.6 gives them 1, while the main and third parts receive
    // the fraction.
    weight = std::clamp(weight, 0.0f, 1.0f);
    if (!m_Animator->gameObject()->activeInHierarchy())
        return;
    const int32_t index = m_Animator->GetLayerIndex(layer);
    if (index < 0)
        return;
    m_Animator->SetLayerWeight(index, weight);
    // The extra parts blend all or nothing; the default rounding mode takes halves to even.
    const float whole = std::nearbyint(weight);
    if (m_ExtraAnimator != nullptr)
        m_ExtraAnimator->SetLayerWeight(index, whole);
    if (m_FourthAnimator != nullptr)
        m_FourthAnimator->SetLayerWeight(index, whole);
    if (m_ThirdAnimator != nullptr)
        m_ThirdAnimator->SetLayerWeight(index, weight);
}

// The four layer setters work alike: an unchanged value is dropped before the layer lookup, and a
// new one is stored as given. The clamp happens later, so 1.5 is kept in the field while the
// animator receives 1.
void BattleFigure::set_LayerWeightA(float value)
{
    if (value == m_LayerWeightA)
        return;
    m_LayerWeightA = value;
    SetLayerWeightByName(FigureText(Texts::kLayerA), value);
}

void BattleFigure::set_LayerWeightB(float value)
{
    if (value == m_LayerWeightB)
        return;
    m_LayerWeightB = value;
    SetLayerWeightByName(FigureText(Texts::kLayerB), value);
}

void BattleFigure::set_LayerWeightC(float value)
{
    if (value == m_LayerWeightC)
        return;
    m_LayerWeightC = value;
    SetLayerWeightByName(FigureText(Texts::kLayerC), value);
}

void BattleFigure::set_LayerWeightD(float value)
{
    if (value == m_LayerWeightD)
        return;
    m_LayerWeightD = value;
    SetLayerWeightByName(FigureText(Texts::kLayerD), value);
}

// Reaches the body and extra materials, and through the latter the fourth part. The materials in
// the two entry arrays are not written.
void BattleFigure::WriteMaterialFloat(const char* property, float value)
{
    const Ref<System::String> name = System::String::New(property);
    for (const Ref<NuvroEngine::Material>* material : {&m_BodyMaterial, &m_ExtraMaterial})
        if (NuvroEngine::Object::op_Implicit(material->Get()))
            (*material)->SetFloat(name, value);
}

// The stored value filters out repeated writes, so callers may set it every frame at little cost.
// HasteIntensity works the same way with its own property.
void BattleFigure::set_FreezeIntensity(float value)
{
    if (value == m_FreezeIntensity)
        return;
    m_FreezeIntensity = value;
    WriteMaterialFloat(kFreezeIntensityProperty, value);
}

void BattleFigure::set_HasteIntensity(float value)
{
    if (value == m_HasteIntensity)
        return;
    m_HasteIntensity = value;
    WriteMaterialFloat(kHasteIntensityProperty, value);
}

// Goes to every animator present, with no check that a parameter of that name exists and no stored
// value to filter repeats.
void BattleFigure::SetAnimatorFloat(Ref<System::String> name, float value)
{
    for (const AnimatorRef* animator : {&m_Animator, &m_ExtraAnimator, &m_ThirdAnimator, &m_FourthAnimator})
        if (NuvroEngine::Object::op_Implicit(animator->Get()))
            (*animator)->SetFloat(name, value);
}

// Sets the flash colour at once on the body and extra materials.
void BattleFigure::SetFlashColor(Color color)
{
    const Ref<System::String> property = FigureText(Texts::kFlashColorProperty);
    for (const Ref<NuvroEngine::Material>* material : {&m_BodyMaterial, &m_ExtraMaterial})
        if (*material != nullptr)
        {
            // Running tweens on the material are killed first. Otherwise a fade still going from
            // an earlier Flash would overwrite the new colour on its next update.
            Tweening::TweenHost::Manager().Kill(material->Get());
            (*material)->SetColor(property, color);
        }
}

// Starts at full white. With fade, the alpha runs down to 0 over kFlashSeconds; without it, the
// figure stays white until another call sets the flash colour, as Knockout relies on.
void BattleFigure::Flash(bool fade)
{
    SetFlashColor(Color{1, 1, 1, 1});
    if (!fade)
        return;
    for (const Ref<NuvroEngine::Material>* material : {&m_BodyMaterial, &m_ExtraMaterial})
        if (*material != nullptr)
            Tweening::Fade(*material, 0.0f, kFlashSeconds, FigureText(Texts::kFlashColorProperty))->SetEase(Tween::Ease::kInSine);
}

// Halves the anchor's y coordinate itself, so an anchor at y 2.4 gives 1.2. This is the middle of
// the figure only when the ground lies at y 0. The effect anchor must be set.
Vector3 BattleFigure::HalfHeightAnchorPoint()
{
    const Vector3 anchor = m_EffectAnchor->position();
    return Vector3{anchor.x, anchor.y * 0.5f, anchor.z};
}

// Takes the effect from the object pool; if the pool returns none, the call ends quietly.
void BattleFigure::SpawnEffect(const char* path, Vector3 position, bool faceFigure)
{
    Ref<NuvroEngine::GameObject> effect = Core::ObjectPool::Spawn(FigureText(path), position);
    if (effect == nullptr)
        return;
    Ref<NuvroEngine::Transform> effectTransform = effect->transform();
    effectTransform->set_position(position);
    if (!faceFigure)
        return;
    // A figure is turned around by a negative z scale rather than by rotation, so the effect gets
    // a matching 180 degree turn about y. At z scale 1 the angle is 0.
    const bool facesAway = transform()->localScale().z < 0.0f;
    effectTransform->set_localEulerAngles(facesAway ? Vector3{0, 180, 0} : Vector3{0, 0, 0});
}

// The result of PlayState is ignored, so a figure without the hit state still flashes and shows
// the effect.
void BattleFigure::HitReaction(const char* state, const char* effectPath)
{
    PlayState(FigureText(state), false, 0.0f);
    Flash(true);
    SpawnEffect(effectPath, HalfHeightAnchorPoint(), true);
}

void BattleFigure::HitReactionMinor()
{
    HitReaction(Texts::kMinorHitState, Texts::kMinorHitEffectPath);
}

void BattleFigure::HitReactionMajor()
{
    HitReaction(Texts::kMajorHitState, Texts::kMajorHitEffectPath);
}

// Plays the knockout state, leaves the figure white and slows the whole game down for a moment.
// The time scale is global, so this affects everything that runs on scaled time.
void BattleFigure::Knockout()
{
    PlayState(FigureText(Texts::kKnockoutState), false, 0.0f);
    Flash(false);
    SpawnEffect(Texts::kMinorHitEffectPath, HalfHeightAnchorPoint(), true);
    Tween::Manager& tweens = Tweening::TweenHost::Manager();
    // A recovery tween left from an earlier knockout is removed before the scale is lowered. It
    // would otherwise keep raising the scale against the new slow motion.
    if (tweens.IsTweeningById(Texts::kSlowMotionTweenId) > 0)
        tweens.KillById(Texts::kSlowMotionTweenId);
    NuvroEngine::Time::set_timeScale(kSlowMotionScale);
    std::shared_ptr<Tween::Tweener<float>> recovery =
        tweens.To<float>([] { return NuvroEngine::Time::timeScale(); }, [](float scale) { NuvroEngine::Time::set_timeScale(scale); }, 1.0f,
                         kSlowMotionRecovery);
    // Runs on unscaled time, so the delay and the return to 1 are not stretched by the slow motion
    // they end. The shared id lets a later Knockout or Recover, even from another figure, find and
    // stop it.
    recovery->SetDelay(kSlowMotionDelay).SetEase(Tween::Ease::kInSine).SetUnscaled(true).SetId(Texts::kSlowMotionTweenId);
}

void BattleFigure::OnVariantChanged()
{
    // A figure without its model has no look to recover.
    if (m_Animator != nullptr)
        Recover();
}

// Undoes what a knockout or vanish left behind: the state, the white flash colour and the hidden
// parts.
void BattleFigure::Recover()
{
    PlayState(FigureText(Texts::kRecoverState), false, 0.0f);
    Tween::Manager& tweens = Tweening::TweenHost::Manager();
    // The time scale stays where the slow motion left it.
    if (tweens.IsTweeningById(Texts::kSlowMotionTweenId) > 0)
        tweens.KillById(Texts::kSlowMotionTweenId);
    SetFlashColor(Color{0, 0, 0, 0});
    // PlayState activates the parts only when the recover state exists, so they are switched on
    // here in either case.
    ActivateParts(true);
}

void BattleFigure::ActivateParts(bool active)
{
    SetPartActive(m_Animator, active);
    SetPartActive(m_ExtraAnimator, active);
    SetPartActive(m_FourthAnimator, active);
    SetPartActive(m_ThirdAnimator, active);
}

// The flag picks the defeat or hurt list of the voice table. Without a record, or when no line is
// picked, nothing is played.
void BattleFigure::PlayVoice(bool defeat)
{
    if (m_Stats == nullptr)
        return;
    if (Ref<System::String> line = PickVoiceLine(*m_Stats.Get(), defeat ? &FigureVoiceTable::defeatVoices : &FigureVoiceTable::hurtVoices))
        PlayFigureSound(line, Core::SoundGroup::VoiceGroup);
}

void BattleFigure::OnAnimatorEvent(Ref<NuvroEngine::AnimationEvent> animationEvent)
{
    const std::string function = System::String::Utf8Of(animationEvent->functionName());
    // Shot events are finished here even when there is no manager, so they never reach the vanish
    // check below.
    if (function == Core::AnimatorHelper::kStartShotFunction || function == Core::AnimatorHelper::kReturnShotFunction)
    {
        // The figure's ability shots belong to its side's camera, which the manager knows.
        if (Ref<BattleManager> manager = BattleManager::Instance())
            manager->OnFigureShotCue(Ref<BattleFigure>(this), animationEvent);
        return;
    }
    Ref<System::String> cue = animationEvent->stringParameter();
    // Any other cue text, or none at all, is ignored.
    if (cue == nullptr || cue->ToUtf8() != Texts::kVanishCue)
        return;
    // Hides the model and puts the effect in its place. The done event comes last, so its
    // listeners find the parts already hidden and the sounds already requested.
    ActivateParts(false);
    SpawnEffect(Texts::kVanishEffectPath, HalfHeightAnchorPoint(), true);
    PlayFigureSound(FigureText(Texts::kVanishSound), Core::SoundGroup::EffectsGroup);
    PlayVoice(true);
    m_AnimationDone.Invoke();
}

// The damage event carries a plain object; anything that is not a HitResult is dropped.
void BattleFigure::OnDamaged(Ref<ScriptRuntime::Object> record)
{
    if (Ref<HitResult> hit = NuvroEngine::AsCast<HitResult>(record.Get()))
        OnHitResult(hit);
}

// Shows one hit in a fixed order: an avoided hit ends early, then come the hit display, the bonus
// effect and the sound, and last a knockout or a hit reaction. A hit of kind 2 with a total of 0
// still gets its display and sound, but no animation and no voice.
void BattleFigure::OnHitResult(Ref<HitResult> result)
{
    Ref<BattleFigure> self(this);
    if (result->avoided())
    {
        if (result->showText)
            BattleHitPresenter::Instance()->ShowText(System::String::New(Core::LocalizationService::GetText(Texts::kAvoidTextKey, Texts::kBattleTable)),
                                                     self, false);
        else
            SpawnEffect(Texts::kAvoidEffectPath, BattleHitPresenter::Instance()->AnchorPoint(self, false), false);
        PlayFigureSound(FigureText(Texts::kAvoidSound), Core::SoundGroup::EffectsGroup);
        return;
    }
    BattleHitPresenter::Instance()->ShowHit(result, self);
    if (result->bonusAmount() > 0)
        SpawnEffect(Texts::kDamageEffectPath, HalfHeightAnchorPoint(), false);
    // Kind 0 is silent. For other kinds, the ability's own SoundC replaces the default sound when
    // the ability has the expected type and the text is not empty.
    if (result->kind() != 0)
    {
        Ref<System::String> sound = FigureText(Texts::kDefaultHitSound);
        if (Ref<Abilities::AbilityDefinition> ability = NuvroEngine::AsCast<Abilities::AbilityDefinition>(result->ability().Get()))
            if (ability->SoundC() != nullptr && ability->SoundC()->Length() > 0)
                sound = ability->SoundC();
        PlayFigureSound(sound, Core::SoundGroup::EffectsGroup);
    }
    // Both conditions are needed: health at 0 or below and a result marked as knockout. The return
    // skips the hurt voice; the defeat voice follows later with the vanish cue.
    if (IsDefeated(m_Stats) && result->knockout)
    {
        Knockout();
        return;
    }
    if (result->Total() < 1)
        return;
    // Kind 2 gives the minor reaction and kind 1 the major one. Any other kind leaves before the
    // hurt voice.
    if (result->kind() == 2)
        HitReactionMinor();
    else if (result->kind() == 1)
        HitReactionMajor();
    else
        return;
    PlayVoice(false);
}

void BattleFigure::OnAmountNotice(Ref<AmountNotice> notice)
{
    BattleHitPresenter::Instance()->ShowAmount(notice, Ref<BattleFigure>(this));
}

void BattleFigure::OnValueNotice(Ref<ValueNotice> notice)
{
    BattleHitPresenter::Instance()->ShowNotice(notice, Ref<BattleFigure>(this));
}

// Looks the skin up in the definition and swaps textures on the figure's own materials. Without a
// record, or with an index that finds no entry, the original textures return.
void BattleFigure::ApplySkin(int32_t skinIndex)
{
    Ref<Figures::FigureDefinition> definition = Definition();
    Ref<Figures::FigurePaint> entry = definition == nullptr ? nullptr : definition->FindAbilityByIndex(skinIndex);
    const Ref<System::String> secondary = FigureText(Texts::kSecondaryTextureProperty);
    if (entry != nullptr)
    {
        Ref<NuvroEngine::Texture> texture = NuvroEngine::Resources::Load<NuvroEngine::Texture>(entry->TextureName);
        // If the texture does not load, the look stays as it was, yet m_SkinChanged is still
        // raised with the entry.
        if (texture != nullptr)
        {
            for (const Ref<NuvroEngine::Material>* material : {&m_BodyMaterial, &m_ExtraMaterial})
                if (*material != nullptr)
                    (*material)->set_mainTexture(texture.Get());
            for (const BattleFigure::EntryArray* entries : {&m_BodyMaterialEntries, &m_ThirdMaterialEntries})
                if (*entries != nullptr)
                    for (const Ref<MaterialEntry>& each : *entries->Get())
                        if (each->material->mainTexture().Get() == m_BaseTexture.Get())
                        {
                            each->material->set_mainTexture(texture.Get());
                            each->material->SetTexture(secondary, texture.Get());
                        }
        }
    }
    else
    {
        for (const Ref<NuvroEngine::Material>* material : {&m_BodyMaterial, &m_ExtraMaterial})
            if (*material != nullptr)
                (*material)->set_mainTexture(m_BaseTexture.Get());
        for (const BattleFigure::EntryArray* entries : {&m_BodyMaterialEntries, &m_ThirdMaterialEntries})
            if (*entries != nullptr)
                for (const Ref<MaterialEntry>& each : *entries->Get())
                    each->material->set_mainTexture(each->initialTexture.Get());
    }
    // Listeners get null when the original look was restored, so they must be ready for it.
    m_SkinChanged.Invoke(entry);
}

// Returns the figure to a neutral state and releases its record, so a new SetStats is needed
// before it reacts to hits again.
void BattleFigure::ResetVisuals()
{
    transform()->set_localScale(Vector3{1, 1, 1});
    transform()->set_localPosition(Vector3{0, 0, 0});
    // The parts are switched on before the layer weights are cleared below, because
    // SetLayerWeightByName ignores an inactive main animator.
    ActivateParts(true);
    SetFlashColor(Color{1, 1, 1, 0});
    if (m_Stats != nullptr)
    {
        // Unbinding has to come before the field is cleared, since BindRecord reaches the record
        // through it.
        BindRecord(false);
        m_Stats = nullptr;
    }
    set_LayerWeightA(0.0f);
    set_LayerWeightB(0.0f);
    set_LayerWeightC(0.0f);
    set_LayerWeightD(0.0f);
}
} // namespace Game::Battle

namespace
{
// The events are not registered as fields below, so the references held by their handlers are
// reported to the runtime here. An event added to the class needs a line here too.
void TraverseBattleFigure(ScriptRuntime::Object* object, ScriptRuntime::ReferenceVisitor& visitor)
{
    auto* figure = static_cast<Game::Battle::BattleFigure*>(object);
    figure->m_AnimationCue.VisitReferences(visitor);
    figure->m_AnimationDone.VisitReferences(visitor);
    figure->m_StatePlayed.VisitReferences(visitor);
    figure->m_SkinChanged.VisitReferences(visitor);
}
} // namespace

// The strings are the names under which the runtime knows the class and its fields, so renaming a
// C++ member does not call for changing them.
NUVRO_SCRIPT_CLASS(Game::Battle::MaterialEntry, ScriptRuntime::Object, "Game.Battle.dll", "Game.Battle", "MaterialEntry")
{
    using Game::Battle::MaterialEntry;
    c.Field("material", &MaterialEntry::material);
    c.Field("initialTexture", &MaterialEntry::initialTexture);
}

NUVRO_SCRIPT_CLASS(Game::Battle::FigurePart, NuvroEngine::NovaBehaviour, "Game.Battle.dll", "Game.Battle", "FigurePart")
{
    c.Field("figure", &Game::Battle::FigurePart::figure);
}

// Registers the figure under its script names. Engine messages such as Awake, OnEnable, OnDisable
// and OnDestroy are listed like ordinary methods, and the get_ and set_ names expose accessors as
// script properties.
NUVRO_SCRIPT_CLASS(Game::Battle::BattleFigure, NuvroEngine::NovaBehaviour, "Game.Battle.dll", "Game.Battle", "BattleFigure")
{
    using Game::Battle::BattleFigure;
    c.Traverse(&TraverseBattleFigure);
    c.Field("modelRoot", &BattleFigure::m_ModelRoot);
    c.Field("animator", &BattleFigure::m_Animator);
    c.Field("animatorHelper", &BattleFigure::m_AnimatorHelper);
    c.Field("extraAnimator", &BattleFigure::m_ExtraAnimator);
    c.Field("extraAnimatorHelper", &BattleFigure::m_ExtraAnimatorHelper);
    c.Field("thirdAnimator", &BattleFigure::m_ThirdAnimator);
    c.Field("thirdAnimatorHelper", &BattleFigure::m_ThirdAnimatorHelper);
    c.Field("fourthAnimator", &BattleFigure::m_FourthAnimator);
    c.Field("effectAnchor", &BattleFigure::m_EffectAnchor);
    c.Field("dropAnchor", &BattleFigure::m_DropAnchor);
    c.Field("cameraAnchor", &BattleFigure::m_CameraAnchor);
    c.Field("baseTexture", &BattleFigure::m_BaseTexture);
    c.Field("stats", &BattleFigure::m_Stats);
    c.Field("bodyMaterial", &BattleFigure::m_BodyMaterial);
    c.Field("extraMaterial", &BattleFigure::m_ExtraMaterial);
    c.Field("bodyMaterialEntries", &BattleFigure::m_BodyMaterialEntries);
    c.Field("thirdMaterialEntries", &BattleFigure::m_ThirdMaterialEntries);
    c.Field("cameraController", &BattleFigure::m_CameraController);
    c.Field("cameraAvatar", &BattleFigure::m_CameraAvatar);
    c.Field("layerWeightA", &BattleFigure::m_LayerWeightA);
    c.Field("layerWeightB", &BattleFigure::m_LayerWeightB);
    c.Field("layerWeightC", &BattleFigure::m_LayerWeightC);
    c.Field("layerWeightD", &BattleFigure::m_LayerWeightD);
    c.Field("freezeIntensity", &BattleFigure::m_FreezeIntensity);
    c.Field("hasteIntensity", &BattleFigure::m_HasteIntensity);
    c.Method("get_FreezeIntensity", &BattleFigure::FreezeIntensity);
    c.Method("set_FreezeIntensity", &BattleFigure::set_FreezeIntensity);
    c.Method("get_HasteIntensity", &BattleFigure::HasteIntensity);
    c.Method("set_HasteIntensity", &BattleFigure::set_HasteIntensity);
    c.Method("SetAnimatorFloat", &BattleFigure::SetAnimatorFloat);
    c.Method("Awake", &BattleFigure::Awake);
    c.Method("OnEnable", &BattleFigure::OnEnable);
    c.Method("OnDisable", &BattleFigure::OnDisable);
    c.Method("OnDestroy", &BattleFigure::OnDestroy);
    c.Method("get_Stats", &BattleFigure::Stats);
    c.Method("set_Stats", &BattleFigure::set_Stats);
    c.Method("SetStats", &BattleFigure::SetStats);
    c.Method("get_Definition", &BattleFigure::Definition);
    c.Method("PlayState", &BattleFigure::PlayState);
    c.Method("PlayStateNow", &BattleFigure::PlayStateNow);
    c.Method("SetLayerWeightByName", &BattleFigure::SetLayerWeightByName);
    c.Method("get_LayerWeightA", &BattleFigure::LayerWeightA);
    c.Method("set_LayerWeightA", &BattleFigure::set_LayerWeightA);
    c.Method("get_LayerWeightB", &BattleFigure::LayerWeightB);
    c.Method("set_LayerWeightB", &BattleFigure::set_LayerWeightB);
    c.Method("get_LayerWeightC", &BattleFigure::LayerWeightC);
    c.Method("set_LayerWeightC", &BattleFigure::set_LayerWeightC);
    c.Method("get_LayerWeightD", &BattleFigure::LayerWeightD);
    c.Method("set_LayerWeightD", &BattleFigure::set_LayerWeightD);
    c.Method("OnHitResult", &BattleFigure::OnHitResult);
    c.Method("OnAmountNotice", &BattleFigure::OnAmountNotice);
    c.Method("OnValueNotice", &BattleFigure::OnValueNotice);
    c.Method("OnAnimatorEvent", &BattleFigure::OnAnimatorEvent);
    c.Method("HitReactionMinor", &BattleFigure::HitReactionMinor);
    c.Method("HitReactionMajor", &BattleFigure::HitReactionMajor);
    c.Method("Knockout", &BattleFigure::Knockout);
    c.Method("Recover", &BattleFigure::Recover);
    c.Method("OnVariantChanged", &BattleFigure::OnVariantChanged);
    c.Method("RaiseAnimationCue", &BattleFigure::RaiseAnimationCue);
    c.Method("RaiseAnimationDone", &BattleFigure::RaiseAnimationDone);
    c.Method("ApplySkin", &BattleFigure::ApplySkin);
    c.Method("ResetVisuals", &BattleFigure::ResetVisuals);
    c.Method("get_BodyMaterial", &BattleFigure::BodyMaterial);
    c.Method("get_ExtraMaterial", &BattleFigure::ExtraMaterial);
}
