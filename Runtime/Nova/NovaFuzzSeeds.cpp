#include "Runtime/Nova/NovaFuzzSeeds.h"

#include <filesystem>
#include <string>
#include <vector>

#include "Platform/TestSupport/FuzzSeedFolder.h"
#include "Runtime/Nova/ScriptFieldFuzzRecord.h"
#include "Runtime/Serialization/StreamTransfer.h"
#include "Runtime/Serialization/TransferFwd.h"

namespace
{
// The fields of a filled and of an empty script record as the field stream writer writes
// them; the checked read's seeds start with the byte that picks the byte order.
void WriteScriptFieldSeeds(const std::filesystem::path& root)
{
    using ScriptFieldFuzz::Record;
    ScriptFieldFuzz::StartDomain();
    const FuzzSeedFolder stream(root, "Runtime/Nova", "ScriptFieldStreamReadFuzz");
    const FuzzSeedFolder checked(root, "Runtime/Nova", "ScriptFieldCheckedReadFuzz");
    const std::pair<const char*, ScriptRuntime::Ref<Record>> records[] = {{"filled", ScriptFieldFuzz::MakeFilledRecord()},
                                                                         {"empty", ScriptRuntime::New<Record>()}};
    for (const auto& [name, record] : records)
        for (bool bigEndian : {false, true})
        {
            StreamWriteTransfer writer(bigEndian ? kSwapEndianess : 0);
            TransferScriptInstance(kScriptTransferStreamWrite, &writer, record.Get(), ScriptRuntime::ClassOf<Record>(), nullptr);
            const FuzzSeedBytes bytes(writer.GetData().begin(), writer.GetData().end());
            if (!bigEndian)
                stream.Add(name, bytes);
            FuzzSeedBytes prefixed(1, bigEndian ? 1 : 0);
            prefixed.insert(prefixed.end(), bytes.begin(), bytes.end());
            checked.Add(std::string(name) + (bigEndian ? "-big" : "-little"), prefixed);
        }
}
}  // namespace

void WriteNovaFuzzSeeds(const std::filesystem::path& root)
{
    WriteScriptFieldSeeds(root);
}
