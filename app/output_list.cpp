/*
 * Walks the first menu's keys '1' to '4', switching the sound library to each key's output and
 * printing every driver that output reports, numbered from 1.
 */
#include "app/output_list.h"

#include "app/options.h"

namespace app {

void PrintOutputList(console::SoundLibrary& library, std::FILE* out) {
  for (int key = '1'; key <= '4'; ++key) {
    library.SetOutput(console::OutputForKey(key));
    const int n = library.GetNumDrivers();
    std::fprintf(out, "%c %s (%s): %d driver%s\n", key, OutputName(key), console::OutputName(library.GetOutput()), n,
                 n == 1 ? "" : "s");
    for (int i = 0; i < n; ++i) {
      const char* name = library.GetDriverName(i);
      // A null driver name prints as an empty name rather than passing null to %s.
      std::fprintf(out, "  %d - %s\n", i + 1, name ? name : "");
    }
  }
  std::fflush(out);
}

}  // namespace app
