/*
 * Runs a token from its spawn to the reward it brings. While it drifts and then blinks, a frame
 * update counts down its life and, for an offline computer's token, a random delay after which it
 * collects itself; the player's token waits for a tap. Collecting flies the token to its side's
 * roster, and on arrival it returns to the pool. The reward then comes from a routine hosted by
 * the token spawner: a capsule for the player, a randomly drawn reward for the computer. A reused
 * token has to be reset before it is set up again.
 */
#include "Game/Battle/Drops/DropToken.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "Game/Battle/BattleHitPresenter.h"
#include "Game/Battle/BattleManager.h"
#include "Game/Battle/BattleVisualTexts.h"
#include "Game/Battle/Drops/DropCapsule.h"
#include "Game/Battle/DropSpawner.h"
#include "Game/Battle/Drops/DropReward.h"
#include "Game/Battle/HudTouch.h"
#include "Game/Battle/TokenSpawner.h"
#include "Game/Core/Localization/LocalizationService.h"
#include "Game/Core/Services/ObjectPool.h"
#include "Game/Core/Services/SoundPlayerInterface.h"
#include "Game/Online/OnlineBattleSync.h"
#include "Game/Online/OnlineSession.h"
#include "Game/Toolkits/Tween/TweenHost.h"
#include "Game/Toolkits/Tween/TweenShortcuts.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/Coroutines.h"
#include "ScriptApi/CoreModule/Random.h"
#include "ScriptApi/CoreModule/TimeAndSystemInfo.h"

