// The HID report descriptors of the simulated keyboards' interfaces.
//
// One descriptor per USB interface, as the firmware would hand it to the
// host: the socket face reports the usage page, usage and report lengths
// parsed from it, and the kernel face (kernel_face.h) serves it byte for
// byte as `report_descriptor` and through HIDIOCGRDESC, so both faces
// describe the same interfaces.
#pragma once

#include "sim/keyboard.h"

namespace sim {

// A boot keyboard: 8-byte input report (modifiers, reserved, six keys) and
// the 1-byte LED output report, no report ids.
const Bytes& typingKeyboardDescriptor();
// Q350 configuration interface: vendor page 0xFF1C, usage 0x92, report id 4
// in both directions, 63 data bytes (64 with the id).
const Bytes& q350VendorDescriptor();
// Q350RGB data interface: page 0xFF00, usage 1, feature report id 6 of 1031
// data bytes (1032 with the id).
const Bytes& q350RgbDataDescriptor();
// Q350RGB command interface: page 0xFF00, usage 1, feature report id 5 of 5
// data bytes and the 4-byte input report id 7.
const Bytes& q350RgbCommandDescriptor();

// The interface as the host sees it, usage and lengths taken from the
// descriptor's first top-level collection.
InterfaceDesc describeInterface(int number, const Bytes& descriptor);

}  // namespace sim
