// How large the picture is drawn, from the times between frames (see
// resolution_scale.h).
#include "demo/resolution_scale.h"

const float demo_scale_steps[DEMO_SCALE_STEPS] = {1.0f, 0.85f, 0.7f, 0.6f, 0.5f};

namespace {

constexpr int64_t kSecondUs = 1000000;
// Between two changes: the frames after a change must first show its effect.
constexpr int64_t kLeastBetweenChangesUs = kSecondUs;
// Every frame on time for this long before a step up.
constexpr int64_t kRoomUs = 2 * kSecondUs;
// A step up that is stepped back down within this long did not hold.
constexpr int64_t kTrialUs = 4 * kSecondUs;
constexpr int64_t kLongestTrialWaitUs = 32 * kSecondUs;
// Longer than this between two frames is a stall (the window dragged, the
// tab hidden, the machine swapping): no account of the drawing's cost. Up to
// it a frame is the drawing's own, however slow: a software renderer on a
// large screen takes a third of a second for one.
constexpr int64_t kStallUs = 1000000;
// Late: more than a fifth over the display's interval, which rides over a
// display's and a clock's jitter but not over a missed refresh.
bool is_late(int64_t interval_us, int64_t display_us) { return interval_us * 5 > display_us * 6; }

void change_step(DemoResolution& r, int step) {
    if (step > r.step && r.raised_us >= 0 && r.clock_us - r.raised_us < kTrialUs &&
        r.probe_wait_us < kLongestTrialWaitUs)
        r.probe_wait_us *= 2;
    r.raised_us = step < r.step ? r.clock_us : -1;
    r.step = step;
    r.changed_us = r.clock_us;
    r.room_since_us = r.clock_us;
    r.late_share = 0.0f;  // judged afresh at the new size
    r.interval_us = 0.0f;
}

}  // namespace

int64_t demo_display_interval_us(int64_t shortest_seen_us) {
    if (shortest_seen_us < DEMO_TARGET_INTERVAL_US) return DEMO_TARGET_INTERVAL_US;
    if (shortest_seen_us > DEMO_SLOWEST_DISPLAY_US) return DEMO_SLOWEST_DISPLAY_US;
    return shortest_seen_us;
}

void demo_resolution_reset(DemoResolution& r, int adaptive) {
    r = DemoResolution{};
    r.adaptive = adaptive ? 1 : 0;
    r.probe_wait_us = kRoomUs;
}

float demo_resolution_scale(const DemoResolution& r) { return demo_scale_steps[r.step]; }

int demo_resolution_frame(DemoResolution& r, int64_t interval_us, int64_t display_us,
                          int64_t screen_us) {
    if (!r.adaptive || interval_us <= 0) return 0;
    if (display_us <= 0) display_us = DEMO_TARGET_INTERVAL_US;
    r.clock_us += interval_us;
    if (interval_us > kStallUs) {
        r.room_since_us = r.clock_us;
        return 0;
    }
    const bool late = is_late(interval_us, display_us);
    r.late_share += ((late ? 1.0f : 0.0f) - r.late_share) / 8.0f;
    r.interval_us = r.interval_us == 0.0f ? float(interval_us)
                                          : r.interval_us + (float(interval_us) - r.interval_us) / 8.0f;
    if (late) r.room_since_us = r.clock_us;
    bool queued = false;
    if (screen_us >= 0) {
        if (r.screen_floor_us < 0 || screen_us < r.screen_floor_us) r.screen_floor_us = screen_us;
        queued = screen_us > r.screen_floor_us + display_us;
    }

    if (r.clock_us - r.changed_us < kLeastBetweenChangesUs) return 0;
    if (r.raised_us >= 0 && r.clock_us - r.raised_us >= kTrialUs) {
        r.raised_us = -1;  // the step up held: the next trial waits the least again
        r.probe_wait_us = kRoomUs;
    }
    if (r.late_share > 0.5f && r.step < DEMO_SCALE_STEPS - 1) {
        change_step(r, r.step + 1);
        return 1;
    }
    if (r.step == 0 || queued) return 0;
    const float now = demo_scale_steps[r.step], up = demo_scale_steps[r.step - 1];
    const bool shows_cost = r.interval_us * 10.0f < float(display_us) * 9.0f;
    // Drawing time at most in proportion to the pixels drawn.
    if (shows_cost && r.interval_us * (up * up) / (now * now) > float(display_us)) return 0;
    if (r.clock_us - r.room_since_us < r.probe_wait_us) return 0;
    change_step(r, r.step - 1);
    return 1;
}

void demo_scaled_size(int width, int height, float scale, int* scaled_width, int* scaled_height) {
    const auto side = [scale](int full) {
        const int s = int(float(full) * scale + 0.5f);
        return s < 1 ? 1 : (s > full && full > 0 ? full : s);
    };
    *scaled_width = side(width);
    *scaled_height = side(height);
}
