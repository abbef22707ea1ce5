// One recalculation of a form in which every field is a formula of the one
// before it: the longest cascade a form can hold. Beside it the same chain
// recalculated as a plain C program would do it on the same form, so the
// cost of the runtime's own work can be read from one run.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "basic/basic.h"
#include "formrt/vlxcalc.h"
#include "platform/pc.h"

namespace {

struct Chain {
  formrt::FieldArray fld;
  formrt::FormStrArray form;
};

// Bytes of a link: DOUBLE while the record holds them, LONG beyond.
int LinkBytes(int n) { return n * 8 <= 32767 ? 8 : 4; }

// Fields F1 .. Fn; field k > 1 holds "F(k-1) + 1" as Tokenize writes it.
Chain MakeChain(int n) {
  pc::Reset();
  const int w = LinkBytes(n);
  Chain c{formrt::FieldArray(size_t(n) + 1), formrt::FormStrArray(n + 1, 3)};
  c.fld[0].Fields = int16_t(n);
  c.fld[0].StorLen = int16_t(n * w);
  c.form(0, 0) = std::string(size_t(n * w), ' ');
  for (int el = 1; el <= n; ++el) {
    auto& f = c.fld[size_t(el)];
    f.FType = w == 8 ? formrt::kDouble : formrt::kLongInt;
    f.FldName = "F" + std::to_string(el);
    f.FldName.resize(8, ' ');
    f.Fields = int16_t((el - 1) * w + 1);
    f.StorLen = int16_t(w);
    f.LCol = 1;
    f.RCol = 12;
    f.Decimals = -1;
    f.LowRange = -1e300;
    f.HiRange = 1e300;
    c.form(el, 0) = std::string(12, ' ');
  }
  for (int el = 2; el <= n; ++el) {
    std::string slot = "F" + basic::Str(int32_t(el - 1));
    slot.resize(formrt::kSlotWidth, ' ');
    c.form(el, 2) = slot + " + 1";
  }
  return c;
}

void CalcFieldsChain(benchmark::State& state, int n) {
  Chain c = MakeChain(n);
  formrt::FormInfoG frm;
  for (auto _ : state) {
    c.form(1, 0) = "1";
    int err;
    formrt::SaveField(1, c.form, c.fld, err);
    formrt::CalcFields(frm, 1, c.form, c.fld);
    benchmark::DoNotOptimize(c.form(n, 0));
  }
  state.counters["last"] = std::atof(c.form(n, 0).c_str());
}

void Put(unsigned char* at, size_t w, double v) {
  if (w == 8) {
    std::memcpy(at, &v, 8);
  } else {
    int32_t l = int32_t(v);
    std::memcpy(at, &l, 4);
  }
}
double Get(const unsigned char* at, size_t w) {
  double v;
  int32_t l;
  if (w == 8) std::memcpy(&v, at, 8);
  else std::memcpy(&l, at, 4);
  return w == 8 ? v : l;
}

// The plain C recalculation of the same chain: each link reads the slot
// number and the constant from the tokenized formula, adds the value stored
// before it, stores its own 8 bytes and writes its display text.
void PlainChain(benchmark::State& state, int n) {
  Chain c = MakeChain(n);
  const size_t w = size_t(LinkBytes(n));
  std::vector<unsigned char> record(size_t(n) * w);
  std::vector<char> text(size_t(n + 1) * 16);
  for (auto _ : state) {
    double v = 1;
    Put(&record[0], w, v);
    for (int el = 2; el <= n; ++el) {
      const char* calc = c.form(el, 2).c_str();
      char* end;
      long src = std::strtol(calc + 1, &end, 10);
      const char* plus = std::strchr(end, '+');
      double k = plus ? std::strtod(plus + 1, nullptr) : 0;
      v = Get(&record[size_t(src - 1) * w], w) + k;
      Put(&record[size_t(el - 1) * w], w, v);
      std::snprintf(&text[size_t(el) * 16], 16, "%12.16g", v);
    }
    benchmark::DoNotOptimize(text.data());
  }
  state.counters["last"] = std::atof(&text[size_t(n) * 16]);
}

void BM_CalcFieldsChain200(benchmark::State& state) { CalcFieldsChain(state, 200); }
void BM_CalcFieldsChain200PlainC(benchmark::State& state) { PlainChain(state, 200); }
// Thousands of links: the cascade keeps no frame of the machine's stack per link.
void BM_CalcFieldsChain5000(benchmark::State& state) { CalcFieldsChain(state, 5000); }
void BM_CalcFieldsChain5000PlainC(benchmark::State& state) { PlainChain(state, 5000); }

}  // namespace

BENCHMARK(BM_CalcFieldsChain200)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CalcFieldsChain200PlainC)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CalcFieldsChain5000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CalcFieldsChain5000PlainC)->Unit(benchmark::kMillisecond);
