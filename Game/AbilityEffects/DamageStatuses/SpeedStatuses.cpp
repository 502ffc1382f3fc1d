/*
 * Changes a battler's speed for as long as a status lasts and shows it with clips, a burst, an
 * overlay, particles and, for MeterSpeedStatus, sound and the figure's look. Both statuses draw on
 * the SpeedLooks helpers, add their amount on apply and take the same amount off on deactivate, so
 * the two calls must pair. MeterSpeedStatus has precedence: SpeedBonusStatus listens for it on the
 * same battler and withdraws its own amount meanwhile. The applied MeterSpeedStatus objects of all
 * sides share one list, which decides when the haste sound stops.
 */
#include "Game/AbilityEffects/DamageStatuses/SpeedStatuses.h"

#include <algorithm>

#include "Game/Battle/Arenas/ArenaCatalog.h"
#include "Game/Battle/BattleFigure.h"
#include "Game/Core/Services/ObjectPool.h"
#include "Game/Core/Services/SoundPlayer.h"
#include "Game/Toolkits/Sprite2D/ToolkitPartComponents.h"
#include "Game/Toolkits/Tween/TweenHost.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/ParticleSystemModule/ParticleSystemScripts.h"

namespace Game::AbilityEffects
{
using ScriptRuntime::Ref;
using Game::Abilities::StatusEffect;
using BattleHandler = Game::Battle::BattleEvent<>::Handler;
using StatusHandler = Game::Battle::ActionManager::StatusEffectHandler;

// The meter decides the side of the offset and the direction decides the height: at either meter
// the positive burst sits 50 higher than the negative one, -75 against -125 at the top meter and
// 125 against 75 at the other.
NuvroEngine::Vector3 SpeedLooks::BurstOffset(bool positive, bool topMeter)
{
    if (positive)
        return topMeter ? NuvroEngine::Vector3{-60.0f, -75.0f, -140.0f} : NuvroEngine::Vector3{60.0f, 125.0f, -140.0f};
    return topMeter ? NuvroEngine::Vector3{-60.0f, -125.0f, -140.0f} : NuvroEngine::Vector3{60.0f, 75.0f, -140.0f};
}

// Adds the offset to the battler's position: a battler at (0, 200, 0) with the top meter's tag
// gets its positive burst at (-60, 125, -140). The spawned object is not kept, so the statuses do
// not release it later.
void SpeedLooks::ShowBurst(const Ref<Game::Battle::ActionManager>& battler, bool positive)
{
    const bool topMeter = battler->gameObject()->CompareTag(System::String::New(kTopMeterTag));
    const NuvroEngine::Vector3 at = battler->transform()->position();
    const NuvroEngine::Vector3 offset = BurstOffset(positive, topMeter);
    Game::Core::ObjectPool::Spawn(System::String::New(positive ? kHasteBurstPath : kSlowBurstPath),
                                  NuvroEngine::Vector3{at.x + offset.x, at.y + offset.y, at.z + offset.z}, true);
}

// Hands back a pooled object which the caller must keep and give to Release. The result is null
// when the pool supplies nothing; SetEmission and Release both accept that.
Ref<NuvroEngine::GameObject> SpeedLooks::LayParticles(const Ref<Game::Battle::ActionManager>& battler, const char* path)
{
    Ref<NuvroEngine::GameObject> particles = Game::Core::ObjectPool::Spawn(System::String::New(path), battler->transform()->position(), true);
    if (particles == nullptr)
        return nullptr;
    const Ref<NuvroEngine::Transform> place = particles->transform();
    // The parent is set first, because the local scale and position written afterwards are
    // relative to it.
    place->SetParent(battler->transform(), false);
    place->set_localScale(NuvroEngine::Vector3{1.0f, 1.0f, 1.0f});
    // Along the frame: as wide as it, from its middle.
    const Ref<Sprite2DToolkit::SpriteComponent>& frame = battler->m_FrameSprite;
    const bool hasFrame = NuvroEngine::Object::op_Implicit(frame.Get());
    // Without a frame both width and offset are zero, so the emitting shape shrinks to no width
    // and sits at the battler's own x.
    const float width = hasFrame ? frame->Sprite().Size().x : 0.0f;
    const float frameX = hasFrame ? frame->transform()->localPosition().x : 0.0f;
    if (Ref<NuvroEngine::ParticleSystem> system = particles->GetComponent<NuvroEngine::ParticleSystem>())
    {
        NuvroEngine::ParticleSystem::ShapeModule shape = system->shape();
        NuvroEngine::Vector3 scale = shape.scale();
        // Only x is replaced, so the shape keeps its other two extents. The vector is a local copy
        // and has to be written back.
        scale.x = width;
        shape.set_scale(scale);
    }
    // Half the width is added to the frame's x to reach its middle: a frame at -40 that is 200
    // wide puts the particles at 60. This counts on the frame's origin being at its left edge.
    place->set_localPosition(NuvroEngine::Vector3{frameX + width * 0.5f, 0.0f, kFrameDepth});
    return particles;
}

// Switches the emission without returning the object to the pool, so a suspended status can turn
// the same particles on again.
void SpeedLooks::SetEmission(const Ref<NuvroEngine::GameObject>& particles, bool on)
{
    if (!NuvroEngine::Object::op_Implicit(particles.Get()))
        return;
    if (Ref<NuvroEngine::ParticleSystem> system = particles->GetComponent<NuvroEngine::ParticleSystem>())
        system->set_emissionEnabled(on);
}

namespace
{
// The animator is looked up on the sprite's own game object. A missing sprite or animator means no
// clip is played, and the caller is not told.
void PlayClipBeside(NuvroEngine::Component* sprite, const char* clip)
{
    if (!NuvroEngine::Object::op_Implicit(sprite))
        return;
    if (Ref<Sprite2DToolkit::SpriteAnimatorComponent> player = sprite->gameObject()->GetComponent<Sprite2DToolkit::SpriteAnimatorComponent>())
        player->Play(clip);
}
} // namespace

void SpeedLooks::PlaySpeedClips(const Game::Battle::ActionManager& battler, bool haste)
{
    PlayClipBeside(battler.m_MeterBar.Get(), haste ? kMeterHasteClip : kMeterSlowClip);
    PlayClipBeside(battler.m_FrameSprite.Get(), haste ? kFrameHasteClip : kFrameSlowClip);
}

// The meter's idle clip depends on the side, zero or not, while the frame has one idle clip for
// both.
void SpeedLooks::PlayIdleClips(const Game::Battle::ActionManager& battler)
{
    PlayClipBeside(battler.m_MeterBar.Get(), battler.m_Side != 0 ? kMeterOtherIdleClip : kMeterIdleClip);
    PlayClipBeside(battler.m_FrameSprite.Get(), kFrameIdleClip);
}

// Takes an overlay from the pool and lays it exactly over the battler. The caller owns it until
// Release, and gets null when the pool has none.
Ref<Game::Battle::MeterOverlay> SpeedLooks::LayOverlay(const Ref<Game::Battle::ActionManager>& battler, bool haste, NuvroEngine::Color tint)
{
    Ref<Game::Battle::MeterOverlay> overlay =
        Game::Core::ObjectPool::Spawn<Game::Battle::MeterOverlay>(System::String::New(kOverlayPath), battler->transform()->position(), true);
    if (!NuvroEngine::Object::op_Implicit(overlay.Get()))
        return nullptr;
    const Ref<NuvroEngine::Transform> place = overlay->transform();
    place->SetParent(battler->transform(), false);
    place->set_localPosition(NuvroEngine::Vector3{0.0f, 0.0f, 0.0f});
    place->set_localScale(NuvroEngine::Vector3{1.0f, 1.0f, 1.0f});
    overlay->ShowHaste(haste);
    // Follows once at creation so that the overlay already matches the battler before the first
    // tick.
    overlay->Follow(*battler.Get(), tint);
    return overlay;
}

void SpeedLooks::Follow(const Ref<Game::Battle::MeterOverlay>& overlay, const Game::Battle::ActionManager& battler, NuvroEngine::Color tint)
{
    if (NuvroEngine::Object::op_Implicit(overlay.Get()))
        overlay->Follow(battler, tint);
}

// Clears the caller's reference as well as returning the object, so a second call does nothing and
// a pooled object is not used through an old reference.
void SpeedLooks::Release(Ref<Game::Battle::MeterOverlay>& overlay)
{
    if (NuvroEngine::Object::op_Implicit(overlay.Get()))
        Game::Core::ObjectPool::Release(overlay->gameObject());
    overlay = nullptr;
}

void SpeedLooks::Release(Ref<NuvroEngine::GameObject>& pooled)
{
    if (NuvroEngine::Object::op_Implicit(pooled.Get()))
        Game::Core::ObjectPool::Release(pooled);
    pooled = nullptr;
}

// The whole-number form: the amount goes to the battler's SpeedModifier. It differs from the other
// form in the order of its arguments, with the amount before the owner, and UsesSpeedBonus records
// which form was used for OnApply and OnDeactivate.
void MeterSpeedStatus::ctor(Ref<Game::Battle::ActionManager> battler, int32_t amount, Ref<ScriptRuntime::Object> owner, float duration)
{
    Battler = std::move(battler);
    Duration = duration;
    SpeedBonus = amount;
    SpeedFactor = 0.0f;
    UsesSpeedBonus = true;
    StatusEffect::ctor(std::move(owner));
}

// The fractional form: the amount goes to FillSpeedMultiplier, and SpeedBonus is zeroed so that
// only one of the two amounts counts.
void MeterSpeedStatus::ctor(Ref<Game::Battle::ActionManager> battler, Ref<ScriptRuntime::Object> owner, float amount, float duration)
{
    Battler = std::move(battler);
    Duration = duration;
    SpeedBonus = 0;
    SpeedFactor = amount;
    UsesSpeedBonus = false;
    StatusEffect::ctor(std::move(owner));
}

// Battler must be set by now, as it is used without a test. What is done here is undone in
// OnDeactivate, which relies on the amounts and UsesSpeedBonus being unchanged in between.
void MeterSpeedStatus::OnApply()
{
    // The list holds plain pointers and owns nothing; OnDeactivate has to take this one out before
    // the object goes away.
    s_Active.push_back(this);
    Remaining = Duration;
    // The amount is added to the present value, not set, so several statuses can overlap and each
    // takes off its own share. A factor of 0.5 on a multiplier of 1.0 gives 1.5, and removal
    // brings back 1.0.
    if (UsesSpeedBonus)
        Battler->set_SpeedModifier(Battler->SpeedModifier() + SpeedBonus);
    else
        Battler->set_FillSpeedMultiplier(Battler->FillSpeedMultiplier() + SpeedFactor);
    SpeedLooks::PlaySpeedClips(*Battler.Get(), IsHaste());
    SpeedLooks::ShowBurst(Battler, IsHaste());
    Overlay = SpeedLooks::LayOverlay(Battler, IsHaste(), Tint);
    Particles = SpeedLooks::LayParticles(Battler, IsHaste() ? kHasteParticlesPath : kSlowParticlesPath);
    if (IsHaste())
        StartHasteSound();
    // The manager is kept so that OnDeactivate unsubscribes from the same one and RemoveFigureLook
    // can ask whether the battle is over.
    Battle = Game::Battle::BattleManager::Instance();
    if (Battle != nullptr)
        Battle->add_ResultPublished(BattleHandler(this, &MeterSpeedStatus::OnBattleEnded));
    // The subscription covers figures that come in later; the direct call below covers the one
    // already there.
    Battler->add_FigureChanged(BattleHandler(this, &MeterSpeedStatus::ApplyFigureLook));
    ApplyFigureLook();
}

namespace
{
// Tweens the haste look of whatever figure the side has at each step, so the tween follows
// a figure change.
void TweenHasteLook(const Ref<Game::Battle::ActionManager>& battler, float to)
{
    // A copy of the reference, because the lambdas run after this function has returned and must
    // not hold on to its parameter.
    Ref<Game::Battle::ActionManager> side = battler;
    const auto figureOf = [side]() -> Game::Battle::BattleFigure* {
        Game::Battle::BattleFigure* figure = side->Figure().Get();
        return NuvroEngine::Object::op_Implicit(figure) ? figure : nullptr;
    };
    // With no usable figure at some step the getter answers 0 and the setter does nothing, so the
    // tween passes over the gap.
    Tweening::TweenHost::Manager().To<float>(
        [figureOf] {
            Game::Battle::BattleFigure* figure = figureOf();
            return figure != nullptr ? figure->HasteIntensity() : 0.0f;
        },
        [figureOf](float value) {
            if (Game::Battle::BattleFigure* figure = figureOf())
                figure->set_HasteIntensity(value);
        },
        to, MeterSpeedStatus::kHasteLookSeconds);
}

void SetAnimatorSpeed(const Ref<Game::Battle::ActionManager>& battler, float speed)
{
    const Ref<Game::Battle::BattleFigure>& figure = battler->Figure();
    if (NuvroEngine::Object::op_Implicit(figure.Get()))
        figure->SetAnimatorFloat(System::String::New(Game::Battle::BattleFigure::kAnimatorSpeedParameter), speed);
}
} // namespace

// A haste fades in through a tween, a slow sets the animator's speed at once. It also runs on
// every figure change, which gives the new figure the look of a status that began before it came.
void MeterSpeedStatus::ApplyFigureLook()
{
    if (IsHaste())
        TweenHasteLook(Battler, 1.0f);
    else
        SetAnimatorSpeed(Battler, kSlowAnimatorSpeed);
}

void MeterSpeedStatus::RemoveFigureLook()
{
    // The same haste test as the look was given by, so a fractional haste is taken off too.
    if (!IsHaste())
    {
        SetAnimatorSpeed(Battler, 1.0f);
        return;
    }
    const Ref<Game::Battle::BattleFigure>& figure = Battler->Figure();
    // After the battle's end the haste look is cleared at once instead of by a tween. The test
    // reads Battle, so OnDeactivate must call this before it drops that reference.
    if (Battle != nullptr && Battle->IsOver())
    {
        if (NuvroEngine::Object::op_Implicit(figure.Get()))
            figure->set_HasteIntensity(0.0f);
        return;
    }
    TweenHasteLook(Battler, 0.0f);
}

// The playing loop doubles as the mark that the other sound has been paused. A second haste finds
// it playing and returns, so there is one pause for the one resume in StopHasteSound.
void MeterSpeedStatus::StartHasteSound()
{
    Ref<Game::Core::SoundPlayer> sounds = Game::Core::SoundPlayer::Instance();
    if (sounds == nullptr || sounds->IsPlaying(kHasteLoopKey))
        return;
    // An arena with a sound of its own keeps it.
    Ref<Game::Battle::BattleManager> battle = Game::Battle::BattleManager::Instance();
    // A missing arena, a null name and an empty name all count as having no sound, and the haste
    // loop then starts.
    if (battle != nullptr && battle->Arena() != nullptr && battle->Arena()->SoundName() != nullptr && battle->Arena()->SoundName()->Length() > 0)
        return;
    sounds->Pause(kPausedKey);
    sounds->Play(kHasteLoopClip, Game::Core::SoundPlayer::kEffectsGroup, kHasteLoopKey, true, false, true, 1.0f, 0.0f);
}

// If the loop is not playing, as when the arena kept its own sound, nothing was paused here and
// nothing is resumed.
void MeterSpeedStatus::StopHasteSound()
{
    Ref<Game::Core::SoundPlayer> sounds = Game::Core::SoundPlayer::Instance();
    if (sounds == nullptr || !sounds->IsPlaying(kHasteLoopKey))
        return;
    sounds->Stop(kHasteLoopKey);
    sounds->Resume(kPausedKey);
}

void MeterSpeedStatus::OnTick()
{
    // Zero counts as a time limit; a negative duration skips the countdown, and the status lasts
    // until it is ended from elsewhere. The overlay follows the battler in either case.
    if (Duration >= 0.0f)
        CountDown(Remaining, ExpiryRun);
    SpeedLooks::Follow(Overlay, *Battler.Get(), Tint);
}

void MeterSpeedStatus::OnDeactivate()
{
    // The countdown is stopped first, so it cannot expire a status that is already being taken
    // down.
    StopRoutine(ExpiryRun);
    if (UsesSpeedBonus)
        Battler->set_SpeedModifier(Battler->SpeedModifier() - SpeedBonus);
    else
        Battler->set_FillSpeedMultiplier(Battler->FillSpeedMultiplier() - SpeedFactor);
    SpeedLooks::PlayIdleClips(*Battler.Get());
    // Only the last of the class on any side stops the haste sound.
    if (s_Active.size() == 1 && s_Active.front() == this)
        StopHasteSound();
    // The handler is built anew from the same object and method as in OnApply, and it is that pair
    // which identifies the subscription to remove. It goes before the look is taken off, so a
    // figure change cannot bring the look back.
    Battler->remove_FigureChanged(BattleHandler(this, &MeterSpeedStatus::ApplyFigureLook));
    RemoveFigureLook();
    if (Battle != nullptr)
        Battle->remove_ResultPublished(BattleHandler(this, &MeterSpeedStatus::OnBattleEnded));
    Battle = nullptr;
    SpeedLooks::Release(Overlay);
    SpeedLooks::Release(Particles);
    // Taken out last, because the sound test above expects this status still to be in the list
    // when it counts one.
    s_Active.erase(std::remove(s_Active.begin(), s_Active.end(), this), s_Active.end());
}

// Takes two amounts but does not choose between them yet; AddAmount does that from the figure
// present at the time.
void SpeedBonusStatus::ctor(Ref<Game::Battle::ActionManager> battler, int32_t plainAmount, int32_t markedAmount, Ref<ScriptRuntime::Object> owner,
                            float duration)
{
    Battler = std::move(battler);
    PlainAmount = plainAmount;
    MarkedAmount = markedAmount;
    Duration = duration;
    // The count is read and then raised, so the first status gets the starting value and each
    // later one the next number.
    Number = s_InstanceCount++;
    StatusEffect::ctor(std::move(owner));
}

// Looks for the marker ability in the definition of the battler's present figure. Any missing link
// on the way, from figure to ability list, answers false and so leads to the plain amount; null
// entries are skipped.
bool SpeedBonusStatus::FigureHasMarker() const
{
    const Ref<Game::Battle::BattleFigure>& figure = Battler->Figure();
    if (!NuvroEngine::Object::op_Implicit(figure.Get()) || figure->Stats() == nullptr)
        return false;
    const Ref<Game::Figures::FigureDefinition>& definition = figure->Stats()->Definition;
    if (definition == nullptr || definition->Abilities == nullptr)
        return false;
    for (const Ref<Game::Figures::FigureAbilityEntry>& entry : *definition->Abilities.Get())
        if (entry != nullptr && entry->AbilityId == kMarkerAbilityId)
            return true;
    return false;
}

// Remembers what was added, since the figure may differ when it is taken off. With a plain amount
// of 10 and a marked one of 30, a marked figure adds 30, and 30 is what RemoveAmount subtracts
// even if an unmarked figure has come in.
void SpeedBonusStatus::AddAmount()
{
    AppliedAmount = FigureHasMarker() ? MarkedAmount : PlainAmount;
    Battler->set_SpeedModifier(Battler->SpeedModifier() + AppliedAmount);
}

void SpeedBonusStatus::RemoveAmount()
{
    Battler->set_SpeedModifier(Battler->SpeedModifier() - AppliedAmount);
}

// Adds and removes the same set of handlers in one place, so the two lists cannot drift apart. The
// battle manager is fetched on adding and kept, so that removal goes to the same one.
void SpeedBonusStatus::Subscribe(bool add)
{
    const StatusHandler added(this, &SpeedBonusStatus::OnStatusAdded);
    const StatusHandler removed(this, &SpeedBonusStatus::OnStatusRemoved);
    const BattleHandler changed(this, &SpeedBonusStatus::OnFigureChanged);
    if (add)
    {
        Battle = Game::Battle::BattleManager::Instance();
        if (Battle != nullptr)
            Battle->add_ResultPublished(BattleHandler(this, &SpeedBonusStatus::OnBattleEnded));
        Battler->add_StatusEffectAdded(added);
        Battler->add_StatusEffectRemoved(removed);
        Battler->add_FigureChanged(changed);
        return;
    }
    if (Battle != nullptr)
        Battle->remove_ResultPublished(BattleHandler(this, &SpeedBonusStatus::OnBattleEnded));
    Battle = nullptr;
    Battler->remove_StatusEffectAdded(added);
    Battler->remove_StatusEffectRemoved(removed);
    Battler->remove_FigureChanged(changed);
}

void SpeedBonusStatus::OnApply()
{
    Remaining = Duration;
    Suspended = false;
    AddAmount();
    SpeedLooks::PlaySpeedClips(*Battler.Get(), true);
    SpeedLooks::ShowBurst(Battler, true);
    Overlay = SpeedLooks::LayOverlay(Battler, true, Tint);
    Particles = SpeedLooks::LayParticles(Battler, kParticlesPath);
    // Subscribed before the check below, which handles a MeterSpeedStatus that was there already
    // and whose arrival raised no event for this status. Suspend then takes back the amount just
    // added, leaving the speed as it was.
    Subscribe(true);
    if (Battler->GetStatus<MeterSpeedStatus>() != nullptr)
        Suspend();
}

void SpeedBonusStatus::OnTick()
{
    if (Duration >= 0.0f)
        CountDown(Remaining, ExpiryRun);
    SpeedLooks::Follow(Overlay, *Battler.Get(), Tint);
}

void SpeedBonusStatus::Suspend()
{
    // Keeps a second MeterSpeedStatus from subtracting the amount twice.
    if (Suspended)
        return;
    RemoveAmount();
    Suspended = true;
    // The overlay is hidden, not released, so that OnStatusRemoved can show it again.
    if (NuvroEngine::Object::op_Implicit(Overlay.Get()))
        Overlay->HideHaste();
    SpeedLooks::SetEmission(Particles, false);
}

void SpeedBonusStatus::OnStatusAdded(Ref<StatusEffect> effect)
{
    if (dynamic_cast<MeterSpeedStatus*>(effect.Get()) != nullptr)
        Suspend();
}

void SpeedBonusStatus::OnStatusRemoved(Ref<StatusEffect> effect)
{
    // Resumes when the last MeterSpeedStatus has gone: with two on the battler, the first removal
    // still finds the other and changes nothing. This depends on the removed status no longer
    // being found by GetStatus when the event arrives.
    if (dynamic_cast<MeterSpeedStatus*>(effect.Get()) == nullptr || Battler->GetStatus<MeterSpeedStatus>() != nullptr || !Suspended)
        return;
    Suspended = false;
    // The amount is chosen afresh, so a figure change during the suspension is taken into account
    // now.
    AddAmount();
    SpeedLooks::PlaySpeedClips(*Battler.Get(), true);
    if (NuvroEngine::Object::op_Implicit(Overlay.Get()))
        Overlay->ShowHaste(true);
    SpeedLooks::SetEmission(Particles, true);
}

// Swaps the old figure's amount for the new one's: after 30 for a marked figure, an unmarked one
// with a plain amount of 10 leaves the modifier 20 lower. While suspended there is no amount to
// swap.
void SpeedBonusStatus::OnFigureChanged()
{
    if (Suspended)
        return;
    RemoveAmount();
    AddAmount();
}

void SpeedBonusStatus::OnDeactivate()
{
    StopRoutine(ExpiryRun);
    // A suspended status has already given its amount back, and the clips on show belong to the
    // MeterSpeedStatus, so neither is touched.
    if (!Suspended)
    {
        RemoveAmount();
        SpeedLooks::PlayIdleClips(*Battler.Get());
    }
    Subscribe(false);
    SpeedLooks::Release(Overlay);
    SpeedLooks::Release(Particles);
}
} // namespace Game::AbilityEffects

