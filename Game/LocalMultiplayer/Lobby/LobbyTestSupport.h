/*
 * Builds the surroundings a lobby test needs and takes them down in an order that live components
 * can bear. SetUp registers the script side first, then installs the services, and creates the
 * components that use them last. TearDown goes the other way: references are dropped, objects
 * destroyed, and only then are the statics and hosts cleared that those objects may still reach
 * while being disabled. A derived fixture calls this SetUp before its own work and this TearDown
 * after it. The helpers in between make objects, players and animators that the fixture keeps
 * until the test ends.
 */
#pragma once
// Test support of the lobby: the script loop with the lobby's images, a player data over
// an empty resource table, the match session, the object pool holding the nearby card
// prefab (a read-only player card with its parts), the swipe detector the cards hear, the
// 2D toolkit, a listening discovery and a Bluetooth LE link whose players a test lists by
// hand over a recording transport, and fake animators.

#include <memory>
#include <string>
#include <vector>

#include "Game/Core/Localization/TestLocalizationHost.h"
#include "Game/Core/Services/ObjectPool.h"
#include "Game/Core/Services/RecordingSoundPlayer.h"
#include "Game/Core/Services/TestResourceTable.h"
#include "Game/Figures/PlayerData.h"
#include "Game/FrontEnd/Input/SwipeDetector.h"
#include "Game/LocalMultiplayer/BleBattleLink.h"
#include "Game/LocalMultiplayer/BleRoleComponent.h"
#include "Game/LocalMultiplayer/LanBattleDiscovery.h"
#include "Game/LocalMultiplayer/Lobby/BattleLobby.h"
#include "Game/LocalMultiplayer/Lobby/NearbyPlayerList.h"
#include "Game/Map/Lobby/LobbyPlayerCard.h"
#include "Game/Online/OnlineSession.h"
#include "Game/Toolkits/Sprite2D/Sprite2DHost.h"
#include "Modules/JSONSerialize/JsonUtility.h"
#include "Modules/JSONSerialize/ScriptJsonTransfer.h"
#include "Runtime/Nova/ScriptFieldSerialization.h"
#include "Runtime/Nova/ScriptableObjectCreation.h"
#include "Runtime/ScriptBindings/ScriptLoopTestFixture.h"
#include "ScriptApi/AnimationModule/TestAnimatorCalls.h"
#include "ScriptApi/CoreModule/FakeEngineObjects.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/Transform.h"
#include "ScriptApi/Networking/NetworkManager.h"
#include "ScriptApi/Networking/NetworkingTestSupport.h"
#include "ScriptApi/Networking/RecordingTransportLayer.h"
#include "ScriptApi/RichText/RecordingRichText.h"

namespace Game::LocalMultiplayer
{
class LobbyTest : public ScriptLoopTest
{
protected:
    // Game time of one frame in seconds. Frames(15) passes about half a second, one step of the
    // searching text.
    static constexpr double kFrame = 1.0 / 30.0;

