#include "Modules/NuvroWebRequest/TransportiPhone.h"

#include <vector>

#include "Modules/NuvroWebRequest/DownloadHandler.h"
#include "Modules/NuvroWebRequest/NuvroWebRequest.h"
#include "Modules/NuvroWebRequest/UploadHandler.h"
#include "Modules/NuvroWebRequest/WebRequestClock.h"
#include "Runtime/Networking/TLS/TlsInterface.h"

int32_t MapPlatformWebError(int64_t platformError)
{
    switch (platformError)
    {
        case -999: return kWebResultAborted;
        case -1001:
        case -72007: return kWebResultTimeout;
        case -1002:
        case 305: return kWebResultMalformedUrl;
        case -1003: return kWebResultCannotResolveHost;
        case -1004:
        case -1005: return kWebResultCannotConnect;
        case -1007: return kWebResultRedirectLimitExceeded;
        case -1009: return kWebResultNoInternet;
        case -1010: return kWebResultInvalidRedirect;
        case -1015:
        case -1016: return kWebResultBadContentEncoding;
        case -1102: return kWebResultReadFailed;
        case -1200: return kWebResultSslConnectFailed;
        case -1201:
        case -1202:
        case -1203:
        case -1204:
        case -1205:
        case -1206: return kWebResultBadSslCertificate;
        case -3003: return kWebResultWriteFailed;
        case 122: return kWebResultLoginFailed;
        case 300: return kWebResultSslNotSupported;
        case 303: return kWebResultBadHeaderName;
        case 306: return kWebResultCannotResolveProxy;
        default: return kWebResultUnknown;
    }
}

TransportiPhone::~TransportiPhone()
{
    DestroyConnection();
}

void TransportiPhone::DestroyConnection()
{
    if (WebConnection connection = m_Connection.exchange(nullptr))
        m_Provider->NuvroWebConnectionDestroy(connection);
}

void TransportiPhone::Stop()
{
    if (WebConnection connection = m_Connection.load(std::memory_order_acquire))
        m_Provider->NuvroWebConnectionAbort(connection);
}

int32_t TransportiPhone::GetFinalError() const
{
    return GetResponseCode() >= 400 ? kWebResultHttpError : GetError();
}

int64_t TransportiPhone::GetResponseCode() const
{
    return m_Response != nullptr ? m_Response->GetStatusCode() : 0;
}

int32_t TransportiPhone::Send(const WebRequestSendRecord& record)
{
    // The previous exchange's connection goes first, so that none of its callbacks can
    // see the fields of the next exchange.
    DestroyConnection();
    m_Request = record.request;
    m_UploadHandler = record.uploadHandler;
    m_DownloadHandler.store(record.downloadHandler, std::memory_order_release);
    m_Response = record.response;
    m_CertificateHandler = record.certificateHandler;
    if (IsAborted())
        return kWebResultAborted;
    const char* method = GetWebMethodText(record.method, record.customMethod);
    m_StartTime = GetWebRequestClock().GetElapsedSeconds();
    m_Timeout = static_cast<double>(record.timeoutMilliseconds) / 1000.0;

    m_Provider = GetWebConnectionProvider();
    if (m_Provider == nullptr)
        return kWebResultBackendInitialization;
    m_InFlight.store(true, std::memory_order_release);
    WebConnection connection = m_Provider->NuvroWebConnectionCreate(*this, method, record.headers, record.url.c_str());
    if (connection == nullptr)
    {
        m_InFlight.store(false, std::memory_order_release);
        return kWebResultBackendInitialization;
    }
    m_Connection.store(connection, std::memory_order_release);

    std::vector<uint8_t> body;
    uint64_t bodyLength = 0;
    if (m_UploadHandler != nullptr)
    {
        bodyLength = m_UploadHandler->GetRemaining();
        if (!record.chunked && bodyLength != 0)
        {
            body.resize(static_cast<size_t>(bodyLength));
            uint64_t filled = 0;
            while (filled < bodyLength)
            {
                const int64_t read = m_UploadHandler->Read(body.data() + filled, 1, bodyLength - filled);
                if (read < 0)
                {
                    m_InFlight.store(false, std::memory_order_release);
                    return kWebResultAborted;
                }
                if (read == 0)
                    break;
                filled += static_cast<uint64_t>(read);
            }
            bodyLength = filled;
        }
    }
    const uint64_t timeoutSeconds = record.timeoutMilliseconds == UINT64_MAX ? UINT64_MAX : record.timeoutMilliseconds / 1000;
    const bool streamed = m_UploadHandler != nullptr && record.chunked;
    m_Provider->NuvroWebConnectionSend(connection, streamed || body.empty() ? nullptr : body.data(), bodyLength, timeoutSeconds, m_CertificateHandler != nullptr);
    return kWebResultOk;
}

