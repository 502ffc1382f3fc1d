/*
 * Plays the engine's part for the script-side animator by answering its internal calls from state
 * held per animator. A test first describes an animator through the setters, then runs the code
 * under test, and afterwards reads the plays, fades, weights and other values that the handlers
 * recorded. States and parameters are matched by the CRC-32 of their names, and the names seen by
 * StringToHash are remembered so that a later Play or CrossFade can be recorded by name. An
 * animator's state comes into being on first use, so one that was never set up answers as empty.
 */
#include "ScriptApi/AnimationModule/TestAnimatorCalls.h"

#include <zlib.h>

namespace NuvroEngine
{
// The handlers capture this, so the object must stay at its address for as long as they can be
// called.
TestAnimatorCalls::TestAnimatorCalls() : m_Fakes(std::make_unique<ScriptRuntime::FakeInternalCalls>())
{
    using ScriptRuntime::Object;
    m_Fakes->Add<int32_t(System::String*)>("NuvroEngine.Animator::StringToHash(System.String)", [this](System::String* name) {
        // Null gives 0 and is not remembered. An empty string also hashes to 0 but does get an
        // entry, with an empty name.
        if (name == nullptr)
            return 0;
        const std::string text = name->ToUtf8();
        const int32_t hash = Hash(text);
        // If two names share a hash, the later one replaces the earlier, and plays recorded after
        // that carry the later name.
        m_HashedNames[hash] = text;
        return hash;
    });
    m_Fakes->Add<bool(Object*, int32_t, StateInfoIndex, AnimatorStateInfo*)>(
        "NuvroEngine.Animator::GetAnimatorStateInfo(System.Int32,NuvroEngine.StateInfoIndex,NuvroEngine.AnimatorStateInfo&)",
        [this](Object* self, int32_t layer, StateInfoIndex index, AnimatorStateInfo* info) {
            State& state = m_States[self];
            // Counted before the lookup, so queries that end in false are included, and so are
            // both current and next state reads.
            ++state.stateReads;
            if (index == StateInfoIndex::NextState)
            {
                // A next state exists only while its layer has a transition, so it is read from
                // there and not from a list of its own.
                auto transition = state.transitions.find(layer);
                if (transition == state.transitions.end())
                    return false;
                // Only these three fields are written; the others keep what the caller handed
                // over. The path always gets the prefix "Base Layer.", whatever the layer: a next
                // state "Run" on layer 2 has the full path hash of "Base Layer.Run".
                info->m_Name = Hash(transition->second.nextState);
                info->m_FullPath = Hash("Base Layer." + transition->second.nextState);
                info->m_NormalizedTime = transition->second.nextNormalizedTime;
                return true;
            }
            auto found = state.current.find(layer);
            // The index is tested too, so any value other than the current or next state is
            // answered with false even if the layer has a state.
            if (index != StateInfoIndex::CurrentState || found == state.current.end())
                return false;
            info->m_Name = Hash(found->second.first);
            info->m_FullPath = Hash("Base Layer." + found->second.first);
            info->m_NormalizedTime = found->second.second;
            return true;
        });
    m_Fakes->Add<bool(Object*, int32_t, int32_t)>("NuvroEngine.Animator::HasState(System.Int32,System.Int32)", [this](Object* self, int32_t layer, int32_t hash) {
        // Layer and hash must match as a pair; a state known on layer 0 is not found on layer 1.
        return m_States[self].known.count({layer, hash}) != 0;
    });
    m_Fakes->Add<void(Object*, int32_t, int32_t, float)>("NuvroEngine.Animator::Play(System.Int32,System.Int32,System.Single)",
                                                         [this](Object* self, int32_t hash, int32_t layer, float normalizedTime) {
                                                             // A hash that never went through StringToHash here,
                                                             // such as a constant passed straight to Play, has no
                                                             // name and is recorded with an empty one. The hash
                                                             // is stored beside it, so such a play can still be
                                                             // identified.
                                                             auto name = m_HashedNames.find(hash);
                                                             m_States[self].plays.push_back(
                                                                 {name != m_HashedNames.end() ? name->second : std::string(), layer, normalizedTime, hash});
                                                         });
    m_Fakes->Add<void(Object*, int32_t, float, int32_t, float, float)>(
        "NuvroEngine.Animator::CrossFade(System.Int32,System.Single,System.Int32,System.Single,System.Single)",
        [this](Object* self, int32_t hash, float duration, int32_t layer, float offset, float) {
            // The name is found as for Play, but a fade keeps neither the hash nor the last float
            // argument.
            auto name = m_HashedNames.find(hash);
            m_States[self].crossFades.push_back({name != m_HashedNames.end() ? name->second : std::string(), duration, layer, offset});
        });
    m_Fakes->Add<void(Object*, float)>("NuvroEngine.Animator::Update(System.Single)", [this](Object* self, float deltaTime) { m_States[self].updates.push_back(deltaTime); });
    m_Fakes->Add<int32_t(Object*, System::String*)>("NuvroEngine.Animator::GetLayerIndex(System.String)", [this](Object* self, System::String* name) {
        const std::vector<std::string>& layers = m_States[self].layers;
        // A null name skips the loop and gives -1, like an unknown one. With layers "Base" and
        // "Arms", "Arms" gives 1; if a name occurs twice, the lower index wins.
        for (size_t i = 0; name != nullptr && i < layers.size(); ++i)
            if (layers[i] == name->ToUtf8())
                return static_cast<int32_t>(i);
        return -1;
    });
    m_Fakes->Add<float(Object*, int32_t)>("NuvroEngine.Animator::GetLayerWeight(System.Int32)", [this](Object* self, int32_t layer) {
        const std::map<int32_t, float>& weights = m_States[self].weights;
        auto found = weights.find(layer);
        // A layer whose weight was never set reads as 0, and that includes layer 0.
        return found != weights.end() ? found->second : 0.0f;
    });
    m_Fakes->Add<void(Object*, int32_t, float)>("NuvroEngine.Animator::SetLayerWeight(System.Int32,System.Single)",
                                                [this](Object* self, int32_t layer, float weight) {
                                                    State& state = m_States[self];
                                                    // The map holds the latest weight for
                                                    // GetLayerWeight, while the list keeps every set in
                                                    // order, repeated values included.
                                                    state.weights[layer] = weight;
                                                    state.weightSets.emplace_back(layer, weight);
                                                });
    m_Fakes->Add<void(Object*, System::String*, bool)>("NuvroEngine.Animator::SetBoolString(System.String,System.Boolean)",
                                                       [this](Object* self, System::String* name, bool value) {
                                                           // Bools set by name go into their own map. GetBoolID
                                                           // reads the parameter list instead, so it does not
                                                           // see a value set here.
                                                           m_States[self].bools[System::String::Utf8Of(name)] = value;
                                                       });
    m_Fakes->Add<void(Object*, float)>("NuvroEngine.Animator::set_speed(System.Single)",
                                       [this](Object* self, float speed) { m_States[self].speeds.push_back(speed); });
    m_Fakes->Add<bool(Object*, int32_t)>("NuvroEngine.Animator::IsInTransition(System.Int32)", [this](Object* self, int32_t layer) {
        // The same map serves all transition queries, so this answer agrees with the next state
        // and the transition record.
        return m_States[self].transitions.count(layer) != 0;
    });
    m_Fakes->Add<bool(Object*, int32_t, AnimatorTransitionInfo*)>(
        "NuvroEngine.Animator::GetAnimatorTransitionInfo(System.Int32,NuvroEngine.AnimatorTransitionInfo&)",
        [this](Object* self, int32_t layer, AnimatorTransitionInfo* info) {
            const State& state = m_States[self];
            auto found = state.transitions.find(layer);
            if (found == state.transitions.end())
                return false;
            // Only the path hash is filled in. It is never 0 for a transition made by
            // SetTransition, because 0 removes the entry there.
            info->m_FullPath = found->second.fullPathHash;
            return true;
        });
    m_Fakes->Add<Object*(Object*)>("NuvroEngine.Animator::get_parameters()", [this](Object* self) -> Object* {
        const std::vector<Parameter>& parameters = m_States[self].parameters;
        // Each call builds a new array with new parameter objects, so changes a script makes to
        // them do not reach the stored list.
        Ref<ScriptRuntime::Array<Ref<AnimatorControllerParameter>>> list =
            ScriptRuntime::NewArray<Ref<AnimatorControllerParameter>>(static_cast<int32_t>(parameters.size()));
        for (size_t i = 0; i < parameters.size(); ++i)
        {
            // Name and type are copied and the default values stay as construction left them.
            // Current values are available only through the ID getters.
            Ref<AnimatorControllerParameter> parameter = ScriptRuntime::New<AnimatorControllerParameter>();
            parameter->m_Name = System::String::New(parameters[i].name);
            parameter->m_Type = parameters[i].type;
            (*list.Get())[static_cast<int32_t>(i)] = parameter;
        }
        // The handler returns a raw pointer and the local reference ends here, so the array is
        // detached from it to outlive the return.
        return list.DetachFloating();
    });
    // An ID that matches no parameter reads as 0, or false in the bool getter, and the setters
    // below ignore it without an error. The value kinds are separate fields and the type is not
    // checked: setting a float leaves the integer of the same parameter as it was.
    m_Fakes->Add<float(Object*, int32_t)>("NuvroEngine.Animator::GetFloatID(System.Int32)", [this](Object* self, int32_t id) {
        Parameter* parameter = ByHash(self, id);
        return parameter != nullptr ? parameter->floatValue : 0.0f;
    });
    m_Fakes->Add<void(Object*, int32_t, float)>("NuvroEngine.Animator::SetFloatID(System.Int32,System.Single)", [this](Object* self, int32_t id, float value) {
        if (Parameter* parameter = ByHash(self, id))
            parameter->floatValue = value;
    });
    m_Fakes->Add<int32_t(Object*, int32_t)>("NuvroEngine.Animator::GetIntegerID(System.Int32)", [this](Object* self, int32_t id) {
        Parameter* parameter = ByHash(self, id);
        return parameter != nullptr ? parameter->intValue : 0;
    });
    m_Fakes->Add<void(Object*, int32_t, int32_t)>("NuvroEngine.Animator::SetIntegerID(System.Int32,System.Int32)", [this](Object* self, int32_t id, int32_t value) {
        if (Parameter* parameter = ByHash(self, id))
            parameter->intValue = value;
    });
    m_Fakes->Add<bool(Object*, int32_t)>("NuvroEngine.Animator::GetBoolID(System.Int32)", [this](Object* self, int32_t id) {
        Parameter* parameter = ByHash(self, id);
        return parameter != nullptr && parameter->boolValue;
    });
    m_Fakes->Add<void(Object*, int32_t, bool)>("NuvroEngine.Animator::SetBoolID(System.Int32,System.Boolean)", [this](Object* self, int32_t id, bool value) {
        if (Parameter* parameter = ByHash(self, id))
            parameter->boolValue = value;
    });
    // The raw ID is recorded without looking for a parameter, so triggers need no AddParameter
    // first.
    m_Fakes->Add<void(Object*, int32_t)>("NuvroEngine.Animator::SetTriggerID(System.Int32)", [this](Object* self, int32_t id) { m_States[self].triggers.push_back(id); });
    // The fake states play no clips.
    m_Fakes->Add<Object*(Object*, int32_t)>("NuvroEngine.Animator::GetCurrentAnimatorClipInfo(System.Int32)",
                                           [](Object*, int32_t) -> Object* { return nullptr; });
}

TestAnimatorCalls::~TestAnimatorCalls() = default;

// Hashes the stored names one by one and returns the first match. The pointer leads into the
// animator's parameter list, so it must not be kept across an AddParameter, which can move the
// elements.
TestAnimatorCalls::Parameter* TestAnimatorCalls::ByHash(const ScriptRuntime::Object* animator, int32_t hash)
{
    for (Parameter& parameter : m_States[animator].parameters)
        if (Hash(parameter.name) == hash)
            return &parameter;
    return nullptr;
}

void TestAnimatorCalls::AddParameter(const Animator* animator, const std::string& name, int32_t type)
{
    // Duplicates are not rejected. Since both lookups stop at the first match, a second parameter
    // of the same name would show only in get_parameters.
    Of(animator).parameters.push_back(Parameter{name, type});
}

// Gives a test direct access to the values that the ID getters and setters use. The pointer is
// good until the next AddParameter for this animator.
TestAnimatorCalls::Parameter* TestAnimatorCalls::FindParameter(const Animator* animator, const std::string& name)
{
    for (Parameter& parameter : Of(animator).parameters)
        if (parameter.name == name)
            return &parameter;
    return nullptr;
}

void TestAnimatorCalls::SetTransition(const Animator* animator, int32_t fullPathHash, const std::string& nextState, float nextNormalizedTime, int32_t layer)
{
    // A path hash of 0 stands for no transition: it ends the one on this layer and ignores the
    // other arguments. Any other value replaces the layer's transition as a whole.
    if (fullPathHash == 0)
        Of(animator).transitions.erase(layer);
    else
        Of(animator).transitions[layer] = Transition{fullPathHash, nextState, nextNormalizedTime};
}

void TestAnimatorCalls::SetLayers(const Animator* animator, std::vector<std::string> names)
{
    // The position in the list is the layer index that GetLayerIndex reports, and a new list
    // replaces the old one completely.
    Of(animator).layers = std::move(names);
}

int32_t TestAnimatorCalls::Hash(const std::string& name)
{
    // The inner call returns zlib's starting value, so an empty name hashes to 0. The cast through
    // uint32_t keeps the low 32 bits where uLong is wider.
    const uLong crc = crc32(crc32(0L, Z_NULL, 0), reinterpret_cast<const Bytef*>(name.data()), static_cast<uInt>(name.size()));
    return static_cast<int32_t>(static_cast<uint32_t>(crc));
}

TestAnimatorCalls::State& TestAnimatorCalls::Of(const Animator* animator)
{
    // Without this check a null animator would silently get a state of its own under the null key,
    // and the mistake in the test would go unnoticed.
    if (animator == nullptr)
        ScriptRuntime::ThrowNullReferenceException();
    return m_States[animator];
}

void TestAnimatorCalls::SetCurrent(const Animator* animator, const std::string& stateName, float normalizedTime, int32_t layer)
{
    // The name is given without a layer prefix, because the state query adds "Base Layer." when it
    // computes the path hash.
    Of(animator).current[layer] = {stateName, normalizedTime};
}

void TestAnimatorCalls::AddKnownState(const Animator* animator, int32_t layer, const std::string& path)
{
    // The path is hashed exactly as given, with no prefix added, so it must be spelled as the code
    // under test spells it: adding "Base Layer.Run" does not make "Run" known.
    Of(animator).known.insert({layer, Hash(path)});
}
} // namespace NuvroEngine
