// The reward pack screen: spawned once at its place with packs joining its queue and the
// counter following; the hold to open with an early release fading the charge sound; the
// deal's fan and timing; cards turned once each, known figures left to the reward pop-up;
// the content names by reward; the screen back in the pool at the end, and cards beyond
// the pack's contents left empty.

#include "Game/Missions/Rewards/RewardPackScreen.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Game/Core/Helpers/AnimatorHelper.h"
#include "Game/Core/Localization/TestLocalizationHost.h"
#include "Game/Core/Services/ObjectPool.h"
#include "Game/Figures/TestFigures.h"
#include "Game/Figures/TestNewFigureReveal.h"
#include "Game/Missions/Model/MissionScreenTestFixture.h"
#include "Game/Missions/Rewards/RewardPopupTestSupport.h"
#include "Game/Toolkits/Sprite2D/Sprite2DHost.h"
#include "Game/Toolkits/Tween/TweenHost.h"
#include "Platform/ScriptRuntime/FakeInternalCalls.h"
#include "Platform/Sprite2D/SpriteCollection.h"
#include "PlatformBindings/Core/MathBindings.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "ScriptApi/AnimationModule/Animation.h"
#include "ScriptApi/AnimationModule/TestAnimatorCalls.h"
#include "ScriptApi/AudioModule/TestAudioCalls.h"
#include "ScriptApi/CoreModule/GameObject.h"

