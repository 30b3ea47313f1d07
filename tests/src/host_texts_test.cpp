#include "host_texts.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <set>
#include <string>
#include <string_view>
#include <utility>

namespace {

using dosiris::HostLanguage;

constexpr std::array all_languages{HostLanguage::english, HostLanguage::french, HostLanguage::chinese};

TEST(HostTexts, LanguageFromLocaleNamesAndTags) {
  const std::array<std::pair<std::string_view, HostLanguage>, 11> cases{{
      {"fr_FR.UTF-8", HostLanguage::french},
      {"fr", HostLanguage::french},
      {"fr-CA", HostLanguage::french},
      {"zh_CN.UTF-8", HostLanguage::chinese},
      {"zh-Hans", HostLanguage::chinese},
      {"zh_TW", HostLanguage::chinese},
      {"en_GB.UTF-8", HostLanguage::english},
      {"de_DE", HostLanguage::english},
      {"C", HostLanguage::english},
      {"", HostLanguage::english},
      {"f", HostLanguage::english},
  }};
  for (const auto& [name, language] : cases) EXPECT_EQ(dosiris::host_language(name), language) << name;
}

TEST(HostTexts, AccessKeyMarksAreDropped) {
  const std::array<std::pair<std::string_view, std::string_view>, 6> cases{{
      {"_Close without saving", "Close without saving"},
      {"_Revenir au plan", "Revenir au plan"},
      {"返回方案(_G)", "返回方案"},
      {"Plain", "Plain"},
      {"(_X)", ""},
      {"", ""},
  }};
  for (const auto& [label, plain] : cases) EXPECT_EQ(dosiris::without_access_key(label), plain) << label;
}

// Each button carries one access key, and the two keys of a question differ.
char access_key(std::string_view label) {
  const auto mark = label.find('_');
  EXPECT_NE(mark, std::string_view::npos) << label;
  EXPECT_EQ(label.find('_', mark + 1), std::string_view::npos) << label;
  return mark + 1 < label.size() ? label[mark + 1] : '\0';
}

TEST(HostTexts, EveryLanguageHasItsOwnCompleteQuestion) {
  std::set<std::string_view> questions;
  std::set<std::string_view> not_saved;
  for (const auto language : all_languages) {
    const auto texts = dosiris::close_question_texts(language);
    for (const auto text : {texts.question, texts.detail, texts.close, texts.go_back, texts.save}) EXPECT_FALSE(text.empty());
    const std::set keys{access_key(texts.close), access_key(texts.go_back), access_key(texts.save)};
    EXPECT_EQ(keys.size(), 3U);
    questions.insert(texts.question);
    not_saved.insert(dosiris::file_not_saved_text(language));
  }
  EXPECT_EQ(questions.size(), all_languages.size());
  EXPECT_EQ(not_saved.size(), all_languages.size());
}

// The desktop suite finds the English buttons by these keys.
TEST(HostTexts, EnglishQuestion) {
  const auto texts = dosiris::close_question_texts(HostLanguage::english);
  EXPECT_EQ(texts.question, "Close without saving the plan?");
  EXPECT_EQ(texts.close, "_Close without saving");
  EXPECT_EQ(texts.go_back, "_Go back to the plan");
  EXPECT_EQ(texts.save, "_Save the plan");
}

// The desktop suite finds the French buttons by these keys, which no English label has.
TEST(HostTexts, FrenchQuestion) {
  const auto texts = dosiris::close_question_texts(HostLanguage::french);
  EXPECT_EQ(texts.question, "Fermer sans enregistrer le plan ?");
  EXPECT_EQ(texts.close, "_Fermer sans enregistrer");
  EXPECT_EQ(texts.save, "_Enregistrer le plan");
}

}  // namespace
