#pragma once
// What the upload and download handlers of a request share: a count of their holders (the
// request and the script wrapper each hold one) and a weak tie to the script object that
// wraps them.

#include <atomic>
#include <cstdint>

#include "Runtime/BaseClasses/ScriptObjectHandle.h"

class WebRequestHandler
{
public:
    WebRequestHandler(const WebRequestHandler&) = delete;
    WebRequestHandler& operator=(const WebRequestHandler&) = delete;

    void AddRef() { m_ReferenceCount.fetch_add(1, std::memory_order_relaxed); }
    // The call that drops the last reference destroys the handler.
    void Release();
    int32_t GetReferenceCount() const { return m_ReferenceCount.load(std::memory_order_relaxed); }

    // Replaces the script object: the held one is detached (OnScriptObjectDetaching) and
    // its weak handle released; a new, non-null one gets a handle and
    // OnScriptObjectAttached.
    void SetScriptObject(ScriptingObjectPtr object);
    ScriptingObjectPtr GetScriptObject() const { return m_ScriptObject.Resolve(); }

protected:
    WebRequestHandler() = default;
    // Lets go of the script object first.
    virtual ~WebRequestHandler();
    virtual void OnScriptObjectDetaching() {}
    virtual void OnScriptObjectAttached(ScriptingObjectPtr) {}

private:
    std::atomic<int32_t> m_ReferenceCount{1};
    ScriptObjectHandle m_ScriptObject;
};
