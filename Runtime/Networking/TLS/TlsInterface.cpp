/*
 * Implements a table of TLS functions on top of mbedtls: keys, certificate lists, chain
 * verification, sessions and random bytes. Handles are pointers to heap objects cast to opaque
 * types. Most functions take an error state that keeps the first error raised, and do nothing once
 * it holds one, so a caller can make several calls and look at the state afterwards. A session is
 * created, configured, driven by repeated handshake calls until done, and then read and written;
 * its bytes travel through the caller's two transport callbacks, which may report that they would
 * block.
 */
#include "Runtime/Networking/TLS/TlsInterface.h"

#include <mbedtls/asn1.h>
#include <mbedtls/base64.h>
#include <mbedtls/ctr_drbg.h>
#include <mbedtls/debug.h>
#include <mbedtls/entropy.h>
#include <mbedtls/error.h>
#include <mbedtls/pk.h>
#include <mbedtls/ssl.h>
#include <mbedtls/x509_crt.h>

#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "Platform/Security/SecurityTrust.h"
#include "Runtime/Networking/TLS/TlsHostName.h"
#include "Runtime/Networking/TLS/TlsPem.h"

// What a TlsKey handle points at. The key owns its mbedtls context, which TlsFreeKey releases.
struct TlsKeyObject
{
    mbedtls_pk_context pk;
};

struct TlsCertificateListObject
{
    // The first entry lives inside the object and further ones hang off its next pointer. It must
    // stay the first member: CommonVerifyHook passes a plain mbedtls certificate as a list handle,
    // which works only while both have the same address.
    mbedtls_x509_crt head;
};

// One session. mbedtls keeps pointers to the config, certificates, key and cipher list in here,
// and the hooks get the object's address as their data, so it must stay where it is until
// TlsFreeContext.
struct TlsContextObject
{
    mbedtls_ssl_context ssl;
    mbedtls_ssl_config config;
    // Copies made by TlsCreateServerContext, so the caller may free the chain and key it passed
    // in.
    mbedtls_x509_crt ownChain;
    mbedtls_pk_context ownKey;
    bool hasOwnCertificate = false;
    // Empty until TlsRequireClientAuthentication copies anchors into it.
    mbedtls_x509_crt clientAnchors;
    TlsCallbacks callbacks{};
    std::string serverName;
    bool isServer = false;
    TlsCertificateCallback certificateCallback = nullptr;
    void* certificateUserData = nullptr;
    // Written by CommonVerifyHook when it reaches the leaf. It keeps its starting value when no
    // peer certificate was verified, and TlsProcessHandshake returns it as it stands.
    uint32_t verifyResult = kTlsVerifyNotDone;
    TlsVerifyCallback verifyCallback = nullptr;
    void* verifyUserData = nullptr;
    TlsTraceCallback traceCallback = nullptr;
    void* traceUserData = nullptr;
    // What the transport callbacks last reported. mbedtls hands back only an int from them, so the
    // full error waits here until TlsRead or TlsWrite copies it out.
    TlsErrorState readState{};
    TlsErrorState writeState{};
    bool handshakeDone = false;
    // Set when the peer's close notice arrives or when ours has been sent; from then on reads and
    // writes are refused.
    bool closed = false;
    mbedtls_x509_crt* peerLeaf = nullptr;
    // Ends with a 0 and has to live as long as the config, which points into it.
    std::vector<int> cipherSuites;
};

namespace
{
// Every context starts from an empty anchor list, so that mbedtls itself never trusts a
// chain and the verification hook decides.
struct TlsSharedRandom
{
    mbedtls_x509_crt emptyAnchors;
    mbedtls_entropy_context entropy;
    mbedtls_ctr_drbg_context drbg;
    // 0 once the generator is seeded, otherwise the library's error code, which is handed on as
    // the raw value of kTlsRandomFailure.
    int seeded = -1;

