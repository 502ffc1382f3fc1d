// The save system beside its anchors, in one run:
//   a large save (200 figures and 100 missions in the player record, kept as Base64 text
//   inside the save with 500 ints) encoded, decoded and its player record decoded
//       vs a bare length-prefixed write and read of the same values
//   SaveAll of that save (the player preferences, the main file read for the backup and
//   written through a temporary file)
//       vs WriteSaveFile of the save's bytes alone
// The saves go to a temporary folder under the script loop's test fixture, started once
// by hand. After the usual table, a summary prints each pair's times and their ratio.

#include <benchmark/benchmark.h>

#include "Tools/Benchmarks/Common/PairReporter.h"

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

#include "Game/Core/Services/SaveFile.h"
#include "Game/Figures/PlayerSaveRecord.h"
#include "Game/Figures/SaveClasses.h"
#include "Game/Figures/SaveSystem.h"
#include "Platform/ScriptRuntime/InternalCalls.h"
#include "Platform/ScriptRuntime/ScriptBase64.h"
#include "PlatformBindings/Core/CoreBindings.h"
#include "Runtime/ScriptBindings/ScriptLoopTestFixture.h"

namespace SaveBench
{
using ScriptRuntime::Ref;

constexpr int kFigures = 200;
constexpr int kMissions = 100;
constexpr int kInts = 500;

// Start fills this before the path call is registered. BM_WriteSaveFile builds its path from it,
// and Stop deletes the folder it names.
std::string s_PersistentRoot;
// Stands in for the engine's persistent data path once Start has registered it, so a path the save
// system builds from that property lands in the temporary folder.
Ref<System::String> ReadBenchPersistentPath()
{
    return System::String::New(s_PersistentRoot);
}

// Each value follows from the index, so runs are repeatable and Start can rebuild the same figures
// and missions for the bare side. Figure 45, for example, gets definition 5, level 6, 315 xp and
// abilities 45 and 46. A formula changed here must change in Start too, or the pair compares
// different data.
Ref<Game::Figures::PlayerSaveRecord> LargeRecord()
{
    Ref<Game::Figures::PlayerSaveRecord> record = ScriptRuntime::New<Game::Figures::PlayerSaveRecord>();
    record->Name = System::String::New("Benchmark player");
    for (int i = 0; i < kFigures; ++i)
    {
        Ref<Game::Figures::FigureSaveData> figure = ScriptRuntime::New<Game::Figures::FigureSaveData>();
        figure->Uid = i;
        figure->DefinitionId = i % 40;
        figure->Level = 1 + i % 10;
        figure->Xp = i * 7;
        figure->AbilityIds->Add(i);
        figure->AbilityIds->Add(i + 1);
        record->Figures->Add(figure);
        // The first six figures form the team; the serial equals the Uid set above.
        if (i < 6)
            record->TeamSerials->Add(i);
    }
    for (int i = 0; i < kMissions; ++i)
    {
        Ref<Game::Missions::MissionEntry> mission = ScriptRuntime::New<Game::Missions::MissionEntry>(i);
        mission->Progress = i % 5;
        // Three slots, matching the {0, 0, 0} that Start gives each BareMission.
        mission->TypeZeroProgress = ScriptRuntime::NewArray<int32_t>(3);
        record->ActiveMissions->Add(mission);
    }
    record->Coins = 1234;
    return record;
}

// The same values written bare: each int as four bytes, each text as its length and bytes.
struct BareWriter
{
    // memcpy keeps the host's byte order, which suffices because BareReader runs in the same
    // process.
    void Int(int32_t value)
    {
        uint8_t bytes[4];
        std::memcpy(bytes, &value, 4);
        out.insert(out.end(), bytes, bytes + 4);
    }
    // The prefix counts bytes: "counter7" becomes the number 8 and eight characters, 12 bytes in
    // all.
    void Text(const std::string& text)
    {
        Int(static_cast<int32_t>(text.size()));
        out.insert(out.end(), text.begin(), text.end());
    }
    std::vector<uint8_t> out;
};

// The format has no tags or field names, so reads must follow the writes in exactly the same
// order. The reader refers to the writer's buffer without copying it, so the writer must outlive
// it.
struct BareReader
{
    // With fewer than four bytes left the result is 0, yet the position still moves on by four.
    int32_t Int()
    {
        int32_t value = 0;
        if (at + 4 <= in.size())
            std::memcpy(&value, in.data() + at, 4);
        at += 4;
        return value;
    }
    std::string Text()
    {
        const int32_t size = Int();
        // A negative size, or one that runs past the end, yields an empty text and leaves the
        // position just behind the prefix.
        const size_t length = size > 0 && at + size_t(size) <= in.size() ? size_t(size) : 0;
        std::string text(reinterpret_cast<const char*>(in.data() + at), length);
        at += length;
        return text;
    }
    const std::vector<uint8_t>& in;
    size_t at = 0;
};

// Start fills this by position, as {uid, definition, level, xp, {abilities}}. Reordering the
// fields would still compile but would put values in the wrong places.
struct BareFigure
{
    int32_t uid, definition, level, xp;
    std::vector<int32_t> abilities;
};
struct BareMission
{
    int32_t id, progress;
    std::vector<int32_t> slots;
};

// Borrows the test fixture's setup outside a test runner: main calls Start and Stop, which call
// SetUp and TearDown themselves. The empty TestBody is there to make the class concrete.
class SaveBenchFixture : public ScriptLoopTest
{
public:
    void TestBody() override {}
    // The order matters: SetUp comes before any script object is made, and the folder and path
    // call are in place before the save system is used.
    void Start()
    {
        SetUp();
        RegisterCoreBindingsInternalCalls();
        // The process id keeps two runs at the same time out of each other's folder.
        s_PersistentRoot = (std::filesystem::temp_directory_path() / ("nuvro-save-bench-" + std::to_string(getpid()))).string();
        std::filesystem::create_directories(s_PersistentRoot);
        ScriptRuntime::AddInternalCall("NuvroEngine.Application::get_persistentDataPath()", &ReadBenchPersistentPath);
        Game::Figures::SaveSystem::ResetStatics();
        record = LargeRecord();
        for (int i = 0; i < kInts; ++i)
            Game::Figures::SaveSystem::SetInt("counter" + std::to_string(i), i);
        Game::Figures::SaveSystem::StorePlayerRecord(record.Get(), false);
        Game::Figures::SaveSystem::Save(false);
        // Taken after the ints and the record are stored, so BM_WriteSaveFile writes a save that
        // holds both.
        saveBytes = Game::Figures::EncodeSaveObject(Game::Figures::SaveSystem::get_Data().Get(), nullptr);
        for (int i = 0; i < kFigures; ++i)
            figures.push_back({i, i % 40, 1 + i % 10, i * 7, {i, i + 1}});
        for (int i = 0; i < kMissions; ++i)
            missions.push_back({i, i % 5, {0, 0, 0}});
        for (int i = 0; i < kInts; ++i)
            ints.emplace_back("counter" + std::to_string(i), i);
    }
    // Drops the script reference and the save system's statics while the script runtime is still
    // up, and deletes the folder last. The error_code overload reports a failed delete without
    // throwing, and the result is ignored.
    void Stop()
    {
        record = nullptr;
        Game::Figures::SaveSystem::ResetStatics();
        TearDown();
        std::error_code ignored;
        std::filesystem::remove_all(s_PersistentRoot, ignored);
    }

