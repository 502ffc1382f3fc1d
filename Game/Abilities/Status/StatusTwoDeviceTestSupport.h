#pragma once
// Test support: the two devices of an online battle in one process, the two players in one
// room of a loopback room server (the first, who opened the room, is its master). The
// master's status effect manager is the live one, on the player loop; the other device's
// manager is made here and kept off the loop, and the test steps it by hand as that device:
// AsPeer makes its manager the live one, installs its connection manager and puts its own
// generator in place, and gives the master all three back afterwards. Each device takes the
// other's effect requests and answers through the status effect manager's peer entry
// points, run as that device. The server's clock and the clients' move as the test says; Deliver
// keeps both clocks for the next frame and passes the calls between the devices.

#include <memory>

#include "Game/Abilities/Status/StatusEffectManager.h"
#include "Game/Online/TestOnlineRoom.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/Random.h"

namespace Game::Abilities
{
class StatusTwoDeviceRig
{
public:
    using Connection = Game::Online::TestRoomConnectionManager;

    // The master's manager must be the live one; each device's generator starts from its seed.
    StatusTwoDeviceRig(ScriptRuntime::Ref<StatusEffectManager> masterManager, int32_t masterSeed, int32_t peerSeed)
        : master(std::move(masterManager))
    {
        room.OpenRoom();
        masterConnection = &room.first.manager;
        peerConnection = &room.second.manager;
        StatusEffectManager::ResetStatics();
        peer = StatusEffectManager::Instance();
        peer->gameObject()->SetActive(false);
        StatusEffectManager::ResetStatics();
        master->Awake();
        Game::Online::OnlineConnectionManager::Install(masterConnection);

        NuvroEngine::Random::InitState(peerSeed);
        peerStart = NuvroEngine::Random::state();
        peerGenerator = peerStart;
        NuvroEngine::Random::InitState(masterSeed);
        masterStart = NuvroEngine::Random::state();

        peerConnection->onRequest = [this](int32_t kind, int32_t id, int32_t seed, bool fromMaster) {
            return AsPeer([&] { return StatusEffectManager::HandlePeerRequest(kind, id, seed, fromMaster); });
        };
        masterConnection->onRequest = [](int32_t kind, int32_t id, int32_t seed, bool fromMaster) {
            return StatusEffectManager::HandlePeerRequest(kind, id, seed, fromMaster);
        };
        masterConnection->onAnswer = [](int32_t kind, int32_t id, bool accepted) { StatusEffectManager::HandlePeerAnswer(kind, id, accepted); };
        peerConnection->onAnswer = [this](int32_t kind, int32_t id, bool accepted) {
            AsPeer([&] { return StatusEffectManager::HandlePeerAnswer(kind, id, accepted); });
        };
        Deliver();
    }
    ~StatusTwoDeviceRig()
    {
        if (Game::Online::OnlineConnectionManager::Instance() == masterConnection)
            Game::Online::OnlineConnectionManager::Install(nullptr);
        if (peer != nullptr)
            NuvroEngine::Object::DestroyImmediate(peer->gameObject().Get());
    }
    StatusTwoDeviceRig(const StatusTwoDeviceRig&) = delete;
    StatusTwoDeviceRig& operator=(const StatusTwoDeviceRig&) = delete;

    // Runs the call as the other device, then gives the master its state back.
    template<typename Call> auto AsPeer(Call&& call) -> decltype(call())
    {
        struct Back
        {
            StatusTwoDeviceRig& rig;
            NuvroEngine::Random::State masterGenerator;
            ~Back()
            {
                rig.peerGenerator = NuvroEngine::Random::state();
                NuvroEngine::Random::set_state(masterGenerator);
                Game::Online::OnlineConnectionManager::Install(rig.masterConnection);
                StatusEffectManager::ResetStatics();
                rig.master->Awake();
            }
        } back{*this, NuvroEngine::Random::state()};
        NuvroEngine::Random::set_state(peerGenerator);
        Game::Online::OnlineConnectionManager::Install(peerConnection);
        StatusEffectManager::ResetStatics();
        peer->Awake();
        return call();
    }
    // The other device's frame of its effects.
    void PeerFrame()
    {
        AsPeer([&] { peer->Update(); });
    }
    // Moves the server's and the clients' clocks on.
    void Advance(uint32_t milliseconds) { room.AdvanceClocks(milliseconds); }
    // The end of the frame: both clocks kept, then the calls between the devices.
    void Deliver() { room.EndBattleFrame(); }
    // Whether each device's generator is where it started.
    bool MasterGeneratorKept() const { return Same(masterStart, NuvroEngine::Random::state()); }
    bool PeerGeneratorKept() const { return Same(peerStart, peerGenerator); }
    // The first value a generator seeded with the seed gives; the generator stays put.
    static float FirstDrawOf(int32_t seed)
    {
        const NuvroEngine::Random::State saved = NuvroEngine::Random::state();
        NuvroEngine::Random::InitState(seed);
        const float value = NuvroEngine::Random::value();
        NuvroEngine::Random::set_state(saved);
        return value;
    }

    Game::Online::TestOnlineRoom room;
    ScriptRuntime::Ref<StatusEffectManager> master;
    ScriptRuntime::Ref<StatusEffectManager> peer;
    Connection* masterConnection = nullptr;
    Connection* peerConnection = nullptr;
    NuvroEngine::Random::State masterStart{};
    NuvroEngine::Random::State peerStart{};
    NuvroEngine::Random::State peerGenerator{};

private:
    static bool Same(const NuvroEngine::Random::State& a, const NuvroEngine::Random::State& b)
    {
        return a.s0 == b.s0 && a.s1 == b.s1 && a.s2 == b.s2 && a.s3 == b.s3;
    }
};
} // namespace Game::Abilities
