/*
 * Drives a tower screen through whole visits in fixed time steps and lets a test read back what it
 * did. SetUp clears the shared statics, fills the recording doubles and the pools, and leaves the
 * screen built but inactive. Open names the tower and activates the screen, and from then on Frame
 * is the single step of time: FramesUntil, Frames, Touch and PlayVisit are all built on it. Run
 * and screen state live in statics, so they are reset on both sides of a test, while Reload keeps
 * the run's to play a second visit.
 */
#pragma once
// Test support: the tower screen on the real player loop with its scene parts built in
// code (the buttons, the scroller and its content, the banners, the fade), the marker and
// floor widgets pooled from templates, a recording link over a team of three, and towers
// made floor by floor. Animators answer through the animator call fakes as one-shot clips:
// a state played runs from its start (or the time given) to its end in kClipSeconds and
// is then left for an idle state. The pointer's button goes down for one frame on Touch.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Game/Core/Localization/TestLocalizationHost.h"
#include "Game/Core/Services/ObjectPool.h"
#include "Game/Core/Services/RecordingSoundPlayer.h"
#include "Game/Core/Services/TestResourceTable.h"
#include "Game/Core/Ui/GameCamera.h"
#include "Game/Toolkits/Sprite2D/SpriteCollectionAsset.h"
#include "Game/Toolkits/Sprite2D/TestSpriteCollectionSource.h"
#include "Game/Toolkits/Tween/TweenHost.h"
#include "Game/Tower/Screen/TestTowerScreenLink.h"
#include "Game/Tower/Screen/TowerScreen.h"
#include "Game/Tower/TestTowerGameLink.h"
#include "Game/Tower/TowerRun.h"
#include "Game/Tower/TowerScreenEntry.h"
#include "Platform/ScriptRuntime/FakeInternalCalls.h"
#include "PlatformBindings/Core/MathBindings.h"
#include "Runtime/Animation/Animator/AnimatorTestClasses.h"
#include "Runtime/Nova/ScriptableObjectCreation.h"
#include "Runtime/ScriptBindings/ScriptLoopTestFixture.h"
#include "ScriptApi/AnimationModule/TestAnimatorCalls.h"
#include "ScriptApi/CoreModule/FakeEngineObjects.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/Random.h"
#include "ScriptApi/RichText/RecordingRichText.h"

namespace Game::Tower
{
using ScriptRuntime::Ref;

// Two lists own what a test creates: m_Made the root objects and m_Towers the tower assets, and
// TearDown destroys both. Objects made through Made and towers made through MakeTower therefore
// need no clean-up in a derived fixture.
class TowerScreenTest : public ScriptLoopTest
{
protected:
    using GameObjectRef = ScriptRuntime::Ref<NuvroEngine::GameObject>;
    using Screen = Game::Tower::Screen::TowerScreen;
    // Together with kFrame this sets the pace of the clips: 0.05 / 0.5 is a tenth of a clip per
    // frame, so a clip started at 0 needs ten frames to reach its end.
    static constexpr float kClipSeconds = 0.5f;
    static constexpr float kFrame = 0.05f;
    static constexpr int32_t kOpponent = 7;
    // Marks an animator whose clip is over. DriveClips does not advance this state, so a state the
    // screen plays must not share the name.
    static constexpr const char* kIdle = "Idle";