namespace
{
using Game::Figures::PendingReward;
using Game::Missions::PackCard;
using Game::Missions::RewardPackScreen;
using NuvroEngine::Vector3;
using ScriptRuntime::Ref;

// Builds a currency reward for one card; type 0 is the main currency and 1 the second.
Ref<PendingReward> CardCurrency(int32_t type, int32_t amount)
{
    Ref<PendingReward> reward = ScriptRuntime::New<PendingReward>();
    reward->Kind = PendingReward::kCurrencyKind;
    reward->CurrencyType = type;
    reward->Amount = amount;
    return reward;
}

// Builds a figure reward at level 2. Whether it counts as known depends on the discoveries that
// SetUp registers.
Ref<PendingReward> CardFigure(int32_t id)
{
    Ref<PendingReward> reward = ScriptRuntime::New<PendingReward>();
    reward->Kind = PendingReward::kFigureKind;
    reward->Figure = ScriptRuntime::New<Game::Figures::FigureSaveData>();
    reward->Figure->DefinitionId = id;
    reward->Figure->Level = 2;
    return reward;
}

// Builds one screen by hand, places it in the pool and drives it frame by frame. Animator states
// do not advance by themselves here: a test sets them, and the screen's coroutines react on the
// next frame. Input comes from two flags, and card and button clicks are simulated directly on
// their UI items.
class RewardPackScreenTest : public Game::Missions::MissionScreenTestFixture
{
protected:
    void SetUp() override
    {
        SetUpScreenScripts();
        RegisterRandomInternalCalls();
        // Pool, screen and pop-up are held in statics, so whatever an earlier test left behind is
        // cleared before anything is built.
        Game::Core::ObjectPool::ResetStatics();
        RewardPackScreen::ClearInstance();
        Game::Missions::RewardPopup::ResetStatics();
        Sprite2DToolkit::Sprite2DHost::Install();
        Tweening::TweenHost::EnsureDriver();
        m_Animators = std::make_unique<NuvroEngine::TestAnimatorCalls>();
        m_Fakes = std::make_unique<ScriptRuntime::FakeInternalCalls>();
        // The audio fake registers its calls in m_Fakes, so m_Fakes has to exist first and go
        // last.
        m_Audio = std::make_unique<NuvroEngine::TestAudioCalls>(*m_Fakes);
        // The zero-time updates of the screen and its cards end up here and change nothing.
        m_Fakes->Add<void(ScriptRuntime::Object*, float)>("NuvroEngine.Animator::Update(System.Single)");
        // No content prefab is in the resources: the cards turn without one. The loads are
        // recorded, and a test may put a resource at a path.
        m_Fakes->Add<ScriptRuntime::Object*(ScriptRuntime::Object*, ScriptRuntime::Object*)>(
                   "NuvroEngine.Resources::Load",
                   [this](ScriptRuntime::Object* path, ScriptRuntime::Object*) -> ScriptRuntime::Object* {
                       // Each path asked for is noted, including the missing ones, so a test can
                       // count repeated loads.
                       const std::string name = System::String::Utf8Of(static_cast<System::String*>(path));
                       m_Loads.push_back(name);
                       const auto found = m_Resources.find(name);
                       return found != m_Resources.end() ? found->second.Get() : nullptr;
                   })
            .Static();
        // m_Pressing stands for the frame of the press and is cleared by Frame, while m_Held stays
        // until a test changes it.
        m_Fakes->Add<bool(int32_t)>("NuvroEngine.Input::GetMouseButtonDown(System.Int32)", [this](int32_t button) { return button == 0 && m_Pressing; }).Static();
        m_Fakes->Add<bool(int32_t)>("NuvroEngine.Input::GetMouseButton(System.Int32)", [this](int32_t button) { return button == 0 && m_Held; }).Static();

        m_Root = ScriptRuntime::New<NuvroEngine::GameObject>(System::String::New("RewardPackScreen"));
        // Kept inactive while the parts are put together, so the screen is not enabled half wired;
        // spawning it switches it on.
        m_Root->SetActive(false);
        m_Screen = m_Root->AddComponent<RewardPackScreen>();
        m_Screen->screenAnimator = AnimatorOn("screen look");
        m_Screen->packAnimator = AnimatorOn("pack");
        m_Screen->animationEvents = m_Screen->packAnimator->gameObject()->AddComponent<Game::Core::AnimatorHelper>();
        m_Screen->currencyCounter = Part("coins")->AddComponent<Game::Figures::CurrencyCounter>();
        m_Screen->counterLabel = Part("counter")->AddComponent<Sprite2DToolkit::TextMeshComponent>();
        m_Screen->continueButton = Part("continue")->AddComponent<Sprite2DToolkit::UIItemComponent>();
        m_Screen->normalLabelColour = NuvroEngine::Color{1.0f, 1.0f, 1.0f, 1.0f};
        m_Screen->specialLabelColour = NuvroEngine::Color{1.0f, 0.5f, 0.0f, 1.0f};
        // The source is allocated directly and then given an engine side, so that it passes the
        // screen's null checks.
        m_Screen->chargeSource = ScriptRuntime::Ref<NuvroEngine::AudioSource>(
            static_cast<NuvroEngine::AudioSource*>(ScriptRuntime::AllocateObject(ScriptRuntime::ClassOf<NuvroEngine::AudioSource>())));
        Scripting::ConnectScriptingWrapper(m_Screen->chargeSource.Get(), TransformOf(MakeGameObject("charge")));
        // Differs from the constructor's 1.0, so a test can tell that the volume comes from this
        // field.
        m_Screen->chargeVolume = 0.8f;
        m_Screen->cards = ScriptRuntime::NewArray<Ref<PackCard>>(3);
        // The slots lie at x 0, 100 and 200 with y 200, away from the row at y -50, so the two
        // stages of the deal can be told apart.
        m_Screen->cardSlots = ScriptRuntime::NewArray<Vector3>(3);
        for (int32_t i = 0; i < 3; ++i)
        {
            Ref<PackCard> card = Part(("card" + std::to_string(i)).c_str())->AddComponent<PackCard>();
            card->button = card->gameObject()->AddComponent<Sprite2DToolkit::UIItemComponent>();
            (*m_Screen->cards)[i] = card;
            (*m_Screen->cardSlots)[i] = Vector3{100.0f * static_cast<float>(i), 200.0f, 0.0f};
        }
        // The pool already holds this object under the prefab's name, so a spawn hands out m_Root,
        // and the tests can look at its parts.
        Game::Core::ObjectPool::Instance()->m_Pools.push_back(Game::Core::ObjectPool::Pool{"RewardPackScreen", m_Root, {m_Root}});
        // Called by hand now that the parts are in place, so the pack, the button and the cards
        // start hidden.
        m_Screen->Awake();
        m_Popup = std::make_unique<Game::Missions::RewardPopupStage>(MakeGameObject("popup card"));

        // Two figures exist, but only 5 is registered as discovered below. Card 5 therefore takes
        // the path for known figures and card 6 the one for new figures.
        Ref<Game::Figures::FigureDefinition> known = m_Figures.RollingDefinition(5, 5, 2);
        Ref<Game::Figures::FigureDefinition> unknown = m_Figures.RollingDefinition(6, 5, 2);
        m_Sources.figures = {known, unknown};
        for (const Ref<Game::Figures::FigureDefinition>& definition : m_Sources.figures)
            definition->Name = System::String::New("figure" + std::to_string(definition->Id));
        m_Data->RegisterDiscovery(5);
    }
    void TearDown() override
    {
        // Must come first, because the running coroutines still need the fakes, the pop-up and the
        // screen.
        Drain();
        m_Popup.reset();
        Tweening::TweenHost::Reset();
        m_Screen = nullptr;
        NuvroEngine::Object::DestroyImmediate(m_Root.Get());
        m_Root = nullptr;
        if (Ref<Game::Core::ObjectPool> pool = Game::Core::ObjectPool::Instance(); pool != nullptr)
            NuvroEngine::Object::DestroyImmediate(pool->gameObject().Get());
        Game::Core::ObjectPool::ResetStatics();
        RewardPackScreen::ClearInstance();
        Game::Missions::RewardPopup::ResetStatics();
        m_Resources.clear();
        m_Sources.figures.clear();
        m_Figures.Clear();
        DestroyCreatedGameObjects();
        // Reset before m_Fakes, which it was built on.
        m_Audio.reset();
        m_Fakes.reset();
        m_Animators.reset();
        Sprite2DToolkit::Sprite2DHost::Reset();
        PlayerDataTestFixture::TearDown();
    }