namespace Game::Battle
{
using ScriptRuntime::Ref;
using NuvroEngine::Vector3;

namespace
{
// False while there is no setup. This reads the current setup on each call, unlike the
// onlineVersus flag, which Init copies once for the frame update.
bool IsOnlineVersusToken()
{
    Ref<BattleSetup> setup = BattleManager::CurrentSetup();
    return setup != nullptr && setup->m_Mode == 2;
}

Ref<System::Type> CapsuleType()
{
    return Ref<System::Type>(static_cast<System::Type*>(ScriptRuntime::GetTypeObject(ScriptRuntime::ClassOf<DropCapsule>())));
}

// The token the spawner's drop operation hands over: set up for its side, then out.
void StartSpawnedToken(const Ref<NuvroEngine::GameObject>& spawned, bool firstSide, int32_t direction)
{
    if (Ref<DropToken> token = spawned->GetComponent<DropToken>())
    {
        // A pooled token can still be marked as collected from its last use. Without the reset it
        // would refuse to be collected again and, once its life ran out, would not expire.
        token->ResetForReuse();
        token->Init(firstSide, direction);
    }
}

// The variable exists for its initialiser: the comma expression installs the starter when the
// library loads and then yields true.
const bool s_DropTokenStarterInstalled = (TokenSpawner::InstallDropTokenStarter(&StartSpawnedToken), true);
} // namespace

void DropToken::ctor()
{
    lifetime = kDefaultLifetime;
    isPlayerSide = true;
    direction = -1;
    blinkActive = false;
    collected = false;
    onlineVersus = false;
}

void DropToken::Awake()
{
    // A renderer that is already assigned is kept; the search is the fallback.
    if (tokenRenderer == nullptr)
        tokenRenderer = GetComponentInChildren<NuvroEngine::Renderer>();
}

// Runs on each enabling, so a token taken from the pool again listens for the battle's result and
// starts a new drift.
void DropToken::OnEnable()
{
    if (Ref<BattleManager> battle = BattleManager::Instance())
        battle->add_ResultPublished(BattleEvent<>::Handler(this, &DropToken::Despawn));
    m_DriftRoutine = StartCoroutine(DriftRoutine());
}

void DropToken::OnDisable()
{
    // The handler is built anew from the same object and method, which is how it matches the one
    // added in OnEnable. Leaving it subscribed would let a result despawn a token that is already
    // out of use.
    if (Ref<BattleManager> battle = BattleManager::Instance())
        battle->remove_ResultPublished(BattleEvent<>::Handler(this, &DropToken::Despawn));
}

// Sets the token up for one side. It can run many times on the same object, so it replaces what an
// earlier use left, including the tap subscription.
void DropToken::Init(bool playerSide, int32_t driftDirection)
{
    isPlayerSide = playerSide;
    direction = driftDirection;
    // The range leans upwards: the height of the drift lies between -45 and 150. With direction -1
    // and r at 0.5 the token drifts by (-250, 75).
    const float r = NuvroEngine::Random::Range(-0.3f, 1.0f);
    drift = Vector3{static_cast<float>(direction) * 250.0f, r * 150.0f, 0.0f};
    if (tokenRenderer != nullptr)
        tokenRenderer->material()->set_color(playerSide ? NuvroEngine::Color{1.0f, 1.0f, 1.0f, 1.0f} : NuvroEngine::Color{1.0f, 1.0f, 1.0f, kComputerAlpha});
    if (touchBehaviour != nullptr)
    {
        touchBehaviour->set_enabled(playerSide);
        TakeHudCamera(gameObject());
        const Game::Core::TapInput::TappedHandler tapped(this, &DropToken::OnTapped);
        // Removed before it is added, so a reused token does not answer one tap twice. It also
        // takes the handler off a token that was the player's and is now the computer's.
        touchBehaviour->remove_Tapped(tapped);
        if (playerSide)
            touchBehaviour->add_Tapped(tapped);
    }
    if (!playerSide)
        computerDelay = NuvroEngine::Random::Range(1.0f, lifetime - 1.0f);
    // A battle keeps its mode: read once here instead of in every frame's update.
    onlineVersus = IsOnlineVersusToken();
}

ScriptRuntime::IEnumerator DropToken::DriftRoutine()
{
    // The countdown in Update starts from here, so each run of the routine gives the token a full
    // life.
    remainingLife = lifetime;
    Ref<NuvroEngine::Transform> own = transform();
    // Eased out-expo over the life squared, the drift has all but stopped long before the
    // token's life ends.
    Tweening::LocalMove(own, own->localPosition() + drift, lifetime * lifetime)->SetEase(Tween::Ease::kOutExpo);
    PlayTokenSound(kDropSound);
    // Leaves the last second of the life for the blinking, which warns that the token is about to
    // go.
    co_yield ScriptRuntime::New<NuvroEngine::WaitForSeconds>(lifetime - 1.0f);
    m_BlinkRoutine = StartCoroutine(BlinkRoutine());
}

// Hides and shows the token at a quickening pace. Each cycle shortens both waits by the same step,
// so cycle n waits the start value less n - 1 steps. It ends after the set number of cycles, or
// sooner when Collect clears the flag, and each pass shows the token again before it ends.
ScriptRuntime::IEnumerator DropToken::BlinkRoutine()
{
    blinkActive = true;
    float off = kBlinkStart;
    float on = kBlinkStart;
    int32_t cycle = 0;
    while (blinkActive)
    {
        if (tokenRenderer != nullptr)
            tokenRenderer->set_enabled(false);
        co_yield ScriptRuntime::New<NuvroEngine::WaitForSeconds>(off);
        off -= kBlinkStep;
        if (tokenRenderer != nullptr)
            tokenRenderer->set_enabled(true);
        co_yield ScriptRuntime::New<NuvroEngine::WaitForSeconds>(on);
        on -= kBlinkStep;
        if (++cycle == kBlinkCycles)
            blinkActive = false;
        co_yield nullptr;
    }
}

// Whether the computer's delay counts down: a computer's token of an offline battle, not
// yet collected. The three flags are adjacent bytes followed by the blink's flag (see the
// header), so one four-byte read takes them all and the blink's byte is masked off; the
// compiler would read and test them one by one.
[[gnu::always_inline]] inline bool DropToken::ComputerCounts() const
{
    uint32_t flags;
    std::memcpy(&flags, &collected, sizeof(flags));
    // On a little-endian machine the first three bytes in memory are the low three of the number,
    // and the mask keeps those. A token that is merely blinking reads 0x01000000 and still counts;
    // any of the other three flags leaves a bit set and stops the count. Reordering these members
    // in the class would break the test.
    return (flags & 0x00ffffffu) == 0;
}

// Every live token runs this each frame: it starts a cache line, so that its hot path is
// fetched from as few lines as it spans.
[[gnu::aligned(64)]] void DropToken::Update()
{
    const float step = NuvroEngine::Time::deltaTime();
    // The life runs down for all tokens, collected ones included; the checks below decide whether
    // its end matters.
    const float life = remainingLife - step;
    remainingLife = life;
    if (ComputerCounts())
    {
        const float delay = computerDelay - step;
        computerDelay = delay;
        // One test for both ends (the smaller of the two is not above 0, or either is not
        // a number); the cold path tells them apart.
        if (!(std::min(delay, life) > 0.0f))
            return RunOutForComputer();
        return;
    }
    // Reached by the player's tokens, those of an online battle and collected ones. A collected
    // token is left alone, since its flight returns it to the pool on arrival.
    if (life <= 0.0f && !collected)
        return Expire();
}

// Reached when the smaller timer is not above 0 or is not a number: a due delay collects,
// a life run out expires, and a delay that is not a number with life left does nothing.
void DropToken::RunOutForComputer()
{
    // Asked first, so when delay and life run out in the same frame the computer still tries to
    // collect before the token can expire.
    if (computerDelay <= 0.0f)
        return CollectForComputer();
    if (remainingLife <= 0.0f)
        Expire();
}

// Collect may refuse while the battle does not allow it. The delay then stays at or below 0, so
// the attempt is repeated each frame until it succeeds or the life ends.
void DropToken::CollectForComputer()
{
    Collect();
    if (remainingLife <= 0.0f && !collected)
        Expire();
}

void DropToken::Expire()
{
    // The drift may still be running on this transform; left alive, it would go on moving an
    // object that is back in the pool.
    Tweening::TweenHost::Manager().Kill(transform().Get());
    ReturnToPool();
}

// Refuses in one case: a battle with a heal item button that does not allow progress. With no
// battle or no button the answer is yes.
bool DropToken::CanCollect()
{
    Ref<BattleManager> battle = BattleManager::Instance();
    return battle == nullptr || battle->m_HealItemButton == nullptr || battle->m_HealItemButton->AllowsProgress();
}

// Turns a drifting token into one that flies to its side. The flag set here makes a second tap do
// nothing and takes the token out of the countdown, so the chain of tweens below is what carries
// it on to OnArrived.
void DropToken::Collect()
{
    if (!CanCollect() || collected)
        return;
    blinkActive = false;
    collected = true;
    Ref<NuvroEngine::Transform> own = transform();
    // The drift is stopped before the flight starts, or two tweens would move the same transform.
    Tweening::TweenHost::Manager().Kill(own.Get());
    if (tokenRenderer != nullptr)
        tokenRenderer->set_enabled(true);
    StopOwnRoutines();
    if (animator != nullptr)
        animator->Play(System::String::New(kCollectState));
    if (isPlayerSide)
    {
        // The computer's token is silent here; its sound comes with the reward. In an online
        // battle the peer is told of the player's pick at this point, before the flight.
        PlayTokenSound(kCollectSound);
        if (IsOnlineVersusToken())
            if (Game::Online::OnlineConnectionManager* connection = Game::Online::OnlineConnectionManager::Instance())
                connection->SendTokenCollected();
    }
    // The player's token flies to the roster's touch item, or to the roster when there is none;
    // the computer's flies to the second roster. Without a target it stays in place, but the
    // tweens still run and the reward still comes.
    Ref<NuvroEngine::Transform> target;
    if (Ref<BattleManager> battle = BattleManager::Instance())
    {
        if (isPlayerSide && battle->m_FirstRoster != nullptr)
            target = battle->m_FirstRoster->m_TouchItem != nullptr ? battle->m_FirstRoster->m_TouchItem->transform() : battle->m_FirstRoster->transform();
        else if (!isPlayerSide && battle->m_SecondRoster != nullptr)
            target = battle->m_SecondRoster->transform();
    }
    const Vector3 here = own->position();
    const Vector3 to = target != nullptr ? target->position() : here;
    // Held by the callbacks. A reference can outlive the engine object it points to, so each
    // callback checks that the object still exists; if it is gone, the chain stops and no reward
    // follows.
    Ref<DropToken> self(this);
    // Keeps the token's own depth, so the flight moves it across the screen without changing what
    // it is drawn in front of.
    Tweening::Move(own, Vector3{to.x, to.y, here.z}, kFlySeconds)
        ->SetEase(Tween::Ease::kOutSine)
        .SetDelay(kFlyDelay)
        .OnComplete([self] {
            if (!NuvroEngine::Object::op_Implicit(self.Get()))
                return;
            Tweening::PunchScale(self->transform(), Vector3{1.0f, 1.0f, 1.0f}, kPunchSeconds, 10, 1.0f)->OnComplete([self] {
                if (!NuvroEngine::Object::op_Implicit(self.Get()))
                    return;
                Tweening::Scale(self->transform(), 0.0f, kShrinkSeconds)->OnComplete([self] {
                    if (NuvroEngine::Object::op_Implicit(self.Get()))
                        self->OnArrived();
                });
            });
        });
}

// Starts the reward on the spawner, since the token itself goes back to the pool at the end of
// this method and could not carry a routine on. In an online battle the computer's side starts
// nothing.
void DropToken::OnArrived()
{
    Ref<TokenSpawner> host = TokenSpawner::Instance();
    if (isPlayerSide)
    {
        // A routine still waiting from an earlier use of this token is kept, and no second one is
        // started beside it.
        if (capsuleRoutine == nullptr)
            capsuleRoutine = host->StartCoroutine(CapsuleRoutine(Ref<DropToken>(this)));
    }
    else if (!IsOnlineVersusToken() && computerRoutine == nullptr)
        computerRoutine = host->StartCoroutine(ComputerRewardRoutine(Ref<DropToken>(this), NuvroEngine::Random::Range(0.0f, kComputerRewardDelayLimit)));
    ReturnToPool();
}

// Holds the capsule back while the battle is paused or the first side is acting or sustaining,
// looking again each frame. A side without an action manager counts as ready, and a missing battle
// ends the wait with no capsule.
ScriptRuntime::IEnumerator DropToken::CapsuleRoutine(Ref<DropToken> token)
{
    for (;;)
    {
        Ref<BattleManager> battle = BattleManager::Instance();
        if (battle == nullptr)
            break;
        const Ref<ActionManager>& actions = battle->FirstSideActions();
        if (!battle->IsPaused() && (actions == nullptr || (!actions->IsActing() && !actions->IsSustaining())))
            break;
        co_yield nullptr;
    }
    // Fetched again after the wait, which may have lasted many frames; a battle that has ended by
    // then gets no capsule.
    Ref<BattleManager> battle = BattleManager::Instance();
    Ref<TokenSpawner> spawner = TokenSpawner::Instance();
    if (battle != nullptr && battle->IsInProgress())
    {
        // One capsule at a time: a newer drop replaces the one still out.
        if (Ref<NuvroEngine::GameObject> old = spawner->FindFirst(CapsuleType()))
        {
            // Taken off the list before its release, so the spawner does not find a pooled object
            // as the capsule that is out.
            spawner->Unregister(old);
            Game::Core::ObjectPool::Release(old);
        }
        if (Ref<DropCapsule> capsule = Game::Core::ObjectPool::Spawn<DropCapsule>(System::String::New(DropCapsule::kPrefabPath), Vector3{0.0f, 0.0f, 0.0f}))
        {
            capsule->ResetState();
            capsule->Init(battle->FirstFigure());
            spawner->Register(capsule->gameObject());
        }
    }
    // Cleared even when no capsule was made; OnArrived starts no new routine for this token while
    // the handle is set.
    token->capsuleRoutine = nullptr;
}

// Gives the computer its reward after a random delay, and later still if the battle is paused. The
// wait ends when the pause does or when the battle stops being in progress, and in the second case
// nothing is given.
ScriptRuntime::IEnumerator DropToken::ComputerRewardRoutine(Ref<DropToken> token, float delay)
{
    co_yield ScriptRuntime::New<NuvroEngine::WaitForSeconds>(delay);
    if (Game::Online::OnlineBattleSync::IsOnlineBattle())
    {
        // This early way out has to clear the handle too, or the token could not start another
        // reward when it is used again.
        token->computerRoutine = nullptr;
        co_return;
    }
    for (;;)
    {
        Ref<BattleManager> battle = BattleManager::Instance();
        if (battle == nullptr || !(battle->IsPaused() && battle->IsInProgress()))
            break;
        co_yield nullptr;
    }
    Ref<BattleManager> battle = BattleManager::Instance();
    if (battle != nullptr && battle->IsInProgress())
    {
        PlayTokenSound(kCollectSound);
        // Each allowed type is equally likely; the weights of the drop settings play no part here.
        // The battery type is left out unless the second side's accessory number is 0 or more.
        std::vector<int32_t> types;
        for (int32_t type = 0; type < DropDraw::kTypeCount; ++type)
            if (type != DropDraw::kBatteryType || battle->m_TestSecondAccessory >= 0)
                types.push_back(type);
        // The whole-number range leaves out its upper end, so the size itself can be passed and
        // the index stays inside the list.
        const int32_t type = types[static_cast<size_t>(NuvroEngine::Random::Range(0, static_cast<int32_t>(types.size())))];
        // No capsule is passed, as the computer has none, and a seed of -1 draws from the shared
        // random sequence.
        DropReward::Create(type, battle->SecondFigure(), nullptr, -1);
        // The freeze and the cleanse both act on the player's side as well, so a warning is shown
        // at the player's figure.
        if (type == 3 || type == 4)
            BattleHitPresenter::Instance()->ShowText(System::String::New(Core::LocalizationService::GetText(kWarningKey, VisualTexts::kBattleTable)),
                                                     battle->FirstFigure(), false);
    }
    token->computerRoutine = nullptr;
}

// Clears the handles as well, so calling it twice, or before either routine has started, does
// nothing.
void DropToken::StopOwnRoutines()
{
    if (m_DriftRoutine != nullptr)
        StopCoroutine(m_DriftRoutine);
    if (m_BlinkRoutine != nullptr)
        StopCoroutine(m_BlinkRoutine);
    m_DriftRoutine = nullptr;
    m_BlinkRoutine = nullptr;
}

void DropToken::ResetForReuse()
{
    blinkActive = false;
    collected = false;
    if (tokenRenderer != nullptr)
        tokenRenderer->set_enabled(true);
    // The end of the flight shrinks the token to nothing, and a reused one would stay invisible
    // without this.
    transform()->set_localScale(Vector3{1.0f, 1.0f, 1.0f});
}

// Takes the token out at once and without a reward, as when the battle's result is published. It
// also stops a reward routine still waiting on the spawner, which the token's own stop does not
// reach.
void DropToken::Despawn()
{
    StopOwnRoutines();
    if (Ref<TokenSpawner> host = TokenSpawner::Existing())
    {
        if (capsuleRoutine != nullptr)
            host->StopCoroutine(capsuleRoutine);
        if (computerRoutine != nullptr)
            host->StopCoroutine(computerRoutine);
    }
    capsuleRoutine = nullptr;
    computerRoutine = nullptr;
    Tweening::TweenHost::Manager().Kill(transform().Get());
    ReturnToPool();
}

// The common way out for expired, despawned and arrived tokens. The token leaves both lists before
// its release, so neither spawner goes on handling an object that is back in the pool.
void DropToken::ReturnToPool()
{
    if (Ref<TokenSpawner> spawner = TokenSpawner::Existing())
        spawner->Unregister(gameObject());
    // A token a drop roll threw as its bonus is listed with the roll's spawner too.
    if (Ref<DropSpawner> drops = DropSpawner::Existing())
        drops->Unregister(gameObject());
    Game::Core::ObjectPool::Release(gameObject());
}

// Needs no token, so the reward routine can use it after its token is back in the pool. Without a
// sound player nothing happens.
void DropToken::PlayTokenSound(const char* name)
{
    if (Game::Core::ISoundPlayer* player = Game::Core::ISoundPlayer::Instance())
    {
        Game::Core::SoundPlayRequest request;
        request.name = name;
        player->Play(request);
    }
}
} // namespace Game::Battle

