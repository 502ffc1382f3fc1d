/*
 * Connects plug-in objects to the application's notifications and passes render messages on to
 * several plug-ins. A table pairs each lifecycle selector with a notification and a method, and
 * registration adds an observer for the rows a listener claims. A delegate registers when it is
 * told of the main display; the array delegate does so too, then hands what it receives to the
 * members that claim it.
 */
#include "Classes/Nuvro/RenderPluginDelegate.h"

#include "Platform/UIKit/UIDevice.h"

namespace
{
// The notification is held as the address of the name variable and read only at registration, so
// building the table does not depend on that variable's value.
struct ListenerRow
{
    LifeCycleSelector selector;
    const char* const* notification;
    void (LifeCycleListener::*method)(const NSNotification&);
};
const ListenerRow kListenerRows[] = {
    {kSelectorDidFinishLaunching, &UIApplicationDidFinishLaunchingNotification, &LifeCycleListener::didFinishLaunching},
    {kSelectorDidBecomeActive, &UIApplicationDidBecomeActiveNotification, &LifeCycleListener::didBecomeActive},
    {kSelectorWillResignActive, &UIApplicationWillResignActiveNotification, &LifeCycleListener::willResignActive},
    {kSelectorDidEnterBackground, &UIApplicationDidEnterBackgroundNotification, &LifeCycleListener::didEnterBackground},
    {kSelectorWillEnterForeground, &UIApplicationWillEnterForegroundNotification, &LifeCycleListener::willEnterForeground},
    {kSelectorWillTerminate, &UIApplicationWillTerminateNotification, &LifeCycleListener::willTerminate},
};
}

// The observers hold a bare pointer to this object, so they have to be gone before its memory is.
LifeCycleListener::~LifeCycleListener()
{
    NSNotificationCenter::defaultCenter().removeObserver(this);
}

// The selectors are asked about once, here; a listener that changes its answer later gains or
// loses no observer. A null listener is ignored.
void NuvroRegisterLifeCycleListener(LifeCycleListener* listener)
{
    if (listener == nullptr)
        return;
    for (const ListenerRow& row : kListenerRows)
        if (listener->respondsToLifeCycleSelector(row.selector))
        {
            auto method = row.method;
            NSNotificationCenter::defaultCenter().addObserver(
                listener, *row.notification, [listener, method](const NSNotification& notification) { (listener->*method)(notification); });
        }
}

// An override has to call this version, or the surface is not kept and the delegate is not
// registered.
void RenderPluginDelegate::mainDisplayInited(NuvroDisplaySurfaceBase* surface)
{
    m_MainDisplaySurface = surface;
    NuvroRegisterLifeCycleListener(this);
}

// Null entries are skipped, and the answer is asked for anew with each message. The loop walks the
// member vector itself, so a delegate must not replace the array while it handles a message.
template <typename Send>
void RenderPluginArrayDelegate::ForEachResponding(RenderPluginSelector selector, Send send)
{
    for (const std::shared_ptr<RenderPluginDelegate>& delegate : m_Delegates)
        if (delegate != nullptr && delegate->respondsToRenderSelector(selector))
            send(*delegate);
}

void RenderPluginArrayDelegate::ForEachListening(LifeCycleSelector selector, void (LifeCycleListener::*method)(const NSNotification&),
    const NSNotification& notification)
{
    for (const std::shared_ptr<RenderPluginDelegate>& delegate : m_Delegates)
        if (delegate != nullptr && delegate->respondsToLifeCycleSelector(selector))
            (delegate.get()->*method)(notification);
}

// A member that claims lifecycle selectors and calls the base version registers in its own right
// too, so it hears a notification directly as well as through the array.
void RenderPluginArrayDelegate::mainDisplayInited(NuvroDisplaySurfaceBase* surface)
{
    RenderPluginDelegate::mainDisplayInited(surface);
    ForEachResponding(kSelectorMainDisplayInited, [surface](RenderPluginDelegate& delegate) { delegate.mainDisplayInited(surface); });
}

// One struct goes to the members in turn: if the first sets renderW to 300, the second sees 300
// and may overwrite it.
void RenderPluginArrayDelegate::onBeforeMainDisplaySurfaceRecreate(RenderingSurfaceParams* params)
{
    ForEachResponding(kSelectorOnBeforeMainDisplaySurfaceRecreate, [params](RenderPluginDelegate& delegate) { delegate.onBeforeMainDisplaySurfaceRecreate(params); });
}

void RenderPluginArrayDelegate::onAfterMainDisplaySurfaceRecreate()
{
    ForEachResponding(kSelectorOnAfterMainDisplaySurfaceRecreate, [](RenderPluginDelegate& delegate) { delegate.onAfterMainDisplaySurfaceRecreate(); });
}

void RenderPluginArrayDelegate::onFrameResolved()
{
    ForEachResponding(kSelectorOnFrameResolved, [](RenderPluginDelegate& delegate) { delegate.onFrameResolved(); });
}

void RenderPluginArrayDelegate::didBecomeActive(const NSNotification& notification)
{
    ForEachListening(kSelectorDidBecomeActive, &LifeCycleListener::didBecomeActive, notification);
}

void RenderPluginArrayDelegate::willResignActive(const NSNotification& notification)
{
    ForEachListening(kSelectorWillResignActive, &LifeCycleListener::willResignActive, notification);
}

void RenderPluginArrayDelegate::didEnterBackground(const NSNotification& notification)
{
    ForEachListening(kSelectorDidEnterBackground, &LifeCycleListener::didEnterBackground, notification);
}

void RenderPluginArrayDelegate::willEnterForeground(const NSNotification& notification)
{
    ForEachListening(kSelectorWillEnterForeground, &LifeCycleListener::willEnterForeground, notification);
}

// The selector decides which members are called and the method what is called on them, so the two
// must name the same message.
void RenderPluginArrayDelegate::willTerminate(const NSNotification& notification)
{
    ForEachListening(kSelectorWillTerminate, &LifeCycleListener::willTerminate, notification);
}
