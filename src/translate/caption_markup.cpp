// Placeholder: being written.
#include "translate/translate.h"
namespace qs {
void translate_caption_markup(ConversionState&) {}
}  // namespace qs
