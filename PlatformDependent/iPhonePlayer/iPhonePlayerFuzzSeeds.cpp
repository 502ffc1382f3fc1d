/*
 * Produces seed inputs for the crash report fuzz target by running the real crash writer, so the
 * seeds have the byte layout that the writer itself emits. Each seed goes to a scratch file in the
 * temporary folder, is closed, read back whole as bytes and added to the seed folder under its
 * name. The seeds must be made one after the other, because they share one scratch path.
 */
#include "PlatformDependent/iPhonePlayer/iPhonePlayerFuzzSeeds.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>
#include <fcntl.h>
#include <unistd.h>

#include "Modules/NuvroAnalytics/CrashReportingState.h"
#include "Platform/CrashKit/CrashKitReport.h"
#include "Platform/CrashKit/CrashWire.h"
#include "Platform/TestSupport/FuzzSeedFolder.h"
#include "PlatformDependent/iPhonePlayer/CrashReporter.h"
#include "Runtime/BaseClasses/BaseObject.h"

namespace
{
// Crash reports: the kit's header and time, then the fields the engine appends at crash
// time, written by the crash writer itself into a file and read back.
void WriteCrashReportSeeds(const std::filesystem::path& root)
{
    const FuzzSeedFolder seeds(root, "PlatformDependent/iPhonePlayer", "CrashReportFuzz");
    const std::filesystem::path scratch = std::filesystem::temp_directory_path() / "nuvro-crash-seed";
    auto written = [&](bool exception, int logCount) {
        // The path is fixed, so O_TRUNC is needed to drop bytes that an earlier run may have left
        // there.
        const int file = open(scratch.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        {
            // The inner block ends the writer's life before the descriptor it writes to is closed.
            CrashWireWriter writer(file);
            writer.Bytes(kCrashKitMagic, sizeof(kCrashKitMagic));
            writer.Byte(kCrashKitFormat);
            writer.VarintField(0x08, 1700000000);
            if (exception)
                CrashReporter::WriteManagedExceptionField(writer, "NullReferenceException", "Object reference not set", "Game.Battle.Update ()");
            CrashReportingState state(4);
            // Six messages get the times 100 to 105 in a state made with 4, and the last argument
            // alternates between 3 and -1: message 1 gets 101, 1 and -1.
            for (int i = 0; i < logCount; ++i)
                state.AddLogMessage(CrashLogEntry(("message " + std::to_string(i)).c_str(), uint64_t(100 + i), uint32_t(i), int16_t(i % 2 == 0 ? 3 : -1)));
            state.SetUserMetadata(core::string("district"), core::string("harbour"));
            CrashReporter::WriteLogAndMetadataFields(writer, state);
        }
        close(file);
        std::ifstream in(scratch, std::ios::binary);
        // The parentheses around the first iterator keep this line from being parsed as a function
        // declaration.
        const FuzzSeedBytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::filesystem::remove(scratch);
        return bytes;
    };
    seeds.Add("metadata-only", written(false, 0));
    seeds.Add("exception-and-wrapped-log", written(true, 6));
}
}  // namespace

void WriteiPhonePlayerFuzzSeeds(const std::filesystem::path& root)
{
    WriteCrashReportSeeds(root);
}
