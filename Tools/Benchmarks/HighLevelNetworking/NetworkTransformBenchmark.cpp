// The network transform beside the floats it carries, from one run:
//   "Engine/Transform1000": 1,000 transforms in mode 1 with compression 1, each marked
//   changed, written as a state update (flag, position, three 16-bit angles) and read back
//   by a client's copy, which moves its transform;
//   "Plain/Transform1000" writes the same flag, three floats and three 16-bit values per
//   object into one writer and reads them back into a plain array of positions.
//   Afterwards 200 owning clients' copies move every frame for 2 s of 0.02 s frames; the
//   program prints the most type-6 messages any object sent within 0.1 s (at most 1).
// Engine objects are script handles bound to stand-in natives with their few engine calls
// faked (component, transform and time look-ups, the rotation conversions), so the
// figures are the package's own work.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <unordered_map>
#include <vector>

#include "Platform/ScriptRuntime/FakeInternalCalls.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "Runtime/Scripting/ScriptingRuntimeHooks.h"
#include "ScriptApi/Calls/CoreModule/QuaternionCalls.h"
#include "ScriptApi/CoreModule/FakeEngineObjects.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/Transform.h"
#include "ScriptApi/Networking/LogFilter.h"
#include "ScriptApi/Networking/NetworkClientScene.h"
#include "ScriptApi/Networking/NetworkConnection.h"
#include "ScriptApi/Networking/NetworkIdentity.h"
#include "ScriptApi/Networking/NetworkManager.h"
#include "ScriptApi/Networking/NetworkReader.h"
#include "ScriptApi/Networking/NetworkTransform.h"
#include "ScriptApi/Networking/NetworkWriter.h"
#include "Tools/Benchmarks/Common/PairReporter.h"

namespace BenchNetworkTransform
{
using namespace NuvroEngine::Networking;
using ScriptRuntime::Ref;

// A connection that keeps the object id of each type-6 message handed to it.
class CountingConnection : public NetworkConnection
{
public:
    // Re-reads the finished message instead of sending it: nothing is passed on to the base class,
    // so a send ends here. Reading order matters, because the packed object id can only be found
    // after the two 16-bit values before it.
    bool SendWriter(Ref<NetworkWriter> writer, int32_t channelId) override
    {
        (void)channelId;
        Ref<NetworkReader> reader = ScriptRuntime::New<NetworkReader>(writer->ToArray());
        // The first 16-bit value is skipped; the second is the message type tested below.
        reader->ReadUInt16();
        if (reader->ReadUInt16() == NetworkMessageType::LocalPlayerTransform)
            m_Sends.push_back(reader->ReadPackedUInt32());
        // Success is reported for every message, whether or not its id was kept.
        return true;
    }
    // Ids in send order. The list is not cleared between frames, so MostSendsPerInterval detects a
    // send by comparing its size before and after an Update and reads the id from the back.
    std::vector<uint32_t> m_Sends;
};

class BenchTransport : public NetworkDefaultTransport
{
public:
    // Left empty so that installing this transport does not run the base class's start-up.
    void Init() override {}
};
} // namespace BenchNetworkTransform

NUVRO_SCRIPT_CLASS(BenchNetworkTransform::CountingConnection, NuvroEngine::Networking::NetworkConnection, "Benchmarks.dll", "Benchmarks", "CountingTransformConnection")
{
}

NUVRO_SCRIPT_CLASS(BenchNetworkTransform::BenchTransport, NuvroEngine::Networking::NetworkDefaultTransport, "Benchmarks.dll", "Benchmarks", "TransformBenchTransport")
{
}

