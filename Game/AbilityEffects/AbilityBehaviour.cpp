/*
 * Runs one use of an ability in battle, from its sounds and event hooks to the release of the
 * figures it summoned. Setup works out which side the user and target stand on, stores that side's
 * views, effect hosts and actions, then calls Begin, which plays sounds, subscribes to events and
 * may apply the start extras. From then on control arrives through callbacks: animation events,
 * focus changes of the user's side view and changes of the aimed figure. In an online battle
 * OnSeeded has to follow Setup, or pending start extras are not applied. Finish undoes the
 * subscriptions. The element lookups are independent of all this.
 */
#include "Game/AbilityEffects/AbilityBehaviour.h"

#include "Game/AbilityEffects/FigureBattleTerms.h"
#include "Game/Battle/BattleManager.h"
#include "Game/Battle/BattleSetup.h"
#include "Game/Battle/Tuning/BattleTuning.h"
#include "Game/Core/Helpers/AnimatorHelper.h"
#include "Game/Core/Services/ObjectPool.h"
#include "Game/Core/Services/SoundPlayerInterface.h"
#include "Game/Toolkits/Tween/TweenHost.h"
#include "Game/Toolkits/Tween/TweenShortcuts.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/Coroutines.h"
#include "ScriptApi/CoreModule/Random.h"

