#include "content_type.hpp"
#include "brotli_streams.hpp"
#include "embedded_files.hpp"

#include <brotli/encode.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

using dosiris::EmbeddedFile;
using dosiris::serve;
using dosiris::test_support::compress;
using dosiris::test_support::text;

std::span<const unsigned char> bytes_of(std::string_view s) {
  return {reinterpret_cast<const unsigned char*>(s.data()), s.size()};
}

// A small table laid out like the front end, typed as the generator types it; it owns the
// compressed streams.
struct FixtureTable {
  struct Source {
    std::string key;
    std::string content;
  };
  struct Owned {
    std::string key;
    std::string_view content_type;
    std::string brotli;
  };
  std::vector<Owned> owned;  // keys and compressed streams the entries point into
  std::vector<EmbeddedFile> entries;

  explicit FixtureTable(const std::vector<Source>& sources) {
    for (const auto& source : sources) {
      owned.push_back({source.key, dosiris::content_type_for(source.key, bytes_of(source.content)),
                       compress(source.content)});
    }
    for (const auto& entry : owned) entries.push_back({entry.key, entry.content_type, entry.brotli});
  }
  std::span<const EmbeddedFile> span() const { return entries; }
};

const std::string jpeg_bytes = std::string("\xFF\xD8\xFF\xE0", 4) + "JFIF-ish";

const FixtureTable& front_end_fixture() {
  static const FixtureTable table({
      {"/index.html", "<!DOCTYPE html>document"},
      {"/css/styles.css", "body{}"},
      {"/css/input.css", "@import \"tailwindcss\";"},
      {"/locales/en.json", "{\"lang\":\"en\"}"},
      {"/locales/fr.json", "{\"lang\":\"fr\"}"},
      {"/img/logo.jpg", jpeg_bytes},
      {"/scripts/app.js", "import './pkCore.js';"},
      {"/vendor/chart.umd.js", "chart"},
  });
  return table;
}

struct RequestCase {
  std::string path;
  std::string served_key;
  std::string content_type;
};

void PrintTo(const RequestCase& c, std::ostream* os) { *os << '"' << c.path << '"'; }

class ServeRequest : public testing::TestWithParam<RequestCase> {};

TEST_P(ServeRequest, AnswersFromTheTable) {
  const auto& c = GetParam();
  const auto file = serve(front_end_fixture().span(), c.path);
  ASSERT_TRUE(file.has_value()) << c.path;
  EXPECT_EQ(file->key, c.served_key) << c.path;
  EXPECT_EQ(file->content_type, c.content_type) << c.path;
  const auto& entries = front_end_fixture().entries;
  const auto it = std::ranges::find(entries, std::string_view(c.served_key), &EmbeddedFile::key);
  ASSERT_NE(it, entries.end());
  EXPECT_EQ(text(file->body), text(*dosiris::brotli_decode(it->brotli)));
}

RequestCase document_for(std::string path) { return {std::move(path), "/index.html", "text/html"}; }

INSTANTIATE_TEST_SUITE_P(
    Files, ServeRequest,
    testing::Values(
        RequestCase{"/img/logo.jpg", "/img/logo.jpg", "image/jpeg"},
        RequestCase{"/scripts/app.js", "/scripts/app.js", "text/javascript"},
        RequestCase{"/vendor/chart.umd.js", "/vendor/chart.umd.js", "text/javascript"},
        RequestCase{"/locales/en.json", "/locales/en.json", "application/json"},
        RequestCase{"/css/styles.css", "/css/styles.css", "text/css"},
        RequestCase{"/css/input.css", "/css/input.css", "text/css"},
        RequestCase{"css/styles.css", "/css/styles.css", "text/css"},  // no leading slash
        // Escapes are decoded before the lookup.
        RequestCase{"/locales/%65n.json", "/locales/en.json", "application/json"},
        RequestCase{"/scripts%2Fapp.js", "/scripts/app.js", "text/javascript"}));

// Whatever is not a file of the table ends on the document.
INSTANTIATE_TEST_SUITE_P(
    Document, ServeRequest,
    testing::Values(document_for("/"), document_for(""),
                    document_for("/index"),          // name without extension
                    document_for("/index.html/"),    // one trailing slash dropped
                    document_for("/css/"),           // a folder is no file
                    document_for("/locales/de.json"),  // unknown catalogue
                    // Traversal can only miss the table.
                    document_for("/../../etc/passwd"), document_for("/%2e%2e/%2E%2E/etc/passwd"),
                    document_for("/..%2f..%2fetc%2fpasswd"), document_for("/%252e%252e/etc/passwd"),
                    document_for("//etc/passwd"), document_for("/locales/../index.html"),
                    document_for("/index.html%00.js"),
                    // A malformed escape is looked up as it stands.
                    document_for("/locales/en%2.json"), document_for("/locales/en.json%")));

TEST(Serve, CorruptStreamCountsAsAbsentAndTheNextCandidateAnswers) {
  const auto good = compress("<p>document</p>");
  const auto truncated = compress("{\"truncated\": true, \"padding\": \"0123456789abcdef\"}").substr(0, 8);
  const std::string garbage = "\x1b\xff\x00not brotli at all";
  const std::string trailing = compress("ok") + "extra";
  struct Case {
    std::string name;
    std::vector<EmbeddedFile> table;
    std::string path;
    std::string served_key;
  };
  const std::vector<Case> cases{
      {"garbage first candidate", {{"/page", "", garbage}, {"/page.html", "text/html", good}}, "/page", "/page.html"},
      {"truncated stream", {{"/data.json", "application/json", truncated}, {"/index.html", "text/html", good}},
       "/data.json", "/index.html"},
      {"bytes after the stream", {{"/a.js", "text/javascript", trailing}, {"/index.html", "text/html", good}},
       "/a.js", "/index.html"},
      {"corrupt folder index", {{"/docs/index.html", "text/html", garbage}, {"/index.html", "text/html", good}},
       "/docs", "/index.html"},
  };
  for (const auto& c : cases) {
    const auto file = serve(c.table, c.path);
    ASSERT_TRUE(file.has_value()) << c.name;
    EXPECT_EQ(file->key, c.served_key) << c.name;
    EXPECT_EQ(text(file->body), "<p>document</p>") << c.name;
  }
}

