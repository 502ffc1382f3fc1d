/*
 * Runs a drop capsule: it pops up beside the first side's figure, spins through reward types,
 * settles on one, and on a further tap opens and grants it. Init binds the capsule to a figure's
 * record and starts the roulette, which ends through Tap, either by the player or when its time is
 * up. Update then follows the figure, faces the camera, and locks or unlocks the capsule as the
 * side gets busy or free. Online, opening first waits for the peer's answer. OnEnable and
 * OnDisable pair the event subscriptions, and ResetState clears the flags so a pooled capsule can
 * be used again.
 */
#include "Game/Battle/Drops/DropCapsule.h"

#include <string>

#include "Game/Battle/Drops/DropCollectedEvent.h"
#include "Game/Battle/Drops/DropReward.h"
#include "Game/Battle/Records/FigureBattleRecords.h"
#include "Game/Battle/TokenSpawner.h"
#include "Game/Core/Services/ObjectPool.h"
#include "Game/Core/Services/SoundPlayerInterface.h"
#include "Game/Core/Services/TypeKeyedRegistry.h"
#include "Game/Missions/MissionServices.h"
#include "Game/Toolkits/Tween/TweenShortcuts.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/Coroutines.h"
#include "ScriptApi/CoreModule/Debug.h"
#include "ScriptApi/CoreModule/Input.h"
#include "ScriptApi/CoreModule/Mathf.h"
#include "ScriptApi/CoreModule/Random.h"
#include "ScriptApi/CoreModule/TimeAndSystemInfo.h"
#include "ScriptApi/PhysicsModule/Physics.h"
#include "ScriptApi/PhysicsModule/Rigidbody.h"

