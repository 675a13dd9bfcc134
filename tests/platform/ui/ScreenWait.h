#pragma once

// Waiting for what the screen shows, shared by the end-to-end tests, the widget tests on an X
// server and the benchmarks. A program paints a change in more than one step (a page hidden, then
// the next one drawn; a window's pixels flushed a region at a time), and on a loaded machine a
// capture can fall between two steps. So a test never takes the first capture that differs from
// the one before: it waits for the content it expects, and takes a capture only once the next
// one, a moment later, is the same.
#include <QImage>

#include <chrono>

namespace uitest {

// How long a test waits for the screen to show what it expects: generous, since a loaded machine
// running many X servers at once can take seconds. A wait that succeeds ends early.
inline constexpr int kScreenWaitMs = 15000;
// The pause between the two captures that must agree for a frame to count as settled.
inline constexpr int kSettleMs = 100;
// The pause between two captures while the wanted content has not shown yet.
inline constexpr int kScreenPollMs = 20;

// Captures with `capture` until a capture for which `wanted` holds is followed, kSettleMs later,
// by an equal one; `pause(ms)` waits between two captures (a sleep, or an event loop where the
// painting program is the test itself). True when that happened within `timeoutMs`; `shot` holds
// the last capture either way.
template <typename Capture, typename Wanted, typename Pause>
bool SettledCaptureWhen(QImage& shot, Capture capture, Wanted wanted, Pause pause,
                        int timeoutMs = kScreenWaitMs) {
  using Clock = std::chrono::steady_clock;
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  shot = capture();
  for (;;) {
    const bool candidate = wanted(static_cast<const QImage&>(shot));
    if (Clock::now() >= deadline) return false;
    pause(candidate ? kSettleMs : kScreenPollMs);
    QImage again = capture();
    if (candidate && again == shot) return true;
    shot = std::move(again);
  }
}

}  // namespace uitest
