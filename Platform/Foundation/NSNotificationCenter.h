#pragma once
// The default notification center: observers register a block for a notification name,
// from any sender or from one object, and are called on the posting thread in the order
// they registered. An observer is identified by an opaque pointer, which removes all of
// its registrations at once.

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

// One entry of a notification's user information: a number (a reason code) or a text (an
// error's localised description).
struct NSNotificationValue
{
    int64_t integer = 0;
    std::string text;
};

struct NSNotification
{
    std::string name;
    // The sender (a screen, the application, a view controller), null for none.
    const void* object = nullptr;
    std::map<std::string, NSNotificationValue> userInfo;

    // The entry's number or text, the fallback or empty when the key is absent.
    int64_t integerForKey(const std::string& key, int64_t fallback = 0) const;
    std::string textForKey(const std::string& key) const;
};

class NSNotificationCenter
{
public:
    typedef std::function<void(const NSNotification&)> Block;

    static NSNotificationCenter& defaultCenter();

    // Registers the block for notifications of the name; a null sender means any.
    void addObserver(const void* observer, const std::string& name, Block block, const void* sender = nullptr);
    void removeObserver(const void* observer);
    // Calls the blocks registered for the name and the sender, in registration order;
    // blocks added or removed while it runs take effect from the next post.
    void postNotification(const std::string& name, const void* object = nullptr);
    // The same, with the notification's user information.
    void postNotification(const NSNotification& notification);

    // Registrations of the observer for the name (tests).
    size_t ObserverCount(const void* observer, const std::string& name) const;
    void ResetForTests();

private:
    struct Registration
    {
        const void* observer;
        std::string name;
        const void* sender;
        Block block;
    };
    mutable std::mutex m_Mutex;
    std::vector<Registration> m_Registrations;
};
