#include "tests/hostsim/harness.h"

namespace kv::hostsim {
namespace {

using testing::Harness;

TEST(Modem, Smoke) {
  Fixture fx;
  fx.modem.dials["5551234"] = {{6000, "BUSY"}, {8000, "CONNECT 2400", NetworkKind::A}};
  Harness h(fx);
  h.Send("ATZ\r");
  ASSERT_TRUE(h.WaitFor("OK"));
  h.Send("ATDT5551234\r");
  ASSERT_TRUE(h.WaitFor("BUSY", 10000));
  h.Send("ATDT5551234\r");
  ASSERT_TRUE(h.WaitFor("CONNECT", 10000));
  std::cout << h.Text(true);
}

}  // namespace
}  // namespace kv::hostsim
