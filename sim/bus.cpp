/*
 * Simulates a bus of keyboards for a host. Bus owns one Slot per keyboard, indexed in plug order,
 * and tells its listeners of every plug, replug and unplug. A host opens a session to learn the
 * slot's generation and passes that generation with every transfer. begin() checks the generation
 * and applies the test's faults before the keyboard is touched, so a replug makes older sessions
 * fail with NoDevice. Reports in both directions are logged through Transcript with the
 * milliseconds since it was built, and input reports reach every registered sink.
 */
#include "sim/bus.h"

#include <algorithm>

#include "platform/clock.h"
#include "platform/hid/sim_link.h"

namespace sim {

Transcript::Transcript() : start_(platform::tickCount()) {}

Transcript::~Transcript() {
  if (file_) std::fclose(file_);
}

// Returns false only when the file cannot be created; mode "w" truncates an existing file.
bool Transcript::open(const std::string& path) {
  if (path.empty()) return true;
  file_ = std::fopen(path.c_str(), "w");
  return file_ != nullptr;
}

std::uint64_t Transcript::elapsedMs() const { return platform::tickCount() - start_; }

// The line is written and flushed before it is kept in memory. Example: keyboard 0, interface 1,
// an outgoing report at 120 ms gives "120 0 1 out " followed by platform::hexEncode's text for the
// bytes.
void Transcript::record(int keyboard, int interfaceNumber, bool out, const Bytes& report) {
  std::string line = std::to_string(elapsedMs()) + " " + std::to_string(keyboard) + " " +
                     std::to_string(interfaceNumber) + (out ? " out " : " in ") + platform::hexEncode(report, true);
  if (file_) {
    std::fputs(line.c_str(), file_);
    std::fputc('\n', file_);
    std::fflush(file_);
  }
  lines_.push_back(std::move(line));
}

bool hasInterface(const Keyboard& keyboard, int interfaceNumber) {
  for (const InterfaceDesc& d : keyboard.interfaces())
    if (d.number == interfaceNumber) return true;
  return false;
}

// The index is the slot's position in slots_, and slots are only ever appended, so indices stay
// stable. Listeners hear of the arrival before the index is returned.
int Bus::plug(std::unique_ptr<Keyboard> keyboard) {
  auto slot = std::make_unique<Slot>();
  slot->index = static_cast<int>(slots_.size());
  slot->keyboard = std::move(keyboard);
  slot->plugged = true;
  slot->generation = 1;
  slots_.push_back(std::move(slot));
  notify(true, *slots_.back());
  return slots_.back()->index;
}

// The keyboard object and its state stay. The generation bump makes handles from the earlier
// plug-in fail, and all faults are cleared. It fails for an unknown slot or one that is still
// plugged.
bool Bus::replug(int index) {
  Slot* slot = find(index);
  if (!slot || slot->plugged) return false;
  slot->plugged = true;
  ++slot->generation;
  slot->faults = Faults{};
  notify(true, *slot);
  return true;
}

// The generation is left alone here; old handles fail on the plugged flag until a replug bumps the
// generation.
bool Bus::unplug(int index) {
  Slot* slot = find(index);
  if (!slot || !slot->plugged) return false;
  slot->plugged = false;
  notify(false, *slot);
  return true;
}

void Bus::notify(bool arrival, const Slot& slot) {
  for (const Listener& listener : listeners_) listener(arrival, slot);
}

Slot* Bus::find(int index) {
  if (index < 0 || static_cast<std::size_t>(index) >= slots_.size()) return nullptr;
  return slots_[static_cast<std::size_t>(index)].get();
}

// A negative wantGeneration accepts whichever plug-in is current; generation is written only on
// success.
Status Bus::open(int index, int interfaceNumber, int wantGeneration, unsigned& generation) {
  Slot* slot = find(index);
  if (!slot || !slot->plugged) return Status::NoDevice;
  if (wantGeneration >= 0 && static_cast<unsigned>(wantGeneration) != slot->generation) return Status::NoDevice;
  if (!hasInterface(*slot->keyboard, interfaceNumber)) return Status::Invalid;
  generation = slot->generation;
  return Status::Ok;
}

// Example of unplugAfter: at 2, the next two transfers pass (2 to 1, then 1 to 0), and the third
// finds 0, unplugs the keyboard and fails; -1 turns the count off. A transfer failed by failNext
// still counts toward unplugAfter. Neither kind of failure reaches the transcript.
Status Bus::begin(int index, unsigned generation, int interfaceNumber, Slot*& slot) {
  slot = find(index);
  if (!slot || !slot->plugged || slot->generation != generation) return Status::NoDevice;
  if (!hasInterface(*slot->keyboard, interfaceNumber)) return Status::Invalid;
  Faults& f = slot->faults;
  if (f.unplugAfter == 0) {
    // Pulled out in the middle of whatever the host is doing.
    f.unplugAfter = -1;
    unplug(index);
    return Status::NoDevice;
  }
  if (f.unplugAfter > 0) --f.unplugAfter;
  if (f.failNext > 0) {
    --f.failNext;
    return Status::Io;
  }
  return Status::Ok;
}

// A muted keyboard's reports are dropped before the transcript, so they leave no line.
void Bus::send(Slot& slot, int interfaceNumber, const Bytes& report) {
  if (slot.faults.mute) return;
  transcript_.record(slot.index, interfaceNumber, false, report);
  for (const InputSink& sink : sinks_) sink(slot, interfaceNumber, report);
}

// The outgoing report is logged before the keyboard sees it. Answers the keyboard gives are
// delivered in order as input reports, and none are sent if the keyboard refuses the report.
Status Bus::output(int index, unsigned generation, int interfaceNumber, const Bytes& report) {
  Slot* slot = nullptr;
  const Status s = begin(index, generation, interfaceNumber, slot);
  if (s != Status::Ok) return s;
  transcript_.record(index, interfaceNumber, true, report);
  std::vector<InputReport> answers;
  if (!slot->keyboard->output(interfaceNumber, report, answers)) return Status::Io;
  for (const InputReport& a : answers) send(*slot, a.interfaceNumber, a.bytes);
  return Status::Ok;
}

Status Bus::setFeature(int index, unsigned generation, int interfaceNumber, const Bytes& report) {
  Slot* slot = nullptr;
  const Status s = begin(index, generation, interfaceNumber, slot);
  if (s != Status::Ok) return s;
  transcript_.record(index, interfaceNumber, true, report);
  return slot->keyboard->setFeature(interfaceNumber, report) ? Status::Ok : Status::Io;
}

// A forced reply replaces the keyboard's answer and is cut to length. It is used once and then
// erased, and the logged reply is the one the host gets.
Status Bus::getFeature(int index, unsigned generation, int interfaceNumber, std::uint8_t reportId,
                       std::size_t length, Bytes& report) {
  Slot* slot = nullptr;
  const Status s = begin(index, generation, interfaceNumber, slot);
  if (s != Status::Ok) return s;
  if (!slot->keyboard->getFeature(interfaceNumber, reportId, length, report)) return Status::Io;
  // The keyboard's own answer is used up either way, as if it had been read.
  const auto forced = slot->faults.replies.find(reportId);
  if (forced != slot->faults.replies.end()) {
    report = forced->second;
    report.resize(std::min(report.size(), length));
    slot->faults.replies.erase(forced);
  }
  transcript_.record(index, interfaceNumber, false, report);
  return Status::Ok;
}

// Faults still apply through begin(), and a transfer that gets past them fails with Io.
Status Bus::getInputReport(int index, unsigned generation, int interfaceNumber) {
  Slot* slot = nullptr;
  const Status s = begin(index, generation, interfaceNumber, slot);
  return s == Status::Ok ? Status::Io : s;
}

// Skips begin(), so there is no generation check and no fault other than mute, which send()
// applies.
Status Bus::inject(int index, int interfaceNumber, const Bytes& report) {
  Slot* slot = find(index);
  if (!slot || !slot->plugged) return Status::NoDevice;
  if (!hasInterface(*slot->keyboard, interfaceNumber) || report.empty()) return Status::Invalid;
  send(*slot, interfaceNumber, report);
  return Status::Ok;
}

}  // namespace sim
