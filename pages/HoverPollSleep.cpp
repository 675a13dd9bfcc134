/*
 * Lets a repeating poll stop once it keeps finding the same thing. A poll with a new finding only
 * stores it, the next equal poll arms the pointer watch, and a third equal poll with no motion
 * taken between says the timer may sleep. Motion read through the socket notifier clears the
 * stored finding and calls wake_, so the owner polls afresh.
 */
#include "pages/HoverPollSleep.h"

#include <utility>

HoverPollSleep::HoverPollSleep(std::function<desktop::PointerMotionWatch*()> openWatch,
                               std::function<void()> wake)
    : openWatch_(std::move(openWatch)),
      mayWatch_(static_cast<bool>(openWatch_)),
      wake_(std::move(wake)) {}

HoverPollSleep::~HoverPollSleep() { Forget(); }

bool HoverPollSleep::OpenWatch() {
  if (watch_ != nullptr) return true;
  if (!mayWatch_) return false;
  // The opener is moved out and cleared so that it runs at most once, whatever it returns.
  const std::function<desktop::PointerMotionWatch*()> open = std::move(openWatch_);
  openWatch_ = nullptr;
  desktop::PointerMotionWatch* watch = open();
  // After a failed open, mayWatch_ stays false, so every later MaySleep answers false and the poll
  // never sleeps.
  if (watch == nullptr || watch->Descriptor() < 0) {
    mayWatch_ = false;
    return false;
  }
  watch_ = watch;
  notifier_ = std::make_unique<QSocketNotifier>(watch_->Descriptor(), QSocketNotifier::Read);
  connect(notifier_.get(), &QSocketNotifier::activated, this, [this] { OnWatchReadable(); });
  return true;
}

bool HoverPollSleep::MaySleep(const Seen& seen) {
  if (!mayWatch_) return false;
  if (last_ != seen) {
    Forget();
    last_ = seen;
    return false;
  }
  if (!watching_) {
    if (!OpenWatch()) return false;
    // Armed now, the watch tells of every motion after this poll; the next poll that finds the
    // same again lets the timer sleep.
    watch_->Arm();
    watching_ = true;
    return false;
  }
  // Moved and back meanwhile: look again.
  if (watch_->TakeMotion()) {
    watching_ = false;
    return false;
  }
  return true;
}

void HoverPollSleep::Forget() {
  last_.reset();
  if (!watching_) return;
  watch_->Disarm();
  watching_ = false;
}

void HoverPollSleep::OnWatchReadable() {
  if (!watch_->TakeMotion()) return;
  watching_ = false;
  last_.reset();
  wake_();
}
