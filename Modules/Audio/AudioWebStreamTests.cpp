// Download-stream clips: the kit's file callbacks over registered streams, the sound type
// of a URL and the URLs the set-up logs.

#include <gtest/gtest.h>

#include <cstdio>
#include <vector>

#include "Modules/Audio/AudioWebStream.h"
#include "Modules/WebStream/TestWWWStream.h"
#include "Runtime/Logging/LogCapture.h"

namespace
{
double s_WebStreamNow = 0.0;
int s_WebStreamPauses = 0;
TestWWWStream* s_WebStreamArriving = nullptr;
int s_WebStreamSizeAfterPauses = -1;
bool s_WebStreamFailAfterPauses = false;

double FakeWebStreamRealtime()
{
    return s_WebStreamNow;
}

// A millisecond of fake real time passes; the stream may learn its size or fail on cue.
void FakeWebStreamPause()
{
    s_WebStreamNow += 0.001;
    ++s_WebStreamPauses;
    if (s_WebStreamArriving != nullptr && s_WebStreamPauses == s_WebStreamSizeAfterPauses)
    {
        if (s_WebStreamFailAfterPauses)
            s_WebStreamArriving->SetError(true);
        else
            s_WebStreamArriving->SetTotalSize(8);
    }
}

class AudioWebStreamTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        s_WebStreamNow = 100.0;
        s_WebStreamPauses = 0;
        s_WebStreamArriving = nullptr;
        s_WebStreamSizeAfterPauses = -1;
        s_WebStreamFailAfterPauses = false;
        AudioWebStream::SetWaitHooks(FakeWebStreamRealtime, FakeWebStreamPause);
    }
    void TearDown() override { AudioWebStream::SetWaitHooks(nullptr, nullptr); }
};

TEST_F(AudioWebStreamTest, OpenTakesOnlyNamesOfRegisteredStreams)
{
    TestWWWStream stream;
    stream.SetTotalSize(4);
    std::string name = AudioWebStream::Register(&stream);
    EXPECT_EQ(1, stream.References());

    char address[32];
    std::snprintf(address, sizeof(address), "0x%p", static_cast<void*>(&stream));
    std::string unknown = name + "0";
    const char* refused[] = {address, "", "webstream:", "webstream:0", "webstream:1x", "webstream:-1", unknown.c_str(),
                             "webstream:99999999999999999999999"};
    for (const char* text : refused)
    {
        LogCapture log;
        unsigned size = 7;
        void* handle = nullptr;
        void* userData = nullptr;
        EXPECT_EQ(FMOD::ERR_INVALID_PARAM, AudioWebStream::Open(text, &size, &handle, &userData)) << text;
        EXPECT_EQ(nullptr, handle) << text;
        EXPECT_TRUE(log.Contains(std::string("Error obtaining IWWWStream from formatted string: ") + text)) << text;
    }
    EXPECT_EQ(1, stream.References()) << "a refused open takes no reference";

    unsigned size = 0;
    void* handle = nullptr;
    void* userData = nullptr;
    ASSERT_EQ(FMOD::OK, AudioWebStream::Open(name.c_str(), &size, &handle, &userData));
    EXPECT_EQ(4u, size);
    EXPECT_EQ(&stream, userData);
    EXPECT_EQ(2, stream.References());

    // Once unregistered the name opens nothing, but the open file keeps its stream.
    AudioWebStream::Unregister(name);
    EXPECT_EQ(1, stream.References());
    {
        LogCapture log;
        void* second = nullptr;
        EXPECT_EQ(FMOD::ERR_INVALID_PARAM, AudioWebStream::Open(name.c_str(), &size, &second, &userData));
    }
    stream.Arrive({1, 2, 3, 4});
    unsigned char bytes[4] = {};
    unsigned read = 0;
    EXPECT_EQ(FMOD::OK, AudioWebStream::Read(handle, bytes, 4, &read));
    EXPECT_EQ(4u, read);
    EXPECT_EQ(4, bytes[3]);
    EXPECT_EQ(FMOD::OK, AudioWebStream::Close(handle));
    EXPECT_EQ(0, stream.References());
    EXPECT_EQ(FMOD::ERR_INVALID_PARAM, AudioWebStream::Close(nullptr));
}

