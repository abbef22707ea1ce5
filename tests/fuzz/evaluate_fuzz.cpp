// Formulas typed by users reach the tokenizer and the evaluator unchecked.
#include <cstddef>
#include <cstdint>
#include <string>

#include "formrt/evaluate.h"
#include "formrt/vlxcalc.h"
#include "platform/pc.h"

// Evaluate gets its own copy of the input first; text itself then goes through Tokenize and
// Evaluate with three fields to refer to.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool ready = [] {
    pc::Reset();
    return true;
  }();
  (void)ready;
  std::string text(reinterpret_cast<const char*>(data), size);
  std::string expr = text;
  double result;
  formrt::Evaluate(expr, result);
  formrt::FieldArray fld(4);
  // Element 0 carries the count; the fields themselves sit at 1 to 3.
  fld[0].Fields = 3;
  const char* names[] = {"", "A", "F", "7"};
  for (int i = 1; i <= 3; ++i) {
    fld[size_t(i)].FType = formrt::kDouble;
    fld[size_t(i)].FldName = names[i];
    fld[size_t(i)].FldName.resize(8, ' ');
  }
  formrt::Tokenize(text, fld);
  formrt::Evaluate(text, result);
  return 0;
}
