/*
 * Drives the keyboard over HID through a helper library that is loaded at run time and supplies
 * the open function. Init must succeed before OpenDevice, and OpenDevice must succeed before any
 * command. Each command is a frame from buildFrame, written to the one handle. Commands that
 * expect an answer first drain stale reports, then read the reply into the same frame. Writes that
 * span several frames are sent between BeginWrite and EndWrite, with a pause after each frame.
 */
#include "q350config/device/usb_driver.h"

#include <algorithm>

#include "platform/clock.h"
#include "platform/format.h"
#include "platform/hid/hid.h"
#include "platform/text.h"
#include "q350config/device/macro_encoder.h"
#include "q350config/settings/byteorder.h"

namespace q350 {

namespace {

// The wait after each frame of a multi-frame write.
constexpr unsigned kMultiFramePauseMs = 30;
// More stale reports than a hidraw queue holds means the keyboard is
// streaming; give up rather than spin.
constexpr int kMaxStaleReports = 64;

}  // namespace

// Pauses default to a real sleep.
CUSBDriver::CUSBDriver() : pause_(platform::sleepMs) {}

CUSBDriver::~CUSBDriver() {
  // The handle is closed before the library is unloaded.
  CloseDevice();
  if (library_) platform::freeModule(library_);
}

int CUSBDriver::Init(const std::string& library) {
  // The library is loaded once, and later Init calls reuse it.
  if (!library_) library_ = platform::loadModule(library);
  if (!library_) return 0;
  // Returns 1 only when both the library and its OpenHidDevice symbol were found.
  open_ = reinterpret_cast<QuillfenOpenHidDevice>(platform::moduleSymbol(library_, "OpenHidDevice"));
  return open_ ? 1 : 0;
}

bool CUSBDriver::OpenDevice() {
  // Any earlier handle is closed first, and without a successful Init no device is opened.
  CloseDevice();
  if (!open_) return false;
  // The local copy outlives the call, because open_ receives a pointer into its buffer.
  const std::u16string id = kQ350DeviceId;
  device_ = static_cast<platform::Handle>(
      open_(kQ350UsagePage, kQ350Usage, reinterpret_cast<const std::uint16_t*>(id.c_str()), 0, 0, 0, 0, 0));
  // The time-outs are ours to choose, not the helper library's: a read
  // never waits longer than this for the keyboard.
  if (device_) platform::setHandleTimeouts(device_, kReadTimeoutMs, kTransferTimeoutMs);
  return device_ != nullptr;
}

void CUSBDriver::CloseDevice() {
  if (device_) platform::closeHandle(device_);
  device_ = nullptr;
}

bool CUSBDriver::WriteFrame(const Frame& frame) {
  std::uint32_t written = 0;
  // Always sends kFrameSize bytes; the result is writeFile's, not a check of written.
  return platform::writeFile(device_, frame.data(), kFrameSize, &written);
}

bool CUSBDriver::ReadReply(Frame& buffer) {
  std::uint32_t got = 0;
  // The reply overwrites whatever the buffer held, in ReadFirmwareVersion the request itself.
  return platform::readFile(device_, buffer.data(), kFrameSize, &got);
}

void CUSBDriver::drainStaleReplies() {
  if (!device_) return;
  // A zero read timeout makes each read return at once when nothing is queued. The loop stops at
  // the first failed read or after 64 reports.
  platform::setHandleTimeouts(device_, 0, kTransferTimeoutMs);
  Frame scratch{};
  std::uint32_t got = 0;
  for (int i = 0; i < kMaxStaleReports && platform::readFile(device_, scratch.data(), kFrameSize, &got); ++i) {
  }
  // The normal timeouts come back for the next real reply.
  platform::setHandleTimeouts(device_, kReadTimeoutMs, kTransferTimeoutMs);
}

bool CUSBDriver::IsDevicePresent(std::u16string_view id) {
  // The id is passed on as UTF-8 for the hardware lookup.
  return platform::usbHardwareIdPresent(platform::toUtf8(id));
}

bool CUSBDriver::ProbeHidInterface(HidCapabilities* caps) {
  for (const platform::HidInterfaceInfo& info : platform::enumerateHidInterfaces()) {
    // Only interfaces with the keyboard's vendor and product ids are logged and considered.
    if (info.vendorId != kQ350VendorId || info.productId != kQ350ProductId) continue;
    // The HID layer already worked out each interface's capabilities from
    // its report descriptor, so nothing needs to be opened here. It does not
    // count value and button capabilities; those lines show 0. Every
    // top-level collection is one link collection node at least.
    HidCapabilities c;
    c.usage = info.usage;
    c.usagePage = info.usagePage;
    c.inputReportByteLength = info.inputReportLength;
    c.outputReportByteLength = info.outputReportLength;
    c.featureReportByteLength = info.featureReportLength;
    c.numberLinkCollectionNodes = 1;
    const auto line = [](const char* fmt, unsigned v) { platform::debugOutput(platform::format(fmt, v)); };
    line("Usage ID:                      0x%02X\n", c.usage);
    line("Usage Page:                      0x%04X\n", c.usagePage);
    line("Input Report Byte Length:        %d\n", c.inputReportByteLength);
    line("Output Report Byte Length:       %d\n", c.outputReportByteLength);
    line("Feature Report Byte Length:      %d\n", c.featureReportByteLength);
    line("Number of Link Collection Nodes: %d\n", c.numberLinkCollectionNodes);
    line("Number of Input Button Caps:     %d\n", c.numberInputButtonCaps);
    line("Number of InputValue Caps:       %d\n", c.numberInputValueCaps);
    line("Number of InputData Indices:     %d\n", c.numberInputDataIndices);
    line("Number of Output Button Caps:    %d\n", c.numberOutputButtonCaps);
    line("Number of Output Value Caps:     %d\n", c.numberOutputValueCaps);
    line("Number of Output Data Indices:   %d\n", c.numberOutputDataIndices);
    line("Number of Feature Button Caps:   %d\n", c.numberFeatureButtonCaps);
    line("Number of Feature Value Caps:    %d\n", c.numberFeatureValueCaps);
    line("Number of Feature Data Indices:  %d\n", c.numberFeatureDataIndices);
    // The first matching interface on the keyboard's usage page is the answer. Interfaces before
    // it are still logged.
    if (c.usagePage == kQ350UsagePage) {
      // caps may be null when only the yes-or-no answer is wanted.
      if (caps) *caps = c;
      return true;
    }
  }
  return false;
}

// ---- The command set ----

bool CUSBDriver::BeginWrite() { return WriteFrame(buildFrame(kCmdWriteStart, 0, 0)); }

// Pairs with BeginWrite. The multi-frame writers send their frames between the two.
bool CUSBDriver::EndWrite() { return WriteFrame(buildFrame(kCmdWriteEnd, 0, 0)); }

unsigned CUSBDriver::ReadFirmwareVersion() {
  // Stale reports are drained before the request so that the read gets this command's reply.
  drainStaleReplies();
  Frame f = buildFrame(kCmdMemoryRead, 2, kAddrFirmwareVersion);
  // Returns 0 when either the write or the read fails.
  if (!WriteFrame(f) || !ReadReply(f)) return 0;
  // The two bytes combine as low plus ten times high. For example, 5 and 1 give 15.
  return f[kFrameDataOffset] + 10u * f[kFrameDataOffset + 1];
}

bool CUSBDriver::WriteControlByte() {
  drainStaleReplies();
  const std::uint8_t one = 1;
  // Writes the single byte 1 at the control address, then waits for the keyboard's answer.
  Frame f = buildFrame(kCmdMemoryWrite, 1, kAddrControl, &one, 1);
  return WriteFrame(f) && ReadReply(f);
}

bool CUSBDriver::writeMemory(std::uint16_t address, const std::uint8_t* data, std::size_t size) {
  // The size travels in a single byte of the frame.
  return WriteFrame(buildFrame(kCmdMemoryWrite, static_cast<std::uint8_t>(size), address, data, size));
}

bool CUSBDriver::WriteByte(std::uint16_t address, std::uint8_t value) { return writeMemory(address, &value, 1); }

bool CUSBDriver::WriteZoneColour(unsigned zone, std::uint32_t colour) {
  // The zone addresses all lie in the first 256 bytes.
  const auto address = static_cast<std::uint16_t>((3 * zone + kAddrZoneColours) & 0xFF);
  const auto pct = colourPercentages(colour);
  return writeMemory(address, pct.data(), pct.size());
}

bool CUSBDriver::WriteCommonColour(std::uint32_t colour) {
  const auto pct = colourPercentages(colour);
  return writeMemory(kAddrCommonColour, pct.data(), pct.size());
}

bool CUSBDriver::WriteMacroTable() {
  std::uint8_t data[kFrameMaxData] = {};  // 20 addresses, then 16 zero bytes
  for (int i = 0; i < kMacroSlotCount; ++i) {
    const auto address = static_cast<std::uint16_t>(kAddrMacroSlots + kMacroSlotStride * i);
    // Each slot address is stored low byte first. For example, 0x1234 becomes 0x34 then 0x12.
    data[2 * i] = static_cast<std::uint8_t>(address & 0xFF);
    data[2 * i + 1] = static_cast<std::uint8_t>(address >> 8);
  }
  return writeMemory(kAddrMacroSlotTable, data, sizeof data);
}

int CUSBDriver::WriteMacroSlot(int slot, const std::uint8_t* data) {
  // A null pointer or an out-of-range slot returns 0 before anything is sent.
  if (!data || slot < 0 || slot > kMaxMacroSlot) return 0;
  const auto address = static_cast<std::uint16_t>(kAddrMacroSlots + kMacroSlotStride * slot);
  BeginWrite();
  for (std::size_t part = 0; part < 2; ++part) {
    // data must hold two frames' worth of bytes. The second frame goes to the address one frame's
    // data further on.
    if (!writeMemory(static_cast<std::uint16_t>(address + kFrameMaxData * part), data + kFrameMaxData * part,
                     kFrameMaxData))
      return 0;
    Pause(kMultiFramePauseMs);
  }
  // The keyboard keeps the frames only when the write end arrives.
  return EndWrite() ? 1 : 0;
}

int CUSBDriver::WriteMacro(int slot, const StoredMacro& macro) {
  DeviceMacro encoded;
  // If encoding fails, nothing is sent and 0 is returned.
  if (!EncodeMacro(macro, encoded)) return 0;
  WriteMacroSlot(slot, encoded.bytes.data());
  // The result is the number of encoded entries, taken from the encoder rather than from the slot
  // write.
  return static_cast<int>(encoded.entries);
}

int CUSBDriver::WriteKeyMap(int bank, const KeyMap& keyMap) {
  // A bank outside 0 to kMaxKeyBank returns 0 before anything is sent.
  if (bank < 0 || bank > kMaxKeyBank) return 0;
  // Nine frames carry 504 bytes; the 24 after the 480 of the table are the
  // rest of the bank and go out as zeros.
  constexpr std::size_t kFrames = 9;
  std::uint8_t bytes[kFrames * kFrameMaxData] = {};
  static_assert(sizeof bytes >= 4 * kKeyCount);
  // Each key takes four bytes, as the static_assert above sizes it.
  putLe32Array(bytes, keyMap);
  // For example, bank 1 starts one kKeyTableBankStride above bank 0, and frame k of a bank goes
  // kFrameMaxData times k further on.
  const auto base = static_cast<std::uint16_t>(kAddrKeyTables + kKeyTableBankStride * bank);
  BeginWrite();
  for (std::size_t k = 0; k < kFrames; ++k) {
    if (!writeMemory(static_cast<std::uint16_t>(base + kFrameMaxData * k), bytes + kFrameMaxData * k, kFrameMaxData))
      return 0;
    Pause(kMultiFramePauseMs);
  }
  // The keyboard keeps the frames only when the write end arrives.
  return EndWrite() ? 1 : 0;
}

}  // namespace q350