    void RegisterMoreTestClasses() override
    {
        ScriptLoopTest::RegisterMoreTestClasses();
        RegisterAnimatorTestClasses();
    }
    // The image list is filled before the base set-up, and whatever creates engine objects comes
    // after it. The pools get their templates before any test can activate the screen, which takes
    // its marker and floor widgets from them.
    void SetUp() override
    {
        m_MoreImages.push_back("Game.Toolkits.dll");
        m_MoreImages.push_back("Game.Core.dll");
        m_MoreImages.push_back("Game.Tower.dll");
        m_MoreImages.push_back("NuvroEngine.AnimationModule.dll");
        ScriptLoopTest::SetUp();
        RegisterScriptableObjectInternalCalls();
        ResetAll();
        m_Animators = std::make_unique<NuvroEngine::TestAnimatorCalls>();
        // The fake reads m_Down at the moment of the call, so Touch can press the button for one
        // frame without registering anything again. Buttons other than 0 are reported as up.
        m_Fakes.Add<bool(int32_t)>("NuvroEngine.Input::GetMouseButtonDown(System.Int32)", [this](int32_t button) { return button == 0 && m_Down; })
            .Static();
        Game::Core::TestResourceTable::Install();
        m_Texts.AddTable("EN", "Common", "<texts><entry key='tower_reward_heal_team'>Team heal</entry><entry key='summit_name'>Summit</entry></texts>");
        m_Texts.Install();
        RegisterRandomInternalCalls();
        // A fixed seed makes the random draws repeat from run to run, so a test that passes
        // through one gives the same result each time.
        NuvroEngine::Random::InitState(244);

        m_Collections.Add("Portraits/Rivals", {"rival"});
        m_GameLink.m_Portraits[kOpponent] = {"Portraits/Rivals", "rival"};
        // Positional fields: an empty name key, the plain name, the portrait, no alternative
        // portrait, profile id 54 and the text. With the key empty, a battle against this opponent
        // shows the plain name.
        m_Link.m_Opponents[kOpponent] = {"", "Rival", "rival", "", 54, "rival text"};
        m_Link.m_Team = {{50, 100, {}, 0}, {0, 100, {}, 0}, {80, 100, {}, 0}};
        m_Link.m_Popup = Made("popup");
        m_Link.m_Popup->SetActive(false);
        m_Link.m_Reveal.m_Main = NuvroEngine::NewFakeEngineObject<NuvroEngine::Animator>();
        m_Link.m_Reveal.m_Second = NuvroEngine::NewFakeEngineObject<NuvroEngine::Animator>();
        m_Link.m_Reveal.m_Third = NuvroEngine::NewFakeEngineObject<NuvroEngine::Animator>();

        Ref<Game::Core::ObjectPool> pool = Game::Core::ObjectPool::Instance();
        pool->CreatePool(MarkerTemplate(), 1);
        // Six floor widgets are more than the tallest tower of the layout tests needs, which has
        // five floors.
        pool->CreatePool(FloorTemplate(), 6);
        BuildScreen();
    }
    // Lets go of the references first, then stops the tweens, so that none is left to move an
    // object destroyed below. The animator calls are dropped only after the animators themselves
    // are gone, and the base fixture is torn down last.
    void TearDown() override
    {
        m_Screen = nullptr;
        m_Link.m_Popup = m_Link.m_DialoguePlayer = nullptr;
        m_Link.m_Invite = nullptr;
        m_Link.m_Reveal.m_Main = m_Link.m_Reveal.m_Second = m_Link.m_Reveal.m_Third = nullptr;
        Tweening::TweenHost::Reset();
        // The pool's object does not come from Made, so it joins the list here and is destroyed
        // with the rest.
        if (Ref<Game::Core::ObjectPool> pool = Game::Core::ObjectPool::Instance(); pool != nullptr)
            m_Made.push_back(pool->gameObject());
        // Reload destroys a screen early but leaves its root in this list. The implicit conversion
        // is false for an object already destroyed, which keeps it from being destroyed twice.
        for (const GameObjectRef& made : m_Made)
            if (NuvroEngine::Object::op_Implicit(made.Get()))
                NuvroEngine::Object::DestroyImmediate(made.Get());
        m_Made.clear();
        // Towers are assets without a game object to go down with, so they are destroyed one by
        // one, the sprite collection ahead of the tower that refers to it. The true argument
        // allows an asset to be destroyed.
        for (Ref<TowerDefinition>& tower : m_Towers)
        {
            if (tower->Sprites != nullptr)
                NuvroEngine::Object::DestroyImmediate(tower->Sprites.Get(), true);
            NuvroEngine::Object::DestroyImmediate(tower.Get(), true);
        }
        m_Towers.clear();
        ResetAll();
        Game::Core::TestResourceTable::Clear();
        Game::Core::LocalizationService::SetHost(nullptr);
        m_Animators.reset();
        ScriptLoopTest::TearDown();
    }
    static void ResetAll()
    {
        Tweening::TweenHost::Reset();
        Game::Core::ObjectPool::ResetStatics();
        Game::Core::GameCamera::ResetStatics();
        TowerRun::ResetStatics();
        // Two different classes share this name. Here TowerScreen is the entry in Game::Tower,
        // which holds the pending tower, while Screen on the next line is the fixture's alias for
        // the component in Game::Tower::Screen. Both keep statics, so both are reset.
        TowerScreen::ResetStatics();
        Screen::ResetStatics();
    }