namespace Game::Battle
{
using ScriptRuntime::Ref;
using NuvroEngine::Vector3;
using Game::Figures::FigureStats;

// Indexed by drop type, so the order has to follow DropDraw's numbering: type 3, for instance,
// shows "DropIconFreeze". Moving an entry would show the wrong icon without changing what is
// granted.
const char* const DropCapsule::kTypeIconNames[DropDraw::kTypeCount] = {"DropIconHeal",    "DropIconBoost",  "DropIconMeter", "DropIconFreeze",
                                                                       "DropIconCleanse", "DropIconBattery", "DropIconGuard", "DropIconRegen",
                                                                       "DropIconShatter", "DropIconLock"};

namespace
{
// Extra draw weight for each type, shared by all capsules and kept until ResetStatics. It is read
// each time a draw list is built, so a change reaches the next list but not one already built.
DropDraw::Bonuses s_WeightBonus{};

bool IsOnlineVersusCapsule()
{
    Ref<BattleSetup> setup = BattleManager::CurrentSetup();
    return setup != nullptr && setup->m_Mode == 2;
}

// Where the capsule floats relative to its figure. A record without a definition, battle data of
// another kind or missing framing gives a zero offset, so the capsule sits right on its target.
Vector3 DropOffsetOf(const Ref<FigureStats>& record)
{
    if (record == nullptr || record->Definition == nullptr)
        return Vector3{0.0f, 0.0f, 0.0f};
    const auto* data = dynamic_cast<const FigureBattleData*>(record->Definition->BattleData.Get());
    return data != nullptr && data->framing != nullptr ? data->framing->dropOffset() : Vector3{0.0f, 0.0f, 0.0f};
}

// A layer belongs to a single object and does not pass down to its children, so the whole tree is
// walked to give every part the same one.
void SetLayerOfTree(const Ref<NuvroEngine::Transform>& node, int32_t layer)
{
    node->gameObject()->set_layer(layer);
    for (int32_t i = 0; i < node->childCount(); ++i)
        SetLayerOfTree(node->GetChild(i), layer);
}
} // namespace

int32_t DropCapsule::WeightBonus(int32_t type)
{
    return type >= 0 && type < DropDraw::kTypeCount ? s_WeightBonus[static_cast<size_t>(type)] : 0;
}

// Amounts add up: 2 and then 3 for the same type make 5. A type outside 0 to kTypeCount - 1 is
// ignored here and reads as 0 in WeightBonus, so callers need no range check of their own.
void DropCapsule::AddWeightBonus(int32_t type, int32_t amount)
{
    if (type >= 0 && type < DropDraw::kTypeCount)
        s_WeightBonus[static_cast<size_t>(type)] += amount;
}

// Hands out the live table and not a copy, so later additions show through the reference.
const DropDraw::Bonuses& DropCapsule::WeightBonuses()
{
    return s_WeightBonus;
}

void DropCapsule::ResetStatics()
{
    s_WeightBonus.fill(0);
}

void DropCapsule::ctor()
{
    baseScale = kBaseScale;
    rollTime = kRollSeconds;
    rolling = false;
    collected = false;
    locked = false;
    forceNext = false;
    currentType = 0;
    previousType = 0;
    forcedType = 0;
}

// Puts a capsule back to its state before rolling. The current and previous types are left alone
// because the roulette zeroes them when it starts, and the forced type does not matter while
// forceNext is false.
void DropCapsule::ResetState()
{
    rollTime = kRollSeconds;
    rolling = false;
    collected = false;
    locked = false;
    forceNext = false;
    SetLayer(kNormalLayer);
}

void DropCapsule::Awake()
{
    animator = GetComponent<NuvroEngine::Animator>();
}

Ref<BattleManager> DropCapsule::Battle()
{
    // A reference can outlive the engine object behind it, so null alone is not enough:
    // op_Implicit tells whether that object still exists, and if not, the current battle is
    // fetched again.
    if (battleManager == nullptr || !NuvroEngine::Object::op_Implicit(battleManager.Get()))
        battleManager = BattleManager::Instance();
    return battleManager;
}

void DropCapsule::OnEnable()
{
    Subscribe(true);
}

// Undoes all that ties the capsule to the battle, since a released capsule may be used again later
// for another figure. The roulette is stopped first so that it cannot go on for a capsule that is
// no longer out.
void DropCapsule::OnDisable()
{
    if (m_RollRoutine != nullptr)
        StopCoroutine(m_RollRoutine);
    m_RollRoutine = nullptr;
    Subscribe(false);
    Unbind();
}

void DropCapsule::OnDestroy()
{
    Unbind();
}

// Adds or removes the battle and camera handlers together. The objects subscribed to are
// remembered, and removal uses those and not Battle(), because the current battle may have changed
// in the meantime and the handlers would then stay behind on the old one.
void DropCapsule::Subscribe(bool add)
{
    if (add)
    {
        m_SubscribedBattle = Battle();
        m_SubscribedCamera = watchedCamera;
        // Without a camera set explicitly, the second side's camera is watched.
        if (m_SubscribedCamera == nullptr && m_SubscribedBattle != nullptr)
            m_SubscribedCamera = m_SubscribedBattle->m_SecondCamera;
    }
    if (m_SubscribedBattle != nullptr)
    {
        // The handlers are built anew on each call, so removal relies on two handlers with the
        // same object and method counting as equal.
        const BattleManager::RecordEvent::Handler leaving(this, &DropCapsule::OnFigureLeaving);
        const BattleManager::RecordEvent::Handler entered(this, &DropCapsule::OnFigureEntered);
        const BattleEvent<>::Handler result(this, &DropCapsule::Despawn);
        if (add)
        {
            m_SubscribedBattle->add_FigureLeaving(leaving);
            m_SubscribedBattle->add_FigureEntered(entered);
            m_SubscribedBattle->add_ResultPublished(result);
        }
        else
        {
            m_SubscribedBattle->remove_FigureLeaving(leaving);
            m_SubscribedBattle->remove_FigureEntered(entered);
            m_SubscribedBattle->remove_ResultPublished(result);
            // This handler is added outside Subscribe, while waiting for a rebuilt figure, so it
            // is removed only if that wait is still open.
            if (m_WaitingForResume)
                m_SubscribedBattle->remove_Resumed(BattleEvent<>::Handler(this, &DropCapsule::OnResumedAfterRebuild));
            m_WaitingForResume = false;
        }
    }
    if (m_SubscribedCamera != nullptr)
    {
        const BattleEvent<>::Handler cutIn(this, &DropCapsule::OnCutInStarted);
        const BattleEvent<>::Handler finished(this, &DropCapsule::OnShotFinished);
        if (add)
        {
            m_SubscribedCamera->add_CutInStarted(cutIn);
            m_SubscribedCamera->add_ShotFinished(finished);
        }
        else
        {
            m_SubscribedCamera->remove_CutInStarted(cutIn);
            m_SubscribedCamera->remove_ShotFinished(finished);
        }
    }
    if (!add)
    {
        m_SubscribedBattle = nullptr;
        m_SubscribedCamera = nullptr;
    }
}

// The old record is released first, so the capsule never listens to two records at once. A null
// figure simply leaves it unbound.
void DropCapsule::BindTo(const Ref<BattleFigure>& figure)
{
    Unbind();
    if (figure == nullptr)
        return;
    record = figure->Stats();
    if (record != nullptr)
    {
        record->add_VariantChanged(FigureStats::ChangedHandler(this, &DropCapsule::OnRecordRebuilt));
        record->add_FigureDefeated(FigureStats::FigureHandler(this, &DropCapsule::OnRecordDefeated));
    }
    // The camera anchor is preferred as the point to follow; the figure's own transform is used
    // when there is none.
    followTarget = figure->m_CameraAnchor != nullptr ? figure->m_CameraAnchor : figure->transform();
    followOffset = DropOffsetOf(record);
}

// With no follow target, Update leaves the capsule where it is until the next BindTo. Calling this
// twice is harmless, as the second call finds no record.
void DropCapsule::Unbind()
{
    if (record != nullptr)
    {
        record->remove_VariantChanged(FigureStats::ChangedHandler(this, &DropCapsule::OnRecordRebuilt));
        record->remove_FigureDefeated(FigureStats::FigureHandler(this, &DropCapsule::OnRecordDefeated));
    }
    record = nullptr;
    followTarget = nullptr;
}

void DropCapsule::OnFigureLeaving(Ref<FigureStats> leaving)
{
    if (leaving != nullptr && leaving.Get() == record.Get())
        Unbind();
}

// Only the figure now standing on the first side is taken over. Figures entering for the other
// side raise the same event and are ignored.
void DropCapsule::OnFigureEntered(Ref<FigureStats> entered)
{
    Ref<BattleManager> battle = Battle();
    if (battle != nullptr && battle->FirstFigure() != nullptr && entered != nullptr && entered.Get() == battle->FirstFigure()->Stats().Get())
        BindTo(battle->FirstFigure());
}

// After a variant change the capsule lets go of the record and binds again once the battle
// resumes. The waiting flag keeps a second change before then from adding the Resumed handler
// twice.
void DropCapsule::OnRecordRebuilt()
{
    Unbind();
    Ref<BattleManager> battle = Battle();
    if (battle != nullptr && !m_WaitingForResume)
    {
        m_WaitingForResume = true;
        battle->add_Resumed(BattleEvent<>::Handler(this, &DropCapsule::OnResumedAfterRebuild));
    }
}

void DropCapsule::OnResumedAfterRebuild()
{
    Ref<BattleManager> battle = Battle();
    if (battle == nullptr)
        return;
    // The handler serves one resume, so it is taken off before binding to whatever figure then
    // stands on the first side.
    battle->remove_Resumed(BattleEvent<>::Handler(this, &DropCapsule::OnResumedAfterRebuild));
    m_WaitingForResume = false;
    BindTo(battle->FirstFigure());
}

// Drops the handlers but keeps the record and the follow target, so the capsule stays with the
// defeated figure until that one leaves, and a collection can still report its record.
void DropCapsule::OnRecordDefeated(Ref<FigureStats> defeated)
{
    if (defeated == nullptr)
        return;
    defeated->remove_VariantChanged(FigureStats::ChangedHandler(this, &DropCapsule::OnRecordRebuilt));
    defeated->remove_FigureDefeated(FigureStats::FigureHandler(this, &DropCapsule::OnRecordDefeated));
}

// Decides whether the capsule is locked. A paused battle counts as busy, as does a first side that
// is acting or sustaining; with no battle at all nothing is busy.
bool DropCapsule::SideIsBusy()
{
    Ref<BattleManager> battle = Battle();
    if (battle == nullptr)
        return false;
    const Ref<ActionManager>& actions = battle->FirstSideActions();
    return battle->IsPaused() || (actions != nullptr && (actions->IsActing() || actions->IsSustaining()));
}

void DropCapsule::Init(Ref<BattleFigure> figure)
{
    BindTo(figure);
    // Places the capsule at once, so it does not glide in from wherever it was last; Update eases
    // it along from here on.
    if (followTarget != nullptr)
        transform()->set_position(followTarget->position() + followOffset);
    // The lock is set before the roulette starts, because the routine picks the volume of its
    // sound from it.
    if (SideIsBusy())
    {
        locked = true;
        PlayState(kLockedState);
        RaiseLocked();
    }
    m_RollRoutine = StartCoroutine(RouletteRoutine());
}

// Returns false only when there are no drop settings. A missing battle or gauge just means no
// accessory, which the draw then takes into account.
bool DropCapsule::BuildDrawList(std::vector<DropDraw::Entry>& list, bool& hasAccessory)
{
    Ref<DropSettings> settings = DropSettings::Current();
    if (settings == nullptr)
        return false;
    list = DropDraw::BuildList(*settings.Get(), s_WeightBonus);
    Ref<BattleManager> battle = Battle();
    hasAccessory = battle != nullptr && battle->m_FirstGauge != nullptr && battle->m_FirstGauge->IsSetUp();
    return true;
}

// The roulette asks for a type other than the previous one, so the icon changes as it spins. The
// final draw does not, so it may settle on the type that was current already.
int32_t DropCapsule::SeededDraw(const std::vector<DropDraw::Entry>& list, bool hasAccessory, int32_t previous, bool avoidPrevious)
{
    // Online the shared sequence both peers keep in step must not move: the capsule draws
    // from the tick count and puts the sequence back.
    const bool online = IsOnlineVersusCapsule();
    const NuvroEngine::Random::State saved = NuvroEngine::Random::state();
    if (online)
        NuvroEngine::Random::InitState(ActionManager::ProcessTickCount());
    const int32_t drawn = avoidPrevious ? DropDraw::DrawOther(list, hasAccessory, previous) : DropDraw::Draw(list, hasAccessory);
    if (online)
        NuvroEngine::Random::set_state(saved);
    return drawn;
}

// Pops the capsule up and shows a new type every kStepSeconds until the roll time is used up, then
// settles it through Tap. With a roll of 1 s and steps of 0.25 s, for example, the fourth pass
// brings the time to 0 and taps.
ScriptRuntime::IEnumerator DropCapsule::RouletteRoutine()
{
    PlaySound(kAppearSound);
    Ref<NuvroEngine::Transform> own = transform();
    own->set_localScale(Vector3{0.0f, 0.0f, 0.0f});
    Ref<DropCapsule> self(this);
    Tweening::Scale(own, baseScale.y, 0.1f)->OnComplete([self] {
        // The capsule may have been destroyed while it was growing, so the callback checks that it
        // still exists before starting the punch.
        if (NuvroEngine::Object::op_Implicit(self.Get()))
            Tweening::PunchScale(self->transform(), self->baseScale, 0.2f, 10, 1.0f);
    });

    rolling = true;
    currentType = 0;
    previousType = 0;
    PlaySound(kRouletteSound, locked ? kQuietVolume : 1.0f);

    std::vector<DropDraw::Entry> list;
    bool hasAccessory = false;
    const bool hasSettings = BuildDrawList(list, hasAccessory);
    const int32_t drawable = hasSettings ? DropDraw::DrawableTypeCount(list, hasAccessory) : 0;
    // With nothing to draw the capsule removes itself. The routine reference is cleared before
    // Despawn, so that an OnDisable it brings about finds no routine to stop.
    if (drawable == 0)
    {
        NuvroEngine::Debug::LogError(System::String::New(kNoTypeError));
        rolling = false;
        m_RollRoutine = nullptr;
        Despawn();
        co_return;
    }
    if (drawable < 2)
        NuvroEngine::Debug::LogWarning(System::String::New(kFewTypesWarning));

    while (rolling)
    {
        // A lock does not halt the roulette: the pass waits for the end of the frame, then goes on
        // drawing and counting down, and just the step animation is left out.
        if (locked)
            co_yield ScriptRuntime::New<NuvroEngine::WaitForEndOfFrame>();
        // The type drawn in one pass is shown at the start of the next, so the first icon is type
        // 0, and the type drawn in the last pass is replaced by the settling draw in Tap before it
        // is shown.
        previousType = currentType;
        ShowIcon(currentType);
        if (!locked)
            PlayState(kStepState);
        currentType = SeededDraw(list, hasAccessory, previousType, true);
        rollTime -= kStepSeconds;
        if (rollTime <= 0.0f)
        {
            // Marks the tap as coming from the routine itself, so that Tap does not stop the
            // coroutine it is running in.
            m_InRoutineTap = true;
            Tap();
            m_InRoutineTap = false;
            co_return;
        }
        co_yield ScriptRuntime::New<NuvroEngine::WaitForSeconds>(kStepSeconds);
    }
}

// Does one of two things: while the roulette spins it settles the result and returns, and on a
// settled capsule it collects. Opening therefore needs a further tap. When time runs out on a
// locked capsule it still settles, but it cannot be collected until unlocked.
void DropCapsule::Tap()
{
    if (rolling)
    {
        if (m_RollRoutine != nullptr && !m_InRoutineTap)
            StopCoroutine(m_RollRoutine);
        m_RollRoutine = nullptr;
        PlaySound(kStopSound);
        // A forced type is used once and skips the draw altogether, weights and accessory
        // included.
        if (forceNext)
        {
            currentType = forcedType;
            forceNext = false;
        }
        else
        {
            std::vector<DropDraw::Entry> list;
            bool hasAccessory = false;
            if (BuildDrawList(list, hasAccessory))
            {
                const int32_t settled = SeededDraw(list, hasAccessory, currentType, false);
                // A negative result means nothing could be drawn, so the type shown last is kept.
                if (settled >= 0)
                    currentType = settled;
            }
        }
        ShowIcon(currentType);
        if (!locked)
            PlayState(kSettleState);
        rolling = false;
        return;
    }
    if (collected || locked)
        return;
    if (IsOnlineVersusCapsule())
    {
        // The capsule is not marked as collected yet, since the peer may refuse.
        StartCoroutine(OnlineCollectRoutine());
        return;
    }
    collected = true;
    PlayState(kOpenState);
    Grant(-1);
}

// Asks the peer before opening. The battle is paused for the wait, and as a paused battle counts
// as busy, Update passes on no second tap while the answer is pending.
ScriptRuntime::IEnumerator DropCapsule::OnlineCollectRoutine()
{
    Ref<BattleManager> battle = Battle();
    if (battle != nullptr)
        battle->Pause(false);
    Game::Online::OnlineConnectionManager* connection = Game::Online::OnlineConnectionManager::Instance();
    Ref<Game::Online::PendingNetAction> request =
        connection != nullptr ? connection->SendDropCollected(currentType, ActionManager::ProcessTickCount()) : nullptr;
    while (request != nullptr && request->pending)
        co_yield nullptr;
    // The battle resumes whatever the answer was, so a refusal cannot leave it paused.
    if (battle != nullptr)
        battle->Resume();
    // Unanswered or refused, the capsule stays closed and can be tapped again.
    if (request == nullptr || !request->accepted)
        co_return;
    collected = true;
    PlayState(kOpenState);
    // The reward is created with the seed from the answer, where an offline collection passes -1.
    Grant(request->seed);
}

// Hands out the reward for the settled type and takes the capsule out of play. The reward goes to
// the figure now on the first side, while the voice comes from the bound record, so a capsule that
// lost its record stays silent but still grants.
void DropCapsule::Grant(int32_t seed)
{
    Ref<BattleManager> battle = Battle();
    if (record != nullptr && record->Definition != nullptr)
        if (const auto* data = dynamic_cast<const FigureBattleData*>(record->Definition->BattleData.Get()); data != nullptr && data->voices != nullptr)
        {
            const Ref<Game::Core::RandomSoundSet>& voices = data->voices->rewardVoices();
            // The random number is drawn last, so a set without sounds uses up none. A chance of
            // 0.3 lets the voice play about three times in ten.
            if (voices != nullptr && voices->SoundNames() != nullptr && voices->SoundNames()->Count() > 0 && NuvroEngine::Random::value() < voices->Chance())
                if (Game::Core::ISoundPlayer* player = Game::Core::ISoundPlayer::Instance())
                {
                    Game::Core::SoundPlayRequest request;
                    request.name = System::String::Utf8Of(voices->PickRandom());
                    request.group = Game::Core::SoundGroup::VoiceGroup;
                    player->Play(request);
                }
        }
    DropReward::Create(currentType, battle != nullptr ? battle->FirstFigure() : nullptr, Ref<DropCapsule>(this), seed);
    Game::Missions::MissionServices::Current().ReportProgress(kDropMissionKey, 1);
    // Unlisted at once although the object itself stays for kReleaseDelay, which leaves time for
    // the opening to show. Existing() is used so that no spawner is created just for this.
    if (Ref<TokenSpawner> spawner = TokenSpawner::Existing())
        spawner->Unregister(gameObject());
    Game::Core::ObjectPool::ReleaseAfter(gameObject(), kReleaseDelay);
    if (battle != nullptr)
        battle->SetKeepTimeScale(true);
    RaiseCollected(record, currentType);
}

// Handlers on this capsule hear of it first, then those registered for the message type, who also
// learn the record and the type. The record can be null when the capsule was unbound.
void DropCapsule::RaiseCollected(Ref<FigureStats> figureRecord, int32_t type)
{
    m_Collected.Invoke();
    Ref<DropCollectedEvent> message = ScriptRuntime::New<DropCollectedEvent>();
    message->ctor(std::move(figureRecord), type);
    Game::Core::TypeKeyedRegistry::Instance()->TryInvoke(message);
}

// Update calls this on every busy frame, so the early return is what makes the animation and the
// event happen once per change. Unlock works the same way for free frames.
void DropCapsule::Lock()
{
    if (locked)
        return;
    locked = true;
    PlayState(kLockedState);
    RaiseLocked();
}

void DropCapsule::Unlock()
{
    if (!locked)
        return;
    locked = false;
    PlayState(kUnlockedState);
    RaiseUnlocked();
}

// Takes effect when the roulette next settles, not at once. A second call before that replaces the
// first type.
void DropCapsule::ForceNextResult(int32_t type)
{
    forceNext = true;
    forcedType = type;
}

// Takes the capsule away without a reward, either because the result was published or because
// nothing could be drawn. Unlike a collected capsule it is released without delay.
void DropCapsule::Despawn()
{
    Unbind();
    if (Ref<TokenSpawner> spawner = TokenSpawner::Existing())
        spawner->Unregister(gameObject());
    Game::Core::ObjectPool::Release(gameObject());
}

void DropCapsule::Update()
{
    Ref<NuvroEngine::Transform> own = transform();
    if (followTarget != nullptr)
    {
        // The share of the remaining way covered this frame. A rate of 5 at 0.02 s per frame would
        // give 0.1; the cap at 1 makes a very long frame end on the target and not beyond it.
        const float factor = NuvroEngine::Mathf::Min(NuvroEngine::Time::deltaTime() * kFollowRate, 1.0f);
        own->set_position(Vector3::Lerp(own->position(), followTarget->position() + followOffset, factor));
    }
    Ref<BattleManager> battle = Battle();
    if (battle != nullptr && battle->m_FirstCamera != nullptr && battle->m_FirstCamera->m_ViewCamera != nullptr)
        own->LookAt(battle->m_FirstCamera->m_ViewCamera->transform());
    // Placed after the movement, so an opened capsule still follows and faces the camera until it
    // is released, but no longer locks or takes taps.
    if (collected)
        return;
    if (!SideIsBusy())
    {
        // Unlocking comes before the tap, because Tap refuses to collect a locked capsule.
        Unlock();
        if (PointerTapsCapsule())
            Tap();
        return;
    }
    if (!IsOnlineVersusCapsule())
    {
        Lock();
        return;
    }
    // Online, a side that is busy while the connection waits on shared state does not lock the
    // capsule; it keeps the state it had.
    Game::Online::OnlineConnectionManager* connection = Game::Online::OnlineConnectionManager::Instance();
    if (connection == nullptr || !connection->SharedStateWaiting())
        Lock();
}

bool DropCapsule::PointerTapsCapsule()
{
    if (!NuvroEngine::Input::GetMouseButtonDown(0))
        return false;
    Ref<BattleManager> battle = Battle();
    if (battle == nullptr || battle->m_FirstCamera == nullptr || battle->m_FirstCamera->m_ViewCamera == nullptr)
        return false;
    // An expanded roster, or the item button while it does not allow progress, keeps the press
    // from reaching the capsule.
    if (battle->m_FirstRoster != nullptr && battle->m_FirstRoster->IsExpanded())
        return false;
    if (battle->m_HealItemButton != nullptr && !battle->m_HealItemButton->AllowsProgress())
        return false;
    NuvroEngine::RaycastHit hit{};
    const NuvroEngine::Ray ray = battle->m_FirstCamera->m_ViewCamera->ScreenPointToRay(NuvroEngine::Input::mousePosition());
    // The ray reports the nearest hit, so a collider in front of the capsule takes the tap.
    if (!NuvroEngine::Physics::Raycast(ray, hit))
        return false;
    // The collider sits on the capsule or on a part of it sized to what it draws.
    Ref<NuvroEngine::Collider> collider = hit.collider();
    return collider != nullptr && collider->transform()->IsChildOf(transform());
}

// A type outside the table, or a capsule without an icon object, leaves the display unchanged.
void DropCapsule::ShowIcon(int32_t type)
{
    if (typeIcon != nullptr && type >= 0 && type < DropDraw::kTypeCount)
        typeIcon->Sprite().SetSprite(kTypeIconNames[type]);
}

void DropCapsule::PlayState(const char* state)
{
    if (animator != nullptr)
        animator->Play(System::String::New(state));
}

void DropCapsule::PlaySound(const char* name, float volume)
{
    if (Game::Core::ISoundPlayer* player = Game::Core::ISoundPlayer::Instance())
    {
        Game::Core::SoundPlayRequest request;
        request.name = name;
        request.volume = volume;
        player->Play(request);
    }
}

void DropCapsule::SetLayer(const char* layer)
{
    const int32_t index = NuvroEngine::LayerMask::NameToLayer(System::String::New(layer));
    // An unknown layer name gives a negative index; the objects then keep the layer they have.
    if (index >= 0)
        SetLayerOfTree(transform(), index);
}
} // namespace Game::Battle

