/*
 * Drives a SimulatedMouse through its firmware commands and its link to a host, checking the exact
 * reply bytes of each command. Commands are built as reports by Cmd and the flash helpers. They go
 * either to Execute, which returns the reply directly, or to ReceiveOutputReport, which logs them
 * and delivers replies to an attached RecordingHost. RecordingHost copies each delivered report
 * under a mutex and wakes WaitForReports, so tests with latency or late replies can wait for
 * reports that arrive after the call returns. Faults, disconnects and injected reports are set per
 * test and checked against what the host received, in what order and when.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/sys/WinError.h"
#include "sim/SimulatedMouse.h"

namespace sim {
namespace {

using Bytes = std::vector<uint8_t>;

// Puts kReportId in byte 0 and the given bytes from byte 1 on, leaving the rest zero; the list
// must not be longer than the report minus its ID byte, since std::copy checks no bounds.
Report Cmd(std::initializer_list<uint8_t> bytes1to7) {
  Report r{};
  r[0] = kReportId;
  std::copy(bytes1to7.begin(), bytes1to7.end(), r.begin() + 1);
  return r;
}

// A plain byte vector for comparing with what the host recorded, which can be of any length,
// unlike a Report.
Bytes B(std::initializer_list<uint8_t> bytes) { return Bytes(bytes); }

// Records what the mouse sends, and lets a test wait for it.
class RecordingHost : public SimulatedMouse::Host {
 public:
  // Copies the bytes, since a span owns nothing, stamps the arrival time for the delay tests, and
  // wakes any WaitForReports.
  void DeliverInputReport(std::span<const uint8_t> report) override {
    std::lock_guard<std::mutex> lock(mutex_);
    reports_.emplace_back(report.begin(), report.end());
    arrivals_.push_back(std::chrono::steady_clock::now());
    changed_.notify_all();
  }
  // Connection changes are recorded in order; nothing waits on them, so there is no notify.
  void ConnectionChanged(bool connected) override {
    std::lock_guard<std::mutex> lock(mutex_);
    connections_.push_back(connected);
  }
  // Each getter returns a copy taken under the lock, so a test can walk it while later reports
  // still arrive.
  std::vector<Bytes> Reports() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return reports_;
  }
  std::vector<std::chrono::steady_clock::time_point> Arrivals() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return arrivals_;
  }
  std::vector<bool> Connections() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return connections_;
  }
  // Counts all reports so far, earlier ones included, and returns false if timeoutMs passes before
  // n are in; the predicate also guards against spurious wakeups.
  bool WaitForReports(size_t n, uint32_t timeoutMs = 2000) {
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                             [&] { return reports_.size() >= n; });
  }

 private:
  // Mutable so the const getters can lock it.
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<Bytes> reports_;
  std::vector<std::chrono::steady_clock::time_point> arrivals_;
  std::vector<bool> connections_;
};

struct MouseWithHost : ::testing::Test {
  // Members are built before this body runs, so host exists when attached; host is destroyed
  // before mouse, so the destructor body detaches it first and the mouse keeps no pointer to a
  // dead host.
  MouseWithHost() { mouse.AttachHost(&host); }
  ~MouseWithHost() override { mouse.AttachHost(nullptr); }
  SimulatedMouse mouse;
  RecordingHost host;
};

// The block, its bitwise complement, then three fixed bytes; RefusesMalformedFlashCommands alters
// each of these in turn and the erase is refused. For block 2 the complement is 0xFD.
Report Erase(uint8_t block) {
  return Cmd({CMD_FLASH_ERASE, block, static_cast<uint8_t>(~block), 0x55, 0xAA, 0x55});
}
// Packs block into the high nibble and the count k into the low nibble of one byte, so block 1
// with four bytes gives 0x14; only values below 16 survive the uint8_t cast intact.
Report Write(uint8_t block, uint8_t offset, std::array<uint8_t, 4> d, uint8_t k = 4) {
  return Cmd(
      {CMD_FLASH_WRITE, offset, static_cast<uint8_t>(block << 4 | k), d[0], d[1], d[2], d[3]});
}
// The block rides in byte 4 of the report, which is where the match predicates below look for it.
Report Read(uint8_t block, uint8_t offset, uint8_t k = 4) {
  return Cmd({CMD_FLASH_READ, offset, k, block});
}

// ---- The firmware's answers -------------------------------------------------------------

struct AnswerCase {
  // name labels failures through SCOPED_TRACE, setup prepares a fresh mouse, and reply is
  // std::nullopt when Execute must return nothing.
  std::string name;
  std::function<void(SimulatedMouse&)> setup;
  Report command;
  std::optional<Report> reply;
};

TEST(SimulatedMouseFirmware, AnswersEveryCommandAsTheProtocolExpects) {
  const auto none = [](SimulatedMouse&) {};
  const auto testMode = [](SimulatedMouse& m) { m.SetTestMode(true); };
  // Against this state the expected mode-info bytes line up as 0xA1 = 0x80 for test mode, 0x20 for
  // mode 2 and 1 for rate index 1, and 0x50 = DPI level 5 in the high nibble; a new mouse gives
  // 0x03 and 0x10 the same way.
  const auto mode2 = [](SimulatedMouse& m) {
    m.SetCurrentMode(2);
    m.SetRateIndex(2, 1);
    m.SetDpiLevel(2, 5);
    m.SetTestMode(true);
  };
  // DPI and rate replies hold one nibble per mode, mode 0 lowest: setting 0x21, 0x73 gives levels
  // 1, 2, 3, 7, while in 0x82, 0x3F the levels 8 and 15 are out of range, so those modes keep
  // level 1 and the echo reads 0x12, 0x31.
  const std::vector<AnswerCase> cases = {
      // New mouse: mode 0, rate index 3, DPI level 1, normal mode.
      {"mode info", none, Cmd({0x20}), Cmd({0x20, 0x00, 0x00, 0x03, 0x10})},
      {"mode info of mode 2 in test mode", mode2, Cmd({0x20}), Cmd({0x20, 0, 0, 0xA1, 0x50})},
      {"set mode 3", none, Cmd({0x20, 0x08, 0x03}), Cmd({0x20, 0, 0, 0x33, 0x10})},
      {"set mode 4 is ignored", none, Cmd({0x20, 0x08, 0x04}), Cmd({0x20, 0, 0, 0x03, 0x10})},
      {"controller to test mode", none, Cmd({0x20, 0x84}), Cmd({0x20, 0, 0, 0x83, 0x10})},
      {"controller to normal mode", testMode, Cmd({0x20, 0x80}), Cmd({0x20, 0, 0, 0x03, 0x10})},
      {"dpi query", none, Cmd({0x21}), Cmd({0x21, 0x00, 0x11, 0x11})},
      {"dpi query ignores b and c", none, Cmd({0x21, 0x00, 0x21, 0x43}),
       Cmd({0x21, 0x00, 0x11, 0x11})},
      {"dpi set", none, Cmd({0x21, 0x0F, 0x21, 0x73}), Cmd({0x21, 0x0F, 0x21, 0x73})},
      {"dpi level above 7 keeps that mode", none, Cmd({0x21, 0x0F, 0x82, 0x3F}),
       Cmd({0x21, 0x0F, 0x12, 0x31})},
      {"rate query", none, Cmd({0x22}), Cmd({0x22, 0x00, 0x33, 0x33})},
      {"rate set", none, Cmd({0x22, 0x0F, 0x10, 0x32}), Cmd({0x22, 0x0F, 0x10, 0x32})},
      {"rate index above 3 keeps that mode", none, Cmd({0x22, 0x0F, 0x40, 0x24}),
       Cmd({0x22, 0x0F, 0x30, 0x23})},
      {"version", none, Cmd({0x23}), Cmd({0x23, 0x01, 0xA0, 0x17, 0x44})},
      {"key status is the mouse's own", none, Cmd({0x24}), std::nullopt},
      {"unknown command", none, Cmd({0x25}), std::nullopt},
      {"other report id", none,
       [] {
         // The version command under a different report ID, which gets no reply.
         Report r = Cmd({0x23});
         r[0] = 0xB2;
         return r;
       }(),
       std::nullopt},
      {"flash read in normal mode", none, Read(0, 0), std::nullopt},
      {"flash write in normal mode", none, Write(0, 0, {0, 0, 0, 0}), std::nullopt},
      {"flash erase in normal mode", none, Erase(0), std::nullopt},
  };
  // A fresh mouse per case keeps one setup from leaking into the next; Execute needs no host, so
  // only the returned reply is checked.
  for (const AnswerCase& c : cases) {
    SCOPED_TRACE(c.name);
    SimulatedMouse mouse;
    c.setup(mouse);
    EXPECT_EQ(mouse.Execute(c.command), c.reply);
  }
}

TEST(SimulatedMouseFirmware, SetCommandsChangeTheStateOfEachMode) {
  SimulatedMouse mouse;
  mouse.Execute(Cmd({0x21, 0x0F, 0x21, 0x73}));  // DPI levels 1, 2, 3, 7
  mouse.Execute(Cmd({0x22, 0x0F, 0x10, 0x32}));  // rate indices 0, 1, 2, 3
  // Mode 3 is selected last, so the mode-info reply below shows its rate 3 and DPI level 7 as 0x33
  // and 0x70.
  mouse.Execute(Cmd({0x20, 0x08, 0x03}));
  EXPECT_EQ(mouse.CurrentMode(), 3);
  const int levels[kModeCount] = {1, 2, 3, 7};
  for (int m = 0; m < kModeCount; ++m) {
    EXPECT_EQ(mouse.DpiLevel(m), levels[m]) << m;
    EXPECT_EQ(mouse.RateIndex(m), m) << m;
  }
  // The mode-info report shows the current mode's rate and DPI level.
  EXPECT_EQ(mouse.Execute(Cmd({0x20})), Cmd({0x20, 0, 0, 0x33, 0x70}));
  // 0x84 enters test mode and 0x80 leaves it, as in the controller cases above.
  mouse.Execute(Cmd({0x20, 0x84}));
  EXPECT_TRUE(mouse.InTestMode());
  mouse.Execute(Cmd({0x20, 0x80}));
  EXPECT_FALSE(mouse.InTestMode());
}

TEST(SimulatedMouseFirmware, StateSettersRejectOutOfRangeValues) {
  SimulatedMouse mouse;
  // Mode must be 0 to 3, DPI level at most 7, rate index at most 3 and flash block below 6;
  // ChangeModeByButton rejects 4 as its first argument, 8 as its second and 4 as its third.
  EXPECT_FALSE(mouse.SetCurrentMode(4));
  EXPECT_FALSE(mouse.SetCurrentMode(-1));
  EXPECT_FALSE(mouse.SetDpiLevel(0, 8));
  EXPECT_FALSE(mouse.SetDpiLevel(4, 0));
  EXPECT_FALSE(mouse.SetRateIndex(0, 4));
  EXPECT_FALSE(mouse.SetFlashBlock(6, FlashBlock{}));
  EXPECT_FALSE(mouse.ChangeModeByButton(4, 0, 0));
  EXPECT_FALSE(mouse.ChangeModeByButton(1, 8, 0));
  EXPECT_FALSE(mouse.ChangeModeByButton(1, 0, 4));
  // Rejected calls change nothing, so the new mouse's values remain; DpiLevel answers -1 for a
  // mode out of range.
  EXPECT_EQ(mouse.CurrentMode(), 0);
  EXPECT_EQ(mouse.DpiLevel(0), 1);
  EXPECT_EQ(mouse.RateIndex(0), 3);
  EXPECT_EQ(mouse.DpiLevel(4), -1);
}

// ---- Flash --------------------------------------------------------------------------------

struct FlashFirmware : ::testing::Test {
  // Flash commands get no reply in normal mode, so each test in this fixture starts in test mode.
  FlashFirmware() { mouse.SetTestMode(true); }
  SimulatedMouse mouse;
};

TEST_F(FlashFirmware, WholeBlockRoundTripsThroughFourByteChunks) {
  FlashBlock data;
  // Since 7 is odd, i * 7 + 3 taken mod 256 gives each of the 256 offsets a different byte, so a
  // chunk written or read at the wrong offset cannot go unnoticed.
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i * 7 + 3);
  // Writes can only clear bits, so the block is erased first; the reply echoes the command, status
  // 1 and the block.
  ASSERT_EQ(mouse.Execute(Erase(4)), Cmd({0x03, 0x01, 0x04}));
  // 64 writes of four bytes cover the block; reply byte 2 is the status and bytes 4 to 7 are the
  // cells as they read after the write.
  for (unsigned off = 0; off < 256; off += 4) {
    const std::array<uint8_t, 4> d = {data[off], data[off + 1], data[off + 2], data[off + 3]};
    const std::optional<Report> reply = mouse.Execute(Write(4, static_cast<uint8_t>(off), d));
    ASSERT_TRUE(reply);
    EXPECT_NE((*reply)[2], 0);
    EXPECT_EQ(std::vector(reply->begin() + 4, reply->end()), std::vector(d.begin(), d.end()));
  }
  EXPECT_EQ(mouse.GetFlashBlock(4), data);
  FlashBlock readBack{};
  // A read reply echoes its offset in byte 2 and carries the data in bytes 4 to 7.
  for (unsigned off = 0; off < 256; off += 4) {
    const std::optional<Report> reply = mouse.Execute(Read(4, static_cast<uint8_t>(off)));
    ASSERT_TRUE(reply);
    EXPECT_EQ((*reply)[2], off);
    std::copy(reply->begin() + 4, reply->end(), readBack.begin() + off);
  }
  EXPECT_EQ(readBack, data);
  // The other blocks were not touched.
  FlashBlock erased;
  erased.fill(0xFF);
  EXPECT_EQ(mouse.GetFlashBlock(3), erased);
  EXPECT_EQ(mouse.GetFlashBlock(5), erased);
}

TEST_F(FlashFirmware, WriteOnlyClearsBitsSoUnerasedCellsFailTheEcho) {
  FlashBlock block;
  block.fill(0x0F);
  // Without an erase each write keeps at most the low nibble: 0xFF gives 0x0F and 0x3C gives 0x0C.
  mouse.SetFlashBlock(1, block);
  // Status says written, but the echo shows what the cells hold: 0x0F & 0xF0 = 0.
  EXPECT_EQ(mouse.Execute(Write(1, 8, {0xF0, 0xFF, 0x00, 0x3C})),
            Cmd({0x01, 0x01, 0x14, 0x00, 0x0F, 0x00, 0x0C}));
  // A second write over written cells ANDs again.
  mouse.Execute(Erase(1));
  mouse.Execute(Write(1, 0, {0xAA, 0xAA, 0xAA, 0xAA}));
  // 0xAA ANDed with 0x55, 0xFF, 0x0F, 0xAA gives 0x00, 0xAA, 0x0A, 0xAA, while the status still
  // says written.
  EXPECT_EQ(mouse.Execute(Write(1, 0, {0x55, 0xFF, 0x0F, 0xAA})),
            Cmd({0x01, 0x01, 0x14, 0x00, 0xAA, 0x0A, 0xAA}));
}

TEST_F(FlashFirmware, RefusesMalformedFlashCommands) {
  FlashBlock before;
  // Every block holds 0x5A beforehand, so the final loop shows that no refused command touched any
  // block.
  before.fill(0x5A);
  for (int b = 0; b < kFlashBlockCount; ++b) mouse.SetFlashBlock(b, before);
  struct Case {
    const char* name;
    Report command;
    std::optional<Report> reply;
  };
  // Refused erases and writes still reply, with status 0 and the block or the packed
  // block-and-count byte, while refused reads get no reply; offset plus count may not pass 256,
  // and 253 + 4 does.
  const std::vector<Case> cases = {
      {"erase: wrong complement", Cmd({0x03, 0x02, 0xFC, 0x55, 0xAA, 0x55}), Cmd({0x03, 0, 0x02})},
      {"erase: wrong magic 1", Cmd({0x03, 0x02, 0xFD, 0x54, 0xAA, 0x55}), Cmd({0x03, 0, 0x02})},
      {"erase: wrong magic 2", Cmd({0x03, 0x02, 0xFD, 0x55, 0xAB, 0x55}), Cmd({0x03, 0, 0x02})},
      {"erase: wrong magic 3", Cmd({0x03, 0x02, 0xFD, 0x55, 0xAA, 0x00}), Cmd({0x03, 0, 0x02})},
      {"erase: block 6", Erase(6), Cmd({0x03, 0, 0x06})},
      {"write: block 6", Write(6, 0, {0, 0, 0, 0}), Cmd({0x01, 0, 0x64})},
      {"write: count 0", Write(0, 0, {0, 0, 0, 0}, 0), Cmd({0x01, 0, 0x00})},
      {"write: count 5", Write(0, 0, {0, 0, 0, 0}, 5), Cmd({0x01, 0, 0x05})},
      {"write: past the block end", Write(0, 253, {0, 0, 0, 0}), Cmd({0x01, 0, 0x04})},
      {"read: block 6", Read(6, 0), std::nullopt},
      {"read: count 0", Read(0, 0, 0), std::nullopt},
      {"read: count 5", Read(0, 0, 5), std::nullopt},
      {"read: past the block end", Read(0, 253, 4), std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(mouse.Execute(c.command), c.reply);
  }
  for (int b = 0; b < kFlashBlockCount; ++b) EXPECT_EQ(mouse.GetFlashBlock(b), before) << b;
}

TEST_F(FlashFirmware, ShortChunksAtTheBlockEnd) {
  // 254 with two bytes and 255 with one end exactly at the block end, which the refusals above
  // allow.
  FlashBlock block{};
  block[254] = 0x12;
  block[255] = 0x34;
  mouse.SetFlashBlock(0, block);
  // A short read carries only k data bytes and the rest of the reply stays zero.
  EXPECT_EQ(mouse.Execute(Read(0, 254, 2)), Cmd({0x02, 254, 2, 0x12, 0x34}));
  mouse.Execute(Erase(0));
  // With k of 1 only d[0] is written and echoed, and byte 254 keeps its erased 0xFF.
  EXPECT_EQ(mouse.Execute(Write(0, 255, {0x77, 0x66, 0x55, 0x44}, 1)),
            Cmd({0x01, 0x01, 0x01, 0x77}));
  EXPECT_EQ(mouse.GetFlashBlock(0)[254], 0xFF);
  EXPECT_EQ(mouse.GetFlashBlock(0)[255], 0x77);
}

// ---- Delivery, log and injection ----------------------------------------------------------

TEST_F(MouseWithHost, ReplyReachesTheHostBeforeTheWriteReturns) {
  // There is no wait, so the reply must already be with the host when ReceiveOutputReport returns.
  EXPECT_EQ(mouse.ReceiveOutputReport(Cmd({0x23})), winerr::ERROR_SUCCESS);
  EXPECT_EQ(host.Reports(), std::vector<Bytes>{B({0xB3, 0x23, 0x01, 0xA0, 0x17, 0x44, 0, 0})});
}

TEST_F(MouseWithHost, LogsEveryReportReceivedAnsweredOrNot) {
  // The unknown command and the first read, sent in normal mode, get no reply but are logged; 0x84
  // then turns on test mode, so the identical second read is answered.
  const std::vector<Report> sent = {Cmd({0x23}), Cmd({0x25, 1, 2}), Read(0, 0), Cmd({0x20, 0x84}),
                                    Read(0, 0)};
  for (const Report& r : sent) mouse.ReceiveOutputReport(r);
  EXPECT_EQ(mouse.CommandLog(), sent);
  EXPECT_EQ(host.Reports().size(), 3u);  // version, mode info, the read in test mode
  mouse.ClearCommandLog();
  EXPECT_TRUE(mouse.CommandLog().empty());
}

// A long session keeps only the latest commands, oldest first, and a cleared log starts afresh.
TEST_F(MouseWithHost, TheLogKeepsOnlyTheLatestCommands) {
  // Command 0x25 gets no reply, and i spread over two bytes keeps each entry distinct beyond 255
  // commands.
  const auto numbered = [](size_t i) {
    return Cmd({0x25, static_cast<uint8_t>(i), static_cast<uint8_t>(i >> 8)});
  };
  const size_t extra = 10;
  // Ten more than the log holds, so commands 0 to 9 must have dropped out.
  for (size_t i = 0; i < kCommandLogCapacity + extra; ++i) mouse.ReceiveOutputReport(numbered(i));
  std::vector<Report> expected;
  for (size_t i = extra; i < kCommandLogCapacity + extra; ++i) expected.push_back(numbered(i));
  EXPECT_EQ(mouse.CommandLog(), expected);
  // After clearing, a command identical to an earlier one is logged as the sole entry.
  mouse.ClearCommandLog();
  mouse.ReceiveOutputReport(numbered(1));
  EXPECT_EQ(mouse.CommandLog(), std::vector<Report>{numbered(1)});
}

TEST_F(MouseWithHost, InjectedReportsCarryTheState) {
  // 0x0281 goes out low byte first as 0x81, 0x02; the mode-info report then shows mode 1 with rate
  // 2 as 0x12 and DPI level 6 as 0x60.
  mouse.InjectKeyStatus(0x0281);
  mouse.SetCurrentMode(1);
  mouse.SetDpiLevel(1, 6);
  mouse.SetRateIndex(1, 2);
  mouse.InjectModeInfo();
  const Bytes raw = {0xB3, 0x01, 0x09};
  // Raw bytes pass through unchanged, even at three bytes long.
  mouse.InjectReport(raw);
  EXPECT_EQ(host.Reports(), (std::vector<Bytes>{B({0xB3, 0x24, 0x81, 0x02, 0, 0, 0, 0}),
                                                B({0xB3, 0x20, 0, 0, 0x12, 0x60, 0, 0}), raw}));
}

TEST_F(MouseWithHost, ReplyHookRunsRightAfterEachReply) {
  std::vector<uint8_t> hooked;
  // The hook gets the command byte once its reply is out, so a report it injects lands between
  // that reply and the next.
  mouse.SetReplyHook([&](uint8_t command) {
    hooked.push_back(command);
    if (command == CMD_DPI) mouse.InjectModeInfo();
  });
  mouse.ReceiveOutputReport(Cmd({0x21}));
  mouse.ReceiveOutputReport(Read(0, 0));  // normal mode: no reply, no hook
  mouse.ReceiveOutputReport(Cmd({0x23}));
  EXPECT_EQ(hooked, (std::vector<uint8_t>{CMD_DPI, CMD_VERSION}));
  const std::vector<Bytes> reports = host.Reports();
  ASSERT_EQ(reports.size(), 3u);
  EXPECT_EQ(reports[0][1], CMD_DPI);
  EXPECT_EQ(reports[1][1], CMD_MODE_INFO);
  EXPECT_EQ(reports[2][1], CMD_VERSION);
}

TEST_F(MouseWithHost, FaultsAlterOnlyTheReply) {
  const Bytes version = {0xB3, 0x23, 0x01, 0xA0, 0x17, 0x44, 0, 0};
  struct Case {
    const char* name;
    Fault fault;
    std::vector<Bytes> delivered;
  };
  // Each case has its own mouse and host so a leftover fault cannot reach the next case, and h is
  // detached before it goes out of scope; the patch flips byte 2 (0x01 ^ 0xFF = 0xFE) and length 9
  // pads with a zero.
  std::vector<Case> cases = {
      {"no reply", {.kind = FaultKind::NoReply}, {}},
      {"wrong echo",
       {.kind = FaultKind::WrongEcho, .echo = 0x22},
       {B({0xB3, 0x22, 0x01, 0xA0, 0x17, 0x44, 0, 0})}},
      {"wrong report id",
       {.kind = FaultKind::WrongReportId, .reportId = 0xB4},
       {B({0xB4, 0x23, 0x01, 0xA0, 0x17, 0x44, 0, 0})}},
      {"short",
       {.kind = FaultKind::WrongLength, .length = 7},
       {B({0xB3, 0x23, 0x01, 0xA0, 0x17, 0x44, 0})}},
      {"long",
       {.kind = FaultKind::WrongLength, .length = 9},
       {B({0xB3, 0x23, 0x01, 0xA0, 0x17, 0x44, 0, 0, 0})}},
      {"wrong data",
       {.kind = FaultKind::WrongData, .patch = [](Report& r) { r[2] ^= 0xFF; }},
       {B({0xB3, 0x23, 0xFE, 0xA0, 0x17, 0x44, 0, 0})}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SimulatedMouse m;
    RecordingHost h;
    m.AttachHost(&h);
    m.AddFault(c.fault);
    m.ReceiveOutputReport(Cmd({0x23}));
    EXPECT_EQ(h.Reports(), c.delivered);
    m.ReceiveOutputReport(Cmd({0x23}));  // the fault was used up
    ASSERT_FALSE(h.Reports().empty());
    EXPECT_EQ(h.Reports().back(), version);
    m.AttachHost(nullptr);
  }
  // The command is carried out even when its reply is lost.
  mouse.AddFault({.kind = FaultKind::NoReply});
  mouse.ReceiveOutputReport(Cmd({0x20, 0x08, 0x02}));
  EXPECT_TRUE(host.Reports().empty());
  EXPECT_EQ(mouse.CurrentMode(), 2);
}

TEST_F(MouseWithHost, FaultsCountCommandsAndFilterByCommandByte) {
  // Trace: the counted fault takes 0x23 and 0x21, the second 0x23 is answered, each later 0x21
  // falls to the DPI fault, and 0x22 and the last 0x23 are answered.
  mouse.AddFault({.kind = FaultKind::NoReply, .count = 2});
  mouse.AddFault({.kind = FaultKind::NoReply, .count = Fault::kEveryCommand, .command = CMD_DPI});
  const std::vector<uint8_t> commands = {0x23, 0x21, 0x23, 0x21, 0x22, 0x21, 0x23};
  for (uint8_t c : commands) mouse.ReceiveOutputReport(Cmd({c}));
  std::vector<uint8_t> answered;
  for (const Bytes& r : host.Reports()) answered.push_back(r[1]);
  // The first two commands fall to the counted fault, every DPI command to the filtered one.
  EXPECT_EQ(answered, (std::vector<uint8_t>{0x23, 0x22, 0x23}));
  // ClearFaults also removes the kEveryCommand fault, which never runs out, so DPI is answered
  // again.
  mouse.ClearFaults();
  mouse.ReceiveOutputReport(Cmd({0x21}));
  EXPECT_EQ(host.Reports().back()[1], CMD_DPI);
}

// `match` narrows a fault to the commands it holds for, here one flash read of one offset in
// one block; the others pass it by without using up its count.
TEST_F(MouseWithHost, FaultsMatchTheirCommandsToo) {
  mouse.SetTestMode(true);
  for (uint8_t k : {1, 2}) {
    FlashBlock b;
    // Block 1 holds 0x11 and block 2 holds 0x22, so the first data byte of a reply tells which
    // block answered.
    b.fill(static_cast<uint8_t>(0x11 * k));
    mouse.SetFlashBlock(k, b);
  }
  // In a read command byte 2 is the offset and byte 4 the block; in the replies read below byte 4
  // is the first data byte instead.
  mouse.AddFault({.kind = FaultKind::NoReply,
                  .command = CMD_FLASH_READ,
                  .match = [](const Report& r) { return r[2] == 8 && r[4] == 2; }});
  // Block 1 offset 8 and block 2 offset 4 miss the match and are answered; the first read of block
  // 2 at offset 8 is dropped, using up the fault, and the repeat is answered.
  const std::vector<Report> reads = {Read(1, 8), Read(2, 4), Read(2, 8), Read(2, 8)};
  for (const Report& r : reads) mouse.ReceiveOutputReport(r);
  std::vector<std::pair<uint8_t, uint8_t>> answered;  // offset, a data byte
  for (const Bytes& r : host.Reports()) answered.emplace_back(r[2], r[4]);
  EXPECT_EQ(answered,
            (std::vector<std::pair<uint8_t, uint8_t>>{{8, 0x11}, {4, 0x22}, {8, 0x22}}));
}

// A command lost on its way changes nothing and gets no reply, though the host sent it.
TEST_F(MouseWithHost, ALostCommandIsNeitherCarriedOutNorAnswered) {
  mouse.SetTestMode(true);
  mouse.AddFault({.kind = FaultKind::LostCommand, .command = CMD_FLASH_WRITE});
  mouse.AddFault({.kind = FaultKind::LostCommand, .command = CMD_MODE_INFO});
  // Success is still returned, so the host cannot tell a lost command from one carried out.
  EXPECT_EQ(mouse.ReceiveOutputReport(Write(3, 0, {1, 2, 3, 4})), winerr::ERROR_SUCCESS);
  EXPECT_EQ(mouse.ReceiveOutputReport(Cmd({0x20, 0x08, 0x02})), winerr::ERROR_SUCCESS);
  EXPECT_TRUE(host.Reports().empty());
  EXPECT_EQ(mouse.GetFlashBlock(3)[0], 0xFF);
  EXPECT_EQ(mouse.CurrentMode(), 0);
  EXPECT_EQ(mouse.CommandLog().size(), 2u);
  mouse.ReceiveOutputReport(Write(3, 0, {1, 2, 3, 4}));
  EXPECT_EQ(mouse.GetFlashBlock(3)[0], 1) << "the faults were used up";
}

// A late reply waiting for its time leaves at once, ahead of the reply, when a command it
// arrives with reaches the mouse; commands before that are answered as usual.
TEST_F(MouseWithHost, ALateReplyCanArriveWithALaterCommand) {
  mouse.SetTestMode(true);
  // Both reads use offset 0x10, so only the data, zeros from block 0 against 0x11 from block 1,
  // tells the late reply from the fresh one.
  FlashBlock zero{}, ones;
  ones.fill(0x11);
  mouse.SetFlashBlock(0, zero);
  mouse.SetFlashBlock(1, ones);
  const auto sameOffsetOfBlock1 = [](const Report& r) {
    return r[1] == CMD_FLASH_READ && r[2] == 0x10 && r[4] == 1;
  };
  // The 60 second delay keeps the reply from leaving on its own during the test, so only a command
  // matching arriveWith releases it.
  mouse.AddFault({.kind = FaultKind::LateReply,
                  .command = CMD_FLASH_READ,
                  .delayMs = 60000,
                  .arriveWith = sameOffsetOfBlock1});
  mouse.ReceiveOutputReport(Read(0, 0x10));
  // Offset 0x0C misses arriveWith and the fault is already used up, so this read and the version
  // are answered at once.
  mouse.ReceiveOutputReport(Read(1, 0x0C));
  mouse.ReceiveOutputReport(Cmd({0x23}));
  EXPECT_EQ(host.Reports().size(), 2u) << "the late reply is still on its way";
  // This read matches, so the held reply goes out first and then this read's own reply.
  mouse.ReceiveOutputReport(Read(1, 0x10));
  const std::vector<Bytes> reports = host.Reports();
  ASSERT_EQ(reports.size(), 4u);
  EXPECT_EQ(reports[2], B({0xB3, 0x02, 0x10, 4, 0, 0, 0, 0})) << "block 0's bytes, late";
  EXPECT_EQ(reports[3], B({0xB3, 0x02, 0x10, 4, 0x11, 0x11, 0x11, 0x11}));
  mouse.ReceiveOutputReport(Read(1, 0x10));
  EXPECT_EQ(host.Reports().size(), 5u) << "it arrived once";
}

using std::chrono::milliseconds;

TEST_F(MouseWithHost, LateReplyComesAfterLaterReports) {
  // Only the DPI reply is held back 30 ms, so the version reply sent after it arrives first.
  mouse.AddFault({.kind = FaultKind::LateReply, .command = CMD_DPI, .delayMs = 30});
  const auto sent = std::chrono::steady_clock::now();
  mouse.ReceiveOutputReport(Cmd({0x21}));
  mouse.ReceiveOutputReport(Cmd({0x23}));
  // The late reply comes after ReceiveOutputReport returns, so the test waits for it instead of
  // reading the list at once.
  ASSERT_TRUE(host.WaitForReports(2));
  const std::vector<Bytes> reports = host.Reports();
  EXPECT_EQ(reports[0][1], CMD_VERSION);
  EXPECT_EQ(reports[1][1], CMD_DPI);
  EXPECT_GE(host.Arrivals()[1] - sent, milliseconds(30));
}

TEST_F(MouseWithHost, LatencyDelaysEveryReportAndKeepsTheirOrder) {
  // Latency applies to replies and injected reports alike and keeps the order they were made in;
  // only the first arrival's delay is measured.
  mouse.SetLatency(20);
  const auto sent = std::chrono::steady_clock::now();
  mouse.ReceiveOutputReport(Cmd({0x21}));
  mouse.InjectKeyStatus(0x0001);
  mouse.ReceiveOutputReport(Cmd({0x22}));
  mouse.InjectModeInfo();
  ASSERT_TRUE(host.WaitForReports(4));
  EXPECT_GE(host.Arrivals()[0] - sent, milliseconds(20));
  std::vector<uint8_t> order;
  for (const Bytes& r : host.Reports()) order.push_back(r[1]);
  EXPECT_EQ(order, (std::vector<uint8_t>{0x21, 0x24, 0x22, 0x20}));
}

TEST_F(MouseWithHost, DisconnectAtTheNthCommandAndReconnect) {
  // The second command finds the mouse unplugged: it fails with ERROR_DEVICE_NOT_CONNECTED, is not
  // logged, and the host hears of the disconnect once.
  mouse.DisconnectAtCommand(2);
  mouse.SetTestMode(true);
  EXPECT_EQ(mouse.ReceiveOutputReport(Cmd({0x23})), winerr::ERROR_SUCCESS);
  EXPECT_EQ(mouse.ReceiveOutputReport(Cmd({0x21})), winerr::ERROR_DEVICE_NOT_CONNECTED);
  EXPECT_EQ(mouse.ReceiveOutputReport(Cmd({0x22})), winerr::ERROR_DEVICE_NOT_CONNECTED);
  EXPECT_FALSE(mouse.IsConnected());
  EXPECT_EQ(host.Connections(), std::vector<bool>{false});
  EXPECT_EQ(mouse.CommandLog(), std::vector<Report>{Cmd({0x23})});
  mouse.InjectKeyStatus(1);  // nobody to hear it
  EXPECT_EQ(host.Reports().size(), 1u);

  // Reconnect tells the host and starts the mouse in normal mode, though test mode was on before.
  mouse.Reconnect();
  EXPECT_EQ(host.Connections(), (std::vector<bool>{false, true}));
  EXPECT_FALSE(mouse.InTestMode());  // powered up in normal mode
  EXPECT_EQ(mouse.ReceiveOutputReport(Cmd({0x23})), winerr::ERROR_SUCCESS);
  EXPECT_EQ(host.Reports().size(), 2u);
}

TEST_F(MouseWithHost, UnpluggingDropsReportsStillOnTheirWay) {
  // With no command given, the late reply applies to the version command, and key status 1 is held
  // back 20 as well; unplugging drops both, so only key status 2 reaches the host.
  mouse.AddFault({.kind = FaultKind::LateReply, .delayMs = 20});
  mouse.ReceiveOutputReport(Cmd({0x23}));
  mouse.InjectKeyStatus(1, 20);
  mouse.Disconnect();
  mouse.Reconnect();
  mouse.InjectKeyStatus(2, 40);  // waits for the dropped ones to have been due
  ASSERT_TRUE(host.WaitForReports(1));
  EXPECT_EQ(host.Reports(), std::vector<Bytes>{B({0xB3, 0x24, 0x02, 0, 0, 0, 0, 0})});
}

}  // namespace
}  // namespace sim
