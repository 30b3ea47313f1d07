// The names the host and the page share, checked against the page's own sources read as text:
// a name changed on one side only fails here.
#include "page_contract.hpp"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>

namespace {

using dosiris::PageEvent;

std::string page_source(std::string_view file) {
  const auto path = std::filesystem::path(DOSIRIS_FRONTEND_SOURCE_DIR) / "scripts" / file;
  std::ifstream in(path, std::ios::binary);
  EXPECT_TRUE(in) << path.string();
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Each event the host sends, with the page's module that listens for it.
constexpr std::array all_events{
    std::pair{PageEvent::plan_dropped, "plan/planSession.js"},
    std::pair{PageEvent::plan_downloaded, "plan/planSession.js"},
    std::pair{PageEvent::print_failed, "print/printReport.js"},
};

TEST(PageContract, ThePageListensForEveryEventTheHostSends) {
  std::set<std::string_view> names;
  for (const auto& [event, listener] : all_events) {
    const std::string_view name = dosiris::event_name(event);
    names.insert(name);
    EXPECT_NE(page_source(listener).find("addEventListener('" + std::string(name) + "'"), std::string::npos) << name;
    // The script dispatches exactly that name on the page's window.
    const std::string script = dosiris::dispatch_script(event);
    EXPECT_TRUE(script.starts_with("window.dispatchEvent(")) << script;
    EXPECT_NE(script.find("new Event('" + std::string(name) + "')"), std::string::npos) << script;
  }
  EXPECT_EQ(names.size(), all_events.size());
}

TEST(PageContract, TheQuestionCallsTheFunctionThePageDefines) {
  const std::string function(dosiris::unsaved_plan_function);
  EXPECT_NE(page_source("plan/planSession.js").find("window." + function + " = "), std::string::npos) << function;
  const std::string query = dosiris::unsaved_plan_query();
  // Guarded, so a page that has not defined it yet answers false instead of throwing.
  EXPECT_TRUE(query.starts_with("typeof window." + function + " === 'function' ?")) << query;
  EXPECT_NE(query.find("window." + function + "() === true"), std::string::npos) << query;
}

TEST(PageContract, ThePageFetchesThePlanWhereTheHostAnswersItWithItsType) {
  // The page resolves the path against its document, which sits at the origin's root.
  const std::string path(dosiris::plan_at_start_path.substr(1));
  EXPECT_EQ(dosiris::plan_at_start_path.front(), '/');
  EXPECT_NE(page_source("plan/planSession.js").find("PLAN_AT_START_PATH = '" + path + "'"), std::string::npos) << path;
  const std::string media_type(dosiris::plan_media_type);
  EXPECT_NE(page_source("plan/planFile.js").find("PLAN_MEDIA_TYPE = '" + media_type + "'"), std::string::npos) << media_type;
}

TEST(PageContract, OnlyAPlainFalseClosesWithoutAsking) {
  const std::array<std::pair<std::optional<std::string_view>, bool>, 8> cases{{
      {"false", false},
      {"true", true},
      {std::nullopt, true},  // the page could not be asked, or its script threw
      {"null", true},
      {"", true},
      {"\"false\"", true},
      {" false", true},
      {"0", true},
  }};
  for (const auto& [answer, asks] : cases) {
    EXPECT_EQ(dosiris::close_needs_question(answer), asks) << answer.value_or("(no answer)");
  }
}

// An unsaved page answers with its document's language, so that the question speaks it.
TEST(PageContract, AnUnsavedPageAnswersWithItsLanguage) {
  const std::string query = dosiris::unsaved_plan_query();
  EXPECT_NE(query.find("document.documentElement.lang || true"), std::string::npos) << query;
  const std::array<std::pair<std::optional<std::string_view>, std::optional<std::string>>, 10> cases{{
      {"\"fr\"", "fr"},
      {"\"zh-Hans\"", "zh-Hans"},
      {"\"en\"", "en"},
      {"true", std::nullopt},  // a page without a language still asks, in the system's
      {"false", std::nullopt},
      {std::nullopt, std::nullopt},
      {"\"\"", std::nullopt},
      {"\"fr\\u0022\"", std::nullopt},  // escapes are never decoded
      {"\"fr", std::nullopt},
      {"\"a-very-long-tag-that-is-no-language-at-all\"", std::nullopt},
  }};
  for (const auto& [answer, tag] : cases) {
    EXPECT_EQ(dosiris::page_language_in(answer), tag) << answer.value_or("(no answer)");
    // Whatever language it names, an answer other than false asks.
    if (tag) {
      EXPECT_TRUE(dosiris::close_needs_question(answer));
    }
  }
}

TEST(PageContract, SaveRunsTheFunctionThePageDefines) {
  const std::string function(dosiris::save_plan_function);
  EXPECT_NE(page_source("plan/planSession.js").find("window." + function + " = "), std::string::npos) << function;
  EXPECT_EQ(dosiris::save_plan_script(), "typeof window." + function + " === 'function' && window." + function + "()");
}

}  // namespace
