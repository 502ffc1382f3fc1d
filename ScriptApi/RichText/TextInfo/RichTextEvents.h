#pragma once
// The package's event hub: the layout announces through it that a text object has been
// regenerated, so that whoever draws over a text (the input field's caret) can follow.

#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "ScriptApi/CoreModule/EngineObjects.h"
#include "ScriptApi/RichText/Containers/RichCallbackList.h"

namespace RichText
{
class RichTextEvents
{
public:
    using TextRegeneratedList = RichCallbackList<ScriptRuntime::Ref<NuvroEngine::Object>>;

    static TextRegeneratedList& TextRegenerated();
    static void RaiseTextRegenerated(ScriptRuntime::Ref<NuvroEngine::Object> text) { TextRegenerated().Invoke(std::move(text)); }
    // Drops every subscription, so that tests start with none.
    static void ResetForTests();
};
} // namespace RichText
