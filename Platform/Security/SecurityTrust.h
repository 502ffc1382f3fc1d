#pragma once
// The platform's certificate trust evaluation as the TLS layer calls it: certificates
// from DER bytes, a trust object over a chain with the basic X.509 policy, its
// evaluation, and the chain that the evaluation used (leaf first, anchor last).

#include <cstddef>
#include <cstdint>

enum SecTrustResultType : int32_t
{
    kSecTrustResultInvalid = 0,
    kSecTrustResultProceed = 1,
    kSecTrustResultDeny = 3,
    kSecTrustResultUnspecified = 4,
    kSecTrustResultRecoverableTrustFailure = 5,
    kSecTrustResultFatalTrustFailure = 6,
    kSecTrustResultOtherError = 7,
};

struct SecCertificate;
struct SecTrust;

// Null when the bytes are no certificate.
SecCertificate* SecCertificateCreateWithData(const uint8_t* der, size_t length);
const uint8_t* SecCertificateGetData(const SecCertificate* certificate, size_t* length);
void SecCertificateRelease(SecCertificate* certificate);

// The trust object keeps copies of the certificates (leaf first).
SecTrust* SecTrustCreateWithCertificates(const SecCertificate* const* certificates, size_t count);
SecTrustResultType SecTrustEvaluate(SecTrust* trust);
// After evaluation: the chain it built, leaf first and anchor last.
size_t SecTrustGetCertificateCount(const SecTrust* trust);
const SecCertificate* SecTrustGetCertificateAtIndex(const SecTrust* trust, size_t index);
void SecTrustRelease(SecTrust* trust);

// The bundle of trusted certificates (PEM); null goes back to the system's.
void SecSetTrustStorePath(const char* path);
