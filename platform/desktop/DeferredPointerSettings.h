#pragma once

#include <functional>
#include <memory>
#include <mutex>

#include "platform/desktop/PointerSettings.h"

namespace desktop {

// Pointer settings whose backend is made at the first get or set, not before: the X backend
// opens a connection of its own, which the program needs only once it applies or reads the
// settings, never for its first paint. Any thread may make the first call.
class DeferredPointerSettings : public PointerSettings {
 public:
  using Open = std::function<std::unique_ptr<PointerSettings>()>;
  // `open` must give a backend.
  explicit DeferredPointerSettings(Open open) : open_(std::move(open)) {}

  bool GetMouseSpeed(int& speed) override { return Backend().GetMouseSpeed(speed); }
  bool SetMouseSpeed(int speed) override { return Backend().SetMouseSpeed(speed); }
  bool GetMouseAcceleration(MouseAcceleration& value) override {
    return Backend().GetMouseAcceleration(value);
  }
  bool SetMouseAcceleration(const MouseAcceleration& value) override {
    return Backend().SetMouseAcceleration(value);
  }
  bool GetWheelScrollLines(int& lines) override { return Backend().GetWheelScrollLines(lines); }
  bool SetWheelScrollLines(int lines) override { return Backend().SetWheelScrollLines(lines); }
  bool GetDoubleClickTime(uint32_t& ms) override { return Backend().GetDoubleClickTime(ms); }
  bool SetDoubleClickTime(uint32_t ms) override { return Backend().SetDoubleClickTime(ms); }

 private:
  PointerSettings& Backend();

  Open open_;
  std::once_flag opened_;
  std::unique_ptr<PointerSettings> backend_;
};

}  // namespace desktop