void TransportiPhone::Cancel(int32_t code)
{
    if (m_Aborted.exchange(true, std::memory_order_acq_rel))
        return;
    m_Error.store(code, std::memory_order_release);
    if (WebConnection connection = m_Connection.load(std::memory_order_acquire))
        m_Provider->NuvroWebConnectionAbort(connection);
    if (m_InFlight.exchange(false, std::memory_order_acq_rel))
        m_Request->OnTransportDone(code);
}

bool TransportiPhone::TimedOut()
{
    if (m_Timeout <= 0.0 || GetWebRequestClock().GetElapsedSeconds() - m_StartTime < m_Timeout)
        return false;
    Cancel(kWebResultTimeout);
    return true;
}

bool TransportiPhone::IsRedirectResponse() const
{
    return m_Response != nullptr && IsFollowedRedirect(m_Response->GetStatusCode(), m_Response->headers);
}

void TransportiPhone::OnResponseStatus(int64_t status)
{
    if (IsAborted())
        return;
    m_Response->SetStatusCode(status);
    if (status >= 400)
        m_Error.store(kWebResultHttpError, std::memory_order_release);
}

void TransportiPhone::OnResponseHeader(const char* name, const char* value)
{
    if (IsAborted() || TimedOut())
        return;
    m_Response->headers.Set(name, value, false);
}

void TransportiPhone::OnResponseHeadersDone(uint64_t expectedLength)
{
    if (IsAborted() || TimedOut())
        return;
    DownloadHandler* download = m_DownloadHandler.load(std::memory_order_acquire);
    if (download != nullptr)
    {
        download->SetHeadersReceived();
        download->OnReceiveHeaders(m_Response->headers);
    }
    if (IsRedirectResponse())
    {
        if (m_InFlight.exchange(false, std::memory_order_acq_rel))
            m_Request->OnTransportDone(GetError());
        return;
    }
    if (expectedLength != 0 && download != nullptr)
        download->ReceiveContentLength(expectedLength);
}

void TransportiPhone::OnReceiveData(const void* bytes, uint64_t length, uint64_t expectedLength)
{
    if (IsAborted() || TimedOut())
        return;
    // The body of a redirect belongs to no one.
    if (IsRedirectResponse())
        return;
    if (DownloadHandler* download = m_DownloadHandler.load(std::memory_order_acquire))
    {
        download->ReceiveContentLength(expectedLength);
        download->ReceiveData(bytes, length);
    }
}

void TransportiPhone::OnFailWithError(int64_t platformError)
{
    m_Error.store(MapPlatformWebError(platformError), std::memory_order_release);
}

void TransportiPhone::OnFinished()
{
    m_DownloadHandler.store(nullptr, std::memory_order_release);
    if (m_InFlight.exchange(false, std::memory_order_acq_rel))
        m_Request->OnTransportDone(GetError());
}

void TransportiPhone::OnSentBody(uint64_t totalWritten)
{
    if (TimedOut())
        return;
    if (m_UploadHandler != nullptr)
        m_UploadHandler->OnBytesSent(totalWritten);
}

const uint8_t* TransportiPhone::GetUploadChunk(uint64_t& length)
{
    if (IsAborted() || TimedOut() || m_UploadHandler == nullptr)
    {
        length = 0;
        return nullptr;
    }
    return m_UploadHandler->GetChunk(length);
}

void TransportiPhone::AdvanceUpload(uint64_t count)
{
    if (m_UploadHandler != nullptr)
        m_UploadHandler->Advance(count);
}

bool TransportiPhone::ValidateCertificate(const uint8_t* bytes, uint64_t length)
{
    if (m_CertificateHandler == nullptr)
        return false;
    TlsErrorState state = TlsCreateErrorState();
    TlsCertificateList chain = TlsCreateCertificateList(&state);
    TlsAppendCertificateDer(chain, bytes, static_cast<size_t>(length), &state);
    const bool accepted = TlsIsUsable(&state) && m_CertificateHandler->ValidateCertificate(chain);
    TlsFreeCertificateList(chain);
    return accepted;
}
