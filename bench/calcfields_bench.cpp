// One recalculation of a 200-field form in which every field is a formula of
// the one before it: the longest cascade a form can hold.
#include <benchmark/benchmark.h>

#include "formrt/vlxcalc.h"
#include "platform/pc.h"

static void BM_CalcFieldsChain200(benchmark::State& state) {
  pc::Reset();
  formrt::FieldArray fld(201);
  fld[0].Fields = 200;
  fld[0].StorLen = 1600;
  formrt::FormStrArray form(201, 3);
  form(0, 0) = std::string(1600, ' ');
  for (int el = 1; el <= 200; ++el) {
    auto& f = fld[size_t(el)];
    f.FType = formrt::kDouble;
    f.FldName = "F" + std::to_string(el);
    f.FldName.resize(8, ' ');
    f.Fields = int16_t((el - 1) * 8 + 1);
    f.StorLen = 8;
    f.LCol = 1;
    f.RCol = 12;
    f.Decimals = -1;
    f.LowRange = -1e300;
    f.HiRange = 1e300;
    form(el, 0) = std::string(12, ' ');
  }
  for (int el = 2; el <= 200; ++el) {
    std::string calc = "F" + std::to_string(el - 1) + " + 1";
    formrt::Tokenize(calc, fld);
    form(el, 2) = calc;
  }
  formrt::FormInfoG frm;
  for (auto _ : state) {
    form(1, 0) = "1";
    int err;
    formrt::SaveField(1, form, fld, err);
    formrt::CalcFields(frm, 1, form, fld);
    benchmark::DoNotOptimize(form(200, 0));
  }
}
BENCHMARK(BM_CalcFieldsChain200)->Unit(benchmark::kMillisecond);
