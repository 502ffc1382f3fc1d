#pragma once
// The transfer kinds of script fields and the registration of their handler tables.
// A kind names one transfer visitor; each kind gets one table of per-type handlers,
// registered at every script-domain start by the script manager (through the registrar
// this library installs) before the modules add the kinds of their own.

enum ScriptTransferKind
{
    kScriptTransferStreamRead = 1,
    kScriptTransferStreamWrite = 3,
    kScriptTransferCheckedRead = 5,
    kScriptTransferTypeTree = 6,
    kScriptTransferRemap = 7,
    kScriptTransferJsonWrite = 8,
    kScriptTransferJsonRead = 9,
};

// Builds and registers the built-in kinds' tables (stream read, stream write, type tree,
// reference remap, checked read),
// replacing those of an earlier domain start.
void RegisterScriptTransferHandlers();
