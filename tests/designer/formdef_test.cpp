// Form definition files: the .FRM and .BI layouts, the .NEW rule, loading
// pages, and saves that never lose the definition already on disk.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "basic/basic.h"
#include "designer/formdef.h"
#include "formrt/settings.h"
#include "platform/dos_files.h"
#include "platform/pc.h"
#include "routines/dosfile.h"

namespace {

namespace fs = std::filesystem;
using namespace formrt;

std::string W(int v) { return basic::MkI(int16_t(v)); }
std::string Str8(const std::string& s) {
  std::string r = s;
  r.resize(8, ' ');
  return r;
}

// The 66 bytes of a record, written out from the layout by hand.
std::string Record(int fields, int row, int lcol, int rcol, int storlen, int ftype, const std::string& relfile,
                   int relfld, int indexed, const std::string& name, int decimals, int relhandle, int prot,
                   int scratchi, double lo, double hi, const std::string& scratchs, int value) {
  return W(fields) + W(row) + W(lcol) + W(rcol) + W(storlen) + W(ftype) + Str8(relfile) + W(relfld) + W(indexed) +
         Str8(name) + W(decimals) + W(relhandle) + W(prot) + W(scratchi) + basic::MkD(lo) + basic::MkD(hi) +
         Str8(scratchs) + W(value);
}

FieldInfoG Field(int type, int storlen, const std::string& name, int row) {
  FieldInfoG f;
  f.FType = int16_t(type);
  f.StorLen = int16_t(storlen);
  f.FldName = Str8(name);
  f.Row = int16_t(row);
  f.LCol = 2;
  f.RCol = int16_t(2 + storlen);
  return f;
}

class FormDef : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/formdef-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    fs::create_directories(dir_ / "c");
    fs::create_directories(dir_ / "prog");
    pc::Config c;
    c.drives['C'] = (dir_ / "c").string();
    c.program_dir = (dir_ / "prog").string();
    c.lpt[0] = (dir_ / "lpt1").string();
    pc::Reset(c);
    designer::SetFormDefMessageBox([this](int style, const std::string& title, const std::vector<std::string>& lines) {
      asked_.push_back(std::to_string(style) + " " + title + ": " + (lines.empty() ? "" : lines[0]));
      return answer_;
    });
    fld_.assign(201, FieldInfoG{});
    formula_.assign(201, "");
    help_.assign(201, "");
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  std::string Get(const std::string& name) {
    std::ifstream in(dir_ / "c" / name, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  void Put(const std::string& name, const std::string& bytes) {
    std::ofstream(dir_ / "c" / name, std::ios::binary) << bytes;
  }
  bool Exists(const std::string& name) { return fs::exists(dir_ / "c" / name); }
  std::set<std::string> Files() {
    std::set<std::string> n;
    for (const auto& e : fs::directory_iterator(dir_ / "c")) n.insert(e.path().filename().string());
    return n;
  }
  void Save(const std::string& name = "CUST.PCX") {
    std::string n = name;
    designer::SaveFormDef(n, fld_, formula_, help_);
  }
  // A three-field form: STRING, INTEGER, a check box, and a button.
  void ThreeFields() {
    fld_[1] = Field(kString, 12, "NAME", 3);
    fld_[1].Fields = 1;
    fld_[2] = Field(kInteger, 2, "QTY", 4);
    fld_[2].Fields = 13;
    fld_[2].LowRange = 1;
    fld_[2].HiRange = 99;
    fld_[3] = Field(kMouse, 1, "OK", 100);
    fld_[3].Fields = 15;
    fld_[3].LowRange = -1;
    fld_[4] = Field(kButton, 0, "GO", 200);
    fld_[4].Fields = 16;
    fld_[0].Indexed = 14;
    fld_[0].Value = 8;
  }

  fs::path dir_;
  FieldArray fld_;
  std::vector<std::string> formula_, help_;
  std::vector<std::string> asked_;
  int answer_ = 1;
};

TEST_F(FormDef, FrmAndBiBytes) {
  ThreeFields();
  formula_[2] = "qty*2";
  help_[1] = "Your name";
  Save();
  std::string want = Record(4, 0, 0, 0, 15, 0, "        ", 0, 14, "        ", 0, 0, 0, 0, 0, 0, "        ", 8) +
                     Record(1, 3, 2, 14, 12, kString, "        ", 0, 0, "NAME", 0, 0, 0, 0, 0, 0, "        ", 0) +
                     Record(13, 4, 2, 4, 2, kInteger, "        ", 0, 0, "QTY", 0, 0, 0, 0, 1, 99, "        ", 0) +
                     Record(15, 100, 2, 3, 1, kMouse, "        ", 0, 0, "OK", 0, 0, 0, 0, -1, 0, "        ", 0) +
                     Record(16, 200, 2, 2, 0, kButton, "        ", 0, 0, "GO", 0, 0, 0, 0, 0, 0, "        ", 0) +
                     "C\r\nQTY*2\r\n\r\n\r\n" + "HYour name\r\n\r\n\r\n\r\n";
  EXPECT_EQ(Get("CUST.FRM"), want);
  EXPECT_EQ(Get("CUST.BI"),
            "TYPE CUST\r\n"
            "    NAME     AS STRING * 12\r\n"
            "    QTY      AS INTEGER\r\n"
            "    OK       AS STRING * 1\r\n"
            "END TYPE\r\n");
  EXPECT_EQ(formrt::Settings()[slot::kFormChanged], 0);
  EXPECT_TRUE(asked_.empty());
}

TEST_F(FormDef, CountsStopAtTheFirstUnplacedFieldAndAt200) {
  Save();  // the first field not placed: nothing at all
  EXPECT_FALSE(Exists("CUST.FRM"));
  for (int i = 1; i <= 200; ++i) fld_[size_t(i)] = Field(kString, 1, "F" + std::to_string(i), 1);
  fld_.push_back(Field(kString, 1, "EXTRA", 1));
  Save();
  EXPECT_EQ(Get("CUST.FRM").size(), 201u * 66u);
  EXPECT_EQ(fld_[0].Fields, 200);
  fld_[3].RCol = 0;
  Save();
  EXPECT_EQ(Get("CUST.FRM").size(), 3u * 66u);
}

TEST_F(FormDef, NewFileDecisionTable) {
  struct Case {
    const char* what;
    int dat_bytes;     // -1: no .DAT
    bool dbf;
    bool changed;
    int field;         // field whose size changes (0 none), or -2 to append two fields
    bool new_exists;
    bool asked;
    const char* written;  // "FRM", "NEW" or "" (nothing)
    bool new_after;
  } cases[] = {
      {"small data file: no rule", 2, false, true, 3, false, false, "FRM", false},
      {"third of five changed", 3, false, true, 3, false, true, "NEW", true},
      {"only the last changed", 3, false, true, 5, false, false, "NEW", true},
      {"two appended", 3, false, true, -2, false, false, "NEW", true},
      {"layout unchanged deletes .NEW", 3, false, true, 0, true, false, "FRM", false},
      {"a .DBF counts like a data file", -1, true, true, 3, false, true, "NEW", true},
      {"unchanged form goes where .NEW is", 3, false, false, 0, true, false, "NEW", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    for (const char* f : {"CUST.FRM", "CUST.NEW", "CUST.DAT", "CUST.DBF", "CUST.BI"}) fs::remove(dir_ / "c" / f);
    fld_.assign(201, FieldInfoG{});
    for (int i = 1; i <= 5; ++i) fld_[size_t(i)] = Field(kString, 4, "F" + std::to_string(i), i);
    formrt::Settings()[slot::kFormChanged] = -1;
    Save();  // the stored definition: five fields of 4 bytes
    ASSERT_TRUE(Exists("CUST.FRM"));
    if (c.dat_bytes >= 0) Put("CUST.DAT", std::string(size_t(c.dat_bytes), 'x'));
    if (c.dbf) Put("CUST.DBF", "x");
    if (c.new_exists) Put("CUST.NEW", "old");
    if (c.field > 0) fld_[size_t(c.field)].StorLen = 6;
    if (c.field == -2) {
      fld_[6] = Field(kString, 2, "F6", 6);
      fld_[7] = Field(kString, 2, "F7", 7);
    }
    fld_[1].FldName = "MARKED  ";  // tells which file this save wrote
    formrt::Settings()[slot::kFormChanged] = c.changed ? -1 : 0;
    asked_.clear();
    Save();
    EXPECT_EQ(!asked_.empty(), c.asked);
    if (c.asked) {
      EXPECT_EQ(asked_[0], "112 Attention: New form definition requires that `CUST.DAT'");
    }
    std::string w = c.written;
    EXPECT_EQ(Get("CUST.FRM").find("MARKED") != std::string::npos, w == "FRM");
    EXPECT_EQ(Get("CUST.NEW").find("MARKED") != std::string::npos, w == "NEW");
    EXPECT_EQ(Exists("CUST.NEW"), c.new_after);
  }
}

TEST_F(FormDef, AnsweringNoWritesNothing) {
  for (int i = 1; i <= 5; ++i) fld_[size_t(i)] = Field(kString, 4, "F" + std::to_string(i), i);
  Save();
  std::string stored = Get("CUST.FRM");
  Put("CUST.DAT", "xxx");
  fld_[2].StorLen = 9;
  formrt::Settings()[slot::kFormChanged] = -1;
  answer_ = 2;
  Save();
  EXPECT_EQ(asked_.size(), 1u);
  EXPECT_FALSE(Exists("CUST.NEW"));
  EXPECT_EQ(Get("CUST.FRM"), stored);
  EXPECT_EQ(formrt::Settings()[slot::kFormChanged], -1);
}

TEST_F(FormDef, LoadsASecondPageAfterTheFirst) {
  // Page 2 on disk: two fields, its help and formula sections in H, C order.
  std::string page2 = Record(2, 0, 0, 0, 10, 0, "", 0, 14, "", 0, 0, 0, 0, 0, 0, "", 8) +
                      Record(99, 3, 2, 9, 8, kString, "", 0, 0, "A", 0, 0, 0, 0, 0, 0, "", 0) +
                      Record(99, 4, 2, 3, 2, kInteger, "", 0, 0, "B", 0, 0, 0, 0, 0, 0, "", 0) +
                      "Hhelp a\r\nhelp b\x1A\r\nCA+1\r\n\r\n";
  Put("PAGE2.FRM", page2);
  fld_.assign(12, FieldInfoG{});
  fld_[0].Fields = 6;
  for (int i = 1; i <= 6; ++i) {
    fld_[size_t(i)] = Field(kString, 5, "P" + std::to_string(i), i);
    fld_[size_t(i)].Fields = int16_t(1 + 5 * (i - 1));
  }
  FormStrArray form(12, 3);
  designer::GetFldDefG("PAGE2.PCX", 7, fld_, form);
  ASSERT_EQ(routines::DOSError(), 0);
  EXPECT_EQ(fld_[7].Fields, 2);
  EXPECT_EQ(fld_[8].Fields, 31);  // right after field 6 (26 + 5)
  EXPECT_EQ(fld_[9].Fields, 39);
  EXPECT_EQ(fld_[0].StorLen, 40);
  EXPECT_EQ(form(8, 1), "help a");
  EXPECT_EQ(form(9, 1), "help b");
  EXPECT_EQ(form(8, 2), "A+1");
  EXPECT_EQ(form(9, 2), "");
  // A page with no fields after them adds nothing to the shared record.
  Put("EMPTY.FRM", Record(0, 0, 0, 0, 0, 0, "", 0, 0, "", 0, 0, 0, 0, 0, 0, "", 0));
  designer::GetFldDefG("EMPTY", 10, fld_, form);
  ASSERT_EQ(routines::DOSError(), 0);
  EXPECT_EQ(fld_[0].StorLen, 40);
}

TEST_F(FormDef, BadFilesChangeNothing) {
  FormStrArray form(20, 3);
  fld_.assign(20, FieldInfoG{});
  fld_[0].Fields = 3;
  fld_[0].StorLen = 77;
  const FieldArray before = fld_;
  auto same = [&] {
    for (size_t i = 0; i < fld_.size(); ++i)
      if (formrt::PackFieldInfo(fld_[i]) != formrt::PackFieldInfo(before[i])) return false;
    return true;
  };
  Put("BIG.FRM", Record(500, 0, 0, 0, 0, 0, "", 0, 0, "", 0, 0, 0, 0, 0, 0, "", 0) + std::string(66, 'x'));
  designer::GetFldDefG("BIG", 0, fld_, form);
  EXPECT_EQ(routines::WhichError(), 100);
  EXPECT_TRUE(same());
  Put("CUT.FRM", Record(3, 0, 0, 0, 0, 0, "", 0, 0, "", 0, 0, 0, 0, 0, 0, "", 0) + std::string(100, 'x'));
  designer::GetFldDefG("CUT", 0, fld_, form);
  EXPECT_EQ(routines::WhichError(), 62);
  EXPECT_TRUE(same());
  Put("NEG.FRM", Record(-1, 0, 0, 0, 0, 0, "", 0, 0, "", 0, 0, 0, 0, 0, 0, "", 0));
  designer::GetFldDefG("NEG", 0, fld_, form);
  EXPECT_NE(routines::DOSError(), 0);
  EXPECT_TRUE(same());
  designer::GetFldDefG("MISSING", 0, fld_, form);
  EXPECT_EQ(routines::WhichError(), 53);
  Put("NONE.FRM", Record(0, 0, 0, 0, 50, 0, "", 0, 0, "", 0, 0, 0, 0, 0, 0, "", 0));
  designer::GetFldDefG("NONE", 0, fld_, form);
  EXPECT_EQ(routines::DOSError(), 0);
  EXPECT_EQ(fld_[0].StorLen, 0);
}

TEST_F(FormDef, AReadOnlyFormLoads) {
  Put("RO.FRM", Record(0, 0, 0, 0, 0, 0, "", 0, 0, "", 0, 0, 0, 0, 0, 0, "", 0));
  fs::permissions(dir_ / "c" / "RO.FRM", fs::perms::owner_read);
  FormStrArray form(3, 3);
  designer::GetFldDefG("RO", 0, fld_, form);
  EXPECT_EQ(routines::DOSError(), 0);
}

TEST_F(FormDef, AFullDiskLeavesTheOldDefinition) {
  ThreeFields();
  Save();
  std::string stored = Get("CUST.FRM"), stored_bi = Get("CUST.BI");
  // The layout is unchanged, so this save would go to the .FRM and drop the .NEW.
  Put("CUST.DAT", "xxx");
  Put("CUST.NEW", "pending");
  fld_[1].FldName = "RENAMED ";
  formrt::Settings()[slot::kFormChanged] = -1;
  pc::dos::SetDriveRoom('C', 100);
  Save();
  EXPECT_EQ(Get("CUST.FRM"), stored);
  EXPECT_EQ(Get("CUST.BI"), stored_bi);
  EXPECT_EQ(Get("CUST.NEW"), "pending");
  ASSERT_EQ(asked_.size(), 1u);
  EXPECT_EQ(asked_[0], "21 Error: Disk is full");
  EXPECT_EQ(formrt::Settings()[slot::kFormChanged], -1);
  EXPECT_EQ(Files(), (std::set<std::string>{"CUST.BI", "CUST.DAT", "CUST.FRM", "CUST.NEW"}))
      << "no temporary stays behind";
}

TEST_F(FormDef, DeletingEveryFieldOfALoadedFormClearsItOnDisk) {
  ThreeFields();
  Save();
  ASSERT_TRUE(Exists("CUST.BI"));
  Put("CUST.NEW", Get("CUST.FRM"));   // a definition waiting for its data file
  fld_.assign(201, FieldInfoG{});
  formrt::Settings()[slot::kFormChanged] = -1;
  Save();
  EXPECT_EQ(Get("CUST.FRM").size(), 66u);
  EXPECT_FALSE(Exists("CUST.BI"));
  EXPECT_FALSE(Exists("CUST.NEW"));
  FormStrArray form(201, 3);
  designer::GetFldDefG("CUST.PCX", 0, fld_, form);
  EXPECT_EQ(fld_[0].Fields, 0) << "the deleted fields stay deleted";
}

TEST_F(FormDef, AReadOnlyDefinitionIsNotReplaced) {
  ThreeFields();
  Save();
  std::string stored = Get("CUST.FRM");
  fs::permissions(dir_ / "c" / "CUST.FRM", fs::perms::owner_read);
  fld_[1].FldName = "CHANGED ";
  formrt::Settings()[slot::kFormChanged] = -1;
  Save();
  EXPECT_EQ(Get("CUST.FRM"), stored);
  ASSERT_EQ(asked_.size(), 1u);
  EXPECT_EQ(asked_[0], "21 Error: Access denied");
  EXPECT_EQ(formrt::Settings()[slot::kFormChanged], -1);
  EXPECT_EQ(Files(), (std::set<std::string>{"CUST.BI", "CUST.FRM"})) << "no temporary stays behind";
}

}  // namespace
