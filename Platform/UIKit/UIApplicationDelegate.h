#pragma once
// The application entry of the UIKit stand-in: the delegate class, looked up by name in a
// registry that stands for the runtime's class lookup (a class registers its name from a
// static initialiser, before main), the launch messages, and the main run loop that
// carries the application until it is told to terminate. Main thread only, except
// RequestApplicationTermination, which a signal handler may call.
//
// Each turn of the main run loop: the blocks queued on the main queue (in order, blocks
// queued meanwhile wait for the next turn), the delayed calls that are due, the input
// source, then the display link's next refresh (without one the turn waits a moment).

#include <functional>
#include <string>

struct UIApplicationLaunchOptions
{
    // The URL the application was launched with (the launch URL key); empty for none.
    std::string url;
};

class UIApplicationDelegate
{
public:
    virtual ~UIApplicationDelegate() = default;
    virtual bool applicationWillFinishLaunchingWithOptions(const UIApplicationLaunchOptions&) { return true; }
    virtual bool applicationDidFinishLaunchingWithOptions(const UIApplicationLaunchOptions&) { return true; }
    virtual void applicationDidBecomeActive() {}
    virtual void applicationWillResignActive() {}
    virtual void applicationDidEnterBackground() {}
    virtual void applicationWillEnterForeground() {}
    virtual void applicationDidReceiveMemoryWarning() {}
    virtual void applicationWillTerminate() {}
    // The system hands the application an URL (application:openURL:options:).
    virtual bool applicationOpenURL(const std::string& url, const std::string& sourceApplication)
    {
        (void)url;
        (void)sourceApplication;
        return false;
    }
};

typedef UIApplicationDelegate* (*UIApplicationDelegateFactory)();
// A later registration of a name replaces the earlier one.
void RegisterApplicationDelegateClass(const char* name, UIApplicationDelegateFactory factory);
// A new instance of the named class, or null when no class has that name.
UIApplicationDelegate* CreateApplicationDelegate(const char* name);

class UIMainRunLoop
{
public:
    static UIMainRunLoop& shared();

    // The main dispatch queue.
    void dispatchAsync(std::function<void()> block);
    // Runs once per turn, after the main queue and the delayed calls.
    void setInputSource(std::function<void()> source);
    // Waits for the display's next refresh and runs the frame; null removes it.
    void setDisplaySource(std::function<void()> source);

    // One turn; false once the application is terminating.
    bool RunTurn();
    // Ends the loop after the current turn.
    void terminate();
    bool isTerminating() const;
    void ResetForTests();

private:
    std::function<void()> m_Input;
    std::function<void()> m_Display;
};

// Async-signal-safe: the run loop ends after its current turn.
void RequestApplicationTermination();

// What the next UIApplicationMain launches with.
void SetApplicationLaunchOptions(const UIApplicationLaunchOptions& options);

// Creates the delegate of the named class, sends it the two launch messages, queues the
// activation, runs the main run loop until termination and sends
// applicationWillTerminate. The principal class name is not used (the application
// class is UIApplication). Returns 0; 1 with a message when no class has the name.
int UIApplicationMain(int argc, char** argv, const char* principalClassName, const char* delegateClassName);
// The delegate of the running application; null outside UIApplicationMain.
UIApplicationDelegate* GetApplicationDelegate();
