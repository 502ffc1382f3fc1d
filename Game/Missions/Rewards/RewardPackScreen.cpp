/*
 * Runs the opening of reward packs as a chain of coroutines over one shared queue. The static
 * entry points either hand packs to the registered screen or spawn one, register it and open it.
 * Opening fills pendingPacks and starts WaitForIntro, which leads to RunQueue, which plays
 * RevealPack to its end for one pack at a time. RevealPack starts a DealCard for each filled card
 * and waits on movingCards, which those coroutines empty, and then waits until clicks have turned
 * the filled cards. Rewards are paid out in OnCardClicked, so the coroutines themselves change no
 * player data.
 */
#include "Game/Missions/Rewards/RewardPackScreen.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "Game/Core/Helpers/AnimatorHelper.h"
#include "Game/Core/Services/ObjectPool.h"
#include "Game/Core/Services/SoundPlayerInterface.h"
#include "Game/Figures/FigureFactory.h"
#include "Game/Figures/NewFigureReveal.h"
#include "Game/Figures/PlayerData.h"
#include "Game/Figures/PlayerDataSources.h"
#include "Game/Missions/Rewards/RewardPopup.h"
#include "Game/Toolkits/Sprite2D/ClickWait.h"
#include "Game/Toolkits/Tween/TweenFades.h"
#include "Game/Toolkits/Tween/TweenHost.h"
#include "Game/Toolkits/Tween/TweenShortcuts.h"
#include "Platform/ScriptRuntime/RunObject.h"
#include "Platform/Sprite2D/SpriteCollection.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/Debug.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/Input.h"
#include "ScriptApi/CoreModule/Random.h"
#include "ScriptApi/CoreModule/Resources.h"
#include "ScriptApi/CoreModule/Transform.h"
#include "ScriptApi/CoreModule/YieldInstructions.h"

