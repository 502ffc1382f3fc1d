#pragma once
// The coroutine of one matchmaking request (namespace NuvroEngine.Networking.Match):
// its first step starts the web request and waits for it; the second reads the answer
// into a new response (filled from the JSON text, or marked failed with the transport
// or HTTP error and the body, or with the JSON error), disposes of the request and
// hands the response and the caller's callback to the handler.
//
// A response class has a constructor without arguments and SetFailure(text), which
// clears its success flag and appends the text to its information.
//
// The request is disposed of on every way out: when the answer was handled, when
// reading it raised, and when the coroutine is disposed of while it waits.

#include <cstdint>

#include "Platform/ScriptRuntime/ScriptCorlib.h"
#include "Platform/ScriptRuntime/ScriptDelegate.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/BindingAttributes.h"
#include "ScriptApi/JSONSerializeModule/JsonUtility.h"
#include "ScriptApi/NuvroWebRequestModule/NuvroWebRequest.h"

namespace NuvroEngine::Networking::Match
{
using ScriptRuntime::Ref;

template<typename TResponse, typename TCallback>
using MatchResponseHandler = ScriptRuntime::Delegate<void(Ref<TResponse>, TCallback)>;
template<typename T>
using MatchDataCallback = ScriptRuntime::Delegate<void(bool, Ref<System::String>, T)>;

// The constructed class of the generic definition "MatchResponseIterator`2" over the
// response class (the callback, a delegate, stands as the class library's delegate).
ScriptRuntime::Class* InflateMatchResponseIterator(ScriptRuntime::Class* response, uint32_t instanceSize,
                                                   ScriptRuntime::ConstructFunction construct, ScriptRuntime::TraverseFunction traverse);
// The failure texts, formatted with the engine's composite formatting.
Ref<System::String> JsonFailureText(ScriptRuntime::Object* exception);
Ref<System::String> RequestFailureText(Ref<System::String> error, Ref<System::String> body);
[[noreturn]] void RaiseResetNotSupported();

template<typename TResponse, typename TCallback>
class MatchResponseIterator final : public ScriptRuntime::Object
{
public:
    using Handler = MatchResponseHandler<TResponse, TCallback>;

    static ScriptRuntime::Class* InflateScriptClass()
    {
        return InflateMatchResponseIterator(ScriptRuntime::ClassOf<TResponse>(), sizeof(MatchResponseIterator),
                                            &ScriptRuntime::ConstructInstance<MatchResponseIterator>, &Traverse);
    }
    static void Traverse(ScriptRuntime::Object* object, ScriptRuntime::ReferenceVisitor& visitor)
    {
        auto* self = static_cast<MatchResponseIterator*>(object);
        visitor.Visit(reinterpret_cast<ScriptRuntime::Object**>(&self->m_Request));
        visitor.Visit(reinterpret_cast<ScriptRuntime::Object**>(&self->m_Response));
        visitor.Visit(reinterpret_cast<ScriptRuntime::Object**>(&self->m_Current));
        self->m_Handler.VisitReferences(visitor);
        self->m_UserCallback.VisitReferences(visitor);
    }

    bool MoveNext()
    {
        const int32_t state = m_State;
        m_State = -1;
        if (state == 0)
        {
            m_Current = Ref<ScriptRuntime::Object>(m_Request->SendWebRequest().Get());
            if (!m_Disposing)
                m_State = 1;
            return true;
        }
        if (state != 1)
            return false;
        Ref<TResponse> response = ReadResponse();
        DisposeRequest();
        m_Response = response;
        m_Handler(response, m_UserCallback);
        m_State = -1;
        return false;
    }
    Ref<ScriptRuntime::Object> get_Current() { return m_Current; }
    void Reset() { RaiseResetNotSupported(); }
    // A coroutine disposed of while it waits never reads its answer.
    void Dispose()
    {
        m_Disposing = true;
        m_State = -1;
        DisposeRequest();
    }

    Ref<NuvroWebRequest> m_Request;
    Ref<TResponse> m_Response;
    Handler m_Handler;
    TCallback m_UserCallback;
    Ref<ScriptRuntime::Object> m_Current;
    bool m_Disposing = false;
    int32_t m_State = 0;

private:
    Ref<TResponse> ReadResponse()
    {
        Ref<TResponse> response = ScriptRuntime::New<TResponse>();
        try
        {
            if (!m_Request->isNetworkError() && !m_Request->isHttpError())
            {
                try
                {
                    JsonUtility::FromJsonOverwrite(m_Request->downloadedText(), Ref<ScriptRuntime::Object>(response.Get()));
                }
                catch (const ScriptRuntime::ScriptException& exception)
                {
                    ScriptRuntime::Class* argumentException = ScriptRuntime::FindCorlibClass("System", "ArgumentException");
                    ScriptRuntime::Class* thrown = ScriptRuntime::GetObjectClass(exception.GetException());
                    if (thrown != argumentException && !ScriptRuntime::IsSubclassOf(thrown, argumentException))
                        throw;
                    response->SetFailure(JsonFailureText(exception.GetException()));
                }
            }
            else
                response->SetFailure(RequestFailureText(m_Request->error(), m_Request->downloadedText()));
        }
        catch (...)
        {
            DisposeRequest();
            throw;
        }
        return response;
    }
    void DisposeRequest()
    {
        if (m_Request.Get() == nullptr || m_RequestDisposed)
            return;
        m_RequestDisposed = true;
        m_Request->Dispose();
    }

    bool m_RequestDisposed = false;
};

// Made by the transport module's generic method with its three arguments; the caller
// starts it as a coroutine.
template<typename TResponse, typename TCallback>
Ref<MatchResponseIterator<TResponse, TCallback>> MatchResponseCoroutine(Ref<NuvroWebRequest> request, MatchResponseHandler<TResponse, TCallback> handler,
                                                                          TCallback userCallback)
{
    Ref<MatchResponseIterator<TResponse, TCallback>> iterator = ScriptRuntime::New<MatchResponseIterator<TResponse, TCallback>>();
    iterator->m_Request = std::move(request);
    iterator->m_Handler = handler;
    iterator->m_UserCallback = userCallback;
    return iterator;
}
} // namespace NuvroEngine::Networking::Match
