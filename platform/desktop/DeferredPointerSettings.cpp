/*
 * Builds the backend on the first call from any thread, then reuses it.
 */
#include "platform/desktop/DeferredPointerSettings.h"

namespace desktop {

PointerSettings& DeferredPointerSettings::Backend() {
  std::call_once(opened_, [this] {
    backend_ = open_();
    // Drops the factory and whatever it captured once it has been used.
    open_ = nullptr;
  });
  return *backend_;
}

}  // namespace desktop