TEST_F(AudioWebStreamTest, OpenWaitsForTheSizeAtMostFiveSecondsOfRealTime)
{
    struct Case
    {
        const char* what;
        int sizeAfterPauses;
        bool fail;
        FMOD::RESULT expected;
    } cases[] = {
        {"size known after 40 ms", 40, false, FMOD::OK},
        {"error while waiting", 40, true, FMOD::ERR_FILE_EOF},
        {"never a size", -1, false, FMOD::ERR_HTTP_TIMEOUT},
    };
    for (const Case& c : cases)
    {
        SetUp();
        TestWWWStream stream;
        stream.Arrive({1, 2, 3});
        stream.SetProgress(0.25f);
        s_WebStreamArriving = &stream;
        s_WebStreamSizeAfterPauses = c.sizeAfterPauses;
        s_WebStreamFailAfterPauses = c.fail;
        std::string name = AudioWebStream::Register(&stream);
        LogCapture log;
        unsigned size = 0;
        void* handle = nullptr;
        void* userData = nullptr;
        EXPECT_EQ(c.expected, AudioWebStream::Open(name.c_str(), &size, &handle, &userData)) << c.what;
        if (c.expected == FMOD::OK)
        {
            EXPECT_EQ(8u, size) << c.what;
            EXPECT_EQ(40, s_WebStreamPauses) << c.what;
            AudioWebStream::Close(handle);
        }
        if (c.expected == FMOD::ERR_HTTP_TIMEOUT)
        {
            EXPECT_GT(s_WebStreamNow - 100.0, 5.0) << c.what;
            EXPECT_LT(s_WebStreamNow - 100.0, 5.01) << c.what;
            EXPECT_TRUE(log.Contains("Playback of audio clip not yet possible; headers are not done, 3/? (25.00%) bytes downloaded but size "
                                     "is still not known"))
                << c.what;
        }
        AudioWebStream::Unregister(name);
        EXPECT_EQ(0, stream.References()) << c.what;
    }
}

TEST_F(AudioWebStreamTest, ReadsAndSeeksFollowTheDownload)
{
    TestWWWStream stream;
    stream.SetTotalSize(6);
    std::string name = AudioWebStream::Register(&stream);
    unsigned size = 0;
    void* handle = nullptr;
    void* userData = nullptr;
    ASSERT_EQ(FMOD::OK, AudioWebStream::Open(name.c_str(), &size, &handle, &userData));
    unsigned char bytes[8] = {};
    unsigned read = 99;

    EXPECT_EQ(FMOD::ERR_NOTREADY, AudioWebStream::Read(handle, bytes, 4, &read)) << "nothing has arrived";
    stream.Arrive({10, 11, 12});
    EXPECT_EQ(FMOD::ERR_FILE_COULDNOTSEEK, AudioWebStream::Seek(handle, 1)) << "the download is incomplete";
    EXPECT_EQ(FMOD::OK, AudioWebStream::Read(handle, bytes, 8, &read));
    EXPECT_EQ(3u, read) << "only what has arrived";
    EXPECT_EQ(FMOD::ERR_NOTREADY, AudioWebStream::Read(handle, bytes, 8, &read));
    stream.Arrive({13, 14, 15});
    EXPECT_EQ(FMOD::ERR_FILE_EOF, AudioWebStream::Seek(handle, 7)) << "past the data";
    EXPECT_EQ(FMOD::OK, AudioWebStream::Seek(handle, 4));
    EXPECT_EQ(FMOD::OK, AudioWebStream::Read(handle, bytes, 8, &read));
    EXPECT_EQ(2u, read);
    EXPECT_EQ(14, bytes[0]);
    EXPECT_EQ(15, bytes[1]);
    EXPECT_EQ(FMOD::ERR_FILE_EOF, AudioWebStream::Read(handle, bytes, 8, &read)) << "at the end";
    EXPECT_EQ(FMOD::ERR_INVALID_PARAM, AudioWebStream::Read(nullptr, bytes, 8, &read));
    EXPECT_EQ(FMOD::ERR_INVALID_PARAM, AudioWebStream::Seek(nullptr, 0));
    AudioWebStream::Close(handle);

    // A failed download ends the reads instead of leaving them waiting.
    TestWWWStream failing;
    failing.SetTotalSize(6);
    std::string failingName = AudioWebStream::Register(&failing);
    ASSERT_EQ(FMOD::OK, AudioWebStream::Open(failingName.c_str(), &size, &handle, &userData));
    failing.SetError(true);
    EXPECT_EQ(FMOD::ERR_FILE_EOF, AudioWebStream::Read(handle, bytes, 8, &read));
    AudioWebStream::Close(handle);
    EXPECT_EQ(FMOD::ERR_FILE_EOF, AudioWebStream::Open(failingName.c_str(), &size, &handle, &userData)) << "a failed stream opens nothing";
    AudioWebStream::Unregister(failingName);
    AudioWebStream::Unregister(name);
}

