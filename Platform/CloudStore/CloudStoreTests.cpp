// The folder cloud store: operations report at the first poll, documents round-trip whole,
// conflicting versions are listed, read and picked against their hash, injected errors
// come once, names that would leave the folder are refused, and listeners hear of adds,
// changes and removals.

#include "Platform/CloudStore/CloudStore.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "Platform/CloudStore/TestCloudStore.h"
#include "Platform/TestSupport/TestEnvironment.h"

namespace
{
using namespace Platform::CloudStore;

// Takes the characters without a terminating zero, so "first" becomes five bytes and compares
// equal to what the store reads back.
std::vector<uint8_t> CloudBytes(const std::string& text)
{
    return std::vector<uint8_t>(text.begin(), text.end());
}

// Polls until the operation finishes, at most a few times.
CloudOperationRef Finish(CloudOperationRef operation)
{
    // An operation made with N polls finishes at poll N + 1, so four polls cover N up to 3.
    // Polling one that has already finished returns true at once and does not run its finish
    // action again.
    for (int i = 0; i < 4 && !operation->Poll(); ++i)
    {
    }
    EXPECT_TRUE(operation->Finished());
    return operation;
}

// Gives each test its own temporary folder. The store's root is a "documents" folder one level
// below it, so that a name climbing out of the store would land inside m_Root, where a test can
// look for it.
class FolderCloudStoreTest : public ::testing::Test
{
protected:
    FolderCloudStoreTest() : m_Root(TestEnvironment::MakeTempFolder("cloud")), m_Store(m_Root + "/documents") {}

