// The server's object model beside the serialisation it wraps, from one run:
//   "Engine/UpdateState": one server frame's state pass over 1,000 spawned identities of
//   one behaviour each, 100 of them (every tenth) dirty and due, each observed by one
//   ready connection: the dirty test of every behaviour, then a state message per dirty
//   identity written, framed and handed to the observer's channel;
//   "Plain/UpdateState" serialises the same 100 behaviours alone into one writer.
//   "Engine/Ready500": a connection's initial transfer of 500 spawned objects (spawn
//   sequence 0, one spawn message each with its initial state, spawn sequence 1) and its
//   return to not ready;
//   "Plain/Ready500" writes the same 502 messages with one writer and hands each to the
//   same channel.
// Engine objects are script handles bound to stand-in natives with their few engine
// calls faked (object, component and transform look-ups), so the figures are the
// package's own work.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <unordered_map>
#include <vector>

#include "Platform/ScriptRuntime/FakeInternalCalls.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "Runtime/Scripting/ScriptingRuntimeHooks.h"
#include "ScriptApi/CoreModule/FakeEngineObjects.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/Transform.h"
#include "ScriptApi/Networking/LogFilter.h"
#include "ScriptApi/Networking/NetworkConnection.h"
#include "ScriptApi/Networking/NetworkIdentity.h"
#include "ScriptApi/Networking/NetworkManager.h"
#include "ScriptApi/Networking/NetworkServer.h"
#include "ScriptApi/Networking/NetworkWriter.h"
#include "ScriptApi/Networking/SystemMessages.h"
#include "Tools/Benchmarks/Common/PairReporter.h"

namespace BenchNetworkObjects
{
using namespace NuvroEngine::Networking;
using ScriptRuntime::Ref;

// A transport that opens every host and takes every packet, counting its bytes.
class CountingHostTransport : public NetworkDefaultTransport
{
public:
    void Init() override {}
    int32_t AddHost(Ref<HostTopology>, int32_t, Ref<System::String>) override { return 0; }
    bool RemoveHost(int32_t) override { return true; }
    bool Send(int32_t, int32_t, int32_t, Ref<ByteArray> buffer, int32_t size, uint8_t* error) override
    {
        m_Bytes += uint64_t(size) + buffer->begin()[0];
        *error = 0;
        return true;
    }
    bool Disconnect(int32_t, int32_t, uint8_t* error) override
    {
        *error = 0;
        return true;
    }
    uint64_t m_Bytes = 0;
};

// Four bytes of state per update, eight for the initial state.
class BenchBehaviour : public NetworkBehaviour
{
public:
    bool OnSerialize(Ref<NetworkWriter> writer, bool initialState) override
    {
        writer->WriteUInt32(m_Value);
        if (initialState)
            writer->WriteUInt32(m_Value * 3);
        return true;
    }
    uint32_t m_Value;
};
} // namespace BenchNetworkObjects

NUVRO_SCRIPT_CLASS(BenchNetworkObjects::CountingHostTransport, NuvroEngine::Networking::NetworkDefaultTransport, "Benchmarks.dll", "Benchmarks", "CountingHostTransport")
{
}

NUVRO_SCRIPT_CLASS(BenchNetworkObjects::BenchBehaviour, NuvroEngine::Networking::NetworkBehaviour, "Benchmarks.dll", "Benchmarks", "BenchBehaviour")
{
}

namespace
{
using namespace BenchNetworkObjects;

constexpr int kStateObjects = 1000;
constexpr int kDirtyEvery = 10;
constexpr int kReadyObjects = 500;

float s_Time = 1.0f;

struct BenchState;
BenchState* s_Bench = nullptr;

float Now()
{
    return s_Time;
}
Ref<ScriptRuntime::Object> GameObjectOf(ScriptRuntime::Object* self);
void ComponentOf(ScriptRuntime::Object* self, ScriptRuntime::Object* type, Ref<ScriptRuntime::Object>* result);
Ref<ScriptRuntime::Object> TransformOf(ScriptRuntime::Object* self);
bool ActiveSelf(ScriptRuntime::Object*)
{
    return true;
}
void PositionOf(ScriptRuntime::Object*, float* out)
{
    out[0] = 1, out[1] = 2, out[2] = 3;
}
void RotationOf(ScriptRuntime::Object*, float* out)
{
    out[0] = 0, out[1] = 0, out[2] = 0, out[3] = 1;
}

struct BenchState
{
    std::unique_ptr<ScriptRuntime::FakeInternalCalls> fakes;
    Ref<CountingHostTransport> transport;
    // The game object of each component, the identity of each game object, the transform
    // of each game object.
    std::unordered_map<ScriptRuntime::Object*, Ref<ScriptRuntime::Object>> gameObjectOf;
    std::unordered_map<ScriptRuntime::Object*, Ref<ScriptRuntime::Object>> identityOf;
    std::unordered_map<ScriptRuntime::Object*, Ref<ScriptRuntime::Object>> transformOf;
    ScriptRuntime::Object* identityType = nullptr;
    std::vector<Ref<NetworkIdentity>> stateIdentities;
    std::vector<Ref<BenchBehaviour>> dirtyBehaviours;
    Ref<NetworkConnection> observer;
    Ref<NetworkConnection> joining;
    Ref<NetworkWriter> plainWriter;

