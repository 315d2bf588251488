// Placeholder: being written.
#include "translate/translate.h"
namespace qs {
void convert_colour(ConversionState&) {}
}  // namespace qs