    void SetUp() override
    {
        // The names are added before the base SetUp runs; added later, they would come too late
        // for it to see.
        for (const char* image : {"Game.Core.dll", "Game.Toolkits.dll", "Game.Online.dll", "Game.Map.dll", "Game.LocalMultiplayer.dll", "NuvroEngine.AnimationModule.dll", "NuvroEngine.Networking.dll"})
            m_MoreImages.push_back(image);
        ScriptLoopTest::SetUp();
        RegisterJsonTransferHandlers();
        RegisterJsonUtilityInternalCalls();
        RegisterScriptableObjectInternalCalls();
        Game::Core::TestResourceTable::Install();
        // The statics are reset here as well as in TearDown, so that what earlier tests in the
        // process left behind cannot reach this one.
        Game::Core::ObjectPool::ResetStatics();
        Game::FrontEnd::SwipeDetector::ResetStatics();
        Sprite2DToolkit::Sprite2DHost::Install();
        Sprite2DToolkit::Sprite2DHost::EnsureDriver();
        // The one text the nearby list asks for. With it the searching label starts as "Searching"
        // and grows to "Searching..." before it starts over.
        m_Texts.AddTable("EN", "Common", "<texts><entry key='LOBBY_NEARBY_SEARCHING'>Searching</entry></texts>");
        m_Texts.AddTable("EN", "Battle", "<texts/>");
        m_Texts.Install();
        m_Animators = std::make_unique<NuvroEngine::TestAnimatorCalls>();
        m_Transport = ScriptRuntime::New<NuvroEngine::Networking::RecordingTransportLayer>();
        // Made active before the listener below, or a lobby's broadcaster, is created, so their
        // traffic goes to the recorder.
        NuvroEngine::Networking::NetworkManager::set_ActiveTransport(m_Transport);
        m_Session = std::make_unique<Game::Online::MatchSession>(System::String::New("ME"), System::String::New("Me"));
        // Installed as a raw pointer: the fixture stays the owner, and TearDown must uninstall it
        // before m_Session is destroyed with the fixture.
        Game::Online::MatchSession::Install(m_Session.get());
        Make("swipes")->AddComponent<Game::FrontEnd::SwipeDetector>();
        m_Pool = Game::Core::ObjectPool::Instance();
        // The nearby list spawns its cards from this pool, so the template has to be registered
        // before a test first refreshes a list.
        m_Pool->CreatePool(CardTemplate(), 2);
        // NearbyPlayerList reaches a listener through the live lobby, so this one is heard by a
        // list only once a test's lobby holds it in its listener field.
        m_Listener = Make("Listener")->AddComponent<LanBattleDiscovery>();
        m_Link = Make("link")->AddComponent<BleBattleLink>();
    }
    void TearDown() override
    {
        m_Listener = nullptr;
        m_Link = nullptr;
        m_Pool = nullptr;
        m_Transport = nullptr;
        // Last made, first destroyed, so children go before the parents they were made under. The
        // check passes over objects that a test has destroyed already.
        for (auto it = m_Made.rbegin(); it != m_Made.rend(); ++it)
            if (NuvroEngine::Object::op_Implicit(it->Get()))
                NuvroEngine::Object::DestroyImmediate(it->Get());
        m_Made.clear();
        m_KeptAnimators.clear();
        DestroyCreatedGameObjects();
        // The statics are cleared after the objects are gone, because a component's OnDisable
        // still uses them: NearbyPlayerList unsubscribes through the lobby and the link, and hands
        // its cards back to the pool.
        BattleLobby::ResetStatics();
        BleRoleComponent::ResetStatics();
        BleBattleLink::ResetStatics();
        Game::Core::ObjectPool::ResetStatics();
        Game::FrontEnd::SwipeDetector::ResetStatics();
        Game::Figures::PlayerData::ResetStatics();
        Game::Core::TestResourceTable::Clear();
        // Uninstalls the session while m_Session still owns it, so no dangling pointer stays
        // installed.
        Game::Online::MatchSession::Install(nullptr);
        Sprite2DToolkit::Sprite2DHost::Reset();
        Game::Core::LocalizationService::SetHost(nullptr);
        m_Animators.reset();
        ReleaseScriptTransferHandlerTables();
        NuvroEngine::Networking::ResetNetworkingStatics();
        // Runs last, mirroring SetUp, since the steps above still need the script runtime.
        ScriptLoopTest::TearDown();
    }

