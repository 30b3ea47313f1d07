#include "printed_document.hpp"

namespace dosiris {

namespace {

bool is_space(char c) {
  return c == ' ' || c == '\n' || c == '\r' || c == '\t' || c == '\f' || c == '\0';
}

bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

}  // namespace

bool pdf_draws_anything(std::string_view pdf) {
  if (!pdf.starts_with("%PDF-")) return true;
  constexpr std::string_view key = "/Length";
  for (auto at = pdf.find(key); at != std::string_view::npos; at = pdf.find(key, at + key.size())) {
    auto i = at + key.size();
    // "/Length1" and the like are other keys (a font's parts).
    if (i < pdf.size() && !is_space(pdf[i])) continue;
    while (i < pdf.size() && is_space(pdf[i])) ++i;
    bool non_zero = false;
    const auto start = i;
    for (; i < pdf.size() && is_digit(pdf[i]); ++i) non_zero = non_zero || pdf[i] != '0';
    if (i == start || non_zero) return true;
    // "0 0 R" is a reference to the length, not the length.
    auto j = i;
    while (j < pdf.size() && is_space(pdf[j])) ++j;
    if (j < pdf.size() && is_digit(pdf[j])) return true;
  }
  return false;
}

}  // namespace dosiris