NUVRO_SCRIPT_CLASS(Game::Battle::DropToken, NuvroEngine::NovaBehaviour, "Game.Battle.dll", "Game.Battle", "DropToken")
{
    using Game::Battle::DropToken;
    c.Field("animator", &DropToken::animator);
    c.Field("tokenRenderer", &DropToken::tokenRenderer);
    c.Field("touchBehaviour", &DropToken::touchBehaviour);
    c.Field("lifetime", &DropToken::lifetime);
    c.Field("remainingLife", &DropToken::remainingLife);
    c.Field("computerDelay", &DropToken::computerDelay);
    c.Field("blinkActive", &DropToken::blinkActive);
    c.Field("collected", &DropToken::collected);
    c.Field("capsuleRoutine", &DropToken::capsuleRoutine);
    c.Field("computerRoutine", &DropToken::computerRoutine);
    c.Field("isPlayerSide", &DropToken::isPlayerSide);
    c.Field("direction", &DropToken::direction);
    c.Field("drift", &DropToken::drift);
    c.Field("onlineVersus", &DropToken::onlineVersus);
    c.Field("m_DriftRoutine", &DropToken::m_DriftRoutine);
    c.Field("m_BlinkRoutine", &DropToken::m_BlinkRoutine);
    c.Method("ctor", &DropToken::ctor);
    c.Method("Awake", &DropToken::Awake);
    c.Method("OnEnable", &DropToken::OnEnable);
    c.Method("OnDisable", &DropToken::OnDisable);
    c.Method("Update", &DropToken::Update);
    // The cast names the exact signature to register, which settles the choice should Init have
    // overloads.
    c.Method("Init", static_cast<void (DropToken::*)(bool, int32_t)>(&DropToken::Init));
    c.Method("Collect", &DropToken::Collect);
    c.Method("OnTapped", &DropToken::OnTapped);
    c.Method("CanCollect", &DropToken::CanCollect);
    c.Method("IsPlayerSide", &DropToken::IsPlayerSide);
    c.Method("IsCollected", &DropToken::IsCollected);
    c.Method("ResetForReuse", &DropToken::ResetForReuse);
    c.Method("Despawn", &DropToken::Despawn);
    c.Method("DriftRoutine", &DropToken::DriftRoutine);
    c.Method("BlinkRoutine", &DropToken::BlinkRoutine);
}
