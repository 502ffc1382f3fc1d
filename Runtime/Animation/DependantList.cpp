/*
 * Keeps both ends of an observer registration in step: the link stores its list and the list
 * stores the link's address, so Assign, Leave and DetachAll each update the two sides, and passes
 * run over temporary copies of the link pointers.
 */
#include "Runtime/Animation/DependantList.h"

#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Memory/MemoryLabels.h"

namespace kolvex
{
void DependantLink::Assign(DependantList* list, void* userData, Callback callback)
{
    if (m_List == list && m_UserData == userData)
        return;
    Leave();
    m_List = list;
    m_UserData = userData;
    m_Callback = callback;
    if (m_List != nullptr)
        m_List->Append(this);
}

void DependantLink::Leave()
{
    if (m_List != nullptr)
        m_List->Remove(this);
    m_List = nullptr;
}

DependantList::DependantList() : m_Links(kMemAnimation)
{
}

DependantList::~DependantList()
{
    AssertMsg(m_Links.empty(), "A dependant list is destroyed with links still registered");
}

void DependantList::Remove(DependantLink* link)
{
    for (size_t i = 0; i < m_Links.size(); ++i)
    {
        if (m_Links[i] == link)
        {
            // Erasing shifts the later links down, so they keep registration order. A link that is
            // not found changes nothing, as when a callback calls Leave during DetachAll, where
            // the list has already been emptied.
            m_Links.erase(m_Links.begin() + i);
            return;
        }
    }
}

void DependantList::Notify(int reason)
{
    dynamic_array<DependantLink*> pass(m_Links, kMemTempAlloc);
    for (DependantLink* link : pass)
        if (link->m_Callback != nullptr)
            link->m_Callback(link->m_UserData, reason);
}

void DependantList::DetachAll()
{
    dynamic_array<DependantLink*> former(m_Links, kMemTempAlloc);
    m_Links.clear_dealloc();
    for (DependantLink* link : former)
    {
        if (link->m_Callback != nullptr)
            link->m_Callback(link->m_UserData, DependantLink::kDestroyed);
        link->m_List = nullptr;
        link->m_UserData = nullptr;
        link->m_Callback = nullptr;
    }
}
} // namespace kolvex
