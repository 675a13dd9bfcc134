/*
 * Emulates the mouse's firmware behind an 8-byte report interface. ReceiveOutputReport logs each
 * output report, picks a matching fault, runs the command through ExecuteLocked and passes the
 * reply to Send. Send either hands it straight to the host through DeliverNow or queues it in a
 * heap that DeliveryLoop drains on the mouse's own thread. mutex_ guards the firmware state, log,
 * faults and queue. Where both locks are held, hostMutex_ is taken before mutex_. Each change to
 * the persistent state bumps stateSerial_, and each mutator compares the serial before and after
 * to decide whether NotifyStateChange calls the observer, outside the lock.
 */
#include "sim/SimulatedMouse.h"

#include <algorithm>

#include "platform/sys/WinError.h"
#include "sim/PreciseWait.h"

namespace sim {
namespace {

// Values of byte 2 for CMD_MODE_INFO: set the current mode, switch to test mode, switch to normal
// mode.
constexpr uint8_t kSubSetMode = 0x08;
constexpr uint8_t kSubTestMode = 0x84;
constexpr uint8_t kSubNormalMode = 0x80;
// Byte 2 value of a DPI or report-rate command that stores the nibbles; any other value only reads
// them back.
constexpr uint8_t kSetAllModes = 0x0F;
// Highest DPI level and rate index accepted; a nibble above them leaves that mode unchanged.
constexpr int kMaxDpiLevel = 7;
constexpr int kMaxRateIndex = 3;

// Heap order for the pending reports: the earliest due first, and in the order produced.
bool LaterThan(const auto& a, const auto& b) {
  // Used as a "greater" comparator, so the heap front is the smallest (due, sequence); two reports
  // due at the same moment leave by sequence, e.g. 4 before 7.
  return a.due != b.due ? a.due > b.due : a.sequence > b.sequence;
}

}  // namespace

SimulatedMouse::SimulatedMouse(uint32_t deviceId) : deviceId_(deviceId) {
  // Erased flash is all 0xFF, since programming can only clear bits.
  for (FlashBlock& block : flash_) block.fill(0xFF);
  dpiLevel_.fill(1);
  rateIndex_.fill(3);
  // Started last in the body, so every member the loop reads already exists; it sleeps until a
  // delayed report is queued.
  deliveryThread_ = std::thread([this] { DeliveryLoop(); });
}

SimulatedMouse::~SimulatedMouse() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Set under mutex_ so DeliveryLoop cannot miss the wake-up between checking stopping_ and
    // waiting.
    stopping_ = true;
  }
  pendingChanged_.notify_all();
  // Joined before the members go away, because the loop uses mutex_, pending_ and the host.
  deliveryThread_.join();
}

void SimulatedMouse::AttachHost(Host* host) {
  // Taking hostMutex_ waits out any DeliverNow or NotifyHost still running, which is how
  // AttachHost returns only once the old host is no longer being called.
  std::lock_guard<std::recursive_mutex> lock(hostMutex_);
  host_ = host;
}

