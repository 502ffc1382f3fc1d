/*
 * Checks registration and forwarding by posting notifications and comparing what recording
 * delegates append to one shared string. The default notification centre outlives the objects in
 * these tests, so the tests also destroy the array and a delegate at set points and check that
 * their registrations end with them.
 */
#include <gtest/gtest.h>

#include <string>

#include "Classes/Nuvro/RenderPluginDelegate.h"
#include "Platform/UIKit/UIDevice.h"

namespace
{
// Records every message it gets; implements only what it is told to.
class RecordingPluginDelegate : public RenderPluginDelegate
{
public:
    // The log is held by reference, so it has to be declared before the delegates that write to
    // it.
    RecordingPluginDelegate(std::string name, std::string& log, bool implementsAll) : m_Name(std::move(name)), m_Log(log), m_All(implementsAll) {}
    // Without m_All the base answer stands, which claims mainDisplayInited alone.
    bool respondsToRenderSelector(RenderPluginSelector selector) const override { return m_All || RenderPluginDelegate::respondsToRenderSelector(selector); }
    bool respondsToLifeCycleSelector(LifeCycleSelector) const override { return m_All; }
    void mainDisplayInited(NuvroDisplaySurfaceBase* surface) override
    {
        // The base call keeps the surface and registers for notifications; without it the delegate
        // would hear nothing directly.
        RenderPluginDelegate::mainDisplayInited(surface);
        Note("inited");
    }
    void onBeforeMainDisplaySurfaceRecreate(RenderingSurfaceParams*) override { Note("before"); }
    void onAfterMainDisplaySurfaceRecreate() override { Note("after"); }
    void onFrameResolved() override { Note("resolved"); }
    void didFinishLaunching(const NSNotification&) override { Note("launched"); }
    void didBecomeActive(const NSNotification&) override { Note("active"); }
    void willResignActive(const NSNotification&) override { Note("resign"); }
    void didEnterBackground(const NSNotification&) override { Note("background"); }
    void willEnterForeground(const NSNotification&) override { Note("foreground"); }
    void willTerminate(const NSNotification&) override { Note("terminate"); }

private:
    // Each entry ends in a space, which is why the expected strings do too.
    void Note(const char* what) { m_Log += m_Name + ":" + what + " "; }
    std::string m_Name;
    std::string& m_Log;
    bool m_All;
};

// didFinishLaunching is left out, since the array delegate does not claim it.
const char* const* const kForwardedNotifications[] = {&UIApplicationDidBecomeActiveNotification, &UIApplicationWillResignActiveNotification,
    &UIApplicationDidEnterBackgroundNotification, &UIApplicationWillEnterForegroundNotification, &UIApplicationWillTerminateNotification};

void PostAll()
{
    NSNotificationCenter::defaultCenter().postNotification(UIApplicationDidFinishLaunchingNotification);
    for (const char* const* name : kForwardedNotifications)
        NSNotificationCenter::defaultCenter().postNotification(*name);
}
}

TEST(RenderPluginDelegateTest, AnArrayDelegateWithoutDelegatesStillRegisters)
{
    RenderPluginArrayDelegate array;
    int surface = 0;
    // Only the address is kept and compared; nothing here reads through it, so an int will do.
    NuvroDisplaySurfaceBase* main = reinterpret_cast<NuvroDisplaySurfaceBase*>(&surface);
    for (const char* const* name : kForwardedNotifications)
        EXPECT_EQ(NSNotificationCenter::defaultCenter().ObserverCount(&array, *name), 0u);
    array.mainDisplayInited(main);
    EXPECT_EQ(array.mainDisplaySurface(), main);
    for (const char* const* name : kForwardedNotifications)
        EXPECT_EQ(NSNotificationCenter::defaultCenter().ObserverCount(&array, *name), 1u) << *name;
    EXPECT_EQ(NSNotificationCenter::defaultCenter().ObserverCount(&array, UIApplicationDidFinishLaunchingNotification), 0u);
    // With no members the forwarding loops have nothing to visit, and the posts must simply pass
    // through.
    PostAll();
    array.onFrameResolved();
}

TEST(RenderPluginDelegateTest, MessagesReachOnlyTheDelegatesThatImplementThem)
{
    std::string log;
    auto minimal = std::make_shared<RecordingPluginDelegate>("min", log, false);
    auto full = std::make_shared<RecordingPluginDelegate>("full", log, true);
    {
        // The block ends the array's life before the test does, while the two delegates live on
        // through the pointers outside.
        RenderPluginArrayDelegate array;
        array.setDelegateArray({minimal, full});
        // Nothing is heard before the main display is up.
        PostAll();
        EXPECT_EQ(log, "");

        // The recorder never looks into the surface or the parameters, so null is enough.
        array.mainDisplayInited(nullptr);
        EXPECT_EQ(log, "min:inited full:inited ");
        log.clear();
        array.onBeforeMainDisplaySurfaceRecreate(nullptr);
        array.onAfterMainDisplaySurfaceRecreate();
        array.onFrameResolved();
        EXPECT_EQ(log, "full:before full:after full:resolved ");
        // The full delegate registered itself when it was told of the display, and hears
        // each notification twice: directly and through the array.
        log.clear();
        NSNotificationCenter::defaultCenter().postNotification(UIApplicationWillTerminateNotification);
        EXPECT_EQ(log, "full:terminate full:terminate ");
    }
    // The array is gone and takes its registrations with it.
    log.clear();
    NSNotificationCenter::defaultCenter().postNotification(UIApplicationDidEnterBackgroundNotification);
    // Only the direct registration is left, so there is one entry instead of two.
    EXPECT_EQ(log, "full:background ");
    // This drops the last reference, as the array's copy went with the array. The destructor
    // removes the observers, and the posts that follow leave the log as it was.
    full.reset();
    PostAll();
    EXPECT_EQ(log, "full:background ");
}
