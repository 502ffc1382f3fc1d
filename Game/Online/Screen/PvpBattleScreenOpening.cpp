// The preparation screen's opening: the wait for the scene, the picker bound with its
// buttons off, the online machinery (the room's countdown, its expiry and the opponent's
// lock-in), the preload of each distinct figure model, the header's stay and departure,
// then the countdown's start on the master, the back button, the fight button and the
// picker's buttons; and the opponent-ready indicator's pop and pulse.

#include <algorithm>
#include <string>
#include <vector>

#include "Game/Core/Services/ObjectPool.h"
#include "Game/Core/Services/SoundPlayerInterface.h"
#include "Game/Figures/SaveSystem.h"
#include "Game/FrontEnd/SceneLoading/SceneLoader.h"
#include "Game/Online/OnlineProperties.h"
#include "Game/Online/OnlinePlayerSync.h"
#include "Game/Online/OnlineSession.h"
#include "Game/Online/RoomCountdown.h"
#include "Game/Online/Screen/PvpBattleScreen.h"
#include "Game/Toolkits/Tween/TweenShortcuts.h"
#include "Platform/Realtime/RealtimeClient.h"
#include "ScriptApi/CoreModule/Coroutines.h"
#include "ScriptApi/CoreModule/Debug.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/Resources.h"
#include "ScriptApi/CoreModule/Transform.h"

