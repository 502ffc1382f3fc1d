#include "Platform/UIKit/UIApplicationDelegate.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <thread>
#include <vector>

#include "Platform/UIKit/UITextInput.h"

namespace
{
std::map<std::string, UIApplicationDelegateFactory>& Registry()
{
    static std::map<std::string, UIApplicationDelegateFactory> s_Classes;
    return s_Classes;
}

std::atomic<bool> s_Terminating{false};
std::vector<std::function<void()>> s_MainQueue;
UIApplicationLaunchOptions s_LaunchOptions;
UIApplicationDelegate* s_Delegate = nullptr;
// How long a turn without a display link waits for something to happen.
constexpr std::chrono::milliseconds kIdleTurn(1);
} // namespace

void RegisterApplicationDelegateClass(const char* name, UIApplicationDelegateFactory factory)
{
    Registry()[name] = factory;
}

UIApplicationDelegate* CreateApplicationDelegate(const char* name)
{
    const auto found = Registry().find(name != nullptr ? name : "");
    return found != Registry().end() ? found->second() : nullptr;
}

UIMainRunLoop& UIMainRunLoop::shared()
{
    static UIMainRunLoop s_Loop;
    return s_Loop;
}

void UIMainRunLoop::dispatchAsync(std::function<void()> block)
{
    s_MainQueue.push_back(std::move(block));
}

void UIMainRunLoop::setInputSource(std::function<void()> source)
{
    m_Input = std::move(source);
}

void UIMainRunLoop::setDisplaySource(std::function<void()> source)
{
    m_Display = std::move(source);
}

bool UIMainRunLoop::RunTurn()
{
    std::vector<std::function<void()>> blocks;
    blocks.swap(s_MainQueue);
    for (std::function<void()>& block : blocks)
        if (!isTerminating())
            block();
    if (!isTerminating())
        UIDelayedCalls::shared().RunDue();
    if (!isTerminating() && m_Input)
        m_Input();
    if (isTerminating())
        return false;
    if (m_Display)
        m_Display();
    else if (s_MainQueue.empty())
        std::this_thread::sleep_for(kIdleTurn);
    return !isTerminating();
}

void UIMainRunLoop::terminate()
{
    s_Terminating = true;
}

bool UIMainRunLoop::isTerminating() const
{
    return s_Terminating;
}

void UIMainRunLoop::ResetForTests()
{
    s_Terminating = false;
    s_MainQueue.clear();
    m_Input = nullptr;
    m_Display = nullptr;
}

void RequestApplicationTermination()
{
    s_Terminating = true;
}

void SetApplicationLaunchOptions(const UIApplicationLaunchOptions& options)
{
    s_LaunchOptions = options;
}

int UIApplicationMain(int, char**, const char*, const char* delegateClassName)
{
    std::unique_ptr<UIApplicationDelegate> delegate(CreateApplicationDelegate(delegateClassName));
    if (delegate == nullptr)
    {
        std::fprintf(stderr, "UIApplicationMain: no application delegate class named %s\n", delegateClassName != nullptr ? delegateClassName : "(null)");
        return 1;
    }
    s_Delegate = delegate.get();
    UIMainRunLoop& loop = UIMainRunLoop::shared();
    UIApplicationDelegate* application = delegate.get();
    if (!loop.isTerminating())
        application->applicationWillFinishLaunchingWithOptions(s_LaunchOptions);
    if (!loop.isTerminating())
        application->applicationDidFinishLaunchingWithOptions(s_LaunchOptions);
    loop.dispatchAsync([application] { application->applicationDidBecomeActive(); });
    while (loop.RunTurn())
    {
    }
    application->applicationWillTerminate();
    s_Delegate = nullptr;
    loop.setDisplaySource(nullptr);
    loop.setInputSource(nullptr);
    return 0;
}

UIApplicationDelegate* GetApplicationDelegate()
{
    return s_Delegate;
}
