// The command line. Without options it names the dialogue's file; with
// --to, each file is converted by the dialogue itself, the output format
// given in place of the menu (which offers only some of them), its
// questions answered from the options and its console output kept silent,
// so that every file is found, recognised and converted exactly as when
// typed.
#include "driver/options.h"

#include <getopt.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <map>
#include <optional>
#include <string>

#include "common/console.h"
#include "common/files.h"
#include "common/number.h"
#include "common/program.h"
#include "common/stop.h"
#include "common/unicode.h"
#include "driver/driver.h"
#include "driver/file_jobs.h"

namespace qs {

namespace {

constexpr int kStatusUsage = 2;

constexpr int kOptionTo = 256;
/// The options of the settings take the ids from here on, in table order.
constexpr int kFirstSettingOption = 257;
/// The options of the reading take the ids from here on, in table order.
constexpr int kFirstReadingOption = 512;
constexpr int kOptionOutputDir = 1024;

/// The name that stands for standard input as a FILE and for standard
/// output as -o's PATH.
constexpr std::string_view kStandardStream = "-";

/// Why `value` cannot be an option's value at all; empty when it can.
std::string refuse_any_value(std::string_view value) {
  if (value.find_first_of("\r\n") != std::string_view::npos) return "it holds a line end";
  if (value.size() > kMaxTextLength) return "it is too long";
  return {};
}

std::string refuse_class(std::string_view value) {
  if (std::string why = refuse_any_value(value); !why.empty()) return why;
  if (value.empty()) return "give the name of a class";
  // The bytes that end a class name where a paragraph tag gives it.
  if (value.find_first_of("> \t\"'") != std::string_view::npos) {
    return "a class name holds no blank, quote or \">\"";
  }
  return {};
}

std::string refuse_charset(std::string_view value) {
  if (std::string why = refuse_any_value(value); !why.empty()) return why;
  if (value.empty()) return "give the name of a character set";
  if (!CharsetDecoder::known(std::string(value))) return "not a character set that iconv knows";
  return {};
}

/// An option of the reading of every file, which no prompt asks.
struct ReadingOption {
  const char* option;           // the long option, without "--"
  std::string_view value_name;  // as --help shows it
  std::string_view help;
  std::string_view note;        // after the help, in parentheses
  /// Why `value` is refused; empty when it is taken.
  std::string (*refuse)(std::string_view value);
  void (*take)(CommandLine& command_line, std::string_view value);
};

constexpr ReadingOption kReadingOptions[] = {
    {"class", "NAME", "keep only the paragraphs of class NAME", "SAMI input; letter case aside",
     refuse_class,
     [](CommandLine& command_line, std::string_view value) {
       command_line.reading.caption_class = value;
     }},
    {"from-charset", "NAME", "read each FILE as text in NAME, into UTF-8",
     "iconv's names: CP949, CP1252, SHIFT_JIS...", refuse_charset,
     [](CommandLine& command_line, std::string_view value) { command_line.input_charset = value; }},
};

const ReadingOption* reading_option_for(int id) {
  const auto index = static_cast<std::size_t>(id - kFirstReadingOption);
  return id >= kFirstReadingOption && index < std::size(kReadingOptions) ? &kReadingOptions[index]
                                                                          : nullptr;
}

/// The settings of every output, each option once, in the order in which
/// the format table first names them.
const std::vector<const Setting*>& all_settings() {
  static const std::vector<const Setting*> settings = [] {
    std::vector<const Setting*> list;
    for (const Format& format : format_table()) {
      for (const Setting& setting : format.settings) {
        bool listed = false;
        for (const Setting* known : list) {
          listed = listed || std::string_view(known->option) == setting.option;
        }
        if (!listed) list.push_back(&setting);
      }
    }
    return list;
  }();
  return settings;
}

/// The options besides the settings, in the order --help lists them.
struct OptionRow {
  const char* name;
  /// The short option, which is also the id; 0 for none.
  char short_name;
  int id;
  /// As --help shows the value; null for an option without one.
  const char* value_name;
  /// --help's lines for it, each ended by a line feed.
  std::string_view help;
};

constexpr OptionRow kOptionRows[] = {
    {"to", 0, kOptionTo, "FORMAT", "convert each FILE into FORMAT without questions\n"},
    {"quiet", 'q', 'q', nullptr, "print no line for each converted file\n"},
    {"force", 'f', 'f', nullptr,
     "replace an output that exists already: the new one\n"
     "takes its name in one rename (a symbolic link there\n"
     "is replaced, not what it points to)\n"},
    {"help", 'h', 'h', nullptr, "display this help and exit\n"},
    {"version", 'V', 'V', nullptr, "output version information and exit\n"},
    {"output", 'o', 'o', "PATH",
     "write the one FILE's output as PATH; - for standard\n"
     "output (realtext: PATH is the .smil, and the\n"
     "captions take its stem with .rt)\n"},
    {"output-dir", 0, kOptionOutputDir, "DIR",
     "write each output into DIR (which exists), under\n"
     "its usual name\n"},
    {"jobs", 'j', 'j', "N",
     "convert N files at a time, in N processes (0: one\n"
     "per processor; default 1); the lines are those of\n"
     "one at a time, in order\n"},
};

/// getopt_long's short options: ":" (a missing value is told apart), then
/// each short option, with ":" after one that takes a value.
const std::string& short_options() {
  static const std::string options = [] {
    std::string list = ":";
    for (const OptionRow& row : kOptionRows) {
      if (row.short_name == 0) continue;
      list.push_back(row.short_name);
      if (row.value_name != nullptr) list.push_back(':');
    }
    return list;
  }();
  return options;
}

const option* long_options() {
  static const std::vector<option> options = [] {
    std::vector<option> list;
    for (const OptionRow& row : kOptionRows) {
      list.push_back({row.name, row.value_name != nullptr ? required_argument : no_argument, nullptr,
                      row.id});
    }
    int id = kFirstSettingOption;
    for (const Setting* setting : all_settings()) {
      list.push_back({setting->option, required_argument, nullptr, id++});
    }
    id = kFirstReadingOption;
    for (const ReadingOption& reading : kReadingOptions) {
      list.push_back({reading.option, required_argument, nullptr, id++});
    }
    list.push_back({nullptr, 0, nullptr, 0});
    return list;
  }();
  return options.data();
}

const Setting* setting_for(int id) {
  const auto& settings = all_settings();
  const auto index = static_cast<std::size_t>(id - kFirstSettingOption);
  return id >= kFirstSettingOption && index < settings.size() ? settings[index] : nullptr;
}

std::string long_name(int id) {
  for (const option* o = long_options(); o->name != nullptr; ++o) {
    if (o->val == id) return std::string("--") + o->name;
  }
  return "?";
}

std::string setting_name(const Setting& setting) { return std::string("--") + setting.option; }

/// The written formats that ask for `setting`.
std::vector<const Format*> formats_asking(const Setting& setting) {
  std::vector<const Format*> asking;
  for (const Format& format : format_table()) {
    if (format.writer == nullptr) continue;
    for (const Setting& asked : format.settings) {
      if (std::string_view(asked.option) == setting.option) {
        asking.push_back(&format);
        break;
      }
    }
  }
  return asking;
}

/// The format a --to value names: one of its names, or its menu number.
const Format* parse_format(std::string_view value) {
  const Text v = lower_case(value);
  const auto menu = menu_formats();
  for (std::size_t i = 0; i < menu.size(); ++i) {
    if (v == std::to_string(i + 1)) return menu[i];
  }
  for (const Format& format : format_table()) {
    if (format.writer == nullptr) continue;
    for (const std::string_view name : format.names) {
      if (v == name) return &format;
    }
  }
  return nullptr;
}

/// The menu number of `format`, which the dialogue's menu reads.
std::size_t menu_number(const Format& format) {
  const auto menu = menu_formats();
  for (std::size_t i = 0; i < menu.size(); ++i) {
    if (menu[i] == &format) return i + 1;
  }
  return 0;
}

/// Why `value` cannot be typed as the answer of `setting`; empty when it can.
std::string refuse_value(const Setting& setting, std::string_view value) {
  if (std::string why = refuse_any_value(value); !why.empty()) return why;
  const bool numeric = setting.kind == Setting::Kind::kNumber;
  if (numeric && !is_number_answer(value)) return "not a number";
  if (!numeric && value.find('.') != std::string_view::npos) {
    return "give the extension without the period (.)";
  }
  return {};
}

/// The message for an option that getopt_long did not accept.
std::string unrecognised(char** argv, int index, int short_option) {
  if (short_option != 0) {
    for (const option* o = long_options(); o->name != nullptr; ++o) {
      if (o->val == short_option && o->has_arg == no_argument && index > 0 &&
          std::string_view(argv[index - 1]).substr(0, 2) == "--") {
        return "option '--" + std::string(o->name) + "' doesn't allow an argument";
      }
    }
    return std::string("invalid option -- '") + static_cast<char>(short_option) + "'";
  }
  const std::string_view given = index > 0 ? std::string_view(argv[index - 1]) : "";
  const std::string_view name = given.substr(0, given.find('='));
  int matches = 0;
  for (const option* o = long_options(); o->name != nullptr; ++o) {
    if (name.size() > 2 && std::string_view(o->name).starts_with(name.substr(2))) ++matches;
  }
  if (matches > 1) return "option '" + std::string(name) + "' is ambiguous";
  return "unrecognized option '" + std::string(name) + "'";
}

/// The most jobs -j takes.
constexpr unsigned kMostJobs = 1024;

/// The number of jobs `value` gives; nullopt, with `why`, when it gives none.
std::optional<unsigned> parse_jobs(std::string_view value, std::string& why) {
  if (value.empty() || value.find_first_not_of("0123456789") != std::string_view::npos) {
    why = "give a whole number of jobs, 0 for one per processor";
    return std::nullopt;
  }
  unsigned jobs = 0;
  for (const char digit : value) {
    jobs = jobs * 10 + static_cast<unsigned>(digit - '0');
    if (jobs > kMostJobs) {
      why = "at most " + std::to_string(kMostJobs) + " jobs";
      return std::nullopt;
    }
  }
  return jobs;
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

/// The final names of the outputs of the files of one call, each with the
/// file it is written from: a name is given once in a call.
class OutputClaims {
 public:
  explicit OutputClaims(bool force) : force_(force) {}

  /// Refuses `file` (Stop, status 1) when one of its outputs' final names
  /// is taken: it exists (any letter case) and is not to be replaced, it
  /// is the input itself or a directory, or an earlier file of the call
  /// writes it. Otherwise the names are `file`'s from now on.
  void check(const Text& file, Files& files, std::span<const Text> final_names) {
    std::vector<NameKey> keys;
    for (const Text& name : final_names) {
      const ResolvedName resolved = files.resolve(name);
      std::optional<NameKey> key = Files::name_key(resolved.path);
      if (key) {
        if (const auto claim = claims_.find(*key); claim != claims_.end()) {
          throw Stop{1, quoted_name(resolved.path) + " is the output of " +
                            quoted_name(claim->second) + " as well; nothing written"};
        }
        keys.push_back(std::move(*key));
      }
      check_on_disk(files, resolved);
    }
    for (NameKey& key : keys) claims_.emplace(std::move(key), file);
  }

  /// The same look at what is on disk, without the claims: a worker that
  /// converts a file whose names were taken looks again there.
  void check_on_disk(Files& files, std::span<const Text> final_names) const {
    for (const Text& name : final_names) check_on_disk(files, files.resolve(name));
  }

 private:
  void check_on_disk(Files& files, const ResolvedName& resolved) const {
    if (!resolved.exists) return;
    if (files.is_input(resolved.path)) {
      throw Stop{1, quoted_name(resolved.path) + " is the file being converted; nothing written"};
    }
    if (!force_) {
      throw Stop{1, quoted_name(resolved.path) +
                        " exists already; nothing written (--force replaces it)"};
    }
    struct stat st{};
    if (lstat(resolved.path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
      throw Stop{1, quoted_name(resolved.path) + " is a directory; nothing written"};
    }
  }

  bool force_;
  std::map<NameKey, Text> claims_;
};

/// Standard output of the option form, whose lines are what the run tells:
/// one that cannot be written (a full disk, a closed pipe: SIGPIPE is
/// ignored) is told on standard error, once, and the run ends with status 1.
class ReportOutput {
 public:
  /// Writes `text` and flushes it; false when it, or an earlier text, could
  /// not be written.
  bool write(std::string_view text) {
    if (failed_) return false;
    const bool written = std::fwrite(text.data(), 1, text.size(), stdout) == text.size();
    if (std::fflush(stdout) == 0 && written) return true;
    return fail();
  }
  bool write_line(std::string line) { return write(line.append("\n")); }

  /// The exit status of a run that ends with `status`, once standard output
  /// is closed: a failure that only the close reports counts too.
  int finish(int status) {
    if (!failed_ && std::fclose(stdout) != 0) fail();
    return failed_ ? 1 : status;
  }

 private:
  bool fail() {
    const int error = errno;
    failed_ = true;
    put_line(stderr, std::string("quillshift: standard output: ") + std::strerror(error));
    return false;
  }

  bool failed_ = false;
};

/// How a FILE is named in the lines of the run.
std::string file_name_for_lines(const Text& file) {
  return file == kStandardStream ? "standard input" : quoted_name(file);
}

/// A private copy of standard input, read once for the FILE "-".
class StandardInputCopy {
 public:
  ~StandardInputCopy() {
    if (fd_ >= 0) close(fd_);
  }
  /// The copy, made on the first call; Failure when standard input cannot
  /// be read or the copy written.
  int fd() {
    if (fd_ < 0) fd_ = copy_standard_input();
    return fd_;
  }

 private:
  int fd_ = -1;
};

/// Converts `file` (one FILE of the call), its outputs' names looked at
/// and taken through `claims`, and `gate` told where the conversion meets
/// the other files'. `script_on_stdout`: standard output carries a script,
/// so the report line goes to standard error.
FileReport convert_file(const CommandLine& command_line, const Text& file, NameIndex& names,
                        OutputClaims& claims, JobGate& gate, StandardInputCopy& standard_input,
                        bool script_on_stdout) {
  FileReport report;
  AnsweringConsole console(command_line.answers);
  Files files(names);
  files.replace_outputs(command_line.force);
  files.read_inputs_in(command_line.input_charset);
  ConversionState state(console, files);
  state.reading = command_line.reading;
  state.chosen_output = command_line.output_format;
  const bool to_stdout = command_line.output == kStandardStream ||
                         (file == kStandardStream && command_line.output.empty());
  files.write_output_to_standard_output(to_stdout);
  if (!to_stdout) {
    state.named_output = command_line.output;
    state.output_directory = command_line.output_directory;
    state.check_outputs = [&](Files& in, std::span<const Text> final_names,
                              std::span<const Text> staged_names) {
      if (!gate.may_take_names(in, final_names, staged_names)) return false;
      if (gate.takes_names()) {
        claims.check(file, in, final_names);
      } else {
        claims.check_on_disk(in, final_names);
      }
      return gate.go_on() == JobGate::Where::kHere;
    };
  }
  Text problem;
  int run_status = 1;
  try {
    if (file == kStandardStream) files.read_standard_input_from(standard_input.fd());
    run_status = run_conversion(state, file, problem);
  } catch (const Failure& failure) {
    problem = "could not be copied to a temporary file: ";
    problem += failure.system_error() != 0 ? std::strerror(failure.system_error())
                                           : "failure " + std::to_string(failure.number());
  }
  gate.finished(files);
  if (files.replaced_input_bytes()) {
    report.lines.push_back({true, "quillshift: " + file_name_for_lines(file) + ": some bytes are not " +
                                      command_line.input_charset + "; each was written as U+FFFD"});
  }
  if (run_status == 0 && problem.empty()) {
    if (command_line.quiet) return report;
    std::string line = file_name_for_lines(file) + " ->";
    for (std::size_t i = 0; i < files.written().size(); ++i) {
      line += i == 0 ? " " : ", ";
      line += quoted_name(files.written()[i]);
    }
    if (to_stdout) line += " standard output";
    report.lines.push_back({script_on_stdout, std::move(line)});
  } else {
    report.lines.push_back({true, "quillshift: " + file_name_for_lines(file) + ": " + problem});
    report.converted = false;
  }
  return report;
}

int convert_files(const CommandLine& command_line, ReportOutput& out) {
  // Standard output carries a script: the report lines go to standard error.
  const bool script_on_stdout =
      command_line.output == kStandardStream ||
      (command_line.output.empty() &&
       std::find(command_line.files.begin(), command_line.files.end(), kStandardStream) !=
           command_line.files.end());
  StandardInputCopy standard_input;
  // One index of the directories' names for the whole call: a directory of
  // many inputs is listed once.
  NameIndex names;
  OutputClaims claims(command_line.force);
  // A FILE read from standard input is converted in this process, after
  // every earlier file; the others may go to a worker.
  return run_file_jobs(
      command_line.files, command_line.jobs, names,
      [&](std::size_t index, JobGate& gate) {
        return convert_file(command_line, command_line.files[index], names, claims, gate,
                            standard_input, script_on_stdout);
      },
      [&](const FileReport& report) {
        for (const ReportLine& line : report.lines) {
          if (line.error) {
            put_line(stderr, line.text);
          } else if (!out.write_line(line.text)) {
            return false;
          }
        }
        return true;
      },
      [](const Text& file) { return file == kStandardStream; });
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

  const Format* output = nullptr;
  std::vector<std::pair<const Setting*, Text>> given;
  const ReadingOption* reading_given = nullptr;  // the first
  bool quiet = false;
  bool force = false;
  std::optional<Text> output_path;
  std::optional<Text> output_directory;
  std::optional<unsigned> jobs;
  optind = 0;  // a full reset: the arguments may be read more than once
  opterr = 0;
  for (;;) {
    const int c = getopt_long(argc, argv, short_options().c_str(), long_options(), nullptr);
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
      case 'f':
        force = true;
        break;
      case 'o':
      case kOptionOutputDir: {
        const std::string_view value = optarg;
        std::string why = refuse_any_value(value);
        if (why.empty() && (value.empty() || (c == 'o' && value.ends_with('/')))) {
          why = c == 'o' ? "give the name of a file" : "give the name of a directory";
        }
        if (!why.empty()) {
          return usage_error("invalid value '" + std::string(optarg) + "' for option '" +
                             long_name(c) + "': " + why);
        }
        (c == 'o' ? output_path : output_directory) = optarg;
        break;
      }
      case 'j': {
        std::string why;
        jobs = parse_jobs(optarg, why);
        if (!jobs) {
          return usage_error("invalid value '" + std::string(optarg) + "' for option '--jobs': " + why);
        }
        break;
      }
      case kOptionTo:
        output = parse_format(optarg);
        if (output == nullptr) {
          std::vector<std::string_view> names;
          for (const Format& format : format_table()) {
            if (format.writer != nullptr) names.push_back(format.names.front());
          }
          return usage_error("invalid output format '" + std::string(optarg) +
                             "' for option '--to' (" + list_text(names, "or") + ")");
        }
        break;
      case ':':
        return usage_error("option '" + long_name(optopt) + "' requires an argument");
      case '?':
        return usage_error(unrecognised(argv, optind, optopt));
      default: {
        if (const ReadingOption* reading = reading_option_for(c)) {
          const std::string why = reading->refuse(optarg);
          if (!why.empty()) {
            return usage_error("invalid value '" + std::string(optarg) + "' for option '" +
                               long_name(c) + "': " + why);
          }
          reading->take(result, optarg);
          if (reading_given == nullptr) reading_given = reading;
          break;
        }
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
  if (output == nullptr) {
    if (quiet) return usage_error("option '--quiet' applies only with --to");
    if (force) return usage_error("option '--force' applies only with --to");
    if (output_path) return usage_error("option '--output' applies only with --to");
    if (output_directory) return usage_error("option '--output-dir' applies only with --to");
    if (!given.empty()) {
      return usage_error("option '" + setting_name(*given.front().first) + "' applies only with --to");
    }
    if (reading_given != nullptr) {
      return usage_error("option '--" + std::string(reading_given->option) + "' applies only with --to");
    }
    if (jobs) return usage_error("option '--jobs' applies only with --to");
    for (std::size_t i = 0; i < files.size(); ++i) {
      if (i > 0) result.dialogue_name += ' ';
      result.dialogue_name += files[i];
    }
    return result;
  }
  for (const auto& [setting, value] : given) {
    const std::vector<const Format*> asking = formats_asking(*setting);
    bool applies = false;
    std::vector<std::string_view> names;
    for (const Format* format : asking) {
      applies = applies || format == output;
      names.push_back(format->names.front());
    }
    if (!applies) {
      return usage_error("option '" + setting_name(*setting) + "' does not apply to " +
                         std::string(output->names.front()) + " output (only to " +
                         list_text(names, "and") + ")");
    }
  }
  if (files.empty()) return usage_error("no FILE to convert was given");
  if (std::count(files.begin(), files.end(), kStandardStream) > 1) {
    return usage_error("standard input ('-') can be read only once");
  }
  if (output_path && output_directory) {
    return usage_error("options '--output' and '--output-dir' cannot be given together");
  }
  if (output_path && files.size() > 1) {
    return usage_error("option '--output' names the output of one FILE, and " +
                       std::to_string(files.size()) + " were given");
  }
  if (output_path && *output_path == kStandardStream && output->writer->files.size() > 1) {
    return usage_error(std::string(output->names.front()) +
                       " output is two files, the presentation and its captions: it cannot go "
                       "to standard output");
  }
  if (output_path && output->writer->files.size() > 1) {
    // The captions take PATH's stem and their own extension.
    const std::string_view path = *output_path;
    const std::string_view extension = output->writer->files.back().final_extension;
    if (lower_case(path.substr(path.size() - std::min(path.size(), extension.size()))) == extension) {
      return usage_error("invalid value '" + *output_path +
                         "' for option '--output': the captions take the name with " +
                         std::string(extension) + ", give the presentation's");
    }
  }
  if (output_directory && std::find(files.begin(), files.end(), kStandardStream) != files.end()) {
    return usage_error(
        "standard input ('-') has no name to write under in --output-dir (give -o PATH)");
  }

  result.action = CommandLine::Action::kConvert;
  result.output_format = output->code;
  result.quiet = quiet;
  result.force = force;
  result.output = output_path.value_or("");
  result.output_directory = output_directory.value_or("");
  if (jobs) result.jobs = *jobs == 0 ? processor_count() : *jobs;
  result.files = std::move(files);
  // The last of a repeated setting counts.
  for (auto it = given.rbegin(); it != given.rend(); ++it) {
    bool seen = false;
    for (const auto& answer : result.answers) seen = seen || answer.first == it->first->prompt;
    if (!seen) result.answers.emplace_back(it->first->prompt, it->second);
  }
  return result;
}

namespace {

/// A line of --help: `left` from the third column, padded to the 28th,
/// then `right`.
std::string help_line(std::string_view left, std::string_view right) {
  std::string line = "  ";
  line.append(left);
  line.append(line.size() < 27 ? 27 - line.size() : 1, ' ');
  line.append(right).append("\n");
  return line;
}

/// The options' lines: the short and long option, then what it does.
std::string options_help() {
  std::string lines;
  for (const OptionRow& row : kOptionRows) {
    std::string left = row.short_name != 0 ? std::string("-") + row.short_name + ", " : "    ";
    left.append("--").append(row.name);
    if (row.value_name != nullptr) left.append("=").append(row.value_name);
    for (std::size_t at = 0; at < row.help.size();) {
      const std::size_t end = row.help.find('\n', at);
      const std::string_view right = row.help.substr(at, end - at);
      lines += help_line(at == 0 ? std::string_view(left) : std::string_view(), right);
      at = end + 1;
    }
  }
  return lines;
}

/// The settings' lines: each option, what it answers, the outputs that ask
/// it and its default. A line that would pass the 79th column carries its
/// parenthesis on the next.
std::string settings_help() {
  std::string lines;
  for (const Setting* setting : all_settings()) {
    std::string formats;
    for (const Format* format : formats_asking(*setting)) {
      formats.append(formats.empty() ? "" : ", ").append(format->names.front());
    }
    std::string left = "    --";
    left.append(setting->option).append("=").append(setting->value_name);
    std::string note = "(";
    note.append(formats).append("; default ").append(setting->default_text).append(")");
    std::string right(setting->help);
    right.append(" ").append(note);
    std::string line = help_line(left, right);
    if (line.size() > 80) {
      line = help_line(left, setting->help);
      line.append(27, ' ').append(note).append("\n");
    }
    lines.append(line);
  }
  return lines;
}

/// The reading options' lines, as the settings' are.
std::string reading_help() {
  std::string lines;
  for (const ReadingOption& reading : kReadingOptions) {
    std::string left = "    --";
    left.append(reading.option).append("=").append(reading.value_name);
    const std::string note = "(" + std::string(reading.note) + ")";
    std::string line = help_line(left, std::string(reading.help) + " " + note);
    if (line.size() > 80) {
      line = help_line(left, reading.help);
      line.append(27, ' ').append(note).append("\n");
    }
    lines.append(line);
  }
  return lines;
}

/// The formats' lines: the names, the menu number, what the format is.
std::string formats_help() {
  std::string lines;
  for (const Format& format : format_table()) {
    if (format.writer == nullptr) continue;
    std::vector<std::string_view> names(format.names.begin(), format.names.end());
    std::string left;
    for (std::size_t i = 0; i < names.size(); ++i) left.append(i > 0 ? ", " : "").append(names[i]);
    if (const std::size_t number = menu_number(format)) left.append(", ").append(std::to_string(number));
    lines += help_line(left, format.help);
  }
  return lines;
}

/// The examples: a command line, then what it does, on the next line when
/// the command reaches the 26th column.
std::string examples_help() {
  static constexpr std::pair<std::string_view, std::string_view> kExamples[] = {
      {"quillshift movie", "ask, then convert movie.smi (or movie.ssa, .srt...)"},
      {"quillshift --to ssa --play-res-y 480 *.smi",
       "each .smi file here into SSA, at a Play Res Y of 480"},
      {"quillshift --to ssa --class ENCC movie.smi",
       "only the paragraphs of class ENCC: one language"},
      {"quillshift --to sami --from-charset CP949 movie.smi",
       "a script saved in CP949, into UTF-8"},
      {"quillshift --to ssa -f *.smi", "convert again, replacing the .ssa files"},
      {"quillshift --to rt -o web/film.smil movie.smi",
       "web/film.smil, with the captions in web/film.rt"},
      {"quillshift --to ssa --output-dir out *.smi", "the .ssa files into the folder out"},
      {"quillshift --to vtt movie.srt", "movie.vtt, for a web page's <track>"},
      {"quillshift --to ssa - < movie.smi > movie.ssa", "from standard input to standard output"},
  };
  std::string lines;
  for (const auto& [command, what] : kExamples) {
    if (command.size() + 2 < 26) {
      lines += help_line(command, what);
    } else {
      lines.append("  ").append(command).append("\n").append(27, ' ').append(what).append("\n");
    }
  }
  return lines;
}

}  // namespace

Text usage_text() {
  return R"(Usage: quillshift [FILE]
  or:  quillshift --to FORMAT [SETTING]... FILE...
  or:  quillshift --help | --version
Convert subtitle scripts between SAMI, RealText with SMIL, Sub Station Alpha,
JACOsub, SubRip and WebVTT. The output is written next to each input (or
where -o or --output-dir puts it); no existing file is ever written into, and
none is replaced but with --force.

With no option, FILE (all the arguments, joined by blanks) is converted by
the dialogue: the name may leave out the extension, and the output format and
its settings are asked for. With --to, each FILE is converted without
questions, exactly as the dialogue would with the settings as its answers;
a FILE whose output exists already, or is written from an earlier FILE, is
left alone with nothing written for it (--force replaces an existing one).
A FILE - is read from standard input; its output goes to standard output
unless -o names it. While standard output carries a script, the line of each
converted file goes to standard error.

Options:
)" + options_help() +
         R"(  --                       end of the options: every later argument is a FILE

Settings, the answers to the prompts of each output (0 or an empty value
takes the prompt's default):
)" + settings_help() +
         R"(
Reading, for every output:
)" + reading_help() +
         R"(
Formats (FORMAT is the name, the extension or the menu number):
)" + formats_help() +
         R"(SAMI, SSA (v4 and v4+), SubRip and WebVTT scripts are read; the format is
recognised from the content. The dialogue's menu offers the first four
outputs; --to names any of them.

Exit status:
  0  every file was converted (the dialogue: CONVERSION COMPLETE)
  1  a file was not converted or its output got none of its captions, or
     standard output could not be written
  2  the command line was wrong; nothing was converted

Examples:
)" + examples_help();
}

Text version_text() { return Text(kProgramVersionLine); }

int run_command_line(const CommandLine& command_line) {
  switch (command_line.action) {
    case CommandLine::Action::kHelp:
    case CommandLine::Action::kVersion: {
      ReportOutput out;
      out.write(command_line.action == CommandLine::Action::kHelp ? usage_text() : version_text());
      return out.finish(0);
    }
    case CommandLine::Action::kUsageError:
      put_line(stderr, "quillshift: " + command_line.error);
      put_line(stderr, "Try 'quillshift --help'.");
      return kStatusUsage;
    case CommandLine::Action::kConvert: {
      if (!command_line.output_directory.empty()) {
        struct stat st{};
        const std::string& directory = command_line.output_directory;
        const int error = stat(directory.c_str(), &st) != 0 ? errno
                          : S_ISDIR(st.st_mode)                ? 0
                                                               : ENOTDIR;
        if (error != 0) {
          put_line(stderr, "quillshift: output directory " + quoted_name(directory) + ": " +
                               std::strerror(error));
          put_line(stderr, "Try 'quillshift --help'.");
          return kStatusUsage;
        }
      }
      ReportOutput out;
      const int status = convert_files(command_line, out);
      return out.finish(status);
    }
    case CommandLine::Action::kDialogue:
      break;
  }
  return kStatusUsage;
}

}  // namespace qs
