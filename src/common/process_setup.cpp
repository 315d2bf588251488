#include "common/process_setup.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

namespace qs {

void set_up_process() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    // The lowest free descriptor is taken, and every one below `fd` is open.
    int placeholder = open("/dev/null", O_RDWR | O_NOCTTY);
    // Without /dev/null, a directory opened for reading holds the place:
    // reads and writes on it fail, which the program reports as usual.
    if (placeholder < 0) placeholder = open("/", O_RDONLY | O_DIRECTORY);
    if (placeholder != fd) _exit(1);
  }
  std::signal(SIGPIPE, SIG_IGN);
  std::signal(SIGXFSZ, SIG_IGN);
}

}  // namespace qs
