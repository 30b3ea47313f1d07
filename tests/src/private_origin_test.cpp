#include "app_context.hpp"
#include "private_origin.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string_view>
#include <vector>

namespace {

struct AddressCase {
  std::string_view origin;
  std::string_view address;
  std::optional<std::string_view> path;  // nullopt: not under the origin
};

TEST(PrivateOrigin, AddressesUnderTheOriginAndTheirPaths) {
  constexpr std::string_view gtk = "dosiris://localhost";
  constexpr std::string_view win = "http://dosiris.localhost";
  const std::vector<AddressCase> cases{
      {gtk, "dosiris://localhost/index.html", "/index.html"},
      {gtk, "dosiris://localhost", "/"},
      {gtk, "dosiris://localhost/", "/"},
      {gtk, "dosiris://localhost?lang=fr", "/"},
      {gtk, "dosiris://localhost#top", "/"},
      {gtk, "dosiris://localhost/locales/fr.json?v=2#x", "/locales/fr.json"},
      {gtk, "dosiris://localhost/img/a%20b.jpg", "/img/a%20b.jpg"},  // serve() decodes escapes
      {gtk, "dosiris://localhost.example/", std::nullopt},
      {gtk, "dosiris://localhost:8080/", std::nullopt},
      {gtk, "dosiris://localhost@example/", std::nullopt},
      {gtk, "http://dosiris.localhost/", std::nullopt},
      {gtk, "data:text/csv,a", std::nullopt},
      {gtk, "", std::nullopt},
      {win, "http://dosiris.localhost/scripts/app.js", "/scripts/app.js"},
      {win, "http://dosiris.localhost", "/"},
      {win, "https://dosiris.localhost/", std::nullopt},
      {win, "http://dosiris.localhost.example.com/", std::nullopt},
      {win, "http://localhost/", std::nullopt},
      {win, "file:///C:/Users/me/report.csv", std::nullopt},
      {"", "http://example.com/", std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(dosiris::path_under_origin(c.origin, c.address), c.path) << c.origin << " " << c.address;
    EXPECT_EQ(dosiris::is_under_origin(c.origin, c.address), c.path.has_value()) << c.origin << " " << c.address;
  }
}

TEST(PrivateOrigin, Scheme) {
  EXPECT_EQ(dosiris::origin_scheme("dosiris://localhost"), "dosiris");
  EXPECT_EQ(dosiris::origin_scheme("http://dosiris.localhost"), "http");
}

// The page's stored preferences belong to the origin: it never changes once shipped.
TEST(PrivateOrigin, EachBackendKeepsItsShippedOrigin) {
#ifdef _WIN32
  constexpr std::string_view shipped = "http://dosiris.localhost";
#else
  constexpr std::string_view shipped = "dosiris://localhost";
#endif
  EXPECT_EQ(dosiris::build_app_context().private_origin, shipped);
}

}  // namespace