    // Only objects without a parent are recorded for TearDown, since a child is destroyed along
    // with its parent. SetParent gets false to keep the child's local placement, so a new part
    // sits at its parent's origin.
    GameObjectRef Made(const char* name, const GameObjectRef& parent = nullptr)
    {
        GameObjectRef made = ScriptRuntime::New<NuvroEngine::GameObject>(System::String::New(name));
        if (parent != nullptr)
            made->transform()->SetParent(parent->transform(), false);
        else
            m_Made.push_back(made);
        return made;
    }
    template<typename T>
    Ref<T> Part(const char* name, const GameObjectRef& parent)
    {
        return Made(name, parent)->AddComponent<T>();
    }

    GameObjectRef MarkerTemplate()
    {
        GameObjectRef marker = Made("TowerMarker");
        marker->SetActive(false);
        marker->AddComponent<NuvroEngine::Animator>();
        return marker;
    }
    // The parts all hang under the root, so a copy of the root is a complete floor of its own. The
    // chest, its effect, the chest group and the tap prompt start hidden, as on a floor where no
    // chest has been reached.
    GameObjectRef FloorTemplate()
    {
        GameObjectRef root = Made("TowerFloor");
        root->SetActive(false);
        Ref<TowerFloorWidget> widget = root->AddComponent<TowerFloorWidget>();
        widget->FloorAnimator = Part<NuvroEngine::Animator>("floor look", root);
        widget->ChestAnimator = Part<NuvroEngine::Animator>("chest", root);
        widget->ChestAnimator->gameObject()->SetActive(false);
        widget->ChestEffectAnimator = Part<NuvroEngine::Animator>("chest effect", root);
        widget->ChestEffectAnimator->gameObject()->SetActive(false);
        widget->OpponentPortrait = Part<Sprite2DToolkit::SpriteComponent>("portrait", root);
        widget->TopDecorationA = Part<Sprite2DToolkit::SpriteComponent>("decoration a", root);
        widget->TopDecorationB = Part<Sprite2DToolkit::SpriteComponent>("decoration b", root);
        widget->ChestGroup = Made("chest group", root);
        widget->ChestGroup->SetActive(false);
        widget->RewardIcon = Part<Sprite2DToolkit::SpriteComponent>("reward icon", root);
        widget->TapPrompt = Made("tap prompt", root);
        widget->TapPrompt->SetActive(false);
        widget->AmountText = Part<RichText::RecordingRichText>("amount", root);
        widget->RewardTitleText = Part<RichText::RecordingRichText>("reward title", root);
        widget->RewardDescriptionText = Part<RichText::RecordingRichText>("reward description", root);
        widget->PickHint = Made("pick hint", root);
        widget->PrizeMarker = Made("prize marker", root);
        widget->MysteryPrizeIcon = Made("mystery prize", root);
        widget->PrizeIcon = Part<Sprite2DToolkit::SpriteComponent>("prize icon", root);
        return root;
    }
    // The root stays inactive while the fields are filled, so the screen cannot start on half-set
    // references; Open or the test activates it. The floor widgets and the marker are not assigned
    // here, as they come with the tower's setup.
    void BuildScreen()
    {
        GameObjectRef root = Made("tower screen");
        root->SetActive(false);
        m_Screen = root->AddComponent<Screen>();
        m_Screen->FightButton = Part<Sprite2DToolkit::UIItemComponent>("fight", root);
        m_Screen->LeaveButton = Part<Sprite2DToolkit::UIItemComponent>("leave", root);
        GameObjectRef scroller = Made("scroller", root);
        m_Screen->FloorScroller = scroller->AddComponent<Sprite2DToolkit::ScrollAreaComponent>();
        // View and content start at the same length, which leaves nothing to scroll. Setup then
        // gives the content its real length, 402 for a single floor.
        m_Screen->FloorScroller->m_VisibleLength = 300.0f;
        m_Screen->FloorScroller->m_ContentLength = 300.0f;
        m_Screen->FloorContent = Made("content", scroller)->transform();
        m_Screen->FloorTouch = scroller->AddComponent<Sprite2DToolkit::UIItemComponent>();
        m_Screen->Background = Part<Sprite2DToolkit::SpriteComponent>("background", root);
        m_Screen->TitleBanner = Made("title banner", root);
        m_Screen->TitleBannerAnimator = m_Screen->TitleBanner->AddComponent<NuvroEngine::Animator>();
        m_Screen->TitleText = Part<RichText::RecordingRichText>("title", m_Screen->TitleBanner);
        m_Screen->TeamPanelRef = Made("team panel", root);
        m_Screen->CompleteBanner = Made("complete banner", root);
        m_Screen->CompleteBanner->SetActive(false);
        m_Screen->CompleteBannerAnimator = m_Screen->CompleteBanner->AddComponent<NuvroEngine::Animator>();
        m_Screen->RevealPanel = Made("reveal panel", root);
        m_Screen->RewardInputBlocker = Part<Sprite2DToolkit::UIItemComponent>("reward blocker", root);
        m_Screen->FadeSprite = Part<Sprite2DToolkit::SpriteComponent>("fade", root);
        m_Screen->FadeSprite->gameObject()->SetActive(false);
    }

