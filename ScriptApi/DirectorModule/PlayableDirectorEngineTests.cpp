// The engine's director playing a script playable asset: the asset's own playable reaches
// the graph through the script asset class, its behaviour hears the graph's callbacks with
// the frame record the graph fills, and the director's script object tells its listeners
// when playing starts and stops.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "Modules/Director/PlayableDirector.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Runtime/Director/Core/PlayableGraph.h"
#include "Runtime/Director/Core/PlayableGraphManager.h"
#include "Runtime/Director/Core/PlayableOutput.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Nova/ScriptableObjectCreation.h"
#include "Runtime/ScriptBindings/ScriptLoopTestFixture.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/Playables.h"
#include "ScriptApi/DirectorModule/PlayableDirector.h"

namespace DirectorPlaybackTestClasses
{
using NuvroEngine::Playables::FrameData;
using ScriptPlayable = NuvroEngine::Playables::Playable;
using ScriptRuntime::Ref;

std::vector<std::string> s_Calls;
std::vector<FrameData> s_Prepared;
std::vector<FrameData> s_Processed;
Ref<NuvroEngine::GameObject> s_Owner;

// A behaviour that notes every callback the graph makes on it.
class BeatBehaviour : public NuvroEngine::Playables::PlayableBehaviour
{
public:
    void OnGraphStart(ScriptPlayable) override { s_Calls.push_back("OnGraphStart"); }
    void OnGraphStop(ScriptPlayable) override { s_Calls.push_back("OnGraphStop"); }
    void OnPlayableDestroy(ScriptPlayable) override { s_Calls.push_back("OnPlayableDestroy"); }
    void OnBehaviourPlay(ScriptPlayable, FrameData) override { s_Calls.push_back("OnBehaviourPlay"); }
    void OnBehaviourPause(ScriptPlayable, FrameData) override { s_Calls.push_back("OnBehaviourPause"); }
    void PrepareFrame(ScriptPlayable, FrameData data) override
    {
        s_Calls.push_back("PrepareFrame");
        s_Prepared.push_back(data);
    }
    void ProcessFrame(ScriptPlayable, FrameData data, Ref<ScriptRuntime::Object>) override
    {
        s_Calls.push_back("ProcessFrame");
        s_Processed.push_back(data);
    }
};

// An asset one second long whose playable carries a BeatBehaviour. A game's asset makes
// its playable through the script playable API; the test's reaches the graph directly.
class BeatAsset : public NuvroEngine::Playables::PlayableAsset
{
public:
    double duration() override { return 1.0; }
    ScriptPlayable CreatePlayable(NuvroEngine::Playables::PlayableGraph graph, Ref<NuvroEngine::GameObject> owner) override
    {
        s_Owner = owner;
        HPlayableGraph handle;
        static_assert(sizeof(handle) == sizeof(graph));
        std::memcpy(static_cast<void*>(&handle), &graph, sizeof(handle));
        ::PlayableGraph* target = handle.Resolve();
        if (target == nullptr)
            return ScriptPlayable::Null();
        ::Playable* playable = ::CreatePlayable<::Playable>(*target, kPlayableDataScript, ScriptRuntime::New<BeatBehaviour>().Get());
        const HPlayable created = playable->GetHandle();
        ScriptPlayable result;
        static_assert(sizeof(result) == sizeof(created));
        std::memcpy(&result, &created, sizeof(result));
        return result;
    }
};

// An asset that leaves the playable to the base class, which has none to give.
class EmptyAsset : public NuvroEngine::Playables::PlayableAsset
{
};
} // namespace DirectorPlaybackTestClasses