    TlsSharedRandom()
    {
        mbedtls_x509_crt_init(&emptyAnchors);
        mbedtls_entropy_init(&entropy);
        mbedtls_ctr_drbg_init(&drbg);
        seeded = mbedtls_ctr_drbg_seed(&drbg, mbedtls_entropy_func, &entropy, nullptr, 0);
    }
    ~TlsSharedRandom()
    {
        // The generator holds a pointer to the entropy source and therefore goes first.
        mbedtls_ctr_drbg_free(&drbg);
        mbedtls_entropy_free(&entropy);
        mbedtls_x509_crt_free(&emptyAnchors);
    }
};

TlsSharedRandom& GetSharedRandom()
{
    // Built on first use; the language makes sure that this happens once even when several threads
    // arrive together. A failed seeding is not tried again.
    static TlsSharedRandom random;
    return random;
}

// Guards the default pass phrase, which TlsParseKeyDer copies under the lock so that the parsing
// itself runs without it.
std::mutex s_PassphraseMutex;
std::string s_DefaultPassphrase;

void RaiseWithRaw(TlsErrorState* state, uint32_t code, int64_t raw)
{
    // The first error wins: a later one neither replaces the code nor the raw value. Callers use
    // this by raising the most specific error first. A null state is ignored.
    if (state != nullptr && state->code == kTlsSuccess)
    {
        state->code = code;
        state->raw = raw;
    }
}

bool IsInvalid(const void* handle)
{
    // Both null and the address 1 count as no handle.
    return handle == nullptr || handle == reinterpret_cast<const void*>(1);
}

// An encrypted private key in its standard form: a sequence of the encryption's algorithm
// identifier and the encrypted bytes.
bool IsEncryptedPrivateKeyInfo(const uint8_t* bytes, size_t length)
{
    unsigned char* p = const_cast<unsigned char*>(bytes);
    const unsigned char* end = bytes + length;
    size_t size = 0;
    if (mbedtls_asn1_get_tag(&p, end, &size, MBEDTLS_ASN1_CONSTRUCTED | MBEDTLS_ASN1_SEQUENCE) != 0)
        return false;
    end = p + size;
    mbedtls_asn1_buf algorithm;
    mbedtls_asn1_buf parameters;
    // An unencrypted key starts its sequence with an integer version, so reading an algorithm
    // identifier at this place fails and the key is not taken for an encrypted one.
    if (mbedtls_asn1_get_alg(&p, end, &algorithm, &parameters) != 0)
        return false;
    return mbedtls_asn1_get_tag(&p, end, &size, MBEDTLS_ASN1_OCTET_STRING) == 0;
}

uint32_t ConvertVerifyFlags(uint32_t flags)
{
    uint32_t result = 0;
    if (flags & MBEDTLS_X509_BADCERT_EXPIRED)
        result |= kTlsVerifyExpired;
    if (flags & MBEDTLS_X509_BADCERT_REVOKED)
        result |= kTlsVerifyRevoked;
    if (flags & MBEDTLS_X509_BADCERT_CN_MISMATCH)
        result |= kTlsVerifyNameMismatch;
    if (flags & MBEDTLS_X509_BADCERT_NOT_TRUSTED)
        result |= kTlsVerifyNotTrusted;
    const uint32_t covered = MBEDTLS_X509_BADCERT_EXPIRED | MBEDTLS_X509_BADCERT_REVOKED | MBEDTLS_X509_BADCERT_CN_MISMATCH | MBEDTLS_X509_BADCERT_NOT_TRUSTED;
    // Any library reason without a flag of its own is folded into one. A certificate that is
    // expired and also has a disallowed signature gives kTlsVerifyExpired | kTlsVerifyOtherReason.
    if (flags & ~covered)
        result |= kTlsVerifyOtherReason;
    return result;
}

TlsCertificate AsCertificate(mbedtls_x509_crt* certificate)
{
    return reinterpret_cast<TlsCertificate>(certificate);
}

mbedtls_x509_crt* AsCrt(TlsCertificate certificate)
{
    return reinterpret_cast<mbedtls_x509_crt*>(certificate);
}

// Copies every parsed entry of one list onto another.
int CopyCertificates(mbedtls_x509_crt* destination, const mbedtls_x509_crt* source)
{
    for (const mbedtls_x509_crt* entry = source; entry != nullptr; entry = entry->next)
    {
        // An empty list still has its head, which then holds no bytes.
        if (entry->raw.len == 0)
            continue;
        // Parsing the DER bytes again makes a deep copy appended to the destination, so the two
        // lists can be freed independently. Entries copied before a failure stay in the
        // destination.
        const int parsed = mbedtls_x509_crt_parse_der(destination, entry->raw.p, entry->raw.len);
        if (parsed != 0)
            return parsed;
    }
    return 0;
}

// Carries the caller's callback through mbedtls, which knows only one data pointer. The result
// starts as kTlsVerifyImpossible and is overwritten at each certificate visited.
struct TrustAnchorHook
{
    TlsVerifyCallback callback;
    void* userData;
    TlsErrorState* state;
    uint32_t result;
};

int VerifyEachCertificate(void* data, mbedtls_x509_crt* certificate, int, uint32_t* flags)
{
    TrustAnchorHook& hook = *static_cast<TrustAnchorHook*>(data);
    hook.result = hook.callback(hook.userData, AsCertificate(certificate), hook.state);
    // An error raised by the callback counts as a refusal even when it returned 0. The refusal
    // goes into the flags, and the hook itself returns 0 because any other value would abort the
    // library's walk as a fatal error.
    if (hook.result != 0 || !TlsIsUsable(hook.state))
        *flags |= MBEDTLS_X509_BADCERT_OTHER;
    return 0;
}

int WriteWrapper(void* data, const unsigned char* buffer, size_t length)
{
    TlsContextObject* context = static_cast<TlsContextObject*>(data);
    // Reset before each call, since the callback reports through a state that must be usable and
    // an old would-block would otherwise stick.
    context->writeState = TlsCreateErrorState();
    const size_t written = context->callbacks.write(context->callbacks.userData, buffer, length, &context->writeState);
    // A would-block has to become the library's own code: mbedtls then keeps the unsent bytes and
    // goes on from there at the next call, while -1 ends the operation.
    if (context->writeState.code == kTlsWouldBlock)
        return MBEDTLS_ERR_SSL_WANT_WRITE;
    if (context->writeState.code != kTlsSuccess)
        return -1;
    return static_cast<int>(written);
}

int ReadWrapper(void* data, unsigned char* buffer, size_t length)
{
    TlsContextObject* context = static_cast<TlsContextObject*>(data);
    // The same translation as in WriteWrapper. The record read so far stays inside mbedtls when
    // the transport has no more bytes, so a repeated call continues it.
    context->readState = TlsCreateErrorState();
    const size_t read = context->callbacks.read(context->callbacks.userData, buffer, length, &context->readState);
    if (context->readState.code == kTlsWouldBlock)
        return MBEDTLS_ERR_SSL_WANT_READ;
    if (context->readState.code != kTlsSuccess)
        return -1;
    return static_cast<int>(read);
}

// mbedtls calls this for each certificate of the peer's chain, the leaf last.
int CommonVerifyHook(void* data, mbedtls_x509_crt* certificate, int depth, uint32_t* flags)
{
    TlsContextObject* context = static_cast<TlsContextObject*>(data);
    // Flags on certificates above the leaf are cleared because the library, lacking anchors, would
    // refuse the chain; the decision for the whole chain is made once, at the leaf.
    if (depth != 0)
    {
        *flags = 0;
        return 0;
    }
    context->peerLeaf = certificate;
    TlsErrorState state = TlsCreateErrorState();
    uint32_t result;
    if (context->verifyCallback != nullptr)
        result = context->verifyCallback(context->verifyUserData, AsCertificate(certificate), &state);
    else
    {
        // The chain is the leaf and what follows it in the peer's list.
        TlsCertificateList chain = reinterpret_cast<TlsCertificateList>(certificate);
        // The caller's own verify callback takes the place of this check. The server name kept in
        // the context is the host that the leaf must name.
        result = TlsVerifyWithSystemTrust(chain, context->serverName.c_str(), context->serverName.size(), nullptr, nullptr, &state);
    }
    // An error raised on the way outweighs the result, even a result of 0. Whatever is not 0 then
    // becomes a flag, by which mbedtls sees the peer as not verified.
    context->verifyResult = TlsIsUsable(&state) ? result : kTlsVerifyImpossible;
    *flags = context->verifyResult == 0 ? 0 : MBEDTLS_X509_BADCERT_OTHER;
    return 0;
}

void TraceHook(void* data, int, const char*, int, const char* text)
{
    TlsContextObject* context = static_cast<TlsContextObject*>(data);
    if (context->traceCallback != nullptr)
        context->traceCallback(context->traceUserData, reinterpret_cast<TlsContext>(context), text, std::strlen(text));
}

// Runs on a server when the client names the host it wants, and lets the caller choose the chain
// and key for this handshake in place of the context's own.
int ServerNameHook(void* data, mbedtls_ssl_context* ssl, const unsigned char* name, size_t length)
{
    TlsContextObject* context = static_cast<TlsContextObject*>(data);
    TlsCertificateList chain = kTlsInvalidCertificateList;
    TlsKey key = kTlsInvalidKey;
    TlsErrorState state = TlsCreateErrorState();
    context->certificateCallback(context->certificateUserData, reinterpret_cast<TlsContext>(context), reinterpret_cast<const char*>(name), length, nullptr, nullptr,
                                 &chain, &key, &state);
    // A negative return makes mbedtls end the handshake, so a callback that finds no certificate
    // for the name must still supply a chain and a key if the connection is to go on.
    if (!TlsIsUsable(&state) || IsInvalid(chain) || IsInvalid(key))
        return -1;
    // mbedtls stores these pointers without copying, so the chain and key that the callback
    // returns must stay alive until the handshake is over.
    return mbedtls_ssl_set_hs_own_cert(ssl, &reinterpret_cast<TlsCertificateListObject*>(chain)->head, &reinterpret_cast<TlsKeyObject*>(key)->pk);
}

int ToMinorVersion(uint32_t protocol)
{
    // The protocol value 0 becomes minor version 1, which is TLS 1.0 on the wire, and the value 2
    // becomes 3, which is TLS 1.2.
    return static_cast<int>(protocol) + MBEDTLS_SSL_MINOR_VERSION_1;
}

TlsContextObject* CreateContext(int endpoint, TlsProtocolRange range, const TlsCallbacks* callbacks, TlsErrorState* state)
{
    if (!TlsIsUsable(state))
        return nullptr;
    // The range packs two versions: the low 32 bits hold the minimum and the high 32 bits the
    // maximum. 0x0000000200000001 means from 1 to 2.
    const uint32_t minimum = static_cast<uint32_t>(range & 0xFFFFFFFFu);
    const uint32_t maximum = static_cast<uint32_t>(range >> 32);
    if (maximum < minimum || callbacks == nullptr || callbacks->read == nullptr || callbacks->write == nullptr)
    {
        TlsRaiseError(state, kTlsInvalidArgument);
        return nullptr;
    }
    TlsSharedRandom& random = GetSharedRandom();
    // Without a seeded generator no session can be made, so this is settled before anything is
    // allocated.
    if (random.seeded != 0)
    {
        RaiseWithRaw(state, kTlsRandomFailure, random.seeded);
        return nullptr;
    }
    // All mbedtls members are initialised before the first step that can fail, because
    // TlsFreeContext releases all of them, whichever step was reached.
    TlsContextObject* context = new TlsContextObject();
    mbedtls_ssl_init(&context->ssl);
    mbedtls_ssl_config_init(&context->config);
    mbedtls_x509_crt_init(&context->ownChain);
    mbedtls_pk_init(&context->ownKey);
    mbedtls_x509_crt_init(&context->clientAnchors);
    context->callbacks = *callbacks;
    context->isServer = endpoint == MBEDTLS_SSL_IS_SERVER;
    const int defaults = mbedtls_ssl_config_defaults(&context->config, endpoint, MBEDTLS_SSL_TRANSPORT_STREAM, MBEDTLS_SSL_PRESET_DEFAULT);
    if (defaults != 0)
    {
        RaiseWithRaw(state, kTlsInternalError, defaults);
        TlsFreeContext(reinterpret_cast<TlsContext>(context));
        return nullptr;
    }
    mbedtls_ssl_conf_rng(&context->config, mbedtls_ctr_drbg_random, &random.drbg);
    // A bound above TLS 1.2 is reported and left at the library's own.
    if (minimum > kTlsProtocolTls12)
        RaiseWithRaw(state, kTlsInvalidArgument, minimum);
    else
        mbedtls_ssl_conf_min_version(&context->config, MBEDTLS_SSL_MAJOR_VERSION_3, ToMinorVersion(minimum));
    if (maximum > kTlsProtocolTls12)
        RaiseWithRaw(state, kTlsInvalidArgument, maximum);
    else
        mbedtls_ssl_conf_max_version(&context->config, MBEDTLS_SSL_MAJOR_VERSION_3, ToMinorVersion(maximum));
    mbedtls_ssl_conf_ca_chain(&context->config, &random.emptyAnchors, nullptr);
    mbedtls_ssl_conf_verify(&context->config, &CommonVerifyHook, context);
    mbedtls_ssl_conf_dbg(&context->config, &TraceHook, context);
    // The ssl object keeps a pointer to the config from here on, which is how the setters called
    // later still reach the session.
    const int setup = mbedtls_ssl_setup(&context->ssl, &context->config);
    if (setup != 0)
    {
        RaiseWithRaw(state, kTlsInternalError, setup);
        TlsFreeContext(reinterpret_cast<TlsContext>(context));
        return nullptr;
    }
    // Only a plain read callback is given and no variant with a time-out; waiting is left to the
    // caller, who sees kTlsWouldBlock.
    mbedtls_ssl_set_bio(&context->ssl, context, &WriteWrapper, &ReadWrapper, nullptr);
    return context;
}

TlsContextObject* AsContext(TlsContext context)
{
    return reinterpret_cast<TlsContextObject*>(context);
}

// The library's result of a read, write or close, in the caller's terms.
void RaiseStreamError(TlsContextObject* context, int result, TlsErrorState* state)
{
    // An orderly close by the peer is remembered, so that later reads and writes fail with
    // kTlsStreamClosed without asking the library again.
    if (result == MBEDTLS_ERR_SSL_PEER_CLOSE_NOTIFY)
    {
        context->closed = true;
        TlsRaiseError(state, kTlsStreamClosed);
    }
    else if (result == MBEDTLS_ERR_SSL_WANT_READ || result == MBEDTLS_ERR_SSL_WANT_WRITE)
        TlsRaiseError(state, kTlsWouldBlock);
    else
        RaiseWithRaw(state, kTlsInternalError, result);
}

void CopyTransportState(const TlsErrorState& transport, TlsErrorState* state)
{
    // Has to run before the library's result is converted. The transport's code then gets into the
    // state first and is not replaced by the general kTlsInternalError that a -1 would give.
    if (transport.code != kTlsSuccess)
        RaiseWithRaw(state, transport.code, transport.raw);
}
} // namespace

