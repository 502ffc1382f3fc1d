/*
 * Turns animation events into hits, view shakes, spawned props and flinches, with four variations
 * built on that base. Run plays the state while the events come in through OnAnimationEvent; the
 * props they spawn gather in Spawned, and Finish returns them to the pool. Derived versions of
 * Run, OnAnimationEvent and Finish go through the base version first, so their own step follows
 * its work. The coin rain is the exception in lifetime: it runs on the battle manager.
 */
#include "Game/AbilityEffects/PropBehaviours.h"

#include <string>

#include "Game/AbilityEffects/ControlStatuses.h"
#include "Game/AbilityEffects/FigureBattleTerms.h"
#include "Game/Battle/BattleManager.h"
#include "Game/Core/Services/ObjectPool.h"
#include "Game/Core/Services/SoundPlayerInterface.h"
#include "Game/Toolkits/Tween/TweenHost.h"
#include "Game/Toolkits/Tween/TweenShortcuts.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/Debug.h"
#include "ScriptApi/CoreModule/TimeAndSystemInfo.h"

namespace Game::AbilityEffects
{
using ScriptRuntime::Ref;
using Game::Battle::BattleManager;
using NuvroEngine::GameObject;
using NuvroEngine::Vector3;

void PropStrikeBehaviour::ctor()
{
    // The list must exist before the first event or Finish, as both use Spawned without a null
    // check.
    AbilityBehaviour::ctor();
    Spawned = ScriptRuntime::New<GameObjectList>();
}

// Not a coroutine itself: it hands on the enumerator of PlayStateOrResolveLater, which derived
// classes yield to place their own steps after it.
ScriptRuntime::IEnumerator PropStrikeBehaviour::Run()
{
    return PlayStateOrResolveLater();
}

bool PropStrikeBehaviour::FlinchesHeldBack()
{
    // A frozen target holds still.
    return Target != nullptr && Target->Stats() != nullptr && Target->Stats()->HasStatusEffectOfType<FreezeStatus>();
}

// Copies the user's scale, so a user at (2, 2, 2) gets a prop of (2, 2, 2), and records the prop
// for Finish to release.
void PropStrikeBehaviour::Keep(const Ref<GameObject>& spawned)
{
    spawned->transform()->set_localScale(User->transform()->localScale());
    Spawned->Add(spawned);
}

// Makes a pool of one object the first time a prefab is asked for. Pools are looked up by name, so
// two prefabs with the same name share the pool of the first. Gives null when there is no object
// pool, which the callers check.
Ref<GameObject> PropStrikeBehaviour::SpawnPrefabAtAnchor(const Ref<GameObject>& prefab)
{
    Ref<Game::Core::ObjectPool> pool = Game::Core::ObjectPool::Instance();
    if (pool == nullptr)
        return nullptr;
    const Ref<System::String> name = prefab->name();
    if (!pool->HasPool(name->ToUtf8()))
        pool->CreatePool(prefab, 1);
    const Vector3 at = User->m_EffectAnchor != nullptr ? User->m_EffectAnchor->position() : User->transform()->position();
    return Game::Core::ObjectPool::SpawnByName(name, at, true);
}

void PropStrikeBehaviour::OnAnimationEvent(EventRef animationEvent)
{
    const EventWords words = SplitEvent(animationEvent);
    if (words.name == HitEvent)
    {
        // The hit is resolved before the optional shake that the same event can carry as its
        // argument.
        Resolve();
        if (words.argument == ShakeWord)
            ShakeView(UserSideView, animationEvent->floatParameter());
    }
    else if (words.name == ShakeWord)
        ShakeView(UserSideView, animationEvent->floatParameter());
    else if (words.name == kSpawnWord)
    {
        // An argument names an existing pool and wins over the event's prefab. With neither,
        // nothing is spawned and nothing is kept.
        Ref<GameObject> spawned;
        if (words.hasArgument)
        {
            const Vector3 at = User->m_EffectAnchor != nullptr ? User->m_EffectAnchor->position() : User->transform()->position();
            spawned = Game::Core::ObjectPool::Spawn(System::String::New(words.argument), at, true);
        }
        else if (Ref<GameObject> prefab = NuvroEngine::CastTo<GameObject>(animationEvent->objectReferenceParameter().Get()))
            spawned = SpawnPrefabAtAnchor(prefab);
        if (spawned != nullptr)
            Keep(spawned);
    }
    else if (words.name == kAttachWord)
    {
        // Needs both the name of the part and a prefab; without either the event does nothing.
        Ref<GameObject> prefab = NuvroEngine::CastTo<GameObject>(animationEvent->objectReferenceParameter().Get());
        if (!words.hasArgument || prefab == nullptr)
            return;
        Ref<GameObject> spawned = SpawnPrefabAtAnchor(prefab);
        if (spawned == nullptr)
            return;
        Ref<NuvroEngine::Transform> part = User->transform()->Find(System::String::New(words.argument));
        NuvroEngine::Debug::Log(System::String::New(std::string(kAttachedLog) + words.argument + (part != nullptr ? "" : " (no such part)")));
        // Does not go through Keep: a child already inherits the scale of its parents, so copying
        // a user scale of 2 would show the prop at 4. Local position, rotation and scale are reset
        // to sit exactly on the part, and the prop is added to Spawned directly.
        Ref<NuvroEngine::Transform> attached = spawned->transform();
        attached->SetParent(part, false);
        attached->set_localPosition(Vector3{0, 0, 0});
        attached->set_localRotation(NuvroEngine::Quaternion::identity());
        attached->set_localScale(Vector3{1, 1, 1});
        Spawned->Add(spawned);
    }
    else if (words.name == kFlinchWord || words.name == kFlinchWordB)
    {
        // Only the flinch is dropped for a frozen target; the hit event does not pass through this
        // check.
        if (FlinchesHeldBack())
            return;
        if (words.name == kFlinchWord)
            Target->HitReactionMajor();
        else
            Target->HitReactionMinor();
    }
}

// Switches a named part under the third animator on or off. After the first check only the two
// words remain, so anything but kShowWord means hide. An unknown part is ignored.
void PropStrikeBehaviour::OnThirdAnimationEvent(EventRef animationEvent)
{
    const EventWords words = SplitEvent(animationEvent);
    if ((words.name != kShowWord && words.name != kHideWord) || !words.hasArgument)
        return;
    if (Ref<NuvroEngine::Transform> part = ThirdAnimatorChild(User, words.argument))
        part->gameObject()->SetActive(words.name == kShowWord);
}

void PropStrikeBehaviour::Finish()
{
    AbilityBehaviour::Finish();
    // Takes each prop off the list before releasing it, from the end so that no entries shift. The
    // list ends up empty, so a second Finish releases nothing twice.
    while (Spawned->Count() > 0)
    {
        Ref<GameObject> last = (*Spawned.Get())[Spawned->Count() - 1];
        Spawned->RemoveAt(Spawned->Count() - 1);
        Game::Core::ObjectPool::Release(last);
    }
}

void StagedPropBehaviour::ctor()
{
    PropStrikeBehaviour::ctor();
    // Counting from zero, a hit drops nothing until the game time itself has passed kDropInterval.
    LastDropTime = 0.0f;
}

// Sets completed to false only when the user or its stats are missing. A blocked use or a kind
// that is neither heal nor damage still counts as completed.
void StagedPropBehaviour::StageResolve(bool& completed)
{
    NuvroEngine::Debug::Log(System::String::New(std::string(kStageLog) + ScriptRuntime::GetObjectClass(this)->name));
    completed = true;
    if (User == nullptr || User->Stats() == nullptr)
    {
        NuvroEngine::Debug::Log(System::String::New(std::string(kNoStatsLog) + (User != nullptr ? User->gameObject()->name()->ToUtf8() : std::string())));
        completed = false;
        return;
    }
    // Gone means destroyed, without stats or defeated. Only abilities with target side 1 look for
    // a new target; others go on with the one they have.
    const bool targetGone = !NuvroEngine::Object::op_Implicit(Target.Get()) || Target->Stats() == nullptr || FigureBattleTerms::IsDefeated(*Target->Stats().Get());
    if (targetGone && Definition->TargetSide() == 1)
        if (Ref<BattleManager> battle = BattleManager::Instance())
        {
            // Picks the figure opposite the user: the second if the user is the first, otherwise
            // the first.
            Target = battle->FirstFigure().Get() == User.Get() ? battle->SecondFigure() : battle->FirstFigure();
            NuvroEngine::Debug::Log(System::String::New(kRetargetLog));
        }
    if (BlockedOnUserSide())
        return;
    const int32_t kind = Definition->Kind();
    if (kind == Game::Abilities::AbilityDefinition::kHealKind)
        ResolveHeal();
    else if (kind == Game::Abilities::AbilityDefinition::kDamageKind)
    {
        DamageStyle style;
        style.kind = 1;
        style.markTeamShares = false;
        // Drops are turned off in the damage call because they are spawned below, at a limited
        // rate.
        style.spawnDrops = false;
        const bool landed = ResolveDamage(style);
        const float now = NuvroEngine::Time::time();
        // Only a landed hit that does drop moves the time on. Were the interval 0.5 s, a drop at
        // 10.0 s would mean none for a hit at 10.4 s and one again at 10.6 s.
        if (landed && now > LastDropTime + kDropInterval)
        {
            LastDropTime = now;
            SpawnHitDrops(false);
        }
    }
}

// Splits the coins so that the particles together carry the whole count. Ten coins on at most four
// particles give 2 each with 2 left over, so CoinsOfNextParticle returns 3, 3, 2, 2. Three coins
// on at most eight give 1 each and nothing left over.
void CoinShowerBehaviour::ShareCoins(int32_t count, int32_t maxParticles)
{
    // Keeps the division and the remainder below from dividing by zero.
    if (maxParticles <= 0)
    {
        CoinsPerParticle = 1;
        CoinRemainder = count;
        return;
    }
    CoinsPerParticle = std::max(1, count / maxParticles);
    CoinRemainder = maxParticles < count ? count % maxParticles : 0;
}

// Each call uses up one coin of the remainder, so the earliest particles carry the extra coins.
// ShareCoins must have run before.
int32_t CoinShowerBehaviour::CoinsOfNextParticle()
{
    int32_t coins = CoinsPerParticle;
    if (CoinRemainder > 0)
    {
        --CoinRemainder;
        ++coins;
    }
    return coins;
}

void CoinShowerBehaviour::OnAnimationEvent(EventRef animationEvent)
{
    PropStrikeBehaviour::OnAnimationEvent(animationEvent);
    const EventWords words = SplitEvent(animationEvent);
    if (words.name != kCoinWord || !words.hasArgument)
        return;
    Ref<BattleManager> battle = BattleManager::Instance();
    // The rain is shown only when the user is the battle's first figure.
    if (battle == nullptr || battle->FirstFigure().Get() != User.Get())
        return;
    if (Ref<NuvroEngine::Transform> anchor = ThirdAnimatorChild(User, words.argument))
        battle->StartCoroutine(CoinRain(kCoinCount, anchor));
}

ScriptRuntime::IEnumerator CoinShowerBehaviour::CoinRain(int32_t count, Ref<NuvroEngine::Transform> anchor)
{
    // Without an installed counter there is neither sound nor rain.
    Game::Battle::CoinShowerCounter* counter = Game::Battle::CoinShowerCounter::Installed();
    if (counter == nullptr)
        co_return;
    if (Game::Core::ISoundPlayer* player = Game::Core::ISoundPlayer::Instance())
    {
        Game::Core::SoundPlayRequest request;
        request.name = kCoinSound;
        request.delay = 0.1f;
        player->Play(request);
    }
    // Has to come before Emit, whose callback draws on these shares through CoinsOfNextParticle.
    ShareCoins(count, counter->MaxParticles());
    Vector3 from = ToOverlay(anchor->position());
    // Only x and y come from the anchor; the depth is fixed.
    from.z = -300.0f;
    // The rain outlives the use; the coin numbers stay with this behaviour.
    Ref<CoinShowerBehaviour> self(this);
    // The callback holds its own reference to the behaviour, so the shares stay valid while coins
    // are still arriving. If nothing could be emitted, there is nothing to wait for.
    if (!counter->Emit(count, from, [self, counter] { counter->AddCoins(self->CoinsOfNextParticle()); }))
        co_return;
    while (counter->Busy())
        co_yield nullptr;
}

// The handler goes on after the base run. The stats are remembered in MarkedStats so that Finish
// unsubscribes from the same object, even if Target has changed by then.
ScriptRuntime::IEnumerator PropSinkBehaviour::Run()
{
    co_yield PropStrikeBehaviour::Run();
    MarkedStats = Target->Stats();
    if (MarkedStats != nullptr)
        MarkedStats->add_DamageIncoming(Game::Figures::FigureInstance::DamageHandler(this, &PropSinkBehaviour::MarkIncomingDamage));
}

// Changes the record in place, so whoever reads it after this handler sees source kind 1.
void PropSinkBehaviour::MarkIncomingDamage(DamageRef record)
{
    record->sourceKind = 1;
}

void PropSinkBehaviour::OnAnimationEvent(EventRef animationEvent)
{
    // The base resolves the hit first, so the defeat check below looks at the target after Resolve
    // was called.
    PropStrikeBehaviour::OnAnimationEvent(animationEvent);
    if (WholeEvent(animationEvent) != HitEvent)
        return;
    const StatsRef& stats = Target->Stats();
    // A stunned target can be driven into the ground.
    if (stats != nullptr && !FigureBattleTerms::IsDefeated(*stats.Get()) && stats->HasStatusEffectOfType<PeriodicStunStatus>())
        Tweening::MoveAxis(Target->transform(), Tweening::Axis::kY, kSunkenHeight, 0.75f, true)->SetEase(Tween::Ease::kInCubic);
}

// If Run never got as far as subscribing, MarkedStats is null and there is nothing to remove.
// Clearing it keeps a second Finish from removing the handler again.
void PropSinkBehaviour::Finish()
{
    PropStrikeBehaviour::Finish();
    if (MarkedStats != nullptr)
        MarkedStats->remove_DamageIncoming(Game::Figures::FigureInstance::DamageHandler(this, &PropSinkBehaviour::MarkIncomingDamage));
    MarkedStats = nullptr;
}

// Brings the user's side view back to rest after the strike. Without a view or a rig there is
// nothing to move.
ScriptRuntime::IEnumerator PropReturnBehaviour::Run()
{
    co_yield PropStrikeBehaviour::Run();
    if (UserSideView == nullptr || UserSideView->m_Rig == nullptr)
        co_return;
    Ref<NuvroEngine::Transform> rig = UserSideView->m_Rig;
    // Ends tweens still running on the rig, which would otherwise pull against the two started
    // below.
    Tweening::TweenHost::Manager().Kill(rig.Get(), false);
    // The resting place depends on the side the view belongs to, while the rotation returns to
    // zero for both.
    const Vector3 resting = UserSideView->IsFirstSide() ? Vector3{0.0f, 0.49f, 0.22f} : Vector3{0.0f, -0.71f, -0.21f};
    // Move and turn share duration and ease, so they end together. The coroutine does not wait for
    // them.
    Tweening::LocalMove(rig, resting, 0.5f)->SetEase(Tween::Ease::kInOutSine);
    Tweening::LocalRotate(rig, Vector3{0, 0, 0}, 0.5f)->SetEase(Tween::Ease::kInOutSine);
}
} // namespace Game::AbilityEffects