    // Creates a named object, under the parent when one is given, and records it for TearDown. The
    // false keeps the child's local placement instead of its world one.
    ScriptRuntime::Ref<NuvroEngine::GameObject> Make(const std::string& name, ScriptRuntime::Ref<NuvroEngine::GameObject> parent = nullptr)
    {
        ScriptRuntime::Ref<NuvroEngine::GameObject> made = ScriptRuntime::New<NuvroEngine::GameObject>(System::String::New(name));
        if (parent != nullptr)
            made->transform()->SetParent(parent->transform(), false);
        m_Made.push_back(made);
        return made;
    }
    // The nearby card's prefab, named as the pool finds it by the card path's file name.
    ScriptRuntime::Ref<NuvroEngine::GameObject> CardTemplate()
    {
        ScriptRuntime::Ref<NuvroEngine::GameObject> root = Make("NearbyPlayerCard");
        // Inactive before the card component is added, so the template itself does not wake while
        // its parts are still unset.
        root->SetActive(false);
        ScriptRuntime::Ref<Game::Map::LobbyPlayerCard> card = root->AddComponent<Game::Map::LobbyPlayerCard>();
        ScriptRuntime::Ref<NuvroEngine::GameObject> content = Make("content", root);
        card->content = content->transform();
        card->nameText = Make("name", content)->AddComponent<RichText::RecordingRichText>();
        card->actionButton = Make("button", content)->AddComponent<Sprite2DToolkit::UIItemComponent>();
        card->cardItem = root->AddComponent<Sprite2DToolkit::UIItemComponent>();
        card->removeButton = Make("remove", content)->AddComponent<Sprite2DToolkit::UIItemComponent>();
        return root;
    }
    // Without a name the id serves as the display name too: Player("B1") is shown as B1.
    static ScriptRuntime::Ref<LobbyPlayerInfo> Player(const std::string& id, const std::string& name = std::string())
    {
        ScriptRuntime::Ref<LobbyPlayerInfo> info = ScriptRuntime::New<LobbyPlayerInfo>();
        info->id = System::String::New(id);
        info->displayName = System::String::New(name.empty() ? id : name);
        return info;
    }
    // Just adds to the discovery's list. A list already on screen shows the player at its next
    // Refresh, so a test calls Show or Refresh, or reports a change through OnPlayersChanged and
    // lets a frame pass.
    void HearOnNetwork(const ScriptRuntime::Ref<LobbyPlayerInfo>& info) { m_Listener->get_Players()->Add(info); }
    // The same for the link's players. Adding an equal player here and through HearOnNetwork gives
    // the case of one heard both ways, which must show a single card.
    void HearOverBluetooth(const ScriptRuntime::Ref<LobbyPlayerInfo>& info) { m_Link->get_NearbyPlayers()->Add(info); }
    // A fake animator whose layer 0 is in the state.
    ScriptRuntime::Ref<NuvroEngine::Animator> AnimatorIn(const std::string& state, float normalizedTime = 0.0f)
    {
        ScriptRuntime::Ref<NuvroEngine::Animator> animator = NuvroEngine::NewFakeEngineObject<NuvroEngine::Animator>();
        m_Animators->SetCurrent(animator.Get(), state, normalizedTime);
        // Calls are looked up by the animator's raw pointer. Keeping each fake until TearDown
        // prevents a later one from taking a freed address and sharing its record.
        m_KeptAnimators.push_back(animator);
        return animator;
    }
    void Frames(int count)
    {
        for (int i = 0; i < count; ++i)
            m_Loop.Frame(kFrame);
    }

    Game::Core::TestLocalizationHost m_Texts;
    // Must outlive the fakes in m_KeptAnimators, so TearDown clears those before it resets this.
    std::unique_ptr<NuvroEngine::TestAnimatorCalls> m_Animators;
    std::unique_ptr<Game::Online::MatchSession> m_Session;
    ScriptRuntime::Ref<Game::Core::ObjectPool> m_Pool;
    // The discovery's transport, recording what it is asked (no socket is opened).
    ScriptRuntime::Ref<NuvroEngine::Networking::RecordingTransportLayer> m_Transport;
    ScriptRuntime::Ref<LanBattleDiscovery> m_Listener;
    ScriptRuntime::Ref<BleBattleLink> m_Link;
    // In order of creation, which TearDown relies on to destroy children before their parents.
    std::vector<ScriptRuntime::Ref<NuvroEngine::GameObject>> m_Made;
    std::vector<ScriptRuntime::Ref<NuvroEngine::Animator>> m_KeptAnimators;
};
} // namespace Game::LocalMultiplayer
