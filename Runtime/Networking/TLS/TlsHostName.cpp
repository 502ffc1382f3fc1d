#include "Runtime/Networking/TLS/TlsHostName.h"

#include <arpa/inet.h>
#include <mbedtls/asn1.h>
#include <mbedtls/oid.h>

#include <cstring>

bool ParseTlsAddressLiteral(const std::string& host, std::vector<uint8_t>& address)
{
    address.clear();
    // A name with a zero byte in it would read as its part before the zero.
    if (host.find('\0') != std::string::npos)
        return false;
    uint8_t bytes[16];
    if (inet_pton(AF_INET, host.c_str(), bytes) == 1)
    {
        address.assign(bytes, bytes + 4);
        return true;
    }
    const bool bracketed = host.size() >= 2 && host.front() == '[' && host.back() == ']';
    const std::string inner = bracketed ? host.substr(1, host.size() - 2) : host;
    if (inet_pton(AF_INET6, inner.c_str(), bytes) == 1)
    {
        address.assign(bytes, bytes + 16);
        return true;
    }
    return false;
}

namespace
{
// The general names of a subject alternative name extension's value:
// SEQUENCE OF GeneralName, each a context-specific tag (7: an IP address's bytes).
bool GeneralNamesHoldAddress(unsigned char* at, const unsigned char* end, const std::vector<uint8_t>& address)
{
    size_t length = 0;
    if (mbedtls_asn1_get_tag(&at, end, &length, MBEDTLS_ASN1_CONSTRUCTED | MBEDTLS_ASN1_SEQUENCE) != 0)
        return false;
    const unsigned char* namesEnd = at + length;
    while (at < namesEnd)
    {
        const unsigned char tag = *at++;
        if (mbedtls_asn1_get_len(&at, namesEnd, &length) != 0)
            return false;
        if (tag == (MBEDTLS_ASN1_CONTEXT_SPECIFIC | 7) && length == address.size() && std::memcmp(at, address.data(), length) == 0)
            return true;
        at += length;
    }
    return false;
}
} // namespace

bool TlsCertificateNamesAddress(const mbedtls_x509_crt& certificate, const std::vector<uint8_t>& address)
{
    // The library keeps the extensions' bytes (SEQUENCE OF Extension) but lists only the
    // DNS entries of the alternative names, so the extension is read here.
    if (address.empty() || certificate.v3_ext.p == nullptr)
        return false;
    unsigned char* at = certificate.v3_ext.p;
    const unsigned char* end = at + certificate.v3_ext.len;
    size_t length = 0;
    if (mbedtls_asn1_get_tag(&at, end, &length, MBEDTLS_ASN1_CONSTRUCTED | MBEDTLS_ASN1_SEQUENCE) != 0)
        return false;
    end = at + length;
    // Extension ::= SEQUENCE { extnID OBJECT IDENTIFIER, critical BOOLEAN DEFAULT FALSE,
    // extnValue OCTET STRING }
    while (at < end)
    {
        if (mbedtls_asn1_get_tag(&at, end, &length, MBEDTLS_ASN1_CONSTRUCTED | MBEDTLS_ASN1_SEQUENCE) != 0)
            return false;
        const unsigned char* extensionEnd = at + length;
        mbedtls_asn1_buf identifier;
        if (mbedtls_asn1_get_tag(&at, extensionEnd, &identifier.len, MBEDTLS_ASN1_OID) != 0)
            return false;
        identifier.p = at;
        at += identifier.len;
        int critical = 0;
        const int flag = mbedtls_asn1_get_bool(&at, extensionEnd, &critical);
        if (flag != 0 && flag != MBEDTLS_ERR_ASN1_UNEXPECTED_TAG)
            return false;
        if (mbedtls_asn1_get_tag(&at, extensionEnd, &length, MBEDTLS_ASN1_OCTET_STRING) != 0)
            return false;
        if (MBEDTLS_OID_CMP(MBEDTLS_OID_SUBJECT_ALT_NAME, &identifier) == 0)
            return GeneralNamesHoldAddress(at, at + length, address);
        at = const_cast<unsigned char*>(extensionEnd);
    }
    return false;
}
