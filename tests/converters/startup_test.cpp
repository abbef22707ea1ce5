// The converters' display code and the record declaration's type name.
#include <gtest/gtest.h>

#include "converters/startup.h"
#include "routines/devices.h"

namespace {

using namespace converters;
using namespace routines;

TEST(ConverterDisplayCode, TheFirstMatchingAdapterDecides) {
  const struct {
    uint16_t bits;
    int16_t code;
  } table[] = {
      {kMonVgaMonoOnColour, 8}, {kMonVgaColour | kMonCga, 8}, {kMonVgaMono | kMonEgaColour, 7},
      {kMonEgaColour | kMonHercules, 5}, {kMonEgaMono, 1}, {kMonCga | kMonHercules, 6},
      {kMonHercules, kConverterHercules}, {0, 0}, {kMonMcgaColour, 0},
  };
  for (const auto& row : table) EXPECT_EQ(ConverterDisplayCode(row.bits), row.code) << row.bits;
}

TEST(ShortBaseName, TakesTheNameBetweenTheLastSlashAndTheLastDot) {
  const struct {
    const char* spec;
    const char* name;
  } table[] = {
      {"C:\\FORMS\\CUST.FRM", "CUST"},
      {"CUST.FRM", "CUST"},
      {"C:\\FORMS\\CUST", "CUST"},
      {"C:\\MY.DIR\\CUST", "CUST"},          // a dot in a folder name is not the extension's
      {"C:\\FORMS\\A.B.FRM", "A.B"},         // the last dot ends the name
      {"C:\\FORMS\\CUSTOMERS1.FRM", "CUSTOMER"},
      {"custform", "custform"},              // case as typed
      {"C:\\FORMS\\", ""},
  };
  for (const auto& row : table) EXPECT_EQ(ShortBaseName(row.spec), row.name) << row.spec;
}

}  // namespace