namespace Game::Missions
{
using Game::Core::AnimatorHelper;
using Game::Figures::PendingReward;
using Game::Figures::PlayerData;
using ScriptRuntime::Ref;

namespace
{
// The one registered screen. ShowPack and ShowPacks set it before opening, and OnDisable clears it
// when the screen leaves.
ScriptRuntime::RunObject<RewardPackScreen> s_PackScreen;

// A null item counts as no pack, so callers can pass on what they were given without a check of
// their own.
bool IsPack(const Ref<PendingReward>& item)
{
    return item.Get() != nullptr && item->Kind == PendingReward::kNoticeKind;
}

// The colour as a label stores it: each channel rounded to a byte.
Sprite2D::Color LabelColour(NuvroEngine::Color colour)
{
    // Values outside 0 to 1 are clamped first. A channel of 0.5 gives 127.5, rounds to 128 and
    // comes back as about 0.502.
    auto toByte = [](float channel) { return std::round(std::clamp(channel, 0.0f, 1.0f) * 255.0f) / 255.0f; };
    return Sprite2D::Color{toByte(colour.r), toByte(colour.g), toByte(colour.b), toByte(colour.a)};
}

bool IsIn(const Ref<NuvroEngine::Animator>& animator, const char* state)
{
    return AnimatorHelper::IsInState(animator, System::String::New(state));
}
} // namespace

Ref<RewardPackScreen> RewardPackScreen::Instance()
{
    return Ref<RewardPackScreen>(s_PackScreen.Get());
}

void RewardPackScreen::ClearInstance()
{
    s_PackScreen.Clear();
}

// With a screen open the pack joins its queue. Otherwise the kind is checked before the spawn, so
// a wrong item never brings up a screen. If the spawn yields nothing the item is dropped and not
// granted.
void RewardPackScreen::ShowPack(RewardRef item)
{
    if (Ref<RewardPackScreen> open = Instance(); open != nullptr)
    {
        NuvroEngine::Debug::Log(System::String::New(IsPack(item) ? kOpenedText : kNotAPackWhileOpenText));
        if (IsPack(item))
            open->EnqueuePack(std::move(item));
        return;
    }
    if (!IsPack(item))
    {
        NuvroEngine::Debug::Log(System::String::New(kNotAPackText));
        return;
    }
    Ref<RewardPackScreen> screen = Game::Core::ObjectPool::Spawn<RewardPackScreen>(System::String::New(kPrefabPath), kSpawnPosition);
    if (screen == nullptr)
        return;
    // Registered before Open, so from here on further packs find this screen instead of spawning a
    // second one.
    s_PackScreen.Set(screen);
    screen->Open(std::move(item));
}

// Unlike ShowPack this spawns without looking at the items. A null list, or one with no pack in
// it, gives a screen that plays its intro, finds the queue empty and closes.
void RewardPackScreen::ShowPacks(Ref<RewardList> items)
{
    if (Ref<RewardPackScreen> open = Instance(); open != nullptr)
    {
        open->EnqueuePacks(std::move(items));
        return;
    }
    Ref<RewardPackScreen> screen = Game::Core::ObjectPool::Spawn<RewardPackScreen>(System::String::New(kPrefabPath), kSpawnPosition);
    if (screen == nullptr)
        return;
    s_PackScreen.Set(screen);
    screen->OpenMany(std::move(items));
}

// Pays out one reward according to its kind. A null item gives nothing. PlayerData is changed at
// once, so calling this twice for one reward pays it twice.
void RewardPackScreen::Grant(RewardRef item)
{
    if (item.Get() == nullptr)
        return;
    Ref<PlayerData> player = PlayerData::Instance();
    switch (item->Kind)
    {
        case PendingReward::kFigureItemKind:
            // A figure's item: acquired, and one more credit of it.
            player->AddItemCredit(item->ItemId);
            break;
        case PendingReward::kFigureKind:
        {
            // A record without figure data falls back to id -1 and level 1.
            const int32_t figureId = item->Figure.Get() != nullptr ? item->Figure->DefinitionId : -1;
            const int32_t level = item->Figure.Get() != nullptr ? item->Figure->Level : 1;
            player->RegisterDiscovery(figureId);
            // The definition is needed to build the figure; without one no figure is made and the
            // team stays as it was.
            Ref<Game::Figures::FigureDefinition> definition = Game::Figures::PlayerDataSources::Current().GetFigure(figureId);
            if (definition.Get() == nullptr)
                break;
            player->AddFigureFromRecord(Game::Figures::FigureFactory::CreateFigure(definition, -1, figureId, level));
            // The figure just added is taken to be the last in the list, and that one joins the
            // team. This relies on new figures being appended at the end.
            const auto& figures = player->get_Figures();
            if (figures->Count() > 0)
                player->AddToTeam((*figures)[figures->Count() - 1]);
            break;
        }
        case PendingReward::kCurrencyKind:
            // Type 0 is the main currency, and any other value goes to the second one.
            if (item->CurrencyType != 0)
                player->AddSecondCurrency(item->Amount);
            else
                player->AddCurrency(item->Amount);
            break;
        default: break;
    }
}

// The order of the contents is kept, because RevealPack gives child i to card i. Contents beyond
// the number of cards on the screen are not dealt, and so not granted.
RewardPackScreen::RewardRef RewardPackScreen::MakePack(int32_t packType, const std::vector<RewardRef>& contents)
{
    Ref<PendingReward> pack = ScriptRuntime::New<PendingReward>();
    pack->Kind = PendingReward::kNoticeKind;
    pack->SubKind = packType;
    pack->Children = ScriptRuntime::NewArray<RewardRef>(static_cast<int32_t>(contents.size()));
    for (size_t i = 0; i < contents.size(); ++i)
        (*pack->Children)[static_cast<int32_t>(i)] = contents[i];
    return pack;
}

RewardPackScreen::RewardRef RewardPackScreen::RollPack(int32_t packType)
{
    // The same test on the pack's type later picks its texture and the colour of the counter.
    const bool special = packType == 1;
    auto currency = [](int32_t type, int32_t amount) {
        Ref<PendingReward> reward = ScriptRuntime::New<PendingReward>();
        reward->Kind = PendingReward::kCurrencyKind;
        reward->CurrencyType = type;
        reward->Amount = amount;
        return reward;
    };
    // Main currency in steps of 50: 100-500 in a normal pack, 1000-3000 in a special one.
    const int32_t coinSteps = special ? NuvroEngine::Random::Range(20, 61) : NuvroEngine::Random::Range(2, 11);
    // The upper bound of the integer range is exclusive, so this gives 5 to 10 in a special pack
    // and 1 to 4 in a normal one.
    const int32_t gems = special ? NuvroEngine::Random::Range(5, 11) : NuvroEngine::Random::Range(1, 5);
    // The fallback repeats the coin amount already rolled: with 4 steps and no item, two of the
    // three cards hold 200 each.
    RewardRef item = PendingReward::RandomFigureItem(special, 0.0f, 0.0f);
    if (item.Get() == nullptr)
        item = currency(0, 50 * coinSteps);
    return MakePack(packType, {currency(0, 50 * coinSteps), currency(1, gems), item});
}

// Sets the values that hold until serialized ones replace them.
void RewardPackScreen::ctor()
{
    cardSpacing = 50.0f;
    chargeVolume = 1.0f;
    appearVolume = 1.0f;
    knownFigureVolume = 1.0f;
    newFigureVolume = 1.0f;
    // Both lists are registered as not serialized, so they have to be created here; the queue and
    // the deal use them without a null check.
    pendingPacks = ScriptRuntime::New<RewardList>();
    movingCards = ScriptRuntime::New<CardList>();
}

// Hides the pack, the button and the cards, which RevealPack and DealCard switch on again when
// their turn comes. Parts that are not wired up are skipped.
void RewardPackScreen::Awake()
{
    if (packAnimator != nullptr)
        packAnimator->gameObject()->SetActive(false);
    if (continueButton != nullptr)
        continueButton->gameObject()->SetActive(false);
    if (cards.Get() != nullptr)
        for (const Ref<PackCard>& card : *cards.Get())
            if (card != nullptr)
                card->gameObject()->SetActive(false);
}

void RewardPackScreen::OnEnable()
{
    if (animationEvents != nullptr)
        animationEvents->add_SoundEvent(AnimatorHelper::SoundEventHandler(this, &RewardPackScreen::OnAnimationEvent));
}

void RewardPackScreen::Start()
{
    if (currencyCounter != nullptr)
        currencyCounter->Bind(PlayerData::Instance());
}

// Undoes OnEnable, so a pooled screen that is enabled again does not end up with its handler
// attached twice. The registration is cleared only if it is this screen's own.
void RewardPackScreen::OnDisable()
{
    if (animationEvents != nullptr)
        animationEvents->remove_SoundEvent(AnimatorHelper::SoundEventHandler(this, &RewardPackScreen::OnAnimationEvent));
    // Back in the pool: a later pack spawns a fresh screen.
    if (s_PackScreen.Get() == this)
        ClearInstance();
}

// Shows the current pack over the packs accepted since opening, such as 2/3. The second number is
// not how many still wait.
void RewardPackScreen::ShowCounter()
{
    if (counterLabel != nullptr)
        counterLabel->Text().SetText(std::to_string(currentIndex) + kCounterSeparator + std::to_string(totalCount));
}

void RewardPackScreen::ColourCounter(const RewardRef& pack)
{
    if (counterLabel != nullptr && pack.Get() != nullptr)
        counterLabel->Text().SetColor(LabelColour(pack->SubKind == 1 ? specialLabelColour : normalLabelColour));
}

// Does nothing when there is no sound player or the name is null or empty, so a sound field may be
// left unset.
void RewardPackScreen::PlaySound(const Ref<System::String>& name, float volume, bool force)
{
    Game::Core::ISoundPlayer* sounds = Game::Core::ISoundPlayer::Instance();
    if (sounds == nullptr || name.Get() == nullptr || name->Length() == 0)
        return;
    Game::Core::SoundPlayRequest request;
    request.name = name->ToUtf8();
    request.volume = volume;
    request.ignoreInterval = force;
    sounds->Play(request);
}

void RewardPackScreen::Open(RewardRef item)
{
    // Both numbers start over because a pooled screen keeps its old ones. This must come before
    // the enqueue, which raises totalCount and draws the counter.
    currentIndex = 1;
    totalCount = 0;
    EnqueuePack(std::move(item));
    // Colours the counter for the first pack already during the intro; RevealPack does it again
    // for each pack.
    if (pendingPacks->Count() > 0)
        ColourCounter((*pendingPacks)[0]);
    StartCoroutine(WaitForIntro());
}

void RewardPackScreen::OpenMany(Ref<RewardList> items)
{
    currentIndex = 1;
    totalCount = 0;
    EnqueuePacks(std::move(items));
    if (pendingPacks->Count() > 0)
        ColourCounter((*pendingPacks)[0]);
    StartCoroutine(WaitForIntro());
}

// The one way into the queue, which keeps totalCount in step with the packs accepted. Other kinds
// are dropped silently here.
void RewardPackScreen::EnqueuePack(RewardRef item)
{
    if (!IsPack(item))
        return;
    pendingPacks->Add(std::move(item));
    ++totalCount;
    ShowCounter();
}

// Filters item by item, so a mixed list loses its other rewards and keeps its packs in order.
void RewardPackScreen::EnqueuePacks(Ref<RewardList> items)
{
    if (items.Get() == nullptr)
        return;
    for (const RewardRef& item : *items.Get())
        EnqueuePack(item);
}

// Switches off just the pack's object. The coroutines run on the screen, so the deal goes on, and
// RevealPack switches the pack on again for the next round.
void RewardPackScreen::OnAnimationEvent(Ref<NuvroEngine::AnimationEvent> animationEvent)
{
    if (packAnimator != nullptr && animationEvent != nullptr && System::String::Utf8Of(animationEvent->stringParameter()) == kPackHiddenEvent)
        packAnimator->gameObject()->SetActive(false);
}

namespace
{
// The cache is the caller's member, passed by reference and filled here. A failed load leaves it
// null, which is why the next call tries again.
Ref<NuvroEngine::Texture2D> LoadPackTexture(Ref<NuvroEngine::Texture2D>& cache, const char* path)
{
    if (cache == nullptr)
        cache = NuvroEngine::Resources::Load<NuvroEngine::Texture2D>(System::String::New(path + Sprite2D::PlatformSuffix()));
    return cache;
}
} // namespace

Ref<NuvroEngine::Texture2D> RewardPackScreen::NormalPackTexture()
{
    return LoadPackTexture(normalPackTexture, kNormalPackTexturePath);
}

Ref<NuvroEngine::Texture2D> RewardPackScreen::SpecialPackTexture()
{
    return LoadPackTexture(specialPackTexture, kSpecialPackTexturePath);
}

// Sets the texture anew for every pack, since the previous one may have been of the other type and
// the materials are reused.
void RewardPackScreen::ShowPackTexture(const RewardRef& pack)
{
    if (packMaterials.Get() == nullptr || pack.Get() == nullptr)
        return;
    const Ref<NuvroEngine::Texture2D> texture = pack->SubKind == 1 ? SpecialPackTexture() : NormalPackTexture();
    for (const Ref<NuvroEngine::Material>& material : *packMaterials.Get())
        if (material != nullptr)
            material->set_mainTexture(texture.Get());
}

// Checks once a frame until the intro has reached its idle state. A screen without an animator
// goes straight to the queue.
ScriptRuntime::IEnumerator RewardPackScreen::WaitForIntro()
{
    while (screenAnimator != nullptr && !IsIn(screenAnimator, kScreenIdleState))
        co_yield nullptr;
    StartCoroutine(RunQueue());
}

// Waits for each RevealPack to finish before taking the next pack, so two packs never share the
// cards. The queue's length is read again on each round, so packs added during a reveal are opened
// too.
ScriptRuntime::IEnumerator RewardPackScreen::RunQueue()
{
    while (pendingPacks->Count() > 0)
    {
        RewardRef pack = (*pendingPacks)[0];
        // Taken out before the reveal, so pendingPacks holds just the packs still waiting.
        pendingPacks->RemoveAt(0);
        co_yield StartCoroutine(RevealPack(pack));
        // Raised after the reveal; the new number appears when the next RevealPack draws the
        // counter.
        ++currentIndex;
    }
    if (screenAnimator != nullptr)
    {
        screenAnimator->Play(System::String::New(kScreenCloseState), 0, 0.0f);
        // A step of zero time makes the animator take up the closing state now, so that the loop
        // below asks about that state and not the one before it.
        screenAnimator->Update(0.0f);
        while (AnimatorHelper::IsPlaying(screenAnimator))
            co_yield nullptr;
    }
    // Releasing disables the screen, and OnDisable then clears the registration.
    Game::Core::ObjectPool::Release(gameObject());
}

// Takes one pack through five stages: hold to open, deal, turn the cards, continue, and leave. It
// returns only after the cards are released, so the next pack finds them free.
ScriptRuntime::IEnumerator RewardPackScreen::RevealPack(RewardRef pack)
{
    ShowCounter();
    ColourCounter(pack);
    ShowPackTexture(pack);
    if (packAnimator != nullptr)
    {
        packAnimator->gameObject()->SetActive(true);
        packAnimator->Update(0.0f);
    }
    PlaySound(appearSound, appearVolume, false);
    bool charging = false;
    const int32_t cardCount = cards.Get() != nullptr ? cards->Length() : 0;
    float x = 0.0f;
    for (;;)
    {
        // Each frame takes one of three branches: just pressed, not held, or held with the press
        // animation over. The press itself uses up a frame, so a new press cannot open the pack in
        // that same frame.
        if (NuvroEngine::Input::GetMouseButtonDown(0))
        {
            if (packAnimator != nullptr)
                packAnimator->Play(System::String::New(kPackPressState), 0, 0.0f);
            if (chargeSource != nullptr)
            {
                // A fade from an earlier release may still be running. Left alone it would pull
                // the volume down again and stop the source when it completes.
                Tweening::TweenHost::KillTarget(Ref<ScriptRuntime::Object>(chargeSource.Get()), false);
                chargeSource->set_volume(chargeVolume);
                chargeSource->Play();
                charging = true;
            }
        }
        else if (!NuvroEngine::Input::GetMouseButton(0))
        {
            // Released early: back to idle, the charge sound fading out.
            if (packAnimator != nullptr && !IsIn(packAnimator, kPackIdleState) && !IsIn(packAnimator, kPackIdleAgainState))
                packAnimator->Play(System::String::New(kPackIdleAgainState), 0, 0.0f);
            // This branch runs on every frame without the button, so the flag makes sure that one
            // press leads to one fade.
            if (charging)
            {
                Ref<NuvroEngine::AudioSource> source = chargeSource;
                // The source is stopped only once it is silent, and the callback holds the source
                // itself rather than the screen.
                Tweening::Fade(source, 0.0f, kChargeFade)->OnComplete([source] { source->Stop(); });
                charging = false;
            }
        }
        else if (packAnimator == nullptr || !AnimatorHelper::IsPlaying(packAnimator))
        {
            // Held to the end of the press animation, so the pack opens. The charge sound is left
            // to play on.
            if (packAnimator != nullptr)
                packAnimator->Play(System::String::New(PackCard::kOpenState), 0, 0.0f);
            movingCards->Clear();
            // Centres the row around zero: three cards at a spacing of 50 start at -50 and stand
            // at -50, 0 and 50.
            x = cardSpacing * static_cast<float>(cardCount - 1) * -0.5f;
            break;
        }
        co_yield nullptr;
    }

    const int32_t contentCount = pack->Children.Get() != nullptr ? pack->Children->Length() : 0;
    const int32_t slotCount = cardSlots.Get() != nullptr ? cardSlots->Length() : 0;
    for (int32_t i = 0; i < cardCount; ++i)
    {
        Ref<PackCard> card = (*cards)[i];
        // A card beyond the pack's contents (or its slots) stays empty.
        if (card != nullptr && i < contentCount && i < slotCount)
        {
            // Added before its coroutine starts, because DealCard reports back by removing the
            // card and the wait below counts what is left.
            movingCards->Add(card);
            StartCoroutine(DealCard(card, (*pack->Children)[i], NuvroEngine::Vector3{x, kDealOrigin.y, kDealOrigin.z}, (*cardSlots)[i]));
        }
        // The step and the pause also happen for a skipped card, so position and timing depend on
        // the index alone.
        x += cardSpacing;
        co_yield ScriptRuntime::New<NuvroEngine::WaitForSeconds>(kDealInterval);
    }
    // Clicks are attached only after this wait, so a card cannot be turned while it is moving.
    // With three cards the last starts at 0.167 s and needs 1.283 s, about 1.45 s in all.
    while (movingCards->Count() > 0)
        co_yield nullptr;

    // A value of -1 means that no handler is attached. The list is rebuilt for each pack and has
    // one entry per card.
    m_ClickHandlers.assign(static_cast<size_t>(cardCount), -1);
    const Ref<RewardPackScreen> self(this);
    for (int32_t i = 0; i < cardCount; ++i)
    {
        Ref<PackCard> card = (*cards)[i];
        // A card without a reward gets no handler, so clicking it does nothing.
        if (card != nullptr && card->button != nullptr && card->get_Reward().Get() != nullptr)
            m_ClickHandlers[static_cast<size_t>(i)] = card->button->Item().OnClick.Add([self, i] { self->OnCardClicked(i); });
    }
    co_yield nullptr;
    // Cards without a reward do not count. Two rewards on three cards are done after two turns,
    // and an empty pack goes straight on to the button.
    auto anyHidden = [this, cardCount] {
        for (int32_t i = 0; i < cardCount; ++i)
        {
            const Ref<PackCard>& card = (*cards)[i];
            if (card != nullptr && card->get_Reward().Get() != nullptr && !card->get_IsRevealed())
                return true;
        }
        return false;
    };
    while (anyHidden())
        co_yield nullptr;

    if (continueButton != nullptr)
    {
        continueButton->gameObject()->SetActive(true);
        co_yield ScriptRuntime::New<Sprite2DToolkit::ClickWait>(continueButton);
        continueButton->gameObject()->SetActive(false);
    }
    for (int32_t i = 0; i < cardCount; ++i)
        if (const Ref<PackCard>& card = (*cards)[i]; card != nullptr && card->animator != nullptr)
            card->animator->Play(System::String::New(PackCard::kLeaveState), 0, 0.0f);
    // Gives the leave animation its time before the cards are released.
    co_yield ScriptRuntime::New<NuvroEngine::WaitForSeconds>(kLeaveDuration);
    // Release also empties the card's reward. Without that, a following pack with fewer rewards
    // would find the old ones, and the checks above would count those cards.
    for (int32_t i = 0; i < cardCount; ++i)
        if (const Ref<PackCard>& card = (*cards)[i]; card != nullptr)
            card->Release();
}

// Moves one card from the common origin to its place in the row, pauses, and moves it on to its
// slot. The first move is sideways only, as y and z are those of the origin.
ScriptRuntime::IEnumerator RewardPackScreen::DealCard(Ref<PackCard> card, RewardRef item, NuvroEngine::Vector3 from, NuvroEngine::Vector3 to)
{
    card->set_Reward(item);
    // Placed before it is switched on, so it does not show for a moment where the last pack left
    // it.
    card->transform()->set_localPosition(kDealOrigin);
    card->gameObject()->SetActive(true);
    if (card->animator != nullptr)
        card->animator->Update(0.0f);
    auto fan = Tweening::LocalMove(card->transform(), from, kFanOutDuration);
    fan->SetEase(Tween::Ease::kOutSine);
    co_yield Tweening::WaitForTweenCompletion::For(fan);
    co_yield ScriptRuntime::New<NuvroEngine::WaitForSeconds>(kFanPause);
    auto settle = Tweening::LocalMove(card->transform(), to, kToSlotDuration);
    settle->SetEase(Tween::Ease::kInSine);
    co_yield Tweening::WaitForTweenCompletion::For(settle);
    // Tells RevealPack that this card has arrived; the clicks wait until the list is empty.
    movingCards->Remove(card);
}

// Turns one card and pays out its reward. The handler is removed first, so a second click cannot
// pay again.
void RewardPackScreen::OnCardClicked(int32_t cardIndex)
{
    if (cards.Get() == nullptr || cardIndex < 0 || cardIndex >= cards->Length())
        return;
    Ref<PackCard> card = (*cards)[cardIndex];
    if (card == nullptr)
        return;
    // Each card reacts once.
    if (static_cast<size_t>(cardIndex) < m_ClickHandlers.size() && m_ClickHandlers[static_cast<size_t>(cardIndex)] >= 0 && card->button != nullptr)
        card->button->Item().OnClick.Remove(m_ClickHandlers[static_cast<size_t>(cardIndex)]);
    // Marks the handler as gone, so its number is not used for another removal.
    if (static_cast<size_t>(cardIndex) < m_ClickHandlers.size())
        m_ClickHandlers[static_cast<size_t>(cardIndex)] = -1;
    card->Reveal();
    RewardRef reward = card->get_Reward();
    if (reward.Get() == nullptr)
        return;
    if (reward->Kind == PendingReward::kFigureKind)
    {
        const int32_t figureId = reward->Figure.Get() != nullptr ? reward->Figure->DefinitionId : -1;
        // Asked before Grant, which registers the discovery. If a pack holds the same new figure
        // twice, the first card is new and the second already known.
        if (PlayerData::Instance()->IsDiscovered(figureId))
        {
            // The pop-up shows the known figure's card and hands it out.
            PlaySound(knownFigureSound, knownFigureVolume, false);
            // Returns without calling Grant, since the pop-up hands the figure out and a second
            // call would give it twice.
            RewardPopup::ShowReward(reward);
            return;
        }
        PlaySound(newFigureSound, newFigureVolume, false);
        if (Game::Figures::NewFigureReveal* reveal = Game::Figures::NewFigureReveal::Instance())
            reveal->Show(reward);
        // The figure is granted whether or not a reveal was there to show it.
        Grant(reward);
        return;
    }
    if (reward->Kind == PendingReward::kFigureItemKind)
        RewardPopup::ShowReward(reward);
    Grant(reward);
}
} // namespace Game::Missions

