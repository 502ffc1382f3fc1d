/*
 * Lets a test drive a playable graph by hand and then read what the graph did. The fixture points
 * the manager at a time sample the test can edit, and makes graphs and playables that write their
 * calls into one shared journal. Outputs report through a static list instead, since their
 * processor is a plain function without an instance. SetUp empties that list and the time sample
 * before each test, and TearDown destroys the manager, so state does not leak from one test into
 * the next.
 */
#pragma once
// Test support for the playable graph: a fresh graph manager per test, a recording
// playable and output, a fake audio clock and a fake time source.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Director/Core/PlayableGraphManager.h"

// Records what the graph's passes call on it.
class RecordingPlayable : public Playable
{
public:
    explicit RecordingPlayable(std::vector<std::string>* journal = nullptr, const char* name = "p", PlayableDataType type = kPlayableDataScript)
        : Playable(type), m_Journal(journal), m_Name(name)
    {
    }

    // Clearing m_JobSafe forces a playable out of jobs; setting it cannot force one in, because
    // the base check must still agree.
    bool IsJobSafe() const override { return m_JobSafe && Playable::IsJobSafe(); }
    void PrepareData(const PlayableTraversalNode& node) override
    {
        Record("PrepareData", node);
        Playable::PrepareData(node);
    }
    void PrepareFrame(const PlayableTraversalNode& node) override
    {
        Record("PrepareFrame", node);
        ++m_PrepareFrames;
        m_LastLocalDelta = node.localDeltaTime;
        m_LastFrameInfo = *node.frameInfo;
        // The hook runs after the call is recorded and before the base's preparation, so a test
        // can alter the playable in the middle of a pass.
        if (m_OnPrepareFrame)
            m_OnPrepareFrame(*this);
        Playable::PrepareFrame(node);
    }
    void ProcessFrame(const PlayableTraversalNode& node) override
    {
        Record("ProcessFrame", node);
        Playable::ProcessFrame(node);
    }
    void OnPlayStateNotified(int32_t state) override
    {
        // Indexed directly by the state, which must therefore be 0, 1 or 2. State 1 on a playable
        // named "p" adds "p.OnPlay".
        static const char* const kNames[] = {"Pause", "Play", "Delay"};
        if (m_Journal != nullptr)
            m_Journal->push_back(m_Name + ".On" + kNames[state]);
    }

    bool m_JobSafe = true;
    int m_PrepareFrames = 0;
    // Stays -1 until a frame is prepared.
    double m_LastLocalDelta = -1;
    PlayableFrameInfo m_LastFrameInfo;
    void (*m_OnPrepareFrame)(RecordingPlayable&) = nullptr;

private:
    void Record(const char* what, const PlayableTraversalNode&)
    {
        if (m_Journal != nullptr)
            m_Journal->push_back(m_Name + "." + what);
    }
    std::vector<std::string>* m_Journal;
    std::string m_Name;
};

// An output of a chosen data type whose one processor counts its calls.
class RecordingOutput : public PlayableOutput
{
public:
    RecordingOutput(PlayableGraph* graph, PlayableDataType type = kPlayableDataAnimation, int phase = kDirectorPhaseUpdate)
        : PlayableOutput(graph, "recording"), m_Type(type), m_Phase(phase)
    {
    }
    static RecordingOutput* Create(PlayableGraph& graph, PlayableDataType type = kPlayableDataAnimation, int phase = kDirectorPhaseUpdate)
    {
        RecordingOutput* output = NuvroNew<RecordingOutput>(kMemDirector, &graph, type, phase);
        graph.AddOutput(*output);
        return output;
    }
    PlayableDataType GetDataType() const override { return m_Type; }
    void GetProcessors(dynamic_array<OutputProcessor>& processors) override { processors.push_back(OutputProcessor{&Process, m_Phase}); }
    void Rebind() override { ++m_Rebinds; }
    void SetTargetInstanceID(int32_t instanceID) override { m_Target = instanceID; }
    // Adds one entry per call, not per output: three outputs handed over together give a single
    // entry with size 3.
    static void Process(const dynamic_array<PlayableOutput*>& outputs, int phase)
    {
        s_Calls.push_back({outputs.size(), phase});
    }

    int m_Rebinds = 0;
    int32_t m_Target = -1; // -1 until a target is given
    static inline std::vector<std::pair<size_t, int>> s_Calls;

private:
    PlayableDataType m_Type;
    int m_Phase;
};

// A 48000 Hz output with buffers of 1024 samples, so one buffer lasts about 21.3 ms. The clock
// moves only when a test changes m_Clock.
class FakeAudioClock : public DirectorAudioClock
{
public:
    uint32_t GetSampleRate() override { return 48000; }
    uint32_t GetDSPBufferSize() override { return 1024; }
    uint64_t GetDSPClock() override { return m_Clock; }
    uint64_t m_Clock = 0;
};

class DirectorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        RecordingOutput::s_Calls.clear();
        s_Time = DirectorTimeSample();
        Manager().SetTimeSource(&FakeTime);
    }
    void TearDown() override { DestroyPlayableGraphManager(); }

    static PlayableGraphManager& Manager() { return GetPlayableGraphManager(); }
    // Static because the manager takes a plain function; a test sets the next sample by writing to
    // s_Time.
    static DirectorTimeSample FakeTime() { return s_Time; }

    // A new graph (stopped) and its object.
    PlayableGraph& NewGraph(const char* name = "graph")
    {
        HPlayableGraph handle = Manager().CreateGraph(name);
        return *handle.Resolve();
    }
    // The playable keeps a pointer to the fixture's journal. TearDown runs while the fixture's
    // members are still alive, so entries written during destruction still have a place to go.
    RecordingPlayable* NewPlayable(PlayableGraph& graph, const char* name = "p")
    {
        return CreatePlayable<RecordingPlayable>(graph, &m_Journal, name);
    }

    std::vector<std::string> m_Journal;
    static inline DirectorTimeSample s_Time;
};
