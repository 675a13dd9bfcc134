#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>

#include "device/DeviceCommand.h"
#include "device/HIDCommMFC.h"
#include "platform/sys/AutoResetEvent.h"

namespace device {

// The mouse's command protocol: finds the mouse's vendor collection by its capabilities, sends
// one 8-byte command at a time and waits for its echoed reply, reads and writes the flash in
// 4-byte chunks, and parses every input report on the reader thread. Reports that no command
// awaits become "MODEDPICHANGE_MSG" (the mouse changed its mode or DPI level by itself) and
// "KEYSTATUS_MSG" (wParam = button state), posted to the notify window.
//
// Commands come from one thread at a time and return 1 or 0; 0 without sending anything while
// the device is closed or another command is in flight. A failed command is not retried; only a
// flash read repeats a chunk, to prove it while a late reply may come (below). A flash-read reply
// of another offset or a flash-write reply of other data is a late reply to an earlier command:
// it is dropped and the command goes on waiting within its time-out.
//
// Late flash replies. A flash reply names only part of its request (a read its offset, a write
// its data, an erase nothing), so a reply that comes after its command gave up can pass for the
// answer to a later command of its kind: a read of the same offset in another block, a write of
// the same data, any erase. The object therefore counts, for each of the three kinds, the
// replies that may still come: one more for each flash command that left and ended without
// taking a reply, one fewer for each flash reply of that kind that arrives and is dropped. A
// command yields at most one reply, so while the count is 0 a command can only take its own.
//  - ReadFlash proves every chunk it reads while the count of reads is s > 0 (taken when the
//    chunk is first sent): it reads the chunk again until one value came s + 1 times. At most s
//    of the replies taken are another command's, so that value is the flash's; it comes within
//    2s + 1 reads, and a chunk that has none by then fails the transfer.
//  - A write or an erase cannot be proven by repeating it: LastTransferUnproven() tells whether
//    the last one ran while replies of its kind could still come; the caller then reads back.
// Assumed: a missed flash reply comes within `lateWindowMs` of the last miss or never; once that
// window has passed with no new miss the counts are forgotten. They are kept when the device is
// closed and opened again, since a reply the mouse sends after the reopening reaches the new
// handle; an unplugged mouse's replies are lost, and its counts run out with the window.
class CKavrinUSBComm : public CHIDCommMFC {
 public:
  // `replyTimeoutMs` bounds each command's write and its wait for the reply; `lateWindowMs` is
  // how long after the last missed flash reply a reply may still come (see above).
  explicit CKavrinUSBComm(hid::HidBackend* backend = nullptr, uint32_t replyTimeoutMs = 1000,
                          uint32_t readTimeoutMs = 1000, uint32_t lateWindowMs = 5000);
  ~CKavrinUSBComm() override;

  using CHIDCommMFC::Open;
  // As the transport's Open; when the mouse's own interface is refused for lack of
  // permission, also says so once on standard error.
  int Open(const std::string& path) override;

  // The first interface with the mouse's vendor-collection capabilities (any ids).
  bool FindMouseDevice(std::string& out);

  int GetModeInfo();
  int GetDeviceVersion();
  // Succeed when the reply echoes b in byte 3 or c in byte 4.
  int SetDpi(uint8_t a, uint8_t b, uint8_t c);
  int GetDpi();
  int SetReportRate(uint8_t a, uint8_t b, uint8_t c);
  int GetReportRate();
  // Selects mode m (0-3).
  int SetCustomMode(uint8_t m);
  // t = 1: the controller's test mode (flash access); t = 0: normal mode.
  int SetMcuMode(int t);
  int EraseFlash(uint8_t block);
  // Refused when offset is not a multiple of 4 or offset + count is above 256.
  int WriteFlash(uint8_t block, size_t offset, size_t count, const uint8_t* data);
  // Refused when offset + count is above 256. Each chunk is proven as described above.
  int ReadFlash(uint8_t block, size_t offset, size_t count, uint8_t* out);
  // Whether the last EraseFlash or WriteFlash sent a command while a reply of its kind to an
  // earlier command could still come, so that its success may rest on that reply. Asked by the
  // thread that ran the transfer.
  bool LastTransferUnproven() const { return lastTransferUnproven_; }

  // Values of the last reports parsed; 0 until the first.
  int GetCurrentMode() const;
  int GetCurrentDpiIndex() const;
  int GetCurrentRateIndex() const;
  uint32_t GetVersionBytes() const;
  int GetDpiAndRate(uint8_t outDpi[4], uint8_t outRate[4]) const;

  bool OnReport(const uint8_t* buffer, size_t length) override;
  // Finds the mouse by its capabilities (not by the stored ids, which other collections and
  // nodes of the same mouse share): reopens it when it is present, closed and a window is set;
  // closes it when it is gone; follows it when it reappeared at another path. Returns 1.
  int OnDeviceChange(sys::WPARAM wParam, sys::LPARAM lParam) override;

 protected:
  using Bytes = std::array<uint8_t, 7>;  // report bytes 1 to 7

  // Sends one command and waits for the reply with the command byte `awaited`; `got` is the
  // reply's bytes 1 to 7. The caller holds busy.
  bool Exchange(const Bytes& bytes, uint8_t awaited, Bytes& got);
  // A whole command: refusals, busy, Exchange, then `accept` on the reply.
  template <typename Accept>
  int Command(const Bytes& bytes, uint8_t awaited, Accept accept);
  bool BeginCommand();
  void EndCommand() { busy = false; }
  // One chunk of ReadFlash, proven while stale read replies may come.
  bool ReadChunk(uint8_t block, uint8_t at, size_t k, uint8_t* out);
  // The replies of the flash command `kind` (CMD_FLASH_WRITE, _READ or _ERASE) that may still
  // come from earlier commands; forgets all of them once the late window has passed.
  int StaleReplies(uint8_t kind);
  void AcceptReplyLocked(const uint8_t* report);
  // False for a flash reply whose own echo shows it answers another request than the command
  // in flight (a read of another offset, a write of other data): a late reply to an earlier
  // command. Other replies carry nothing that names their request.
  bool AnswersCommandLocked(const uint8_t* report) const;

  std::atomic<bool> busy{false};
  // Guards the fields below that the parser writes: "is a reply awaited" and "take it" are
  // one step on either side.
  mutable std::mutex replyLock;
  int replied = 0;
  sys::AutoResetEvent hReplyEvent;
  int expectedReply = 0;  // command byte whose reply is awaited; 0 none
  Bytes command{};
  Bytes reply{};  // bytes 1 to 7 of the last awaited reply
  uint32_t deviceId = 0;
  int currentRateIndex = 0;
  int currentDpiIndex = 0;
  int currentMode = 0;
  uint8_t dpiLevel[4] = {};
  uint8_t rateIndex[4] = {};
  uint16_t keyStatus = 0;
  // Flash replies that may still come, by kind (command byte - 1). The parser only lowers them.
  std::array<int, 3> staleFlashReplies_{};

 private:
  // The sending thread's, while it holds busy.
  uint32_t lastMissTick_ = 0;  // tick of the last missed flash reply
  bool lastTransferUnproven_ = false;
  uint32_t replyTimeoutMs_;
  uint32_t lateWindowMs_;
  uint32_t modeDpiChangeMsg_;
  uint32_t keyStatusMsg_;
};

}  // namespace device
