#pragma once
// Links between assets and the objects that use them. A UserList (owned by an asset)
// holds links to peers; each link knows where its reverse link sits in the peer, so
// either side unlinks in constant time. A UserListNode (owned by a user) is one link.

#include <cstdint>

#include "Runtime/Utilities/dynamic_array.h"

class Object;
class EngineMessage;
class UserList;

class UserListNode
{
public:
    explicit UserListNode(Object* owner) : m_Owner(owner) {}
    ~UserListNode() { Clear(); }
    UserListNode(const UserListNode&) = delete;
    UserListNode& operator=(const UserListNode&) = delete;

    void SetTarget(UserList* list);
    void Clear();
    bool IsConnected() const { return m_Target != nullptr; }
    UserList* GetTarget() const { return m_Target; }
    Object* GetOwner() const { return m_Owner; }

private:
    friend class UserList;
    Object* m_Owner;
    UserList* m_Target = nullptr;
    int32_t m_Index = -1;
};

class UserList
{
public:
    explicit UserList(Object* owner);
    ~UserList() { Clear(); }
    UserList(const UserList&) = delete;
    UserList& operator=(const UserList&) = delete;

    static void AddBidirectional(UserList& a, UserList& b);
    void RemoveAt(int32_t position);
    void Clear();
    // Delivers the engine message to every peer's owner, last link first; receivers
    // may remove links while it runs.
    void SendMessage(const EngineMessage& message, const void* data = nullptr);

    size_t size() const { return m_Links.size(); }
    Object* GetOwner() const { return m_Owner; }
    Object* GetPeerOwner(size_t position) const;

private:
    friend class UserListNode;
    struct Link
    {
        void* peer;           // a UserListNode when reverseIndex is -1, else a UserList
        int32_t reverseIndex; // position of the reverse link in the peer list
    };
    Object* m_Owner;
    dynamic_array<Link> m_Links;
};
