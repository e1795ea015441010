// kavroctl lumera matrix [--appdata DIR] [--program-dir DIR] --profile ID [--json]
// Encodes a stored profile as the keyboard's key matrix and macro buffers.
#include <QJsonDocument>
#include <cstdio>

#include "cli/cmd_lumera_common.h"
#include "cli/command.h"
#include "lumera/model/macro.h"
#include "lumera/model/matrix.h"
#include "platform/paths.h"

namespace {

using namespace ::lumera;

int run(const cli::Args& args) {
  long long id = 0;
  // The profile id is required; the check comes before any file is read.
  if (!args.has("profile")) return cli::refuse("--profile ID is needed: the id of the profile to encode.");
  if (!cli::parseNumber(args.option("profile"), id))
    return cli::refuse("'" + args.option("profile") +
                       "' is not a profile id; the ids are the numbers 'kavroctl lumera profiles' lists.");
  cli::lumera::StderrMessages messages;
  LumeraConfig config;
  // An empty --program-dir is passed through as is; on failure the helper's own output stands and
  // only the exit code 1 is added here.
  if (!cli::lumera::loadProgramConfig(args.option("program-dir"), config)) return 1;
  // --appdata replaces the folder derived from the loaded configuration; it does not add to it.
  const std::string folder = args.has("appdata") ? args.option("appdata") : AppDataFolder(config);

  ProfileList profiles;
  if (!cli::lumera::readStoredProfiles(folder, profiles)) return 1;
  // The parsed id is narrowed to 32 bits before being compared with the stored ids.
  const auto profile = std::find_if(profiles.begin(), profiles.end(),
                                    [id](const ProfileRecord& p) { return p.id == static_cast<std::int32_t>(id); });
  if (profile == profiles.end())
    return cli::fail(profiles.empty() ? "there are no profiles in " + folder + " yet."
                                      : "no profile in " + folder + " has the id " + args.option("profile") +
                                            "; 'kavroctl lumera profiles' lists the ids there are.");

  MacroList macros;
  // The library is read from the "Mac" subfolder of the data folder, with the two switches taken
  // from the program's options: MacroDir as nonzero and MacroHasMsKey as it is.
  ReadMacroLibrary(platform::joinPath(folder, "Mac"), config.options().MacroDir != 0, config.options().MacroHasMsKey,
                   macros);
  KeyMatrix matrix;
  FillMatrix(*profile, macros, config, matrix);
  const auto payload = matrix.payload();
  // The macro buffers sit back to back in macroBuffers, buffer i starting at i × bufferSize; with
  // a size of 256, the third buffer (i = 2) starts at byte 512.
  const std::size_t bufferSize = static_cast<std::size_t>(config.hwParam().nMacroBufferSize);

  if (args.flag("json")) {
    QJsonArray buffers;
    for (int i = 0; i < matrix.macroCount; ++i)
      buffers.append(QString::fromStdString(
          cli::lumera::hexLines(matrix.macroBuffers.data() + static_cast<std::size_t>(i) * bufferSize, bufferSize, 0)));
    cli::printJson(QJsonDocument(QJsonObject{
        {"profile", static_cast<double>(id)},
        {"matrix", QString::fromStdString(cli::lumera::hexLines(payload.data(), payload.size(), 0))},
        {"macroCount", matrix.macroCount},
        {"macroBuffers", buffers},
        {"messages", messages.json()}}));
    return 0;
  }
  // The payload is printed as encoded; the "most significant byte first" note describes how
  // FillMatrix laid out each code.
  std::printf("key matrix (%zu bytes, each code most significant byte first):\n%s\n", payload.size(),
              cli::lumera::hexLines(payload.data(), payload.size(), 32).c_str());
  std::printf("macro buffers: %d\n", matrix.macroCount);
  // Buffers are numbered from 1 in the text output and listed in order in the JSON array.
  for (int i = 0; i < matrix.macroCount; ++i)
    std::printf("buffer %d:\n%s\n", i + 1,
                cli::lumera::hexLines(matrix.macroBuffers.data() + static_cast<std::size_t>(i) * bufferSize, bufferSize,
                                      32)
                    .c_str());
  return 0;
}

}  // namespace

KAVRO_COMMAND({"lumera", "matrix"}, "[--appdata DIR] [--program-dir DIR] --profile ID [--json]",
              "encode a stored profile as the key matrix payload and macro buffers, in hex",
              {"appdata", "program-dir", "profile"}, {"json"}, &run)