TlsErrorState TlsCreateErrorState()
{
    return TlsErrorState{kTlsErrorStateMagic, kTlsSuccess, 0};
}

void TlsRaiseError(TlsErrorState* state, uint32_t code)
{
    RaiseWithRaw(state, code, 0);
}

bool TlsIsUsable(const TlsErrorState* state)
{
    // The magic value tells a state made by TlsCreateErrorState from memory that was never set up.
    // A state that already holds an error is not usable either, which is what makes later calls do
    // nothing.
    return state != nullptr && state->magic == kTlsErrorStateMagic && state->code == kTlsSuccess;
}

void TlsSetDefaultKeyPassphrase(const char* passphrase)
{
    std::lock_guard<std::mutex> lock(s_PassphraseMutex);
    // A null pass phrase clears the default. Keys parsed before are not affected, as each call
    // works with its own copy.
    s_DefaultPassphrase = passphrase != nullptr ? passphrase : "";
}

// Checks the handle and returns the same one. No count is kept and nothing is copied, so the
// reference is valid only as long as the key and must not be freed as well.
TlsKey TlsGetKeyRef(TlsKey key, TlsErrorState* state)
{
    if (!TlsIsUsable(state))
        return kTlsInvalidKey;
    if (IsInvalid(key))
    {
        TlsRaiseError(state, kTlsInvalidArgument);
        return kTlsInvalidKey;
    }
    return key;
}