// Makes the fields and methods known to the script runtime under these names. A name must keep
// matching what scripts and saved data use, even if the C++ member is renamed.
NUVRO_SCRIPT_CLASS(Game::Missions::RewardPackScreen, NuvroEngine::NovaBehaviour, "Game.Missions.dll", "Game.Missions", "RewardPackScreen")
{
    using Game::Missions::RewardPackScreen;
    c.Field("screenAnimator", &RewardPackScreen::screenAnimator);
    c.Field("packAnimator", &RewardPackScreen::packAnimator);
    c.Field("animationEvents", &RewardPackScreen::animationEvents);
    c.Field("currencyCounter", &RewardPackScreen::currencyCounter);
    c.Field("packMaterials", &RewardPackScreen::packMaterials);
    c.Field("counterLabel", &RewardPackScreen::counterLabel);
    c.Field("continueButton", &RewardPackScreen::continueButton);
    c.Field("cards", &RewardPackScreen::cards);
    c.Field("cardSpacing", &RewardPackScreen::cardSpacing);
    c.Field("cardSlots", &RewardPackScreen::cardSlots);
    c.Field("normalLabelColour", &RewardPackScreen::normalLabelColour);
    c.Field("specialLabelColour", &RewardPackScreen::specialLabelColour);
    c.Field("chargeSource", &RewardPackScreen::chargeSource);
    c.Field("chargeVolume", &RewardPackScreen::chargeVolume);
    c.Field("appearSound", &RewardPackScreen::appearSound);
    c.Field("appearVolume", &RewardPackScreen::appearVolume);
    c.Field("knownFigureSound", &RewardPackScreen::knownFigureSound);
    c.Field("knownFigureVolume", &RewardPackScreen::knownFigureVolume);
    c.Field("newFigureSound", &RewardPackScreen::newFigureSound);
    c.Field("newFigureVolume", &RewardPackScreen::newFigureVolume);
    // These fields hold the state of a running screen, so they are kept out of serialization.
    c.Field("pendingPacks", &RewardPackScreen::pendingPacks, ScriptRuntime::kFieldPrivate | ScriptRuntime::kFieldNotSerialized);
    c.Field("currentIndex", &RewardPackScreen::currentIndex, ScriptRuntime::kFieldPrivate | ScriptRuntime::kFieldNotSerialized);
    c.Field("totalCount", &RewardPackScreen::totalCount, ScriptRuntime::kFieldPrivate | ScriptRuntime::kFieldNotSerialized);
    c.Field("movingCards", &RewardPackScreen::movingCards, ScriptRuntime::kFieldPrivate | ScriptRuntime::kFieldNotSerialized);
    c.Field("normalPackTexture", &RewardPackScreen::normalPackTexture, ScriptRuntime::kFieldPrivate | ScriptRuntime::kFieldNotSerialized);
    c.Field("specialPackTexture", &RewardPackScreen::specialPackTexture, ScriptRuntime::kFieldPrivate | ScriptRuntime::kFieldNotSerialized);
    c.Method("ctor", &RewardPackScreen::ctor);
    c.Method("Awake", &RewardPackScreen::Awake);
    c.Method("OnEnable", &RewardPackScreen::OnEnable);
    c.Method("Start", &RewardPackScreen::Start);
    c.Method("OnDisable", &RewardPackScreen::OnDisable);
    c.Method("get_Instance", &RewardPackScreen::get_Instance);
    c.Method("ShowPack", &RewardPackScreen::ShowPack);
    c.Method("ShowPacks", &RewardPackScreen::ShowPacks);
    c.Method("Grant", &RewardPackScreen::Grant);
    c.Method("ClearInstance", &RewardPackScreen::ClearInstance);
    c.Method("OnAnimationEvent", &RewardPackScreen::OnAnimationEvent);
    c.Method("get_NormalPackTexture", &RewardPackScreen::NormalPackTexture);
    c.Method("get_SpecialPackTexture", &RewardPackScreen::SpecialPackTexture);
}