int SimulatedMouse::ReceiveOutputReport(const Report& report) {
  std::optional<Report> reply;
  std::optional<Fault> fault;
  std::vector<Pending> arriving;
  bool unplugged = false;
  uint64_t before = 0;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!connected_) return winerr::ERROR_DEVICE_NOT_CONNECTED;
    before = stateSerial_;
    // Example: DisconnectAtCommand(2) lets the next command through with the countdown at 1; the
    // one after takes it to 0 and unplugs the mouse before it is logged or run, dropping queued
    // reports.
    if (disconnectCountdown_ > 0 && --disconnectCountdown_ == 0) {
      connected_ = false;
      pending_.clear();
      unplugged = true;
    } else {
      // The log fills as a vector and then becomes a ring: each new report overwrites the oldest
      // at logStart_, which then moves on.
      if (log_.size() < kCommandLogCapacity) {
        log_.push_back(report);
      } else {
        log_[logStart_] = report;
        logStart_ = (logStart_ + 1) % kCommandLogCapacity;
      }
      // Late replies meant to arrive with this command are pulled out before it runs, so they are
      // delivered below, ahead of its own reply.
      arriving = TakeArrivingWithLocked(report);
      // The first matching fault wins. Only a positive count is decremented, so kEveryCommand (-1)
      // stays until ClearFaults. erase invalidates the iterator, hence the immediate break.
      for (auto it = faults_.begin(); it != faults_.end(); ++it) {
        if (it->command && *it->command != report[1]) continue;
        if (it->match && !it->match(report)) continue;
        fault = *it;
        if (it->count > 0 && --it->count == 0) faults_.erase(it);
        break;
      }
      // LostCommand skips the firmware entirely; every other kind still runs the command and only
      // alters the reply.
      if (!fault || fault->kind != FaultKind::LostCommand) reply = ExecuteLocked(report);
    }
  }
  // Delivered outside mutex_, since DeliverNow takes the host lock and runs the host and reply
  // hook.
  for (const Pending& p : arriving) DeliverNow(p.bytes, p.isReply, p.command);
  // The change is kept before the reply leaves, as the real flash has it before it answers.
  NotifyStateChange(before);
  if (unplugged) {
    NotifyHost(false);
    return winerr::ERROR_DEVICE_NOT_CONNECTED;
  }
  if (!reply) return winerr::ERROR_SUCCESS;

  uint32_t delayMs = 0;
  if (fault) {
    switch (fault->kind) {
      case FaultKind::NoReply:
        return winerr::ERROR_SUCCESS;
      case FaultKind::LateReply:
        delayMs = fault->delayMs;
        break;
      case FaultKind::WrongEcho:
        (*reply)[1] = fault->echo;
        break;
      case FaultKind::WrongReportId:
        (*reply)[0] = fault->reportId;
        break;
      case FaultKind::WrongData:
        if (fault->patch) fault->patch(*reply);
        break;
      case FaultKind::WrongLength:
      case FaultKind::LostCommand:
        break;
    }
  }
  std::vector<uint8_t> bytes(reply->begin(), reply->end());
  // resize cuts a longer reply or pads a shorter one with zeros; e.g. length 10 adds two zero
  // bytes.
  if (fault && fault->kind == FaultKind::WrongLength) bytes.resize(fault->length, 0);
  // Only a LateReply passes its arriveWith into the queue, so only such a reply can leave early.
  Send(std::move(bytes), delayMs, true, report[1],
       fault && fault->kind == FaultKind::LateReply ? fault->arriveWith : nullptr);
  return winerr::ERROR_SUCCESS;
}

std::optional<Report> SimulatedMouse::Execute(const Report& command) {
  std::optional<Report> reply;
  uint64_t before;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    before = stateSerial_;
    reply = ExecuteLocked(command);
  }
  NotifyStateChange(before);
  return reply;
}