namespace Game::AbilityEffects
{
using ScriptRuntime::Ref;
using Game::Battle::BattleManager;
using Game::Battle::BattleEvent;

namespace
{
// The element each element beats (index: the element), and the one that beats it.
constexpr int32_t kBeatenElement[6] = {1, 2, 3, 4, 5, 0};
// Inverse of kBeatenElement: element 2 beats 3, so entry 3 here is 2. A change to one table needs
// the matching change in the other.
constexpr int32_t kBeatingElement[6] = {5, 0, 1, 2, 3, 4};

// A null or empty name means the ability has no such sound and returns before the player is looked
// up, so a missing player throws only when there is something to play.
void PlayAbilitySound(const Ref<System::String>& name, Game::Core::SoundGroup group, float delay)
{
    if (name == nullptr || name->Length() == 0)
        return;
    Game::Core::SoundPlayRequest request;
    request.name = name->ToUtf8();
    request.group = group;
    request.delay = delay;
    Game::Core::ISoundPlayer* player = Game::Core::ISoundPlayer::Instance();
    if (player == nullptr)
        ScriptRuntime::ThrowNullReferenceException();
    player->Play(request);
}

bool InOnlineBattle()
{
    Ref<Game::Battle::BattleSetup> setup = BattleManager::CurrentSetup();
    return setup != nullptr && setup->m_Mode == 2;
}

// Compares object identity, not stats. Without a battle the answer is false, which callers read as
// the second side.
bool IsFirstFigure(const Ref<BattleManager>& battle, const AbilityBehaviour::FigureRef& figure)
{
    return battle != nullptr && battle->FirstFigure().Get() == figure.Get();
}
} // namespace

// Returns false and leaves the output untouched for an element outside 0 to 5, so callers must
// check the result before using it. Element 5 wraps round to 0.
bool AbilityBehaviour::NextElement(int32_t element, int32_t& beaten)
{
    if (element < 0 || element >= 6)
        return false;
    beaten = kBeatenElement[element];
    return true;
}

bool AbilityBehaviour::PreviousElement(int32_t element, int32_t& beater)
{
    if (element < 0 || element >= 6)
        return false;
    beater = kBeatingElement[element];
    return true;
}

void AbilityBehaviour::ctor()
{
    // Finish and ReleaseTeamMates use this list without a null check, so it has to exist from
    // construction on.
    SummonedFigures = ScriptRuntime::New<FigureList>();
    Power = 0.0f;
    AbilityUnlocked = false;
    StartExtrasPending = false;
}

void AbilityBehaviour::Setup(DefinitionRef definition, FigureRef user, FigureRef target, Ref<TeamList> userTeam, Ref<TeamList> targetTeam, float power)
{
    // The parameters are moved from here on, so the code below must read the members instead.
    Definition = std::move(definition);
    User = std::move(user);
    Target = std::move(target);
    Ref<BattleManager> battle = BattleManager::Instance();
    const bool userFirst = IsFirstFigure(battle, User);
    const bool targetFirst = IsFirstFigure(battle, Target);
    if (battle != nullptr)
    {
        UserSideView = userFirst ? battle->m_FirstCamera : battle->m_SecondCamera;
        TargetSideView = targetFirst ? battle->m_FirstCamera : battle->m_SecondCamera;
        // The side's team selector is the host that the side's effects receive.
        UserEffectHost = userFirst ? battle->m_FirstRoster : battle->m_SecondRoster;
        TargetEffectHost = targetFirst ? battle->m_FirstRoster : battle->m_SecondRoster;
        UserActions = userFirst ? battle->m_FirstActions : battle->m_SecondActions;
        // With TargetSide 1 the aimed actions are those of the opposite side: a user on the first
        // side gets m_SecondActions. Any other value aims at the user's own side. The choice rests
        // on the definition, not on where Target stands.
        AimedActions = Definition->TargetSide() == 1 ? (userFirst ? battle->m_SecondActions : battle->m_FirstActions) : UserActions;
    }
    UserTeam = std::move(userTeam);
    TargetTeam = std::move(targetTeam);
    Power = power;
    // Has to come last: Begin reads the definition, the user, the actions and the side view stored
    // above.
    Begin();
}

// Single-figure form: wraps the stats of both figures in one-entry teams and passes a power of 0.
// Both figures must be non-null, since their stats are read at once.
void AbilityBehaviour::Setup(DefinitionRef definition, FigureRef user, FigureRef target)
{
    Ref<TeamList> userTeam = ScriptRuntime::New<TeamList>();
    userTeam->Add(user->Stats());
    Ref<TeamList> targetTeam = ScriptRuntime::New<TeamList>();
    targetTeam->Add(target->Stats());
    // The teams are filled before this call because it moves user and target away.
    Setup(std::move(definition), std::move(user), std::move(target), std::move(userTeam), std::move(targetTeam), 0.0f);
}

void AbilityBehaviour::Begin()
{
    const Game::Abilities::AbilityDefinition& definition = *Definition.operator->();
    bool playSecond = true;
    if (definition.UseLimit() > 0)
    {
        // The action manager has counted this use already.
        const int32_t count = UserActions->GetUseCount(User->Stats(), Definition);
        PlayAbilitySound(definition.SoundA(), Game::Core::SoundGroup::EffectsGroup, definition.SoundADelay());
        // With a use limit, SoundA plays on every use and SoundB joins only on the one that
        // reaches the limit. For a limit of 3, uses 1 and 2 play SoundA alone and use 3 plays
        // both. Without a limit, SoundB plays every time and SoundA never.
        playSecond = count == definition.UseLimit();
    }
    if (playSecond)
        PlayAbilitySound(definition.SoundB(), Game::Core::SoundGroup::EffectsGroup, definition.SoundBDelay());
    const auto& randomSounds = definition.RandomSoundsB();
    if (randomSounds != nullptr && randomSounds->Count() > 0 && NuvroEngine::Random::value() < definition.RandomSoundsBChance())
    {
        // The chance roll comes first and is skipped for an empty list, so the number of random
        // draws depends on the definition. Adding or moving a draw shifts the results of those
        // that follow.
        const int32_t index = NuvroEngine::Random::Range(0, randomSounds->Count());
        const auto& delays = definition.RandomSoundsBDelays();
        // The delay list may be shorter than the sound list or missing. Index 2 with only two
        // delays plays without delay.
        const float delay = delays != nullptr && index < delays->Count() ? (*delays.Get())[index] : 0.0f;
        PlayAbilitySound((*randomSounds.Get())[index], Game::Core::SoundGroup::VoiceGroup, delay);
    }
    Subscribe(true);
    // The stored result gates both moments for the extras: the start, just below, and the hit,
    // through ExtrasAtHit.
    AbilityUnlocked = Game::Figures::FigureInstance::AddAbilityCheck(User->Stats(), Definition, Game::Battle::BattleTuning::Current().AbilityCatalog());
    // Offline the start extras draw here, right after the voice. Online the action manager
    // seeds the generator only after the set-up, so they wait for that seed.
    if (AbilityUnlocked && definition.Extra() != nullptr && definition.Extra()->ApplyAtStart == 1)
    {
        if (InOnlineBattle())
            StartExtrasPending = true;
        else
            ApplyExtras();
    }
}

void AbilityBehaviour::OnSeeded()
{
    if (!StartExtrasPending)
        return;
    // Cleared before the extras run, so a repeated call applies nothing a second time.
    StartExtrasPending = false;
    ApplyExtras();
}

// Adds or removes the whole set of handlers. Fresh delegates are built on both passes, so removal
// depends on them matching by object and method. A handler added in the first half needs its
// counterpart in the second.
void AbilityBehaviour::Subscribe(bool add)
{
    using Handler = ScriptRuntime::UncountedDelegate<void()>;
    using EventHandler = ScriptRuntime::UncountedDelegate<void(EventRef)>;
    // One counted reference for the eight handlers, which keeps this alive while they
    // last (taking them out may let go of the last other reference): the handlers count
    // nothing themselves, only the copies the events keep do.
    const Ref<AbilityBehaviour> self(this);
    const Handler refresh(this, &AbilityBehaviour::RefreshTarget);
    const Handler raiseGlow(this, &AbilityBehaviour::RaiseTargetGlow);
    const Handler lowerGlow(this, &AbilityBehaviour::LowerTargetGlow);
    const Handler showMates(this, &AbilityBehaviour::ShowTeamMates);
    const Handler releaseMates(this, &AbilityBehaviour::ReleaseTeamMates);
    const EventHandler first(this, &AbilityBehaviour::OnAnimationEvent);
    const EventHandler second(this, &AbilityBehaviour::OnSecondAnimationEvent);
    const EventHandler third(this, &AbilityBehaviour::OnThirdAnimationEvent);
    if (add)
    {
        if (AimedActions != nullptr)
            AimedActions->add_FigureChanged(refresh);
        if (User->m_AnimatorHelper != nullptr)
            User->m_AnimatorHelper->add_SoundEvent(first);
        if (User->m_ExtraAnimatorHelper != nullptr)
            User->m_ExtraAnimatorHelper->add_SoundEvent(second);
        if (User->m_ThirdAnimatorHelper != nullptr)
            User->m_ThirdAnimatorHelper->add_SoundEvent(third);
        if (UserSideView != nullptr)
        {
            UserSideView->add_FocusStarted(raiseGlow);
            UserSideView->add_SecondFocusStarted(lowerGlow);
            // Team mates appear when the focus arrives if the ability targets another side value
            // than 0, and as soon as the focus starts if it is 0.
            if (Definition->TargetSide() != 0)
                UserSideView->add_FocusReached(showMates);
            else
                UserSideView->add_FocusStarted(showMates);
            UserSideView->add_FocusEnded(releaseMates);
        }
        return;
    }
    if (AimedActions != nullptr)
        AimedActions->remove_FigureChanged(refresh);
    // Unlike the adding pass, this one accepts a missing user.
    if (User != nullptr)
    {
        if (User->m_AnimatorHelper != nullptr)
            User->m_AnimatorHelper->remove_SoundEvent(first);
        if (User->m_ExtraAnimatorHelper != nullptr)
            User->m_ExtraAnimatorHelper->remove_SoundEvent(second);
        if (User->m_ThirdAnimatorHelper != nullptr)
            User->m_ThirdAnimatorHelper->remove_SoundEvent(third);
    }
    if (UserSideView != nullptr)
    {
        UserSideView->remove_FocusStarted(raiseGlow);
        UserSideView->remove_SecondFocusStarted(lowerGlow);
        // Taken out of both possible events, so removal does not depend on the definition's target
        // side.
        UserSideView->remove_FocusStarted(showMates);
        UserSideView->remove_FocusReached(showMates);
        UserSideView->remove_FocusEnded(releaseMates);
    }
}

void AbilityBehaviour::Finish()
{
    Subscribe(false);
    // Drops only the references. Returning figures to the pool is the work of ReleaseTeamMate,
    // whose coroutine holds its own reference and so outlasts this clearing.
    SummonedFigures->Clear();
}

void AbilityBehaviour::RefreshTarget()
{
    // Only Target follows the change; the side view, team and effect host stay as Setup stored
    // them. AimedActions is non-null here when called as its handler, because Subscribe checks it
    // first.
    Target = AimedActions->Figure();
}

// Reads 0 for a missing figure or material, and SetEffectAmount ignores them likewise, so a glow
// tween can go on stepping after its target is gone.
float AbilityBehaviour::EffectAmount(const FigureRef& figure, const char* property)
{
    if (figure == nullptr || figure->BodyMaterial() == nullptr)
        return 0.0f;
    return figure->BodyMaterial()->GetFloat(System::String::New(property));
}

void AbilityBehaviour::SetEffectAmount(const FigureRef& figure, const char* property, float value)
{
    if (figure != nullptr && figure->BodyMaterial() != nullptr)
        figure->BodyMaterial()->SetFloat(System::String::New(property), value);
}

void AbilityBehaviour::RaiseTargetGlow()
{
    if (Definition->get_ValueA() != Game::Abilities::AbilityDefinition::kDamageKind)
        return;
    // The tween reads the target on every step, so it follows a swap of the aimed figure.
    Ref<AbilityBehaviour> self(this);
    // Both lambdas hold a counted reference, so the behaviour stays alive for as long as the tween
    // keeps them.
    Tweening::TweenHost::Manager().To<float>([self] { return EffectAmount(self->Target, kEffectAmountB); },
                                             [self](float value) { SetEffectAmount(self->Target, kEffectAmountB, value); }, 1.0f, kGlowSeconds);
}

void AbilityBehaviour::LowerTargetGlow()
{
    if (Definition->get_ValueA() != Game::Abilities::AbilityDefinition::kDamageKind)
        return;
    Ref<AbilityBehaviour> self(this);
    // Only the end value 0 is given. The start comes from the getter, so a glow that has reached
    // 0.6 falls from 0.6 and not from 1.
    Tweening::TweenHost::Manager().To<float>([self] { return EffectAmount(self->Target, kEffectAmountB); },
                                             [self](float value) { SetEffectAmount(self->Target, kEffectAmountB, value); }, 0.0f, kGlowSeconds);
}

void AbilityBehaviour::ReleaseTeamMates()
{
    if (Definition->TargetScope() != 2)
        return;
    Ref<BattleManager> battle = BattleManager::Instance();
    if (battle == nullptr)
        return;
    // The coroutines run on the battle manager, one per figure, so the figures leave side by side
    // and not in turn.
    for (const FigureRef& figure : *SummonedFigures.Get())
        battle->StartCoroutine(ReleaseTeamMate(figure));
}

ScriptRuntime::IEnumerator AbilityBehaviour::ReleaseTeamMate(FigureRef figure)
{
    // Defeated figures, and those without stats, skip the leaving animation and go straight back
    // to the pool.
    if (figure->Stats() != nullptr && !FigureBattleTerms::IsDefeated(*figure->Stats().Get()))
    {
        figure->PlayState(System::String::New(kCompanionLeaveState), false, 0.0f);
        // Two empty yields give the animator time to enter the new state. Read at once, the time
        // could still belong to an earlier, finished state and end the wait below immediately.
        co_yield nullptr;
        co_yield nullptr;
        while (figure->m_Animator != nullptr && Game::Core::AnimatorHelper::GetNormalizedTime(figure->m_Animator) < 1.0f)
            co_yield nullptr;
    }
    // Stats are detached before the release, so the pooled object does not carry them into its
    // next use.
    figure->SetStats(nullptr);
    Game::Core::ObjectPool::Release(figure->gameObject());
}

void AbilityBehaviour::ShakeView(Ref<Game::Battle::BattleCamera> view, float strength)
{
    if (view == nullptr || view->m_ViewCamera == nullptr)
        return;
    Ref<NuvroEngine::Transform> camera = view->m_ViewCamera->transform();
    // Ends a tween still running on this camera first, so two shakes do not move the same
    // transform together.
    Tweening::TweenHost::Manager().Kill(camera.Get(), true);
    // The shake length grows with its strength: 0.4 gives a length of 0.5 and a reach of 0.4 on
    // all three axes.
    Tweening::ShakePosition(camera, strength + 0.1f, NuvroEngine::Vector3{strength, strength, strength}, 35, 70.0f);
}

// Splits at the first two colons and drops what follows the second: "a:b:c" gives name "a" and
// argument "b". "a" alone has no argument, while "a:" has an empty one with hasArgument set, so
// callers can tell the two apart.
AbilityBehaviour::EventWords AbilityBehaviour::SplitEvent(const EventRef& animationEvent)
{
    EventWords words;
    const std::string whole = WholeEvent(animationEvent);
    const size_t first = whole.find(':');
    words.name = whole.substr(0, first);
    if (first == std::string::npos)
        return words;
    const size_t second = whole.find(':', first + 1);
    words.argument = whole.substr(first + 1, second == std::string::npos ? std::string::npos : second - first - 1);
    words.hasArgument = true;
    return words;
}

// A null event yields an empty string, which SplitEvent turns into an empty name without an
// argument.
std::string AbilityBehaviour::WholeEvent(const EventRef& animationEvent)
{
    if (animationEvent == nullptr)
        return std::string();
    const Ref<System::String> text = animationEvent->stringParameter();
    return System::String::Utf8Of(text);
}

// A state named in the definition wins over the caller's default; null and empty both count as
// unnamed.
Ref<System::String> AbilityBehaviour::AbilityState(const char* defaultState) const
{
    const Ref<System::String>& state = Definition->AnimationState();
    if (state != nullptr && state->Length() > 0)
        return state;
    return System::String::New(defaultState);
}

void AbilityBehaviour::PlayOnUser(const Ref<System::String>& state, bool onSideView)
{
    User->PlayState(state, true, 0.0f);
    if (onSideView && UserSideView != nullptr)
        UserSideView->PlayState(state, true, 0.0f);
}

// Returns null when the figure, its third animator or the path is missing, and callers must expect
// null for a child that is not found too.
Ref<NuvroEngine::Transform> AbilityBehaviour::ThirdAnimatorChild(const FigureRef& figure, const std::string& path)
{
    if (figure == nullptr || figure->m_ThirdAnimator == nullptr || path.empty())
        return nullptr;
    return figure->m_ThirdAnimator->transform()->Find(System::String::New(path));
}

// With a named state this only starts the animation and leaves Resolve uncalled. Without one there
// is no animation to time the hit, so it resolves after 0.1 seconds and ends after 0.2.
ScriptRuntime::IEnumerator AbilityBehaviour::PlayStateOrResolveLater()
{
    const Ref<System::String>& state = Definition->AnimationState();
    if (state != nullptr && state->Length() > 0)
    {
        PlayOnUser(state, true);
        co_return;
    }
    co_yield ScriptRuntime::New<NuvroEngine::WaitForSeconds>(0.1f);
    Resolve();
    co_yield ScriptRuntime::New<NuvroEngine::WaitForSeconds>(0.1f);
}

bool AbilityBehaviour::ExtrasAtHit() const
{
    // Counterpart of the check in Begin: ApplyAtStart 1 applies the extras at the start, 0 at the
    // hit, so they do not run at both.
    return AbilityUnlocked && Definition->Extra() != nullptr && Definition->Extra()->ApplyAtStart == 0;
}

// The entry is dereferenced unchecked, so it must not be null.
bool AbilityBehaviour::IsPlaceholder(const StatsRef& entry)
{
    return FigureBattleTerms::HasMarker(*entry.Get(), kPlaceholderMarker);
}
} // namespace Game::AbilityEffects

