// The embedded front end and the one way it is served: a plain request path in, the file's
// bytes and content type out. Nothing here touches the filesystem or a toolkit, so the same
// function answers the web view, the loopback test server and the unit tests.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace dosiris {

// One file of the front end: its key ("/locales/fr.json"), the content type it is served as and
// its bytes as one Brotli stream.
struct EmbeddedFile {
  std::string_view key;
  std::string_view content_type;
  std::string_view brotli;
};

// The table generated from the built front end at build time.
std::span<const EmbeddedFile> embedded_files();

struct ServedFile {
  std::string key;  // the table entry that answered
  std::string content_type;
  std::vector<unsigned char> body;
};

// Decompresses one Brotli stream; nullopt when the stream is corrupt or truncated.
std::optional<std::vector<unsigned char>> brotli_decode(std::string_view stream);

// Decodes %XX escapes; nullopt for a malformed escape.
std::optional<std::string> percent_decode(std::string_view text);

// Answers a request path from the table: one trailing "/" dropped, "" meaning the document,
// candidates tried in order (path, path.html, path/index.html, /index.html), each decompressed
// afresh; an entry that fails to decompress counts as absent. nullopt when nothing answers.
std::optional<ServedFile> serve(std::span<const EmbeddedFile> table, std::string_view path);

}  // namespace dosiris
