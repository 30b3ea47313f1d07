// Build-time generator: turns the built front end into a C++ source holding the embedded-file
// table, every file compressed as one Brotli stream at the best quality, with the content type
// it is served as (decided here once, from its bytes and name, not at each request).
//
//   dosiris-embed-frontend <built-front-end-dir> <output.cpp> <relative path>...
//
// The source is written next to the output as .tmp and copied over the output only when it
// differs, so that an unchanged front end does not recompile the host.

#include "content_type.hpp"

#include <brotli/encode.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::optional<std::string> read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::optional<std::string> compress(std::string_view bytes) {
  std::string out(BrotliEncoderMaxCompressedSize(bytes.size()), '\0');
  if (out.empty()) out.resize(16);  // the bound is 0 only on overflow or for empty input
  size_t out_size = out.size();
  const auto ok = BrotliEncoderCompress(
      BROTLI_MAX_QUALITY, BROTLI_MAX_WINDOW_BITS, BROTLI_MODE_GENERIC, bytes.size(),
      reinterpret_cast<const uint8_t*>(bytes.data()), &out_size,
      reinterpret_cast<uint8_t*>(out.data()));
  if (!ok) return std::nullopt;
  out.resize(out_size);
  return out;
}

// Octal escapes take at most three digits, so no following character can be swallowed.
void write_literal(std::ostream& out, std::string_view bytes) {
  constexpr std::size_t per_line = 40;
  out << '"';
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (i > 0 && i % per_line == 0) out << "\"\n    \"";
    const auto byte = static_cast<unsigned char>(bytes[i]);
    char buf[5];
    std::snprintf(buf, sizeof buf, "\\%03o", byte);
    out << buf;
  }
  out << '"';
}

std::string string_literal(std::string_view text) {
  std::string out = "\"";
  for (const char c : text) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + '"';
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::cerr << "usage: " << argv[0] << " <front-end-dir> <output.cpp> <relative path>...\n";
    return 2;
  }
  const fs::path root = argv[1];
  const fs::path output = argv[2];
  std::vector<std::string> keys(argv + 3, argv + argc);
  std::ranges::sort(keys);
  keys.erase(std::unique(keys.begin(), keys.end()), keys.end());

  std::ostringstream src;
  src << "// Generated from the built front end. Do not edit.\n"
         "#include \"embedded_files.hpp\"\n\n"
         "namespace dosiris {\nnamespace {\n\n";
  struct Entry {
    std::string key;
    std::string_view content_type;
    std::size_t packed_size;
  };
  std::vector<Entry> entries;
  for (std::size_t i = 0; i < keys.size(); ++i) {
    const auto& rel = keys[i];
    const auto bytes = read_file(root / rel);
    if (!bytes) {
      std::cerr << "cannot read " << (root / rel) << '\n';
      return 1;
    }
    const auto packed = compress(*bytes);
    if (!packed) {
      std::cerr << "cannot compress " << rel << '\n';
      return 1;
    }
    src << "// " << rel << ": " << bytes->size() << " bytes, " << packed->size()
        << " compressed\nconstexpr char file_" << i << "[] =\n    ";
    write_literal(src, *packed);
    src << ";\n\n";
    const std::string key = "/" + rel;
    const auto* raw = reinterpret_cast<const unsigned char*>(bytes->data());
    entries.push_back({key, dosiris::content_type_for(key, {raw, bytes->size()}), packed->size()});
  }
  src << "constexpr EmbeddedFile table[] = {\n";
  for (std::size_t i = 0; i < entries.size(); ++i) {
    src << "    {" << string_literal(entries[i].key) << ", " << string_literal(entries[i].content_type)
        << ", std::string_view(file_" << i << ", " << entries[i].packed_size << ")},\n";
  }
  if (entries.empty()) src << "    {},\n";
  src << "};\n\n}  // namespace\n\n"
         "std::span<const EmbeddedFile> embedded_files() {\n"
         "  return std::span<const EmbeddedFile>(table).first("
      << entries.size() << ");\n}\n\n}  // namespace dosiris\n";

  const std::string text = src.str();
  if (const auto existing = read_file(output); existing && *existing == text) return 0;
  const fs::path tmp = output.string() + ".tmp";
  fs::create_directories(output.parent_path());
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    out << text;
    if (!out) {
      std::cerr << "cannot write " << tmp << '\n';
      return 1;
    }
  }
  std::error_code ec;
  fs::rename(tmp, output, ec);
  if (ec) {
    std::cerr << "cannot replace " << output << ": " << ec.message() << '\n';
    return 1;
  }
  return 0;
}
