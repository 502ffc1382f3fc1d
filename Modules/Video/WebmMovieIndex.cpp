/*
 * Builds a playback index of a WebM movie by running libwebm's parser once over the bytes of a
 * data provider. Build wraps the reader's provider in ProviderWebmReader and passes it to the
 * parser, which reports elements to WebmIndexCallback; the callback writes straight into the
 * index. Element order matters, since the segment start, time scale, cluster time and current
 * block are remembered from earlier callbacks and used to place later frames and cue points. Frame
 * bytes are skipped during the walk and fetched later through NuvroVP8Reader::Read by position and
 * size.
 */
#include "Modules/Video/WebmMovieIndex.h"

#include <algorithm>
#include <cmath>

#include <webm/callback.h>
#include <webm/reader.h>
#include <webm/status.h>
#include <webm/webm_parser.h>

#include "Modules/Video/VideoDataProvider.h"

NuvroVP8Reader::~NuvroVP8Reader()
{
    delete m_Provider;
}

// The previous provider is deleted before the new one is opened. When Init fails, the new provider
// still stays in place, so a result of -1 does not mean that GetProvider returns null.
int NuvroVP8Reader::Open(const char* path, uint64_t offset, uint64_t size)
{
    if (path == nullptr)
        return -1;
    const core::string resolved = ResolveVideoDataPath(path);
    delete m_Provider;
    if (IsVideoDataURL(resolved.c_str()))
        m_Provider = new VideoDataWebProvider();
    else
        m_Provider = new VideoDataFileProvider();
    return m_Provider->Init(resolved.c_str(), offset, size) ? 0 : -1;
}

void NuvroVP8Reader::Adopt(VideoDataProvider* provider)
{
    delete m_Provider;
    m_Provider = provider;
}

int NuvroVP8Reader::Read(int64_t position, int64_t length, uint8_t* buffer)
{
    if (position < 0 || length < 0 || m_Provider == nullptr)
        return -1;
    // An empty read succeeds without touching the provider or the buffer, but only after the
    // checks above: without a provider it still gives -1.
    if (length == 0)
        return 0;
    const uint64_t read = m_Provider->ReadAt(static_cast<uint64_t>(position), static_cast<uint64_t>(length), buffer);
    // A short read counts as failure, so a caller never has to deal with partial data.
    return read == static_cast<uint64_t>(length) ? 0 : -1;
}

int NuvroVP8Reader::Length(int64_t& total, int64_t& available) const
{
    total = m_Provider != nullptr ? static_cast<int64_t>(m_Provider->GetSize()) : -1;
    available = total;
    return 0;
}

namespace
{
// Stored times are outside input: out-of-range products are held to the int64 range.
int64_t ClampedNanoseconds(double time)
{
    // The negated test also catches NaN, which fails every comparison and ends up as 0. The limits
    // sit just inside the int64 range of about 9.223e18, because converting a double outside that
    // range is undefined.
    if (!(time > -9.2e18))
        return time < 0.0 ? INT64_C(-9200000000000000000) : 0;
    return time < 9.2e18 ? static_cast<int64_t>(time) : INT64_C(9200000000000000000);
}

// libwebm's reader over the movie's provider, from the start of the range.
class ProviderWebmReader : public webm::Reader
{
public:
    explicit ProviderWebmReader(VideoDataProvider& provider) : m_Provider(provider) {}

    // The position advances by what was really read, so a retry after a partial read continues
    // where the last one stopped.
    webm::Status Read(std::size_t count, std::uint8_t* buffer, std::uint64_t* actuallyRead) override
    {
        *actuallyRead = m_Provider.ReadAt(m_Position, count, buffer);
        m_Position += *actuallyRead;
        return Progress(*actuallyRead, count);
    }
    webm::Status Skip(std::uint64_t count, std::uint64_t* actuallySkipped) override
    {
        // The inner min keeps the subtraction from wrapping if the position is ever past the end.
        // With 100 bytes, position 90 and a count of 30, 10 bytes are skipped and the status is
        // partial.
        const uint64_t left = m_Provider.GetSize() - std::min(m_Position, m_Provider.GetSize());
        *actuallySkipped = std::min(count, left);
        m_Position += *actuallySkipped;
        return Progress(*actuallySkipped, count);
    }
    std::uint64_t Position() const override { return m_Position; }

private:
    static webm::Status Progress(uint64_t done, uint64_t wanted)
    {
        // Comparing for equality first makes a request for zero bytes complete instead of looking
        // like the end of the file.
        if (done == wanted)
            return webm::Status(webm::Status::kOkCompleted);
        return webm::Status(done > 0 ? webm::Status::kOkPartial : webm::Status::kEndOfFile);
    }