TlsKey TlsParseKeyDer(const uint8_t* bytes, size_t length, const char* password, size_t passwordLength, TlsErrorState* state)
{
    if (!TlsIsUsable(state))
        return kTlsInvalidKey;
    if (bytes == nullptr || length == 0)
    {
        TlsRaiseError(state, kTlsInvalidArgument);
        return kTlsInvalidKey;
    }
    std::string passphrase;
    // A null password and one of length 0 mean the same: the default pass phrase is used.
    if (password != nullptr && passwordLength != 0)
        passphrase.assign(password, passwordLength);
    else
    {
        std::lock_guard<std::mutex> lock(s_PassphraseMutex);
        passphrase = s_DefaultPassphrase;
    }
    TlsKeyObject* key = new TlsKeyObject();
    mbedtls_pk_init(&key->pk);
    // An empty pass phrase is passed as null, which tells mbedtls that there is none; an encrypted
    // key then fails with the code for a required password.
    const int parsed = mbedtls_pk_parse_key(&key->pk, bytes, length, passphrase.empty() ? nullptr : reinterpret_cast<const unsigned char*>(passphrase.data()),
                                            passphrase.size());
    // The pass phrase is wiped before its memory goes back.
    volatile char* wipe = passphrase.data();
    // Only the characters are zeroed. The length stays, so the test further down can still tell
    // whether a pass phrase was used.
    for (size_t i = 0; i < passphrase.size(); ++i)
        wipe[i] = 0;
    if (parsed != 0)
    {
        mbedtls_pk_free(&key->pk);
        delete key;
        // A wrong pass phrase now and then decrypts into bytes whose padding checks out by
        // chance, and the key then reads as malformed: an encrypted key that does not read
        // with the pass phrase given had the wrong one.
        const bool password = parsed == MBEDTLS_ERR_PK_PASSWORD_REQUIRED || parsed == MBEDTLS_ERR_PK_PASSWORD_MISMATCH ||
                              (!passphrase.empty() && IsEncryptedPrivateKeyInfo(bytes, length));
        // The caller gets one of two codes, wrong password or wrong format, with the library's own
        // code as the raw value. Callers can ask for another pass phrase on the first and give up
        // on the second.
        RaiseWithRaw(state, password ? kTlsInvalidPassword : kTlsInvalidFormat, parsed);
        return kTlsInvalidKey;
    }
    return reinterpret_cast<TlsKey>(key);
}

TlsKey TlsParseKeyPem(const char* text, size_t length, const char* password, size_t passwordLength, TlsErrorState* state)
{
    if (!TlsIsUsable(state))
        return kTlsInvalidKey;
    if (text == nullptr)
    {
        TlsRaiseError(state, kTlsInvalidArgument);
        return kTlsInvalidKey;
    }
    std::vector<uint8_t> der;
    // Looks for one block only; text after it is not read. The decoded bytes then go through
    // TlsParseKeyDer, so the password rules are the same for both forms.
    const TlsPemBlock block = FindTlsPemBlock(text, length);
    if (!DecodeTlsPemBlock(block, der, state))
        return kTlsInvalidKey;
    const TlsKey key = TlsParseKeyDer(der.data(), der.size(), password, passwordLength, state);
    std::memset(der.data(), 0, der.size());
    return key;
}

void TlsFreeKey(TlsKey key)
{
    // Freeing an invalid handle does nothing, so the result of a failed parse can be passed on
    // without a check.
    if (IsInvalid(key))
        return;
    TlsKeyObject* object = reinterpret_cast<TlsKeyObject*>(key);
    mbedtls_pk_free(&object->pk);
    delete object;
}

size_t TlsExportCertificateDer(TlsCertificate certificate, uint8_t* buffer, size_t bufferSize, TlsErrorState* state)
{
    if (!TlsIsUsable(state))
        return 0;
    if (IsInvalid(certificate) || AsCrt(certificate)->raw.len == 0)
    {
        TlsRaiseError(state, kTlsInvalidArgument);
        return 0;
    }
    const mbedtls_x509_buf& raw = AsCrt(certificate)->raw;
    // A call without a buffer asks for the size: a caller takes the returned length, provides that
    // much room and calls again.
    if (buffer == nullptr)
        return raw.len;
    // Nothing is copied unless the whole certificate fits; a truncated one would be useless.
    if (bufferSize < raw.len)
    {
        TlsRaiseError(state, kTlsBufferTooSmall);
        return 0;
    }
    std::memcpy(buffer, raw.p, raw.len);
    return raw.len;
}

// Like TlsGetKeyRef, this returns the same handle after checking it, and ownership stays with
// whoever created the list.
TlsCertificateList TlsGetCertificateListRef(TlsCertificateList list, TlsErrorState* state)
{
    if (!TlsIsUsable(state))
        return kTlsInvalidCertificateList;
    if (IsInvalid(list))
    {
        TlsRaiseError(state, kTlsInvalidArgument);
        return kTlsInvalidCertificateList;
    }
    return list;
}

TlsCertificate TlsGetCertificateAt(TlsCertificateList list, size_t index, TlsErrorState* state)
{
    if (!TlsIsUsable(state))
        return kTlsInvalidCertificate;
    if (IsInvalid(list))
    {
        TlsRaiseError(state, kTlsInvalidArgument);
        return kTlsInvalidCertificate;
    }
    mbedtls_x509_crt* entry = &reinterpret_cast<TlsCertificateListObject*>(list)->head;
    for (size_t i = 0; i < index && entry != nullptr; ++i)
        entry = entry->next;
    // An index past the end and an empty list both give the invalid handle without raising an
    // error, so a caller can count upwards until it gets one. The handle points into the list and
    // dies with it.
    if (entry == nullptr || entry->raw.len == 0)
        return kTlsInvalidCertificate;
    return AsCertificate(entry);
}

TlsCertificateList TlsCreateCertificateList(TlsErrorState* state)
{
    if (!TlsIsUsable(state))
        return kTlsInvalidCertificateList;
    TlsCertificateListObject* list = new TlsCertificateListObject();
    mbedtls_x509_crt_init(&list->head);
    return reinterpret_cast<TlsCertificateList>(list);
}

void TlsAppendCertificate(TlsCertificateList list, TlsCertificate certificate, TlsErrorState* state)
{
    if (!TlsIsUsable(state))
        return;
    if (IsInvalid(list) || IsInvalid(certificate) || AsCrt(certificate)->raw.len == 0)
    {
        TlsRaiseError(state, kTlsInvalidArgument);
        return;
    }
    const mbedtls_x509_buf& raw = AsCrt(certificate)->raw;
    // The certificate is added as a copy made from its DER bytes, so it may come from a list that
    // is freed afterwards.
    TlsAppendCertificateDer(list, raw.p, raw.len, state);
}

void TlsAppendCertificateDer(TlsCertificateList list, const uint8_t* bytes, size_t length, TlsErrorState* state)
{
    if (!TlsIsUsable(state))
        return;
    if (IsInvalid(list) || bytes == nullptr)
    {
        TlsRaiseError(state, kTlsInvalidArgument);
        return;
    }
    // mbedtls copies the bytes and adds the certificate at the end of the chain. If parsing fails,
    // the entries already in the list stay as they were.
    const int parsed = mbedtls_x509_crt_parse_der(&reinterpret_cast<TlsCertificateListObject*>(list)->head, bytes, length);
    if (parsed != 0)
        RaiseWithRaw(state, kTlsInvalidFormat, parsed);
}

