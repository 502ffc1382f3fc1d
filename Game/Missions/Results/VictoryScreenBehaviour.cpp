/*
 * Carries a won battle from the shown screen to the next scene as a chain of event-driven steps.
 * Show collects the bench and reports the opponent and mission progress; animation events then
 * start ShowCards or arm readyForTap; a tap starts CollectCoins, which ends by starting Leave. The
 * steps share state through fields: ShowCards deals the benchFigures that Show filled, Leave
 * animates the card lists that ShowCards filled, and OnCoinArrived spends the coin shares that
 * CollectCoins set. Show must therefore run before the events arrive.
 */
#include "Game/Missions/Results/VictoryScreenBehaviour.h"

#include <algorithm>
#include <string>

#include "Game/Battle/BattleSetup.h"
#include "Game/Core/Services/ObjectPool.h"
#include "Game/Figures/PlayerData.h"
#include "Game/FrontEnd/SceneLoading/SceneLoader.h"
#include "Game/Missions/MissionServices.h"
#include "Game/Missions/Results/EffectSound.h"
#include "Game/Missions/Results/LevelUpDisplay.h"
#include "Game/Missions/Results/VictoryBattle.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/Input.h"
#include "ScriptApi/CoreModule/Transform.h"
#include "ScriptApi/CoreModule/YieldInstructions.h"

