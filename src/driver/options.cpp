// The command line. Without options it names the dialogue's file; with
// --to, each file is converted by the dialogue itself, its questions
// answered from the options and its console output kept silent, so that
// every file is found, recognised and converted exactly as when typed.
#include "driver/options.h"

#include <getopt.h>

#include <cstdio>
#include <optional>
#include <string>

#include "common/console.h"
#include "common/files.h"
#include "common/number.h"
#include "driver/driver.h"

namespace qs {

namespace {

constexpr int kStatusUsage = 2;

enum OptionId : int {
  kOptionTo = 256,
  kOptionOffset,
  kOptionVideoExt,
  kOptionVideoWidth,
  kOptionVideoHeight,
  kOptionTimer,
  kOptionPlayResY,
  kOptionTimeRes,
  kOptionShift,
};

const option kLongOptions[] = {
    {"help", no_argument, nullptr, 'h'},
    {"version", no_argument, nullptr, 'V'},
    {"quiet", no_argument, nullptr, 'q'},
    {"to", required_argument, nullptr, kOptionTo},
    {"offset", required_argument, nullptr, kOptionOffset},
    {"video-ext", required_argument, nullptr, kOptionVideoExt},
    {"video-width", required_argument, nullptr, kOptionVideoWidth},
    {"video-height", required_argument, nullptr, kOptionVideoHeight},
    {"timer", required_argument, nullptr, kOptionTimer},
    {"play-res-y", required_argument, nullptr, kOptionPlayResY},
    {"time-res", required_argument, nullptr, kOptionTimeRes},
    {"shift", required_argument, nullptr, kOptionShift},
    {nullptr, 0, nullptr, 0},
};

/// A setting: the answer to one prompt of one or two outputs.
struct Setting {
  int id;
  std::string_view prompt;
  bool numeric;
  float first_output;
  float second_output;  // 0 when only one output asks it
};

constexpr Setting kSettings[] = {
    {kOptionOffset, prompt::kOffset, true, format::kSami, format::kRealText},
    {kOptionVideoExt, prompt::kVideoFormat, false, format::kRealText, 0},
    {kOptionVideoWidth, prompt::kVideoWidth, true, format::kRealText, 0},
    {kOptionVideoHeight, prompt::kVideoHeight, true, format::kRealText, 0},
    {kOptionTimer, prompt::kTimer, true, format::kSsa, 0},
    {kOptionPlayResY, prompt::kPlayResY, true, format::kSsa, 0},
    {kOptionTimeRes, prompt::kTimeRes, true, format::kJacosub, 0},
    {kOptionShift, prompt::kShift, true, format::kJacosub, 0},
};

/// The --to names of the formats, by code 1 to 4.
constexpr std::string_view kFormatNames[] = {"sami", "realtext", "ssa", "jacosub"};

const Setting* setting_for(int id) {
  for (const Setting& setting : kSettings) {
    if (setting.id == id) return &setting;
  }
  return nullptr;
}

std::string long_name(int id) {
  for (const option& o : kLongOptions) {
    if (o.name != nullptr && o.val == id) return std::string("--") + o.name;
  }
  return "?";
}

std::string format_name(float code) {
  return std::string(kFormatNames[static_cast<std::size_t>(code) - 1]);
}

/// The format code that a --to value names, or nullopt.
std::optional<float> parse_format(std::string_view value) {
  const Text v = lower_case(value);
  if (v == "sami" || v == "smi" || v == "1") return format::kSami;
  if (v == "realtext" || v == "rt" || v == "2") return format::kRealText;
  if (v == "ssa" || v == "3") return format::kSsa;
  if (v == "jacosub" || v == "js" || v == "4") return format::kJacosub;
  return std::nullopt;
}

/// Why `value` cannot be typed as the answer of `setting`; empty when it can.
std::string refuse_value(const Setting& setting, std::string_view value) {
  if (value.find_first_of("\r\n") != std::string_view::npos) return "it holds a line end";
  if (value.size() > kMaxTextLength) return "it is too long";
  if (setting.numeric && !is_number_answer(value)) return "not a number";
  if (!setting.numeric && value.find('.') != std::string_view::npos) {
    return "give the extension without the period (.)";
  }
  return {};
}

/// The message for an option that getopt_long did not accept.
std::string unrecognised(char** argv, int index, int short_option) {
  if (short_option != 0) {
    for (const option& o : kLongOptions) {
      if (o.name != nullptr && o.val == short_option && o.has_arg == no_argument &&
          index > 0 && std::string_view(argv[index - 1]).substr(0, 2) == "--") {
        return "option '--" + std::string(o.name) + "' doesn't allow an argument";
      }
    }
    return std::string("invalid option -- '") + static_cast<char>(short_option) + "'";
  }
  const std::string_view given = index > 0 ? std::string_view(argv[index - 1]) : "";
  const std::string_view name = given.substr(0, given.find('='));
  int matches = 0;
  for (const option& o : kLongOptions) {
    if (o.name != nullptr && name.size() > 2 && std::string_view(o.name).starts_with(name.substr(2))) {
      ++matches;
    }
  }
  if (matches > 1) return "option '" + std::string(name) + "' is ambiguous";
  return "unrecognized option '" + std::string(name) + "'";
}

CommandLine usage_error(std::string message) {
  CommandLine result;
  result.action = CommandLine::Action::kUsageError;
  result.error = std::move(message);
  return result;
}

/// The dialogue's console when its questions are answered from the options:
/// every prompt gets its answer once, nothing is shown, nothing is waited for.
class AnsweringConsole final : public SilentConsole {
 public:
  explicit AnsweringConsole(const std::vector<std::pair<std::string_view, Text>>& answers)
      : answers_(answers), used_(answers.size(), false) {}

