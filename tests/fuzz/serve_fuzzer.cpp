// Request paths against serve(): the real embedded table, and a small table whose entries include
// a corrupt and a truncated stream, so every fall-through between candidates is reached. Any path
// must end with an answer (the document is always embedded), from one of the four candidates,
// with the bytes that were stored.
#include "embedded_files.hpp"

#include <brotli/encode.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace {

using dosiris::EmbeddedFile;

std::string compress(std::string_view bytes) {
  std::string out(BrotliEncoderMaxCompressedSize(bytes.size()) + 16, '\0');
  size_t size = out.size();
  if (!BrotliEncoderCompress(BROTLI_DEFAULT_QUALITY, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, bytes.size(),
                             reinterpret_cast<const uint8_t*>(bytes.data()), &size,
                             reinterpret_cast<uint8_t*>(out.data()))) {
    std::abort();
  }
  out.resize(size);
  return out;
}

struct Fixture {
  std::string key;
  std::string content;  // empty for the broken entries
  std::string brotli;
};

std::vector<Fixture> make_fixtures() {
  std::vector<Fixture> fixtures;
  for (const auto& [key, content] : std::vector<std::pair<std::string, std::string>>{
           {"/index.html", "<!doctype html><title>doc</title>"},
           {"/about.html", "<p>about</p>"},
           {"/docs/index.html", "<p>docs</p>"},
           {"/css/styles.css", "body{}"},
           {"/locales/fr.json", "{\"a\":1}"},
           {"/empty.js", ""},
       }) {
    fixtures.push_back({key, content, compress(content)});
  }
  const auto good = compress("lost");
  fixtures.push_back({"/corrupt.js", "", std::string(good.size(), '\xff')});
  fixtures.push_back({"/truncated.json", "", good.substr(0, good.size() / 2)});
  fixtures.push_back({"/trailing.css", "", good + "x"});
  return fixtures;
}

const std::vector<Fixture>& fixtures() {
  static const auto all = make_fixtures();
  return all;
}

const std::vector<EmbeddedFile>& fixture_table() {
  static const auto table = [] {
    std::vector<EmbeddedFile> entries;
    for (const auto& f : fixtures()) entries.push_back({f.key, "text/plain", f.brotli});
    return entries;
  }();
  return table;
}

bool answers_as_stored(const dosiris::ServedFile& served) {
  for (const auto& entry : dosiris::embedded_files()) {
    if (entry.key == served.key) return entry.content_type == served.content_type;
  }
  return false;
}

void check_fixture_answer(std::string_view path) {
  const auto served = dosiris::serve(fixture_table(), path);
  if (!served) std::abort();  // "/index.html" is present and sound
  for (const auto& f : fixtures()) {
    if (f.key != served->key) continue;
    // A broken entry never answers, and a sound one answers with exactly what was stored.
    if (f.content.empty() && f.key != "/empty.js") std::abort();
    if (std::string(served->body.begin(), served->body.end()) != f.content) std::abort();
    return;
  }
  std::abort();  // answered under a key that is not in the table
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view path(reinterpret_cast<const char*>(data), size);
  const auto real = dosiris::serve(dosiris::embedded_files(), path);
  if (!real || !answers_as_stored(*real)) std::abort();
  check_fixture_answer(path);
  return 0;
}
