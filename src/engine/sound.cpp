// The completion sound. Paths split and join the way the run time's path routines do, on paths
// without a drive part.
#include "engine/sound.h"

#include "bitmap/header_reader.h"
#include "platform/win.h"

using namespace win;

namespace {

struct PathParts {
  std::string directory;  // up to and including the last "/"
  std::string name;
  std::string extension;  // from the last "." of the name on, or empty
};

PathParts SplitPath(const std::string& path) {
  PathParts parts;
  size_t slash = path.rfind('/');
  size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
  parts.directory = path.substr(0, nameStart);
  std::string file = path.substr(nameStart);
  size_t dot = file.rfind('.');
  parts.name = file.substr(0, dot);
  if (dot != std::string::npos) parts.extension = file.substr(dot);
  return parts;
}

std::string MakePath(const PathParts& parts) {
  return parts.directory + parts.name + parts.extension;
}

}  // namespace

std::string PictureSoundPath(const std::string& picturePath) {
  if (picturePath.empty()) return std::string();
  PathParts parts = SplitPath(picturePath);
  parts.extension = ".wav";
  return MakePath(parts);
}

bool PlayPictureSound(const std::string& picturePath) {
  std::string soundPath = PictureSoundPath(picturePath);
  bool played = PictureFileExists(soundPath) &&
                sndPlaySound(soundPath.c_str(), SND_ASYNC | SND_NODEFAULT) != FALSE;
  seam::TraceEvent("sound").Str("path", soundPath).Bool("played", played).Emit();
  return played;
}