  std::optional<Text> ask(std::string_view prompt) override {
    // The name is on the command line: a question for it means there was none.
    if (prompt == prompt::kTargetFile) return std::nullopt;
    for (std::size_t i = 0; i < answers_.size(); ++i) {
      if (answers_[i].first != prompt) continue;
      // A question asked again would get the same refused answer forever.
      if (used_[i]) return std::nullopt;
      used_[i] = true;
      return answers_[i].second;
    }
    return Text{};
  }

 private:
  const std::vector<std::pair<std::string_view, Text>>& answers_;
  std::vector<bool> used_;
};

void put_line(std::FILE* stream, const std::string& line) {
  std::fwrite(line.data(), 1, line.size(), stream);
  std::fputc('\n', stream);
  std::fflush(stream);
}

int convert_files(const CommandLine& command_line) {
  int status = 0;
  for (const Text& file : command_line.files) {
    AnsweringConsole console(command_line.answers);
    Files files;
    ConversionState state(console, files);
    Text problem;
    const int run_status = run_conversion(state, file, problem);
    if (run_status == 0 && problem.empty()) {
      if (command_line.quiet) continue;
      std::string line = file + " ->";
      for (std::size_t i = 0; i < files.written().size(); ++i) {
        line += i == 0 ? " " : ", ";
        line += files.written()[i];
      }
      put_line(stdout, line);
    } else {
      put_line(stderr, "quillshift: " + file + ": " + problem);
      status = 1;
    }
  }
  return status;
}

}  // namespace

CommandLine parse_command_line(int argc, char** argv) {
  CommandLine result;
  if (argc < 2 || argv[1][0] != '-') {
    for (int i = 1; i < argc; ++i) {
      if (i > 1) result.dialogue_name += ' ';
      result.dialogue_name += argv[i];
    }
    return result;
  }

  std::optional<float> output;
  std::vector<std::pair<const Setting*, Text>> given;
  bool quiet = false;
  optind = 0;  // a full reset: the arguments may be read more than once
  opterr = 0;
  for (;;) {
    const int c = getopt_long(argc, argv, ":hVq", kLongOptions, nullptr);
    if (c == -1) break;
    switch (c) {
      case 'h':
        result.action = CommandLine::Action::kHelp;
        return result;
      case 'V':
        result.action = CommandLine::Action::kVersion;
        return result;
      case 'q':
        quiet = true;
        break;
      case kOptionTo:
        output = parse_format(optarg);
        if (!output) {
          return usage_error("invalid output format '" + std::string(optarg) +
                             "' for option '--to' (sami, realtext, ssa or jacosub)");
        }
        break;
      case ':':
        return usage_error("option '" + long_name(optopt) + "' requires an argument");
      case '?':
        return usage_error(unrecognised(argv, optind, optopt));
      default: {
        const Setting* setting = setting_for(c);
        if (setting == nullptr) return usage_error("invalid option");
        const std::string why = refuse_value(*setting, optarg);
        if (!why.empty()) {
          return usage_error("invalid value '" + std::string(optarg) + "' for option '" +
                             long_name(c) + "': " + why);
        }
        given.emplace_back(setting, optarg);
        break;
      }
    }
  }

  std::vector<Text> files(argv + optind, argv + argc);
  if (!output) {
    if (quiet) return usage_error("option '--quiet' applies only with --to");
    if (!given.empty()) {
      return usage_error("option '" + long_name(given.front().first->id) + "' applies only with --to");
    }
    for (std::size_t i = 0; i < files.size(); ++i) {
      if (i > 0) result.dialogue_name += ' ';
      result.dialogue_name += files[i];
    }
    return result;
  }
  for (const auto& [setting, value] : given) {
    if (setting->first_output != *output && setting->second_output != *output) {
      std::string applies = format_name(setting->first_output);
      if (setting->second_output != 0) applies += " and " + format_name(setting->second_output);
      return usage_error("option '" + long_name(setting->id) + "' does not apply to " +
                         format_name(*output) + " output (only to " + applies + ")");
    }
  }
  if (files.empty()) return usage_error("no FILE to convert was given");

  result.action = CommandLine::Action::kConvert;
  result.output_format = *output;
  result.quiet = quiet;
  result.files = std::move(files);
  result.answers.emplace_back(prompt::kScriptType, number_text(*output));
  // The last of a repeated setting counts.
  for (auto it = given.rbegin(); it != given.rend(); ++it) {
    bool seen = false;
    for (const auto& answer : result.answers) seen = seen || answer.first == it->first->prompt;
    if (!seen) result.answers.emplace_back(it->first->prompt, it->second);
  }
  return result;
}

Text usage_text() {
  return R"(Usage: quillshift [FILE]
  or:  quillshift --to FORMAT [SETTING]... FILE...
  or:  quillshift --help | --version
Convert subtitle scripts between SAMI, RealText with SMIL, Sub Station Alpha
and JACOsub. The output is written next to each input; no existing file is
ever replaced.

With no option, FILE (all the arguments, joined by blanks) is converted by
the dialogue: the name may leave out the extension, and the output format and
its settings are asked for. With --to, each FILE is converted without
questions, exactly as the dialogue would with the settings as its answers.

Options:
      --to=FORMAT          convert each FILE into FORMAT without questions
  -q, --quiet              print no line for each converted file
  -h, --help               display this help and exit
  -V, --version            output version information and exit
  --                       end of the options: every later argument is a FILE

Settings, the answers to the prompts of each output (0 or an empty value
takes the prompt's default):
      --offset=SECONDS     shift every cue time (sami, realtext; default 0)
      --video-ext=EXT      extension of the video, without the period
                           (realtext; default avi)
      --video-width=N      video width (realtext; default 320)
      --video-height=N     video height (realtext; default 240)
      --timer=N            Timer of the script (ssa; default 100)
      --play-res-y=N       Play Res Y of the script (ssa; default 240)
      --time-res=N         TimeRes of the script (jacosub; default 100)
      --shift=N            Shift of every cue (jacosub; default 0)

Formats (FORMAT is the name, the extension or the menu number):
  sami, smi, 1             Microsoft SAMI (.smi)
  realtext, rt, 2          RealText with a SMIL presentation (.rt and .smil)
  ssa, 3                   Sub Station Alpha v4 (.ssa)
  jacosub, js, 4           JACOsub (.js)
SAMI and SSA (v4 and v4+) scripts are read; the format is recognised from
the content.

Exit status:
  0  every file was converted (the dialogue: CONVERSION COMPLETE)
  1  a file was not converted
  2  the command line was wrong; nothing was converted

Examples:
  quillshift movie                 ask, then convert movie.smi (or .rt, .ssa, .js)
  quillshift --to ssa --play-res-y 480 *.smi
)";
}

Text version_text() { return "quillshift 1.30\n"; }

int run_command_line(const CommandLine& command_line) {
  switch (command_line.action) {
    case CommandLine::Action::kHelp:
    case CommandLine::Action::kVersion: {
      const Text text =
          command_line.action == CommandLine::Action::kHelp ? usage_text() : version_text();
      std::fwrite(text.data(), 1, text.size(), stdout);
      return std::fflush(stdout) == 0 ? 0 : 1;
    }
    case CommandLine::Action::kUsageError:
      put_line(stderr, "quillshift: " + command_line.error);
      put_line(stderr, "Try 'quillshift --help'.");
      return kStatusUsage;
    case CommandLine::Action::kConvert:
      return convert_files(command_line);
    case CommandLine::Action::kDialogue:
      break;
  }
  return kStatusUsage;
}

}  // namespace qs
