#pragma once
// The internal calls of the script class NuvroEngine.Networking.CertificateHandler.

#include "ScriptApi/Calls/ScriptCallTypes.h"

// X(method, parameters, signature, engine function)
#define NUVRO_CERTIFICATE_HANDLER_CALLS(X) \
    X(Release, "()", void(System::IntPtr), CertificateHandler_Release)

NUVRO_SCRIPT_CALLS(CertificateHandlerCalls, "NuvroEngine.Networking.CertificateHandler", NUVRO_CERTIFICATE_HANDLER_CALLS)
