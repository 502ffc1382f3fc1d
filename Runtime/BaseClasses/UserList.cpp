/*
 * Keeps two-way links in unordered arrays, where each side stores the position of the other side's
 * entry. An unlink fills the hole with the last entry and patches the one stored position that
 * this move made stale. A reverseIndex of -1 decides which type the void pointer is cast to, so it
 * must be tested before each cast. Messages walk from the end, so a receiver that unlinks itself
 * pulls only an already visited link into its slot.
 */
#include "Runtime/BaseClasses/UserList.h"

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/EngineMessage.h"
#include "Runtime/BaseClasses/MessageDispatchTable.h"
#include "Runtime/Logging/LogAssert.h"

void UserListNode::SetTarget(UserList* list)
{
    Clear();
    if (list == nullptr)
        return;
    m_Target = list;
    m_Index = int32_t(list->m_Links.size());
    list->m_Links.push_back(UserList::Link{this, -1});
}

void UserListNode::Clear()
{
    if (m_Target == nullptr)
        return;
    // The position is copied out before the fields are reset, because RemoveAt needs it and
    // patches only the link that moves, not the one removed.
    UserList* target = m_Target;
    const int32_t index = m_Index;
    m_Target = nullptr;
    m_Index = -1;
    target->RemoveAt(index);
}

UserList::UserList(Object* owner) : m_Owner(owner)
{
}

void UserList::AddBidirectional(UserList& a, UserList& b)
{
    // Read before the push: with 2 links in a and 5 in b, a gets {b, 5} and b gets {a, 2}.
    const int32_t oldSizeOfA = int32_t(a.m_Links.size());
    a.m_Links.push_back(Link{&b, int32_t(b.m_Links.size())});
    b.m_Links.push_back(Link{&a, oldSizeOfA});
}

// Drops this side's entry only; callers deal with the peer's side. With 4 links, removing position
// 1 copies link 3 into slot 1 and writes 1 into that link's peer.
void UserList::RemoveAt(int32_t position)
{
    Assert(position >= 0 && size_t(position) < m_Links.size());
    const int32_t last = int32_t(m_Links.size()) - 1;
    if (position != last)
    {
        const Link moved = m_Links[last];
        m_Links[position] = moved;
        if (moved.reverseIndex == -1)
            static_cast<UserListNode*>(moved.peer)->m_Index = position;
        else
            static_cast<UserList*>(moved.peer)->m_Links[moved.reverseIndex].reverseIndex = position;
    }
    m_Links.pop_back();
}

void UserList::Clear()
{
    while (!m_Links.empty())
    {
        const Link link = m_Links.back();
        // Taking the last entry leaves no hole, so no other peer needs patching on this side.
        m_Links.pop_back();
        if (link.reverseIndex == -1)
        {
            UserListNode* node = static_cast<UserListNode*>(link.peer);
            node->m_Target = nullptr;
            node->m_Index = -1;
        }
        else
            static_cast<UserList*>(link.peer)->RemoveAt(link.reverseIndex);
    }
    m_Links.shrink_to_fit();
}

Object* UserList::GetPeerOwner(size_t position) const
{
    const Link& link = m_Links[position];
    return link.reverseIndex == -1 ? static_cast<UserListNode*>(link.peer)->GetOwner() : static_cast<UserList*>(link.peer)->GetOwner();
}

void UserList::SendMessage(const EngineMessage& message, const void* data)
{
    const MessageDispatchTable& table = GetMessageDispatchTable();
    for (size_t i = m_Links.size(); i-- > 0;)
    {
        // A receiver may have removed links: continue below the current size.
        if (i >= m_Links.size())
        {
            if (m_Links.empty())
                break;
            i = m_Links.size() - 1;
        }
        Object* receiver = GetPeerOwner(i);
        if (receiver == nullptr)
            continue;
        const uint32_t typeIndex = receiver->GetRuntimeTypeIndex();
        if (table.ClassHandlesMessage(typeIndex, message.messageIndex))
            table.Dispatch(typeIndex, receiver, message.messageIndex, data);
    }
}