    VideoDataProvider& m_Provider;
    uint64_t m_Position = 0;
};
} // namespace

// Collects the parser's events into the index it is given by reference. It is a friend of
// WebmMovieIndex and fills the private lists directly, so the index must outlive it.
class WebmIndexCallback : public webm::Callback
{
public:
    WebmIndexCallback(WebmMovieIndex& index, uint64_t length) : m_Index(index), m_Length(length) {}

    webm::Status OnElementBegin(const webm::ElementMetadata& metadata, webm::Action* action) override
    {
        *action = webm::Action::kRead;
        // The parser sizes its buffers by the sizes the movie claims: a body that runs past
        // the movie's bytes is refused before anything is allocated for it. A segment or a
        // cluster cut short is still read as far as it goes.
        if (metadata.id == webm::Id::kSegment || metadata.id == webm::Id::kCluster || metadata.size == webm::kUnknownElementSize ||
            metadata.position == webm::kUnknownElementPosition || metadata.header_size == webm::kUnknownHeaderSize)
            return webm::Status(webm::Status::kOkCompleted);
        const uint64_t bodyStart = metadata.position + metadata.header_size;
        // The start is tested first so that the subtraction cannot wrap. In a movie of 1000 bytes
        // with a body starting at 900, a size of 100 passes and 101 is refused.
        if (bodyStart > m_Length || metadata.size > m_Length - bodyStart)
            return webm::Status(webm::Status::kElementOverflow);
        return webm::Status(webm::Status::kOkCompleted);
    }
    webm::Status OnEbml(const webm::ElementMetadata&, const webm::Ebml&) override
    {
        sawHeader = true;
        return webm::Status(webm::Status::kOkCompleted);
    }
    webm::Status OnSegmentBegin(const webm::ElementMetadata& metadata, webm::Action* action) override
    {
        // Only the first segment of a file is played.
        if (sawSegment)
        {
            *action = webm::Action::kSkip;
            return webm::Status(webm::Status::kOkCompleted);
        }
        sawSegment = true;
        // Cue points store cluster positions relative to this first byte of the segment's body, so
        // it is kept to make them absolute.
        m_SegmentData = metadata.position + metadata.header_size;
        *action = webm::Action::kRead;
        return webm::Status(webm::Status::kOkCompleted);
    }
    webm::Status OnInfo(const webm::ElementMetadata&, const webm::Info& info) override
    {
        // The scale is the number of nanoseconds per tick. Blocks and cue points reported before
        // this element are converted with the default of 1000000, one millisecond.
        m_TimecodeScale = info.timecode_scale.value();
        if (info.duration.is_present())
        {
            const double duration = info.duration.value() * static_cast<double>(m_TimecodeScale);
            // NaN and negative durations fail this test and leave the index at -1, meaning
            // unknown. A duration of 5000 ticks at the default scale becomes 5000000000 ns, or
            // five seconds.
            if (duration >= 0.0)
                m_Index.m_DurationNs = ClampedNanoseconds(duration);
        }
        return webm::Status(webm::Status::kOkCompleted);
    }
    webm::Status OnTrackEntry(const webm::ElementMetadata&, const webm::TrackEntry& entry) override
    {
        WebmTrack track;
        track.number = entry.track_number.value();
        track.type = static_cast<int>(entry.track_type.value());
        track.codecId = entry.codec_id.value();
        track.codecPrivate = entry.codec_private.value();
        track.language = entry.language.value();
        track.defaultDuration = entry.default_duration.value();
        if (entry.video.is_present())
        {
            const webm::Video& video = entry.video.value();
            track.width = video.pixel_width.value();
            track.height = video.pixel_height.value();
            // Zero stands for a display size the movie does not state.
            track.displayWidth = video.display_width.is_present() ? video.display_width.value() : 0;
            track.displayHeight = video.display_height.is_present() ? video.display_height.value() : 0;
            track.frameRate = video.frame_rate.value();
            track.alphaMode = video.alpha_mode.value();
        }
        if (entry.audio.is_present())
        {
            track.channels = entry.audio.value().channels.value();
            track.sampleRate = entry.audio.value().sampling_frequency.value();
        }
        m_Index.m_Tracks.push_back(std::move(track));
        // From here on a parse error no longer makes Build fail, because there are tracks to play.
        sawTracks = true;
        return webm::Status(webm::Status::kOkCompleted);
    }
    webm::Status OnClusterBegin(const webm::ElementMetadata& metadata, const webm::Cluster& cluster, webm::Action* action) override
    {
        m_ClusterTime = cluster.timecode.value();
        // The current frame count is the index the cluster's first kept frame will get. A cluster
        // without kept frames therefore shares its index with the next cluster, or points at the
        // end of the list.
        m_Index.m_Clusters.push_back({metadata.position, m_Index.m_Frames.size()});
        *action = webm::Action::kRead;
        return webm::Status(webm::Status::kOkCompleted);
    }
    webm::Status OnSimpleBlockBegin(const webm::ElementMetadata&, const webm::SimpleBlock& block, webm::Action* action) override
    {
        return BeginBlock(block, false, action);
    }
    webm::Status OnBlockBegin(const webm::ElementMetadata&, const webm::Block& block, webm::Action* action) override
    {
        return BeginBlock(block, true, action);
    }
    webm::Status OnBlockGroupEnd(const webm::ElementMetadata&, const webm::BlockGroup& group) override
    {
        // With no frame kept from the block, the last entry in the list belongs to an earlier
        // block and must not receive this alpha data.
        if (m_BlockFrames == 0 || !group.additions.is_present())
            return webm::Status(webm::Status::kOkCompleted);
        for (const auto& more : group.additions.value().block_mores)
        {
            // Addition 1 carries the alpha picture of the block's frame.
            if (more.value().id.value() != 1 || more.value().data.value().empty())
                continue;
            // The group ends after its block's frames were appended, so the block's frame is the
            // last one. If the block held several, only the last gets the addition.
            WebmFrame& frame = m_Index.m_Frames[m_Index.m_Frames.size() - 1];
            // The index is taken before the push, so it names the entry about to be added.
            frame.addition = static_cast<int32_t>(m_Index.m_Additions.size());
            m_Index.m_Additions.push_back(more.value().data.value());
            break;
        }
        return webm::Status(webm::Status::kOkCompleted);
    }
    // Appends a frame with the track, time and group flag that BeginBlock stored, then moves the
    // reader past its bytes. The parser expects bytesRemaining to reach zero before the callback
    // reports completion.
    webm::Status OnFrame(const webm::FrameMetadata& metadata, webm::Reader* reader, std::uint64_t* bytesRemaining) override
    {
        // A frame is kept only when all of it lies inside the movie's bytes.
        if (metadata.position <= m_Length && metadata.size <= m_Length - metadata.position)
        {
            WebmFrame frame;
            frame.track = m_BlockTrack;
            frame.timeNs = m_BlockTimeNs;
            frame.position = metadata.position;
            frame.size = metadata.size;
            // The most recent cluster is the one being parsed, so its index is the list size minus
            // one.
            frame.cluster = static_cast<uint32_t>(m_Index.m_Clusters.empty() ? 0 : m_Index.m_Clusters.size() - 1);
            frame.blockGroup = m_InBlockGroup;
            m_Index.m_Frames.push_back(frame);
            ++m_BlockFrames;
        }
        // The frame's bytes are read when it is decoded.
        while (*bytesRemaining > 0)
        {
            std::uint64_t skipped = 0;
            const webm::Status status = reader->Skip(*bytesRemaining, &skipped);
            *bytesRemaining -= skipped;
            // A partial skip is an ok status and the loop goes on with the rest. An ok status
            // without progress is turned into an end of file, since the loop would otherwise never
            // finish.
            if (!status.ok() || skipped == 0)
                return status.ok() ? webm::Status(webm::Status::kEndOfFile) : status;
        }
        return webm::Status(webm::Status::kOkCompleted);
    }
    webm::Status OnCuePoint(const webm::ElementMetadata&, const webm::CuePoint& point) override
    {
        const double time = static_cast<double>(point.time.value()) * static_cast<double>(m_TimecodeScale);
        // One cue point can name several tracks; each becomes its own entry with the same time.
        for (const auto& positions : point.cue_track_positions)
        {
            WebmCuePoint cue;
            cue.timeNs = ClampedNanoseconds(time);
            cue.track = positions.value().track.value();
            // With the segment body at 48 and a stored position of 4000 the result is 4048,
            // directly comparable with the positions in m_Clusters that FindFirstFrameOfCluster
            // searches.
            cue.clusterPosition = m_SegmentData + positions.value().cluster_position.value();
            m_Index.m_CuePoints.push_back(cue);
        }
        return webm::Status(webm::Status::kOkCompleted);
    }