// Caller holds mutex_. stateSerial_ is bumped only when a stored value actually changes, so a
// repeated identical write notifies nobody.
std::optional<Report> SimulatedMouse::ExecuteLocked(const Report& c) {
  if (c[0] != kReportId) return std::nullopt;
  Report r{};
  r[0] = kReportId;
  r[1] = c[1];
  switch (c[1]) {
    case CMD_FLASH_WRITE: {
      if (!testMode_) return std::nullopt;
      // Example: B3 01 10 23 ... addresses block 2, three bytes at offsets 0x10-0x12; byte 3 0x25
      // asks for five bytes and is refused with status 0.
      const unsigned offset = c[2];
      const unsigned block = c[3] >> 4;
      const unsigned count = c[3] & 0x0F;
      r[3] = c[3];
      if (block >= kFlashBlockCount || count < 1 || count > 4 || offset + count > kFlashBlockSize)
        return r;  // status 0: refused
      for (unsigned j = 0; j < count; ++j) {
        uint8_t& cell = flash_[block][offset + j];
        // Counts a change only when the AND clears a bit: a cell of 0xF0 written with 0x3C becomes
        // 0x30 and bumps the serial; written with 0xFF it stays.
        if ((cell & c[4 + j]) != cell) ++stateSerial_;
        cell &= c[4 + j];  // programming can only clear bits
        r[4 + j] = cell;
      }
      r[2] = 1;
      return r;
    }
    case CMD_FLASH_READ: {
      if (!testMode_) return std::nullopt;
      const unsigned offset = c[2];
      const unsigned count = c[3];
      const unsigned block = c[4];
      // Unlike a refused write, a bad read gets no reply at all.
      if (block >= kFlashBlockCount || count < 1 || count > 4 || offset + count > kFlashBlockSize)
        return std::nullopt;
      r[2] = c[2];
      r[3] = c[3];
      std::copy_n(flash_[block].begin() + offset, count, r.begin() + 4);
      return r;
    }
    case CMD_FLASH_ERASE: {
      if (!testMode_) return std::nullopt;
      const unsigned block = c[2];
      r[3] = c[2];
      // The complement must match the block: block 2 needs byte 3 = 0xFD, along with the fixed
      // bytes that follow.
      const bool accepted = block < kFlashBlockCount && c[3] == static_cast<uint8_t>(~c[2]) &&
                            c[4] == 0x55 && c[5] == 0xAA && c[6] == 0x55;
      if (accepted) {
        if (std::any_of(flash_[block].begin(), flash_[block].end(),
                        [](uint8_t b) { return b != 0xFF; }))
          ++stateSerial_;
        flash_[block].fill(0xFF);
        r[2] = 1;
      }
      return r;
    }
    case CMD_MODE_INFO:
      // A mode out of range or equal to the current one is ignored; the reply still reports the
      // state.
      if (c[2] == kSubSetMode && c[3] < kModeCount && c[3] != currentMode_) {
        currentMode_ = c[3];
        ++stateSerial_;
      }
      // Test mode is not persistent state, so it bumps no serial and triggers no observer.
      if (c[2] == kSubTestMode) testMode_ = true;
      if (c[2] == kSubNormalMode) testMode_ = false;
      return ModeInfoLocked();
    case CMD_DPI:
    case CMD_REPORT_RATE: {
      // DPI and report rate share this code, differing only in the array and the upper limit.
      std::array<int, kModeCount>& values = c[1] == CMD_DPI ? dpiLevel_ : rateIndex_;
      const int max = c[1] == CMD_DPI ? kMaxDpiLevel : kMaxRateIndex;
      if (c[2] == kSetAllModes) {
        // Example: byte 3 = 0x52 and byte 4 = 0x31 give modes 0-3 the values 2, 5, 1 and 3.
        const int nibbles[kModeCount] = {c[3] & 0x0F, c[3] >> 4, c[4] & 0x0F, c[4] >> 4};
        for (int m = 0; m < kModeCount; ++m) {
          if (nibbles[m] > max || nibbles[m] == values[m]) continue;
          values[m] = nibbles[m];
          ++stateSerial_;
        }
      }
      r[2] = c[2];
      // Packed back the same way, so the reply shows the stored values even where a nibble was out
      // of range and skipped.
      r[3] = static_cast<uint8_t>(values[0] | values[1] << 4);
      r[4] = static_cast<uint8_t>(values[2] | values[3] << 4);
      return r;
    }
    case CMD_VERSION:
      // Little-endian: 0x4417A001 is sent as 01 A0 17 44.
      for (int i = 0; i < 4; ++i) r[2 + i] = static_cast<uint8_t>(deviceId_ >> (8 * i));
      return r;
    default:
      return std::nullopt;
  }
}

Report SimulatedMouse::ModeInfoLocked() const {
  Report r{};
  r[0] = kReportId;
  r[1] = CMD_MODE_INFO;
  r[4] =
      static_cast<uint8_t>(rateIndex_[currentMode_] | currentMode_ << 4 | (testMode_ ? 0x80 : 0));
  r[5] = static_cast<uint8_t>(dpiLevel_[currentMode_] << 4);
  return r;
}

void SimulatedMouse::Send(std::vector<uint8_t> bytes, uint32_t delayMs, bool isReply,
                          uint8_t command, std::function<bool(const Report&)> arriveWith) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!connected_) return;
    // Latency and the extra delay add; only a total of 0 delivers on the calling thread, before it
    // returns.
    const uint32_t total = latencyMs_ + delayMs;
    if (total > 0) {
      // sequence orders reports that share a due time.
      pending_.push_back(
          Pending{std::chrono::steady_clock::now() + std::chrono::milliseconds(total),
                  nextSequence_++, std::move(bytes), isReply, command, std::move(arriveWith)});
      std::push_heap(pending_.begin(), pending_.end(),
                     [](const Pending& a, const Pending& b) { return LaterThan(a, b); });
      // Wakes the loop, since this report may be due before the one it is waiting for.
      pendingChanged_.notify_all();
      return;
    }
  }
  DeliverNow(bytes, isReply, command);
}

