#include "ScriptApi/IMGUIModule/GUIUtility.h"

#include <memory>

#include "Platform/ScriptRuntime/InternalCalls.h"
#include "Platform/ScriptRuntime/ScriptCollections.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "Platform/ScriptRuntime/ScriptMetadata.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/Calls/IMGUIModule/GUIClipCalls.h"
#include "ScriptApi/Calls/IMGUIModule/GUIUtilityCalls.h"
#include "ScriptApi/CoreModule/EngineRecords.h"
#include "ScriptApi/IMGUIModule/Event.h"
#include "ScriptApi/IMGUIModule/GUI.h"
#include "ScriptApi/IMGUIModule/GUIContent.h"
#include "ScriptApi/IMGUIModule/GUILayoutUtility.h"
#include "ScriptApi/IMGUIModule/GUISkin.h"

namespace NuvroEngine
{
namespace
{
using ScriptRuntime::ScriptCall;

ScriptCall<GUIUtilityCalls::get_guiDepth> s_UtilityGUIDepth;
ScriptCall<GUIUtilityCalls::GetControlID_Injected> s_UtilityGetControlID;
ScriptCall<GUIUtilityCalls::Internal_GetHotControl> s_UtilityHotControl;
ScriptCall<GUIUtilityCalls::Internal_SetHotControl> s_UtilitySetHotControl;
ScriptCall<GUIUtilityCalls::Internal_GetKeyboardControl> s_UtilityKeyboardControl;
ScriptCall<GUIUtilityCalls::Internal_SetKeyboardControl> s_UtilitySetKeyboardControl;
ScriptCall<GUIUtilityCalls::Internal_ExitGUI> s_UtilityExitGUI;
ScriptCall<GUIUtilityCalls::Internal_GetDefaultSkin> s_UtilityDefaultSkin;
ScriptCall<GUIClipCalls::Internal_Push_Injected> s_UtilityPush;
ScriptCall<GUIClipCalls::Internal_Pop> s_UtilityPop;
ScriptCall<GUIClipCalls::get_visibleRect_Injected> s_UtilityVisibleRect;
ScriptCall<GUIUtilityCalls::get_systemCopyBuffer> s_UtilityCopyBuffer;
ScriptCall<GUIUtilityCalls::set_systemCopyBuffer> s_UtilitySetCopyBuffer;
ScriptCall<GUIUtilityCalls::set_textFieldInput> s_UtilitySetTextFieldInput;

// The values of the latest BeginGUI; plain numbers, so a restart of the script runtime
// needs nothing let go.
int32_t s_SkinMode = 0;
int32_t s_RootInstanceID = 0;

// The handlers and the control states hold script objects: a restart of the script
// runtime lets them go unreleased, as the runtime that made them is gone (handlers left
// over are kept aside, never called or released again).
struct UtilityHandlers
{
    ScriptRuntime::Event<> captureTaken;
    ScriptRuntime::Event<> captureReleased;
    ScriptRuntime::Event<> guiChanged;
    std::vector<ScriptRuntime::Delegate<bool(int32_t, System::IntPtr)>> eventProcessor;
    std::vector<ScriptRuntime::Delegate<bool(Ref<System::Exception>)>> containerExceptionHandler;

