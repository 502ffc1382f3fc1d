#pragma once
// The receiver of opened links: the platform hands it each opened link's parameters, a
// dictionary from parameter name to value in the link's order, and it passes them on to
// its handlers. Instance is the handler the application made at launch, or none.

#include "Platform/ScriptRuntime/ScriptCollections.h"
#include "Platform/ScriptRuntime/ScriptDelegate.h"
#include "Platform/ScriptRuntime/ScriptObject.h"

namespace Game::FrontEnd
{
class LinkHandler : public ScriptRuntime::Object
{
public:
    using Parameters = System::Collections::Generic::Dictionary<ScriptRuntime::Ref<System::String>, ScriptRuntime::Ref<System::String>>;
    using ParametersHandler = ScriptRuntime::Delegate<void(ScriptRuntime::Ref<Parameters>)>;

    static ScriptRuntime::Ref<LinkHandler> Instance();
    // Puts the application's handler in place (null: none).
    static void SetInstance(ScriptRuntime::Ref<LinkHandler> handler);
    static void ResetStatics();

    void add_LinkOpened(const ParametersHandler& handler) { m_LinkOpened.Add(handler); }
    void remove_LinkOpened(const ParametersHandler& handler) { m_LinkOpened.Remove(handler); }
    // Called by the platform for each opened link.
    void RaiseLinkOpened(ScriptRuntime::Ref<Parameters> parameters) { m_LinkOpened.Invoke(parameters); }

    void ctor() {}

    ScriptRuntime::Event<ScriptRuntime::Ref<Parameters>> m_LinkOpened;
};
} // namespace Game::FrontEnd
