// The firmware models and the bus, in-process: what the keyboards store and
// answer, faults, the transcript format, and the pictures.
#include <QImage>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sim/bus.h"
#include "sim/keyboard.h"
#include "sim/render_layout.h"
#include "tests/support/test_env.h"

namespace {

using sim::Bytes;

// A Q350 frame with its checksum (sum of bytes 3..63, low byte first).
Bytes q350Frame(std::uint8_t command, std::uint16_t address, const Bytes& data, std::uint8_t length = 0xFF) {
  // Lays out the 64-byte Q350 output report: byte 0 holds report id 4, byte 3 the command, byte 4
  // the length, bytes 5 and 6 the address low byte first, and data from byte 8. For command 0x03,
  // length 2 and address 0x000C, the sum is 3 + 2 + 12 = 0x11, so bytes 1 and 2 become 11 00, as
  // the bus transcript test expects.
  Bytes f(64, 0);
  f[0] = 4;
  f[3] = command;
  // 0xFF means "use the data size", so a test can claim a length the data does not have, such as
  // 57 with one byte.
  f[4] = length == 0xFF ? static_cast<std::uint8_t>(data.size()) : length;
  f[5] = static_cast<std::uint8_t>(address & 0xFF);
  f[6] = static_cast<std::uint8_t>(address >> 8);
  // Data past 56 bytes is dropped, because 8 + 56 fills the 64-byte report.
  for (std::size_t i = 0; i < data.size() && i < 56; ++i) f[8 + i] = data[i];
  unsigned sum = 0;
  // The unsigned sum cannot overflow: 61 bytes of at most 255 give at most 15555, which fits in
  // the two checksum bytes.
  for (int i = 3; i < 64; ++i) sum += f[i];
  f[1] = static_cast<std::uint8_t>(sum & 0xFF);
  f[2] = static_cast<std::uint8_t>(sum >> 8);
  return f;
}

// Builds the 1032-byte report id 6 feature report: an 8-byte header with the command, page and
// unit count, then the payload from byte 8.
Bytes longFrame(std::uint8_t command, std::uint8_t page, std::uint8_t units, const Bytes& payload) {
  Bytes f(1032, 0);
  f[0] = 6;
  f[1] = command;
  f[2] = page;
  f[4] = units;
  std::copy(payload.begin(), payload.end(), f.begin() + 8);
  return f;
}

// The interfaces come from the report descriptors the kernel face serves;
// parsed, they must give what the programs select by (usage page, usage and
// the report lengths of PROTOCOL.md, with the report id byte).
TEST(Descriptors, InterfacesAsTheProgramsSelectThem) {
  // Each length counts the report id byte; zero means the interface has no report of that kind.
  struct Row {
    const char* model;
    int number;
    unsigned page, usage, in, out, feature;
    bool ids;
  };
  const Row rows[] = {
      {"q350", 0, 0x0001, 0x0006, 9, 2, 0, false},   {"q350", 1, 0xFF1C, 0x0092, 64, 64, 0, true},
      {"q350rgb", 0, 0x0001, 0x0006, 9, 2, 0, false}, {"q350rgb", 1, 0xFF00, 0x0001, 0, 0, 1032, true},
      {"q350rgb", 2, 0xFF00, 0x0001, 5, 0, 6, true},
  };
  // Looks each row's interface up by number, so the rows do not depend on the order interfaces()
  // returns.
  for (const Row& row : rows) {
    const auto kb = sim::makeKeyboard(row.model);
    ASSERT_TRUE(kb);
    const sim::InterfaceDesc* found = nullptr;
    for (const sim::InterfaceDesc& d : kb->interfaces())
      if (d.number == row.number) found = &d;
    ASSERT_NE(found, nullptr) << row.model << " " << row.number;
    EXPECT_EQ(found->usagePage, row.page) << row.model << " " << row.number;
    EXPECT_EQ(found->usage, row.usage) << row.model << " " << row.number;
    EXPECT_EQ(found->inputLength, row.in) << row.model << " " << row.number;
    EXPECT_EQ(found->outputLength, row.out) << row.model << " " << row.number;
    EXPECT_EQ(found->featureLength, row.feature) << row.model << " " << row.number;
    EXPECT_EQ(found->usesReportIds, row.ids) << row.model << " " << row.number;
    EXPECT_FALSE(found->descriptor.empty());
  }
  // The counts make sure neither model serves an interface that the rows leave out.
  EXPECT_EQ(sim::makeKeyboard("q350")->interfaces().size(), 2u);
  EXPECT_EQ(sim::makeKeyboard("q350rgb")->interfaces().size(), 3u);
}

TEST(Q350Model, AddressedMemoryWithChecksum) {
  // The capitalised model name is accepted here, where the other tests use lower case.
  auto kb = sim::makeKeyboard("Q350");
  ASSERT_TRUE(kb);
  std::vector<sim::InputReport> answers;
  // Memory write of two bytes, then read back.
  ASSERT_TRUE(kb->output(1, q350Frame(0x04, 0x00B2, {100, 50}), answers));
  EXPECT_TRUE(answers.empty());
  // A read carries no data, so its length of 2 is given explicitly.
  ASSERT_TRUE(kb->output(1, q350Frame(0x03, 0x00B2, {}, 2), answers));
  ASSERT_EQ(answers.size(), 1u);
  const Bytes& reply = answers[0].bytes;
  ASSERT_EQ(reply.size(), 64u);
  EXPECT_EQ(reply[0], 4);
  EXPECT_EQ(reply[3], 0x03);
  EXPECT_EQ(reply[4], 2);
  EXPECT_EQ(reply[8], 100);
  EXPECT_EQ(reply[9], 50);
  // Worked example: 3 + 2 + 0xB2 + 100 + 50 = 333 = 0x14D, so reply bytes 1 and 2 are 0x4D and
  // 0x01.
  EXPECT_EQ(reply[1] | reply[2] << 8, 3 + 2 + 0xB2 + 100 + 50) << "answers carry their checksum too";

  // The control byte write is answered by its echo; other writes are not.
  answers.clear();
  const Bytes control = q350Frame(0x04, 0x0000, {1});
  ASSERT_TRUE(kb->output(1, control, answers));
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_EQ(answers[0].bytes, control);

  // Thrown away: a bad checksum, more than 56 bytes, a range past 16 KB,
  // an unknown command. Write start/end are taken without an answer.
  answers.clear();
  // Flipping the low bit of the checksum leaves the rest of the frame valid, so only the checksum
  // can cause the rejection.
  Bytes bad = q350Frame(0x04, 0x00AA, {7});
  bad[1] ^= 1;
  // Two bytes at 0x3FFF would reach 0x4000, one past the 16 KB memory, and command 0x07 is not a
  // known command.
  const std::vector<Bytes> rejected = {bad, q350Frame(0x04, 0x00AA, {7}, 57), q350Frame(0x04, 0x3FFF, {7, 7}),
                                       q350Frame(0x07, 0x00AA, {7})};
  for (const Bytes& f : rejected) ASSERT_TRUE(kb->output(1, f, answers));
  ASSERT_TRUE(kb->output(1, q350Frame(0x01, 0, {}), answers));
  ASSERT_TRUE(kb->output(1, q350Frame(0x02, 0, {}), answers));
  // Write start and write end are not counted, so exactly the four bad frames are.
  EXPECT_EQ(kb->rejectedFrames(), 4u);
  EXPECT_TRUE(answers.empty());
  const Bytes memory = kb->memory();
  ASSERT_EQ(memory.size(), 0x4000u);
  // Both target bytes stay zero, which shows that a rejected frame writes nothing, even partly.
  EXPECT_EQ(memory[0x00AA], 0);
  EXPECT_EQ(memory[0x3FFF], 0);
  EXPECT_EQ(memory[0x0000], 1);
  // The typing interface takes LED reports and does nothing with them.
  ASSERT_TRUE(kb->output(0, {0, 1}, answers));
  EXPECT_TRUE(answers.empty());
}

TEST(Q350Model, FirmwareVersionAsTheProgramReadsIt) {
  auto kb = sim::makeKeyboard("q350");
  std::vector<sim::InputReport> answers;
  ASSERT_TRUE(kb->output(1, q350Frame(0x03, 0x000C, {}, 2), answers));
  ASSERT_EQ(answers.size(), 1u);
  // The version is the low byte plus ten times the high byte of the two bytes read at 0x000C.
  EXPECT_EQ(answers[0].bytes[8] + 10 * answers[0].bytes[9], 107);
  // The list covers both ends of the byte range, 0 and 255, and values on each side of ten.
  for (unsigned v : {0u, 3u, 12u, 254u, 255u}) {
    ASSERT_TRUE(kb->setOption("firmware", std::to_string(v)));
    answers.clear();
    ASSERT_TRUE(kb->output(1, q350Frame(0x03, 0x000C, {}, 2), answers));
    EXPECT_EQ(answers[0].bytes[8] + 10u * answers[0].bytes[9], v);
  }
  EXPECT_FALSE(kb->setOption("firmware", "x"));
  // The Q350 model rejects the password option, which belongs to the Q350RGB model.
  EXPECT_FALSE(kb->setOption("password", "000000000000"));
}

TEST(Q350RgbModel, PasswordAndRepliesAreReadOnce) {
  auto kb = sim::makeKeyboard("q350rgb");
  Bytes reply;
  const Bytes password = {6, 0x05, 0x01, 0, 0, 0, 0, 0, 0};
  ASSERT_TRUE(kb->setFeature(1, password));
  // The answer is read back with report id 0 and comes with byte 0 cleared, not with the 6 that
  // was sent.
  ASSERT_TRUE(kb->getFeature(1, 0, 9, reply));
  EXPECT_EQ(reply, (Bytes{0x00, 0x05, 0x01, 0x5A, 0, 0, 0, 0, 0}));
  // A reply can be read only once; a second read gets zeros until a new request comes.
  ASSERT_TRUE(kb->getFeature(1, 0, 9, reply));
  EXPECT_EQ(reply, Bytes(9, 0)) << "no request, no answer";
  // The twelve hex digits are the six bytes that the request carries in bytes 3 to 8; only a match
  // gets 0x5A.
  ASSERT_TRUE(kb->setOption("password", "0102030405a6"));
  ASSERT_TRUE(kb->setFeature(1, password));
  ASSERT_TRUE(kb->getFeature(1, 0, 9, reply));
  EXPECT_EQ(reply, (Bytes{0x00, 0x05, 0x01, 0x00, 0, 0, 0, 0, 0}));
  ASSERT_TRUE(kb->setFeature(1, {6, 0x05, 0x01, 1, 2, 3, 4, 5, 0xA6, }));
  ASSERT_TRUE(kb->getFeature(1, 0, 9, reply));
  EXPECT_EQ(reply[3], 0x5A);
  // Wrong report ids and interfaces stall.
  EXPECT_FALSE(kb->setFeature(1, {5, 0x83, 0, 0, 0, 0, 0}));
  EXPECT_FALSE(kb->setFeature(2, {6, 0x05, 0x76, 0, 0, 0, 0, 0, 0}));
  EXPECT_FALSE(kb->getFeature(1, 5, 7, reply));
  EXPECT_FALSE(kb->getFeature(2, 6, 1032, reply));
}

TEST(Q350RgbModel, ProfileBlockStartsAtTheResetDefaults) {
  auto kb = sim::makeKeyboard("q350rgb");
  // The profile request goes out on interface 2 and its answer is read on interface 1.
  ASSERT_TRUE(kb->setFeature(2, {5, 0x83, 0, 0, 0, 0, 0}));
  Bytes reply;
  ASSERT_TRUE(kb->getFeature(1, 6, 1032, reply));
  ASSERT_EQ(reply.size(), 1032u);
  EXPECT_EQ(reply[0], 6);
  EXPECT_EQ(reply[1], 0x83);
  const Bytes pro = {0x00, 0x03, 0x01, 0x00, 0x00, 0x08, 0x20, 0x01, 0x00, 0x00, 0x00, 0x00, 0x55, 0x55, 0x00, 0x00,
                     0xFF, 0xFF, 0x03, 0x33, 0x07, 0x33, 0x07, 0x33, 0x07, 0x33, 0x07, 0x33, 0x03, 0x33, 0x07, 0x33,
                     0x87, 0x33, 0x07, 0x34, 0x07, 0x33, 0x07, 0x33, 0x07, 0x33, 0x87, 0x33, 0x87, 0x33, 0x00, 0x33,
                     0x00, 0x33, 0x00, 0x00, 0x03, 0x03, 0x03, 0x03, 0x03, 0x03, 0x03, 0x33, 0x33, 0x33, 0x5A, 0xA5};
  // The layout is an 8-byte header, 8 Global bytes, the 64-byte profiles Pro0 at 16 and Pro1 at
  // 80, and zeros after that.
  EXPECT_EQ(Bytes(reply.begin() + 8, reply.begin() + 16), Bytes(8, 0)) << "Global";
  EXPECT_EQ(Bytes(reply.begin() + 16, reply.begin() + 80), pro) << "Pro0";
  EXPECT_EQ(Bytes(reply.begin() + 80, reply.begin() + 144), pro) << "Pro1";
  EXPECT_EQ(Bytes(reply.begin() + 144, reply.end()), Bytes(1032 - 144, 0));

  // SetProfile replaces the block; GetProfile gives it back.
  Bytes block(136);
  for (std::size_t i = 0; i < block.size(); ++i) block[i] = static_cast<std::uint8_t>(i + 1);
  ASSERT_TRUE(kb->setFeature(1, longFrame(0x03, 0x00, 0x00, block)));
  // The request is sent again because the earlier answer was used up by the first read.
  ASSERT_TRUE(kb->setFeature(2, {5, 0x83, 0, 0, 0, 0, 0}));
  ASSERT_TRUE(kb->getFeature(1, 6, 1032, reply));
  EXPECT_EQ(Bytes(reply.begin() + 8, reply.begin() + 144), block);
  EXPECT_EQ(reply[144], 0) << "only 136 bytes belong to the profile";
}

TEST(Q350RgbModel, LongFramesAreStoredByPage) {
  auto kb = sim::makeKeyboard("q350rgb");
  struct {
    std::uint8_t command, page;
  } frames[] = {{0x04, 0xC8}, {0x05, 0xD4}, {0x08, 0xA8}, {0x09, 0xB0}};
  for (const auto& f : frames) {
    Bytes payload(1024);
    for (std::size_t i = 0; i < payload.size(); ++i) payload[i] = static_cast<std::uint8_t>(f.page + i);
    ASSERT_TRUE(kb->setFeature(1, longFrame(f.command, f.page, 0x40, payload)));
    const Bytes memory = kb->memory();
    // Each page is 256 bytes, so page 0xC8 starts at 0xC800, and the byte right after the frame is
    // 0xCC00.
    const std::size_t at = f.page * 256u;
    EXPECT_EQ(Bytes(memory.begin() + at, memory.begin() + at + 1024), payload) << int(f.page);
    // The four ranges do not touch, so no later frame can write the byte that checks an earlier
    // one.
    EXPECT_EQ(memory[at + 1024], 0) << "a frame writes 0x40 x 16 bytes, no more";
  }
  // Command 0x0B is not stored: it is counted as rejected, and page 0x10 at 0x1000 stays zero.
  ASSERT_TRUE(kb->setFeature(1, longFrame(0x0B, 0x10, 0x40, Bytes(1024, 9))));
  EXPECT_EQ(kb->rejectedFrames(), 1u);
  EXPECT_EQ(kb->memory()[0x1000], 0);
}

TEST(Bus, FaultsTranscriptAndPlugIns) {
  testsupport::TempDir dir;
  sim::Transcript transcript;
  ASSERT_TRUE(transcript.open(dir.file("t.txt")));
  sim::Bus bus(transcript);
  std::vector<std::string> events;
  bus.addListener([&](bool arrival, const sim::Slot& s) {
    events.push_back((arrival ? "+" : "-") + std::to_string(s.index));
  });
  EXPECT_EQ(bus.plug(sim::makeKeyboard("q350rgb")), 0);
  EXPECT_EQ(bus.plug(sim::makeKeyboard("q350")), 1);
  unsigned gen = 0;
  // open takes the slot, the interface, the previous session or -1, and returns the session
  // generation that later calls must carry.
  ASSERT_EQ(bus.open(0, 1, -1, gen), sim::Status::Ok);
  EXPECT_EQ(bus.open(0, 7, -1, gen), sim::Status::Invalid);
  const Bytes start = {6, 0x05, 0x76, 0, 0, 0, 0, 0, 0};

  // failNext fails exactly one call with Io; the call after it succeeds.
  bus.find(0)->faults.failNext = 1;
  EXPECT_EQ(bus.setFeature(0, gen, 1, start), sim::Status::Io);
  EXPECT_EQ(bus.setFeature(0, gen, 1, start), sim::Status::Ok);
  Bytes reply;
  EXPECT_EQ(bus.getFeature(0, gen, 1, 0, 9, reply), sim::Status::Ok);

  // unplugAfter lets one more call through, then unplugs the keyboard on the next call, which the
  // listener sees as "-0".
  bus.find(0)->faults.unplugAfter = 1;
  EXPECT_EQ(bus.setFeature(0, gen, 1, start), sim::Status::Ok);
  EXPECT_EQ(bus.setFeature(0, gen, 1, start), sim::Status::NoDevice);
  EXPECT_FALSE(bus.find(0)->plugged);
  EXPECT_TRUE(bus.replug(0));
  // Replugging does not bring back the old generation; only a new open gives a working session.
  EXPECT_EQ(bus.setFeature(0, gen, 1, start), sim::Status::NoDevice) << "an old session stays dead";
  unsigned gen2 = 0;
  ASSERT_EQ(bus.open(0, 1, -1, gen2), sim::Status::Ok);
  EXPECT_NE(gen2, gen);
  // Passing the dead generation as the previous session is refused with NoDevice.
  EXPECT_EQ(bus.open(0, 1, static_cast<int>(gen), gen2), sim::Status::NoDevice);
  EXPECT_EQ(events, (std::vector<std::string>{"+0", "+1", "-0", "+0"}));

  // A muted Q350 sends nothing, so nothing "in" is written.
  bus.find(1)->faults.mute = true;
  ASSERT_EQ(bus.open(1, 1, -1, gen), sim::Status::Ok);
  EXPECT_EQ(bus.output(1, gen, 1, q350Frame(0x03, 0x000C, {}, 2)), sim::Status::Ok);

  // The calls that failed with Io or NoDevice leave no line, and the muted read leaves only its
  // "out" line.
  const std::vector<std::string> want = {
      "0 1 out 06 05 76 00 00 00 00 00 00",
      "0 1 in 00 00 00 00 00 00 00 00 00",
      "0 1 out 06 05 76 00 00 00 00 00 00",
      "1 1 out 04 11 00 03 02 0c 00 00" + std::string(56 * 3, ' '),
  };
  const std::vector<std::string>& lines = transcript.lines();
  ASSERT_EQ(lines.size(), 4u);
  // Cuts off the first field before each comparison, because its value changes from run to run.
  for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(lines[i].substr(lines[i].find(' ') + 1), want[i]);
  // Compares only the first 31 characters, which end with the two address bytes.
  EXPECT_EQ(lines[3].substr(lines[3].find(' ') + 1, 31), want[3].substr(0, 31));
  std::string file;
  for (const std::string& l : lines) file += l + "\n";
  EXPECT_EQ(testsupport::readAll(dir.file("t.txt")), file);
}

TEST(Render, PicturesShowTheStoredColours) {
  namespace L = sim::layout;
  testsupport::TempDir dir;
  auto rgb = sim::makeKeyboard("q350rgb");
  // Second LED frame (0xB0), second group: slot 3. LED 25 gets 0x00112233
  // (planes 0, 1, 2 hold 0x11, 0x22, 0x33: blue, green, red).
  Bytes payload(792, 0);
  // Each 396-byte group holds three planes of 132 LEDs, so LED 25 of the second group is at 396 +
  // 25, plus 132 and 264 for the next planes.
  payload[396 + 25] = 0x11;
  payload[396 + 132 + 25] = 0x22;
  payload[396 + 264 + 25] = 0x33;
  ASSERT_TRUE(rgb->setFeature(1, longFrame(0x09, 0xB0, 0x40, payload)));
  Bytes table(1008, 0);
  // A table row is 21 bytes with 3 bytes per colour, so colour 2 of row 25 starts at 25 * 21 + 6.
  table[25 * 21 + 3 * 2 + 0] = 0xFF;  // row 25, colour 2: blue
  ASSERT_TRUE(rgb->setFeature(1, longFrame(0x08, 0xA8, 0x40, table)));
  ASSERT_TRUE(rgb->render(dir.file("rgb.png")));
  QImage image(QString::fromStdString(dir.file("rgb.png")));
  ASSERT_FALSE(image.isNull());
  EXPECT_EQ(image.size(), QSize(L::kRgbWidth, L::kRgbHeight));
  EXPECT_EQ(image.pixel(L::ledX(25), L::ledY(3, 25)), qRgb(0x33, 0x22, 0x11));
  // The same LED in slot 2 and LED 24 in slot 3 stay black, so only the addressed LED was drawn.
  EXPECT_EQ(image.pixel(L::ledX(25), L::ledY(2, 25)), qRgb(0, 0, 0));
  EXPECT_EQ(image.pixel(L::ledX(24), L::ledY(3, 24)), qRgb(0, 0, 0));
  EXPECT_EQ(image.pixel(L::tableX(2), L::tableY(25)), qRgb(0, 0, 0xFF));

  auto q350 = sim::makeKeyboard("q350");
  std::vector<sim::InputReport> answers;
  // Zones take 3 bytes each from 0x00B2, so zone 6 starts at 0x00C4.
  ASSERT_TRUE(q350->output(1, q350Frame(0x04, 0x00B2 + 3 * 6, {0, 50, 100}), answers));
  ASSERT_TRUE(q350->output(1, q350Frame(0x04, 0x00AF, {100, 0, 1}), answers));
  ASSERT_TRUE(q350->render(dir.file("q350.png")));
  image = QImage(QString::fromStdString(dir.file("q350.png")));
  ASSERT_FALSE(image.isNull());
  // The values scale from 0 to 100 onto 0 to 255: 50 becomes 128 here, and 1 becomes 3 in the
  // common colour.
  EXPECT_EQ(image.pixel(L::zoneX(6), L::zoneY()), qRgb(0, 128, 255));
  EXPECT_EQ(image.pixel(L::zoneX(5), L::zoneY()), qRgb(0, 0, 0));
  EXPECT_EQ(image.pixel(L::commonX(), L::commonY()), qRgb(255, 0, 3));
}

}  // namespace
