// Feeds arbitrary bytes to the WebM index (libwebm's parser over a memory provider) and to
// the Vorbis header splitter, then reads every indexed frame back through the reader: any
// input must give a refused movie or an index whose frames lie inside the bytes.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "Modules/Video/VideoDataProvider.h"
#include "Modules/Video/VorbisTrackDecoder.h"
#include "Modules/Video/WebmMovieIndex.h"

namespace
{
class FuzzBytesProvider : public VideoDataMemProvider
{
public:
    FuzzBytesProvider(const uint8_t* data, size_t size)
    {
        m_Data.resize_uninitialized(size);
        if (size != 0)
            std::memcpy(m_Data.data(), data, size);
    }
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    NuvroVP8Reader reader;
    reader.Adopt(new FuzzBytesProvider(data, size));
    WebmMovieIndex index;
    if (index.Build(reader) != WebmMovieIndex::kIndexed)
        return 0;
    std::vector<uint8_t> bytes;
    for (const WebmFrame& frame : index.GetFrames())
    {
        if (frame.position > size || frame.size > size - frame.position)
            std::abort();
        bytes.resize(static_cast<size_t>(frame.size));
        if (reader.Read(static_cast<int64_t>(frame.position), static_cast<int64_t>(frame.size), bytes.data()) != 0)
            std::abort();
    }
    for (const WebmTrack& track : index.GetTracks())
    {
        std::vector<uint8_t> packets[3];
        SplitXiphHeaders(track.codecPrivate, packets);
    }
    return 0;
}
