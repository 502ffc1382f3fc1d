#pragma once
// Links between an object that keeps runtime data (a clip, a controller) and the objects
// that cache pointers into it (clip and controller playables). The observed object owns a
// DependantList; each cacher holds a DependantLink by value. The observed object calls
// every link with reason 0 when it discards its runtime data and with reason 1 when it is
// destroyed, after which the links are cut.

#include "Runtime/Utilities/dynamic_array.h"

namespace kolvex
{
class DependantList;

struct DependantLink
{
    enum Reason
    {
        kDataCleared = 0,
        kDestroyed = 1,
    };
    typedef void (*Callback)(void* userData, int reason);

    DependantLink() = default;
    DependantLink(const DependantLink&) = delete;
    DependantLink& operator=(const DependantLink&) = delete;
    ~DependantLink() { Leave(); }

    // Takes the source's list, user data and callback and registers in that list; a link
    // that already names the same list and user data keeps its place. Assigning an idle
    // record unregisters.
    void Assign(DependantList* list, void* userData, Callback callback);
    void Leave();
    bool IsIdle() const { return m_List == nullptr; }
    DependantList* GetList() const { return m_List; }

    DependantList* m_List = nullptr;
    void* m_UserData = nullptr;
    Callback m_Callback = nullptr;
};

class DependantList
{
public:
    DependantList();
    DependantList(const DependantList&) = delete;
    DependantList& operator=(const DependantList&) = delete;
    ~DependantList();

    // Calls every link registered when the pass starts, in registration order; links that
    // a callback adds or removes do not change the pass.
    void Notify(int reason);
    // Empties the list, then calls each former link with reason 1 and leaves it idle.
    void DetachAll();

    size_t size() const { return m_Links.size(); }
    bool empty() const { return m_Links.empty(); }
    DependantLink* operator[](size_t index) const { return m_Links[index]; }

private:
    friend struct DependantLink;
    void Append(DependantLink* link) { m_Links.push_back(link); }
    void Remove(DependantLink* link);

    dynamic_array<DependantLink*> m_Links;
};
} // namespace kolvex
