/*
 * Turns the command line into Options, or into one message about the first thing wrong with it.
 * parse_options handles the plain flags itself and passes an option with a value to apply_valued,
 * which looks in two tables before the options with checks of their own. Settings are gathered as
 * field and value pairs and written later by apply_settings, so parsing needs no Settings object.
 * The help text takes its settings rows from the same table that the parser searches.
 */
#include "app/options.h"

#include <algorithm>
#include <charconv>
#include <map>

namespace pondrix {

namespace {

// Both bounds are inclusive and hold for each side alone: 64 is taken, 63 is refused.
constexpr int kMinWindowSide = 64;
constexpr int kMaxWindowSide = 16384;

// Every setting's option, in the order --help lists them: a new setting is one row here.
struct SettingOption {
  const char* name;
  const char* value;    // what --help calls the value
  const char* meaning;  // for --help
  // A pointer to member, so that the table can name the field before there is a Settings to write
  // to.
  std::string Settings::*field;
};

constexpr SettingOption kSettingOptions[] = {
    {"--service-url", "URL", "content service base URL, ending in /", &Settings::service_url},
    {"--probe-url", "URL", "address fetched by the connectivity probe", &Settings::probe_url},
    {"--push-url", "URL", "push service base URL, ending in /", &Settings::push_url},
    {"--push-code", "CODE", "application code at the push service", &Settings::push_code},
    {"--site-url", "URL", "the app's web site", &Settings::site_url},
};

// The width of the option column of --help.
constexpr size_t kHelpColumn = 26;

// Null when the name is not a setting's option. The result points into the constant table, so it
// stays valid for the whole run.
const SettingOption* setting_option(const std::string& name) {
  for (const auto& option : kSettingOptions)
    if (name == option.name) return &option;
  return nullptr;
}

using TextOption = std::optional<std::string> Options::*;

const std::map<std::string, TextOption>& text_options() {
  static const std::map<std::string, TextOption> table = {
      {"--documents", &Options::documents},         {"--temp", &Options::temp},
      {"--resources", &Options::resources},         {"--device-token", &Options::device_token},
      {"--platform-name", &Options::platform_name},
  };
  return table;
}

// The whole text must be the number: "12a" stops early and is refused, as are an empty text, a
// leading "+" or space, and a value too large for int. Both limits are included, and leading zeros
// are accepted, so "07" gives 7.
std::optional<int> whole_number(std::string_view s, int lo, int hi) {
  int v = 0;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc() || end != s.data() + s.size() || v < lo || v > hi) return std::nullopt;
  return v;
}

// Splits at the first "x": "576x768" gives 576 and 768, while "576x768x2" leaves "768x2" for the
// height and is refused. Both sides are checked before either is stored, so a refused value
// changes nothing in the options.
bool read_window(std::string_view s, Options& options) {
  size_t x = s.find('x');
  if (x == std::string_view::npos) return false;
  auto w = whole_number(s.substr(0, x), kMinWindowSide, kMaxWindowSide);
  auto h = whole_number(s.substr(x + 1), kMinWindowSide, kMaxWindowSide);
  if (!w || !h) return false;
  options.window_width = *w;
  options.window_height = *h;
  return true;
}

// Applies an option that takes a value; an error message when the value is wrong.
std::optional<std::string> apply_valued(const std::string& name, const std::string& value,
                                        Options& options) {
  // These fields are optionals, so an empty value still counts as given. When an option is
  // repeated, the last value stays.
  if (auto it = text_options().find(name); it != text_options().end()) {
    options.*(it->second) = value;
    return std::nullopt;
  }
  if (const SettingOption* setting = setting_option(name)) {
    options.settings.push_back({setting->field, value});
    return std::nullopt;
  }
  if (name == "--script") {
    options.script = value;
    return std::nullopt;
  }
  if (name == "--day") {
    options.day = whole_number(value, 1, 31);
    if (!options.day) return "--day takes a day of the month from 1 to 31";
    return std::nullopt;
  }
  if (name == "--log-level") {
    auto level = px::log_priority_named(value);
    if (!level) return "--log-level takes verbose, debug, info, warn, error or critical";
    options.log_level = *level;
    return std::nullopt;
  }
  if (name == "--window") {
    if (!read_window(value, options)) return "--window takes WIDTHxHEIGHT, e.g. 576x768";
    return std::nullopt;
  }
  // Reached only when takes_value accepts a name that no branch above handles.
  return "unknown option " + name + " (see --help)";
}

// Must name the same options as apply_valued. One handled there but missing here would be refused
// as unknown before its value was read.
bool takes_value(const std::string& name) {
  return text_options().count(name) > 0 || setting_option(name) || name == "--script" ||
         name == "--day" || name == "--window" || name == "--log-level";
}

}  // namespace

