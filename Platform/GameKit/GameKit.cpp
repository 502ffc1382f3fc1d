/*
 * Holds the one local player, whose handler, photo completion and sign-in flag share a mutex. A
 * request stores its callback and then asks the fixture to answer; the framework's side fetches
 * the callback through the getters.
 */
#include "Platform/GameKit/GameKit.h"

#include <utility>

#include "Platform/GameKit/GameKitFeed.h"
#include "Platform/GameKit/GameKitFixture.h"

bool GameKitFrameworkLoad()
{
    return GameKitFeed::RecordLoadAttempt();
}

GKLocalPlayer& GKLocalPlayer::localPlayer()
{
    static GKLocalPlayer player;
    return player;
}

bool GKLocalPlayer::isAuthenticated() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_Authenticated;
}

void GKLocalPlayer::setAuthenticateHandler(AuthenticateHandler handler)
{
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Handler = std::move(handler);
    }
    // Called after the lock is dropped: the mutex is not recursive, so an answer that fetched the
    // handler on this thread would otherwise deadlock.
    GameKitFixture::Answer(GameKitFixture::Request::SignIn);
}

void GKLocalPlayer::loadPhotoForSize(int, PhotoCompletion completion)
{
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_PhotoCompletion = std::move(completion);
    }
    GameKitFixture::Answer(GameKitFixture::Request::LocalPhoto);
}

GKLocalPlayer::AuthenticateHandler GKLocalPlayer::GetAuthenticateHandler() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_Handler;
}

GKLocalPlayer::PhotoCompletion GKLocalPlayer::TakePhotoCompletion()
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    // Taking leaves the slot empty, so a photo completion is handed out once, while the sign-in
    // handler stays.
    return std::exchange(m_PhotoCompletion, nullptr);
}

void GKLocalPlayer::SetAuthenticated(bool authenticated)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Authenticated = authenticated;
}

void GKLocalPlayer::Reset()
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Authenticated = false;
    m_Handler = nullptr;
    m_PhotoCompletion = nullptr;
}