namespace Game::Missions
{
using Game::Figures::PlayerData;
using ScriptRuntime::Ref;

namespace
{
// Rounds amount * numerator / denominator up, for a denominator above 0. Integer division
// truncates toward zero, which is already the ceiling for a negative product, so only the other
// branch adds denominator - 1: 50 at 3/4 gives (150 + 3) / 4 = 38.
int32_t CeilingOf(int32_t amount, int32_t numerator, int32_t denominator)
{
    // Widened before multiplying, so that a large reward times the numerator does not overflow 32
    // bits.
    const int64_t product = static_cast<int64_t>(amount) * numerator;
    return static_cast<int32_t>(product >= 0 ? (product + denominator - 1) / denominator : product / denominator);
}
} // namespace

// Defeat is tested first, so a defeated figure gets half even when it took part. A reward of 50
// gives 25 when defeated, 50 for taking part and 38 otherwise.
int32_t VictoryScreenBehaviour::TeamXp(int32_t xpReward, bool defeated, bool tookPart)
{
    if (defeated)
        return CeilingOf(xpReward, 1, 2);
    return tookPart ? xpReward : CeilingOf(xpReward, 3, 4);
}

// A remainder rounds up: 50 gives 10 and 51 gives 11, while a defeated figure gets 0.
int32_t VictoryScreenBehaviour::BenchXp(int32_t xpReward, bool defeated)
{
    return defeated ? 0 : CeilingOf(xpReward, 1, 5);
}

// Starts half the row's width left of centre and steps right by the spacing: three cards at 100
// stand at -100, 0 and 100, and a single card at 0.
float VictoryScreenBehaviour::CardX(int32_t index, int32_t count, float spacing)
{
    return -spacing * static_cast<float>(count - 1) * 0.5f + spacing * static_cast<float>(index);
}

VictoryScreenBehaviour::CoinShares VictoryScreenBehaviour::SharesOf(int32_t coins, int32_t maximum)
{
    // Without particles every coin is credited at once, by one arrival.
    if (maximum <= 0)
        return CoinShares{coins, 0};
    // 120 coins over 50 particles give 2 each and 20 extra, so 20 arrivals of 3 and 30 of 2 make
    // 120. At or below the maximum the share is 1 and the extra must be 0: for 30 over 50 the
    // remainder is 30, which would credit a second coin on 30 arrivals.
    return CoinShares{std::max(1, coins / maximum), coins > maximum ? coins % maximum : 0};
}

void VictoryScreenBehaviour::ctor()
{
    teamSpacing = 100.0f;
    benchSpacing = 100.0f;
    cardDelay = 0.15f;
    outroDelay = 0.05f;
    // Show clears these lists without a null check, so they must exist before it runs.
    benchFigures = ScriptRuntime::New<FigureList>();
    teamCards = ScriptRuntime::New<CardList>();
    benchCards = ScriptRuntime::New<CardList>();
}

void VictoryScreenBehaviour::OnEnable()
{
    if (animatorHelper != nullptr)
        animatorHelper->add_SoundEvent(Game::Core::AnimatorHelper::SoundEventHandler(this, &VictoryScreenBehaviour::OnAnimationEvent));
}

// Builds the handler from the same object and method as OnEnable, to take off the one added there;
// the pairing keeps repeated enabling from piling up handlers.
void VictoryScreenBehaviour::OnDisable()
{
    if (animatorHelper != nullptr)
        animatorHelper->remove_SoundEvent(Game::Core::AnimatorHelper::SoundEventHandler(this, &VictoryScreenBehaviour::OnAnimationEvent));
}

int32_t VictoryScreenBehaviour::Kind() const
{
    // A screen shown without a set-up takes the home path, never a read of a missing set-up.
    return m_Setup != nullptr ? VictoryBattle::Current()->Kind() : VictoryBattle::kNoSetup;
}

// The reward text and the payout both ask here, so the two amounts share one source.
int32_t VictoryScreenBehaviour::CoinReward() const
{
    return VictoryBattle::Current()->CoinReward();
}

void VictoryScreenBehaviour::Show(Ref<ScriptRuntime::Object> playerData, Ref<ScriptRuntime::Object> setup, int32_t mode)
{
    // The references are moved on to the base, so the code below works from m_Mode and, through
    // Kind(), m_Setup instead of the parameters.
    VictoryScreen::Show(std::move(playerData), std::move(setup), mode);
    teamCards->Clear();
    benchCards->Clear();
    benchFigures->Clear();
    const Ref<PlayerData> player = PlayerData::Instance();
    // Null entries are dropped here, which lets ShowCards use the bench figures unchecked.
    for (const FigureRef& figure : *player->get_Figures().Get())
        if (figure != nullptr && !player->IsInTeam(figure))
            benchFigures->Add(figure);
    if (rewardText != nullptr)
        rewardText->Text().SetText(std::to_string(CoinReward()));
    // The scripted mode stops here with its prompts hidden, before the opponent or the mission
    // progress is recorded.
    if (m_Mode == kScriptedMode)
    {
        for (const Ref<NuvroEngine::GameObject>& prompt : {promptA, promptB})
            if (prompt != nullptr)
                prompt->SetActive(false);
        return;
    }
    const VictoryBattle* battle = VictoryBattle::Current();
    if (m_Mode != kNormalMode || Kind() == VictoryBattle::kNoSetup)
        return;
    if (const std::string opponent = battle->OpponentKey(); !opponent.empty())
        player->AddDefeatedOpponent(opponent);
    if (const std::string key = battle->ProgressKey(); !key.empty())
        MissionServices::Current().ReportProgress(key, 1);
}

// A cards event starts a new ShowCards, which records a session win and deals a full set of cards,
// so the animation must send it once per showing.
void VictoryScreenBehaviour::OnAnimationEvent(Ref<NuvroEngine::AnimationEvent> animationEvent)
{
    if (m_Mode == kScriptedMode || animationEvent == nullptr)
        return;
    const std::string name = System::String::Utf8Of(animationEvent->stringParameter());
    if (name == kTapReadyEvent)
        readyForTap = true;
    else if (name == kCardsEvent)
        StartCoroutine(ShowCards());
}

void VictoryScreenBehaviour::Update()
{
    if (readyForTap && NuvroEngine::Input::GetMouseButtonDown(0))
    {
        // Disarmed before the coroutine starts, so a further tap starts no second payout unless
        // the event arms it again.
        readyForTap = false;
        StartCoroutine(CollectCoins());
    }
}

// Returns null when the pool gives no card; ShowCards then leaves it out of its lists.
Ref<FigureXpCard> VictoryScreenBehaviour::PlaceCard(const char* path, const FigureRef& figure, int32_t xp, NuvroEngine::Vector3 place)
{
    Ref<FigureXpCard> card = Game::Core::ObjectPool::Spawn<FigureXpCard>(System::String::New(path), NuvroEngine::Vector3{0.0f, 0.0f, 0.0f}, false);
    if (card == nullptr)
        return nullptr;
    card->SetFigure(figure, xp);
    if (cardParent != nullptr)
        card->transform()->SetParent(cardParent, false);
    // Set after parenting, because a local position is relative to the parent.
    card->transform()->set_localPosition(place);
    card->gameObject()->SetActive(true);
    return card;
}

ScriptRuntime::IEnumerator VictoryScreenBehaviour::ShowCards()
{
    PlayEffectSound(kCardSound, kCardSoundDelay);
    VictoryBattle* battle = VictoryBattle::Current();
    const int32_t kind = Kind();
    // Recorded as the cards start and not on the tap, so a session win counts even if the coins
    // are never collected.
    if (Game::Battle::BattleSetup::IsSessionKind(kind))
        battle->RecordSessionWin(kind);
    // Without a set-up the cards are still dealt, with 0 XP.
    const bool rewarded = kind != VictoryBattle::kNoSetup;
    const int32_t xpReward = rewarded ? battle->XpReward() : 0;

    const Ref<PlayerData> player = PlayerData::Instance();
    const Ref<FigureList> team = player->get_Team();
    const int32_t teamCount = team != nullptr ? team->Count() : 0;
    for (int32_t i = 0; i < teamCount; ++i)
    {
        const FigureRef figure = (*team)[i];
        // A null slot is skipped without a delay but keeps its place, since CardX counts it: the
        // row shows a gap there.
        if (figure == nullptr)
            continue;
        const int32_t xp = rewarded ? TeamXp(xpReward, figure->IsDefeated(), battle->TookPart(*figure.Get())) : 0;
        if (Ref<FigureXpCard> card = PlaceCard(kTeamCardPath, figure, xp, NuvroEngine::Vector3{CardX(i, teamCount, teamSpacing), kTeamRow, 0.0f}); card != nullptr)
            teamCards->Add(card);
        // The pause deals the cards one at a time; it also runs when no card could be placed.
        co_yield ScriptRuntime::New<NuvroEngine::WaitForSeconds>(cardDelay);
    }
    const int32_t benchCount = benchFigures->Count();
    for (int32_t i = 0; i < benchCount; ++i)
    {
        const FigureRef figure = (*benchFigures)[i];
        const int32_t xp = rewarded ? BenchXp(xpReward, figure->IsDefeated()) : 0;
        if (Ref<FigureXpCard> card = PlaceCard(kBenchCardPath, figure, xp, NuvroEngine::Vector3{CardX(i, benchCount, benchSpacing), kBenchRow, kBenchDepth}); card != nullptr)
            benchCards->Add(card);
        co_yield ScriptRuntime::New<NuvroEngine::WaitForSeconds>(cardDelay);
    }
}

// Spends the extras first: with 2 per coin and 20 extra, the first 20 arrivals credit 3 and the
// later ones 2. Without a counter the amount goes straight to the player's currency.
void VictoryScreenBehaviour::OnCoinArrived()
{
    int32_t amount = coinsPerParticle;
    if (extraCoins > 0)
    {
        --extraCoins;
        ++amount;
    }
    if (coinCounter != nullptr)
        coinCounter->AddAmount(amount);
    else
        PlayerData::Instance()->AddCurrency(amount);
}

ScriptRuntime::IEnumerator VictoryScreenBehaviour::CollectCoins()
{
    VictoryBattle* battle = VictoryBattle::Current();
    // Fetched before a coin can arrive, since OnCoinArrived picks its target by it.
    coinCounter = battle->CoinCounter();
    PlayEffectSound(kCoinSound, kCoinSoundDelay);
    for (const Ref<NuvroEngine::GameObject>& prompt : {promptA, promptB})
        if (prompt != nullptr)
            prompt->SetActive(false);
    if (coinCounter != nullptr)
    {
        const Ref<NuvroEngine::Transform> counter = coinCounter->transform();
        counter->set_localPosition(counter->localPosition() + NuvroEngine::Vector3{0.0f, kCounterRise, 0.0f});
        coinCounter->Show(true, true);
    }
    const int32_t coins = CoinReward();
    const int32_t maximum = coinParticles != nullptr ? coinParticles->main().maxParticles() : 0;
    const CoinShares shares = SharesOf(coins, maximum);
    // Must be set before EmitCoins: the running battle's version calls the handler for its coins
    // inside that very call.
    coinsPerParticle = shares.perCoin;
    extraCoins = shares.extra;
    // SharesOf has put the whole reward into one share, so a single arrival pays it.
    if (maximum <= 0)
        OnCoinArrived();
    else
    {
        // One burst at time 0, its count held to 32767.
        Ref<ScriptRuntime::Array<NuvroEngine::ParticleBurst>> burst = ScriptRuntime::NewArray<NuvroEngine::ParticleBurst>(1);
        (*burst)[0].ctor(0.0f, std::min(coins, 0x7fff));
        coinParticles->emission().SetBursts(burst);
        coinParticles->gameObject()->SetActive(true);
        // The screen travels as a bare pointer that CoinArrived casts back, so it must outlive the
        // flight.
        battle->EmitCoins(coinParticles, &VictoryScreenBehaviour::CoinArrived, this);
        // Checked once a frame; with the running battle the count is 0 by now and no frame is
        // spent waiting.
        while (battle->CoinsInFlight() > 0)
            co_yield nullptr;
        battle->StopCoins();
        coinParticles->gameObject()->SetActive(false);
    }
    co_yield ScriptRuntime::New<NuvroEngine::WaitForSeconds>(kAfterCoinsSeconds);
    if (Ref<LevelUpDisplay> display = LevelUpDisplay::Current(); display != nullptr)
    {
        display->ShowNext();
        // The wait lasts as long as the display's object stays active, so it must be deactivated
        // before the screen can leave.
        while (display != nullptr && display->gameObject()->activeSelf())
            co_yield nullptr;
    }
    co_yield ScriptRuntime::New<NuvroEngine::WaitForSeconds>(kAfterLevelUpsSeconds);
    StartCoroutine(Leave());
}

ScriptRuntime::IEnumerator VictoryScreenBehaviour::Leave()
{
    const Ref<System::String> outro = System::String::New(kOutroState);
    if (outroAnimator != nullptr)
        outroAnimator->Play(outro, 0, 0.0f);
    // Team cards go first, then the bench's. The loop suspends while iterating, so neither list
    // may change until it is done.
    for (const Ref<CardList>& row : {teamCards, benchCards})
        for (const Ref<FigureXpCard>& card : *row.Get())
        {
            if (Ref<NuvroEngine::Animator> animator = card->GetComponent<NuvroEngine::Animator>(); animator != nullptr)
                animator->Play(outro, 0, 0.0f);
            co_yield ScriptRuntime::New<NuvroEngine::WaitForSeconds>(outroDelay);
        }
    co_yield ScriptRuntime::New<NuvroEngine::WaitForSeconds>(kMusicFadeSeconds);
    // Saved before the scene changes, once the coins and a session win have been added.
    PlayerData::Instance()->Save();
    Game::FrontEnd::SceneLoader::LoadScene(VictoryBattle::Current()->NextScene(Kind()), true);
}
} // namespace Game::Missions