// Gives the script runtime a name for each listed field and method. The names are separate
// strings, so renaming a C++ member does not change them.
NUVRO_SCRIPT_CLASS(Game::AbilityEffects::MeterSpeedStatus, Game::Abilities::StatusEffect, "Game.AbilityEffects.dll", "Game.AbilityEffects", "MeterSpeedStatus")
{
    using Game::AbilityEffects::MeterSpeedStatus;
    c.Field("Battler", &MeterSpeedStatus::Battler);
    c.Field("Duration", &MeterSpeedStatus::Duration);
    c.Field("SpeedBonus", &MeterSpeedStatus::SpeedBonus);
    c.Field("SpeedFactor", &MeterSpeedStatus::SpeedFactor);
    c.Field("Remaining", &MeterSpeedStatus::Remaining);
    c.Field("ExpiryRun", &MeterSpeedStatus::ExpiryRun);
    c.Field("UsesSpeedBonus", &MeterSpeedStatus::UsesSpeedBonus);
    c.Field("Flag", &MeterSpeedStatus::Flag);
    c.Field("Battle", &MeterSpeedStatus::Battle);
    c.Field("Particles", &MeterSpeedStatus::Particles);
    c.Field("Overlay", &MeterSpeedStatus::Overlay);
    c.Method("get_UsesSpeedBonus", &MeterSpeedStatus::get_UsesSpeedBonus);
    c.Method("set_UsesSpeedBonus", &MeterSpeedStatus::set_UsesSpeedBonus);
    c.Method("get_Flag", &MeterSpeedStatus::get_Flag);
    c.Method("set_Flag", &MeterSpeedStatus::set_Flag);
    c.Method("OnBattleEnded", &MeterSpeedStatus::OnBattleEnded);
    c.Method("ApplyFigureLook", &MeterSpeedStatus::ApplyFigureLook);
}

