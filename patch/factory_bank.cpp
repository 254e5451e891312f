/*
 * Finds the folder of factory sounds and lists or looks up sounds by name. BankFolders gives
 * candidate folders in order: the source tree's patches first when the executable runs from the
 * build tree, then the installed and package folders, without repeats. BankFolder picks the first
 * candidate that exists. SoundsIn lists a folder's .patch files with each one's description,
 * sorted by name and capped at MaxSounds. FindSound looks a name up in the bank before the user's
 * own patch folder.
 */
#include "patch/factory_bank.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "base/printable.h"
#include "files/read_small_file.h"
#include "patch/patch.h"
#include "patch/patch_folder.h"

namespace patch {

namespace {

constexpr std::string_view Suffix = ".patch";

bool IsFolder(const std::string& path) {
  struct stat st {};
  return !path.empty() && stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Trailing carriage returns are dropped too, so a file with CRLF line ends still matches the
// header line.
std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

bool EndsWith(std::string_view text, std::string_view end) {
  return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

// Whether the running executable lies under the build folder.
bool RunFromBuildTree() {
  char exe[4096];
  const ssize_t n = readlink("/proc/self/exe", exe, sizeof exe);
  // readlink does not terminate the text. A result that fills the buffer may be cut short, so it
  // counts as not in the build tree.
  if (n <= 0 || static_cast<std::size_t>(n) >= sizeof exe) return false;
  // The trailing slash keeps a sibling folder whose name only begins with the build folder's name
  // from counting as inside it.
  const std::string_view path(exe, static_cast<std::size_t>(n)), tree = SYNTHSCOPE_BUILD_TREE "/";
  return path.substr(0, tree.size()) == tree;
}

}  // namespace

std::vector<std::string> BankFolders() {
  std::vector<std::string> folders;
  if (RunFromBuildTree()) folders.push_back(SYNTHSCOPE_SOURCE_PATCHES);
  // std::find compares each std::string with the C string by content, so a folder equal to one
  // already listed is listed once.
  for (const char* folder : {SYNTHSCOPE_INSTALLED_PATCHES, SYNTHSCOPE_PACKAGE_PATCHES})
    if (std::find(folders.begin(), folders.end(), folder) == folders.end()) folders.push_back(folder);
  return folders;
}

std::string BankFolder() {
  for (const std::string& folder : BankFolders())
    if (IsFolder(folder)) return folder;
  // An empty result means no candidate exists; FindSound then skips the bank.
  return "";
}

std::string Description(std::string_view text) {
  // The first line must be exactly the header once trimmed. The first later line starting with '#'
  // gives the description, trimmed and cut to MaxDescriptionBytes, and other lines between are
  // passed over.
  bool header = true;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    const std::string_view line = Trim(text.substr(0, end));
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    if (header) {
      if (line != Header) return "";
      header = false;
    } else if (!line.empty() && line.front() == '#') {
      return std::string(Trim(line.substr(1)).substr(0, MaxDescriptionBytes));
    }
  }
  return "";
}

base::Result<std::vector<Sound>> SoundsIn(const std::string& folder) {
  std::vector<Sound> sounds;
  DIR* dir = opendir(folder.c_str());
  if (!dir) {
    // A missing folder gives an empty list, not an error; any other failure names the folder and
    // the reason.
    if (errno == ENOENT) return sounds;
    return base::Status::Failure(base::Printable(folder) + ": " + std::strerror(errno));
  }
  while (const dirent* entry = readdir(dir)) {
    const std::string_view file = entry->d_name;
    // Hidden files and a bare ".patch" are skipped, so every listed name is non-empty.
    if (!EndsWith(file, Suffix) || file.size() == Suffix.size() || file.front() == '.') continue;
    Sound sound{std::string(file.substr(0, file.size() - Suffix.size())), "", folder + "/" + std::string(file)};
    // A FIFO or a folder is left out; a file that cannot be read is listed,
    // for the player to see, with no description.
    struct stat st {};
    if (stat(sound.path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
    if (const base::Result<std::string> text = files::ReadSmallFile(sound.path); text)
      sound.description = Description(text.value());
    sounds.push_back(std::move(sound));
    // Entries arrive in readdir's order, so the cap keeps the first MaxSounds met, and sorting
    // happens only afterwards.
    if (sounds.size() == MaxSounds) break;
  }
  closedir(dir);
  std::sort(sounds.begin(), sounds.end(), [](const Sound& a, const Sound& b) { return a.name < b.name; });
  return sounds;
}

bool IsSoundName(std::string_view text) {
  // A dot name, a name with a slash or one ending in the suffix is refused, so "/" + name +
  // ".patch" names one file directly in a folder.
  return !text.empty() && text != "." && text != ".." && text.find('/') == std::string_view::npos &&
         !EndsWith(text, Suffix);
}

base::Result<Found> FindSound(const std::string& name) {
  // A bank sound shadows a same-named one in the user's folder. Found's flag is true only for the
  // bank, and any entry stat finds counts, whatever its type.
  const std::string file = "/" + name + std::string(Suffix);
  if (const std::string bank = BankFolder(); !bank.empty()) {
    struct stat st {};
    if (stat((bank + file).c_str(), &st) == 0) return Found{bank + file, true};
  }
  if (const std::string own = PatchFolder(); !own.empty()) {
    struct stat st {};
    if (stat((own + file).c_str(), &st) == 0) return Found{own + file, false};
  }
  return base::Status::Failure("no sound named '" + base::Printable(name) +
                               "' (synthscope --list-patches lists the sounds and their names)");
}

}  // namespace patch
