// The source scanner: every module of the program (from its .MAK when there is
// one) and the include files along INCLUDE, read once line by line.
#include "libtools/libforge_scan.h"

#include <cstring>
#include <vector>

#include "basic/basic.h"
#include "basic/machine.h"
#include "basic/screen.h"
#include "converters/texttool.h"
#include "platform/pc.h"
#include "routines/dosfile.h"

namespace libtools {
namespace {

// Fills a table of procedures from BASIC source text and reports those declared or defined without
// use. ScanModules takes the modules from ModuleList, and ScanModule feeds their lines, with
// include files spliced in, to KeywordScan and then UseScan. The table and its count are shared by
// the whole program, while each module has its own list of the names it has mentioned. Report runs
// last, since a later module may still use a procedure. The file-name, array and DOS helpers below
// serve this path, and most fatal conditions leave through Terminate.
constexpr int kCallWidth = 30, kNameWidth = 40;
constexpr int16_t kTextAttr = 7;
constexpr int kMaxIncludeDepth = 16;
// The order matters: KeywordScan treats index 2 and up as calls and the first two as definitions
// or declarations. The trailing blank keeps "CALL " from matching inside "CALLS ".
const char* const kKeywords[] = {"FUNCTION ", "SUB ", "CALL ", "CALLS "};
const std::string kDelims = " -)(%!#&@$:\t";

struct ModuleProc {
  std::string CallName;   // cut to 30, blank-padded
  // Uses counts within this module; UseScan stops looking for a name once it is nonzero.
  int16_t Uses = 0;
};

std::string Pad(const std::string& s, int width) {
  std::string r = s.substr(0, std::min<size_t>(s.size(), size_t(width)));
  r.resize(size_t(width), ' ');
  return r;
}

bool IsDelim(char c) { return kDelims.find(c) != std::string::npos; }

// Returns a record number from 1, or 0 when nothing matches. The search starts at table[1], so its
// index 0 is record 1. Keys are compared over their own length: a 40-character key tests the whole
// ProcName, a 30-character CallName its first 30 characters, giving the first record that agrees.
int FindProc(const ProcTable& table, int16_t count, const std::string& key) {
  int16_t at = count;
  FindInFixedArray(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(&table[1]),
                                            size_t(count) * sizeof(ProcEntry)),
                   sizeof(ProcEntry), at, key);
  return at < 0 ? 0 : at + 1;
}

void ShowAt(int col, const std::string& text) {
  basic::Locate(basic::CsrLin(), col);
  converters::TextPrintFast(text, kTextAttr);
}

// Blanks columns 11 to 78 before writing, so that a shorter name leaves no tail of a longer one.
void ShowStatus(const std::string& text) {
  ShowAt(1, "Examining ");
  ShowAt(11, std::string(68, ' '));
  ShowAt(11, text.substr(0, 68));
}

// One file being read. next is the index of the line to read next, so a file resumes just after
// its include line when the included file ends.
struct OpenSource {
  std::string name;
  std::vector<std::string> lines;
  size_t next = 0;
};

OpenSource OpenOrEnd(const std::string& name) {
  std::string bytes, message;
  if (!ReadWholeFile(name, bytes, message)) Terminate(message);
  return {name, SplitLines(bytes), 0};
}

struct Scan {
  ProcTable& table;
  int16_t& count;
  std::vector<ModuleProc>& list;
};

// name40 must already be padded to 40 characters, because that many bytes are copied from it.
// Counting up before the store makes the first record number 1, and the 300th is the last that
// fits.
int NewRecord(Scan& s, const std::string& name40) {
  if (s.count >= kMaxProcs) Terminate("Too many procedures!");
  ++s.count;
  ProcEntry& e = s.table[size_t(s.count)];
  e = BlankProc();
  std::memcpy(e.ProcName, name40.data(), kNameWidth);
  return s.count;
}

int FindInList(const std::vector<ModuleProc>& list, const std::string& call30) {
  for (size_t i = 0; i < list.size(); ++i)
    if (list[i].CallName == call30) return int(i);
  return -1;
}

// Records the procedures a line declares, defines or calls, and cuts their names out of line so
// that UseScan does not count the same mention again. Positions are 1-based as in BASIC, hence the
// subtractions at each index into the string. The text must already be upper case and free of
// comments.
void KeywordScan(Scan& s, std::string& line) {
  const int declare = basic::Instr(line, "DECLARE");
  for (int k = 0; k < 4; ++k) {
    const std::string kw = kKeywords[k];
    const bool is_call = k >= 2;
    int from = 1;
    while (true) {
      int p = basic::Instr(from, line, kw);
      if (p == 0) break;
      // The keyword has to start the line or follow a blank or tab. Otherwise "GOSUB 100" would be
      // taken for a SUB named 100. A match that fails here ends the search for this keyword on the
      // line.
      if (p > 1 && line[size_t(p - 2)] != ' ' && line[size_t(p - 2)] != '\t') break;
      int start = p + int(kw.size());
      int end = int(line.size()) + 1;
      // The search for the end starts at the name's second character. In "SUB FOO(X)" start is 5
      // and the bracket at 8 ends the name, giving 3 characters.
      for (int i = start + 1; i <= int(line.size()); ++i)
        if (IsDelim(line[size_t(i - 1)])) {
          end = i;
          break;
        }
      std::string name = basic::Mid(line, start, end - start);
      from = p + 1;
      if (name.empty()) {   // a keyword that ends the line (END SUB, EXIT SUB)
        if (is_call) continue;
        break;
      }
      const std::string name40 = Pad(name, kNameWidth);
      int rec = FindProc(s.table, s.count, name40);
      const bool fresh = rec == 0;
      if (fresh) rec = NewRecord(s, name40);
      ProcEntry& e = s.table[size_t(rec)];
      const std::string call30 = Pad(name, kCallWidth);
      int li = FindInList(s.list, call30);
      if (li < 0) {
        s.list.push_back({call30, 0});
        li = int(s.list.size()) - 1;
      }
      ModuleProc& m = s.list[size_t(li)];
      // A definition becomes "defined and used" if a use has been seen in this module or a call or
      // use in another. Definition and CALL may come in either order: the first order is settled
      // in the branch at the end of the record's update, the other right at the definition.
      auto used_rule = [&] {
        if (e.Used == 2 || m.Uses != 0) e.Defined = -2;
      };
      if (is_call) {
        ++m.Uses;
        e.Used = 2;
      } else if (!(declare > 0 && p == declare + 8)) {
        e.Defined = -1;
        used_rule();
      }
      if (fresh) {
        // The link name is taken only when the record is created, so later lines do not replace
        // it. The 7 skips ALIAS, one blank and the opening quote. This must precede the erase
        // below, which would shift the positions.
        if (int alias = basic::Instr(line, "ALIAS"); alias > 0) {
          int q = basic::Instr(alias + 7, line, "\"");
          std::string link = q ? basic::Mid(line, alias + 7, q - alias - 7) : basic::Mid(line, alias + 7);
          std::memcpy(e.LinkName, Pad(link, kNameWidth).data(), kNameWidth);
        }
      } else if (e.Defined == -1) {
        used_rule();
      }
      // The keyword itself stays in the line; from already points past its first letter, so the
      // next search cannot find it again.
      line.erase(size_t(start - 1), name.size());
      if (!is_call) break;
    }
  }
}

// Finds uses without a CALL, such as a function in an expression. Only names already in this
// module's list are looked for, so a name has to be met by KeywordScan first. A match needs a
// delimiter or the line's edge on both sides, which keeps FOO from matching inside FOOBAR.
void UseScan(Scan& s, const std::string& line) {
  for (ModuleProc& m : s.list) {
    if (m.Uses != 0) continue;
    const std::string name = basic::RTrim(m.CallName);
    if (name.empty()) continue;
    int from = 1;
    while (int p = basic::Instr(from, line, name)) {
      from = p + 1;
      const size_t after = size_t(p - 1) + name.size();
      if (p > 1 && !IsDelim(line[size_t(p - 2)])) continue;
      if (after < line.size() && !IsDelim(line[after])) continue;
      ++m.Uses;
      int rec = FindProc(s.table, s.count, m.CallName);
      if (rec == 0) continue;
      ProcEntry& e = s.table[size_t(rec)];
      // An assignment to a defined function's name sets its result and is no use. In "FOO = 1"
      // after is 3, the blank, and the "=" stands at index 4, so the count is taken back.
      if (e.Defined != 0 && after + 1 < line.size() && line[after + 1] == '=')
        --m.Uses;
      else
        e.Used = 2;
    }
  }
}

// The include file a line names, or "" when it names none.
std::string IncludeName(const std::string& line, int code_end) {
  // For "REM $INCLUDE: 'DEFS.BI'" the first apostrophe is the file name's opening one, so code_end
  // is 15 and q finds the closing one at 23, beyond the marker at 5. The name is then taken
  // between the pair that follows the marker, 15 and 23. With an apostrophe comment, q is the
  // opening quote instead.
  int i = basic::Instr(line, "$INCLUDE:");
  if (i == 0) return "";
  int q = basic::Instr(code_end + 1, line, "'");
  if (q <= i) return "";
  int a = basic::Instr(i, line, "'");
  int b = a ? basic::Instr(a + 1, line, "'") : 0;
  if (a == 0 || b == 0) return "";
  std::string name = basic::Mid(line, a + 1, b - a - 1);
  size_t f = name.find_first_not_of(" \t");
  if (f == std::string::npos) return "";
  return basic::RTrim(name.substr(f));
}

// A name without drive or folder is tried beside the main module first, then as written, then
// along INCLUDE. bare keeps the name without main_dir, because FindOnPath puts its own directories
// in front.
std::string LocateInclude(const std::string& written, const std::string& main_dir) {
  std::string name = written;
  AddDefaultExt(name, ".BAS");
  std::string bare = name;
  if (name.find('\\') == std::string::npos && name.find(':') == std::string::npos && !main_dir.empty())
    name = main_dir + name;
  if (SourceExists(name)) return name;
  int16_t not_found = -1;
  FindOnPath(bare, EnvironValue("INCLUDE"), not_found);
  if (not_found) Terminate("Include file " + bare + " not found!");
  return bare;
}

// Reads a module and its include files depth first with an explicit stack: the top file supplies
// the next line, and the module itself sits at the bottom. An include line is not scanned for
// procedures; its file's lines come next instead.
void ScanModule(Scan& s, const std::string& module, const std::string& main_dir) {
  if (!SourceExists(module)) Terminate("Cannot find " + module + "!");
  std::vector<OpenSource> stack;
  stack.push_back(OpenOrEnd(module));
  if (!stack.back().lines.empty() && !stack.back().lines[0].empty() &&
      uint8_t(stack.back().lines[0][0]) == 0xFC)
    Terminate("Cannot process QuickBASIC - Fast Load and Save files!");
  ShowStatus(module);
  while (!stack.empty()) {
    OpenSource& src = stack.back();
    if (src.next >= src.lines.size()) {
      stack.pop_back();
      if (stack.size() == 1) ShowStatus(module);
      continue;
    }
    if (basic::Inkey() == "\x03") Terminate("");
    std::string line = basic::UCase(src.lines[src.next++]);
    // Quoted text is removed first, so that an apostrophe or keyword inside a string is not read
    // as code: PRINT "CALL X" leaves just PRINT. A quote without a partner loses only itself.
    // Lines with ALIAS keep their strings, since the link name is one.
    if (line.find("ALIAS") == std::string::npos) {
      while (true) {
        size_t q = line.find('"');
        if (q == std::string::npos) break;
        size_t q2 = line.find('"', q + 1);
        line.erase(q, q2 == std::string::npos ? 1 : q2 - q + 1);
      }
    }
    int code_end = basic::Instr(line, "'");
    if (code_end == 0) code_end = basic::Instr(line, "REM ");
    std::string code = code_end ? line.substr(0, size_t(code_end - 1)) : line;
    std::string inc = IncludeName(line, code_end);
    if (!inc.empty()) {
      std::string found = LocateInclude(inc, main_dir);
      // Only files still open are compared, so the same file may be included twice in succession
      // but not from within itself.
      for (const OpenSource& open : stack)
        if (open.name == found) Terminate("Include file " + found + " includes itself!");
      // The stack also holds the module, so 16 include files may be open at once and a 17th is
      // fatal.
      if (int(stack.size()) > kMaxIncludeDepth) Terminate("Include files nested too deeply!");
      // Growing the stack can move its elements, so src must not be used after this; the loop
      // fetches it afresh.
      stack.push_back(OpenOrEnd(found));
      ShowAt(11, std::string(68, ' '));
      ShowAt(11, ("Include File: " + found).substr(0, 68));
      continue;
    }
    // Blanks and tabs may alternate in the indentation, so the blanks are trimmed again after each
    // tab.
    code = basic::LTrim(code);
    while (!code.empty() && code[0] == '\t') code = basic::LTrim(code.substr(1));
    if (code.empty()) continue;
    KeywordScan(s, code);
    UseScan(s, code);
  }
}

// When a .MAK exists its entries are the whole list, in file order; main is not added to them.
// Names without a drive or folder are taken relative to the main module's directory.
std::vector<std::string> ModuleList(const std::string& main, const std::string& main_dir) {
  std::string mak = CutSpecExtension(main) + ".MAK";
  if (!SourceExists(mak)) return {main};
  std::string bytes, message;
  if (!ReadWholeFile(mak, bytes, message)) Terminate(message);
  std::vector<std::string> modules;
  for (std::string line : SplitLines(bytes)) {
    size_t f = line.find_first_not_of(" \t");
    if (f == std::string::npos) continue;
    std::string name = basic::RTrim(line.substr(f));
    if (name.find('\\') == std::string::npos && name.find(':') == std::string::npos)
      name = main_dir + name;
    AddDefaultExt(name, ".BAS");
    if (!SourceExists(name)) Terminate(name + " not found!");
    modules.push_back(name);
  }
  return modules;
}

// A procedure is listed under a module that mentions it without using it, provided no other module
// used it either. The heading and the module's name are printed on the first such entry, so a
// program with nothing to report prints neither.
void Report(const std::vector<std::string>& modules, std::vector<std::vector<ModuleProc>>& lists,
            ProcTable& table, int16_t count) {
  ShowAt(1, std::string(78, ' '));
  bool any = false;
  for (size_t m = 0; m < modules.size(); ++m) {
    bool first = true;
    for (const ModuleProc& p : lists[m]) {
      if (p.Uses != 0) continue;
      int rec = FindProc(table, count, p.CallName);
      if (rec == 0) continue;
      ProcEntry& e = table[size_t(rec)];
      if (e.Defined == -2 || e.Used == 2) continue;
      if (!any) {
        PrintLine("");
        PrintLine("Note: The following procedures have been declared or defined but never used.");
        any = true;
      }
      if (first) PrintLine(modules[m]);
      first = false;
      if (e.Defined == -1) {
        PrintLine("    " + p.CallName + " is an unused BASIC procedure.");
      } else {
        PrintLine("    " + p.CallName + " was DECLAREd but not used.");
        // This marks the shared record, not the module's entry. Another module that declares the
        // same procedure still lists it, because 1 passes the tests above.
        e.Defined = 1;
      }
    }
  }
}

}  // namespace