    // Must stay declared before m_Store: members are initialised in declaration order, and the
    // store's path is built from this one.
    std::string m_Root;
    FolderCloudStore m_Store;
};

TEST_F(FolderCloudStoreTest, ADocumentIsWrittenAndReadWholeAndTheListenersHearOfEachChange)
{
    std::vector<std::string> heard;
    // The listener holds a reference to the local heard, while the store belongs to the fixture
    // and outlives it, so the listener is taken off again before the test ends.
    const int32_t id = m_Store.AddChangeListener([&](const std::vector<CloudChange>& changes) {
        for (const CloudChange& change : changes)
            heard.push_back(std::to_string(change.kind) + " " + change.documentName);
    });
    // Kept in a variable rather than passed straight to Finish, so that the state before the first
    // poll can be checked.
    CloudOperationRef write = m_Store.Write("save.dat", CloudBytes("first"));
    EXPECT_FALSE(write->Finished()) << "reported at the first poll";
    EXPECT_FALSE(Finish(write)->Error());
    EXPECT_FALSE(Finish(m_Store.Write("save.dat", CloudBytes("second")))->Error());
    CloudOperationRef read = Finish(m_Store.Read("save.dat"));
    // ASSERT rather than EXPECT, because the next line dereferences the optional.
    ASSERT_TRUE(read->Result().bytes);
    EXPECT_EQ(CloudBytes("second"), *read->Result().bytes);
    CloudOperationRef removal = Finish(m_Store.Delete("save.dat"));
    EXPECT_EQ(std::optional<bool>(true), removal->Result().answer);
    // The first write creates the document (0), the second finds it there (1) and the delete
    // removes it (2), told in that order.
    EXPECT_EQ((std::vector<std::string>{"0 save.dat", "1 save.dat", "2 save.dat"}), heard);

    m_Store.RemoveChangeListener(id);
    // This write would have added a fourth line, since it creates the document again; the count
    // staying at three shows that the listener is gone.
    Finish(m_Store.Write("save.dat", CloudBytes("third")));
    EXPECT_EQ(3u, heard.size());
    EXPECT_EQ(0, m_Store.ListenerCount());
}

TEST_F(FolderCloudStoreTest, AMissingDocumentHasNoConflictsToAskAboutAndNothingToRead)
{
    // A missing document is error 5 here, which keeps it apart from an existing document without
    // conflicts, whose answer is false.
    EXPECT_EQ(std::optional<int32_t>(kCloudNoDocument), Finish(m_Store.HasConflicts("save.dat"))->Error());
    EXPECT_EQ(std::optional<int32_t>(kCloudNoDocument), Finish(m_Store.Read("save.dat"))->Error());
    // For a delete, absence is told through the answer: false means there was nothing to remove.
    EXPECT_EQ(std::optional<bool>(false), Finish(m_Store.Delete("save.dat"))->Result().answer);
}

TEST_F(FolderCloudStoreTest, ConflictingVersionsAreListedReadAndOneIsPickedAgainstTheCurrentHash)
{
    // The document has to exist first, or HasConflicts would report kCloudNoDocument instead of
    // answering false.
    Finish(m_Store.Write("save.dat", CloudBytes("local")));
    EXPECT_EQ(std::optional<bool>(false), Finish(m_Store.HasConflicts("save.dat"))->Result().answer);
    m_Store.AddVersion("save.dat", "v1", CloudBytes("one"));
    m_Store.AddVersion("save.dat", "v2", CloudBytes("two"));
    EXPECT_EQ(std::optional<bool>(true), Finish(m_Store.HasConflicts("save.dat"))->Result().answer);
    CloudOperationRef listed = Finish(m_Store.FetchVersions("save.dat"));
    // Stops the test here on a wrong count, because versions[0] is read next.
    ASSERT_EQ(2u, listed->Result().versions.size());
    EXPECT_EQ("v1", listed->Result().versions[0].identifier);
    EXPECT_EQ(CloudBytes("two"), *Finish(m_Store.ReadVersion("save.dat", "v2"))->Result().bytes);
    // An identifier that is not in the list gives code 6, not the code 5 of a missing document.
    EXPECT_EQ(std::optional<int32_t>(kCloudVersionsIncomplete), Finish(m_Store.ReadVersion("save.dat", "v9"))->Error());

    // This hash stands for the list v1, v2. Adding v3 makes it stale, so the pick below is refused
    // with code 2 although v2 itself is still there; a caller has to fetch the versions again and
    // pick with the new hash.
    const std::string hash = listed->Result().versionsHash;
    m_Store.AddVersion("save.dat", "v3", CloudBytes("three"));
    EXPECT_EQ(std::optional<int32_t>(kCloudBadResult), Finish(m_Store.PickVersion("save.dat", "v2", hash))->Error()) << "the list changed";
    const std::string fresh = Finish(m_Store.FetchVersions("save.dat"))->Result().versionsHash;
    EXPECT_FALSE(Finish(m_Store.PickVersion("save.dat", "v2", fresh))->Error());
    // Picking replaces the document's bytes, "local" becoming "two", and settles the conflict, so
    // v1 and v3 no longer count either.
    EXPECT_EQ(CloudBytes("two"), *Finish(m_Store.Read("save.dat"))->Result().bytes);
    EXPECT_EQ(std::optional<bool>(false), Finish(m_Store.HasConflicts("save.dat"))->Result().answer);
}

TEST_F(FolderCloudStoreTest, AnInjectedErrorFailsTheNextOperationOfItsKindOnly)
{
    Finish(m_Store.Write("save.dat", CloudBytes("kept")));
    for (int32_t code : {2, 4, 5, 6})
    {
        // One injected code is used up by one operation: the first Read fails with it, and the
        // second succeeds on the same document.
        m_Store.InjectError("Read", code);
        EXPECT_EQ(std::optional<int32_t>(code), Finish(m_Store.Read("save.dat"))->Error()) << code;
        EXPECT_FALSE(Finish(m_Store.Read("save.dat"))->Error()) << code;
    }
    m_Store.InjectError("Write", 4);
    // The code waiting for "Write" is neither reported nor used up by a Read in between.
    EXPECT_FALSE(Finish(m_Store.Read("save.dat"))->Error()) << "another kind";
    EXPECT_EQ(std::optional<int32_t>(4), Finish(m_Store.Write("save.dat", CloudBytes("lost")))->Error());
    // The failed write did no work, so the earlier bytes are still there.
    EXPECT_EQ(CloudBytes("kept"), *Finish(m_Store.Read("save.dat"))->Result().bytes);
}

TEST_F(FolderCloudStoreTest, NamesThatWouldLeaveTheFolderAreRefused)
{
    // The empty name and "." would mean the folder itself, ".." its parent, and the last two hold
    // a separator; a document name has to be a single plain file name.
    for (const char* name : {"", ".", "..", "../outside", "a/b"})
    {
        EXPECT_EQ(std::optional<int32_t>(kCloudIoError), Finish(m_Store.Write(name, CloudBytes("x")))->Error()) << name;
        EXPECT_EQ(std::optional<int32_t>(kCloudIoError), Finish(m_Store.Read(name))->Error()) << name;
    }
    // With the root at m_Root/documents, "../outside" would have been written to exactly this
    // path.
    EXPECT_FALSE(std::filesystem::exists(m_Root + "/outside"));
    // A version identifier holding a path is answered like an unknown version, with code 6, and
    // not with the code 1 that a refused document name gets.
    EXPECT_EQ(std::optional<int32_t>(kCloudVersionsIncomplete), Finish(m_Store.ReadVersion("save.dat", "../save.dat"))->Error());
}

TEST(CloudStoreTest, TheInstalledStoreAnswersAndTheFolderStoreWithoutOne)
{
    // Taken while no store is installed, so this is the folder store; the last check compares
    // against it.
    CloudStore* folder = &CloudStore::Current();
    {
        // The constructor installs this store and the destructor removes it, so the inner braces
        // decide how long it answers.
        TestCloudStore store;
        EXPECT_EQ(&store, &CloudStore::Current());
        // Has to be set before the operation starts, because the count is copied into it. With 2
        // the polls see 2, 1 and 0 left, and the third one finishes.
        store.pollsToFinish = 2;
        CloudOperationRef read = CloudStore::Current().Read("save.dat");
        EXPECT_FALSE(read->Poll());
        EXPECT_FALSE(read->Poll());
        EXPECT_TRUE(read->Poll());
        EXPECT_EQ(std::optional<int32_t>(kCloudNoDocument), read->Error());
    }
    EXPECT_EQ(folder, &CloudStore::Current());
}
} // namespace
