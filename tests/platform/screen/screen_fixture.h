#pragma once
// A fresh 80x25 screen, the test clock and an empty keyboard for each test;
// everything is put back afterwards.

#include <gtest/gtest.h>

#include <memory>

#include "platform/dos/clock.h"
#include "platform/screen/attributes.h"
#include "platform/screen/keyboard.h"
#include "platform/screen/screen.h"

namespace kv {

// Thrown when a test waits for a key its script does not have, so that the
// test fails instead of hanging.
struct KeysRanOut {};

class ScreenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    screen_ = std::make_unique<Screen>(25, 80);
    SetScreen(screen_.get());
    SetClock(&clock_);
    SetMonochrome(false);
    TheKeyboard().SetSource(nullptr);
    TheKeyboard().Reset();
    TheKeyboard().SetExhaustedHandler([] { throw KeysRanOut{}; });
  }
  void TearDown() override {
    TheKeyboard().SetSource(nullptr);
    TheKeyboard().Reset();
    TheKeyboard().SetExhaustedHandler({});
    SetClock(nullptr);
    SetScreen(nullptr);
    SetMonochrome(false);
    screen_.reset();
  }
  Screen& S() { return *screen_; }

  std::unique_ptr<Screen> screen_;
  TestClock clock_{0};
};

}  // namespace kv