// Adds each certificate block that can be read and goes on past those that cannot. With three
// blocks, the second malformed, the list gains two, the return value is 2 and the state still
// holds the error of the second.
size_t TlsAppendCertificatesPem(TlsCertificateList list, const char* text, size_t length, TlsErrorState* state)
{
    if (!TlsIsUsable(state))
        return 0;
    if (IsInvalid(list) || text == nullptr)
    {
        TlsRaiseError(state, kTlsInvalidArgument);
        return 0;
    }
    size_t appended = 0;
    size_t offset = 0;
    std::vector<uint8_t> der;
    TlsErrorState lastFailure = TlsCreateErrorState();
    for (;;)
    {
        const TlsPemBlock block = FindTlsPemBlock(text + offset, length - offset);
        if (!block.found)
            break;
        // Each block gets its own state; with the caller's, the first bad block would stop the
        // remaining ones from being read.
        TlsErrorState blockState = TlsCreateErrorState();
        if (DecodeTlsPemBlock(block, der, &blockState))
            TlsAppendCertificateDer(list, der.data(), der.size(), &blockState);
        if (TlsIsUsable(&blockState))
            ++appended;
        else
            lastFailure = blockState;
        // The search goes on behind the block just handled, whether it was good or bad.
        offset = static_cast<size_t>(block.next - text);
    }
    if (appended == 0)
    {
        // With nothing added, the last block's error is the answer. If there was no block at all,
        // the text decides: blanks alone are accepted and anything else is an invalid format.
        if (lastFailure.code != kTlsSuccess)
            RaiseWithRaw(state, lastFailure.code, lastFailure.raw);
        else
        {
            // Only an all-blank text is an empty, valid one.
            for (size_t i = 0; i < length; ++i)
                if (text[i] != ' ' && text[i] != '\t' && text[i] != '\n' && text[i] != '\r' && text[i] != '\v' && text[i] != '\f')
                {
                    TlsRaiseError(state, kTlsInvalidFormat);
                    break;
                }
        }
    }
    else if (lastFailure.code != kTlsSuccess)
        RaiseWithRaw(state, lastFailure.code, lastFailure.raw);
    return appended;
}

void TlsFreeCertificateList(TlsCertificateList list)
{
    if (IsInvalid(list))
        return;
    TlsCertificateListObject* object = reinterpret_cast<TlsCertificateListObject*>(list);
    // Releases the head's contents and all entries after it; the head itself is part of the object
    // deleted next. Certificate handles taken from this list are invalid from here on.
    mbedtls_x509_crt_free(&object->head);
    delete object;
}

uint32_t TlsVerifyWithTrustAnchors(TlsCertificateList chain, TlsCertificateList anchors, const char* hostName, size_t nameLength, TlsVerifyCallback callback,
                                   void* userData, TlsErrorState* state)
{
    if (!TlsIsUsable(state))
        return kTlsVerifyImpossible;
    if (IsInvalid(chain) || IsInvalid(anchors))
    {
        TlsRaiseError(state, kTlsInvalidArgument);
        return kTlsVerifyImpossible;
    }
    std::string host;
    // A null name or a length of SIZE_MAX means that no host is checked, only the path to an
    // anchor.
    const bool withHost = hostName != nullptr && nameLength != SIZE_MAX;
    if (withHost)
        host.assign(hostName, nameLength);
    // The library compares the host with DNS names only; an address is checked here.
    std::vector<uint8_t> address;
    const bool hostIsAddress = withHost && ParseTlsAddressLiteral(host, address);
    mbedtls_x509_crt* leaf = &reinterpret_cast<TlsCertificateListObject*>(chain)->head;
    TrustAnchorHook hook{callback, userData, state, kTlsVerifyImpossible};
    uint32_t flags = 0;
    // For an address the library is given no name, as it would look for a DNS entry with that text
    // and report a mismatch.
    const int verified = mbedtls_x509_crt_verify_with_profile(leaf, &reinterpret_cast<TlsCertificateListObject*>(anchors)->head, nullptr, &mbedtls_x509_crt_profile_default,
                                                              withHost && !hostIsAddress ? host.c_str() : nullptr, &flags,
                                                              callback != nullptr ? &VerifyEachCertificate : nullptr, &hook);
    // A chain that fails verification is a normal outcome described by the flags; only other codes
    // mean that the check itself could not be done.
    if (verified != 0 && verified != MBEDTLS_ERR_X509_CERT_VERIFY_FAILED)
        RaiseWithRaw(state, kTlsInternalError, verified);
    if (hostIsAddress && !TlsCertificateNamesAddress(*leaf, address))
        flags |= MBEDTLS_X509_BADCERT_CN_MISMATCH;
    const uint32_t result = callback != nullptr ? hook.result : ConvertVerifyFlags(flags);
    // The hook's result starts with this value, so a run in which the callback was never reached
    // also ends up as an error and not as an accepted chain.
    if (result == kTlsVerifyImpossible)
        TlsRaiseError(state, kTlsUserVerifyFailed);
    return result;
}

// Checks in two passes. The platform first decides whether the chain leads to a root it trusts;
// the certificates it used for that then serve as anchors for a second pass by
// TlsVerifyWithTrustAnchors, which checks the host and runs the callback.
uint32_t TlsVerifyWithSystemTrust(TlsCertificateList chain, const char* hostName, size_t nameLength, TlsVerifyCallback callback, void* userData, TlsErrorState* state)
{
    if (IsInvalid(chain))
    {
        TlsRaiseError(state, kTlsInvalidArgument);
        return kTlsVerifyImpossible;
    }
    if (!TlsIsUsable(state))
        return kTlsVerifyImpossible;
    std::vector<SecCertificate*> platform;
    bool readable = true;
    // Stops at the first certificate that the platform cannot read, and the chain is refused as a
    // whole. Those converted before are still released at the end.
    for (const mbedtls_x509_crt* entry = &reinterpret_cast<TlsCertificateListObject*>(chain)->head; entry != nullptr && readable; entry = entry->next)
    {
        if (entry->raw.len == 0)
            continue;
        SecCertificate* certificate = SecCertificateCreateWithData(entry->raw.p, entry->raw.len);
        if (certificate == nullptr)
            readable = false;
        else
            platform.push_back(certificate);
    }
    uint32_t result = kTlsVerifyImpossible;
    if (!readable || platform.empty())
        TlsRaiseError(state, kTlsInvalidFormat);
    else
    {
        SecTrust* trust = SecTrustCreateWithCertificates(platform.data(), platform.size());
        // The host name is not given to the platform, so a good result here says nothing yet about
        // whether the leaf names the host.
        const SecTrustResultType evaluated = SecTrustEvaluate(trust);
        if (evaluated == kSecTrustResultProceed || evaluated == kSecTrustResultUnspecified)
        {
            // The anchors: the evaluated chain's root, then from the certificate below it
            // towards the leaf each one until the first the caller supplied.
            TlsCertificateList anchors = TlsCreateCertificateList(state);
            const size_t count = SecTrustGetCertificateCount(trust);
            auto suppliedByCaller = [&](const SecCertificate* certificate) {
                size_t length = 0;
                const uint8_t* bytes = SecCertificateGetData(certificate, &length);
                // Compares the encoded bytes, since the platform may return other objects than the
                // ones it was given.
                for (const SecCertificate* own : platform)
                {
                    size_t ownLength = 0;
                    const uint8_t* ownBytes = SecCertificateGetData(own, &ownLength);
                    if (ownLength == length && std::memcmp(ownBytes, bytes, length) == 0)
                        return true;
                }
                return false;
            };
            // A path of a single certificate adds no anchor, so the second pass then runs with an
            // empty anchor list.
            if (count > 1)
            {
                size_t length = 0;
                const uint8_t* bytes = SecCertificateGetData(SecTrustGetCertificateAtIndex(trust, count - 1), &length);
                TlsAppendCertificateDer(anchors, bytes, length, state);
                // The body starts at count - 2. For a path of three, index 2 is the root and
                // already added; index 1 is added if the platform supplied it, and the loop ends
                // there if the caller did, so that it is not made an anchor.
                for (size_t i = count - 1; i-- > 0;)
                {
                    const SecCertificate* certificate = SecTrustGetCertificateAtIndex(trust, i);
                    if (suppliedByCaller(certificate))
                        break;
                    bytes = SecCertificateGetData(certificate, &length);
                    TlsAppendCertificateDer(anchors, bytes, length, state);
                }
            }
            // If building the anchors raised an error, the state is no longer usable and this call
            // returns kTlsVerifyImpossible without checking anything.
            result = TlsVerifyWithTrustAnchors(chain, anchors, hostName, nameLength, callback, userData, state);
            TlsFreeCertificateList(anchors);
        }
        else if (evaluated == kSecTrustResultRecoverableTrustFailure)
        {
            // The platform found no trusted path: the chain is refused, not rescued by
            // anchors taken from the chain itself.
            result = kTlsVerifyNotTrusted;
        }
        else
            TlsRaiseError(state, kTlsInternalError);
        SecTrustRelease(trust);
    }
    // The trust object refers to these certificates and the anchors were parsed from their bytes,
    // so they are released last and on every path.
    for (SecCertificate* certificate : platform)
        SecCertificateRelease(certificate);
    return result;
}

