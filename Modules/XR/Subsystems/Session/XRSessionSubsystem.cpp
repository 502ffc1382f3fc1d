/*
 * Passes the player's frame steps and pause changes on to a plug-in's function table and turns a
 * changed tracking state into a script event. Start hooks three free functions into the shared
 * frame callbacks, with the subsystem's address as their argument, and Stop or the destructor
 * takes them out again. The table is complete at all times, because it starts as do-nothing
 * defaults and is replaced only by a record with every function set. That is why the frame steps
 * call through it without null checks.
 */
#include "Modules/XR/Subsystems/Session/XRSessionSubsystem.h"

#include "Modules/XR/XRFrameCallbacks.h"
#include "Modules/XR/XRPluginInterfaces.h"
#include "Modules/XR/XRScriptEventArguments.h"
#include "Modules/XR/XRScriptMirror.h"
#include "Runtime/Input/TimeManager.h"

namespace
{
int32_t NoTrackingState(XRSubsystem*, void*) { return 0; }
void NoSessionEvent(XRSubsystem*, void*) {}
const XRSessionProvider kDefaultSessionProvider = {nullptr, &NoTrackingState, &NoSessionEvent, &NoSessionEvent, &NoSessionEvent, &NoSessionEvent};

XRSessionInterface s_SessionInterface = {&XRRegisterLifecycleProvider, &XRSessionSubsystem::RegisterSessionProvider};

void SessionEarlyUpdateStep(const void* subsystem)
{
    // Start registers a plain XRSessionSubsystem pointer from a non-const method, so casting back
    // to exactly that type and dropping const is valid.
    static_cast<XRSessionSubsystem*>(const_cast<void*>(subsystem))->EarlyUpdate();
}
void SessionFrameStartedStep(const void* subsystem)
{
    static_cast<XRSessionSubsystem*>(const_cast<void*>(subsystem))->FrameStarted();
}
void SessionPauseStep(const void* subsystem, bool paused)
{
    static_cast<XRSessionSubsystem*>(const_cast<void*>(subsystem))->PauseChanged(paused);
}
} // namespace

XRSubsystem* XRSessionSubsystemDescriptor::CreateSubsystem()
{
    return new XRSessionSubsystem();
}

XRJsonObject* XRSessionSubsystemDescriptor::CreateJsonObject(const char* text)
{
    return new XRJsonObjectOf<XRSessionSubsystemDescriptor>(text, GetListKey());
}

void XRSessionSubsystemDescriptor::RegisterProviderInterface()
{
    PublishXRInterface(kXRSessionInterfaceGUID, &s_SessionInterface);
}

XRSessionSubsystem::XRSessionSubsystem()
    : m_Provider(kDefaultSessionProvider)
{
}

XRSessionSubsystem::~XRSessionSubsystem()
{
    // The callback lists hold a raw pointer to this object, so it must leave them even if Stop was
    // not called.
    Unregister();
}

int32_t XRSessionSubsystem::Start()
{
    // A repeated Start succeeds without registering the steps a second time.
    if (IsRunning())
        return 0;
    const int32_t status = StartBase();
    // When the base start fails, no step is registered and the caller gets its status.
    if (status == 0)
    {
        XRFrameCallbacks& callbacks = GetXRFrameCallbacks();
        callbacks.earlyUpdate.Register(&SessionEarlyUpdateStep, this);
        callbacks.frameStarted.Register(&SessionFrameStartedStep, this);
        callbacks.pauseChanged.Register(&SessionPauseStep, this);
    }
    return status;
}

void XRSessionSubsystem::Unregister()
{
    XRFrameCallbacks& callbacks = GetXRFrameCallbacks();
    callbacks.pauseChanged.Unregister(&SessionPauseStep, this);
    callbacks.frameStarted.Unregister(&SessionFrameStartedStep, this);
    callbacks.earlyUpdate.Unregister(&SessionEarlyUpdateStep, this);
}

void XRSessionSubsystem::Stop()
{
    if (!IsRunning())
        return;
    Unregister();
    StopBase();
}

int32_t XRSessionSubsystem::RegisterSessionProvider(XRSubsystem* subsystem, const XRSessionProvider* provider)
{
    if (subsystem == nullptr || provider == nullptr)
        return kXRStatusInvalidArgument;
    // The cast is unchecked: the caller must pass a session subsystem.
    XRSessionSubsystem& self = static_cast<XRSessionSubsystem&>(*subsystem);
    if (provider->getTrackingState == nullptr || provider->earlyUpdate == nullptr || provider->frameStarted == nullptr || provider->applicationPaused == nullptr ||
        provider->applicationResumed == nullptr)
    {
        // An incomplete record also drops a provider registered earlier, whereas a null record
        // returns above and leaves the current one in place.
        self.m_Provider = kDefaultSessionProvider;
        return kXRStatusInvalidArgument;
    }
    self.m_Provider = *provider;
    return kXRStatusSuccess;
}

void XRSessionSubsystem::EarlyUpdate()
{
    m_Provider.earlyUpdate(this, m_Provider.userData);
}

void XRSessionSubsystem::FrameStarted()
{
    m_Provider.frameStarted(this, m_Provider.userData);
    // Read after frameStarted, so a state the plug-in updates in that call is seen in the same
    // frame.
    const int32_t state = m_Provider.getTrackingState(this, m_Provider.userData);
    if (state == m_TrackingState)
        return;
    // State and frame are stored before the event goes out, so a listener that reads them back
    // gets the new values. States 0, 2, 2 over three frames give one event, at the second.
    m_TrackingState = state;
    const TimeManager* time = GetTimeManagerPtr();
    m_TrackingStateFrame = time != nullptr ? uint32_t(time->GetFrameCount()) : 0;
    if (XRScriptMirror* mirror = GetXRScriptMirror())
    {
        const XRScriptEventArgument argument = {XRScriptEventArgument::kTrackingState, state, nullptr};
        mirror->InvokeEventWithArguments(*this, GetManagedClass(), "InvokeTrackingStateChangedEvent", &argument, 1);
    }
}

void XRSessionSubsystem::PauseChanged(bool paused)
{
    if (paused)
        m_Provider.applicationPaused(this, m_Provider.userData);
    else
        m_Provider.applicationResumed(this, m_Provider.userData);
}
