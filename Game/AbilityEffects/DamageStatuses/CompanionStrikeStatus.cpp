/*
 * Keeps a companion visual beside a figure and turns that figure's hits into strikes on the other
 * side. OnPlaced spawns the visual and subscribes to the battle's resume, the figure change and
 * the outgoing hits of the bound stats; OnEnded takes these handlers off again. A hit only sets
 * StrikePending, and the next resume clears it and starts Strike as a coroutine. Strike and the
 * visual meet through HitSignalled, which the attack's callback sets when the blow should land.
 */
#include "Game/AbilityEffects/DamageStatuses/CompanionStrikeStatus.h"

#include "Game/AbilityEffects/FigureBattleTerms.h"
#include "Game/Core/Services/ObjectPool.h"
#include "Game/Toolkits/Tween/TweenHandle.h"
#include "Game/Toolkits/Tween/TweenShortcuts.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/Coroutines.h"

namespace Game::AbilityEffects
{
using ScriptRuntime::Ref;
using Game::Battle::BattleFigure;
using Game::Battle::DamageInfo;
using BattleHandler = Game::Battle::BattleEvent<>::Handler;
using HitHandler = Game::Figures::FigureInstance::DamageHandler;

namespace
{
// What sets one variant's visual apart: its prefab and the three names handed to Configure.
struct CompanionLook
{
    const char* prefab;
    const char* attack;
    const char* leave;
    const char* brokenLeave;
};

constexpr CompanionLook kMeleeLook{CompanionStrikeStatus::kMeleePrefab, "Attack", "Leave", "LeaveBroken"};
constexpr CompanionLook kProjectileLook{CompanionStrikeStatus::kProjectilePrefab, "Shoot", "Leave", "LeaveBroken"};

bool IsLive(const NuvroEngine::Object* object)
{
    return NuvroEngine::Object::op_Implicit(const_cast<NuvroEngine::Object*>(object));
}

// Where a figure is hit and where the companion appears beside it: its effect anchor, or
// the figure itself without one.
Ref<NuvroEngine::Transform> AnchorOf(const Ref<BattleFigure>& figure)
{
    return IsLive(figure->m_EffectAnchor.Get()) ? figure->m_EffectAnchor : figure->transform();
}
} // namespace

const std::vector<NuvroEngine::Vector3>& CompanionStrikeStatus::MeleePositions()
{
    // Given for the first side; OnPlaced negates z for the second, so 1.04 becomes -1.04 while x
    // stays.
    static const std::vector<NuvroEngine::Vector3> positions{{-1.49f, 0.0f, 1.04f}, {0.96f, 0.0f, -0.90f}};
    return positions;
}

const std::vector<NuvroEngine::Vector3>& CompanionStrikeStatus::ProjectilePositions()
{
    static const std::vector<NuvroEngine::Vector3> positions{{-1.18f, 0.0f, 0.18f}, {0.66f, 0.0f, -1.07f}};
    return positions;
}

void CompanionStrikeStatus::ctor(int32_t variant, Ref<BattleFigure> anchor, Ref<Game::Battle::ActionManager> battler, int32_t strikeDamage,
                                 Ref<ScriptRuntime::Object> owner, float duration)
{
    SlottedStatusEffect::ctor(std::move(battler), std::move(owner), duration);
    // SlotPositions and OnPlaced both read the variant, so it has to be set before the effect is
    // placed.
    Variant = variant;
    Anchor = std::move(anchor);
    StrikeDamage = strikeDamage;
}

void CompanionStrikeStatus::OnPlaced()
{
    const CompanionLook& look = Variant == 1 ? kMeleeLook : kProjectileLook;
    // Only a spawn point: the final place is set further down, once the side is known.
    NuvroEngine::Vector3 at{};
    if (IsLive(Anchor.Get()))
        at = AnchorOf(Anchor)->position();
    Companion = Game::Core::ObjectPool::Spawn<Game::Battle::CompanionVisual>(System::String::New(look.prefab), at, true);
    if (Companion != nullptr)
    {
        Companion->Configure(System::String::New(look.attack), System::String::New(look.leave), System::String::New(look.brokenLeave));
        if (IsLive(Anchor.Get()))
            Companion->transform()->set_localScale(Anchor->transform()->localScale());
    }
    Battle = Game::Battle::BattleManager::Instance();
    if (Battle != nullptr)
        Battle->add_Resumed(BattleHandler(this, &CompanionStrikeStatus::OnBattleResumed));
    WatchHits(BoundStats);
    Battler->add_FigureChanged(BattleHandler(this, &CompanionStrikeStatus::OnFigureChanged));
    StrikePending = false;
    // Stays false without a battle, in which case the companion takes the mirrored place and no
    // opponent is set.
    const bool firstSide = Battle != nullptr && Battle->FirstSideActions().Get() == Battler.Get();
    if (Battle != nullptr)
    {
        OpponentBattler = firstSide ? Battle->SecondSideActions() : Battle->FirstSideActions();
        OpponentController = firstSide ? Battle->m_SecondRoster : Battle->m_FirstRoster;
    }
    if (Companion != nullptr)
    {
        // The places are given for the first side; the second side faces it across z.
        Companion->transform()->set_position(NuvroEngine::Vector3{SlotPosition.x, SlotPosition.y, firstSide ? SlotPosition.z : -SlotPosition.z});
        // The handle is kept so that OnRemoved can stop the hold if the effect goes first.
        if (Variant == 1)
            FreezeRun = Companion->StartCoroutine(HoldStill());
    }
}

ScriptRuntime::IEnumerator CompanionStrikeStatus::HoldStill()
{
    Ref<NuvroEngine::Animator> animator = Companion != nullptr ? Companion->CompanionAnimator() : nullptr;
    if (IsLive(animator.Get()))
        animator->set_speed(0.0f);
    co_yield ScriptRuntime::New<NuvroEngine::WaitForSeconds>(kMeleeFreezeSeconds);
    // Checked again, because the animator may have gone during the wait.
    if (IsLive(animator.Get()))
        animator->set_speed(1.0f);
    FreezeRun = nullptr;
}

// Moves the hit handler from the old stats to the new. Removing first means that passing the same
// stats again still leaves one handler, and passing null just stops watching.
void CompanionStrikeStatus::WatchHits(const Ref<Game::Figures::FigureInstance>& stats)
{
    if (WatchedStats != nullptr)
        WatchedStats->remove_DamageDealing(HitHandler(this, &CompanionStrikeStatus::OnHitStarting));
    WatchedStats = stats;
    if (WatchedStats != nullptr)
        WatchedStats->add_DamageDealing(HitHandler(this, &CompanionStrikeStatus::OnHitStarting));
}

void CompanionStrikeStatus::OnFigureChanged()
{
    // The base has bound the new figure's stats in the same event.
    WatchHits(BoundStats);
}

void CompanionStrikeStatus::OnHitStarting(Ref<DamageInfo> hit)
{
    if (hit == nullptr || hit->amount < 1 || hit->dodged)
        return;
    // A hit without a source also drops out here, as the cast of null gives null.
    const auto* ability = dynamic_cast<const Game::Abilities::AbilityDefinition*>(hit->source.Get());
    if (ability == nullptr)
        return;
    // An ability with no modifier, or one whose amount is 0, still qualifies.
    if (ability->Modifier() != nullptr && ability->Modifier()->Amount() > 0.0f)
        return;
    StrikePending = true;
}

void CompanionStrikeStatus::OnBattleResumed()
{
    if (!StrikePending || Battle == nullptr)
        return;
    // Cleared before the strike starts, so the resume that ends the strike doesn't set off another
    // one unless a new hit has qualified meanwhile.
    StrikePending = false;
    // Run by the battle and not by the companion, which may leave for the pool while the strike is
    // under way.
    Battle->StartCoroutine(Strike());
}

ScriptRuntime::IEnumerator CompanionStrikeStatus::Strike()
{
    // Kept alive for the strike's length, which may outlast the effect.
    Ref<CompanionStrikeStatus> self(this);
    // Leaves before the battle is paused, so there is nothing to resume on this path.
    if (OpponentBattler == nullptr || !IsLive(OpponentBattler->Figure().Get()) || OpponentBattler->Figure()->Stats() == nullptr)
        co_return;
    // The battle may have been paused again since the resume event, so the strike waits its turn
    // frame by frame.
    while (Battle->IsPaused())
        co_yield nullptr;
    Battle->Pause(true);
    // Reset before the attack starts; resetting afterwards could wipe out a callback that came at
    // once, and the wait below would not end.
    HitSignalled = false;
    if (Companion != nullptr && IsLive(Companion.Get()))
        Companion->PlayAttack(Game::Battle::CompanionVisual::HitCallback(this, &CompanionStrikeStatus::OnCompanionHit));
    else
        HitSignalled = true;
    while (!HitSignalled)
        co_yield nullptr;
    HitSignalled = false;
    // Read after the wait, so a figure that came in during the attack is the one hit. From here on
    // the target is fixed, even if the side changes figure during the projectile's flight.
    Ref<BattleFigure> target = OpponentBattler->Figure();
    Ref<NuvroEngine::GameObject> projectile = Companion != nullptr && IsLive(Companion.Get()) ? Companion->Projectile() : nullptr;
    if (Variant == 0 && IsLive(projectile.Get()) && IsLive(target.Get()))
    {
        projectile->SetActive(true);
        Ref<NuvroEngine::Transform> flight = projectile->transform();
        if (IsLive(Companion->LaunchPoint().Get()))
            flight->set_position(Companion->LaunchPoint()->position());
        const NuvroEngine::Vector3 aim = AnchorOf(target)->position();
        Ref<Tweening::TweenSequence> travel = Tweening::TweenSequence::Create();
        // Only x and z are tweened, so the projectile keeps its launch height. Join runs the
        // second tween alongside the first, which makes the flight 0.2 seconds and not 0.4.
        travel->Append(Tweening::TweenHandle::For(Tweening::MoveAxis(flight, Tweening::Axis::kX, aim.x, kProjectileSeconds)));
        travel->Join(Tweening::TweenHandle::For(Tweening::MoveAxis(flight, Tweening::Axis::kZ, aim.z, kProjectileSeconds)));
        co_yield travel->WaitForCompletion();
        if (IsLive(projectile.Get()))
        {
            projectile->SetActive(false);
            // Put back under its parent's origin, ready for the next strike.
            projectile->transform()->set_localPosition(NuvroEngine::Vector3{});
        }
    }
    // The target can be lost while the projectile flies. The battle was paused above, so it has to
    // be resumed before leaving.
    if (!IsLive(target.Get()) || target->Stats() == nullptr)
    {
        Battle->Resume();
        co_return;
    }
    Ref<Game::Figures::FigureInstance> stats = target->Stats();
    Ref<DamageInfo> hit = ScriptRuntime::New<DamageInfo>(StrikeDamage, 1, true);
    hit->attacker = BoundStats;
    hit->target = stats;
    FigureBattleTerms::ApplyDamage(*stats.Get(), hit);
    // The attack plays out before the battle moves on, though the damage is already applied.
    if (Companion != nullptr && IsLive(Companion.Get()))
        co_yield Companion->WaitForAttack();
    // Exactly one of the two calls follows: a defeat is handed over without a resume from here.
    if (FigureBattleTerms::IsDefeated(*stats.Get()))
        Battle->HandleDefeats();
    else
        Battle->Resume();
}

void CompanionStrikeStatus::OnRemoved()
{
    if (Companion != nullptr && IsLive(Companion.Get()))
    {
        // The companion goes back to the pool at the end of its leave.
        if (EndedByHit)
            Companion->PlayBrokenLeave();
        else
            Companion->PlayLeave();
        if (FreezeRun != nullptr)
            Companion->StopCoroutine(FreezeRun);
    }
    FreezeRun = nullptr;
}

void CompanionStrikeStatus::OnEnded()
{
    // A strike already running isn't stopped here; it holds its own reference to the effect and
    // finishes by itself.
    if (Battle != nullptr)
        Battle->remove_Resumed(BattleHandler(this, &CompanionStrikeStatus::OnBattleResumed));
    Battler->remove_FigureChanged(BattleHandler(this, &CompanionStrikeStatus::OnFigureChanged));
    WatchHits(nullptr);
}

NuvroEngine::Vector3 CompanionStrikeStatus::CompanionPosition() const
{
    if (Companion == nullptr || !IsLive(Companion.Get()))
        return NuvroEngine::Vector3{};
    return Companion->transform()->position();
}
} // namespace Game::AbilityEffects

