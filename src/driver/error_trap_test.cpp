/*
 * Checks the exact text of failure_reason: with and without a system error, for an unlisted
 * number, and for a missing file once the attempts have run out.
 */
#include <cerrno>

#include "driver/driver.h"
#include "support/testing.h"

namespace qs {
namespace {

TEST(ErrorTrap, FailureReasonsCarryTheSystemsReason) {
  testing::StateFixture f;
  EXPECT_EQ("access refused: Permission denied [70]", failure_reason(f.state, Failure{70, EACCES}));
  EXPECT_EQ("disk full: No space left on device [61]", failure_reason(f.state, Failure{61, ENOSPC}));
  EXPECT_EQ("the input ends before the script does [62]", failure_reason(f.state, Failure{62}));
  EXPECT_EQ("out of text storage [14]", failure_reason(f.state, Failure{14}));
  EXPECT_EQ("unknown error [99]", failure_reason(f.state, Failure{99}));
  // Six extensions plus the name as given make 7; with a lower count the plain "file not found"
  // would come back.
  f.state.open_attempt = 7;  // every candidate name was tried
  EXPECT_EQ("file not found, as named or with .smi, .rt, .ssa, .js, .srt or .vtt added: No such file or directory [53]",
            failure_reason(f.state, Failure{53, ENOENT}));
}

}  // namespace
}  // namespace qs
