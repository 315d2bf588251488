#pragma once
/// What the process makes sure of before anything else runs.

namespace qs {

/// Opens /dev/null onto any of descriptors 0 to 2 that is closed, so that
/// no file the program opens later can take the place of a standard stream;
/// and ignores SIGPIPE and SIGXFSZ, so that a console that went away and a
/// file-size limit end as failed writes, which the program reports, instead
/// of killing it.
void set_up_process();

}  // namespace qs
