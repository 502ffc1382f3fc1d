#pragma once
// The Game Center framework as the engine reaches it: the framework bundle the engine
// loads itself, and the local player with its sign-in handler and photo. Absent by
// default (the load fails). Handlers and completions are called on the framework's own
// threads.

#include <functional>
#include <memory>
#include <mutex>
#include <string>

// Loads the framework bundle; false when it is missing. Each call is an attempt.
bool GameKitFrameworkLoad();

class GKLocalPlayer
{
public:
    // The sign-in handler: whether the framework hands over a view controller to present
    // for signing in, and the error's localized description (null without an error).
    using AuthenticateHandler = std::function<void(bool hasViewController, const std::string* error)>;
    // Whether a photo came back, and the error's description (null without an error).
    using PhotoCompletion = std::function<void(bool hasPhoto, const std::string* error)>;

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