    bool IsEmpty() const
    {
        return captureTaken.IsEmpty() && captureReleased.IsEmpty() && guiChanged.IsEmpty() && eventProcessor.empty() && containerExceptionHandler.empty();
    }
};
struct UtilityStatics
{
    std::unique_ptr<UtilityHandlers> handlers = std::make_unique<UtilityHandlers>();
    std::vector<std::unique_ptr<UtilityHandlers>> retired;
    Ref<System::Collections::Generic::Dictionary<int32_t, Ref<ScriptRuntime::Object>>> controlStates;
    uint64_t generation = 0;
};
UtilityStatics& UtilityValues()
{
    // Never destroyed: handlers kept aside must not be released at exit.
    static UtilityStatics& statics = *new UtilityStatics();
    const uint64_t generation = ScriptRuntime::RuntimeGeneration();
    if (statics.generation != generation)
    {
        (void)statics.controlStates.Detach();
        if (!statics.handlers->IsEmpty())
        {
            statics.retired.push_back(std::move(statics.handlers));
            statics.handlers = std::make_unique<UtilityHandlers>();
        }
        statics.generation = generation;
    }
    return statics;
}
UtilityHandlers& Handlers() { return *UtilityValues().handlers; }

template<typename Signature, typename... A>
bool InvokeAll(const std::vector<ScriptRuntime::Delegate<Signature>>& handlers, A... arguments)
{
    bool result = false;
    const std::vector<ScriptRuntime::Delegate<Signature>> current = handlers;
    for (const auto& handler : current)
        result = handler(arguments...);
    return result;
}

bool IsExactly(const ScriptRuntime::Object* object, const char* fullName)
{
    return object != nullptr && ScriptRuntime::GetObjectClass(object)->FullName() == fullName;
}
} // namespace

void GUIUtility::BeginGUI(int32_t skinMode, int32_t instanceID, int32_t layoutType)
{
    s_SkinMode = skinMode;
    s_RootInstanceID = instanceID;
    GUI::set_skin(nullptr);
    GUI::set_changed(false);
    if (layoutType != 0)
        GUILayoutUtility::Begin(instanceID);
}

void GUIUtility::EndGUI(int32_t layoutType)
{
    // The exit notification runs whatever the layout raises; the error then goes on.
    try
    {
        Event* event = Event::current().Get();
        if (event != nullptr && event->type() == EventType::Layout)
        {
            if (layoutType == 1)
                GUILayoutUtility::Layout();
            else if (layoutType == 2)
                GUILayoutUtility::LayoutToScreen();
        }
        GUILayoutUtility::SelectCache(s_RootInstanceID, false);
        GUIContent::ClearTemporaries();
    }
    catch (...)
    {
        s_UtilityExitGUI();
        throw;
    }
    s_UtilityExitGUI();
}

bool GUIUtility::EndGUIFromException(Ref<System::Exception> exception)
{
    s_UtilityExitGUI();
    System::Exception* inner = exception.Get();
    while (IsExactly(inner, "System.Reflection.TargetInvocationException") && inner->m_InnerException.Get() != nullptr)
        inner = inner->m_InnerException.Get();
    return inner != nullptr && ScriptRuntime::GetObjectClass(inner) == ScriptRuntime::ClassOf<AbortGUIPassException>();
}

bool GUIUtility::EndContainerGUIFromException(Ref<System::Exception> exception)
{
    return InvokeAll(Handlers().containerExceptionHandler, std::move(exception));
}
bool GUIUtility::ProcessEvent(int32_t instanceID, System::IntPtr nativeEventPtr) { return InvokeAll(Handlers().eventProcessor, instanceID, nativeEventPtr); }
void GUIUtility::MarkGUIChanged() { Handlers().guiChanged.Invoke(); }
void GUIUtility::TakeCapture() { Handlers().captureTaken.Invoke(); }
void GUIUtility::RemoveCapture() { Handlers().captureReleased.Invoke(); }

ScriptRuntime::Event<>& GUIUtility::onCaptureTaken() { return Handlers().captureTaken; }
ScriptRuntime::Event<>& GUIUtility::onCaptureReleased() { return Handlers().captureReleased; }
ScriptRuntime::Event<>& GUIUtility::onGUIChanged() { return Handlers().guiChanged; }
std::vector<ScriptRuntime::Delegate<bool(int32_t, System::IntPtr)>>& GUIUtility::eventProcessor() { return Handlers().eventProcessor; }
std::vector<ScriptRuntime::Delegate<bool(Ref<System::Exception>)>>& GUIUtility::containerExceptionHandler()
{
    return Handlers().containerExceptionHandler;
}

Ref<ScriptRuntime::Object> GUIUtility::GetControlState(Ref<System::Type> type, int32_t controlID)
{
    ScriptRuntime::Class* klass = ScriptRuntime::ClassFromTypeObject(type.Get());
    if (klass == nullptr)
        ScriptRuntime::RaiseCorlibException("System", "ArgumentNullException", "Value cannot be null.\nParameter name: t");
    return GetControlState(klass, controlID);
}

Ref<ScriptRuntime::Object> GUIUtility::GetControlState(ScriptRuntime::Class* klass, int32_t controlID)
{
    UtilityStatics& statics = UtilityValues();
    if (statics.controlStates.Get() == nullptr)
        statics.controlStates = ScriptRuntime::New<System::Collections::Generic::Dictionary<int32_t, Ref<ScriptRuntime::Object>>>();
    Ref<ScriptRuntime::Object> state;
    if (statics.controlStates->TryGetValue(controlID, &state) && state.Get() != nullptr && ScriptRuntime::GetObjectClass(state.Get()) == klass)
        return state;
    state = Ref<ScriptRuntime::Object>(ScriptRuntime::AllocateObject(klass));
    ScriptRuntime::Object* exception = nullptr;
    if (!ScriptRuntime::RunConstructor(state.Get(), &exception) && exception != nullptr)
        ScriptRuntime::Raise(exception);
    statics.controlStates->Set(controlID, state);
    return state;
}

int32_t GUIUtility::GetControlID(int32_t hint, FocusType focus, Rect rect) { return s_UtilityGetControlID(hint, int32_t(focus), AsEngine<Rectf>(&rect)); }
int32_t GUIUtility::hotControl() { return s_UtilityHotControl(); }
void GUIUtility::set_hotControl(int32_t value) { s_UtilitySetHotControl(value); }
int32_t GUIUtility::keyboardControl() { return s_UtilityKeyboardControl(); }
void GUIUtility::set_keyboardControl(int32_t value) { s_UtilitySetKeyboardControl(value); }
int32_t GUIUtility::guiDepth() { return s_UtilityGUIDepth(); }

void GUIUtility::RequireInsideGUIPass()
{
    if (guiDepth() <= 0)
        ScriptRuntime::RaiseCorlibException("System", "ArgumentException", "You can only call GUI functions from inside OnGUI.");
}

Ref<GUISkin> GUIUtility::GetDefaultSkin()
{
    ScriptRuntime::Object* skin = s_UtilityDefaultSkin(s_SkinMode);
    if (skin == nullptr || ScriptRuntime::GetObjectClass(skin) != ScriptRuntime::ClassOf<GUISkin>())
        return nullptr;
    return Ref<GUISkin>(static_cast<GUISkin*>(skin));
}

int32_t GUIUtility::skinMode() { return s_SkinMode; }
int32_t GUIUtility::rootInstanceID() { return s_RootInstanceID; }

Ref<System::String> GUIUtility::systemCopyBuffer() { return Ref<System::String>(s_UtilityCopyBuffer()); }
void GUIUtility::set_systemCopyBuffer(Ref<System::String> value) { s_UtilitySetCopyBuffer(value.Get()); }
void GUIUtility::set_textFieldInput(bool value) { s_UtilitySetTextFieldInput(value); }

void GUITargetAttribute::ctor(int32_t displayIndex) { displayMask = displayIndex >= 0 && displayIndex < 32 ? int32_t(1u << displayIndex) : 0; }

int32_t GUITargetAttribute::GetGUITargetAttrValue(Ref<System::Type> type, Ref<System::String> methodName)
{
    const ScriptRuntime::Class* klass = ScriptRuntime::ClassFromTypeObject(type.Get());
    if (klass == nullptr || methodName.Get() == nullptr)
        return -1;
    const ScriptRuntime::Method* method = ScriptRuntime::FindMethod(klass, methodName->ToUtf8().c_str(), -1);
    if (method == nullptr || !method->IsInstance())
        return -1;
    for (const ScriptRuntime::Method* declared = method; declared != nullptr; declared = declared->overridden)
        for (const Ref<ScriptRuntime::Object>& attribute : ScriptRuntime::GetMethodCustomAttributes(declared, nullptr))
            if (ScriptRuntime::GetObjectClass(attribute.Get()) == ScriptRuntime::ClassOf<GUITargetAttribute>())
                return static_cast<GUITargetAttribute*>(attribute.Get())->displayMask;
    return -1;
}

void GUIClip::Push(Rect screenRect, Vector2 scrollOffset, Vector2 renderOffset, bool resetOffset)
{
    s_UtilityPush(AsEngine<Rectf>(&screenRect), AsEngine<Vector2f>(&scrollOffset), AsEngine<Vector2f>(&renderOffset), resetOffset);
}

void GUIClip::Pop() { s_UtilityPop(); }

Rect GUIClip::visibleRect()
{
    Rect rect{};
    s_UtilityVisibleRect(AsEngine<Rectf>(&rect));
    return rect;
}
} // namespace NuvroEngine

