#pragma once
// The base of the objects a web request hands the bytes it receives to. A handler is
// reference counted (the request and the script wrapper each hold one) and may be tied
// to the script object that wraps it.

#include <atomic>
#include <cstdint>
#include <string>

#include "Runtime/BaseClasses/ScriptObjectHandle.h"

class DownloadHandler
{
public:
    DownloadHandler() = default;
    // Lets go of the script object first.
    virtual ~DownloadHandler();
    DownloadHandler(const DownloadHandler&) = delete;
    DownloadHandler& operator=(const DownloadHandler&) = delete;

    void AddRef() { m_ReferenceCount.fetch_add(1, std::memory_order_relaxed); }
    // The call that drops the last reference destroys the handler.
    void Release();
    int32_t GetReferenceCount() const { return m_ReferenceCount.load(std::memory_order_relaxed); }

    // Replaces the script object: the held one is detached (OnScriptObjectDetaching) and
    // its handle released; a new, non-null one gets a handle and OnScriptObjectAttached.
    void SetScriptObject(ScriptingObjectPtr object);
    ScriptingObjectPtr GetScriptObject() const { return m_ScriptObject.Resolve(); }

    virtual bool IsDone() const { return m_Done; }
    // Between 0 and 1; a handler that knows how much it expects says how far it got.
    virtual float GetProgress() const { return IsDone() ? 1.0f : 0.0f; }
    void SetDone(bool done) { m_Done = done; }
    const std::string& GetContentType() const { return m_ContentType; }
    void SetContentType(std::string contentType) { m_ContentType = std::move(contentType); }

protected:
    virtual void OnScriptObjectDetaching() {}
    virtual void OnScriptObjectAttached(ScriptingObjectPtr) {}

private:
    ScriptObjectHandle m_ScriptObject;
    std::atomic<int32_t> m_ReferenceCount{1};
    std::string m_ContentType;
    bool m_Done = false;
};
