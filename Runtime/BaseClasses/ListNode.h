#pragma once
// An intrusive doubly linked list node and a circular list with a sentinel head.
// A node is in at most one list; unlinking joins its neighbours and clears its links,
// so removal needs no reference to the list that holds it.

#include <cstddef>

template<typename T>
class ListNode
{
public:
    explicit ListNode(T* data = nullptr) : m_Data(data) {}
    ~ListNode() { RemoveFromList(); }
    ListNode(const ListNode&) = delete;
    ListNode& operator=(const ListNode&) = delete;

    bool IsInList() const { return m_Prev != nullptr; }
    void RemoveFromList()
    {
        if (m_Prev == nullptr)
            return;
        m_Prev->m_Next = m_Next;
        m_Next->m_Prev = m_Prev;
        m_Prev = m_Next = nullptr;
    }
    // Links this node in front of `next` (unlinking it first when it was linked).
    void InsertBefore(ListNode& next)
    {
        RemoveFromList();
        m_Prev = next.m_Prev;
        m_Next = &next;
        next.m_Prev->m_Next = this;
        next.m_Prev = this;
    }

    T* GetData() const { return m_Data; }
    void SetData(T* data) { m_Data = data; }
    ListNode* GetNext() const { return m_Next; }
    ListNode* GetPrev() const { return m_Prev; }

private:
    template<typename>
    friend class List;
    ListNode* m_Prev = nullptr;
    ListNode* m_Next = nullptr;
    T* m_Data;
};

template<typename T>
class List
{
public:
    typedef ListNode<T> Node;

    List() { m_Head.m_Prev = m_Head.m_Next = &m_Head; }
    ~List() { clear(); }
    List(const List&) = delete;
    List& operator=(const List&) = delete;

    bool empty() const { return m_Head.m_Next == &m_Head; }
    Node* first() { return empty() ? nullptr : m_Head.m_Next; }
    Node* end() { return &m_Head; }
    void push_back(Node& node) { node.InsertBefore(m_Head); }
    // Moves every node of `other`, in order, to the end of this list.
    void append(List& other)
    {
        if (other.empty())
            return;
        Node* firstNode = other.m_Head.m_Next;
        Node* lastNode = other.m_Head.m_Prev;
        other.m_Head.m_Prev = other.m_Head.m_Next = &other.m_Head;
        firstNode->m_Prev = m_Head.m_Prev;
        lastNode->m_Next = &m_Head;
        m_Head.m_Prev->m_Next = firstNode;
        m_Head.m_Prev = lastNode;
    }
    size_t size() const
    {
        size_t count = 0;
        for (const Node* node = m_Head.m_Next; node != &m_Head; node = node->m_Next)
            ++count;
        return count;
    }
    void clear()
    {
        while (!empty())
            m_Head.m_Next->RemoveFromList();
    }

private:
    Node m_Head;
};
