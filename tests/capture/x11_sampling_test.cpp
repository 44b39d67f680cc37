// Samples taken through the X11 probe land in the store as spans.
#include <gtest/gtest.h>

#include <memory>

#include "capture_db.h"
#include "platform/linux/x11_probe.h"
#include "tracker/sample.h"
#include "xvfb.h"

namespace pelmor::tracker {
namespace {

using namespace std::string_literals;
using testing::SpanRow;

TEST(X11Sampling, front_windows_become_spans) {
  testing::Xvfb server;
  testing::XClient client(server.display());
  testing::CaptureDb db;
  platform::linux_impl::X11Probe probe(nullptr, server.display());
  // The clock lambda returns the fixed time given, and the message callback discards its text.
  const auto sample_at = [&](std::int64_t now) {
    sample_once(db.state(), probe, [now] { return now; }, [](std::string_view) {});
  };

  const auto editor = client.create({.net_wm_name = "  main.cpp — Editor ", .wm_class = "ed\0Ed\xe9\0"s});
  client.set_active(editor);
  sample_at(1000);
  sample_at(1005);
  client.set_active(client.create({.width = 10, .height = 10, .net_wm_name = "tooltip"}));
  sample_at(1010);  // no usable window: dropped
  client.set_active(client.create({.net_wm_name = "Docs", .wm_class = "web\0Web\0"s}));
  sample_at(1015);
  client.destroy(editor);

  // Here the first sample at 1000 opens a span at 995, and the one at 1005 extends it. The 10×10
  // tooltip at 1010 adds nothing, and Docs sampled at 1015 spans 1010–1015. The editor's title is
  // trimmed, its Latin-1 class \xe9 becomes "Edé", and destroying it afterwards leaves the stored
  // span as it is.
  EXPECT_EQ(db.spans(), (std::vector<SpanRow>{{995, 1005, "Edé", "main.cpp — Editor", 0},
                                              {1010, 1015, "Web", "Docs", 0}}));
  EXPECT_EQ(db.state().last_sample_ts.load(), 1015);
  EXPECT_TRUE(db.state().titles_ok.load());
}

}  // namespace
}  // namespace pelmor::tracker