std::variant<Options, OptionsError> parse_options(const std::vector<std::string>& args) {
  Options options;
  for (size_t i = 0; i < args.size(); i++) {
    const std::string& name = args[i];
    if (name == "--help" || name == "-h") {
      // Flags only set a field and parsing goes on, so a wrong argument further along still turns
      // the result into an error.
      options.help = true;
    } else if (name == "--version") {
      options.version = true;
    } else if (name == "--headless") {
      options.headless = true;
    } else if (name == "--uncompressed-shots") {
      options.uncompressed_shots = true;
    } else if (!takes_value(name)) {
      return OptionsError{"unknown option " + name + " (see --help)"};
    } else if (i + 1 == args.size()) {
      // Checked before the value is taken, so the step to the next argument below stays inside
      // args. That argument is used as it stands, even when it begins with dashes: "--temp
      // --headless" names a folder "--headless".
      return OptionsError{name + " needs a value"};
    } else if (auto problem = apply_valued(name, args[++i], options)) {
      return OptionsError{*problem};
    }
  }
  // Rules between options wait until the loop is over, so that their order on the command line
  // does not matter. An empty --script value counts as no script.
  if (options.headless && options.script.empty())
    return OptionsError{"--headless needs --script FILE (- for standard input)"};
  if (!options.headless && !options.script.empty())
    return OptionsError{"--script is for the headless driver: add --headless"};
  if (!options.headless && options.uncompressed_shots)
    return OptionsError{"--uncompressed-shots is for the headless driver: add --headless"};
  return options;
}

void apply_settings(const Options& options, Settings& settings) {
  // Fields without an option keep what the caller put in them. Pairs are applied in command-line
  // order, so of two --site-url options the later wins.
  for (const auto& given : options.settings) settings.*given.field = given.value;
}

std::string options_help() {
  std::string help = R"(Usage: pondrix [OPTIONS]
Runs Pondrix in a window, or with --headless on a virtual clock driven by a script.

  --headless --script FILE  run the headless driver on FILE (- for standard input)
  --uncompressed-shots      the driver's shots stored uncompressed: about 3 MB each,
                            written some twenty times faster, for QA runs
  --documents DIR           documents folder (database, installed packages)
  --temp DIR                temporary folder (downloads)
  --resources DIR           the app's pictures, sounds and music
)";
  for (const auto& option : kSettingOptions) {
    std::string named = std::string(option.name) + " " + option.value;
    // Pads to the column of the fixed rows: "--service-url URL" has 17 characters and gets 9
    // spaces, which with the indent of 2 starts the meaning after 28. A name of 26 or more would
    // still get one space.
    named.resize(std::max(named.size() + 1, kHelpColumn), ' ');
    help += "  " + named + option.meaning + "\n";
  }
  return help + R"(  --device-token TOKEN      report a push registration with TOKEN after start-up
  --platform-name NAME      platform name the device reports (e.g. Android, iOS)
  --day DD                  day of the month the device reports (1 to 31)
  --window WxH              window size in pixels (default 576x768)
  --log-level LEVEL         verbose, debug (scene switches), info (default), warn,
                            error or critical
  --version                 print the version and exit
  --help                    this list

Settings not given default to the build settings; the folders to the user's app data
folder and a per-user folder under the temporary directory. The resources are looked
for in ../share/pondrix beside the executable, then, for a binary run from its build
tree, in the source checkout.
)";
}

}  // namespace pondrix
