/*
 * Holds the parts of the request coroutine that don't depend on its template arguments. Each
 * instantiation hands its size, constructor and traversal to the inflation function, which builds
 * its script class from the generic definition registered at the end. While running, the coroutine
 * calls the text builders when an answer fails, and passes the result to the response's
 * SetFailure.
 */
#include "ScriptApi/NetworkingModule/MatchResponseIterator.h"

#include "Platform/ScriptRuntime/ScriptTemplateClasses.h"

namespace NuvroEngine::Networking::Match
{
namespace
{
// A value's position in the list is its placeholder number, so the order must match the format.
Ref<System::String> FormattedFailure(const char* format, std::initializer_list<ScriptRuntime::Object*> values)
{
    Ref<ScriptRuntime::Array<Ref<ScriptRuntime::Object>>> arguments = ScriptRuntime::NewArray<Ref<ScriptRuntime::Object>>(static_cast<int32_t>(values.size()));
    int32_t index = 0;
    for (ScriptRuntime::Object* value : values)
        (*arguments.Get())[index++] = Ref<ScriptRuntime::Object>(value);
    return NuvroString::Format(System::String::New(format), arguments);
}

// The generic definition, whose constructed classes the template makes on demand.
class MatchResponseIteratorDefinition : public ScriptRuntime::Object
{
};
} // namespace

// Gives null when either class argument is missing.
ScriptRuntime::Class* InflateMatchResponseIterator(ScriptRuntime::Class* response, uint32_t instanceSize, ScriptRuntime::ConstructFunction construct,
                                                   ScriptRuntime::TraverseFunction traverse)
{
    ScriptRuntime::Class* callback = ScriptRuntime::FindCorlibClass("System", "MulticastDelegate");
    if (response == nullptr || callback == nullptr)
        return nullptr;
    // Two arguments, as the `2 in the registered name demands.
    return ScriptRuntime::InflateTemplateClass(ScriptRuntime::ClassOf<MatchResponseIteratorDefinition>(), {response, callback}, instanceSize, construct, traverse);
}

Ref<System::String> JsonFailureText(ScriptRuntime::Object* exception)
{
    // The cast is unchecked: the caller must pass a System.Exception, and the coroutine first
    // makes sure it is an ArgumentException.
    const auto* thrown = static_cast<const System::Exception*>(exception);
    return FormattedFailure("Exception parsing the answer: {0}", {thrown->m_Message.Get()});
}

Ref<System::String> RequestFailureText(Ref<System::String> error, Ref<System::String> body)
{
    // Error "timeout" with body "busy" reads "Request error:[timeout] Raw response:[busy]".
    return FormattedFailure("Request error:[{0}] Raw response:[{1}]", {error.Get(), body.Get()});
}

void RaiseResetNotSupported()
{
    ScriptRuntime::RaiseCorlibException("System", "NotSupportedException", "Specified method is not supported.");
}
} // namespace NuvroEngine::Networking::Match

NUVRO_SCRIPT_CLASS(NuvroEngine::Networking::Match::MatchResponseIteratorDefinition, ScriptRuntime::Object, "NuvroEngine.NetworkingModule.dll",
                   "NuvroEngine.Networking.Match", "MatchResponseIterator`2")
{
    c.Builder().GenericDefinition();
}
