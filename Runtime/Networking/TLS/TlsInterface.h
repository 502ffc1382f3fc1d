#pragma once
// The engine's TLS layer: keys, X.509 certificate lists, chain verification (against the
// platform's trust store or explicit anchors), client and server sessions over the
// caller's read and write functions, and random bytes. Every function reports through
// the caller's TlsErrorState (first error wins) and never logs. Handles are opaque; the
// value 1 is the invalid handle. The function table at the end is laid out as the
// script runtime expects it.

#include <cstddef>
#include <cstdint>

struct TlsErrorState
{
    uint32_t magic;
    uint32_t code;
    int64_t raw; // the underlying library's code, or 0
};

inline constexpr uint32_t kTlsErrorStateMagic = 0x06CBFAC7;

enum TlsErrorCode : uint32_t
{
    kTlsSuccess = 0,
    kTlsInvalidArgument = 1,
    kTlsInvalidFormat = 2,
    kTlsInvalidPassword = 3,
    kTlsInvalidState = 4,
    kTlsBufferTooSmall = 5,
    kTlsInternalError = 7,
    kTlsRandomFailure = 9,
    kTlsStreamClosed = 10,
    kTlsWouldBlock = 0x100001,
    kTlsUserVerifyFailed = 0x100004,
};

// Verification results: 0 trusted, else these bits.
enum TlsVerifyResult : uint32_t
{
    kTlsVerifyTrusted = 0,
    kTlsVerifyExpired = 0x1,
    kTlsVerifyRevoked = 0x2,
    kTlsVerifyNameMismatch = 0x4,
    kTlsVerifyNotTrusted = 0x8,
    kTlsVerifyOtherReason = 0x08000000,
    kTlsVerifyNotDone = 0x80000000, // what a new context holds
    kTlsVerifyImpossible = 0xFFFFFFFF,
};

// 0 TLS 1.0, 1 TLS 1.1, 2 TLS 1.2, 3 unknown.
enum TlsProtocol : uint32_t
{
    kTlsProtocolTls10 = 0,
    kTlsProtocolTls11 = 1,
    kTlsProtocolTls12 = 2,
    kTlsProtocolUnknown = 3,
};

// Minimum in the low 32 bits, maximum in the high 32 bits.
typedef uint64_t TlsProtocolRange;
inline constexpr TlsProtocolRange MakeTlsProtocolRange(uint32_t minimum, uint32_t maximum)
{
    return static_cast<uint64_t>(minimum) | (static_cast<uint64_t>(maximum) << 32);
}
inline constexpr TlsProtocolRange kTlsDefaultProtocolRange = MakeTlsProtocolRange(kTlsProtocolTls10, kTlsProtocolTls12);
inline constexpr uint32_t kTlsCipherSuiteInvalid = 0xFFFFFF;

typedef struct TlsKeyObject* TlsKey;
typedef struct TlsCertificateListObject* TlsCertificateList;
typedef struct TlsCertificateObject* TlsCertificate;
typedef struct TlsContextObject* TlsContext;
inline const TlsKey kTlsInvalidKey = reinterpret_cast<TlsKey>(1);
inline const TlsCertificateList kTlsInvalidCertificateList = reinterpret_cast<TlsCertificateList>(1);
inline const TlsCertificate kTlsInvalidCertificate = reinterpret_cast<TlsCertificate>(1);
inline const TlsContext kTlsInvalidContext = reinterpret_cast<TlsContext>(1);

// The caller's transport: each reports that it would block by raising kTlsWouldBlock.
typedef size_t (*TlsReadFunction)(void* userData, uint8_t* buffer, size_t size, TlsErrorState* state);
typedef size_t (*TlsWriteFunction)(void* userData, const uint8_t* data, size_t size, TlsErrorState* state);
struct TlsCallbacks
{
    TlsReadFunction read;
    TlsWriteFunction write;
    void* userData;
};
// Asked for a certificate and key: a server for the name the client asks for, a client
// when the server asks for one. The two reserved arguments are null.
typedef void (*TlsCertificateCallback)(void* userData, TlsContext context, const char* serverName, size_t nameLength, void* reserved1, void* reserved2,
                                       TlsCertificateList* outChain, TlsKey* outKey, TlsErrorState* state);
// Decides on the peer: the leaf certificate of its chain (the rest of the chain follows
// it in its list). 0 trusts it.
typedef uint32_t (*TlsVerifyCallback)(void* userData, TlsCertificate leaf, TlsErrorState* state);
typedef void (*TlsTraceCallback)(void* userData, TlsContext context, const char* text, size_t length);

TlsErrorState TlsCreateErrorState();
void TlsRaiseError(TlsErrorState* state, uint32_t code);
bool TlsIsUsable(const TlsErrorState* state);

// A key the caller can hand to a context, or the invalid handle.
TlsKey TlsGetKeyRef(TlsKey key, TlsErrorState* state);
// A null or empty password uses the default pass phrase (when one is set).
TlsKey TlsParseKeyDer(const uint8_t* bytes, size_t length, const char* password, size_t passwordLength, TlsErrorState* state);
TlsKey TlsParseKeyPem(const char* text, size_t length, const char* password, size_t passwordLength, TlsErrorState* state);
void TlsFreeKey(TlsKey key);
// The pass phrase tried for keys parsed without one; set by the embedding program
// (none until then). Null clears it.
void TlsSetDefaultKeyPassphrase(const char* passphrase);