    Ref<Game::Figures::PlayerSaveRecord> record;
    std::vector<uint8_t> saveBytes;
    std::vector<BareFigure> figures;
    std::vector<BareMission> missions;
    std::vector<std::pair<std::string, int32_t>> ints;
};
// Lets the plain benchmark functions reach the fixture, which lives on main's stack. It is set
// after Start and cleared before Stop.
SaveBenchFixture* s_Bench = nullptr;

// One pass is a full round trip: record to bytes, bytes to Base64 text, text into the live save,
// save to bytes, then back to a save and its record. The Base64 step adds a third to the record's
// size, four characters for every three bytes.
void BM_EncodeDecodeSave(benchmark::State& state)
{
    for (auto _ : state)
    {
        Ref<Game::Core::SaveData> save = Game::Figures::SaveSystem::get_Data();
        const std::vector<uint8_t> recordBytes = Game::Figures::EncodeSaveObject(s_Bench->record.Get(), nullptr);
        save->SetObject(System::String::New(Game::Figures::SaveSystem::kPlayerRecordKey),
                        Ref<ScriptRuntime::Object>(System::String::New(ScriptRuntime::EncodeBase64(recordBytes)).Get()));
        const std::vector<uint8_t> bytes = Game::Figures::EncodeSaveObject(save.Get(), nullptr);
        Ref<ScriptRuntime::Object> read = Game::Figures::DecodeSaveObject(bytes, nullptr);
        // The cast is unchecked; it relies on the bytes having been encoded from a SaveData just
        // above.
        Ref<Game::Figures::PlayerSaveRecord> back = Game::Figures::SaveSystem::DecodePlayerRecord(static_cast<Game::Core::SaveData*>(read.Get()));
        benchmark::DoNotOptimize(back.Get());
    }
}

// The writer starts empty in each pass, so the growth of its buffer is part of the time. A figure
// takes 28 bytes, a mission 24 and an int its key plus 8, which with the three counts makes 16902
// bytes.
void BM_BareLengthPrefixed(benchmark::State& state)
{
    for (auto _ : state)
    {
        BareWriter writer;
        writer.Int(kFigures);
        for (const BareFigure& figure : s_Bench->figures)
        {
            writer.Int(figure.uid);
            writer.Int(figure.definition);
            writer.Int(figure.level);
            writer.Int(figure.xp);
            writer.Int(static_cast<int32_t>(figure.abilities.size()));
            for (int32_t ability : figure.abilities)
                writer.Int(ability);
        }
        writer.Int(kMissions);
        for (const BareMission& mission : s_Bench->missions)
        {
            writer.Int(mission.id);
            writer.Int(mission.progress);
            writer.Int(static_cast<int32_t>(mission.slots.size()));
            for (int32_t slot : mission.slots)
                writer.Int(slot);
        }
        writer.Int(kInts);
        for (const auto& [key, value] : s_Bench->ints)
        {
            writer.Text(key);
            writer.Int(value);
        }
        BareReader reader{writer.out};
        // Each count is read before its elements, so the vector gets its final size at once and is
        // filled in place.
        std::vector<BareFigure> figures(size_t(reader.Int()));
        for (BareFigure& figure : figures)
        {
            figure.uid = reader.Int();
            figure.definition = reader.Int();
            figure.level = reader.Int();
            figure.xp = reader.Int();
            figure.abilities.resize(size_t(reader.Int()));
            for (int32_t& ability : figure.abilities)
                ability = reader.Int();
        }
        std::vector<BareMission> missions(size_t(reader.Int()));
        for (BareMission& mission : missions)
        {
            mission.id = reader.Int();
            mission.progress = reader.Int();
            mission.slots.resize(size_t(reader.Int()));
            for (int32_t& slot : mission.slots)
                slot = reader.Int();
        }
        std::vector<std::pair<std::string, int32_t>> ints(size_t(reader.Int()));
        for (auto& [key, value] : ints)
        {
            key = reader.Text();
            value = reader.Int();
        }
        benchmark::DoNotOptimize(figures.data());
        benchmark::DoNotOptimize(ints.data());
    }
}

void BM_SaveAll(benchmark::State& state)
{
    for (auto _ : state)
        Game::Figures::SaveSystem::SaveAll();
}

void BM_WriteSaveFile(benchmark::State& state)
{
    // Built outside the loop so that joining the path is not timed. The file lies in the same
    // temporary folder the save system is pointed at.
    const std::string path = s_PersistentRoot + "/bare.dat";
    for (auto _ : state)
        benchmark::DoNotOptimize(Game::Core::WriteSaveFile(path, s_Bench->saveBytes));
}
} // namespace SaveBench

int main(int argc, char** argv)
{
    using namespace SaveBench;
    SaveBenchFixture fixture;
    fixture.Start();
    s_Bench = &fixture;
    // The names must match those passed to PrintPair below.
    RegisterAlternatingRounds({{"BM_EncodeDecodeSave", &BM_EncodeDecodeSave}, {"BM_BareLengthPrefixed", &BM_BareLengthPrefixed}});
    RegisterAlternatingRounds({{"BM_SaveAll", &BM_SaveAll}, {"BM_WriteSaveFile", &BM_WriteSaveFile}});
    const int status = RunBenchmarks(argc, argv, [](const PairReporter& reporter) {
        PairReporter::PrintPairHeading();
        reporter.PrintPair("BM_EncodeDecodeSave", "BM_BareLengthPrefixed");
        reporter.PrintPair("BM_SaveAll", "BM_WriteSaveFile");
    });
    s_Bench = nullptr;
    fixture.Stop();
    return status;
}
