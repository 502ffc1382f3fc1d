#pragma once
// A lazy sequence of script values: each GetEnumerator starts the sequence's coroutine
// again, so state the sequence was made with (a set of keys already seen) is shared by
// every enumeration. Value elements come out boxed, objects as they are.

#include <functional>
#include <utility>

#include "Platform/ScriptRuntime/ScriptCoroutine.h"
#include "Platform/ScriptRuntime/ScriptObject.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"

namespace Nuvro::MeshBuilding
{
class ScriptSequence final : public ScriptRuntime::Object
{
public:
    using Start = std::function<ScriptRuntime::IEnumerator()>;

    static ScriptRuntime::Ref<ScriptSequence> Make(Start start)
    {
        ScriptRuntime::Ref<ScriptSequence> sequence = ScriptRuntime::New<ScriptSequence>();
        sequence->m_Start = std::move(start);
        return sequence;
    }

    ScriptRuntime::IEnumerator GetEnumerator() { return m_Start(); }

    Start m_Start;
};

// The script value a sequence yields for one element.
template<typename T>
ScriptRuntime::Ref<ScriptRuntime::Object> SequenceValue(const T& value)
{
    if constexpr (requires { value.Get(); })
        return ScriptRuntime::Ref<ScriptRuntime::Object>(value.Get());
    else
        return ScriptRuntime::Ref<ScriptRuntime::Object>(ScriptRuntime::Box(ScriptRuntime::ClassOfValue<T>(), &value));
}
} // namespace Nuvro::MeshBuilding
