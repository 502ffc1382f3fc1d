/*
 * Shows battle amounts and texts on pooled popups and drives pooled effects by their animation
 * events. On a popup, the Show methods fill the texts, choose materials and switch the base, total
 * and extra groups; OnEnable starts the timer and plays the state ShowHit left pending, and Update
 * returns the popup to the pool when the time is up. Materials are shared between popups through
 * statics that last for one run of the script runtime. PooledEffectAnimator plays named states,
 * and cues in its animation run queued callbacks or release the object.
 */
#include "Game/Battle/DamagePopup.h"

#include <memory>
#include <string>

#include "Game/Battle/BattleVisualTexts.h"
#include "Game/Battle/Tuning/BattleTuning.h"
#include "Game/Core/Helpers/WaitInstructions.h"
#include "Game/Core/Localization/LocalizationService.h"
#include "Game/Core/Services/ObjectPool.h"
#include "Game/Core/Services/SoundPlayerInterface.h"
#include "Platform/ScriptRuntime/RunObject.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/Resources.h"
#include "ScriptApi/CoreModule/TimeAndSystemInfo.h"

namespace Game::Battle
{
using ScriptRuntime::Ref;
namespace Texts = VisualTexts;

namespace
{
// Resource names of the extra amount's and the phrase's materials, by class 0 to 6.
constexpr const char* kExtraMaterialNames[DamagePopup::kClassCount] = {"ExtraClass0", "ExtraClass1", "ExtraClass2", "ExtraClass3",
                                                                      "ExtraClass4", "ExtraClass5", "ExtraClass3"};
// In both tables class 6 reuses the material of class 3, so the two classes also share a cache
// entry.
constexpr const char* kPhraseMaterialNames[DamagePopup::kClassCount] = {"PhraseClass0", "PhraseClass1", "PhraseClass2", "PhraseClass3",
                                                                       "PhraseClass4", "PhraseClass5", "PhraseClass3"};

// What the popups keep for one run of the script runtime: the material the first popup's
// text had, and every material loaded by its key (null for one that is missing).
struct PopupStatics
{
    // The runtime generation in which the materials below were stored.
    uint64_t generation = 0;
    ScriptRuntime::RunObject<NuvroEngine::Material> defaultMaterial;
    std::map<std::string, std::unique_ptr<ScriptRuntime::RunObject<NuvroEngine::Material>>> cache;
};

// All access to the shared materials goes through here, so that those of an earlier run are
// dropped before use. With 1 stored and a current generation of 2, the cache and the default
// material are cleared and 2 is stored; further calls in that run change nothing.
PopupStatics& Statics()
{
    static PopupStatics statics;
    if (statics.generation != ScriptRuntime::RuntimeGeneration())
    {
        statics.cache.clear();
        statics.defaultMaterial.Clear();
        statics.generation = ScriptRuntime::RuntimeGeneration();
    }
    return statics;
}

// Fills only the first placeholder: the format +{0} with the argument 12 gives +12. A format
// without a placeholder comes back unchanged.
std::string FormatWithOne(const std::string& format, const std::string& argument)
{
    std::string result = format;
    const size_t at = result.find("{0}");
    if (at != std::string::npos)
        result.replace(at, 3, argument);
    return result;
}

void SetGroupActive(const Ref<NuvroEngine::GameObject>& group, bool active)
{
    if (group != nullptr)
        group->SetActive(active);
}

bool GroupActive(const Ref<NuvroEngine::GameObject>& group)
{
    return group != nullptr && group->activeSelf();
}
} // namespace

void DamagePopup::ctor()
{
    m_ShowTime = 3.0f;
    m_PendingState = System::String::Empty();
}

void DamagePopup::Awake()
{
    PopupStatics& statics = Statics();
    // Recorded once per run, from the first popup that wakes with a main text. It has to happen
    // before ShowAmount puts another material on that text, or ShowText and ShowHit would take
    // that one for the default.
    if (statics.defaultMaterial.Get() == nullptr && m_MainText != nullptr)
        statics.defaultMaterial.Set(m_MainText->fontSharedMaterial());
}

DamagePopup::MaterialRef DamagePopup::DefaultMaterial()
{
    return MaterialRef(Statics().defaultMaterial.Get());
}

size_t DamagePopup::CachedMaterialCount()
{
    return Statics().cache.size();
}

// Forgets the materials without unloading them; UnloadMaterials does unload, but leaves the
// default material alone.
void DamagePopup::ResetStatics()
{
    PopupStatics& statics = Statics();
    statics.cache.clear();
    statics.defaultMaterial.Clear();
}

void DamagePopup::RefreshLabels()
{
    if (m_LabelA != nullptr)
        m_LabelA->Apply();
    if (m_LabelB != nullptr)
        m_LabelB->Apply();
}

void DamagePopup::OnEnable()
{
    // A pooled popup comes back with its timer run out, so each enable starts it again.
    m_Timer = m_ShowTime;
    RefreshLabels();
    // A pending state is played once and then emptied, so the next enable doesn't repeat it.
    if (m_PendingState != nullptr && m_PendingState->Length() > 0)
    {
        m_BaseAnimator->Play(m_PendingState);
        m_PendingState = System::String::Empty();
    }
}

void DamagePopup::Update()
{
    // A timer at or below zero means idle, so one enable leads to at most one timed release. With
    // 0.01 seconds left and a frame of 0.02, the timer drops to -0.01 and the popup is released in
    // that frame.
    if (m_Timer <= 0.0f)
        return;
    m_Timer -= NuvroEngine::Time::deltaTime();
    if (m_Timer > 0.0f)
        return;
    const Ref<System::String> state = System::String::New(Texts::kPopupState);
    // The animators of the active groups are set to the start of the popup state while the object
    // is still in use, so this has to come before the release.
    if (GroupActive(m_BaseGroup))
        m_BaseAnimator->Play(state, 0, 0.0f);
    if (GroupActive(m_TotalGroup))
        m_TotalAnimator->Play(state, 0, 0.0f);
    if (GroupActive(m_ExtraGroup))
        m_ExtraAnimator->Play(state, 0, 0.0f);
    Core::ObjectPool::Release(gameObject());
}

// Shared last step of ShowText and ShowAmount. A reused popup may still have the total or extra
// group on from an earlier ShowHit, so both are switched off here.
void DamagePopup::ShowPlainGroup()
{
    SetGroupActive(m_BaseGroup, true);
    SetGroupActive(m_TotalGroup, false);
    SetGroupActive(m_ExtraGroup, false);
    if (m_ExtraMark != nullptr)
        m_ExtraMark->gameObject()->SetActive(false);
    RefreshLabels();
}

void DamagePopup::ShowText(Ref<System::String> text)
{
    // Set each time, because an earlier ShowAmount on this pooled popup leaves its own material on
    // the text.
    m_MainText->set_fontSharedMaterial(DefaultMaterial());
    m_MainText->set_text(std::move(text));
    ShowPlainGroup();
}

void DamagePopup::ShowAmount(Ref<AmountNotice> notice)
{
    m_MainText->set_fontSharedMaterial(TextMaterial());
    // A notice marked as a word shows a localized text in place of its number.
    if (notice->word)
        m_MainText->set_text(System::String::New(Core::LocalizationService::GetText(Texts::kAmountWordKey, Texts::kBattleTable)));
    else
        m_MainText->set_text(System::String::New(std::to_string(notice->amount)));
    ShowPlainGroup();
}

// The bonus picks the layout: without one the base group shows the base amount, with one the total
// group shows the sum. Base 40 with bonus 0 shows 40, and base 40 with bonus 15 shows 55. The
// extra amount is handled apart from that choice and can join either layout.
void DamagePopup::ShowHit(Ref<HitResult> hit, Ref<System::String> state)
{
    if (hit->bonusAmount() <= 0)
    {
        SetGroupActive(m_TotalGroup, false);
        SetGroupActive(m_BaseGroup, true);
        m_MainText->set_fontSharedMaterial(DefaultMaterial());
        m_MainText->set_text(System::String::New(std::to_string(hit->baseAmount())));
        // Only stored here and played by OnEnable, so the popup has to be enabled after this call
        // for the state to start.
        m_PendingState = state == nullptr ? System::String::Empty() : state;
    }
    else
    {
        SetGroupActive(m_BaseGroup, false);
        SetGroupActive(m_TotalGroup, true);
        // Added in 64 bits, which avoids signed overflow in the addition itself, then narrowed to
        // 32 bits for the text.
        const int64_t total = static_cast<int64_t>(hit->baseAmount()) + hit->bonusAmount();
        m_TotalText->set_text(System::String::New(std::to_string(static_cast<int32_t>(total))));
    }
    const bool extraShown = hit->extraAmount() > 0;
    if (extraShown)
    {
        const int32_t extraClass = hit->extraClass();
        m_ExtraText->set_fontSharedMaterial(ExtraMaterial(extraClass));
        m_PhraseText->set_fontSharedMaterial(PhraseMaterial(extraClass));
        m_ExtraText->set_text(System::String::New(FormatWithOne(Texts::kExtraFormat, std::to_string(hit->extraAmount()))));
        BattleTuning& tuning = BattleTuning::Current();
        m_PhraseText->set_text(tuning.ClassPhrase(extraClass));
        Ref<System::String> sound = tuning.ClassSound(extraClass);
        if (sound != nullptr && sound->Length() > 0)
        {
            Core::SoundPlayRequest request;
            request.name = sound->ToUtf8();
            request.group = Core::SoundGroup::EffectsGroup;
            Core::ISoundPlayer* player = Core::ISoundPlayer::Instance();
            // A missing sound player matters only for a class that has a sound name. It then
            // raises a null reference exception, and the steps below, such as showing the extra
            // group, are not reached.
            if (player == nullptr)
                ScriptRuntime::ThrowNullReferenceException();
            player->Play(request);
        }
    }
    // Set for both outcomes, so a reused popup doesn't keep the extra group of an earlier hit.
    SetGroupActive(m_ExtraGroup, extraShown);
    if (m_ExtraMark != nullptr)
        m_ExtraMark->gameObject()->SetActive(extraShown);
    RefreshLabels();
}

const char* DamagePopup::ExtraMaterialName(int32_t extraClass)
{
    // The range test guards the table access: class 6 gives ExtraClass3, while -1 and 7 give null.
    return extraClass >= 0 && extraClass < kClassCount ? kExtraMaterialNames[extraClass] : nullptr;
}

const char* DamagePopup::PhraseMaterialName(int32_t extraClass)
{
    return extraClass >= 0 && extraClass < kClassCount ? kPhraseMaterialNames[extraClass] : nullptr;
}

// Loads a material on the first request for its key and answers later ones from the cache. A
// failed load is remembered too, so a missing material isn't looked for again until the cache is
// cleared.
DamagePopup::MaterialRef DamagePopup::CachedLoad(const std::string& key, const std::string& path)
{
    PopupStatics& statics = Statics();
    auto found = statics.cache.find(key);
    if (found == statics.cache.end())
    {
        auto entry = std::make_unique<ScriptRuntime::RunObject<NuvroEngine::Material>>();
        entry->Set(NuvroEngine::Resources::Load<NuvroEngine::Material>(System::String::New(path)));
        found = statics.cache.emplace(key, std::move(entry)).first;
    }
    return MaterialRef(found->second->Get());
}

DamagePopup::MaterialRef DamagePopup::TextMaterial()
{
    // The path doubles as the key here, while the class materials are keyed by their bare names.
    return CachedLoad(Texts::kTextMaterialPath, Texts::kTextMaterialPath);
}

DamagePopup::MaterialRef DamagePopup::ExtraMaterial(int32_t extraClass)
{
    const char* name = ExtraMaterialName(extraClass);
    // A class outside the table returns null before the cache is touched, so it leaves no entry
    // behind.
    if (name == nullptr)
        return nullptr;
    return CachedLoad(name, std::string(Texts::kPopupMaterialFolder) + name);
}

DamagePopup::MaterialRef DamagePopup::PhraseMaterial(int32_t extraClass)
{
    const char* name = PhraseMaterialName(extraClass);
    if (name == nullptr)
        return nullptr;
    return CachedLoad(name, std::string(Texts::kPopupMaterialFolder) + name);
}

// Unloads each cached material that was found, then drops all entries so that the next request
// loads afresh. Without the final clear, the cache would go on handing out unloaded materials.
void DamagePopup::UnloadMaterials()
{
    PopupStatics& statics = Statics();
    for (auto& [key, entry] : statics.cache)
        if (entry->Get() != nullptr)
            NuvroEngine::Resources::UnloadAsset(Ref<NuvroEngine::Object>(entry->Get()));
    statics.cache.clear();
}

// Paired with OnDisable: the handler is added on each enable and removed on each disable, so reuse
// from the pool doesn't stack up subscriptions.
void PooledEffectAnimator::OnEnable()
{
    if (m_AnimatorHelper != nullptr)
        m_AnimatorHelper->add_SoundEvent(Core::AnimatorHelper::SoundEventHandler(this, &PooledEffectAnimator::OnAnimationEvent));
}

void PooledEffectAnimator::OnDisable()
{
    // Built from the same object and method as in OnEnable, so that the removal matches the
    // handler added there.
    if (m_AnimatorHelper != nullptr)
        m_AnimatorHelper->remove_SoundEvent(Core::AnimatorHelper::SoundEventHandler(this, &PooledEffectAnimator::OnAnimationEvent));
}

// The play methods and WaitIntro use these names without a null check, so they have to be set
// before the first play.
void PooledEffectAnimator::SetStates(Ref<System::String> intro, Ref<System::String> first, Ref<System::String> second)
{
    m_IntroState = std::move(intro);
    m_FirstState = std::move(first);
    m_SecondState = std::move(second);
}

// Callbacks add up until the intro cue arrives: two calls before it leave two callbacks, and the
// cue runs both. An empty callback just plays the state.
void PooledEffectAnimator::PlayIntro(const IntroCallback& callback)
{
    m_Animator->Play(m_IntroState);
    if (callback)
        m_OnIntroCue.Add(callback);
}

void PooledEffectAnimator::PlayFirst()
{
    m_Animator->Play(m_FirstState);
}

void PooledEffectAnimator::PlaySecond()
{
    m_Animator->Play(m_SecondState);
}

Ref<NuvroEngine::CustomYieldInstruction> PooledEffectAnimator::WaitIntro()
{
    return ScriptRuntime::New<Core::WaitForAnimatorState>(m_Animator, m_IntroState);
}

// The event's string parameter selects the action; a text that is neither of the two cues is
// ignored.
void PooledEffectAnimator::OnAnimationEvent(Ref<NuvroEngine::AnimationEvent> animationEvent)
{
    Ref<System::String> cue = animationEvent->stringParameter();
    const std::string text = System::String::Utf8Of(cue);
    if (text == Texts::kIntroCue)
    {
        // Each callback runs once: the chain is taken before it runs.
        ScriptRuntime::Event<> callbacks = m_OnIntroCue;
        // Clearing before the call also preserves a callback queued by a running one through
        // PlayIntro; it waits for the next intro cue.
        m_OnIntroCue.Clear();
        callbacks.Invoke();
    }
    else if (text == Texts::kReleaseCue)
        Core::ObjectPool::Release(gameObject());
}
} // namespace Game::Battle