// A last line without a line end is kept, while a final line end adds no empty line. The ^Z mark
// counts only when it stands alone on its line.
std::vector<std::string> SplitLines(const std::string& bytes) {
  std::vector<std::string> lines;
  size_t at = 0;
  while (at < bytes.size()) {
    size_t nl = bytes.find('\n', at);
    size_t end = nl == std::string::npos ? bytes.size() : nl;
    std::string line = bytes.substr(at, end - at);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line == "\x1A") break;   // a DOS end-of-file mark
    lines.push_back(line);
    at = end + 1;
  }
  return lines;
}

ProcEntry BlankProc() {
  ProcEntry e;
  std::memset(e.ProcName, ' ', sizeof e.ProcName);
  std::memset(e.LinkName, ' ', sizeof e.LinkName);
  e.Defined = 0;
  e.Used = 0;
  return e;
}

std::string ProcText(const char* field, int width) { return std::string(field, size_t(width)); }

void PrintLine(const std::string& text) {
  basic::Locate(basic::CsrLin(), 1);
  basic::Print(text);
}

[[noreturn]] void Terminate(const std::string& message) {
  basic::BeepStmt();
  PrintLine("");
  basic::Locate(basic::CsrLin(), 1);
  converters::TextPrintFast(message + "  Program terminated.", kTextAttr);
  basic::Print("");
  PrintLine("");
  basic::End(1);
}

