// The SMIL presentation of RealText output: the video in a region on top,
// the RealText stream in a text region directly below it, played in
// parallel. Written whole, under the staging name, before the RealText file.
#include "common/number.h"
#include "formats/output_files.h"
#include "formats/realtext/realtext.h"

namespace qs {

namespace {

/// `value` as an XML attribute value between double quotes: "&", "<", ">"
/// and the quote itself as references, so that a title such as
/// "<untitled>" leaves the presentation well-formed. A value without them
/// is the same bytes.
Text attribute_value(std::string_view value) {
  Text escaped;
  escaped.reserve(value.size());
  for (const char c : value) {
    switch (c) {
      case '&': escaped += "&amp;"; break;
      case '<': escaped += "&lt;"; break;
      case '>': escaped += "&gt;"; break;
      case '"': escaped += "&quot;"; break;
      default: escaped += c;
    }
  }
  return escaped;
}

}  // namespace

void write_smil_presentation(const OutputJob& job) {
  job.files.create_output(channel::kOutput, staged_output_path(job, kRealTextOutputFiles[0]));
  OutputFile& out = job.files.output(channel::kOutput);
  const ScriptInfo& script = job.script;
  const Settings& settings = job.settings;

  const Text width = number_text(settings.video_width);
  const Text height = number_text(settings.video_height);
  const Text layout_height = number_text(settings.video_height + kTextRegionHeight);
  const Text video_file =
      attribute_value(join_text({job.base_name, ".", settings.video_extension}));

  // Indentation is one or two print zones; the elements inside the layout
  // and the par carry nine blanks more.
  const auto line = [&out](int zones, std::initializer_list<std::string_view> pieces) {
    for (int i = 0; i < zones; ++i) out.next_print_zone();
    out.write_line(pieces);
  };
  constexpr std::string_view kInner = "         ";

  line(0, {"<smil>"});
  line(1, {"<head>"});
  line(2, {"<meta name=\"title\" content=\"", attribute_value(script.title), "\" />"});
  line(2, {"<meta name=\"author\" content=\"", attribute_value(script.author), "\" />"});
  line(2, {"<meta name=\"copyright\" content=\"", attribute_value(script.copyright), "\" />"});
  line(2, {"<layout>"});
  line(2, {kInner, "<root-layout width=\"", width, "\" height=\"", layout_height, "\" />"});
  line(2, {kInner, "<region id =\"video_region\" width=\"", width, "\" height=\"", height,
           "\" left=\"0\" top=\"0\" />"});
  line(2, {kInner, "<region id =\"text_region\" width=\"", width, "\" height=\"",
           number_text(kTextRegionHeight), "\" left=\"0\" top=\"", height, "\" />"});
  line(2, {"</layout>"});
  line(1, {"</head>"});
  line(1, {"<body>"});
  line(2, {"<par>"});
  line(2, {kInner, "<textstream src=\"", attribute_value(job.base_name),
           ".rt\" region=\"text_region\" fill=\"freeze\" />"});
  line(2, {kInner, "<video src=\"", video_file,
           "\" region=\"video_region\" fill=\"freeze\" />"});
  line(2, {"</par>"});
  line(1, {"</body>"});
  line(0, {"</smil>"});

  job.files.close_output(channel::kOutput);
}

}  // namespace qs
