/*
 * Sends one profile to the keyboard and runs a background thread that queues such sends.
 * ApplySetting takes a lock so only one apply runs at a time. It then goes through these steps in
 * order: read the profile block and patch it, send either the colour table or the LED frames, send
 * the macro chunks and the key matrix, write the block back, and end the configuration session.
 * Progress percentages go to an optional window. ApplyWorker's thread waits on a condition
 * variable for requests. Each request merges its flags and stores the latest profile and the
 * macros that profile uses; the thread takes them and calls ApplySetting. StartApplyWorker must
 * run before requests are accepted, and StopApplyWorker joins the thread.
 */
#include "lumera/device/apply.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <set>

#include "lumera/model/lighting.h"
#include "lumera/model/log.h"
#include "lumera/model/matrix.h"
#include "platform/clock.h"

namespace lumera {

namespace {

// Protocol waits, in milliseconds.
constexpr unsigned kBlockPauseMs = 10;   // after the profile read, colour table, key matrix, profile block
constexpr unsigned kFramePauseMs = 15;   // after every colour group frame and macro chunk
constexpr unsigned kFinalPauseMs = 500;  // after the last progress message
constexpr unsigned kReturnPauseMs = 20;  // before answering
constexpr unsigned kClosePauseMs = 20;   // between the two WM_CLOSE to the progress window

// The colour table payload is two equal halves, logged separately as Pro1 and Pro2 before the
// whole table is sent.
constexpr std::size_t kColorTableHalf = kColorTablePayloadSize / 2;
// These two positions are used only to log the corresponding matrix codes.
constexpr std::size_t kMatrixPositionA = 81, kMatrixPositionB = 130;

// A macro id of zero is skipped, so zero reads as "no macro"; the set drops ids used by several
// keys.
void addMacroIds(const KeyInfo& k, std::set<std::int32_t>& ids) {
  if (k.funA.nMacroId != 0) ids.insert(k.funA.nMacroId);
  if (k.funB.nMacroId != 0) ids.insert(k.funB.nMacroId);
}

}  // namespace

// Returns the macros referenced by any key or gesture, in the order of the given list. An entry is
// copied once per occurrence in that list, so a duplicated id is returned twice. With no
// references the result is empty.
MacroList MacrosUsedBy(const ProfileRecord& profile, const MacroList& macros) {
  std::set<std::int32_t> ids;
  for (const KeyInfo& k : profile.keys) addMacroIds(k, ids);
  for (const KeyInfo& g : profile.gestures) addMacroIds(g, ids);
  MacroList used;
  for (const MacroRecord& m : macros)
    if (ids.count(m.id)) used.push_back(m);
  return used;
}

// ---- ApplyJob --------------------------------------------------------------

ApplyJob::ApplyJob(CUSBDriver& driver, platform::WindowMessenger& messenger, const TextLookup* texts)
    : driver_(driver), messenger_(messenger), texts_(texts) {}

// A null profile or id 0 is rejected before the lock is taken and before any device traffic.
// Otherwise applyLock_ serialises callers, including the worker thread.
bool ApplyJob::ApplySetting(const ProfileRecord* profile, const MacroList& macros, platform::WindowHandle window,
                            unsigned message, unsigned nFlag) {
  if (!profile || profile->id == 0) return false;
  std::lock_guard<std::mutex> guard(applyLock_);
  return applyLocked(*profile, macros, window, message, nFlag);
}

bool ApplyJob::applyLocked(const ProfileRecord& profile, const MacroList& macros, platform::WindowHandle window,
                           unsigned message, unsigned nFlag) {
  // One view of the configuration for the whole apply, even when the
  // keyboard is found again meanwhile and the LED layout re-read.
  const LumeraConfig config = driver_.ConfigSnapshot();
  const Options& opt = config.options();
  // With GoWithNoDev set, device errors are logged and the apply continues. The final SetProfile
  // and SetConfigMode failures then still give a true answer, and the generation check is skipped.
  const bool goOn = opt.GoWithNoDev != 0;
  const bool logging = theLog().level() != 0;
  // Captured before any traffic, so the end check can tell whether the device was reopened while
  // frames were being sent.
  const unsigned generation = driver_.Generation();

  // A handle that is no longer a window is treated like no window, and post becomes a no-op.
  const bool progress = window != 0 && messenger_.isWindow(window);
  if (!progress) Log("ApplySetting: hWnd=0");
  const auto post = [&](unsigned percent) {
    if (progress) messenger_.postMessage(window, message, percent, 0);
  };

  const std::array<std::uint8_t, kProSize> resetDefaults = kProResetDefaults;
  post(kProgressStart);

  // A failed SetPassword is only logged; it does not stop the apply, even without GoWithNoDev.
  if (!driver_.SetPassword(opt.PSD.data())) Log("SetPassword error, err=0x%x", errno);

  std::array<std::uint8_t, kProfileBlockSize> block{};
  bool answer = false;
  // Each step either goes on or ends the apply with a false answer; the
  // configuration end is sent in every case.
  [&] {
    // The block is read here but written back only after the macro and matrix steps. The
    // read-modify-write therefore spans the whole apply. If the read fails under GoWithNoDev, the
    // zero-filled block is patched and sent instead.
    if (nFlag & kApplyProfile) {
      // SetConfigMode(false) is sent only with the profile flag, while the closing
      // SetConfigMode(true) below is sent on every apply.
      driver_.SetConfigMode(false);
      if (!driver_.GetProfile(block.data())) {
        Log("GetProfile error, err=0x%x", errno);
        if (!goOn) return;
      } else if (logging) {
        DumpLine(block.data(), kGlobalBlockSize, 32, "Cfg(Load-Global): ");
        DumpLine(block.data() + kPro0Offset, kProSize, 8, "Cfg(Load-Pro0): ");
        DumpLine(block.data() + kPro1Offset, kProSize, 8, "Cfg(Load-Pro1): ");
      }
      platform::sleepMs(kBlockPauseMs);
      // The first byte is 1 for a normal apply. A pending reset instead sets it to 0 and
      // overwrites the Pro0 slice with the reset defaults.
      block[0] = 1;
      FillProLighting(profile, config, block.data() + kPro1Offset);
      if (reset_) {
        block[0] = 0;
        std::copy(resetDefaults.begin(), resetDefaults.end(), block.begin() + kPro0Offset);
      }
      // The colour table and the LED frames depend on the same test. A profile whose effect is
      // GameIndex gets frames (if kApplyLedMatrix is set) and no table; any other effect gets the
      // table and no frames.
      if (profile.effectIndex != opt.GameIndex) {
        std::array<std::uint8_t, kColorTablePayloadSize> table{};
        BuildColorTable(profile, table.data());
        Log("rgbTab( BGR )");
        DumpGrouped("rgbTab(Pro1): ", table.data(), kColorTableHalf, 21, 3);
        DumpGrouped("rgbTab(Pro2): ", table.data() + kColorTableHalf, kColorTableHalf, 21, 3);
        if (!driver_.SetColorTable(table.data())) {
          Log("SetProfile error, err=0x%x", errno);
          if (!goOn) return;
        }
        platform::sleepMs(kBlockPauseMs);
      }
      // Progress is reported only after the profile part has finished, whether or not the colour
      // table was sent.
      post(kProgressProfile);
    }

    if ((nFlag & kApplyLedMatrix) && profile.effectIndex == opt.GameIndex) {
      // Each frame goes to its own address, and the pause follows even a failed frame when going
      // on.
      for (const ColorFrame& frame : BuildColorFrames(profile, config, texts_)) {
        if (!driver_.SetLedMatrix(frame.bytes.data(), frame.address)) {
          Log("SetLedMatrix(0x%X), err=0x%x", frame.address, errno);
          if (!goOn) return;
        }
        platform::sleepMs(kFramePauseMs);
      }
    }

    if (nFlag & kApplyKeys) {
      KeyMatrix matrix;
      FillMatrix(profile, macros, config, matrix);
      // A negative macro count is treated as zero buffers.
      const std::size_t buffers = static_cast<std::size_t>(std::max(matrix.macroCount, 0));
      const std::size_t bufferSize = static_cast<std::size_t>(config.hwParam().nMacroBufferSize);
      // The chunk count is a rounded-up division by the number of buffers that fit in one chunk.
      // For example, if a chunk holds 4 buffers, 5 buffers need (5+3)/4 = 2 chunks. A buffer size
      // of 0 sends no chunks.
      const std::size_t perChunk = bufferSize > 0 ? kMacroChunkSize / bufferSize : 0;
      const std::size_t chunks = perChunk > 0 ? (buffers + perChunk - 1) / perChunk : 0;
      for (std::size_t i = 0; i < chunks; ++i) {
        // Chunk addresses step by 4 from kMacroDataAddress and are cut to 8 bits: chunk 2 goes to
        // kMacroDataAddress + 8.
        const std::uint8_t address = static_cast<std::uint8_t>(kMacroDataAddress + 4 * i);
        // A chunk past the end of the buffers (never with the keyboard's
        // parameters) goes out zero-padded rather than read past them.
        std::array<std::uint8_t, kMacroChunkSize> chunk{};
        // Chunks are cut from the byte buffer in whole kMacroChunkSize steps, independent of the
        // per-buffer size.
        const std::size_t from = i * kMacroChunkSize;
        if (from < matrix.macroBuffers.size())
          std::copy_n(matrix.macroBuffers.begin() + static_cast<std::ptrdiff_t>(from),
                      std::min(kMacroChunkSize, matrix.macroBuffers.size() - from), chunk.begin());
        Log("Macro(0x%X):", address);
        DumpLine(chunk.data(), chunk.size(), 256);
        if (!driver_.SetMacroData(chunk.data(), address)) {
          Log("SetMacroData(%x) error, err=0x%x", address, errno);
          if (!goOn) return;
        }
        platform::sleepMs(kFramePauseMs);
      }
      Log("Matrix[%d]=0x%08x, Matrix[%d]=0x%08x", kMatrixPositionA, matrix.codes[kMatrixPositionA],
          kMatrixPositionB, matrix.codes[kMatrixPositionB]);
      Log("--------------SetKeyMatrix (first 64 bytes is key matrix, after 64 bytes is fn matrix)--------------");
      const std::array<std::uint8_t, kMatrixPayloadSize> payload = matrix.payload();
      DumpGrouped("", payload.data(), payload.size(), 24, 4);
      if (!driver_.SetKeyMatrix(payload.data())) {
        Log("SetKeyMatrix error, err=0x%x", errno);
        if (!goOn) return;
      }
      platform::sleepMs(kBlockPauseMs);
    }

    // The profile block goes last, after the macros and the matrix, so the patched lighting is
    // written once all other parts are sent.
    if (nFlag & kApplyProfile) {
      if (logging) {
        DumpLine(block.data(), kGlobalBlockSize, 32, "Cfg(Save-Global): ");
        DumpLine(block.data() + kPro0Offset, kProSize, 8, "Cfg(Save-Pro0): ");
        DumpLine(block.data() + kPro1Offset, kProSize, 8, "Cfg(Save-Pro1): ");
      }
      if (driver_.SetProfile(block.data())) {
        platform::sleepMs(kBlockPauseMs);
        answer = true;
      } else {
        Log("SetProfile error, err=0x%x", errno);
        if (goOn) {
          platform::sleepMs(kBlockPauseMs);
          answer = true;
        }
      }
    } else {
      // Without the profile flag, reaching this point (no step ended the lambda early) is enough
      // for success.
      answer = true;
    }
  }();

  // The keyboard takes what it was sent only when the session ends: an end
  // frame that did not arrive leaves it with none of it.
  if (!driver_.SetConfigMode(true)) {
    Log("SetConfigMode error, err=0x%x", errno);
    // Only without GoWithNoDev does a failed session end turn an earlier success into failure.
    if (!goOn) answer = false;
  }
  // The reset request is consumed by this apply whatever its outcome, so it affects one apply
  // only.
  reset_ = false;
  // Frames that went to a keyboard closed or opened again during the apply
  // did not all reach one keyboard in one configuration session.
  if (answer && !goOn && driver_.Generation() != generation) {
    Log("ApplySetting: the keyboard was closed or reopened during the apply");
    answer = false;
  }
  if (progress) {
    post(kProgressDone);
    // The long pause after the final progress message happens only when a window is shown; the
    // return pause always applies.
    platform::sleepMs(kFinalPauseMs);
  }
  platform::sleepMs(kReturnPauseMs);
  return answer;
}

// ---- ApplyWorker -----------------------------------------------------------

ApplyWorker::ApplyWorker(ApplyJob& job) : job_(job) {}

// Stopping in the destructor joins the thread before the members it uses are destroyed.
ApplyWorker::~ApplyWorker() { StopApplyWorker(); }

// A second start returns false. Starting clears the exit flag and the request count so an earlier
// stop does not end the new thread.
bool ApplyWorker::StartApplyWorker() {
  std::lock_guard<std::mutex> guard(mutex_);
  if (started_) return false;
  started_ = true;
  exit_ = false;
  count_ = 0;
  thread_ = std::thread([this] { run(); });
  return true;
}

// exit_ is set under the lock but notified and joined outside it, because run must reacquire the
// mutex to leave its wait. Pending flags and counts are dropped after the join, so a later start
// begins with an empty queue.
void ApplyWorker::StopApplyWorker() {
  {
    std::lock_guard<std::mutex> guard(mutex_);
    if (!started_) return;
    exit_ = true;
  }
  wake_.notify_all();
  // A worker waiting for the user to close one of its messages would wait
  // for this very thread: it goes on without the answer.
  const MessageWaitRelease release;
  if (thread_.joinable()) thread_.join();
  std::lock_guard<std::mutex> guard(mutex_);
  started_ = false;
  count_ = 0;
  nFlag_ = 0;
}

bool ApplyWorker::Running() const {
  std::lock_guard<std::mutex> guard(mutex_);
  return started_;
}

bool ApplyWorker::RequestApply(const ProfileRecord& current, const MacroList& macros) {
  return request(kApplyEverything, current, macros);
}

bool ApplyWorker::RequestApply(unsigned flags, const ProfileRecord& current, const MacroList& macros) {
  // The progress flag is stripped, so flag-based requests cannot bring up a progress window.
  return request(flags & ~kApplyProgress, current, macros);
}

// MacrosUsedBy runs before the lock to keep the locked section short. The profile, macros and
// flags are stored before the kMaxRequests check. A rejected request (false) still has its data
// taken by an already pending wake.
bool ApplyWorker::request(unsigned nFlag, const ProfileRecord& current, const MacroList& macros) {
  MacroList used = MacrosUsedBy(current, macros);
  {
    std::lock_guard<std::mutex> guard(mutex_);
    if (!started_ || exit_) return false;
    // Flags not yet taken stay: a request never cancels an earlier one.
    nFlag_ |= nFlag;
    profile_ = current;
    macros_ = std::move(used);
    if (count_ >= kMaxRequests) return false;
    ++count_;
  }
  wake_.notify_one();
  return true;
}

void ApplyWorker::run() {
  Log("Start Thread");
  for (;;) {
    unsigned nFlag = 0;
    std::optional<ProfileRecord> profile;
    MacroList macros;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      // Each wake consumes one count but takes all merged flags and the latest profile. With two
      // pending requests, the second pass runs with nFlag 0 unless a new request came in.
      wake_.wait(lock, [this] { return exit_ || count_ > 0; });
      // The exit event wins over outstanding requests.
      if (exit_) break;
      --count_;
      nFlag = nFlag_;
      nFlag_ = 0;
      profile = profile_;
      macros = macros_;
    }
    Log("Start Apply: hDevice=0x%x, nFlag=0x%x", job_.driver().DeviceHandleValue(), nFlag);
    platform::WindowHandle window = 0;
    if (nFlag & kApplyProgress) {
      // The window is searched by title up to kProgressSearchTries times, pausing before each try
      // so the window has time to appear.
      for (int i = 0; i < kProgressSearchTries && window == 0; ++i) {
        platform::sleepMs(kProgressSearchPauseMs);
        window = job_.messenger().findWindow(kProgressWindowTitle);
      }
    }
    const bool ok = job_.ApplySetting(profile ? &*profile : nullptr, macros, window, kMsgApplyProgress, nFlag);
    // The failure message is shown on this thread; StopApplyWorker releases such waits before
    // joining.
    if (!ok) showMessage(u"Error", kApplyFailedText, MessageIcon::Warning);
    if (window != 0) {
      // WM_CLOSE is posted twice with a short pause in between.
      job_.messenger().postMessage(window, platform::WM_CLOSE, 0, 0);
      platform::sleepMs(kClosePauseMs);
      job_.messenger().postMessage(window, platform::WM_CLOSE, 0, 0);
    }
    Log("Apply Over");
    // The observer runs on the worker thread, outside the mutex, after the window has been closed.
    if (observer_) observer_(ok);
  }
  Log("thread exit");
}

}  // namespace lumera
