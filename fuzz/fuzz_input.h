// The input layout the reader's and the check's fuzzers share, so that one
// corpus seeds both:
//   byte 0      flags: bit 0 set = geometry flag 1 (curves and plan file),
//               bit 1 set = no line file at all; '1' and '0' are the usual
//               values in the corpus
//   bytes 1..   the line text, up to the first "#####"
//   after it    the train text; without a "#####" there is no train file
// Every other byte goes to the texts unchanged (NUL, CR, high bytes).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace sb::fuzz {

struct fuzz_input {
  int geometry = 0;
  bool line_missing = false;
  std::string_view line;
  std::optional<std::string_view> train;
};

inline fuzz_input split_input(const uint8_t* data, size_t size) {
  constexpr std::string_view separator = "#####";
  const std::string_view all(reinterpret_cast<const char*>(data), size);
  fuzz_input in;
  if (all.empty()) return in;
  in.geometry = (data[0] & 1) != 0 ? 1 : 0;
  in.line_missing = (data[0] & 2) != 0;
  const std::string_view rest = all.substr(1);
  const size_t cut = rest.find(separator);
  in.line = rest.substr(0, cut);
  if (cut != std::string_view::npos) in.train = rest.substr(cut + separator.size());
  return in;
}

// Whether the first number after any "lunghezza", in any case, is beyond
// `cap` metres: a rough look, enough to keep the long routes out of a
// fuzzer that wants depth at speed.
inline bool route_beyond(std::string_view text, int64_t cap) {
  constexpr std::string_view word = "lunghezza";
  const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
  for (size_t at = 0; at + word.size() <= text.size(); ++at) {
    size_t k = 0;
    while (k < word.size() && lower(text[at + k]) == word[k]) ++k;
    if (k < word.size()) continue;
    size_t i = at + word.size();
    while (i < text.size() && (text[i] < '0' || text[i] > '9')) ++i;
    if (i == text.size()) return false;
    int64_t value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
      value = value * 10 + (text[i] - '0');
      if (value > cap) return true;
    }
  }
  return false;
}

}  // namespace sb::fuzz
