#pragma once
// The internal calls that the web request module's script classes make: thin adapters
// onto requests, download and upload handlers and the result and status texts. Each
// call on an object takes its native pointer ("_nuvro_self"); a null one raises the
// script's ArgumentNullException.

// Registers the calls now, and has redirects resolved by the module's script helper
// (NuvroEngineInternal.WebRequestUtils.RedirectTo); the registrar does it when the script
// runtime starts.
void RegisterNuvroWebRequestInternalCalls();