    // Plays every open pack to its end, so no sequence of the screen is left running when
    // its objects go: intro and press states run out, cards are turned, continue pressed.
    void Drain()
    {
        // At a time of 1.0 both animators count as finished. That ends the hold, and later the
        // closing state too, without any further change.
        m_Animators->SetCurrent(m_Screen->screenAnimator.Get(), RewardPackScreen::kScreenIdleState, 1.0f);
        m_Animators->SetCurrent(m_Screen->packAnimator.Get(), RewardPackScreen::kPackPressState, 1.0f);
        // Holding is enough here: with the press state already over, the pack opens without a new
        // press.
        m_Held = true;
        // The limit of 1200 frames, 20 seconds at 60 frames a second, keeps a stuck screen from
        // hanging the test run; the check at the end then reports it.
        for (int32_t frame = 0; frame < 1200 && RewardPackScreen::Instance() != nullptr; ++frame)
        {
            // A card still on its way has no handler yet, so tapping it has no effect and it is
            // tried again on the next frame.
            for (int32_t i = 0; i < m_Screen->cards->Length(); ++i)
                if (Card(i)->gameObject()->activeSelf() && Card(i)->get_Reward().Get() != nullptr && !Card(i)->get_IsRevealed())
                    Tap(i);
            if (m_Screen->continueButton->gameObject()->activeSelf())
                m_Screen->continueButton->Item().SimulateClick();
            Frame();
        }
        m_Held = false;
        EXPECT_EQ(nullptr, RewardPackScreen::Instance().Get()) << "the screen played out";
    }
    // Gives each animator its own game object, which lets the pack be hidden without hiding the
    // screen.
    Ref<NuvroEngine::Animator> AnimatorOn(const char* name)
    {
        Ref<NuvroEngine::Animator> animator(static_cast<NuvroEngine::Animator*>(ScriptRuntime::AllocateObject(ScriptRuntime::ClassOf<NuvroEngine::Animator>())));
        Scripting::ConnectScriptingWrapper(animator.Get(), TransformOf(MakeGameObject(name)));
        return animator;
    }
    void Frame(double seconds = 1.0 / 60.0)
    {
        m_Loop.Frame(seconds);
        // The press lasts for one frame, as a real one does; otherwise the press branch would run
        // again and again.
        m_Pressing = false;
    }
    void FramesFor(double seconds)
    {
        // Runs whole frames until the time is covered, so it may run slightly longer than asked,
        // never shorter.
        for (double t = 0.0; t < seconds; t += 1.0 / 60.0)
            Frame();
    }
    std::string Counter() const { return m_Screen->counterLabel->Text().Text(); }
    std::vector<std::string> PackPlays() { return PlaysOf(m_Screen->packAnimator); }
    // Gives the names of the states played on this animator, oldest first, counted from the start
    // of the test.
    std::vector<std::string> PlaysOf(const Ref<NuvroEngine::Animator>& animator)
    {
        std::vector<std::string> names;
        for (const NuvroEngine::TestAnimatorCalls::PlayCall& call : m_Animators->Of(animator.Get()).plays)
            names.push_back(call.stateName);
        return names;
    }
    // The intro ends; the pack is pressed and held until its press state has run out.
    void OpenPack()
    {
        // The idle state ends the wait for the intro, and the two frames bring the pack to the
        // point where it checks the button.
        m_Animators->SetCurrent(m_Screen->screenAnimator.Get(), RewardPackScreen::kScreenIdleState, 0.0f);
        Frame();
        Frame();
        // At 0.2 the press animation is still running, so this frame takes the press and does not
        // open the pack.
        m_Animators->SetCurrent(m_Screen->packAnimator.Get(), RewardPackScreen::kPackPressState, 0.2f);
        m_Pressing = m_Held = true;
        Frame();
        // Now the animation has run out while the button is still held, which opens the pack on
        // the next frame.
        m_Animators->SetCurrent(m_Screen->packAnimator.Get(), RewardPackScreen::kPackPressState, 1.0f);
        Frame();
        m_Held = false;
    }
    // The last of three cards settles about 1.45 s after the opening, so 1.6 s leaves a few frames
    // in which the click handlers are attached.
    void DealAndSettle() { FramesFor(1.6); }
    Ref<PackCard> Card(int32_t i) const { return (*m_Screen->cards)[i]; }
    // Clicks the card's UI item itself, so the two mouse flags play no part.
    void Tap(int32_t i) { Card(i)->button->Item().SimulateClick(); }
    void FinishPack()
    {
        // One frame lets the screen notice that the last card is turned and show the button. The
        // 0.3 s after the click cover the 0.2 s that the cards take to leave.
        Frame();
        m_Screen->continueButton->Item().SimulateClick();
        FramesFor(0.3);
    }
    Ref<PendingReward> Pack(std::vector<Ref<PendingReward>> contents, int32_t type = 0) const { return RewardPackScreen::MakePack(type, contents); }

