/*
 * Finds the skin and the program's resource pictures on disk. setSkinFolder stores the
 * process-wide folder that skinPicture and skinFaces read from, so it must be set before skin
 * pictures load; until then they return null images. resPicture and iconPath look under the
 * program folder's res directory, and orPlain turns a missing picture into a solid fill.
 */
#include "q350config/app/app_files.h"

#include <algorithm>
#include <filesystem>
#include <vector>

#include "platform/paths.h"
#include "platform/ui/window_look.h"

namespace q350app {

namespace {
std::string g_skinFolder;
}

// Returns the alphabetically first entry name in the program's skins folder, so of "en" and "sc"
// it returns "en". A missing or unreadable folder sets ec instead of throwing, which gives an
// empty string.
std::string skinEntryName(const std::string& programFolder) {
  std::error_code ec;
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(platform::joinPath(programFolder, "skins"), ec))
    names.push_back(e.path().filename().string());
  if (names.empty()) return {};
  return *std::min_element(names.begin(), names.end());
}

const std::string& skinFolder() { return g_skinFolder; }
void setSkinFolder(std::string folder) {
  // Appends the separator so relative names join directly. An empty folder stays empty, which
  // switches skin pictures off.
  if (!folder.empty() && folder.back() != '/') folder += '/';
  g_skinFolder = std::move(folder);
}

QImage skinPicture(const std::string& relative) {
  if (g_skinFolder.empty()) return QImage();
  return platform::loadImage(platform::resolveNoCase(g_skinFolder, relative));
}

QImage orPlain(QImage picture, QSize size, QColor fill) {
  if (!picture.isNull()) return picture;
  QImage plain(size, QImage::Format_RGB32);
  plain.fill(fill);
  return plain;
}

q350ui::FaceSet skinFaces(const QImage& normal, const std::string& stem) {
  return {normal, skinPicture(stem + "Over.bmp"), skinPicture(stem + "Down.bmp")};
}

QImage resPicture(int id) {
  // Tries .bmp before .png; when neither loads, the result is null.
  for (const char* ext : {".bmp", ".png"}) {
    QImage img =
        platform::loadImage(platform::resolveNoCase(platform::programFolder(), "res/" + std::to_string(id) + ext));
    if (!img.isNull()) return img;
  }
  return QImage();
}

QString iconPath() {
  return QString::fromStdString(platform::resolveNoCase(platform::programFolder(), "res/128.ico"));
}

}  // namespace q350app
