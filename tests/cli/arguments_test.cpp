// kavroctl's command lines: what a command does not take is refused with
// status 2 and a sentence naming the word and what would be accepted; the
// simulator's short protocol answers reach the user as sentences too.
#include <gtest/gtest.h>

#include "tests/sim/sim_fixture.h"
#include "tests/support/test_env.h"

namespace {

// One refused command line and a piece of the standard error text that must appear in the message.
struct Refusal {
  const char* arguments;
  // Matched with `find`, so a short piece tolerates wording around it; the first entry checks the
  // full sentence with its "kavroctl:" prefix.
  const char* says;  // part of the message on standard error
};

// Each line is refused before anything runs, so no simulator is needed.
const Refusal kRefused[] = {
    {"hid list extra", "kavroctl: 'hid list' takes no arguments, but was also given 'extra'."},
    {"hid usb a b", "'hid usb' takes no arguments, but was also given 'a' 'b'."},
    {"sim list now", "'sim list' takes no arguments"},
    {"sim stop now", "'sim stop' takes no arguments"},
    {"macro show a.mck b.mck", "'macro show' takes 1 argument, but was also given 'b.mck'."},
    {"macro show", "'macro show' needs 1 argument, but was given none."},
    {"q350 macros a b", "'q350 macros' takes at most 1 argument, but was also given 'b'."},
    {"sim fault 0", "'sim fault' needs at least 2 arguments, but was given 1."},
    {"hid list --bogus", "'hid list' has no option --bogus; the options it accepts are: none."},
    {"hid watch --colour red", "the options it accepts are: --count, --timeout."},
    {"hid watch --count", "--count needs a value after it."},
    {"hid watch --count 0", "--count takes a number of events from 1"},
    {"hid watch --count 1 --count 2", "--count is given twice; give it once."},
    {"texts a.xml --json=yes", "--json takes no value, but was given 'yes'."},
    {"texts a.xml --keys mouse", "'mouse' is not a key set; --keys takes lumera or q350."},
    {"sim plug blah", "'blah' is neither a keyboard model nor a keyboard number; give q350rgb, q350"},
    {"sim unplug one", "'one' is not a keyboard number; 'kavroctl sim list' shows the numbers."},
    {"sim fault 0 explode 3", "'explode' is not a fault; the faults are slow, fail, unplug-after, mute and clear."},
    {"sim fault 0 mute maybe", "mute is 'on' or 'off', not 'maybe'."},
    {"sim fault 0 clear now", "'clear' takes no value"},
    {"sim set 0 colour red", "'colour' is not a setting; the settings are version, firmware, product and password."},
    {"sim set 0 version 0x10000", "is not a version number; give 0 to 0xFFFF"},
    {"sim inject 0 x 00", "'x' is not an interface number"},
    {"sim render 0 a.png --memory --program-dir d", "--memory and --program-dir exclude each other"},
    {"lumera apply --flags 0x10", "'0x10' is not an apply request"},
    {"lumera profiles --appdata d stray", "a program name ('stray') goes only with --set-program ID."},
    {"lumera matrix --appdata d", "--profile ID is needed"},
    {"q350 apply --program-dir . --profile 6", "'6' is not a profile number; the profiles are 1 to 5."},
};

// All cases share one scratch folder; each one is expected to be refused before it touches
// anything.
TEST(CliArguments, WhatACommandDoesNotTakeIsRefusedWithItsUsage) {
  testsupport::TempDir dir;
  for (const Refusal& r : kRefused) {
    const testsupport::ProcessResult run = testsupport::runKavroctl(r.arguments, dir);
    // Status 2 is the usage-error status, distinct from the 1 that the simulator tests below
    // expect for refused requests.
    EXPECT_EQ(run.status, 2) << r.arguments << ": " << run.err;
    EXPECT_NE(run.err.find(r.says), std::string::npos) << r.arguments << ": " << run.err;
    // The usage of the command follows the reason, and nothing was done.
    EXPECT_NE(run.err.find("\nusage: kavroctl "), std::string::npos) << r.arguments << ": " << run.err;
    // Standard output must stay empty, showing that no part of the command ran before the refusal.
    EXPECT_TRUE(run.out.empty()) << r.arguments << ": " << run.out;
  }
}

// The fixture supplies a running simulator with keyboard 0 plugged in, as the successful "sim
// unplug 0" below relies on.
class CliSimulatorAnswers : public testsupport::SimFixture {};

// These lines parse, so status is 1, not 2: the refusal comes from the simulator's answer, which
// kavroctl must turn into a sentence.
TEST_F(CliSimulatorAnswers, AreToldAsSentences) {
  testsupport::TempDir dir;
  const struct {
    const char* arguments;
    const char* says;
  } cases[] = {
      {"sim unplug 99", "kavroctl: the simulator has no keyboard 99; 'kavroctl sim list' shows the ones it has."},
      {"sim dump 99", "the simulator has no keyboard 99"},
      {"sim plug 0", "keyboard 0 is plugged in already; only an unplugged keyboard can be plugged back in."},
      {"sim set 0 firmware 0x107", "keyboard 0 has no such setting: the firmware version belongs to the Q350"},
  };
  for (const auto& c : cases) {
    const testsupport::ProcessResult run = testsupport::runKavroctl(c.arguments, dir);
    EXPECT_EQ(run.status, 1) << c.arguments;
    EXPECT_NE(run.err.find(c.says), std::string::npos) << c.arguments << ": " << run.err;
    // The simulator's short answer words must not leak through to the user's message.
    EXPECT_EQ(run.err.find("inval"), std::string::npos) << run.err;
    EXPECT_EQ(run.err.find("nodev"), std::string::npos) << run.err;
  }
  // Asserted, because the repeat below only hits the "already unplugged" answer if this first
  // unplug worked.
  ASSERT_EQ(testsupport::runKavroctl("sim unplug 0", dir).status, 0);
  const testsupport::ProcessResult again = testsupport::runKavroctl("sim unplug 0", dir);
  EXPECT_NE(again.err.find("keyboard 0 is unplugged; 'kavroctl sim plug 0' plugs it back in."), std::string::npos)
      << again.err;

  // Points kavroctl at a socket file that is never created for the rest of the test, so no
  // simulator can be reached and the "start one" advice must appear.
  testsupport::ScopedEnv nowhere("KAVRO_SIM_SOCKET", dir.file("none.sock"));
  const testsupport::ProcessResult none = testsupport::runKavroctl("sim list", dir);
  EXPECT_EQ(none.status, 1);
  EXPECT_NE(none.err.find("Start one with 'kbsim', or name its socket with --socket."), std::string::npos) << none.err;
}

}  // namespace
