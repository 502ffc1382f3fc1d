/*
 * Keeps one list of registrations behind a mutex and delivers a post by scanning it. The matching
 * blocks are copied while the lock is held and called after it is released, so delivery follows
 * list order whatever the blocks do to the list. The shorter postNotification only fills in a
 * notification and hands it to the full one.
 */
#include "Platform/Foundation/NSNotificationCenter.h"

#include <algorithm>

NSNotificationCenter& NSNotificationCenter::defaultCenter()
{
    static NSNotificationCenter s_Center;
    return s_Center;
}

void NSNotificationCenter::addObserver(const void* observer, const std::string& name, Block block, const void* sender)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    // Nothing looks for duplicates: an observer registered twice for one name is called twice per
    // post.
    m_Registrations.push_back(Registration{observer, name, sender, std::move(block)});
}

void NSNotificationCenter::removeObserver(const void* observer)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    // remove_if keeps the remaining registrations in their order, which delivery relies on.
    m_Registrations.erase(std::remove_if(m_Registrations.begin(), m_Registrations.end(),
                              [observer](const Registration& registration) { return registration.observer == observer; }),
        m_Registrations.end());
}

int64_t NSNotification::integerForKey(const std::string& key, int64_t fallback) const
{
    const auto found = userInfo.find(key);
    // The fallback stands in for an absent key only; an entry that was given just a text answers
    // its integer, 0.
    return found != userInfo.end() ? found->second.integer : fallback;
}

std::string NSNotification::textForKey(const std::string& key) const
{
    const auto found = userInfo.find(key);
    return found != userInfo.end() ? found->second.text : std::string();
}

void NSNotificationCenter::postNotification(const std::string& name, const void* object)
{
    NSNotification notification;
    notification.name = name;
    notification.object = object;
    postNotification(notification);
}

void NSNotificationCenter::postNotification(const NSNotification& notification)
{
    // The blocks run outside the lock, so a block may register, remove or post.
    std::vector<Block> blocks;
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        // A post without an object reaches only the registrations without a sender, since a
        // non-null sender has to equal the posted object.
        for (const Registration& registration : m_Registrations)
            if (registration.name == notification.name && (registration.sender == nullptr || registration.sender == notification.object))
                blocks.push_back(registration.block);
    }
    // A block already copied still runs when an earlier one removes its observer, so what it
    // captures must outlive the whole post.
    for (const Block& block : blocks)
        block(notification);
}

size_t NSNotificationCenter::ObserverCount(const void* observer, const std::string& name) const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return size_t(std::count_if(m_Registrations.begin(), m_Registrations.end(),
        [&](const Registration& registration) { return registration.observer == observer && registration.name == name; }));
}

void NSNotificationCenter::ResetForTests()
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Registrations.clear();
}
