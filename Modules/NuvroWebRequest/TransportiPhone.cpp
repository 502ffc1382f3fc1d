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
        // A chain that reaches no trusted anchor is the authority's fault, not the
        // server's certificate's.
        case -1203: return kWebResultSslCaCertificate;
        case -1201:
        case -1202:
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
    for (Exchange* exchange : m_Exchanges)
        delete exchange;
}

void TransportiPhone::DestroyConnection()
{
    if (WebConnection connection = m_Connection.exchange(nullptr))
        m_Provider.load(std::memory_order_acquire)->NuvroWebConnectionDestroy(connection);
}

void TransportiPhone::Stop()
{
    if (WebConnection connection = m_Connection.load(std::memory_order_acquire))
        m_Provider.load(std::memory_order_acquire)->NuvroWebConnectionAbort(connection);
}

int32_t TransportiPhone::GetFinalError() const
{
    return GetResponseCode() >= 400 ? kWebResultHttpError : GetError();
}

int64_t TransportiPhone::GetResponseCode() const
{
    const Exchange* exchange = m_Current.load(std::memory_order_acquire);
    return exchange != nullptr ? exchange->GetResponse()->GetStatusCode() : 0;
}

int32_t TransportiPhone::Send(const WebRequestSendRecord& record)
{
    DestroyConnection();
    // The same for every exchange of the request; set once, before any callback can
    // read them.
    if (m_Request == nullptr)
    {
        m_Request = record.request;
        m_CertificateHandler = record.certificateHandler;
    }
    Exchange* exchange = new Exchange(*this, record);
    m_Exchanges.push_back(exchange);
    m_Current.store(exchange, std::memory_order_release);
    if (IsAborted())
        return EndBeforeSending(*exchange, kWebResultAborted);
    const char* method = GetWebMethodText(record.method, record.customMethod);
    m_StartTime = GetWebRequestClock().GetElapsedSeconds();
    m_Timeout = static_cast<double>(record.timeoutMilliseconds) / 1000.0;

    WebConnectionProvider* provider = GetWebConnectionProvider();
    m_Provider.store(provider, std::memory_order_release);
    WebConnection connection = provider != nullptr ? provider->NuvroWebConnectionCreate(*exchange, method, record.headers, record.url.c_str()) : nullptr;
    if (connection == nullptr)
        return EndBeforeSending(*exchange, kWebResultBackendInitialization);
    m_Connection.store(connection, std::memory_order_release);

    std::vector<uint8_t> body;
    uint64_t bodyLength = 0;
    UploadHandler* upload = record.uploadHandler;
    if (upload != nullptr)
    {
        bodyLength = upload->GetRemaining();
        if (!record.chunked && bodyLength != 0)
        {
            body.resize(static_cast<size_t>(bodyLength));
            uint64_t filled = 0;
            while (filled < bodyLength)
            {
                const int64_t read = upload->Read(body.data() + filled, 1, bodyLength - filled);
                if (read < 0)
                    return EndBeforeSending(*exchange, kWebResultAborted);
                if (read == 0)
                    break;
                filled += static_cast<uint64_t>(read);
            }
            bodyLength = filled;
        }
    }
    const uint64_t timeoutSeconds = record.timeoutMilliseconds == UINT64_MAX ? UINT64_MAX : record.timeoutMilliseconds / 1000;
    const bool streamed = upload != nullptr && record.chunked;
    provider->NuvroWebConnectionSend(connection, streamed || body.empty() ? nullptr : body.data(), bodyLength, timeoutSeconds, m_CertificateHandler != nullptr);
    return kWebResultOk;
}

void TransportiPhone::Cancel(int32_t code)
{
    if (m_Aborted.exchange(true, std::memory_order_acq_rel))
        return;
    m_Error.store(code, std::memory_order_release);
    if (WebConnection connection = m_Connection.load(std::memory_order_acquire))
        m_Provider.load(std::memory_order_acquire)->NuvroWebConnectionAbort(connection);
    Exchange* exchange = m_Current.load(std::memory_order_acquire);
    if (exchange != nullptr && exchange->TakeInFlight())
        m_Request->OnTransportDone(code);
}

bool TransportiPhone::TimedOut()
{
    if (m_Timeout <= 0.0 || GetWebRequestClock().GetElapsedSeconds() - m_StartTime < m_Timeout)
        return false;
    Cancel(kWebResultTimeout);
    return true;
}

void TransportiPhone::Finish(Exchange& exchange)
{
    if (exchange.TakeInFlight())
        m_Request->OnTransportDone(GetError());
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

TransportiPhone::Exchange::Exchange(TransportiPhone& transport, const WebRequestSendRecord& record)
    : m_Transport(transport), m_Response(record.response), m_UploadHandler(record.uploadHandler), m_DownloadHandler(record.downloadHandler)
{
}

bool TransportiPhone::Exchange::IsRedirectResponse() const
{
    return IsFollowedRedirect(m_Response->GetStatusCode(), m_Response->headers);
}

void TransportiPhone::Exchange::OnResponseStatus(int64_t status)
{
    if (m_Transport.IsAborted())
        return;
    m_Response->SetStatusCode(status);
    if (status >= 400)
        m_Transport.m_Error.store(kWebResultHttpError, std::memory_order_release);
}

void TransportiPhone::Exchange::OnResponseHeader(const char* name, const char* value)
{
    if (m_Transport.IsAborted() || m_Transport.TimedOut())
        return;
    m_Response->headers.Set(name, value, false);
}

void TransportiPhone::Exchange::OnResponseHeadersDone(uint64_t expectedLength)
{
    if (m_Transport.IsAborted() || m_Transport.TimedOut())
        return;
    DownloadHandler* download = m_DownloadHandler.load(std::memory_order_acquire);
    if (download != nullptr)
    {
        download->SetHeadersReceived();
        download->OnReceiveHeaders(m_Response->headers);
    }
    if (IsRedirectResponse())
    {
        m_Transport.Finish(*this);
        return;
    }
    if (expectedLength != 0 && download != nullptr)
        download->ReceiveContentLength(expectedLength);
}

void TransportiPhone::Exchange::OnReceiveData(const void* bytes, uint64_t length, uint64_t expectedLength)
{
    if (m_Transport.IsAborted() || m_Transport.TimedOut())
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

void TransportiPhone::Exchange::OnFailWithError(int64_t platformError)
{
    m_Transport.m_Error.store(MapPlatformWebError(platformError), std::memory_order_release);
}

void TransportiPhone::Exchange::OnFinished()
{
    m_DownloadHandler.store(nullptr, std::memory_order_release);
    m_Transport.Finish(*this);
}

void TransportiPhone::Exchange::OnSentBody(uint64_t totalWritten)
{
    if (m_Transport.TimedOut())
        return;
    if (m_UploadHandler != nullptr)
        m_UploadHandler->OnBytesSent(totalWritten);
}

const uint8_t* TransportiPhone::Exchange::GetUploadChunk(uint64_t& length)
{
    if (m_Transport.IsAborted() || m_Transport.TimedOut() || m_UploadHandler == nullptr)
    {
        length = 0;
        return nullptr;
    }
    return m_UploadHandler->GetChunk(length);
}

void TransportiPhone::Exchange::AdvanceUpload(uint64_t count)
{
    if (m_UploadHandler != nullptr)
        m_UploadHandler->Advance(count);
}