std::vector<SimulatedMouse::Pending> SimulatedMouse::TakeArrivingWithLocked(
    const Report& command) {
  std::vector<Pending> taken;
  const auto arrives = [&](const Pending& p) { return p.arriveWith && p.arriveWith(command); };
  // Leaves the heap untouched when no queued report matches.
  if (std::none_of(pending_.begin(), pending_.end(), arrives)) return taken;
  std::vector<Pending> kept;
  for (Pending& p : pending_) (arrives(p) ? taken : kept).push_back(std::move(p));
  pending_ = std::move(kept);
  const auto later = [](const Pending& a, const Pending& b) { return LaterThan(a, b); };
  // Removing entries breaks the heap property, so it is rebuilt from the remainder.
  std::make_heap(pending_.begin(), pending_.end(), later);
  // Sorted by sequence so the early reports leave in the order they were produced.
  std::sort(taken.begin(), taken.end(),
            [](const Pending& a, const Pending& b) { return a.sequence < b.sequence; });
  return taken;
}

void SimulatedMouse::DeliverNow(const std::vector<uint8_t>& bytes, bool isReply, uint8_t command) {
  // The host lock is held across the hook, so that what the hook injects follows the reply
  // before any report of another thread.
  std::lock_guard<std::recursive_mutex> hostLock(hostMutex_);
  ReplyHook hook;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Re-checked, because a report taken off the queue or sent directly can reach here after
    // Disconnect.
    if (!connected_) return;
    // Only replies call the hook. It is copied under mutex_ and run after releasing it, so it may
    // inject reports; with no latency that re-enters DeliverNow on this thread, hence the
    // recursive host lock.
    if (isReply) hook = replyHook_;
  }
  if (host_) host_->DeliverInputReport(bytes);
  if (hook) hook(command);
}

void SimulatedMouse::NotifyHost(bool connected) {
  std::lock_guard<std::recursive_mutex> hostLock(hostMutex_);
  if (host_) host_->ConnectionChanged(connected);
}

void SimulatedMouse::DeliveryLoop() {
  const auto later = [](const Pending& a, const Pending& b) { return LaterThan(a, b); };
  std::unique_lock<std::mutex> lock(mutex_);
  while (!stopping_) {
    if (pending_.empty()) {
      // Nothing queued: waits for Send or the destructor to notify.
      pendingChanged_.wait(lock);
      continue;
    }
    const auto due = pending_.front().due;
    const auto now = std::chrono::steady_clock::now();
    if (now < SleepTarget(due)) {
      // A coarse wait on the condition variable, re-evaluated each turn, because a new earlier
      // report or stopping may wake it.
      pendingChanged_.wait_until(lock, SleepTarget(due));
      continue;
    }
    if (now < due) {
      // The last stretch, without the lock, so that commands and injections go on meanwhile; a
      // report queued for earlier is taken at the next turn.
      lock.unlock();
      PreciseWaitRest(due);
      lock.lock();
      continue;
    }
    // pop_heap moves the earliest report to the back, where it is taken out.
    std::pop_heap(pending_.begin(), pending_.end(), later);
    Pending next = std::move(pending_.back());
    pending_.pop_back();
    // Delivered without mutex_, as in Send, so commands can proceed while the host runs.
    lock.unlock();
    DeliverNow(next.bytes, next.isReply, next.command);
    lock.lock();
  }
}

FlashBlock SimulatedMouse::GetFlashBlock(int block) const {
  FlashBlock out;
  out.fill(0xFF);
  std::lock_guard<std::mutex> lock(mutex_);
  // An out-of-range block yields the 0xFF fill, like an erased block.
  if (block >= 0 && block < kFlashBlockCount) out = flash_[block];
  return out;
}

bool SimulatedMouse::SetFlashBlock(int block, const FlashBlock& data) {
  if (block < 0 || block >= kFlashBlockCount) return false;
  uint64_t before;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    before = stateSerial_;
    // Identical data leaves the serial unchanged, so the observer is not called.
    if (flash_[block] != data) {
      flash_[block] = data;
      ++stateSerial_;
    }
  }
  NotifyStateChange(before);
  return true;
}