    bool sawHeader = false;
    bool sawSegment = false;
    bool sawTracks = false;

private:
    // Stores what the following OnFrame calls need, so all frames of a laced block share one time.
    // Block timecodes are signed offsets from the cluster: cluster 5000, block -20 and a scale of
    // 1000000 give 4980000000 ns. Resetting the frame count lets OnBlockGroupEnd see whether this
    // block added any.
    webm::Status BeginBlock(const webm::Block& block, bool group, webm::Action* action)
    {
        m_BlockTrack = block.track_number;
        m_BlockTimeNs = ClampedNanoseconds((static_cast<double>(m_ClusterTime) + block.timecode) * static_cast<double>(m_TimecodeScale));
        m_InBlockGroup = group;
        m_BlockFrames = 0;
        *action = webm::Action::kRead;
        return webm::Status(webm::Status::kOkCompleted);
    }

    WebmMovieIndex& m_Index;
    uint64_t m_Length;
    uint64_t m_SegmentData = 0;
    uint64_t m_TimecodeScale = 1000000;
    uint64_t m_ClusterTime = 0;
    uint64_t m_BlockTrack = 0;
    int64_t m_BlockTimeNs = 0;
    bool m_InBlockGroup = false;
    // Counts only the frames kept from the current block, not those dropped for lying outside the
    // movie.
    int m_BlockFrames = 0;
};