int16_t SourceExists(const std::string& name) {
  if (name.empty() || name.size() > 64) return 0;
  return routines::FileExists(name);
}

// Function 62h gives the program's segment prefix in BX, whose word at 2Ch is the environment's
// segment. The block is a run of NUL-ended "NAME=value" strings closed by an empty one; the 8000h
// limit stops the walk if that end is not met. The "=" in the key keeps INCLUDE from matching a
// longer name, and case must agree.
std::string EnvironValue(const std::string& name) {
  pc::Regs r;
  r.ah = 0x62;
  pc::Int(0x21, r);
  uint16_t env = pc::PeekW(r.bx, 0x2C);
  if (!env) return "";
  const std::string key = name + "=";
  uint32_t at = 0;
  while (at < 0x8000 && pc::Peek(env, uint16_t(at))) {
    std::string var;
    while (at < 0x8000 && pc::Peek(env, uint16_t(at))) var += char(pc::Peek(env, uint16_t(at++)));
    ++at;
    if (var.compare(0, key.size(), key) == 0) return var.substr(key.size());
  }
  return "";
}

// Reads in blocks of 16384 bytes until a read latches an error, which a block shorter than asked
// for does at the end of the file.
bool ReadWholeFile(const std::string& name, std::string& bytes, std::string& message) {
  bytes.clear();
  int16_t handle = 0;
  routines::FileOpenRead(name, handle);
  if (routines::DOSError()) {
    message = name + ": " + routines::ErrorMsg(routines::WhichError());
    return false;
  }
  std::string chunk(16384, '\0');
  while (true) {
    std::string buf = chunk;
    routines::FileReadStr(handle, buf);
    bool short_read = routines::DOSError() != 0;
    size_t got = buf.size();
    if (short_read) {
      // The latch does not say how much came: the buffer was zeroed, so find
      // the file's position instead.
      pc::Regs s;
      s.ax = 0x4201;
      s.bx = uint16_t(handle);
      s.cx = 0;
      s.dx = 0;
      pc::Int(0x21, s);
      uint32_t pos = (uint32_t(s.dx) << 16) | s.ax;
      // The position less the bytes already kept is what the last read brought. A file of 20000
      // bytes gives 16384, then 20000 - 16384 = 3616; one of exactly 16384 gives 0 on the second
      // round.
      got = pos > bytes.size() ? pos - bytes.size() : 0;
      if (got > buf.size()) got = buf.size();
    }
    bytes.append(buf, 0, got);
    if (short_read) break;
  }
  // The short read that ended the loop is expected, so its error is cleared before a caller can
  // take it for a failure.
  routines::SetErrorCode(0);
  routines::FileClose(handle);
  return true;
}

