/*
 * Makes the view controller from what the feed offers at that moment, and passes its closing on to
 * the delegate if one is set.
 */
#include "Platform/GameKit/GKGameCenterViewController.h"

#include "Platform/GameKit/GameKitFeed.h"

std::unique_ptr<GKGameCenterViewController> GKGameCenterViewController::Create()
{
    if (!GameKitFeed::GameCenterViewsOffered())
        return nullptr;
    return std::unique_ptr<GKGameCenterViewController>(new GKGameCenterViewController(GameKitFeed::LeaderboardIdentifierOffered()));
}

void GKGameCenterViewController::Finish()
{
    if (m_Delegate != nullptr)
        m_Delegate->gameCenterViewControllerDidFinish(this);
}