bool SimulatedMouse::InTestMode() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return testMode_;
}

void SimulatedMouse::SetTestMode(bool test) {
  std::lock_guard<std::mutex> lock(mutex_);
  // Test mode is not part of PersistentState, so the observer is not called.
  testMode_ = test;
}

uint32_t SimulatedMouse::DeviceId() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return deviceId_;
}

void SimulatedMouse::SetDeviceId(uint32_t id) {
  std::lock_guard<std::mutex> lock(mutex_);
  // Only later version replies carry the new id.
  deviceId_ = id;
}

int SimulatedMouse::CurrentMode() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return currentMode_;
}

bool SimulatedMouse::SetCurrentMode(int mode) {
  if (mode < 0 || mode >= kModeCount) return false;
  uint64_t before;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    before = stateSerial_;
    if (currentMode_ != mode) {
      currentMode_ = mode;
      ++stateSerial_;
    }
  }
  NotifyStateChange(before);
  return true;
}

int SimulatedMouse::DpiLevel(int mode) const {
  if (mode < 0 || mode >= kModeCount) return -1;
  std::lock_guard<std::mutex> lock(mutex_);
  return dpiLevel_[mode];
}

bool SimulatedMouse::SetDpiLevel(int mode, int level) {
  if (mode < 0 || mode >= kModeCount || level < 0 || level > kMaxDpiLevel) return false;
  uint64_t before;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    before = stateSerial_;
    if (dpiLevel_[mode] != level) {
      dpiLevel_[mode] = level;
      ++stateSerial_;
    }
  }
  NotifyStateChange(before);
  return true;
}

int SimulatedMouse::RateIndex(int mode) const {
  if (mode < 0 || mode >= kModeCount) return -1;
  std::lock_guard<std::mutex> lock(mutex_);
  return rateIndex_[mode];
}

bool SimulatedMouse::SetRateIndex(int mode, int index) {
  if (mode < 0 || mode >= kModeCount || index < 0 || index > kMaxRateIndex) return false;
  uint64_t before;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    before = stateSerial_;
    if (rateIndex_[mode] != index) {
      rateIndex_[mode] = index;
      ++stateSerial_;
    }
  }
  NotifyStateChange(before);
  return true;
}

SimulatedMouse::PersistentState SimulatedMouse::PersistentStateLocked() const {
  PersistentState state;
  state.flash = flash_;
  state.dpiLevel = dpiLevel_;
  state.rateIndex = rateIndex_;
  state.currentMode = currentMode_;
  return state;
}

SimulatedMouse::PersistentState SimulatedMouse::GetPersistentState() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return PersistentStateLocked();
}

bool SimulatedMouse::SetPersistentState(const PersistentState& state) {
  const auto within = [](int v, int max) { return v >= 0 && v <= max; };
  // Every value is checked before locking, so a refused state changes nothing.
  if (!within(state.currentMode, kModeCount - 1)) return false;
  for (int m = 0; m < kModeCount; ++m) {
    if (!within(state.dpiLevel[m], kMaxDpiLevel) || !within(state.rateIndex[m], kMaxRateIndex))
      return false;
  }
  uint64_t before;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    before = stateSerial_;
    // However many fields differ, this counts as one change with one serial.
    if (flash_ != state.flash || dpiLevel_ != state.dpiLevel || rateIndex_ != state.rateIndex ||
        currentMode_ != state.currentMode) {
      flash_ = state.flash;
      dpiLevel_ = state.dpiLevel;
      rateIndex_ = state.rateIndex;
      currentMode_ = state.currentMode;
      ++stateSerial_;
    }
  }
  NotifyStateChange(before);
  return true;
}

void SimulatedMouse::SetStateObserver(StateObserver observer) {
  std::lock_guard<std::mutex> lock(mutex_);
  stateObserver_ = std::move(observer);
}

void SimulatedMouse::NotifyStateChange(uint64_t before) {
  StateObserver observer;
  PersistentState state;
  uint64_t serial;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Copied under the lock and called outside it, so the observer can call the mouse's getters
    // without deadlocking on mutex_.
    if (stateSerial_ == before || !stateObserver_) return;
    observer = stateObserver_;
    state = PersistentStateLocked();
    serial = stateSerial_;
  }
  observer(state, serial);
}