// Exposes members to the script runtime under string names, which do not follow a rename in C++.
// StartExtrasPending is not listed and stays plain C++ state.
NUVRO_SCRIPT_CLASS(Game::AbilityEffects::AbilityBehaviour, Game::Battle::ActionBehaviour, "Game.AbilityEffects.dll", "Game.AbilityEffects", "AbilityBehaviour")
{
    using Game::AbilityEffects::AbilityBehaviour;
    c.Field("Definition", &AbilityBehaviour::Definition);
    c.Field("User", &AbilityBehaviour::User);
    c.Field("Target", &AbilityBehaviour::Target);
    c.Field("UserSideView", &AbilityBehaviour::UserSideView);
    c.Field("TargetSideView", &AbilityBehaviour::TargetSideView);
    c.Field("UserTeam", &AbilityBehaviour::UserTeam);
    c.Field("TargetTeam", &AbilityBehaviour::TargetTeam);
    c.Field("UserActions", &AbilityBehaviour::UserActions);
    c.Field("AimedActions", &AbilityBehaviour::AimedActions);
    c.Field("UserEffectHost", &AbilityBehaviour::UserEffectHost);
    c.Field("TargetEffectHost", &AbilityBehaviour::TargetEffectHost);
    c.Field("Power", &AbilityBehaviour::Power);
    c.Field("SummonedFigures", &AbilityBehaviour::SummonedFigures);
    c.Field("AbilityUnlocked", &AbilityBehaviour::AbilityUnlocked);
    c.Field("SpareDamage", &AbilityBehaviour::SpareDamage);
    c.Field("RollLogger", &AbilityBehaviour::RollLogger);
    c.Method("ctor", &AbilityBehaviour::ctor);
    // Finish and the three animation event methods are the entries marked virtual, the points
    // where a derived ability can put its own behaviour. An override of Finish has to keep the
    // unsubscribing done here.
    c.Method("Finish", &AbilityBehaviour::Finish).Virtual();
    c.Method("OnAnimationEvent", &AbilityBehaviour::OnAnimationEvent).Virtual();
    c.Method("OnSecondAnimationEvent", &AbilityBehaviour::OnSecondAnimationEvent).Virtual();
    c.Method("OnThirdAnimationEvent", &AbilityBehaviour::OnThirdAnimationEvent).Virtual();
    c.Method("RefreshTarget", &AbilityBehaviour::RefreshTarget);
    c.Method("RaiseTargetGlow", &AbilityBehaviour::RaiseTargetGlow);
    c.Method("LowerTargetGlow", &AbilityBehaviour::LowerTargetGlow);
    c.Method("ShowTeamMates", &AbilityBehaviour::ShowTeamMates);
    c.Method("ReleaseTeamMates", &AbilityBehaviour::ReleaseTeamMates);
    c.Method("ShakeView", &AbilityBehaviour::ShakeView);
    c.Method("Resolve", &AbilityBehaviour::Resolve);
    c.Method("IsBlockable", &AbilityBehaviour::IsBlockable);
    c.Method("ApplyExtras", &AbilityBehaviour::ApplyExtras);
    c.Method("SpawnHitDrops", &AbilityBehaviour::SpawnHitDrops);
    c.Method("ComputeDamageAmount", &AbilityBehaviour::ComputeDamageAmount);
    c.Method("CreateDamage", &AbilityBehaviour::CreateDamage);
    c.Method("CreateAbilityDamage", &AbilityBehaviour::CreateAbilityDamage);
    c.Method("CreateSimpleDamage", &AbilityBehaviour::CreateSimpleDamage);
    c.Method("CanBeEvaded", &AbilityBehaviour::CanBeEvaded);
    c.Method("CreateHeal", &AbilityBehaviour::CreateHeal);
}