namespace
{
using namespace BenchNetworkTransform;

constexpr int kObjects = 1000;
constexpr int kOwners = 200;

// The clock behind the faked time look-up. It stays at 1 while the objects are set up and moves
// only in MostSendsPerInterval, so it stands still during the timed loops.
float s_Time = 1.0f;

// Holds what the faked transform natives read and write. The plain benchmark reuses it as its
// target and puts raw 16-bit angles, not a quaternion, in the first three rotation values.
struct Pose
{
    float position[3] = {0, 0, 0};
    float rotation[4] = {0, 0, 0, 1};
};

struct BenchState;
// The natives are plain functions without a context argument, so they reach the maps through this
// pointer. The constructor sets it before creating any object; a native calling Bench() at that
// point would re-enter the static's initialisation.
BenchState* s_Bench = nullptr;

float Now()
{
    return s_Time;
}
float FixedStep()
{
    // Equal to the frame step that MostSendsPerInterval adds to the clock.
    return 0.02f;
}
// Declared ahead because the BenchState constructor takes their addresses, while their bodies need
// the complete BenchState.
Ref<ScriptRuntime::Object> GameObjectOf(ScriptRuntime::Object* self);
void ComponentOf(ScriptRuntime::Object* self, ScriptRuntime::Object* type, Ref<ScriptRuntime::Object>* result);
void SiblingOf(ScriptRuntime::Object* self, ScriptRuntime::Object* type, Ref<ScriptRuntime::Object>* result);
Ref<ScriptRuntime::Object> TransformOf(ScriptRuntime::Object* self);
void PositionOf(ScriptRuntime::Object* self, float* out);
void SetPosition(ScriptRuntime::Object* self, const float* in);
void RotationOf(ScriptRuntime::Object* self, float* out);
void SetRotation(ScriptRuntime::Object* self, const float* in);
// Stand-ins of the rotation conversions: any Euler angles make the identity, and the
// identity has zero angles.
void FromEulerRad(const float*, float* out)
{
    // The input is ignored; the values are in x, y, z, w order, so w is 1.
    out[0] = 0, out[1] = 0, out[2] = 0, out[3] = 1;
}
void ToEulerRad(const float*, float* out)
{
    // The quaternion is ignored too: each call gives 0.1, 0.2 and 0.3 radians, about 5.7, 11.5 and
    // 17.2 degrees.
    out[0] = 0.1f, out[1] = 0.2f, out[2] = 0.3f;
}

// Holds the fake scene for the whole run. The maps are keyed by raw object pointers and stand in
// for the engine's links between component, game object and transform; an object that MakeSynced
// did not enter has no links.
struct BenchState
{
    std::unique_ptr<ScriptRuntime::FakeInternalCalls> fakes;
    // Keyed by component: both the identity and the network transform of an object lead to the
    // same game object.
    std::unordered_map<ScriptRuntime::Object*, Ref<ScriptRuntime::Object>> gameObjectOf;
    std::unordered_map<ScriptRuntime::Object*, Ref<ScriptRuntime::Object>> identityOf;
    // Keyed by the game object and by the network transform, which lets one native serve both
    // get_transform calls. The identity has no entry.
    std::unordered_map<ScriptRuntime::Object*, Ref<ScriptRuntime::Object>> transformOf;
    // Keyed by the transform itself, so reaching a pose from a network transform takes two
    // look-ups, first transformOf and then this map.
    std::unordered_map<ScriptRuntime::Object*, Pose> poses;
    ScriptRuntime::Object* identityType = nullptr;
    std::vector<Ref<NetworkTransform>> senders;
    std::vector<Ref<NetworkTransform>> receivers;
    std::vector<Ref<NetworkTransform>> owners;
    // Shared by both benchmarks, so each iteration must rewind it before writing.
    Ref<NetworkWriter> writer;
    Ref<NetworkReader> reader;
    Ref<CountingConnection> readyConnection;
    std::vector<Pose> plainPoses;