// Starts from an empty index, so one object can be built repeatedly. The results are tested from
// the outside in: header, segment, then tracks. A failed build can still leave partial data in the
// lists.
WebmMovieIndex::Result WebmMovieIndex::Build(NuvroVP8Reader& reader)
{
    *this = WebmMovieIndex();
    VideoDataProvider* provider = reader.GetProvider();
    if (provider == nullptr)
        return kNoHeader;
    ProviderWebmReader webmReader(*provider);
    WebmIndexCallback callback(*this, provider->GetSize());
    webm::WebmParser parser;
    const webm::Status status = parser.Feed(&callback, &webmReader);
    if (!callback.sawHeader)
        return kNoHeader;
    if (!callback.sawSegment)
        return kNoSegment;
    // A parse that stopped early is fatal only without tracks; a parse that completed is accepted
    // even if it found none.
    if (!status.completed_ok() && !callback.sawTracks)
        return kSegmentNotLoaded;
    // Cue points may be stored in any order. The stable sort keeps entries with equal times in
    // file order.
    std::stable_sort(m_CuePoints.begin(), m_CuePoints.end(), [](const WebmCuePoint& a, const WebmCuePoint& b) { return a.timeNs < b.timeNs; });
    return kIndexed;
}

// Clusters are searched in file order for an exact match; a position inside a cluster does not
// count.
size_t WebmMovieIndex::FindFirstFrameOfCluster(uint64_t position) const
{
    for (const auto& cluster : m_Clusters)
        if (cluster.first == position)
            return cluster.second;
    return m_Frames.size();
}