// The three event and cleanup methods are registered as virtual, and the derived classes that
// override them register their own versions below.
NUVRO_SCRIPT_CLASS(Game::AbilityEffects::PropStrikeBehaviour, Game::AbilityEffects::AbilityBehaviour, "Game.AbilityEffects.dll", "Game.AbilityEffects",
                   "PropStrikeBehaviour")
{
    using Game::AbilityEffects::PropStrikeBehaviour;
    c.Field("Spawned", &PropStrikeBehaviour::Spawned);
    c.Method("ctor", &PropStrikeBehaviour::ctor);
    c.Method("OnAnimationEvent", &PropStrikeBehaviour::OnAnimationEvent).Virtual();
    c.Method("OnThirdAnimationEvent", &PropStrikeBehaviour::OnThirdAnimationEvent).Virtual();
    c.Method("Finish", &PropStrikeBehaviour::Finish).Virtual();
}

NUVRO_SCRIPT_CLASS(Game::AbilityEffects::StagedPropBehaviour, Game::AbilityEffects::PropStrikeBehaviour, "Game.AbilityEffects.dll", "Game.AbilityEffects",
                   "StagedPropBehaviour")
{
    using Game::AbilityEffects::StagedPropBehaviour;
    c.Field("LastDropTime", &StagedPropBehaviour::LastDropTime);
    c.Method("ctor", &StagedPropBehaviour::ctor);
}