TlsContext TlsCreateServerContext(TlsProtocolRange range, const TlsCallbacks* callbacks, TlsCertificateList chain, TlsKey key, TlsErrorState* state)
{
    if (!TlsIsUsable(state))
        return nullptr;
    if (IsInvalid(chain) || IsInvalid(key))
    {
        TlsRaiseError(state, kTlsInvalidArgument);
        return nullptr;
    }
    TlsContextObject* context = CreateContext(MBEDTLS_SSL_IS_SERVER, range, callbacks, state);
    if (context == nullptr)
        return nullptr;
    // Each step below runs only while failure is 0, and code always holds the error to report for
    // the latest step. All failures then meet in one place that frees the half-built context.
    int failure = CopyCertificates(&context->ownChain, &reinterpret_cast<TlsCertificateListObject*>(chain)->head);
    uint32_t code = kTlsInvalidFormat;
    if (failure == 0)
    {
        // The key is copied through its DER form, so the context owns its own.
        std::vector<unsigned char> buffer(5679);
        // Fails with a negative code when the key does not fit into the buffer, which is reported
        // separately as kTlsBufferTooSmall.
        const int written = mbedtls_pk_write_key_der(&reinterpret_cast<TlsKeyObject*>(key)->pk, buffer.data(), buffer.size());
        if (written < 0)
        {
            failure = written;
            code = written == MBEDTLS_ERR_ASN1_BUF_TOO_SMALL ? kTlsBufferTooSmall : kTlsInternalError;
        }
        else
        {
            // mbedtls writes the DER form at the end of the buffer, not at its start. With 1200
            // bytes written into 5679, the key starts at offset 4479.
            failure = mbedtls_pk_parse_key(&context->ownKey, buffer.data() + buffer.size() - written, static_cast<size_t>(written), nullptr, 0);
            code = kTlsInternalError;
        }
        // The buffer held the private key in plain form, so it is wiped on success and on failure
        // alike, with a call that the compiler may not drop.
        mbedtls_platform_zeroize(buffer.data(), buffer.size());
    }
    if (failure == 0)
    {
        // The config stores pointers to the chain and key, which is why the context's own copies
        // are used and not the caller's.
        failure = mbedtls_ssl_conf_own_cert(&context->config, &context->ownChain, &context->ownKey);
        code = kTlsInternalError;
    }
    if (failure != 0)
    {
        RaiseWithRaw(state, code, failure);
        TlsFreeContext(reinterpret_cast<TlsContext>(context));
        return nullptr;
    }
    context->hasOwnCertificate = true;
    return reinterpret_cast<TlsContext>(context);
}

TlsContext TlsCreateClientContext(TlsProtocolRange range, const TlsCallbacks* callbacks, const char* serverName, size_t nameLength, TlsErrorState* state)
{
    if (!TlsIsUsable(state))
        return nullptr;
    if (serverName == nullptr)
    {
        TlsRaiseError(state, kTlsInvalidArgument);
        return nullptr;
    }
    TlsContextObject* context = CreateContext(MBEDTLS_SSL_IS_CLIENT, range, callbacks, state);
    if (context == nullptr)
        return nullptr;
    // Kept for the whole session: CommonVerifyHook checks the peer's leaf against it, and the
    // client's certificate callback receives it.
    context->serverName.assign(serverName, nameLength);
    // mbedtls makes its own copy of the name and sends it in the handshake, so that a server with
    // several certificates can choose one.
    const int named = mbedtls_ssl_set_hostname(&context->ssl, context->serverName.c_str());
    if (named != 0)
    {
        RaiseWithRaw(state, kTlsInternalError, named);
        TlsFreeContext(reinterpret_cast<TlsContext>(context));
        return nullptr;
    }
    mbedtls_ssl_conf_renegotiation(&context->config, MBEDTLS_SSL_RENEGOTIATION_ENABLED);
    return reinterpret_cast<TlsContext>(context);
}

void TlsRequireClientAuthentication(TlsContext handle, TlsCertificateList anchors, TlsErrorState* state)
{
    if (!TlsIsUsable(state))
        return;
    if (IsInvalid(handle) || IsInvalid(anchors) || !AsContext(handle)->isServer)
    {
        TlsRaiseError(state, kTlsInvalidArgument);
        return;
    }
    TlsContextObject* context = AsContext(handle);
    // The anchors are copied, so the caller may free its list. A second call adds to the anchors
    // of the first and does not replace them.
    const int copied = CopyCertificates(&context->clientAnchors, &reinterpret_cast<TlsCertificateListObject*>(anchors)->head);
    if (copied != 0)
    {
        RaiseWithRaw(state, kTlsInvalidFormat, copied);
        return;
    }
    mbedtls_ssl_conf_ca_chain(&context->config, &context->clientAnchors, nullptr);
    mbedtls_ssl_conf_authmode(&context->config, MBEDTLS_SSL_VERIFY_OPTIONAL);
}

void TlsSetCertificateCallback(TlsContext handle, TlsCertificateCallback callback, void* userData, TlsErrorState* state)
{
    if (!TlsIsUsable(state))
        return;
    if (IsInvalid(handle))
    {
        TlsRaiseError(state, kTlsInvalidArgument);
        return;
    }
    TlsContextObject* context = AsContext(handle);
    context->certificateCallback = callback;
    context->certificateUserData = userData;
    // The two sides use the callback differently. A server runs it from mbedtls when a client
    // sends a name, and null switches that off; a client runs it from TlsProcessHandshake when the
    // server asks for a certificate.
    if (context->isServer)
        mbedtls_ssl_conf_sni(&context->config, callback != nullptr ? &ServerNameHook : nullptr, context);
}

