// What an exported frame reads of the song: at each audio frame, the state
// the last tick at or before that frame left. A row therefore shows from the
// very audio frame at which a listener hears it start, no earlier and no
// later. The row starts come from modrender's timeline, which watches the
// same playback clock from outside.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "demo/demo.h"
#include "tests/kit/run_tool.h"
#include "tools/capture/capture.h"

namespace {

struct RowStart {
    long long frame;
    uint32_t position;
};

std::vector<RowStart> row_starts(uint32_t until) {
    const Outcome r = modrender("--timeline --until-position " + std::to_string(until) + " " +
                                SOURCE_DIR "/data/afro.mod");
    EXPECT_EQ(r.status, 0) << r.err;
    std::vector<RowStart> starts;
    std::istringstream lines(r.out);
    long long frame;
    uint32_t order, row;
    while (lines >> frame >> order >> row) starts.push_back({frame, order * 100 + row});
    return starts;
}

TEST(CaptureSong, EachRowShowsFromTheFrameItStarts) {
    // Two orders: rows of every length the song's tempo changes give, and
    // ticks that fall on every offset inside a device buffer.
    const std::vector<RowStart> starts = row_starts(200);
    ASSERT_GT(starts.size(), 100u);
    ASSERT_EQ(starts[0].frame, 0);
    DemoState state;
    cap_song_open(state);
    for (size_t k = 1; k < starts.size(); ++k) {
        SCOPED_TRACE(starts[k].position);
        cap_song_view_at(starts[k].frame - 1);
        EXPECT_EQ(demo_song.position(), starts[k - 1].position) << "the frame before the row";
        cap_song_view_at(starts[k].frame);
        EXPECT_EQ(demo_song.position(), starts[k].position) << "the row's first frame";
    }
}

}  // namespace