NUVRO_SCRIPT_CLASS(DirectorPlaybackTestClasses::BeatBehaviour, NuvroEngine::Playables::PlayableBehaviour, "ScriptLoop.Tests.dll", "Tests", "BeatBehaviour")
{
    using DirectorPlaybackTestClasses::BeatBehaviour;
    c.Method("OnGraphStart", &BeatBehaviour::OnGraphStart).Virtual();
    c.Method("OnGraphStop", &BeatBehaviour::OnGraphStop).Virtual();
    c.Method("OnPlayableDestroy", &BeatBehaviour::OnPlayableDestroy).Virtual();
    c.Method("OnBehaviourPlay", &BeatBehaviour::OnBehaviourPlay).Virtual();
    c.Method("OnBehaviourPause", &BeatBehaviour::OnBehaviourPause).Virtual();
    c.Method("PrepareFrame", &BeatBehaviour::PrepareFrame).Virtual();
    c.Method("ProcessFrame", &BeatBehaviour::ProcessFrame).Virtual();
}
NUVRO_SCRIPT_CLASS(DirectorPlaybackTestClasses::BeatAsset, NuvroEngine::Playables::PlayableAsset, "ScriptLoop.Tests.dll", "Tests", "BeatAsset") {}
NUVRO_SCRIPT_CLASS(DirectorPlaybackTestClasses::EmptyAsset, NuvroEngine::Playables::PlayableAsset, "ScriptLoop.Tests.dll", "Tests", "EmptyAsset") {}

namespace
{
using namespace DirectorPlaybackTestClasses;
using ScriptDirector = NuvroEngine::Playables::PlayableDirector;

std::vector<std::string> s_Heard;
void HearPlayed(Ref<ScriptDirector>)
{
    s_Heard.push_back("played");
}
void HearStopped(Ref<ScriptDirector>)
{
    s_Heard.push_back("stopped");
}

// Half a second a frame.
DirectorTimeSample HalfSecondFrames()
{
    DirectorTimeSample sample;
    sample.deltaTime = 0.5f;
    sample.unscaledDeltaTime = 0.5f;
    return sample;
}

class DirectorPlaybackTest : public ScriptLoopTest
{
protected:
    void RegisterMoreTestClasses() override
    {
        ScriptLoopTest::RegisterMoreTestClasses();
        RegisterPlayableDirectorClass();
    }
    void SetUp() override
    {
        m_MoreImages = {"NuvroEngine.DirectorModule.dll"};
        ScriptLoopTest::SetUp();
        RegisterScriptableObjectInternalCalls();
        ResolveDirectorScriptClasses();
        GetPlayableGraphManager().SetTimeSource(&HalfSecondFrames);
        s_Calls.clear();
        s_Prepared.clear();
        s_Processed.clear();
        s_Heard.clear();
    }
    void TearDown() override
    {
        // Directors let their graphs go before the graph manager does.
        DestroyCreatedGameObjects();
        for (NovaBehaviour* asset : m_Assets)
            Object::DestroyPersistentAware(asset);
        DestroyPlayableGraphManager();
        s_Owner = nullptr;
        ScriptLoopTest::TearDown();
    }

    template<typename AssetClass>
    NovaBehaviour* MakeAsset()
    {
        NovaBehaviour* asset = NewObject<NovaBehaviour>();
        asset->GetManagedReference().SetScriptByClass(*asset, ScriptRuntime::ClassOf<AssetClass>(), nullptr);
        m_Assets.push_back(asset);
        return asset;
    }
    // A director of the asset on the inactive game object "Stage", its script object
    // listening for plays and stops.
    ::PlayableDirector* MakeDirector(Object* asset)
    {
        m_Stage = MakeGameObject("Stage");
        ::PlayableDirector* director = NewObject<::PlayableDirector>();
        director->m_PlayableAsset = PPtr<Object>(asset);
        director->m_WrapMode = kPlayableWrapNone;
        m_Stage->AppendComponent(director);
        director->OnLoaded(kInstantiateOrCreateFromCodeAwakeFromLoad);
        auto* script = static_cast<ScriptDirector*>(Scripting::GetScriptingWrapper(director));
        EXPECT_NE(nullptr, script);
        if (script != nullptr)
        {
            script->played.Add(&HearPlayed);
            script->stopped.Add(&HearStopped);
        }
        return director;
    }
    // One frame of the director's work: the graph's commands, its update phase (prepare
    // and the script output), then the director's own end check.
    static void Frame(::PlayableDirector& director)
    {
        PlayableGraphManager& manager = GetPlayableGraphManager();
        manager.SampleFrameTime();
        manager.RunPhase(kDirectorPhaseUpdate);
        director.LateUpdate();
        manager.ProcessCommands();
    }