// The name check comes first because it refuses a name ending in ":" or "\", so spec is not empty
// when main_dir is cut in front of it. For "C:\SRC\PROG.BAS" main_dir is "C:\SRC\", with its
// backslash. New records are added after the count passed in.
void ScanModules(const std::string& main, ProcTable& table, int16_t& count) {
  CheckFileName(main);
  const std::string spec = SpecFileName(main);
  const std::string main_dir = main.substr(0, main.find(spec));
  std::vector<std::string> modules = ModuleList(main, main_dir);
  // Tested before any module is scanned; three modules ask for 3 * 9632 + 1028 = 29924 bytes.
  if (basic::FreFar() < int32_t(modules.size()) * 9632 + 1028)
    Terminate("Not enough memory (too many modules)!");
  std::vector<std::vector<ModuleProc>> lists(modules.size());
  for (size_t m = 0; m < modules.size(); ++m) {
    Scan s{table, count, lists[m]};
    ScanModule(s, modules[m], main_dir);
  }
  Report(modules, lists, table, count);
}

// The first round has an empty dir and so tries file as given; then come the entries between
// semicolons. file changes only on success. An empty entry turns into "\", the root of the current
// drive.
void FindOnPath(std::string& file, const std::string& path_list, int16_t& not_found) {
  not_found = -1;
  std::string dir;
  size_t at = 0;
  while (true) {
    if (SourceExists(dir + file)) {
      file = dir + file;
      not_found = 0;
      return;
    }
    // After the last entry at is one past the list's size, which ends the search.
    if (at > path_list.size() || path_list.empty()) return;
    size_t semi = path_list.find(';', at);
    size_t end = semi == std::string::npos ? path_list.size() : semi;
    std::string entry = path_list.substr(at, end - at);
    at = end + 1;
    size_t f = entry.find_first_not_of(' ');
    entry = f == std::string::npos ? "" : basic::RTrim(entry.substr(f));
    if (entry.empty() || entry.back() != '\\') entry += '\\';
    dir = entry;
  }
}

