// synthscope: the synthesiser played from the console keyboard, with its
// oscilloscope window. ESC, end of input or closing the window leaves it.
// Options (options.h) can choose the output and the driver instead of the
// menus, and record what plays. main reads the options and hands over to
// the application object (synthscope.h), whose status it returns.
#include <cstdio>
#include <string>
#include <vector>

#include "app/config.h"
#include "app/options.h"
#include "app/output_list.h"
#include "app/patch_list.h"
#include "app/synthscope.h"
#include "console/select_output.h"
#include "files/standard_descriptors.h"
#include "sound/fsound.h"

namespace {

int UsageError(const std::string& message) {
  std::fprintf(stderr, "synthscope: %s\n", message.c_str());
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  // Before anything is opened: a closed standard output must not hand its
  // descriptor to the recording, where the read-outs would be written.
  files::HoldClosedStandardDescriptors();
  app::Options options;
  std::string error;
  // The config file's defaults first, so that the command line wins.
  const base::Result<std::vector<std::string>> config = app::ReadConfig(app::ConfigPath());
  if (!config) return UsageError(config.message());
  std::vector<std::string> args = config.value();
  args.insert(args.end(), argv + 1, argv + argc);
  if (!app::ParseOptions(args, options, error, config.value().size())) return UsageError(error);
  if (options.help) {
    std::fputs(app::Usage(), stdout);
    return 0;
  }
  if (options.version) {
    std::printf("synthscope %s\n", SYNTHSCOPE_VERSION);
    return 0;
  }
  if (options.list) {
    app::PrintOutputList(console::TheSoundLibrary(), stdout);
    FSOUND_Close();
    return 0;
  }
  if (options.list_patches) {
    app::PrintPatchList(stdout);
    return 0;
  }
  app::Synthscope program(options, argv[0]);
  return program.Run();
}
