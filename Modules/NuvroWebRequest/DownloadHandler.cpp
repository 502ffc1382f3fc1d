#include "Modules/NuvroWebRequest/DownloadHandler.h"

DownloadHandler::~DownloadHandler()
{
    SetScriptObject(nullptr);
}

void DownloadHandler::Release()
{
    if (m_ReferenceCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
        delete this;
}

void DownloadHandler::SetScriptObject(ScriptingObjectPtr object)
{
    if (m_ScriptObject.HasTarget())
    {
        OnScriptObjectDetaching();
        ScriptObjectHandle::Release(m_ScriptObject);
    }
    if (object != nullptr)
    {
        ScriptObjectHandle::Acquire(m_ScriptObject, object, ScriptObjectHandle::kStrong);
        OnScriptObjectAttached(object);
    }
}
