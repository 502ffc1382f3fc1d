#include "ScriptApi/AnimationModule/TestAnimatorCalls.h"

#include "Platform/ScriptRuntime/InternalCalls.h"

namespace NuvroEngine
{
namespace
{
std::map<const ScriptRuntime::Object*, TestAnimatorCalls::State>* s_TestAnimatorStates = nullptr;

TestAnimatorCalls::State& TestAnimatorStateOf(const ScriptRuntime::Object* animator)
{
    if (animator == nullptr)
        ScriptRuntime::ThrowNullReferenceException();
    return (*s_TestAnimatorStates)[animator];
}

void TestGetCurrentAnimatorStateInfo(ScriptRuntime::Object* self, int32_t layer, AnimatorStateInfo* info)
{
    TestAnimatorCalls::State& state = TestAnimatorStateOf(self);
    ++state.stateReads;
    *info = AnimatorStateInfo{};
    auto found = state.current.find(layer);
    if (found == state.current.end())
        return;
    info->m_Name = TestAnimatorCalls::Hash(found->second.first);
    info->m_FullPath = TestAnimatorCalls::Hash("Base Layer." + found->second.first);
    info->m_NormalizedTime = found->second.second;
}

bool TestAnimatorHasState(ScriptRuntime::Object* self, int32_t layer, int32_t hash)
{
    TestAnimatorCalls::State& state = TestAnimatorStateOf(self);
    return state.known.count({layer, hash}) != 0;
}

void TestAnimatorPlay(ScriptRuntime::Object* self, System::String* name, int32_t layer, float normalizedTime)
{
    TestAnimatorCalls::State& state = TestAnimatorStateOf(self);
    state.plays.push_back({name != nullptr ? name->ToUtf8() : std::string(), layer, normalizedTime});
}

int32_t TestAnimatorStringToHash(System::String* name)
{
    return TestAnimatorCalls::Hash(name != nullptr ? name->ToUtf8() : std::string());
}
} // namespace

TestAnimatorCalls::TestAnimatorCalls()
{
    s_TestAnimatorStates = new std::map<const ScriptRuntime::Object*, State>();
    ScriptRuntime::AddInternalCall("NuvroEngine.Animator::GetCurrentAnimatorStateInfo(System.Int32)", &TestGetCurrentAnimatorStateInfo);
    ScriptRuntime::AddInternalCall("NuvroEngine.Animator::HasState(System.Int32,System.Int32)", &TestAnimatorHasState);
    ScriptRuntime::AddInternalCall("NuvroEngine.Animator::Play(System.String,System.Int32,System.Single)", &TestAnimatorPlay);
    ScriptRuntime::AddInternalCall("NuvroEngine.Animator::StringToHash(System.String)", &TestAnimatorStringToHash);
}

TestAnimatorCalls::~TestAnimatorCalls()
{
    delete s_TestAnimatorStates;
    s_TestAnimatorStates = nullptr;
}

int32_t TestAnimatorCalls::Hash(const std::string& name)
{
    uint32_t hash = 2166136261u;
    for (unsigned char byte : name)
        hash = (hash ^ byte) * 16777619u;
    return static_cast<int32_t>(hash);
}

TestAnimatorCalls::State& TestAnimatorCalls::Of(const Animator* animator)
{
    return TestAnimatorStateOf(animator);
}

void TestAnimatorCalls::SetCurrent(const Animator* animator, const std::string& stateName, float normalizedTime, int32_t layer)
{
    Of(animator).current[layer] = {stateName, normalizedTime};
}

void TestAnimatorCalls::AddKnownState(const Animator* animator, int32_t layer, const std::string& path)
{
    Of(animator).known.insert({layer, Hash(path)});
}
} // namespace NuvroEngine