namespace
{
// The queued callbacks are not registered as a field below, so the references they hold are
// reported to the runtime's visitor here.
void TraversePooledEffectAnimator(ScriptRuntime::Object* object, ScriptRuntime::ReferenceVisitor& visitor)
{
    static_cast<Game::Battle::PooledEffectAnimator*>(object)->m_OnIntroCue.VisitReferences(visitor);
}
} // namespace

NUVRO_SCRIPT_CLASS(Game::Battle::DamagePopup, NuvroEngine::NovaBehaviour, "Game.Battle.dll", "Game.Battle", "DamagePopup")
{
    using Game::Battle::DamagePopup;
    c.Field("baseGroup", &DamagePopup::m_BaseGroup);
    c.Field("totalGroup", &DamagePopup::m_TotalGroup);
    c.Field("extraGroup", &DamagePopup::m_ExtraGroup);
    c.Field("extraMark", &DamagePopup::m_ExtraMark);
    c.Field("baseAnimator", &DamagePopup::m_BaseAnimator);
    c.Field("totalAnimator", &DamagePopup::m_TotalAnimator);
    c.Field("extraAnimator", &DamagePopup::m_ExtraAnimator);
    c.Field("mainText", &DamagePopup::m_MainText);
    c.Field("totalText", &DamagePopup::m_TotalText);
    c.Field("extraText", &DamagePopup::m_ExtraText);
    c.Field("phraseText", &DamagePopup::m_PhraseText);
    c.Field("labelA", &DamagePopup::m_LabelA);
    c.Field("labelB", &DamagePopup::m_LabelB);
    c.Field("showTime", &DamagePopup::m_ShowTime);
    c.Field("timer", &DamagePopup::m_Timer);
    c.Field("pendingState", &DamagePopup::m_PendingState);
    c.Method("ctor", &DamagePopup::ctor);
    c.Method("Awake", &DamagePopup::Awake);
    c.Method("OnEnable", &DamagePopup::OnEnable);
    c.Method("Update", &DamagePopup::Update);
    c.Method("ShowText", &DamagePopup::ShowText);
    c.Method("ShowAmount", &DamagePopup::ShowAmount);
    c.Method("ShowHit", &DamagePopup::ShowHit);
    c.Method("UnloadMaterials", &DamagePopup::UnloadMaterials);
    c.Method("get_TextMaterial", &DamagePopup::TextMaterial);
    c.Method("ExtraMaterial", &DamagePopup::ExtraMaterial);
    c.Method("PhraseMaterial", &DamagePopup::PhraseMaterial);
}