// Lists the event handlers beside the state they work on, including Suspended and AppliedAmount,
// which together tell how much of the modifier is this status's at the moment.
NUVRO_SCRIPT_CLASS(Game::AbilityEffects::SpeedBonusStatus, Game::Abilities::StatusEffect, "Game.AbilityEffects.dll", "Game.AbilityEffects", "SpeedBonusStatus")
{
    using Game::AbilityEffects::SpeedBonusStatus;
    c.Field("Battler", &SpeedBonusStatus::Battler);
    c.Field("Duration", &SpeedBonusStatus::Duration);
    c.Field("PlainAmount", &SpeedBonusStatus::PlainAmount);
    c.Field("MarkedAmount", &SpeedBonusStatus::MarkedAmount);
    c.Field("Remaining", &SpeedBonusStatus::Remaining);
    c.Field("AppliedAmount", &SpeedBonusStatus::AppliedAmount);
    c.Field("Suspended", &SpeedBonusStatus::Suspended);
    c.Field("ExpiryRun", &SpeedBonusStatus::ExpiryRun);
    c.Field("Number", &SpeedBonusStatus::Number);
    c.Field("Battle", &SpeedBonusStatus::Battle);
    c.Field("Particles", &SpeedBonusStatus::Particles);
    c.Field("Overlay", &SpeedBonusStatus::Overlay);
    c.Method("OnStatusAdded", &SpeedBonusStatus::OnStatusAdded);
    c.Method("OnStatusRemoved", &SpeedBonusStatus::OnStatusRemoved);
    c.Method("OnFigureChanged", &SpeedBonusStatus::OnFigureChanged);
    c.Method("OnBattleEnded", &SpeedBonusStatus::OnBattleEnded);
}
