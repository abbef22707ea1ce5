// The driver: command line, response files and prompts; the temporary object
// module; the linker's response file, its run and the reading of its output.
#include "libtools/libforge.h"

#include <cstring>

#include "basic/basic.h"
#include "basic/machine.h"
#include "basic/screen.h"
#include "platform/dos.h"
#include "platform/pc.h"
#include "routines/dosfile.h"

namespace libtools {
namespace {

// A full body plus type byte, two length bytes and checksum makes a record of 1022 bytes.
constexpr size_t kExtdefBodyMax = 1018;
// Bounds the expansion when a response file names itself, directly or through another file.
constexpr int kMaxResponseFiles = 32;
const char* const kLinkOutput = "LinkErr$.Tmp";

std::string Trim(const std::string& s) {
  size_t a = s.find_first_not_of(" \t");
  if (a == std::string::npos) return "";
  return s.substr(a, s.find_last_not_of(" \t") - a + 1);
}

// Builds one object module record: type, length low byte first, body, checksum. The length counts
// the body and the checksum but not the three bytes before them, hence the + 1. The checksum must
// be added last because it covers everything before it.
std::string Record(uint8_t type, const std::string& body) {
  std::string r;
  r += char(type);
  const size_t len = body.size() + 1;
  r += char(len & 0xFF);
  r += char(len >> 8);
  r += body;
  r += char(ByteChecksum(r));
  return r;
}

// The length goes into a single byte, so a name must not exceed 255 characters; procedure names
// come from 40-byte fields.
std::string Counted(const std::string& name) { return char(name.size()) + name; }

std::string Extension(const std::string& name) {
  std::string file = SpecFileName(name);
  size_t dot = file.find('.');
  return dot == std::string::npos ? "" : basic::UCase(file.substr(dot + 1));
}

// One line from the console; the input running out ends the program, which
// would otherwise ask again for ever.
std::string AskLine(const std::string& prompt) {
  basic::Locate(basic::CsrLin(), 1);
  basic::Print(prompt, true);
  std::string line;
  uint8_t buf[256];
  while (true) {
    int n = pc::dos::ConsoleRead(buf, int(sizeof buf));
    if (n <= 0) {
      // Input that ends after some characters still counts as an answer; only an empty line ends
      // the program.
      if (line.empty()) Terminate("No answer: the input has ended!");
      break;
    }
    line.append(reinterpret_cast<char*>(buf), size_t(n));
    if (line.find('\n') != std::string::npos || line.find('\r') != std::string::npos) break;
  }
  size_t end = line.find_first_of("\r\n");
  if (end != std::string::npos) line.resize(end);
  return basic::UCase(Trim(line));
}

// The default is only shown, not filled in: an empty answer comes back empty and the caller
// decides what it means.
std::string Ask(const std::string& what, const std::string& def) {
  return AskLine(what + " [" + def + "]: ");
}

void CheckedDefaultExt(std::string& name, const std::string& ext) {
  AddDefaultExt(name, ext);
  CheckFileName(name);
}

// Input libraries: each is looked for along LIB; a missing one is asked for again.
void FindInputLibraries(std::string& libs) {
  const std::string lib_path = EnvironValue("LIB");
  bool restart = true;
  while (restart) {
    restart = false;
    size_t at = 0;
    while (at < libs.size()) {
      while (at < libs.size() && libs[at] == ' ') ++at;
      if (at >= libs.size()) break;
      size_t end = libs.find(' ', at);
      if (end == std::string::npos) end = libs.size();
      std::string lib = libs.substr(at, end - at);
      at = end;
      AddDefaultExt(lib, ".LIB");
      CheckFileName(lib);
      std::string found = lib;
      int16_t not_found = -1;
      FindOnPath(found, lib_path, not_found);
      // Zero means found. The path is dropped and the list keeps the name as it was given; only
      // FindSupportLibrary stores the path found.
      if (!not_found) continue;
      PrintLine(lib + " not found!");
      // The answer replaces the whole list, not just the missing name, so the scan starts again
      // from the first library. Pressing Enter tries the same list once more.
      std::string again = Ask("Input Libraries", libs);
      if (again.empty()) again = libs;
      // An answer that is only a drive or directory gets the missing library's file name added.
      // The text cannot be empty here, because libs held at least the name just tried, so back()
      // has a character to read.
      if (again.back() == ':' || again.back() == '\\') again += SpecFileName(lib);
      libs = again;
      restart = true;
      break;
    }
  }
}

void FindSupportLibrary(std::string& support) {
  const std::string lib_path = EnvironValue("LIB");
  while (true) {
    CheckedDefaultExt(support, ".LIB");
    std::string found = support;
    int16_t not_found = -1;
    FindOnPath(found, lib_path, not_found);
    if (!not_found) {
      support = found;
      return;
    }
    PrintLine(support + " not found!");
    std::string again = Ask("BQLB## Library Name", support);
    if (again.empty()) again = support;
    AddDefaultExt(again, ".LIB");
    if (again.back() == ':' || again.back() == '\\') again += SpecFileName(support);
    support = again;
  }
}

void Defaults(const std::string& main, std::string* def) {
  std::string base = SpecFileName(CutSpecExtension(main));
  def[1] = base + ".QLB";
  def[2] = base + ".LST";
}

// Takes up to five comma-separated fields from the command line, asks for those not reached, and
// fills empty ones from def. The indexes of pos, def and kPrompts must stay in step.
LibforgeArgs GetCommandArgs(const std::string& tail) {
  static const char* const kPrompts[] = {"Main Module Name", "Output Library Name", "List File Name",
                                         "Input Libraries", "BQLB## Library Name"};
  std::string def[5] = {".BAS", "", "", "UTL.LIB", "BQLB45.LIB"};
  std::string pos[5];
  std::string line = basic::UCase(ExpandResponseFiles(tail));
  // A semicolon anywhere means that missing fields take their defaults without a question.
  bool may_prompt = line.find(';') == std::string::npos;
  size_t semi = line.rfind(';');
  // Cuts the line at its last semicolon unless a comma follows it. "PROG,OUT;" becomes "PROG,OUT",
  // so held ends as 2 and the other three fields take their defaults.
  if (semi != std::string::npos && line.find(',', semi) == std::string::npos) line.resize(semi);
  int held = 0;
  // An empty line skips the split and every field is asked for. A lone ";" does enter, leaves the
  // main name empty and ends the program.
  if (!Trim(line).empty() || !may_prompt) {
    size_t at = 0;
    while (held < 5) {
      size_t comma = line.find(',', at);
      // An empty field still counts as held, so it is not asked for later: "PROG,,LIST" gives held
      // = 3 and the output name comes from def[1].
      pos[held++] = Trim(line.substr(at, comma == std::string::npos ? std::string::npos : comma - at));
      if (comma == std::string::npos) break;
      at = comma + 1;
    }
    if (pos[0].empty()) Terminate("No Source File Name!");
  }
  if (held > 0) Defaults(pos[0], def);
  if (may_prompt) {
    for (int i = held; i < 5; ++i) {
      std::string answer = Ask(kPrompts[i], def[i]);
      // A semicolon at the end of an answer stops the questions; the remaining fields stay empty
      // and get their defaults below.
      bool last = !answer.empty() && answer.back() == ';';
      if (last) answer = Trim(answer.substr(0, answer.size() - 1));
      pos[i] = answer.empty() ? def[i] : answer;
      if (i == 0) {
        // ".BAS" is the default offered for the main name, so getting it back means no name was
        // given, and the program ends with code 1.
        if (pos[0] == ".BAS") basic::End(1);
        // Must run before the next question, which shows the output name derived from this answer.
        Defaults(pos[0], def);
      }
      if (last) break;
    }
    PrintLine("");
  }
  LibforgeArgs a;
  a.Main = pos[0];
  a.Output = pos[1].empty() ? def[1] : pos[1];
  a.ListFile = pos[2].empty() ? def[2] : pos[2];
  a.InLibs = pos[3].empty() ? def[3] : pos[3];
  a.Support = pos[4].empty() ? def[4] : pos[4];
  CheckedDefaultExt(a.Output, ".QLB");
  CheckedDefaultExt(a.ListFile, ".LST");
  AddDefaultExt(a.Support, ".LIB");
  CheckFileName(a.Support);
  // The library searches may still ask for a name, even when a semicolon turned off the questions
  // above.
  FindInputLibraries(a.InLibs);
  FindSupportLibrary(a.Support);
  return a;
}

void AddListFile(const std::string& name, ProcTable& table, int16_t& count) {
  CheckFileName(name);
  std::string bytes, message;
  if (!ReadWholeFile(name, bytes, message)) Terminate(message);
  for (const std::string& line : SplitLines(bytes)) {
    if (line.find_first_not_of(" \t\x1A") == std::string::npos) continue;
    if (count >= kMaxProcs) Terminate("Too many procedures!");
    // Entries are numbered from 1: count is raised first and is then the index of the last entry
    // in use. The limit is tested before that, so the index never passes kMaxProcs.
    ProcEntry& e = table[size_t(++count)];
    e = BlankProc();
    // Names are cut to the 40 bytes of the field; a shorter one leaves the rest as BlankProc set
    // it.
    std::string name40 = basic::UCase(line.substr(0, 40));
    std::memcpy(e.ProcName, name40.data(), name40.size());
  }
}

std::string TempName(const std::string& tmp, const std::string& file) {
  std::string dir = tmp;
  // A TMP without its closing "\" would make the name of a file beside the
  // directory rather than inside it.
  if (!dir.empty() && dir.back() != '\\' && dir.back() != ':') dir += '\\';
  std::string name = dir + file;
  CheckFileName(name);
  return name;
}

void WriteFileOrEnd(const std::string& name, const std::string& bytes) {
  if (int16_t er = routines::WriteFileReplacing(name, routines::TextBody(bytes)))
    Terminate(name + ": " + routines::ErrorMsg(er));
}

// Clears the error code afterwards, so a failed delete is not mistaken later for an error of
// another step.
void DeleteIfThere(const std::string& name) {
  if (SourceExists(name)) routines::DeleteFile(name);
  routines::SetErrorCode(0);
}

void ShowStatusText(const std::string& text) {
  basic::Locate(basic::CsrLin(), 1);
  basic::Print(std::string(78, ' '), true);
  basic::Locate(basic::CsrLin(), 1);
  basic::Print(text, true);
}

bool LinkerKnown() {
  return pc::dos::IsProgramRegistered("LINK") || pc::CurrentConfig().host_programs.count("LINK");
}

int RunLinker(const LibforgeArgs& args, const std::string& object, const std::string& response) {
  // The old library has to go first: its presence after the run is part of the test for success,
  // and a leftover would hide a failed link. The same holds for the captured output.
  DeleteIfThere(args.Output);
  DeleteIfThere(kLinkOutput);
  int status = -1;
  if (LinkerKnown()) {
    uint16_t error = 0;
    // Runs through COMMAND because the ">" redirection is the command interpreter's work, not
    // LINK's.
    status = pc::dos::Exec("COMMAND", "/C LINK @" + response + " > " + kLinkOutput, &error);
  }
  // Both temporary files are removed before the results are examined, so none of the exits below
  // has to do it.
  DeleteIfThere(response);
  DeleteIfThere(object);
  if (!LinkerKnown() || !SourceExists(kLinkOutput)) Terminate("Cannot find [LINK.EXE]!");
  std::string bytes, message;
  if (!ReadWholeFile(kLinkOutput, bytes, message)) Terminate(message);
  DeleteIfThere(kLinkOutput);
  const std::vector<std::string> lines = SplitLines(bytes);
  // lines.size() stands for "no failure found"; the loop stops at the first match, and printing
  // starts from that line.
  size_t fail = lines.size();
  for (size_t i = 0; i < lines.size() && fail == lines.size(); ++i)
    if (lines[i].find("error") != std::string::npos || basic::UCase(lines[i]).find("MEMORY") != std::string::npos)
      fail = i;
  if (fail < lines.size()) {
    basic::BeepStmt();
    PrintLine(std::string(79, ' '));
    for (size_t i = fail; i < lines.size(); ++i) PrintLine(lines[i]);
    return 1;
  }
  // A linker that stops without an error line but with a failing status, or
  // without the library, has not built it either.
  if (status != 0 || !SourceExists(args.Output)) {
    PrintLine(std::string(79, ' '));
    for (const std::string& l : lines) PrintLine(l);
    Terminate(args.Output + " was not created!");
  }
  ShowStatusText("");
  PrintLine(args.Output + " Created.");
  return 0;
}

int MakeQuickLib(const std::string& tail) {
  const std::string tmp = EnvironValue("TMP");
  const std::string object = TempName(tmp, "Zentrova.obj");
  const std::string response = TempName(tmp, "Mirkaden.rsp");
  PrintLine("");
  PrintLine("LIBFORGE Quick Library Builder  Version 1.05");
  PrintLine("Builds a Quick Library of the routines a BASIC program calls.");
  PrintLine("The library is linked by LINK, which is not part of LIBFORGE.");
  PrintLine("");
  LibforgeArgs args = GetCommandArgs(tail);
  ProcTable table{};
  int16_t count = 0;
  std::string object_list;
  std::string field = args.Main;
  // "+" and blank both separate main modules, so "A+B" and "A B" give the same two names.
  for (char& c : field)
    if (c == '+') c = ' ';
  size_t at = 0;
  while (at < field.size()) {
    while (at < field.size() && field[at] == ' ') ++at;
    if (at >= field.size()) break;
    size_t end = field.find(' ', at);
    if (end == std::string::npos) end = field.size();
    std::string name = field.substr(at, end - at);
    at = end;
    AddDefaultExt(name, ".BAS");
    const std::string ext = Extension(name);
    // The extension picks the treatment: a list adds its names to the table, an object file goes
    // straight to the linker, and anything else is scanned as source.
    if (ext == "LST") {
      AddListFile(name, table, count);
    } else if (ext == "OBJ") {
      CheckFileName(name);
      object_list += " " + name;
    } else {
      ScanModules(name, table, count);
    }
  }
  // Object files add nothing to the table, so a command naming only those ends here too.
  if (count == 0) Terminate("No external routines required.");
  // Sorts from element 1, where the entries begin, so the external names and the list file come
  // out in sorted order.
  SortFixedArray(std::span<uint8_t>(reinterpret_cast<uint8_t*>(&table[1]), size_t(count) * sizeof(ProcEntry)),
                 count, 0, sizeof(ProcEntry), 0, 40);
  basic::Locate(basic::CsrLin(), 1);
  basic::Print(std::string("Creating temporary file: ") + "`" + "Zentrova.obj'.", true);
  DeleteIfThere(object);
  std::vector<std::string> names;
  // The list file is written from the names collected here, so it holds exactly those put into the
  // object module.
  std::string bytes = BuildObjectModule(table, count, &names);
  std::string list;
  for (const std::string& n : names) list += n + "\r\n";
  WriteFileOrEnd(object, bytes);
  WriteFileOrEnd(args.ListFile, list);
  ShowStatusText("Creating " + args.Output);
  WriteFileOrEnd(response, ResponseText(args, object, object_list));
  return RunLinker(args, object, response);
}

}  // namespace

// Returns the byte that brings the sum of all bytes to 0 modulo 256. For 8A 02 00 00 the sum is
// 8C, so the result is 74 (hex).
uint8_t ByteChecksum(const std::string& bytes) {
  unsigned sum = 0;
  for (unsigned char c : bytes) sum += c;
  return uint8_t(0u - sum);
}

std::string ExpandResponseFiles(const std::string& line) {
  std::string out = line;
  int files = 0;
  while (true) {
    // Searches from the start after each replacement, so an "@" brought in by one file is expanded
    // in turn.
    size_t at = out.find('@');
    if (at == std::string::npos) return out;
    if (++files > kMaxResponseFiles) Terminate("Too many response files (does one name itself?)!");
    size_t end = out.find_first_of(" +,;@&", at + 1);
    if (end == std::string::npos) end = out.size();
    std::string name = out.substr(at + 1, end - at - 1);
    std::string bytes, message;
    if (name.empty() || !ReadWholeFile(name, bytes, message))
      Terminate(name.empty() ? std::string("No response file name after @!") : message);
    std::string joined;
    for (char c : bytes)
      if (c != '\r' && c != '\n' && c != '\x1A') joined += c;
    out = out.substr(0, at) + joined + out.substr(end);
  }
}

// Builds a module whose purpose is its external names: to resolve them, the linker has to take the
// routines from the libraries into the Quick Library.
std::string BuildObjectModule(const ProcTable& table, int16_t count, std::vector<std::string>* names) {
  std::string obj;
  obj += Record(0x80, Counted("zentrova.ASM"));
  std::string lnames;
  // Later records refer to these names by their position, counted from 1 with the empty name
  // first, so the order must not change.
  for (const char* n : {"", "DGROUP", "ZENTROVA_TEXT", "DATA", "CODE", "_DATA"}) lnames += Counted(n);
  obj += Record(0x96, lnames);
  // The explicit length is needed because the text holds zero bytes, at which a plain literal
  // would end.
  obj += Record(0x98, std::string("\x48\x00\x00\x03\x05\x01", 6));
  obj += Record(0x98, std::string("\x48\x00\x00\x06\x04\x01", 6));
  obj += Record(0x9A, std::string("\x02\xFF\x02", 3));
  std::string body;
  bool wrote = false;
  for (int i = 1; i <= count && i <= kMaxProcs; ++i) {
    const ProcEntry& e = table[size_t(i)];
    // Procedures marked as defined need no external reference and stay out of the list file as
    // well.
    if (e.Defined != 0) continue;
    // The link name is preferred; the procedure name serves only when it is blank.
    std::string name = basic::RTrim(ProcText(e.LinkName, 40));
    if (name.empty()) name = basic::RTrim(ProcText(e.ProcName, 40));
    std::string entry = Counted(name) + '\0';
    // Starts a new record before an entry that would not fit, since a name may not be split. A
    // 40-character name takes 42 bytes, so 24 fit (1008) and the 25th opens the next record.
    if (body.size() + entry.size() > kExtdefBodyMax) {
      obj += Record(0x8C, body);
      wrote = true;
      body.clear();
    }
    body += entry;
    if (names) names->push_back(name);
  }
  // Writes the last partly filled record, or an empty one when no name was written at all.
  if (!body.empty() || !wrote) obj += Record(0x8C, body);
  obj += Record(0x88, std::string("\x00\xA2\x01", 3));
  obj += Record(0x8A, std::string("\x00", 1));
  return obj;
}

std::string ResponseText(const LibforgeArgs& args, const std::string& object, const std::string& object_list) {
  // Answers LINK's questions in order: objects, output, map file, libraries. "nul" discards the
  // map, the "+" continues the library list on the next line, and the final ";" keeps LINK from
  // asking more.
  return "/q/noe/seg:512 " + object + object_list + ",\r\n" + args.Output + ",nul,\r\n" + args.InLibs +
         "+\r\n" + args.Support + ";\r\n";
}

int LibforgeProgram(const std::string& tail) {
  // A ProgramExit thrown at any depth becomes the return value here, so the caller gets an exit
  // code in both cases.
  try {
    return MakeQuickLib(tail);
  } catch (const pc::dos::ProgramExit& e) {
    return e.code;
  }
}

}  // namespace libtools