NUVRO_SCRIPT_CLASS(Game::Battle::PooledEffectAnimator, NuvroEngine::NovaBehaviour, "Game.Battle.dll", "Game.Battle", "PooledEffectAnimator")
{
    using Game::Battle::PooledEffectAnimator;
    c.Traverse(&TraversePooledEffectAnimator);
    c.Field("animator", &PooledEffectAnimator::m_Animator);
    c.Field("animatorHelper", &PooledEffectAnimator::m_AnimatorHelper);
    c.Field("introState", &PooledEffectAnimator::m_IntroState);
    c.Field("firstState", &PooledEffectAnimator::m_FirstState);
    c.Field("secondState", &PooledEffectAnimator::m_SecondState);
    c.Method("OnEnable", &PooledEffectAnimator::OnEnable);
    c.Method("OnDisable", &PooledEffectAnimator::OnDisable);
    c.Method("SetStates", &PooledEffectAnimator::SetStates);
    c.Method("PlayFirst", &PooledEffectAnimator::PlayFirst);
    c.Method("PlaySecond", &PooledEffectAnimator::PlaySecond);
    c.Method("WaitIntro", &PooledEffectAnimator::WaitIntro);
    c.Method("OnAnimationEvent", &PooledEffectAnimator::OnAnimationEvent);
}