NUVRO_SCRIPT_STRUCT(NuvroEngine::FocusType, "NuvroEngine.IMGUIModule.dll", "NuvroEngine", "FocusType")
{
    c.EnumValue("Native", NuvroEngine::FocusType::Native);
    c.EnumValue("Keyboard", NuvroEngine::FocusType::Keyboard);
    c.EnumValue("Passive", NuvroEngine::FocusType::Passive);
}

NUVRO_SCRIPT_CLASS(NuvroEngine::AbortGUIPassException, System::Exception, "NuvroEngine.IMGUIModule.dll", "NuvroEngine", "AbortGUIPassException") {}

NUVRO_SCRIPT_CLASS(NuvroEngine::GUIUtility, ScriptRuntime::Object, "NuvroEngine.IMGUIModule.dll", "NuvroEngine", "GUIUtility")
{
    using NuvroEngine::FocusType;
    using NuvroEngine::GUIUtility;
    using NuvroEngine::Rect;
    c.Method("BeginGUI", &GUIUtility::BeginGUI);
    c.Method("EndGUI", &GUIUtility::EndGUI);
    c.Method("EndGUIFromException", &GUIUtility::EndGUIFromException);
    c.Method("EndContainerGUIFromException", &GUIUtility::EndContainerGUIFromException);
    c.Method("ProcessEvent", &GUIUtility::ProcessEvent);
    c.Method("MarkGUIChanged", &GUIUtility::MarkGUIChanged);
    c.Method("TakeCapture", &GUIUtility::TakeCapture);
    c.Method("RemoveCapture", &GUIUtility::RemoveCapture);
    c.Method("GetControlID", static_cast<int32_t (*)(int32_t, FocusType, Rect)>(&GUIUtility::GetControlID));
    c.Method("GetControlID", static_cast<int32_t (*)(int32_t, FocusType)>(&GUIUtility::GetControlID));
    c.Method("GetControlID", static_cast<int32_t (*)(FocusType, Rect)>(&GUIUtility::GetControlID));
    c.Method("get_hotControl", &GUIUtility::hotControl);
    c.Method("set_hotControl", &GUIUtility::set_hotControl);
    c.Method("get_keyboardControl", &GUIUtility::keyboardControl);
    c.Method("set_keyboardControl", &GUIUtility::set_keyboardControl);
    c.Method("get_guiDepth", &GUIUtility::guiDepth);
    c.Method("RequireInsideGUIPass", &GUIUtility::RequireInsideGUIPass);
    c.Method("GetDefaultSkin", &GUIUtility::GetDefaultSkin);
    c.Method("GetControlState", static_cast<ScriptRuntime::Ref<ScriptRuntime::Object> (*)(ScriptRuntime::Ref<System::Type>, int32_t)>(&GUIUtility::GetControlState));
    c.Method("get_systemCopyBuffer", &GUIUtility::systemCopyBuffer);
    c.Method("set_systemCopyBuffer", &GUIUtility::set_systemCopyBuffer);
    c.Method("set_textFieldInput", &GUIUtility::set_textFieldInput);
}

NUVRO_SCRIPT_CLASS(NuvroEngine::GUITargetAttribute, ScriptRuntime::Object, "NuvroEngine.IMGUIModule.dll", "NuvroEngine", "GUITargetAttribute")
{
    c.Field("displayMask", &NuvroEngine::GUITargetAttribute::displayMask);
    c.Method(".ctor", &NuvroEngine::GUITargetAttribute::ctor);
    c.Method("GetGUITargetAttrValue", &NuvroEngine::GUITargetAttribute::GetGUITargetAttrValue);
}

NUVRO_SCRIPT_CLASS(NuvroEngine::GUIClip, ScriptRuntime::Object, "NuvroEngine.IMGUIModule.dll", "NuvroEngine", "GUIClip")
{
    using NuvroEngine::GUIClip;
    c.Method("Push", &GUIClip::Push);
    c.Method("Pop", &GUIClip::Pop);
    c.Method("get_visibleRect", &GUIClip::visibleRect);
}