// The callback belongs to one context, but the debug threshold is a single setting of mbedtls for
// the whole process. Contexts without a callback drop their messages in TraceHook.
void TlsSetTraceCallback(TlsContext handle, TlsTraceCallback callback, void* userData, TlsErrorState* state)
{
    if (!TlsIsUsable(state))
        return;
    if (IsInvalid(handle))
    {
        TlsRaiseError(state, kTlsInvalidArgument);
        return;
    }
    TlsContextObject* context = AsContext(handle);
    context->traceCallback = callback;
    context->traceUserData = userData;
    // Level 2 traces the state machine and the messages; the levels above it dump
    // record contents and key material, which no trace may carry.
    mbedtls_debug_set_threshold(2);
}

void TlsSetVerifyCallback(TlsContext handle, TlsVerifyCallback callback, void* userData, TlsErrorState* state)
{
    if (!TlsIsUsable(state))
        return;
    // Null is refused, so a callback once set can be replaced but not removed. It decides alone:
    // the check against the system's trust is skipped while it is set.
    if (IsInvalid(handle) || callback == nullptr)
    {
        TlsRaiseError(state, kTlsInvalidArgument);
        return;
    }
    AsContext(handle)->verifyCallback = callback;
    AsContext(handle)->verifyUserData = userData;
}

void TlsSetCipherSuites(TlsContext handle, const uint32_t* identifiers, size_t count, TlsErrorState* state)
{
    if (!TlsIsUsable(state))
        return;
    if (IsInvalid(handle) || identifiers == nullptr || count == 0)
    {
        TlsRaiseError(state, kTlsInvalidArgument);
        return;
    }
    // All identifiers are checked before anything changes, so a refused call leaves the earlier
    // list in force. A 0 in the middle would be taken as the end of the list and silently drop the
    // suites after it.
    for (size_t i = 0; i < count; ++i)
        if (identifiers[i] == kTlsCipherSuiteInvalid || identifiers[i] == 0)
        {
            TlsRaiseError(state, kTlsInvalidArgument);
            return;
        }
    TlsContextObject* context = AsContext(handle);
    context->cipherSuites.assign(identifiers, identifiers + count);
    // mbedtls takes no count and reads up to a 0: two suites are stored as three values. The
    // vector may have moved its memory, so the config is given the new pointer right after.
    context->cipherSuites.push_back(0);
    mbedtls_ssl_conf_ciphersuites(&context->config, context->cipherSuites.data());
}

uint32_t TlsGetCipherSuite(TlsContext handle, TlsErrorState* state)
{
    if (!TlsIsUsable(state))
        return kTlsCipherSuiteInvalid;
    if (IsInvalid(handle))
    {
        TlsRaiseError(state, kTlsInvalidArgument);
        return kTlsCipherSuiteInvalid;
    }
    TlsContextObject* context = AsContext(handle);
    // Before the handshake is done the answer is the invalid suite without an error, as asking
    // early is allowed.
    if (!context->handshakeDone)
        return kTlsCipherSuiteInvalid;
    // The library reports the suite by name, which is turned back into its number; a name that is
    // not found gives 0 and becomes the invalid suite.
    const int identifier = mbedtls_ssl_get_ciphersuite_id(mbedtls_ssl_get_ciphersuite(&context->ssl));
    return identifier > 0 ? static_cast<uint32_t>(identifier) : kTlsCipherSuiteInvalid;
}

uint32_t TlsGetProtocol(TlsContext handle, TlsErrorState* state)
{
    if (!TlsIsUsable(state))
        return kTlsProtocolUnknown;
    if (IsInvalid(handle))
    {
        TlsRaiseError(state, kTlsInvalidArgument);
        return kTlsProtocolUnknown;
    }
    TlsContextObject* context = AsContext(handle);
    if (!context->handshakeDone)
        return kTlsProtocolUnknown;
    // The reverse of ToMinorVersion, read from the version that the two sides settled on.
    switch (context->ssl.minor_ver)
    {
        case MBEDTLS_SSL_MINOR_VERSION_1: return kTlsProtocolTls10;
        case MBEDTLS_SSL_MINOR_VERSION_2: return kTlsProtocolTls11;
        case MBEDTLS_SSL_MINOR_VERSION_3: return kTlsProtocolTls12;
        default: return kTlsProtocolUnknown;
    }
}

// Drives the handshake as far as the transport allows. On kTlsWouldBlock the caller waits, makes a
// fresh error state and calls again; the progress is kept in the context. The return value is the
// verification result so far, so only an error-free state tells that the handshake is complete.
uint32_t TlsProcessHandshake(TlsContext handle, TlsErrorState* state)
{
    if (IsInvalid(handle))
    {
        TlsRaiseError(state, kTlsInvalidArgument);
        return kTlsVerifyImpossible;
    }
    TlsContextObject* context = AsContext(handle);
    // Once done, further calls just repeat the result and leave the state alone.
    if (context->handshakeDone)
        return context->verifyResult;
    while (TlsIsUsable(state))
    {
        if (context->ssl.state == MBEDTLS_SSL_HANDSHAKE_OVER)
        {
            context->handshakeDone = true;
            return context->verifyResult;
        }
        // The handshake is run step by step and not in one call so that a client can be asked for
        // its certificate at exactly this point: the server has requested one and the message that
        // carries it is not written yet.
        if (!context->isServer && context->certificateCallback != nullptr && context->ssl.state == MBEDTLS_SSL_CLIENT_CERTIFICATE && context->ssl.client_auth)
        {
            TlsCertificateList chain = kTlsInvalidCertificateList;
            TlsKey key = kTlsInvalidKey;
            context->certificateCallback(context->certificateUserData, handle, context->serverName.c_str(), context->serverName.size(), nullptr, nullptr, &chain, &key,
                                         state);
            // The callback must supply both or neither. Neither is a valid answer and continues
            // without a client certificate; a chain without a key, or a key without a chain,
            // cannot be used.
            if (IsInvalid(chain) != IsInvalid(key))
            {
                context->verifyResult = kTlsVerifyImpossible;
                TlsRaiseError(state, kTlsInternalError);
                break;
            }
            if (!IsInvalid(chain))
            {
                // As on the server, only pointers are stored, so the caller keeps both objects
                // alive until the handshake has finished.
                const int set = mbedtls_ssl_set_hs_own_cert(&context->ssl, &reinterpret_cast<TlsCertificateListObject*>(chain)->head, &reinterpret_cast<TlsKeyObject*>(key)->pk);
                if (set != 0)
                {
                    RaiseWithRaw(state, kTlsInternalError, set);
                    break;
                }
            }
        }
        const int step = mbedtls_ssl_handshake_step(&context->ssl);
        if (step != 0)
        {
            // Waiting is not a failure: the library's state machine stays where it is and the same
            // step is taken up again by the next call.
            if (step == MBEDTLS_ERR_SSL_WANT_READ || step == MBEDTLS_ERR_SSL_WANT_WRITE)
                TlsRaiseError(state, kTlsWouldBlock);
            else
                RaiseWithRaw(state, kTlsInternalError, step);
            break;
        }
    }
    return context->verifyResult;
}

