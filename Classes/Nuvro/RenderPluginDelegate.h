#pragma once
// How native plug-ins join the shell: as lifecycle listeners, which receive the
// application's lifecycle notifications for the selectors they implement, and as render
// delegates, which the controller tells about the main display's surface, its
// re-creation and each resolved frame. A delegate answers which optional selectors it
// implements, as an object answers respondsToSelector:; the array delegate serves several
// plug-ins at once. Main thread only.

#include <memory>
#include <vector>

#include "Platform/Foundation/NSNotificationCenter.h"

struct NuvroDisplaySurfaceBase;
struct RenderingSurfaceParams;

enum LifeCycleSelector
{
    kSelectorDidFinishLaunching,
    kSelectorDidBecomeActive,
    kSelectorWillResignActive,
    kSelectorDidEnterBackground,
    kSelectorWillEnterForeground,
    kSelectorWillTerminate,
    kLifeCycleSelectorCount
};

class LifeCycleListener
{
public:
    // A destroyed listener receives nothing more: its registrations go with it.
    virtual ~LifeCycleListener();
    virtual bool respondsToLifeCycleSelector(LifeCycleSelector) const { return false; }
    virtual void didFinishLaunching(const NSNotification&) {}
    virtual void didBecomeActive(const NSNotification&) {}
    virtual void willResignActive(const NSNotification&) {}
    virtual void didEnterBackground(const NSNotification&) {}
    virtual void willEnterForeground(const NSNotification&) {}
    virtual void willTerminate(const NSNotification&) {}
};

// Observes, for each selector the listener implements, its application notification.
void NuvroRegisterLifeCycleListener(LifeCycleListener* listener);

enum RenderPluginSelector
{
    kSelectorMainDisplayInited,
    kSelectorOnBeforeMainDisplaySurfaceRecreate,
    kSelectorOnAfterMainDisplaySurfaceRecreate,
    kSelectorOnFrameResolved,
};

class RenderPluginDelegate : public LifeCycleListener
{
public:
    // mainDisplayInited: is required; the others are optional.
    virtual bool respondsToRenderSelector(RenderPluginSelector selector) const { return selector == kSelectorMainDisplayInited; }
    // Keeps the surface and starts listening to the lifecycle from now on.
    virtual void mainDisplayInited(NuvroDisplaySurfaceBase* surface);
    // The delegate may change the parameters before the surface is rebuilt.
    virtual void onBeforeMainDisplaySurfaceRecreate(RenderingSurfaceParams*) {}
    virtual void onAfterMainDisplaySurfaceRecreate() {}
    virtual void onFrameResolved() {}

    NuvroDisplaySurfaceBase* mainDisplaySurface() const { return m_MainDisplaySurface; }

private:
    NuvroDisplaySurfaceBase* m_MainDisplaySurface = nullptr;
};

// Forwards every message, in array order, to the delegates that implement it.
class RenderPluginArrayDelegate : public RenderPluginDelegate
{
public:
    bool respondsToRenderSelector(RenderPluginSelector) const override { return true; }
    bool respondsToLifeCycleSelector(LifeCycleSelector selector) const override { return selector != kSelectorDidFinishLaunching; }
    void mainDisplayInited(NuvroDisplaySurfaceBase* surface) override;
    void onBeforeMainDisplaySurfaceRecreate(RenderingSurfaceParams* params) override;
    void onAfterMainDisplaySurfaceRecreate() override;
    void onFrameResolved() override;
    void didBecomeActive(const NSNotification& notification) override;
    void willResignActive(const NSNotification& notification) override;
    void didEnterBackground(const NSNotification& notification) override;
    void willEnterForeground(const NSNotification& notification) override;
    void willTerminate(const NSNotification& notification) override;

    const std::vector<std::shared_ptr<RenderPluginDelegate>>& delegateArray() const { return m_Delegates; }
    void setDelegateArray(std::vector<std::shared_ptr<RenderPluginDelegate>> delegates) { m_Delegates = std::move(delegates); }

private:
    template <typename Send>
    void ForEachResponding(RenderPluginSelector selector, Send send);
    void ForEachListening(LifeCycleSelector selector, void (LifeCycleListener::*method)(const NSNotification&), const NSNotification& notification);

    std::vector<std::shared_ptr<RenderPluginDelegate>> m_Delegates;
};