TEST(AudioWebStreamURL, SoundTypeOfTheLastPathComponentsExtension)
{
    struct Case
    {
        const char* url;
        int type;
    } cases[] = {
        {"http://host/music/Track.MP3", kWebSoundTypeMPEG},
        {"http://host/a.mp2", kWebSoundTypeMPEG},
        {"https://host/x/loop.ogg", kWebSoundTypeOGGVorbis},
        {"https://host/x/loop.ogg?v=2", kWebSoundTypeUnknown},
        {"https://host/x/loop.ogg#start", kWebSoundTypeUnknown},
        {"http://host/dotted.folder/file", kWebSoundTypeUnknown},
        {"file.wav", kWebSoundTypeWAV},
        {"http://h/s.xm", kWebSoundTypeXM},
        {"http://h/s.It", kWebSoundTypeIT},
        {"http://h/s.s3m", kWebSoundTypeS3M},
        {"http://h/s.mod", kWebSoundTypeMOD},
        {"http://h/s.", kWebSoundTypeUnknown},
        {"http://h/s.flac", kWebSoundTypeUnknown},
        {"", kWebSoundTypeUnknown},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.type, GetAudioTypeFromURL(c.url)) << c.url;
    EXPECT_EQ(kWebSoundTypeUnknown, GetAudioTypeFromURL(nullptr));
}

TEST(AudioWebStreamURL, LoggedURLsLoseTheirUserInfoAndKeepTheirQuery)
{
    struct Case
    {
        const char* url;
        const char* logged;
    } cases[] = {
        {"https://ann:secret@cdn.example/a/b.dat?sig=1", "https://cdn.example/a/b.dat?sig=1"},
        {"https://token@cdn.example", "https://cdn.example"},
        {"http://a:b@c@host:8080/x", "http://host:8080/x"},
        {"http://host/path@x?y=@z", "http://host/path@x?y=@z"},
        {"http://host?q=a@b", "http://host?q=a@b"},
        {"host/file@2x.ogg", "host/file@2x.ogg"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.logged, URLWithoutUserInfo(c.url)) << c.url;

    LogCapture log;
    EXPECT_EQ(kWebSoundTypeUnknown, ResolveWebStreamSoundType("https://ann:secret@cdn.example/song.ogg?sig=1", 0, true, 42));
    ASSERT_EQ(1u, log.Records().size());
    EXPECT_EQ("Unable to determine the audio type from the URL (https://cdn.example/song.ogg?sig=1). Please specify the type.",
              log.Records()[0].message);
    EXPECT_EQ(42, log.Records()[0].instanceID);
    EXPECT_EQ(std::string::npos, log.ConsoleText().find("secret"));
}

TEST(AudioWebStreamURL, StreamedTrackerClipsAreRefused)
{
    struct Case
    {
        const char* url;
        int given;
        bool streamed;
        int type;
    } cases[] = {
        {"http://h/song.xm", 0, true, kWebSoundTypeUnknown},
        {"http://h/song.xm", 0, false, kWebSoundTypeXM},
        {"http://h/song", kWebSoundTypeMOD, true, kWebSoundTypeUnknown},
        {"http://h/song", kWebSoundTypeOGGVorbis, true, kWebSoundTypeOGGVorbis},
        {"http://h/song.mp3", kWebSoundTypeWAV, true, kWebSoundTypeWAV},
    };
    for (const Case& c : cases)
    {
        LogCapture log;
        EXPECT_EQ(c.type, ResolveWebStreamSoundType(c.url, c.given, c.streamed, 7)) << c.url;
        bool refusedTracker = c.type == kWebSoundTypeUnknown;
        EXPECT_EQ(refusedTracker,
                  log.Contains("Tracker files (XM/IT/MOD/S3M) cannot be streamed in realtime but must be fully downloaded before they can play."))
            << c.url;
    }
}
} // namespace
