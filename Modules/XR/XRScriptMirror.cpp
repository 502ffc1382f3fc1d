/*
 * Keeps the one process-wide mirror pointer, which it never deletes.
 */
#include "Modules/XR/XRScriptMirror.h"

namespace
{
XRScriptMirror* s_Mirror = nullptr;
}

void SetXRScriptMirror(XRScriptMirror* mirror)
{
    s_Mirror = mirror;
}

XRScriptMirror* GetXRScriptMirror()
{
    return s_Mirror;
}
