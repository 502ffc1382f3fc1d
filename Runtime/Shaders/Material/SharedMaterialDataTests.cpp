/*
 * Checks the reference-counted records that hold a material's data while draws use them. A
 * material writes in place as long as it is the sole holder and moves to a copy once a draw holds
 * the record too, so a held record keeps its values. Other cases work on bare records: which
 * thread destroys them, their tag lists, and the pool that takes back released copies. That pool
 * is shared by all tests, so those that count its records empty it first and afterwards. The last
 * case runs draws on worker threads against a writing main thread.
 */
#include "Runtime/Shaders/SharedMaterialData.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <utility>
#include <thread>
#include <vector>

#include "Runtime/Shaders/Material/MaterialTestSupport.h"

namespace
{
typedef material_test::MaterialTest SharedMaterialDataTest;

// Returns -1 for a missing property. The values stored by these tests are zero or above, so a lost
// property cannot pass for a right value.
float SheetFloat(const SharedMaterialData& data, int32_t name)
{
    const int index = data.properties.FindPropertyIndex(name, kShaderPropFloat);
    return index >= 0 ? *data.properties.GetValueFloats(index) : -1.0f;
}

TEST_F(SharedMaterialDataTest, AHeldRecordKeepsItsValueWhileTheMaterialMovesToACopy)
{
    Material* material = Material::CreateMaterial(MakeShader("Test/Held", {{"_Glossiness", material_test::kFloat, 0.5f}}), 0);
    material->SetFloat(ID("_Glossiness"), 0.25f);
    SharedMaterialData* held = material->AcquireSharedData();
    // One reference belongs to the material and one to this test, which stands in for a draw.
    EXPECT_EQ(2, held->GetRefCount());

    // The record has a second holder, so the write goes to a copy: the old record stays at 0.25
    // and the material's new one gets 0.75.
    material->SetFloat(ID("_Glossiness"), 0.75f);
    ASSERT_NE(held, material->PeekSharedData());
    EXPECT_EQ(1, held->GetRefCount()) << "the material let go of the old record";
    EXPECT_EQ(0.25f, SheetFloat(*held, ID("_Glossiness")));
    EXPECT_EQ(0.75f, SheetFloat(*material->PeekSharedData(), ID("_Glossiness")));
    // The copy needed no rebuild: it is built and keeps the owner.
    EXPECT_TRUE(material->PeekSharedData()->ArePropertiesBuilt());
    EXPECT_EQ(material->GetInstanceID(), material->PeekSharedData()->ownerMaterial);
    held->Release();

    // Nothing holds the record now: the next write changes it in place.
    const SharedMaterialData* current = material->PeekSharedData();
    // The copy has the material as its sole holder, so the pointer must stay the same across this
    // write.
    material->SetFloat(ID("_Glossiness"), 1.0f);
    EXPECT_EQ(current, material->PeekSharedData());
}

TEST_F(SharedMaterialDataTest, ADestroyedMaterialsRecordLivesOnWithItsDrawButIsNoLongerBuilt)
{
    Material* material = Material::CreateMaterial(MakeShader("Test/Gone", {{"_Glossiness", material_test::kFloat, 0.5f}}), 0);
    SharedMaterialData* held = material->AcquireSharedData();
    Object::DestroyPersistentAware(material);
    // The material gave up its reference when destroyed, which leaves the one held here. The
    // values can still be read, but the record no longer counts as built.
    EXPECT_EQ(1, held->GetRefCount());
    EXPECT_FALSE(held->ArePropertiesBuilt());
    EXPECT_EQ(0.5f, SheetFloat(*held, ID("_Glossiness")));
    held->Release();
}

// Where the probe records were destroyed; written by the releasing thread, read after it joined.
std::thread::id s_ProbeDestroyedOn;
// Given to the record as its destroy function, so it runs on the thread that drops the last
// reference and notes which one that was. It has to delete the record itself.
void DestroyProbe(SharedMaterialData* record)
{
    s_ProbeDestroyedOn = std::this_thread::get_id();
    delete record;
}

TEST(SharedMaterialDataRecord, TheLastReleaseDestroysOnItsOwnThread)
{
    std::thread::id& destroyedOn = s_ProbeDestroyedOn;
    destroyedOn = std::thread::id();
    SharedMaterialData* record = new SharedMaterialData(kMemMaterial, &DestroyProbe);
    // A new record starts with one reference, so this makes two: one for the worker and one for
    // the main thread.
    record->AddRef();
    std::thread::id worker;
    std::thread thread([&] {
        worker = std::this_thread::get_id();
        record->Release();
    });
    // Joining orders the worker's writes before the reads below, which is what lets plain thread
    // IDs be shared without a lock.
    thread.join();
    // A default thread ID stands for no thread, so equality means that the destroy function has
    // not run.
    EXPECT_EQ(std::thread::id(), destroyedOn) << "the main thread still holds it";
    record->Release();
    EXPECT_EQ(std::this_thread::get_id(), destroyedOn);

    destroyedOn = std::thread::id();
    record = new SharedMaterialData(kMemMaterial, &DestroyProbe);
    record->AddRef();
    // Drops the count from two back to one on the main thread, so the worker's release is now the
    // last and destruction must happen there.
    record->Release();
    std::thread last([&] {
        worker = std::this_thread::get_id();
        record->Release();
    });
    last.join();
    EXPECT_EQ(worker, destroyedOn);
}

TEST(SharedMaterialDataRecord, TagOverridesHoldOnePairPerTagAndZeroRemoves)
{
    SharedMaterialData record;
    // The steps build on one another: a second value for tag 30 replaces the first, tag 20 goes in
    // front of 30 because the list is ordered by tag, 0 removes a pair, and -3 for the new tag 40
    // adds nothing.
    const struct
    {
        int32_t tag;
        int32_t value;
        std::vector<SharedMaterialData::TagOverride> after;
    } steps[] = {
        {30, 5, {{30, 5}}},
        {30, 6, {{30, 6}}},
        {20, 1, {{20, 1}, {30, 6}}},
        {30, 0, {{20, 1}}},
        {40, -3, {{20, 1}}},
        {20, 0, {}},
    };
    for (const auto& step : steps)
    {
        record.SetTagOverride(step.tag, step.value);
        const std::vector<SharedMaterialData::TagOverride> now(record.tagOverrides.begin(), record.tagOverrides.end());
        EXPECT_EQ(step.after, now) << step.tag << " " << step.value;
    }
    // A tag without a pair reads as 0, the same value that removes one.
    EXPECT_EQ(0, record.GetTagOverride(20));
}

TEST(SharedMaterialDataRecord, ACopyKeepsEverythingButTheCount)
{
    SharedMaterialData record;
    record.SetReady(true);
    record.SetFlag(SharedMaterialData::kInstancingEnabled, true);
    record.properties.SetFloat(7, 2.0f);
    record.keywords.Enable(40);
    record.stateKey = 9;
    record.shadowCasterKey = 10;
    record.ownerMaterial = -8;
    record.disabledPasses.push_back(33);
    record.SetTagOverride(30, 31);
    // Raises the source to two references, so a copy that took the count along would show 2 and
    // not 1.
    record.AddRef();
    SharedMaterialData copy(record);
    EXPECT_EQ(1, copy.GetRefCount());
    EXPECT_TRUE(copy.ArePropertiesBuilt());
    EXPECT_EQ(record.flags, copy.flags);
    EXPECT_EQ(2.0f, SheetFloat(copy, 7));
    EXPECT_EQ(record.keywords, copy.keywords);
    EXPECT_EQ(9u, copy.stateKey);
    EXPECT_EQ(10u, copy.shadowCasterKey);
    EXPECT_EQ(-8, copy.ownerMaterial);
    ASSERT_EQ(1u, copy.disabledPasses.size());
    EXPECT_EQ(31, copy.GetTagOverride(30));
    // Matches the AddRef above and brings the record on the stack back to its first reference.
    record.Release();
}

// A record filled with values that differ from a default record's in every field.
void FillRecord(SharedMaterialData& record, float value, int passes, int tags)
{
    // The arguments drive several fields at once. With 4 passes and 3 tags the keyword is 44, both
    // keys are 13, the owner is -12, the disabled passes are 33 to 36 and tags 30 to 32 hold 31 to
    // 33.
    record.SetReady(true);
    // Set for an odd number of passes, so going from 1 pass to 4 also checks that a reused record
    // loses the flag.
    record.SetFlag(SharedMaterialData::kInstancingEnabled, passes % 2 == 1);
    record.properties.SetFloat(7, value);
    record.keywords.Enable(40 + passes);
    record.stateKey = uint32_t(9 + passes);
    record.shadowCasterKey = uint32_t(10 + tags);
    record.ownerMaterial = -8 - passes;
    for (int i = 0; i < passes; ++i)
        record.disabledPasses.push_back(33 + i);
    for (int i = 0; i < tags; ++i)
        record.SetTagOverride(30 + i, 31 + i);
}

// Compares what FillRecord sets but not the reference count, which differs by design. The property
// count is there to catch a property left over from an earlier use of the record.
void ExpectSameContents(const SharedMaterialData& expected, const SharedMaterialData& actual, const char* step)
{
    EXPECT_EQ(expected.flags, actual.flags) << step;
    EXPECT_EQ(SheetFloat(expected, 7), SheetFloat(actual, 7)) << step;
    EXPECT_EQ(expected.properties.GetPropertyCount(), actual.properties.GetPropertyCount()) << step;
    EXPECT_EQ(expected.keywords, actual.keywords) << step;
    EXPECT_EQ(expected.stateKey, actual.stateKey) << step;
    EXPECT_EQ(expected.shadowCasterKey, actual.shadowCasterKey) << step;
    EXPECT_EQ(expected.ownerMaterial, actual.ownerMaterial) << step;
    // The lists are copied into vectors so that length, order and values are compared in one go.
    EXPECT_EQ(std::vector<int32_t>(expected.disabledPasses.begin(), expected.disabledPasses.end()),
              std::vector<int32_t>(actual.disabledPasses.begin(), actual.disabledPasses.end()))
        << step;
    EXPECT_EQ(std::vector<SharedMaterialData::TagOverride>(expected.tagOverrides.begin(), expected.tagOverrides.end()),
              std::vector<SharedMaterialData::TagOverride>(actual.tagOverrides.begin(), actual.tagOverrides.end()))
        << step;
}

// A released copy is reused by the next copy, which must take every value of its new
// source and none of its old one: longer and shorter lists, other keys and keywords.
TEST(SharedMaterialDataRecord, AReusedCopyTakesEveryValueOfItsNewSource)
{
    // Other tests may have left records in the shared pool, and one of those could be handed out
    // in place of the record followed here.
    SharedMaterialData::FreePooledRecords();
    // Each step differs from the one before in length: the disabled passes go 1, 4, 0, 0 and the
    // tags 1, 3, 1, 0, so leftovers from a longer list would show.
    const struct
    {
        const char* step;
        float value;
        int passes;
        int tags;
    } steps[] = {
        {"first copy", 2.0f, 1, 1},
        {"longer lists", 3.0f, 4, 3},
        {"shorter lists", 4.0f, 0, 1},
        {"empty lists", 5.0f, 0, 0},
    };
    // Kept for its address alone, to tell whether the next copy is the same record.
    SharedMaterialData* previous = nullptr;
    for (const auto& step : steps)
    {
        SharedMaterialData source;
        FillRecord(source, step.value, step.passes, step.tags);
        SharedMaterialData* copy = SharedMaterialData::CreateCopy(source);
        if (previous != nullptr)
        {
            EXPECT_EQ(previous, copy) << step.step << ": the released copy is reused";
        }
        EXPECT_EQ(1, copy->GetRefCount()) << step.step;
        ExpectSameContents(source, *copy, step.step);
        previous = copy;
        // The last reference goes, so the record enters the pool; the next CreateCopy takes it out
        // again, which is why the count is 1 after each step.
        copy->Release();
        EXPECT_EQ(1, SharedMaterialData::GetPooledRecordCount()) << step.step;
    }
    SharedMaterialData::FreePooledRecords();
    EXPECT_EQ(0, SharedMaterialData::GetPooledRecordCount());
}

// Seventeen copies of the source, one more than the pool keeps, made with the pool empty.
std::vector<SharedMaterialData*> SeventeenCopies(const SharedMaterialData& source)
{
    SharedMaterialData::FreePooledRecords();
    std::vector<SharedMaterialData*> copies;
    // All copies are held at the same time, so none can be a reuse of another and there are
    // seventeen separate records to release.
    for (int i = 0; i < 17; ++i)
        copies.push_back(SharedMaterialData::CreateCopy(source));
    return copies;
}

TEST(SharedMaterialDataRecord, ThePoolKeepsSixteenRecordsAndOnlyReusesOnesOfTheSameLabel)
{
    SharedMaterialData source;
    FillRecord(source, 1.0f, 2, 2);
    const std::vector<SharedMaterialData*> copies = SeventeenCopies(source);
    for (SharedMaterialData* copy : copies)
        copy->Release();
    EXPECT_EQ(16, SharedMaterialData::GetPooledRecordCount()) << "the seventeenth is freed";

    // A record keeps the memory label it was made with, so a source under another label must not
    // get one of the sixteen waiting records.
    SharedMaterialData other(kMemShader);
    FillRecord(other, 6.0f, 1, 0);
    SharedMaterialData* copy = SharedMaterialData::CreateCopy(other);
    EXPECT_EQ(16, SharedMaterialData::GetPooledRecordCount()) << "no pooled record has that label";
    EXPECT_EQ(kMemShader, copy->GetMemoryLabel());
    ExpectSameContents(other, *copy, "another label");
    // The pool is still full, so this record is freed and does not push out a waiting one.
    copy->Release();
    EXPECT_EQ(16, SharedMaterialData::GetPooledRecordCount()) << "a full pool frees what comes back";

    // With a matching label a record is taken from the pool, 16 - 1 = 15, and the release below
    // brings it back.
    copy = SharedMaterialData::CreateCopy(source);
    EXPECT_EQ(15, SharedMaterialData::GetPooledRecordCount());
    ExpectSameContents(source, *copy, "same label");
    copy->Release();
    SharedMaterialData::FreePooledRecords();
    EXPECT_EQ(0, SharedMaterialData::GetPooledRecordCount());
}

// Draws on other threads release the copies there; the main thread's next copies take
// them back, sixteen at most waiting, and they take every value of their new source.
TEST(SharedMaterialDataRecord, CopiesReleasedOnOtherThreadsAreReusedByTheMainThread)
{
    SharedMaterialData source;
    FillRecord(source, 1.0f, 2, 2);
    const std::vector<SharedMaterialData*> copies = SeventeenCopies(source);
    // The temporary thread is joined at once, so all seventeen releases are done before the pool
    // is counted.
    std::thread([&] {
        for (SharedMaterialData* copy : copies)
            copy->Release();
    }).join();
    EXPECT_EQ(16, SharedMaterialData::GetPooledRecordCount()) << "the seventeenth is freed";

    SharedMaterialData next;
    FillRecord(next, 8.0f, 3, 0);
    SharedMaterialData* reused = SharedMaterialData::CreateCopy(next);
    // The pointers are compared and not followed: those records were released, and one of them was
    // freed.
    EXPECT_NE(std::find(copies.begin(), copies.end(), reused), copies.end()) << "a copy released on the other thread";
    EXPECT_EQ(15, SharedMaterialData::GetPooledRecordCount());
    EXPECT_EQ(1, reused->GetRefCount());
    ExpectSameContents(next, *reused, "reused from the other thread");
    // Fills the place this copy left, so the records released by both threads count against the
    // same limit of sixteen.
    reused->Release();
    EXPECT_EQ(16, SharedMaterialData::GetPooledRecordCount()) << "released on the main thread";
    SharedMaterialData::FreePooledRecords();
    EXPECT_EQ(0, SharedMaterialData::GetPooledRecordCount());
}

// Writes while draws hold two records at once and while they hold one: every held record
// keeps the value it was acquired with, whether the copy came from the pool or not.
TEST_F(SharedMaterialDataTest, HeldRecordsKeepTheirValuesWhileCopiesAreReused)
{
    Material* material = Material::CreateMaterial(MakeShader("Test/Reuse", {{"_Glossiness", material_test::kFloat, 0.0f}}), 0);
    const int32_t name = ID("_Glossiness");
    std::vector<std::pair<SharedMaterialData*, float>> held;
    for (int i = 1; i <= 12; ++i)
    {
        // Taken before the write, so the record acquired in round i holds i - 1, while the write
        // moves the material to a copy with i.
        held.emplace_back(material->AcquireSharedData(), float(i - 1));
        material->SetFloat(name, float(i));
        // Every third write lets the two oldest draws finish, so later copies reuse them.
        if (i % 3 == 0)
        {
            for (int k = 0; k < 2; ++k)
            {
                // Checked right before the release, since afterwards the record may be reused and
                // filled with other values.
                EXPECT_EQ(held.front().second, SheetFloat(*held.front().first, name)) << i;
                held.front().first->Release();
                held.erase(held.begin());
            }
        }
        for (const auto& draw : held)
            EXPECT_EQ(draw.second, SheetFloat(*draw.first, name)) << i;
        EXPECT_EQ(float(i), SheetFloat(*material->PeekSharedData(), name)) << i;
        // The reference acquired in this round is on the old record, so the material is the new
        // one's sole holder, whether it was reused or newly made.
        EXPECT_EQ(1, material->PeekSharedData()->GetRefCount()) << i;
    }
    // Each three rounds add three records and release two, so after twelve rounds four are left to
    // check and release.
    for (const auto& draw : held)
    {
        EXPECT_EQ(draw.second, SheetFloat(*draw.first, name));
        draw.first->Release();
    }
}

// Draws on other threads read and release the records the main thread handed them while
// the main thread goes on writing the material; every draw sees the value of its record.
TEST_F(SharedMaterialDataTest, DrawsOnWorkersSeeTheirRecordsWhileTheMainThreadWrites)
{
    Material* material = Material::CreateMaterial(MakeShader("Test/Threads", {{"_Glossiness", material_test::kFloat, 0.0f}}), 0);
    const int32_t name = ID("_Glossiness");
    // Carries one reference along with the pointer: the main thread acquires it and the worker
    // that takes the draw must release it.
    struct Draw
    {
        SharedMaterialData* record;
        float expected;
    };
    // The mutex guards the queue and the finished flag. The two counters are changed outside it
    // and are atomic for that reason.
    std::mutex mutex;
    std::condition_variable ready;
    std::deque<Draw> queue;
    bool finished = false;
    std::atomic<int> mismatches{0};
    std::atomic<int> drawn{0};

    std::vector<std::thread> workers;
    for (int w = 0; w < 4; ++w)
    {
        workers.emplace_back([&] {
            for (;;)
            {
                Draw draw;
                {
                    std::unique_lock<std::mutex> lock(mutex);
                    // Waiting on the condition covers a wake-up without cause, and a draw queued
                    // before the worker began to wait.
                    ready.wait(lock, [&] { return finished || !queue.empty(); });
                    // An empty queue at this point means finished is set. Draws still queued when
                    // it is set are worked off first, so none of the 400 is lost.
                    if (queue.empty())
                        return;
                    draw = queue.front();
                    queue.pop_front();
                }
                // Read without the lock, so it can overlap with the main thread's writes; the held
                // reference is what keeps the value from changing.
                if (SheetFloat(*draw.record, name) != draw.expected)
                    ++mismatches;
                // Must follow the comparison, because after the release the record may go to the
                // pool and come back as the main thread's next copy.
                draw.record->Release();
                ++drawn;
            }
        });
    }
    constexpr int kDraws = 400;
    for (int i = 0; i < kDraws; ++i)
    {
        // Workers may still hold the record from the round before. If so this write moves to a
        // copy, if not it changes the record in place; the acquire then takes the record that
        // holds i.
        material->SetFloat(name, float(i));
        Draw draw{material->AcquireSharedData(), float(i)};
        {
            std::lock_guard<std::mutex> lock(mutex);
            queue.push_back(draw);
        }
        ready.notify_one();
    }
    {
        // Set under the lock, so a worker cannot test the condition, miss the change and then
        // sleep through the notification.
        std::lock_guard<std::mutex> lock(mutex);
        finished = true;
    }
    // Wakes all waiting workers, since each of them has to see the flag in order to leave its
    // loop.
    ready.notify_all();
    for (std::thread& worker : workers)
        worker.join();
    EXPECT_EQ(0, mismatches.load());
    EXPECT_EQ(kDraws, drawn.load());
    // All draws have released their records by now, so a count above one would mean a lost
    // release.
    EXPECT_EQ(1, material->PeekSharedData()->GetRefCount());
    // The last round wrote 400 - 1 = 399.
    EXPECT_EQ(float(kDraws - 1), SheetFloat(*material->PeekSharedData(), name));
}
} // namespace