std::vector<Report> SimulatedMouse::CommandLog() const {
  std::lock_guard<std::mutex> lock(mutex_);
  // Rotates the ring to oldest-first: while not full, logStart_ is 0 and the log is returned as
  // is; full with logStart_ = 10, entries 10-4095 come before 0-9.
  std::vector<Report> out(log_.begin() + static_cast<std::ptrdiff_t>(logStart_), log_.end());
  out.insert(out.end(), log_.begin(), log_.begin() + static_cast<std::ptrdiff_t>(logStart_));
  return out;
}

void SimulatedMouse::ClearCommandLog() {
  std::lock_guard<std::mutex> lock(mutex_);
  log_.clear();
  logStart_ = 0;
}

void SimulatedMouse::InjectKeyStatus(uint16_t state, uint32_t delayMs) {
  std::vector<uint8_t> bytes(kReportLength, 0);
  bytes[0] = kReportId;
  bytes[1] = CMD_KEY_STATUS;
  // Low byte first: state 0x0105 is sent as 05 01.
  bytes[2] = static_cast<uint8_t>(state);
  bytes[3] = static_cast<uint8_t>(state >> 8);
  Send(std::move(bytes), delayMs, false, CMD_KEY_STATUS);
}

void SimulatedMouse::InjectModeInfo(uint32_t delayMs) {
  Report report;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // A snapshot taken under the lock; Send takes mutex_ itself, so it runs after release.
    report = ModeInfoLocked();
  }
  Send(std::vector<uint8_t>(report.begin(), report.end()), delayMs, false, CMD_MODE_INFO);
}

bool SimulatedMouse::ChangeModeByButton(int mode, int level, int rate) {
  if (mode < 0 || mode >= kModeCount || level < 0 || level > kMaxDpiLevel || rate < 0 ||
      rate > kMaxRateIndex)
    return false;
  uint64_t before;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    before = stateSerial_;
    if (currentMode_ != mode || dpiLevel_[mode] != level || rateIndex_[mode] != rate) {
      currentMode_ = mode;
      dpiLevel_[mode] = level;
      rateIndex_[mode] = rate;
      ++stateSerial_;
    }
  }
  NotifyStateChange(before);
  // Reads the state again, so the report shows any change another thread made in between.
  InjectModeInfo();
  return true;
}

void SimulatedMouse::InjectReport(std::span<const uint8_t> bytes, uint32_t delayMs) {
  // Byte 1 when there is one, else 0.
  const uint8_t command = bytes.size() > 1 ? bytes[1] : 0;
  Send(std::vector<uint8_t>(bytes.begin(), bytes.end()), delayMs, false, command);
}

void SimulatedMouse::SetReplyHook(ReplyHook hook) {
  std::lock_guard<std::mutex> lock(mutex_);
  replyHook_ = std::move(hook);
}

void SimulatedMouse::SetLatency(uint32_t ms) {
  std::lock_guard<std::mutex> lock(mutex_);
  // Applies to reports sent from now on; queued ones keep their due time.
  latencyMs_ = ms;
}

void SimulatedMouse::AddFault(Fault fault) {
  // A count of 0 is dropped here; kept, it would match forever, since only positive counts are
  // decremented.
  if (fault.count == 0) return;
  std::lock_guard<std::mutex> lock(mutex_);
  faults_.push_back(std::move(fault));
}

void SimulatedMouse::ClearFaults() {
  std::lock_guard<std::mutex> lock(mutex_);
  faults_.clear();
}

void SimulatedMouse::DisconnectAtCommand(int n) {
  std::lock_guard<std::mutex> lock(mutex_);
  // A negative n is treated as 0, which cancels.
  disconnectCountdown_ = std::max(n, 0);
}

void SimulatedMouse::Disconnect() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!connected_) return;
    connected_ = false;
    disconnectCountdown_ = 0;
    // Queued reports are dropped, and the host is told outside the lock.
    pending_.clear();
  }
  NotifyHost(false);
}

void SimulatedMouse::Reconnect() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (connected_) return;
    connected_ = true;
    // Flash and settings are kept; the queue was already emptied when the mouse was unplugged.
    testMode_ = false;  // the controller powers up in normal mode
  }
  NotifyHost(true);
}

bool SimulatedMouse::IsConnected() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return connected_;
}

}  // namespace sim
