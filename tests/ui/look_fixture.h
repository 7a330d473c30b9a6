// A frame at a known place for screenshot tests, and screenshots taken until one shows what a
// test waits for.
#ifndef FENWIX_TESTS_UI_LOOK_FIXTURE_H
#define FENWIX_TESTS_UI_LOOK_FIXTURE_H

#include "tests/ui/frame_fixture.h"
#include "tests/ui/host_look.h"

#include <functional>
#include <memory>

namespace fenwix_test {

// A frame of 400 x 250 client pixels at a known place, built by build.
class LookTest : public ToolkitTest {
protected:
    void open(const std::function<void(RecordingFrame&)>& build) {
        frame = std::make_unique<RecordingFrame>("Look", "Look");
        frame->build = build;
        client = showFrame(*frame, 400, 250);
    }

    // A screenshot once condition holds for one, or the last one taken.
    static Screenshot screenWhere(const std::function<bool(const Screenshot&)>& condition) {
        Screenshot shot = Screenshot::take();
        eventually([&] {
            shot = Screenshot::take();
            return condition(shot);
        });
        return shot;
    }

    const std::uint32_t face = faceColour();
    std::unique_ptr<RecordingFrame> frame;
    WindowGeometry client;
};

}  // namespace fenwix_test

#endif
