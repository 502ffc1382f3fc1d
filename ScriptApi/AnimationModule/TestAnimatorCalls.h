#pragma once
// Test support: the engine's side of the animator's script calls, over a table of
// animators the test fills in. Each animator has a current state per layer (a name and a
// normalized time), a set of known state hashes per layer, and a record of its Play
// calls; every query is counted so that a test can see whether one was asked at all.

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "ScriptApi/AnimationModule/Animator.h"

namespace NuvroEngine
{
class TestAnimatorCalls
{
public:
    struct PlayCall
    {
        std::string stateName;
        int32_t layer;
        float normalizedTime;
    };
    struct State
    {
        std::map<int32_t, std::pair<std::string, float>> current;
        std::set<std::pair<int32_t, int32_t>> known;
        std::vector<PlayCall> plays;
        int stateReads = 0;
    };

    // Registers the calls (after the runtime has started); the table belongs to this object.
    TestAnimatorCalls();
    ~TestAnimatorCalls();

    // The hash the engine's StringToHash gives here: FNV-1a of the UTF-8 bytes.
    static int32_t Hash(const std::string& name);

    // The state of the animator; made empty on first use.
    State& Of(const Animator* animator);
    void SetCurrent(const Animator* animator, const std::string& stateName, float normalizedTime, int32_t layer = 0);
    void AddKnownState(const Animator* animator, int32_t layer, const std::string& path);
};
} // namespace NuvroEngine