    // Builds one fake object: a game object, its identity, its network transform and its
    // transform, linked through the maps. A new kind of component would need its own map entries
    // here and an answer in ComponentOf.
    Ref<NetworkTransform> MakeSynced(bool localPlayerAuthority)
    {
        Ref<NuvroEngine::GameObject> gameObject = NuvroEngine::NewFakeEngineObject<NuvroEngine::GameObject>();
        Ref<NetworkIdentity> identity = NuvroEngine::NewFakeEngineObject<NetworkIdentity>();
        identity->ctor();
        identity->set_localPlayerAuthority(localPlayerAuthority);
        Ref<NetworkTransform> sync = NuvroEngine::NewFakeEngineObject<NetworkTransform>();
        sync->ctor();
        // A component look-up follows these entries: from the network transform to its game
        // object, then through identityOf to the identity.
        gameObjectOf[identity.Get()] = gameObject;
        gameObjectOf[sync.Get()] = gameObject;
        identityOf[gameObject.Get()] = identity;
        Ref<NuvroEngine::Transform> transform = NuvroEngine::NewFakeEngineObject<NuvroEngine::Transform>();
        transformOf[gameObject.Get()] = transform;
        transformOf[sync.Get()] = transform;
        poses[transform.Get()] = Pose{};
        // The identity's behaviour list is filled by hand with the network transform as its sole
        // entry.
        identity->m_NetworkBehaviours = ScriptRuntime::NewArray<Ref<NetworkBehaviour>>(1);
        (*identity->m_NetworkBehaviours.Get())[0] = sync;
        sync->set_transformSyncMode(TransformSyncMode::SyncTransform);
        sync->set_rotationSyncCompression(CompressionSyncMode::Low);
        return sync;
    }