    GameObject* m_Stage = nullptr;
    std::vector<NovaBehaviour*> m_Assets;
};

TEST_F(DirectorPlaybackTest, TheDirectorPlaysTheAssetsScriptPlayableToItsEndAndTellsItsScriptObject)
{
    ::PlayableDirector* director = MakeDirector(MakeAsset<BeatAsset>());
    m_Stage->Activate();
    PlayableGraph* graph = director->GetGraphHandle().Resolve();
    ASSERT_NE(nullptr, graph) << "the asset's script playable is the root";
    EXPECT_EQ(1.0, director->GetRootHandle().Resolve()->GetDuration()) << "the duration the script asset reports";
    ASSERT_NE(nullptr, s_Owner.Get());
    EXPECT_EQ(m_Stage, Scripting::GetCachedPtr(s_Owner.Get())) << "the asset is made for the director's game object";
    ASSERT_EQ(1u, graph->GetOutputs().size());
    const HPlayableOutput rootOutput = graph->GetOutputs().first()->GetData()->GetHandle();
    EXPECT_EQ((std::vector<std::string>{"played"}), s_Heard);

    GetPlayableGraphManager().ProcessCommands();
    EXPECT_EQ((std::vector<std::string>{"OnGraphStart", "OnBehaviourPlay"}), s_Calls);

    s_Calls.clear();
    Frame(*director);
    EXPECT_EQ((std::vector<std::string>{"PrepareFrame", "ProcessFrame"}), s_Calls);
    ASSERT_EQ(1u, s_Prepared.size());
    ASSERT_EQ(1u, s_Processed.size());
    // The behaviour reads the record by value: each field where the engine put it.
    for (const FrameData& data : {s_Prepared[0], s_Processed[0]})
    {
        EXPECT_EQ(0.5, data.m_DeltaTime);
        EXPECT_EQ(1.0f, data.m_Weight);
        EXPECT_EQ(1.0f, data.m_EffectiveWeight);
        EXPECT_EQ(1.0f, data.m_EffectiveSpeed);
        EXPECT_NE(0, data.m_Flags & FrameData::kEffectivePlaying);
        EXPECT_EQ(0, data.m_Flags & FrameData::kEvaluate);
        EXPECT_EQ(s_Prepared[0].m_FrameID, data.m_FrameID);
    }
    EXPECT_EQ(intptr_t(rootOutput.m_Node), s_Processed[0].m_Output.m_Handle.m_Handle) << "processed for the director's root output";
    EXPECT_EQ(rootOutput.m_Version, s_Processed[0].m_Output.m_Handle.m_Version);

    // Further frames reach the end of the one-second asset: the director stops
    // itself, the graph goes, and the behaviour hears its end once.
    s_Calls.clear();
    for (int frame = 0; frame < 3 && director->GetGraphHandle().IsValid(); ++frame)
        Frame(*director);
    EXPECT_FALSE(director->GetGraphHandle().IsValid());
    ASSERT_GE(s_Calls.size(), 3u);
    EXPECT_EQ((std::vector<std::string>{"OnBehaviourPause", "OnGraphStop", "OnPlayableDestroy"}), std::vector<std::string>(s_Calls.end() - 3, s_Calls.end()));
    EXPECT_EQ(1, std::count(s_Calls.begin(), s_Calls.end(), "OnGraphStop"));
    EXPECT_EQ((std::vector<std::string>{"played", "stopped"}), s_Heard);

    // Stopping a director that no longer plays tells nobody again.
    director->Stop();
    EXPECT_EQ((std::vector<std::string>{"played", "stopped"}), s_Heard);
}

TEST_F(DirectorPlaybackTest, AnAssetThatGivesNoPlayableLeavesNoGraphAndNothingIsPlayed)
{
    LogCapture log;
    ::PlayableDirector* director = MakeDirector(MakeAsset<EmptyAsset>());
    m_Stage->Activate();
    EXPECT_FALSE(director->GetGraphHandle().IsValid());
    EXPECT_EQ(1, log.Count("PlayableAsset returned a null Playable on Instantiate"));
    director->Play();
    director->Stop();
    EXPECT_TRUE(s_Heard.empty()) << "no graph was live: neither play nor stop reaches the script object";
}
} // namespace
