/*
 * Checks a certificate chain against a bundle of trusted anchors using mbedtls, and keeps the
 * chain that the check walked. Certificates are held as DER bytes and parsed anew for each
 * evaluation, so no mbedtls state outlives a call. SecTrustEvaluate must run before the count and
 * index getters, which read only its result. The bundle path is shared by the whole process under
 * a mutex.
 */
#include "Platform/Security/SecurityTrust.h"

#include <mbedtls/x509_crt.h>

#include <algorithm>
#include <mutex>
#include <string>
#include <vector>

struct SecCertificate
{
    std::vector<uint8_t> der;
};

struct SecTrust
{
    std::vector<SecCertificate> chain;
    // Empty until the first evaluation. Pointers handed out by index point into it, so they end
    // with the next evaluation or the release.
    std::vector<SecCertificate> evaluated;
};

namespace
{
const char kSystemTrustStore[] = "/etc/ssl/certs/ca-certificates.crt";
std::mutex s_TrustStoreMutex;
std::string s_TrustStorePath = kSystemTrustStore;

bool ParsesAsCertificate(const uint8_t* der, size_t length)
{
    mbedtls_x509_crt parsed;
    mbedtls_x509_crt_init(&parsed);
    const bool ok = mbedtls_x509_crt_parse_der(&parsed, der, length) == 0;
    mbedtls_x509_crt_free(&parsed);
    return ok;
}

// The verification calls this from the chain's top (the anchor) down to the leaf.
int RecordVerifiedCertificate(void* data, mbedtls_x509_crt* certificate, int, uint32_t*)
{
    std::vector<SecCertificate>& chain = *static_cast<std::vector<SecCertificate>*>(data);
    // The bytes are copied because the mbedtls structures holding them are freed before the
    // evaluation returns.
    chain.push_back(SecCertificate{std::vector<uint8_t>(certificate->raw.p, certificate->raw.p + certificate->raw.len)});
    // A nonzero return would abort the verification.
    return 0;
}
} // namespace

SecCertificate* SecCertificateCreateWithData(const uint8_t* der, size_t length)
{
    if (der == nullptr || length == 0 || !ParsesAsCertificate(der, length))
        return nullptr;
    return new SecCertificate{std::vector<uint8_t>(der, der + length)};
}

const uint8_t* SecCertificateGetData(const SecCertificate* certificate, size_t* length)
{
    *length = certificate->der.size();
    // The pointer belongs to the certificate and ends with its release.
    return certificate->der.data();
}

void SecCertificateRelease(SecCertificate* certificate)
{
    delete certificate;
}

SecTrust* SecTrustCreateWithCertificates(const SecCertificate* const* certificates, size_t count)
{
    SecTrust* trust = new SecTrust();
    for (size_t i = 0; i < count; ++i)
        trust->chain.push_back(*certificates[i]);
    return trust;
}

SecTrustResultType SecTrustEvaluate(SecTrust* trust)
{
    trust->evaluated.clear();
    if (trust->chain.empty())
        return kSecTrustResultInvalid;
    mbedtls_x509_crt chain;
    mbedtls_x509_crt anchors;
    mbedtls_x509_crt_init(&chain);
    mbedtls_x509_crt_init(&anchors);
    SecTrustResultType result = kSecTrustResultOtherError;
    bool readable = true;
    // Each parse appends to the mbedtls list, so the order is kept and the first entry is the one
    // verified. After one failure the rest are skipped.
    for (const SecCertificate& certificate : trust->chain)
        readable = readable && mbedtls_x509_crt_parse_der(&chain, certificate.der.data(), certificate.der.size()) == 0;
    std::string path;
    {
        std::lock_guard<std::mutex> lock(s_TrustStoreMutex);
        // Copied so the lock is not held while the file is read and the chain verified.
        path = s_TrustStorePath;
    }
    // A bundle of which some entries do not parse still serves with the others.
    if (readable && mbedtls_x509_crt_parse_file(&anchors, path.c_str()) >= 0)
    {
        uint32_t flags = 0;
        std::vector<SecCertificate> topDown;
        // The null name means no host name is compared, so the result speaks only for the chain.
        const int verified = mbedtls_x509_crt_verify(&chain, &anchors, nullptr, nullptr, &flags, &RecordVerifiedCertificate, &topDown);
        // A failed verification still reports its reasons in flags and the certificates it walked,
        // so both outcomes are used. Other errors keep kSecTrustResultOtherError.
        if (verified == 0 || verified == MBEDTLS_ERR_X509_CERT_VERIFY_FAILED)
        {
            result = flags == 0 ? kSecTrustResultUnspecified : kSecTrustResultRecoverableTrustFailure;
            // Reversed, since the callback recorded the leaf last.
            trust->evaluated.assign(topDown.rbegin(), topDown.rend());
        }
    }
    // When nothing was recorded, the getters give back the chain as supplied.
    if (trust->evaluated.empty())
        trust->evaluated = trust->chain;
    mbedtls_x509_crt_free(&anchors);
    mbedtls_x509_crt_free(&chain);
    return result;
}

size_t SecTrustGetCertificateCount(const SecTrust* trust)
{
    return trust->evaluated.size();
}

const SecCertificate* SecTrustGetCertificateAtIndex(const SecTrust* trust, size_t index)
{
    return index < trust->evaluated.size() ? &trust->evaluated[index] : nullptr;
}

void SecTrustRelease(SecTrust* trust)
{
    delete trust;
}

void SecSetTrustStorePath(const char* path)
{
    std::lock_guard<std::mutex> lock(s_TrustStoreMutex);
    // An evaluation that has already copied the path carries on with the old one.
    s_TrustStorePath = path != nullptr ? path : kSystemTrustStore;
}