namespace Game::Online
{
using Game::Battle::BattleSetup;
using Game::Figures::FigureInstance;
using Game::Figures::PlayerData;
using ScriptRuntime::Ref;

namespace
{
// Drives the screen from the loaded scene to the moment the player may pick figures. Start is the
// spine: it hooks the events, fills the header, launches one PreloadModel per model, times the
// header's departure and finally enables the buttons. StopListening undoes the hooks that Start
// made, guided by the flag and pointers that Start recorded. Apart from that sequence, the
// opponent's lock-in event sets off a pop that leads into an endless pulse. Parts of the screen
// may be unset, so they are tested before use.
bool IsLiveObject(NuvroEngine::Object* object)
{
    return NuvroEngine::Object::op_Implicit(object);
}

// Kinds 3 and 5 get the countdown and the opponent watch. Kind 4 is false here, so a local lobby
// battle skips both. FillHeader tests the same two numbers and has to stay in step.
bool IsOnlineBattleKind(int32_t kind)
{
    return kind == 3 || kind == 5;
}

// Penner's order: 4 sine in-out, 8 cubic in, 9 cubic out.
constexpr int kSineInOut = 4;
constexpr int kCubicIn = 8;
constexpr int kCubicOut = 9;
} // namespace

// The order matters: events are hooked before the first timed wait, so a lock-in during the
// header's stay is not missed, and the picker opens only at the very end.
ScriptRuntime::IEnumerator PvpBattleScreen::Start()
{
    while (!Game::FrontEnd::SceneLoader::SceneReady())
        co_yield nullptr;
    Ref<BattleSetup> setup = Setup();
    Ref<PlayerData> player = PlayerData::Instance();
    // Emptied first, so picks from an earlier battle do not carry over.
    if (player != nullptr)
        player->get_BattleTeam()->Clear();
    if (IsLiveObject(Picker.Get()))
    {
        Picker->Owner = player;
        Picker->Setup = setup;
        Picker->SetFigureButtonsEnabled(false);
    }
    const bool online = setup != nullptr && IsOnlineBattleKind(setup->m_Kind);
    OnlineConnectionManager* manager = OnlineConnectionManager::Instance();
    if (online && manager != nullptr)
    {
        // Only the master creates the countdown, so the two clients do not make one each. Both
        // listen for its expiry.
        if (manager->IsMasterClient())
            manager->InstantiateCountdown();
        RoomCountdown::Expired.Add(ScriptRuntime::InterlockedEvent<>::Handler(Ref<PvpBattleScreen>(this), &PvpBattleScreen::OnTimerExpired));
        // Tells StopListening that there is a handler to remove and a countdown to clean up.
        m_ListensToCountdown = true;
        if (OnlinePlayerSync* opponent = manager->GetOpponentState())
        {
            opponent->LockedInChanged.Add(ScriptRuntime::InterlockedEvent<>::Handler(Ref<PvpBattleScreen>(this), &PvpBattleScreen::OnOpponentLockedIn));
            // Kept without ownership. StopListening compares it with the syncs still registered
            // before reaching the object.
            m_WatchedOpponent = opponent;
        }
    }
    // A null name keeps the text the label already has.
    if (setup != nullptr && IsLiveObject(OpponentNameLabel.Get()) && setup->m_OpponentName != nullptr)
        OpponentNameLabel->set_text(setup->m_OpponentName);
    // Online the cards show the figures the opponent's player published; otherwise the
    // opponent team itself.
    if (setup != nullptr)
    {
        FillHeader(*setup.Get());
        BindOpponentCards(online ? setup->m_CardFigures : setup->m_SecondTeam);
    }

    // Each model once: the stage and the battle then spawn without a load of their own.
    if (player != nullptr)
    {
        std::vector<std::u16string> seen;
        for (const Ref<FigureInstance>& figure : *player->get_CollectionA().Get())
        {
            if (figure == nullptr || figure->Definition == nullptr || figure->Definition->DisplayPrefabName == nullptr)
                continue;
            const System::String& path = *figure->Definition->DisplayPrefabName.Get();
            // Copies the characters, so paths are compared by content and not by string object.
            // Figures with the paths A, B and A give two loads, not three.
            std::u16string key(path.Chars(), static_cast<size_t>(path.Length()));
            if (std::find(seen.begin(), seen.end(), key) != seen.end())
                continue;
            seen.push_back(std::move(key));
            // Each load runs in a coroutine of its own, so the models arrive during the header's
            // stay without holding up this sequence.
            StartCoroutine(PreloadModel(NuvroEngine::Resources::LoadAsync(figure->Definition->DisplayPrefabName)));
        }
    }

    co_yield ScriptRuntime::New<NuvroEngine::WaitForSeconds>(kHeaderStaySeconds);
    PlayHeaderDeparture(online);
    // Waits as long as the portrait tweens take. The next call moves the left portrait again, and
    // two tweens on one transform would pull against each other.
    co_yield ScriptRuntime::New<NuvroEngine::WaitForSeconds>(kHeaderLeaveSeconds);
    SendLeftPortraitAway();
    co_yield ScriptRuntime::New<NuvroEngine::WaitForSeconds>(kPortraitLeaveSeconds);

    if (IsLiveObject(Stage.Get()))
        Stage->SetEnvironmentExtraVisible(true);
    if (Game::Core::ISoundPlayer* sounds = Game::Core::ISoundPlayer::Instance(); sounds != nullptr && IntroClip != nullptr && IntroClip->Length() > 0)
    {
        Game::Core::SoundPlayRequest intro;
        intro.name = IntroClip->ToUtf8();
        intro.delay = kIntroClipDelay;
        sounds->Play(intro);
    }
    if (IsLiveObject(Music.Get()))
        Music->Play();
    const std::string backButtonKey = std::string(kBackButtonSavePattern) + std::to_string(kBackButtonSaveSlot);
    // The saved value must be exactly 1. A missing entry reads as 0 and leaves the button as the
    // scene has it.
    if (IsLiveObject(BackButton.Get()) && Game::Figures::SaveSystem::GetIntOrDefault(backButtonKey, 0) == 1)
        BackButton->gameObject()->SetActive(true);
    // Fetched again, since several seconds have passed and the session or the master role may have
    // changed in the meantime.
    manager = OnlineConnectionManager::Instance();
    if (online && manager != nullptr && manager->Service() != nullptr && manager->IsMasterClient())
    {
        Realtime::PropertyTable start;
        // Taken from the server's clock, which both clients share; a local clock would mean
        // nothing to the other player.
        start.Set(RoomProperties::kCountdownStartTime, static_cast<float>(manager->Service()->ServerTime()));
        manager->Service()->SetRoomProperties(start);
    }
    // The null test on m_FightButton keeps the handler from being added a second time, which would
    // confirm the team twice per click.
    if (IsLiveObject(TeamPanel.Get()) && IsLiveObject(TeamPanel->ActionButton.Get()) && m_FightButton == nullptr)
    {
        // The screen unhooks itself when it goes (OnDestroy), so the handler holds it
        // without a count.
        Sprite2D::UIItem& button = TeamPanel->ActionButton->Item();
        m_FightButtonHook = button.OnClick.Add([this] { ConfirmTeam(); });
        // Lets StopListening find out whether the item still exists before it touches the plain
        // pointer.
        m_FightButtonAlive = button.AliveToken();
        m_FightButton = &button;
    }
    co_yield NuvroEngine::Resources::UnloadUnusedAssets();

    co_yield ScriptRuntime::New<NuvroEngine::WaitForSeconds>(kPickDelaySeconds);
    if (IsLiveObject(Picker.Get()))
        Picker->SetFigureButtonsEnabled(true);
    // Fired once the buttons are on, so a listener can rely on the picker being usable.
    IntroFinished.Invoke();
}

// Waits frame by frame for one load, then makes a pool of one instance. A null request or an asset
// that is not a game object ends it quietly. The pool goes by the model's own name, not the path
// it was loaded from, and an existing pool is left alone.
ScriptRuntime::IEnumerator PvpBattleScreen::PreloadModel(Ref<NuvroEngine::ResourceRequest> request)
{
    if (request == nullptr)
        co_return;
    while (!request->isDone())
        co_yield nullptr;
    Ref<NuvroEngine::Object> asset = request->asset();
    auto* model = dynamic_cast<NuvroEngine::GameObject*>(asset.Get());
    if (model == nullptr)
        co_return;
    Ref<Game::Core::ObjectPool> pool = Game::Core::ObjectPool::Instance();
    const std::string name = model->name()->ToUtf8();
    if (pool != nullptr && !pool->HasPool(name))
        pool->CreatePool(Ref<NuvroEngine::GameObject>(model), 1);
}

// Walks the cards, not the figures. With three cards and two figures, the first two are shown and
// filled and the third is hidden; figures beyond the last card are ignored, and a null list hides
// every card.
void PvpBattleScreen::BindOpponentCards(BattleSetup::TeamList figures)
{
    if (!IsLiveObject(TeamPanel.Get()) || TeamPanel->OpponentCards == nullptr)
        return;
    const int32_t count = figures != nullptr ? figures->Count() : 0;
    for (int32_t i = 0; i < TeamPanel->OpponentCards->Count(); ++i)
    {
        const Ref<Game::Abilities::FigureLevelLabel>& card = (*TeamPanel->OpponentCards)[i];
        if (!IsLiveObject(card.Get()))
            continue;
        card->gameObject()->SetActive(i < count);
        if (i < count)
            card->SetFigure((*figures)[i]);
    }
}

// Reads the second team whatever the kind, whereas Start shows the card figures online. Without a
// set-up all cards are hidden.
void PvpBattleScreen::RefreshOpponentCards()
{
    NuvroEngine::Debug::Log(System::String::New(kOpponentCardsLog));
    Ref<BattleSetup> setup = Setup();
    BindOpponentCards(setup != nullptr ? setup->m_SecondTeam : nullptr);
}

// May be called more than once: each part clears its flag or pointer, so a second call finds
// nothing to undo.
void PvpBattleScreen::StopListening()
{
    if (m_ListensToCountdown)
    {
        RoomCountdown::Expired.Remove(ScriptRuntime::InterlockedEvent<>::Handler(Ref<PvpBattleScreen>(this), &PvpBattleScreen::OnTimerExpired));
        m_ListensToCountdown = false;
        OnlineConnectionManager* manager = OnlineConnectionManager::Instance();
        // Mirrors Start, where the master alone created the countdown.
        if (manager != nullptr && manager->IsMasterClient())
            manager->DestroyCountdown();
    }
    if (m_WatchedOpponent != nullptr)
    {
        // The sync goes when its player leaves: only one still registered is reached.
        OnlineConnectionManager* manager = OnlineConnectionManager::Instance();
        if (manager != nullptr)
            for (OnlinePlayerSync* sync : manager->PlayerSyncs())
                if (sync == m_WatchedOpponent)
                    sync->LockedInChanged.Remove(ScriptRuntime::InterlockedEvent<>::Handler(Ref<PvpBattleScreen>(this), &PvpBattleScreen::OnOpponentLockedIn));
        m_WatchedOpponent = nullptr;
    }
    // The token is read first, so the button is not touched once its item has gone.
    if (m_FightButton != nullptr && *m_FightButtonAlive)
        m_FightButton->OnClick.Remove(m_FightButtonHook);
    m_FightButton = nullptr;
}

// Pops the indicator from 0.1 up to 2.0 and back to 1.0 in 0.15 seconds each, so the pulse begins
// after about 0.3 seconds. With no indicator it returns early and the sound is skipped too.
void PvpBattleScreen::OnOpponentLockedIn()
{
    if (!IsLiveObject(TeamPanel.Get()) || !IsLiveObject(TeamPanel->OpponentReadyIndicator.Get()))
        return;
    Ref<NuvroEngine::GameObject> indicator = TeamPanel->OpponentReadyIndicator;
    indicator->SetActive(true);
    Ref<NuvroEngine::Transform> transform = indicator->transform();
    transform->set_localScale(NuvroEngine::Vector3{0.1f, 0.1f, 0.1f});
    if (Tweening::Vector3Tween grow = Tweening::Scale(transform, 2.0f, 0.15f))
    {
        grow->SetEase(kCubicOut);
        // The callbacks hold the screen by a counted reference, so the script object outlasts the
        // tweens. The engine may still have destroyed it by then, which is why the last step tests
        // it again.
        Ref<PvpBattleScreen> screen(this);
        // The second tween starts on completion of the first, since both scale the same transform.
        grow->OnComplete([transform, screen] {
            if (Tweening::Vector3Tween settle = Tweening::Scale(transform, 1.0f, 0.15f))
            {
                settle->SetEase(kCubicIn);
                settle->OnComplete([screen] {
                    if (IsLiveObject(screen.Get()))
                        screen->PulseOpponentReady();
                });
            }
        });
    }
    if (Game::Core::ISoundPlayer* sounds = Game::Core::ISoundPlayer::Instance())
    {
        Game::Core::SoundPlayRequest ready;
        ready.name = kOpponentReadySound;
        sounds->Play(ready);
    }
}

// Expects the scale to have settled at 1.0. It then swings between 1.0 and 1.2, half a second each
// way, with -1 meaning no end.
void PvpBattleScreen::PulseOpponentReady()
{
    if (!IsLiveObject(TeamPanel.Get()) || !IsLiveObject(TeamPanel->OpponentReadyIndicator.Get()))
        return;
    if (Tweening::Vector3Tween pulse = Tweening::Scale(TeamPanel->OpponentReadyIndicator->transform(), 1.2f, 0.5f))
        pulse->SetEase(kSineInOut).SetLoops(-1, Tween::LoopType::kYoyo);
}
} // namespace Game::Online
