// The game's application controller: the shell's controller with the launch URL carried
// to the scripts. It names itself the application's delegate class before main runs.

#include <string>

#include "Classes/NuvroAppController.h"
#include "Platform/UIKit/UITextInput.h"

namespace
{
constexpr double kLaunchURLDelaySeconds = 2.0;

class MyAppController : public NuvroAppController
{
public:
    ~MyAppController() override { UIDelayedCalls::shared().cancelPreviousPerformRequests(this); }

    bool applicationDidFinishLaunchingWithOptions(const UIApplicationLaunchOptions& options) override
    {
        NuvroAppController::applicationDidFinishLaunchingWithOptions(options);
        if (!options.url.empty())
        {
            const std::string url = options.url;
            UIDelayedCalls::shared().performAfterDelay(this, kLaunchURLDelaySeconds, [url] { openURLAfterDelay(url); });
        }
        return true;
    }

    static void openURLAfterDelay(const std::string& url) { SendURLToScripts(url); }
};

struct MyAppControllerRegistration
{
    MyAppControllerRegistration()
    {
        AppControllerClassName = "MyAppController";
        RegisterApplicationDelegateClass("MyAppController", []() -> UIApplicationDelegate* { return new MyAppController(); });
    }
} s_MyAppControllerRegistration;
} // namespace
