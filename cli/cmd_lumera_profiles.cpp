// kavroctl lumera profiles [--appdata DIR] [--program-dir DIR] [--json]
//                          [--set-program ID NAME | --clear-program ID]
// The profiles of "pro.dct" and which one "curid.dct" names current; and
// the program whose running switches the keyboard to a profile (Lumera's
// automatic switch), which the window sets with a right click on a
// profile button.
#include <QJsonDocument>
#include <algorithm>
#include <cstdio>

#include "cli/cmd_lumera_common.h"
#include "cli/command.h"
#include "lumera/model/profile.h"
#include "platform/paths.h"
#include "platform/format.h"
#include "platform/text.h"

namespace {

using namespace ::lumera;

constexpr const char* kUsage =
    "[--appdata DIR] [--program-dir DIR] [--json] [--set-program ID NAME | --clear-program ID]";

// --set-program / --clear-program: changes one profile's program name and
// writes "pro.dct" back (whole or not at all).
int setProgram(const cli::Args& args, const std::string& folder, ProfileList& profiles) {
  // run has already refused both options together, so exactly one of them is present here, and set
  // picks which one supplies the id.
  const bool set = args.has("set-program");
  const std::string idText = args.option(set ? "set-program" : "clear-program");
  long long id = 0;
  // Zero is refused as an id before any lookup, so a stored profile with id 0 can never be edited
  // this way.
  if (!cli::parseNumber(idText, id) || id == 0)
    return cli::refuse("'" + idText + "' is not a profile id; the ids are the numbers 'kavroctl lumera profiles' lists.");
  // The 64-bit parsed id is compared without narrowing, so an id beyond the 32-bit range simply
  // matches nothing.
  auto it = std::find_if(profiles.begin(), profiles.end(), [id](const ProfileRecord& p) { return p.id == id; });
  if (it == profiles.end())
    return cli::fail(profiles.empty() ? "there are no profiles in " + folder + " yet, so none has the id " + idText + "."
                                      : "no profile in " + folder + " has the id " + idText +
                                            "; 'kavroctl lumera profiles' lists the ids there are.");
  // The name stays empty for --clear-program, and writing an empty name is what unlinks the
  // profile.
  std::u16string name;
  if (set) {
    name = platform::toUtf16(args.positional[0]);
    // Length is counted in UTF-16 units, so a character outside the Basic Multilingual Plane
    // counts as two; a name of exactly kProgramNameUnits units is refused, and one unit fewer is
    // accepted.
    if (name.empty() || name.size() >= kProgramNameUnits)
      return cli::refuse("a program name has 1 to " + std::to_string(kProgramNameUnits - 1) + " characters, but '" +
                         args.positional[0] + "' has " + std::to_string(name.size()) + ".");
  }
  // The change is made to the in-memory list first; if the save below fails, the process exits
  // without writing anything.
  setProfileProgramName(*it, name);
  if (!SaveProfiles(folder, profiles))
    return cli::fail("the profiles cannot be written to " + folder + "/pro.dct: " + platform::lastErrorText() + ".");
  // it->id goes to %08X, so the id is printed as eight hex digits.
  if (set)
    std::printf("%s\n", platform::format("profile 0x%08X switches in while \"%s\" runs", it->id, name).c_str());
  else
    std::printf("%s\n", platform::format("profile 0x%08X is linked to no program", it->id).c_str());
  return 0;
}

int run(const cli::Args& args) {
  // The checks run in this order: the two edit options exclude each other, --set-program needs a
  // name, and a name without --set-program is refused.
  const bool set = args.has("set-program"), clear = args.has("clear-program");
  if (set && clear) return cli::refuse("--set-program and --clear-program exclude each other; give one of them.");
  if (set && args.positional.empty()) return cli::refuse("--set-program needs the program's name after the profile id.");
  if (!set && !args.positional.empty())
    return cli::refuse("a program name ('" + args.positional[0] + "') goes only with --set-program ID.");
  cli::lumera::StderrMessages messages;
  // An empty result means the helper could not settle on a folder and has reported why.
  const std::string folder = cli::lumera::appDataOption(args.option("appdata"), args.option("program-dir"));
  if (folder.empty()) return 1;
  ProfileList profiles;
  std::vector<int> slotNumbers;
  // slotNumbers is filled alongside profiles, so slotNumbers[i] belongs to profiles[i] in both
  // listings.
  if (!cli::lumera::readStoredProfiles(folder, profiles, &slotNumbers)) return 1;
  // Editing returns straight away, so curid.dct is only read when listing.
  if (set || clear) return setProgram(args, folder, profiles);
  const std::int32_t current = LoadCurrentId(folder);

  if (args.flag("json")) {
    QJsonArray list;
    for (std::size_t i = 0; i < profiles.size(); ++i) {
      const ProfileRecord& p = profiles[i];
      list.append(QJsonObject{{"slot", slotNumbers[i]},
                              {"id", p.id},
                              {"name", QString::fromStdString(platform::toUtf8(profileName(p)))},
                              {"programName", QString::fromStdString(platform::toUtf8(profileProgramName(p)))},
                              {"effectIndex", p.effectIndex},
                              {"colourGroup", p.colourGroup},
                              {"current", p.id == current}});
    }
    cli::printJson(QJsonDocument(QJsonObject{{"folder", QString::fromStdString(folder)},
                                             {"currentId", current},
                                             {"profiles", list}}));
    return 0;
  }
  // Only the text form has a special empty case; the JSON form prints an empty "profiles" array.
  if (profiles.empty()) {
    std::printf("%s: no profiles yet (Lumera stores its first ones when it opens)\n", folder.c_str());
    return 0;
  }
  // Cast to unsigned for %08X, so a negative id prints in two's complement, -1 as 0xFFFFFFFF.
  std::printf("%s: %zu profiles, curid.dct names 0x%08X\n", folder.c_str(), profiles.size(),
              static_cast<unsigned>(current));
  for (std::size_t i = 0; i < profiles.size(); ++i) {
    const ProfileRecord& p = profiles[i];
    std::printf("%s\n", platform::format("slot %2d: id=0x%08X name=\"%s\" program=\"%s\" effect=%d colourGroup=%u%s",
                                         slotNumbers[i], p.id, profileName(p), profileProgramName(p), p.effectIndex,
                                         p.colourGroup, p.id == current ? "  (current)" : "")
                            .c_str());
  }
  return 0;
}

}  // namespace

KAVRO_COMMAND({"lumera", "profiles"}, kUsage,
              "list the profiles of pro.dct and the current one of curid.dct; link a profile to a program",
              {"appdata", "program-dir", "set-program", "clear-program"}, {"json"}, &run, 0, 1)