    // Towers and floors.
    Ref<TowerDefinition> MakeTower(const char* id, std::vector<Ref<TowerFloor>> floors)
    {
        Ref<TowerDefinition> tower = NuvroEngine::ScriptableObject::CreateInstance<TowerDefinition>();
        tower->Id = System::String::New(id);
        // The list runs from the top of the tower down: the first floor given is the top one and
        // the last is where a fresh run starts.
        for (Ref<TowerFloor>& floor : floors)
            tower->Floors->Add(floor);
        m_Towers.push_back(tower);
        return tower;
    }
    static Ref<TowerFloor> Battle(std::vector<int32_t> prizes = {})
    {
        Ref<TowerFloor> floor = ScriptRuntime::New<TowerFloor>();
        floor->OpponentId = kOpponent;
        // The prize flag follows the list, so Battle() is a floor without a prize and Battle({40,
        // 41}) one with two candidates.
        floor->HasPrize = !prizes.empty();
        for (int32_t prize : prizes)
            floor->PrizeIds->Add(prize);
        return floor;
    }
    // Makes one option per weight, all with the same amount range. The default range of 3 to 3
    // leaves a single possible amount, so a test can expect an exact figure.
    static Ref<TowerFloor> Chest(std::vector<int32_t> weights, int32_t minAmount = 3, int32_t maxAmount = 3)
    {
        Ref<TowerFloor> floor = ScriptRuntime::New<TowerFloor>();
        floor->Type = TowerFloor::kChestFloor;
        for (int32_t weight : weights)
        {
            Ref<TowerChestOption> option = ScriptRuntime::New<TowerChestOption>();
            option->Weight = weight;
            option->MinAmount = minAmount;
            option->MaxAmount = maxAmount;
            floor->ChestOptions->Add(option);
        }
        return floor;
    }

    // Opens the screen on the tower with the floors already cleared; a run that has begun
    // comes back from a battle.
    void Open(const Ref<TowerDefinition>& tower, int32_t cleared = -1, bool inRun = false)
    {
        // The pending tower has to be set before the screen is activated below; a screen activated
        // without one sets up no floors.
        TowerScreen::SetPendingTower(tower);
        if (inRun)
        {
            TowerRun::SetTower(tower);
            TowerRun::StartRun();
            // Advances once more than the value of cleared, which is the last cleared floor
            // counted from 0 at the bottom: -1 advances nothing and 1 advances twice. Without
            // inRun the value is not used.
            for (int32_t i = -1; i < cleared; ++i)
                TowerRun::AdvanceFloor();
        }
        m_Screen->gameObject()->SetActive(true);
        Frame();
    }