// A "?" in the key matches whatever byte stands there, and a key shorter than the record compares
// only the record's start. count is set to -1 before the checks, so an early return means not
// found.
void FindInFixedArray(std::span<const uint8_t> records, int record_size, int16_t& count,
                      const std::string& key) {
  const int n = count;
  count = -1;
  if (record_size <= 0 || key.size() > size_t(record_size)) return;
  for (int i = 0; i < n; ++i) {
    size_t base = size_t(i) * size_t(record_size);
    if (base + key.size() > records.size()) return;
    bool same = true;
    for (size_t k = 0; k < key.size() && same; ++k)
      same = key[k] == '?' || uint8_t(key[k]) == records[base + k];
    if (same) {
      count = int16_t(i);
      return;
    }
  }
}

namespace {

// A type of 0 or more is the length of a text key compared byte by byte; -1 to -4 select a 16-bit
// integer, a 32-bit integer, a float and a double. Numbers are copied out with memcpy because a
// key may lie at an unaligned offset.
struct SortKey {
  std::span<uint8_t> records;
  int size, offset, type;
  int Compare(int32_t a, int32_t b) const {
    const uint8_t* pa = &records[size_t(a) * size_t(size) + size_t(offset)];
    const uint8_t* pb = &records[size_t(b) * size_t(size) + size_t(offset)];
    auto num = [](const uint8_t* p, auto v) {
      std::memcpy(&v, p, sizeof v);
      return v;
    };
    auto cmp = [](auto x, auto y) { return x < y ? -1 : (x > y ? 1 : 0); };
    switch (type) {
      case -1: return cmp(num(pa, int16_t()), num(pb, int16_t()));
      case -2: return cmp(num(pa, int32_t()), num(pb, int32_t()));
      case -3: return cmp(num(pa, float()), num(pb, float()));
      case -4: return cmp(num(pa, double()), num(pb, double()));
      default: return std::memcmp(pa, pb, size_t(type));
    }
  }
  void Swap(int32_t a, int32_t b) const {
    std::swap_ranges(records.begin() + a * size, records.begin() + (a + 1) * size,
                     records.begin() + b * size);
  }
};

// Sorts in place, with dir -1 turning each comparison round for descending order. Records with
// equal keys may change their relative order.
void QuickSort(const SortKey& k, int32_t lo, int32_t hi, int dir) {
  if (lo >= hi) return;
  int32_t pivot = lo + (hi - lo) / 2;
  int32_t i = lo, j = hi;
  while (i <= j) {
    while (dir * k.Compare(i, pivot) < 0) ++i;
    while (dir * k.Compare(j, pivot) > 0) --j;
    if (i <= j) {
      if (i != j) {
        k.Swap(i, j);
        // The pivot is known by its index, not by a copy, so the index has to follow the record
        // when a swap moves it. Otherwise the rest of the pass would compare against a different
        // record.
        if (pivot == i) pivot = j;
        else if (pivot == j) pivot = i;
      }
      ++i;
      --j;
    }
  }
  QuickSort(k, lo, j, dir);
  QuickSort(k, i, hi, dir);
}

}  // namespace

