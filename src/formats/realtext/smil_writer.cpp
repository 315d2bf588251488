// The SMIL presentation of RealText output: the video in a region on top,
// the RealText stream in a text region directly below it, played in
// parallel. Written whole, under the staging name, before the RealText file.
#include "common/number.h"
#include "formats/output_files.h"
#include "formats/realtext/realtext.h"

namespace qs {

void write_smil_presentation(const OutputJob& job) {
  job.files.create_output(channel::kOutput, staged_output_path(job));
  OutputFile& out = job.files.output(channel::kOutput);
  const ScriptInfo& script = job.script;
  const Settings& settings = job.settings;

  const Text width = number_text(settings.video_width);
  const Text height = number_text(settings.video_height);
  const Text layout_height = number_text(settings.video_height + kTextRegionHeight);
  const Text video_file = join_text({job.base_name, ".", settings.video_extension});

  // Indentation is one or two print zones; the elements inside the layout
  // and the par carry nine blanks more.
  const auto line = [&out](int zones, std::initializer_list<std::string_view> pieces) {
    for (int i = 0; i < zones; ++i) out.next_print_zone();
    out.write_line(pieces);
  };
  constexpr std::string_view kInner = "         ";

  line(0, {"<smil>"});
  line(1, {"<head>"});
  line(2, {"<meta name=\"title\" content=\"", script.title, "\" />"});
  line(2, {"<meta name=\"author\" content=\"", script.author, "\" />"});
  line(2, {"<meta name=\"copyright\" content=\"", script.copyright, "\" />"});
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
  line(2, {kInner, "<textstream src=\"", job.base_name,
           ".rt\" region=\"text_region\" fill=\"freeze\" />"});
  line(2, {kInner, "<video src=\"", video_file,
           "\" region=\"video_region\" fill=\"freeze\" />"});
  line(2, {"</par>"});
  line(1, {"</body>"});
  line(0, {"</smil>"});

  job.files.close_output(channel::kOutput);
}

}  // namespace qs
