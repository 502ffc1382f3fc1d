/*
 * Ties a handler's life to an atomic count and its script object to a weak handle, detaching the
 * old object before attaching a new one.
 */
#include "Modules/NuvroWebRequest/WebRequestHandler.h"

WebRequestHandler::~WebRequestHandler()
{
    // During destruction the virtual call reaches this class's empty OnScriptObjectDetaching, not
    // a derived override.
    SetScriptObject(nullptr);
}

void WebRequestHandler::Release()
{
    if (m_ReferenceCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
        delete this;
}

void WebRequestHandler::SetScriptObject(ScriptingObjectPtr object)
{
    if (m_ScriptObject.HasTarget())
    {
        OnScriptObjectDetaching();
        ScriptObjectHandle::Release(m_ScriptObject);
    }
    if (object != nullptr)
    {
        ScriptObjectHandle::AcquireWeak(m_ScriptObject, object);
        OnScriptObjectAttached(object);
    }
}