NUVRO_SCRIPT_CLASS(Game::Missions::VictoryScreenBehaviour, Game::Missions::VictoryScreen, "Game.Missions.dll", "Game.Missions", "VictoryScreenBehaviour")
{
    using Game::Missions::VictoryScreenBehaviour;
    // Marks working state that the running screen fills in; the scene references, spacings and
    // delays are registered without it.
    constexpr uint32_t kRunTime = ScriptRuntime::kFieldPrivate | ScriptRuntime::kFieldNotSerialized;
    c.Field("promptA", &VictoryScreenBehaviour::promptA);
    c.Field("promptB", &VictoryScreenBehaviour::promptB);
    c.Field("rewardText", &VictoryScreenBehaviour::rewardText);
    c.Field("coinParticles", &VictoryScreenBehaviour::coinParticles);
    c.Field("outroAnimator", &VictoryScreenBehaviour::outroAnimator);
    c.Field("animatorHelper", &VictoryScreenBehaviour::animatorHelper);
    c.Field("cardParent", &VictoryScreenBehaviour::cardParent);
    c.Field("teamSpacing", &VictoryScreenBehaviour::teamSpacing);
    c.Field("benchSpacing", &VictoryScreenBehaviour::benchSpacing);
    c.Field("cardDelay", &VictoryScreenBehaviour::cardDelay);
    c.Field("outroDelay", &VictoryScreenBehaviour::outroDelay);
    c.Field("benchFigures", &VictoryScreenBehaviour::benchFigures, kRunTime);
    c.Field("teamCards", &VictoryScreenBehaviour::teamCards, kRunTime);
    c.Field("benchCards", &VictoryScreenBehaviour::benchCards, kRunTime);
    c.Field("readyForTap", &VictoryScreenBehaviour::readyForTap, kRunTime);
    c.Field("coinsPerParticle", &VictoryScreenBehaviour::coinsPerParticle, kRunTime);
    c.Field("extraCoins", &VictoryScreenBehaviour::extraCoins, kRunTime);
    c.Field("coinCounter", &VictoryScreenBehaviour::coinCounter, kRunTime);
    c.Method("ctor", &VictoryScreenBehaviour::ctor);
    c.Method("OnEnable", &VictoryScreenBehaviour::OnEnable);
    c.Method("OnDisable", &VictoryScreenBehaviour::OnDisable);
    c.Method("Update", &VictoryScreenBehaviour::Update);
    c.Method("Show", &VictoryScreenBehaviour::Show);
    c.Method("OnAnimationEvent", &VictoryScreenBehaviour::OnAnimationEvent);
    c.Method("OnCoinArrived", &VictoryScreenBehaviour::OnCoinArrived);
    c.Method("Clear", &VictoryScreenBehaviour::Clear);
    c.Method("ShowCards", &VictoryScreenBehaviour::ShowCards);
    c.Method("CollectCoins", &VictoryScreenBehaviour::CollectCoins);
    c.Method("Leave", &VictoryScreenBehaviour::Leave);
}
