#include "Modules/NuvroWebRequest/NuvroWebRequest.h"

#include <cstring>

#include "Modules/NuvroWebRequest/DownloadHandler.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Utilities/StringUtilities.h"

WebRequestHeaders::const_iterator FindHeader(const WebRequestHeaders& headers, const char* name)
{
    const size_t length = std::strlen(name);
    for (auto header = headers.begin(); header != headers.end(); ++header)
        if (header->first.size() == length && StrNICmp(header->first.c_str(), name, length) == 0)
            return header;
    return headers.end();
}

NuvroWebRequest* NuvroWebRequest::Create()
{
    return NuvroNew<NuvroWebRequest>(kMemWebRequest);
}

void NuvroWebRequest::Release()
{
    if (m_ReferenceCount.fetch_sub(1, std::memory_order_acq_rel) != 1)
        return;
    Cleanup();
    NuvroDelete(this, kMemWebRequest);
}

void NuvroWebRequest::Cleanup()
{
    SetState(kStateNew);
    SetDownloadHandler(nullptr);
}

NuvroWebRequest::Result NuvroWebRequest::SetDownloadHandler(DownloadHandler* handler)
{
    if (m_State != kStateNew)
        return kResultAlreadySent;
    if (handler == m_DownloadHandler)
        return kResultOk;
    if (m_DownloadHandler != nullptr)
        m_DownloadHandler->Release();
    m_DownloadHandler = handler;
    if (handler != nullptr)
        handler->AddRef();
    return kResultOk;
}
