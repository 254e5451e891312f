// The config file's text, any bytes: no crash, nothing printed; a mistake
// names the file; what it accepts is option and value pairs that the
// command line's own parser accepts too, as the program hands them to it.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "app/config.h"
#include "app/options.h"
#include "fuzz/check.h"
#include "fuzz/silence.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static fuzz::Silence silence;
  const std::string path = "/config";
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const base::Result<std::vector<std::string>> read = app::ParseConfig(text, path);
  if (!read) {
    fuzz::Require(read.message().rfind(path + ":", 0) == 0, "a mistake in the config names the file");
  } else {
    const std::vector<std::string>& args = read.value();
    fuzz::Require(args.size() % 2 == 0, "the config gives options in pairs");
    for (std::size_t i = 0; i < args.size(); i += 2)
      fuzz::Require(args[i].rfind("--", 0) == 0 && !args[i + 1].empty(), "each option of the config has a value");
    app::Options options;
    std::string why;
    fuzz::Require(app::ParseOptions(args, options, why), "the options the config gives are ones the program takes");
  }
  fuzz::Require(silence.Quiet(), "reading the config prints nothing");
  return 0;
}