    // One frame: the loop, the tweens, then the clips.
    void Frame()
    {
        m_Loop.Frame(kFrame);
        Tweening::TweenHost::Step();
        m_Down = false;
        // Runs after the loop so that a state played in this frame is already current in the next
        // one, when the screen's sequences ask for it.
        DriveClips();
    }
    // Frames until `done`; false when the budget ran out first.
    bool FramesUntil(const std::function<bool()>& done, int budget = 400)
    {
        for (int frame = 0; frame < budget; ++frame)
        {
            if (done())
                return true;
            Frame();
        }
        // The last frame of the budget may be the one that meets the condition, so it is asked
        // once more. The default of 400 frames is 20 seconds of game time.
        return done();
    }
    void Frames(int count)
    {
        for (int i = 0; i < count; ++i)
            Frame();
    }
    void Touch()
    {
        m_Down = true;
        Frame();
    }
    enum class Step
    {
        kTap,
        kFight,
    };

    // The tower scene loaded again: a new screen and pool, the statics kept.
    void Reload()
    {
        // Held in a local because the pool must be destroyed after the screen that uses its
        // objects. TowerRun and the entry are not reset here, so the run and the pending tower
        // carry over into the new screen.
        Ref<Game::Core::ObjectPool> pool = Game::Core::ObjectPool::Instance();
        NuvroEngine::Object::DestroyImmediate(m_Screen->gameObject().Get());
        m_Screen = nullptr;
        NuvroEngine::Object::DestroyImmediate(pool->gameObject().Get());
        pool = nullptr;
        Tweening::TweenHost::Reset();
        Game::Core::ObjectPool::ResetStatics();
        Game::Core::ObjectPool::Instance()->CreatePool(MarkerTemplate(), 1);
        Game::Core::ObjectPool::Instance()->CreatePool(FloorTemplate(), 6);
        // The counts are kept by animator address, and the old screen's animators are gone. A new
        // animator at a reused address must not inherit a count, or its first plays would be taken
        // for ones already seen.
        m_SeenPlays.clear();
        BuildScreen();
        m_Screen->gameObject()->SetActive(true);
        // The default PlayVisit ends as soon as a load is recorded, so the load that ended the
        // last visit has to go or the next visit would stop before its first frame.
        m_Link.m_Loads.clear();
    }
    // Plays the visit's timeline (frame number, step) until the scene is left: by
    // default, until the link loads a scene.
    void PlayVisit(const std::map<int, Step>& timeline, int budget = 600)
    {
        PlayVisit(timeline, [this] { return !m_Link.m_Loads.empty(); }, budget);
    }
    void PlayVisit(const std::map<int, Step>& timeline, const std::function<bool()>& left, int budget = 600)
    {
        // The end is tested before each frame, so steps due after the scene was left are not
        // played. Running out of budget is not reported; the caller has to check the outcome.
        for (int frame = 0; frame < budget && !left(); ++frame)
        {
            auto step = timeline.find(frame);
            if (step == timeline.end())
                Frame();
            else if (step->second == Step::kTap)
                Touch();
            else
            {
                // Raises the click event itself, with no pointer involved, so the frame that
                // follows sees a fight click but no touch.
                m_Screen->FightButton->Item().OnClick.Raise();
                Frame();
            }
        }
    }
    bool ButtonsShown() { return m_Screen->FightButton->gameObject()->activeSelf(); }
    bool FightEnabled() { return m_Screen->FightButton->Item().Enabled(); }
    // Until the current battle floor's intro has shown its buttons.
    bool UntilFightReady() { return FramesUntil([this] { return FightEnabled() && ButtonsShown(); }); }

