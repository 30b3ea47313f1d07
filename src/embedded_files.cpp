#include "embedded_files.hpp"

#include <brotli/decode.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <string>

namespace dosiris {

std::optional<std::vector<unsigned char>> brotli_decode(std::string_view stream) {
  using State = std::unique_ptr<BrotliDecoderState, decltype(&BrotliDecoderDestroyInstance)>;
  State state(BrotliDecoderCreateInstance(nullptr, nullptr, nullptr), &BrotliDecoderDestroyInstance);
  if (!state) return std::nullopt;

  std::vector<unsigned char> out;
  auto available_in = stream.size();
  auto next_in = reinterpret_cast<const uint8_t*>(stream.data());
  std::array<uint8_t, 64 * 1024> chunk{};
  for (;;) {
    auto available_out = chunk.size();
    auto next_out = chunk.data();
    const auto result = BrotliDecoderDecompressStream(state.get(), &available_in, &next_in,
                                                      &available_out, &next_out, nullptr);
    out.insert(out.end(), chunk.data(), next_out);
    switch (result) {
      case BROTLI_DECODER_RESULT_SUCCESS:
        // Bytes after the end of the stream mean the entry is not what was stored.
        if (available_in != 0) return std::nullopt;
        return out;
      case BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT:
        continue;
      case BROTLI_DECODER_RESULT_NEEDS_MORE_INPUT:  // truncated: all input was given at once
      case BROTLI_DECODER_RESULT_ERROR:
        return std::nullopt;
    }
  }
}

std::optional<std::string> percent_decode(std::string_view text) {
  const auto hex = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      out += text[i];
      continue;
    }
    if (i + 2 >= text.size()) return std::nullopt;
    const int hi = hex(text[i + 1]);
    const int lo = hex(text[i + 2]);
    if (hi < 0 || lo < 0) return std::nullopt;
    out += static_cast<char>(hi * 16 + lo);
    i += 2;
  }
  return out;
}

namespace {

const EmbeddedFile* find(std::span<const EmbeddedFile> table, std::string_view key) {
  const auto it = std::ranges::find(table, key, &EmbeddedFile::key);
  return it == table.end() ? nullptr : &*it;
}

}  // namespace

std::optional<ServedFile> serve(std::span<const EmbeddedFile> table, std::string_view raw_path) {
  // The table is the only source, looked up by exact key: "..", "//" or an encoded slash can
  // only miss and fall through to the document. A malformed escape is looked up undecoded,
  // which misses too.
  std::string path = percent_decode(raw_path).value_or(std::string(raw_path));
  if (!path.empty() && path.back() == '/') path.pop_back();
  if (!path.empty() && path.front() != '/') path.insert(path.begin(), '/');
  if (path.empty()) path = "/index.html";

  const std::array<std::string, 4> candidates{path, path + ".html", path + "/index.html",
                                              std::string("/index.html")};
  for (const auto& candidate : candidates) {
    const auto* entry = find(table, candidate);
    if (entry == nullptr) continue;
    auto bytes = brotli_decode(entry->brotli);
    if (!bytes) continue;
    ServedFile file;
    file.key = candidate;
    file.content_type = std::string(entry->content_type);
    file.body = std::move(*bytes);
    return file;
  }
  return std::nullopt;
}

}  // namespace dosiris
