// Feeds arbitrary bytes to the TLS layer's readers of outside data: as PEM text to the
// certificate and key readers, and as DER to the same. Every certificate that parses is
// walked and exported again, and the list is verified for an address host, which reads
// the leaf's alternative names.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "Runtime/Networking/TLS/TlsInterface.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const char* text = reinterpret_cast<const char*>(data);
    TlsErrorState state = TlsCreateErrorState();
    TlsCertificateList list = TlsCreateCertificateList(&state);
    const size_t appended = TlsAppendCertificatesPem(list, text, size, &state);
    TlsErrorState der = TlsCreateErrorState();
    TlsAppendCertificateDer(list, data, size, &der);
    for (size_t i = 0; i <= appended + 1; ++i)
    {
        TlsErrorState walk = TlsCreateErrorState();
        TlsCertificate certificate = TlsGetCertificateAt(list, i, &walk);
        if (certificate == kTlsInvalidCertificate)
            continue;
        std::vector<uint8_t> bytes(TlsExportCertificateDer(certificate, nullptr, 0, &walk));
        TlsExportCertificateDer(certificate, bytes.data(), bytes.size(), &walk);
    }
    TlsErrorState verify = TlsCreateErrorState();
    TlsVerifyWithTrustAnchors(list, list, "127.0.0.1", 9, nullptr, nullptr, &verify);
    TlsFreeCertificateList(list);

    TlsErrorState keyState = TlsCreateErrorState();
    TlsFreeKey(TlsParseKeyPem(text, size, nullptr, 0, &keyState));
    keyState = TlsCreateErrorState();
    TlsFreeKey(TlsParseKeyDer(data, size, "pass", 4, &keyState));
    return 0;
}
