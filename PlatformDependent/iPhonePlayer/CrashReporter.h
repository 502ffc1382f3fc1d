#pragma once
// The engine's glue around the crash-capture kit. At crash time it appends the last
// fatal script exception, the recent log messages and the user metadata to the kit's
// live report; at the next start the pending report is saved into the reports folder,
// read into a crash report record for the uploader and deleted; scripts list the saved
// reports and read each as text. Console lines begin "CrashReporter: ".
//
// Appended fields (top level, after the kit's own), each a one-byte tag, a varint length
// of the nested fields and the nested fields:
//   0x52 managed exception, at most once: 0x0A type, 0x12 message, 0x1A stack trace
//   0x5A log message, oldest first: 0x0A message, 0x10 timestamp, 0x18 frame count,
//        0x20 type (the signed 16-bit type widened to 32 bits)
//   0x62 user metadata, in key order: 0x0A key, 0x12 value
// Strings are their bytes up to the first zero byte, after a varint length.

#include <cstdint>
#include <memory>

#include "Runtime/Utilities/CoreString.h"
#include "Runtime/Utilities/dynamic_array.h"

class CrashReportingState;
class CrashWireWriter;
struct CrashReportRecord;

namespace CrashReporter
{
// Caches/"CrashReports".
core::string ReportsDirectory();
// Caches/<kit folder>/<bundle identifier with "/" as "_">/"live_report.tovrek".
core::string LiveReportPath();

// Registers OnCrash with the kit (first call only; later calls log "Crash callback
// already added!").
void InstallCrashCallback();
// The start-up steps: the callback, the reports folder, a pending report of the kit
// saved as "crash-<seconds>.tovrek" and "crash-pending.tovrek" (then purged from the
// kit), and the kit enabled. False when the kit could not be enabled.
bool StartCrashReporting();
bool SavePendingReport();

// The entries of the reports folder, sorted; empty without the folder.
dynamic_array<core::string> ListReports();
// The report's text in the crash-log layout and its time (seconds since 1970, 0 without
// one). Only names that the reports folder lists are read: no "/", "." or "..". False
// (the time unwritten) for any other name or a report that cannot be read or parsed,
// with "CrashReporter: failed to init crash report\n".
bool GetReportText(const core::string& name, core::string& text, int64_t& seconds);

// The pending report as a new record for the uploader, who owns it; null when there is
// none or it cannot be read. The file stays until DeletePendingReport, which the uploader
// calls once the report was delivered.
std::unique_ptr<CrashReportRecord> ReadPendingReport();
void DeletePendingReport();
// ReadPendingReport, then the file deleted when a record was read.
std::unique_ptr<CrashReportRecord> LoadPendingReport();
// Fills a record from report bytes; false with the parser's reason.
bool FillRecordFromReport(const uint8_t* data, size_t size, CrashReportRecord& record, core::string& error);

// Main thread, just before the process stops for an unhandled script exception.
void SetManagedException(const char* type, const char* message, const char* stackTrace);
// The kit's crash-time callback: appends to the live report. Allocates nothing and
// takes no lock.
void OnCrash();
// The appended fields for the state (what OnCrash writes after the exception).
void WriteLogAndMetadataFields(CrashWireWriter& writer, const CrashReportingState& state);
void WriteManagedExceptionField(CrashWireWriter& writer, const char* type, const char* message, const char* stackTrace);

// Forgets the registration and the exception (tests).
void ResetForTests();
}

// ASCII A-Z to a-z in place; other bytes stay.
void ToLowerAsciiInPlace(core::string& text);