namespace
{
// The checks a read and a write share: a usable state, a handle and a buffer, a session
// whose handshake is done and that is not closed. Null when the call moves nothing.
TlsContextObject* OpenSessionFor(TlsContext handle, const void* buffer, size_t size, TlsErrorState* state)
{
    if (!TlsIsUsable(state))
        return nullptr;
    if (IsInvalid(handle) || buffer == nullptr)
    {
        TlsRaiseError(state, kTlsInvalidArgument);
        return nullptr;
    }
    // A size of 0 moves nothing and raises no error, but a null buffer is refused even then,
    // because it is checked first.
    if (size == 0)
        return nullptr;
    TlsContextObject* context = AsContext(handle);
    // mbedtls would start the handshake by itself inside a read or write, past the certificate
    // callback and the record of completion, so TlsProcessHandshake has to finish first.
    if (!context->handshakeDone)
    {
        TlsRaiseError(state, kTlsInvalidState);
        return nullptr;
    }
    if (context->closed)
    {
        TlsRaiseError(state, kTlsStreamClosed);
        return nullptr;
    }
    return context;
}
} // namespace

size_t TlsRead(TlsContext handle, uint8_t* buffer, size_t size, TlsErrorState* state)
{
    TlsContextObject* context = OpenSessionFor(handle, buffer, size, state);
    if (context == nullptr)
        return 0;
    // Cleared because the library may serve the read from data it already holds, without calling
    // the transport; an old error would then be reported as new.
    context->readState = TlsCreateErrorState();
    const int read = mbedtls_ssl_read(&context->ssl, buffer, size);
    CopyTransportState(context->readState, state);
    if (read < 0)
    {
        RaiseStreamError(context, read, state);
        return 0;
    }
    return static_cast<size_t>(read);
}

// May take only part of the data, so the caller has to go on from the returned count. After
// kTlsWouldBlock, mbedtls expects the call to be repeated with the same data and size, since the
// record may be partly sent.
size_t TlsWrite(TlsContext handle, const uint8_t* data, size_t size, TlsErrorState* state)
{
    TlsContextObject* context = OpenSessionFor(handle, data, size, state);
    if (context == nullptr)
        return 0;
    context->writeState = TlsCreateErrorState();
    const int written = mbedtls_ssl_write(&context->ssl, data, size);
    // Copied even when the write succeeded, before the library's result is looked at, so that the
    // transport's own code comes first.
    CopyTransportState(context->writeState, state);
    if (written < 0)
    {
        RaiseStreamError(context, written, state);
        return 0;
    }
    return static_cast<size_t>(written);
}

// Tells the peer that no more data will come. If the transport would block, the session is not
// marked as closed and the call has to be repeated.
void TlsNotifyClose(TlsContext handle, TlsErrorState* state)
{
    if (!TlsIsUsable(state))
        return;
    if (IsInvalid(handle))
    {
        TlsRaiseError(state, kTlsInvalidArgument);
        return;
    }
    TlsContextObject* context = AsContext(handle);
    const int closed = mbedtls_ssl_close_notify(&context->ssl);
    // Marks our own side too, so reads are refused after this as well as writes.
    if (closed == 0)
        context->closed = true;
    else
        RaiseStreamError(context, closed, state);
}

void TlsFreeContext(TlsContext handle)
{
    if (IsInvalid(handle))
        return;
    TlsContextObject* context = AsContext(handle);
    // The session goes before the config and the certificates it points to. No close notice is
    // sent here; a caller that wants an orderly end calls TlsNotifyClose first.
    mbedtls_ssl_free(&context->ssl);
    mbedtls_ssl_config_free(&context->config);
    mbedtls_x509_crt_free(&context->ownChain);
    mbedtls_pk_free(&context->ownKey);
    mbedtls_x509_crt_free(&context->clientAnchors);
    delete context;
}

void TlsGenerateRandomBytes(uint8_t* buffer, size_t size, TlsErrorState* state)
{
    if (!TlsIsUsable(state))
        return;
    if (buffer == nullptr)
    {
        TlsRaiseError(state, kTlsInvalidArgument);
        return;
    }
    TlsSharedRandom& random = GetSharedRandom();
    // The seeding result is tested on each call, since a generator that was never seeded must not
    // hand out bytes.
    if (random.seeded != 0)
    {
        RaiseWithRaw(state, kTlsRandomFailure, random.seeded);
        return;
    }
    // The generator refuses requests above its limit, so larger ones are drawn in pieces: with a
    // limit of 1024, 2500 bytes take pieces of 1024, 1024 and 452. A size of 0 draws nothing.
    for (size_t offset = 0; offset < size;)
    {
        const size_t piece = std::min<size_t>(size - offset, MBEDTLS_CTR_DRBG_MAX_REQUEST);
        const int drawn = mbedtls_ctr_drbg_random(&random.drbg, buffer + offset, piece);
        if (drawn != 0)
        {
            const bool generator = drawn == MBEDTLS_ERR_CTR_DRBG_REQUEST_TOO_BIG || drawn == MBEDTLS_ERR_CTR_DRBG_ENTROPY_SOURCE_FAILED;
            RaiseWithRaw(state, generator ? kTlsRandomFailure : kTlsInternalError, drawn);
            // Pieces drawn before the failure remain in the buffer, so its contents count only
            // when the state holds no error.
            return;
        }
        offset += piece;
    }
}

// The table below is filled by position. The size check catches a member added or removed in the
// struct alone, but not two functions of the same type in swapped places, so the order has to be
// kept by hand.
static_assert(sizeof(TlsInterface) == 33 * sizeof(void*), "two values, then the 31 functions");

const TlsInterface& GetTlsInterface()
{
    // One constant table for the whole process; callers may keep the reference for as long as the
    // program runs.
    static const TlsInterface table = {
        1,
        kTlsDefaultProtocolRange,
        &TlsCreateErrorState,
        &TlsRaiseError,
        &TlsGetKeyRef,
        &TlsParseKeyDer,
        &TlsParseKeyPem,
        &TlsFreeKey,
        &TlsExportCertificateDer,
        &TlsGetCertificateListRef,
        &TlsGetCertificateAt,
        &TlsCreateCertificateList,
        &TlsAppendCertificate,
        &TlsAppendCertificateDer,
        &TlsAppendCertificatesPem,
        &TlsFreeCertificateList,
        &TlsVerifyWithSystemTrust,
        &TlsVerifyWithTrustAnchors,
        &TlsCreateServerContext,
        &TlsCreateClientContext,
        &TlsRequireClientAuthentication,
        &TlsSetCertificateCallback,
        &TlsSetTraceCallback,
        &TlsSetVerifyCallback,
        &TlsSetCipherSuites,
        &TlsGetCipherSuite,
        &TlsGetProtocol,
        &TlsProcessHandshake,
        &TlsRead,
        &TlsWrite,
        &TlsNotifyClose,
        &TlsFreeContext,
        &TlsGenerateRandomBytes,
    };
    return table;
}
