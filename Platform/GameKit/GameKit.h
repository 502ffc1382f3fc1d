#pragma once
// The Game Center framework as the engine reaches it: the framework bundle the engine
// loads itself, and the local player with its sign-in handler and photo. Absent by
// default (the load fails). Handlers and completions are called on the framework's own
// threads.

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class UIViewController;

// An image as the framework hands it over (a player's photo, an achievement's image):
// its size in points and its PNG bytes.
struct GKPhoto
{
    double width = 0.0;
    double height = 0.0;
    std::vector<unsigned char> png;
};

// Loads the framework bundle; false when it is missing. Each call is an attempt.
bool GameKitFrameworkLoad();

class GKLocalPlayer
{
public:
    // The sign-in handler: the view controller the framework hands over to present for
    // signing in (null when it hands none), and the error's localized description (null
    // without an error).
    using AuthenticateHandler = std::function<void(UIViewController* viewController, const std::string* error)>;
    // The photo (null when none came back), and the error's description (null without
    // an error).
    using PhotoCompletion = std::function<void(const GKPhoto* photo, const std::string* error)>;

    static GKLocalPlayer& localPlayer();

    bool isAuthenticated() const;
    // Stays installed until another replaces it; the framework may call it again later.
    void setAuthenticateHandler(AuthenticateHandler handler);
    void loadPhotoForSize(int size, PhotoCompletion completion);

    // The framework's side (the feed of the stand-in).
    AuthenticateHandler GetAuthenticateHandler() const;
    PhotoCompletion TakePhotoCompletion();
    void SetAuthenticated(bool authenticated);
    void Reset();

private:
    mutable std::mutex m_Mutex;
    bool m_Authenticated = false;
    AuthenticateHandler m_Handler;
    PhotoCompletion m_PhotoCompletion;
};