NUVRO_SCRIPT_CLASS(Game::AbilityEffects::CompanionStrikeStatus, Game::AbilityEffects::SlottedStatusEffect, "Game.AbilityEffects.dll", "Game.AbilityEffects",
                   "CompanionStrikeStatus")
{
    using Game::AbilityEffects::CompanionStrikeStatus;
    c.Field("Companion", &CompanionStrikeStatus::Companion);
    c.Field("Variant", &CompanionStrikeStatus::Variant);
    c.Field("Anchor", &CompanionStrikeStatus::Anchor);
    c.Field("StrikePending", &CompanionStrikeStatus::StrikePending);
    c.Field("OpponentBattler", &CompanionStrikeStatus::OpponentBattler);
    c.Field("OpponentController", &CompanionStrikeStatus::OpponentController);
    c.Field("Battle", &CompanionStrikeStatus::Battle);
    c.Field("StrikeDamage", &CompanionStrikeStatus::StrikeDamage);
    c.Field("HitSignalled", &CompanionStrikeStatus::HitSignalled);
    c.Field("FreezeRun", &CompanionStrikeStatus::FreezeRun);
    c.Field("WatchedStats", &CompanionStrikeStatus::WatchedStats);
    // These four are the methods used above as event handlers or as the attack's callback.
    c.Method("OnHitStarting", &CompanionStrikeStatus::OnHitStarting);
    c.Method("OnFigureChanged", &CompanionStrikeStatus::OnFigureChanged);
    c.Method("OnBattleResumed", &CompanionStrikeStatus::OnBattleResumed);
    c.Method("OnCompanionHit", &CompanionStrikeStatus::OnCompanionHit);
}