// Arguments that do not fit leave the records as they were, without a message. The key must lie
// inside the record: a 4-byte key at offset 82 of an 84-byte record needs 86 and is refused.
void SortFixedArray(std::span<uint8_t> records, int32_t count, int16_t descending, int record_size,
                    int key_offset, int key_type) {
  if (count > 32767 || count < 2 || record_size <= 0) return;
  int key_bytes = key_type >= 0 ? key_type : (key_type == -1 ? 2 : key_type == -2 || key_type == -3 ? 4 : 8);
  if (key_type < -4 || key_offset < 0 || key_offset + key_bytes > record_size) return;
  if (size_t(count) * size_t(record_size) > records.size()) return;
  QuickSort({records, record_size, key_offset, key_type}, 0, count - 1, descending ? -1 : 1);
}

void CheckFileName(const std::string& name) {
  if (ValidFileName(name) != -1) Terminate("`" + name + "' is not a valid file name!");
}

// Returns BASIC's true, -1, or 0. Within the path one dot is allowed, and only in the last part:
// "A.B\C" and "..\C" are both refused. A colon may only be the second character, after a letter.
// The length of a name or extension is not tested.
int16_t ValidFileName(const std::string& name) {
  if (name.empty() || name.size() > 64) return 0;
  bool dot = false;
  for (size_t i = 0; i < name.size(); ++i) {
    const unsigned char c = uint8_t(name[i]);
    const char prev = i ? name[i - 1] : '\0';
    if (c == '.') {
      if (dot || i == 0 || prev == '\\' || prev == ':') return 0;
      dot = true;
    } else if (c < 0x21 || c == '"' || c == '/' || c == '[' || c == ']') {
      return 0;
    } else if (c == '\\') {
      if (dot || prev == '\\') return 0;
      dot = false;
    } else if (c == ':') {
      if (i != 1 || !((prev >= 'A' && prev <= 'Z') || (prev >= 'a' && prev <= 'z'))) return 0;
    } else if (std::strchr("*?|<>+=;,", c)) {
      return 0;
    }
  }
  return name.back() == ':' || name.back() == '\\' ? 0 : -1;
}

// Only the part after the last backslash is searched, so a dot in a folder name does not count as
// an extension.
void AddDefaultExt(std::string& name, const std::string& ext) {
  size_t slash = name.rfind('\\');
  std::string file = slash == std::string::npos ? name : name.substr(slash + 1);
  if (file.find('.') == std::string::npos) name += ext;
}

std::string SpecFileName(const std::string& spec) {
  size_t at = spec.find_last_of(":\\");
  return at == std::string::npos ? spec : spec.substr(at + 1);
}

// Cuts at the first dot after the last backslash or at the first blank, whichever comes earlier:
// "PROG.BAS X" and "PROG X.Y" both give "PROG".
std::string CutSpecExtension(const std::string& spec) {
  size_t slash = spec.rfind('\\');
  size_t from = slash == std::string::npos ? 0 : slash + 1;
  size_t dot = spec.find('.', from);
  size_t blank = spec.find(' ');
  if (dot != std::string::npos && (blank == std::string::npos || dot < blank)) return spec.substr(0, dot);
  return blank == std::string::npos ? spec : spec.substr(0, blank);
}

}  // namespace libtools
