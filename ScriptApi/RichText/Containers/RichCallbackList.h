#pragma once
// Callback lists of the rich-text package's event hub: callbacks in the order they were
// added, each at most once (delegate equality: the same target and the same method), with
// constant-time add and remove through a map from callback to its list node.
//
// A walk calls each callback and reads the next node only after the call returned. A
// callback removed during a walk (itself, the next one, any other) is marked and unlinked
// once the outermost walk is over, so the walk never reads a node that was freed; a
// marked callback is no longer called.

#include <cstdint>
#include <cstring>
#include <functional>
#include <list>
#include <unordered_map>

#include "Platform/ScriptRuntime/ScriptDelegate.h"

namespace RichText
{
template<typename... A>
class RichCallbackList
{
public:
    using Callback = ScriptRuntime::Delegate<void(A...)>;

    // Nothing when an equal callback is already registered.
    void Add(const Callback& callback)
    {
        const Key key = KeyOf(callback);
        if (m_Nodes.find(key) != m_Nodes.end())
            return;
        m_Callbacks.push_back(Node{callback, false});
        m_Nodes.emplace(key, std::prev(m_Callbacks.end()));
    }

    // Nothing when no equal callback is registered.
    void Remove(const Callback& callback)
    {
        auto found = m_Nodes.find(KeyOf(callback));
        if (found == m_Nodes.end())
            return;
        typename std::list<Node>::iterator node = found->second;
        m_Nodes.erase(found);
        if (m_WalkDepth > 0)
        {
            node->removed = true;
            m_HasRemovedNodes = true;
        }
        else
            m_Callbacks.erase(node);
    }

    // An error a callback raises goes to the caller; the callbacks after it are not called.
    void Invoke(A... arguments)
    {
        struct WalkScope
        {
            RichCallbackList& list;
            ~WalkScope()
            {
                if (--list.m_WalkDepth == 0 && list.m_HasRemovedNodes)
                    list.UnlinkRemoved();
            }
        } scope{*this};
        ++m_WalkDepth;
        for (auto node = m_Callbacks.begin(); node != m_Callbacks.end(); ++node)
            if (!node->removed)
                node->callback(arguments...);
    }

    int32_t Count() const { return static_cast<int32_t>(m_Nodes.size()); }

    void VisitReferences(ScriptRuntime::ReferenceVisitor& visitor)
    {
        for (Node& node : m_Callbacks)
            node.callback.VisitReferences(visitor);
    }

private:
    struct Node
    {
        Callback callback;
        bool removed;
    };
    struct Key
    {
        ScriptRuntime::Object* target;
        ScriptRuntime::DelegateMethod method;
        bool operator==(const Key& other) const { return target == other.target && method == other.method; }
    };
    struct KeyHash
    {
        size_t operator()(const Key& key) const
        {
            uint64_t words[2];
            std::memcpy(words, key.method.bytes, sizeof(words));
            size_t hash = std::hash<const void*>()(key.target);
            for (uint64_t word : {static_cast<uint64_t>(key.method.call), words[0], words[1]})
                hash = (hash ^ std::hash<uint64_t>()(word)) * 1099511628211ull;
            return hash;
        }
    };

    static Key KeyOf(const Callback& callback) { return Key{callback.Target(), callback.CalledMethod()}; }

    void UnlinkRemoved()
    {
        m_HasRemovedNodes = false;
        m_Callbacks.remove_if([](const Node& node) { return node.removed; });
    }

    std::list<Node> m_Callbacks;
    std::unordered_map<Key, typename std::list<Node>::iterator, KeyHash> m_Nodes;
    int32_t m_WalkDepth = 0;
    bool m_HasRemovedNodes = false;
};
} // namespace RichText
