#pragma once
// The package's event hub: thirteen events, created together on first use. The layout
// announces through `TextRegenerated` that a text object has been regenerated, so that
// whoever draws over a text (the input field's caret) can follow. The other twelve are
// subscription points that nothing in the package raises; each has its raise operation
// for whoever does. Every event calls its callbacks in subscription order.

#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "ScriptApi/CoreModule/EngineObjects.h"
#include "ScriptApi/RichText/Containers/RichCallbackList.h"

namespace RichText
{
class RichTextEvents
{
public:
    using ObjectRef = ScriptRuntime::Ref<NuvroEngine::Object>;
    using NoArgumentList = RichCallbackList<>;
    using OneArgumentList = RichCallbackList<ObjectRef>;
    using TwoArgumentList = RichCallbackList<ObjectRef, ObjectRef>;
    using ThreeArgumentList = RichCallbackList<ObjectRef, ObjectRef, ObjectRef>;
    using TextRegeneratedList = OneArgumentList;

    static TwoArgumentList& Event0();
    static TwoArgumentList& Event1();
    static TwoArgumentList& Event2();
    static TwoArgumentList& Event3();
    static TwoArgumentList& Event4();
    static ThreeArgumentList& Event5();
    static OneArgumentList& Event6();
    static OneArgumentList& Event7();
    static NoArgumentList& Event8();
    static NoArgumentList& Event9();
    static TwoArgumentList& Event10();
    static NoArgumentList& Event11();
    static TextRegeneratedList& TextRegenerated();

    static void RaiseEvent0(ObjectRef first, ObjectRef second) { Event0().Invoke(std::move(first), std::move(second)); }
    static void RaiseEvent1(ObjectRef first, ObjectRef second) { Event1().Invoke(std::move(first), std::move(second)); }
    static void RaiseEvent2(ObjectRef first, ObjectRef second) { Event2().Invoke(std::move(first), std::move(second)); }
    static void RaiseEvent3(ObjectRef first, ObjectRef second) { Event3().Invoke(std::move(first), std::move(second)); }
    static void RaiseEvent4(ObjectRef first, ObjectRef second) { Event4().Invoke(std::move(first), std::move(second)); }
    static void RaiseEvent5(ObjectRef first, ObjectRef second, ObjectRef third)
    {
        Event5().Invoke(std::move(first), std::move(second), std::move(third));
    }
    static void RaiseEvent6(ObjectRef first) { Event6().Invoke(std::move(first)); }
    static void RaiseEvent7(ObjectRef first) { Event7().Invoke(std::move(first)); }
    static void RaiseEvent8() { Event8().Invoke(); }
    static void RaiseEvent9() { Event9().Invoke(); }
    static void RaiseEvent10(ObjectRef first, ObjectRef second) { Event10().Invoke(std::move(first), std::move(second)); }
    static void RaiseEvent11() { Event11().Invoke(); }
    static void RaiseTextRegenerated(ObjectRef text) { TextRegenerated().Invoke(std::move(text)); }

    // Drops every subscription of every event, so that tests start with none.
    static void ResetForTests();
};
} // namespace RichText
