// The simulator's kernel face: its keyboards as hidraw devices in a
// umockdev testbed.
//
// For every plugged keyboard the testbed holds the sysfs tree a real one
// has (the USB device, one USB interface per HID interface, under each the
// HID device with HID_ID, HID_NAME, HID_PHYS, HID_UNIQ and its
// report_descriptor, and the hidraw device with its node), and the hidraw
// nodes answer the hidraw ioctls, reads and writes from the same firmware
// models, memory and transcript as the socket. Plugging and unplugging send
// udev "add" and "remove" events through the testbed.
//
// A program started with LD_PRELOAD=libumockdev-preload.so.0 and
// UMOCKDEV_DIR=<folder()> then takes the path of a real keyboard: udev
// enumeration and monitor, sysfs attributes, hidapi's hidraw backend.
//
// How a node works: each is a pseudo-terminal (so that poll() on the
// program's descriptor works) whose every ioctl, read and write umockdev's
// preload hands to this process. The terminal only carries readiness: it
// holds one byte while some descriptor of the node has an input report
// waiting, or once the keyboard is gone. The umockdev worker thread only
// queues what the program asked; the server's loop answers it, so the bus
// stays on one thread.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "sim/bus.h"
#include "sim/server.h"

namespace sim {

class KernelFace final : public ServerSource {
 public:
  // `nodeMode`: the permissions of every hidraw node (0666 as a udev rule
  // would give the user; 0600 leaves them to the simulator's user).
  explicit KernelFace(Bus& bus, unsigned nodeMode = 0666);
  ~KernelFace() override;
  KernelFace(const KernelFace&) = delete;
  KernelFace& operator=(const KernelFace&) = delete;

  // Makes the testbed and presents the keyboards plugged in now; later
  // plug-ins follow by themselves. Needs umockdev's preload in this
  // process (see underUmockdevPreload).
  bool start(std::string& error);
  // The testbed's root folder, for UMOCKDEV_DIR.
  const std::string& folder() const;

  int fd() const override;
  void service() override;
  std::uint64_t nextDeadline() const override;

 private:
  struct Impl;
  std::unique_ptr<Impl> d_;
};

// The preload library, as LD_PRELOAD names it.
extern const char* const kUmockdevPreload;
// True when umockdev's preload is loaded into this process.
bool underUmockdevPreload();

}  // namespace sim