namespace
{
// The three events are not among the fields registered below, so their references are reported
// here by hand. Otherwise the collector would not see objects held only through a handler.
void TraverseDropCapsule(ScriptRuntime::Object* object, ScriptRuntime::ReferenceVisitor& visitor)
{
    auto* capsule = static_cast<Game::Battle::DropCapsule*>(object);
    capsule->m_Locked.VisitReferences(visitor);
    capsule->m_Unlocked.VisitReferences(visitor);
    capsule->m_Collected.VisitReferences(visitor);
}
} // namespace

// Registers the class, its fields and its methods with the script runtime by name. A member that
// is renamed or added has to be changed here too if the runtime is to find it.
NUVRO_SCRIPT_CLASS(Game::Battle::DropCapsule, NuvroEngine::NovaBehaviour, "Game.Battle.dll", "Game.Battle", "DropCapsule")
{
    using Game::Battle::DropCapsule;
    c.Traverse(&TraverseDropCapsule);
    c.Field("typeIcon", &DropCapsule::typeIcon);
    c.Field("followTarget", &DropCapsule::followTarget);
    c.Field("followOffset", &DropCapsule::followOffset);
    c.Field("animator", &DropCapsule::animator);
    c.Field("record", &DropCapsule::record);
    c.Field("watchedCamera", &DropCapsule::watchedCamera);
    c.Field("baseScale", &DropCapsule::baseScale);
    c.Field("rollTime", &DropCapsule::rollTime);
    c.Field("rolling", &DropCapsule::rolling);
    c.Field("collected", &DropCapsule::collected);
    c.Field("locked", &DropCapsule::locked);
    c.Field("currentType", &DropCapsule::currentType);
    c.Field("previousType", &DropCapsule::previousType);
    c.Field("forceNext", &DropCapsule::forceNext);
    c.Field("forcedType", &DropCapsule::forcedType);
    c.Field("battleManager", &DropCapsule::battleManager);
    c.Field("m_RollRoutine", &DropCapsule::m_RollRoutine);
    c.Field("m_SubscribedCamera", &DropCapsule::m_SubscribedCamera);
    c.Field("m_SubscribedBattle", &DropCapsule::m_SubscribedBattle);
    c.Method("ctor", &DropCapsule::ctor);
    c.Method("Awake", &DropCapsule::Awake);
    c.Method("OnEnable", &DropCapsule::OnEnable);
    c.Method("OnDisable", &DropCapsule::OnDisable);
    c.Method("OnDestroy", &DropCapsule::OnDestroy);
    c.Method("Update", &DropCapsule::Update);
    c.Method("Init", &DropCapsule::Init);
    c.Method("Tap", &DropCapsule::Tap);
    c.Method("Lock", &DropCapsule::Lock);
    c.Method("Unlock", &DropCapsule::Unlock);
    c.Method("RaiseLocked", &DropCapsule::RaiseLocked);
    c.Method("RaiseUnlocked", &DropCapsule::RaiseUnlocked);
    c.Method("ForceNextResult", &DropCapsule::ForceNextResult);
    c.Method("IsRolling", &DropCapsule::IsRolling);
    c.Method("IsLocked", &DropCapsule::IsLocked);
    c.Method("Grant", &DropCapsule::Grant);
    c.Method("RaiseCollected", &DropCapsule::RaiseCollected);
    c.Method("ResetState", &DropCapsule::ResetState);
    c.Method("Despawn", &DropCapsule::Despawn);
}
