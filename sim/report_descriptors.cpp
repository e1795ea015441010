#include "sim/report_descriptors.h"

#include <vector>

#include "platform/hid/report_descriptor.h"

namespace sim {

const Bytes& typingKeyboardDescriptor() {
  static const Bytes d = {
      0x05, 0x01, 0x09, 0x06, 0xA1, 0x01,              // Generic Desktop, Keyboard, Application
      0x05, 0x07, 0x19, 0xE0, 0x29, 0xE7,              // Key codes: the eight modifiers
      0x15, 0x00, 0x25, 0x01, 0x75, 0x01, 0x95, 0x08,  //
      0x81, 0x02,                                      // Input: modifier bits
      0x95, 0x01, 0x75, 0x08, 0x81, 0x01,              // Input: reserved byte
      0x95, 0x05, 0x75, 0x01, 0x05, 0x08,              // LEDs
      0x19, 0x01, 0x29, 0x05, 0x91, 0x02,              // Output: five LED bits
      0x95, 0x01, 0x75, 0x03, 0x91, 0x01,              // Output: padding
      0x95, 0x06, 0x75, 0x08, 0x15, 0x00, 0x25, 0x65,  //
      0x05, 0x07, 0x19, 0x00, 0x29, 0x65, 0x81, 0x00,  // Input: six key codes
      0xC0};
  return d;
}

const Bytes& q350VendorDescriptor() {
  static const Bytes d = {
      0x06, 0x1C, 0xFF, 0x09, 0x92, 0xA1, 0x01,  // vendor page 0xFF1C, usage 0x92, Application
      0x85, 0x04,                                // report id 4
      0x15, 0x00, 0x26, 0xFF, 0x00,              // bytes 0..255
      0x75, 0x08, 0x95, 0x3F,                    // 63 bytes
      0x09, 0x01, 0x81, 0x02,                    // Input (replies)
      0x09, 0x02, 0x91, 0x02,                    // Output (command frames)
      0xC0};
  return d;
}

const Bytes& q350RgbDataDescriptor() {
  static const Bytes d = {
      0x06, 0x00, 0xFF, 0x09, 0x01, 0xA1, 0x01,  // vendor page 0xFF00, usage 1, Application
      0x85, 0x06,                                // report id 6
      0x15, 0x00, 0x26, 0xFF, 0x00,              // bytes 0..255
      0x75, 0x08, 0x96, 0x07, 0x04,              // 1031 bytes
      0x09, 0x01, 0xB1, 0x02,                    // Feature (long and short frames)
      0xC0};
  return d;
}

const Bytes& q350RgbCommandDescriptor() {
  static const Bytes d = {
      0x06, 0x00, 0xFF, 0x09, 0x01, 0xA1, 0x01,  // vendor page 0xFF00, usage 1, Application
      0x15, 0x00, 0x26, 0xFF, 0x00,              // bytes 0..255
      0x75, 0x08,                                //
      0x85, 0x05, 0x95, 0x05,                    // report id 5, 5 bytes
      0x09, 0x01, 0xB1, 0x02,                    // Feature (command requests)
      0x85, 0x07, 0x95, 0x04,                    // report id 7, 4 bytes
      0x09, 0x02, 0x81, 0x02,                    // Input (key events)
      0xC0};
  return d;
}

InterfaceDesc describeInterface(int number, const Bytes& descriptor) {
  InterfaceDesc desc;
  desc.number = number;
  desc.descriptor = descriptor;
  std::vector<platform::HidCollectionCaps> caps;
  platform::parseReportDescriptor(descriptor.data(), descriptor.size(), caps);
  if (!caps.empty()) {
    desc.usagePage = caps[0].usagePage;
    desc.usage = caps[0].usage;
    desc.inputLength = caps[0].inputReportLength;
    desc.outputLength = caps[0].outputReportLength;
    desc.featureLength = caps[0].featureReportLength;
    desc.usesReportIds = caps[0].usesReportIds;
  }
  return desc;
}

}  // namespace sim
