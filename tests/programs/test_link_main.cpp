// A stand-in for LINK, for LIBFORGE's tests only (never installed): it takes
// "@responsefile", checks the response file's four lines and each object
// module, resolves the modules' external names against the libraries (a test
// library is a text file of public names, one a line) and writes a marker
// output file, or prints LINK-style error lines and fails.
#include <fstream>
#include <iostream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "libtools/omf_check.h"

namespace {

std::string ReadAll(const std::string& name, bool* ok) {
  std::ifstream in(name, std::ios::binary);
  *ok = bool(in);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// DOS names reach the host folder in whatever case DOS gave them.
std::string ReadAnyCase(const std::string& name, bool* ok) {
  std::string lower = name, upper = name;
  for (char& c : lower) c = char(std::tolower(static_cast<unsigned char>(c)));
  for (char& c : upper) c = char(std::toupper(static_cast<unsigned char>(c)));
  for (const std::string& n : {name, upper, lower}) {
    std::string bytes = ReadAll(n, ok);
    if (*ok) return bytes;
  }
  return "";
}

std::vector<std::string> Words(const std::string& s, const std::string& seps) {
  std::vector<std::string> w;
  std::string cur;
  for (char c : s) {
    if (seps.find(c) != std::string::npos) {
      if (!cur.empty()) w.push_back(cur);
      cur.clear();
    } else {
      cur += c;
    }
  }
  if (!cur.empty()) w.push_back(cur);
  return w;
}

int Fatal(const std::string& text) {
  std::cout << "LINK : fatal error L1000: " << text << "\r\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::cout << "Test Linker (LIBFORGE tests only)\r\n";
  if (argc != 2 || argv[1][0] != '@') return Fatal("expected one @response-file argument");
  bool ok = false;
  std::string rsp = ReadAnyCase(argv[1] + 1, &ok);
  if (!ok) return Fatal("cannot open response file");
  std::vector<std::string> lines;
  std::istringstream in(rsp);
  for (std::string l; std::getline(in, l);) {
    if (!l.empty() && l.back() == '\r') l.pop_back();
    lines.push_back(l);
  }
  if (lines.size() != 4 || lines[0].rfind("/q/noe/seg:512 ", 0) != 0 || lines[0].back() != ',' ||
      lines[1].size() < 6 || lines[1].substr(lines[1].size() - 5) != ",nul," || lines[2].back() != '+' ||
      lines[3].back() != ';')
    return Fatal("malformed response file");
  std::vector<std::string> objects = Words(lines[0].substr(15, lines[0].size() - 16), " ");
  std::string output = lines[1].substr(0, lines[1].size() - 5);
  std::vector<std::string> libs = Words(lines[2], " +");
  libs.push_back(lines[3].substr(0, lines[3].size() - 1));
  std::set<std::string> wanted;
  for (const std::string& o : objects) {
    std::string bytes = ReadAnyCase(o, &ok);
    if (!ok) return Fatal("cannot open object " + o);
    omfcheck::Module m;
    std::string why = omfcheck::Check(bytes, &m);
    if (!why.empty()) return Fatal("invalid object module " + o + ": " + why);
    for (const std::string& e : m.externs) wanted.insert(e);
  }
  std::set<std::string> publics;
  for (std::string l : libs) {
    if (l.find('.') == std::string::npos) l += ".LIB";
    std::string text = ReadAnyCase(l, &ok);
    if (!ok) return Fatal("cannot find library " + l);
    for (const std::string& w : Words(text, "\r\n")) publics.insert(w);
  }
  int unresolved = 0;
  for (const std::string& w : wanted)
    if (!publics.count(w)) {
      std::cout << "LINK : error L2029: '" << w << "' : unresolved external\r\n";
      ++unresolved;
    }
  if (unresolved) {
    std::cout << "\r\nThere were " << unresolved << " errors detected\r\n";
    return 2;
  }
  std::ofstream out(output, std::ios::binary);
  out << "TEST QUICK LIBRARY\n";
  for (const std::string& w : wanted) out << w << "\n";
  return out ? 0 : Fatal("cannot write " + output);
}