TEST(Serve, NothingAnswersWhenTheDocumentItselfIsMissingOrCorrupt) {
  const std::string garbage = "\x1b\xff\x00not brotli";
  const std::vector<EmbeddedFile> corrupt{{"/index.html", "text/html", garbage}};
  EXPECT_FALSE(serve(corrupt, "/").has_value());
  EXPECT_FALSE(serve({}, "/index.html").has_value());
}

TEST(Serve, EveryRequestDecodesAfresh) {
  const auto& table = front_end_fixture();
  auto first = serve(table.span(), "/locales/en.json");
  ASSERT_TRUE(first);
  first->body.assign(first->body.size(), '#');
  const auto second = serve(table.span(), "/locales/en.json");
  EXPECT_EQ(text(second->body), "{\"lang\":\"en\"}");
}

TEST(ContentType, SignatureBeforeExtension) {
  struct Case {
    std::string key;
    std::string content;
    std::string type;
  };
  const std::vector<Case> cases{
      {"/img/photo.png", jpeg_bytes, "image/jpeg"},  // the bytes decide
      {"/img/logo.jpg", "not a jpeg", "application/octet-stream"},
      {"/INDEX.HTML", "x", "text/html"},
      {"/a.mjs", "x", "text/javascript"},
      {"/font.woff2", "x", "application/octet-stream"},
      {"/LICENSE", "x", "application/octet-stream"},
      {"/dir.d/file", "x", "application/octet-stream"},
      {"/empty.css", "", "text/css"},
      {"/two.bytes.jpg", "\xFF\xD8", "application/octet-stream"},  // too short for the signature
  };
  for (const auto& c : cases) {
    EXPECT_EQ(dosiris::content_type_for(c.key, bytes_of(c.content)), c.type) << c.key;
  }
}

// ---- the real table, against the built front end it was generated from ----------------------

std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(EmbeddedTable, EveryFileDecodesToTheBytesOfItsBuiltSource) {
  const std::filesystem::path dist = DOSIRIS_FRONTEND_DIST_DIR;
  const auto table = dosiris::embedded_files();
  ASSERT_FALSE(table.empty());
  for (const auto& entry : table) {
    ASSERT_TRUE(entry.key.starts_with("/")) << entry.key;
    const auto path = dist / std::filesystem::path(entry.key.substr(1));
    ASSERT_TRUE(std::filesystem::is_regular_file(path)) << entry.key;
    const auto decoded = dosiris::brotli_decode(entry.brotli);
    ASSERT_TRUE(decoded.has_value()) << entry.key;
    EXPECT_EQ(text(*decoded), read_file(path)) << entry.key;
  }
}

TEST(EmbeddedTable, HoldsTheDocumentItsStyleSheetsAndVendorScriptsButNoTests) {
  std::set<std::string_view> keys;
  for (const auto& entry : dosiris::embedded_files()) keys.insert(entry.key);
  for (const auto* key : {"/index.html", "/css/tailwind.css", "/css/input.css", "/vendor/chart.umd.js",
                          "/vendor/chartjs-plugin-annotation.min.js"}) {
    EXPECT_TRUE(keys.contains(key)) << key;
  }
  for (const auto key : keys) {
    EXPECT_FALSE(key.ends_with(".test.js")) << key;
    EXPECT_FALSE(key.ends_with("CMakeLists.txt")) << key;
  }
}

// The type is decided when the table is generated; serving hands it on unchanged.
TEST(Serve, AnswersWithTheTypeTheTableRecords) {
  const auto document = compress("<p>document</p>");
  const std::vector<EmbeddedFile> table{{"/index.html", "text/html", document},
                                        {"/data", "application/json", document}};
  EXPECT_EQ(serve(table, "/data")->content_type, "application/json");
  EXPECT_EQ(serve(table, "/missing")->content_type, "text/html");
}

TEST(EmbeddedTable, ServesEachFileUnderItsOwnKeyWithItsType) {
  for (const auto& entry : dosiris::embedded_files()) {
    const auto file = serve(dosiris::embedded_files(), entry.key);
    ASSERT_TRUE(file.has_value()) << entry.key;
    EXPECT_EQ(file->key, entry.key);
    std::string_view expected = "text/html";
    if (entry.key.ends_with(".js")) expected = "text/javascript";
    if (entry.key.ends_with(".json")) expected = "application/json";
    if (entry.key.ends_with(".css")) expected = "text/css";
    if (entry.key.ends_with(".jpg")) expected = "image/jpeg";
    if (!entry.key.ends_with(".html") && expected == "text/html") continue;  // other kinds: no rule
    EXPECT_EQ(file->content_type, expected) << entry.key;
  }
  const auto root = serve(dosiris::embedded_files(), "/");
  ASSERT_TRUE(root.has_value());
  EXPECT_EQ(root->key, "/index.html");
  EXPECT_EQ(root->content_type, "text/html");
}

}  // namespace