    Ref<TowerFloorWidget> Widget(int32_t index) { return (*m_Screen->FloorWidgets)[index]; }
    // Returns the history of play calls in order, not the current state, so a state whose clip
    // ended long ago is still listed.
    std::vector<std::string> PlaysOn(const Ref<NuvroEngine::Animator>& animator)
    {
        std::vector<std::string> states;
        for (const NuvroEngine::TestAnimatorCalls::PlayCall& play : m_Animators->Of(animator.Get()).plays)
            states.push_back(play.stateName);
        return states;
    }
    size_t SoundsNamed(const std::string& name) const
    {
        size_t count = 0;
        for (const Game::Core::SoundPlayRequest& request : m_Sounds.m_Requests)
            count += request.name == name ? 1 : 0;
        return count;
    }
    std::vector<int32_t> Health() const
    {
        std::vector<int32_t> health;
        for (const TestTowerScreenLink::Figure& figure : m_Link.m_Team)
            health.push_back(figure.health);
        return health;
    }

    // The animators of the screen: a new play starts its clip; a clip runs to its end, then
    // its animator goes idle.
    void DriveClips()
    {
        if (m_Screen == nullptr)
            return;
        // Some of these can be null, such as the marker's animator before a tower is set up; the
        // loop below skips them.
        std::vector<Ref<NuvroEngine::Animator>> animators = {m_Screen->MarkerAnimator, m_Screen->TitleBannerAnimator, m_Screen->CompleteBannerAnimator,
                                                             m_Link.m_Reveal.m_Main, m_Link.m_Reveal.m_Second, m_Link.m_Reveal.m_Third};
        for (int32_t i = 0; i < m_Screen->FloorWidgets->Count(); ++i)
            for (const Ref<NuvroEngine::Animator>& animator : {Widget(i)->FloorAnimator, Widget(i)->ChestAnimator, Widget(i)->ChestEffectAnimator})
                animators.push_back(animator);
        for (const Ref<NuvroEngine::Animator>& animator : animators)
        {
            if (animator == nullptr)
                continue;
            NuvroEngine::TestAnimatorCalls::State& state = m_Animators->Of(animator.Get());
            size_t& seen = m_SeenPlays[animator.Get()];
            auto current = state.current.find(0);
            // Only the latest of several new plays starts a clip. With three calls recorded and
            // one seen, the second is passed over and the count moves straight to three.
            if (state.plays.size() > seen)
            {
                const NuvroEngine::TestAnimatorCalls::PlayCall& play = state.plays.back();
                // PlayState passes NAN when no time is given, which means from the start. A state
                // played at 1 begins at its end and goes idle on the next frame.
                const float start = std::isfinite(play.normalizedTime) ? play.normalizedTime : 0.0f;
                m_Animators->SetCurrent(animator.Get(), play.stateName, start);
                seen = state.plays.size();
            }
            else if (current != state.current.end() && current->second.first != kIdle)
            {
                // The time is capped at 1 and the switch to idle waits for the frame after. Code
                // polling for the end of a state thus gets one frame in which the state is still
                // current and its time is 1.
                const float time = current->second.second + kFrame / kClipSeconds;
                if (current->second.second >= 1.0f)
                    m_Animators->SetCurrent(animator.Get(), kIdle, 1.0f);
                else
                    m_Animators->SetCurrent(animator.Get(), current->second.first, std::min(1.0f, time));
            }
        }
    }

    std::unique_ptr<NuvroEngine::TestAnimatorCalls> m_Animators;
    ScriptRuntime::FakeInternalCalls m_Fakes;
    bool m_Down = false;
    Game::Core::TestLocalizationHost m_Texts;
    Sprite2DToolkit::TestSpriteCollectionSource m_Collections;
    TestTowerGameLink m_GameLink;
    TestTowerScreenLink m_Link;
    Game::Core::RecordingSoundPlayer m_Sounds;
    Ref<Screen> m_Screen;
    std::vector<GameObjectRef> m_Made;
    std::vector<Ref<TowerDefinition>> m_Towers;
    std::map<const void*, size_t> m_SeenPlays;
};
} // namespace Game::Tower
