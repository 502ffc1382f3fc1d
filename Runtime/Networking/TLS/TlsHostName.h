#pragma once
// The host a certificate must name. A host that is an IPv4 or IPv6 address literal is
// matched against the address entries of the certificate's subject alternative names,
// byte for byte; any other host is a DNS name, which the TLS library compares with the
// DNS entries (or, without any, the common name).

#include <cstdint>
#include <string>
#include <vector>

#include <mbedtls/x509_crt.h>

// The address's bytes (4 or 16) when the host is an address literal (an IPv6 one with
// or without its brackets); false for a DNS name.
bool ParseTlsAddressLiteral(const std::string& host, std::vector<uint8_t>& address);

// True when one of the certificate's subject alternative names is an IP address entry
// with exactly these bytes.
bool TlsCertificateNamesAddress(const mbedtls_x509_crt& certificate, const std::vector<uint8_t>& address);