// Without a buffer the DER length; a smaller buffer raises kTlsBufferTooSmall.
size_t TlsExportCertificateDer(TlsCertificate certificate, uint8_t* buffer, size_t bufferSize, TlsErrorState* state);
TlsCertificateList TlsGetCertificateListRef(TlsCertificateList list, TlsErrorState* state);
// The entry at the index, or the invalid handle without raising.
TlsCertificate TlsGetCertificateAt(TlsCertificateList list, size_t index, TlsErrorState* state);
TlsCertificateList TlsCreateCertificateList(TlsErrorState* state);
void TlsAppendCertificate(TlsCertificateList list, TlsCertificate certificate, TlsErrorState* state);
void TlsAppendCertificateDer(TlsCertificateList list, const uint8_t* bytes, size_t length, TlsErrorState* state);
// Every PEM block of the text; the number appended.
size_t TlsAppendCertificatesPem(TlsCertificateList list, const char* text, size_t length, TlsErrorState* state);
void TlsFreeCertificateList(TlsCertificateList list);

// A host name length of all bits set means no host name.
uint32_t TlsVerifyWithSystemTrust(TlsCertificateList chain, const char* hostName, size_t nameLength, TlsVerifyCallback callback, void* userData, TlsErrorState* state);
uint32_t TlsVerifyWithTrustAnchors(TlsCertificateList chain, TlsCertificateList anchors, const char* hostName, size_t nameLength, TlsVerifyCallback callback,
                                   void* userData, TlsErrorState* state);

TlsContext TlsCreateServerContext(TlsProtocolRange range, const TlsCallbacks* callbacks, TlsCertificateList chain, TlsKey key, TlsErrorState* state);
TlsContext TlsCreateClientContext(TlsProtocolRange range, const TlsCallbacks* callbacks, const char* serverName, size_t nameLength, TlsErrorState* state);
void TlsRequireClientAuthentication(TlsContext context, TlsCertificateList anchors, TlsErrorState* state);
void TlsSetCertificateCallback(TlsContext context, TlsCertificateCallback callback, void* userData, TlsErrorState* state);
void TlsSetTraceCallback(TlsContext context, TlsTraceCallback callback, void* userData, TlsErrorState* state);
void TlsSetVerifyCallback(TlsContext context, TlsVerifyCallback callback, void* userData, TlsErrorState* state);
void TlsSetCipherSuites(TlsContext context, const uint32_t* identifiers, size_t count, TlsErrorState* state);
uint32_t TlsGetCipherSuite(TlsContext context, TlsErrorState* state);
uint32_t TlsGetProtocol(TlsContext context, TlsErrorState* state);
// Runs the handshake as far as the transport allows; the verification result.
uint32_t TlsProcessHandshake(TlsContext context, TlsErrorState* state);
size_t TlsRead(TlsContext context, uint8_t* buffer, size_t size, TlsErrorState* state);
size_t TlsWrite(TlsContext context, const uint8_t* data, size_t size, TlsErrorState* state);
void TlsNotifyClose(TlsContext context, TlsErrorState* state);
void TlsFreeContext(TlsContext context);
void TlsGenerateRandomBytes(uint8_t* buffer, size_t size, TlsErrorState* state);

struct TlsInterface
{
    uint64_t invalidHandle;
    TlsProtocolRange defaultProtocolRange;
    decltype(&TlsCreateErrorState) createErrorState;
    decltype(&TlsRaiseError) raiseError;
    decltype(&TlsGetKeyRef) getKeyRef;
    decltype(&TlsParseKeyDer) parseKeyDer;
    decltype(&TlsParseKeyPem) parseKeyPem;
    decltype(&TlsFreeKey) freeKey;
    decltype(&TlsExportCertificateDer) exportCertificateDer;
    decltype(&TlsGetCertificateListRef) getCertificateListRef;
    decltype(&TlsGetCertificateAt) getCertificateAt;
    decltype(&TlsCreateCertificateList) createCertificateList;
    decltype(&TlsAppendCertificate) appendCertificate;
    decltype(&TlsAppendCertificateDer) appendCertificateDer;
    decltype(&TlsAppendCertificatesPem) appendCertificatesPem;
    decltype(&TlsFreeCertificateList) freeCertificateList;
    decltype(&TlsVerifyWithSystemTrust) verifyWithSystemTrust;
    decltype(&TlsVerifyWithTrustAnchors) verifyWithTrustAnchors;
    decltype(&TlsCreateServerContext) createServerContext;
    decltype(&TlsCreateClientContext) createClientContext;
    decltype(&TlsRequireClientAuthentication) requireClientAuthentication;
    decltype(&TlsSetCertificateCallback) setCertificateCallback;
    decltype(&TlsSetTraceCallback) setTraceCallback;
    decltype(&TlsSetVerifyCallback) setVerifyCallback;
    decltype(&TlsSetCipherSuites) setCipherSuites;
    decltype(&TlsGetCipherSuite) getCipherSuite;
    decltype(&TlsGetProtocol) getProtocol;
    decltype(&TlsProcessHandshake) processHandshake;
    decltype(&TlsRead) read;
    decltype(&TlsWrite) write;
    decltype(&TlsNotifyClose) notifyClose;
    decltype(&TlsFreeContext) freeContext;
    decltype(&TlsGenerateRandomBytes) generateRandomBytes;
};

const TlsInterface& GetTlsInterface();