NUVRO_SCRIPT_CLASS(Game::AbilityEffects::CoinShowerBehaviour, Game::AbilityEffects::PropStrikeBehaviour, "Game.AbilityEffects.dll", "Game.AbilityEffects",
                   "CoinShowerBehaviour")
{
    using Game::AbilityEffects::CoinShowerBehaviour;
    c.Field("CoinsPerParticle", &CoinShowerBehaviour::CoinsPerParticle);
    c.Field("CoinRemainder", &CoinShowerBehaviour::CoinRemainder);
    c.Method("OnAnimationEvent", &CoinShowerBehaviour::OnAnimationEvent).Virtual();
}

// MarkIncomingDamage is registered without Virtual, unlike the two overrides after it.
NUVRO_SCRIPT_CLASS(Game::AbilityEffects::PropSinkBehaviour, Game::AbilityEffects::PropStrikeBehaviour, "Game.AbilityEffects.dll", "Game.AbilityEffects",
                   "PropSinkBehaviour")
{
    using Game::AbilityEffects::PropSinkBehaviour;
    c.Field("MarkedStats", &PropSinkBehaviour::MarkedStats);
    c.Method("MarkIncomingDamage", &PropSinkBehaviour::MarkIncomingDamage);
    c.Method("OnAnimationEvent", &PropSinkBehaviour::OnAnimationEvent).Virtual();
    c.Method("Finish", &PropSinkBehaviour::Finish).Virtual();
}

NUVRO_SCRIPT_CLASS(Game::AbilityEffects::PropReturnBehaviour, Game::AbilityEffects::PropStrikeBehaviour, "Game.AbilityEffects.dll", "Game.AbilityEffects",
                   "PropReturnBehaviour")
{
}