    std::unique_ptr<NuvroEngine::TestAnimatorCalls> m_Animators;
    std::unique_ptr<ScriptRuntime::FakeInternalCalls> m_Fakes;
    std::unique_ptr<NuvroEngine::TestAudioCalls> m_Audio;
    std::vector<std::string> m_Loads;
    std::map<std::string, Ref<ScriptRuntime::Object>> m_Resources;
    bool m_Pressing = false;
    bool m_Held = false;
    Ref<RewardPackScreen> m_Screen;
    std::unique_ptr<Game::Missions::RewardPopupStage> m_Popup;
};

// Checks both sides of each limit: the second currency changes name between 4 and 5, and the main
// one at 1000, 2000 and 3000.
TEST_F(RewardPackScreenTest, TheContentNameFollowsTheRewardsKindCurrencyAndAmount)
{
    struct Case
    {
        Ref<PendingReward> reward;
        const char* name;
    };
    Ref<PendingReward> variant = ScriptRuntime::New<PendingReward>();
    variant->Kind = PendingReward::kFigureItemKind;
    Ref<PendingReward> item = ScriptRuntime::New<PendingReward>();
    // A kind that has no content of its own; like a null reward it must give an empty name.
    item->Kind = 1;
    const Case cases[] = {
        {variant, "VariantContent"},      {CardFigure(5), "FigureContent"},           {CardCurrency(1, 5), "SecondCurrencyLarge"},
        {CardCurrency(1, 4), "SecondCurrencySmall"}, {CardCurrency(0, 999), "MainCurrency1"}, {CardCurrency(0, 1000), "MainCurrency2"},
        {CardCurrency(0, 1999), "MainCurrency2"}, {CardCurrency(0, 2000), "MainCurrency3"}, {CardCurrency(0, 2999), "MainCurrency3"},
        {CardCurrency(0, 3000), "MainCurrency4"}, {item, ""},                         {nullptr, ""},
    };
    for (const Case& test : cases)
        EXPECT_EQ(test.name, PackCard::ContentName(test.reward.Get()));
}

// The pack's own animation hides it through its animator's event relay while the screen is
// out, other events leave it; the screen's currency counter follows the player data from
// the screen's start.
TEST_F(RewardPackScreenTest, ThePacksHiddenEventHidesItAndTheCurrencyCounterFollowsThePlayer)
{
    // Added before the screen is shown, so the counter has to pick up an existing balance when it
    // is bound.
    m_Data->AddCurrency(120);
    RewardPackScreen::ShowPack(Pack({CardCurrency(0, 10)}));
    m_Animators->SetCurrent(m_Screen->screenAnimator.Get(), RewardPackScreen::kScreenIdleState, 0.0f);
    Frame();
    Frame();
    const Ref<NuvroEngine::GameObject> pack = m_Screen->packAnimator->gameObject();
    ASSERT_TRUE(pack->activeSelf()) << "the pack shows once the intro is over";
    EXPECT_EQ(m_Data->get_Coins(), m_Screen->currencyCounter->Balance());
    EXPECT_GE(m_Screen->currencyCounter->Balance(), 120);

    // Sends the event through the relay on the pack's object, the same way the screen's handler
    // gets it.
    const auto fire = [this](const char* name) {
        Ref<NuvroEngine::AnimationEvent> fired = ScriptRuntime::New<NuvroEngine::AnimationEvent>();
        fired->set_stringParameter(System::String::New(name));
        m_Screen->animationEvents->ForwardEvent(fired);
    };
    // An event with another name must leave the pack visible.
    fire("PackShine");
    EXPECT_TRUE(pack->activeSelf());
    fire(RewardPackScreen::kPackHiddenEvent);
    EXPECT_FALSE(pack->activeSelf());
}

// The pack textures come from the resources for the platform's suffix on first use and
// are kept; a missing one is looked for again on the next use.
TEST_F(RewardPackScreenTest, PackTexturesAreKeptOnceFoundAndLookedForAgainWhileMissing)
{
    const std::string special = RewardPackScreen::kSpecialPackTexturePath + Sprite2D::PlatformSuffix();
    const std::string normal = RewardPackScreen::kNormalPackTexturePath + Sprite2D::PlatformSuffix();
    Ref<ScriptRuntime::Object> texture(ScriptRuntime::AllocateObject(ScriptRuntime::ClassOf<NuvroEngine::Texture2D>()));
    // A live object (one with its engine side), as a loaded texture is.
    Scripting::ConnectScriptingWrapper(texture.Get(), TransformOf(MakeGameObject("texture")));
    m_Resources[special] = texture;
    // Forgets loads made while the fixture was set up, so the list below holds just those of the
    // four calls.
    m_Loads.clear();
    EXPECT_EQ(texture.Get(), m_Screen->SpecialPackTexture().Get());
    EXPECT_EQ(texture.Get(), m_Screen->SpecialPackTexture().Get());
    EXPECT_EQ(nullptr, m_Screen->NormalPackTexture().Get());
    EXPECT_EQ(nullptr, m_Screen->NormalPackTexture().Get());
    // The special texture was found and is loaded once for two calls, while the missing normal one
    // is asked for twice.
    EXPECT_EQ((std::vector<std::string>{special, normal, normal}), m_Loads);
}

TEST_F(RewardPackScreenTest, PacksJoinTheOneScreensQueueAndTheCounterFollows)
{
    LogCapture log;
    Ref<RewardPackScreen::RewardList> packs = ScriptRuntime::New<RewardPackScreen::RewardList>();
    packs->Add(Pack({CardCurrency(0, 10), CardCurrency(0, 20), CardCurrency(0, 30)}));
    // A plain currency between two packs, which the queue must leave out without losing the pack
    // behind it.
    packs->Add(CardCurrency(0, 5));
    packs->Add(Pack({CardCurrency(1, 1), CardCurrency(1, 2), CardCurrency(1, 3)}, 1));
    RewardPackScreen::ShowPacks(packs);
    ASSERT_EQ(m_Screen.Get(), RewardPackScreen::Instance().Get());
    EXPECT_EQ((Vector3{4000.0f, 0.0f, 0.0f}), m_Root->transform()->position());
    // Both packs are still in the queue, as the intro has not ended and none has been taken out.
    EXPECT_EQ(2, m_Screen->pendingPacks->Count()) << "the non-pack is dropped";
    // Rejected while a screen is open: it is logged, and the total stays at two, as the counter
    // shows below.
    RewardPackScreen::ShowPack(CardCurrency(0, 5));
    EXPECT_EQ(1, log.Count(RewardPackScreen::kNotAPackWhileOpenText));

    OpenPack();
    EXPECT_EQ("1/2", Counter());
    const int32_t coins = m_Data->get_Coins();
    DealAndSettle();
    // Tapped out of order, so the sum of 10, 20 and 30 shows that each card pays its own reward
    // whatever the order.
    for (int32_t i : {2, 0, 1})
        Tap(i);
    EXPECT_EQ(coins + 60, m_Data->get_Coins()) << "each card's reward as it turns";
    FinishPack();
    OpenPack();
    EXPECT_EQ("2/2", Counter());
    // Added while the second pack is open. The counter goes from 2/2 to 2/3 at once, since joining
    // the queue redraws it.
    RewardPackScreen::ShowPack(Pack({CardCurrency(0, 1), CardCurrency(0, 1), CardCurrency(0, 1)}));
    EXPECT_EQ("2/3", Counter());
    EXPECT_EQ(1, log.Count(RewardPackScreen::kOpenedText));
    DealAndSettle();
    for (int32_t i : {0, 1, 2})
        Tap(i);
    FinishPack();
    OpenPack();
    EXPECT_EQ("3/3", Counter());
    DealAndSettle();
    for (int32_t i : {1, 2, 0})
        Tap(i);
    FinishPack();
    // The closing state is reported as finished, so the screen stops waiting and returns to the
    // pool.
    m_Animators->SetCurrent(m_Screen->screenAnimator.Get(), RewardPackScreen::kScreenCloseState, 1.0f);
    Frame();
    Frame();
    EXPECT_EQ(nullptr, RewardPackScreen::Instance().Get()) << "back in the pool";
    EXPECT_FALSE(m_Root->activeSelf());

    // With no screen open a wrong item gets the other message, and no screen is spawned for it.
    RewardPackScreen::ShowPack(CardCurrency(0, 5));
    EXPECT_EQ(1, log.Count(RewardPackScreen::kNotAPackText));
    EXPECT_EQ(nullptr, RewardPackScreen::Instance().Get());
}

TEST_F(RewardPackScreenTest, AnEarlyReleaseGoesBackToIdleAndFadesTheChargeSound)
{
    // The pack is already idle, so the frames without the button have no reason to play the idle
    // state again.
    m_Animators->SetCurrent(m_Screen->packAnimator.Get(), RewardPackScreen::kPackIdleState, 0.0f);
    RewardPackScreen::ShowPack(Pack({CardCurrency(0, 10), CardCurrency(0, 20), CardCurrency(0, 30)}));
    m_Animators->SetCurrent(m_Screen->screenAnimator.Get(), RewardPackScreen::kScreenIdleState, 0.0f);
    Frame();
    Frame();
    EXPECT_TRUE(PackPlays().empty()) << "idle until pressed";
    m_Pressing = m_Held = true;
    Frame();
    EXPECT_EQ((std::vector<std::string>{RewardPackScreen::kPackPressState}), PackPlays());
    NuvroEngine::TestAudioCalls::SourceState& charge = m_Audio->Of(m_Screen->chargeSource.Get());
    EXPECT_TRUE(charge.playing);
    EXPECT_FLOAT_EQ(0.8f, charge.volume);

    // Let go at 0.4, before the press animation is over, so the pack must not open.
    m_Animators->SetCurrent(m_Screen->packAnimator.Get(), RewardPackScreen::kPackPressState, 0.4f);
    m_Held = false;
    Frame();
    EXPECT_EQ((std::vector<std::string>{RewardPackScreen::kPackPressState, RewardPackScreen::kPackIdleAgainState}), PackPlays());
    // The fake does not follow Play, so the new state is set by hand; otherwise the screen would
    // go back to idle again on every frame.
    m_Animators->SetCurrent(m_Screen->packAnimator.Get(), RewardPackScreen::kPackIdleAgainState, 0.0f);
    // One third of the 0.15 s fade, so the volume lies between its start and zero and the source
    // still plays.
    Frame(0.05);
    EXPECT_GT(charge.volume, 0.0f) << "fading";
    EXPECT_LT(charge.volume, 0.8f) << "fading";
    EXPECT_TRUE(charge.playing);
    // More than the 0.1 s that is left, so the fade completes and its callback stops the source.
    FramesFor(0.15);
    EXPECT_FLOAT_EQ(0.0f, charge.volume);
    EXPECT_FALSE(charge.playing) << "stopped at the end of the fade";
    EXPECT_EQ(2u, PackPlays().size()) << "idle stays idle";

    // The second press has to restore the volume that the fade took to zero, as well as start the
    // source again.
    m_Pressing = m_Held = true;
    Frame();
    EXPECT_EQ(3u, PackPlays().size());
    EXPECT_EQ(RewardPackScreen::kPackPressState, PackPlays().back()) << "a second press starts again";
    EXPECT_TRUE(charge.playing);
    EXPECT_FLOAT_EQ(0.8f, charge.volume);
    EXPECT_FALSE(Card(0)->gameObject()->activeSelf()) << "nothing dealt yet";
}

TEST_F(RewardPackScreenTest, TheCardsFanOutEveryTwelfthOfASecondThenMoveToTheirSlots)
{
    RewardPackScreen::ShowPack(Pack({CardCurrency(0, 10), CardCurrency(0, 20), CardCurrency(0, 30)}));
    OpenPack();
    EXPECT_EQ(PackCard::kOpenState, PackPlays().back());
    std::vector<bool> shown;
    for (int32_t i = 0; i < 3; ++i)
        shown.push_back(Card(i)->gameObject()->activeSelf());
    // The first card is dealt in the same frame in which the pack opens; the others wait for their
    // intervals.
    EXPECT_EQ((std::vector<bool>{true, false, false}), shown) << "the first card at once";
    EXPECT_EQ((Vector3{0.0f, -50.0f, 587.5f}), Card(0)->transform()->localPosition());
    // About 0.1 s in, which is after the second card's start at 0.083 s and before the third's at
    // 0.167 s.
    FramesFor(1.0 / 12.0 + 1.0 / 60.0);
    EXPECT_TRUE(Card(1)->gameObject()->activeSelf());
    EXPECT_FALSE(Card(2)->gameObject()->activeSelf());
    // At about 0.55 s the third card has finished its fan at 0.45 s, and the first still pauses
    // until 1.1 s, so the whole row stands still.
    FramesFor(0.45);
    for (int32_t i = 0; i < 3; ++i)
    {
        const Vector3 at = Card(i)->transform()->localPosition();
        // The row is centred, so the cards stand at x -50, 0 and 50.
        EXPECT_NEAR(-50.0f + 50.0f * static_cast<float>(i), at.x, 0.01f) << i;
        EXPECT_NEAR(-50.0f, at.y, 0.01f) << i;
    }
    DealAndSettle();
    for (int32_t i = 0; i < 3; ++i)
        EXPECT_EQ(((*m_Screen->cardSlots)[i]), Card(i)->transform()->localPosition()) << i;
}

TEST_F(RewardPackScreenTest, ACardTurnsOnceAndAKnownFigureIsLeftToTheRewardPopup)
{
    Game::Figures::TestNewFigureReveal reveal;
    // One card for each path: a known figure, a new figure and a currency.
    RewardPackScreen::ShowPack(Pack({CardFigure(5), CardFigure(6), CardCurrency(1, 3)}));
    OpenPack();
    DealAndSettle();
    const int32_t second = m_Data->get_SecondCurrency();
    Tap(2);
    // The first tap removed the handler, so the currency rises by 3 and not by 6.
    Tap(2);
    EXPECT_EQ(second + 3, m_Data->get_SecondCurrency()) << "a second tap does nothing";
    EXPECT_TRUE(Card(2)->get_IsRevealed());
    EXPECT_FALSE(Card(0)->get_IsRevealed());

    // Counts the player's figures of one definition, passing over figures that have none.
    auto owned = [this](int32_t id) {
        int32_t count = 0;
        for (const Ref<Game::Figures::FigureInstance>& figure : *m_Data->get_Figures().Get())
            count += figure->Definition.Get() != nullptr && figure->Definition->Id == id ? 1 : 0;
        return count;
    };
    // The new figure is shown by the reveal and granted at once, without waiting for a frame.
    Tap(1);
    EXPECT_EQ(1, owned(6)) << "a new figure is granted here";
    EXPECT_EQ((std::vector<int32_t>{6}), reveal.shownFigureIds);
    Tap(0);
    EXPECT_EQ(m_Popup->popup.Get(), Game::Missions::RewardPopup::Instance().Get()) << "the known figure goes to the pop-up";
    // The pop-up needs a frame before its card shows, and the figure is granted with it.
    Frame();
    EXPECT_EQ("figure figure5", m_Popup->Card());
    EXPECT_EQ(1, owned(5)) << "granted by the pop-up as its card shows";
    m_Popup->Continue(*m_Animators, [this] { Frame(); });
    FinishPack();
    // Counted again after the pop-up and the pack are done, to show that neither figure was given
    // a second time.
    EXPECT_EQ(1, owned(5));
    EXPECT_EQ(1, owned(6));
    // Cards must come back hidden and without a reward, because the next pack takes a leftover
    // reward for one of its own.
    for (int32_t i = 0; i < 3; ++i)
    {
        EXPECT_FALSE(Card(i)->gameObject()->activeSelf()) << i;
        EXPECT_EQ(nullptr, Card(i)->get_Reward().Get()) << i;
    }
}

TEST_F(RewardPackScreenTest, CardsBeyondThePacksContentsStayEmpty)
{
    // Two rewards for three cards, so the last card gets no reward and no click handler.
    RewardPackScreen::ShowPack(Pack({CardCurrency(0, 10), CardCurrency(0, 20)}));
    OpenPack();
    DealAndSettle();
    EXPECT_FALSE(Card(2)->gameObject()->activeSelf());
    const int32_t coins = m_Data->get_Coins();
    Tap(0);
    Tap(1);
    // A tap on the empty card pays nothing, which leaves 10 and 20 as the whole gain.
    Tap(2);
    EXPECT_EQ(coins + 30, m_Data->get_Coins());
    // The frame in which the screen sees that no filled card is left to turn.
    Frame();
    EXPECT_TRUE(m_Screen->continueButton->gameObject()->activeSelf()) << "the two dealt cards complete the pack";
}
} // namespace
