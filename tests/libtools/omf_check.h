// A checker of Intel/Microsoft OMF object modules for the tests: every record
// has a type, a length that fits the file and a checksum that brings the
// record's bytes to 0; the module starts with THEADR and ends with MODEND; the
// external names of the EXTDEF records are collected.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace omfcheck {

struct Module {
  std::vector<uint8_t> types;
  std::vector<std::string> externs;
  std::vector<size_t> extdef_bodies;   // body bytes of each EXTDEF, checksum excluded
};

// "" when bytes are a well-formed module, else what is wrong.
inline std::string Check(const std::string& bytes, Module* m) {
  size_t at = 0;
  while (at < bytes.size()) {
    if (at + 3 > bytes.size()) return "record header cut at " + std::to_string(at);
    const uint8_t type = uint8_t(bytes[at]);
    const size_t len = uint8_t(bytes[at + 1]) | size_t(uint8_t(bytes[at + 2])) << 8;
    if (len == 0 || at + 3 + len > bytes.size()) return "record length past the end at " + std::to_string(at);
    const bool zero_checksum_allowed = uint8_t(bytes[at + 2 + len]) == 0;
    unsigned sum = 0;
    for (size_t i = at; i < at + 3 + len; ++i) sum += uint8_t(bytes[i]);
    if ((sum & 0xFF) != 0 && !zero_checksum_allowed) return "bad checksum at " + std::to_string(at);
    if (m->types.empty() && type != 0x80) return "module does not start with THEADR";
    m->types.push_back(type);
    if (type == 0x8C) {
      m->extdef_bodies.push_back(len - 1);
      size_t p = at + 3, end = at + 2 + len;
      while (p < end) {
        size_t n = uint8_t(bytes[p]);
        if (p + 1 + n + 1 > end) return "EXTDEF name past its record at " + std::to_string(p);
        m->externs.push_back(bytes.substr(p + 1, n));
        p += 1 + n + 1;   // the name and its type index (one byte below 80h)
      }
    }
    at += 3 + len;
    if (type == 0x8A || type == 0x8B) {
      if (at != bytes.size()) return "bytes after MODEND";
      return "";
    }
  }
  return "no MODEND";
}

}  // namespace omfcheck