    // The order matters: the script domain comes first, then the fakes and s_Bench, and only then
    // the objects, whose set-up can already call the natives.
    BenchState()
    {
        Scripting::InstallRuntimeHooks();
        ScriptRuntime::InitializeDomain("Network transform benchmark");
        fakes = std::make_unique<ScriptRuntime::FakeInternalCalls>();
        s_Bench = this;
        // Must be set before the first component look-up, since ComponentOf compares the requested
        // type with this pointer.
        identityType = ScriptRuntime::GetTypeObject(ScriptRuntime::ClassOf<NetworkIdentity>());
        fakes->AddFunction("NuvroEngine.Time::get_time()", &Now);
        fakes->AddFunction("NuvroEngine.Time::get_fixedDeltaTime()", &FixedStep);
        fakes->AddFunction("NuvroEngine.Component::get_gameObject()", &GameObjectOf);
        fakes->AddFunction("NuvroEngine.Component::get_transform()", &TransformOf);
        fakes->AddFunction("NuvroEngine.GameObject::GetComponentFastPath(System.Type,System.IntPtr)", &ComponentOf);
        fakes->AddFunction("NuvroEngine.Component::GetComponentFastPath(System.Type,System.IntPtr)", &SiblingOf);
        fakes->AddFunction("NuvroEngine.GameObject::get_transform()", &TransformOf);
        fakes->AddFunction("NuvroEngine.Transform::get_position_Injected(NuvroEngine.Vector3&)", &PositionOf);
        fakes->AddFunction("NuvroEngine.Transform::set_position_Injected(NuvroEngine.Vector3&)", &SetPosition);
        fakes->AddFunction("NuvroEngine.Transform::get_rotation_Injected(NuvroEngine.Quaternion&)", &RotationOf);
        fakes->AddFunction("NuvroEngine.Transform::set_rotation_Injected(NuvroEngine.Quaternion&)", &SetRotation);
        fakes->AddFunction(QuaternionCalls::Internal_FromEulerRad_Injected::kScriptName, &FromEulerRad);
        fakes->AddFunction(QuaternionCalls::Internal_ToEulerRad_Injected::kScriptName, &ToEulerRad);
        LogFilter::set_currentLogLevel(5);
        NetworkManager::set_ActiveTransport(ScriptRuntime::New<BenchTransport>());
        for (int i = 0; i < kObjects; ++i)
        {
            senders.push_back(MakeSynced(false));
            receivers.push_back(MakeSynced(false));
            // Only the receivers are marked as client copies; the senders get no such call.
            receivers.back()->netIdentity()->UpdateClientServer(true, false);
        }
        writer = ScriptRuntime::New<NetworkWriter>();
        // Starts over a writer that is still empty; both benchmarks call Replace before they read.
        reader = ScriptRuntime::New<NetworkReader>(writer->AsArray());
        // Sized once here, so the plain loop does not allocate while it is timed.
        plainPoses.resize(kObjects);

        Ref<ConnectionConfig> config = ScriptRuntime::New<ConnectionConfig>();
        config->AddChannel(QosKind::ReliableSequenced);
        config->AddChannel(QosKind::Unreliable);
        readyConnection = ScriptRuntime::New<CountingConnection>();
        readyConnection->Initialize(System::String::New("127.0.0.1"), 0, 1, ScriptRuntime::New<HostTopology>(config, 8));
        // Makes the counting connection the client scene's ready connection, whose m_Sends then
        // shows what the owners send.
        NetworkClientScene::Ready(readyConnection);
        for (int i = 0; i < kOwners; ++i)
        {
            Ref<NetworkTransform> owner = MakeSynced(true);
            // Ids run from 1 to 200, which is why sendTimes has 201 slots and leaves slot 0 empty.
            owner->netIdentity()->SetNetworkInstanceId(NetworkObjectId::Of(static_cast<uint32_t>(i + 1)));
            // Unlike the senders and receivers, the owners have local authority, which is what
            // lets a client's copy send its own movement.
            owner->netIdentity()->ForceAuthority(true);
            owner->Awake();
            owners.push_back(owner);
        }
    }
};

Ref<ScriptRuntime::Object> GameObjectOf(ScriptRuntime::Object* self)
{
    return s_Bench->gameObjectOf[self];
}

// Answers for the identity type alone; a request for another type gets an empty Ref.
void ComponentOf(ScriptRuntime::Object* self, ScriptRuntime::Object* type, Ref<ScriptRuntime::Object>* result)
{
    *result = type == s_Bench->identityType ? s_Bench->identityOf[self] : Ref<ScriptRuntime::Object>();
}

void SiblingOf(ScriptRuntime::Object* self, ScriptRuntime::Object* type, Ref<ScriptRuntime::Object>* result)
{
    ComponentOf(s_Bench->gameObjectOf[self].Get(), type, result);
}

Ref<ScriptRuntime::Object> TransformOf(ScriptRuntime::Object* self)
{
    return s_Bench->transformOf[self];
}

void PositionOf(ScriptRuntime::Object* self, float* out)
{
    // An unknown transform gets a default pose on first access: the origin with no rotation.
    const Pose& pose = s_Bench->poses[self];
    std::copy(pose.position, pose.position + 3, out);
}

void SetPosition(ScriptRuntime::Object* self, const float* in)
{
    // The positions applied by the receivers end up here, so the engine side's time includes this
    // map look-up.
    std::copy(in, in + 3, s_Bench->poses[self].position);
}

void RotationOf(ScriptRuntime::Object* self, float* out)
{
    const Pose& pose = s_Bench->poses[self];
    std::copy(pose.rotation, pose.rotation + 4, out);
}

void SetRotation(ScriptRuntime::Object* self, const float* in)
{
    std::copy(in, in + 4, s_Bench->poses[self].rotation);
}

BenchState& Bench()
{
    // Built on the first call, which main makes before any timing starts.
    static BenchState state;
    return state;
}

void EngineTransform1000(benchmark::State& state)
{
    BenchState& bench = Bench();
    for (auto _ : state)
    {
        bench.writer->SeekZero();
        for (const Ref<NetworkTransform>& sender : bench.senders)
        {
            // Marked again in every iteration, because the bits are cleared after each write and
            // an unmarked object would not write its full state.
            sender->SetDirtyBit(1);
            sender->OnSerialize(bench.writer, false);
            sender->ClearAllDirtyBits();
        }
        // Done after the last write, so the reader covers the whole batch.
        bench.reader->Replace(bench.writer->AsArray());
        // The records carry no object id, so the order alone pairs them: the nth receiver reads
        // the nth sender's record. A receiver reading too much or too little would shift all those
        // after it.
        for (const Ref<NetworkTransform>& receiver : bench.receivers)
            receiver->OnDeserialize(bench.reader, false);
        benchmark::DoNotOptimize(bench.reader->Position());
    }
}

void PlainTransform1000(benchmark::State& state)
{
    BenchState& bench = Bench();
    for (auto _ : state)
    {
        bench.writer->SeekZero();
        for (int i = 0; i < kObjects; ++i)
        {
            // One record is 1 byte of flag, 12 bytes of floats and 6 bytes of angles: 19 bytes, or
            // 19,000 for the 1,000 objects.
            bench.writer->WriteByte(1);
            bench.writer->WriteSingle(1.0f);
            bench.writer->WriteSingle(2.0f);
            bench.writer->WriteSingle(3.0f);
            for (int angle = 0; angle < 3; ++angle)
                bench.writer->WriteInt16(static_cast<int16_t>(10 * angle));
        }
        bench.reader->Replace(bench.writer->AsArray());
        for (Pose& pose : bench.plainPoses)
        {
            // The flag was written as a plain byte; the packed format stores a value as small as 1
            // in that same single byte, so the two calls match.
            bench.reader->ReadPackedUInt32();
            for (float& value : pose.position)
                value = bench.reader->ReadSingle();
            for (int angle = 0; angle < 3; ++angle)
                pose.rotation[angle] = static_cast<float>(bench.reader->ReadInt16());
        }
        // Exposes the array to the compiler as used, so the reads into it cannot be dropped.
        benchmark::DoNotOptimize(bench.plainPoses.data());
    }
}

// The owners move every frame; the most sends of one object within any 0.1 s.
int MostSendsPerInterval()
{
    BenchState& bench = Bench();
    std::vector<std::vector<float>> sendTimes(kOwners + 1);
    // Jumps far ahead of the set-up time of 1, so that an interval counted from then has long
    // passed.
    s_Time = 100.0f;
    for (int frame = 0; frame < 100; ++frame)
    {
        s_Time += 0.02f;
        for (const Ref<NetworkTransform>& owner : bench.owners)
        {
            // Moves the owner by changing the stored pose directly, so Update finds the new
            // position through PositionOf.
            Pose& pose = bench.poses[bench.transformOf[owner.Get()].Get()];
            pose.position[0] += 0.05f;
            const size_t before = bench.readyConnection->m_Sends.size();
            owner->Update();
            // A longer list means that this Update sent something, and the last entry is the id it
            // sent for.
            if (bench.readyConnection->m_Sends.size() > before)
                sendTimes[bench.readyConnection->m_Sends.back()].push_back(s_Time);
        }
    }
    int most = 0;
    for (const std::vector<float>& times : sendTimes)
        for (size_t i = 0; i < times.size(); ++i)
        {
            int within = 0;
            // Counts the sends in a window opening at send i; the times are ascending, so the
            // first one outside ends it. The margin absorbs rounding: near 100 a float's step is
            // about 0.000008, so five added frames may differ slightly from 0.1. Sends four frames
            // apart (0.08) share a window, while five frames apart (0.1) do not.
            for (size_t j = i; j < times.size() && times[j] - times[i] < 0.1f - 1e-4f; ++j)
                ++within;
            most = std::max(most, within);
        }
    return most;
}
} // namespace

int main(int argc, char** argv)
{
    // Builds all objects up front, so their cost stays out of the first benchmark's time.
    Bench();
    RegisterAlternatingRounds({
        {"Engine/Transform1000", &EngineTransform1000},
        {"Plain/Transform1000", &PlainTransform1000},
    });
    // Runs before the timed rounds start; the result is captured by value and printed with the
    // report.
    const int most = MostSendsPerInterval();
    return RunBenchmarks(argc, argv, [most](const PairReporter& reporter) {
        std::printf("\nthe network transform's state updates beside the same floats written and read plainly (time per iteration; ratio = package / plain)\n");
        reporter.PrintSides("Engine", "Plain");
        std::printf("most type-6 messages of one object within 0.1 s (200 owners, 2 s of 0.02 s frames): %d (at most 1)\n", most);
    });
}
