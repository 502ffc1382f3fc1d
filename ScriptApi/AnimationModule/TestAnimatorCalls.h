#pragma once
// Test support: the engine's side of the animator's script calls, as fakes of the call
// table over a table of animators the test fills in. Each animator has a current state
// per layer (a name and a normalized time), a set of known state hashes per layer, and
// a record of its Play calls; every state query is counted so that a test can see
// whether one was asked at all. Layers are named per animator; their weights are kept
// by index and every weight set is recorded, as are the bool parameters set by name, the
// speed, the cross-fades and the updates by hand. The states play no clips (no clip
// information). An animator may also list
// parameters (name, type 1 float, 3 integer, 4 bool, 9 trigger) whose values are read and
// written by name hash, a running transition per layer (its full-path hash and the next
// state) and the triggers set by hash. The fakes' own records are in Fakes().

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "Platform/ScriptRuntime/FakeInternalCalls.h"
#include "ScriptApi/AnimationModule/Animator.h"

namespace NuvroEngine
{
class TestAnimatorCalls
{
public:
    struct PlayCall
    {
        // The name hashed for the call, when this table hashed it; else empty.
        std::string stateName;
        int32_t layer;
        float normalizedTime;
        int32_t stateHash = 0;
    };
    struct Parameter
    {
        std::string name;
        int32_t type;
        float floatValue = 0.0f;
        int32_t intValue = 0;
        bool boolValue = false;
    };
    struct Transition
    {
        int32_t fullPathHash;
        std::string nextState;
        float nextNormalizedTime;
    };
    struct CrossFadeCall
    {
        std::string stateName;
        float duration;
        int32_t layer;
        float normalizedTimeOffset;
    };
    struct State
    {
        std::map<int32_t, std::pair<std::string, float>> current;
        std::set<std::pair<int32_t, int32_t>> known;
        std::vector<PlayCall> plays;
        int stateReads = 0;
        std::vector<std::string> layers;
        std::map<int32_t, float> weights;
        std::vector<std::pair<int32_t, float>> weightSets;
        std::map<std::string, bool> bools;
        std::vector<float> speeds;
        std::vector<Parameter> parameters;
        std::map<int32_t, Transition> transitions;
        std::vector<int32_t> triggers;
        std::vector<CrossFadeCall> crossFades;
        // The time steps of the animator's updates by hand.
        std::vector<float> updates;
    };

    // Registers the calls (after the runtime has started); the table belongs to this object.
    TestAnimatorCalls();
    ~TestAnimatorCalls();

    // The engine's StringToHash: the CRC-32 of the UTF-8 bytes, as a signed value.
    static int32_t Hash(const std::string& name);

    // The state of the animator; made empty on first use.
    State& Of(const Animator* animator);
    void SetCurrent(const Animator* animator, const std::string& stateName, float normalizedTime, int32_t layer = 0);
    void AddKnownState(const Animator* animator, int32_t layer, const std::string& path);
    void AddParameter(const Animator* animator, const std::string& name, int32_t type);
    // The parameter of the name; null when the animator has none of that name.
    Parameter* FindParameter(const Animator* animator, const std::string& name);
    // A running transition on the layer toward the state, or none (hash 0 ends it).
    void SetTransition(const Animator* animator, int32_t fullPathHash, const std::string& nextState, float nextNormalizedTime, int32_t layer = 0);
    // Names the animator's layers in index order.
    void SetLayers(const Animator* animator, std::vector<std::string> names);
    ScriptRuntime::FakeInternalCalls& Fakes() { return *m_Fakes; }

private:
    Parameter* ByHash(const ScriptRuntime::Object* animator, int32_t hash);

    std::unique_ptr<ScriptRuntime::FakeInternalCalls> m_Fakes;
    std::map<const ScriptRuntime::Object*, State> m_States;
    std::map<int32_t, std::string> m_HashedNames;
};
} // namespace NuvroEngine