    // An identity with one behaviour on a stand-in game object.
    Ref<NetworkIdentity> MakeIdentity(uint32_t value)
    {
        Ref<NuvroEngine::GameObject> gameObject = NuvroEngine::NewFakeEngineObject<NuvroEngine::GameObject>();
        Ref<NetworkIdentity> identity = NuvroEngine::NewFakeEngineObject<NetworkIdentity>();
        identity->ctor();
        Ref<BenchBehaviour> behaviour = NuvroEngine::NewFakeEngineObject<BenchBehaviour>();
        behaviour->m_Value = value;
        gameObjectOf[identity.Get()] = gameObject;
        gameObjectOf[behaviour.Get()] = gameObject;
        identityOf[gameObject.Get()] = identity;
        transformOf[gameObject.Get()] = NuvroEngine::NewFakeEngineObject<NuvroEngine::Transform>();
        identity->m_NetworkBehaviours = ScriptRuntime::NewArray<Ref<NetworkBehaviour>>(1);
        (*identity->m_NetworkBehaviours.Get())[0] = behaviour;
        return identity;
    }

    BenchState()
    {
        Scripting::InstallRuntimeHooks();
        ScriptRuntime::InitializeDomain("Network objects benchmark");
        fakes = std::make_unique<ScriptRuntime::FakeInternalCalls>();
        fakes->AddFunction("NuvroEngine.Time::get_realtimeSinceStartup()", &Now);
        fakes->AddFunction("NuvroEngine.Time::get_time()", &Now);
        identityType = ScriptRuntime::GetTypeObject(ScriptRuntime::ClassOf<NetworkIdentity>());
        s_Bench = this;
        // Plain functions: the engine calls go straight to them, with nothing recorded.
        fakes->AddFunction("NuvroEngine.Component::get_gameObject()", &GameObjectOf);
        fakes->AddFunction("NuvroEngine.GameObject::GetComponentFastPath(System.Type,System.IntPtr)", &ComponentOf);
        fakes->AddFunction("NuvroEngine.GameObject::get_transform()", &TransformOf);
        fakes->AddFunction("NuvroEngine.GameObject::get_activeSelf()", &ActiveSelf);
        fakes->AddFunction("NuvroEngine.Transform::get_position_Injected(NuvroEngine.Vector3&)", &PositionOf);
        fakes->AddFunction("NuvroEngine.Transform::get_rotation_Injected(NuvroEngine.Quaternion&)", &RotationOf);
        LogFilter::set_currentLogLevel(5);
        transport = ScriptRuntime::New<CountingHostTransport>();
        NetworkManager::set_ActiveTransport(transport);
        NetworkServer::Listen(7777);

        Ref<ConnectionConfig> config = ScriptRuntime::New<ConnectionConfig>();
        config->AddChannel(QosKind::ReliableSequenced);
        config->AddChannel(QosKind::Unreliable);
        Ref<HostTopology> topology = ScriptRuntime::New<HostTopology>(config, 8);
        observer = ScriptRuntime::New<NetworkConnection>();
        observer->Initialize(System::String::New("127.0.0.1"), 0, 1, topology);
        joining = ScriptRuntime::New<NetworkConnection>();
        joining->Initialize(System::String::New("127.0.0.1"), 0, 2, topology);
        joining->SetChannelOption(0, ChannelOption::MaxPendingBuffers, 511);
        for (int i = 0; i < kStateObjects; ++i)
        {
            Ref<NetworkIdentity> identity = MakeIdentity(uint32_t(i));
            identity->OnStartServer(false);
            // Observed without the spawn: the connection is made ready afterwards.
            identity->AddObserver(observer);
            stateIdentities.push_back(identity);
            if (i % kDirtyEvery == 0)
                dirtyBehaviours.push_back(Ref<BenchBehaviour>(static_cast<BenchBehaviour*>((*identity->m_NetworkBehaviours.Get())[0].Get())));
        }
        observer->set_isReady(true);
        plainWriter = ScriptRuntime::New<NetworkWriter>();
    }
};

Ref<ScriptRuntime::Object> GameObjectOf(ScriptRuntime::Object* self)
{
    return s_Bench->gameObjectOf[self];
}

void ComponentOf(ScriptRuntime::Object* self, ScriptRuntime::Object* type, Ref<ScriptRuntime::Object>* result)
{
    *result = type == s_Bench->identityType ? s_Bench->identityOf[self] : Ref<ScriptRuntime::Object>();
}

Ref<ScriptRuntime::Object> TransformOf(ScriptRuntime::Object* self)
{
    return s_Bench->transformOf[self];
}

BenchState& Bench()
{
    static BenchState state;
    return state;
}

void DirtyTheTenth(BenchState& bench)
{
    s_Time += 1.0f;
    for (const Ref<BenchBehaviour>& behaviour : bench.dirtyBehaviours)
        behaviour->SetDirtyBit(1);
}

void EngineUpdateState(benchmark::State& state)
{
    BenchState& bench = Bench();
    for (auto _ : state)
    {
        DirtyTheTenth(bench);
        for (const Ref<NetworkIdentity>& identity : bench.stateIdentities)
            identity->UpdateState();
        bench.observer->FlushChannels();
    }
}

void PlainUpdateState(benchmark::State& state)
{
    BenchState& bench = Bench();
    for (auto _ : state)
    {
        DirtyTheTenth(bench);
        bench.plainWriter->SeekZero();
        for (const Ref<BenchBehaviour>& behaviour : bench.dirtyBehaviours)
        {
            behaviour->OnSerialize(bench.plainWriter, false);
            behaviour->ClearAllDirtyBits();
        }
        benchmark::DoNotOptimize(bench.plainWriter->FullPosition());
    }
}

void EngineReady500(benchmark::State& state)
{
    BenchState& bench = Bench();
    // The first 500 identities of the table are the ones a ready connection gets; the
    // rest are taken out for this pair and put back after it.
    std::vector<std::pair<NetworkObjectId, Ref<NetworkIdentity>>> parked;
    Ref<NetworkObjectTable::ObjectDictionary> objects = NetworkServer::objects();
    while (objects->Count() > kReadyObjects)
    {
        const auto& last = objects->Entries().back();
        parked.emplace_back(last.key, last.value);
        objects->Remove(last.key);
    }
    for (auto _ : state)
    {
        NetworkServer::SetClientReady(bench.joining);
        bench.joining->FlushChannels();
        NetworkServer::SetClientNotReady(bench.joining);
        bench.joining->FlushChannels();
        s_Time += 1.0f;
    }
    for (auto it = parked.rbegin(); it != parked.rend(); ++it)
        objects->Set(it->first, it->second);
}

void PlainReady500(benchmark::State& state)
{
    BenchState& bench = Bench();
    Ref<SpawnSequenceMessage> sequence = ScriptRuntime::New<SpawnSequenceMessage>();
    Ref<SpawnObjectMessage> spawn = ScriptRuntime::New<SpawnObjectMessage>();
    Ref<NetworkWriter> state500 = ScriptRuntime::New<NetworkWriter>();
    for (auto _ : state)
    {
        sequence->state = 0;
        bench.joining->Send(NetworkMessageType::SpawnFinished, sequence);
        for (int i = 0; i < kReadyObjects; ++i)
        {
            const Ref<NetworkIdentity>& identity = bench.stateIdentities[size_t(i)];
            state500->SeekZero();
            (*identity->m_NetworkBehaviours.Get())[0]->OnSerialize(state500, true);
            spawn->netId = identity->netId();
            spawn->position = NuvroEngine::Vector3{1, 2, 3};
            spawn->rotation = NuvroEngine::Quaternion{0, 0, 0, 1};
            spawn->payload = state500->ToArray();
            bench.joining->Send(NetworkMessageType::ObjectSpawn, spawn);
        }
        sequence->state = 1;
        bench.joining->Send(NetworkMessageType::SpawnFinished, sequence);
        bench.joining->FlushChannels();
        bench.joining->Send(NetworkMessageType::NotReady, ScriptRuntime::New<NotReadyMessage>());
        bench.joining->FlushChannels();
        s_Time += 1.0f;
    }
}
} // namespace

int main(int argc, char** argv)
{
    Bench();
    RegisterAlternatingRounds({
        {"Engine/UpdateState", &EngineUpdateState},
        {"Plain/UpdateState", &PlainUpdateState},
        {"Engine/Ready500", &EngineReady500},
        {"Plain/Ready500", &PlainReady500},
    });
    return RunBenchmarks(argc, argv, [](const PairReporter& reporter) {
        std::printf("\nthe server's object model beside the serialisation it wraps (time per iteration; ratio = package / plain)\n");
        reporter.PrintSides("Engine", "Plain");
    });
}
